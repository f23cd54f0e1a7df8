// The money that rides beside a sale at the till, through the sales window: the
// card payment typed below, at and above the amount due, the till's cash moves
// (opening float, deposits, withdrawals, closing) stored every time and counted by
// the closing, one closing to a shift, and a till return posting as a return. On
// the test device line by line and at closing and on the demonstration device.

#include "pos/window/TRetailGridForm.h"
#include "pos/window/tests/killedtill.h"
#include "pos/window/tests/otherstation.h"
#include "pos/window/tests/poswindowfixture.h"
#include "pos/window/tests/voucherfixture.h"

#include "pos/engine/T_Retail.h"

#include "documents/model/DocumentPosting.h"
#include "documents/model/DocumentTotals.h"

#include "core/settings/RegionalSettings.h"
#include "testsupport/fiscalyear.h"
#include "testsupport/scopedhook.h"

#include "devices/peripherals/PeripheralRegistry.h"

#include <QApplication>
#include <QDate>
#include <QDialog>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A station with a card pay mode (code 2, kind 42, through the card terminal), an
// item of 3,50 and the grid window on the device of the case, its keys as the
// station's key set gives them: F1 subtotal, F2 cash, F3 card.
class TillMoneyBase : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        addItem(4, QStringLiteral("1004"), 3.5);
        Exec(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, PM_FLAG, PM_ENABLEPOS) "
                            "VALUES (3, 2, 'Κάρτα', 1, 42, 0, 'T')"));
        Exec(QStringLiteral("INSERT INTO POSPAYMODE (PS_ID, PM_ID, PP_NO, REC_VERSION, PP_EFTPOS_ID) VALUES (1, 3, 0, 1, 1)"));
    }

    void TearDown() override
    {
        StopTill(form, demo);
        PosWindowTest::TearDown();
    }

    void start(const TillCase &till)
    {
        StopTill(form, demo);
        Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), {{QStringLiteral("OP"), till.operation}});
        form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        if (till.device == DeviceKind::Demo) {
            demo = kept.Start();
            form->ConnectRetailClient = [this] { return demo.get(); };
        }
        Planted(demo ? static_cast<T_PointOfSalesDM &>(*demo) : driver, &TPosDriverFields::Eft1Available) = 1;
        form->show();
        form->SetLockWait(1);
        // The X report of the closing on a station without a device is shown in no preview.
        form->ShowStationReport = [](const QString &, const QList<TReportLine> &) { };
        ASSERT_TRUE(form->Activate());
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    // Keys as the cashier types them into the control that has the focus: text,
    // then a function key.
    void typeThen(const QString &text, Qt::Key key)
    {
        const auto press = [this](auto key) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : form.get(), key);
            form->FeedQueue();
            QCoreApplication::processEvents();
        };
        for (const QChar c : text) {
            if (c == u'\n')
                press(Qt::Key_Return);
            else
                press(c.toLatin1());
        }
        press(key);
    }

    T_Retail &engine() { return form->Engine(); }

    static QString amount(double value) { return QString::number(value, 'f', 2).replace(u'.', RegionalDecimalSeparator()); }

    KeptDemoDevice kept;
    std::unique_ptr<TNonePosDM> demo;
    std::unique_ptr<TRetailGridForm> form;
    // The payment provider signs every card payment.
    const TScopedHook<std::function<bool(const QStringList &, QString &, QString &)>> provider{RetailServiceHooks().ProviderRequestPayment,
        [](const QStringList &, QString &text1, QString &text2) {
            text1 = QStringLiteral("SIG");
            text2 = QStringLiteral("clear");
            return true;
        }};
    // The card terminal approves what it is asked, in a dialog of its own that
    // takes the focus while it works, as the terminal's dialog does.
    const TScopedHook<std::function<TEftOutcome(const TEftTransaction &)>> terminal{PeripheralRegistry().EftDialog,
        [](const TEftTransaction &) {
            QDialog dialog;
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            dialog.setFocus();
            QCoreApplication::processEvents();
            dialog.close();
            TEftOutcome outcome;
            outcome.Approved = true;
            outcome.CardNumber = QStringLiteral("4111110000001111");
            outcome.TerminalId = QStringLiteral("T0042");
            return outcome;
        }};
    const TScopedHook<std::function<std::unique_ptr<QWidget>(double)>> waiting{PeripheralRegistry().EftWaitWindow,
        [](double) {
            auto window = std::make_unique<QWidget>();
            window->show();
            return window;
        }};
};

// A card payment approved for an amount typed below, at or above the amount due.
struct CardCase
{
    const char *name;
    double typed;
    bool refused; // above what is due: a card gives no change
};

void PrintTo(const CardCase &c, std::ostream *os)
{
    *os << c.name;
}

class CardTypedAmount : public TillMoneyBase, public ::testing::WithParamInterface<std::tuple<CardCase, TillCase>>
{
};

// Below the amount due the card counts at once, with its pay mode, and the rest
// is asked: cash for the rest closes the receipt with the change of the cash
// alone. At the amount due the card ends the receipt; above it the card is
// refused and nothing is paid.
TEST_P(CardTypedAmount, AnApprovedCardCountsAtOnceWithItsPayModeAndTheRestIsAsked)
{
    const auto &[c, till] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(till));
    typeThen(QStringLiteral("1004\n"), Qt::Key_F1);
    ASSERT_EQ(engine().State(), S::Subtotal);
    typeThen(amount(c.typed), Qt::Key_F3);
    const double card = c.refused ? 0.0 : c.typed;
    EXPECT_NEAR(engine().Receipt.Header().Paid, card, 0.001) << "what the card paid counts";
    if (c.refused) {
        EXPECT_EQ(engine().State(), S::Subtotal);
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.last().text, QStringLiteral("H πληρωμή υπερβαίνει το υπόλοιπο"));
        boxes.clear();
    } else if (c.typed < 3.5) {
        EXPECT_EQ(engine().State(), S::Payment);
        const TPayLineRec &paid = engine().Receipt.Payments().front();
        EXPECT_EQ(paid.PmId, 3);
        EXPECT_EQ(paid.Committed, 1);
    }
    if (engine().State() != S::Change)
        typeThen(QStringLiteral("5"), Qt::Key_F2);
    ASSERT_EQ(engine().State(), S::Change);
    for (const MessageRequest &box : std::as_const(boxes))
        ADD_FAILURE() << box.text.toStdString();
    // Stored: what each pay mode counted toward the receipt, which adds up to it.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(PM_ID || ':' || CAST(PT_VALUE AS NUMERIC(15,2)), ' ') FROM "
                                   "(SELECT PM_ID, PT_VALUE FROM PAYMENT ORDER BY PT_ID)"))
                  .toString(),
              card > 0 && card < 3.5 ? QStringLiteral("3:%1 1:%2").arg(card, 0, 'f', 2).arg(3.5 - card, 0, 'f', 2)
              : card > 0             ? QStringLiteral("3:3.50")
                                     : QStringLiteral("1:3.50"));
    EXPECT_NEAR(Value(QStringLiteral("SELECT SUM(PT_VALUE) FROM PAYMENT")).toDouble(), 3.5, 0.001);
}

const CardCase CardCases[] = {{"Below", 2.0, false}, {"AtTheAmountDue", 3.5, false}, {"Above", 5.0, true}};

INSTANTIATE_TEST_SUITE_P(Cards, CardTypedAmount,
    ::testing::Combine(::testing::ValuesIn(CardCases), ::testing::ValuesIn(TillCases)),
    [](const ::testing::TestParamInfo<std::tuple<CardCase, TillCase>> &info) {
        return std::string(std::get<0>(info.param).name) + '_' + std::get<1>(info.param).name;
    });

// The till's cash moves: the series of each kind of move ("ΚΤ1" opening .. "ΚΤ4"
// closing, kinds 31 and 32, checking uniqueness as a new series does), with no
// pay mode, as delivered, with the site's cash desk (ACCOUNT 2 of type 6) and
// the return transaction type 2 (series of kind 47) and the default customer.
class TillCash : public TillMoneyBase, public ::testing::WithParamInterface<TillCase>
{
protected:
    void SetUp() override
    {
        TillMoneyBase::SetUp();
        for (int kind = 1; kind <= 4; ++kind) {
            Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
                                "REC_VERSION) VALUES (:ID, :CODE, 'Κίνηση ταμείου', :DK, 'F', 0, 4, 1)"),
                 {{QStringLiteral("ID"), 60 + kind}, {QStringLiteral("CODE"), QStringLiteral("ΚΤ%1").arg(kind)},
                  {QStringLiteral("DK"), kind <= 2 ? 31 : 32}});
            Exec(QStringLiteral("UPDATE POSCASHTRN SET DS_ID = :ID WHERE PK_ID = :KIND"),
                 {{QStringLiteral("ID"), 60 + kind}, {QStringLiteral("KIND"), kind}});
        }
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (900, 2, 'ΛΙΑΝ', 'ΠΕΛΑΤΗΣ')"));
        SetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 900);
        // With shifts on the till warns of its cash above this at every receipt.
        SetAppInfoInt(QStringLiteral("SHIFTS_CASH_LIMIT"), 100000);
        Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, DS_PRINTMODE, "
                            "REC_VERSION) VALUES (52, 'ΑΠΕ', 'Απόδειξη επιστροφής', 47, 'T', 0, 4, 1)"));
        Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                            "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                            "VALUES (2, 2, 'Επιστροφή', 'T', 52, 0, 'F', 0, 'F', 1)"));
    }

    // Counts the drawer's openings and keeps the slips printed beside the receipts.
    struct CashSpy final : TRetailHostOverlay
    {
        explicit CashSpy(T_Retail &engine)
            : TRetailHostOverlay(&engine)
        {
        }
        bool Answers(RetailHostCall call) const override
        {
            return call == RetailHostCall::Command || TRetailHostOverlay::Answers(call);
        }
        qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
        {
            if (code == R::OpenDrawer)
                ++drawers;
            if (beforeRequest)
                beforeRequest(code);
            return Below().Command(text, code, line);
        }
        bool PrintLines(const TStrList &lines) override
        {
            for (qint32 i = 0; i < lines.Count(); ++i)
                slips << lines.Get(i);
            return Below().PrintLines(lines);
        }
        int drawers = 0;
        QStringList slips;
        std::function<void(RetailRequest)> beforeRequest;
    };

    void watch() { spy = std::make_unique<CashSpy>(engine()); }

    void run(const QString &keys)
    {
        form->QueueCommand(keys);
        form->FeedQueue();
        if (engine().State() == S::Change)
            engine().SetState(S::Free);
    }

    // The moves stored, as "series:amount/amount in the pay mode's currency:number", in order.
    static QString storedMoves()
    {
        return Value(QStringLiteral(
                         "SELECT LIST(M, ' ') FROM (SELECT (R.DS_ID - 60) || ':' || CAST(P.PT_VALUE AS NUMERIC(15,2)) || '/' "
                         "|| CAST(P.PT_CURRVALUE AS NUMERIC(15,2)) || ':' || R.RC_NO AS M FROM RECEIPT R JOIN PAYMENT P "
                         "ON P.RC_ID = R.RC_ID AND P.PT_POS = R.RC_POS WHERE R.DS_ID > 60 ORDER BY R.RC_ID)"))
            .toString();
    }

    void TearDown() override
    {
        spy.reset();
        TillMoneyBase::TearDown();
    }

    std::unique_ptr<CashSpy> spy;
};

// Every move is stored, each time, whatever its series checks, under the number
// the moves keep, spending none of the device's receipt numbers; each opens the
// drawer once. Two and three moves of each kind.
TEST_P(TillCash, EveryMoveIsStoredEveryTimeAndSpendsNoReceiptNumber)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    watch();
    const qint32 deviceCount = demo ? demo->DemoReceiptCounter : 0;
    const QString comma = RegionalDecimalSeparator();
    for (const QString &keys : QStringList{QStringLiteral("50[CASHOPEN]"), QStringLiteral("20[CASHIN]"),
                                           QStringLiteral("5[CASHOUT]"), QStringLiteral("40[CASHOPEN]"),
                                           QStringLiteral("10[CASHIN]"), QStringLiteral("2[CASHOUT]"),
                                           QString(QStringLiteral("7") + comma + QStringLiteral("5[CASHIN]")),
                                           QStringLiteral("[CASHCLOSE]")})
        run(keys);
    // The closing logs the operator out: the next closing is the next session's.
    const int drawers = spy->drawers;
    spy.reset();
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    watch();
    run(QStringLiteral("[CASHCLOSE]"));
    for (const MessageRequest &box : std::as_const(boxes)) {
        if (box.text != QStringLiteral("Κλείσιμο ταμείου;"))
            ADD_FAILURE() << box.text.toStdString();
    }
    EXPECT_EQ(storedMoves(), QStringLiteral("1:50.00/50.00:000001 2:20.00/20.00:000001 3:5.00/5.00:000001 "
                                            "1:40.00/40.00:000001 2:10.00/10.00:000001 3:2.00/2.00:000001 "
                                            "2:7.50/7.50:000001 4:120.50/120.50:000001 4:120.50/120.50:000001"));
    EXPECT_EQ(drawers + spy->drawers, 9);
    if (demo) {
        EXPECT_EQ(demo->DemoReceiptCounter, deviceCount) << "no receipt number spent";
    }
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 9);
}

// A move the database refuses (the cash desk's totals held by another station's
// save) is told in words and opens no drawer; the next is stored.
TEST_P(TillCash, AMoveTheDatabaseRefusesOpensNoDrawerAndSaysWhy)
{
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
    AddFiscalYear([](const QString &sql) { Exec(sql); }, 1, QDate::currentDate().year());
    Exec(QStringLiteral("INSERT INTO ACCOUNTTOTAL (ACC_ID, ATL_TYPE, FP_ID, ATL_V1, ATL_V2, ATL_TZR) VALUES (2, 1, :FP, 0, 0, 0)"),
         {{QStringLiteral("FP"), QDate::currentDate().month()}});
    Exec(QStringLiteral("UPDATE DOCKIND SET DK_AC_DF = 1 WHERE DK_ID = 31"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    form->Store().StoreAttempts = 1;
    watch();
    OtherStation other(databasePath(), DataMod->IBase.params());
    other.Hold(QStringLiteral("UPDATE ACCOUNTTOTAL SET ATL_V1 = ATL_V1 + 1 WHERE ACC_ID = 2"));
    run(QStringLiteral("20[CASHIN]"));
    EXPECT_EQ(spy->drawers, 0);
    EXPECT_EQ(storedMoves(), QString());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Η κίνηση ταμείου δεν καταχωρήθηκε και το συρτάρι δεν ανοίγει.\r\n")))
        << boxes[0].text.toStdString();
    EXPECT_GT(boxes[0].text.size(), 70) << "with the database's reason";
    other.Release();
    boxes.clear();
    run(QStringLiteral("20[CASHIN]"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(spy->drawers, 1);
    EXPECT_EQ(storedMoves(), QStringLiteral("2:20.00/20.00:000001"));
}

// With shifts on, the closing counts what the drawer should hold: the float, the
// deposits less the withdrawals, the cash kept from the sales (tendered less the
// change; a card pays nothing into the drawer) less the cash paid back on a
// return; it is stored, its slip lists every move with its amount, and it closes
// the shift. A drawer that should hold nothing is closed all the same.
TEST_P(TillCash, TheClosingCountsFloatMovesAndCashKeptFromSalesAndClosesTheShift)
{
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    watch();
    run(QStringLiteral("50[CASHOPEN]"));
    run(QStringLiteral("20[CASHIN]"));
    run(QStringLiteral("5[CASHOUT]"));
    // 3,50 paid with 5 (1,50 change), 4,00 paid exactly, 2,50 by card, a return of 2,50 in cash.
    typeThen(QStringLiteral("1004\n"), Qt::Key_F1);
    typeThen(QStringLiteral("5"), Qt::Key_F2);
    run(QString());
    typeThen(QStringLiteral("1002\n"), Qt::Key_F1);
    typeThen(QStringLiteral("4"), Qt::Key_F2);
    run(QString());
    typeThen(QStringLiteral("1001\n"), Qt::Key_F1);
    typeThen(QString(), Qt::Key_F3);
    typeThen(QString(), Qt::Key_F3);
    run(QString());
    run(QStringLiteral("2[TRANSACTION]1001[ENTER][SUBTOTAL][CASH][CASH]"));
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 7);
    boxes.clear();
    const int drawersBefore = spy->drawers;
    run(QStringLiteral("[CASHCLOSE]"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Κλείσιμο ταμείου;"));
    const double expected = 50 + 20 - 5 + 3.5 + 4.0 - 2.5;
    EXPECT_NEAR(Value(QStringLiteral("SELECT P.PT_VALUE FROM RECEIPT R JOIN PAYMENT P ON P.RC_ID = R.RC_ID WHERE R.DS_ID = 64")).toDouble(),
                expected, 0.001);
    EXPECT_NEAR(Value(QStringLiteral("SELECT R.RC_VALUE FROM RECEIPT R WHERE R.DS_ID = 64")).toDouble(), expected, 0.001);
    EXPECT_EQ(spy->drawers, drawersBefore + 1);
    // Every move's line on the closing's slip carries its amount.
    const QString slip = spy->slips.join(u'\n');
    for (const double moved : {50.0, 20.0, 5.0, expected})
        EXPECT_TRUE(slip.contains(QStringLiteral(" ") + QString::number(moved, 'f', 2).replace(u'.', u',')))
            << slip.toStdString();
    // The closing logs the operator out; the next session finds the shift closed.
    spy.reset();
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    boxes.clear();
    run(QStringLiteral("20[CASHIN]"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Έχει πραγματοποιηθεί κλείσιμο ταμείου")) << "the shift is closed";
}

TEST_P(TillCash, ADrawerThatShouldHoldNothingIsClosedAllTheSame)
{
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    watch();
    run(QStringLiteral("10[CASHOPEN]"));
    run(QStringLiteral("10[CASHOUT]"));
    boxes.clear();
    run(QStringLiteral("[CASHCLOSE]"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Κλείσιμο ταμείου;"));
    EXPECT_EQ(storedMoves(), QStringLiteral("1:10.00/10.00:000001 3:10.00/10.00:000001 4:0.00/0.00:000001"));
    EXPECT_EQ(spy->drawers, 3);
    spy.reset();
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    boxes.clear();
    run(QStringLiteral("[CASHCLOSE]"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Έχει πραγματοποιηθεί κλείσιμο ταμείου"));
}

// One shift is closed once, however two tills of its operator meet: the other
// till closes it between this till's check and its store, or both store at once.
TEST_P(TillCash, OneShiftIsClosedOnceFromTwoTills)
{
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    run(QStringLiteral("50[CASHOPEN]"));
    const qint32 operatorId = engine().Receipt.StatusRecord().UserId;
    OtherTill other(databasePath(), DataMod->IBase.params(), operatorId);
    watch();
    QString otherRefusal = QStringLiteral("-");
    spy->beforeRequest = [&](RetailRequest code) {
        // Past this till's check: the other till closes the shift now.
        if (code == R::StoreReceipt && otherRefusal == u"-")
            otherRefusal = other.Move(4, 64, 2, 50);
    };
    boxes.clear();
    run(QStringLiteral("[CASHCLOSE]"));
    EXPECT_TRUE(otherRefusal.isEmpty()) << otherRefusal.toStdString();
    EXPECT_EQ(Count(QStringLiteral("RECEIPT R JOIN PAYMENT P ON P.RC_ID = R.RC_ID WHERE P.PK_ID = 4")), 1);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Η κίνηση ταμείου δεν καταχωρήθηκε και το συρτάρι δεν ανοίγει.\r\n"
                                            "Έχει πραγματοποιηθεί κλείσιμο ταμείου"));
    EXPECT_EQ(spy->drawers, 0);
}

TEST_P(TillCash, TwoTillsClosingOneShiftAtOnceStoreOneClosing)
{
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    run(QStringLiteral("50[CASHOPEN]"));
    OtherTill other(databasePath(), DataMod->IBase.params(), engine().Receipt.StatusRecord().UserId);
    watch();
    std::thread otherClosing;
    QString otherRefusal;
    spy->beforeRequest = [&](RetailRequest code) {
        // Both past their checks: the two stores run at the same moment.
        if (code == R::SaveReceipt && !otherClosing.joinable())
            otherClosing = std::thread([&] { otherRefusal = other.Move(4, 64, 2, 50); });
    };
    boxes.clear();
    run(QStringLiteral("[CASHCLOSE]"));
    ASSERT_TRUE(otherClosing.joinable());
    otherClosing.join();
    EXPECT_EQ(Count(QStringLiteral("RECEIPT R JOIN PAYMENT P ON P.RC_ID = R.RC_ID WHERE P.PK_ID = 4")), 1);
    const bool thisStored = spy->drawers == 1;
    EXPECT_NE(thisStored, otherRefusal.isEmpty()) << "one of the two closings is stored";
    if (!otherRefusal.isEmpty()) {
        EXPECT_EQ(otherRefusal, QStringLiteral("Έχει πραγματοποιηθεί κλείσιμο ταμείου"));
    }
}

// A sale of 10,00 and its return at the till (the return transaction, kind 47)
// leave the item's stock and the customer's balance as they were, posted as the
// receipts are stored and rebuilt from the documents alike.
TEST_P(TillCash, ATillReturnPostsAsAReturn)
{
    addItem(5, QStringLiteral("1005"), 10.0);
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("T"));
    AddFiscalYear([](const QString &sql) { Exec(sql); }, 1, QDate::currentDate().year());
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    run(QStringLiteral("1005[ENTER][SUBTOTAL][CASH][CASH]"));
    run(QStringLiteral("2[TRANSACTION]1005[ENTER][SUBTOTAL][CASH][CASH]"));
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 2);
    const auto totals = []() -> QString {
        return Value(QStringLiteral("SELECT CAST(SUM(ITL_Q1) AS NUMERIC(15,2)) || '/' || CAST(SUM(ITL_Q2) AS NUMERIC(15,2)) "
                                    "|| '/' || CAST(SUM(ITL_V2) AS NUMERIC(15,2)) FROM ITEMPTOTAL WHERE IT_ID = 5 AND ITL_TYPE = 1"))
                   .toString()
            + u' '
            + Value(QStringLiteral("SELECT CAST(SUM(ATL_V1) AS NUMERIC(15,2)) || '/' || CAST(SUM(ATL_V2) AS NUMERIC(15,2)) "
                                   "FROM ACCOUNTTOTAL WHERE ACC_ID = 900 AND ATL_TYPE = 1"))
                  .toString();
    };
    EXPECT_EQ(totals(), QStringLiteral("0.00/0.00/0.00 0.00/0.00")) << "posted as stored";
    fb::Transaction &transaction = DataMod->IBTransaction;
    RebuildYearTotals(transaction, 1, LocalWarehouse());
    transaction.commitRetaining();
    EXPECT_EQ(totals(), QStringLiteral("0.00/0.00/0.00 0.00/0.00")) << "rebuilt from the documents";
}

// The change a sale paid above its amount hands out leaves the drawer whatever
// pay mode brought the overpayment: a card typed 5,00 for 3,50 (both pay modes let
// a payment exceed what is due) gives 1,50 of the drawer's cash. A voucher paying
// above what is due pays what is due and keeps the rest as its balance, as a part
// payment does: no cash leaves for it. The closing counts the float less that change.
TEST_P(TillCash, TheClosingTakesOutTheChangeOfAnyPayModeAndAVoucherKeepsItsRest)
{
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    poswindowtest::AddVoucherCampaigns();
    poswindowtest::AddVoucherPayMode(GetParam().operation);
    Exec(QStringLiteral("UPDATE PAYMODE SET PM_FLAG = 1 WHERE PM_ID IN (3, 5)"));
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_BALANCE = 20, GVB_STATUS = 2 WHERE GVB_ID = 1"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    poswindowtest::CouponCodes coupons(engine());
    coupons.codes = {QStringLiteral("GV1")};
    run(QStringLiteral("50[CASHOPEN]"));
    run(QStringLiteral("1004[ENTER][SUBTOTAL]5[PAYMENT2]"));
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 2) << (boxes.isEmpty() ? std::string() : boxes.last().text.toStdString());
    run(QStringLiteral("1003[ENTER][SUBTOTAL]20[PAYMENT5]"));
    ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 3) << (boxes.isEmpty() ? std::string() : boxes.last().text.toStdString());
    EXPECT_EQ(Value(QStringLiteral("SELECT CAST(PT_VALUE AS NUMERIC(9,2)) || '/' || CAST(PT_CURRVALUE AS NUMERIC(9,2)) "
                                   "FROM PAYMENT WHERE PK_ID = 44")).toString(),
              QStringLiteral("10.00/10.00"))
        << "the voucher paid what was due";
    EXPECT_EQ(Value(QStringLiteral("SELECT GVB_STATUS || ':' || CAST(GVB_BALANCE AS NUMERIC(9,2)) "
                                   "FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = 1")).toString(),
              QStringLiteral("2:10.00"))
        << "and keeps the rest";
    run(QStringLiteral("[CASHCLOSE]"));
    EXPECT_NEAR(Value(QStringLiteral("SELECT P.PT_VALUE FROM RECEIPT R JOIN PAYMENT P ON P.RC_ID = R.RC_ID WHERE R.DS_ID = 64"))
                    .toDouble(),
                50.0 - 1.5, 0.001);
}

// The closing counts what the drawer holds under the shift's lock: a deposit and a
// cash sale of the same operator stored at another till after this till's closing
// began and before its store are in it, and the shift closes with them.
TEST_P(TillCash, TheClosingCountsWhatAnotherTillStoredBeforeItsStore)
{
    SetAppInfoValue(QStringLiteral("SHIFTS_ENABLED"), QStringLiteral("T"));
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    run(QStringLiteral("50[CASHOPEN]"));
    OtherTill other(databasePath(), DataMod->IBase.params(), engine().Receipt.StatusRecord().UserId);
    watch();
    QStringList otherRefusals = {QStringLiteral("-")};
    spy->beforeRequest = [&](RetailRequest code) {
        // The closing is on its way to its store: the other till stores a deposit and a sale now.
        if (code == R::StoreReceipt && otherRefusals == QStringList{QStringLiteral("-")})
            otherRefusals = {other.Move(2, 62, 2, 20), other.CashSale(900, 10)};
    };
    boxes.clear();
    run(QStringLiteral("[CASHCLOSE]"));
    EXPECT_EQ(otherRefusals, (QStringList{QString(), QString()}));
    EXPECT_NEAR(Value(QStringLiteral("SELECT P.PT_VALUE FROM RECEIPT R JOIN PAYMENT P ON P.RC_ID = R.RC_ID WHERE R.DS_ID = 64"))
                    .toDouble(),
                50.0 + 20.0 + 10.0, 0.001);
    EXPECT_TRUE(spy->slips.join(u'\n').contains(QStringLiteral("80,00"))) << spy->slips.join(u'\n').toStdString();
    EXPECT_EQ(other.Move(2, 62, 2, 5), QStringLiteral("Έχει πραγματοποιηθεί κλείσιμο ταμείου")) << "the shift is closed";
}

INSTANTIATE_TEST_SUITE_P(Tills, TillCash, ::testing::ValuesIn(TillCases), TillName);

} // namespace
