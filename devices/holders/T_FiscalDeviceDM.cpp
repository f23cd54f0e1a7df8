/*
 * Runs a fiscal device for its holder through one driver object kept in PosDriver. CreateDriver
 * makes the driver, copies the holder's settings into it and routes its events to the holder's
 * virtual methods; PrepareDriver then supplies tables, OpenDriver connects and CloseDriver
 * disconnects and destroys it. PosDriver is empty outside that span, so the getters and commands
 * test it first and answer with an empty value, zero or false. The VAT, department and sale type
 * tables pass between database blobs, the holder's fields and the driver, and StoreSettingsRow
 * writes the holder's settings back to its row.
 */
#include "T_FiscalDeviceDM.h"

#include "DeviceTableBlobs.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/storabletext.h>
#include <core/ui/Dlgs.h>

#include <algorithm>
#include <exception>

// Entry 0 is a placeholder, since PrepareDriver looks at rates from index 1 on; the usable
// defaults start with 6.5 at index 1. The table is a static, so the returned reference stays valid
// after the call.
const TArrVatData &DefaultVatRates()
{
    static const TArrVatData rates{0.0, 6.5, 13.0, 23.0, 36.0, 0.0};
    return rates;
}

// Six entries are allocated so that the index equals the department number: entry 3 gets number 3
// and the name ΤΜΗΜΑ-3, while entry 0 keeps its default values and is not used.
const TArrDepData &DefaultDepartments()
{
    static const TArrDepData departments = [] {
        TArrDepData table(6);
        for (int n = 1; n <= 5; ++n)
            table[n] = TDepData{n, QStringLiteral("ΤΜΗΜΑ-") + QString::number(n), 1};
        return table;
    }();
    return departments;
}

T_FiscalDeviceDM::T_FiscalDeviceDM(QObject *parent) : T_TerminalDeviceDM(parent)
{
}

T_FiscalDeviceDM::~T_FiscalDeviceDM() = default;

// The previous driver is destroyed before the factory makes the next one, so the two do not exist
// side by side for the same device.
void T_FiscalDeviceDM::CreateDriverByModel()
{
    PosDriver.reset();
    PosDriver = FiscalDriverFactory().Create(ModelCode);
}

bool T_FiscalDeviceDM::CreateDriver()
{
    return CreateWiredDriver<T_PointOfSalesDM>(
        FiscalDriverFactory(),
        [this] {
            CreateDriverByModel();
            return PosDriver.get();
        },
        [this](T_PointOfSalesDM &driver) {
            // Starts from the driver's own settings, so whatever is not assigned below keeps the
            // value the driver gave it.
            TPosDriverSettings settings = driver.Settings();
            settings.ModelCode = ModelCode;
            settings.DebugMode = DebugMode;
            settings.Description = Description;
            settings.DeviceNumber = DeviceNumber;
            settings.DisplayIdleText = DisplayIdleText;
            settings.DisplayTimer1 = DisplayTimer1;
            settings.DisplayTimer2 = DisplayTimer2;
            settings.PortTrace = PortTrace ? 1 : 0;
            settings.PrintModeFlags = PrintModeFlags;
            driver.Configure(settings, {});
            driver.SetHeaderLines(HeaderText);
            driver.SetFooterLines(FooterText);
            // The handlers capture this holder by pointer, so the driver must not raise events
            // after the holder is gone. Each one calls a method of the holder, which lets a
            // derived holder change the reaction by overriding it, and those that return a value
            // pass the holder's answer back to the driver.
            TPosDriverEvents events;
            events.OnConfirmStart = [this] { return ConfirmStart(); };
            events.OnModeChanged = [this](quint8 mode) { ModeChanged(mode); };
            events.OnLookupItem = [this](const QString &code) { LookupItem(code); };
            events.OnLookupDepartment = [this](qint32 department) { LookupDepartment(department); };
            events.OnSaleLine = [this](qint32 kind, double quantity, double price, double value) {
                AddSaleLine(kind, quantity, price, value);
            };
            events.OnSubtotal = [this] { Subtotal(); };
            events.OnPayment = [this] { AddPayment(); };
            events.OnCloseReceipt = [this](const QString &receiptNo, const QDateTime &dateTime, double total,
                                           double paid) { CloseReceipt(receiptNo, dateTime, total, paid); };
            events.OnCancelReceipt = [this](const QString &text, const QDateTime &dateTime) {
                CancelReceipt(text, dateTime);
            };
            events.OnErrorShown = [this] { ShowPosError(); };
            events.OnTrace = [this](qint32 code, const QString &text, double quantity, double value) {
                WriteTrace(code, text, quantity, value);
            };
            events.OnSubtotalAdjustment = [this](double amount) { AddSubtotalAdjustment(amount); };
            events.OnEJournalBegin = [this](const QString &fileName) { return BeginJournalBlock(fileName); };
            events.OnEJournalLine = [this](const QString &line, const QString &fileName) {
                return AddJournalLine(line, fileName);
            };
            events.OnEJournalStore = [this](const QString &text, qint32 zNumber, const QString &fileName,
                                            qint32 value1, qint32 value2) {
                return EndJournalBlock(text, zNumber, fileName, value1, value2);
            };
            events.OnEJournalState = [this](qint32 state) { return JournalState(state); };
            events.OnZAbort = [this](qint32 reason) { return AbortJournalBlock(reason); };
            driver.SetEvents(std::move(events));
        });
}

// The holder's tables go in first and the driver is examined afterwards, so defaults are used only
// when neither side has anything usable. A table of size 1 holds just the placeholder entry and
// counts as empty. For example, with no holder rates and driver rates that are all zero from index
// 1, DefaultVatRates is installed; a single nonzero rate is enough to keep the driver's table.
void T_FiscalDeviceDM::PrepareDriver()
{
    if (!PosDriver)
        return;
    T_PointOfSalesDM &driver = *PosDriver;
    if (VatRates.size() > 1)
        driver.SetVatRates(VatRates);
    if (SaleTypes.size() > 1)
        driver.SetSaleTypes(SaleTypes);
    const TArrVatData &rates = driver.GetVatRates();
    const bool anyRate = rates.size() > 1
                         && std::any_of(rates.cbegin() + 1, rates.cend(), [](double rate) { return rate != 0.0; });
    if (!anyRate)
        driver.SetVatRates(DefaultVatRates());
    if (Departments.size() > 1)
        driver.SetDepartments(Departments);
    const TArrDepData &departments = driver.GetDepartments();
    // Departments count as set up once one of them, from index 1, has a nonzero VatIndex; names
    // alone do not prevent the defaults.
    const bool anyCategory = departments.size() > 1
                             && std::any_of(departments.cbegin() + 1, departments.cend(),
                                            [](const TDepData &department) { return department.VatIndex != 0; });
    if (!anyCategory)
        driver.SetDepartments(DefaultDepartments());
}

bool T_FiscalDeviceDM::OpenDriver()
{
    if (!PosDriver)
        return false;
    const bool opened =
        PosDriver->Connect(Params, Params2, DisplayParams, EftParams, AdvDisplayParams, CashTerminalParams, Eft2Params);
    // A holder without stored parameters takes over those the driver connected with, so a later
    // StoreSettingsRow saves them instead of an empty value.
    if (opened && Params.isEmpty())
        Params = PosDriver->Settings().Params;
    // The text is copied into the holder because the driver, and its status with it, may be
    // destroyed after a failed opening.
    if (!opened)
        LastError = PosDriver->Status().LastError.Text;
    return opened;
}

// Disconnect has to come before reset, while the driver object still exists. The base's closing
// step runs even when there was no driver.
void T_FiscalDeviceDM::CloseDriver()
{
    if (PosDriver) {
        PosDriver->Disconnect();
        PosDriver.reset();
    }
    T_TerminalDeviceDM::CloseDriver();
}

void T_FiscalDeviceDM::AfterDeactivate()
{
}

bool T_FiscalDeviceDM::TestDriver()
{
    return PosDriver && PosDriver->Start();
}

bool T_FiscalDeviceDM::RunDriver()
{
    return PosDriver && PosDriver->CheckConnection();
}

int T_FiscalDeviceDM::GetStatus() const
{
    // A fiscal holder has no terminal driver: the base gives the holder's own code.
    int code = T_TerminalDeviceDM::GetStatus();
    // Only the base codes 0 and 1 are refined by the driver's state; another base code is returned
    // unchanged. Base code 1 with a driver in PortError becomes 2, whereas base code 5 stays 5.
    if ((code == 0 || code == 1) && PosDriver) {
        switch (PosDriver->Status().State) {
        case PosDriverState::PortError:
            code = 2;
            break;
        case PosDriverState::DriverError:
            code = 7;
            break;
        case PosDriverState::NotCommunicating:
            code = 8;
            break;
        default:
            break;
        }
    }
    return code;
}

TDeviceListRow T_FiscalDeviceDM::StatusListRow() const
{
    TDeviceListRow row = T_TerminalDeviceDM::StatusListRow();
    row.FiscalNumber = GetFiscalNumber();
    row.Version = GetFirmwareVersion();
    const QDateTime deviceTime = GetDeviceDateTime();
    // An invalid time, which is also what comes back without a driver, leaves the Date set by the
    // base row.
    if (deviceTime.isValid())
        row.Date = deviceTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return row;
}

// This and the next four accessors expose the same driver object through narrower types. The
// holder keeps ownership: the pointer is null without a driver and must not be kept past
// CloseDriver or a new CreateDriver.
TPosReceiptPrinter *T_FiscalDeviceDM::DriverPrinter() const
{
    return PosDriver.get();
}

TPosDisplayAndDrawer *T_FiscalDeviceDM::DriverDisplays() const
{
    return PosDriver.get();
}

TPosDeviceTables *T_FiscalDeviceDM::DriverTables() const
{
    return PosDriver.get();
}

TPosTableTransfers *T_FiscalDeviceDM::DriverTransfers() const
{
    return PosDriver.get();
}

const TPosDriverRecords *T_FiscalDeviceDM::DriverRecords() const
{
    return PosDriver.get();
}

QString T_FiscalDeviceDM::GetModelName() const
{
    return PosDriver ? PosDriver->Status().ModelName : QString();
}

QByteArray T_FiscalDeviceDM::GetDefaultParams() const
{
    return PosDriver ? PosDriver->Status().DefaultParams : QByteArray();
}

// CreateDriver wires the sale events whether or not a holder needs them, so these empty bodies let
// a derived holder override just the ones it handles.
void T_FiscalDeviceDM::LookupItem(const QString &)
{
}

void T_FiscalDeviceDM::LookupDepartment(qint32)
{
}

void T_FiscalDeviceDM::AddSaleLine(qint32, double, double, double)
{
}

void T_FiscalDeviceDM::Subtotal()
{
}

void T_FiscalDeviceDM::AddSubtotalAdjustment(double)
{
}

void T_FiscalDeviceDM::AddPayment()
{
}

// The journal handlers answer true without storing anything, so a holder that keeps no journal
// does not report a failure to the driver. A holder that does keep one overrides them and returns
// its real result.
bool T_FiscalDeviceDM::BeginJournalBlock(const QString &)
{
    return true;
}

bool T_FiscalDeviceDM::AddJournalLine(const QString &, const QString &)
{
    return true;
}

bool T_FiscalDeviceDM::EndJournalBlock(const QString &, qint32, const QString &, qint32, qint32)
{
    return true;
}

bool T_FiscalDeviceDM::AbortJournalBlock(qint32)
{
    return true;
}

bool T_FiscalDeviceDM::JournalSpare()
{
    return true;
}

bool T_FiscalDeviceDM::JournalState(qint32)
{
    return true;
}

void T_FiscalDeviceDM::CloseReceipt(const QString &, const QDateTime &, double, double)
{
}

void T_FiscalDeviceDM::CancelReceipt(const QString &, const QDateTime &)
{
}

void T_FiscalDeviceDM::ShowPosError()
{
    if (PosDriver)
        ShowTransientMessage(PosDriver->Status().LastError.Text, QString(), MessageIcon::Error);
}

void T_FiscalDeviceDM::ShowStatusMessage()
{
}

void T_FiscalDeviceDM::WriteTrace(qint32, const QString &, double, double)
{
}

// Answers even before the device has been activated: without a current driver, a temporary one is
// created for ModelCode, read and destroyed on return. It is neither wired nor connected, and a
// model for which the factory gives none leaves the default values.
TFD_Info T_FiscalDeviceDM::GetInfo()
{
    TFD_Info info;
    const auto fill = [&info](const T_PointOfSalesDM &driver) {
        info.ModelName = driver.Status().ModelName;
        info.Mode = driver.Settings().Mode;
        info.ParamFormKind = driver.Status().ParamFormKind;
    };
    if (PosDriver) {
        fill(*PosDriver);
        return info;
    }
    try {
        // A driver of the model for the moment; PosDriver stays empty.
        if (const std::unique_ptr<T_PointOfSalesDM> probe = FiscalDriverFactory().Create(ModelCode))
            fill(*probe);
    } catch (const std::exception &) {
        // Filling may have stopped halfway, so the record is reset rather than returned with a mix
        // of real and default values.
        info = TFD_Info();
    }
    return info;
}

// The decoded rates land in VatRates and reach the driver at the next PrepareDriver; decoding
// alone does not change a running driver.
bool T_FiscalDeviceDM::DecodeVatRates(const QByteArray &blob)
{
    return DecodeVatRatesBlob(blob, VatRates);
}

QByteArray T_FiscalDeviceDM::EncodeVatRates() const
{
    return EncodeVatRatesBlob(VatRates);
}

bool T_FiscalDeviceDM::DecodeDepartments(const QByteArray &blob)
{
    return DecodeDepartmentsBlob(blob, Departments);
}

QByteArray T_FiscalDeviceDM::EncodeDepartments() const
{
    return EncodeDepartmentsBlob(Departments);
}

bool T_FiscalDeviceDM::DecodeSaleTypes(const QByteArray &blob)
{
    return DecodeSaleTypesBlob(blob, SaleTypes);
}

// StoreSettingsRow does not include the sale types by itself; a caller that wants them saved
// passes this blob among its additional columns.
QByteArray T_FiscalDeviceDM::EncodeSaleTypes() const
{
    return EncodeSaleTypesBlob(SaleTypes);
}

QDateTime T_FiscalDeviceDM::GetDeviceDateTime() const
{
    return PosDriver ? PosDriver->GetDeviceDateTime() : QDateTime();
}

QDateTime T_FiscalDeviceDM::GetOpenedAt() const
{
    return PosDriver ? PosDriver->Status().OpenedAt : QDateTime();
}

QString T_FiscalDeviceDM::GetFirmwareVersion() const
{
    return PosDriver ? PosDriver->Status().FirmwareVersion : QString();
}

QString T_FiscalDeviceDM::GetSoftwareVersion() const
{
    return PosDriver ? PosDriver->Status().SoftwareVersion : QString();
}

QString T_FiscalDeviceDM::GetFiscalNumber() const
{
    return PosDriver ? PosDriver->Status().FiscalNumber : QString();
}

quint8 T_FiscalDeviceDM::GetReceiptOpen() const
{
    return PosDriver ? PosDriver->Status().ReceiptOpen : 0;
}

quint8 T_FiscalDeviceDM::GetDriverMode() const
{
    return PosDriver ? PosDriver->Settings().Mode : 0;
}

// The returned display belongs to the driver, so the pointer is good only as long as that driver
// exists.
T_CustomerDisplayDM *T_FiscalDeviceDM::GetOnScreenDisplay() const
{
    return PosDriver ? PosDriver->GetDisplay(1) : nullptr;
}

// An index outside the driver's counters gives 0 instead of reading past the end: with four
// counters, -1 and 4 both give 0. A result of 0 therefore does not prove that the counter exists.
qint32 T_FiscalDeviceDM::GetCommCounter(int index) const
{
    if (!PosDriver || index < 0 || index >= int(PosDriver->Status().CommCounters.size()))
        return 0;
    return PosDriver->Status().CommCounters[size_t(index)];
}

quint8 T_FiscalDeviceDM::GetEJournalRestart() const
{
    return PosDriver ? PosDriver->Status().EJournalRestart : 0;
}

// The driver is asked only while the device is communicating; 0 otherwise means that no number is
// available.
qint32 T_FiscalDeviceDM::GetNextZNumber() const
{
    return PosDriver && Communicating ? PosDriver->GetNextZNumber() : 0;
}

// In this and the following commands the driver test comes first, so without a driver the answer
// is false and nothing is called. False can thus mean either no driver or a command that failed.
bool T_FiscalDeviceDM::AdvancePaper(qint32 lines)
{
    return PosDriver && PosDriver->AdvancePaper(lines);
}

bool T_FiscalDeviceDM::ShowOnCustomerDisplays(const QString &text1, const QString &text2, int flag)
{
    return PosDriver && PosDriver->ShowOnCustomerDisplays(text1, text2, flag);
}

bool T_FiscalDeviceDM::RunXReport()
{
    return PosDriver && PosDriver->RunXReport();
}

bool T_FiscalDeviceDM::RunZReport()
{
    return PosDriver && PosDriver->RunZReport();
}

bool T_FiscalDeviceDM::CheckEftTerminal()
{
    return PosDriver && PosDriver->CheckEftTerminal();
}

// Updates the one row whose key equals RowId. The caller's additional columns are appended to the
// common ones and handled the same way, so their names must be valid both as columns and as
// parameter names.
bool T_FiscalDeviceDM::StoreSettingsRow(const TSettingsColumns &columns,
                                        const std::vector<std::pair<QString, QVariant>> &more) const
{
    std::vector<std::pair<QString, QVariant>> values{
        {columns.Model, ModelCode},
        {columns.Params, Params},
        {columns.VatRates, EncodeVatRates()},
        {columns.Departments, EncodeDepartments()},
        {columns.Description, Description},
        {columns.PCName, PCName},
        {columns.Enabled, Disabled ? QStringLiteral("F") : QStringLiteral("T")},
    };
    values.insert(values.end(), more.begin(), more.end());
    try {
        // Each column name doubles as its parameter name: columns A and B give "A = :A, B = :B".
        // The loop that sets the parameters relies on this pairing.
        QString assignments;
        for (const auto &[column, value] : values) {
            // Texts are checked before the transaction is created, so a rejected one ends the save
            // without touching the database. Blobs and numbers skip the check.
            if (value.typeId() == QMetaType::QString)
                CheckStorableText(value.toString(), column);
            if (!assignments.isEmpty())
                assignments += QStringLiteral(", ");
            assignments += column + QStringLiteral(" = :") + column;
        }
        // Column names are this program's own; only the values are parameters.
        fb::Transaction transaction(&DataMod->IBase);
        fb::TransactionGuard guard(transaction);
        fb::Query update(&transaction, QStringLiteral("UPDATE ") + columns.Table + QStringLiteral(" SET ") + assignments
                                           + QStringLiteral(" WHERE ") + columns.Key + QStringLiteral(" = :")
                                           + columns.Key);
        for (const auto &[column, value] : values)
            update.setParam(column, value);
        update.setParam(columns.Key, RowId);
        update.execute();
        // Reached only if every parameter was set and the update ran without an exception, so the
        // columns are stored together or not at all.
        guard.commit();
        return true;
    } catch (const std::exception &) {
        // The reason is not kept; the caller learns only that the save failed and has to tell the
        // user itself.
        return false;
    }
}
