// A till that stopped in the middle of a receipt (killed, power cut) and is
// started again: each kind of sales window must bring the open receipt back
// whole from the recovery journal, with its lines, quantities and discounts.

#include "pos/window/TRetailDBForm.h"
#include <testsupport/devices/possettings.h>
#include "pos/window/TRetailGridForm.h"
#include "pos/window/TRetailGridTouchForm.h"
#include "pos/window/tests/killedtill.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/T_Retail.h"

#include "devices/fiscal/TNonePosDM.h"

#include "core/appfolder.h"
#include "core/settings/RegionalSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The committed lines of the engine as "code kind x quantity = value - discount (percent)".
QStringList EngineLines(const T_Retail &engine)
{
    QStringList out;
    for (const auto &line : engine.Receipt.Lines()) {
        const TSalesRec &r = line.rec;
        if (!r.Committed)
            continue;
        out << QStringLiteral("%1 k%2 x %3 = %4 - %5 (%6%)")
                   .arg(r.Code.text())
                   .arg(int(r.Kind))
                   .arg(r.Quantity)
                   .arg(r.Value, 0, 'f', 2)
                   .arg(r.DiscountAmount, 0, 'f', 2)
                   .arg(r.DiscountPercent);
    }
    return out;
}

// The stored receipts' numbers in the order they were stored, "-" for none.
QString StoredNumbers()
{
    return Value(QStringLiteral("SELECT LIST(COALESCE(RC_NO, '-'), ' ') FROM (SELECT RC_NO FROM RECEIPT ORDER BY RC_ID)"))
        .toString();
}

// The keys that pay a receipt of 2.50 in cash.
QString PaidInCash()
{
    return QStringLiteral("[SUBTOTAL]2") + RegionalDecimalSeparator() + QStringLiteral("50[CASH]");
}

// Every message box but the one that names the transaction type chosen is a failure.
void ExpectOnlyTypeChoices(const QList<MessageRequest> &boxes)
{
    for (const MessageRequest &box : boxes) {
        if (!box.text.startsWith(QStringLiteral("Συναλλαγή")))
            ADD_FAILURE() << box.text.toStdString();
    }
}

template <typename Form>
class WindowRecovery : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        addItem(3, QStringLiteral("1003"), 7.5);
    }

    // A first receipt of one line paid in cash, as the day goes on.
    void sellPaidReceipt(Form &form)
    {
        form.QueueCommand(QStringLiteral("1001[ENTER][SUBTOTAL]2") + RegionalDecimalSeparator()
                          + QStringLiteral("50[CASH]"));
        form.FeedQueue();
        if (form.Engine().State() == S::Change)
            form.Engine().SetState(S::Free);
    }

    // Sells three lines as the cashier types them: a quantity, a plain line and
    // a line with a percent discount.
    void sellThreeLines(Form &form)
    {
        for (const char *keys : {"3[QUANTITY]1001[ENTER]", "1002[ENTER]", "1003[ENTER]10[DISCOUNT%]1003[ITEMCODE]"}) {
            form.QueueCommand(QString::fromLatin1(keys));
            form.FeedQueue();
        }
    }
};

using WindowKinds = ::testing::Types<TRetailDBForm, TRetailGridForm, TRetailGridTouchForm>;
TYPED_TEST_SUITE(WindowRecovery, WindowKinds);

TYPED_TEST(WindowRecovery, AKilledTillGetsItsOpenReceiptBackWhole)
{
    QStringList before;
    QMap<QString, QByteArray> onDisk;
    QDateTime openedAt;
    QString number;
    {
        auto form = this->template openWindow<TypeParam>(QStringLiteral("1"));
        ASSERT_TRUE(form->Activate());
        ASSERT_EQ(form->Engine().State(), S::Free);
        this->sellPaidReceipt(*form);
        ASSERT_EQ(form->Engine().State(), S::Free);
        ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 1);
        this->sellThreeLines(*form);
        ASSERT_EQ(form->Engine().State(), S::Sales);
        before = EngineLines(form->Engine());
        // Three item lines and the discount line of the third.
        ASSERT_EQ(before.size(), 4) << before.join(u'\n').toStdString();
        ASSERT_DOUBLE_EQ(form->Engine().Receipt.Lines()[0].rec.Quantity, 3.0);
        ASSERT_EQ(form->Engine().Receipt.Lines()[3].rec.Kind, SaleLineKind::Discount);
        ASSERT_EQ(form->Engine().Receipt.Lines()[3].rec.DiscountOf, 3);
        // What the disk holds at the moment of the kill; the process ends with
        // no word to the engine, so nothing it does on the way out counts.
        onDisk = JournalFiles();
        ASSERT_TRUE(onDisk.contains(QStringLiteral("tmprec.dat")));
        openedAt = TRetailBaseRequests::FromDayNumber(form->Engine().Receipt.Header().ReceiptDate);
        number = form->Engine().Receipt.Header().ReceiptNo.text();
    }
    RestoreFiles(onDisk);
    // The paid receipt before it carries the same number and time, as a device
    // that gives no numbers or a series that restarts can leave them: the open
    // receipt is still not the stored one.
    Exec(QStringLiteral("UPDATE RECEIPT SET RC_DATE = :D, RC_TIME = :T, RC_NO = :NO"),
         {{QStringLiteral("D"), openedAt.date()}, {QStringLiteral("T"), openedAt.time()},
          {QStringLiteral("NO"), number}});
    this->boxes.clear();

    auto form = this->template openWindow<TypeParam>(QStringLiteral("1"));
    // Started as the menu starts it: shown first, activated from the event loop.
    form->show();
    for (int i = 0; i < 20 && !form->Activated(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form->Activated());
    QCoreApplication::processEvents();
    T_Retail &engine = form->Engine();
    EXPECT_EQ(engine.State(), S::Sales);
    EXPECT_EQ(EngineLines(engine).join(u'\n').toStdString(), before.join(u'\n').toStdString());
    EXPECT_TRUE(QFile::exists(engine.Journal.Path())) << "the journal stays while the receipt is open";
    EXPECT_EQ(ShownLineCodes(*form).join(u' ').toStdString(), "1001 1002 1003 1003") << "the discount line names its item";
    EXPECT_NEAR(engine.Receipt.Header().Total, 3 * 2.5 + 4.0 + 7.5 - 0.75, 0.005);

    // The cashier goes on with the receipt where it stopped.
    form->QueueCommand(QStringLiteral("1002[ENTER]"));
    form->FeedQueue();
    EXPECT_EQ(EngineLines(engine).size(), 5);
    for (const MessageRequest &box : std::as_const(this->boxes))
        ADD_FAILURE() << box.text.toStdString();
}

// Killed with a receipt open and started again, the till is the recovered
// cashier's: the window shows that cashier, not a closed till, while the receipt
// goes on and after it is paid, and the till is logged in as it shows (a log-out
// is taken, after which the till shows closed).
TYPED_TEST(WindowRecovery, TheRecoveredCashierIsTheOneShownAndLoggedIn)
{
    QMap<QString, QByteArray> onDisk;
    QString cashier;
    {
        auto form = this->template openWindow<TypeParam>(QStringLiteral("1"));
        ASSERT_TRUE(form->Activate());
        cashier = form->Engine().Receipt.StatusRecord().ClerkName.text();
        ASSERT_FALSE(cashier.isEmpty());
        ASSERT_EQ(form->StatusPanel(3), cashier);
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        ASSERT_EQ(form->Engine().State(), S::Sales);
        onDisk = JournalFiles();
    }
    RestoreFiles(onDisk);
    this->boxes.clear();

    // Started again as the menu starts it, with no log-in text.
    auto form = this->template openWindow<TypeParam>();
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    ASSERT_EQ(engine.State(), S::Sales);
    const QString closed = QStringLiteral("ΚΛΕΙΣΤΟ");
    EXPECT_EQ(form->StatusPanel(3).toStdString(), cashier.toStdString()) << "the receipt's cashier, recovered";
    EXPECT_NE(form->StatusPanel(6).toStdString(), closed.toStdString());

    form->QueueCommand(PaidInCash());
    form->FeedQueue();
    if (engine.State() == S::Change)
        engine.SetState(S::Free);
    ASSERT_EQ(engine.State(), S::Free);
    EXPECT_EQ(form->StatusPanel(3).toStdString(), cashier.toStdString()) << "paid: the cashier goes on";
    EXPECT_NE(form->StatusPanel(6).toStdString(), closed.toStdString());
    EXPECT_EQ(engine.Receipt.StatusRecord().ClerkName.text().toStdString(), cashier.toStdString());

    form->QueueCommand(QStringLiteral("[LOGOUT]"));
    form->FeedQueue();
    EXPECT_EQ(engine.State(), S::Closed) << "the log-out of the cashier shown is taken";
    EXPECT_EQ(form->StatusPanel(6).toStdString(), closed.toStdString());
    EXPECT_TRUE(form->StatusPanel(3).isEmpty());
}

// The station without a device numbers its receipts itself. Killed with a
// receipt open (after its first line reached the journal), the till keeps the
// device's count and open receipt as a holder keeps them; started again, the
// recovered receipt is stored under the number the customer was shown, an order
// takes no receipt number, and the series goes on without a gap.
TEST_F(PosWindowTest, TheStationWithoutDeviceStoresTheRecoveredReceiptUnderItsShownNumber)
{
    Exec(QStringLiteral(
        "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
        "VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'F', 0, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
        "VALUES (3, 3, 'Παραγγελία', 'F', 60, 0, 'F', 0, 'F', 1)"));
    KeptDemoDevice kept;
    const QString cash = PaidInCash();

    QMap<QString, QByteArray> onDisk;
    QString shown;
    {
        std::unique_ptr<TNonePosDM> demo = kept.Start();
        auto form = openWindow(QStringLiteral("1"));
        form->ConnectRetailClient = [&demo] { return demo.get(); };
        ASSERT_TRUE(form->Activate());
        form->QueueCommand(QStringLiteral("1001[ENTER]") + cash);
        form->FeedQueue();
        form->Engine().SetState(S::Free);
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        ASSERT_EQ(form->Engine().State(), S::Sales);
        shown = form->Engine().Receipt.Header().ReceiptNo.text();
        ASSERT_EQ(shown, QStringLiteral("000002"));
        // The kill: what the disk and the device hold now is all the next run finds.
        onDisk = JournalFiles();
        demo->StateReached = nullptr;
    }
    EXPECT_EQ(kept.open, 1);
    RestoreFiles(onDisk);
    boxes.clear();

    std::unique_ptr<TNonePosDM> demo = kept.Start();
    auto form = openWindow(QStringLiteral("1"));
    form->ConnectRetailClient = [&demo] { return demo.get(); };
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(form->Engine().State(), S::Sales) << "the receipt comes back";
    EXPECT_EQ(form->Engine().Receipt.Header().ReceiptNo.text(), shown);
    form->QueueCommand(cash);
    form->FeedQueue();
    EXPECT_EQ(StoredNumbers(), QStringLiteral("000001 000002")) << "stored under the number shown";

    form->Engine().SetState(S::Free);
    form->QueueCommand(QStringLiteral("3[TRANSACTION]1001[ENTER]") + cash);
    form->FeedQueue();
    form->Engine().SetState(S::Free);
    form->QueueCommand(QStringLiteral("1001[ENTER]") + cash);
    form->FeedQueue();
    ExpectOnlyTypeChoices(boxes);
    EXPECT_EQ(StoredNumbers(), QStringLiteral("000001 000002 - 000003")) << "the order takes no receipt number";
}

// A transaction type without a device numbers its receipts from their series
// (50, last number 5). The number a receipt shows is held for it as the receipt
// opens. Killed at a chosen point after that, while another station takes the
// series' next number, the till started again stores the receipt under the
// number the customer saw, or, killed before the first line reached the journal,
// gives that number to its next receipt, or, killed once the receipt was stored
// and before its journal went, finds it stored under the number the journal
// holds and stores it no second time; an order in between takes no number.
enum class SeriesKillPoint { AfterTheFirstLine, BeforeTheFirstLineReachedTheJournal, AfterTheStore };

class SeriesNumberedKill : public PosWindowTest, public ::testing::WithParamInterface<SeriesKillPoint>
{
};

TEST_P(SeriesNumberedKill, TheReceiptIsStoredUnderTheNumberShownWithoutGaps)
{
    const SeriesKillPoint point = GetParam();
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = 3"));
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                        "VALUES (3, 3, 'Παραγγελία', 'F', 50, 0, 'F', 3, 'F', 1)"));
    // Another station of the site takes the series' next number.
    const auto anotherStationTakes = [] {
        fb::Transaction other(&DataMod->IBase);
        fb::Query take(&other, QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = DS_NUMBER + 1 WHERE DS_ID = 50"));
        take.execute();
        other.commit();
    };
    QMap<QString, QByteArray> onDisk;
    bool killed = false;
    QString shown;
    {
        auto form = openWindow(QStringLiteral("1"));
        ASSERT_TRUE(form->Activate());
        T_Retail &engine = form->Engine();
        form->QueueCommand(QStringLiteral("1001[ENTER]") + PaidInCash());
        form->FeedQueue();
        ASSERT_EQ(StoredNumbers(), QStringLiteral("000006"));
        engine.SetState(S::Free);
        HostSpy spy(engine);
        // The kill at a request: what the disk holds as it is answered is all the next run finds.
        const auto killAt = [&](RetailRequest at) {
            spy.command = [&, at](const QString &text, RetailRequest code, const TRetailRequestLine *line) {
                const qint32 answer = spy.Below().Command(text, code, line);
                if (code == at && !killed) {
                    killed = true;
                    onDisk = JournalFiles();
                }
                return answer;
            };
        };
        if (point == SeriesKillPoint::BeforeTheFirstLineReachedTheJournal)
            killAt(R::NextReceiptNo);
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        ASSERT_EQ(engine.State(), S::Sales);
        shown = engine.Receipt.Header().ReceiptNo.text();
        ASSERT_EQ(shown, QStringLiteral("000007"));
        if (point == SeriesKillPoint::AfterTheFirstLine) {
            killed = true;
            onDisk = JournalFiles();
        }
        if (point == SeriesKillPoint::AfterTheStore) {
            anotherStationTakes();
            killAt(R::SaveReceipt);
            form->QueueCommand(PaidInCash());
            form->FeedQueue();
            EXPECT_EQ(StoredNumbers(), QStringLiteral("000006 000007")) << "stored under the number shown";
        } else {
            anotherStationTakes();
        }
        ASSERT_TRUE(killed);
    }
    RestoreFiles(onDisk);
    boxes.clear();

    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    switch (point) {
    case SeriesKillPoint::BeforeTheFirstLineReachedTheJournal:
        ASSERT_NE(engine.State(), S::Sales) << "no line of the receipt reached the journal";
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        break;
    case SeriesKillPoint::AfterTheFirstLine:
        ASSERT_EQ(engine.State(), S::Sales) << "the receipt comes back";
        break;
    case SeriesKillPoint::AfterTheStore:
        ASSERT_NE(engine.State(), S::Sales) << "the journal's receipt is found stored";
        break;
    }
    if (point != SeriesKillPoint::AfterTheStore) {
        EXPECT_EQ(engine.Receipt.Header().ReceiptNo.text(), shown);
        form->QueueCommand(PaidInCash());
        form->FeedQueue();
    }
    EXPECT_EQ(StoredNumbers(), QStringLiteral("000006 000007")) << "stored once, under the number shown";

    engine.SetState(S::Free);
    form->QueueCommand(QStringLiteral("3[TRANSACTION]1001[ENTER]") + PaidInCash());
    form->FeedQueue();
    engine.SetState(S::Free);
    form->QueueCommand(QStringLiteral("1001[ENTER]"));
    form->FeedQueue();
    EXPECT_EQ(engine.Receipt.Header().ReceiptNo.text(), QStringLiteral("000009"));
    form->QueueCommand(PaidInCash());
    form->FeedQueue();
    ExpectOnlyTypeChoices(boxes);
    EXPECT_EQ(StoredNumbers(), QStringLiteral("000006 000007 - 000009"))
        << "the order takes no number; 8 is the other station's";
    EXPECT_EQ(Value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 50")).toInt(), 9);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, SeriesNumberedKill,
    ::testing::Values(SeriesKillPoint::AfterTheFirstLine, SeriesKillPoint::BeforeTheFirstLineReachedTheJournal,
                      SeriesKillPoint::AfterTheStore),
    [](const ::testing::TestParamInfo<SeriesKillPoint> &info) {
        switch (info.param) {
        case SeriesKillPoint::AfterTheFirstLine: return std::string("AfterTheFirstLine");
        case SeriesKillPoint::BeforeTheFirstLineReachedTheJournal:
            return std::string("BeforeTheFirstLineReachedTheJournal");
        case SeriesKillPoint::AfterTheStore: return std::string("AfterTheStore");
        }
        return std::string();
    });

// A receipt recovered after a stop shows its number under its series in the grid
// window's header, as a new receipt does, and is stored under it; whether the
// device's count numbers the receipts or the series does.
class RecoveredNumberShown : public PosWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RecoveredNumberShown, TheRecoveredReceiptShowsItsNumberWithItsSeries)
{
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), {{QStringLiteral("OP"), GetParam()}});
    KeptDemoDevice kept;
    QMap<QString, QByteArray> onDisk;
    QString shown;
    {
        std::unique_ptr<TNonePosDM> demo = kept.Start();
        auto form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        form->ConnectRetailClient = [&demo] { return demo.get(); };
        ASSERT_TRUE(form->Activate());
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        ASSERT_EQ(form->Engine().State(), S::Sales);
        shown = form->LabelDocNo->text();
        ASSERT_EQ(shown, QStringLiteral("ΑΛΠ") + form->Engine().Receipt.Header().ReceiptNo.text());
        ASSERT_EQ(shown.size(), 9) << shown.toStdString();
        onDisk = JournalFiles();
        demo->StateReached = nullptr;
    }
    RestoreFiles(onDisk);
    boxes.clear();

    std::unique_ptr<TNonePosDM> demo = kept.Start();
    auto form = openWindow<TRetailGridForm>(QStringLiteral("1"));
    form->ConnectRetailClient = [&demo] { return demo.get(); };
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(form->Engine().State(), S::Sales) << "the receipt comes back";
    EXPECT_EQ(form->LabelDocNo->text(), shown);
    form->QueueCommand(PaidInCash());
    form->FeedQueue();
    ExpectOnlyTypeChoices(boxes);
    EXPECT_EQ(QStringLiteral("ΑΛΠ") + StoredNumbers(), shown) << "stored under the number shown";
}

INSTANTIATE_TEST_SUITE_P(Numbering, RecoveredNumberShown, ::testing::Values(0, 3),
    [](const ::testing::TestParamInfo<int> &info) {
        return std::string(info.param == 0 ? "ByTheDevicesCount" : "ByTheSeries");
    });

// The transaction type's numbering is switched between receipts, the till started
// again after each switch: the device's count numbers the receipts of series 50
// (last number 0), then the series numbers one, then the device again, whose next
// number the series holds now. That number is found as the receipt opens, before
// any line or payment: one message names the device's counter, the stored document
// that holds the number and what the station needs; the first line is not taken,
// nothing is printed or stored, and the number found taken is never given again,
// so the next receipt takes the device's next number. Every number is stored once
// and as it was shown; through the test device, whose count the test keeps, and
// the demonstration device, in the device's modes of line by line and at closing.

struct SwitchCase
{
    const char *name;
    DeviceKind device;
    int operation; // PTR_OPERATION of the device's receipts
};

void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumberingSwitch : public PosWindowTest, public ::testing::WithParamInterface<SwitchCase>
{
protected:
    // The device's count as a fiscal device keeps it: the number of its last
    // receipt, a voided one's too.
    int deviceCount = 0;
};

TEST_P(NumberingSwitch, ANumberTheSeriesHoldsIsRefusedAsTheReceiptOpensAndNeverGivenAgain)
{
    const SwitchCase &c = GetParam();
    Exec(QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = 0 WHERE DS_ID = 50"));
    KeptDemoDevice kept;
    QStringList shown;
    // Opens the window with the type's numbering set to operation; the device's
    // count, when the test keeps it, says the next receipt's number.
    const auto open = [&](int operation, std::unique_ptr<TNonePosDM> &demo) {
        Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), {{QStringLiteral("OP"), operation}});
        auto form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        if (c.device == DeviceKind::Demo) {
            demo = kept.Start();
            form->ConnectRetailClient = [&demo] { return demo.get(); };
        }
        return form;
    };
    const auto nextDeviceNumber = [&] { Planted(driver, &TPosDriverFields::NextReceiptNo) = QString::number(deviceCount + 1); };
    const auto sell = [&](TRetailGridForm &form, bool byDevice) {
        if (byDevice)
            nextDeviceNumber();
        form.QueueCommand(QStringLiteral("1001[ENTER]"));
        form.FeedQueue();
        ASSERT_EQ(form.Engine().State(), S::Sales);
        shown << form.LabelDocNo->text();
        form.QueueCommand(PaidInCash());
        form.FeedQueue();
        ASSERT_EQ(form.Engine().State(), S::Change);
        form.Engine().SetState(S::Free);
        if (byDevice)
            ++deviceCount;
    };
    {
        std::unique_ptr<TNonePosDM> demo;
        auto form = open(c.operation, demo);
        ASSERT_TRUE(form->Activate());
        ASSERT_NO_FATAL_FAILURE(sell(*form, true));
        ASSERT_NO_FATAL_FAILURE(sell(*form, true));
        if (demo)
            demo->StateReached = nullptr;
    }
    {
        std::unique_ptr<TNonePosDM> demo;
        auto form = open(3, demo);
        ASSERT_TRUE(form->Activate());
        ASSERT_NO_FATAL_FAILURE(sell(*form, false));
        if (demo)
            demo->StateReached = nullptr;
    }
    ExpectOnlyTypeChoices(boxes);
    boxes.clear();
    ASSERT_EQ(StoredNumbers(), QStringLiteral("000001 000002 000003"));
    const QDateTime stored(Value(QStringLiteral("SELECT RC_DATE FROM RECEIPT WHERE RC_NO = '000003'")).toDate(),
                           Value(QStringLiteral("SELECT RC_TIME FROM RECEIPT WHERE RC_NO = '000003'")).toTime());

    std::unique_ptr<TNonePosDM> demo;
    auto form = open(c.operation, demo);
    ASSERT_TRUE(form->Activate());
    T_Retail &engine = form->Engine();
    boxes.clear();
    nextDeviceNumber();
    form->QueueCommand(QStringLiteral("1001[ENTER]"));
    form->FeedQueue();
    EXPECT_EQ(engine.State(), S::Free) << "no receipt opens";
    EXPECT_TRUE(std::none_of(engine.Receipt.Lines().begin(), engine.Receipt.Lines().end(),
                             [](const auto &line) { return line.rec.Committed != 0; }))
        << "the line is not taken";
    EXPECT_FALSE(QFile::exists(QDir(ProgramFolder()).filePath(QStringLiteral("tmprec.dat"))));
    const QString counter = c.device == DeviceKind::Demo
        ? QStringLiteral("Ο μετρητής αποδείξεων του σταθμού χωρίς ταμειακή μηχανή (DEMO)")
        : QStringLiteral("Ο μετρητής αποδείξεων της ταμειακής μηχανής");
    const QString message = counter
                  + QStringLiteral(" δίνει στην απόδειξη τον αριθμό 000003, που η σειρά ΑΛΠ τον έχει ήδη στο "
                                   "παραστατικό ΑΛΠ000003 της %1.\r\nΗ απόδειξη δεν ανοίγει. Ο σταθμός χρειάζεται "
                                   "για τις αποδείξεις της μηχανής, στον τύπο συναλλαγής «Λιανική», σειρά που δεν "
                                   "έχει τους αριθμούς του μετρητή της, ή μετρητή που να έχει περάσει τους αριθμούς "
                                   "της σειράς ΑΛΠ.")
                        .arg(stored.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    ASSERT_EQ(boxes.size(), 1) << "one message";
    EXPECT_EQ(boxes.first().text, message);
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 3);
    if (c.device == DeviceKind::Demo) {
        EXPECT_EQ(kept.open, 0) << "the demonstration receipt is voided";
        EXPECT_EQ(kept.counter, 3) << "keeping the number it found taken";
    }
    if (c.device == DeviceKind::Device && c.operation == 1) {
        // At closing the fiscal device opened no receipt: its count has not moved
        // and it gives the same number again, which is refused again as the receipt
        // opens, until the station is set up as the message says.
        boxes.clear();
        nextDeviceNumber();
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        EXPECT_EQ(engine.State(), S::Free);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first().text, message);
        EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 3);
    }
    // A fiscal device keeps the number of the receipt it voided (line by line);
    // at closing its count is moved past the series' numbers, as the message asks.
    ++deviceCount;
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(sell(*form, true));
    ExpectOnlyTypeChoices(boxes);
    if (demo)
        demo->StateReached = nullptr;

    EXPECT_EQ(StoredNumbers(), QStringLiteral("000001 000002 000003 000004"));
    QStringList expected;
    for (const QString &number : StoredNumbers().split(u' '))
        expected << QStringLiteral("ΑΛΠ") + number;
    EXPECT_EQ(shown, expected) << "each shown as stored";
}

INSTANTIATE_TEST_SUITE_P(Devices, NumberingSwitch,
    ::testing::Values(SwitchCase{"DeviceLineByLine", DeviceKind::Device, 0},
                      SwitchCase{"DeviceAtClosing", DeviceKind::Device, 1},
                      SwitchCase{"DemoLineByLine", DeviceKind::Demo, 0},
                      SwitchCase{"DemoAtClosing", DeviceKind::Demo, 1}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

// An order takes no number: on the station without a device the header of the
// window shows none while the order is open, whether the device's count or the
// series numbers the receipts ("Εκτύπωση με χρήση φόρμας παραστατικού"), and the
// receipt after it shows the number it is stored under.
class OrderNumberShown : public PosWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(OrderNumberShown, AnOrderShowsNoNumberAndTheReceiptShowsTheOneItIsStoredUnder)
{
    const int operation = GetParam();
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), { { QStringLiteral("OP"), operation } });
    Exec(QStringLiteral(
        "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
        "VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'T', 1, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
        "VALUES (3, 3, 'Παραγγελία', 'F', 60, 0, 'F', :OP, 'F', 1)"),
        { { QStringLiteral("OP"), operation } });
    TNonePosDM demo;
    demo.SetVatRates({ 0, 24 });
    auto form = openWindow<TRetailGridForm>(QStringLiteral("1"));
    form->ConnectRetailClient = [&demo] { return &demo; };
    ASSERT_TRUE(form->Activate());
    const QString cash = PaidInCash();
    form->QueueCommand(QStringLiteral("1001[ENTER]") + cash);
    form->FeedQueue();
    form->Engine().SetState(S::Free);

    form->QueueCommand(QStringLiteral("3[TRANSACTION]1001[ENTER]"));
    form->FeedQueue();
    ASSERT_EQ(form->Engine().State(), S::Sales);
    EXPECT_EQ(form->LabelDocDesc->text(), QStringLiteral("Παραγγελία"));
    EXPECT_EQ(form->LabelDocNo->text().toStdString(), "") << "the order is stored without a number";
    form->QueueCommand(cash);
    form->FeedQueue();
    form->Engine().SetState(S::Free);

    form->QueueCommand(QStringLiteral("1001[ENTER]"));
    form->FeedQueue();
    ASSERT_EQ(form->Engine().State(), S::Sales);
    const QString shown = form->LabelDocNo->text();
    form->QueueCommand(cash);
    form->FeedQueue();
    ExpectOnlyTypeChoices(boxes);
    EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(RC_NO, '-') FROM RECEIPT WHERE DS_ID = 60")).toString(), QStringLiteral("-"));
    EXPECT_EQ(QStringLiteral("ΑΛΠ") + Value(QStringLiteral("SELECT FIRST 1 RC_NO FROM RECEIPT ORDER BY RC_ID DESC")).toString(),
        shown);
}

INSTANTIATE_TEST_SUITE_P(Numbering, OrderNumberShown, ::testing::Values(0, 3),
    [](const ::testing::TestParamInfo<int> &info) {
        return std::string(info.param == 0 ? "ByTheDevicesCount" : "ByTheSeries");
    });

// A second sales window of the program finds the till's journal held by the
// window that runs the till: it says so, naming the journal and this process,
// and leaves that till's engine, receipt and journal as they were.
class SecondWindow : public PosWindowTest
{
};

TEST_F(SecondWindow, IsRefusedAndLeavesTheRunningTillAlone)
{
    auto first = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(first->Activate());
    first->QueueCommand(QStringLiteral("1001[ENTER]"));
    first->FeedQueue();
    T_Retail &engine = first->Engine();
    ASSERT_EQ(engine.State(), S::Sales);
    const QMap<QString, QByteArray> onDisk = JournalFiles();
    boxes.clear();
    {
        auto second = openWindow(QStringLiteral("1"));
        EXPECT_FALSE(second->Activate());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(engine.Journal.Path())) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("διεργασία %1").arg(QCoreApplication::applicationPid())))
            << boxes[0].text.toStdString();
    }
    EXPECT_EQ(RetailEngine(), &engine) << "the refused window does not free the till's engine";
    EXPECT_EQ(&engine.Host(), static_cast<TRetailHost *>(first.get()));
    EXPECT_EQ(JournalFiles(), onDisk);
    first->QueueCommand(QStringLiteral("1002[ENTER]"));
    first->FeedQueue();
    EXPECT_EQ(EngineLines(engine).size(), 2) << "the first window's receipt goes on";
}

} // namespace
