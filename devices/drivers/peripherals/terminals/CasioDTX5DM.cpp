/*
 * Exchanges files with a CASIO DTX5 handheld over an ActiveSync link. Sending writes the item list
 * to a local file and copies it to the terminal; fetching copies the items or orders file back.
 * Each transfer makes its own link, and a session object disconnects it on every way out. The
 * public transfers first clear the last error, and the steps after that record a numbered code
 * whose text comes from ErrorText.
 */
#include "CasioDTX5DM.h"
#include "CasioItemsFile.h"
#include "TerminalDriverSupport.h"

#include <devices/links/ActiveSyncRapi.h>
#include <devices/links/STORERemoteModuleDM.h>

#include <core/data/dataset.h>
#include <core/data/field.h>

#include <QCoreApplication>

#include <vector>

namespace casiodtx5 {

// A field's text, empty when the list has no such field.
QString TextOf(const TField *field)
{
    return field ? field->AsString() : QString();
}

qint32 IntegerOf(const TField *field)
{
    // A missing field and a null value both count as 0, so a list without the column can still be
    // written.
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

// Disconnects the link however the transfer ends.
class TLinkSession final
{
public:
    // Keeps only a reference, so the session must be declared after its link: it is then destroyed
    // first and disconnects a link that still exists.
    explicit TLinkSession(TActiveSyncRapi &link) : m_link(link) {}
    ~TLinkSession() { m_link.Disconnect(); }
    Q_DISABLE_COPY_MOVE(TLinkSession)

private:
    TActiveSyncRapi &m_link;
};

void ShowProgress(QPlainTextEdit *log, TActiveSyncRapi &link)
{
    // The callback stays on the link and keeps the log pointer, so the log must outlive the
    // transfer. 50 of 200 bytes show as 25; a total of 0 shows as 100 and avoids dividing by zero.
    link.OnProgress = [log](qint64 done, qint64 total) {
        ShowTransferLogCount(log, total > 0 ? done * 100 / total : 100, QStringLiteral("%"));
    };
}

} // namespace casiodtx5

const QString TCasioDTX5DM::DeviceItemsFile = QStringLiteral("\\superwaba\\store\\items.dat");
const QString TCasioDTX5DM::DeviceOrdersFile = QStringLiteral("\\superwaba\\store\\orders.pdb");

TCasioDTX5DM::TCasioDTX5DM(TDeviceMaker deviceMaker, QObject *parent)
    : T_DeviceDM(parent)
    , m_deviceMaker(std::move(deviceMaker))
{
    ModelName = QStringLiteral("CASIO DTX5");
    Kind = 0;
}

TCasioDTX5DM::~TCasioDTX5DM() = default;

QString TCasioDTX5DM::ErrorText(qint32 code)
{
    switch (code) {
    case 1:
        return tr("Το τερματικό είναι αποσυνδεμένο. (ActiveSync fail)");
    case 2:
        return tr("Το τερματικό δεν επικοινωνεί. (ActiveSync fail)");
    case 3:
        return tr("Η εφαρμογή του τερματικού έχει ανοικτή διαδικασία");
    case 4:
        return tr("Σφάλμα κατά την μεταφορά δεδομένων στο τερματικό");
    case 5:
        return tr("Δεν υπάρχουν δεδομένα στο τερματικό");
    case 6:
        return tr("Σφάλμα κατά την μεταφορά δεδομένων") + QStringLiteral("\r\n")
            + tr("Επιβεβαιώστε ότι το τερματικό βρίσκεται στο κεντρικό menu");
    // Code 0 and unknown codes have no text.
    default:
        return QString();
    }
}

void TCasioDTX5DM::SetError(qint32 code)
{
    SetTerminalError(*this, code, ErrorText(code));
}

QString TCasioDTX5DM::LocalItemsFile() const
{
    return TerminalLocalFile(QStringLiteral("$items$."), DeviceNumber, 3);
}

QString TCasioDTX5DM::LocalOrdersFile() const
{
    return TerminalLocalFile(QStringLiteral("$orders$."), DeviceNumber, 3);
}

std::unique_ptr<TActiveSyncRapi> TCasioDTX5DM::newLink() const
{
    // An empty maker selects the default device; one passed to the constructor replaces it. The
    // caller owns the new link.
    return std::make_unique<TActiveSyncRapi>(m_deviceMaker ? m_deviceMaker() : DefaultActiveSyncDevice());
}

bool TCasioDTX5DM::connectLink(TActiveSyncRapi &link)
{
    if (link.Connect())
        return true;
    SetError(2);
    return false;
}

bool TCasioDTX5DM::InitDevice()
{
    // Created on the first call only; later calls keep the same object.
    if (!m_recordSet)
        m_recordSet = new T_STORERemoteModuleDM(this);
    return true;
}

bool TCasioDTX5DM::ConnectDevice()
{
    const std::unique_ptr<TActiveSyncRapi> link = newLink();
    // Only probes the terminal: unlike connectLink it records no error. The result is kept because
    // the link is closed before returning.
    const bool connected = link->Connect();
    link->Disconnect();
    return connected;
}

bool TCasioDTX5DM::StartDevice()
{
    // No link stays open between transfers, so there is nothing to start.
    return true;
}

bool TCasioDTX5DM::StopDevice()
{
    return true;
}

bool TCasioDTX5DM::BuildItemsFile(TDataSet &items, QPlainTextEdit *log)
{
    using namespace casiodtx5;
    AddTransferLogLine(log, tr("Δημιουργία αρχείου ειδών:"));
    // The fields are looked up once, before the loop, and give the values of whichever record is
    // current. A column the list lacks leaves a null pointer, which the reads below allow for.
    const TField *description = items.FindField(QStringLiteral("IT_DESC2"));
    const TField *vat = items.FindField(QStringLiteral("VR_DATA"));
    const TField *code = items.FindField(QStringLiteral("IT_CODE"));
    const TField *barcode = items.FindField(QStringLiteral("IT_BARCODE"));
    const TField *price = items.FindField(QStringLiteral("IP_PRICE"));
    const TField *lotSize = items.FindField(QStringLiteral("IT_LOTSIZE"));
    const TField *lotSize2 = items.FindField(QStringLiteral("IT_LOTSIZE2"));
    const TField *flags = items.FindField(QStringLiteral("IT_FLAGS"));
    const TField *active = items.FindField(QStringLiteral("IT_ACTIVE"));
    const TField *supplier = items.FindField(QStringLiteral("ACC_CODE"));

    TCasioItemLines lines;
    const QString countSuffix = tr(" εγγραφές");
    // Reads from the current record to the end without going back to the start, so the caller
    // decides where the list begins.
    for (; !items.Eof(); items.Next()) {
        TCasioItem item;
        item.Description = TextOf(description);
        item.VatText = TextOf(vat);
        item.Code = TextOf(code);
        item.Barcode = TextOf(barcode);
        item.Price = price && !price->IsNull() ? price->AsFloat() : 0.0;
        item.LotSize = IntegerOf(lotSize);
        item.LotSize2 = IntegerOf(lotSize2);
        item.Flags = IntegerOf(flags);
        item.Active = TextOf(active);
        item.SupplierCode = TextOf(supplier);
        // An item that is not accepted adds no line, so the count is unchanged and the progress
        // step is skipped; the loop still moves on to the next record.
        if (!lines.Append(item))
            continue;
        if (lines.Count() % 100 == 0)
            ShowTransferLogCount(log, static_cast<qint64>(lines.Count()), countSuffix);
    }
    ShowTransferLogCount(log, static_cast<qint64>(lines.Count()), countSuffix);
    lines.AppendIndexColumns();
    return lines.Write(LocalItemsFile());
}

bool TCasioDTX5DM::SendData(TDataSet &items, QPlainTextEdit *log)
{
    ClearTerminalError(*this);
    const std::unique_ptr<TActiveSyncRapi> link = newLink();
    const casiodtx5::TLinkSession session(*link);
    if (!connectLink(*link))
        return false;
    // The old file goes first: if it cannot be deleted, the terminal's application is taken to
    // have it open, and the transfer ends before any time is spent on building the list.
    if (link->DeviceFileExists(DeviceItemsFile) && !link->DeleteDeviceFile(DeviceItemsFile)) {
        SetError(3);
        return false;
    }
    if (!BuildItemsFile(items, log))
        return false;
    AddTransferLogLine(log, tr("Μεταφορά δεδομένων :"));
    casiodtx5::ShowProgress(log, *link);
    if (!link->CopyToDevice(LocalItemsFile(), DeviceItemsFile))
        SetError(4);
    // The code was cleared at the start, so it is 0 only if the copy did not record error 4.
    return LastError.Code == 0;
}

// Shared by both fetches, which must clear the last error beforehand. The code for a failed copy
// comes from the caller, while no connection is always 2 and a missing file 5.
bool TCasioDTX5DM::fetchFile(const QString &devicePath, const QString &localPath, QPlainTextEdit *log,
                             qint32 failureCode)
{
    const std::unique_ptr<TActiveSyncRapi> link = newLink();
    const casiodtx5::TLinkSession session(*link);
    if (!connectLink(*link))
        return false;
    if (!link->DeviceFileExists(devicePath)) {
        SetError(5);
        return false;
    }
    // Without a log the copy runs with no heading and no progress callback.
    if (log) {
        AddTransferLogLine(log, tr("Μεταφορά δεδομένων :"));
        casiodtx5::ShowProgress(log, *link);
    }
    if (!link->CopyFromDevice(devicePath, localPath)) {
        SetError(failureCode);
        return false;
    }
    return true;
}

bool TCasioDTX5DM::FetchData(QPlainTextEdit *log)
{
    ClearTerminalError(*this);
    // Copies into the same local file that SendData builds, replacing the list written there.
    return fetchFile(DeviceItemsFile, LocalItemsFile(), log, 6);
}

bool TCasioDTX5DM::ReceiveData(qint32)
{
    ClearTerminalError(*this);
    // The orders are fetched silently, with no log, and the argument is not used.
    return fetchFile(DeviceOrdersFile, LocalOrdersFile(), nullptr, 6);
}

bool TCasioDTX5DM::FinishTransfer(qint32, qint32)
{
    return false;
}
