/*
 * Writes a dataset's rows to a report file and delivers it by desktop, FTP or e-mail. Execute
 * settles the file name, lets the virtual WriteData fill m_buffer in memory and then saves the
 * buffer in one go. Aggregates ties the steps together: WriteData sets up one empty entry per
 * totalled field, CellText adds to it as cells are rendered, and TotalText or NumberTotal read it
 * afterwards, so totals are complete only once the last row has passed. The send methods work on
 * FullFileName, which an earlier step must have set, and SendMode changes what happens to the file
 * later.
 */
#include "Files.h"

#include "MailFrm.h"

#include <framework/output/FtpDM.h>
#include <core/appfolder.h>
#include <core/settings/AppSettings.h>
#include <core/data/dataset.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/text/codepages.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <numeric>

namespace {

// Day 0 of the day count used to sum and average dates; both conversions below must share it, or a
// date would not survive the round trip.
const QDateTime &DateTimeZero()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

double DateTimeToNumber(const QDateTime &value)
{
    // Whole days plus the fraction of a day: 31 December 1899 06:00 lies 108,000,000 ms after day
    // 0 and gives 1.25.
    return DateTimeZero().msecsTo(value) / 86400000.0;
}

QDateTime NumberToDateTime(double days)
{
    // The cast to qint64 cuts toward zero, so half a millisecond is added away from zero first. A
    // product of 2999.9999 then gives 3000 instead of 2999, and -2999.9999 gives -3000.
    return DateTimeZero().addMSecs(qint64(days * 86400000.0 + (days < 0 ? -0.5 : 0.5)));
}

int CodePageIdOf(int choice)
{
    // A choice other than 1 to 3, the default 0 included, falls back to Windows Greek.
    // EncodingName goes through the same mapping, which keeps the declared encoding in step with
    // the bytes of ConvertLine.
    switch (choice) {
    case 1:
        return CodePageDosGreek;
    case 2:
        return CodePageDosGreek2;
    case 3:
        return CodePageDosGreek2Alt;
    default:
        return CodePageWindowsGreek;
    }
}

} // namespace

// Folder starts as the program folder with a closing separator, which ChooseFileName relies on
// when it joins folder and name.
TFile::TFile(TDataSet *query)
    : Query(query)
    , Folder(QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/')))
{
}

TFile::~TFile() = default;

void TFile::SetTotalFunction(const QString &fieldName, const QString &function)
{
    m_totalFunctions.insert(fieldName, function);
}

void TFile::SetSuffix(const QString &fieldName, const QString &suffix)
{
    m_suffixes.insert(fieldName, suffix);
}

QString TFile::ExpandFileName() const
{
    return ExpandFileName(QDateTime::currentDateTime());
}

QString TFile::ExpandFileName(const QDateTime &now) const
{
    // The replacements run one after the other over the whole name, so a placeholder inside an
    // inserted value is replaced too if its turn is still to come. "Sales_:DATE" on 5 March 2024
    // becomes "Sales_05032024".
    QString name = NamePattern;
    name.replace(QStringLiteral(":DATE"), now.toString(QStringLiteral("ddMMyyyy")));
    name.replace(QStringLiteral(":TIME"), now.toString(QStringLiteral("hhmmss")));
    name.replace(QStringLiteral(":SHOPNO"), ShopNo);
    name.replace(QStringLiteral(":COMPANY"), CompanyName);
    name.replace(QStringLiteral(":SN"), SerialNo);
    name.replace(QStringLiteral(":AFM"), TaxNumber);
    return PlainFileName(name);
}

void TFile::ChooseFileName()
{
    const QString name = ExpandFileName() + Extension;
    // Folder and name are joined without a separator, so a Folder set by a caller must end in one.
    // With an empty Folder or NamePattern the user is asked instead, and a cancelled dialog leaves
    // FullFileName empty.
    if (!Folder.isEmpty() && !NamePattern.isEmpty()) {
        FullFileName = Folder + name;
        return;
    }
    FullFileName = QFileDialog::getSaveFileName(nullptr, QString(), QDir(Folder).filePath(name), DialogFilter());
}

QList<TField *> TFile::Fields() const
{
    // Filters a copy of the list, so the dataset keeps its hidden fields; the field objects
    // themselves are still the dataset's.
    QList<TField *> fields = Query->Fields();
    fields.removeIf([](const TField *field) { return !field->Visible(); });
    return fields;
}

bool TFile::IsNumberColumn(const TField &field)
{
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

bool TFile::IsDateColumn(const TField &field)
{
    const TFieldType type = field.DataType();
    return type == ftDate || type == ftTime || type == ftDateTime;
}

QString TFile::Suffix(const TField &field) const
{
    return m_suffixes.value(field.FieldName());
}

void TFile::WriteData()
{
    // An export holds every record: read the ones not read yet at once.
    if (Query)
        Query->FetchAll();
    // Starting from an empty list keeps a second Execute from adding to the totals of the first.
    // Hidden fields get no entry, as Fields leaves them out.
    Aggregates.clear();
    for (TField *field : Fields()) {
        const QString function = m_totalFunctions.value(field->FieldName());
        if (!function.isEmpty())
            Aggregates.append(TAggregate{field->FieldName(), function, 0, {}});
    }
}

QByteArray TFile::ConvertLine(const QString &line) const
{
    return ConvertCodePage(line, CodePageIdOf(CodePageChoice));
}

QByteArray TFile::PlainLine(const QString &line)
{
    return ConvertCodePage(line, CodePageWindowsGreek);
}

QString TFile::EncodingName() const
{
    switch (CodePageIdOf(CodePageChoice)) {
    case CodePageDosGreek:
        return QStringLiteral("cp737");
    case CodePageDosGreek2:
    case CodePageDosGreek2Alt:
        return QStringLiteral("cp869");
    default:
        return QStringLiteral("windows-1253");
    }
}

void TFile::WriteLine(const QByteArray &bytes)
{
    m_buffer += bytes;
    m_buffer += "\r\n";
}

// Renders a cell and, as a side effect, feeds the column's total. A layout must therefore call it
// exactly once per row and totalled column; a second call would count the row twice.
QString TFile::CellText(const TField &field)
{
    const bool number = IsNumberColumn(field);
    const bool date = IsDateColumn(field);
    QString text;
    if (number || date) {
        text = field.DisplayText();
        if (text.isEmpty() && number)
            text = NullNumber;
    } else {
        // The suffix is joined before the test for empty, so a text column with a suffix does not
        // show NullString. Numbers and dates get no suffix here, and an empty date stays empty.
        text = field.DisplayText() + Suffix(field);
        if (text.isEmpty())
            text = NullString;
    }
    for (TAggregate &entry : Aggregates) {
        if (entry.FieldName != field.FieldName())
            continue;
        // A null counts as 0 rather than being left out: 10, null and 20 average to 10 and have
        // the minimum 0. Text columns add no value and only raise Count.
        if (number)
            entry.Values.append(field.IsNull() ? 0.0 : field.AsFloat());
        else if (date)
            entry.Values.append(field.IsNull() ? 0.0 : DateTimeToNumber(field.AsDateTime()));
        ++entry.Count;
        // ROW replaces the cell's own text with the running row number, so the third row shows 3
        // whatever the field holds.
        if (entry.Function == u"ROW")
            text = number ? FormatFloat(field.DisplayFormat(), entry.Count)
                          : FormatFloat(QStringLiteral("0"), entry.Count);
    }
    return text;
}

namespace {

double AggregateValue(const TAggregate &entry)
{
    const QString &function = entry.Function;
    const QList<double> &values = entry.Values;
    if (function == u"CNT")
        return entry.Count;
    // Without values the average would divide by zero and the minimum and maximum would
    // dereference an end iterator. CNT is answered before this because text columns have a count
    // but no values.
    if (values.isEmpty())
        return 0;
    if (function == u"SUM")
        return std::accumulate(values.cbegin(), values.cend(), 0.0);
    if (function == u"AVG")
        return std::accumulate(values.cbegin(), values.cend(), 0.0) / values.size();
    if (function == u"MIN")
        return *std::min_element(values.cbegin(), values.cend());
    if (function == u"MAX")
        return *std::max_element(values.cbegin(), values.cend());
    return 0;
}

} // namespace

bool TFile::NumberTotal(const TField &field, double &value) const
{
    const auto entry = std::find_if(Aggregates.cbegin(), Aggregates.cend(),
                                    [&](const TAggregate &a) { return a.FieldName == field.FieldName(); });
    if (entry == Aggregates.cend() || entry->Function == u"ROW" || !IsNumberColumn(field))
        return false;
    value = AggregateValue(*entry);
    return true;
}

QString TFile::TotalText(const TField &field) const
{
    const auto entry = std::find_if(Aggregates.cbegin(), Aggregates.cend(),
                                    [&](const TAggregate &a) { return a.FieldName == field.FieldName(); });
    if (entry == Aggregates.cend())
        return {};
    const QString &function = entry->Function;
    const double value = AggregateValue(*entry);
    if (IsNumberColumn(field))
        return function == u"ROW" ? QString() : FormatFloat(field.DisplayFormat(), value);
    // A sum of dates has no meaning as a date, so SUM yields an empty text here, while CNT is a
    // plain number and the others are turned back into a date.
    if (IsDateColumn(field)) {
        if (function == u"CNT")
            return FormatFloat(QStringLiteral("0"), value);
        if (function == u"AVG" || function == u"MIN" || function == u"MAX") {
            const QString mask = field.DisplayFormat().isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss")
                                                                 : field.DisplayFormat();
            return FormatDateTime(mask, NumberToDateTime(value));
        }
        return {};
    }
    return function == u"CNT" ? FormatFloat(QStringLiteral("0"), value) : QString();
}

bool TFile::Execute()
{
    ChooseFileName();
    if (FullFileName.isEmpty())
        return true;
    bool written = false;
    try {
        m_buffer.clear();
        WriteData();
        QSaveFile file(FullFileName);
        // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
        // writing or an exception in WriteData stops the chain earlier, an existing file of that
        // name stays as it was.
        written = file.open(QIODevice::WriteOnly) && file.write(m_buffer) == m_buffer.size() && file.commit();
    } catch (const std::exception &) {
        written = false;
    }
    m_buffer.clear();
    if (written && AutoOpen)
        OpenResult();
    return written;
}

void TFile::OpenResult()
{
    if (!SendMode)
        QDesktopServices::openUrl(QUrl::fromLocalFile(FullFileName));
}

bool TFile::SendByFtp()
{
    // SendMode stays set after the call: it keeps Execute from opening the file and makes a later
    // SendByEmail remove it.
    SendMode = true;
    const QString remoteName = ExpandFileName() + Extension;
    Folder = QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/'));
    // Execute also returns true when the save dialog was cancelled, so the file's existence is
    // tested as well before connecting.
    if (!Execute() || !QFileInfo::exists(FullFileName))
        return false;
    TFtpDataModule ftp;
    ftp.SetConnection(FtpHost, FtpUser, FtpPassword, FtpPort, FtpPassive);
    bool sent = false;
    if (ftp.Connect()) {
        ftp.ChangeDir(FtpFolder);
        sent = ftp.UploadFile(FullFileName, remoteName);
        if (!sent)
            ShowMessageKind(QCoreApplication::translate("TFile", "Σφάλμα κατά την αποστολή του αρχείου."), QString(), MessageIcon::Warning);
    } else {
        ShowMessageKind(QCoreApplication::translate("TFile", "Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή."),
                        QString(), MessageIcon::Error);
    }
    ftp.Disconnect();
    return sent;
}

void TFile::SendByEmail()
{
    if (FullFileName.isEmpty() || !QFileInfo::exists(FullFileName))
        return;
    {
        TMailForm form;
        if (MailPreview) {
            form.QuietLookup = true;
            form.Compose(MailReceiver, MailSubject, FullFileName);
            form.exec();
        } else if (!form.DeliverMail(MailReceiver, MailSubject, MailDialog, {}, QString(), FullFileName)) {
            ShowMessageKind(QCoreApplication::translate("TFile", "Σφάλμα κατά την αποστολή του email."), QString(), MessageIcon::Warning);
        }
    }
    // Runs after the inner block, when the form that was given the path is already destroyed. The
    // file goes even if the delivery failed, so whatever else needs it must come first.
    if (SendMode)
        QFile::remove(FullFileName);
}
