/*
 * Answers the sales window's engine from the database, one layer above the plain window's own
 * layer. The constructor hooks DBRequest into the request chain, and EngineStarted then builds the
 * parts that need a running engine: the receipt store, the item finder, the platform check and the
 * request helper. DBRequest sends a request code to one of these, to the customer desk or to a
 * method here. Most of them share m_transaction, which holds the open receipt's work.
 * ShowStationInfo loads m_values, which later steps read, so it has to run before a receipt is
 * begun. The customer steps set m_customerPriceList, and FindItem prices by it.
 */
#include "TRetailDBForm.h"

#include "RetailDialogs.h"
#include "TRetailCustomerDesk.h"
#include "TRetailDBRequests.h"
#include "TRetailItemLookup.h"
#include "TRetailLineData.h"
#include "TRetailReceiptCopies.h"
#include <pos/services/RetailConnection.h>
#include <pos/services/TRetailReceiptStore.h>

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetailCashChecks.h>
#include <pos/services/RetailCustomers.h>
#include <pos/services/RetailDailyReport.h>
#include <pos/services/RetailItemServices.h>
#include <pos/services/RetailPlatformCheck.h>

#include <devices/fiscal/EftRecords.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/fiscal/TNonePosDM.h>
#include <documents/model/DocumentTransmission.h>
#include <items/labels/PrintVForm.h>

#include <core/data/AppInfo.h>
#include <core/data/displayformat.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <core/settings/RegionalSettings.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using R = RetailRequest;

// A lock another station's save holds is released within a second or two; one
// held longer is not waited for beyond this.
constexpr int DefaultLockWaitSeconds = 15;

} // namespace

// One set of hooks serves the whole program. It is returned by reference, so a hook assigned at
// start-up is seen by RequestPayment and AfterStored, which test a hook before calling it: an
// empty hook means that the service is not there.
TRetailServiceHooks &RetailServiceHooks()
{
    static TRetailServiceHooks hooks;
    return hooks;
}

TRetailDBForm::TRetailDBForm(QWidget *parent)
    : T_RetailForm(parent)
    , m_lines(new TRetailLineData(this))
{
    // Without the data module the transaction is made with no database, so the window can still be
    // constructed. EngineStarted uses DataMod with no such test, so the module has to exist by
    // then.
    m_transaction = std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr);
    SetLockWait(DefaultLockWaitSeconds);
    // What is kept is committed by an explicit call; work left open is meant to be dropped, so
    // that half a receipt does not stay behind.
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    // The request line, the handler's third argument, is not used: the text and the code are
    // enough for DBRequest. The handler holds this form, so the layer must not be called once the
    // form is gone.
    m_dbLayer.Handler = [this](const QString &text, RetailRequest code, const TRetailRequestLine *) {
        return DBRequest(text, code);
    };
    // A request DBRequest answers with 0 goes on to the window's own layer. TakeEftReference
    // relies on this: it takes a number, returns 0 and leaves the card terminal to the layer
    // below.
    m_dbLayer.SetLowerLayer(&FormLayer());
    m_desk = std::make_unique<TRetailCustomerDesk>(*this);
}

TRetailDBForm::~TRetailDBForm()
{
    // Timers stop before anything is taken down, so that no tick reaches a half-destroyed form.
    // The rollback's exception is swallowed because one leaving a destructor would end the
    // program.
    StopTimers();
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const std::exception &) {
        }
    }
}

void TRetailDBForm::EngineStarted()
{
    T_Retail &engine = Engine();
    // The store works on the window's own transaction, while the item finder and the platform
    // check below read on the program's main one. Their reading therefore does not depend on where
    // the open receipt's transaction stands.
    m_store = std::make_unique<TRetailReceiptStore>(*m_transaction, engine);
    m_finder = std::make_unique<TRetailItemFinder>(DataMod->IBTransaction);
    m_platform = std::make_unique<TRetailPlatformCheck>(DataMod->IBTransaction);
    m_store->PrintDocument = [this] { return PrintReceiptDocument(); };
    m_store->AfterStored = [this] { AfterStored(); };
    // The server stopped and came back: the program's connection is opened again,
    // so that the receipt waiting for it is stored at the next key.
    m_store->Reconnect = [] {
        // False tells the store that the connection is still down. Opening the database is not
        // enough, because the finder and the platform check need the main transaction active as
        // well.
        if (!DataMod || !ReopenConnection(DataMod->IBase))
            return false;
        // The program's main transaction is active on a connected database.
        try {
            if (!DataMod->IBTransaction.isActive())
                DataMod->IBTransaction.start();
        } catch (const std::exception &) {
            // A main transaction that does not start counts as a failed reconnection, even though
            // the database itself was opened.
            return false;
        }
        return true;
    };
    m_lines->SetEngine(&engine);
    m_requests = std::make_unique<TRetailDBRequests>(*m_transaction, engine);
    m_requests->QueueCommand = [this](const QString &text) { QueueCommand(text); };
    m_requests->ChooseSeller = [this](const QStringList &texts) { return ChooseRow(texts); };
}

bool TRetailDBForm::Answers(RetailHostCall call) const
{
    // Adds the item's stock to the calls the base window answers; what the base already answers
    // stays as it was.
    return call == RetailHostCall::GetItemStock || T_RetailForm::Answers(call);
}

bool TRetailDBForm::SaleLineChanged(qint32 &line)
{
    return m_lines->SaleLineChanged(line);
}

bool TRetailDBForm::PaymentLineChanged(qint32 &line)
{
    return m_lines->PaymentLineChanged(line);
}

bool TRetailDBForm::CheckCardLastUse(const QString &code, qint32 days)
{
    // The leading :: picks the free function. The bare name would find this member first, since a
    // member hides a free function of the same name. The same holds for the other calls written
    // this way below. Days are counted from the working date, not from the computer's clock.
    return ::CheckCardLastUse(*m_transaction, code, days, GetWorkingDate().date());
}

bool TRetailDBForm::GetItemAttributes(const QString &barcode, qint32 rule)
{
    // The helper exists only after EngineStarted; until then the answer is false.
    return m_requests && m_requests->GetItemAttributes(barcode, rule);
}

void TRetailDBForm::CallerId(const QString &number, qint32 line)
{
    m_desk->ShowCallerId(number, line);
}

qint32 TRetailDBForm::FindCard(QByteArray &card)
{
    return m_desk->FindCard(card);
}

void TRetailDBForm::DriverEvent(qint32 kind, TRequestData &data)
{
    // Kind 1 asks for the payment totals of the working date. For another kind the data is left as
    // it came.
    if (kind == 1)
        data = PaymentTotalsByKind(*m_transaction, GetWorkingDate().date());
}

void TRetailDBForm::closeEvent(QCloseEvent *event)
{
    T_RetailForm::closeEvent(event);
    // Nothing more is done when the base refused to close, when the window was never activated, or
    // when this part has already run for an earlier close event.
    if (!event->isAccepted() || !Activated() || m_closeReportDone)
        return;
    // Set before the report is started, so that a second close event arriving while it prints does
    // not print it again.
    m_closeReportDone = true;
    try {
        // The report is requested at the top layer rather than by calling PrintDailyReport, so the
        // layers above this one get their turn first. It is left out when a daily report is
        // already running.
        if (Engine().Session.DailyReportAtLogout() && !Engine().Session.DailyReportRunning())
            TopLayer().RetailCommand(QStringLiteral("9"), RetailRequest::DailyReports);
    } catch (const std::exception &error) {
        // The window closes all the same; the operator sees why there is no report.
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    SetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 0);
}

qint32 TRetailDBForm::GetCashState(qint32 kind)
{
    return ::GetCashState(*m_transaction, m_values.ShiftsEnabled, Engine().Receipt.StatusRecord().UserId, kind);
}

double TRetailDBForm::GetCashTotal()
{
    // The operator logged in counts, whatever the engine passes.
    return ::GetCashTotal(*m_transaction, Engine().Receipt.StatusRecord().UserId);
}

double TRetailDBForm::GetItemStock(qint32 itemId)
{
    return ::GetItemStock(*m_transaction, itemId, MainState().FiscalYearId);
}

qint32 TRetailDBForm::FindReceiptByBarcode(const QString &barcode)
{
    return ::FindReceiptByBarcode(*m_transaction, barcode, Engine().Receipt.Header().SaleCount);
}

bool TRetailDBForm::CashReportLines(TStrList &lines, qint32 kind)
{
    // The device keeps no currency sign of its own here: the amounts go without one.
    const QStringList moves =
        ::CashReportLines(*m_transaction, Engine().Receipt.StatusRecord().UserId, kind, Engine().Settings().CurrencyDecimals, QString());
    for (const QString &line : moves)
        lines.Add(line);
    return true;
}

int TRetailDBForm::ChooseRow(const QStringList &texts)
{
    // One row per text, in the same order, so a row's position in the chooser is also its position
    // in the list passed in.
    QList<QStringList> rows;
    for (const QString &text : texts)
        rows << QStringList{text};
    return ChooseFromList({tr("Αποδοχή")}, rows);
}

qint32 TRetailDBForm::SelectRecord(QByteArray &record)
{
    T_Retail &engine = Engine();
    TCustomerSearch search;
    ClearRecord(search);
    // The record arrives as raw bytes. The smaller of the two sizes is copied over a cleared
    // structure: a shorter record leaves the rest cleared, and a longer one is not read past the
    // structure's end.
    std::memcpy(static_cast<void *>(&search), record.constData(), std::min<std::size_t>(sizeof search, std::size_t(record.size())));
    TRetailCustomer customer;
    const int result = ::SelectRecord(*m_transaction, search.Text.text(), [this](TDataSet &rows) {
        return T_RetListForm::ChooseRow(&Engine(), this, windowTitle(), rows,
                                        {{QStringLiteral("ACC_CODE"), tr("Κωδικός"), 10},
                                         {QStringLiteral("ACC_NAME"), tr("Ονομα"), 25},
                                         {QStringLiteral("ACC_AFM"), tr("Α.Φ.Μ."), 10},
                                         {QStringLiteral("ACC_PHONE1"), tr("Τηλέφωνο 1"), 10},
                                         {QStringLiteral("ACC_PHONE2"), tr("Τηλέφωνο 2"), 10},
                                         {QStringLiteral("ACC_MOBILE"), tr("Κινητό"), 10},
                                         {QStringLiteral("ACC_ADDR1"), tr("Διευθυνση 1"), 20},
                                         {QStringLiteral("ACC_ADDR2"), tr("Διευθυνση 2"), 20},
                                         {QStringLiteral("ACC_AREA"), tr("Περιοχή"), 20},
                                         {QStringLiteral("ACC_ZIP"), tr("TK"), 20}},
                                        ChooserFontSize());
    }, customer);
    // Answer 2 puts the default customer back on the receipt, so no earlier choice stays on it. It
    // is still returned as 2, and the caller's record is left unchanged.
    if (result == 2)
        engine.Session.TakeCustomer(m_values.DefaultCustomerId);
    if (result != 1)
        return result;
    // From here the result is 1. The id and the name, cut to 39 characters, go back into the
    // caller's bytes; the record is not enlarged, so what lies beyond its size is dropped.
    search.Id = customer.Id;
    search.Name.setText(customer.Name.left(39));
    std::memcpy(record.data(), static_cast<const void *>(&search), std::min<std::size_t>(sizeof search, std::size_t(record.size())));
    engine.Session.NameCustomer(customer.Name);
    // FindItem looks up prices by this list from the next item on. A customer without a list gives
    // 0.
    m_customerPriceList = customer.PriceListId.toInt();
    engine.Session.SetCustomerTaxId(customer.TaxId.left(20));
    engine.Session.SetCustomerDiscount(customer.DiscountPercent);
    m_followUp.CustomerFound(customer.TaxId);
    return 1;
}

qint32 TRetailDBForm::SelectCourier(const QString &code)
{
    const std::optional<TPartyChoice> courier = ::SelectCourier(*m_transaction, code);
    // No courier found or chosen gives -1 and leaves the receipt's courier as it was. Otherwise
    // the code is cut to 5 characters and the name to 23 before the engine takes them.
    if (!courier)
        return -1;
    Engine().Session.TakeCourier(courier->Code.left(5), courier->Name.left(23));
    return 1;
}

qint32 TRetailDBForm::SelectSeller(const QString &code)
{
    const std::optional<TPartyChoice> seller =
        FindOrChooseSeller(*m_transaction, code, [this](const QStringList &texts) { return ChooseRow(texts); });
    // As with the courier, -1 leaves the present seller in place, so a cancelled choice changes
    // nothing.
    if (!seller)
        return -1;
    Engine().Session.SetReceiptSeller(seller->Code.left(5), seller->Name.left(23));
    return 1;
}

qint32 TRetailDBForm::TakeEftReference()
{
    // Taken and committed on a transaction of its own, so that a failed card
    // transaction keeps its number and the open receipt stays uncommitted.
    fb::Transaction own(&DataMod->IBase);
    own.start();
    // The number is also kept as text in m_eftReference, from which TakeCardReference reads it
    // back.
    m_eftReference = QString::number(NextEftReference(own));
    own.commit();
    // The card terminal itself is reached by the layer below.
    return 0;
}

qint32 TRetailDBForm::TakeCardReference()
{
    TakeEftReference();
    // Tells the next CardPayment request that its number is already taken. If this call took 57,
    // that CardPayment clears the mark, returns 0 and keeps 57; a CardPayment after it, with no
    // new TakeCardReference, takes a fresh number.
    m_eftReferenceTaken = true;
    return m_eftReference.toInt();
}

bool TRetailDBForm::CashAboveLimit(qint32 limit)
{
    return ::CashAboveLimit(*m_transaction, m_values.ShiftsEnabled, Engine().Receipt.StatusRecord().UserId, limit);
}

qint32 TRetailDBForm::DBRequest(const QString &text, RetailRequest code)
{
    // The answer's meaning belongs to the request: 1 is mostly done, 0 passes the request on or
    // reports nothing found, and -1 is a refusal or a cancelled choice. A new code needs its own
    // case here, or it falls to the default and goes to the layer below.
    switch (code) {
    case R::LoginData: return MarkOperatorLoggedIn();
    case R::LoginByUserCode: return LoginByUserCode(text);
    case R::RecoveryKept:
        // The receipt from the journal shows and prints under its series.
        m_store->ReadReceiptSeries();
        // The customer and his price list are restored before the line views are refilled, so that
        // the window shows the recovered receipt with its customer already in place.
        TakeRecoveredCustomer();
        m_lines->Refill();
        return 1;
    case R::RecoveredReceiptStored: return m_store->ReceiptExists();
    case R::StatusPanels: return ShowStationInfo();
    case R::StoreReceipt: return TellNumberRefusal(m_store->BeginReceiptSave());
    case R::SaveReceipt: return SaveReceipt();
    case R::ClearReceiptViews: return ClearReceiptViews();
    case R::DailyReports: return PrintDailyReport(text);
    // Both reports share one path; the flag is true for Z and false for X.
    case R::XReport:
    case R::ZReport:
        return StationDayReport(text, code == R::ZReport);
    case R::TakeCardReference: return TakeCardReference();
    case R::CardPayment:
        // Reads the mark and clears it in one step, so one number taken beforehand serves one card
        // payment and no more.
        if (std::exchange(m_eftReferenceTaken, false))
            return 0;
        return TakeEftReference();
    case R::CardType9Transaction: return TakeEftReference();
    case R::Deliver: return SelectCourier(text);
    case R::SearchItem: return m_requests->SearchItem(text);
    case R::EnterHook: return m_requests->EnterHook();
    case R::ItemSeller: return m_requests->SelectLineSeller(text);
    case R::CouponPrint:
        return m_requests->PrintReceiptCoupon(m_store->SeriesCode, m_values.CouponPrint, m_values.CouponGraphic);
    case R::RecallReceipt: return m_requests->RecallReceiptLines(text);
    case R::Seller: return SelectSeller(text);
    case R::UnknownItem:
    case R::PhoneCall:
    case R::HideCallerWindow:
    case R::CallHistory: return m_desk->Request(text, code);
    case R::Connect: return 1;
    case R::Disconnect: return -1;
    case R::NewLineOpened:
        m_lines->NewLineOpened();
        // The new row is where the operator types: the engine's input is a new line.
        if (!Engine().InsideCallback())
            Engine().SetInputMode(1);
        return 1;
    case R::LineCommitted: m_lines->LineCommitted(); return 1;
    case R::ReceiptRefreshed: m_lines->ReceiptRefreshed(); return 1;
    case R::MayCommitLine: return m_lines->MayCommitLine();
    case R::PaymentLeft: m_lines->PaymentLineOpened(); return 1;
    case R::PaymentsChanged: m_lines->PaymentsChanged(); return 1;
    case R::LeavingPayment: m_lines->PaymentsRefreshed(); return 1;
    case R::MayCommitPayment: return 1;
    case R::NextReceiptNo:
        // The device layer answers first; without a device the first ask takes the series'
        // number and holds it for the open receipt, later asks show the held number.
        return m_store->ReadSeriesNumber(1, 0);
    default: return 0;
    }
}

void TRetailDBForm::SetLockWait(int seconds)
{
    // Reads see the last committed version of a row without waiting for another station's
    // unfinished change; a write that meets a lock waits up to the timeout and then fails. The
    // wait is at least one second, so SetLockWait(0) gives lock_timeout=1.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait"),
                              QStringLiteral("lock_timeout=%1").arg(std::max(1, seconds))});
}

QString TRetailDBForm::StoreRefusal()
{
    // An empty text means no refusal, which is also the answer before EngineStarted has made the
    // store.
    return m_store ? m_store->StoreRefusal() : QString();
}

QString TRetailDBForm::PlatformRefusal(bool closing)
{
    return m_platform ? m_platform->Refusal(Engine().Receipt, closing) : QString();
}

qint32 TRetailDBForm::TellNumberRefusal(qint32 answer)
{
    // The store call that gave the answer has finished by the time this method is entered, so the
    // refusal read here is that call's. The answer itself is passed on unchanged; only the message
    // and the demo driver's number are added.
    if (!m_store->NumberRefusal().isEmpty()) {
        SpendDeviceNumber();
        ShowMessageKind(m_store->NumberRefusal(), QString(), MessageIcon::Warning);
    }
    return answer;
}

QString TRetailDBForm::TakenReceiptNumber()
{
    // Without a fiscal device there is no device counter that could run into a number already
    // used, so the text stays empty.
    if (!m_store || Engine().Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice)
        return {};
    auto *demo = qobject_cast<TNonePosDM *>(Driver());
    // This names the counter for the store's message. The demo driver has its own wording; a real
    // device has its model name added when it gives one.
    QString counter = demo ? tr("Ο μετρητής αποδείξεων του σταθμού χωρίς ταμειακή μηχανή (DEMO)")
                           : tr("Ο μετρητής αποδείξεων της ταμειακής μηχανής");
    if (!demo && Driver() && !Driver()->GetModelName().trimmed().isEmpty())
        counter += QStringLiteral(" «%1»").arg(Driver()->GetModelName().trimmed());
    QString taken;
    try {
        taken = m_store->TakenGivenNumber(counter);
    } catch (const std::exception &) {
        // Not known now: the store checks the number again when it stores the receipt.
    }
    // The refused number is spent at once; otherwise the demo driver would offer the same taken
    // number at the next try.
    if (!taken.isEmpty())
        SpendDeviceNumber();
    return taken;
}

void TRetailDBForm::SpendDeviceNumber()
{
    // Only the demo driver is told to move on. With another driver, or with none, the cast gives
    // null and nothing happens.
    if (auto *demo = qobject_cast<TNonePosDM *>(Driver()))
        demo->SpendReceiptNumber();
}

qint32 TRetailDBForm::PrintDailyReport(const QString &kind)
{
    TDailyReportStation station;
    // A reference into station: what is set on report below is what PrintDailyCashReport receives
    // inside station.
    TDailyReportSettings &report = station.Report;
    report.ExtraWidth = m_values.PrinterWidth;
    report.PrinterEnter = m_values.PrinterEnter;
    report.RecalcVat = m_values.CalcVat;
    report.PeriodReport = m_values.PeriodReport;
    report.CalcLogin = m_values.CalcLogin;
    if (report.CalcLogin)
        report.LastLogin = QDateTime::fromString(GetAppInfoValue(QStringLiteral("RETAIL_LASTLOGIN"), QString()),
                                                 QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    report.WorkingDate = GetWorkingDate();
    TFiscalYearRec year;
    GetFiscalYear(year, report.WorkingDate);
    // An id of 0 means that no fiscal year covers the working date; the start date then keeps its
    // default.
    if (year.FY_ID != 0)
        report.FiscalYearStart = year.FY_DATE1.date();
    report.PosNo = Engine().Settings().PosNo;
    report.UserId = Engine().Receipt.StatusRecord().UserId;
    report.ClerkNo = Engine().Receipt.StatusRecord().ClerkNo;
    report.CompanyName = GetCompanyName();
    report.ShopNo = GetShopNo();
    report.Now = QDateTime::currentDateTime();
    report.DecimalSeparator = RegionalDecimalSeparator();
    station.PrinterCommand = m_values.PrinterCommand;
    station.DailyPrintMode = m_values.DailyPrintMode;
    station.DailyReport = m_values.DailyReport != 0;
    station.DailyPrinterId = m_values.DailyPrinterId;
    return PrintDailyCashReport(*m_transaction, station, kind, this);
}

qint32 TRetailDBForm::ShowStationInfo()
{
    T_Retail &engine = Engine();
    // The set-up is read partly on the program's main transaction, so that one has to be active
    // before LoadStationSetup.
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    LoadStationSetup(*m_transaction, DataMod->IBTransaction, engine, m_values);
    // Has to be set before TellWhenNoCashDesk below, which looks for a desk by this number and
    // shows it in its message.
    m_store->SiteNumber = MainState().SiteNumber;
    m_store->StationName = GetPCName().toUpper();
    m_store->ReceiptSdId = 0;
    m_store->ReceiptPaId = 0;
    // Only the stored value T turns posting on; a setting that is missing reads as F and leaves it
    // off.
    m_store->PostAccounts = GetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("F")) == u"T";
    m_store->PostItems = GetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("F")) == u"T";
    m_store->ShiftsEnabled = m_values.ShiftsEnabled;
    engine.Session.SetDailyReportRunning(false);
    TellWhenNoCashDesk();
    return 1;
}

void TRetailDBForm::TellWhenNoCashDesk()
{
    // The receipts carry the station's number as their desk; without a desk of
    // that number the sales monitors and the desks' lists never show them.
    if (m_noCashDeskTold
        || fb::SelectValue(*m_transaction, QStringLiteral("SELECT COUNT(*) FROM CASH WHERE CA_POS = :POS"),
               { { QStringLiteral("POS"), m_store->SiteNumber } })
                .toInt()
            > 0)
        return;
    // The message comes once per window, and after it the count is no longer queried. While a desk
    // is found the mark stays false, so a desk removed later is still noticed at the next loading
    // of the set-up.
    m_noCashDeskTold = true;
    ShowTransientMessage(tr("Δεν υπάρχει ταμείο (Ταμεία) με αριθμό POS %1: οι αποδείξεις του σταθμού δεν "
                            "εμφανίζονται στις ημερήσιες πωλήσεις ταμείων.")
                             .arg(m_store->SiteNumber),
        QString(), MessageIcon::Warning);
}

bool TRetailDBForm::FillStatusPanels()
{
    // The station's set-up is loaded (request 56 reaches this layer first): without the
    // type of its receipts every receipt would be stored pending, with no series and no number.
    if (!HasReceiptTransactionType()) {
        RetailShowMessage(&Engine(),
                          tr("Δεν υπάρχει τύπος συναλλαγής για τις αποδείξεις του ταμείου (ο προτεινόμενος "
                             "τύπος των παραμέτρων λιανικής ή ο τύπος με κωδικό 1).\r\n"
                             "Ορίστε τον στο Βοηθητικά / Παράμετροι / Point Of Sales / Τύποι Συναλλαγής, "
                             "με τη σειρά παραστατικών των αποδείξεων."),
                          QString(), MessageIcon::Error);
        // The base window's panels are not filled in this case: false goes back to the caller in
        // place of the base's answer.
        return false;
    }
    return T_RetailForm::FillStatusPanels();
}

bool TRetailDBForm::HasReceiptTransactionType()
{
    // A default type that is not set or not found gives a code of 0 or less, and type 1 stands in
    // for it. The check passes only if the engine has loaded a type with that code.
    qint32 code = RetailLookup::TransactionCode(*m_transaction, m_values.DefaultTransactionId);
    if (code <= 0)
        code = 1;
    const std::vector<TRetailTransType> &types = Engine().Session.TransTypes();
    return std::any_of(types.cbegin(), types.cend(), [code](const TRetailTransType &type) { return type.Id == code; });
}

qint32 TRetailDBForm::LoginByUserCode(const QString &code)
{
    // A code longer than the column holds (a barcode scanned at a closed till)
    // names no operator; trailing blanks the database does not compare.
    QString key = code;
    // Blanks are cut before the length is measured: "12" followed by four blanks becomes "12" and
    // is looked up, while a scanned "5201234", seven characters long, returns 0 without a query.
    while (key.endsWith(u' '))
        key.chop(1);
    if (key.size() > 5)
        return 0;
    return TakeOperator(QStringLiteral("USER_CODE = :KEY"), key);
}

qint32 TRetailDBForm::LoginByUserId(qint32 userId)
{
    return TakeOperator(QStringLiteral("USER_ID = :KEY"), userId);
}

qint32 TRetailDBForm::TakeOperator(const QString &condition, const QVariant &key)
{
    // An inactive operator logs in nowhere, as at the back office: he is not
    // found. A supervisor logs in whether active or not.
    fb::Query query(m_transaction.get(), QStringLiteral("SELECT * FROM USERS WHERE ") + condition
                                             + QStringLiteral(" AND (USER_ACTIVE = 'T' OR UG_ID = 0)"));
    // The condition is fixed text from the two login methods; what the operator typed reaches the
    // query only as this parameter.
    query.setParam(QStringLiteral("KEY"), key);
    query.execute();
    if (!query.next())
        return 0;
    // A null field, or a column the table does not have, gives an empty value, which becomes 0 or
    // an empty text in the record below.
    auto value = [&query](const char *name) {
        const int index = query.columnIndex(QLatin1String(name));
        return index < 0 || query.isNull(index) ? QVariant() : query.value(index);
    };
    TStatusRec record;
    ClearRecord(record);
    record.UserId = value("USER_ID").toInt();
    // The texts are cut to what the record's fields are to hold, here 5 characters for the code
    // and 29 for the name below.
    record.ClerkCode.setText(value("USER_CODE").toString().left(5));
    record.ClerkName.setText(value("USER_NAME").toString().left(29));
    record.UserKey.setText(value("USER_KEY").toString().left(64));
    record.UserSalt.setText(value("USER_SALT").toString().left(16));
    record.UserLevel = value("UG_ID").toInt();
    record.ClerkNo = value("USER_NO").toInt();
    record.UserPanel = value("USER_PANEL").toInt();
    std::array<char, 135> login{};
    // The engine takes the login as the first 135 bytes of the status record. The record's layout
    // and this length belong together: a field moved or resized within those bytes changes what is
    // logged in.
    std::memcpy(login.data(), &record, login.size());
    Engine().Session.TakeLoginRecord(login);
    return 1;
}

qint32 TRetailDBForm::MarkOperatorLoggedIn()
{
    if (GetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 0) == 0) {
        SetAppInfoValue(QStringLiteral("RETAIL_LASTLOGIN"),
                        GetWorkingDate().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        SetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 1);
    }
    Engine().Session.SetDailyReportRunning(false);
    return 1;
}

qint32 TRetailDBForm::ClearReceiptViews()
{
    T_Retail &engine = Engine();
    // A fresh key for the new receipt. RequestPayment sends it, so payment requests made for one
    // receipt carry the same key and the next receipt's carry another.
    m_providerKey = NewGuidKey();
    m_lines->Clear();
    engine.Session.ClearCustomerDetails();
    engine.Session.TakeCustomer(m_values.DefaultCustomerId);
    engine.Session.SetDefaultCustomer(m_values.DefaultCustomerId);
    engine.SetReferenceDocument(QString());
    // The type is set before the loop below, which looks for the header's type among those loaded
    // and takes the series' id from it.
    engine.Session.SetReceiptTransactionType(RetailLookup::TransactionCode(*m_transaction, m_values.DefaultTransactionId));
    for (const TRetailTransType &type : engine.Session.TransTypes()) {
        if (type.Id == engine.Receipt.Header().TransType) {
            m_store->ReceiptSdId = RetailLookup::SeriesSdId(*m_transaction, type.Series);
            break;
        }
    }
    // The new receipt starts with the default customer, so item prices go back to his list,
    // whatever customer the last receipt had.
    m_customerPriceList = RetailLookup::CustomerPriceList(*m_transaction, m_values.DefaultCustomerId);
    PrepareReceiptCustomer();
    if (CashAboveLimit(m_values.CashLimit))
        RetailShowMessage(&engine, tr("Οριο μετρητών ταμείου. πραγματοποιήσετε ανάλυψη μετρητών."), QString(),
                          MessageIcon::Warning);
    return 1;
}

// The journal keeps the receipt's customer by its id: a receipt read back from it
// sells on at the customer's price list and shows the customer's name, as it did
// before the stop.
void TRetailDBForm::TakeRecoveredCustomer()
{
    T_Retail &engine = Engine();
    const qint32 id = engine.Session.CustomerId();
    m_customerPriceList = RetailLookup::CustomerPriceList(*m_transaction, id);
    // A name the engine already holds is kept, and the default customer is left unnamed; only
    // another customer without a name costs a query.
    if (id != m_values.DefaultCustomerId && engine.Session.CustomerName().isEmpty())
        engine.Session.NameCustomer(RetailLookup::CustomerName(*m_transaction, id));
}

qint32 TRetailDBForm::FindItem(const QString &code, qint32 mode, TItemRec &item)
{
    TItemLookupContext context;
    context.PriceListId = m_customerPriceList;
    context.ListAsDiscount = GetAppInfoValue(QStringLiteral("TIMOKATALOGOS_POSOSTO"), QStringLiteral("F")) == u"T";
    // While the engine is selling an item's components, the lookup does not load components again
    // for the item it finds.
    context.LoadComponents = !Engine().Lines.SellingComponents();
    context.CurrencyDecimals = Engine().Settings().CurrencyDecimals;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back however the search ends, by a return or by an exception.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The finder calls this when the operator has to pick among several items. The rows keep the
    // finder's order, so the chooser's answer fits its list.
    return m_finder->Find(code, mode, context, item, [this](const QList<TItemChoice> &rows) {
        QList<QStringList> texts;
        for (const TItemChoice &row : rows)
            texts << QStringList{row.Barcode, row.Description,
                                 FormatDecimals(row.Price, Engine().Settings().CurrencyDecimals)};
        return T_RetListForm::Choose(&Engine(), this, windowTitle(), {tr("Κωδικός"), tr("Περιγραφή"), tr("Τιμή")},
                                     texts);
    });
}

TGiftVoucherCheck TRetailDBForm::CheckGiftVoucher(const QString &code, double amount)
{
    return m_store->CheckGiftVoucher(code, amount);
}

void TRetailDBForm::ReleaseGiftVoucher(qint32 id)
{
    m_store->ReleaseGiftVoucher(id);
}

bool TRetailDBForm::GiftVoucherHeld(qint32 id)
{
    return m_store->GiftVoucherHeld(id);
}

void TRetailDBForm::KeepGiftVouchers(const QList<qint32> &kept)
{
    m_store->KeepGiftVouchers(kept);
}

qint32 TRetailDBForm::SaveReceipt()
{
    // The save comes first and the notices after it: they tell of a voucher already used or a
    // customer deleted and do not alter the answer, which TellNumberRefusal returns.
    const TReceiptSaveResult saved = m_store->SaveReceipt();
    if (!saved.Notice.isEmpty()) {
        T_RMessage message;
        SetMessage(saved.Notice, tr("ΔΩΡΟΚΟΥΠΟΝΙ"), tr("ΕΧΕΙ ΧΡΗΣΙΜΟΠΟΙΗΘΕΙ"), 2, message);
        Engine().ShowMessage(message);
    }
    if (!saved.CustomerNotice.isEmpty()) {
        T_RMessage message;
        SetMessage(saved.CustomerNotice, tr("Ο ΠΕΛΑΤΗΣ"), tr("ΔΙΑΓΡΑΦΗΚΕ"), 2, message);
        Engine().ShowMessage(message);
    }
    return TellNumberRefusal(saved.Answer());
}

QString TRetailDBForm::FormatIsoUtc(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

bool TRetailDBForm::RequestPayment(double amount, QString &signature, QString &clearText)
{
    T_Retail &engine = Engine();
    // Both outputs are emptied first and filled only at the very end, so on false the caller finds
    // them empty and not left over from an earlier payment.
    signature.clear();
    clearText.clear();
    const TRetailServiceHooks &hooks = RetailServiceHooks();
    if (!hooks.ProviderRequestPayment) {
        ShowMessageKind(tr("Η ηλεκτρονική αίτηση πληρωμής δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                        MessageIcon::Warning);
        return false;
    }
    const TReceiptRec &receipt = engine.Receipt.Header();
    double net = 0.0;
    double vat = 0.0;
    for (int n = 0; n < 8; ++n) {
        net += receipt.NetByVat[n];
        // The tax is the gross less the net, summed over the eight rates: a net of 100.00 with a
        // gross of 124.00 adds 24.00.
        vat += receipt.GrossByVat[n] - receipt.NetByVat[n];
    }
    // The card terminal's identity (its terminal id and NSP code) and the invoice
    // type of the transaction type the receipt runs under.
    TEFTDevInfo terminal;
    if (TPosCardTerminal *cardTerminal = CardTerminal())
        cardTerminal->GetEftDevInfo(terminal);
    QString invoiceCode;
    for (const TRetailTransType &type : engine.Session.TransTypes())
        if (type.Id == receipt.TransType)
            invoiceCode = type.InvoiceCode;
    // The provider hook gets its values by position, so the order here is part of the agreement
    // with it. Amounts go as text with two decimals and a point, whatever the regional settings:
    // 12.5 becomes 12.50.
    const QStringList request { receipt.ReceiptNo.text(),
        FormatIsoUtc(TRetailBaseRequests::FromDayNumber(receipt.ReceiptDate)), m_store->SeriesCode,
        m_providerKey, QString::number(net, 'f', 2), QString::number(amount, 'f', 2),
        QString::number(receipt.Total, 'f', 2), QString::number(vat, 'f', 2), terminal.TerminalId,
        terminal.DeviceType, invoiceCode };
    QString text1;
    QString text2;
    ShowStatusText(QStringLiteral("Request Payment"));
    bool ok = false;
    try {
        ok = hooks.ProviderRequestPayment(request, text1, text2);
    } catch (const std::exception &) {
        // A failure inside the hook counts as a payment request not granted, and the status text
        // is still cleared below.
        ok = false;
    }
    ShowStatusText(QString());
    // A success without a signature text is treated as a failure too, because the caller needs the
    // signature.
    if (!ok || text1.isEmpty())
        return false;
    signature = text1;
    clearText = text2;
    return true;
}

bool TRetailDBForm::PrintReceiptDocument()
{
    SetStatusPanel(8, tr("Εκτύπωση... "));
    // Clears the status panel on each way out of the method, early returns and exceptions
    // included.
    struct Clear
    {
        TRetailDBForm *form;
        ~Clear() { form->SetStatusPanel(8, QString()); }
    } clear{this};
    fb::Query series(m_transaction.get(), QStringLiteral("SELECT DS_PRINTMODE, VF_ID FROM DOCSERIES WHERE DS_ID = :DS_ID"));
    series.setParam(QStringLiteral("DS_ID"), Engine().Receipt.Header().TransSeries);
    series.execute();
    if (!series.next())
        return false;
    // A series with no print mode counts as mode 0, which prints without asking.
    const qint64 mode = series.isNull(0) ? 0 : series.asInt64(0);
    series.close();
    // Mode 4 prints nothing and still answers true: for the store this is a finished document, not
    // a failed print.
    if (mode == 4)
        return true;
    // Modes 1 and 2 ask first, Yes or No focused; a print declined keeps the receipt
    // as stored, unprinted.
    if ((mode == 1 || mode == 2)
        && RetailAskYesNo(tr("Να εκτυπωθεί το παραστατικό ;"), QString(), mode == 1 ? mrYes : mrNo) != mrYes)
        return true;
    TPrintVFormRequest request;
    // The form is printed from the window's own transaction, the one the receipt was stored on.
    request.Transaction = m_transaction.get();
    request.Kind = 1;
    request.RecordId = m_store->ReceiptId();
    request.Title = m_store->SeriesCode + Engine().Receipt.Header().ReceiptNo.text();
    request.Position = m_store->SiteNumber;
    // A print that fails returns false and leaves the receipt unmarked; RC_PRINTED is set only
    // after a print that succeeded.
    if (!PrintVForm(request))
        return false;
    fb::Query printed(m_transaction.get(),
                      QStringLiteral("UPDATE RECEIPT SET  RC_PRINTED = 'T' WHERE RC_POS = :RC_POS AND RC_ID = :RC_ID"));
    printed.setParam(QStringLiteral("RC_POS"), m_store->SiteNumber);
    printed.setParam(QStringLiteral("RC_ID"), m_store->ReceiptId());
    printed.execute();
    // Commits the mark and keeps the transaction open, so the steps that follow can go on using
    // it.
    m_transaction->commitRetaining();
    return true;
}

void TRetailDBForm::AfterStored()
{
    T_Retail &engine = Engine();
    if (RetailServiceHooks().UploadReceiptToCloud) {
        ShowStatusText(QStringLiteral("Cloud upload"));
        // The receipt is already stored at this point, so a failed upload is passed over and the
        // remaining steps still run.
        try {
            RetailServiceHooks().UploadReceiptToCloud(m_store->ReceiptId(), m_store->SiteNumber);
        } catch (const std::exception &) {
        }
        ShowStatusText(QString());
    }
    // A till movement is no document of the series: it is neither transmitted nor copied.
    if (engine.Receipt.IsCashMovement())
        return;
    // A receipt is transmitted from here only when the station has no fiscal device and its header
    // is marked fiscal.
    if (engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice && engine.Receipt.Header().Fiscal) {
        const QVariant mode = fb::SelectValue(*m_transaction, QStringLiteral("SELECT DS_SENDMODE FROM DOCSERIES WHERE DS_ID = :ID"),
                                              {{QStringLiteral("ID"), engine.Receipt.Header().TransSeries}});
        TTransmissionRequest request;
        request.RcId = m_store->ReceiptId();
        request.RcPos = m_store->SiteNumber;
        request.UserId = engine.Receipt.StatusRecord().UserId;
        // A series that is not found, or has no send mode, gives mode 0.
        request.Mode = mode.toInt();
        ShowStatusText(QStringLiteral("Get Μ.Α.Ρ.Κ."));
        const TTransmissionOutcome outcome = TransmitSavedDocument(request);
        ShowStatusText(QString());
        if (!outcome.Notice.isEmpty())
            ShowMessageKind(outcome.Notice, QString(), MessageIcon::Information);
    }
    if (engine.Receipt.Header().Print) {
        TReceiptCopies copies;
        copies.Transaction = m_transaction.get();
        copies.Engine = &engine;
        // The store's current series goes first when it is above 0; otherwise the copies follow
        // the header's series. With -1 in the store and 12 in the header, series 12 is used.
        copies.SeriesId = m_store->CurrentSeriesId > 0 ? m_store->CurrentSeriesId : engine.Receipt.Header().TransSeries;
        copies.ReceiptId = m_store->ReceiptId();
        copies.SiteNumber = m_store->SiteNumber;
        copies.Title = m_store->SeriesCode + engine.Receipt.Header().ReceiptNo.text();
        copies.HasCard = m_store->HasCard();
        copies.ShowStatus = [this](const QString &text) {
            SetStatusPanel(8, text);
            // Lets the window paint the text before the printing that follows holds up the event
            // loop.
            QCoreApplication::processEvents();
        };
        try {
            PrintReceiptCopies(copies);
        } catch (const std::exception &) {
        }
        // Back to -1 even when the copies failed, so that the next receipt's copies do not follow
        // this one's series.
        m_store->CurrentSeriesId = -1;
    }
}

void TRetailDBForm::ShowStatusText(const QString &text)
{
    SetStatusPanel(5, text);
    // Callers go straight into a call that may block for a while, so the text has to be painted
    // now. Events waiting in the queue are handled here too, so this may run other code of the
    // window.
    QCoreApplication::processEvents();
}
