/*
 * Exchanges items and sales with the register through files and two external programs, one for
 * sending and one for receiving. BuildPluFile empties m_items, FillPluRecord fills it, and
 * SendPluFile writes it out in one go and starts the sender. ReadSales collects department totals
 * in DEPMDS, books item sales against them and finally books what is left. OpenDevice must come
 * first, because it sets the folder in which the programs and files lie.
 */
#include "TCasio300TDM.h"

#include "CasioTransferProgram.h"

#include <devices/fiscal/BatchSales.h>

#include <core/data/dataset.h>
#include <core/data/memdata.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/environment.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <exception>

namespace casio300t {

const QString sendProgram = QStringLiteral("BARTX.COM");
const QString receiveProgram = QStringLiteral("BARRX.EXE");

constexpr qint32 maxItems = 32767;
// Only the first lines of the department file are departments.
constexpr int departmentLines = 40;

} // namespace casio300t

using namespace casio300t;

TCasio300TDM::TCasio300TDM(QObject *parent)
    : TCasioBatchDM(parent)
{
    ModelName = QStringLiteral("CASIO FE300T");
    ParamFormKind = 10;
    DefaultParams = QByteArray(TCasio300TConfig::Size, '\0');
}

TCasio300TDM::~TCasio300TDM() = default;

bool TCasio300TDM::OpenDevice()
{
    m_settings.Mode = 0;
    try {
        Settings = TCasio300TConfig::FromSettings(m_settings.Params);
        // An item maximum of 0 is kept; only values outside 0 to 32767 are replaced. Machine
        // numbers must lie from 1 to 16.
        if (Settings.ScanMax < 0 || Settings.ScanMax > maxItems)
            Settings.ScanMax = 4800;
        if (Settings.MachineNo < 1 || Settings.MachineNo > 16)
            Settings.MachineNo = 1;
        QString folder = Settings.DriverFolder;
        // The separator is added before translation because TransferLocalPath keeps a closing one,
        // and transferFile appends names directly to the folder.
        if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
            folder += u'\\';
        ProgramsFolder = TransferLocalPath(folder);
        if (!FindFileIgnoringCase(ProgramsFolder, QStringLiteral("BarRx.exe")).isEmpty()
            && !FindFileIgnoringCase(ProgramsFolder, QStringLiteral("BarTx.Com")).isEmpty())
            return true;
    } catch (const std::exception &) {
    }
    State = PosDriverState::DriverError;
    return false;
}

QString TCasio300TDM::transferFile(const char *prefix) const
{
    return ProgramsFolder + QLatin1String(prefix) + FileNumber();
}

bool TCasio300TDM::BuildPluFile()
{
    m_items.clear();
    return true;
}

bool TCasio300TDM::FillPluRecord(TDataSet &itemPrices)
{
    const TBatchItemRow item = ReadBatchItemRow(*this, itemPrices);
    if (item.ItemType != 0 && item.ItemType != 2)
        return true;
    // Only reported; the item is still stored with this department.
    if (item.Department < 1)
        ReportError(tr("(%1) Άγνωστο τμήμα ").arg(item.Code));
    // "123" becomes "0000000000123". The padded code is also the map key, so a later row with the
    // same code replaces the earlier one.
    const QString code = item.Code.rightJustified(13, u'0');
    if (!IsNumericText(code, false))
        return true;
    m_items[code] = TCasio300TItem { code, Casio300TDescription(item.Description).left(19),
        item.Vat.toLatin1(), std::llround(RoundAmount(item.Price) * 100), item.Department };
    return true;
}

qint32 TCasio300TDM::SendPluFile(const PosTransferLog &log)
{
    if (m_items.empty())
        return 0;
    log(tr("Ενημέρωση PLU Codes ... "));
    const QString itemFile = transferFile("$Upitems.");
    QFile file(itemFile);
    QByteArray contents;
    // The map is sorted by key, so the records go out in ascending order of the padded code.
    for (const auto &[code, item] : m_items)
        contents += Casio300TRecord(item);
    // A file that cannot be written is not sent, and is not reported as sent.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()
        || !file.flush()) {
        log.AppendToLastLine(tr("Απέτυχε"));
        return 1;
    }
    // Closed before the sender starts, so that it finds a complete file that is not held open
    // here.
    file.close();
    // The machine number is passed with two digits: 3 becomes "03".
    RunProgram(ProgramsFolder, sendProgram,
        { itemFile, QString::asprintf("%2.2d", int(Settings.MachineNo)), QStringLiteral("51") });
    DelayTicks(6);
    log.AppendToLastLine(tr("OK"));
    return 0;
}

bool TCasio300TDM::receive(const char *prefix, const char *suffix, QList<QByteArray> &records, QString &kept)
{
    // Cleared first, so that after a failure the caller does not see the previous file's records.
    records.clear();
    kept.clear();
    const QString salesFile = transferFile(prefix);
    const QString earlier = FindFileIgnoringCase(ProgramsFolder, QFileInfo(salesFile).fileName());
    // If the earlier file cannot be moved, the receiver is not started, since it would write to
    // the same name.
    if (!earlier.isEmpty() && MoveAside(earlier).isEmpty())
        return false;
    const bool ended = RunProgram(ProgramsFolder, receiveProgram,
        { salesFile, QString::asprintf("%2.2d", int(Settings.MachineNo)), QLatin1String(suffix) });
    DelayTicks(6);
    // Searched again after the run and without regard to case, because the program may spell the
    // name differently on disk.
    const QString path = FindFileIgnoringCase(ProgramsFolder, QFileInfo(salesFile).fileName());
    if (!ended || path.isEmpty())
        return false;
    // Moved before reading, so the data stays on disk under its own name whatever happens during
    // booking.
    kept = MoveAside(path);
    QFile file(kept);
    if (kept.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    records = SalesFileLines(file.readAll());
    return true;
}

qint32 TCasio300TDM::ReadSales(const PosTransferLog &log)
{
    DEPMDS->Close();
    DEPMDS->Open();
    // The kept copies whose sales are not booked yet: when the host's booking
    // throws, the log names them before the error goes on to the caller.
    QStringList notBooked;
    try {
        // The list is passed by reference, so its entries are still there for the log when an
        // exception leaves the function.
        readAndBook(log, notBooked);
    } catch (...) {
        for (const QString &copy : std::as_const(notBooked))
            log(tr("Διαβάστηκε αλλά δεν καταχωρήθηκε: %1").arg(copy));
        DEPMDS->Close();
        throw;
    }
    DEPMDS->Close();
    return 0;
}

void TCasio300TDM::readAndBook(const PosTransferLog &log, QStringList &notBooked)
{
    QList<QByteArray> records;
    QString kept;
    log(tr("Πωλήσεις Τμημάτων ... "));
    if (receive("$DnDeptm.", "62", records, kept)) {
        notBooked << kept;
        for (const QByteArray &line : records.mid(0, departmentLines)) {
            const std::optional<TSalesRecord> record = ReadSalesRecord(line, 0, 1, 2);
            bool isNumber = false;
            const qint32 department = record ? record->Code.toInt(&isNumber) : 0;
            // Amounts arrive in cents: 1250 becomes 12.50. Lines without a numeric department are
            // passed over without a message.
            if (isNumber)
                AddDepartmentSales(department, record->Quantity, RoundAmount(record->Amount / 100));
        }
    }
    log.AppendToLastLine(tr("OK"));

    log(tr("Πωλήσεις PLU Codes ... "));
    if (receive("$PLSales.", "54", records, kept)) {
        notBooked << kept;
        bool booked = false;
        for (const QByteArray &line : std::as_const(records)) {
            // Item code, amount in cents, quantity.
            const std::optional<TSalesRecord> record = ReadSalesRecord(line, 0, 2, 1);
            if (!record) {
                ReportError(tr("Σφάλμα"));
                continue;
            }
            // The booking call stands left of || so that it runs for each readable line, not just
            // until the first success.
            booked = BookPluSale(record->Code, record->Quantity, RoundAmount(record->Amount / 100)) || booked;
        }
        if (booked)
            CloseBookedReceipt();
        // The item copy was added last, so this removes it and leaves the department copy, whose
        // remainders are still to be booked.
        notBooked.removeLast();
    }
    log.AppendToLastLine(tr("OK"));

    // Also runs when no item file came; nothing has been subtracted then, and the department
    // totals are booked in full.
    BookDepartmentRemainders();
    notBooked.clear();
}
