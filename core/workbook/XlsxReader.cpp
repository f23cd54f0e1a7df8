/*
 * Reads an .xlsx workbook, a zip archive of XML parts, with a streaming parser, so no document
 * tree is built. Opening loads what the sheets depend on: sheet names with the paths of their
 * parts, shared strings and cell formats. Reading a sheet then turns its cells into TWorkbook
 * cells by looking up positions in those lists, so loading has to succeed first. The reader owns
 * the archive for its whole life, because sheet parts are unpacked only when asked for. Failures
 * come back as false or null with the reason in the error argument.
 */
#include "WorkbookReaders.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <libxml/xmlreader.h>
#include <zip.h>

#include <algorithm>

namespace {

QString Corrupt(const QString &part)
{
    return QCoreApplication::translate("TWorkbook", "Το βιβλίο εργασίας είναι κατεστραμμένο (%1)").arg(part);
}

constexpr const char *RelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A streaming reader over one part of the package.
class TXmlPart
{
public:
    // The object keeps no copy of data, so the byte array has to outlive it; the callers here
    // declare the array first. NONET stops the parser from fetching anything over the network, and
    // the other two flags silence its messages, which leaves failed() as the way to learn of a
    // parse error.
    explicit TXmlPart(const QByteArray &data)
        : m_reader(xmlReaderForMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR))
    {
    }
    ~TXmlPart()
    {
        if (m_reader)
            xmlFreeTextReader(m_reader);
    }
    // A copy would free the same reader twice.
    TXmlPart(const TXmlPart &) = delete;
    TXmlPart &operator=(const TXmlPart &) = delete;

    // The next node; false at the end, failed() after a parse error.
    bool next()
    {
        if (!m_reader) {
            m_failed = true;
            return false;
        }
        const int result = xmlTextReaderRead(m_reader);
        // The call gives 1 for a node, 0 at the end and a negative value on error. m_failed is
        // never reset, so when a nested loop stops on an error the outer caller still sees it.
        if (result < 0)
            m_failed = true;
        return result == 1;
    }
    bool failed() const { return m_failed; }
    // An empty element counts as a start too, but no end node follows it; isEmptyElement() tells
    // the two cases apart.
    bool isStart(const char *name) const { return type() == XML_READER_TYPE_ELEMENT && localName() == name; }
    bool isEnd(const char *name) const { return type() == XML_READER_TYPE_END_ELEMENT && localName() == name; }
    bool isEmptyElement() const { return xmlTextReaderIsEmptyElement(m_reader) == 1; }
    bool isText() const
    {
        // Whitespace nodes count as text, so a string made of spaces is not lost.
        const int t = type();
        return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || t == XML_READER_TYPE_CDATA ||
               t == XML_READER_TYPE_WHITESPACE;
    }
    QByteArray localName() const
    {
        const xmlChar *name = xmlTextReaderConstLocalName(m_reader);
        return name ? QByteArray(reinterpret_cast<const char *>(name)) : QByteArray();
    }
    QString value() const
    {
        const xmlChar *text = xmlTextReaderConstValue(m_reader);
        return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
    }
    QString attribute(const char *name, const char *ns = nullptr) const
    {
        // Unlike the Const calls above, these two return a fresh string that must be released with
        // xmlFree, so it is copied into a QString first. With ns the attribute is found whatever
        // prefix the file gives that namespace.
        xmlChar *text = ns ? xmlTextReaderGetAttributeNs(m_reader, reinterpret_cast<const xmlChar *>(name),
                                                         reinterpret_cast<const xmlChar *>(ns))
                           : xmlTextReaderGetAttribute(m_reader, reinterpret_cast<const xmlChar *>(name));
        if (!text)
            return {};
        const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
        xmlFree(text);
        return result;
    }

private:
    int type() const { return xmlTextReaderNodeType(m_reader); }
    xmlTextReaderPtr m_reader;
    bool m_failed = false;
};

// Format codes for ids that a cell format may use without a numFmt entry of its own. Id 9 gives
// "0%"; an id not listed gives an empty string.
QString BuiltInFormat(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("mm-dd-yy");
    default:
        return {};
    }
}

// "B12" into row 12 and column 2; false for anything else.
bool CellReference(const QString &ref, int &row, int &column)
{
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        // Letters are base-26 digits from A = 1 to Z = 26. XFD gives 24, then 24 * 26 + 6 = 630,
        // then 630 * 26 + 4 = 16384, the highest column accepted. Checking inside the loop stops a
        // long run of letters before col can overflow.
        col = col * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (col == 0 || !ok || r < 1)
        return false;
    // The outputs are written on success alone, so a caller can preset them with fallback values,
    // as ReadSheet does.
    row = r;
    column = col;
    return true;
}

class TXlsxReader final : public TWorkbookReader
{
public:
    explicit TXlsxReader(zip_t *archive)
        : m_archive(archive)
    {
    }
    // Closes the archive without writing anything back.
    ~TXlsxReader() override { zip_discard(m_archive); }

    bool Load(QString &error)
    {
        QByteArray workbook;
        if (!entry("xl/workbook.xml", workbook)) {
            error = Corrupt(QStringLiteral("workbook"));
            return false;
        }
        QHash<QString, QString> targets;
        QByteArray rels;
        if (entry("xl/_rels/workbook.xml.rels", rels)) {
            TXmlPart part(rels);
            while (part.next())
                if (part.isStart("Relationship"))
                    targets.insert(part.attribute("Id"), part.attribute("Target"));
            if (part.failed()) {
                error = Corrupt(QStringLiteral("relationships"));
                return false;
            }
        }
        TXmlPart part(workbook);
        while (part.next())
            if (part.isStart("sheet")) {
                // m_names and m_parts grow together, so one index serves both. A sheet whose
                // relationship is unknown gets an empty path: it is still listed, and ReadSheet
                // refuses it.
                m_names.append(part.attribute("name"));
                QString target = targets.value(part.attribute("id", RelationshipsNs));
                // Zip entry names carry no leading slash: "/xl/worksheets/sheet1.xml" loses it,
                // while the relative "worksheets/sheet1.xml" gains "xl/".
                if (target.startsWith(u'/'))
                    target = target.mid(1);
                else if (!target.isEmpty())
                    target = QStringLiteral("xl/") + target;
                m_parts.append(target);
            }
        if (part.failed()) {
            error = Corrupt(QStringLiteral("workbook"));
            return false;
        }
        return loadSharedStrings(error) && loadStyles(error);
    }

    QStringList SheetNames() const override { return m_names; }

    // Cells go into book as they are parsed, so after a false result the book may already hold
    // part of the sheet. index counts from 0.
    bool ReadSheet(int index, TWorkbook &book, QString &error) override
    {
        QByteArray data;
        if (index < 0 || index >= m_parts.size() || m_parts.at(index).isEmpty() ||
            !entry(m_parts.at(index).toUtf8().constData(), data)) {
            error = Corrupt(QStringLiteral("sheet"));
            return false;
        }
        TXmlPart part(data);
        int row = 0;
        int column = 0;
        while (part.next()) {
            if (part.isStart("row")) {
                bool ok = false;
                const int r = part.attribute("r").toInt(&ok);
                // A row without r follows the one before it. The min keeps the + 1 from
                // overflowing: after r="2147483647" the next such row becomes MaxRows + 1, which
                // is still out of bounds for its cells.
                row = ok ? r : std::min(row, TWorkbook::MaxRows) + 1;
                column = 0;
                continue;
            }
            if (!part.isStart("c"))
                continue;
            // The next position in the row, which stands when the cell has no r attribute. Later
            // cells continue from wherever this one lands.
            int r = row;
            int c = column + 1;
            CellReference(part.attribute("r"), r, c);
            row = r;
            column = c;
            if (row > TWorkbook::MaxRows || column > TWorkbook::MaxColumns) {
                error = QCoreApplication::translate(
                            "TWorkbook", "Το φύλλο έχει κελί έξω από τα όρια φύλλου εργασίας (γραμμή %1, στήλη %2)")
                            .arg(row)
                            .arg(column);
                return false;
            }
            const QString type = part.attribute("t");
            // A missing s attribute converts to 0, the first cell format.
            const int style = part.attribute("s").toInt();
            // No end node follows an empty cell, so without this the loop below would run on and
            // swallow the next one.
            if (part.isEmptyElement())
                continue;
            QString value;
            QString inlineText;
            bool inValue = false;
            bool inInline = false;
            bool inPhonetic = false;
            // Formula text lies in neither v nor is, so it is passed over and the stored result in
            // v is used. Text can arrive in several nodes, hence the appending.
            while (part.next() && !part.isEnd("c")) {
                if (part.isStart("v"))
                    inValue = true;
                else if (part.isEnd("v"))
                    inValue = false;
                else if (part.isStart("is"))
                    inInline = true;
                else if (part.isEnd("is"))
                    inInline = false;
                else if (part.isStart("rPh"))
                    inPhonetic = true;
                else if (part.isEnd("rPh"))
                    inPhonetic = false;
                else if (part.isText()) {
                    if (inValue)
                        value += part.value();
                    else if (inInline && !inPhonetic)
                        inlineText += part.value();
                }
            }
            TWorkbook::Cell cell;
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                // A bad string index drops this cell, not the sheet.
                if (!ok || i < 0 || i >= m_strings.size())
                    continue;
                cell.Text = m_strings.at(i);
            } else if (type == u"inlineStr") {
                cell.Text = inlineText;
            } else if (type == u"str" || type == u"e") {
                cell.Text = value;
            } else if (type == u"b") {
                cell.Text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else {
                if (value.isEmpty())
                    continue;
                bool ok = false;
                cell.Number = value.toDouble(&ok);
                if (!ok)
                    continue;
                cell.IsNumber = true;
                cell.Text = WorkbookNumberText(cell.Number);
            }
            if (style >= 0 && style < m_cellFormats.size())
                cell.NumberFormat = m_cellFormats.at(style);
            book.SetCell(row, column, cell);
        }
        // A parse error inside the cell loop ends up here as well.
        if (part.failed()) {
            error = Corrupt(QStringLiteral("sheet"));
            return false;
        }
        return true;
    }

private:
    bool entry(const char *name, QByteArray &data) const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return false;
        // A part larger than 512 MB is not a sheet we read.
        if (stat.size > 512u * 1024 * 1024)
            return false;
        zip_file_t *file = zip_fopen(m_archive, name, 0);
        if (!file)
            return false;
        // The size limit above also keeps the length within int, to which TXmlPart converts it:
        // 512 * 1024 * 1024 is 536870912.
        data.resize(qsizetype(stat.size));
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // A failed read gives -1 and a truncated one a smaller count; both differ from the stated
        // size.
        return read == zip_int64_t(stat.size);
    }

    bool loadSharedStrings(QString &error)
    {
        QByteArray data;
        if (!entry("xl/sharedStrings.xml", data))
            return true;
        TXmlPart part(data);
        QString text;
        bool inItem = false;
        bool inPhonetic = false;
        bool inText = false;
        while (part.next()) {
            if (part.isStart("si")) {
                inItem = true;
                text.clear();
                // Cells refer to strings by position. An empty item has no end node, so it is
                // added here; skipping it would shift every later string by one.
                if (part.isEmptyElement()) {
                    m_strings.append(QString());
                    inItem = false;
                }
            } else if (part.isEnd("si")) {
                m_strings.append(text);
                inItem = false;
            } else if (part.isStart("rPh")) {
                inPhonetic = !part.isEmptyElement();
            } else if (part.isEnd("rPh")) {
                inPhonetic = false;
            } else if (part.isStart("t")) {
                inText = !part.isEmptyElement();
            } else if (part.isEnd("t")) {
                inText = false;
            } else if (inItem && inText && !inPhonetic && part.isText()) {
                // Formatted text is split into runs: t elements "Ab" and "c" in one item give
                // "Abc".
                text += part.value();
            }
        }
        if (part.failed()) {
            error = Corrupt(QStringLiteral("shared strings"));
            return false;
        }
        return true;
    }

    bool loadStyles(QString &error)
    {
        QByteArray data;
        if (!entry("xl/styles.xml", data))
            return true;
        QHash<int, QString> custom;
        TXmlPart part(data);
        // xf elements also occur under cellStyleXfs. Counting those would shift the positions that
        // the s attribute of a cell refers to.
        bool inCellFormats = false;
        while (part.next()) {
            if (part.isStart("numFmt"))
                custom.insert(part.attribute("numFmtId").toInt(), part.attribute("formatCode"));
            else if (part.isStart("cellXfs"))
                inCellFormats = !part.isEmptyElement();
            else if (part.isEnd("cellXfs"))
                inCellFormats = false;
            else if (inCellFormats && part.isStart("xf")) {
                const int id = part.attribute("numFmtId").toInt();
                // Resolved at once, so a custom code counts when its numFmt came earlier, which is
                // the element order of styles.xml. The file's own code wins over a built-in one
                // with the same id.
                m_cellFormats.append(custom.contains(id) ? custom.value(id) : BuiltInFormat(id));
            }
        }
        if (part.failed()) {
            error = Corrupt(QStringLiteral("styles"));
            return false;
        }
        return true;
    }

    zip_t *m_archive;
    QStringList m_names;
    QStringList m_parts;
    QStringList m_strings;
    QStringList m_cellFormats;
};

} // namespace

std::unique_ptr<TWorkbookReader> OpenXlsxReader(const QString &fileName, QString &error)
{
    int code = 0;
    // ZIP_CHECKCONS adds stricter consistency checks, so an inconsistent archive is refused at
    // opening.
    zip_t *archive = zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        error = Corrupt(QStringLiteral("zip"));
        return nullptr;
    }
    // The reader owns the archive from here on, so a failed Load closes it when the pointer is
    // destroyed.
    auto reader = std::make_unique<TXlsxReader>(archive);
    if (!reader->Load(error))
        return nullptr;
    return reader;
}
