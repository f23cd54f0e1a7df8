#pragma once

#include "FiscRecords.h"
#include "PosTransferRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <type_traits>
#include <utility>

// The records a fiscal driver is read through: its link state, its status and
// its settings, and the progress log of a batch-register transfer.

// The link state of a driver.
enum class PosDriverState : quint8 {
    Closed = 0,
    Open = 1,
    PortError = 2,
    DriverError = 3,
    Communicating = 4,
    ClosedByDevice = 5,
    NotCommunicating = 6,
};

// Progress lines of a batch-register transfer: a new line, or a text added to
// the end of the last line (a stage's "OK" after its "... "). A log made of
// one function takes lines only; a text for the last line then comes out as a
// line of its own.
class PosTransferLog final
{
public:
    using Sink = std::function<void(const QString &text)>;

    PosTransferLog() = default;
    template <typename F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, PosTransferLog>
                                               && std::is_invocable_v<F &, const QString &>,
                                           int> = 0>
    PosTransferLog(F addLine) : m_addLine(std::move(addLine))
    {
    }
    PosTransferLog(Sink addLine, Sink appendToLastLine)
        : m_addLine(std::move(addLine)), m_appendToLastLine(std::move(appendToLastLine))
    {
    }

    void operator()(const QString &line) const
    {
        if (m_addLine)
            m_addLine(line);
    }
    void AppendToLastLine(const QString &text) const
    {
        if (m_appendToLastLine)
            m_appendToLastLine(text);
        else
            (*this)(text);
    }
    explicit operator bool() const { return bool(m_addLine); }

private:
    Sink m_addLine;
    Sink m_appendToLastLine;
};

// The state of a driver as its operations and the device's answers leave it,
// read through Status(): the driver's own code writes it, callers read it.
struct TPosDriverStatus
{
    // The link: its state, the last error, the traffic counters, when it opened
    // and last heard the device, the trace kept while DebugMode is set.
    PosDriverState State = PosDriverState::Closed;
    TPointOfSalesError LastError;
    // 0 NAKs, 1 skipped frames, 2 error frames, 3 check errors, 4 commands
    // without reply, 5 DSR faults, 6 CTS faults.
    std::array<qint32, 7> CommCounters{};
    QDateTime OpenedAt;
    QDateTime LastContact;
    QString TraceBuffer;
    // The counters and the status as the last read left them. The receipt
    // numbers as kept, without the neighbour GetNextReceiptNo and
    // GetLastReceiptNo fall back to; the receipt-open flag as the driver keeps
    // it (IsReceiptOpen also counts an open document).
    QString NextReceiptNo;
    QString LastReceiptNo;
    QDateTime LastReceiptTime;
    quint8 DefaultNameUsed = 0;
    QString FiscalNumber;
    QDateTime DeviceDateTime;
    qint32 LastZNumber = 0;
    QDateTime LastZDateTime;
    quint8 EJournalRestart = 0;
    quint8 ReceiptOpen = 0;
    quint8 DocumentOpen = 0;
    quint8 TillOpen = 0;
    qint32 StatusByte = 0;
    quint8 ZVariant = 0;
    TFiscZInfoRec ZInfo;
    // The model's description and table sizes.
    QString FirmwareVersion;
    QString SoftwareVersion;
    QString ModelName;
    QByteArray DefaultParams;
    quint8 ParamFormKind = 0;
    qint32 PrintWidth = 0;
    qint32 DescriptionWidth = 0;
    qint32 Capabilities = 0;
    quint8 HasPosScale = 0;
    qint32 PluCount = 0;
    qint32 DepartmentCount = 0;
    qint32 PaymentKindCount = 0;
    qint32 CategoryCount = 0;
    qint32 PaymentNameCount = 0;
    // The device total ReadDeviceTotals reads: its number, count and amount.
    qint32 TotalNumber = 0;
    qint32 TotalCount = 0;
    double TotalAmount = 0;
    // The attachments: card terminals 1 and 2 usable, the caller-id modem.
    quint8 Eft1Available = 0;
    quint8 Eft2Available = 0;
    quint8 CallerIdActive = 0;
};

// The settings of a driver: what its model sets in its constructor (Mode,
// the model's variant and option), what the device holder hands it once before
// Connect (Configure) and the connection texts Connect takes. Read through
// Settings(); an operation changes one at run time (SetPrintMode,
// SetPrintModeFlags), never a write from outside.
struct TPosDriverSettings
{
    // The holder's: the model code, the trace switches, the station's device.
    qint32 ModelCode = 0;
    quint8 DebugMode = 0;
    quint8 PortTrace = 0;
    QString Description;
    qint32 DeviceNumber = 0;
    QString DisplayIdleText;
    qint32 DisplayTimer1 = 0;
    qint32 DisplayTimer2 = 0;
    // The connection texts.
    QByteArray Params; // the device configuration string
    QString Params2;
    QString DisplayParams;
    QString EftParams;
    QString Eft2Params;
    QString AdvDisplayParams;
    QString CashTerminalParams;
    // The model's.
    quint8 Mode = 0; // 0 batch cash register, 1 on-line cash register, 2 fiscal printer
    qint32 ModelVariant = 0;
    qint32 ModelVariant2 = 0;
    quint8 ModelOption = 128;
    quint8 PrintMode = 0; // 0 fiscal receipt, 1 or 2 plain text lines
    qint32 PrintModeFlags = 0; // bit 0 keep ExtraText, bit 1 department name as description
};
