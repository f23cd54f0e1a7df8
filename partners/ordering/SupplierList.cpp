/*
 * Reads a supplier's item list from a text file or an Excel sheet and stores it in the work table
 * ORDERLINETMP. Both readers deliver plain lines of separated fields, so one parser serves both;
 * it drops the lines that do not enter the list and hands the others to a writer with a prepared
 * insert. The parser must get the separator with which the lines were built. Number texts depend
 * on the program's decimal separator, which has to stay the same between reading a sheet and
 * parsing its lines.
 */
#include "SupplierList.h"

#include "OrderFiles.h"

#include <core/workbook/PartnerWorkbook.h>

#include <documents/import/ImportSettings.h>

#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/text/codepages.h>
#include <core/text/singlebytecodec.h>
#include <core/text/textparsers.h>

#include <QFile>
#include <QFileInfo>

namespace supplierlist {
namespace {

// The next field of the line, empty when there is none.
QString NextField(qsizetype &pos, const QString &line, QChar separator)
{
    QString field;
    // A line may end before its last columns; the remaining fields then read as empty.
    if (pos >= line.size())
        return field;
    NextCsvToken(pos, line, field, separator);
    return field.trimmed();
}

// A number written with the program's decimal separator, 0 for any other text.
double StrictNumber(const QString &text)
{
    // The same strict reading as in the receipt comparison, but with 0 in place of no result: with
    // a decimal comma "1,5" gives 1.5 and "1.5" gives 0.
    const QChar separator = ProgramFormatSettings().decimalSeparator;
    QString digits = text;
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits.remove(0, 1);
    if (!IsNumericTextWithSeparator(digits, true, separator))
        return 0;
    QString plain = text;
    plain.replace(separator, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : 0;
}

// A cell read as a number and written as text: empty cells give emptyText,
// cells that are no number "0".
QString NumberCellText(const TWorkbookFile &book, int row, int column, const QString &emptyText)
{
    const QVariant value = book.Value(row, column);
    if (!value.isValid())
        return emptyText;
    // Number cells are written with the program's decimal separator, 1.25 as "1,25" with a decimal
    // comma, which is the form StrictNumber accepts when the line is parsed.
    if (value.typeId() == QMetaType::Double)
        return FloatToStr(value.toDouble());
    bool ok = false;
    const double number = StrToFloat(value.toString().trimmed(), &ok);
    return ok ? FloatToStr(number) : QStringLiteral("0");
}

// The bytes of a list in its code page: "437" and "869" (and "851", whose
// letters sit where 869 has them) through the DOS Greek tables, "928" as 1253.
QString DecodeList(const QByteArray &bytes, int codePage)
{
    if (codePage == 1)
        return ConvertCodePage(bytes, CodePageDosGreek);
    if (codePage == 2 || codePage == 3)
        return ConvertCodePage(bytes, CodePageDosGreek2);
    // Code page 0 and any value not handled above end here. The codec maps one byte to one
    // character, so the text is as long as the file.
    const SingleByteCodec &page = SingleByteCodec::cp1253();
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(page.decode(byte));
    return text;
}

} // namespace
} // namespace supplierlist

QChar SupplierListSeparator(const TSupplierListOptions &options)
{
    return SeparatorOfSetting(options.SeparatorIndex, options.SeparatorChar);
}

std::optional<TSupplierItem> ParseSupplierLine(const QString &line, QChar separator,
                                               const TSupplierListOptions &options)
{
    using supplierlist::NextField;
    const QString text = line.trimmed();
    qsizetype pos = 0;
    TSupplierItem item;
    // Each call moves the position on, so the order of these calls is the column order of the
    // file. Fields that are not used further still have to be read to reach those behind them.
    item.Barcode = NextField(pos, text, separator);
    item.Description = NextField(pos, text, separator);
    const QString price = NextField(pos, text, separator);
    item.Unit1 = NextField(pos, text, separator);
    item.Unit2 = NextField(pos, text, separator);
    const QString ratio = NextField(pos, text, separator);
    item.Code = NextField(pos, text, separator);
    const QString type = NextField(pos, text, separator);
    const QString status = NextField(pos, text, separator);

    // The price is read more freely than the ratio: "1,25" and "1.25" both give 1.25, while text
    // such as "x" gives 0.
    item.Price = TextToFloat(NormalizeDecimalSeparator(price));
    item.UnitRatio = supplierlist::StrictNumber(ratio);
    // One character that is not a digit spoils the whole field, so "3a" gives 0 and not 3.
    item.Type = IsNumericText(type, false) ? type.toInt() : 0;

    const bool complete = !item.Barcode.isEmpty() && !item.Description.isEmpty();
    if (options.OkMarkets) {
        // The code is compared as text: "012" is dropped and "12" stays. In an OK Markets store
        // with another profile "012" stays too.
        if (options.OkProfile && complete && item.Code.startsWith(u'0'))
            return std::nullopt;
        // An empty status passes, so lists without that column are not filtered by it.
        if (!status.isEmpty() && status != QStringLiteral("Α"))
            return std::nullopt;
    }
    if (!complete)
        return std::nullopt;
    return item;
}

QStringList ReadSupplierTextFile(const QString &fileName, int codePage, bool &failed)
{
    QFile file(fileName);
    // Set on both outcomes, so the caller need not prepare the flag. An empty list with the flag
    // false means an empty file.
    failed = !file.open(QIODevice::ReadOnly);
    if (failed)
        return {};
    const QString text = supplierlist::DecodeList(file.readAll(), codePage);
    QStringList lines = text.split(u'\n');
    // The file is opened without text translation, so Windows line ends still carry their carriage
    // return, which would otherwise stick to the last field.
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A final line break leaves one empty piece after the split. An empty file also splits into
    // one empty piece and so gives no lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList ReadSupplierExcelFile(const QString &fileName)
{
    TWorkbookFile book(fileName);
    book.SelectSheet(1);
    const int rows = book.UsedRowCount();
    QStringList lines;
    lines.reserve(rows);
    const QChar separator(SupplierExcelSeparator);
    for (int row = 1; row <= rows; ++row) {
        // Six columns are joined without code, type and status, which the parser then finds empty:
        // the code stays empty and the type becomes 0.
        const QStringList fields{book.Text(row, 1),
                                 book.Text(row, 2),
                                 supplierlist::NumberCellText(book, row, 3, QStringLiteral("0")),
                                 book.Text(row, 4),
                                 book.Text(row, 5),
                                 supplierlist::NumberCellText(book, row, 6, QString())};
        lines.append(fields.join(separator));
    }
    return lines;
}

bool IsSupplierExcelFile(const QString &fileName)
{
    // Lower case makes "LIST.XLSX" count as well.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"xls" || suffix == u"xlsx";
}

QString SupplierDownloadPath(const QString &remoteFile)
{
    QString name = remoteFile;
    // QFileInfo takes "/" as the folder mark on each platform, so backslashes are turned first:
    // "..\x\items.txt" becomes "$$$items.txt" in the program folder.
    name.replace(u'\\', u'/');
    return OrderFolder() + QStringLiteral("$$$") + QFileInfo(name).fileName();
}

// Keeps a reference, so the transaction must outlive the writer.
TSupplierListWriter::TSupplierListWriter(fb::Transaction &transaction) : m_transaction(transaction) {}

// Defined here because the header knows fb::Query by declaration only, and the unique_ptr needs
// the full type to destroy it.
TSupplierListWriter::~TSupplierListWriter() = default;

void TSupplierListWriter::Clear()
{
    fb::Query query(&m_transaction, QStringLiteral("DELETE FROM ORDERLINETMP"));
    query.execute();
}

void TSupplierListWriter::Add(const TSupplierItem &item)
{
    // The statement is prepared with the first row and reused, so a list without accepted lines
    // prepares nothing.
    if (!m_insert) {
        m_insert = std::make_unique<fb::Query>(
            &m_transaction,
            QStringLiteral("INSERT INTO ORDERLINETMP (IT_BARCODE, IT_CODE, IT_DESC, IP_PRICE, STOCKUNIT1, STOCKUNIT2, "
                           "STOCKVALUE, IT_TYPE) VALUES (:IT_BARCODE, :IT_CODE, :IT_DESC, :IP_PRICE, :STOCKUNIT1, "
                           ":STOCKUNIT2, :STOCKVALUE, :IT_TYPE)"));
        m_insert->prepare();
    }
    fb::Query &insert = *m_insert;
    // Longer texts are shortened to fixed lengths before the insert; a description of 45
    // characters keeps its first 39.
    insert.setParam(QStringLiteral("IT_BARCODE"), item.Barcode.left(15));
    insert.setParam(QStringLiteral("IT_CODE"), item.Code.left(25));
    insert.setParam(QStringLiteral("IT_DESC"), item.Description.left(39));
    insert.setParam(QStringLiteral("IP_PRICE"), item.Price);
    insert.setParam(QStringLiteral("STOCKUNIT1"), item.Unit1.left(19));
    insert.setParam(QStringLiteral("STOCKUNIT2"), item.Unit2.left(19));
    insert.setParam(QStringLiteral("STOCKVALUE"), item.UnitRatio);
    insert.setParam(QStringLiteral("IT_TYPE"), item.Type);
    insert.execute();
}

// Adds to whatever the table already holds; a caller who wants a fresh list runs Clear first.
// Dropped lines are not counted, so the result may be smaller than the number of lines.
int StoreSupplierLines(fb::Transaction &transaction, const QStringList &lines, QChar separator,
                       const TSupplierListOptions &options)
{
    TSupplierListWriter writer(transaction);
    int stored = 0;
    for (const QString &line : lines) {
        if (const std::optional<TSupplierItem> item = ParseSupplierLine(line, separator, options)) {
            writer.Add(*item);
            ++stored;
        }
    }
    return stored;
}
