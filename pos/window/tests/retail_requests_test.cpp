/*
 * Tests a retail till window from outside: what it prints, the messages it raises, the events it
 * sends to the attached monitor and display, and how it answers engine requests. The usual path is
 * to put rows into the database, open and activate the window, feed it typed text or bracketed
 * commands, then check engine state, recorded events, message boxes, files and stored rows. Set-up
 * rows go in before the window opens where activation has to see them. Two recording classes stand
 * in for devices and write into lists owned by the test, so those lists must live as long as
 * events can arrive.
 */
#include "poswindowfixture.h"
#include <testsupport/retailaccess.h>

#include "pos/window/PosWindowRegistration.h"
#include "pos/window/TRetailDBRequests.h"
#include "pos/services/TRetailReceiptStore.h"

#include "devices/fiscal/FiscRecords.h"
#include "devices/holders/DriverFactories.h"
#include "devices/holders/RetailClientDM.h"
#include "devices/holders/T_TerminalsDM.h"
#include "devices/peripherals/SaleLineDisplay.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/peripherals/T_MonitorDM.h"
#include "framework/recordforms/ProjClss.h"

#include "pos/setup/RetailItemSearch.h"

#include "core/appfolder.h"
#include "core/text/singlebytecodec.h"
#include "testsupport/scopedhook.h"
#include "testsupport/devices/possettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Every receipt event the driver hands to its monitor.
class RecordingMonitor final : public T_MonitorDM
{
public:
    // The list is borrowed, not copied: the test reads its own variable while the driver owns the
    // monitor, so the list has to outlive the last event sent.
    explicit RecordingMonitor(QList<TMonitorRec> &records) : m_records(records) { }
    void SendMonitorRec(const TMonitorRec &record) override { m_records << record; }

private:
    QList<TMonitorRec> &m_records;
};

// Every receipt event the driver hands to the maker's receipt display, as
// "line|kind|description|code|header|total|value|price|quantity".
class RecordingScreenDisplay final : public T_CustomerDisplayDM, public TSaleLineDisplay
{
public:
    explicit RecordingScreenDisplay(QStringList &events) : m_events(events) { }
    void ShowSaleLine(qint32 line, qint32 kind, const QString &description, const QString &code, const QString &header,
                      double total, double value, double price, double quantity) override
    {
        // QString::number drops trailing zeros and keeps six significant digits, so 2.50 is
        // recorded as "2.5" and a quantity of 1.0 as "1". The expected strings in the display test
        // depend on that form.
        m_events << QStringList{QString::number(line), QString::number(kind), description, code, header,
                                QString::number(total), QString::number(value), QString::number(price),
                                QString::number(quantity)}
                        .join(u'|');
    }

private:
    QStringList &m_events;
};

QStringList ProgramFiles(const QString &pattern)
{
    // Gives bare file names without the folder, so callers must join them to ProgramFolder() again
    // before opening or removing a file.
    return QDir(ProgramFolder()).entryList({pattern}, QDir::Files);
}

void RemoveProgramFiles(const QString &pattern)
{
    // The names are gathered into a list before the first removal, so deleting files does not
    // disturb the loop. No match means nothing to do.
    for (const QString &name : ProgramFiles(pattern))
        QFile::remove(QDir(ProgramFolder()).filePath(name));
}

// A receipt of 123.45 in cash of today by operator 1, numbered on series 50.
void AddStoredReceipt(int id, const QString &barcode, int kind = 59)
{
    // Writes the header row alone; a caller that needs item lines or a payment adds them itself.
    // The number is always 000077, whatever the id, so receipts stored here are told apart by id
    // and barcode. The default kind 59 is the one the recall test gets accepted, while 46 is
    // refused there.
    Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE, RC_NO, RC_BARCODE) VALUES (:ID, 1, 1, "
                        "CURRENT_DATE, '10:00:00', :KIND, 50, 0, 0, 1, 'T', 0, 1, 123.45, '000077', :BARCODE)"),
         {{QStringLiteral("ID"), id}, {QStringLiteral("KIND"), kind}, {QStringLiteral("BARCODE"), barcode}});
}

// ---- The daily report when the window closes ---------------------------------

struct CloseReportCase
{
    const char *autoPrint;   // PS_AUTODREPORTPRINT
    bool givenAtLogout;      // the log-out already printed it
    // The expected outcome: true means exactly one report file after the close, false means none.
    bool printed;
};

class PosCloseReport : public PosWindowTest, public ::testing::WithParamInterface<CloseReportCase>
{
};

TEST_P(PosCloseReport, TheDailyReportOfKindNineRunsOnCloseOnceAndTheLoginMarkIsCleared)
{
    const CloseReportCase c = GetParam();
    // Printed at once (no preview) to a text file.
    Exec(QStringLiteral("UPDATE POSSETUP SET PS_AUTODREPORTPRINT = :AUTO, PS_DAILY = 'T', PS_DAILYPRINT = 0"),
         {{QStringLiteral("AUTO"), QString::fromLatin1(c.autoPrint)}});
    // Starts from a cleared mark, so the 1 read after activation can only come from this log-in.
    SetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 0);
    // Files left by an earlier run would be counted as well, and the checks below expect an exact
    // number.
    RemoveProgramFiles(QStringLiteral("RDoc*.txt"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(form->Engine().State(), S::Free);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 0), 1) << "the log-in marks its time";
    EXPECT_FALSE(GetAppInfoValue(QStringLiteral("RETAIL_LASTLOGIN"), QString()).isEmpty());
    // Sets by hand the flag that says the log-out has already given the report; the close must
    // then skip its own.
    form->Engine().Session.SetDailyReportRunning(c.givenAtLogout);
    ASSERT_TRUE(form->close());
    EXPECT_EQ(ProgramFiles(QStringLiteral("RDoc*.txt")).size(), c.printed ? 1 : 0);
    // The fallback of -1 differs from the expected 0, so a missing entry cannot pass for a cleared
    // mark.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), -1), 0) << "the next log-in marks again";
    // Destroying the window comes after a close that has already printed. The count is taken again
    // to show that the destructor path adds no second report.
    form.reset();
    EXPECT_EQ(ProgramFiles(QStringLiteral("RDoc*.txt")).size(), c.printed ? 1 : 0) << "printed once";
    RemoveProgramFiles(QStringLiteral("RDoc*.txt"));
}

// Only the first case prints: automatic printing is on and nothing was given at log-out. The
// second has the setting on but the report already given, the third has the setting off.
INSTANTIATE_TEST_SUITE_P(Close, PosCloseReport,
    ::testing::Values(CloseReportCase{"T", false, true}, CloseReportCase{"T", true, false},
                      CloseReportCase{"F", false, false}));

TEST_F(PosWindowTest, ARefusedCloseNeitherPrintsNorClearsTheLoginMark)
{
    Exec(QStringLiteral("UPDATE POSSETUP SET PS_AUTODREPORTPRINT = 'T', PS_DAILY = 'T', PS_DAILYPRINT = 0"));
    RemoveProgramFiles(QStringLiteral("RDoc*.txt"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    // One sold line leaves a receipt open, and it is this Sales state that makes close() return
    // false.
    type(*form, QStringLiteral("1001\n"));
    ASSERT_EQ(form->Engine().State(), S::Sales);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(ProgramFiles(QStringLiteral("RDoc*.txt")).isEmpty());
    // The mark keeps its logged-in value of 1, because the operator is still at work in the window
    // after the refusal.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("RETAIL_LASTLOGIN"), 0), 1);
}

// ---- The cash-limit message at a new receipt ---------------------------------

struct CashLimitCase
{
    // The text stored under SHIFTS_ENABLED, "T" or "F".
    const char *shifts;
    // A whole number that the operator's cash must exceed; being equal to it is not enough.
    int limit;
    bool shown;
};

class PosCashLimit : public PosWindowTest, public ::testing::WithParamInterface<CashLimitCase>
{
};

TEST_P(PosCashLimit, TheMessageShowsAtANewReceiptOnlyAboveTheLimitWithShifts)
{
    const CashLimitCase c = GetParam();
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QString::fromLatin1(c.shifts));
    SetAppInfoInt(QStringLiteral("SHIFTS_CASH_LIMIT"), c.limit);
    // 123.45 taken in cash today by operator 1.
    AddStoredReceipt(900, QStringLiteral("R99999999900000900"));
    // The receipt row alone carries no payment, so the cash itself is entered here, tied to
    // receipt 900 and dated today.
    Exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_CURRVALUE, PT_DATE, "
                        "PT_TIME, ACC_ID) VALUES (900, 900, 1, 41, 1, 123.45, 123.45, CURRENT_DATE, CURRENT_TIME, 0)"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    // The stored cash belongs to operator 1. With anybody else logged in, the expected result
    // would say nothing about the limit.
    ASSERT_EQ(form->Engine().Receipt.StatusRecord().UserId, 1);
    // Drops whatever was shown while opening, so that the count covers the request alone.
    boxes.clear();
    EXPECT_EQ(form->Engine().Request(R::ClearReceiptViews), 1);
    // Matches both text and icon, so an unrelated box neither satisfies nor spoils the count.
    const auto shown = std::count_if(boxes.cbegin(), boxes.cend(), [](const MessageRequest &box) {
        return box.text == QStringLiteral("Οριο μετρητών ταμείου. πραγματοποιήσετε ανάλυψη μετρητών.")
               && box.icon == MessageIcon::Warning;
    });
    EXPECT_EQ(shown, c.shown ? 1 : 0);
}

// The third case has 123 well above a limit of 0 and still shows nothing, which proves that the
// shifts setting is needed as well as the amount.
INSTANTIATE_TEST_SUITE_P(Limits, PosCashLimit,
    // 123.45 reads as the whole number 123, which a limit of 123 does not pass.
    ::testing::Values(CashLimitCase{"T", 122, true}, CashLimitCase{"T", 123, false}, CashLimitCase{"F", 0, false}));

// ---- The driver's monitor and its data request -------------------------------

TEST_F(PosWindowTest, EveryReceiptEventReachesTheMonitorAndTheDriverGetsTodaysPayments)
{
    QList<TMonitorRec> events;
    // Planted before the window opens, because the window decides while connecting the device
    // whether to send events. A monitor attached later gets none, as the next test shows.
    Planted(driver, &TPosDriverFields::Monitor) = std::make_unique<RecordingMonitor>(events);
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    type(*form, QStringLiteral("1001\n"));
    // Amounts are typed with a decimal comma. The exact sum of 2,50 is paid, so one sale, one
    // total, one payment and one end are expected.
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    QList<qint32> codes;
    for (const TMonitorRec &event : events)
        codes << event.EventCode;
    EXPECT_EQ(codes, (QList<qint32>{0, 101, 103, 104})) << "the sale line (its kind), total, payment, end";
    // Stops the test before the indexed reads below if an event is missing.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].Description, QStringLiteral("ΕΙΔΟΣ 1001"));
    EXPECT_DOUBLE_EQ(events[0].Value, 2.5);
    EXPECT_EQ(events[0].DocumentKind, QStringLiteral("Λιανική")) << "the transaction's name";
    EXPECT_EQ(events[0].Cashier, form->Engine().Receipt.StatusRecord().ClerkName.text());
    EXPECT_EQ(events[0].UserId, QStringLiteral("1")) << "the site";
    // Checks only that the text parses in this day-first format, not which moment it names.
    EXPECT_TRUE(QDateTime::fromString(events[0].DateTime, QStringLiteral("dd/MM/yyyy HH:mm:ss")).isValid())
        << events[0].DateTime.toStdString();
    EXPECT_DOUBLE_EQ(events[1].ReceiptValue, 2.5);
    EXPECT_DOUBLE_EQ(events[2].PaymentAmount, 2.5);
    EXPECT_FALSE(events[2].PaymentName.isEmpty());

    // The driver's data request of kind 1: today's payments by pay kind.
    Exec(QStringLiteral("UPDATE PAYMENT SET PT_DATE = :DAY"), {{QStringLiteral("DAY"), GetWorkingDate().date()}});
    // The open window has put its handler into the driver; the test calls it directly, in the
    // driver's place.
    ASSERT_TRUE(driver.RequestDataHandler());
    TRequestData data;
    driver.RequestDataHandler()(1, data);
    ASSERT_EQ(data.size(), 1);
    // The expected name is read from the pay kind of the stored payment and cut to 40 characters,
    // the most the handler is expected to pass on.
    EXPECT_EQ(data[0].Name, Value(QStringLiteral("SELECT PK.PK_DESC FROM PAYMENT PT JOIN PAYKIND PK ON PK.PK_ID = "
                                                 "PT.PK_ID")).toString().left(40));
    EXPECT_DOUBLE_EQ(data[0].Value, 2.5);
    // Filled beforehand, so that a handler which cleared or replaced the data for kind 2 would be
    // noticed.
    TRequestData other{{QStringLiteral("κράτα"), 7}};
    driver.RequestDataHandler()(2, other);
    ASSERT_EQ(other.size(), 1) << "other kinds leave the data as it is";
    EXPECT_EQ(other[0].Name, QStringLiteral("κράτα"));

    // A voided receipt reports its line and the void.
    events.clear();
    // Starts a second receipt, since the first was completed by the cash payment; the void below
    // then has a line to act on.
    type(*form, QStringLiteral("1002\n"));
    form->QueueCommand(QStringLiteral("[VOIDRECEIPT]"));
    form->FeedQueue();
    codes.clear();
    for (const TMonitorRec &event : events)
        codes << event.EventCode;
    EXPECT_TRUE(codes.contains(102)) << "void";
    // The driver outlives the window. A handler left behind could be called for a window that no
    // longer exists, so destruction has to empty it.
    form.reset();
    EXPECT_FALSE(driver.RequestDataHandler()) << "the closed window leaves the driver";
}

TEST_F(PosWindowTest, WithoutAMonitorNoEventIsSent)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    QList<TMonitorRec> events;
    // Attached after the device connected: the window did not turn its events on.
    Planted(driver, &TPosDriverFields::Monitor) = std::make_unique<RecordingMonitor>(events);
    type(*form, QStringLiteral("1001\n"));
    EXPECT_TRUE(events.isEmpty());
    // The monitor writes into the local list, which is destroyed before the window because it was
    // declared after it. Taking the monitor out here keeps any event sent during the window's
    // destruction away from a dead list.
    Planted(driver, &TPosDriverFields::Monitor).reset();
}

TEST_F(PosWindowTest, TheReceiptDisplayGetsEachSaleLineWithTheTotalANewReceiptAndThePriceCheck)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    QStringList events;
    // Unlike the monitor, the display is attached after activation and still gets its events. Only
    // the entry at index 4 is filled.
    Planted(driver, &TPosDriverFields::Displays)[4] = std::make_unique<RecordingScreenDisplay>(events);
    type(*form, QStringLiteral("1001\n"));
    type(*form, QStringLiteral("1002\n"));
    // The sixth field is the running total and the two after it are the line's value and unit
    // price: 2.5 after the first line, then 2.5 + 4 = 6.5 after the second.
    EXPECT_EQ(events, (QStringList{QStringLiteral("1|0|ΕΙΔΟΣ 1001|1001|Λιανική|2.5|2.5|2.5|1"),
                                   QStringLiteral("2|0|ΕΙΔΟΣ 1002|1002|Λιανική|6.5|4|4|1")}))
        << "each line once, as it is added, with the receipt's total so far";

    events.clear();
    form->QueueCommand(QStringLiteral("[SUBTOTAL]6,50[CASH]"));
    form->FeedQueue();
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    // Sale lines are numbered from 1, while other events carry 0 or a negative number in the first
    // field. A leading digit 1 to 9 therefore picks out just the sale lines.
    const QRegularExpression saleLine(QStringLiteral("^[1-9]"));
    EXPECT_EQ(events.filter(saleLine), QStringList()) << "no line twice";

    // The next receipt starts afresh and numbers its lines from 1 again.
    events.clear();
    type(*form, QStringLiteral("1002\n"));
    EXPECT_EQ(events.filter(saleLine), QStringList{QStringLiteral("1|0|ΕΙΔΟΣ 1002|1002|Λιανική|4|4|4|1")});
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(events.first().startsWith(QStringLiteral("0|"))) << events.join(u'\n').toStdString();
    // Voids the open receipt, so the price check that follows does not run in the middle of a
    // sale.
    form->QueueCommand(QStringLiteral("[VOIDRECEIPT]"));
    form->FeedQueue();

    // A price check: the display is cleared, then shows the item and its price, and is refreshed on leaving.
    events.clear();
    form->QueueCommand(QStringLiteral("[VERIFYPRICE]1001[VERIFYPRICE]"));
    form->FeedQueue();
    form->QueueCommand(QStringLiteral("[CANCEL]"));
    form->FeedQueue();
    // Keeps the events numbered -1 and -2, the ones the price check sends, and leaves out those of
    // the receipt.
    const QStringList checks = events.filter(QRegularExpression(QStringLiteral("^-[12]\\|")));
    ASSERT_GE(checks.size(), 3) << events.join(u'\n').toStdString();
    EXPECT_EQ(checks[0], QStringLiteral("-1|0|||Λιανική|0|0|0|0"));
    // Only the price field is filled. Total, value and quantity stay 0 because nothing has been
    // sold.
    EXPECT_EQ(checks[1], QStringLiteral("-1|0|ΕΙΔΟΣ 1001|1001|Λιανική|0|0|2.5|0"));
    EXPECT_TRUE(checks[2].startsWith(QStringLiteral("-2|"))) << checks[2].toStdString();
    // The display refers to the local list, which goes before the window does, so it is removed
    // first.
    Planted(driver, &TPosDriverFields::Displays)[4].reset();
}

// ---- The window opened as the menu opens it ----------------------------------

TEST_F(PosWindowTest, TheMenuOpensTheTillThroughTheDeviceRegistry)
{
    // This station's device is the test fiscal driver.
    Exec(QStringLiteral("DELETE FROM RETAILCLIENT"));
    // The type 254 must equal the number under which the test driver is registered below; that
    // match is how the station row leads to the driver. The old rows are deleted first so that
    // this one is the station's only set-up.
    Exec(QStringLiteral("INSERT INTO RETAILCLIENT (RC_TYPE, PS_ID, RC_KEYS, RC_EFT) VALUES (254, 1, '', '')"));
    const TScopedHook<THolderFactory> holders{DeviceHolderFactory()};
    DeviceHolderFactory().Register(HolderKind::RetailClient, [] { return std::make_unique<TRetailClientDM>(); });
    const TScopedHook<TFiscalDriverFactory> drivers{FiscalDriverFactory()};
    FiscalDriverFactory().Register(254, [] { return std::make_unique<TTestPosDM>(); });
    TTerminalDevicesDM registry;
    // Points the global registry at the local one, so the window opened from the form registry
    // finds its device there.
    const TScopedHook<TTerminalDevicesDM *> global{TerminalDevicesDM, &registry};
    RegisterPosWindowForms(FormRegistry());

    // A QPointer does not own the window and turns null when the window is deleted, which is what
    // the last checks rely on.
    QPointer<QWidget> widget = FormRegistry().Create(QStringLiteral("TRetailGridForm"));
    ASSERT_NE(widget, nullptr);
    auto *form = qobject_cast<TRetailDBForm *>(widget.data());
    ASSERT_NE(form, nullptr);
    // Answers "no" at once, so a failed connection ends the attempt instead of waiting for
    // somebody to answer.
    form->AskConnectRetry = [] { return false; };
    // Has to be set before show(), as the window activates by itself afterwards and logs in with
    // this code.
    form->setProperty("UserCode", QStringLiteral("1"));
    form->show();
    // Activate() is not called here. The wait keeps events running for up to five seconds until
    // the window has activated on its own.
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->Activated(); }, 5000));
    ASSERT_NE(form->Driver(), nullptr) << "the registry's retail client drives the till";
    ASSERT_NE(registry.RetailClient, nullptr);
    EXPECT_NE(dynamic_cast<TTestPosDM *>(form->Driver()), nullptr);
    EXPECT_EQ(form->Engine().State(), S::Free) << "the menu's user code logged the operator in";
    EXPECT_EQ(form->Engine().Receipt.StatusRecord().UserId, 1);
    // No message is expected on this path; each one found is reported with its text, which helps
    // more than a bare count.
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();

    ASSERT_TRUE(form->close());
    // Deferred deletions normally wait for the event loop. Sending them explicitly makes the
    // window go now, so the next two checks can see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull()) << "the window frees itself on close";
    EXPECT_EQ(registry.RetailClient, nullptr) << "and the registry's device with it";
}

// ---- Requests 92, 101, 103, 104, 109 and the bonus exclusions -----------------

TEST_F(PosWindowTest, SearchItemQueuesTheChosenCodeAsAPluAndNothingWhenCancelled)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    QStringList asked;
    QString answer = QStringLiteral("1002");
    // Takes the place of the search dialog. It captures the answer by reference, so changing the
    // variable later changes what the next search returns.
    form->Requests().SearchItemCode = [&](const QString &text) {
        asked << text;
        return answer;
    };
    EXPECT_EQ(form->Engine().Request(R::SearchItem, QStringLiteral("  ΕΙΔΟΣ ")), 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("ΕΙΔΟΣ")}) << "the text is trimmed";
    // The request itself sells nothing; it only puts the code and the PLU key into the queue. This
    // must be checked before FeedQueue() works the queue off.
    EXPECT_TRUE(form->InputQueue().Text().contains(QStringLiteral("1002[PLU]")));
    form->FeedQueue();
    ASSERT_EQ(form->Engine().State(), S::Sales);
    EXPECT_EQ(form->Engine().Receipt.Lines()[0].rec.Code.text(), QStringLiteral("1002")) << "the chosen item is sold";

    // An empty code stands for a cancelled search. The request still returns 1, so cancelling does
    // not count as a failure.
    answer.clear();
    EXPECT_EQ(form->Engine().Request(R::SearchItem, QStringLiteral("x")), 1);
    EXPECT_TRUE(form->InputQueue().IsEmpty()) << "a cancelled search types nothing";
}

TEST_F(PosWindowTest, TheRealItemSearchDialogGivesTheChosenBarcode)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    // Has to be scheduled before the request, which does not return until the dialog is done. The
    // timer fires inside the dialog's own event loop and chooses the row there.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *search = qobject_cast<TRetailItemSearch *>(top); search && search->isVisible())
                search->ChooseRow();
        }
    });
    EXPECT_EQ(form->Engine().Request(R::SearchItem, QStringLiteral("1002")), 1);
    EXPECT_TRUE(form->InputQueue().Text().contains(QStringLiteral("1002[PLU]"))) << form->InputQueue().Text().toStdString();
}

TEST_F(PosWindowTest, EnterWritesTheChosenAddOnsOfTheLine)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    // No line has been sold yet, so index 5 points past the end; the request has to notice this
    // before touching a line.
    form->Requests().KeptLineIndex = 5;
    form->Requests().UseKeptLine = true;
    EXPECT_EQ(engine.Request(R::EnterHook), 1) << "a kept line that is gone changes nothing";
    form->Requests().UseKeptLine = false;
    type(*form, QStringLiteral("1001\n"));
    // The reference is used again after the request, so no line may be added to the receipt until
    // the add-ons have been checked.
    TSaleLine &line = engine.Receipt.ChangeLine(0, TestReceiptKey());
    // The last field marks an add-on as chosen. Id 8 is not chosen and must be missing from the
    // result; id 300 is there because it does not fit into one byte.
    line.addOnExtras = QList<TLineAddOn>{{7, 30001, QStringLiteral("1"), QStringLiteral("Τυρί"), true},
                                         {8, 30001, QStringLiteral("1"), QStringLiteral("Μπέικον"), false},
                                         {300, 30001, QStringLiteral("1"), QStringLiteral("Σάλτσα"), true}};
    line.addOnRemovals = QList<TLineAddOn>{{9, 30001, QStringLiteral("1"), QStringLiteral("Κρεμμύδι"), true}};
    form->Requests().KeptLineIndex = 0;
    form->Requests().UseKeptLine = true;
    EXPECT_EQ(engine.Request(R::EnterHook), 1);
    // Worked out by hand: 7 gives 07 00 00 00, 300 is hex 12C and gives 2c 01 00 00, and the
    // removal 9 becomes -9, which is f7 ff ff ff in two's complement.
    const QByteArray expected = QByteArray::fromHex("07000000" "2c010000" "f7ffffff");
    EXPECT_EQ(line.addOns, expected) << "extras by id, removals negated, four bytes each, little-endian";
    form->Requests().UseKeptLine = false;

    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    ASSERT_EQ(Count(QStringLiteral("ITEMSALE")), 1);
    // Read as raw bytes, since the value contains zero bytes and is not text.
    fb::Query stored(&DataMod->IBTransaction, QStringLiteral("SELECT IS_ADDONS FROM ITEMSALE"));
    stored.execute();
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.asBytes(0), expected) << "the line is stored with its add-ons";
}

TEST_F(PosWindowTest, ItemSellerGoesToTheLastItemLineAndIsStoredWithIt)
{
    // The seller's id 11 differs from its code 7, so a mix-up of the two would show in the checks
    // below.
    Exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (11, '7', 'Γιάννης', 'T', 1)"));
    Exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (12, '6', 'Ανενεργός', 'F', 1)"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    EXPECT_LT(engine.Request(R::ItemSeller, QStringLiteral("7")), 0) << "no item line yet";
    type(*form, QStringLiteral("1001\n"));
    // The last entry of the list is the empty line, so the last item line is index 0. The seller
    // must go there and leave index 1 alone.
    ASSERT_EQ(engine.Receipt.Lines().size(), 2u) << "the sold line and the empty one being typed";
    EXPECT_LT(engine.Request(R::ItemSeller, QStringLiteral("6")), 0) << "an inactive seller";
    EXPECT_LT(engine.Request(R::ItemSeller, QStringLiteral("99")), 0) << "an unknown seller";
    EXPECT_EQ(engine.Receipt.Lines()[0].rec.SellerId, 0);
    EXPECT_EQ(engine.Request(R::ItemSeller, QStringLiteral("7")), 1);
    EXPECT_EQ(engine.Receipt.Lines()[0].rec.SellerId, 11);
    EXPECT_EQ(engine.Receipt.Lines()[0].rec.SellerCode.text(), QStringLiteral("7"));
    EXPECT_EQ(engine.Receipt.Lines()[0].rec.SellerName.text(), QStringLiteral("Γιάννης"));
    EXPECT_EQ(engine.Receipt.Lines()[1].rec.SellerId, 0);

    // Without a code the active sellers are offered; a cancelled choice is refused.
    QStringList offered;
    // Replaces the chooser: it keeps the offered texts and returns -1, the index that means no
    // choice.
    form->Requests().ChooseSeller = [&offered](const QStringList &texts) {
        offered = texts;
        return -1;
    };
    EXPECT_LT(engine.Request(R::ItemSeller), 0);
    EXPECT_EQ(offered, QStringList{QStringLiteral("7  Γιάννης")});

    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    // Still 11: the cancelled choice did not disturb the seller set before it, and the payment
    // stores that seller with the line.
    EXPECT_EQ(Value(QStringLiteral("SELECT SL_ID FROM ITEMSALE")).toInt(), 11);
}

TEST_F(PosWindowTest, CouponPrintWritesTheStationTemplateFilledFromTheOpenReceipt)
{
    // In this template @1 becomes series code and receipt number, @3 the clerk's name, @4 the till
    // number and @6 the total. @7 is not replaced, so it must come out as it stands.
    Exec(QStringLiteral("UPDATE POSSETUP SET PS_COUPONPRINT = 1, PS_COUPFORM = :FORM"),
         {{QStringLiteral("FORM"), QStringLiteral("ΚΟΥΠΟΝΙ @1 @3 ταμείο @4 ποσό @6 @7")}});
    RemoveProgramFiles(QStringLiteral("CReceipt*.txt"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    type(*form, QStringLiteral("1001\n"));
    type(*form, QStringLiteral("1002\n"));
    EXPECT_EQ(form->Engine().Request(R::CouponPrint), 1);
    const QStringList files = ProgramFiles(QStringLiteral("CReceipt*.txt"));
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(ProgramFolder()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text;
    // The file is written in the single-byte Greek code page 1253, so each byte gives one
    // character and can be decoded by itself.
    for (const char byte : file.readAll())
        text += SingleByteCodec::cp1253().decode(byte);
    // The amount is 2.5 + 4 = 6.5, written with a point and without a trailing zero.
    const QString expected = QStringLiteral("ΚΟΥΠΟΝΙ ") + form->Store().SeriesCode + form->Engine().Receipt.Header().ReceiptNo.text()
                             + u' ' + form->Engine().Receipt.StatusRecord().ClerkName.text() + QStringLiteral(" ταμείο 1 ποσό 6.5 @7");
    EXPECT_TRUE(text.contains(expected)) << text.toStdString() << " / " << expected.toStdString();
    RemoveProgramFiles(QStringLiteral("CReceipt*.txt"));

    // A station without a set-up row prints nothing.
    Exec(QStringLiteral("DELETE FROM RETAILCLIENT"));
    // The station row is removed while the window stays open, so the request has to look it up
    // again rather than rely on what it read at the start.
    EXPECT_LT(form->Engine().Request(R::CouponPrint), 1);
    EXPECT_TRUE(ProgramFiles(QStringLiteral("CReceipt*.txt")).isEmpty());
}

TEST_F(PosWindowTest, ARecalledReceiptBringsItsLinesAndIsReferredTo)
{
    AddStoredReceipt(700, QStringLiteral("R99999999900000700"));
    // The first line is 2 x 2.5 = 5 with kind 0, the second 1 x 3 = 3 with kind 25. IS_VALUE is
    // stored as 0, so the total of 8 can only come from quantity times price. The price 3 also
    // differs from the item's usual 4, which shows that the stored price is kept.
    for (int n = 1; n <= 2; ++n)
        Exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IP_ID, IT_BARCODE, IS_KIND, IS_QUANT, IS_PRICE, "
                            "IS_VALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (9000 + :N, 700, 1, :N, :CODE, :KIND, :QUANT, :PRICE, 0, "
                            "CURRENT_DATE, CURRENT_TIME, 0)"),
             {{QStringLiteral("N"), n}, {QStringLiteral("CODE"), n == 1 ? QStringLiteral("1001") : QStringLiteral("1002")},
              {QStringLiteral("KIND"), n == 1 ? 0 : 25}, {QStringLiteral("QUANT"), n == 1 ? 2.0 : 1.0},
              {QStringLiteral("PRICE"), n == 1 ? 2.5 : 3.0}});
    AddStoredReceipt(701, QStringLiteral("R99999999900000701"));
    AddStoredReceipt(702, QStringLiteral("R99999999900000702"), 46);

    // The station knows a barcode rule, so that a scanned "R..." code is read as a document.
    Exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '28', 1, 0.001)"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    // Takes the scanner's way in: the code is handed over as scanned data, and feeding the queue
    // then works it off.
    const auto scan = [&form](const QString &code) {
        form->ScannerData(code);
        form->FeedQueue();
    };
    // A receipt of another kind and an unknown one are refused by the engine's look-up.
    boxes.clear();
    scan(QStringLiteral("R99999999900000702"));
    scan(QStringLiteral("R99999999900000799"));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Ο τύπος παραστατικου δεν συμφωνεί"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Άγνωστο παραστατικο"));
    EXPECT_EQ(engine.State(), S::Free);

    // A document without lines enters nothing.
    boxes.clear();
    scan(QStringLiteral("R99999999900000701"));
    EXPECT_EQ(engine.State(), S::Free);
    // Either no line at all or an uncommitted first one will do. The test for an empty list comes
    // first so that index 0 is read only when it exists.
    EXPECT_TRUE(engine.Receipt.Lines().empty() || !engine.Receipt.Lines()[0].rec.Committed);

    scan(QStringLiteral("R99999999900000700"));
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_EQ(engine.State(), S::Sales);
    ASSERT_GE(engine.Receipt.Lines().size(), 2u);
    const TSalesRec &first = engine.Receipt.ChangeLine(0, TestReceiptKey()).rec;
    const TSalesRec &second = engine.Receipt.ChangeLine(1, TestReceiptKey()).rec;
    EXPECT_TRUE(first.Committed);
    EXPECT_EQ(first.Code.text(), QStringLiteral("1001"));
    EXPECT_EQ(first.Description.text(), QStringLiteral("ΕΙΔΟΣ 1001"));
    EXPECT_DOUBLE_EQ(first.Quantity, 2.0);
    EXPECT_DOUBLE_EQ(first.Price, 2.5);
    EXPECT_EQ(first.VatCode, 'A');
    EXPECT_DOUBLE_EQ(first.VatRate, 24.0);
    EXPECT_EQ(second.Kind, SaleLineKind::Sale) << "a kind of 20 or more is entered as a sale";
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Total, 8.0);
    // Made of the series text and the stored number 000077 of receipt 700.
    EXPECT_EQ(engine.ReferenceDocument(), QStringLiteral("ΑΛΠ000077"));

    form->QueueCommand(QStringLiteral("[SUBTOTAL]8,00[CASH]"));
    form->FeedQueue();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(engine.State(), S::Change) << int(engine.State());
    // Leaving out receipt 700 counts only the newly written lines, which must be two; the recalled
    // receipt's own rows stay under 700.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE WHERE RC_ID <> 700")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_REFDOC FROM RECEIPT WHERE RC_ID NOT IN (700, 701, 702)")).toString(),
              QStringLiteral("ΑΛΠ000077"));
    EXPECT_EQ(engine.Request(R::ClearReceiptViews), 1);
    EXPECT_TRUE(engine.ReferenceDocument().isEmpty()) << "the next receipt refers to nothing";
}

// A bonus rule that leaves out items of VAT 1 and of category 5 of place 3, and
// the barcode 1002 by its list.
TEST_F(PosWindowTest, TheBonusExclusionsComeFromTheRuleAndTheItem)
{
    // This rule excludes by the item's own data, VAT 1 or category 5, while the second rule has
    // neither and works through its list in BONUSITEM.
    Exec(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, "
                        "BN_DATA, BN_EXCEPTION, VAT_ID, IF3_ID, REC_VERSION) VALUES (1, '1', 'Κανόνας', CURRENT_DATE - 1, "
                        "CURRENT_DATE + 1, 1, 2, 10, 3, 'T', 1, 5, 1)"));
    Exec(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, "
                        "BN_DATA, BN_EXCEPTION, REC_VERSION) VALUES (2, '2', 'Λίστα', CURRENT_DATE - 1, CURRENT_DATE + 1, "
                        "1, 3, 10, 3, 'T', 1)"));
    Exec(QStringLiteral("INSERT INTO BONUSITEM (BI_ID, BN_ID, BI_TYPE, BI_BARCODE) VALUES (1, 2, 1, '1002')"));
    // A second VAT gives the two added items a rate the first rule does not exclude. Only then can
    // a hit on 2002 be put down to its category, with 2001 as the counterexample.
    Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (2, 'B', 13, 13, 1)"));
    addItem(3, QStringLiteral("2001"), 1.0);
    Exec(QStringLiteral("UPDATE ITEM SET VAT_ID = 2 WHERE IT_ID = 3"));
    addItem(4, QStringLiteral("2002"), 1.0);
    Exec(QStringLiteral("UPDATE ITEM SET VAT_ID = 2, IF3_ID = 5 WHERE IT_ID = 4"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    ASSERT_EQ(engine.Loyalty.Promotions().Bonuses.size(), 2u);
    EXPECT_EQ(engine.Loyalty.Promotions().Bonuses[0].ExcludedVatId, 1);
    // -1 means that the rule sets no such exclusion. In the categories below, the 5 from IF3_ID
    // sits at index 2, the third place counted from zero.
    EXPECT_EQ(engine.Loyalty.Promotions().Bonuses[0].ExcludedItemTypeId, -1);
    EXPECT_EQ(engine.Loyalty.Promotions().Bonuses[0].ExcludedCategories, (std::array<qint32, 4>{-1, -1, 5, -1}));
    // The second argument is the rule's position in the loaded list, not its BN_ID: 0 is the rule
    // with id 1, 1 the rule with id 2, and 2 lies past the end and excludes nothing.
    EXPECT_TRUE(engine.Host().GetItemAttributes(QStringLiteral("1001"), 0)) << "by VAT";
    EXPECT_FALSE(engine.Host().GetItemAttributes(QStringLiteral("2001"), 0)) << "another VAT, no category";
    EXPECT_TRUE(engine.Host().GetItemAttributes(QStringLiteral("2002"), 0)) << "by category";
    EXPECT_TRUE(engine.Host().GetItemAttributes(QStringLiteral("1002"), 1)) << "by the rule's list";
    EXPECT_FALSE(engine.Host().GetItemAttributes(QStringLiteral("1001"), 1));
    EXPECT_FALSE(engine.Host().GetItemAttributes(QStringLiteral("1001"), 2)) << "no such rule";
    // A code with quotes in it must be compared as plain text. If it became part of the SQL
    // condition, it would match the rule's list and return true.
    EXPECT_FALSE(engine.Host().GetItemAttributes(QStringLiteral("1' OR '1'='1"), 1));
}

// Needs neither window nor database, since AddOnsText works from the line alone. It covers a line
// without any lists and then one whose only extra is not chosen; both must give an empty result,
// not zero bytes.
TEST(PosAddOns, NoListsOrNothingChosenGiveAnEmptyText)
{
    TSaleLine line;
    EXPECT_TRUE(AddOnsText(line).isEmpty());
    line.addOnExtras = QList<TLineAddOn>{{5, 30001, QStringLiteral("1"), QStringLiteral("Α"), false}};
    EXPECT_TRUE(AddOnsText(line).isEmpty());
}

} // namespace
