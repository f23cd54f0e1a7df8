/*
 * Drives the till window, its dialogs, the station set-up, the item lookup and the receipt store
 * against a test database, and reads the outcome from engine state, message boxes and stored rows.
 * A window test opens the window, calls Activate, queues keys or command text and calls FeedQueue,
 * which hands the queue to the engine. The store tests leave the window out: they fill a T_Retail
 * by hand and call ReadSeriesNumber, BeginReceiptSave and SaveReceipt themselves. Many expected
 * figures rest on shared starting data: document series 50 stands at number 5, item 1001 costs
 * 2.50 and item 1002 costs 4.00.
 */
#include <testsupport/devices/possettings.h>
#include <testsupport/retailaccess.h>

#include "pos/window/RetailDialogs.h"
#include "pos/window/RetailKeyboard.h"
#include "pos/window/TRetailDBForm.h"
#include "pos/window/TRetailLineData.h"
#include "pos/window/TRetailItemLookup.h"
#include "pos/window/TRetailReceiptCopies.h"
#include "pos/services/TRetailReceiptStore.h"
#include "pos/window/TRetailStationSetup.h"

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/T_Retail.h"

#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "devices/fiscal/TNonePosDM.h"
#include "devices/holders/DatabaseDeviceTables.h"
#include "devices/peripherals/PeripheralRegistry.h"
#include "devices/peripherals/T_CashTerminalDM.h"
#include "documents/model/DocumentCalculator.h"
#include "documents/model/DocumentModel.h"
#include "documents/model/DocumentNumbering.h"
#include "items/labels/PrintVForm.h"

#include "core/data/AppInfo.h"
#include "core/data/DataMod.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/db/fbconnection.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/settings/MainState.h"
#include "core/ui/MessageAnswerer.h"
#include "testsupport/datamodfixture.h"
#include "testsupport/fiscalyear.h"
#include "testsupport/scopedhook.h"
#include "testsupport/storedrows.h"

#include "poswindowfixture.h"

#include <core/appfolder.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/settings/AppSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A key takes two steps to the engine: the key event is consumed into the input queue, and
// FeedQueue empties the queue into the engine. The test looks at the queue between the two steps,
// then at the trace, which names a queued key as Child(n) unless the engine is taking a password
// at that moment.
TEST_F(PosWindowTest, TypedKeysReachTheEngineInOrderAndSecretsStayOutOfTheTrace)
{
    auto form = openWindow();
    form->TraceOn = true;
    ASSERT_TRUE(form->Activate());
    QTest::keyClick(form.get(), Qt::Key_1);
    QTest::keyClick(form.get(), Qt::Key_Return);
    // The queue holds the key codes as characters, so the digit 1 and Return read back as
    // character 49 followed by character 13, in the order they were pressed.
    EXPECT_EQ(form->InputQueue().Text(), QString(QChar(49)) + QChar(13)) << "the keys are consumed and queued";
    form->FeedQueue();
    EXPECT_TRUE(form->InputQueue().IsEmpty());
    const QStringList fed = form->KeyTrace().filter(QStringLiteral("Keyboard("));
    // The size is asserted before at(0) and at(1), because reading past the end of a QStringList
    // is undefined. More than two entries are tolerated; the first two must be the typed keys.
    ASSERT_GE(fed.size(), 2);
    EXPECT_EQ(fed.at(0), QStringLiteral("Keyboard(49)"));
    EXPECT_EQ(fed.at(1), QStringLiteral("Keyboard(13)"));

    // The mask follows the engine's state at the time the key is queued: no FeedQueue runs between
    // QueueKey and the look at the trace.
    form->Engine().SetState(S::GetUnlock);
    form->QueueKey(55, false);
    EXPECT_EQ(form->KeyTrace().last(), QStringLiteral("Child(*)")) << "a password key is masked";
    // A second way to the mask: the state is Free again, but input mode 11 alone is enough to hide
    // the key. With the mode back at 0 the next key, 57, is written out in the trace.
    form->Engine().SetInputMode(11);
    form->Engine().SetState(S::Free);
    form->QueueKey(56, false);
    EXPECT_EQ(form->KeyTrace().last(), QStringLiteral("Child(*)"));
    form->Engine().SetInputMode(0);
    form->QueueKey(57, false);
    EXPECT_EQ(form->KeyTrace().last(), QStringLiteral("Child(57)"));

    // The three keys still waiting are fed first, and the close has to succeed, since the trace
    // file is read from disk afterwards. The state is Free here, so the window has no open receipt
    // to refuse the close for.
    form->FeedQueue();
    ASSERT_TRUE(form->close());
    QFile trace(QDir(db.folder()).filePath(QStringLiteral("_retwin.DBG")));
    ASSERT_TRUE(trace.exists());
    EXPECT_EQ(trace.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions())
        << "the trace is the owner's alone";
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(trace.readAll());
    // The readable key 49 shows that the file really holds this session. Without it the missing
    // Child(55) would prove little, because an empty file would pass that check as well.
    EXPECT_TRUE(text.contains(QStringLiteral("Keyboard(49)")));
    EXPECT_FALSE(text.contains(QStringLiteral("Child(55)")));
}

// The open list answers the cursor and Enter requests itself and passes the ones it has no use for
// to the handler that was there before it. Once the list is destroyed, the earlier handler gets
// the cursor requests again. The spy takes the window's place in that chain and records what
// arrives.
TEST_F(PosWindowTest, TheListChooserTakesTheEngineRequestsAndGivesThemBack)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    QList<RetailRequest> windowRequests;
    // Put in place before the list exists, so whatever the list passes on ends here. Each recorded
    // request is answered with 0.
    HostSpy spy(engine);
    spy.command = [&windowRequests](const QString &, RetailRequest code, const TRetailRequestLine *) {
        windowRequests << code;
        return qint32(0);
    };
    const QList<QStringList> rows{{QStringLiteral("120"), QStringLiteral("Α")},
                                  {QStringLiteral("121"), QStringLiteral("Β")},
                                  {QStringLiteral("122"), QStringLiteral("Γ")}};
    const QStringList titles{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή")};
    {
        // The list is built directly and never run modally, so requests can be sent one at a time
        // and its cursor read after each. The end of the block destroys it, which is what the last
        // check of the test depends on.
        T_RetListForm list(&engine, window.get(), QStringLiteral("Είδη"), titles, rows);
        EXPECT_EQ(list.CurrentRow(), 0);
        engine.Request(RetailRequest::Up);
        EXPECT_EQ(list.CurrentRow(), 0) << "the cursor stays on the first row";
        engine.Request(RetailRequest::Down);
        engine.Request(RetailRequest::Down);
        // With three rows the cursor goes 0, 1, 2 and this third Down finds no further row, so it
        // stays on 2.
        engine.Request(RetailRequest::Down);
        EXPECT_EQ(list.CurrentRow(), 2) << "and on the last";
        engine.Request(RetailRequest::Right);
        EXPECT_EQ(list.Grid()->currentColumn(), 1);
        // Up goes from row 2 to row 1 and Enter accepts there. The list object is still alive
        // after it is accepted, so its result and row can be read.
        engine.Request(RetailRequest::Up);
        engine.Request(RetailRequest::Enter);
        EXPECT_EQ(list.result(), int(QDialog::Accepted));
        EXPECT_EQ(list.CurrentRow(), 1);
        EXPECT_TRUE(windowRequests.isEmpty()) << "the list took its requests";
        // Logout is a request the list does not handle. It must reach the window's handler even
        // though the list is still there and already accepted.
        engine.Request(RetailRequest::Logout);
        EXPECT_EQ(windowRequests, QList<RetailRequest>{RetailRequest::Logout}) << "others go on to the window";
        // A picture of the list is saved only when the environment variable names a folder. It has
        // no influence on the outcome of the test.
        if (const char *dir = std::getenv("HESTOVA_GRAB_DIR"))
            list.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("retlist.png")));
    }

    // Choose does not return until the list is closed, so the requests have to come from inside
    // its event loop. The zero timer is set before the call and fires once that loop runs: Down
    // moves from row 0 to row 1, then the given key ends the list.
    const auto choose = [&](RetailRequest key) {
        QTimer::singleShot(0, [&engine, key] {
            engine.Request(RetailRequest::Down);
            engine.Request(key);
        });
        return T_RetListForm::Choose(&engine, window.get(), QStringLiteral("Είδη"), titles, rows);
    };
    // Enter returns the index of the row, here 1. Cancel and Clear both return -1 although the
    // cursor stood on row 1, so callers must test for a negative value before they use it as an
    // index.
    EXPECT_EQ(choose(RetailRequest::Enter), 1);
    EXPECT_EQ(choose(RetailRequest::Cancel), -1);
    EXPECT_EQ(choose(RetailRequest::Clear), -1);

    // Given back: the window's own handler answers again once the list is gone.
    engine.Request(RetailRequest::Down);
    EXPECT_EQ(windowRequests.last(), RetailRequest::Down);
}

// The code field and the grid are two ways to the same answer. The rows carry an id (1 to 3) and a
// code (10 to 30) that differ, so the checks can tell that the dialog reports the id of the chosen
// row and not the code that was typed.
TEST_F(PosWindowTest, TheFunctionListAcceptsAListedCodeOrTheRowUnderTheCursor)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    const QList<TRetailFunctionRow> rows{{1, QStringLiteral("10"), QStringLiteral("Συρτάρι")},
                                         {2, QStringLiteral("20"), QStringLiteral("Αναφορά X")},
                                         {3, QStringLiteral("30"), QStringLiteral("Κλείσιμο")}};
    {
        TRetailFunction list(&engine, window.get(), rows);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        EXPECT_EQ(list.CodeEdit()->text(), QStringLiteral("10")) << "the row under the cursor gives its code";
        // 99 is none of the codes 10, 20 and 30. Enter then leaves the dialog open with result 0,
        // empties the field and puts the focus back in it, so the operator can type again at once.
        list.CodeEdit()->setText(QStringLiteral("99"));
        engine.Request(RetailRequest::Enter);
        EXPECT_EQ(list.result(), 0) << "a code outside the list is refused";
        EXPECT_TRUE(list.CodeEdit()->text().isEmpty());
        EXPECT_EQ(list.focusWidget(), list.CodeEdit());
        list.CodeEdit()->setText(QStringLiteral("30"));
        // The Function request confirms just as Enter does. Code 30 belongs to the third row, so
        // the chosen id is 3.
        engine.Request(RetailRequest::Function);
        EXPECT_EQ(list.result(), int(QDialog::Accepted));
        EXPECT_EQ(list.ChosenId(), 3);
        if (const char *dir = std::getenv("HESTOVA_GRAB_DIR"))
            list.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("functions.png")));
    }
    // The requests are sent from a zero timer because Choose blocks in its own event loop. The key
    // list is captured by value, so the timer's function has its own copy of it.
    const auto choose = [&](QList<RetailRequest> keys) {
        QTimer::singleShot(0, [&engine, keys] {
            for (const RetailRequest key : keys)
                engine.Request(key);
        });
        return TRetailFunction::Choose(&engine, window.get(), rows);
    };
    // The three Down requests end on the last row and Up goes back to the middle one, whose id is
    // 2. This also shows that Enter takes the row of the grid once the cursor has been moved.
    EXPECT_EQ(choose({RetailRequest::Down, RetailRequest::Down, RetailRequest::Down, RetailRequest::Up,
                      RetailRequest::Enter}),
              2) << "the grid takes the focus and ENTER takes its row";
    // Cancel returns -1, a value that is no id of the list, even though the cursor had been moved.
    EXPECT_EQ(choose({RetailRequest::Down, RetailRequest::Cancel}), -1);
}

// The close is decided by the engine's state alone here: the test sets Sales without selling
// anything. The refusal shows a message and leaves the window usable, and the same window closes
// once the state is Free again.
TEST_F(PosWindowTest, ClosingWithAnOpenReceiptIsRefused)
{
    auto form = openWindow();
    ASSERT_TRUE(form->Activate());
    form->Engine().SetState(S::Free);
    form->Engine().SetState(S::Sales);
    EXPECT_FALSE(form->close());
    // Asserted, not just expected, because last() on an empty list is undefined.
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Υπάρχει ανοιχτή απόδειξη / διαδικασία")));
    form->Engine().SetState(S::Free);
    EXPECT_TRUE(form->close());
}

// The transaction type a new receipt starts with: the default of the retail
// parameters, else the type of code 1. Without it the till does not open and
// says where the type is set, rather than storing every receipt pending.
struct ReceiptTypeCase
{
    const char *Name;
    // SQL run before the window opens. An empty string means no change.
    const char *Change;
    // Id written to RETAIL_TRANSACTION as the default type. It may name a type that does not
    // exist, as 99 does.
    int DefaultId;
    // What Activate must return. When it is false, one message naming the set-up page is expected
    // as well.
    bool Opens;
};

class PosWindowReceiptType : public PosWindowTest, public ::testing::WithParamInterface<ReceiptTypeCase>
{
};

// Both the type table and the default are changed before the window is created, since Activate
// decides with what it finds then. A till that opens is also put to use: one sale has to end as a
// complete receipt in series 50.
TEST_P(PosWindowReceiptType, TheTillOpensOnlyWithTheTypeOfItsReceipts)
{
    const ReceiptTypeCase &c = GetParam();
    // Looks at the first character, so the empty string of the case without a change runs no
    // statement.
    if (*c.Change)
        Exec(QString::fromUtf8(c.Change));
    SetAppInfoInt(QStringLiteral("RETAIL_TRANSACTION"), c.DefaultId);
    auto form = openWindow(QStringLiteral("1"));
    EXPECT_EQ(form->Activate(), c.Opens);
    // Other messages may appear while the till opens, so only those naming the menu path of the
    // transaction types are counted.
    QStringList named;
    for (const MessageRequest &box : boxes)
        if (box.text.contains(QStringLiteral("Βοηθητικά / Παράμετροι / Point Of Sales / Τύποι Συναλλαγής")))
            named << box.text;
    EXPECT_EQ(named.size(), c.Opens ? 0 : 1);
    if (c.Opens) {
        type(*form, QStringLiteral("1001\n"));
        form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
        form->FeedQueue();
        // The query joins receipt state and series in one text: state 0 and series 50 read "0/50".
        EXPECT_EQ(Value(QStringLiteral("SELECT RC_STATE || '/' || DS_ID FROM RECEIPT")).toString(), QStringLiteral("0/50"))
            << "complete, in the type's series";
    }
}

// The lookup has two steps, the default id first and then code 1. Id 1 still opens the till when
// its code is 7, because the id is enough. Id 99 is missing, so it depends on a type with code 1:
// present in the second case, renamed to 7 in the fourth. An empty table fails both steps.
INSTANTIATE_TEST_SUITE_P(
    Types, PosWindowReceiptType,
    ::testing::Values(ReceiptTypeCase{"NoTypeAtAll", "DELETE FROM POSTRANSACTION", 1, false},
                      ReceiptTypeCase{"DefaultGoneFallsBackToCodeOne", "", 99, true},
                      ReceiptTypeCase{"DefaultOfAnotherCode", "UPDATE POSTRANSACTION SET PTR_CODE = 7", 1, true},
                      ReceiptTypeCase{"NeitherDefaultNorCodeOne", "UPDATE POSTRANSACTION SET PTR_CODE = 7", 99, false}),
    [](const ::testing::TestParamInfo<ReceiptTypeCase> &info) { return std::string(info.param.Name); });

struct ClockCase
{
    // How many minutes the device's clock is behind the station's. The test subtracts it from the
    // station's time.
    int minutesOff;
    bool warns;
};

class PosWindowClock : public PosWindowTest, public ::testing::WithParamInterface<ClockCase>
{
};

// The station's clock is fixed at 12:00 on 5 March 2024 and the device's clock is planted before
// the window opens, since the comparison takes place while the till is activated.
TEST_P(PosWindowClock, ADeviceClockMoreThanTwoHoursOffWarns)
{
    now = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
    Planted(driver, &TPosDriverFields::DeviceDateTime) = now.addSecs(-60 * GetParam().minutesOff);
    auto form = openWindow();
    ASSERT_TRUE(form->Activate());
    // Searches through the messages by the start of their text, so an unrelated message does not
    // count as the warning.
    bool warned = false;
    for (const MessageRequest &box : boxes)
        warned = warned || box.text.startsWith(QStringLiteral("ΠΡΟΣΟΧΗ: Η ώρα του ταμειακού"));
    EXPECT_EQ(warned, GetParam().warns);
    if (warned) {
        // The message ends with the device's time and then the station's: 121 minutes before 12:00
        // is 09:59. It must also be the first message shown.
        EXPECT_TRUE(boxes.first().text.endsWith(QStringLiteral("05-03-2024 09:59 / 05-03-2024 12:00")));
    }
}

// The two cases sit one minute on either side of the limit of 120 minutes. They do not settle what
// happens at exactly two hours.
INSTANTIATE_TEST_SUITE_P(Clock, PosWindowClock, ::testing::Values(ClockCase{121, true}, ClockCase{119, false}));

// The station set-up loaded into a bare engine.
class StationSetupTest : public PosWindowTest
{
protected:
    // Reads the set-up into engine and values. A test has to write its rows before it calls this,
    // because they are read here and not later. The transaction made for the call is rolled back
    // at the end, so nothing done through it would stay in the database.
    void load()
    {
        fb::Transaction own(&DataMod->IBase);
        LoadStationSetup(own, DataMod->IBTransaction, engine, values);
        own.rollback();
    }
    T_Retail engine;
    TRetailStationValues values;
};

// Writes one station's set-up with values that cannot be confused with each other, loads it once
// and compares the engine's tables. Rows that point nowhere are mixed in, to show that they are
// passed over without disturbing the rest.
TEST_F(StationSetupTest, StationSettingsTransactionSeriesVatAndKeys)
{
    // PS_TRANSACTION holds one "type=series" pair per line. "2=17" gives type 2 the series 17 at
    // this station. "9=3" names a type that is not among the loaded ones and must not add one,
    // which is why two types are expected below.
    Exec(QStringLiteral("UPDATE POSSETUP SET PS_AUTODRAWER = 'T', PS_DRAWERMODE = 1, PS_DAILYPRINT = 1, "
                        "PS_GRAPHMODE = 'T', PS_ZEROPAY = 'F', PS_TRANSACTION = :LINES"),
         {{QStringLiteral("LINES"), QStringLiteral("2=17\r\n9=3")}});
    // Series 17 has document kind 41, so it can be seen whether the kind follows the station's
    // series or the type's own. The type is stored with series 50, and the expected kind is 0.
    Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, REC_VERSION) VALUES (17, 'ΤΔΑ', 41, 1)"));
    // Type 2 is stored with packing 'F' and operation 1. The loaded type has packing 1 all the
    // same, because the stored flag is overruled for operations other than 3.
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_PACKING, REC_VERSION) "
                        "VALUES (2, 2, 'Τιμολόγιο', 'F', 50, 0, 'F', 1, 'F', 1)"));
    // The table is emptied and filled with ten categories, A to J, with the rates 1 to 10. The
    // order is known this way, and there are more categories than the eight slots compared below.
    Exec(QStringLiteral("DELETE FROM VAT"));
    for (int i = 0; i < 10; ++i)
        Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (:ID, :CODE, :RATE, 0, 1)"),
             {{QStringLiteral("ID"), QVariant(i + 1)}, {QStringLiteral("CODE"), QVariant(QString(QChar(u'A' + i)))},
              {QStringLiteral("RATE"), QVariant(i + 1)}});
    Exec(QStringLiteral("DELETE FROM POSKEY"));
    Exec(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_DESC, VK_DATA) VALUES (5, 'Μετρητά', '[CASH]')"));
    // Three key bindings, three outcomes. Key 300 lies beyond the 256 codes checked below and must
    // leave no trace. Key 112 gets command 5 with its macro. Key 113 is bound to command 0, which
    // is loaded as -1 so that it differs from a key with no binding at all, whose command is 0.
    Exec(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 300, 5)"));
    Exec(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 112, 5)"));
    Exec(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_DESC) VALUES (0, 'Κενό')"));
    Exec(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 113, 0)"));
    load();

    // The stored modes are translated on loading, not copied: drawer mode 1 with the automatic
    // drawer switched on arrives as 2, and daily print mode 1 arrives as 3.
    EXPECT_EQ(engine.Settings().DrawerOpenWhen, 2);
    EXPECT_EQ(values.DailyPrintMode, 3);
    ASSERT_EQ(engine.Session.TransTypes().size(), 2u);
    const TRetailTransType &invoice = engine.Session.TransTypes()[1];
    EXPECT_EQ(invoice.Id, 2);
    EXPECT_EQ(invoice.Series, 17) << "the station's line gives the series";
    EXPECT_EQ(invoice.DocKind, 0) << "the kind stays that of the type's own series";
    EXPECT_EQ(invoice.Packing, 1) << "packing is forced on outside operation 3";
    EXPECT_EQ(engine.Session.TransTypes()[0].Series, 50);
    // Slots are counted from 1 while the letters start at A, so slot 1 holds A with rate 1 and
    // slot 8 holds H with rate 8. Index 0 is not looked at.
    for (std::size_t slot = 1; slot <= 8; ++slot) {
        EXPECT_EQ(engine.Settings().VatTable[slot].Letter, QChar(u'A' + int(slot) - 1));
        EXPECT_DOUBLE_EQ(engine.Settings().VatTable[slot].Rate, double(slot));
    }
    EXPECT_EQ(engine.Settings().KeyTable[112].Command, 5);
    EXPECT_EQ(engine.Settings().KeyTable[112].Macro, QStringLiteral("[CASH]"));
    EXPECT_EQ(engine.Settings().KeyTable[113].Command, -1) << "command 0 makes the key do nothing";
    // Goes over the whole table, so a binding that had been written to a wrong index would show up
    // under that key's number.
    for (std::size_t key = 0; key < 256; ++key) {
        if (key != 112 && key != 113) {
            EXPECT_EQ(engine.Settings().KeyTable[key].Command, 0) << "key " << key << ": key 300 changes nothing";
        }
    }
}

// The station's store code, which the coupons the till prints name ("ΚΑΤ.:"), is
// the local branch's code, which the shop number follows.
TEST_F(StationSetupTest, TheStationsStoreCodeIsItsBranchs)
{
    Exec(QStringLiteral("UPDATE BRANCH SET BR_CODE = '017' WHERE BR_LOCAL = 'T'"));
    // The branch was changed by plain SQL, so the application settings are read again before the
    // station set-up is loaded. The code is compared as text, which keeps the leading zero of 017.
    LoadAppSettings();
    load();
    EXPECT_EQ(engine.Settings().StoreCode.toStdString(), "017");
}

// The day text '1x3 7' has three digits among other characters. Digit n switches on element n - 1,
// so 1, 3 and 7 give the elements 0, 2 and 6 of the weekday array, and the x and the blank are
// passed over.
TEST_F(StationSetupTest, BonusDaysIgnoreOtherCharactersAndALoyaltyPrefixAddsItsRule)
{
    // The rule runs from yesterday to tomorrow, so it is in force on whatever day the test is run.
    // It is stored with value 10 and data 3, which differ from the loaded 0 and 1 and so show that
    // its mode replaces both.
    Exec(QStringLiteral("INSERT INTO BONUS (BN_ID, BN_CODE, BN_DESC, BN_DATE1, BN_DATE2, BN_TYPE, BN_MODE, BN_VALUE, "
                        "BN_DATA, BN_DAYS, REC_VERSION) VALUES (1, '1', 'Κανόνας', CURRENT_DATE - 1, CURRENT_DATE + 1, "
                        "1, 1, 10, 3, '1x3 7', 1)"));
    // The loyalty prefix is a setting and not a row of BARCODE. It is added after the rules of
    // that table, so the expected order is 28 and then 999, the latter with kind 4.
    SetAppInfoValue(QStringLiteral("LOYALTYCARDS_PREFIX"), QStringLiteral("999"));
    SetAppInfoInt(QStringLiteral("LOYALTYCARDS_TIMERANGE"), 1);
    // A rule with an empty prefix would match any code, as every text begins with the empty text.
    // It is skipped on loading, which leaves two patterns out of three candidates.
    Exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '', 1, 1)"));
    Exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (2, '28', 1, 0.001)"));
    load();
    ASSERT_EQ(engine.Loyalty.Promotions().Bonuses.size(), 1u);
    const TBonusRec &rule = engine.Loyalty.Promotions().Bonuses[0];
    EXPECT_EQ(rule.Weekdays, (std::array<bool, 7>{true, false, true, false, false, false, true}));
    EXPECT_DOUBLE_EQ(rule.Value, 0.0) << "mode 1 clears the value";
    EXPECT_DOUBLE_EQ(rule.Data, 1.0) << "mode 1 of type 1 rewards one";
    ASSERT_EQ(engine.Lines.LineSettings().BarcodePatterns.size(), 2u) << "the empty rule is skipped";
    EXPECT_EQ(engine.Lines.LineSettings().BarcodePatterns[0].Prefix, QStringLiteral("28"));
    EXPECT_EQ(engine.Lines.LineSettings().BarcodePatterns[1].Prefix, QStringLiteral("999"));
    EXPECT_EQ(engine.Lines.LineSettings().BarcodePatterns[1].Kind, 4);
    EXPECT_TRUE(values.LoyaltyPrefix);
    EXPECT_DOUBLE_EQ(engine.Loyalty.Promotions().MinVisitInterval, 16.66);
}

struct LookupCase
{
    // The code as it was scanned or typed. It may hold the wildcard * or a quote.
    const char *code;
    // 0 finds barcodes that begin with the code. 1 finds the code itself, or a pattern when it
    // contains a *.
    qint32 mode;
    // 1 when an item was found, -1 when nothing matches, 0 when the code is empty.
    qint32 answer;
    const char *offered; // the barcodes the list offers, "|"-separated; empty: none
    // Barcode of the item returned. It is empty when there is none, because the record is then
    // left without one.
    const char *found;
};

class PosItemLookup : public PosWindowTest, public ::testing::WithParamInterface<LookupCase>
{
};

// Four barcodes that overlap are added, so that each way of matching picks a different set: the
// prefix 12 takes 12, 123 and 1234, while the pattern 1*3 takes 123 and 1A3. The chooser is called
// when several items match; a single match, as for 123 in mode 1, is returned without asking.
TEST_P(PosItemLookup, ScannedCodesAreBoundAndMatchedByPrefixPatternOrEquality)
{
    addItem(3, QStringLiteral("12"), 1);
    addItem(4, QStringLiteral("123"), 1);
    addItem(5, QStringLiteral("1234"), 1);
    addItem(6, QStringLiteral("1A3"), 1);
    const LookupCase c = GetParam();
    QStringList offered;
    TItemRec item;
    const qint32 answer = FindRetailItem(DataMod->IBTransaction, QString::fromUtf8(c.code), c.mode, {}, item,
                                         [&offered](const QList<TItemChoice> &rows) {
                                             // The offered barcodes are collected in the order of
                                             // the list, so the comparison covers the order as
                                             // well as the set.
                                             for (const TItemChoice &row : rows)
                                                 offered << row.Barcode;
                                             // Picks the first row, which is why the expected item
                                             // is the first one of the offered list.
                                             return 0;
                                         });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(offered.join(u'|'), QString::fromUtf8(c.offered));
    EXPECT_EQ(item.Barcode, QString::fromUtf8(c.found));
    // The VAT data is filled in only along with an item, so it is checked only for the answer 1.
    if (answer == 1) {
        EXPECT_EQ(item.VatCode, QChar(u'A'));
        EXPECT_DOUBLE_EQ(item.VatRate, 24.0);
    }
}

// A code with quotes in it is compared as ordinary text. No barcode reads like that, so the answer
// is -1 in both modes and nothing is offered. The empty code is answered with 0 before any item is
// offered; taken as a prefix it would fit every barcode.
INSTANTIATE_TEST_SUITE_P(Codes, PosItemLookup,
    ::testing::Values(LookupCase{"12", 0, 1, "12|123|1234", "12"}, LookupCase{"1*3", 1, 1, "123|1A3", "123"},
        LookupCase{"123", 1, 1, "", "123"}, LookupCase{"1' OR '1'='1", 1, -1, "", ""},
        LookupCase{"1%' OR '1'='1", 0, -1, "", ""}, LookupCase{"", 0, 0, "", ""}));

// The statement's text depends on the mode alone. In mode 0 the % is added to the bound value, 12
// becoming 12%. In mode 1 the value is the code unchanged, so the quote in 12'3 needs no doubling.
TEST(PosItemCondition, TheCodeIsAParameterNeverPartOfTheStatement)
{
    const TItemCodeCondition prefix = ItemCodeCondition(QStringLiteral("12"), 0);
    EXPECT_EQ(prefix.Sql, QStringLiteral("IT_BARCODE LIKE :CODE"));
    EXPECT_EQ(prefix.Code, QStringLiteral("12%"));
    const TItemCodeCondition exact = ItemCodeCondition(QStringLiteral("12'3"), 1);
    EXPECT_EQ(exact.Sql, QStringLiteral("IT_BARCODE = :CODE"));
    EXPECT_EQ(exact.Code, QStringLiteral("12'3"));
}

// Whether the type's receipts are "issued by the cash register" ("T", the
// column's default, or "F"), a keyboard sale is printed and stored the same way.
class PosWindowSale : public PosWindowTest, public ::testing::WithParamInterface<const char *>
{
};

// Follows one sale from typed text to database rows: log-in, a barcode typed with Enter, the line
// in the window's table, then subtotal and cash as command text. Each stage is checked before the
// next, so a failure points at the stage that broke.
TEST_P(PosWindowSale, AKeyboardSaleEndsInOneStoredReceipt)
{
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_ENABLEINVOICE = :FLAG"),
         {{QStringLiteral("FLAG"), QString::fromLatin1(GetParam())}});
    // The sequence gives the next value, 1234, to the receipt. It returns as the last eight digits
    // of the receipt's barcode, 00001234.
    Exec(QStringLiteral("SET GENERATOR RECEIPT_SEQ TO 1233"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(form->Engine().State(), S::Free) << "the log-in text logs the operator in";
    type(*form, QStringLiteral("1001\n"));
    // The in-memory table behind the window's list is checked before payment, while the receipt is
    // still open. First() is needed because the field reads are made on the current record.
    TdxMemData &sales = form->Lines().SalesMDS();
    ASSERT_GE(sales.RecordCount(), 1);
    sales.First();
    EXPECT_EQ(sales.FieldByName(QStringLiteral("IT_BARCODE")).AsString(), QStringLiteral("1001"));
    EXPECT_EQ(sales.FieldByName(QStringLiteral("aa")).AsInteger(), 1);
    EXPECT_FALSE(sales.FieldByName(QStringLiteral("IP_ID")).IsNull());
    // Command text mixes names in brackets with plain typing. Here the subtotal is taken, 2,50 is
    // typed with a decimal comma and the amount is paid in cash, which covers one item 1001
    // exactly.
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    // A clean sale shows no message box. Any that came up is reported with its text, which tells
    // more than a count would.
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(form->Engine().State(), S::Change);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), 1);
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_BARCODE FROM RECEIPT")).toString(), QStringLiteral("R99999999900001234"));
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT")).toDouble(), 2.5);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_POS FROM RECEIPT")).toInt(), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PT_VALUE FROM PAYMENT")).toDouble(), 2.5);
    EXPECT_EQ(Value(QStringLiteral("SELECT IT_BARCODE FROM ITEMSALE")).toString(), QStringLiteral("1001"));
    QWidget &window = *form;
    window.resize(1024, 700);
    // The picture is only for looking at. Whether it could be saved is not checked.
    window.grab().save(ProgramFolder() + QStringLiteral("/pos_window_sale.png"));
}

INSTANTIATE_TEST_SUITE_P(IssuedByTheCashRegister, PosWindowSale, ::testing::Values("T", "F"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The keys a new database brings: F1 takes the subtotal, F2 pays in cash and
// the delivered cash mode takes more than is due and gives the change; F4 voids.
TEST_F(PosWindowTest, TheDeliveredFunctionKeysSellVoidAndPayWithChange)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    // Feeds the queue after each key, so the engine has dealt with one function key before the
    // next is pressed.
    const auto press = [&form](Qt::Key key) {
        QTest::keyClick(form.get(), key);
        form->FeedQueue();
    };
    // Three lines are sold: 2.50 + 4.00 + 2.50 = 9.00. Then 1001 is typed without Enter, so it
    // waits as input for the void key, which takes 2.50 off again. The receipt comes to 6.50.
    type(*form, QStringLiteral("1001\n1002\n1001\n"));
    type(*form, QStringLiteral("1001"));
    press(Qt::Key_F4);
    press(Qt::Key_F1);
    EXPECT_EQ(form->Engine().State(), S::Subtotal);
    // 10 is given for 6.50. The payment row keeps both figures: the 6.50 that counts for the
    // receipt and the 10.00 that was handed over.
    type(*form, QStringLiteral("10"));
    press(Qt::Key_F2);
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(form->Engine().State(), S::Change);
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT")).toDouble(), 6.5) << "one 1001 voided";
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PT_VALUE FROM PAYMENT")).toDouble(), 6.5) << "what the receipt counts";
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT PT_CURRVALUE FROM PAYMENT")).toDouble(), 10.0) << "what was given";
}

// The delivered map's quantity key: "3", the numeric pad's "*" and a scanned code
// sell three of the item; the scanned code alone sells one again.
TEST_F(PosWindowTest, TheDeliveredQuantityKeyAndAScanSellTheTypedQuantity)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    QTest::keyClick(form.get(), Qt::Key_3);
    // The modifier marks the key as the one on the numeric pad, which is the key the delivered map
    // binds to the quantity.
    QTest::keyClick(form.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
    form->FeedQueue();
    ASSERT_EQ(form->Engine().CurrentInputMode(), 3) << "the quantity waits for the item";
    // The scan arrives through ScannerData and not as key presses. The queue is fed after each
    // scan, so the quantity is used up by the first item before the second one comes in.
    form->ScannerData(QStringLiteral("1001"));
    form->FeedQueue();
    form->ScannerData(QStringLiteral("1002"));
    form->FeedQueue();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    const T_Retail &engine = form->Engine();
    ASSERT_GE(engine.Receipt.Lines().size(), 2u);
    // The first line has quantity 3 and value 3 x 2.50 = 7.50. The second has quantity 1, which
    // shows that the typed quantity does not stay behind for the next item.
    EXPECT_EQ(engine.Receipt.Lines()[0].rec.Code.text(), QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.Quantity, 3.0);
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.Value, 7.5);
    EXPECT_EQ(engine.Receipt.Lines()[1].rec.Code.text(), QStringLiteral("1002"));
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[1].rec.Quantity, 1.0);
}

// However its VAT category is written (Latin or Greek letter, digit) and however
// the transaction type drives the device, an item sells on the station without a
// device, which reads its VAT table as it starts.
struct DemoSaleCase
{
    const char *Name;
    // Written both to the VAT table and to the item prices, so the two agree in whichever alphabet
    // the case uses.
    const char *VatCode;
    // PTR_OPERATION of the transaction type, which controls how the device is driven during the
    // sale.
    int Operation;
};

class PosWindowDemoSale : public PosWindowTest, public ::testing::WithParamInterface<DemoSaleCase>
{
};

// All three updates come before the demo device is given its rates and departments, since it is
// handed what the database holds at that moment. With the old letter in its table the device would
// not know the category of the item being sold.
TEST_P(PosWindowDemoSale, AnItemSellsAndTheReceiptIsStoredComplete)
{
    const DemoSaleCase &c = GetParam();
    const QString code = QString::fromUtf8(c.VatCode);
    Exec(QStringLiteral("UPDATE VAT SET VAT_CODE = :CODE"), {{QStringLiteral("CODE"), code}});
    Exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = :CODE"), {{QStringLiteral("CODE"), code}});
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), {{QStringLiteral("OP"), c.Operation}});
    // Declared before the window, so it is destroyed after it. The window gets a pointer to it
    // through ConnectRetailClient and does not own it.
    TNonePosDM demo;
    demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
    demo.SetDepartments(ReadDatabaseDepartments(DataMod->IBTransaction));
    auto form = openWindow(QStringLiteral("1"));
    // Has to be set before Activate, which connects the till to its device.
    form->ConnectRetailClient = [&demo] { return &demo; };
    ASSERT_TRUE(form->Activate());
    type(*form, QStringLiteral("1001\n"));
    EXPECT_EQ(form->Engine().State(), S::Sales) << "the scanned code is sold";
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(form->Engine().State(), S::Change);
    // State and number in one text: state 0 for a complete receipt, and 000001, the first number
    // of the new demo device.
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_STATE || '/' || RC_NO FROM RECEIPT")).toString(), QStringLiteral("0/000001"));
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), 1);
}

// The first two cases look the same in print but are different characters, the Latin A and the
// Greek capital alpha. The last two keep the Latin letter and vary the operation instead.
INSTANTIATE_TEST_SUITE_P(Codes, PosWindowDemoSale,
                         ::testing::Values(DemoSaleCase{"LatinLetter", "A", 0}, DemoSaleCase{"GreekLetter", "Α", 0},
                                           DemoSaleCase{"Digit", "1", 0}, DemoSaleCase{"PrintedAtTheEnd", "A", 1},
                                           DemoSaleCase{"PaymentsAtTheEnd", "A", 2}),
                         [](const ::testing::TestParamInfo<DemoSaleCase> &info) { return std::string(info.param.Name); });

// A transaction type without a device prints the receipt by its series' print mode: 1 and 2
// ask first (Yes or No focused), 3 prints without asking; a print declined keeps the
// stored receipt, unprinted.
struct PrintModeCase
{
    const char *Name;
    // DS_PRINTMODE of series 50, the series the receipt goes to.
    int Mode;
    // What the test answers to a box with a Yes button. It plays no part where no question is
    // expected, as in modes 3 and 4.
    int Answer;
    bool Asked;
    bool Printed;
};

class PosWindowPrintMode : public PosWindowTest, public ::testing::WithParamInterface<PrintModeCase>
{
};

// Sells one item on a transaction type of operation 3 and compares three things that must agree:
// the questions put, the print requests made and the RC_PRINTED flag of the stored receipt. The
// receipt itself has to be there in each case, whatever became of the print.
TEST_P(PosWindowPrintMode, TheReceiptPrintsByTheSeriesModeAndStaysStored)
{
    const PrintModeCase &c = GetParam();
    Exec(QStringLiteral("UPDATE DOCSERIES SET DS_PRINTMODE = :MODE WHERE DS_ID = 50"),
        { { QStringLiteral("MODE"), c.Mode } });
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = 3"));
    QStringList questions;
    // Answers the boxes while it is in scope. A box that offers Yes gets the answer of the case,
    // any other gets OK. Only boxes with the question icon are noted, so a plain message would not
    // be taken for the print question.
    const MessageAnswerer answerer([&questions, &c](const MessageRequest &request) {
        if (request.icon == MessageIcon::Question)
            questions << request.text;
        return request.buttons.contains(mrYes) ? c.Answer : int(mrOk);
    });
    int prints = 0;
    // Replaces the print handler for this test and puts the former one back at the end of the
    // scope. A request counts only when it is of kind 1 and carries the id of a stored row, so a
    // print asked for before the receipt was stored would not be counted.
    const TScopedHook<TPrintVFormHandler> print(
        PrintVFormHandler(), [&prints](const TPrintVFormRequest &request) {
            prints += request.Kind == 1 && request.RecordId > 0 ? 1 : 0;
            return true;
        });
    TNonePosDM demo;
    demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
    demo.SetDepartments(ReadDatabaseDepartments(DataMod->IBTransaction));
    auto form = openWindow(QStringLiteral("1"));
    form->ConnectRetailClient = [&demo] { return &demo; };
    ASSERT_TRUE(form->Activate());
    type(*form, QStringLiteral("1001\n"));
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    // Compares the whole list, so a question asked twice would fail as well as one that is
    // missing.
    EXPECT_EQ(questions,
        c.Asked ? QStringList { QStringLiteral("Να εκτυπωθεί το παραστατικό ;") } : QStringList {});
    EXPECT_EQ(prints, c.Printed ? 1 : 0);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1) << "a declined print keeps the receipt";
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT")).toString(),
        c.Printed ? QStringLiteral("T") : QStringLiteral("F"));
}

// Mode 1 appears with both answers, to separate being asked from being printed. Mode 4 neither
// asks nor prints, and its receipt keeps the flag F.
INSTANTIATE_TEST_SUITE_P(Modes, PosWindowPrintMode,
    ::testing::Values(PrintModeCase { "AskedAndPrinted", 1, mrYes, true, true },
        PrintModeCase { "AskedAndDeclined", 1, mrNo, true, false },
        PrintModeCase { "AskedNoFocusedAndPrinted", 2, mrYes, true, true },
        PrintModeCase { "PrintedWithoutAsking", 3, mrYes, false, true },
        PrintModeCase { "NeverPrinted", 4, mrYes, false, false }),
    [](const ::testing::TestParamInfo<PrintModeCase> &info) { return std::string(info.param.Name); });

// A receipt numbered by its series, voided by the cashier while open, gives its
// number back: the next receipt shows and stores it.
TEST_F(PosWindowTest, AReceiptVoidedWhileOpenGivesItsSeriesNumberToTheNext)
{
    // Operation 3 makes the series number the receipt. Series 50 stands at 5, so the first sold
    // line takes 6 and the counter in the database shows 6 while the receipt is still open.
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = 3"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    type(*form, QStringLiteral("1001\n"));
    ASSERT_EQ(engine.Receipt.Header().ReceiptNo.text(), QStringLiteral("000006"));
    ASSERT_EQ(Value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 50")).toInt(), 6);
    form->QueueCommand(QStringLiteral("[VOIDRECEIPT]"));
    form->FeedQueue();
    ASSERT_EQ(engine.State(), S::Free);
    // The void puts the counter back from 6 to 5. This works because nobody took a number in
    // between.
    EXPECT_EQ(Value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 50")).toInt(), 5);
    type(*form, QStringLiteral("1001\n"));
    EXPECT_EQ(engine.Receipt.Header().ReceiptNo.text(), QStringLiteral("000006"));
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    // LIST joins the numbers of all stored receipts, so the single 000006 shows both that the
    // number was used again and that the voided receipt left no row.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(RC_NO) FROM RECEIPT")).toString(), QStringLiteral("000006"));
}

// With shifts on the window holds the operator to the drawer rules and warns at
// the next receipt once the cash of today passes the limit; a recall by barcode
// is refused while a receipt is under way.
TEST_F(PosWindowTest, ShiftRulesCashLimitAndRecallGoThroughTheWindow)
{
    // The shift settings are written before the window opens. The limit of 2 lies below the price
    // of one item 1001, so a single sale is enough to pass it.
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    SetAppInfoInt(QStringLiteral("SHIFTS_CASH_LIMIT"), 2);
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    EXPECT_EQ(engine.Host().GetCashState(2), 3) << "no opening yet";
    EXPECT_EQ(engine.Host().GetCashState(1), 0);
    type(*form, QStringLiteral("1001\n"));
    // The recall is refused with 3 because a line has already been sold. The barcode looked for
    // need not exist for that.
    EXPECT_EQ(engine.Host().FindReceiptByBarcode(QStringLiteral("R00000000000000001")), 3);
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    // The sale brings 2.50 into a drawer with a limit of 2, yet no warning may come at the
    // payment. It is due when the next receipt begins.
    ASSERT_TRUE(boxes.isEmpty()) << boxes.first().text.toStdString();
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    EXPECT_DOUBLE_EQ(engine.Host().GetCashTotal(0), 2.5);
    // A deposit of 20.00 at 09:15 by this operator: the only drawer move of the day.
    Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                        "RC_VATFLAG, RC_PRINTED, PA_ID, RC_OPERATOR, RC_VALUE, RC_NO) VALUES (900, 1, 1, CURRENT_DATE, "
                        "'09:15:00', 46, 50, 0, 0, 1, 'T', 0, :USER, 20, '000900')"),
         {{QStringLiteral("USER"), QVariant(engine.Receipt.StatusRecord().UserId)}});
    // The payment that belongs to the deposit. With it the deposit has a row in both tables, like
    // a receipt that the till stored.
    Exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_CURRVALUE, PT_DATE, "
                        "PT_TIME, ACC_ID) VALUES (900, 900, 1, 2, 1, 20, 20, CURRENT_DATE, CURRENT_TIME, 0)"));
    TStrList lines;
    T_RMessage message;
    // Report 4 lists the drawer moves. The deposit gives one line, starting with its time and
    // ending with its amount, while the sale of 2.50, also paid in cash, must not appear in it.
    EXPECT_TRUE(engine.Host().CashReport(message, lines, 4));
    ASSERT_EQ(lines.Count(), 1) << "the sale is no drawer move";
    EXPECT_TRUE(lines.Get(0).startsWith(QStringLiteral("09:15 - "))) << lines.Get(0).toStdString();
    EXPECT_TRUE(lines.Get(0).endsWith(QStringLiteral(" 20,00"))) << lines.Get(0).toStdString();
    // The first item of a new receipt brings up the warning, and it is the only box so far.
    type(*form, QStringLiteral("1002\n"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().text, QStringLiteral("Οριο μετρητών ταμείου. πραγματοποιήσετε ανάλυψη μετρητών."));
    EXPECT_EQ(boxes.first().icon, MessageIcon::Warning);
}

// Every card transaction takes the next terminal reference, whether the terminal
// answers or not, and hands it to the terminal.
TEST_F(PosWindowTest, EachCardTransactionTakesTheNextReference)
{
    // The setting holds the last reference used, so the first transaction takes 42. Reading it
    // back after the two requests shows that the counter is kept in the database and not just in
    // the window.
    SetAppInfoInt(QStringLiteral("ECR_RF_NO"), 41);
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    form->Engine().Request(RetailRequest::CardPayment, QStringLiteral("10,00"));
    EXPECT_EQ(form->CardTerminalText(), QStringLiteral("42"));
    form->Engine().Request(RetailRequest::CardType9Transaction, QStringLiteral("10,00"));
    EXPECT_EQ(form->CardTerminalText(), QStringLiteral("43"));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("ECR_RF_NO"), 0), 43);
    // A card payment's reference is taken ahead, for the journal to keep; the
    // payment's request then goes to the terminal with it.
    EXPECT_EQ(form->Engine().Request(RetailRequest::TakeCardReference), 44);
    form->Engine().Request(RetailRequest::CardPayment, QStringLiteral("10,00"));
    EXPECT_EQ(form->CardTerminalText(), QStringLiteral("44"));
    // 44 was used up by the payment before, so this one moves the counter on to 45.
    form->Engine().Request(RetailRequest::CardPayment, QStringLiteral("10,00"));
    EXPECT_EQ(form->CardTerminalText(), QStringLiteral("45")) << "a payment without one takes its own";
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("ECR_RF_NO"), 0), 45);
}

// SELLER and DELIVER by code put the seller and the courier on the receipt; an
// inactive seller or an unknown courier is refused.
TEST_F(PosWindowTest, SellerAndCourierByCodeReachTheReceipt)
{
    // One courier and two sellers, of whom the second is inactive. Code 9 is given to no courier,
    // so both kinds of refusal can be tried.
    Exec(QStringLiteral("INSERT INTO DELIVER (DLV_ID, DLV_CODE, DLV_DESC) VALUES (1, '8', 'Διανομέας')"));
    Exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (1, '7', 'Γιάννης', 'T', 1)"));
    Exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (2, '6', 'Ανενεργός', 'F', 1)"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    type(*form, QStringLiteral("1001\n"));
    EXPECT_EQ(engine.Request(RetailRequest::Seller, QStringLiteral("7")), 1);
    // The header keeps the seller as one block of bytes: a ShortString<5> with the code, directly
    // followed by a ShortString<39> with the name. The parts are copied out by offset, so the two
    // sizes here must match the layout that the engine writes.
    ShortString<5> code;
    ShortString<39> name;
    std::memcpy(static_cast<void *>(&code), engine.Receipt.Header().Seller, sizeof code);
    std::memcpy(static_cast<void *>(&name), engine.Receipt.Header().Seller + sizeof code, sizeof name);
    EXPECT_EQ(code.text(), QStringLiteral("7"));
    EXPECT_EQ(name.text(), QStringLiteral("Γιάννης"));
    // A seller who exists but is inactive is refused with a negative answer, in the same way as
    // the unknown courier below.
    EXPECT_LT(engine.Request(RetailRequest::Seller, QStringLiteral("6")), 0);
    EXPECT_EQ(engine.Request(RetailRequest::Deliver, QStringLiteral("8")), 1);
    EXPECT_EQ(engine.Session.CourierCode(), QStringLiteral("8"));
    EXPECT_EQ(engine.Session.CourierName(), QStringLiteral("Διανομέας"));
    EXPECT_LT(engine.Request(RetailRequest::Deliver, QStringLiteral("9")), 0);
}

// The engine's customer search goes through the window: one match fills the
// record and the receipt's tax id, an unknown text falls back to the default.
TEST_F(PosWindowTest, TheCustomerSearchFillsTheRecordOrFallsBackToTheDefault)
{
    // One customer with a phone number, a tax id and a discount, so that the search has something
    // to find by phone and by name. The doubled quote in the statement is SQL's way of writing a
    // single one.
    Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_PHONE1, ACC_DISCP) "
                        "VALUES (901, 2, 'C1', 'O''Brien', '099999999', '6944111222', 5)"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    // SelectRecord works on the bytes of the record. The lambda clears the record, puts the text
    // in, passes a copy of the bytes and copies the answer back. Clearing comes first, so that the
    // fields of an earlier hit cannot be mistaken for a new result.
    const auto search = [&engine](const QString &text, TCustomerSearch &record) {
        ClearRecord(record);
        record.Text.setText(text);
        QByteArray bytes(reinterpret_cast<const char *>(&record), sizeof record);
        const qint32 result = engine.Host().SelectRecord(bytes);
        std::memcpy(static_cast<void *>(&record), bytes.constData(), sizeof record);
        return result;
    };
    TCustomerSearch record;
    ASSERT_EQ(search(QStringLiteral("6944*"), record), 1);
    EXPECT_EQ(record.Id, 901);
    EXPECT_EQ(record.Name.text(), QStringLiteral("O'Brien"));
    // A match changes the open receipt too: its header takes over the tax id and the discount of
    // 5.
    EXPECT_EQ(engine.Receipt.Header().TransCustomerAfm.text(), QStringLiteral("099999999"));
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().CustomerDiscount, 5.0);
    // The customer is set once more before a search that fails. Otherwise the check that the
    // default customer returned could not tell a fallback from a session that never had another
    // one.
    engine.Session.TakeCustomer(901);
    EXPECT_EQ(search(QStringLiteral("6944"), record), 2) << "without a wildcard only the whole number matches";
    EXPECT_EQ(engine.Session.CustomerId(), form->Station().DefaultCustomerId);
    EXPECT_EQ(search(QStringLiteral("O'Brien"), record), 1);
}

// The receipt store on an engine filled by hand: one sale line of 10.00 in VAT
// slot 1 paid in cash, on series 50.
class ReceiptStoreTest : public PosWindowTest
{
protected:
    // The base set-up goes first, since the transaction needs the opened database. The store is
    // built on the transaction and the engine and is given its site and station. The engine then
    // receives a header, one line and one payment that agree with each other.
    void SetUp() override
    {
        PosWindowTest::SetUp();
        // The window's transaction, read committed like the window's own.
        own = std::make_unique<fb::Transaction>(&DataMod->IBase);
        own->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
        store = std::make_unique<TRetailReceiptStore>(*own, engine);
        store->SiteNumber = 1;
        store->StationName = QStringLiteral("TILL1");
        store->LockRetryMs = 10;
        ArrangeStatus(engine.Receipt, [](TStatusRec &s) {
            TReceiptRec &receipt = s.Receipt;
            receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
            receipt.TransSeries = 50;
            receipt.Fiscal = 1;
            receipt.Total = 10.0;
            receipt.GrossByVat[0] = 10.0;
            // 10.00 at 24% is 10 / 1.24 = 8.06 net, which leaves 1.94 as VAT. Index 0 of the
            // arrays is VAT slot 1.
            receipt.NetByVat[0] = 8.06;
            receipt.ReceiptNo.setText(QStringLiteral("000042"));
        });
        // One sale of 10.00 and a cash payment of 10.00, so the receipt is fully paid. Both are
        // marked as committed, which a line needs in order to be stored.
        addLine(SaleLineKind::Sale, 10.0);
        TPayLineRec payment{};
        payment.Committed = 1;
        payment.Value = 10.0;
        payment.Amount = 10.0;
        payment.CurrencyAmount = 10.0;
        payment.PmId = 1;
        payment.PayKind = 41;
        engine.Receipt.AddPayment(payment, TestReceiptKey());
    }

    // Adds a committed line of item 1001 with quantity 1 and VAT at 24%. The amount may be
    // negative, for a discount or a void, but the quantity stays 1, so a test that needs a
    // negative quantity has to change it on the line afterwards.
    void addLine(SaleLineKind kind, double amount)
    {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.PriceId = 1;
        line->rec.ItemId = 1;
        line->rec.Kind = kind;
        line->rec.Code.setText(QStringLiteral("1001"));
        line->rec.Quantity = 1;
        line->rec.Price = amount;
        line->rec.Value = amount;
        line->rec.Amount = amount;
        line->rec.NetAmount = amount / 1.24;
        line->rec.VatCode = 'A';
        line->rec.VatRate = 24;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
    }

    // Gives the receipt a card and one present that was handed out, which leads to one row in
    // RECEIPTPRESENT when the receipt is stored. The card record is zeroed first, so its points
    // are 0 unless a test sets them. Presents are appended, so a second call would add a second
    // one.
    void giveCard()
    {
        TCardRec card;
        std::memset(static_cast<void *>(&card), 0, sizeof card);
        card.CardNo.setText(QStringLiteral("C100"));
        engine.Receipt.SetCardCustomer(card, TestReceiptKey());
        TPresentRec present;
        present.Id = 7;
        present.Mode = 1;
        present.Given = true;
        present.Description = QStringLiteral("Δώρο");
        engine.Loyalty.SetupPromotions().Presents.push_back(present);
    }

    // The two steps of a save, in the order they need: BeginReceiptSave opens the row that
    // SaveReceipt then fills. The first step is expected to succeed, so tests that look for a
    // failure there call it themselves.
    TReceiptSaveResult save()
    {
        EXPECT_EQ(store->BeginReceiptSave(), 1);
        return store->SaveReceipt();
    }

    int seriesNumber() { return Value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 50")).toInt(); }

    // Another station of the site takes the next number of series 50.
    static void anotherStationTakesANumber()
    {
        // Uses a transaction of its own and commits it, so the new number is visible at once to
        // other transactions that read committed rows.
        fb::Transaction other(&DataMod->IBase);
        fb::Query take(&other, QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = DS_NUMBER + 1 WHERE DS_ID = 50"));
        take.execute();
        other.commit();
    }

    // The number the receipt shows as the engine asks for it (request 33).
    QString shownNumber()
    {
        store->ReadSeriesNumber(1, 0);
        return engine.Receipt.Header().ReceiptNo.text();
    }

    // The order of these members matters. They are destroyed from last to first, so the store goes
    // before the transaction and the engine it was built on.
    T_Retail engine;
    std::unique_ptr<fb::Transaction> own;
    std::unique_ptr<TRetailReceiptStore> store;
};

// The receipt gets two lines that must not be stored: a subtotal discount, and a sale whose
// Committed flag is put back to 0. One ITEMSALE row is left, the 10.00 from the set-up.
TEST_F(ReceiptStoreTest, TheReceiptItsLinesAndPaymentsAreStoredTogether)
{
    addLine(SaleLineKind::TotalDiscount, -1.0);
    addLine(SaleLineKind::Sale, 3.0);
    engine.Receipt.ChangeLine(engine.Receipt.Lines().size() - 1, TestReceiptKey()).rec.Committed = 0;
    giveCard();
    EXPECT_EQ(save().Answer(), 1);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), 1) << "neither the subtotal discount nor an open line is stored";
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), 1);
    EXPECT_EQ(Count(QStringLiteral("RECEIPTPRESENT")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000042"));
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT")).toString(), QStringLiteral("T"));
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_KIND FROM RECEIPT")).toInt(), 0);
    // The VAT column is the difference of the two header amounts: 10.00 - 8.06 = 1.94.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT RC_TOTFV1 FROM RECEIPT")).toDouble(), 1.94);
    // Request 30 at start: the journal of a receipt that reached its end names
    // the stored row; one still open never does.
    engine.Receipt.EndAs(ReceiptEndKind::Finished, TestReceiptKey());
    // The same stored row is found or not depending on how the engine's receipt ended: 1 once it
    // is Finished, 0 when it is set back to Open.
    EXPECT_EQ(store->ReceiptExists(), 1);
    engine.Receipt.EndAs(ReceiptEndKind::Open, TestReceiptKey());
    EXPECT_EQ(store->ReceiptExists(), 0);
    EXPECT_DOUBLE_EQ(store->LastReceiptTotal, 10.0);
}

// One store stores receipt after receipt on the statements and writers it keeps:
// each receipt's rows hold its own values (a card, a seller, a vehicle of the one
// before are not carried into the next), and each posts as the switches say at its
// own save.
TEST_F(ReceiptStoreTest, ReceiptAfterReceiptEachStoresItsOwnValuesAndPostsAsTheSwitchesSayThen)
{
    // The receipts are dated 5 March 2024 and the second one posts to the account totals, so the
    // fiscal year 2024 is added first.
    AddFiscalYear([](const QString &sql) { Exec(sql); }, 1, 2024);
    Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (900, 2, 'ΛΙΑΝ', 'Πελάτης')"));
    engine.Session.TakeCustomer(900);
    // Sets the number and both posting switches immediately before the save. A store that had kept
    // the switches from an earlier receipt would post the wrong ones.
    const auto saveAs = [&](const QString &number, bool posting) {
        ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.ReceiptNo.setText(number); });
        store->PostAccounts = posting;
        store->PostItems = posting;
        return save().Answer();
    };
    // Without a posting there is no row to add up and SUM gives null, which COALESCE turns into 0.
    const auto customerDebit = [] {
        return Value(QStringLiteral("SELECT COALESCE(SUM(ATL_V1), 0) FROM ACCOUNTTOTAL WHERE ACC_ID = 900")).toDouble();
    };

    giveCard();
    engine.Session.TakeVehicle(QStringLiteral("ΙΚΥ 1234"));
    engine.Receipt.ChangeLine(0, TestReceiptKey()).rec.SellerId = 3;
    ASSERT_EQ(saveAs(QStringLiteral("000042"), false), 1);
    EXPECT_DOUBLE_EQ(customerDebit(), 0.0);

    // Takes back what the first receipt had: card, present, vehicle and seller. The store stays
    // the same object, so anything it still held from the first save would turn up in the second
    // row.
    TCardRec noCard;
    std::memset(static_cast<void *>(&noCard), 0, sizeof noCard);
    engine.Receipt.SetCardCustomer(noCard, TestReceiptKey());
    engine.Loyalty.SetupPromotions().Presents.clear();
    engine.Session.TakeVehicle(QString());
    engine.Receipt.ChangeLine(0, TestReceiptKey()).rec.SellerId = 0;
    ASSERT_EQ(saveAs(QStringLiteral("000043"), true), 1);
    EXPECT_DOUBLE_EQ(customerDebit(), 10.0) << "posted by the second receipt";
    ASSERT_EQ(saveAs(QStringLiteral("000044"), false), 1);
    EXPECT_DOUBLE_EQ(customerDebit(), 10.0) << "the third posts nothing";

    // One group per receipt: number, card, vehicle and card flag. The first has the card, the
    // vehicle and T; the other two have empty texts and a dash, which stands for null. The inner
    // ORDER BY fixes the order in which LIST joins them.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(RC_NO || ':' || COALESCE(RC_CARDNO, '') || ':' || "
                                   "COALESCE(RC_VEHICLE, '') || ':' || COALESCE(RC_CARDCNT, '-'), ' ') FROM "
                                   "(SELECT * FROM RECEIPT ORDER BY RC_NO)"))
                  .toString()
                  .toStdString(),
              "000042:C100:ΙΚΥ 1234:T 000043:::- 000044:::-");
    // The seller of each line in the order of the receipts: 3 for the first and 0 after that.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(COALESCE(S.SL_ID, 0), ' ') FROM (SELECT I.SL_ID FROM ITEMSALE I JOIN "
                                   "RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS ORDER BY R.RC_NO) S"))
                  .toString()
                  .toStdString(),
              "3 0 0");
    EXPECT_EQ(Count(QStringLiteral("RECEIPTPRESENT")), 1);
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), 3);
}

// Lines are matched by their price row. A correction is folded into the first earlier sale line of
// the same row and its own line disappears. A sale whose quantity reaches zero disappears as well,
// and a correction with no sale before it stays as it is.
TEST(PosLinePacking, CorrectionsAndDiscountsFoldIntoTheirSaleLine)
{
    std::vector<std::unique_ptr<TSaleLine>> lines;
    // Sets the amount equal to the value and works out the net at 24%, so that after folding all
    // three figures can be checked against the same sum.
    const auto add = [&lines](SaleLineKind kind, qint32 priceId, double quantity, double price, double value) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Kind = kind;
        line->rec.PriceId = priceId;
        line->rec.Quantity = quantity;
        line->rec.Price = price;
        line->rec.Value = value;
        line->rec.Amount = value;
        line->rec.NetAmount = value / 1.24;
        lines.push_back(std::move(line));
    };
    add(SaleLineKind::Void, 7, -1, 4, -4);  // a void before any sale of its row stays
    add(SaleLineKind::Sale, 1, 2, 5, 10);  // A
    add(SaleLineKind::Sale, 2, 1, 3, 3);  // B
    add(SaleLineKind::Void, 1, -1, 5, -5);  // void of one A
    add(SaleLineKind::Discount, 1, 0, 0, -1);  // discount on A
    add(SaleLineKind::Refund, 2, -1, 3, -3);  // return of B: B goes with it
    add(SaleLineKind::Coupon, 9, 0, 0, -2);  // discount without a sale line stays
    add(SaleLineKind::Sale, 1, 1, 5, 5);  // a second A line is left alone
    add(SaleLineKind::Present, 1, 0, 0, -1);  // folded into the first A
    // Line A starts as 2 x 5 = 10. The void leaves 1 x 5 = 5, the discount makes it 4 and the
    // present 3. B and its return cancel out. Of the nine lines four remain, in their old order:
    // the early void, A, the coupon and the second A.
    MergeLineCorrections(lines);

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->rec.Kind, SaleLineKind::Void);
    EXPECT_EQ(lines[0]->rec.PriceId, 7);
    const TSalesRec &a = lines[1]->rec;
    EXPECT_EQ(a.PriceId, 1);
    EXPECT_DOUBLE_EQ(a.Quantity, 1.0);
    EXPECT_DOUBLE_EQ(a.Value, 3.0);
    EXPECT_DOUBLE_EQ(a.Amount, 3.0);
    EXPECT_NEAR(a.NetAmount, 3.0 / 1.24, 1e-9);
    // The shown discount is measured against the quantity that is left: 1 x 5.00 less 3.00 is
    // 2.00, which is 40% of 5.00.
    EXPECT_NEAR(a.ShownDiscountPercent, 40.0, 1e-9);
    EXPECT_EQ(lines[2]->rec.Kind, SaleLineKind::Coupon);
    EXPECT_EQ(lines[3]->rec.Kind, SaleLineKind::Sale);
    EXPECT_DOUBLE_EQ(lines[3]->rec.Value, 5.0);
}

// Every column of every row a till receipt stores, as the store wrote them before
// its rows went through the documents' row writer: a receipt of a fiscal device
// with a card, texts and a card payment, and one numbered by its series without a
// device.
TEST_F(ReceiptStoreTest, TheStoredRowsKeepEveryColumn)
{
    const struct
    {
        const char *name;
        // Run after the lines were reset and before the save. The engine is not reset between the
        // cases, so the second one still has the card, vehicle, reference document and card
        // payment of the first, as its expected rows show.
        std::function<void()> prepare;
        QStringList rows;
    } cases[] = {
        {"fiscal device, card and texts",
         [this] {
             giveCard();
             // Longer than its column on purpose. The expected RC_CDATA keeps the first 15
             // characters.
             engine.Session.SetTransactionCustomer(QStringLiteral("Πελάτης λιανικής με μακρύ όνομα"));
             engine.Session.TakeVehicle(QStringLiteral("ΙΚΑ1234"));
             engine.SetReferenceDocument(QStringLiteral("ΔΑ 17"));
             // The add-ons are stored as bytes and shown in hexadecimal: the three characters of
             // "1;2" are 31, 3b and 32.
             engine.Receipt.SetLineAddOns(0, QByteArrayLiteral("1;2"), TestReceiptKey());
             TPayLineRec &payment = engine.Receipt.ChangePayment(0, TestReceiptKey());
             payment.PayKind = 42;
             payment.CardNo.setText(QStringLiteral("4111111111111111"));
             payment.CardName.setText(QStringLiteral("VISA"));
             payment.TerminalInfo.setText(QStringLiteral("T1"));
             payment.TransactionInfo.setText(QStringLiteral("TX9"));
         },
         {"RECEIPT: RC_ID=1; RC_POS=1; RC_DATE=2024-03-05; RC_TIME=10:30:00.000; RC_KIND=0; DS_ID=50; "
           "RC_NO=000042; ACC_ID=0; RC_OPERATOR=0; RC_STATE=0; RC_VALUE=10.000; RC_DISC=0.000; "
           "RC_TOTNV1=8.060; RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
           "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=1.940; RC_TOTFV2=0.000; "
           "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
           "RC_TOTFV8=0.000; RC_CURRENCY=0; RC_VATFLAG=1; RC_PRINTED=T; RC_TRANSD=F; RC_REFDOC=ΔΑ 17; "
           "RC_CDATA=Πελάτης λιανική; CA_POS=1; PA_ID=0; SD_ID=0; RC_VEHICLE=ΙΚΑ1234; "
           "RC_BARCODE=R99999999900000001; RC_CARDNO=C100; RC_PTDEB=0.00; RC_PTDEB2=0.00; "
           "RC_PTCRED=0.00; RC_PTCRED2=0.00; RC_CARDNUM=0; RC_CARDCNT=T; REC_VERSION=1",
          "ITEMSALE: IS_ID=1; RC_ID=1; IS_POS=1; IS_KIND=0; IP_ID=1; IT_BARCODE=1001; IS_QUANT=1.000; "
           "IS_QUANT2=0.00; IS_QUANT3=0.000; IS_PRICE=10.0000; IS_DISCP=0; IS_DISC=0; "
           "IS_NETVALUE=8.065; IS_VALUE=10.00; VAT_CODE=A; VAT_DATA=24.000; IS_DATE=2024-03-05; "
           "IS_TIME=10:30:00.000; ACC_ID=0; IS_ADDONS=313b32; REC_VERSION=1",
          "PAYMENT: PT_ID=1; RC_ID=1; PT_POS=1; PK_ID=42; PM_ID=1; PT_VALUE=10.000; "
           "PT_CURRVALUE=10.000; PT_DATE=2024-03-05; PT_TIME=10:30:00.000; ACC_ID=0; "
           "PT_CARDNO=4111111111111111; PT_CARDNAME=VISA; PT_TRANSACTIONINFO=TX9; PT_TERMINALINFO=T1; "
           "REC_VERSION=1"}},
        {"no device, numbered by its series",
         [this] {
             // Without a device the number comes from series 50, so 000006 is expected in place of
             // the header's 000042, and RC_PRINTED is F. The discount of this case becomes a
             // second ITEMSALE row, with its amount in IS_DISC as well.
             engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
             addLine(SaleLineKind::Discount, -1.0);
         },
         {"RECEIPT: RC_ID=2; RC_POS=1; RC_DATE=2024-03-05; RC_TIME=10:30:00.000; RC_KIND=0; DS_ID=50; "
           "RC_NO=000006; ACC_ID=0; RC_OPERATOR=0; RC_STATE=0; RC_VALUE=10.000; RC_DISC=0.000; "
           "RC_TOTNV1=8.060; RC_TOTNV2=0.000; RC_TOTNV3=0.000; RC_TOTNV4=0.000; RC_TOTNV5=0.000; "
           "RC_TOTNV6=0.000; RC_TOTNV7=0.000; RC_TOTNV8=0.000; RC_TOTFV1=1.940; RC_TOTFV2=0.000; "
           "RC_TOTFV3=0.000; RC_TOTFV4=0.000; RC_TOTFV5=0.000; RC_TOTFV6=0.000; RC_TOTFV7=0.000; "
           "RC_TOTFV8=0.000; RC_CURRENCY=0; RC_VATFLAG=1; RC_PRINTED=F; RC_TRANSD=F; RC_REFDOC=ΔΑ 17; "
           "RC_CDATA=Πελάτης λιανική; CA_POS=1; PA_ID=0; SD_ID=0; RC_VEHICLE=ΙΚΑ1234; "
           "RC_BARCODE=R99999999900000002; RC_CARDNO=C100; RC_PTDEB=0.00; RC_PTDEB2=0.00; "
           "RC_PTCRED=0.00; RC_PTCRED2=0.00; RC_CARDNUM=0; RC_CARDCNT=T; REC_VERSION=2",
          "ITEMSALE: IS_ID=2; RC_ID=2; IS_POS=1; IS_KIND=0; IP_ID=1; IT_BARCODE=1001; IS_QUANT=1.000; "
           "IS_QUANT2=0.00; IS_QUANT3=0.000; IS_PRICE=10.0000; IS_DISCP=0; IS_DISC=0; "
           "IS_NETVALUE=8.065; IS_VALUE=10.00; VAT_CODE=A; VAT_DATA=24.000; IS_DATE=2024-03-05; "
           "IS_TIME=10:30:00.000; ACC_ID=0; REC_VERSION=2",
          "ITEMSALE: IS_ID=3; RC_ID=2; IS_POS=1; IS_KIND=2; IP_ID=1; IT_BARCODE=1001; IS_QUANT=1.000; "
           "IS_QUANT2=0.00; IS_QUANT3=0.000; IS_PRICE=-1.0000; IS_DISCP=0; IS_DISC=-1; "
           "IS_NETVALUE=-0.806; IS_VALUE=-1.00; VAT_CODE=A; VAT_DATA=24.000; IS_DATE=2024-03-05; "
           "IS_TIME=10:30:00.000; ACC_ID=0; REC_VERSION=3",
          "PAYMENT: PT_ID=2; RC_ID=2; PT_POS=1; PK_ID=42; PM_ID=1; PT_VALUE=10.000; "
           "PT_CURRVALUE=10.000; PT_DATE=2024-03-05; PT_TIME=10:30:00.000; ACC_ID=0; "
           "PT_CARDNO=4111111111111111; PT_CARDNAME=VISA; PT_TRANSACTIONINFO=TX9; PT_TERMINALINFO=T1; "
           "REC_VERSION=2"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // Drops the lines of the case before and keeps a copy of the first payment, then adds one
        // fresh sale line. Each case therefore starts with exactly one line and one payment.
        engine.Receipt.RestoreLines({}, {engine.Receipt.Payments().front()}, TestReceiptKey());
        addLine(SaleLineKind::Sale, 10.0);
        test.prepare();
        ASSERT_EQ(save().Answer(), 1);
        DataMod->IBTransaction.commitRetaining();
        // Rows are compared as text, column by column, so a column that is added, dropped, rounded
        // differently or moved makes the test fail.
        EXPECT_EQ(StoredDocumentRows(DataMod->IBTransaction, store->ReceiptId(), 1), test.rows);
    }
}

// What the item sales statistics sum as "Έκπτωση": the discount given, by a
// discount line of its own or inside the sale line, never a rounding residue.
TEST_F(ReceiptStoreTest, ALineStoresTheDiscountItGaveNotARoundingResidue)
{
    // RecalcSaleLine works out the amounts with the engine's VAT table, so slot 1 must hold
    // category A at 24%, the same as the lines that addLine makes.
    engine.SetupSettings().VatTable[1] = TVatSlot{QChar(u'A'), 24.0};
    const struct
    {
        // The discount as a negative amount, the way a discount line carries it. Inside a sale
        // line it is a positive DiscountAmount, which is why the sign is turned below.
        double given;
        bool ownLine;
    } cases[] = { { -0.35, true }, { -1.20, true }, { -0.01, true }, { -5.00, true }, { -0.35, false },
        { -1.20, false }, { 0.0, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.given << (c.ownLine ? " on a discount line" : " inside the sale line"));
        engine.Receipt.RestoreLines({}, engine.Receipt.Payments(), TestReceiptKey());
        addLine(SaleLineKind::Sale, 10.0);
        if (c.ownLine)
            addLine(SaleLineKind::Discount, c.given);
        else
            engine.Receipt.ChangeLine(0, TestReceiptKey()).rec.DiscountAmount = -c.given;
        // The recalculation counts lines from 1, unlike the index of Lines().
        for (qint32 n = 1; n <= qint32(engine.Receipt.Lines().size()); ++n)
            engine.RecalcSaleLine(n);
        // Each receipt the device's next number.
        engine.Receipt.SetReceiptNo(FormatDocNumber(100 + (&c - cases)), TestReceiptKey());
        // The difference of the two pointers is the index of the case, so the receipts are
        // numbered 100 to 106. With one number for all of them, a series that checks uniqueness
        // would refuse the second save.
        ASSERT_EQ(save().Answer(), 1);
        DataMod->IBTransaction.commitRetaining();
        const QString lines = QStringLiteral("FROM ITEMSALE WHERE RC_ID = %1 AND IS_POS = 1").arg(store->ReceiptId());
        // Adds up over all lines of the receipt, so the same check serves both ways of giving the
        // discount. For -0.35 the discount column must come to -0.35 and the values to 9.65. The
        // tolerance is half a thousandth, so a stray cent would be caught.
        EXPECT_NEAR(Value(QStringLiteral("SELECT SUM(IS_DISC) ") + lines).toDouble(), c.given, 0.0005)
            << "the item's discount column adds up to what was given";
        EXPECT_NEAR(
            Value(QStringLiteral("SELECT SUM(IS_VALUE) ") + lines).toDouble(), 10.0 + c.given, 0.0005);
        // With a line of its own the whole discount has to stand on that line. A cent moved to the
        // sale line would leave the sum right and this check wrong.
        if (c.ownLine) {
            EXPECT_NEAR(Value(QStringLiteral("SELECT IS_DISC ") + lines + QStringLiteral(" AND IS_KIND = 2"))
                            .toDouble(),
                c.given, 0.0005);
        }
    }
}

// The lines are folded when the save begins, and only when two conditions hold together: the type
// packs and no device is used. The test first tries each condition alone, which must leave the
// three lines untouched. Both together come last, because folding changes the engine's lines for
// good.
TEST_F(ReceiptStoreTest, OnlyAPackingTypeWithoutDeviceFoldsTheLinesBeforeTheSave)
{
    addLine(SaleLineKind::Void, -10.0);
    // addLine gives a quantity of 1. The void needs -1 for its quantity to cancel the sale's,
    // otherwise the folded line would not come to zero and disappear.
    engine.Receipt.ChangeLine(engine.Receipt.Lines().size() - 1, TestReceiptKey()).rec.Quantity = -1;
    addLine(SaleLineKind::Sale, 10.0);
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Packing = 1; });
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::Immediate, TestReceiptKey());
    ASSERT_EQ(store->BeginReceiptSave(), 1);
    EXPECT_EQ(engine.Receipt.Lines().size(), 3u) << "a fiscal device gets every line";

    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Packing = 0; });
    ASSERT_EQ(store->BeginReceiptSave(), 1);
    EXPECT_EQ(engine.Receipt.Lines().size(), 3u);

    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Packing = 1; });
    ASSERT_EQ(store->BeginReceiptSave(), 1);
    // The sale of 10.00 and its void drop out together, which leaves the second sale.
    ASSERT_EQ(engine.Receipt.Lines().size(), 1u) << "the voided sale went with its void";
    EXPECT_DOUBLE_EQ(engine.Receipt.Lines()[0].rec.Amount, 10.0);
}

// Six copies are set up for one series, each with its own form, mode and count. The first run has
// neither a card nor add-ons and one print that fails, the second has both and no failure. The
// requests that reach the print handler and the questions shown are compared with the set-up.
TEST_F(ReceiptStoreTest, TheSeriesCopiesPrintByTheirModeFormAndCount)
{
    // Three forms: a plain one of kind 1, one of kind 7 for the card and one of kind 1 marked as
    // an add-on form. The last two are used only for a receipt that has a card or line add-ons.
    Exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID, VF_ADDON, REC_VERSION) VALUES (901, 'Απλό', 1, 'F', 1)"));
    Exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID, VF_ADDON, REC_VERSION) VALUES (902, 'Κάρτα', 7, 'F', 1)"));
    Exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID, VF_ADDON, REC_VERSION) VALUES (903, 'Πρόσθ', 1, 'T', 1)"));
    const auto row = [this](int no, const char *desc, int form, int mode, int copies) {
        Exec(QStringLiteral("INSERT INTO DOCSERIESPRINT (DSP_NO, DSP_DESC, DS_ID, PR_ID, VF_ID, DSP_PRINTMODE, DSP_COPIES, "
                            "REC_VERSION) VALUES (:NO, :DSC, 50, 4, :VF, :MODE, :COPIES, 1)"),
             {{QStringLiteral("NO"), no}, {QStringLiteral("DSC"), QString::fromUtf8(desc)},
              {QStringLiteral("VF"), form}, {QStringLiteral("MODE"), mode}, {QStringLiteral("COPIES"), copies}});
    };
    // Mode 3 prints without asking, 1 and 2 ask first, 0 never prints. The first copy is the one
    // with a count above 1, so it gives two requests.
    row(1, "Ταμείο", 901, 3, 2);
    row(2, "Πελάτης", 901, 1, 1);
    row(3, "Κάρτα", 902, 3, 1);
    row(4, "Πρόσθετα", 903, 3, 1);
    row(5, "Ποτέ", 901, 0, 1);
    row(6, "Αποθήκη", 901, 2, 1);

    QStringList printed;
    // exchange puts in the test's handler and returns the former one, which has to be put back by
    // hand after the call because no guard does it here.
    const TPrintVFormHandler saved = std::exchange(PrintVFormHandler(), [&printed](const TPrintVFormRequest &r) {
        printed << QStringLiteral("%1/%2/%3/%4/%5").arg(r.Kind).arg(r.FormId).arg(r.PrinterId).arg(r.RecordId).arg(r.Title);
        // The request is added to the list before the size is read, so the third request is the
        // one that fails: two for the first copy, then the one for the second.
        return printed.size() != 3; // the copy for "Πελάτης" fails
    });
    QStringList panel;
    TReceiptCopies copies;
    copies.Transaction = own.get();
    copies.SeriesId = 50;
    copies.ReceiptId = 77;
    copies.SiteNumber = 1;
    copies.Title = QStringLiteral("ΑΠΥ000042");
    copies.ShowStatus = [&panel](const QString &text) { panel << text; };
    PrintReceiptCopies(copies);
    PrintVFormHandler() = saved;

    // Kind, form, printer, record and title of a request. One failed copy does not stop the ones
    // after it, so four equal requests are expected.
    const QString plain = QStringLiteral("1/901/4/77/ΑΠΥ000042");
    EXPECT_EQ(printed, (QStringList{plain, plain, plain, plain}))
        << "two copies, the asked one, the one asked with No as default (answered Yes); no card or add-on form";
    QStringList questions;
    QStringList warnings;
    // Sorts the boxes by icon, so the questions and the error message can each be compared as a
    // whole list.
    for (const MessageRequest &box : boxes)
        (box.icon == MessageIcon::Question ? questions : warnings) << box.text;
    EXPECT_EQ(questions, (QStringList{QStringLiteral("Να εκτυπωθεί το παραστατικό (Πελάτης);"),
                                      QStringLiteral("Να εκτυπωθεί το παραστατικό (Αποθήκη);")}));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Παρουσιάστηκε σφάλμα κατά την εκτύπωση (Εκτ.: Πελάτης)")});
    // The status text names the copy in progress and is cleared at the end, even though one of the
    // copies failed.
    EXPECT_EQ(panel.first(), QStringLiteral("Εκτ.: Ταμείο"));
    EXPECT_TRUE(panel.last().isEmpty());

    printed.clear();
    PrintVFormHandler() = [&printed](const TPrintVFormRequest &r) {
        printed << QStringLiteral("%1/%2").arg(r.Kind).arg(r.FormId);
        return true;
    };
    // Now the card form and the add-on form take part. The requests follow the numbers of the
    // copies: two for the first, one for the second, then kind 7 with form 902, then form 903, and
    // last the sixth copy.
    copies.HasCard = true;
    copies.HasLineAddOns = true;
    PrintReceiptCopies(copies);
    PrintVFormHandler() = saved;
    EXPECT_EQ(printed, (QStringList{QStringLiteral("1/901"), QStringLiteral("1/901"), QStringLiteral("1/901"),
                                    QStringLiteral("7/902"), QStringLiteral("1/903"), QStringLiteral("1/901")}));
}

// A voided receipt is a success without rows: the save answers 1 and RECEIPT stays empty. An open
// receipt that has no row key is an error and must say so.
TEST_F(ReceiptStoreTest, AVoidedReceiptOrOneWithoutItsRowStoresNothing)
{
    engine.Receipt.EndAs(ReceiptEndKind::Voided, TestReceiptKey());
    EXPECT_EQ(save().Answer(), 1);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
    engine.Receipt.EndAs(ReceiptEndKind::Open, TestReceiptKey());
    // Calls SaveReceipt directly and not through save(), so no row is opened for this receipt. The
    // key opened for the voided one before it must not be used again.
    const TReceiptSaveResult unopened = store->SaveReceipt();
    EXPECT_EQ(unopened.Answer(), -1) << "no row was opened by request 57";
    EXPECT_EQ(unopened.Error, QStringLiteral("Η απόδειξη δεν έχει κλειδί εγγραφής: δεν αποθηκεύτηκε"));
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
}

// The missing series is not noticed when the save begins, as save() expects that step to succeed.
// It comes out in SaveReceipt, where the number would be taken, and the error names the series id.
TEST_F(ReceiptStoreTest, WithoutFiscalDeviceASeriesThatIsGoneIsNamedAndNothingIsStored)
{
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.TransSeries = 999; });
    const TReceiptSaveResult result = save();
    EXPECT_EQ(result.Answer(), -1);
    EXPECT_EQ(result.Error, QStringLiteral("Η σειρά 999 δεν βρέθηκε"));
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
}

TEST_F(ReceiptStoreTest, AnErrorAtThePaymentLeavesNoRowAtAll)
{
    Exec(QStringLiteral("CREATE EXCEPTION E_NO_PAYMENT 'no payment'"));
    // The trigger makes the insert of the payment fail inside the database, while the receipt, its
    // lines and the present are all in order. What is found afterwards shows how much of the save
    // is undone.
    Exec(QStringLiteral("CREATE TRIGGER PAYMENT_REFUSED FOR PAYMENT ACTIVE BEFORE INSERT POSITION 9 AS "
                        "BEGIN EXCEPTION E_NO_PAYMENT; END"));
    giveCard();
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    const TReceiptSaveResult failed = save();
    EXPECT_EQ(failed.Answer(), -1);
    EXPECT_TRUE(failed.Error.contains(QStringLiteral("no payment"))) << failed.Error.toStdString();
    // The receipt, its lines and the series number belong to one unit with the payment. The number
    // 6 had been taken, yet the counter reads 5 again.
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), 0);
    EXPECT_EQ(Count(QStringLiteral("RECEIPTPRESENT")), 0) << "presents are written only with a stored receipt";
    EXPECT_EQ(seriesNumber(), 5) << "the number taken went back with the rollback";
}

// The document is stored first and printed afterwards, so a print that fails has rows to remove.
// The answer is then 0, which keeps it apart from the -1 of a save that failed.
TEST_F(ReceiptStoreTest, WithoutFiscalDeviceAFailedPrintRemovesTheDocumentAndGivesTheNumberBack)
{
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    giveCard();
    store->PrintDocument = [] { return false; };
    EXPECT_EQ(save().Answer(), 0);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), 0);
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), 0);
    EXPECT_EQ(Count(QStringLiteral("RECEIPTPRESENT")), 0);
    EXPECT_EQ(seriesNumber(), 5);

    // The second attempt with the same store gets the number 6 that the first one gave back.
    // RC_PRINTED is still F here: the hook's answer that the print went well does not set the flag
    // in this step.
    store->PrintDocument = [] { return true; };
    EXPECT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000006"));
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_PRINTED FROM RECEIPT")).toString(), QStringLiteral("F"));
    EXPECT_EQ(seriesNumber(), 6);
}

// A document without a fiscal device whose print fails takes its card visit and
// points back with it: what storing it added to the card's totals of this site is
// exactly what removing it subtracts, whatever the document's state and kind.
struct CardVisitCase
{
    const char *name;
    quint8 fiscal;   // the transaction type's fiscal flag: RC_STATE 0 with it, 1 without
    int countsForCard; // DK_AC_DF of the series' kind
    // Visits and points as they stand during the print, when the document is stored but not yet
    // removed.
    int visitsWhilePrinting;
    double pointsWhilePrinting;
};

class ReceiptStoreCardVisit : public ReceiptStoreTest, public ::testing::WithParamInterface<CardVisitCase>
{
};

TEST_P(ReceiptStoreCardVisit, AFailedPrintTakesBackWhatTheStoredDocumentAddedToTheCard)
{
    const CardVisitCase c = GetParam();
    SetAppInfoInt(QStringLiteral("SERIALID"), 1);
    // Sets on the document kind of series 50 whether its documents count for cards, as the case
    // asks.
    Exec(QStringLiteral("UPDATE DOCKIND SET DK_AC_DF = :ACDF, DK_CANC_F = 1 WHERE DK_ID = "
                        "(SELECT DK_ID FROM DOCSERIES WHERE DS_ID = 50)"),
         {{QStringLiteral("ACDF"), c.countsForCard}});
    // The card starts with 40 points and 3 visits at site 1. Starting above zero makes it visible
    // if the removal subtracts something that had never been added.
    Exec(QStringLiteral("INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_DEBIT2, CTL_CREDIT1, CTL_CREDIT2, "
                        "CTL_COUNTER) VALUES ('C100', 1, 40, 0, 0, 0, 3)"));
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Fiscal = c.fiscal; });
    giveCard();
    TCardRec card;
    // The header keeps the customer's card as raw bytes. They are copied into a TCardRec, given 12
    // earned points and put back, so the card number that giveCard set is kept.
    std::memcpy(static_cast<void *>(&card), engine.Receipt.StatusRecord().Customer, sizeof card);
    card.Earned[0] = 12;
    engine.Receipt.SetCardCustomer(card, TestReceiptKey());

    const auto visits = [] {
        return Value(QStringLiteral("SELECT CTL_COUNTER FROM CARDTOTAL WHERE CD_CODE = 'C100' AND CD_POS = 1")).toInt();
    };
    const auto points = [] {
        return Value(QStringLiteral("SELECT CTL_DEBIT1 FROM CARDTOTAL WHERE CD_CODE = 'C100' AND CD_POS = 1")).toDouble();
    };
    // -1 is no possible reading, so a hook that was never called would show up in the comparison.
    int visitsPrinting = -1;
    double pointsPrinting = -1;
    // The hook is the one place where the totals can be read between the storing and the removal.
    // It returns false, so the removal follows at once.
    store->PrintDocument = [&] {
        visitsPrinting = visits();
        pointsPrinting = points();
        return false;
    };
    EXPECT_EQ(save().Answer(), 0);
    EXPECT_EQ(visitsPrinting, c.visitsWhilePrinting) << "what the stored document counted";
    EXPECT_DOUBLE_EQ(pointsPrinting, c.pointsWhilePrinting);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(visits(), 3) << "the visit goes back with the document, and only a visit that was counted";
    EXPECT_DOUBLE_EQ(points(), 40);
}

// The case that counts goes from 3 visits to 4 and from 40 points to 52 while printing, and back
// again afterwards. The two others leave the card alone from the start, so taking back a visit
// there would bring it down to 2.
INSTANTIATE_TEST_SUITE_P(States, ReceiptStoreCardVisit,
    ::testing::Values(CardVisitCase{"FiscalCounted", 1, 1, 4, 52}, CardVisitCase{"NotFiscal", 0, 1, 3, 40},
                      CardVisitCase{"KindNotForCards", 1, 0, 3, 40}),
    [](const ::testing::TestParamInfo<CardVisitCase> &info) { return std::string(info.param.name); });

// This station takes 6 and the other one 7 while the print runs. When the print fails, the counter
// cannot go back from 7 to 6, or the next receipt would get 7 a second time. The 6 stays with this
// station instead and goes to its next receipt.
TEST_F(ReceiptStoreTest, AGiveBackNeverReturnsANumberAnotherStationTook)
{
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    store->PrintDocument = [] {
        // Another station takes the next number while this one prints.
        anotherStationTakesANumber();
        return false;
    };
    EXPECT_EQ(save().Answer(), 0);
    EXPECT_EQ(seriesNumber(), 7) << "number 7 is the other station's";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);

    store->PrintDocument = [] { return true; };
    EXPECT_EQ(shownNumber(), QStringLiteral("000006")) << "the number this station could not give back is its next";
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000006"));
    EXPECT_EQ(seriesNumber(), 7) << "no gap: 6 is stored here, 7 is the other station's";
}

// Without a fiscal device the receipt's number comes from its series. The first
// ask (request 33, as the receipt opens) takes the number and holds it for the
// receipt in the database, so what comes between the showing and the storing
// never changes the number stored.
enum class BetweenShowAndStore { Nothing, AnotherStationTakesANumber, AskedAgainAtTheSubtotal, ProgramStopped };

struct HeldNumberCase
{
    const char *name;
    BetweenShowAndStore between;
    int seriesAfter; // DS_NUMBER once the receipt is stored
    const char *next;  // what the next receipt shows
};

class ReceiptStoreHeldNumber : public ReceiptStoreTest, public ::testing::WithParamInterface<HeldNumberCase>
{
};

// The first showing already moves the counter from 5 to 6 and records the hold. Each case then
// puts something different between showing and storing, and the stored number has to be 6 every
// time. The last check shows the next receipt, which proves that the hold was released and a new
// number taken.
TEST_P(ReceiptStoreHeldNumber, TheNumberShownIsTheNumberStored)
{
    const HeldNumberCase &c = GetParam();
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ASSERT_EQ(shownNumber(), QStringLiteral("000006"));
    EXPECT_EQ(seriesNumber(), 6) << "taken from the series as it is shown";
    EXPECT_EQ(store->HeldNumber(50), 6);
    switch (c.between) {
    case BetweenShowAndStore::Nothing:
        break;
    case BetweenShowAndStore::AnotherStationTakesANumber:
        anotherStationTakesANumber();
        break;
    case BetweenShowAndStore::AskedAgainAtTheSubtotal:
        EXPECT_EQ(shownNumber(), QStringLiteral("000006"));
        break;
    case BetweenShowAndStore::ProgramStopped:
        // Nothing of the store's memory outlives the stop; the engine's receipt comes back from its journal.
        store = std::make_unique<TRetailReceiptStore>(*own, engine);
        // The hold is kept under the station's name and the series, as in POS_HELDNO_TILL1_50. The
        // new store needs the same name to find it; under another name it would take a new number.
        store->SiteNumber = 1;
        store->StationName = QStringLiteral("TILL1");
        store->LockRetryMs = 10;
        break;
    }
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000006"));
    EXPECT_EQ(seriesNumber(), c.seriesAfter);
    EXPECT_EQ(store->HeldNumber(50), 0) << "the hold went with the stored receipt";
    EXPECT_EQ(shownNumber(), QString::fromLatin1(c.next));
}

// In three cases the counter ends at 6 and the next receipt shows 7. When the other station took 7
// in between, the counter stands at 7 and the next receipt shows 8.
INSTANTIATE_TEST_SUITE_P(Between, ReceiptStoreHeldNumber,
    ::testing::Values(HeldNumberCase{"Nothing", BetweenShowAndStore::Nothing, 6, "000007"},
        HeldNumberCase{"AnotherStationTakesANumber", BetweenShowAndStore::AnotherStationTakesANumber, 7, "000008"},
        HeldNumberCase{"AskedAgainAtTheSubtotal", BetweenShowAndStore::AskedAgainAtTheSubtotal, 6, "000007"},
        HeldNumberCase{"ProgramStopped", BetweenShowAndStore::ProgramStopped, 6, "000007"}),
    [](const ::testing::TestParamInfo<HeldNumberCase> &info) { return std::string(info.param.name); });

// A held number is read on the window's transaction only when that transaction
// reads committed rows: over a snapshot begun while the hold stood, the next
// receipt does not show the number a stored receipt already took.
TEST_F(ReceiptStoreTest, ASnapshotTransactionNeverShowsAHoldThatWentWithAStoredReceipt)
{
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ASSERT_EQ(shownNumber(), QStringLiteral("000006"));
    fb::Transaction snapshot(&DataMod->IBase);
    // The concurrency setting is Firebird's snapshot isolation: the transaction goes on seeing the
    // rows as they were when it began. After the save below has removed the hold, this transaction
    // can still read the old value 6.
    snapshot.setParams({ QStringLiteral("concurrency"), QStringLiteral("nowait") });
    ASSERT_EQ(fb::SelectValue(snapshot,
                  QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = "
                                 "'POS_HELDNO_TILL1_50'"))
                  .toLongLong(),
        6)
        << "the snapshot begins while the hold stands";
    ASSERT_EQ(save().Answer(), 1);

    // A second store of the same station, working on the old snapshot. If it trusted the hold it
    // can see there, it would show 6 again, the number of the receipt just stored. It must take 7.
    TRetailReceiptStore next(snapshot, engine);
    next.SiteNumber = 1;
    next.StationName = QStringLiteral("TILL1");
    next.LockRetryMs = 10;
    next.ReadSeriesNumber(1, 0);
    EXPECT_EQ(engine.Receipt.Header().ReceiptNo.text(), QStringLiteral("000007"))
        << "6 is the stored receipt's";
    EXPECT_EQ(seriesNumber(), 7);
    // Asked through the first store, whose transaction reads committed rows, so it sees the new
    // hold that the second store recorded.
    EXPECT_EQ(store->HeldNumber(50), 7);
    snapshot.rollback();
}

// A receipt cancelled while open gives its number back; when another station
// took the next number meanwhile, the number stays this station's and its next
// receipt takes it, so the series has no gap either way.
struct CancelledHoldCase
{
    const char *name;
    bool anotherStationTakesANumber;
    // DS_NUMBER after the cancelled receipt: 5 when the number could go back, 7 when another
    // station had moved on.
    int seriesAfterCancel;
    int seriesAfterNext;
};

class ReceiptStoreCancelledHold : public ReceiptStoreTest, public ::testing::WithParamInterface<CancelledHoldCase>
{
};

// Cancelling goes through the same save as a finished receipt: it answers 1, stores no row and
// decides what becomes of the number. Either way the next receipt shows and stores 6, either taken
// afresh from the counter or still held by the station.
TEST_P(ReceiptStoreCancelledHold, TheNextReceiptTakesTheNumberOfTheCancelledOne)
{
    const CancelledHoldCase &c = GetParam();
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ASSERT_EQ(shownNumber(), QStringLiteral("000006"));
    ASSERT_EQ(seriesNumber(), 6);
    if (c.anotherStationTakesANumber)
        anotherStationTakesANumber();
    engine.Receipt.EndAs(ReceiptEndKind::Voided, TestReceiptKey());
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);
    EXPECT_EQ(seriesNumber(), c.seriesAfterCancel);

    // The same engine serves as the next receipt, simply by being marked as open again.
    engine.Receipt.EndAs(ReceiptEndKind::Open, TestReceiptKey());
    EXPECT_EQ(shownNumber(), QStringLiteral("000006"));
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000006"));
    EXPECT_EQ(seriesNumber(), c.seriesAfterNext);
    EXPECT_EQ(store->HeldNumber(50), 0);
}

// Given back: the counter goes 6, 5 and 6 again. Kept: the other station has brought it to 7, so
// it stays at 7 through the cancelling and through the next receipt.
INSTANTIATE_TEST_SUITE_P(Cancel, ReceiptStoreCancelledHold,
    ::testing::Values(CancelledHoldCase{"GivenBack", false, 5, 6}, CancelledHoldCase{"KeptForTheStation", true, 7, 7}),
    [](const ::testing::TestParamInfo<CancelledHoldCase> &info) { return std::string(info.param.name); });

// Two tills of the site (one site number, two computers) open receipts of one
// series one after the other and store them in the other order: each keeps the
// number it showed.
TEST_F(ReceiptStoreTest, WithoutDeviceEachStationKeepsTheNumberItShowed)
{
    // The second till gets an engine with the same header, line and payment as the first, so the
    // two receipts differ only in the number. The line is copied into a new object, because each
    // receipt owns its lines.
    T_Retail second;
    second.Receipt.RestoreStatus(engine.Receipt.StatusRecord(), TestReceiptKey());
    second.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    second.Receipt.AddLine(std::make_unique<TSaleLine>(engine.Receipt.Lines().front()), TestReceiptKey());
    for (const TPayLineRec &payment : engine.Receipt.Payments())
        second.Receipt.AddPayment(payment, TestReceiptKey());
    fb::Transaction secondWindow(&DataMod->IBase);
    secondWindow.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    TRetailReceiptStore secondStore(secondWindow, second);
    secondStore.SiteNumber = 1;
    // Same site but another station name, so the two tills keep their holds apart. With one name
    // for both, the second would find the hold of the first and show 6 as well.
    secondStore.StationName = QStringLiteral("TILL2");
    secondStore.LockRetryMs = 10;
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());

    ASSERT_EQ(shownNumber(), QStringLiteral("000006"));
    secondStore.ReadSeriesNumber(1, 0);
    ASSERT_EQ(second.Receipt.Header().ReceiptNo.text(), QStringLiteral("000007"));
    // The till that was numbered second stores first. Its receipt gets the lower RC_ID with number
    // 7, so reading by RC_ID gives 000007 before 000006.
    ASSERT_EQ(secondStore.BeginReceiptSave(), 1);
    ASSERT_EQ(secondStore.SaveReceipt().Answer(), 1);
    secondWindow.commit();
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(RC_NO, ' ') FROM (SELECT RC_NO FROM RECEIPT ORDER BY RC_ID)"))
                  .toString(),
        QStringLiteral("000007 000006"));
    EXPECT_EQ(seriesNumber(), 7);
}

// An order (a transaction type that is not fiscal) takes no number from its
// series and shows none; the receipts' numbering goes on as if it were not there.
TEST_F(ReceiptStoreTest, WithoutDeviceAnOrderTakesNoNumber)
{
    // With the fiscal flag at 0 the number stays empty from the showing to the stored row. RC_NO
    // is null there, which the query shows as a dash, the state is 1 and the counter stays at 5.
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    ArrangeStatus(engine.Receipt, [&](TStatusRec &s) { s.Receipt.Fiscal = 0; });
    EXPECT_EQ(shownNumber(), QString());
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(seriesNumber(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(RC_NO, '-') || ' ' || RC_STATE FROM RECEIPT")).toString(),
              QStringLiteral("- 1"));
    EXPECT_EQ(store->HeldNumber(50), 0);
}

// A series numbered by its second series holds and stores the second series' number.
TEST_F(ReceiptStoreTest, WithoutDeviceASeriesNumberedByItsSecondSeriesHoldsThatNumber)
{
    Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                        "VALUES (52, 'ΚΟΙ', 'Κοινή αρίθμηση', 0, 'T', 20, 1)"));
    // Series 50 is pointed at series 52 for its numbers. Series 52 stands at 20, so the receipt
    // takes 21. The hold is still asked for under 50, the series of the receipt.
    Exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = 1, DS2_ID = 52 WHERE DS_ID = 50"));
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    EXPECT_EQ(shownNumber(), QStringLiteral("000021"));
    EXPECT_EQ(store->HeldNumber(50), 21);
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000021"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 52")).toInt(), 21);
    EXPECT_EQ(seriesNumber(), 5) << "the receipt's own series keeps its number";
}

// A receipt stored without being asked its number first (no request 33 before the
// save) prints under its own series' code and the number it took from the series
// that numbers it.
TEST_F(ReceiptStoreTest, WithoutDeviceAReceiptNeverAskedPrintsUnderItsOwnSeriesAndTheNumberTaken)
{
    Exec(QStringLiteral(
        "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
        "VALUES (52, 'ΚΟΙ', 'Κοινή αρίθμηση', 0, 'T', 20, 1)"));
    Exec(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = 1, DS2_ID = 52 WHERE DS_ID = 50"));
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    QString title;
    qint32 printedSeries = -1;
    // The hook runs inside the save, after the number was taken, and reads what a print would use.
    // The code must be that of series 50 and not of series 52, although the number 21 comes from
    // the latter.
    store->PrintDocument = [&] {
        title = store->SeriesCode + engine.Receipt.Header().ReceiptNo.text();
        printedSeries = store->CurrentSeriesId;
        return true;
    };
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(title, QStringLiteral("ΑΛΠ000021"));
    EXPECT_EQ(printedSeries, 50);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT")).toString(), QStringLiteral("000021"));
}

// A document another till, the back office or another site stored: its series,
// site, number and date.
void StoredDocument(int rcId, int series, int site, const QString &number, const QDate &date)
{
    // The tests pass ids from 900 upwards, well above those the store takes in a fresh database. A
    // query for RC_ID < 900 can therefore pick out the receipt that the store itself wrote.
    Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                        "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES (:ID, :POS, :DATE, "
                        "'09:00:00', 0, :DS, :NO, 0, 0, 1, 1, 'T', 1, 1)"),
         {{QStringLiteral("ID"), rcId}, {QStringLiteral("POS"), site}, {QStringLiteral("DATE"), date},
          {QStringLiteral("DS"), series}, {QStringLiteral("NO"), number}});
}

// How many documents of series 50 at site 1 hold the number.
int Holders(const QString &number)
{
    return Value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = 50 AND RC_POS = 1 AND RC_NO = :NO"),
                 {{QStringLiteral("NO"), number}})
        .toInt();
}

// A receipt numbered by its device (000042 on 5 March 2024, series 50) whose number
// a document already stored holds: the store refuses it, and says so, when the
// document is of the same series, site and year and the series checks uniqueness;
// before the device ends the receipt (request 57) and again at the store (58) when
// the other document was stored in between. A row another site replicated, a
// document of last year or of another series, or a series that does not check
// uniqueness leaves the receipt stored.
struct GivenNumberCase
{
    const char *name;
    int series;
    int site;
    // Date of the document already stored. The receipt under test is dated 5 March 2024, and only
    // a document of that year can stand in its way.
    QDate date;
    const char *docUnique; // DS_DOCUNIQUE of series 50
    // Whether SaveReceipt must refuse the receipt because of that document.
    bool refused;
};

class ReceiptStoreGivenNumber : public ReceiptStoreTest, public ::testing::WithParamInterface<GivenNumberCase>
{
};

// First a document with the same number appears between the two steps of the save, then a further
// receipt with that number is tried from the beginning. The two halves can differ: a number that
// was free for the first receipt is taken for the second, because the first now holds it.
TEST_P(ReceiptStoreGivenNumber, TheSeriesStoresADevicesNumberOnce)
{
    const GivenNumberCase &c = GetParam();
    Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                        "VALUES (51, 'ΤΙΜ', 'Τιμολόγιο', 0, 'T', 0, 1)"));
    Exec(QStringLiteral("UPDATE DOCSERIES SET DS_DOCUNIQUE = :U WHERE DS_ID = 50"),
         {{QStringLiteral("U"), QString::fromLatin1(c.docUnique)}});
    const QString refusal = QStringLiteral("Ο αριθμός ΑΛΠ000042 υπάρχει ήδη σε άλλο παραστατικό της σειράς: η απόδειξη "
                                           "δεν καταχωρήθηκε.");
    // Stored by another station between this receipt's requests 57 and 58.
    ASSERT_EQ(store->BeginReceiptSave(), 1);
    StoredDocument(900, c.series, c.site, QStringLiteral("000042"), c.date);
    // TakenGivenNumber returns the message for the operator, or an empty text when the number is
    // free. The argument becomes the opening words of that message.
    EXPECT_EQ(store->TakenGivenNumber(QStringLiteral("Ο μετρητής")).isEmpty(), !c.refused)
        << "found as a receipt opens as the store finds it";
    const TReceiptSaveResult saved = store->SaveReceipt();
    EXPECT_EQ(saved.Answer(), c.refused ? -1 : 1) << saved.Error.toStdString();
    EXPECT_EQ(store->NumberRefusal(), c.refused ? refusal : QString());
    // The planted document counts only if it is in series 50 at site 1, and the receipt is added
    // to it when it was stored. So last year's case gives 1 + 1 = 2, another series 0 + 1 = 1 and
    // the refused receipt 1 + 0 = 1.
    EXPECT_EQ(Holders(QStringLiteral("000042")), (c.series == 50 && c.site == 1 ? 1 : 0) + (c.refused ? 0 : 1));
    EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), c.refused ? 0 : 1);
    EXPECT_EQ(Count(QStringLiteral("PAYMENT")), c.refused ? 0 : 1);

    // A next receipt with that number is refused as it opens and again before its
    // device ends it: the series holds it now, unless the series checks no uniqueness.
    const bool checks = QLatin1String(c.docUnique) != QLatin1String("F");
    const QString taken = store->TakenGivenNumber(QStringLiteral("Ο μετρητής"));
    EXPECT_EQ(taken.startsWith(QStringLiteral("Ο μετρητής δίνει στην απόδειξη τον αριθμό 000042, που η σειρά ΑΛΠ τον "
                                              "έχει ήδη στο παραστατικό ΑΛΠ000042 της ")),
              checks)
        << taken.toStdString();
    EXPECT_EQ(taken.isEmpty(), !checks) << taken.toStdString();
    // The refusal now comes at the first step, before the device ends the receipt. In the first
    // half the document was not there yet at that step, so it could only be found at the second.
    EXPECT_EQ(store->BeginReceiptSave(), checks ? -1 : 1);
    EXPECT_EQ(store->NumberRefusal(), checks ? refusal : QString());
}

// The first case is refused, and each of the others changes one thing about it: the site, the
// year, the series or the uniqueness flag. 31 December 2023 is the last day outside the receipt's
// year.
INSTANTIATE_TEST_SUITE_P(Holders, ReceiptStoreGivenNumber,
    ::testing::Values(GivenNumberCase{"SameSeriesSiteAndYear", 50, 1, QDate(2024, 1, 10), "T", true},
                      GivenNumberCase{"AnotherSitesReplicatedRow", 50, 2, QDate(2024, 1, 10), "T", false},
                      GivenNumberCase{"LastYear", 50, 1, QDate(2023, 12, 31), "T", false},
                      GivenNumberCase{"AnotherSeries", 51, 1, QDate(2024, 1, 10), "T", false},
                      GivenNumberCase{"SeriesWithoutUniquenessCheck", 50, 1, QDate(2024, 1, 10), "F", false}),
    [](const ::testing::TestParamInfo<GivenNumberCase> &info) { return std::string(info.param.name); });

// Two stations store the same device number into series 50 at once: the other
// station has locked the series, stored its document and commits a moment later.
// This store waits for it, sees its document and refuses the number.
TEST_F(ReceiptStoreTest, TwoStationsStoringOneNumberAtOnceStoreItOnce)
{
    // A connection of its own plays the other station, because its commit comes from another
    // thread while this store is at work on the shared connection.
    fb::Connection other;
    other.setDatabaseName(db.path());
    other.setParams({QStringLiteral("user_name=SYSDBA")});
    other.open();
    fb::Transaction holder(&other);
    holder.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    holder.start();
    // Locks the series before inserting, the order in which a station stores. The store under test
    // has to wait at this lock, and so looks for the number only after the document has been
    // committed.
    LockSeriesNumbers(holder, 50);
    fb::Query(&holder, QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                                      "ACC_ID, RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES "
                                      "(900, 1, '2024-03-05', '10:00:00', 0, 50, '000042', 0, 0, 1, 1, 'T', 1, 1)"))
        .execute();

    ASSERT_EQ(store->BeginReceiptSave(), 1) << "the other document is not committed yet";
    // Commits after 300 ms, while SaveReceipt waits on the main thread. The lambda holds a
    // reference to the transaction, and the main thread does not touch it until the join.
    std::thread commit([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.commit();
    });
    const TReceiptSaveResult saved = store->SaveReceipt();
    // Joined before the connection is closed and before any check, since the thread still uses the
    // transaction on that connection.
    commit.join();
    other.close();
    EXPECT_EQ(saved.Answer(), -1);
    EXPECT_FALSE(store->NumberRefusal().isEmpty());
    EXPECT_EQ(Holders(QStringLiteral("000042")), 1) << "stored once, by the other station";
}

// Without a fiscal device the series' counter moves past every number its series
// holds at the site in the receipt's year, whichever counter gave it: the number
// shown (request 33) and stored is the first one no document of the series has. A
// number shown and held for the receipt that a device's receipt took meanwhile is
// not stored twice either: the receipt takes the next free one.
struct MovesPastCase
{
    const char *name;
    std::vector<std::pair<const char *, int>> before; // numbers stored before the show, with the site
    // Year of the documents stored beforehand. They are all dated 1 February.
    int yearBefore;
    const char *between; // a number stored between show and store, "" none
    const char *shown;
    const char *stored;
    // The counter ends at the number stored, even where it had to jump over several.
    int seriesAfter; // DS_NUMBER once stored
};

class ReceiptStoreMovesPast : public ReceiptStoreTest, public ::testing::WithParamInterface<MovesPastCase>
{
};

// Documents are stored before the number is shown and, in some cases, one more after it. The
// number shown skips what was there at the time. The number stored may differ from it when the
// shown one was taken meanwhile, and then the header has to show the new number too.
TEST_P(ReceiptStoreMovesPast, TheCounterGivesANumberTheSeriesDoesNotHold)
{
    const MovesPastCase &c = GetParam();
    engine.Receipt.SetFiscalMode(ReceiptFiscalMode::NoDevice, TestReceiptKey());
    int id = 900;
    // Each document gets an id of its own from 900 on. The number and the site come from the case.
    for (const auto &[number, site] : c.before)
        StoredDocument(id++, 50, site, QString::fromLatin1(number), QDate(c.yearBefore, 2, 1));
    EXPECT_EQ(shownNumber(), QString::fromLatin1(c.shown));
    if (*c.between)
        StoredDocument(id++, 50, 1, QString::fromLatin1(c.between), QDate(2024, 3, 5));
    ASSERT_EQ(save().Answer(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_NO FROM RECEIPT WHERE RC_ID < 900")).toString(), QString::fromLatin1(c.stored));
    EXPECT_EQ(engine.Receipt.Header().ReceiptNo.text(), QString::fromLatin1(c.stored)) << "shown as stored";
    EXPECT_EQ(seriesNumber(), c.seriesAfter);
    EXPECT_EQ(store->HeldNumber(50), 0);
    // Counts the numbers that occur more than once at site 1 since the start of 2024. Documents of
    // earlier years are left out, because a number may come round again in a new year.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM (SELECT RC_NO FROM RECEIPT WHERE DS_ID = 50 AND RC_POS = 1 "
                                   "AND RC_DATE >= '2024-01-01' GROUP BY RC_NO HAVING COUNT(*) > 1)"))
                  .toInt(),
              0)
        << "no number twice in the series";
}

// The counter starts at 5. With 6 and 7 taken at site 1 the next free number is 8, since the 8 of
// site 2 does not count. Last year's 6 and 7 do not count either, so 6 is free. When the shown 6
// is taken meanwhile, the receipt moves to 7, or to 8 if 7 was already there.
INSTANTIATE_TEST_SUITE_P(Numbers, ReceiptStoreMovesPast,
    ::testing::Values(
        MovesPastCase{"DeviceNumbersAboveTheCounter", {{"000006", 1}, {"000007", 1}, {"000008", 2}}, 2024, "",
                      "000008", "000008", 8},
        MovesPastCase{"NumbersOfLastYear", {{"000006", 1}, {"000007", 1}}, 2023, "", "000006", "000006", 6},
        MovesPastCase{"TheShownNumberStoredMeanwhile", {}, 2024, "000006", "000006", "000007", 7},
        MovesPastCase{"TheShownNumberStoredMeanwhileAndTheNextBefore", {{"000007", 1}}, 2024, "000006", "000006",
                      "000008", 8}),
    [](const ::testing::TestParamInfo<MovesPastCase> &info) { return std::string(info.param.name); });

// The hours, minutes and seconds are written as they stand on the local clock and a Z is put
// behind them. No time zone shift is applied, so 14:07:09 stays 14:07:09 wherever the test is run.
TEST(PosWindowFormat, IsoUtcKeepsTheLocalClock)
{
    EXPECT_EQ(TRetailDBForm::FormatIsoUtc(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              QStringLiteral("2024-03-05T14:07:09Z"));
}

class CardDialogTest : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        form = std::make_unique<TRetailCCardForm>(nullptr, nullptr);
        // The expiry is judged against this date and not against today, so the cards in these
        // tests do not go out of date as time passes.
        form->WorkingDate = QDate(2024, 3, 5);
        // Collects the refusals so that no message box has to be answered. The second text is not
        // kept.
        form->ShowRefusal = [this](const QString &text, const QString &) { refusals << text; };
    }
    std::unique_ptr<TRetailCCardForm> form;
    QStringList refusals;
};

// AddTrackText only gathers the characters; ReadTracks then takes number and expiry from them. The
// digits 2512 after the separator are year and month, and the card is good until the end of that
// month, 31 December 2025. The masked number keeps the first six and the last four of the 16
// digits, with six stars between.
TEST_F(CardDialogTest, ASwipeFillsTheCardAndOnlyTheOuterDigitsLeave)
{
    form->AddTrackText(QStringLiteral("%B4111111111111111^PAPADOPOULOS/G^2512101?;4111111111111111=2512101?"));
    form->ReadTracks();
    EXPECT_TRUE(refusals.isEmpty());
    EXPECT_EQ(form->NumberEdit()->text(), QStringLiteral("4111111111111111"));
    EXPECT_EQ(form->Expiry(), QDate(2025, 12, 31));
    EXPECT_EQ(form->MaskedNumber(), QStringLiteral("411111******1111"));
}

// Three refusals with three different messages: a stripe with nothing after the = sign, a typed
// text that is no date, and a date that has passed. A refused entry leaves its field empty, as the
// number and the expiry show.
TEST_F(CardDialogTest, AStripeWithoutExpiryOrATypedNonDateIsRefused)
{
    form->AddTrackText(QStringLiteral(";4111111111111111=?"));
    form->ReadTracks();
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Μη επιτρεπτή κάρτα ")});
    EXPECT_TRUE(form->NumberEdit()->text().isEmpty());

    form->NumberEdit()->setText(QStringLiteral("4111111111111111"));
    form->ExpiryEdit()->setText(QStringLiteral("ab/cd"));
    EXPECT_FALSE(form->AcceptTypedExpiry());
    EXPECT_EQ(refusals.last(), QStringLiteral("Μή αποδεκτή ημερομηνία"));
    EXPECT_TRUE(form->ExpiryEdit()->text().isEmpty()) << "the field refuses it";
    // Accepting the dialog runs the same check, so with an empty expiry it does not end as
    // accepted.
    form->done(QDialog::Accepted);
    EXPECT_NE(form->result(), int(QDialog::Accepted)) << "OK needs a valid expiry";

    // A short entry is read as month and year, and the last day of the month is filled in. A full
    // date is accepted as a form too, but 1 January 2020 lies before the working date of 5 March
    // 2024.
    form->ExpiryEdit()->setText(QStringLiteral("12/25"));
    EXPECT_TRUE(form->AcceptTypedExpiry());
    EXPECT_EQ(form->Expiry(), QDate(2025, 12, 31));
    form->ExpiryEdit()->setText(QStringLiteral("1/1/2020"));
    EXPECT_FALSE(form->AcceptTypedExpiry());
    EXPECT_EQ(refusals.last(), QStringLiteral("Η πιστωτική κάρτα έχει λήξει"));
}

// Keys and command texts share one queue, and TakeNext tells which of the two the next item is.
// The second argument of AppendKey says whether shift was held. It is queued as a key of its own,
// code 16, ahead of the key it belongs to.
TEST(RetailInputQueue, KeysAndCommandTextsComeOutInOrder)
{
    TRetailInputQueue queue;
    queue.AppendKey(49, false);
    queue.AppendKey(65, true);
    queue.AppendKey(112, true);
    queue.AppendCommand(QStringLiteral("5201[ENTER]"));
    queue.AppendKey(13, true);
    QList<int> keys;
    QStringList commands;
    // Sorts the items by type while emptying the queue. The expected keys are 49, then 16 and 65
    // for the shifted letter, 112 without a shift, and 16 and 13 for the shifted Return. The
    // command comes out whole and not as single characters.
    while (!queue.IsEmpty()) {
        const TRetailInputQueue::TItem item = queue.TakeNext();
        if (item.IsCommand)
            commands << item.Command;
        else
            keys << item.Key;
    }
    EXPECT_EQ(keys, (QList<int>{49, 16, 65, 112, 16, 13})) << "no shift before a function key";
    EXPECT_EQ(commands, QStringList{QStringLiteral("5201[ENTER]")});

    queue.AppendCommand(QStringLiteral("x"));
    queue.AppendKey(50, false);
    // Two typed minus signs at the head of the queue look like the beginning of a command text.
    // With no closing marker behind them they come out as one empty command, and the characters
    // after them are kept as ordinary keys.
    TRetailInputQueue broken;
    broken.AppendKey('-', false);
    broken.AppendKey('-', false);
    broken.AppendKey('<', false);
    broken.AppendKey('9', false);
    const TRetailInputQueue::TItem first = broken.TakeNext();
    EXPECT_TRUE(first.IsCommand);
    EXPECT_TRUE(first.Command.isEmpty()) << "without the closing marker only the leading \"--\" goes";
    EXPECT_EQ(broken.TakeNext().Key, int('<'));
}

// The scan code names the position of the key, so the result does not change with the keyboard
// language: position 2 gives the digit 1, position 16 gives Q and position 59 gives F1 as 112. A 0
// means that the position has no code here and the caller goes by the Qt key.
TEST(RetailKeyCodes, ScanCodesReadTheUsLayoutWhateverTheTypedLetter)
{
    EXPECT_EQ(UsLayoutKeyCode(2), 49);
    EXPECT_EQ(UsLayoutKeyCode(16), int('Q'));
    EXPECT_EQ(UsLayoutKeyCode(28), 13);
    EXPECT_EQ(UsLayoutKeyCode(59), 112);
    EXPECT_EQ(UsLayoutKeyCode(79), 0) << "the numeric pad is left to the Qt key";
    // An event built this way carries no native scan code, so the code has to come from the Qt
    // key. The Greek sigma gives 83, the code of S.
    QKeyEvent greek(QEvent::KeyPress, 0x3a3 /* Σ */, Qt::NoModifier, QStringLiteral("Σ"));
    EXPECT_EQ(RetailKeyCode(greek), 83) << "without a scan code the Qt key gives the code";
}

// A cash machine that answers each payment as the test sets and counts the cancels.
class ScriptedCashMachine final : public T_CashTerminalDM
{
public:
    // Notes the amount before answering, so refused payments are in the list too.
    bool StartPayment(double amount) override
    {
        paid << amount;
        return accept;
    }
    bool CancelPayment() override
    {
        ++cancels;
        return true;
    }
    bool PaymentOutcomeKnown() const override { return known; }

    // What StartPayment answers. As it begins with false, a machine the test has not changed
    // refuses.
    bool accept = false;
    // Whether the machine knows how the payment ended. With false, a payment that was not accepted
    // is neither paid nor surely refused.
    bool known = true;
    QList<double> paid;
    int cancels = 0;
};

// Cash goes through the station's cash machine: a refused payment is cancelled at
// the machine and leaves the receipt open; an accepted one closes it.
TEST_F(PosWindowTest, ACashPaymentGoesThroughTheAttachedCashMachine)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    // The reference is taken before the ownership moves to the driver. The machine itself stays
    // where it is on the heap, so the test can go on setting and reading it through the reference.
    auto owned = std::make_unique<ScriptedCashMachine>();
    ScriptedCashMachine &machine = *owned;
    Planted(driver, &TPosDriverFields::CashMachine) = std::move(owned);
    const auto press = [&form](Qt::Key key) {
        QTest::keyClick(form.get(), key);
        form->FeedQueue();
    };
    type(*form, QStringLiteral("1001\n1002\n"));
    press(Qt::Key_F1);
    type(*form, QStringLiteral("10"));
    press(Qt::Key_F2);
    // The machine is asked for the 10.00 that was typed and not for the 6.50 that the receipt
    // comes to.
    EXPECT_EQ(machine.paid, QList<double>{10.0}) << "the line's amount";
    EXPECT_EQ(machine.cancels, 1);
    EXPECT_EQ(form->Engine().State(), S::Subtotal) << "the payment line is left";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 0);

    // The machine accepts from here on. The amount has to be typed again, because the refused
    // attempt left the receipt at its subtotal with no payment.
    machine.accept = true;
    type(*form, QStringLiteral("10"));
    press(Qt::Key_F2);
    EXPECT_EQ(machine.paid, (QList<double>{10.0, 10.0}));
    // Still 1, the cancel of the first attempt. An accepted payment must not be cancelled at the
    // machine.
    EXPECT_EQ(machine.cancels, 1);
    EXPECT_EQ(form->Engine().State(), S::Change);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1);
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
}

// A payment whose answer never came from the cash machine (it may have the cash)
// is the cashier's to answer, from the machine: no leaves the line and cancels it
// at the machine, yes counts it as paid.
TEST_F(PosWindowTest, ACashMachinePaymentWithoutItsAnswerIsTheCashiersToAnswer)
{
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    auto owned = std::make_unique<ScriptedCashMachine>();
    ScriptedCashMachine &machine = *owned;
    // StartPayment still answers false, but the outcome is now unknown. That combination is what
    // brings up the question to the cashier.
    machine.known = false;
    Planted(driver, &TPosDriverFields::CashMachine) = std::move(owned);
    QStringList questions;
    int answer = mrNo;
    // Holds the answer by reference, so the test can change it between the two attempts. Boxes
    // without a Yes button are answered with OK and not counted as questions.
    const MessageAnswerer answerer([&questions, &answer](const MessageRequest &request) {
        if (!request.buttons.contains(mrYes))
            return int(mrOk);
        questions << request.text;
        return answer;
    });
    const auto press = [&form](Qt::Key key) {
        QTest::keyClick(form.get(), key);
        form->FeedQueue();
    };
    type(*form, QStringLiteral("1001\n1002\n"));
    press(Qt::Key_F1);
    type(*form, QStringLiteral("10"));
    press(Qt::Key_F2);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("μηχάνημα μετρητών"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("10,00"))) << questions[0].toStdString();
    EXPECT_EQ(machine.cancels, 1);
    EXPECT_EQ(form->Engine().State(), S::Subtotal) << "no: the payment line is left";

    // The machine itself still answers false the second time. The cashier's yes alone makes the
    // payment count, and the number of cancels stays at 1.
    answer = mrYes;
    type(*form, QStringLiteral("10"));
    press(Qt::Key_F2);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(machine.cancels, 1);
    EXPECT_EQ(form->Engine().State(), S::Change) << "yes: the payment counts and the receipt ends";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1);
}

// The provider's payment request names the card terminal (its id and NSP code)
// and the invoice type of the transaction type's own series.
TEST_F(PosWindowTest, TheCardPaymentRequestCarriesTheTerminalAndTheInvoiceType)
{
    // The invoice type and the terminal settings are written before the window opens. The empty
    // text at the end of the settings list makes join put a separator after the terminal id as
    // well, so that field is closed like the others.
    Exec(QStringLiteral("UPDATE DOCSERIES SET INV_CODE = '11.1' WHERE DS_ID = 50"));
    // Each field of the card-terminal settings ends with the record separator.
    EditSettings(driver)->EftParams = QStringList { QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
        QStringLiteral("T0042"), QString() }
                           .join(QChar(30));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    QStringList sent;
    // Takes the provider's place: it keeps the values it was sent and returns a signature and a
    // clear text through its two reference arguments.
    const TScopedHook request(RetailServiceHooks().ProviderRequestPayment,
        [&](const QStringList &values, QString &text1, QString &text2) {
            sent = values;
            text1 = QStringLiteral("SIG");
            text2 = QStringLiteral("clear");
            return true;
        });
    QString signature;
    QString clearText;
    EXPECT_TRUE(form->RequestPayment(5.0, signature, clearText));
    // The number of values is asserted first, because at(5) and the last three are read by
    // position. The amount goes out with a decimal point and two places, and the terminal and the
    // invoice type stand at the end.
    ASSERT_EQ(sent.size(), 11) << sent.join(u'|').toStdString();
    EXPECT_EQ(sent.at(5), QStringLiteral("5.00"));
    EXPECT_EQ(
        sent.mid(8), (QStringList { QStringLiteral("T0042"), QStringLiteral("5"), QStringLiteral("11.1") }));
    EXPECT_EQ(signature, QStringLiteral("SIG"));
}

TEST_F(PosWindowTest, TheCardTerminalWaitWindowShowsWhileTheTerminalWorks)
{
    auto form = openWindow();
    QList<double> amounts;
    QPointer<QWidget> shown;
    // The hook makes the window and hands its ownership to the caller. The test keeps only a
    // QPointer, which turns null by itself when the widget is destroyed, so it can be read after
    // the window is gone.
    const TScopedHook wait(PeripheralRegistry().EftWaitWindow, [&](double amount) {
        amounts << amount;
        auto window = std::make_unique<QWidget>();
        shown = window.get();
        return window;
    });
    form->CardTerminal(true, 12.5);
    EXPECT_EQ(amounts, QList<double>{12.5});
    EXPECT_FALSE(shown.isNull());
    // The end of the wait destroys the window and must not ask for a new one, so the list of
    // amounts still has one entry.
    form->CardTerminal(false, 12.5);
    EXPECT_TRUE(shown.isNull()) << "the window goes when the terminal has answered";
    EXPECT_EQ(amounts.size(), 1);
}

} // namespace
