/*
 * Writes printer tables and totals to comma-separated text files, and programs PLUs and
 * departments from text files. An export takes its file name with NextFileName, then selects,
 * reads and formats one record at a time, and hands the collected bytes to WriteExport at the end.
 * That order matters, because the formatter uses the record the read left in the shared transfer
 * object. A device read that fails ends the command before its output is written. ProgramFromFile
 * goes the other way and passes the lines of a file to a field setter.
 */
#include "FiscalJobCommands_p.h"
#include "FiscalJobFiles.h"

#include <devices/fiscal/PosTransferSelect.h>
#include <devices/fiscal/PosCapabilities.h>

#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QLocale>

using namespace Qt::StringLiterals;

// The commands that move device data between the printer and text files:
// programming PLUs and departments from a file, and the comma-separated
// exports of the device's tables and totals. Lines end with CR LF; amounts
// always use '.' whatever the locale.

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TFiscalJobRunner", text);
}

QByteArray Bytes(const QString &text)
{
    return ConvertCodePage(text, CodePageWindowsGreek);
}

// "%<width>d"
QByteArray Int(qint64 value, int width)
{
    // The width is a minimum: 7 in width 3 becomes two blanks and 7, while 12345 keeps all its
    // digits and widens the column.
    return QByteArray::number(value).rightJustified(width, ' ');
}

// An amount with its decimals, '.' as the decimal point, right-aligned.
QByteArray Amount(double value, int decimals, int width)
{
    // QByteArray::number ignores the locale; 3.5 with 2 decimals in width 8 becomes four blanks
    // and 3.50.
    return QByteArray::number(value, 'f', decimals).rightJustified(width, ' ');
}

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

} // namespace

QByteArray TFiscalJobRunner::ExportName(const QString &name) const
{
    // Only the exact setting 437 picks DOS Greek; any other value means Windows Greek. Callers pad
    // names before this conversion.
    return ConvertCodePage(name, CodePage == u"437"_s ? CodePageDosGreek : CodePageWindowsGreek);
}

bool TFiscalJobRunner::WriteExport(const QString &name, const QByteArray &content)
{
    const std::optional<QString> path = FiscalJobFilePath(name, GetExportSubFolder());
    if (path && WriteFiscalJobFile(name, GetExportSubFolder(), content))
        return true;
    Notify(tr("H δημιουργία του αρχείου ") + path.value_or(name) + tr(" απέτυχε"), MessageIcon::Warning);
    SyntaxError();
    return false;
}

// The name must be valid both plain and with the export sub-folder, since removal and programming
// use the first path and WriteExport the second. A refusal here comes before a file is deleted or
// a record read.
std::optional<QString> TFiscalJobRunner::NextFileName(Call &call)
{
    const QString name = NextField(call);
    if (FiscalJobFilePath(name, QString()) && FiscalJobFilePath(name, GetExportSubFolder()))
        return name;
    Notify(tr("Το αρχείο ") + name + tr(" δεν βρίσκεται στον φάκελο των εργασιών"), MessageIcon::Warning);
    SyntaxError();
    return std::nullopt;
}

// Shared loop of the table exports: read fetches record n and line formats what it left, so line
// runs only after a successful read. The next two fields bound the range: 5 and 7 give lines for
// 5, 6 and 7; without them it runs from 1 to defaultLast.
bool TFiscalJobRunner::ExportRange(Call &call, qint32 defaultLast,
    const std::function<bool(qint32 number)> &read, const std::function<QByteArray()> &line)
{
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    const qint32 first = NextInteger(call).value_or(1);
    const qint32 last = NextInteger(call).value_or(defaultLast);
    RemoveFiscalJobFile(*name);
    // Stays false for an empty range, such as 5 to 4, so the command then fails and writes no
    // file.
    bool result = false;
    QByteArray content;
    for (qint32 n = first; n <= last; ++n) {
        // One failed read drops the lines gathered so far, so a partial table is not written.
        if (!read(n)) {
            result = false;
            break;
        }
        result = true;
        content += line() + LineEnd;
        // A long table would otherwise hold up the event loop until its last record.
        QCoreApplication::processEvents();
    }
    return result && WriteExport(*name, content);
}

// Names are padded to 30 characters to line up the columns, but a longer one is kept whole. The
// blank between two commas is a fixed column.
bool TFiscalJobRunner::CmdReportPlu(Call &call)
{
    return ExportRange(
        call, m_device.Records->Status().PluCount,
        [this](qint32 n) {
            SelectPluNumber(*m_device.Transfers, n);
            return m_device.Transfers->ReadPlu();
        },
        [this]() -> QByteArray {
            const TOnlineItemRec &item = m_device.Transfers->GetItemRecord();
            return Int(item.PluNumber, 3) + ',' + ExportName(item.Description.leftJustified(30)) + ','
                + Int(item.Department, 2) + ',' + Amount(item.Price, 2, 8) + ", ," + Int(item.PluFlags, 5);
        });
}

bool TFiscalJobRunner::CmdReportPluSales(Call &call)
{
    return ExportRange(
        call, m_device.Records->Status().PluCount,
        [this](qint32 n) {
            SelectPluNumber(*m_device.Transfers, n);
            return m_device.Transfers->ReadPluSales();
        },
        [this]() -> QByteArray {
            const TOnlineItemRec &item = m_device.Transfers->GetItemRecord();
            return Int(item.PluNumber, 3) + ',' + ExportName(item.Description.leftJustified(30)) + ','
                + Int(item.Department, 2) + ',' + Amount(item.SoldQuantity, 3, 10) + ','
                + Amount(item.SoldAmount, 2, 10);
        });
}

bool TFiscalJobRunner::CmdReportDepartment(Call &call)
{
    // Passes the requested number from the reader to the formatter, which looks up the VAT letter
    // by it. Capturing it by reference works because ExportRange calls both before it returns.
    qint32 current = 0;
    return ExportRange(
        call, m_device.Records->Status().DepartmentCount,
        [this, &current](qint32 n) {
            current = n;
            SelectDepartmentNumber(*m_device.Transfers, n);
            return m_device.Transfers->ReadDepartment();
        },
        [this, &current]() -> QByteArray {
            const TFiscDepRec &department = m_device.Transfers->GetDepartmentRecord();
            // The VAT category comes from the driver's tables, not from the device.
            const QChar letter = m_device.Tables->GetDepartmentVatLetter(current, u'Α');
            return Int(current, 3) + ',' + ExportName(department.Name.leftJustified(20)) + ','
                + ExportName(QString(letter)) + ',' + Amount(m_device.Tables->GetVatRate(letter), 1, 4);
        });
}

bool TFiscalJobRunner::CmdReportDepartmentSales(Call &call)
{
    // Gives four columns for one set of figures; each line holds this block twice, for Figures1
    // and Figures2.
    const auto block = [](const TFiscDepFigures &figures) -> QByteArray {
        return Amount(figures.Quantity, 3, 10) + ',' + Amount(figures.Amount1, 2, 10) + ','
            + Amount(figures.Amount2, 2, 10) + ',' + Int(figures.Count, 5);
    };
    return ExportRange(
        call, m_device.Records->Status().DepartmentCount,
        [this](qint32 n) {
            SelectDepartmentNumber(*m_device.Transfers, n);
            return m_device.Transfers->ReadDepartmentSales();
        },
        [this, &block]() -> QByteArray {
            const TFiscDepRec &department = m_device.Transfers->GetDepartmentRecord();
            return Int(department.Number, 3) + ',' + ExportName(department.Name.leftJustified(20)) + ','
                + block(department.Figures1) + ',' + block(department.Figures2) + ','
                + Amount(department.FurtherAmount, 2, 10);
        });
}

// Categories travel through the department calls: SelectDepartmentNumber sets the number and the
// department record holds the result. Only the read call differs.
bool TFiscalJobRunner::CmdReportCategories(Call &call)
{
    return ExportRange(
        call, m_device.Records->Status().CategoryCount,
        [this](qint32 n) {
            SelectDepartmentNumber(*m_device.Transfers, n);
            return m_device.Transfers->ReadCategory();
        },
        [this]() -> QByteArray {
            const TFiscDepRec &category = m_device.Transfers->GetDepartmentRecord();
            return Int(category.Number, 3) + ',' + ExportName(category.Name.leftJustified(20));
        });
}

bool TFiscalJobRunner::CmdReportCategoriesSales(Call &call)
{
    return ExportRange(
        call, m_device.Records->Status().CategoryCount,
        [this](qint32 n) {
            SelectDepartmentNumber(*m_device.Transfers, n);
            return m_device.Transfers->ReadCategorySales();
        },
        [this]() -> QByteArray {
            const TFiscDepRec &category = m_device.Transfers->GetDepartmentRecord();
            return Int(category.Number, 3) + ',' + ExportName(category.Name.leftJustified(20)) + ','
                + Amount(category.Figures1.Quantity, 3, 10) + ',' + Amount(category.Figures1.Amount1, 2, 10)
                + ',' + Amount(category.Figures1.Amount2, 2, 10);
        });
}

bool TFiscalJobRunner::CmdReportFiscalNumber(Call &call)
{
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    RemoveFiscalJobFile(*name);
    return WriteExport(*name, Bytes(m_device.Records->Status().FiscalNumber) + LineEnd);
}

// The size test keeps at(8) in range: a directive of 8 characters or fewer yields 0, which matches
// no case and ends as a syntax error.
bool TFiscalJobRunner::CmdReportX(Call &call)
{
    // The report's digit is the 9th character of the directive.
    switch (call.directive.size() > 8 ? call.directive.at(8).unicode() : 0) {
    case u'1':
        return VatTotalsReport(call, false);
    case u'2':
        return DepartmentVatReport(call);
    case u'8':
        return HourReport(call);
    default:
        SyntaxError();
        return false;
    }
}

// Accepts only digit 1, which gives the totals of digit 1 in CmdReportX after running a Z report,
// whose data is added to each line.
bool TFiscalJobRunner::CmdReportZ(Call &call)
{
    if (call.directive.size() > 8 && call.directive.at(8) == u'1')
        return VatTotalsReport(call, true);
    SyntaxError();
    return false;
}

// Sums the departments' amounts by VAT category and writes one line per known rate. The sums are
// collected before the Z report runs, so they hold the figures as they stood before it, and a
// failed department read returns without starting it.
bool TFiscalJobRunner::VatTotalsReport(Call &call, bool withZReport)
{
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    const qint32 count = m_device.Records->Status().DepartmentCount;
    if (count < 1)
        return false;
    // Gross totals per VAT category, 1 to the last category the driver knows.
    QList<double> totals(qMax<qsizetype>(m_device.Tables->GetVatRates().size(), 9), 0.0);
    for (qint32 j = 1; j <= count; ++j) {
        SelectDepartmentNumber(*m_device.Transfers, j);
        if (!m_device.Transfers->ReadDepartment())
            return false;
        const TArrDepData &departments = m_device.Tables->GetDepartments();
        // A department missing from the driver's table gets category 0, which is left out of the
        // sums, as is a category past the end of totals.
        const qint32 category = j < departments.size() ? departments.at(j).VatIndex : 0;
        if (category > 0 && category < totals.size())
            totals[category] += m_device.Transfers->GetDepartmentRecord().Figures1.Amount1;
    }
    QByteArray zPart;
    if (withZReport) {
        if (!m_device.Reports->RunZReport())
            return false;
        // Taken only after the run has succeeded. Without a valid date the two columns hold blanks
        // of the same widths, 11 and 6, so later columns do not shift.
        const TFiscZInfoRec &z = m_device.Records->Status().ZInfo;
        const bool dated = z.ZDateTime.isValid();
        zPart = ',' + Int(z.ZNumber, 5) + ','
            + Bytes(dated ? z.ZDateTime.toString(u"dd-MM-yyyy"_s) : QString()).rightJustified(11, ' ') + ','
            + Bytes(dated ? z.ZDateTime.toString(u"hh:mm"_s) : QString()).rightJustified(6, ' ') + ','
            + Int(z.Counter2, 3) + ',' + Int(z.Counter1, 3);
    }
    QByteArray content;
    const TArrVatData &rates = m_device.Tables->GetVatRates();
    // Index 0 is skipped because categories start at 1. A category without sales still gets its
    // line, and totals is at least as long as rates.
    for (qsizetype k = 1; k < rates.size(); ++k) {
        const double rate = rates.at(k);
        const double total = totals.at(k);
        // The total includes VAT, so 124.00 at rate 24 gives 24 * 124 / 124 = 24.00 tax. The net
        // is found by subtraction, 100.00, so that both parts add up to the total after rounding.
        const double vat = RoundDecimals(2, rate * total / (rate + 100));
        content += Int(k, 3) + ',' + Amount(rate, 0, 3) + ',' + Amount(total, 2, 10) + ','
            + Amount(total - vat, 2, 10) + ',' + Amount(vat, 2, 10) + zPart + LineEnd;
    }
    return WriteExport(*name, content);
}

// Writes one line per department. Unlike VatTotalsReport, it keeps a department without a usable
// category, whose net then equals its Amount1.
bool TFiscalJobRunner::DepartmentVatReport(Call &call)
{
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    QByteArray content;
    for (qint32 j = 1; j <= m_device.Records->Status().DepartmentCount; ++j) {
        SelectDepartmentNumber(*m_device.Transfers, j);
        if (!m_device.Transfers->ReadDepartment())
            return false;
        const TFiscDepRec &department = m_device.Transfers->GetDepartmentRecord();
        const TArrDepData &departments = m_device.Tables->GetDepartments();
        const qint32 category = j < departments.size() ? departments.at(j).VatIndex : 0;
        // A category outside the driver's rates counts as rate 0.
        const TArrVatData &rates = m_device.Tables->GetVatRates();
        const double rate = category > 0 && category < rates.size() ? rates.at(category) : 0.0;
        const TFiscDepFigures &figures = department.Figures1;
        // Tax is extracted from Amount1 alone; Amount2 only appears in its own column and in the
        // sum before it.
        const double vat = RoundDecimals(2, rate * figures.Amount1 / (rate + 100));
        content += Int(department.Number, 3) + ',' + ExportName(department.Name.leftJustified(20)) + ','
            + Int(figures.Count, 5) + ',' + Amount(figures.Quantity, 3, 10) + ','
            + Amount(figures.Amount1 + figures.Amount2, 2, 10) + ',' + Amount(figures.Amount2, 2, 10) + ','
            + Amount(figures.Amount1, 2, 10) + ',' + Amount(figures.Amount1 - vat, 2, 10) + ','
            + Amount(vat, 2, 10) + LineEnd;
        QCoreApplication::processEvents();
    }
    return WriteExport(*name, content);
}

bool TFiscalJobRunner::HourReport(Call &call)
{
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    QByteArray content;
    // The device's hours count from 1 and the labels from 0: hour 1 is written as 00:00 and hour
    // 24 as 23:00. An hour that cannot be read ends the report without a file.
    for (qint32 h = 1; h <= 24; ++h) {
        SelectHour(*m_device.Transfers, h);
        if (!m_device.Transfers->ReadHourTotals())
            return false;
        const TFiscHourRec &hour = m_device.Transfers->GetHourRecord();
        content += Bytes(QStringLiteral("%1:00").arg(h - 1, 2, 10, QChar(u'0'))).rightJustified(5, ' ') + ','
            + Int(hour.Count, 5) + ',' + Amount(hour.Amount, 2, 10) + LineEnd;
        QCoreApplication::processEvents();
    }
    return WriteExport(*name, content);
}

bool TFiscalJobRunner::CmdReportZNo(Call &call)
{
    // The open-receipt answer is kept and decides after the command; the command carries on.
    const quint8 answer = AskAbortForOpenReceipt();
    // Any other answer leaves the stored one as it was.
    if (answer == 2 || answer == 3)
        m_openReceiptAnswer = answer;
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    const qint32 number = NextInteger(call).value_or(0);
    TFiscZTotalsRec totals;
    totals.ZNumber = number;
    if (!m_device.Transfers->ReadZTotals(number, totals))
        return false;
    // Unlike Amount, this report follows the locale's decimal point, without group separators:
    // where that is a comma, 1234.5 becomes 1234,50 padded to 12 characters.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto amount
        = [&locale](double value) { return locale.toString(value, 'f', 2).rightJustified(12, u' '); };
    QString block;
    block += u"Αριθμός Ζ         : "_s + QString::number(totals.ZNumber) + u"\r\n"_s;
    block += u"Ημερομηνία έκδοσης: "_s + totals.ZDateTime.toString(u"dd/MM/yyyy - hh:mm"_s) + u"\r\n"_s;
    block += u"Φ.Π.Α.   Α                   : "_s + amount(totals.VatA) + u"\r\n"_s;
    block += u"Φ.Π.Α.   Β                   : "_s + amount(totals.VatB) + u"\r\n"_s;
    block += u"Φ.Π.Α.   Γ                   : "_s + amount(totals.VatC) + u"\r\n"_s;
    block += u"Φ.Π.Α.   Δ                   : "_s + amount(totals.VatD) + u"\r\n"_s;
    block += u"ΦΟΡΟΛΟΓΗΤΕΟ   Α+Β+Γ+Δ        : "_s + amount(totals.TaxableABCD) + u"\r\n"_s;
    block += u"ΦΟΡΟΛΟΓΗΤΕΟ   Ε              : "_s + amount(totals.TaxableE) + u"\r\n\r\n"_s;
    block += u"ΑΡΙΘΜΟΣ ΣΥΝΟΛΙΚΩΝ ΑΠΟΔΕΙΞΕΩΝ : "_s + QString::number(totals.ReceiptCount) + u"\r\n"_s;
    block += u"ΑΠΟΣΥΝΔΕΣΕΙΣ ΦΟΡΟΛ. ΜΝΗΜΗΣ   : "_s + QString::number(totals.FiscalMemoryDisconnections)
        + u"\r\n"_s;
    block += u"ΑΠΟΣΥΝΔΕΣΕΙΣ ΕΚΤΥΠΩΤΗ        : "_s + QString::number(totals.PrinterDisconnections) + u"\r\n"_s;
    return WriteExport(*name, Bytes(block));
}

bool TFiscalJobRunner::CmdProgramPlu(Call &call)
{
    return ProgramFromFile(call, &TFiscalJobRunner::SetPluFields);
}

bool TFiscalJobRunner::CmdProgramDepartment(Call &call)
{
    return ProgramFromFile(call, &TFiscalJobRunner::SetDepartmentFields);
}

// Runs lineHandler on the non-blank lines in order and stops at the first that fails; lines
// already run are not undone.
bool TFiscalJobRunner::ProgramFromFile(Call &call, Handler lineHandler)
{
    const std::optional<QString> name = NextFileName(call);
    if (!name)
        return false;
    // The input is read by its plain name, without the export sub-folder. Reading it whole first
    // means that an unreadable file programs nothing.
    const std::optional<QByteArray> bytes = ReadFiscalJobFile(*name);
    if (!bytes) {
        Notify(tr("Δεν βρέθηκε το αρχείο :") + *name, MessageIcon::Warning);
        SyntaxError();
        return false;
    }
    const QString text = ConvertCodePage(*bytes, CodePageWindowsGreek);
    QString line;
    const auto runLine = [this, lineHandler, &line]() {
        // This copy must outlive the handler, because lineCall.directive refers to it. Clearing
        // line now gives the next one an empty start however this one ends.
        const QString current = line.trimmed();
        line.clear();
        if (current.isEmpty())
            return true;
        // Checked for each non-blank line, so a receipt found open midway can stop the rest.
        if (OpenReceiptRefused())
            return false;
        Call lineCall { current, 0 };
        try {
            return (this->*lineHandler)(lineCall);
        } catch (const std::exception &) {
            SyntaxError();
            return false;
        }
    };
    for (const QChar c : text) {
        // CR ends a line and LF is dropped, so CR LF counts as one line end.
        if (c == u'\n')
            continue;
        if (c == u'\r') {
            if (!runLine())
                return false;
            QCoreApplication::processEvents();
            continue;
        }
        line += c;
    }
    // Runs a last line that has no CR after it; when nothing is left, the empty line counts as
    // success.
    return runLine();
}
