/*
 * Names and writes the files of a supplier order and gives the folder they go into. The text and
 * category writers turn order lines into strings and pass them to WriteLines, which encodes and
 * writes them in one piece; the Excel writer fills a workbook instead. The first two return false
 * on failure while the Excel one throws, so a caller has to handle both.
 */
#include "OrderFiles.h"

#include <core/workbook/PartnerWorkbook.h>

#include <core/appfolder.h>
#include <core/data/displayformat.h>
#include <core/settings/AppSettings.h>
#include <core/text/singlebytecodec.h>
#include <core/text/exportfiles.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace orderfiles {
namespace {

// Each UTF-16 unit gives exactly one byte, with "?" for what the code page lacks, so fixed-width
// columns keep their positions.
QByteArray Cp1253(const QString &text)
{
    const SingleByteCodec &page = SingleByteCodec::cp1253();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(page.encode(c.unicode()).value_or('?'));
    return bytes;
}

// The file is written beside its name and takes it whole (TExportFile): a disk
// that fills leaves no cut order file, and an earlier file of that name as it was.
bool WriteLines(const QString &fileName, const QStringList &lines)
{
    // The last line ends in CR LF too, and an empty list gives no bytes at all. The error text
    // stays here; callers learn only that writing failed.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Cp1253(line) + "\r\n";
    QString error;
    return WriteExportFile(fileName, bytes, error);
}

} // namespace
} // namespace orderfiles

QString OrderFileExtension(int fileType)
{
    if (fileType == OrderFileType::Text)
        return QStringLiteral(".txt");
    if (fileType == OrderFileType::Excel)
        return QStringLiteral(".xlsx");
    return QString();
}

QString OrderFileBaseName(const QString &pattern, int serial, const QString &orderNo, const QDateTime &now)
{
    if (!pattern.isEmpty())
        return PlainFileName(ReplaceFilePlaceholders(pattern, now));
    // Serial 3 and order 000042 at 10:15:30 on 5 March 2024 give "3_240305101530_000042".
    return PlainFileName(QString::number(serial) + u'_' + now.toString(QStringLiteral("yyMMddHHmmss")) + u'_' +
                         orderNo);
}

QString CategoryFileName(const QDateTime &now, int category)
{
    return now.toString(QStringLiteral("yyMMdd_HHmmss")) + u'_' + QString::number(category) +
           QStringLiteral(".ov");
}

QString CategoryLine(const QString &code, double quantity)
{
    // Code "1234" and quantity 2.5 give "0", two blanks, "1234", four blanks and "2.500": 16
    // characters. A code over six characters or a quantity from 100000 up makes the line longer,
    // as neither is cut.
    return u'0' + code.rightJustified(6, u' ') + QString::asprintf("%9.3f", quantity);
}

bool WriteTextOrderFile(const QString &fileName, const QList<TOrderFileLine> &lines, QChar separator)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const TOrderFileLine &line : lines)
        texts.append(line.Barcode + separator + FloatToStr(line.Quantity));
    return orderfiles::WriteLines(fileName, texts);
}

bool WriteCategoryOrderFile(const QString &fileName, const QList<TOrderFileLine> &lines, int category)
{
    QStringList texts;
    for (const TOrderFileLine &line : lines)
        if (line.Type == category)
            texts.append(CategoryLine(line.Code, line.Quantity));
    return orderfiles::WriteLines(fileName, texts);
}

void WriteExcelOrderFile(const QString &fileName, const QList<TOrderFileLine> &lines)
{
    TNewWorkbook book;
    // Text format keeps a barcode's leading zeros and stops long digit strings from being shown as
    // rounded numbers.
    book.SetColumnTextFormat(1);
    book.SetColumnWidth(1, 15);
    book.SetColumnWidth(2, 35);
    book.SetColumnWidth(3, 10);
    book.SetText(1, 1, QStringLiteral("Barcode"));
    book.SetText(1, 2, QStringLiteral("Περιγραφή"));
    book.SetText(1, 3, QStringLiteral("Ποσότητα"));
    // Row 1 holds the headings, so the order lines start at 2.
    int row = 2;
    for (const TOrderFileLine &line : lines) {
        book.SetText(row, 1, line.Barcode);
        book.SetText(row, 2, line.Description);
        book.SetNumber(row, 3, line.Quantity);
        ++row;
    }
    book.SaveAs(fileName);
}

// SendFileByFtp relies on this to leave out category files without lines.
bool IsNonEmptyFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    if (info.size() > 0)
        return true;
    QFile::remove(fileName);
    return false;
}

QString OrderFolder()
{
    // Callers append the file name directly, so the slash has to be there.
    QString folder = ProgramFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
