/*
 * Drives the new-item, customer-card, chooser and caller dialogs of the retail window against a
 * real database, checking both what they show and which rows they leave behind. The fixture seeds
 * customers, settings and a fixed clock, and each test then opens and activates its own window. A
 * modal dialog blocks the call that opens it, so a test first arms an action with whenShown, and
 * that action fills in and closes the dialog from inside its event loop. Results come back through
 * captured locals, the engine's session and receipt, SQL queries and the message boxes collected
 * by the base fixture. The last two tests build the dialogs directly instead, to check keyboard
 * routing and lookup hooks.
 */
#include "pos/window/RetailServiceDialogs.h"
#include <testsupport/retailaccess.h>
#include "pos/window/TRetailCustomerDesk.h"
#include "pos/window/tests/otherstation.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/RetailRecords.h"
#include "pos/engine/TRetailBaseRequests.h"

#include "items/parties/PartyLookupHooks.h"

#include <core/appfolder.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// The message both lookup buttons give while no hook is installed. It is compared as a whole
// string, so it must match the dialog's wording letter for letter.
const QString NotAvailable = QStringLiteral("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");

// Renders the widget to a picture in the program folder, replacing the one from an earlier run. No
// check here reads these pictures back.
void Grab(QWidget &widget, const QString &name)
{
    widget.grab().save(ProgramFolder() + QStringLiteral("/") + name);
}

// The sales window's station with a second VAT category "B" of 13 %, a
// department, the default customer 900 and the customer 901 with phone
// 6944111222; new customers take codes "ΠΛ" and a number.
class ServiceDialogsTest : public PosWindowTest
{
protected:
    // The base setup runs first because the statements below need its database and tables.
    void SetUp() override
    {
        PosWindowTest::SetUp();
        // The time of day is fixed so that the call log can be checked to the second. The date
        // stays today's because several tests insert rows with the database's CURRENT_DATE.
        now = QDateTime(QDate::currentDate(), QTime(10, 15, 30));
        SetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 900);
        SetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QStringLiteral("ΠΛ"));
        Exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (2, 'B', 13, 13, 1)"));
        Exec(QStringLiteral("INSERT INTO DEPARTMENT (DP_ID, DP_NO, DP_DESC) VALUES (1, 3, 'ΤΡΟΦΙΜΑ')"));
        // SET GENERATOR stores the current value, so the next id drawn with a step of 1 is 3.
        Exec(QStringLiteral("SET GENERATOR ITEM_SEQ TO 2"));
        Exec(QStringLiteral("SET GENERATOR ITEMPRICE_SEQ TO 2"));
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (900, 2, 'ΛΙΑΝ', 'ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ')"));
        // Code ΠΛ0007 is the highest with the customer prefix, so a new customer is offered
        // ΠΛ0008. Tests look this row up by its phone and compare its tax id, address and name.
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_PHONE1, ACC_ADDR1, "
                            "ACC_PRICEID) VALUES (901, 2, 'ΠΛ0007', 'ΠΑΠΑΔΟΠΟΥΛΟΣ', '099999999', '6944111222', 'ΕΡΜΟΥ 1', 2)"));
    }

    void TearDown() override
    {
        // The hooks outlive a single test, and the ones installed below capture a test's local
        // variables by reference. Emptying them keeps a later test from calling into a dead stack
        // frame and lets it start with no lookup available.
        PartyLookupHooks() = {};
        PosWindowTest::TearDown();
    }

    // Hides the base function and fixes its argument, so the tests open their windows alike.
    std::unique_ptr<TRetailDBForm> openWindow() { return PosWindowTest::openWindow(QStringLiteral("1")); }

    // Runs act on the modal dialog of type Dialog as soon as it shows.
    template <typename Dialog>
    void whenShown(std::function<void(Dialog &)> act)
    {
        // The timer belongs to the fixture's owner object, so one whose dialog never shows is
        // destroyed with the fixture. Until then it stays armed and would act on the next dialog
        // of its type.
        auto *timer = new QTimer(&owner);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            // The cast gives null when no modal dialog is open or when the top one has another
            // type. Two waits for different dialog types can therefore be armed at once without
            // disturbing each other.
            if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
                // Stopped before acting, because the action may open another event loop, in which
                // a running timer would fire again on the same dialog. It also makes each armed
                // action run only once.
                timer->stop();
                act(*dialog);
            }
        });
        timer->start();
    }

    // The texts of the message boxes so far, in the order they were asked. Tests that compare the
    // whole list clear boxes first.
    QStringList texts() const
    {
        QStringList list;
        for (const MessageRequest &box : boxes)
            list << box.text;
        return list;
    }

    // Parent of the whenShown timers; it lives as long as the fixture.
    QObject owner;
};

// Types an unknown barcode at the free window, which opens the item form. The item's description
// and VAT land in ITEM, its price, barcode and department number in ITEMPRICE, and the sale then
// continues with the new item.
TEST_F(ServiceDialogsTest, AnUnknownBarcodeBecomesANewItemAndJoinsTheReceipt)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    ASSERT_EQ(engine.State(), S::Free);
    QString shownCode;
    QString shownBarcode;
    bool pointsShown = true;
    // This runs inside FeedQueue below, which does not return before the form is closed. Capturing
    // locals by reference is therefore sound, and they are filled when the checks read them.
    whenShown<TRetailItemForm>([&](TRetailItemForm &form) {
        shownCode = form.CodeEdit()->text();
        shownBarcode = form.BarcodeEdit()->text();
        // isVisibleTo asks whether the field would show together with its form, so the answer does
        // not depend on what is on screen at this moment.
        pointsShown = form.PointsEdit()->isVisibleTo(&form);
        form.DescriptionEdit()->setText(QStringLiteral("ΝΕΟ ΕΙΔΟΣ"));
        // The price is typed with a decimal comma and is expected in the database as 3.2.
        form.PriceEdit()->setText(QStringLiteral("3,20"));
        // The entries begin with the VAT code, so the prefix is enough to find one. The department
        // is found by its number 3, kept as item data, not by its id 1.
        form.VatBox()->setCurrentIndex(form.VatBox()->findText(QStringLiteral("A"), Qt::MatchStartsWith));
        form.DepartmentBox()->setCurrentIndex(form.DepartmentBox()->findData(3));
        form.resize(form.sizeHint().expandedTo(form.size()));
        Grab(form, QStringLiteral("pos_new_item.png"));
        engine.Request(R::Enter); // the description is focused: on to the next field
        form.accept();
    });
    // The text and the Enter key (13) only wait in the queue; FeedQueue processes them in this
    // order, so the barcode is complete when Enter arrives.
    window->QueueCommand(QStringLiteral("5555"));
    window->QueueKey(13, false);
    window->FeedQueue();
    EXPECT_EQ(shownCode, QStringLiteral("1003")) << "the next free item code";
    EXPECT_EQ(shownBarcode, QStringLiteral("5555"));
    EXPECT_FALSE(pointsShown) << "the station does not show points";
    EXPECT_TRUE(texts().contains(QStringLiteral("Να προστεθεί το είδος στην απόδειξη;"))) << texts().join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT IT_DESC FROM ITEM WHERE IT_CODE = '1003'")).toString(), QStringLiteral("ΝΕΟ ΕΙΔΟΣ"));
    EXPECT_EQ(Value(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_CODE = '1003'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE = '5555'")).toDouble(), 3.2);
    EXPECT_EQ(Value(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE = '5555'")).toString(), QStringLiteral("A"))
        << "the chosen category gives its VAT code";
    EXPECT_EQ(Value(QStringLiteral("SELECT DP_NO FROM ITEMPRICE WHERE IT_BARCODE = '5555'")).toInt(), 3);
    // Searches all lines instead of relying on a position. A match must be committed and carry the
    // barcode as its code together with the new price.
    bool sold = false;
    for (const auto &line : engine.Receipt.Lines())
        sold = sold || (line.rec.Committed && line.rec.Code.text() == u"5555" && line.rec.Price == 3.2);
    EXPECT_TRUE(sold) << "Yes adds the new item to the receipt";
    // The receipt now holds a line, so the engine is put back to Free before the window is
    // destroyed.
    engine.SetState(S::Free);
}

// Both dialogs are accepted with a required value missing. Each must give exactly one message and
// leave the row counts and the receipt's customer as they were.
TEST_F(ServiceDialogsTest, ANewItemWithoutPriceOrACustomerWithoutPhoneIsNotStored)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    TRetailCustomerDesk &desk = window->CustomerDesk();
    const int items = Count(QStringLiteral("ITEM"));
    whenShown<TRetailItemForm>([](TRetailItemForm &form) {
        form.DescriptionEdit()->setText(QStringLiteral("ΧΩΡΙΣ ΤΙΜΗ"));
        form.accept();
    });
    // CreateItem answers -1 when the item is refused. ITEM and ITEMPRICE are both checked, since a
    // stored item writes to each of them.
    EXPECT_EQ(desk.CreateItem(QStringLiteral("7777")), -1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ελλειπή στοιχεία είδους\r\nΗ εγγραφή δεν θα καταχωρηθεί")});
    EXPECT_EQ(Count(QStringLiteral("ITEM")), items);
    EXPECT_EQ(Count(QStringLiteral("ITEMPRICE WHERE IT_BARCODE = '7777'")), 0);

    // Cleared so that the next comparison of the whole list sees only the customer's message.
    boxes.clear();
    const int accounts = Count(QStringLiteral("ACCOUNT"));
    whenShown<TRetailPhoneCallForm>([](TRetailPhoneCallForm &form) {
        form.Field(QStringLiteral("ACC_PHONE1"))->clear();
        form.Field(QStringLiteral("ACC_NAME"))->setText(QStringLiteral("ΧΩΡΙΣ ΤΗΛΕΦΩΝΟ"));
        form.accept();
    });
    // EditCustomer answers 1 although nothing was stored, so its result does not tell whether the
    // card was saved. The message and the row count do.
    EXPECT_EQ(desk.EditCustomer(QString()), 1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ελλειπή στοιχεία πελάτη\r\nΗ εγγραφή δεν θα καταχωρηθεί")});
    EXPECT_EQ(Count(QStringLiteral("ACCOUNT")), accounts);
    EXPECT_EQ(window->Engine().Session.CustomerId(), 900);
}

TEST_F(ServiceDialogsTest, APhoneOrderForANewNumberStoresTheCustomerAndMakesItTheReceipts)
{
    // The loyalty card carries the caller's number in its third phone column, while a later test
    // uses the first one. Between them they show that the search covers both columns.
    Exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_PHONE3) VALUES ('L77', 'ΚΑΡΤΑ', CURRENT_DATE, "
                        "'2101234567')"));
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    QString code;
    QString phone;
    bool bold = false;
    QString cardCaption;
    whenShown<TRetailPhoneCallForm>([&](TRetailPhoneCallForm &form) {
        code = form.Field(QStringLiteral("ACC_CODE"))->text();
        phone = form.Field(QStringLiteral("ACC_PHONE1"))->text();
        bold = form.Field(QStringLiteral("ACC_PHONE1"))->font().bold();
        form.Field(QStringLiteral("ACC_NAME"))->setText(QStringLiteral("ΝΕΟΣ ΠΕΛΑΤΗΣ"));
        form.Field(QStringLiteral("ACC_ADDR1"))->setText(QStringLiteral("ΣΤΑΔΙΟΥ 5"));
        form.Comments()->setPlainText(QStringLiteral("Κουδούνι 2"));
        Grab(form, QStringLiteral("pos_customer_card.png"));
        // The list of loyalty cards opens later, so its answer is armed while the customer card is
        // still open. Enter picks the row the list starts on.
        whenShown<T_RetListForm>([&](T_RetListForm &list) {
            cardCaption = list.windowTitle();
            engine.Request(R::Enter);
        });
        // The request reaches the card through the engine, as a key of the on-screen keyboard
        // would. The card's event loop is still busy with this action, so the accept below
        // replaces the rejection before the caller sees a result.
        engine.Request(R::Cancel);
        EXPECT_EQ(form.result(), int(QDialog::Rejected)) << "CANCEL of the POS keyboard closes the card";
        form.setResult(0);
        form.accept();
    });
    // The digits in front of the bracketed command are its argument, here the caller's number.
    window->QueueCommand(QStringLiteral("2101234567[PHONECALL]"));
    window->FeedQueue();
    EXPECT_EQ(code, QStringLiteral("ΠΛ0008")) << "the next code of the customer prefix";
    EXPECT_EQ(phone, QStringLiteral("2101234567"));
    EXPECT_TRUE(bold) << "the calling number is shown in bold";
    EXPECT_EQ(cardCaption, QStringLiteral("Στοιχεία Πελάτη - Εκπτωτική Κάρτα (Loyalty)"));
    // The new id is not known beforehand, so it is looked up by the expected code. The test stops
    // here if the row is missing, because the queries below bind the id.
    const QVariant id = Value(QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_CODE = 'ΠΛ0008' AND ACC_TYPE = 2"));
    ASSERT_TRUE(id.isValid()) << texts().join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT ACC_PHONE1 FROM ACCOUNT WHERE ACC_ID = :ID"), {{QStringLiteral("ID"), id}}).toString(),
              QStringLiteral("2101234567"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ACC_COMMENTS FROM ACCOUNT WHERE ACC_ID = :ID"), {{QStringLiteral("ID"), id}})
                  .toString(),
              QStringLiteral("Κουδούνι 2"));
    EXPECT_EQ(engine.Session.CustomerId(), id.toInt()) << "no sale yet: the new customer is the receipt's";
    EXPECT_EQ(engine.Session.CustomerName(), QStringLiteral("ΝΕΟΣ ΠΕΛΑΤΗΣ"));
    EXPECT_EQ(engine.State(), S::Free);
}

// A known caller during a sale: the card opens with the stored customer; a
// change is stored and, on Yes, the customer, its tax id and price list follow.
TEST_F(ServiceDialogsTest, AKnownCustomerChangedDuringASaleIsAskedForAndFollowed)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    engine.Receipt.PointAtLine(2, TestReceiptKey());
    // Starting from the default customer makes the later switch to 901 visible.
    engine.Session.TakeCustomer(900);
    QString name;
    whenShown<TRetailPhoneCallForm>([&](TRetailPhoneCallForm &form) {
        name = form.Field(QStringLiteral("ACC_NAME"))->text();
        // One edited field makes the card count as changed, so it is stored before the question
        // about the receipt's customer.
        form.Field(QStringLiteral("ACC_FLOOR"))->setText(QStringLiteral("3"));
        form.accept();
    });
    EXPECT_EQ(window->CustomerDesk().EditCustomer(QStringLiteral("6944111222")), 1);
    EXPECT_EQ(name, QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ACC_FLOOR FROM ACCOUNT WHERE ACC_ID = 901")).toString(), QStringLiteral("3"));
    EXPECT_TRUE(texts().contains(QStringLiteral("Υπάρχει πελάτης λιανικής. Να αλλάξει;")));
    EXPECT_EQ(engine.Session.CustomerId(), 901);
    EXPECT_EQ(engine.Receipt.Header().TransCustomerAfm.text(), QStringLiteral("099999999"));
    EXPECT_EQ(Count(QStringLiteral("ACCOUNT WHERE ACC_TYPE = 2")), 2) << "the known customer is updated, not added";
    // The details hold the floor typed a moment ago, so they reflect the row as stored and not as
    // it was when the card opened.
    const TCustomerDetailsRec &details = engine.Session.CustomerDetails();
    EXPECT_EQ(details.Id, 901);
    EXPECT_EQ(details.Name.text(), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"));
    EXPECT_EQ(details.TaxId.text(), QStringLiteral("099999999"));
    EXPECT_EQ(details.Phone1.text(), QStringLiteral("6944111222"));
    EXPECT_EQ(details.Address1.text(), QStringLiteral("ΕΡΜΟΥ 1"));
    EXPECT_EQ(details.Floor.text(), QStringLiteral("3"));
    engine.Receipt.PointAtLine(0, TestReceiptKey());

    // The next receipt starts with no customer details and the default customer.
    engine.Session.SetDefaultCustomer(5);
    EXPECT_EQ(engine.Request(R::ClearReceiptViews), 1);
    const TCustomerDetailsRec cleared{};
    // Compares raw bytes, so characters left behind the end of a shortened text would also count
    // as a difference.
    EXPECT_EQ(std::memcmp(&engine.Session.CustomerDetails(), &cleared, sizeof cleared), 0);
    EXPECT_EQ(engine.Session.CustomerId(), 900);
    EXPECT_EQ(engine.Session.DefaultCustomerId(), 900);
}

// A known caller's card stays open while the back office changes the customer,
// or deletes it: the cashier's save is refused naming what changed, and the
// back office's row stays as it stored it. A row left as read is stored.
TEST_F(ServiceDialogsTest, ACustomerCardNeverOverwritesAChangeStoredSinceItWasRead)
{
    struct Case
    {
        const char *name;
        QString elsewhere; // what another station stores while the card is open
        // The expected messages in order, leaving out the question about changing the receipt's
        // customer.
        QStringList said;
        QString floor;     // ACC_FLOOR of 901 afterwards, "" when the row is gone
        QString address2;  // ACC_ADDR2 of 901 afterwards
    };
    // A refusal is put together from this heading, one line for each changed field as label, old
    // and new value, and the closing sentence, joined by plain line feeds.
    const QString changed = QStringLiteral("Η εγγραφή άλλαξε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε:");
    const QString notStored = QStringLiteral("Οι μεταβολές σας δεν καταχωρήθηκαν.");
    // The save is all or nothing. When only the name changes elsewhere, the cashier's floor 3 and
    // cleared second address are dropped too, although nobody else touched those fields: the floor
    // stays empty and the address keeps ΑΠΟ ΑΛΛΟΥ. Only the first case, with no outside change,
    // stores both edits.
    const Case cases[] = {
        {"nothing changed elsewhere", QString(), {}, QStringLiteral("3"), QString()},
        {"the floor changed elsewhere", QStringLiteral("UPDATE ACCOUNT SET ACC_FLOOR = '7' WHERE ACC_ID = 901"),
         {changed + u'\n' + QStringLiteral("Όροφος: «» → «7»") + u'\n' + notStored}, QStringLiteral("7"),
         QStringLiteral("ΑΠΟ ΑΛΛΟΥ")},
        {"the name changed elsewhere", QStringLiteral("UPDATE ACCOUNT SET ACC_NAME = 'ΠΑΠΑΔΟΠΟΥΛΟΥ' WHERE ACC_ID = 901"),
         {changed + u'\n' + QStringLiteral("Επωνυμία: «ΠΑΠΑΔΟΠΟΥΛΟΣ» → «ΠΑΠΑΔΟΠΟΥΛΟΥ»") + u'\n' + notStored},
         QString(), QStringLiteral("ΑΠΟ ΑΛΛΟΥ")},
        {"the customer deleted elsewhere", QStringLiteral("DELETE FROM ACCOUNT WHERE ACC_ID = 901"),
         {QStringLiteral("Η εγγραφή διαγράφηκε από άλλο χρήστη, σταθμό ή ταμείο αφότου διαβάστηκε.") + u'\n' + notStored},
         QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Matching on the id restores the row whether the previous case changed it or deleted it,
        // so the cases do not depend on their order.
        Exec(QStringLiteral("UPDATE OR INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM, ACC_PHONE1, "
                            "ACC_ADDR1, ACC_PRICEID, ACC_FLOOR, ACC_ADDR2) VALUES (901, 2, 'ΠΛ0007', 'ΠΑΠΑΔΟΠΟΥΛΟΣ', "
                            "'099999999', '6944111222', 'ΕΡΜΟΥ 1', 2, NULL, 'ΑΠΟ ΑΛΛΟΥ') MATCHING (ACC_ID)"));
        auto window = openWindow();
        ASSERT_TRUE(window->Activate());
        boxes.clear();
        whenShown<TRetailPhoneCallForm>([&](TRetailPhoneCallForm &form) {
            // Runs after the card has read the row and before it is accepted, which is exactly the
            // gap the save has to notice.
            if (!c.elsewhere.isEmpty())
                Exec(c.elsewhere);
            form.Field(QStringLiteral("ACC_FLOOR"))->setText(QStringLiteral("3"));
            form.Field(QStringLiteral("ACC_ADDR2"))->clear();
            form.accept();
        });
        EXPECT_EQ(window->CustomerDesk().EditCustomer(QStringLiteral("6944111222")), 1);
        QStringList said = texts();
        // The question is not what these cases are about. Removing it does nothing when it was not
        // asked.
        said.removeAll(QStringLiteral("Υπάρχει πελάτης λιανικής. Να αλλάξει;"));
        EXPECT_EQ(said, c.said);
        // A NULL floor and a deleted row both come back as an empty text, and Qt treats a null
        // QString as equal to an empty one. One expected value therefore serves both.
        EXPECT_EQ(Value(QStringLiteral("SELECT ACC_FLOOR FROM ACCOUNT WHERE ACC_ID = 901")).toString(), c.floor);
        EXPECT_EQ(Value(QStringLiteral("SELECT ACC_ADDR2 FROM ACCOUNT WHERE ACC_ID = 901")).toString(),
                  c.address2);
        if (c.elsewhere.startsWith(u"UPDATE ACCOUNT SET ACC_NAME")) {
            EXPECT_EQ(Value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 901")).toString(),
                      QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΥ"));
        }
    }
}

// Another station is saving the same customer as the cashier accepts the card:
// the card's save waits for that station's lock. Stored there, its change stays
// and the cashier is told the card was not stored; undone there, the card's
// change is stored.
TEST_F(ServiceDialogsTest, ACustomerCardWaitsForASaveUnderWayElsewhereAndNeverOverwritesIt)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored elsewhere" : "undone elsewhere");
        // Each round starts with an empty floor, whatever the previous one stored, so the card
        // reads the same row both times.
        Exec(QStringLiteral("UPDATE ACCOUNT SET ACC_FLOOR = NULL WHERE ACC_ID = 901"));
        auto window = openWindow();
        ASSERT_TRUE(window->Activate());
        boxes.clear();
        // A second connection to the same database with the same parameters, so its transaction
        // competes with the window's for the row.
        OtherStation other(databasePath(), DataMod->IBase.params());
        // Declared outside the action, because the thread is still running when the action ends
        // and has to be joined afterwards.
        std::thread ending;
        whenShown<TRetailPhoneCallForm>([&](TRetailPhoneCallForm &form) {
            // The row is locked before the thread starts, so the accept below is sure to meet the
            // lock.
            other.Hold(QStringLiteral("UPDATE ACCOUNT SET ACC_FLOOR = '7' WHERE ACC_ID = 901"));
            // Accepting the card blocks this thread until the lock is gone, so another thread has
            // to end the transaction. The 400 ms give the save time to reach the lock and wait
            // there.
            ending = std::thread([&other, stored] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                if (stored)
                    other.Release();
                else
                    other.Abandon();
            });
            form.Field(QStringLiteral("ACC_FLOOR"))->setText(QStringLiteral("3"));
            form.accept();
        });
        EXPECT_EQ(window->CustomerDesk().EditCustomer(QStringLiteral("6944111222")), 1);
        // The thread uses the other station by reference, so it must finish before that object
        // goes. It is not joinable if the card never opened, and destroying a thread that is still
        // joinable would end the program.
        if (ending.joinable())
            ending.join();
        QStringList said = texts();
        said.removeAll(QStringLiteral("Υπάρχει πελάτης λιανικής. Να αλλάξει;"));
        EXPECT_EQ(Value(QStringLiteral("SELECT ACC_FLOOR FROM ACCOUNT WHERE ACC_ID = 901")).toString(),
                  stored ? QStringLiteral("7") : QStringLiteral("3"));
        if (stored) {
            // The test stops if there is not exactly one message, because front() needs a
            // non-empty list.
            ASSERT_EQ(said.size(), 1);
            // The refusal may end as a general failure to store or as a change noticed since
            // reading, so either wording passes.
            EXPECT_TRUE(said.front().endsWith(QStringLiteral("Η εγγραφή δεν θα καταχωρηθεί"))
                        || said.front().endsWith(QStringLiteral("Οι μεταβολές σας δεν καταχωρήθηκαν.")))
                << said.front().toStdString();
        } else {
            EXPECT_EQ(said, QStringList());
        }
    }
}

// An unchanged caller's card during a sale: on Yes the customer follows and the
// loyalty card chosen for the caller's phone is read onto the receipt.
TEST_F(ServiceDialogsTest, AnUnchangedCallerDuringASaleBringsTheLoyaltyCardChosenForThePhone)
{
    Exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_PHONE1) VALUES ('C100', 'ΠΑΠΑΔΟΠΟΥΛΟΣ', "
                        "CURRENT_DATE, '6944111222')"));
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    engine.Receipt.PointAtLine(2, TestReceiptKey());
    int listedCards = 0;
    whenShown<TRetailPhoneCallForm>([&](TRetailPhoneCallForm &form) {
        // Armed before the card is accepted, because the list follows from that. A single matching
        // card is still offered in the list and not taken silently.
        whenShown<T_RetListForm>([&](T_RetListForm &list) {
            listedCards = list.Grid()->rowCount();
            engine.Request(R::Enter);
        });
        form.accept();
    });
    EXPECT_EQ(window->CustomerDesk().EditCustomer(QStringLiteral("6944111222")), 1);
    EXPECT_EQ(listedCards, 1);
    EXPECT_EQ(engine.Session.CustomerId(), 901);
    EXPECT_EQ(engine.Session.CustomerName(), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"));
    TCardRec card;
    // The status record keeps the card as raw bytes, so they are copied into a properly typed
    // record before its fields are read.
    std::memcpy(static_cast<void *>(&card), engine.Receipt.StatusRecord().Customer, sizeof card);
    EXPECT_EQ(card.CardNo.text(), QStringLiteral("C100")) << texts().join(u'|').toStdString();
    EXPECT_EQ(engine.Loyalty.LastCardResult(), 1);
    engine.Receipt.PointAtLine(0, TestReceiptKey());
}

// The customer chooser over a search that matches thousands of customers opens
// on its first rows and reads on as the cashier moves down.
TEST_F(ServiceDialogsTest, TheCustomerChooserReadsRowsAsItScrolls)
{
    fb::Query fill(&DataMod->IBTransaction);
    fill.setParamCheck(false);
    // Writes ids 10000 to 12999. The numbers in the names are padded to five digits, so sorting by
    // name gives the same order as sorting by id, and a row's position tells its id.
    fill.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                               "INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (10000 + :I, 2, "
                               "'M' || :I, 'ΜΑΖΙΚΟΣ ' || LPAD(:I, 5, '0')); I = I + 1; END END"));
    fill.execute();
    // Commits the rows while keeping the transaction open for further use.
    DataMod->IBTransaction.commitRetaining();
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    int shownRows = 0;
    int afterMoving = 0;
    whenShown<T_RetListForm>([&](T_RetListForm &list) {
        // The model counts only the rows read so far, not all matches.
        shownRows = list.View()->model()->rowCount();
        Grab(list, QStringLiteral("pos_customer_chooser.png"));
        // Starts on row 0 and ends on row shownRows + 5, past what was read at opening. With 20
        // rows at first, 25 steps lead to ΜΑΖΙΚΟΣ 00025 with id 10025.
        for (int i = 0; i < shownRows + 5; ++i)
            engine.Request(R::Down);
        afterMoving = list.View()->model()->rowCount();
        engine.Request(R::Enter);
    });
    TCustomerSearch record;
    ClearRecord(record);
    record.Text.setText(QStringLiteral("ΜΑΖΙΚΟΣ*"));
    // The buffer goes both ways: it carries the search text in and the chosen customer out. It is
    // therefore copied back into the record after the call.
    QByteArray bytes(reinterpret_cast<const char *>(&record), sizeof record);
    ASSERT_EQ(engine.Host().SelectRecord(bytes), 1);
    std::memcpy(static_cast<void *>(&record), bytes.constData(), sizeof record);
    EXPECT_GT(shownRows, 1);
    EXPECT_LT(shownRows, 3000) << "the chooser opens without reading the whole table";
    EXPECT_GT(afterMoving, shownRows) << "moving past the rows read reads the next ones";
    EXPECT_EQ(record.Name.text(), QStringLiteral("ΜΑΖΙΚΟΣ %1").arg(shownRows + 5, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(record.Id, 10000 + shownRows + 5);
}

TEST_F(ServiceDialogsTest, CallsAreShownLoggedAndOpenTheCallersCardOnlyWithoutASale)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    window->resize(900, 600);
    T_Retail &engine = window->Engine();
    TRetailCustomerDesk &desk = window->CustomerDesk();
    QStringList cardsOpened;
    // An armed action works once, so this is called again before each step that should open a
    // card. It notes the phone the card opened with and closes it without saving.
    const auto openCard = [&] {
        whenShown<TRetailPhoneCallForm>([&](TRetailPhoneCallForm &form) {
            cardsOpened << form.Field(QStringLiteral("ACC_PHONE1"))->text();
            form.reject();
        });
    };

    openCard();
    engine.Host().CallerId(QStringLiteral("6944111222"), 1);
    // The caller window exists once a call has come in. The later calls are checked through this
    // same reference.
    ASSERT_NE(desk.CallerWindow(), nullptr);
    TCallerForm &caller = *desk.CallerWindow();
    EXPECT_TRUE(caller.isVisible());
    EXPECT_EQ(caller.LineText(1), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ")) << "a known caller by name";
    EXPECT_EQ(cardsOpened, QStringList{QStringLiteral("6944111222")});

    openCard();
    // The clock moves on between calls, so every log row has its own time and "latest first" has
    // one clear order.
    now = now.addSecs(60);
    // A blank number stands for a withheld one. The caller window, the log and the card each show
    // it in their own way.
    engine.Host().CallerId(QStringLiteral(" "), 2);
    EXPECT_EQ(caller.LineText(2), QStringLiteral("Απόκρυψη αριθμού"));
    EXPECT_EQ(cardsOpened.last(), QString()) << "a withheld caller opens the card for an empty phone";
    EXPECT_EQ(Value(QStringLiteral("SELECT CL_PHONE FROM CALLLOG WHERE CL_STATUS = 2")).toString(), QStringLiteral("Α.Α."));
    EXPECT_EQ(Value(QStringLiteral("SELECT CL_TIME FROM CALLLOG WHERE CL_STATUS = 1")).toTime(), QTime(10, 15, 30));
    Grab(caller, QStringLiteral("pos_caller.png"));

    // Two calls on line 2 during a sale: shown and logged, no card.
    engine.Receipt.PointAtLine(3, TestReceiptKey());
    now = now.addSecs(60);
    engine.Host().CallerId(QStringLiteral("2105555555"), 2);
    now = now.addSecs(60);
    engine.Host().CallerId(QStringLiteral("2106666666"), 2);
    EXPECT_EQ(caller.LineText(2), QStringLiteral("2106666666"));
    EXPECT_EQ(Count(QStringLiteral("CALLLOG WHERE CL_STATUS = 2")), 3);
    EXPECT_EQ(cardsOpened.size(), 2);

    // A click on line 1 asks for the card of its number.
    openCard();
    caller.ClickLine(1);
    EXPECT_EQ(cardsOpened.last(), QStringLiteral("6944111222"));
    engine.Receipt.PointAtLine(0, TestReceiptKey());

    // Today's call list in the chooser, latest first.
    QList<QStringList> listed;
    whenShown<T_RetListForm>([&](T_RetListForm &list) {
        for (int row = 0; row < list.Grid()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < list.Grid()->columnCount(); ++column)
                cells << list.Grid()->item(row, column)->text();
            listed << cells;
        }
        engine.Request(R::Enter);
    });
    // The request answers -1 even though the list was closed with Enter.
    EXPECT_EQ(window->Engine().Request(R::CallHistory), -1);
    ASSERT_EQ(listed.size(), 4);
    // Column 2 is the phone and column 4 the telephone line. The oldest row, last in the list,
    // also shows the code and name of the known customer.
    EXPECT_EQ(listed.first().at(2), QStringLiteral("2106666666"));
    EXPECT_EQ(listed.first().at(4), QStringLiteral("2"));
    EXPECT_EQ(listed.last().mid(0, 3),
              (QStringList{QStringLiteral("ΠΛ0007"), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"), QStringLiteral("6944111222")}));

    // Hiding the window also empties its lines, so an old caller does not reappear with the next
    // call.
    EXPECT_EQ(engine.Request(R::HideCallerWindow), 1);
    EXPECT_FALSE(caller.isVisible());
    EXPECT_TRUE(caller.LineText(1).isEmpty());
}

TEST_F(ServiceDialogsTest, ALoyaltyCardFillsTheEngineRecord)
{
    Exec(QStringLiteral("INSERT INTO CARDMODE (CM_ID, CM_CODE, CM_DESC, CM_COLOR) VALUES (40, 'GOLD', 'Χρυσή', 255)"));
    Exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CM_ID, CD_BIRTHDATE, CD_EXPDATE, CD_PHONE1) "
                        "VALUES ('C100', 'ΓΕΩΡΓΙΟΥ', CURRENT_DATE, 40, '1980-05-02', CURRENT_DATE, '2101111111')"));
    Exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE, CD_EXPDATE) VALUES ('C200', 'ΔΗΜΟΥ', CURRENT_DATE, "
                        "CURRENT_DATE - 1)"));
    // Works whether or not a totals row already exists for the card. The points are debit minus
    // credit, 50 - 10 = 40, and the second total has no credit, so it stays 7.
    Exec(QStringLiteral("UPDATE OR INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_CREDIT1, CTL_DEBIT2, CTL_COUNTER) "
                        "VALUES ('C100', 1, 50, 10, 7, 3) MATCHING (CD_CODE, CD_POS)"));
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    // Looks a card up the way the engine does, with a record that carries the number in and the
    // card's data out. The answer is 1 for a card found, 2 for none and 0 when the chooser is
    // cancelled.
    const auto find = [&engine](const QString &text, TCardRec &card) {
        ClearRecord(card);
        card.CardNo.setText(text);
        QByteArray bytes(reinterpret_cast<const char *>(&card), sizeof card);
        const qint32 result = engine.Host().FindCard(bytes);
        std::memcpy(static_cast<void *>(&card), bytes.constData(), sizeof card);
        return result;
    };
    TCardRec card;
    ASSERT_EQ(find(QStringLiteral("C100"), card), 1);
    EXPECT_EQ(card.CardNo.text(), QStringLiteral("C100"));
    EXPECT_DOUBLE_EQ(card.Points, 40.0);
    EXPECT_DOUBLE_EQ(card.Points2, 7.0);
    EXPECT_EQ(card.Visits, 3);
    EXPECT_EQ(card.Category, 40);
    EXPECT_EQ(card.HolderName.text(), QStringLiteral("ΓΕΩΡΓΙΟΥ"));
    EXPECT_EQ(card.CategoryColor, 255);
    EXPECT_EQ(card.CategoryOff, 0) << "a card expiring today is not expired";
    // The record keeps dates as day numbers, so the birthday is converted back before it is
    // compared.
    EXPECT_EQ(TRetailBaseRequests::FromDayNumber(card.Birthdays[0]).date(), QDate(1980, 5, 2));
    EXPECT_EQ(card.LastUse, 0.0) << "no receipt of the card today";
    ASSERT_EQ(find(QStringLiteral("C200"), card), 1);
    EXPECT_EQ(card.CategoryOff, 1) << "yesterday's expiry is expired: no category values";
    EXPECT_EQ(find(QStringLiteral("X9"), card), 2);

    // Several matches go to the chooser: cancelled answers 0, a choice 1.
    whenShown<T_RetListForm>([&engine](T_RetListForm &) { engine.Request(R::Cancel); });
    // The asterisk is a wildcard that matches both C100 and C200, so the cashier has to choose.
    EXPECT_EQ(find(QStringLiteral("C*"), card), 0);
    whenShown<T_RetListForm>([&engine](T_RetListForm &) {
        // The list is sorted by name, ΓΕΩΡΓΙΟΥ before ΔΗΜΟΥ, so one step down reaches C200.
        engine.Request(R::Down);
        engine.Request(R::Enter);
    });
    ASSERT_EQ(find(QStringLiteral("C*"), card), 1);
    EXPECT_EQ(card.CardNo.text(), QStringLiteral("C200")) << "the second card by name";
}

// The dialogs take the engine's requests and key typing while they live and
// give them back when they close.
TEST_F(ServiceDialogsTest, TheDialogsTakeTheEngineChannelsAndGiveThemBack)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    T_Retail &engine = window->Engine();
    QList<RetailRequest> windowRequests;
    QStringList windowKeys;
    // Installed before any dialog is made, the spy stands where the window would be. It records
    // what a dialog passes on while open and what arrives again after it has closed.
    HostSpy spy(engine);
    spy.command = [&windowRequests](const QString &, RetailRequest code, const TRetailRequestLine *) {
        windowRequests << code;
        return qint32(0);
    };
    spy.keys = [&windowKeys](const QString &keys) {
        windowKeys << keys;
        return true;
    };
    // Functions that make the dialogs, not finished dialogs, so that each one takes the engine's
    // channels only in its own round and releases them before the next begins.
    const std::vector<std::function<std::unique_ptr<TRetailBaseForm>()>> dialogs{
        [&] { return std::make_unique<TRetailPhoneCallForm>(&engine, window.get(), window->Transaction()); },
        [&] { return std::make_unique<TRetailItemForm>(&engine, window.get(), window->Transaction(), true); },
    };
    for (const auto &make : dialogs) {
        windowRequests.clear();
        windowKeys.clear();
        {
            // The dialog lives only in this inner block. Its destruction at the closing brace is
            // what the checks after the block rely on.
            std::unique_ptr<TRetailBaseForm> dialog = make();
            dialog->show();
            // The focus is settled only once the window is active, so the first field is read
            // after that.
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            QWidget *first = dialog->focusWidget();
            ASSERT_NE(first, nullptr);
            engine.Host().SendKeys(QStringLiteral("12"));
            auto *edit = qobject_cast<QLineEdit *>(first);
            ASSERT_NE(edit, nullptr);
            // Checks only the ending, because the field may already hold text such as a proposed
            // code.
            EXPECT_TRUE(edit->text().endsWith(QStringLiteral("12"))) << "typed keys reach the focused field";
            engine.Request(R::Enter);
            EXPECT_NE(dialog->focusWidget(), first) << "ENTER moves on to the next field";
            engine.Request(R::Logout);
            // The list holds Logout alone, which also shows that the dialog kept the earlier Enter
            // to itself.
            EXPECT_EQ(windowRequests, QList<RetailRequest>{R::Logout}) << "other requests go on to the window";
            EXPECT_TRUE(windowKeys.isEmpty());
            engine.Request(R::Cancel);
            EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
        }
        engine.Request(R::Down);
        engine.Host().SendKeys(QStringLiteral("7"));
        EXPECT_EQ(windowRequests.last(), R::Down) << "given back once the dialog is gone";
        EXPECT_EQ(windowKeys, QStringList{QStringLiteral("7")});
    }
}

TEST_F(ServiceDialogsTest, TaxRegistryAndMapWaitForTheirSubsystemsThenFillTheCard)
{
    auto window = openWindow();
    ASSERT_TRUE(window->Activate());
    TRetailPhoneCallForm form(&window->Engine(), window.get(), window->Transaction());
    TRetailCustomer customer;
    // The id -1 marks a customer that is not stored yet.
    customer.Id = -1;
    customer.Code = QStringLiteral("ΠΛ0008");
    customer.TaxId = QStringLiteral("094019245");
    customer.Address1 = QStringLiteral("παλιά");
    form.SetCustomer(customer, false);
    EXPECT_EQ(form.focusWidget(), form.Field(QStringLiteral("ACC_AFM"))) << "a new customer starts at the tax id";
    // No hook is installed at this point, so each button only gives its message and the card stays
    // unchanged.
    form.TaxRegistryButton()->click();
    form.MapButton()->click();
    EXPECT_EQ(texts(), (QStringList{NotAvailable, NotAvailable}));
    EXPECT_FALSE(form.Changed());

    // Set after the form was built and still found in the request, so the form reads these
    // settings when the button is clicked, not when it is created.
    SetAppInfoValue(QStringLiteral("AFMINFO_USERNAME"), QStringLiteral("USR"));
    SetAppInfoValue(QStringLiteral("AFMINFO_AFM"), QStringLiteral("123456789"));
    TTaxRegistryRequest asked;
    // Installed while the form is open, and the next click uses it: the button looks for the hook
    // each time.
    PartyLookupHooks().LookupTaxId = [&asked](const TTaxRegistryRequest &request) {
        asked = request;
        TTaxRegistryEntry entry;
        entry.Name = QStringLiteral("ΕΤΑΙΡΕΙΑ ΔΟΚΙΜΩΝ ΑΝΩΝΥΜΗ ΕΤΑΙΡΕΙΑ ΜΕ ΠΟΛΥ ΜΕΓΑΛΟ ΟΝΟΜΑ");
        entry.CommercialTitle = QStringLiteral("ΔΟΚΙΜΕΣ");
        entry.Street = QStringLiteral("ΑΘΗΝΑΣ");
        entry.StreetNo = QStringLiteral("10");
        entry.PostCode = QStringLiteral("10551");
        entry.Area = QStringLiteral("ΑΘΗΝΑ");
        entry.TaxOfficeName = QStringLiteral("Α ΑΘΗΝΩΝ");
        return entry;
    };
    PartyLookupHooks().PickMapLocation = [](QWidget *, TMapLocation &location) {
        location.Address = QStringLiteral("ερμού 12");
        location.Latitude = QStringLiteral("37.97612345678");
        location.Longitude = QStringLiteral("23.72812345678");
        location.Picture = QByteArray("PNG");
        // True means that a place was picked.
        return true;
    };
    form.TaxRegistryButton()->click();
    EXPECT_EQ(asked.UserName, QStringLiteral("USR"));
    EXPECT_EQ(asked.CalledBy, QStringLiteral("123456789"));
    EXPECT_EQ(asked.TaxId, QStringLiteral("094019245"));
    EXPECT_EQ(form.Field(QStringLiteral("ACC_NAME"))->text(), QStringLiteral("ΕΤΑΙΡΕΙΑ ΔΟΚΙΜΩΝ ΑΝΩΝΥΜΗ ΕΤΑΙΡΕΙΑ ΜΕ ΠΟ"))
        << "cut to the field's 39 characters";
    EXPECT_EQ(form.Field(QStringLiteral("ACC_DOY"))->text(), QStringLiteral("Α ΑΘΗΝΩΝ"));
    EXPECT_EQ(form.Field(QStringLiteral("ACC_ZIP"))->text(), QStringLiteral("10551"));
    form.MapButton()->click();
    // The address from the map replaces the one already on the card, and the accent is dropped
    // along with the small letters.
    EXPECT_EQ(form.Field(QStringLiteral("ACC_ADDR1"))->text(), QStringLiteral("ΕΡΜΟΥ 12")) << "in Greek capitals";
    // The coordinates are cut, not rounded: the latitude to 12 characters and the longitude to 13.
    // The digits dropped first are 7 and 8, so rounding would have given different endings.
    EXPECT_EQ(form.Coordinates()->text(), QStringLiteral("37.976123456, 23.7281234567"));
    const TRetailCustomer edited = form.Customer();
    // The map picture has no text field to check, so it is read from the customer the form hands
    // back.
    EXPECT_EQ(edited.Map, QByteArray("PNG"));
    EXPECT_TRUE(form.Changed());
}

} // namespace
