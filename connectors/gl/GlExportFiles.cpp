/*
 * Writes the article lines and trading parties of an export run in one of six formats: two binary
 * record files, a fixed-width text, two semicolon-separated texts with a parties file beside them,
 * and an XML document. WriteExportFiles walks the lines once, numbers the articles by comparing
 * each line with the one before, and hands each line to the formatter of its type. Output goes to
 * files set aside, which take their names together at the very end, so an exception on the way
 * leaves the earlier files in place.
 */
#include "GlExportFiles.h"

#include "EpsilonGLXML.h"

#include <core/data/ExportJournal.h>
#include <core/numbers/EConvertError.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <core/text/exportfiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

QString trFiles(const char *text)
{
    return QCoreApplication::translate("TArticlePrintForm", text);
}

// An output file of the export, written aside beside its target (TExportFile):
// it takes its name only when the whole run succeeded, with the other files of the
// run; a file left behind by an error is dropped and the target stays as it was.
class OutFile
{
public:
    // A failure to open or write becomes a TGlFileError, which ends the run before any file is put
    // in place.
    explicit OutFile(const QString &path) : m_file(path)
    {
        if (!m_file.Open())
            throw TGlFileError(m_file.Error());
    }
    void write(const QByteArray &bytes)
    {
        if (!m_file.Write(bytes))
            throw TGlFileError(m_file.Error());
    }
    // A text line in the Windows code page, ended by CR LF.
    void writeLine(const QString &line) { write(ConvertCodePage(line, CodePageWindowsGreek) + "\r\n"); }
    TExportFile &file() { return m_file; }

private:
    TExportFile m_file;
};

// Copies at most max characters and a terminating zero into a fixed binary field,
// converted to the DOS Greek code page.
void CopyTextField(char *destination, int max, const QString &text)
{
    // The destination needs max + 1 bytes for the closing zero. The text is cut by characters and
    // then again by bytes, so the field cannot overflow even if the conversion yields more bytes
    // than characters.
    const QByteArray bytes = ConvertCodePage(text.left(max), CodePageDosGreek);
    std::memcpy(destination, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), max)));
    destination[qMin<qsizetype>(bytes.size(), max)] = '\0';
}

void putInt16(char *destination, qint16 value)
{
    // Fixes the byte order whatever the machine, and accepts targets that are not aligned, such as
    // the amounts at offset 58.
    qToLittleEndian(value, destination);
}

void putDouble(char *destination, double value)
{
    qToLittleEndian(RoundDecimals(2, value), destination);
}

// Throws on a code that is not an integer, which stops the whole run. It follows the same rule as
// IsGlTransactionCode, so a code accepted there converts here.
int transactionCode(const TGlArticleLine &line)
{
    bool ok = false;
    const int code = line.GTM_TRCODE.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(trFiles("Ο κωδικός κίνησης '%1' δεν είναι ακέραιος αριθμός").arg(line.GTM_TRCODE));
    return code;
}

// An amount never set gives an empty field, unlike a zero, which gives "0". Fifteen significant
// digits hide binary noise: 0.1 + 0.2 comes out as "0,3", and 80.65 as "80,65".
QString programNumber(const std::optional<double> &value)
{
    if (!value)
        return {};
    return QString::number(*value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Right-aligned in 12 places: 1234.5 becomes "1234,50" after five blanks. A longer number is not
// cut and would push the rest of its line to the right.
QString fixedNumber(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')).rightJustified(12, QLatin1Char(' '));
}

// Separators and line breaks inside a field would split its record: ";" becomes
// "," and CR or LF a blank.
QString csvField(const QString &text)
{
    QString field = text;
    field.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return field;
}

// Fields are cleaned before joining, so a record always has one separator fewer than it has
// fields. Decimal commas are untouched.
QString csvLine(const QStringList &fields)
{
    QStringList clean;
    clean.reserve(fields.size());
    for (const QString &f : fields)
        clean << csvField(f);
    return clean.join(QLatin1Char(';'));
}

// Only the flag "1" selects the credit side; any other value, an empty one included, selects the
// debit.
QString amountOf(const TGlArticleLine &line)
{
    return programNumber(line.CRD_FLAG != u"1" ? line.DEBIT : line.CREDIT);
}

// The fields fill the 74 bytes without a gap, each text taking one byte more than its limit for
// the zero: the account at 14 with 15 characters ends where the code starts, at 30. The last
// amount covers bytes 66 to 73. Amounts never set are written as 0.
QByteArray kefRecord(const TGlArticleLine &line, int article, int code)
{
    QByteArray record(74, '\0');
    char *r = record.data();
    putInt16(r, qint16(article));
    putInt16(r + 2, GlBinaryDay(line.GTM_DATE));
    CopyTextField(r + 4, 9, line.GTM_DOC);
    CopyTextField(r + 14, 15, line.GTM_GLCODE);
    putInt16(r + 30, qint16(code));
    CopyTextField(r + 32, 25, line.GTM_COMMENT);
    putDouble(r + 58, line.DEBIT.value_or(0));
    putDouble(r + 66, line.CREDIT.value_or(0));
    return record;
}

// Has the same order of fields as the 74-byte record, with a longer account and comment. Bytes 42
// to 47 and 104 to 135 are never filled and stay zero.
QByteArray atlantisRecord(const TGlArticleLine &line, int article, int code)
{
    QByteArray record(136, '\0');
    char *r = record.data();
    putInt16(r, qint16(article));
    putInt16(r + 2, GlBinaryDay(line.GTM_DATE));
    CopyTextField(r + 4, 9, line.GTM_DOC);
    CopyTextField(r + 14, 25, line.GTM_GLCODE);
    putInt16(r + 40, qint16(code));
    CopyTextField(r + 48, 39, line.GTM_COMMENT);
    putDouble(r + 88, line.DEBIT.value_or(0));
    putDouble(r + 96, line.CREDIT.value_or(0));
    return record;
}

// Every field is padded, and the texts are also cut, to keep the columns in place: article 7 with
// code 12 starts "000007 012 ". The blanks around the date belong to its format. As long as the
// numbers fit their widths, a line is 124 characters long.
QString asciiLine(const TGlArticleLine &line, int article, int code)
{
    return QString::number(article).rightJustified(6, QLatin1Char('0')) + QLatin1Char(' ') +
           QString::number(code).rightJustified(3, QLatin1Char('0')) + QLatin1Char(' ') +
           line.GTM_DOC.left(9).leftJustified(9, QLatin1Char(' ')) + QLatin1Char(' ') +
           line.GTM_DATE.toString(QStringLiteral(" dd/MM/yyyy ")) +
           line.GTM_COMMENT.left(39).leftJustified(39, QLatin1Char(' ')) + QLatin1Char(' ') +
           line.GTM_GLCODE.left(25).leftJustified(25, QLatin1Char(' ')) + QLatin1Char(' ') +
           fixedNumber(line.DEBIT.value_or(0)) + QLatin1Char(' ') + fixedNumber(line.CREDIT.value_or(0));
}

// Carries net and VAT amounts but no debit or credit, and its date has a blank on either side,
// unlike the category C' line. A line without an id leaves the first field empty.
QString typeBLine(const TGlArticleLine &l, int code)
{
    return csvLine({l.id ? QString::number(*l.id) : QString(), QString::number(code), QStringLiteral("0"),
                    QStringLiteral("0"), l.ACC_CODE, l.GTM_DATE.toString(QStringLiteral(" dd/MM/yyyy ")), l.GTM_COMMENT,
                    l.GTM_DOC, QStringLiteral("0"), QStringLiteral("0"), l.GTM_GLCODE, programNumber(l.NETVAULE),
                    programNumber(l.VATVALUE), l.GTM_GGLCODE, l.CASH_FISC_NO});
}

// Document number and comment appear twice, just as the XML form writes them on both the article
// and its detail.
QString typeCLine(const TGlArticleLine &l, int code)
{
    return csvLine({l.id ? QString::number(*l.id) : QString(), QString::number(code), l.GTM_KEPYO, QStringLiteral("0"),
                    l.GTM_GGLCODE, l.GTM_DATE.toString(QStringLiteral("dd/MM/yyyy")), l.GTM_COMMENT, l.GTM_DOC,
                    programNumber(l.NETVAULE), programNumber(l.VATVALUE), l.GTM_GLCODE, l.CRD_FLAG, amountOf(l),
                    l.GTM_DOC, l.GTM_COMMENT});
}

// Puts the run's files in place together: the trading parties first, so that the
// documents never name parties their file lacks (their record lets a later start
// complete a run killed between the two).
void placeFiles(const QList<TExportFile *> &files, fb::Connection *journal)
{
    QString error;
    if (!PublishExportFiles(files, journal, QStringLiteral("TArticlePrintForm"), error))
        throw TGlFileError(error);
}

} // namespace

QString DefaultGlDocumentsFile()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("GTemp"));
}

// Must differ from the default documents file, because types 4 and 5 refuse one path for both.
QString DefaultGlPartiesFile()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("AccGTemp"));
}

// Counts days so that 1973-01-01 is 1; 2024-01-01 gives 45292 - 26664 = 18628. The 16-bit result
// reaches its limit of 32767 in September 2062.
qint16 GlBinaryDay(const QDate &date)
{
    return qint16(QDate(1899, 12, 30).daysTo(date) - 26664);
}

void WriteExportFiles(TGlFileType type, const std::vector<TGlArticleLine> &lines,
                      const std::vector<TGlCustomer> &customers, const QString &documentsPath,
                      const QString &partiesPath, fb::Connection *journal)
{
    const bool pair = type == TGlFileType::EpsilonB || type == TGlFileType::EpsilonC;
    // Both paths are made absolute first, so a relative and a full spelling of the same file count
    // as equal.
    if (pair && QFileInfo(documentsPath).absoluteFilePath() == QFileInfo(partiesPath).absoluteFilePath())
        throw TGlFileError(trFiles("Το αρχείο παραστατικών και το αρχείο συναλλασσόμενων πρέπει να είναι διαφορετικά"));

    std::unique_ptr<OutFile> documents;
    std::unique_ptr<OutFile> parties;
    // Opened before any formatting, so a path that cannot be written fails at once. The XML text
    // is built in memory and its file is opened only when the text is complete.
    if (type != TGlFileType::EpsilonXml)
        documents = std::make_unique<OutFile>(documentsPath);
    if (pair)
        parties = std::make_unique<OutFile>(partiesPath);
    TTypeC_EpsilonXML xml;

    // The header is as long as one record, so article line n, counted from 1, starts at byte 136 *
    // n.
    if (type == TGlFileType::Atlantis) {
        QByteArray header(136, '\0');
        std::memcpy(header.data(), "vv40", 4);
        documents->write(header);
    }
    // The parties file exists for exactly the two types that write to it here; types 1 to 3 pass
    // over the customers.
    for (const TGlCustomer &c : customers) {
        if (type == TGlFileType::EpsilonB) {
            parties->writeLine(csvLine({c.CODE, c.NAME, c.AFM, c.KEPYO, c.ADDRESS, c.CITY}));
        } else if (type == TGlFileType::EpsilonC) {
            parties->writeLine(csvLine({c.CODE, c.NAME, c.AFM, QString(), c.KEPYO, QStringLiteral("0"), c.ADDRESS,
                                        c.CITY, c.ZIP, c.PHONE, c.FAX}));
        } else if (type == TGlFileType::EpsilonXml) {
            TCustomer customer;
            customer.ID = c.CODE;
            customer.NAME = c.NAME;
            customer.VAT = c.AFM;
            customer.ADDRESS = c.ADDRESS;
            customer.CITY = c.CITY;
            customer.ZIP = c.ZIP;
            customer.PHONE1 = c.PHONE;
            customer.FAX1 = c.FAX;
            customer.CUSTVAT = QStringLiteral("1");
            customer.ISKEPYO = QStringLiteral("0");
            customer.ISEA = QStringLiteral("0");
            xml.Customers << customer;
        }
    }

    int article = 0;
    const TGlArticleLine *previous = nullptr;
    size_t i = 0;
    while (i < lines.size()) {
        const TGlArticleLine &line = lines[i];
        // Only neighbouring lines are compared, so the lines of one document must stand together:
        // documents A, A, B, A would get the article numbers 1, 1, 2, 3.
        const bool newArticle = !previous || previous->GTM_DATE != line.GTM_DATE || previous->GTM_DOC != line.GTM_DOC ||
                                previous->GTM_COMMENT != line.GTM_COMMENT || previous->GTM_TYPE != line.GTM_TYPE;
        if (newArticle) {
            ++article;
            // An empty line separates articles; there is none before the first.
            if (type == TGlFileType::Ascii && previous)
                documents->writeLine(QString());
        }
        const int code = transactionCode(line);
        // Points into the caller's vector, which is not changed during the loop. It is set before
        // type B skips lines, so the next comparison is with the last line written.
        previous = &line;
        ++i;
        switch (type) {
        case TGlFileType::Kef:
            documents->write(kefRecord(line, article, code));
            break;
        case TGlFileType::Atlantis:
            documents->write(atlantisRecord(line, article, code));
            break;
        case TGlFileType::Ascii:
            documents->writeLine(asciiLine(line, article, code));
            break;
        case TGlFileType::EpsilonB:
            documents->writeLine(typeBLine(line, code));
            // Lines without an account that follow a written line are passed over, and their
            // transaction codes are not checked either.
            while (i < lines.size() && lines[i].GTM_GLCODE.isEmpty())
                ++i;
            break;
        case TGlFileType::EpsilonC:
            documents->writeLine(typeCLine(line, code));
            break;
        case TGlFileType::EpsilonXml: {
            // The article takes its heading from its first line; later lines of the same article
            // add only details.
            if (newArticle) {
                TTypeC_Article a;
                a.MTYPE = line.GTM_TRCODE;
                a.ISKEPYO = QStringLiteral("0");
                a.CUSTID = line.GTM_GGLCODE;
                a.INVOICE = line.GTM_DOC;
                a.MDATE = line.GTM_DATE.toString(QStringLiteral("dd/MM/yyyy"));
                a.REASON = line.GTM_COMMENT;
                a.ISBUILD = QStringLiteral("0");
                a.SUMKEPYONOTYP = QStringLiteral("0");
                a.OTHEREXPEND = QStringLiteral("false");
                a.CASHREGISTERID = line.CASH_FISC_NO;
                xml.Articles << a;
            }
            TTypeC_Detail d;
            d.LCODE = line.GTM_GLCODE;
            d.CRDB = line.CRD_FLAG;
            d.AMOUNT = amountOf(line);
            d.INVOICE = line.GTM_DOC;
            d.REASON = line.GTM_COMMENT;
            // last() is valid because the first line has no previous one and therefore always
            // creates an article.
            xml.Articles.last().DETAILS << d;
            break;
        }
        }
    }
    if (type == TGlFileType::EpsilonXml) {
        const QByteArray text = xml.GetXML();
        // Only the XML type creates a missing target folder, and it must do so before the file is
        // opened.
        QDir().mkpath(QFileInfo(documentsPath).absolutePath());
        documents = std::make_unique<OutFile>(documentsPath);
        documents->write(text);
    }
    // Only a complete run puts its files in place.
    QList<TExportFile *> files;
    // The order of this list counts: parties come before the documents that name them. By now the
    // documents file exists for every type.
    if (parties)
        files << &parties->file();
    files << &documents->file();
    placeFiles(files, journal);
}
