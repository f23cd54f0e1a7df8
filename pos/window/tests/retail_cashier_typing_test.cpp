#include "pos/window/RetailDialogs.h"
#include "pos/window/TRetailGridForm.h"
#include "pos/window/TRetailLineData.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/RetailConvert.h"
#include "pos/engine/T_Retail.h"

#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "devices/fiscal/TNonePosDM.h"
#include "devices/holders/DatabaseDeviceTables.h"
#include "framework/recordforms/FDBGrid.h"

#include "core/data/DataMod.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/settings/MainState.h"
#include "core/ui/MessageAnswerer.h"
#include "devices/peripherals/PeripheralRegistry.h"
#include "testsupport/datamodfixture.h"
#include "testsupport/pacedinput.h"
#include "testsupport/scopedhook.h"
#include <testsupport/devices/possettings.h>

#include <core/appfolder.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using S = RetailState;

// The grid window at 1024 x 768 on the demonstration device, the keys of the
// PC keyboard's default map (F1 subtotal, F2 cash, F3 card) and F10 voiding the
// receipt, operator 1 logged in
// and items with codes of a scanner's length.
class CashierTyping : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        AddRetailStation();
        Exec(QStringLiteral("DELETE FROM RETAILCLIENT"));
        Exec(QStringLiteral("INSERT INTO RETAILCLIENT (RC_TYPE, PS_ID, RC_KEYS, RC_EFT) VALUES (254, 1, '', '')"));
        // F10 voids the receipt on this station.
        Exec(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 121, 121)"));
        AddRetailItem(1, QStringLiteral("5201234567894"), 1.0);
        AddRetailItem(2, QStringLiteral("1003"), 2.0);
        AddRetailItem(3, QStringLiteral("5209876543210"), 3.5);
        demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
        open();
    }

    void open()
    {
        form = std::make_unique<TRetailGridForm>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ConnectRetailClient = [this] { return &demo; };
        form->CouponPauseMs = 0;
        form->SetLoginText(QStringLiteral("1"));
        form->resize(1024, 768);
        form->show();
        QApplication::setActiveWindow(form.get());
        for (int i = 0; i < 20 && !form->Activated(); ++i)
            QCoreApplication::processEvents();
    }

    // The window opened again, on what the database holds now.
    void reopen()
    {
        form.reset();
        open();
    }

    void TearDown() override
    {
        if (form) {
            form->hide();
            form.reset();
        }
        MainState().SiteNumber = 0;
        DataModTest::TearDown();
    }

    void keys(const QString &script, int interval)
    {
        TPacedInput(interval).Keys(script).Play();
        settle();
    }

    // Lets the keyboard queue run out and what it started settle.
    void settle()
    {
        QTest::qWait(120);
        form->FeedQueue();
        QCoreApplication::processEvents();
    }

    QStringList storedCodes()
    {
        QStringList out;
        DataMod->IBTransaction.commitRetaining();
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT IT_BARCODE FROM ITEMSALE ORDER BY IS_ID"));
        query.execute();
        while (query.next())
            out << query.asString(0);
        return out;
    }

    TNonePosDM demo;
    std::unique_ptr<TRetailGridForm> form;
    QList<MessageRequest> boxes;
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request;
        return request.buttons.contains(mrYes) ? int(answerYes ? mrYes : mrNo) : int(mrOk);
    }};
    bool answerYes = true;
    const TTonePlayer silent = std::exchange(RetailTonePlayer(), [](int, int) { });
};

// The cell of the open row: what an open editor holds, empty when none is open.
QString OpenCellText()
{
    const auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return editor ? editor->text() : QString();
}

// How the codes of a receipt come: the gap between keys for each code in turn.
struct TPace
{
    const char *Name;
    std::vector<int> Gaps;
};

void PrintTo(const TPace &pace, std::ostream *os)
{
    *os << pace.Name;
}

// Codes scanned (a scanner types a key every 15 ms), typed at a person's pace
// (120 ms) or the two in turn, each followed by Enter; two receipts paid with
// F1 F2 F2 and the next one opened while the last one's change still shows:
// each row shows the code scanned, the open cell holds nothing between codes,
// and every line is stored with the code scanned.
class CashierTypingPace : public CashierTyping, public ::testing::WithParamInterface<TPace>
{
};

TEST_P(CashierTypingPace, TheCodeScannedIsTheCodeShownAndStored)
{
    ASSERT_TRUE(form->Activated());
    T_Retail &engine = form->Engine();
    const QStringList codes = {QStringLiteral("5201234567894"), QStringLiteral("1003"), QStringLiteral("1003"),
                               QStringLiteral("5209876543210")};
    const std::vector<int> &gaps = GetParam().Gaps;
    QStringList stored;
    for (int receipt = 0; receipt < 2; ++receipt) {
        QStringList shown;
        for (qsizetype n = 0; n < codes.size(); ++n) {
            const QString &code = codes.at(n);
            TPacedInput(gaps.at(std::size_t(n) % gaps.size())).Keys(code + QStringLiteral("{Enter}")).Play();
            settle();
            shown << code;
            EXPECT_EQ(ShownLineCodes(*form), shown) << "receipt " << receipt + 1;
            EXPECT_EQ(OpenCellText(), QString()) << "nothing stays in the entry cell after " << code.toStdString();
            EXPECT_TRUE(engine.TypedKeys().isEmpty());
        }
        stored << codes;
        TPacedInput(gaps.front()).Keys(QStringLiteral("{F1}{F2}{F2}")).Play();
        // What the keyboard's queue still holds runs now (a loaded machine may not have
        // run its timer yet), while the change shows: its short show is a timer too.
        form->FeedQueue();
        // The receipt ended: its change shows, for half a second when nothing is given
        // back, which a loaded machine may already have passed back to the free till.
        EXPECT_TRUE(engine.State() == S::Change || engine.State() == S::Free) << "state " << int(engine.State());
        EXPECT_EQ(OpenCellText(), QString());
    }
    settle();
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    EXPECT_EQ(storedCodes(), stored);
}

INSTANTIATE_TEST_SUITE_P(Paces, CashierTypingPace,
    ::testing::Values(TPace{"Scanner", {15}}, TPace{"Person", {120}}, TPace{"ScannerThenPerson", {15, 120}}),
    [](const ::testing::TestParamInfo<TPace> &info) { return std::string(info.param.Name); });

// The rows of the payment grid: the code and amount of each, as shown.
QStringList ShownPayments(const TRetailDBForm &form)
{
    QStringList out;
    TdxMemData &payments = form.Lines().PaymentsMDS();
    for (int row = 0; row < payments.RecordCount(); ++row)
        out << payments.DisplayTextAt(row, payments.FieldByName(QStringLiteral("PM_CODE"))) + u' '
                + payments.DisplayTextAt(row, payments.FieldByName(QStringLiteral("PT_CURRVALUE")));
    return out;
}

// The rows of the sales grid, each its code or "(empty)", the open one marked.
QStringList SalesRows(const TRetailDBForm &form)
{
    QStringList out;
    TdxMemData &sales = form.Lines().SalesMDS();
    for (int row = 0; row < sales.RecordCount(); ++row) {
        const QString code = sales.DisplayTextAt(row, sales.FieldByName(QStringLiteral("IT_BARCODE")));
        out << (code.isEmpty() ? QStringLiteral("(empty)") : code);
    }
    return out;
}

// A card payment through the card terminal (F3 after F1, the amount typed or
// the whole balance) that the terminal declines: behind the terminal's window
// the payment grid holds the payment asked and no other row; once the window
// has closed the till says the terminal's answer in its own words, no row of
// the declined amount is left, both grids are as they were before the card,
// and cash then pays.
TEST_F(CashierTyping, ADeclinedCardLeavesNoRowAndTheTillSaysWhy)
{
    Exec(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, PM_FLAG, PM_ENABLEPOS) "
                        "VALUES (30, 3, 'Κάρτα', 1, 42, 0, 'T')"));
    Exec(QStringLiteral("INSERT INTO POSPAYMODE (PS_ID, PM_ID, PP_NO, PP_EFTPOS_ID) VALUES (1, 30, 2, 1)"));
    reopen();
    Planted(demo, &TPosDriverFields::Eft1Available) = 1;
    const TScopedHook<TRetailServiceHooks> hooks{RetailServiceHooks()};
    RetailServiceHooks().ProviderRequestPayment = [](const QStringList &, QString &signature, QString &) {
        signature = QStringLiteral("SIGNED");
        return true;
    };
    QStringList behind;
    const TScopedHook<TPeripheralRegistry> registry{PeripheralRegistry()};
    PeripheralRegistry().EftDialog = [&](const TEftTransaction &) {
        // The terminal's window, in front of the till while the card is read.
        QDialog terminal(form.get());
        terminal.setWindowTitle(QStringLiteral("Σύνδεση με  EFT/POS"));
        terminal.show();
        QCoreApplication::processEvents();
        behind = ShownPayments(*form);
        terminal.hide();
        QApplication::setActiveWindow(form.get());
        TEftOutcome outcome;
        outcome.Answer = QStringLiteral("η κάρτα απορρίφθηκε [C2 CARD_DECLINED]");
        return outcome;
    };
    T_Retail &engine = form->Engine();
    const struct { int gap; const char *card; } cases[] = {{15, "{F3}{F3}"}, {120, "2{F3}"}};
    for (const auto &c : cases) {
        boxes.clear();
        keys(QStringLiteral("1003{Enter}{F1}"), c.gap);
        const QStringList sales = SalesRows(*form);
        const QStringList payments = ShownPayments(*form);
        keys(QString::fromLatin1(c.card), c.gap);
        EXPECT_EQ(behind, QStringList{QStringLiteral("3 2,00")}) << "behind the terminal's window, " << c.card;
        ASSERT_EQ(boxes.size(), 1) << c.card;
        EXPECT_EQ(boxes.front().text, QStringLiteral("Η πληρωμή Κάρτα 2,00 δεν έγινε: η κάρτα απορρίφθηκε [C2 "
                                                     "CARD_DECLINED]."));
        EXPECT_EQ(ShownPayments(*form), payments) << "after the decline, " << c.card;
        EXPECT_EQ(SalesRows(*form), sales) << "after the decline, " << c.card;
        EXPECT_EQ(engine.State(), S::Subtotal);
        EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0);
        const int stored = Count(QStringLiteral("RECEIPT"));
        keys(QStringLiteral("{F2}{F2}"), c.gap);
        EXPECT_EQ(Count(QStringLiteral("RECEIPT")), stored + 1) << "cash pays the receipt";
    }
}

// Small things a cashier meets, each at a scanner's and a person's pace: F2
// before F1 says that the subtotal comes first; the panel of a partly paid
// receipt shows what is still due, and the change once paid beyond it; voiding a
// receipt with money taken says to hand it back.
class CashierTypingSmallThings : public CashierTyping, public ::testing::WithParamInterface<int>
{
};

TEST_P(CashierTypingSmallThings, TheTillSaysWhatTheCashierMeetsInWords)
{
    ASSERT_TRUE(form->Activated());
    T_Retail &engine = form->Engine();
    const int gap = GetParam();
    keys(QStringLiteral("1003{Enter}{F2}"), gap);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front().text, QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (103)\r\nΗ πληρωμή γίνεται μετά το "
                                                 "μερικό σύνολο: πατήστε πρώτα το πλήκτρο του μερικού συνόλου."));
    EXPECT_EQ(engine.State(), S::Sales);
    boxes.clear();

    keys(QStringLiteral("{F1}1{F2}"), gap);
    EXPECT_EQ(engine.State(), S::Payment);
    EXPECT_EQ(form->LabelPayTotal->text(), QStringLiteral("1,00"));
    EXPECT_EQ(form->LabelReceiptTotal->text(), QStringLiteral("-2,00"));
    EXPECT_EQ(form->LabelPBack->text(), QStringLiteral("Υπόλοιπο"));
    EXPECT_EQ(form->LabelMoneyRefund->text(), QStringLiteral("1,00")) << "what is still due";

    keys(QStringLiteral("{F10}"), gap);
    EXPECT_EQ(engine.State(), S::Free);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.at(0).text.contains(QStringLiteral("Έχουν ήδη εισπραχθεί: Μετρητά 1,00.")))
        << boxes.at(0).text.toStdString();
    EXPECT_EQ(boxes.at(1).text, QStringLiteral("Η απόδειξη ακυρώθηκε. Επιστρέψτε στον πελάτη: Μετρητά 1,00."));
    boxes.clear();

    keys(QStringLiteral("1003{Enter}{F1}5{F2}"), gap);
    EXPECT_EQ(form->LabelPBack->text(), QStringLiteral("Ρέστα"));
    EXPECT_EQ(form->LabelMoneyRefund->text(), QStringLiteral("3,00")) << "the change";
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ScannerAndPerson, CashierTypingSmallThings, ::testing::Values(15, 120));

// A station whose map leaves Tab as Tab (the delivered map makes it Enter, which
// pays): Tab in the Είσπραξη cell puts the amount typed into the payment row and
// pays nothing; Enter then pays that amount with the row's pay mode (cash, the
// change shown), at a scanner's and a person's pace.
TEST_F(CashierTyping, TabLeftAsTabCarriesTheAmountTypedUntilEnterPaysIt)
{
    Exec(QStringLiteral("UPDATE POSKEY SET VK_ID = 9 WHERE PS_ID = 1 AND PK_ID = 9"));
    reopen();
    ASSERT_TRUE(form->Activated());
    for (const int gap : {15, 120}) {
        boxes.clear();
        const int stored = Count(QStringLiteral("RECEIPT"));
        keys(QStringLiteral("1003{Enter}{F1}5{Tab}"), gap);
        T_Retail &engine = form->Engine();
        EXPECT_EQ(engine.State(), S::Subtotal) << gap;
        EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 0.0) << "Tab pays nothing, " << gap;
        EXPECT_EQ(ShownPayments(*form), QStringList{QStringLiteral("1 5,00")}) << "the cash row with the amount, " << gap;
        keys(QStringLiteral("{Enter}"), gap);
        for (const MessageRequest &box : boxes)
            ADD_FAILURE() << box.text.toStdString();
        EXPECT_EQ(engine.State(), S::Change) << gap;
        EXPECT_EQ(Count(QStringLiteral("RECEIPT")), stored + 1) << gap;
        EXPECT_EQ(form->LabelPayTotal->text(), QStringLiteral("5,00")) << gap;
        EXPECT_EQ(form->LabelMoneyRefund->text(), QStringLiteral("3,00")) << "the change, " << gap;
    }
}

// The clerk report asked on a device that has none (the demonstration device):
// after Ναι the till says that the device does not print it, and the till stays
// free for the next receipt.
TEST_F(CashierTyping, AClerkReportTheDeviceCannotPrintIsSaid)
{
    ASSERT_TRUE(form->Activated());
    form->QueueCommand(QStringLiteral("[CLERK-REPORT]"));
    settle();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(0).text, QStringLiteral("ΕΚΔΟΣΗ Clerk-Report(Χειριστής 1);"));
    EXPECT_TRUE(boxes.at(1).text.contains(
        QStringLiteral("Η συσκευή ** Χωρίς σύνδεση / DEMO ** δεν εκδίδει αναφορά χειριστή (Clerk-Report)")))
        << boxes.at(1).text.toStdString();
    EXPECT_EQ(form->Engine().State(), S::Free);
}

} // namespace
