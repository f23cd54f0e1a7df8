/*
 * Attaches the till's peripherals to the driver and serves the calls that use them: weighing, card
 * payment, the receipt monitor and the sale-line screen. Most Attach methods take a model from a
 * descriptor byte or a settings field, find it in a model table, let the factory registered in
 * PeripheralRegistry build the module, and connect it if asked. The modules stay in members of the
 * driver, so later calls depend on what was attached before and must cope with an empty place.
 * Card payments use no attached module: they read the EFT settings and go through the registry's
 * dialog and lookup functions.
 */
#include "T_PointOfSalesDM.h"

#include "devices/peripherals/PeripheralRegistry.h"
#include "devices/peripherals/SaleLineDisplay.h"
#include "devices/peripherals/T_CashDrawerDM.h"
#include "devices/peripherals/T_CashScaleDM.h"
#include "devices/peripherals/T_CashTerminalDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/peripherals/T_KeyboardDM.h"
#include "devices/peripherals/T_ModemDM.h"
#include "devices/peripherals/T_MonitorDM.h"
#include "devices/peripherals/T_ScanerDM.h"

#include <core/numbers/TextHelpers.h>

#include <QSet>
#include <QWidget>
#include <QtDebug>

#include <exception>
#include <utility>

namespace {

// The model tables of the attachment: model code -> driver class.
struct TModelName
{
    int model;
    const char *className;
};

constexpr TModelName customerDisplayModels[] = {
    {1, "TMustek2100DM"},         {2, "TPartner7220DM"},     {3, "TPosiflex303DM"},
    {4, "TProlineSDL216DM"},      {5, "TIBMSureOneDisplayDM"}, {6, "TIBMVFDDisplayDM"},
    {7, "TCD5220DisplayDM"},      {8, "TWebPrimeDisplayDM"}, {9, "TDSP800DisplayDM"},
    {10, "TDSP800FDisplayDM"},    {11, "TEpsonPosD101DisplayDM"}, {12, "TUTCSDisplayDM"},
    {13, "TUTCPDisplayDM"},       {14, "TAEDEXDisplayDM"},   {15, "TADM788DisplayDM"},
    {17, "TQT6060DisplayDM"},     {18, "TEpson437DM"},       {19, "TProlineVFDDM"},
    {20, "TPosiflexPD6207DM"},    {21, "TSDL216DisplayDM"},  {22, "TEpsonLD220DM"},
};
constexpr TModelName screenDisplayModels[] = {{1, "TOrvantaCDisplayDM"}, {2, "TOrvantaCDisplay2DM"}};
constexpr TModelName scaleModels[] = {
    {1, "TDigi788DM"},      {2, "TMettlerToledoDM"}, {3, "TFX130CScaleDM"},  {4, "TBizerbaCS300ScaleDM"},
    {5, "TDigiDS700EDM"},   {6, "TDigiDS980ScaleDM"}, {7, "TEpelsaScaleDM"}, {8, "TG310ScaleDM"},
    {9, "TDigiDS782DM"},    {10, "TDigiDS984DM"},    {11, "TAclasPS1ScaleDM"},
};
// Codes missing from a table, here 1, 5 and 7, count as unknown: CreateModule returns nothing for
// them and leaves no trace.
constexpr TModelName keyboardModels[] = {
    {2, "TTecSt5500DM"}, {3, "TPrehMC84DM"}, {4, "TProlineSKB93DM"}, {6, "TPosiflex2100DM"}, {8, "TKeyboardWebPrS"},
};
constexpr TModelName scannerModels[] = {{1, "TGenericScanerDM"}, {2, "TDatalogicScannerDM"}};
constexpr TModelName drawerModels[] = {
    {1, "TGenericDrawerDM"}, {2, "TIBM4840DrawerDM"}, {3, "TDigiWebPrimeDrawerDM"}, {4, "TICSEuro410DrawerDM"},
};
constexpr TModelName modemModels[] = {{1, "TNetModTerminalDM"}, {2, "TFritzTerminalDM"}};
constexpr TModelName monitorModels[] = {{1, "TCleverEyeDataModule"}};
constexpr TModelName cashMachineModels[] = {{1, "TCashMaticDataModule"}};
constexpr TModelName advertiserModels[] = {{1, "TAdvertiserForm"}};

// The customer display of model 16 is the one of model 7.
constexpr int sameDisplayAsModel7 = 16;

// N is deduced from the array, so one search serves tables of different lengths; nullptr tells an
// unknown model.
template <std::size_t N>
const char *ClassOfModel(const TModelName (&table)[N], int model)
{
    for (const TModelName &entry : table) {
        if (entry.model == model)
            return entry.className;
    }
    return nullptr;
}

// The model byte of a peripheral descriptor (its sixth byte).
int DescriptorModel(const QByteArray &descriptor)
{
    // The caller must have checked that the descriptor has more than five bytes. The cast keeps
    // codes from 128 up positive where char is signed.
    return quint8(descriptor.at(5));
}

// A settings-text field read as a decimal number; 0 when it is none.
int NumericField(const QString &settings, int field)
{
    // A text such as "abc" gives 0, a code that no model table contains, so it ends up as an
    // unknown model.
    return ExtractRSField(settings, field).trimmed().toInt();
}

// Traces (and warns once per model) that a configured peripheral has no driver here.
void TraceMissing(T_PointOfSalesDM &driver, const QString &what, int model, const char *className)
{
    const QString text = what + QStringLiteral(" model ") + QString::number(model) + QStringLiteral(" (")
        + QLatin1StringView(className)
        + QStringLiteral(") is not attached: its driver is not available in this version");
    // TraceLine drops this line when DebugMode is 0; the warning below does not depend on that
    // setting.
    driver.TraceLine(QStringLiteral("Peripherals"), text, 0);
    // One set for the whole process, shared by all drivers. The key is the full text, so the same
    // model number of another kind of peripheral still gets its own warning.
    static QSet<QString> warned;
    if (!warned.contains(text)) {
        warned.insert(text);
        qWarning().noquote() << text;
    }
}

// The module of a model from the registry: nothing for a model the table does
// not know, nothing and a trace for one whose driver is not registered.
template <typename Factory, std::size_t N>
auto CreateModule(T_PointOfSalesDM &driver, const std::map<int, Factory> &factories,
                  const TModelName (&table)[N], int model, const QString &what)
    -> decltype(std::declval<Factory>()(driver))
{
    const char *className = ClassOfModel(table, model);
    // nullptr converts to the return type, which is whatever the factory yields; that lets one
    // template serve every kind of module.
    if (!className)
        return nullptr;
    const auto found = factories.find(model);
    // An entry with an empty factory is treated like a missing one, so it is never called.
    if (found == factories.end() || !found->second) {
        TraceMissing(driver, what, model, className);
        return nullptr;
    }
    return found->second(driver);
}

} // namespace

// Fills one display place. The place decides how text is read: 1 ignores it when choosing the
// driver, 2 and 3 take the model from its sixth byte, 4 from its first character. Place 0 passes
// the range check but matches no branch, so it is only emptied.
void T_PointOfSalesDM::AttachDisplay(int place, bool connect, const QByteArray &text)
{
    if (place < 0 || place >= int(Displays.size()))
        return;
    // The old display goes first, so the place stays empty when no new one can be built.
    Displays[place].reset();
    const TPeripheralRegistry &registry = PeripheralRegistry();
    std::unique_ptr<T_CustomerDisplayDM> display;
    if (place == 1) {
        if (registry.OnScreenDisplay)
            display = registry.OnScreenDisplay(*this);
        else
            TraceMissing(*this, QStringLiteral("On-screen display"), 0, "TOnScreenDisplayDM");
    } else if ((place == 2 || place == 3) && text.size() > 5) {
        int model = DescriptorModel(text);
        // Model 16 has no row in customerDisplayModels and would be dropped as unknown without
        // this mapping.
        if (model == sameDisplayAsModel7)
            model = 7;
        display = CreateModule(*this, registry.CustomerDisplays, customerDisplayModels, model,
                               QStringLiteral("Customer display"));
    } else if (place == 4 && !text.isEmpty()) {
        // The character is compared, not its byte value: "1" and "2" select a model, anything else
        // becomes 0 and finds no class.
        const int model = text.at(0) == '1' ? 1 : text.at(0) == '2' ? 2 : 0;
        display = CreateModule(*this, registry.ScreenDisplays, screenDisplayModels, model,
                               QStringLiteral("Screen display"));
    }
    if (!display)
        return;
    // The idle text and the timer intervals are set before Connect, so the display has them when
    // it starts.
    display->SetIdleMessage(Settings().DisplayIdleText);
    display->Timer1.setInterval(Settings().DisplayTimer1);
    display->Timer2.setInterval(Settings().DisplayTimer2);
    // Stored before Connect, so the driver already holds the display in its place while the
    // connection is made.
    Displays[place] = std::move(display);
    if (connect)
        Displays[place]->Connect(this, text);
}

// Replaces the scale. The old one is disconnected and destroyed before the length check, so a
// descriptor of five bytes or fewer serves to detach it.
void T_PointOfSalesDM::AttachScale(bool connect, const QByteArray &descriptor)
{
    if (Scale)
        Scale->Disconnect();
    Scale.reset();
    if (descriptor.size() <= 5)
        return;
    Scale = CreateModule(*this, PeripheralRegistry().Scales, scaleModels, DescriptorModel(descriptor),
                         QStringLiteral("Cash scale"));
    if (Scale && connect)
        Scale->Connect(this, descriptor);
}

void T_PointOfSalesDM::AttachKeyboard(bool connect, const QByteArray &descriptor)
{
    Keyboard.reset();
    if (descriptor.size() <= 5)
        return;
    // A keyboard driver that throws while being created costs only the keyboard: the error is
    // traced and the driver goes on without one. Connect below is outside this protection.
    try {
        Keyboard = CreateModule(*this, PeripheralRegistry().Keyboards, keyboardModels, DescriptorModel(descriptor),
                                QStringLiteral("POS keyboard"));
    } catch (const std::exception &error) {
        TraceLine(QStringLiteral("Peripherals"),
                  QStringLiteral("POS keyboard could not be created: ") + QString::fromLocal8Bit(error.what()), 0);
        Keyboard.reset();
    }
    if (Keyboard && connect)
        Keyboard->Connect(this, descriptor);
}

// Replaces the scanner, and for model 2 the scale as well. A later AttachScale therefore puts its
// own scale in place of the scanner's, so the order of the two calls matters.
void T_PointOfSalesDM::AttachScanner(bool connect, const QByteArray &descriptor)
{
    Scanner.reset();
    // At least eight bytes are needed here, although the model is still the sixth.
    if (descriptor.size() <= 7)
        return;
    const int model = DescriptorModel(descriptor);
    const TPeripheralRegistry &registry = PeripheralRegistry();
    Scanner = CreateModule(*this, registry.Scanners, scannerModels, model, QStringLiteral("Barcode scanner"));
    if (Scanner && model == 2) {
        // The Datalogic scanner weighs too: its scale half takes the scale place.
        if (Scale)
            Scale->Disconnect();
        Scale.reset();
        // The scale half is built on the scanner just created, so the scanner has to exist first.
        // If no such scale is registered, the scale place stays empty.
        if (registry.DatalogicScale)
            Scale = registry.DatalogicScale(*this, *Scanner);
        else
            TraceMissing(*this, QStringLiteral("Scanner scale"), model, "TDatalogicCashScaleDM");
    }
    if (Scanner && connect)
        Scanner->Connect(this, descriptor);
}

// Unlike the scale, a drawer is not detached by a short descriptor or by model 0: both return
// early and leave the present one attached.
void T_PointOfSalesDM::AttachDrawer(bool connect, const QByteArray &descriptor)
{
    if (descriptor.size() <= 5 || DescriptorModel(descriptor) == 0)
        return;
    // Emptied before the new module is built; with the assignment alone the old drawer would still
    // exist while its successor is constructed.
    Drawer.reset();
    Drawer = CreateModule(*this, PeripheralRegistry().Drawers, drawerModels, DescriptorModel(descriptor),
                          QStringLiteral("Cash drawer"));
    if (Drawer && connect)
        Drawer->Connect(this, descriptor);
}

void T_PointOfSalesDM::AttachModem(bool connect, const QByteArray &descriptor)
{
    if (descriptor.size() <= 5 || DescriptorModel(descriptor) == 0)
        return;
    Modem.reset();
    Modem = CreateModule(*this, PeripheralRegistry().Modems, modemModels, DescriptorModel(descriptor),
                         QStringLiteral("Caller-id modem"));
    // The modem is tested only after Connect has succeeded, and the test alone decides whether
    // caller id counts as active.
    if (Modem && connect && Modem->Connect(this, descriptor))
        CallerIdActive = Modem->Test() ? 1 : 0;
}

void T_PointOfSalesDM::AttachMonitor(bool connect, const QByteArray &descriptor)
{
    if (descriptor.size() <= 5 || DescriptorModel(descriptor) == 0)
        return;
    Monitor.reset();
    Monitor = CreateModule(*this, PeripheralRegistry().Monitors, monitorModels, DescriptorModel(descriptor),
                           QStringLiteral("Receipt monitor"));
    if (Monitor && connect)
        Monitor->Connect(this, descriptor);
}

// The machine's settings are a text with separate fields, not a byte descriptor: the model is the
// number in field 3. A text of five characters or fewer leaves the present machine attached.
void T_PointOfSalesDM::AttachCashMachine(bool connect, const QString &settings)
{
    if (settings.size() <= 5)
        return;
    CashMachine.reset();
    CashMachine = CreateModule(*this, PeripheralRegistry().CashMachines, cashMachineModels,
                               NumericField(settings, 3), QStringLiteral("Cash-payment machine"));
    if (CashMachine && connect)
        CashMachine->Connect(this, settings);
}

void T_PointOfSalesDM::ShowAdvertiser(bool connect, const QString &settings)
{
    Q_UNUSED(connect);
    if (settings.size() <= 9)
        return;
    if (Advertiser)
        Advertiser->hide();
    // The old window is gone before the type is known, so an unknown type in field 34 leaves no
    // advertising screen.
    Advertiser.reset();
    const int type = NumericField(settings, 34);
    const char *className = ClassOfModel(advertiserModels, type);
    if (!className)
        return;
    const auto &factories = PeripheralRegistry().Advertisers;
    const auto found = factories.find(type);
    if (found == factories.end() || !found->second) {
        TraceMissing(*this, QStringLiteral("Advertising screen"), type, className);
        return;
    }
    Advertiser = found->second(settings);
    if (!Advertiser)
        return;
    // Changing a window flag hides a widget in Qt, so show has to come after it.
    Advertiser->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Advertiser->show();
}

void T_PointOfSalesDM::AttachEftTerminal1(bool connect, const QString &settings)
{
    Q_UNUSED(connect);
    // No device is contacted here. Only a field 3 of exactly "0" switches the terminal off;
    // another value, or an empty field, leaves it available.
    Eft1Available = ExtractRSField(settings, 3) == u'0' ? 0 : 1;
}

void T_PointOfSalesDM::AttachEftTerminal2(bool connect, const QString &settings)
{
    Q_UNUSED(connect);
    Eft2Available = ExtractRSField(settings, 3) == u'0' ? 0 : 1;
}

// Weighs the item now in ItemRec, passing its price and description to the scale. The item's
// weight changes only after a successful reading, while the error text takes the scale's message
// in either case. Without a scale both stay as they were.
bool T_PointOfSalesDM::ReadScaleWeight()
{
    if (!Scale)
        return false;
    double weight = 0.0;
    QString message;
    const bool read = ReadWeight(weight, message, ItemRec.Price, ItemRec.Description);
    if (read)
        ItemRec.Weight = weight;
    LastError.Text = message;
    return read;
}

bool T_PointOfSalesDM::ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText)
{
    // Without a scale the call ends at the first operand and leaves weight and message untouched.
    return Scale && Scale->ReadWeight(weight, message, unitPrice, itemText);
}

// Describes the terminal from EftParams alone; the settings of the second terminal play no part.
bool T_PointOfSalesDM::GetEftDevInfo(TEFTDevInfo &info)
{
    info = TEFTDevInfo();
    info.TerminalId = ExtractRSField(Settings().EftParams, 4);
    if (ExtractRSField(Settings().EftParams, 3) == u'1')
        info.DeviceType = QStringLiteral("5");
    return true;
}

bool T_PointOfSalesDM::EftPayment(qint32 terminal, const TEFTInput &input, TEFTReplyRec &reply)
{
    return runEftTransaction(terminal, 1, input, reply);
}

bool T_PointOfSalesDM::EftType9Transaction(qint32 terminal, const TEFTInput &input, TEFTReplyRec &reply)
{
    return runEftTransaction(terminal, 2, input, reply);
}

// Collects the connection data of a terminal from its settings text. Number 2 selects Eft2Params
// and every other number EftParams; a port or timeout that is no number becomes 0.
TEftTransaction T_PointOfSalesDM::eftTerminal(qint32 terminal) const
{
    const QString &settings = terminal == 2 ? Settings().Eft2Params : Settings().EftParams;
    TEftTransaction transaction;
    transaction.Host = ExtractRSField(settings, 1);
    transaction.Port = ExtractRSField(settings, 2).trimmed().toInt();
    transaction.TerminalType = ExtractRSField(settings, 3);
    transaction.TimeoutSeconds = ExtractRSField(settings, 5).trimmed().toInt();
    return transaction;
}

// Runs one card transaction through the registered dialog; EftPayment and EftType9Transaction
// differ only in the mode they pass. There are three outcomes: no dialog sets LastError, a refusal
// clears LastError and fills NoReply and Answer, and an approval fills the other reply fields and
// leaves LastError alone.
bool T_PointOfSalesDM::runEftTransaction(qint32 terminal, qint32 mode, const TEFTInput &input, TEFTReplyRec &reply)
{
    // Cleared first, so no field of an earlier transaction survives in a failed one.
    reply = TEFTReplyRec();
    const auto &dialog = PeripheralRegistry().EftDialog;
    if (!dialog) {
        LastError.Failed = 1;
        LastError.Code = -1;
        LastError.Text = tr("Η πληρωμή με κάρτα δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
        return false;
    }
    TEftTransaction transaction = eftTerminal(terminal);
    transaction.ProviderText1 = input.ProviderText1;
    transaction.ProviderText2 = input.ProviderText2;
    transaction.ProviderText3 = input.ProviderText3;
    transaction.Amount = input.Amount;
    transaction.Mode = mode;
    const TEftOutcome outcome = dialog(transaction);
    if (!outcome.Approved) {
        // The terminal's answer is no fault of the device: the till tells it in its
        // own words, and no earlier error of the device is shown in its place.
        LastError = TPointOfSalesError();
        reply.NoReply = outcome.NoReply;
        reply.Answer = outcome.Answer;
        return false;
    }
    // Characters 12 to 16 of the number: "1234567890123456" gives "23456". A number of eleven
    // characters or fewer gives an empty text.
    reply.CardDigits = outcome.CardNumber.mid(11, 5);
    // The three parts are joined with slashes first and the whole is cut to 100 characters, so an
    // overlong text loses its end, the retrieval reference first.
    reply.TransactionText =
        QString(outcome.Timestamp + u'/' + outcome.ReceiptNumber + u'/' + outcome.RetrievalReference).left(100);
    reply.TerminalIdSlash = QString(outcome.TerminalId + u'/').left(50);
    reply.Signature = outcome.Signature.left(150);
    reply.TerminalId = outcome.TerminalId.left(15);
    reply.TransactionId = outcome.TransactionId.left(150);
    return true;
}

TEftLookup T_PointOfSalesDM::EftTransactionTaken(qint32 terminal, const QString &reference, double amount)
{
    const auto &lookup = PeripheralRegistry().EftLookup;
    // Without a lookup function or a reference there is nothing to ask with, so the answer is
    // Unknown at once.
    if (!lookup || reference.isEmpty())
        return TEftLookup::Unknown;
    return lookup(eftTerminal(terminal), reference, amount);
}

bool T_PointOfSalesDM::IsEftAvailable(qint32 terminal) const
{
    if (terminal == 1)
        return Eft1Available != 0;
    if (terminal == 2)
        return Eft2Available != 0;
    // Numbers other than 1 and 2 are never available, even though eftTerminal would read the first
    // terminal's settings for them.
    return false;
}

void T_PointOfSalesDM::SendToMonitor(qint32 eventCode, const TFiscCmdRec &line, const TFiscSaleRec &sale,
                                     const TFiscPayRec &payment)
{
    // The record is flattened from line, sale and payment only when a monitor is attached.
    if (!Monitor)
        return;
    TMonitorRec record;
    record.EventCode = eventCode;
    record.Description = line.Description;
    record.ExtraText = line.ExtraText;
    record.AdjustmentText = line.AdjustmentText;
    record.Quantity = line.Quantity;
    record.Price = line.Price;
    record.Value = line.Value;
    record.VatCode = line.VatCode;
    record.Department = line.Department;
    record.DeviceDepartment = line.DeviceDepartment;
    record.DocumentKind = sale.DocumentKind;
    record.ReceiptNo = sale.ReceiptNo;
    record.Cashier = sale.Cashier;
    record.DateTime = sale.DateTime;
    record.UserId = sale.UserId;
    record.CustomerTaxNumber = sale.CustomerTaxNumber;
    record.ReceiptValue = sale.ReceiptValue;
    record.PaymentAmount = payment.Amount;
    record.PaymentName = payment.Name;
    Monitor->SendMonitorRec(record);
}

bool T_PointOfSalesDM::ShowLineOnScreenDisplay(qint32 line, qint32 kind, const QString &description,
                                               const QString &code, const QString &header, double total,
                                               double value, double price, double quantity)
{
    // Place 4 may be empty or hold a display without sale lines; the cast gives null in both cases
    // and the line is skipped. The result is true either way.
    if (auto *screen = dynamic_cast<TSaleLineDisplay *>(Displays[4].get()))
        screen->ShowSaleLine(line, kind, description, code, header, total, value, price, quantity);
    return true;
}
