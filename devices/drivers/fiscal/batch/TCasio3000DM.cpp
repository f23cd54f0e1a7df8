/*
 * Exchanges items and sales with the register by writing files and running an external transfer
 * program on them. Sending goes through BuildPluFile, FillPluRecord for the item rows and then
 * SendPluFile: short codes are collected in m_plus, longer ones are written straight to the open
 * m_scanningFile. ReadSales works in stages that run the program, move the received file aside and
 * book its lines, while DEPMDS holds the department totals still to be booked. OpenDevice has to
 * succeed first, because it fills the settings and the folder from which the file paths are built.
 */
#include "TCasio3000DM.h"

#include "CasioTransferProgram.h"

#include <devices/fiscal/BatchSales.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <exception>

namespace casio3000 {

const QString transferProgram = QStringLiteral("C_comw.exe");
const QString resultLog = QStringLiteral("ECR.LOG");

constexpr qint32 maxCapacity = 32767;
constexpr int runs = 3;

} // namespace casio3000

using namespace casio3000;

TCasio3000DM::TCasio3000DM(QObject *parent)
    : TCasioBatchDM(parent)
{
    ModelName = QStringLiteral("CASIO FE3000");
    ParamFormKind = 11;
    DefaultParams = QByteArray(TCasio3000Config::Size, '\0');
}

TCasio3000DM::~TCasio3000DM() = default;

// An exception while the settings are read ends like a missing file: State becomes DriverError and
// the result is false.
bool TCasio3000DM::OpenDevice()
{
    m_settings.Mode = 0;
    try {
        Settings = TCasio3000Config::FromSettings(m_settings.Params);
        // Zero is a valid capacity and is kept: with ScanMax 0 neither SendPluFile nor ReadSales
        // runs its scanning-code stage. Only values outside 0 to 32767 are replaced.
        if (Settings.ScanMax < 0 || Settings.ScanMax > maxCapacity)
            Settings.ScanMax = 1500;
        if (Settings.PluMax < 0 || Settings.PluMax > maxCapacity)
            Settings.PluMax = 1000;
        const QString profile = TransferLocalPath(Settings.ProfileFile);
        // A path ending in a separator names a folder and cannot be the profile file.
        if (!profile.isEmpty() && !profile.endsWith(u'/')) {
            const QFileInfo info(profile);
            ProfileFolder = info.absolutePath() + u'/';
            // Takes the name as it is spelled on disk, since this path is later handed to the
            // program after "-d".
            ProfilePath = FindFileIgnoringCase(ProfileFolder, info.fileName());
            if (!ProfilePath.isEmpty() && !FindFileIgnoringCase(ProfileFolder, transferProgram).isEmpty())
                return true;
        }
    } catch (const std::exception &) {
    }
    State = PosDriverState::DriverError;
    return false;
}

QString TCasio3000DM::transferFile(const char *prefix) const
{
    return ProfileFolder + QLatin1String(prefix) + FileNumber();
}

// Starts a new batch. The scanning file stays open for FillPluRecord to append to and is closed by
// SendPluFile; PLU items wait in memory because their file is written in number order.
bool TCasio3000DM::BuildPluFile()
{
    m_plus.clear();
    m_scanningCount = 0;
    m_scanningFile = std::make_unique<QFile>(transferFile("$UpItems."));
    if (!m_scanningFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_scanningFile.reset();
        return false;
    }
    const QByteArray header = CasioItemFileHeader(16, QDateTime::currentDateTime());
    return m_scanningFile->write(header) == header.size();
}

bool TCasio3000DM::FillPluRecord(TDataSet &itemPrices)
{
    const TBatchItemRow item = ReadBatchItemRow(*this, itemPrices);
    // Rows that are left out also return true, so false is left for a scanning record that could
    // not be written.
    if (item.ItemType != 0 && item.ItemType != 2)
        return true;
    const QString code = RemoveSpaces(item.Code);
    const QByteArray description
        = ConvertCodePage(item.Description, ConvertsDescriptions ? CodePageDosGreek : CodePageNone).left(19);
    const char vat = item.Vat.toLatin1();
    // Rounds after multiplying, because a price such as 1.15 times 100 can come out as
    // 114.99999999999999, which a plain cast would cut to 114 cents.
    const qint64 priceCents = std::llround(RoundAmount(item.Price) * 100);
    // The missing department is only reported; the item still goes into the file.
    if (item.Department < 1)
        ReportError(tr("Λανθασμένο τμήμα (%1)").arg(code));
    if (!IsNumericText(code, false))
        return true;
    // Length decides the kind: up to four digits is a PLU number, anything longer a scanning code.
    // "0012" and "12" both become PLU 12, and the later row replaces the earlier one. Numbers
    // above PluMax are dropped without a message.
    if (code.size() <= 4) {
        const qint32 plu = code.toInt();
        if (plu <= Settings.PluMax)
            m_plus[plu] = TCasioPluItem { plu, description, vat, item.Department, priceCents };
        return true;
    }
    const qint32 barcodeType = itemPrices.FieldByName(QStringLiteral("BT_ID")).AsInteger();
    return writeScanningRecord(
        code, description, item.Department, barcodeType, item.ItemType, priceCents, vat);
}

bool TCasio3000DM::writeScanningRecord(const QString &code, const QByteArray &description, qint32 department,
    qint32 barcodeType, qint32 itemType, qint64 priceCents, char vat)
{
    // Counts past ScanMax as well, although those items are not written: SendPluFile compares the
    // two to warn that the items exceed the capacity. The count is also the record's number in the
    // file.
    ++m_scanningCount;
    if (m_scanningCount > Settings.ScanMax)
        return true;
    const QByteArray record = CasioScanningRecord(m_scanningCount,
        CasioScanningCode(code, itemType, barcodeType), description, vat, department, priceCents);
    return m_scanningFile && m_scanningFile->write(record) == record.size();
}

bool TCasio3000DM::writePluFile()
{
    QFile file(transferFile("$UpPLU."));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray contents = CasioItemFileHeader(4, QDateTime::currentDateTime());
    const bool kitchen = (Settings.Flags & 1) != 0;
    // Writes a record for each number from 1 to PluMax. With items 1 and 3 and PluMax 1000, number
    // 2 and numbers 4 to 1000 get records that carry only their number.
    for (qint32 plu = 1; plu <= Settings.PluMax; ++plu) {
        const auto found = m_plus.find(plu);
        TCasioPluItem empty;
        empty.Plu = plu;
        contents += CasioPluRecord(found != m_plus.end() ? found->second : empty, kitchen);
    }
    // The size check and the flush catch a failed write before the transfer program is started on
    // the file.
    return file.write(contents) == contents.size() && file.flush();
}

qint32 TCasio3000DM::SendPluFile(const PosTransferLog &log)
{
    const QString profile = u"-d" + ProfilePath;
    const QString position = u'T' + QString::number(Settings.RegisterNo);
    // From register number 2 on, sending takes two runs: "S" with the file, then "J" with the
    // register's position, and the second only if the first gave 0.
    const bool onLine = Settings.RegisterNo >= 2;
    qint32 result = 0;
    if (!m_plus.empty()) {
        log(tr("Ενημέρωση PLU Codes ... "));
        // A file that could not be written counts as result -1, so no run is started for it.
        qint32 code = writePluFile() ? RunTransferProgram(
                          { QStringLiteral("S"), transferFile("$UpPLU."), QStringLiteral("4"), profile }, 1)
                                     : -1;
        if (code == 0 && onLine)
            code = RunTransferProgram(
                { QStringLiteral("J"), QStringLiteral("300"), QStringLiteral("4"), position, profile }, 2);
        log.AppendToLastLine(code == 0 ? tr("OK") : tr("Απέτυχε"));
        if (code != 0)
            result = 1;
    }
    if (m_scanningCount > 0 && m_scanningFile) {
        bool written = true;
        // Fills the file up to ScanMax with empty records. With 3 items and ScanMax 1500, numbers
        // 4 to 1500 are fillers; when the items already reach or exceed the capacity, the loop
        // does not run.
        for (qint32 n = m_scanningCount + 1; n <= Settings.ScanMax && written; ++n) {
            const QByteArray filler = CasioScanningRecord(n, QString(), QByteArray(), '0', 0, 0);
            written = m_scanningFile->write(filler) == filler.size();
        }
        // The items that fit are still sent, but the overall result is 1 because the rest are left
        // out.
        if (m_scanningCount > Settings.ScanMax) {
            log(tr("ΠΡΟΣΟΧΗ: Τα είδη υπερβαίνουν τη χωρητικότητα. "));
            log(tr("Η ενημέρωση δεν θα είναι πλήρης. "));
            log(QString());
            result = 1;
        }
        written = m_scanningFile->flush() && written;
        const QString scanningFile = m_scanningFile->fileName();
        // Closes the file before the program opens it; the name was saved above because the object
        // is gone afterwards.
        m_scanningFile.reset();
        if (Settings.ScanMax > 0) {
            log(tr("Ενημέρωση Scaning Codes ... "));
            qint32 code = written
                ? RunTransferProgram({ QStringLiteral("S"), scanningFile, QStringLiteral("16"), profile }, 3)
                : -1;
            if (code == 0 && onLine)
                code = RunTransferProgram(
                    { QStringLiteral("J"), QStringLiteral("300"), QStringLiteral("16"), position, profile },
                    4);
            log.AppendToLastLine(code == 0 ? tr("OK") : tr("Απέτυχε"));
            if (code != 0)
                result = 1;
        }
    }
    // Closes the file also when no scanning item came, in which case it holds only the header and
    // is not sent.
    m_scanningFile.reset();
    return result;
}

qint32 TCasio3000DM::takeResultCode() const
{
    const QString path = FindFileIgnoringCase(ProfileFolder, resultLog);
    if (path.isEmpty())
        return -1;
    QFile file(path);
    qint32 result = -1;
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = SalesFileLines(file.readAll());
        file.close();
        if (!lines.isEmpty()) {
            // The code starts at the 21st character of the last line and ends at the next blank:
            // 20 characters followed by "0 END" give 0. Text that is not a number leaves the
            // result at -1.
            QString text = QString::fromLatin1(lines.constLast().mid(20));
            const qsizetype blank = text.indexOf(u' ');
            if (blank >= 0)
                text.truncate(blank);
            bool ok = false;
            const qint32 value = text.toInt(&ok);
            if (ok)
                result = value;
        }
    }
    // Removed even when no code could be read from it, so that the next run starts without an old
    // log.
    QFile::remove(path);
    return result;
}

qint32 TCasio3000DM::RunTransferProgram(QStringList parameters, int waitNumber)
{
    // Added before the loop, so repeated runs carry the telephone parameter once.
    if (Settings.Modem == 1)
        parameters << u"-m" + Settings.Phone;
    qint32 result = -1;
    for (int run = 1; run <= runs; ++run) {
        // A log left by an earlier run must not answer for this one.
        const QString stale = FindFileIgnoringCase(ProfileFolder, resultLog);
        if (!stale.isEmpty())
            QFile::remove(stale);
        // When RunProgram reports failure the log is not consulted and the run counts as -1.
        result = RunProgram(ProfileFolder, transferProgram, parameters) ? takeResultCode() : -1;
        if (result == 0)
            break;
        // Pauses only between runs, so three failed runs wait twice. At the 18 ticks per second
        // used below, 180 ticks are ten seconds.
        if (run < runs)
            DelayTicks(180);
    }
    if (result == 0) {
        // Wait numbers start at 1 and the timers at index 0. A timer of 5 gives 90 ticks; a timer
        // of 0 or 1, or a number outside 1 to 9, gives the minimum of 36.
        const qint32 seconds
            = waitNumber >= 1 && waitNumber <= 9 ? Settings.Timers[size_t(waitNumber - 1)] : 0;
        DelayTicks(seconds >= 2 ? seconds * 18.0 : 36.0);
    }
    return result;
}

bool TCasio3000DM::PrepareSalesRead()
{
    return true;
}

bool TCasio3000DM::EndSalesTransfer()
{
    return true;
}

bool TCasio3000DM::runSalesStage(
    int file, int lineFile, const char *prefix, int waitNumber, int lineWaitNumber)
{
    const QString profile = u"-d" + ProfilePath;
    const QString salesFile = transferFile(prefix);
    // A file under this name was never read (a run that failed left it): it is kept aside, not read as this run's.
    const QString earlier = FindFileIgnoringCase(ProfileFolder, QFileInfo(salesFile).fileName());
    // If the earlier file cannot be moved, the stage stops before the program runs, since it could
    // otherwise be overwritten or taken for the new one.
    if (!earlier.isEmpty() && MoveAside(earlier).isEmpty())
        return false;
    if (Settings.RegisterNo >= 2) {
        const QStringList collect { QStringLiteral("J"), QStringLiteral("21"),
            u'T' + QString::number(Settings.RegisterNo), QStringLiteral("1"), QString::number(file),
            QStringLiteral("1"), profile };
        // "Z" runs only after "J" succeeded. For departments, "J" collects file 15 and "Z" then
        // fetches file 315; a single register fetches file 15 directly.
        return RunTransferProgram(collect, waitNumber) == 0
            && RunTransferProgram({ QStringLiteral("Z"), salesFile, QString::number(lineFile), profile,
                                      QStringLiteral("-T") },
                   lineWaitNumber)
            == 0;
    }
    return RunTransferProgram(
               { QStringLiteral("Z"), salesFile, QString::number(file), profile, QStringLiteral("-T") },
               waitNumber)
        == 0;
}

bool TCasio3000DM::readSalesFile(const QString &fileName, QList<QByteArray> &records)
{
    const QString found = FindFileIgnoringCase(ProfileFolder, QFileInfo(fileName).fileName());
    // Moved before it is read, so the plain name is free for the next run and the data stays on
    // disk if booking fails.
    const QString kept = found.isEmpty() ? QString() : MoveAside(found);
    QFile file(kept);
    if (kept.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Added only once the file is open. ReadSales relies on the copy just read being the last
    // entry.
    m_notBooked << kept;
    // A file of three lines or fewer gives no records and still counts as read.
    records = SalesFileLines(file.readAll()).mid(3);
    return true;
}

void TCasio3000DM::parseDepartmentSales(const QList<QByteArray> &records)
{
    for (const QByteArray &line : records) {
        const std::optional<TSalesRecord> record = ReadSalesRecord(line, 0, 1, 2);
        bool isNumber = false;
        // isNumber stays false both for an unreadable line and for a code that is not a number, so
        // one check covers the two.
        const qint32 department = record ? record->Code.toInt(&isNumber) : 0;
        if (!isNumber) {
            ReportError(tr("Σφάλμα"));
            continue;
        }
        AddDepartmentSales(department, record->Quantity, record->Amount);
    }
}

void TCasio3000DM::bookPluSales(const QList<QByteArray> &records)
{
    bool booked = false;
    for (const QByteArray &line : records) {
        const std::optional<TSalesRecord> record = ReadSalesRecord(line, 0, 1, 2);
        if (!record) {
            ReportError(tr("Σφάλμα"));
            continue;
        }
        // BookPluSale stands left of || so that it is called for every readable line, also after
        // one was booked. The lines share one receipt, closed at the end.
        booked = BookPluSale(record->Code, record->Quantity, record->Amount) || booked;
    }
    if (booked)
        CloseBookedReceipt();
}

void TCasio3000DM::bookScanningSales(const QList<QByteArray> &records)
{
    bool booked = false;
    for (const QByteArray &line : records) {
        // The code is in the second field here, so the three indexes are one higher than in the
        // other two sales files.
        const std::optional<TSalesRecord> record = ReadSalesRecord(line, 1, 2, 3);
        if (!record) {
            ReportError(tr("Σφάλμα"));
            continue;
        }
        QString code = record->Code;
        code.remove(u'"').remove(u'E');
        if (code.isEmpty()
            || (SignWithTolerance(record->Quantity) == 0 && SignWithTolerance(record->Amount) == 0))
            continue;
        // Cleared first, because an earlier lookup may have left it set; with no handler attached
        // the item then counts as not found.
        ItemRec.Found = 0;
        if (OnLookupItem)
            OnLookupItem(code);
        if (ItemRec.Found == 0) {
            ReportError(tr("Δεν βρέθηκε το είδος %1 ").arg(code));
            continue;
        }
        BookItemLine(record->Quantity, record->Amount);
        if (ItemRec.Department < 1) {
            ReportError(tr("Δεν έχει ορισθεί το Φορολογικό τμήμα %1").arg(code));
            continue;
        }
        SubtractItemFromDepartment(*this, *DEPMDS, record->Amount, record->Quantity);
        booked = true;
    }
    if (booked)
        CloseBookedReceipt();
}

qint32 TCasio3000DM::ReadSales(const PosTransferLog &log)
{
    DEPMDS->Close();
    DEPMDS->Open();
    m_notBooked.clear();
    const auto stageEnd = [&log](bool ok) { log.AppendToLastLine(ok ? tr("OK") : tr("Απέτυχε")); };
    QList<QByteArray> records;

    log(tr("Πωλήσεις Τμημάτων ... "));
    bool ok = runSalesStage(15, 315, "$DnDeptm.", 7, 8) && readSalesFile(transferFile("$DnDeptm."), records);
    stageEnd(ok);
    QString departmentCopy;
    if (ok) {
        // Remembered separately, because the department copy stays unbooked until the remainders
        // are booked, long after the item stages.
        departmentCopy = m_notBooked.constLast();
        parseDepartmentSales(records);

        log(tr("Πωλήσεις PLU Codes ... "));
        ok = runSalesStage(14, 314, "$PLSales.", 5, 6) && readSalesFile(transferFile("$PLSales."), records);
        stageEnd(ok);
        if (ok) {
            bookPluSales(records);
            m_notBooked.removeLast();
        }
    }
    // Scanning sales are read only from a single register, so the stage passes 26 for both file
    // numbers and its "J" branch is not reached.
    if (ok && Settings.ScanMax > 0 && Settings.RegisterNo <= 1) {
        log(tr("Πωλήσεις Scaning Codes ... "));
        ok = runSalesStage(26, 26, "$DnSales.", 9, 9);
        if (!ok) {
            stageEnd(false);
        } else {
            log(tr("Μηδενισμός πωλήσεων"));
            log(tr("Η ταμιακή θα παραμείνει εκτός λειτουργίας για μερικά λεπτά ... "));
            ok = readSalesFile(transferFile("$DnSales."), records);
            if (ok) {
                bookScanningSales(records);
                m_notBooked.removeLast();
            }
            stageEnd(ok);
        }
    }
    if (ok) {
        // Needs the item stages to have succeeded, since they subtract what they book. A
        // department total of 100 with 30 booked as items leaves 70; without the subtraction the
        // 30 would be booked twice.
        BookDepartmentRemainders();
        m_notBooked.removeAll(departmentCopy);
    }
    for (const QString &copy : std::as_const(m_notBooked))
        log(tr("Διαβάστηκε αλλά δεν καταχωρήθηκε: %1").arg(copy));
    DEPMDS->Close();
    return ok ? 0 : 1;
}

TCasio4000DM::TCasio4000DM(QObject *parent)
    : TCasio3000DM(parent)
{
    ModelName = QStringLiteral("CASIO FE4000");
}

TCasio5000DM::TCasio5000DM(QObject *parent)
    : TCasio3000DM(parent)
{
    ModelName = QStringLiteral("CASIO FE5000");
    // Makes FillPluRecord pass CodePageNone instead of the Greek DOS code page.
    ConvertsDescriptions = false;
}
