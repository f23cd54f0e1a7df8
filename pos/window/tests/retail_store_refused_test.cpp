// The store of a receipt the device has ended, refused by the database. A lock
// another station holds on a row the store writes (a back-office save of the same
// customer holds the customer's totals of the month) is waited for and the store
// tried again, as a document's save does; a lock held through every try leaves the
// receipt in its journal, the cashier told, and it is stored once when the lock
// has gone, whatever stop of the till comes in between. The receipt's customer
// goes through the journal with it. Through the sales window, on the test device
// line by line and at closing and on the demonstration device.

#include "pos/window/TRetailGridForm.h"
#include "pos/window/tests/hostspy.h"
#include "pos/window/tests/killedtill.h"
#include "pos/window/tests/otherstation.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/T_Retail.h"

#include "core/settings/RegionalSettings.h"
#include "testsupport/fiscalyear.h"

#include <QDate>
#include <QProcess>
#include <QThread>

#include <iostream>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const QString RefusedText = QStringLiteral("Σφάλμα στην καταχώρηση της απόδειξης-2\r\n");
const QString KeptText = QStringLiteral("Η απόδειξη εκδόθηκε και φυλάσσεται στο αρχείο ανάκτησης");

// Another station's save of the default customer under way: it holds the
// customer's total row of this month.
void HoldCustomerTotals(OtherStation &other)
{
    other.Hold(QStringLiteral("UPDATE ACCOUNTTOTAL SET ATL_V1 = ATL_V1 + 5 WHERE ACC_ID = 900 AND ATL_TYPE = 1"));
}

// Stands in front of a till and stops it at a request, before or after the
// window answers it: what the disk holds then is kept, and from then on nothing
// reaches the database or the device, as after a kill.
struct TillStop
{
    TillStop(T_Retail &engine, RetailRequest at, bool after)
        : spy(engine)
    {
        spy.command = [this, at, after](const QString &text, RetailRequest code, const TRetailRequestLine *line) {
            if (stopped)
                return qint32(-1);
            if (code == at && !after) {
                Stop();
                return qint32(-1);
            }
            const qint32 answer = spy.Below().Command(text, code, line);
            if (code == at && after)
                Stop();
            return answer;
        };
    }
    void Stop()
    {
        stopped = true;
        onDisk = JournalFiles();
    }

    HostSpy spy;
    bool stopped = false;
    QMap<QString, QByteArray> onDisk;
};

// A site whose accounts post as documents are saved (ONLINE_UPDATE), with the
// fiscal year of today, the default customer 900 and its total row of this month,
// which other stations' saves of that customer hold locked, a customer 700 found
// by its tax id, and the transaction type 2 of returns (series 52 of kind 47).
class StoreRefusedBase : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        AddFiscalYear([](const QString &sql) { Exec(sql); }, 1, QDate::currentDate().year());
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) "
                            "VALUES (900, 2, 'ΛΙΑΝ', 'ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ')"));
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) "
                            "VALUES (700, 2, 'Π700', 'ΠΕΛΑΤΗΣ ΤΙΜΟΛΟΓΙΟΥ', '123456789')"));
        SetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 900);
        SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
        Exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) "
                            "VALUES (900, 1, :FP, 0, 0, 0)"),
             {{QStringLiteral("FP"), QDate::currentDate().month()}});
        Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
                            "REC_VERSION) VALUES (52, 'ΑΠΕ', 'Απόδειξη επιστροφής', 47, 'T', 0, 4, 1)"));
        Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                            "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                            "VALUES (2, 2, 'Επιστροφή', 'T', 52, 0, 'F', 0, 'F', 1)"));
    }

    void TearDown() override
    {
        StopTill(form, demo);
        PosWindowTest::TearDown();
    }

    // The till of a station, started (again) on what the last run left, with the
    // files onDisk in its folder when given; a statement waits a second for a lock
    // and the store tries tries times.
    void start(const TillCase &till, int tries, const QMap<QString, QByteArray> *onDisk = nullptr)
    {
        StopTill(form, demo);
        if (onDisk)
            RestoreFiles(*onDisk);
        Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), {{QStringLiteral("OP"), till.operation}});
        // The fiscal device numbers each receipt.
        Planted(driver, &TPosDriverFields::NextReceiptNo) = QStringLiteral("000007");
        form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        if (till.device == DeviceKind::Demo) {
            demo = kept.Start();
            form->ConnectRetailClient = [this] { return demo.get(); };
        }
        form->SetLockWait(1);
        ASSERT_TRUE(form->Activate());
        form->Store().StoreAttempts = tries;
    }

    void run(const QString &keys)
    {
        form->QueueCommand(keys);
        form->FeedQueue();
    }

    // One item of 2,50 paid in cash.
    static QString paidInCash() { return QStringLiteral("[SUBTOTAL]2") + RegionalDecimalSeparator() + QStringLiteral("50[CASH]"); }
    void sellOne() { run(QStringLiteral("1001[ENTER]") + paidInCash()); }

    T_Retail &engine() { return form->Engine(); }
    static bool journalKept() { return QFile::exists(QDir(ProgramFolder()).filePath(QStringLiteral("tmprec.dat"))); }

    // What the database holds of the till's receipts: "receipts/lines/payments".
    static QString stored()
    {
        return QStringLiteral("%1/%2/%3")
            .arg(Count(QStringLiteral("RECEIPT")))
            .arg(Count(QStringLiteral("ITEMSALE")))
            .arg(Count(QStringLiteral("PAYMENT")));
    }
    // The default customer's debit and credit of this month.
    static QString customerTotals()
    {
        return Value(QStringLiteral("SELECT CAST(ATL_V1 AS NUMERIC(15,2)) || '/' || CAST(ATL_V2 AS NUMERIC(15,2)) "
                                    "FROM ACCOUNTTOTAL WHERE ACC_ID = 900 AND ATL_TYPE = 1 AND FP_ID = :FP"),
                     {{QStringLiteral("FP"), QDate::currentDate().month()}})
            .toString();
    }

    KeptDemoDevice kept;
    std::unique_ptr<TNonePosDM> demo;
    std::unique_ptr<TRetailGridForm> form;
};

class StoreRefused : public StoreRefusedBase, public ::testing::WithParamInterface<TillCase>
{
};

// The other station commits while the till's store waits on its lock: the store
// meets the conflict, runs again and stores the receipt, the cashier told nothing.
TEST_P(StoreRefused, ALockReleasedWhileTheStoreWaitsIsWaitedForAndTheStoreRunsAgain)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam(), 3));
    OtherStation other(databasePath(), DataMod->IBase.params());
    HoldCustomerTotals(other);
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.Release();
    });
    sellOne();
    release.join();
    EXPECT_EQ(engine().State(), S::Change);
    for (const MessageRequest &box : std::as_const(boxes))
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(stored(), QStringLiteral("1/1/1"));
    EXPECT_EQ(customerTotals(), QStringLiteral("7.50/2.50")) << "the other station's 5 and the receipt's 2,50";
    EXPECT_FALSE(journalKept());
}

// Held through every try: the receipt the device has ended waits in its journal,
// nothing of it stored, the cashier told why; once the lock has gone the next key
// stores it, once, and nothing else that key would do runs.
TEST_P(StoreRefused, AReceiptRefusedThroughEveryTryWaitsInItsJournalUntilTheLockGoes)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam(), 2));
    OtherStation other(databasePath(), DataMod->IBase.params());
    HoldCustomerTotals(other);
    sellOne();
    EXPECT_EQ(engine().State(), S::DeviceClosed);
    EXPECT_EQ(stored(), QStringLiteral("0/0/0"));
    EXPECT_TRUE(journalKept());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(RefusedText)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(KeptText)) << boxes[0].text.toStdString();

    other.Release();
    boxes.clear();
    run(QStringLiteral("1002[ENTER]"));
    EXPECT_EQ(engine().State(), S::Change);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Η απόδειξη καταχωρήθηκε."));
    EXPECT_EQ(stored(), QStringLiteral("1/1/1")) << "the key sold nothing";
    EXPECT_EQ(customerTotals(), QStringLiteral("7.50/2.50"));
    EXPECT_FALSE(journalKept());
}

// The server ends the till's connection right after the device closed the receipt
// (as a server stopped and started again does): the receipt waits in its journal,
// the cashier told, and the next key, the server being back, opens the connection
// again and stores it, once.
TEST_P(StoreRefused, AReceiptWhoseConnectionWentIsStoredAtTheNextKeyOnceTheServerIsBack)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam(), 3));
    const qint64 attachment = Value(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
    OtherStation server(databasePath(), DataMod->IBase.params());
    HostSpy spy(engine());
    bool ended = false;
    spy.command = [&](const QString &text, RetailRequest code, const TRetailRequestLine *line) {
        if (code == R::SaveReceipt && !ended) {
            ended = true;
            server.Hold(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(attachment));
            server.Release();
        }
        return spy.Below().Command(text, code, line);
    };
    sellOne();
    ASSERT_TRUE(ended);
    EXPECT_EQ(engine().State(), S::DeviceClosed);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(KeptText)) << boxes[0].text.toStdString();

    boxes.clear();
    run(QStringLiteral("[ENTER]"));
    EXPECT_EQ(engine().State(), S::Change) << (boxes.isEmpty() ? std::string() : boxes.last().text.toStdString());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Η απόδειξη καταχωρήθηκε."));
    EXPECT_EQ(stored(), QStringLiteral("1/1/1"));
    EXPECT_FALSE(journalKept());
}

// Played by hand on the test server (HESTOVA_FB_SERVER, scripts/firebird-server with
// HESTOVA_FB_PORT and HESTOVA_FB_ROOT; --gtest_also_run_disabled_tests): the server itself
// stopped right after the device closed the receipt and started again while it waits in
// state 8; keys pressed while it is down leave it waiting, the first key once it is back
// stores it, once. HESTOVA_SERVER_TRIALS sets the trials (3).
class StoreRefusedOverServer : public StoreRefusedBase
{
protected:
    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    static bool Server(const char *what)
    {
        return QProcess::execute(QStringLiteral(HESTOVA_SOURCE_DIR "/scripts/firebird-server"),
                                 {QString::fromLatin1(what)})
            == 0;
    }
};

TEST_F(StoreRefusedOverServer, DISABLED_AReceiptWaitsWhileTheServerIsDownAndIsStoredOnceItIsBack)
{
    if (TestDatabase::serverPrefix().isEmpty())
        GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
    const int asked = qEnvironmentVariableIntValue("HESTOVA_SERVER_TRIALS");
    const int trials = asked > 0 ? asked : 3;
    ASSERT_NO_FATAL_FAILURE(start(TillCases[2], 1));
    for (int trial = 1; trial <= trials; ++trial) {
        HostSpy spy(engine());
        bool stopped = false;
        spy.command = [&](const QString &text, RetailRequest code, const TRetailRequestLine *line) {
            if (code == R::SaveReceipt && !stopped) {
                stopped = true;
                EXPECT_TRUE(Server("stop"));
                QThread::msleep(500);
            }
            return spy.Below().Command(text, code, line);
        };
        boxes.clear();
        sellOne();
        ASSERT_TRUE(stopped);
        EXPECT_EQ(engine().State(), S::DeviceClosed) << "trial " << trial;
        boxes.clear();
        run(QStringLiteral("[ENTER]"));
        EXPECT_EQ(engine().State(), S::DeviceClosed) << "trial " << trial << ": the server is still down";
        ASSERT_TRUE(Server("start"));
        for (int wait = 0; wait < 100 && QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"),
                 QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1").arg(qEnvironmentVariable("HESTOVA_FB_PORT"))}) != 0; ++wait)
            QThread::msleep(100);
        boxes.clear();
        run(QStringLiteral("[ENTER]"));
        EXPECT_EQ(engine().State(), S::Change) << "trial " << trial << ": " << (boxes.isEmpty() ? std::string() : boxes.last().text.toStdString());
        EXPECT_EQ(stored(), QStringLiteral("%1/%1/%1").arg(trial)) << "trial " << trial;
        engine().SetState(S::Free);
    }
    std::cout << "[ figures ] " << trials << " stops of the server during state 8: " << Count(QStringLiteral("RECEIPT"))
              << " receipts stored, each once" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Tills, StoreRefused, ::testing::ValuesIn(TillCases), TillName);

// The till stops at a step of a refused receipt's way to the database and is
// started again on what the stop left: the receipt is stored once.
enum class StoreStop {
    WhileRefusedLockGone, // waiting in state 8; the lock has gone by the start
    WhileRefusedLockHeld, // waiting in state 8; the lock still held at the start
    BeforeTheRetryStores, // at the next key, its row opened (57), before request 58
    AfterTheRetryStored,  // at the next key, request 58 committed, before the journal went
};

const char *StopName(StoreStop stop)
{
    switch (stop) {
    case StoreStop::WhileRefusedLockGone: return "WhileRefusedLockGone";
    case StoreStop::WhileRefusedLockHeld: return "WhileRefusedLockHeld";
    case StoreStop::BeforeTheRetryStores: return "BeforeTheRetryStores";
    case StoreStop::AfterTheRetryStored: return "AfterTheRetryStored";
    }
    return "";
}

void PrintTo(StoreStop stop, std::ostream *os)
{
    *os << StopName(stop);
}

class StoreRefusedStop : public StoreRefusedBase, public ::testing::WithParamInterface<std::tuple<StoreStop, TillCase>>
{
};

TEST_P(StoreRefusedStop, AReceiptRefusedAndStoppedOnItsWayIsStoredOnceAfterTheStart)
{
    const auto &[stop, till] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(till, 1));
    OtherStation other(databasePath(), DataMod->IBase.params());
    HoldCustomerTotals(other);
    sellOne();
    ASSERT_EQ(engine().State(), S::DeviceClosed);
    QMap<QString, QByteArray> onDisk;
    if (stop == StoreStop::WhileRefusedLockGone || stop == StoreStop::WhileRefusedLockHeld) {
        onDisk = JournalFiles();
    } else {
        other.Release();
        TillStop at(engine(), R::SaveReceipt, stop == StoreStop::AfterTheRetryStored);
        run(QStringLiteral("1002[ENTER]"));
        ASSERT_TRUE(at.stopped);
        onDisk = at.onDisk;
    }
    ASSERT_TRUE(onDisk.contains(QStringLiteral("tmprec.dat")));
    if (stop == StoreStop::WhileRefusedLockGone)
        other.Release();
    boxes.clear();

    ASSERT_NO_FATAL_FAILURE(start(till, 1, &onDisk));
    if (stop == StoreStop::WhileRefusedLockHeld) {
        EXPECT_EQ(engine().State(), S::DeviceClosed) << "still refused: it waits";
        EXPECT_EQ(stored(), QStringLiteral("0/0/0"));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(KeptText)) << boxes[0].text.toStdString();
        other.Release();
        boxes.clear();
        run(QStringLiteral("[CASH]"));
        EXPECT_EQ(engine().State(), S::Change);
    } else {
        EXPECT_NE(engine().State(), S::DeviceClosed);
    }
    for (const MessageRequest &box : std::as_const(boxes)) {
        if (box.text != QStringLiteral("Η απόδειξη καταχωρήθηκε."))
            ADD_FAILURE() << box.text.toStdString();
    }
    EXPECT_EQ(stored(), QStringLiteral("1/1/1"));
    EXPECT_EQ(customerTotals(), QStringLiteral("7.50/2.50")) << "posted once";
    EXPECT_FALSE(journalKept());
}

INSTANTIATE_TEST_SUITE_P(Stops, StoreRefusedStop,
    ::testing::Combine(::testing::Values(StoreStop::WhileRefusedLockGone, StoreStop::WhileRefusedLockHeld,
                                         StoreStop::BeforeTheRetryStores, StoreStop::AfterTheRetryStored),
                       ::testing::ValuesIn(TillCases)),
    [](const ::testing::TestParamInfo<std::tuple<StoreStop, TillCase>> &info) {
        return std::string(StopName(std::get<0>(info.param))) + '_' + std::get<1>(info.param).name;
    });

// Killed with its end in the journal, before the device closed it (request 46) or
// before it was stored (58), a receipt comes back with its customer and is stored
// under it: a return on the station's default customer, a sale to a customer
// chosen with the customer key after its first line.
struct CustomerCase
{
    const char *name;
    QString keys;      // the receipt's keys before it is paid
    RetailRequest at;  // the request the till is killed before
    int customer;      // the ACC_ID it is stored under
};

void PrintTo(const CustomerCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecoveredCustomer : public StoreRefusedBase,
                          public ::testing::WithParamInterface<std::tuple<CustomerCase, TillCase>>
{
};

TEST_P(RecoveredCustomer, TheReceiptReadBackIsStoredUnderItsCustomer)
{
    const auto &[c, till] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(till, 1));
    QMap<QString, QByteArray> onDisk;
    {
        TillStop at(engine(), c.at, false);
        run(c.keys + paidInCash());
        ASSERT_TRUE(at.stopped);
        onDisk = at.onDisk;
    }
    ASSERT_TRUE(onDisk.contains(QStringLiteral("tmprec.dat")));
    EXPECT_EQ(stored(), QStringLiteral("0/0/0"));
    boxes.clear();

    ASSERT_NO_FATAL_FAILURE(start(till, 1, &onDisk));
    EXPECT_EQ(stored(), QStringLiteral("1/1/1"));
    const QString customers = Value(QStringLiteral(
        "SELECT R.ACC_ID || '/' || S.ACC_ID || '/' || P.ACC_ID FROM RECEIPT R JOIN ITEMSALE S ON S.RC_ID = R.RC_ID "
        "JOIN PAYMENT P ON P.RC_ID = R.RC_ID")).toString();
    EXPECT_EQ(customers, QStringLiteral("%1/%1/%1").arg(c.customer));
    EXPECT_FALSE(journalKept());
}

const CustomerCase CustomerCases[] = {
    {"ReturnOnTheDefaultBeforeTheDeviceCloses", QStringLiteral("2[TRANSACTION]1001[ENTER]"), R::FinishDeviceReceipt, 900},
    {"ReturnOnTheDefaultBeforeTheStore", QStringLiteral("2[TRANSACTION]1001[ENTER]"), R::SaveReceipt, 900},
    {"ChosenCustomerBeforeTheDeviceCloses", QStringLiteral("1001[ENTER]123456789[CUSTOMER]"), R::FinishDeviceReceipt, 700},
    {"ChosenCustomerBeforeTheStore", QStringLiteral("1001[ENTER]123456789[CUSTOMER]"), R::SaveReceipt, 700},
};

INSTANTIATE_TEST_SUITE_P(Kills, RecoveredCustomer,
    ::testing::Combine(::testing::ValuesIn(CustomerCases), ::testing::ValuesIn(TillCases)),
    [](const ::testing::TestParamInfo<std::tuple<CustomerCase, TillCase>> &info) {
        return std::string(std::get<0>(info.param).name) + '_' + std::get<1>(info.param).name;
    });

// The customer the receipt was sold to is deleted in the back office while the till
// holds the receipt, the till running or stopped and started again: the receipt is
// stored under the station's default customer, the cashier told, and no totals row is
// made for a customer that no longer exists.
class DeletedCustomer : public StoreRefusedBase, public ::testing::WithParamInterface<std::tuple<bool, TillCase>>
{
};

TEST_P(DeletedCustomer, TheReceiptIsStoredUnderTheStationsCustomerAndTheCashierTold)
{
    const auto &[stopped, till] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(till, 1));
    const auto deleteCustomer = [this] {
        OtherStation office(databasePath(), DataMod->IBase.params());
        office.Hold(QStringLiteral("DELETE FROM ACCOUNT WHERE ACC_ID = 700"));
        office.Release();
    };
    if (stopped) {
        QMap<QString, QByteArray> onDisk;
        {
            TillStop at(engine(), R::FinishDeviceReceipt, false);
            run(QStringLiteral("1001[ENTER]123456789[CUSTOMER]") + paidInCash());
            ASSERT_TRUE(at.stopped);
            onDisk = at.onDisk;
        }
        deleteCustomer();
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(start(till, 1, &onDisk));
    } else {
        run(QStringLiteral("1001[ENTER]123456789[CUSTOMER]"));
        deleteCustomer();
        boxes.clear();
        run(paidInCash());
        EXPECT_EQ(engine().State(), S::Change);
    }
    EXPECT_EQ(stored(), QStringLiteral("1/1/1"));
    EXPECT_EQ(Value(QStringLiteral("SELECT R.ACC_ID || '/' || S.ACC_ID || '/' || P.ACC_ID FROM RECEIPT R "
                                   "JOIN ITEMSALE S ON S.RC_ID = R.RC_ID JOIN PAYMENT P ON P.RC_ID = R.RC_ID"))
                  .toString(),
              QStringLiteral("900/900/900"));
    EXPECT_EQ(Count(QStringLiteral("ACCOUNTTOTAL WHERE ACC_ID = 700")), 0);
    EXPECT_EQ(customerTotals(), QStringLiteral("2.50/2.50")) << "posted on the station's customer";
    QStringList texts;
    for (const MessageRequest &box : std::as_const(boxes))
        texts << box.text;
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("διαγράφηκε στο μεταξύ: η απόδειξη καταχωρήθηκε στον πελάτη "
                                                          "λιανικής του σταθμού")))
        << texts.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tills, DeletedCustomer, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(TillCases)),
    [](const ::testing::TestParamInfo<std::tuple<bool, TillCase>> &info) {
        return std::string(std::get<0>(info.param) ? "Stopped_" : "Running_") + std::get<1>(info.param).name;
    });

// Stopped while open, after its customer was chosen by tax id: the receipt comes
// back under that customer with the customer's name shown and its price list
// pricing the lines sold after the start, as before the stop, at every start.
TEST_F(StoreRefusedBase, AnOpenReceiptReadBackSellsOnAtItsCustomersPriceListUnderItsName)
{
    Exec(QStringLiteral("UPDATE ACCOUNT SET ACC_PRICEID = 5 WHERE ACC_ID = 700"));
    Exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IT_DESC, IT_DESC2, "
                        "VAT_CODE, DP_NO, ACC_PRICEID) SELECT 7001, IT_ID, IT_BARCODE, 2, IP_DATEVALID1, IT_DESC, "
                        "IT_DESC2, VAT_CODE, DP_NO, 5 FROM ITEMPRICE WHERE IT_BARCODE = '1001'"));
    ASSERT_NO_FATAL_FAILURE(start(TillCases[0], 1));
    run(QStringLiteral("1001[ENTER]123456789[CUSTOMER]1001[ENTER]"));
    const auto prices = [this] {
        QStringList shown;
        for (const auto &line : engine().Receipt.Lines())
            if (line.rec.Committed)
                shown << QString::number(line.rec.Price, 'f', 2);
        return shown.join(u'/');
    };
    ASSERT_EQ(prices(), QStringLiteral("2.50/2.00")) << "the customer's list prices the line after it is chosen";
    ASSERT_EQ(engine().Session.CustomerName(), QStringLiteral("ΠΕΛΑΤΗΣ ΤΙΜΟΛΟΓΙΟΥ"));
    const QMap<QString, QByteArray> onDisk = JournalFiles();
    ASSERT_TRUE(onDisk.contains(QStringLiteral("tmprec.dat")));

    ASSERT_NO_FATAL_FAILURE(start(TillCases[0], 1, &onDisk));
    EXPECT_EQ(engine().Session.CustomerId(), 700);
    EXPECT_EQ(engine().Session.CustomerName(), QStringLiteral("ΠΕΛΑΤΗΣ ΤΙΜΟΛΟΓΙΟΥ"));
    run(QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(prices(), QStringLiteral("2.50/2.00/2.00"));

    // Stopped again: the second start does the same.
    const QMap<QString, QByteArray> again = JournalFiles();
    ASSERT_NO_FATAL_FAILURE(start(TillCases[0], 1, &again));
    EXPECT_EQ(engine().Session.CustomerId(), 700);
    EXPECT_EQ(engine().Session.CustomerName(), QStringLiteral("ΠΕΛΑΤΗΣ ΤΙΜΟΛΟΓΙΟΥ"));
    run(QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(prices(), QStringLiteral("2.50/2.00/2.00/2.00"));
}

} // namespace
