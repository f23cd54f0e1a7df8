/*
 * Exchanges items, customers, stock, documents and payments with an ERP as fixed-width text lines.
 * An import decodes the lines of a file, cuts them by column into the shared remote record and
 * calls the OnItem or OnCustomer callback for each match. An export names its file in a Begin
 * method; the Export methods then build lines that writeLine encodes and adds to that file. The
 * files of several exports gather in m_files until the run is published or rolled back.
 * PrepareExportRun and ExportRunFiles belong before PublishExportRun, which empties that
 * collection, and the first write error is kept in m_runError for the whole run.
 */
#include "AsciiDM.h"

#include "ExchangeFiles.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>

#include <core/data/DataMod.h>
#include <core/numbers/Rounding.h>
#include <core/numbers/TextHelpers.h>
#include <core/settings/AppSettings.h>
#include <core/text/exportfiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace ExchangeFiles;
namespace Layout = ConnectorSettings::Layout;

namespace {

// Used for both the member and the record that LoadSettings builds, so the two share one layout.
constexpr int AsciiSettingsSize = 588;

// The width in the format is a minimum: 12345678901.00 takes 14 characters under "%12.2f" and
// pushes the columns after it to the right. The decimal mark is a point whatever the locale. The
// format has to take exactly one double, and in Whole below one int.
QString Fixed(const char *format, double value)
{
    return QString::asprintf(format, value);
}

QString Whole(const char *format, int value)
{
    return QString::asprintf(format, value);
}

// A number field of the item file: read only when plain, else -1.
double PlainOrMinusOne(const QString &line, int first, int last)
{
    double value = -1;
    // The result is not looked at: -1 is set beforehand and stays when no number is read.
    ReadPlainNumber(Columns(line, first, last).trimmed(), value);
    return value;
}

// The cast cuts decimals off towards zero, and the -1 of a field without a number passes through
// unchanged.
int WholeOrMinusOne(const QString &line, int first, int last)
{
    return int(PlainOrMinusOne(line, first, last));
}

// An invalid date gives an empty text; the line builders pad it to the column width, so the later
// columns keep their place.
QString DateText(const QDateTime &date)
{
    return date.date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// These defaults hold until LoadSettings finds a stored row: the program folder, and an empty line
// ahead of each new document.
TAsciiDbaseDM::TAsciiDbaseDM(int backOfficeKind, QObject *parent)
    : TRemoteDbaseDM(backOfficeKind, parent), Settings(AsciiSettingsSize)
{
    Settings.SetText(Layout::FilePath, Layout::TextCapacity, QStringLiteral(".\\"));
    Settings.SetInt32(Layout::AsciiDocSeparator, 1);
}

TAsciiDbaseDM::~TAsciiDbaseDM() = default;

// The base loads first because it also sets ok, which is then overruled: a folder needs no link
// that could fail. The stored bytes go over a fresh local record, and Settings is replaced only
// once the path has been put in order.
void TAsciiDbaseDM::LoadSettings(bool &ok)
{
    TRemoteDbaseDM::LoadSettings(ok);
    ok = true;
    const auto stored = ReadRemoteData(DataMod->IBTransaction, ConnectorSettings::Ascii);
    if (!stored)
        return;
    TBinaryRecord record(AsciiSettingsSize);
    record.SetInt32(Layout::AsciiDocSeparator, 1);
    record.SetInt32(Layout::AsciiCodeField, 0);
    record.Overlay(*stored);
    QString path = record.TextAt(Layout::FilePath, Layout::TextCapacity);
    // A blank path would otherwise become a lone "\". A path such as "C:\ERP" gets its delimiter
    // in the next step and becomes "C:\ERP\".
    if (path.trimmed().isEmpty())
        path = QStringLiteral(".\\");
    if (!path.endsWith(u'\\') && !path.endsWith(u'/'))
        path += u'\\';
    record.SetText(Layout::FilePath, Layout::TextCapacity, path.left(Layout::TextCapacity));
    Settings = record;
}

QString TAsciiDbaseDM::Folder() const
{
    return LocalFolder(Settings.TextAt(Layout::FilePath, Layout::TextCapacity));
}

QString TAsciiDbaseDM::ExportDestination() const
{
    return QCoreApplication::translate("TAsciiDbaseDM", "Τα αρχεία της εμπορικής εφαρμογής γράφονται στο φάκελο "
                                                        "«%1» (ορίζεται στις παραμέτρους «Ascii Files»).")
        .arg(QDir::toNativeSeparators(Folder()));
}

// Code page 0 selects the DOS Greek encoding. The same answer serves reading and writing, so both
// directions use one encoding.
bool TAsciiDbaseDM::dosGreek() const
{
    return Settings.Int32At(Layout::FileCodePage) == 0;
}

// The handler gets each decoded line that is not blank and returns false to end the reading. A
// file that cannot be opened is passed over quietly, before Running is touched.
template<typename Handler>
void TAsciiDbaseDM::readAndDelete(const QString &name, Handler handler)
{
    QFile file(FindFile(Folder(), name));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Set before the loop because the handlers test it on each line; a callback that clears it
    // stops the import.
    Running = true;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // Taken off the bytes before decoding, so that a line ending in CR LF loses both
        // characters and neither lands in the last column.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = DecodeLine(bytes, dosGreek());
        if (IsBlankLine(line))
            continue;
        if (!handler(line))
            break;
    }
    file.close();
    file.remove();
    Running = false;
}

// Columns count from 1 and include both ends, so 1 to 15 is a code of 15 characters. Code and
// barcode are cut from the raw line so that ToLookAlikeScript does not touch these two keys; the
// other fields come from the converted line.
void TAsciiDbaseDM::ReadItemLine(const QString &rawLine, TRemoteItemRecord &record)
{
    record.Code = TextField(rawLine, 1, 15, 25);
    record.Barcode = TextField(rawLine, 17, 31, 25);
    const QString line = ToLookAlikeScript(rawLine);
    const int priceDecimals = AppSettings().PriceDecimals;
    const auto price = [&](int first, int last) {
        const double value = PlainOrMinusOne(line, first, last);
        // A negative value, including the -1 for a missing number, skips the rounding, so the
        // marker stays exact.
        return value < 0 ? value : RoundDecimals(priceDecimals, value);
    };
    const auto amount = [&](int first, int last) {
        const double value = PlainOrMinusOne(line, first, last);
        return value < 0 ? value : RoundAmount(value);
    };
    record.Description = TextField(line, 33, 71, 39);
    record.VatCode = TextField(line, 73, 75, 3);
    record.RetailPrice = price(77, 88);
    record.Markup = price(90, 95);
    record.SupplierItemCode = TextField(line, 96, 110, 25);
    record.RetailPrice1 = price(112, 123);
    record.UnitCode = TextField(line, 125, 127, 3);
    record.Points = WholeOrMinusOne(line, 129, 131);
    record.ItemType = WholeOrMinusOne(line, 133, 134);
    record.WeighMode = WholeOrMinusOne(line, 136, 140);
    const int barcodeType = WholeOrMinusOne(line, 142, 143);
    // Type 21 becomes 2, type 29 becomes 1, any other number from 0 up becomes 0, and a field
    // without a number stays -1.
    record.BarcodeType = barcodeType < 0 ? -1 : barcodeType == 21 ? 2 : barcodeType == 29 ? 1 : 0;
    record.Sector = TextField(line, 145, 154, 11);
    record.Rayon = TextField(line, 155, 164, 11);
    record.Family = TextField(line, 165, 174, 11);
    record.Subfamily = TextField(line, 175, 184, 11);
    // Columns 185 to 194 are passed over; the link code starts at 195.
    record.LinkCode = TextField(line, 195, 209, 15);
    record.SizeTableCode = TextField(line, 211, 213, 3);
    record.Size = TextField(line, 215, 219, 5);
    record.Colour = TextField(line, 220, 226, 7);
    record.Department = WholeOrMinusOne(line, 229, 230);
    record.SuggestedPrice = amount(231, 242);
    record.WholesalePrice = price(243, 254);
    record.IvRatio = amount(256, 263);
    record.VCode = Columns(line, 268, 282).trimmed();
    // The line has no columns for these two. They get the same -1 as an unread number, because one
    // record is reused for all lines and would keep older values.
    record.FixQuantity = -1;
    record.StickerPrice = -1;
}

void TAsciiDbaseDM::ReadCustomerLine(const QString &rawLine, TRemoteCustomerRecord &record)
{
    const QString line = ToLookAlikeScript(rawLine);
    record.Code = TextField(line, 1, 15, 15);
    record.TaxId = TextField(line, 17, 31, 15);
    record.Name = TextField(line, 33, 71, 39);
    record.Address1 = TextField(line, 73, 95, 23);
    record.Address2 = TextField(line, 97, 119, 23);
    record.Phone1 = TextField(line, 121, 135, 15);
    record.Phone2 = TextField(line, 137, 151, 15);
    record.Zip = TextField(line, 153, 159, 7);
    record.Area = TextField(line, 161, 179, 19);
    record.Job = TextField(line, 181, 199, 19);
    record.TaxOffice = TextField(line, 201, 219, 19);
    const QString priceList = Columns(line, 221, 222).trimmed();
    // Starting from "not empty" makes a blank field count as no number. "07" gives price list 7,
    // while "A1" and blanks give 0.
    bool digits = !priceList.isEmpty();
    for (QChar c : priceList)
        digits = digits && c.isDigit();
    record.PriceList = digits ? priceList.toInt() : 0;
}

// Each line is parsed in full before the mask is tried on the barcode (keyField 1) or on the code
// (other values). Lines that do not match are skipped without ending the import. OnItemsDone is
// called even when there was no file to read.
void TAsciiDbaseDM::ImportItems(const QString &mask, int keyField)
{
    readAndDelete(QStringLiteral("ITEM.ASC"), [&](const QString &line) {
        if (!OnItem || !Running)
            return false;
        ReadItemLine(line, RemoteItemRecord);
        if (MatchesCharMask(keyField == 1 ? RemoteItemRecord.Barcode : RemoteItemRecord.Code, mask))
            OnItem(*this);
        return true;
    });
    if (OnItemsDone)
        OnItemsDone(*this);
}

// The key field is ignored: the mask is matched against the customer code. Unlike the item import,
// no callback reports the end.
void TAsciiDbaseDM::ImportCustomers(const QString &mask, int)
{
    readAndDelete(QStringLiteral("CUSTOMER.ASC"), [&](const QString &line) {
        if (!OnCustomer || !Running)
            return false;
        ReadCustomerLine(line, RemoteCustomerRecord);
        if (MatchesCharMask(RemoteCustomerRecord.Code, mask))
            OnCustomer(*this);
        return true;
    });
}

void TAsciiDbaseDM::openExport(const QString &name)
{
    m_exportName = name;
}

void TAsciiDbaseDM::closeExport()
{
    m_exportName.clear();
}

bool TAsciiDbaseDM::writeLine(const QString &text)
{
    if (m_exportName.isEmpty())
        return false;
    // Looking up a new name adds an empty entry, which the next step fills. A name used earlier in
    // the run finds its file again.
    std::shared_ptr<TExportFile> &file = m_files[m_exportName];
    if (!file)
        file = std::make_shared<TExportFile>(FindFile(Folder(), m_exportName),
                                             Unattended ? TExportFile::Append : TExportFile::Replace);
    // The line end is added after encoding, so it is the bytes CR LF under either code page.
    if (file->Write(EncodeLine(text, dosGreek()) + "\r\n"))
        return true;
    // Keeps the first error, which is closest to the cause; later failures do not replace it.
    if (m_runError.isEmpty())
        m_runError = file->Error();
    return false;
}

// Finishes the files before they are published. Once an error is known, from a write or from an
// earlier Finish, the remaining files are not finished, and the caller gets that error together
// with false.
bool TAsciiDbaseDM::PrepareExportRun(QString &error)
{
    for (const auto &file : std::as_const(m_files))
        if (m_runError.isEmpty() && !file->Finish())
            m_runError = file->Error();
    error = m_runError;
    return error.isEmpty();
}

// One record per file, in the order of the names, since QMap sorts its keys. Empty after a publish
// or rollback.
QJsonArray TAsciiDbaseDM::ExportRunFiles() const
{
    QJsonArray records;
    for (const auto &file : m_files)
        records.append(file->Record());
    return records;
}

bool TAsciiDbaseDM::PublishExportRun(QString &error)
{
    error.clear();
    for (const auto &file : std::as_const(m_files)) {
        // A failure does not end the loop: the other files are still published, and the first
        // error is the one reported.
        if (file->Publish())
            continue;
        if (error.isEmpty())
            error = file->Error();
    }
    // A file that could not take its name stays aside for the next run, which
    // finds it in the caller's record.
    for (const auto &file : std::as_const(m_files))
        if (!file->IsPublished())
            file->Release();
    endRun();
    return error.isEmpty();
}

// Drops the file objects without publishing them; what becomes of the text written aside is left
// to TExportFile.
void TAsciiDbaseDM::RollbackExportRun()
{
    endRun();
}

// Clears the export name too, so writeLine refuses lines until another Begin method names a file.
void TAsciiDbaseDM::endRun()
{
    m_files.clear();
    m_exportName.clear();
    m_runError.clear();
}

void TAsciiDbaseDM::BeginStockExport(int &keyField)
{
    keyField = Settings.Int32At(Layout::AsciiCodeField);
    openExport(QStringLiteral("ITEMSALE.ASC"));
}

// Kind 1 is the purchase file; every other kind goes to the sales file.
void TAsciiDbaseDM::BeginDocumentExport(int kind)
{
    openExport(kind == 1 ? QStringLiteral("PURCHDOC.ASC") : QStringLiteral("SALESDOC.ASC"));
}

void TAsciiDbaseDM::BeginPaymentExport(int kind)
{
    openExport(kind == 1 ? QStringLiteral("PAYMENT.ASC") : QStringLiteral("RECEIPT.ASC"));
}

void TAsciiDbaseDM::BeginCustomerExport()
{
    openExport(QStringLiteral("CUSTOMER.ASC"));
}

// Short parts get fixed places: "AB" and "123" become "   AB   123". If either part is too long,
// the zeros and blanks where they meet are dropped to save room: "ABC00" and "0001234" become
// "ABC1234", aligned to 11 characters.
QString TAsciiDbaseDM::DocumentId(const QString &seriesCode, const QString &docNumber)
{
    if (seriesCode.size() <= 5 && docNumber.size() <= 6)
        return RightAligned(seriesCode, 5) + RightAligned(docNumber, 6);
    QString number = docNumber;
    while (!number.isEmpty() && (number.front() == u' ' || number.front() == u'0'))
        number.remove(0, 1);
    QString series = seriesCode;
    while (!series.isEmpty() && (series.back() == u' ' || series.back() == u'0'))
        series.chop(1);
    return RightAligned(series + number, 11);
}

QString TAsciiDbaseDM::StockLine(const QString &itemCode, const QString &barcode, const QDateTime &date,
                                 double quantity, double value, double netValue, int kind, int house) const
{
    const int cell = ConnectorSettings::DocKindCell(Layout::FileDocKinds, kind);
    // The kind number stays as it is when it has no cell in the settings, or when the cell holds a
    // negative number. The sign rules below go by the original kind, not the mapped one.
    const int mapped = cell < 0 ? kind : Settings.Int16At(cell);
    if (kind == 2 || kind == 3 || kind == 5) {
        // Taking the absolute value first makes the result negative whichever sign the caller
        // passed: 10 and -10 both give -10. Only kind 3 turns the quantity as well.
        value = -std::fabs(value);
        netValue = -std::fabs(netValue);
    }
    if (kind == 3)
        quantity = -std::fabs(quantity);
    return LeftAligned(itemCode, 16) + DateText(date).rightJustified(12, u' ') +
           Whole(" %3d", mapped < 0 ? kind : mapped) + Whole(" %3d", house) + Fixed(" %12.3f", quantity) +
           Fixed(" %12.2f", value) + Fixed(" %12.2f", netValue) + Fixed(" %12.2f", value - netValue) + u' ' +
           LeftAligned(barcode, 25);
}

// Numbers follow each other without a separator and rely on their width: "%10.2f" holds up to
// 9999999.99, which then touches the field before it. Texts are left-aligned, so a blank is put in
// front of them.
QString TAsciiDbaseDM::DocumentLineText(const DocumentLine &line)
{
    return RightAligned(DocumentId(line.SeriesCode, line.DocNumber), 11) + RightAligned(DateText(line.Date), 12) +
           RightAligned(line.Time.time().toString(QStringLiteral("hh:mm:ss")), 9) + Whole("%4d", line.RefKind) +
           Whole("%4d", line.House) + Fixed("%10.2f", line.DocDiscount) + Fixed("%10.2f", line.DocValue) + u' ' +
           LeftAligned(line.AccountCode, 15) + u' ' + LeftAligned(line.ItemCode, 15) + u' ' +
           LeftAligned(line.Barcode, 15) + Fixed("%10.3f", line.Quantity) + Fixed("%10.2f", line.Price) +
           Fixed("%6.2f", line.DiscountPercent) + Fixed("%9.2f", line.NetValue) + Fixed("%9.2f", line.Value) + u' ' +
           LeftAligned(line.AccountName, 39) + u' ' + LeftAligned(line.AccountTaxId, 15) + u' ' +
           LeftAligned(line.AccountTaxOffice, 15) + Fixed("%6.2f", line.VatRate);
}

QString TAsciiDbaseDM::PaymentLineText(const Payment &payment)
{
    return RightAligned(DocumentId(payment.SeriesCode, payment.DocNumber), 11) +
           RightAligned(DateText(payment.Date), 12) +
           RightAligned(payment.Time.time().toString(QStringLiteral("hh:mm:ss")), 9) +
           Fixed("%9.2f", payment.Value) + Whole("%3d", payment.PayModeCode) + u' ' +
           LeftAligned(payment.PayModeName, 29) + Whole("%3d", payment.PayKindId) + u' ' +
           LeftAligned(payment.PayKindName, 29) + u' ' + LeftAligned(payment.CardNumber, 19) + u' ' +
           LeftAligned(payment.CardName, 29) + Whole("%3d", payment.Instalments) + u' ' +
           LeftAligned(payment.AccountCode, 15);
}

// The widths match the columns ReadCustomerLine cuts: code in 1 to 15, tax id in 17 to 31, and so
// on to the price list in 221 to 222. "%2.2d" writes list 7 as "07". Change both methods together.
QString TAsciiDbaseDM::CustomerLineText(const TRemoteCustomerRecord &record)
{
    return LeftAligned(record.Code, 15) + u' ' + LeftAligned(record.TaxId, 15) + u' ' + LeftAligned(record.Name, 39) +
           u' ' + LeftAligned(record.Address1, 23) + u' ' + LeftAligned(record.Address2, 23) + u' ' +
           LeftAligned(record.Phone1, 15) + u' ' + LeftAligned(record.Phone2, 15) + u' ' +
           LeftAligned(record.Zip, 7) + u' ' + LeftAligned(record.Area, 19) + u' ' + LeftAligned(record.Job, 19) +
           u' ' + LeftAligned(record.TaxOffice, 19) + Whole(" %2.2d", record.PriceList);
}

int TAsciiDbaseDM::ExportCustomer(const TRemoteCustomerRecord &record)
{
    return writeLine(CustomerLineText(record)) ? 1 : 0;
}

void TAsciiDbaseDM::ExportStockLine(const QString &itemCode, const QString &barcode, const QDateTime &date,
                                    double quantity, double value, double netValue, int kind, int house, bool &ok)
{
    ok = writeLine(StockLine(itemCode, barcode, date, quantity, value, netValue, kind, house));
}

// With the separator setting at 1, an empty line goes ahead of the first line of each document.
void TAsciiDbaseDM::ExportDocumentLine(const DocumentLine &line, bool &ok)
{
    ok = true;
    if (line.NewDocument && Settings.Int32At(Layout::AsciiDocSeparator) == 1)
        ok = writeLine(QString());
    // The write stands left of "&&", so the line is written even when the separator failed, while
    // ok still reports that failure.
    ok = writeLine(DocumentLineText(line)) && ok;
}

// Follows the same separator setting and the same order of writing as the document lines.
void TAsciiDbaseDM::ExportPayment(const Payment &payment, bool &ok)
{
    ok = true;
    if (payment.NewDocument && Settings.Int32At(Layout::AsciiDocSeparator) == 1)
        ok = writeLine(QString());
    ok = writeLine(PaymentLineText(payment)) && ok;
}
