/*
 * Runs the life of a fiscal driver and supplies the default answer of its device operations.
 * Connect stores the settings, opens the device through the virtual OpenDevice and has the
 * peripherals attached; Start then reads the device's identity, clock and receipt numbers;
 * CheckConnection probes the link later, and Disconnect takes everything down again. State records
 * how far this got, and the steps read it as well as set it. A derived driver overrides the
 * operations its device has, while the rest keep the defaults here, which mostly do nothing and
 * answer true. The end of the code fits text to the paper width.
 */
#include "T_PointOfSalesDM.h"

#include "PosFormat.h"
#include "devices/peripherals/T_CashDrawerDM.h"
#include "devices/peripherals/T_CashScaleDM.h"
#include "devices/peripherals/T_CashTerminalDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/peripherals/T_KeyboardDM.h"
#include "devices/peripherals/T_ModemDM.h"
#include "devices/peripherals/T_MonitorDM.h"
#include "devices/peripherals/T_ScanerDM.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtDebug>

namespace {
// Holds the one attacher that all drivers share. As a local static it is built at the first call,
// so it can be set during static initialisation without depending on the order of source files.
T_PointOfSalesDM::PeripheralAttacher &peripheralAttacher()
{
    static T_PointOfSalesDM::PeripheralAttacher attacher;
    return attacher;
}

constexpr int maxHeaderLines = 6;
constexpr int maxFooterLines = 3;
} // namespace

T_PointOfSalesDM::T_PointOfSalesDM(QObject *parent) : QObject(parent) {}

// Defined here and not in the header because the unique_ptr members need the complete peripheral
// types to delete them, and the header only declares those types.
T_PointOfSalesDM::~T_PointOfSalesDM() = default;

void T_PointOfSalesDM::SetPeripheralAttacher(PeripheralAttacher attacher)
{
    peripheralAttacher() = std::move(attacher);
}

// The settings are stored before OpenDevice runs, since a driver's override can only find them in
// m_settings. On failure no peripheral is attached and OpenedAt keeps its value.
bool T_PointOfSalesDM::Connect(const QByteArray &settings, const QString &settings2, const QString &displayKind,
                               const QString &eft1Settings, const QString &advertiserSettings,
                               const QString &cashMachineSettings, const QString &eft2Settings)
{
    m_settings.Params = settings;
    m_settings.Params2 = settings2;
    m_settings.DisplayParams = displayKind;
    m_settings.EftParams = eft1Settings;
    m_settings.AdvDisplayParams = advertiserSettings;
    m_settings.CashTerminalParams = cashMachineSettings;
    m_settings.Eft2Params = eft2Settings;
    // Reset before the attempt, so that a state other than Closed after a failed OpenDevice must
    // have been set during it.
    State = PosDriverState::Closed;
    // Empty device settings fall back to the defaults the derived driver put in DefaultParams,
    // usually in its constructor.
    if (Settings().Params.isEmpty())
        m_settings.Params = DefaultParams;

    const bool opened = OpenDevice();
    if (opened) {
        State = PosDriverState::Open;
        // Runs only once the device is open and State says so. The attacher gets the driver itself
        // and can read the settings stored above.
        if (peripheralAttacher()) {
            peripheralAttacher()(*this);
        } else {
            // Static, so the warning appears once per program run, however many drivers connect.
            static bool warned = false;
            if (!warned)
                qWarning("Peripheral attachment is not available yet: no customer display, scale, drawer, "
                         "keyboard, scanner, modem, monitor or card terminal is attached");
            warned = true;
        }
        OpenedAt = QDateTime::currentDateTime();
    } else if (State == PosDriverState::Closed) {
        // Set only if OpenDevice gave no reason of its own; a more exact state from the driver is
        // kept.
        State = PosDriverState::PortError;
    }
    return opened;
}

bool T_PointOfSalesDM::Start()
{
    // What an earlier start read is dropped first, so a failed start does not leave the old
    // device's numbers behind.
    TillOpen = 1;
    StatusByte = 0;
    HeaderLines.Clear();
    FirmwareVersion.clear();
    FiscalNumber.clear();
    SoftwareVersion.clear();
    // The order matters: the date and numbers are read only after StartDevice succeeded.
    if (StartDevice() && ReadDateAndNumbers()) {
        LastContact = QDateTime::currentDateTime();
        // The holder can veto the start; an unset event counts as consent. After a veto State
        // stays as it was, neither Communicating nor NotCommunicating, though LastContact is
        // already updated.
        if (OnConfirmStart && !OnConfirmStart())
            return false;
        ShowTillState();
        State = PosDriverState::Communicating;
        return true;
    }
    State = PosDriverState::NotCommunicating;
    return false;
}

bool T_PointOfSalesDM::CheckConnection()
{
    // A port that failed to open is not probed, and PortError is kept instead of being overwritten
    // with NotCommunicating.
    if (State == PosDriverState::PortError)
        return false;
    if (!IsConnected()) {
        State = PosDriverState::NotCommunicating;
        return false;
    }
    State = PosDriverState::Communicating;
    LastContact = QDateTime::currentDateTime();
    return true;
}

bool T_PointOfSalesDM::Disconnect()
{
    for (int place = 0; place < int(Displays.size()); ++place) {
        std::unique_ptr<T_CustomerDisplayDM> &display = Displays[place];
        if (!display)
            continue;
        // Closed (0) and port error (2) displays have nothing to disconnect. Place 0 is the
        // device's own display, so it is told only while the device itself is communicating. The
        // module is destroyed in either case.
        if (display->State != 0 && display->State != 2 && (place != 0 || State == PosDriverState::Communicating))
            display->Disconnect();
        display.reset();
    }
    if (Scale)
        Scale->Disconnect();
    Scale.reset();
    if (Keyboard)
        Keyboard->Disconnect();
    Keyboard.reset();
    if (Scanner)
        Scanner->Disconnect();
    Scanner.reset();
    if (Drawer)
        Drawer->Disconnect();
    Drawer.reset();
    if (Modem)
        Modem->Disconnect();
    Modem.reset();
    if (Monitor)
        Monitor->Disconnect();
    Monitor.reset();
    CashMachine.reset();
    if (Advertiser)
        Advertiser->hide();
    Advertiser.reset();

    // The device closes after its peripherals, because the device's own display may still need the
    // link while it disconnects.
    CloseDevice();
    // Handlers of waiting events run inside this call, when the peripherals are already gone and
    // State is not yet Closed. They must cope with null peripherals.
    QCoreApplication::processEvents();
    // Set after CloseDevice, whose base version leaves ClosedByDevice.
    State = PosDriverState::Closed;
    OpenedAt = QDateTime();
    FlushTrace();
    return true;
}

bool T_PointOfSalesDM::OpenDevice()
{
    return false;
}

bool T_PointOfSalesDM::StartDevice()
{
    // Stops at the first failed read. The base reads only clear their text and succeed, so a
    // driver that overrides none of them passes.
    return ReadFirmwareVersion() && ReadFiscalNumber() && ReadSoftwareVersion();
}

bool T_PointOfSalesDM::IsConnected()
{
    // Reading the fiscal number serves as the probe, so each check also refreshes FiscalNumber. A
    // driver with the base read always counts as connected.
    return ReadFiscalNumber();
}

bool T_PointOfSalesDM::CloseDevice()
{
    State = PosDriverState::ClosedByDevice;
    return true;
}

bool T_PointOfSalesDM::ReadDateTime()
{
    // Without a device clock the computer's time stands in.
    DeviceDateTime = QDateTime::currentDateTime();
    return true;
}

bool T_PointOfSalesDM::ReadFiscalNumber()
{
    FiscalNumber.clear();
    return true;
}

bool T_PointOfSalesDM::ReadReceiptNumbers()
{
    return true;
}

bool T_PointOfSalesDM::QueryStatus()
{
    return true;
}

bool T_PointOfSalesDM::ReadDateAndNumbers()
{
    // A failed clock read ends the step, and the receipt numbers keep their old values.
    if (!ReadDateTime())
        return false;
    return ReadReceiptNumbers();
}

bool T_PointOfSalesDM::ReadFirmwareVersion()
{
    FirmwareVersion.clear();
    return true;
}

bool T_PointOfSalesDM::ReadSoftwareVersion()
{
    SoftwareVersion.clear();
    return true;
}

// These defaults answer true without touching the transfer records, so a caller that set a record
// finds it unchanged after a read the driver does not support.
bool T_PointOfSalesDM::FetchHourTotals() { return true; }
bool T_PointOfSalesDM::ReadPluTable() { return true; }
bool T_PointOfSalesDM::FetchPluSales() { return true; }
bool T_PointOfSalesDM::ReadDepartments() { return true; }
bool T_PointOfSalesDM::ReadPaymentNames() { return true; }
bool T_PointOfSalesDM::FetchSaleTypes() { return true; }
bool T_PointOfSalesDM::FetchDepartmentSales() { return true; }
bool T_PointOfSalesDM::FetchCategory() { return true; }
bool T_PointOfSalesDM::FetchCategorySales() { return true; }

bool T_PointOfSalesDM::ReadVatRates(TArrVatData &rates)
{
    // The caller's rates stay as they were; success does not mean they were filled.
    Q_UNUSED(rates);
    return true;
}

bool T_PointOfSalesDM::FetchHeaderLines() { return true; }
bool T_PointOfSalesDM::FetchCommentLines() { return true; }

bool T_PointOfSalesDM::ReadZRecord(qint32 n, TZRecord &record)
{
    Q_UNUSED(n);
    Q_UNUSED(record);
    return true;
}

bool T_PointOfSalesDM::ReadZRecordRange(qint32 from, qint32 to, TZData &records)
{
    Q_UNUSED(from);
    Q_UNUSED(to);
    Q_UNUSED(records);
    // Unlike the single-record read, the range read answers false by default, so a caller does not
    // take an untouched list for the device's records.
    return false;
}

bool T_PointOfSalesDM::ReadZTotalsRecord(qint32 n, TFiscZTotalsRec &totals)
{
    Q_UNUSED(n);
    Q_UNUSED(totals);
    return true;
}

bool T_PointOfSalesDM::PrintXReport() { return true; }
bool T_PointOfSalesDM::PrintZReport() { return true; }
bool T_PointOfSalesDM::CheckEftTerminal() { return true; }
bool T_PointOfSalesDM::EftBatchClose(qint32) { return true; }
bool T_PointOfSalesDM::PrintXReportNo(qint32) { return true; }
bool T_PointOfSalesDM::PrintZReportNo(qint32) { return true; }

// A device without a clerk report says so: the cashier who asked for it is told
// that nothing was printed. The drivers whose devices print one answer themselves.
bool T_PointOfSalesDM::PrintClerkReport(qint32)
{
    LastError.Failed = 1;
    LastError.Code = -1;
    LastError.Text = tr("Η συσκευή %1 δεν εκδίδει αναφορά χειριστή (Clerk-Report)").arg(ModelName.trimmed());
    return false;
}

bool T_PointOfSalesDM::PrintFiscalMemoryByDate(const QDateTime &, const QDateTime &) { return true; }
bool T_PointOfSalesDM::PrintFiscalMemoryByZ(qint32, qint32) { return true; }
bool T_PointOfSalesDM::OpenDrawer() { return true; }
bool T_PointOfSalesDM::FeedPaper(qint32) { return true; }
bool T_PointOfSalesDM::SetClerk(qint32) { return true; }
bool T_PointOfSalesDM::SendClerkName(const QString &) { return true; }

bool T_PointOfSalesDM::SendStatusByte()
{
    StatusByte = 0;
    return true;
}

bool T_PointOfSalesDM::ProgramFooterLines() { return true; }
bool T_PointOfSalesDM::SendCommentLines() { return true; }
bool T_PointOfSalesDM::ProgramDepartments() { return true; }
bool T_PointOfSalesDM::ProgramPlu() { return true; }
bool T_PointOfSalesDM::ProgramHeader() { return true; }
bool T_PointOfSalesDM::SetDateTime(const QDateTime &) { return true; }
bool T_PointOfSalesDM::ProgramVatRates(const TArrVatData &) { return true; }
bool T_PointOfSalesDM::SetMode(qint32) { return true; }
// The payment name calls answer false by default, so the caller learns that nothing was read or
// programmed.
bool T_PointOfSalesDM::FetchPaymentName(TPosPayment &) { return false; }
bool T_PointOfSalesDM::ProgramPaymentName(const TPosPayment &) { return false; }

bool T_PointOfSalesDM::EmitBarcode(const QString &, const QString &, const QString &, const QString &,
                                   const QString &)
{
    // False tells the caller that no barcode was printed; the QR code default does the same.
    return false;
}

bool T_PointOfSalesDM::EmitQrCode(const QString &, const QString &) { return false; }
bool T_PointOfSalesDM::PrepareCoupon(const QString &) { return true; }
bool T_PointOfSalesDM::PrintCouponText(const QString &) { return true; }
bool T_PointOfSalesDM::FinishCoupon() { return true; }
bool T_PointOfSalesDM::ProgramHeaderBlock() { return true; }
bool T_PointOfSalesDM::OpenReceipt(const QString &, const QString &, const QString &) { return true; }
bool T_PointOfSalesDM::OpenInvoice(const TFiscAccRec &) { return false; }
bool T_PointOfSalesDM::SendLine(FiscalLineKind kind, const TFiscCmdRec &line)
{
    // The inner call is virtual, so a driver that handles discounts but passes coupons to the base
    // gets the coupon back as a discount. The recursion ends there: if Discount reaches this
    // method too, it is not Coupon and the answer is false.
    return kind == FiscalLineKind::Coupon && SendLine(FiscalLineKind::Discount, line);
}

bool T_PointOfSalesDM::PrintTotal(const QString &, double) { return true; }
bool T_PointOfSalesDM::EndTextDocument() { return true; }

bool T_PointOfSalesDM::Payment(const QString &, qint32, qint32, const QString &, const QString &, bool, double)
{
    return true;
}

bool T_PointOfSalesDM::OpenCollection(const QString &, const QString &, double) { return true; }
bool T_PointOfSalesDM::EndCollection() { return true; }
bool T_PointOfSalesDM::EndReceipt() { return true; }
bool T_PointOfSalesDM::CutPaper() { return true; }
bool T_PointOfSalesDM::CloseReceiptCash() { return true; }
bool T_PointOfSalesDM::CancelReceipt() { return true; }
bool T_PointOfSalesDM::Subtotal(double) { return true; }
bool T_PointOfSalesDM::SubtotalDiscount(const QString &, double) { return true; }
bool T_PointOfSalesDM::PrintTextLine(const QString &, quint8) { return true; }

namespace {
bool printLines(T_PointOfSalesDM &driver, const TPosText &lines, int limit)
{
    // Lines beyond the limit are left out: 8 header lines with a limit of 6 print 6. Line numbers
    // in TPosText start at 1, hence the loop bounds.
    const int count = int(std::min<qsizetype>(lines.Count(), limit));
    for (int i = 1; i <= count; ++i) {
        const TPosLine line = lines.GetLine(i, true, 2);
        // The first refused line ends the printing; the lines before it have already gone to the
        // driver.
        if (!driver.PrintTextLine(line.Text, quint8(line.Style)))
            return false;
    }
    return true;
}
} // namespace

bool T_PointOfSalesDM::PrintHeaderLines()
{
    return printLines(*this, HeaderLines, maxHeaderLines);
}

bool T_PointOfSalesDM::PrintFooterLines()
{
    return printLines(*this, FooterLines, maxFooterLines);
}

bool T_PointOfSalesDM::BuildPluFile() { return true; }
qint32 T_PointOfSalesDM::SendPluFile(const PosTransferLog &) { return 0; }
bool T_PointOfSalesDM::FillPluRecord(TDataSet &) { return true; }
bool T_PointOfSalesDM::PrepareSalesRead() { return true; }
qint32 T_PointOfSalesDM::ReadSales(const PosTransferLog &) { return 0; }
bool T_PointOfSalesDM::EndSalesTransfer() { return false; }

bool T_PointOfSalesDM::GetZRecord(qint32 n, TZRecord &record)
{
    // Forwards to the virtual read, so a driver that overrides only ReadZRecord serves this call
    // too.
    return ReadZRecord(n, record);
}

bool T_PointOfSalesDM::GetZRecordRange(qint32 from, qint32 to, TZData &records)
{
    return ReadZRecordRange(from, to, records);
}

bool T_PointOfSalesDM::ReadZTotals(qint32 n, TFiscZTotalsRec &totals)
{
    return ReadZTotalsRecord(n, totals);
}

bool T_PointOfSalesDM::ReadDeviceTotals() { return false; }
bool T_PointOfSalesDM::ReadClerkTotals() { return false; }
bool T_PointOfSalesDM::ReadClerks() { return ReadClerkTotals(); }

bool T_PointOfSalesDM::SetDisplayScrollMessage(const QString &, const QString &) { return true; }
bool T_PointOfSalesDM::DisplayText(int, const QString &) { return true; }

QString T_PointOfSalesDM::FormatTextLine(const QString &text, quint8 style, int alignment)
{
    // Trimmed first, so that blanks around the caller's text do not shift the alignment.
    const QString trimmed = PosTrim(text);
    // Styles 3 and 4 get half the columns: a PrintWidth of 58 leaves 29.
    const int width = style == 3 || style == 4 ? PrintWidth / 2 : PrintWidth;
    switch (alignment) {
    case 0:
        return PosLeftAligned(trimmed, width, width);
    case 1:
        return PosRightAligned(trimmed, width, width);
    case 2: {
        // Centring takes two steps: the text is right-aligned in the width less half the spare
        // room, then padded on the right to the full width. With width 58 and 10 characters,
        // halfSpare is 24, so the text ends at column 34 and 24 blanks follow. An odd spare column
        // goes to the left: 11 characters get 24 blanks before and 23 after.
        const int halfSpare = std::abs(width - int(trimmed.size())) / 2;
        const QString right = PosRightAligned(trimmed, width - halfSpare, width - halfSpare);
        return PosLeftAligned(right, width, width);
    }
    default:
        return trimmed;
    }
}

QString T_PointOfSalesDM::GetUnderline() const
{
    // The clamp turns a negative width into an empty text.
    return QString(std::max(PrintWidth, 0), u'_');
}
