// Tills in processes of their own over one site database on the test Firebird
// server (HESTOVA_FB_SERVER; skipped without it): two tills offered one voucher
// at once, and a till killed at each step from a voucher's check to its
// receipt's end and started again on what the kill left, checked against what
// must hold: a voucher is used exactly when a stored receipt paid with it, held
// only by the open receipt of the till that checked it, free otherwise.

#include "pos/window/tests/voucherfixture.h"

#include "pos/window/TRetailDBForm.h"

#include "pos/engine/T_Retail.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include "core/appfolder.h"
#include "core/data/DataMod.h"
#include "core/settings/MainState.h"
#include "core/text/environment.h"
#include "core/ui/MessageAnswerer.h"
#include "testsupport/childtest.h"
#include "testsupport/datamodfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>

namespace {

// What a till program (the disabled test below, in a process of its own) is given.
const char *const DatabaseVar = "HESTOVA_VOUCHER_TILL_DATABASE";
const char *const FolderVar = "HESTOVA_VOUCHER_TILL_FOLDER";
const char *const KillVar = "HESTOVA_VOUCHER_TILL_KILL"; // the step the till is killed at; 0 never
const char *const AllStepsVar = "HESTOVA_VOUCHER_KILLS";  // "all": kill at every step, not only at acts

// Stands in front of a till: answers the coupon's number in place of its dialog,
// and counts the till's steps, killing the process at the chosen one. A step is
// the moment before and after each call that reaches the database or the device
// (by default; every request with HESTOVA_VOUCHER_KILLS=all), after each change of
// state, which the journal writes down, and around what follows a stored
// receipt's commit (its upload, transmission and copies).
struct TillSteps final : TRetailHostOverlay
{
    TillSteps(T_Retail &engine, long killAt)
        : TRetailHostOverlay(&engine)
        , killAt(killAt)
        , everyRequest(qEnvironmentVariable(AllStepsVar) == u"all")
    {
    }

    void Step()
    {
        if (++steps == killAt)
            ::raise(SIGKILL);
    }
    static bool Acts(RetailRequest code)
    {
        using R = RetailRequest;
        switch (code) {
        case R::NextReceiptNo:
        case R::OpenDeviceReceipt:
        case R::SendSaleLine:
        case R::PrintTotal:
        case R::SendPaymentLine:
        case R::FinishDeviceReceipt:
        case R::VoidDeviceReceipt:
        case R::CloseReceiptInCash:
        case R::StoreReceipt:
        case R::SaveReceipt:
        case R::RecoveredReceiptStored: return true;
        default: return false;
        }
    }

    bool Answers(RetailHostCall call) const override
    {
        return call == RetailHostCall::GetPaymentData || TRetailHostOverlay::Answers(call);
    }
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        const bool counted = everyRequest || Acts(code);
        if (counted)
            Step();
        const qint32 answer = Below().Command(text, code, line);
        if (counted)
            Step();
        return answer;
    }
    bool StateChanged(RetailState state) override
    {
        const bool answer = Below().StateChanged(state);
        Step();
        return answer;
    }
    bool GetPaymentData(qint32 kind, TPayLineRec &line) override
    {
        if (kind != 3 || codes.isEmpty())
            return Below().GetPaymentData(kind, line);
        line.CardNo.setText(codes.takeFirst());
        return true;
    }
    TGiftVoucherCheck CheckGiftVoucher(const QString &code, double amount) override
    {
        if (firstCheck == 0)
            firstCheck = steps + 1;
        Step();
        const TGiftVoucherCheck check = Below().CheckGiftVoucher(code, amount);
        Step();
        return check;
    }
    void ReleaseGiftVoucher(qint32 id) override
    {
        Step();
        Below().ReleaseGiftVoucher(id);
        Step();
    }

    const long killAt;
    const bool everyRequest;
    long steps = 0;
    long firstCheck = 0; // the step before the first voucher's check
    QStringList codes;
};

// A sales window of this station over the database DataMod is connected to, on
// the kept device of its program folder, the operator logged in.
struct Till
{
    explicit Till(const QString &folder)
        : device(folder + QStringLiteral("/device.txt"))
    {
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ConnectRetailClient = [this] { return &device; };
        form->CouponPauseMs = 0;
        form->SetLoginText(QStringLiteral("1"));
    }
    bool Activate() { return form->Activate(); }
    T_Retail &Engine() { return form->Engine(); }
    void Run(const QString &macro)
    {
        form->QueueCommand(macro);
        form->FeedQueue();
    }

    KeptDevice device;
    std::unique_ptr<TRetailDBForm> form = std::make_unique<TRetailDBForm>();
};

// The program of a till in a process of its own: started on the database and
// program folder it is given, it runs the commands it reads, one a line ("CODE
// <coupon>" the next coupon's number, "KEYS <macro>"), and answers each with
// "TILL-DONE <state>|<steps>|<first check's step>|<boxes>".
TEST(VoucherTillProgram, DISABLED_Run)
{
    const QString folder = qEnvironmentVariable(FolderVar);
    SetProgramFolder(folder);
    ScopedDataMod dataMod(qEnvironmentVariable(DatabaseVar));
    ASSERT_TRUE(DataMod->GetConnected());
    MainState().SiteNumber = 1;
    QStringList boxes;
    MessageAnswerer answerer{[&boxes](const MessageRequest &request) {
        boxes << request.text;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    const TTonePlayer silent = std::exchange(RetailTonePlayer(), [](int, int) { });
    Till till(folder);
    ASSERT_TRUE(till.Activate());
    TillSteps steps(till.Engine(), qEnvironmentVariableIntValue(KillVar));
    // A stored receipt's upload, transmission and copies come after its commit: a
    // till may be killed on the way.
    till.form->Store().AfterStored = [&steps, after = till.form->Store().AfterStored] {
        steps.Step();
        after();
        steps.Step();
    };
    std::cout << "TILL-READY" << std::endl;
    for (std::string read; std::getline(std::cin, read);) {
        const QString command = QString::fromStdString(read).trimmed();
        if (command.startsWith(QStringLiteral("CODE ")))
            steps.codes << command.mid(5);
        else if (command.startsWith(QStringLiteral("KEYS ")))
            till.Run(command.mid(5));
        else
            break;
        std::cout << "TILL-DONE " << int(till.Engine().State()) << '|' << steps.steps << '|' << steps.firstCheck << '|'
                  << boxes.join(u'/').toStdString() << std::endl;
        boxes.clear();
    }
}

// A till program's answer to a command.
struct TillAnswer
{
    RetailState state = RetailState::Unknown;
    long steps = 0;
    long firstCheck = 0;
    QString boxes;
};

// A till program in a process of its own.
class TillProcess
{
public:
    TillProcess(const QString &database, const QString &folder, long killAt = 0)
    {
        QDir().mkpath(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(DatabaseVar), database);
        environment.insert(QString::fromLatin1(FolderVar), folder);
        environment.insert(QString::fromLatin1(KillVar), QString::number(killAt));
        started = StartChildTest(m_process, "VoucherTillProgram.DISABLED_Run", environment)
            && ReadMarkedLine(m_process, "TILL-READY", QDeadlineTimer(60000), m_output, m_rest);
        m_output.clear();
    }
    ~TillProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
        m_process.waitForFinished();
    }

    void Send(const QString &command) { m_process.write(command.toUtf8() + '\n'); }
    // The answer to the command sent last; none when the till ended (killed) first.
    std::optional<TillAnswer> Wait()
    {
        QByteArray rest;
        if (!ReadMarkedLine(m_process, "TILL-DONE ", QDeadlineTimer(60000), m_output, rest))
            return std::nullopt;
        m_output = m_output.mid(m_output.indexOf("TILL-DONE ") + 10);
        m_output = m_output.mid(m_output.indexOf('\n') + 1);
        const QStringList parts = QString::fromUtf8(rest).split(u'|');
        return TillAnswer{RetailState(parts.value(0).toInt()), parts.value(1).toLong(), parts.value(2).toLong(),
                          parts.value(3)};
    }
    std::optional<TillAnswer> Run(const QString &command)
    {
        Send(command);
        return Wait();
    }
    // Runs commands in order until one finds the till gone; the last answer.
    std::optional<TillAnswer> RunAll(const QStringList &commands)
    {
        std::optional<TillAnswer> answer;
        for (const QString &command : commands) {
            answer = Run(command);
            if (!answer)
                break;
        }
        return answer;
    }
    bool Killed()
    {
        m_process.waitForFinished(20000);
        return m_process.exitStatus() == QProcess::CrashExit;
    }
    // The till stopped where it stands, as a power cut stops it.
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }

    bool started = false;

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_rest;
};

// The site database on the test server, with the voucher campaigns, their pay
// mode, the item 1003 at 10.00 and coupons K001 .. K200 of the campaign valid
// today (GVB_ID 101 ..), each worth 5.00: the even ones free, the odd ones part
// used with a balance of 5.00 kept.
class VoucherTills : public PosWindowTest
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        PosWindowTest::SetUp();
        AddVoucherCampaigns();
        AddVoucherPayMode(0);
        Exec(QStringLiteral("INSERT INTO GIFT_VOUCHER_BARCODE (GV_ID, GVB_ID, GVB_BARCODE, GVB_BALANCE, GVB_STATUS, "
                            "REC_VERSION) WITH RECURSIVE N (I) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                            "SELECT I + 1 FROM N WHERE I < 200) SELECT 1, 100 + I, 'K' || LPAD(I, 3, '0'), "
                            "5 * MOD(I, 2), 2 * MOD(I, 2), 0 FROM N"));
    }

    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    static QString Coupon(int n) { return QStringLiteral("K%1").arg(n, 3, 10, QChar(u'0')); }
    static qint32 CouponId(int n) { return 100 + n; }
    // A coupon free again: its status before it was held ("0" free, "2" part used).
    static QString Free(int n) { return n % 2 ? QStringLiteral("2") : QStringLiteral("0"); }
    QString Station() const { return GetPCName().toUpper(); }
    // The till as a refusal names it: its number and station.
    QString TillName() const { return QStringLiteral("1 (%1)").arg(Station()); }
    QString Folder(const QString &name) const { return db.folder() + u'/' + name; }

    // Once a killed till's connection is gone, the server has rolled back what it left open.
    static void WaitForOtherConnectionsToGo()
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()
               && Value(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                       "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
                          .toInt()
                      > 0)
            QThread::msleep(20);
    }
};

// ---- Two tills, one voucher ----------------------------------------------------

// Twenty trials of one coupon offered at two tills for a receipt of 10.00 each,
// the parent's and another process's, the checks in turn each way round and at
// once, a barrier after both: the coupon pays at one till only, the other is
// refused at its own check, in words, and takes the 10.00 in cash.
TEST_F(VoucherTills, OneVoucherAtTwoTillsPaysOnce)
{
    TillProcess other(databasePath(), Folder(QStringLiteral("till2")));
    ASSERT_TRUE(other.started);
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    CouponCodes coupons(form->Engine());
    const QString check = QStringLiteral("KEYS 1003[ENTER][SUBTOTAL]5,00[PAYMENT5]");
    // The refused till is told which till holds it; in a true race, while the other's
    // hold is not committed yet, that another till is taking it now.
    const QString refused = QStringLiteral("Το κουπόνι έχει δεσμευτεί για πληρωμή στο ταμείο ") + TillName();
    const QString racing = QStringLiteral("Το κουπόνι το δεσμεύει αυτή τη στιγμή άλλο ταμείο");
    const int trials = 20;
    int here = 0;
    int races = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        const QString coupon = Coupon(trial);
        coupons.codes = {coupon};
        other.Send(QStringLiteral("CODE ") + coupon);
        ASSERT_TRUE(other.Wait());
        boxes.clear();
        const auto checkHere = [&] {
            form->QueueCommand(check.mid(5));
            form->FeedQueue();
        };
        std::optional<TillAnswer> there;
        switch (trial % 3) {
        case 0: checkHere(); there = other.Run(check); break;
        case 1: there = other.Run(check); checkHere(); break;
        default: other.Send(check); checkHere(); there = other.Wait(); break;
        }
        ASSERT_TRUE(there);
        const bool heldHere = form->Engine().State() == S::Payment;
        const bool heldThere = there->state == S::Payment;
        EXPECT_NE(heldHere, heldThere) << "trial " << trial << ": one till holds it";
        const QString told = heldHere ? there->boxes : BoxTexts(boxes);
        EXPECT_TRUE(told == refused || told == racing) << "trial " << trial << ": " << told.toStdString();
        races += told == racing ? 1 : 0;
        here += heldHere ? 1 : 0;
        // Past the barrier, each till ends its receipt.
        other.Send(QStringLiteral("KEYS ") + (heldThere ? QStringLiteral("5,00[CASH]") : QStringLiteral("10,00[CASH]")));
        form->QueueCommand(heldHere ? QStringLiteral("5,00[CASH]") : QStringLiteral("10,00[CASH]"));
        form->FeedQueue();
        there = other.Wait();
        ASSERT_TRUE(there);
        EXPECT_EQ(there->state, S::Change) << there->boxes.toStdString();
        EXPECT_EQ(form->Engine().State(), S::Change) << BoxTexts(boxes).toStdString();
        EXPECT_EQ(PaymentsBy(coupon), 1) << "trial " << trial;
        EXPECT_EQ(VoucherState(CouponId(trial)), QStringLiteral("1"));
    }
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 2 * trials);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PK_ID = 44")).toInt(), trials);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GIFT_VOUCHER_BARCODE WHERE GVB_STATUS = 1")).toInt(), trials);
    EXPECT_EQ(HoldRows(), 0);
    EXPECT_GT(here, 0) << "each till won some";
    EXPECT_LT(here, trials);
    std::cout << "[ figures ] " << trials << " trials, " << Count(QStringLiteral("RECEIPT")) << " receipts, "
              << trials << " vouchers each used once (" << here << " at this till), " << races
              << " refusals in a race told as such, the others naming the till" << std::endl;
}

// One voucher with a balance of 20.00 offered for 5.00 at two tills at once, trial
// after trial: each part is taken by one till, once; what its payments took and what
// it keeps always make 20.00, and the fourth part uses it up.
TEST_F(VoucherTills, APartUsedVoucherAtTwoTillsPaysEachPartOnce)
{
    const int n = 2;
    const QString coupon = Coupon(n);
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_BALANCE = 20, GVB_STATUS = 2 WHERE GVB_ID = :ID"),
         {{QStringLiteral("ID"), CouponId(n)}});
    TillProcess other(databasePath(), Folder(QStringLiteral("till2")));
    ASSERT_TRUE(other.started);
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    CouponCodes coupons(form->Engine());
    const QString check = QStringLiteral("1003[ENTER][SUBTOTAL]5,00[PAYMENT5]");
    const auto paid = [&coupon] {
        return Value(QStringLiteral("SELECT COALESCE(SUM(PT_VALUE), 0) FROM PAYMENT WHERE PT_CARDNO = :CODE"),
                     {{QStringLiteral("CODE"), coupon}})
            .toDouble();
    };
    const auto kept = [n] {
        return Value(QStringLiteral("SELECT GVB_BALANCE FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = :ID"),
                     {{QStringLiteral("ID"), CouponId(n)}})
            .toDouble();
    };
    int trials = 0;
    int parts = 0;
    while (trials < 16 && VoucherState(CouponId(n)) != QStringLiteral("1")) {
        ++trials;
        coupons.codes = {coupon};
        other.Send(QStringLiteral("CODE ") + coupon);
        ASSERT_TRUE(other.Wait());
        boxes.clear();
        other.Send(QStringLiteral("KEYS ") + check);
        form->QueueCommand(check);
        form->FeedQueue();
        std::optional<TillAnswer> there = other.Wait();
        ASSERT_TRUE(there);
        const bool heldHere = form->Engine().State() == S::Payment;
        const bool heldThere = there->state == S::Payment;
        EXPECT_FALSE(heldHere && heldThere) << "trial " << trials;
        other.Send(QStringLiteral("KEYS ") + (heldThere ? QStringLiteral("5,00[CASH]") : QStringLiteral("10,00[CASH]")));
        form->QueueCommand(heldHere ? QStringLiteral("5,00[CASH]") : QStringLiteral("10,00[CASH]"));
        form->FeedQueue();
        there = other.Wait();
        ASSERT_TRUE(there);
        EXPECT_EQ(there->state, S::Change) << there->boxes.toStdString();
        EXPECT_EQ(form->Engine().State(), S::Change) << BoxTexts(boxes).toStdString();
        parts += (heldHere ? 1 : 0) + (heldThere ? 1 : 0);
        EXPECT_DOUBLE_EQ(paid() + kept(), 20.0) << "trial " << trials;
    }
    EXPECT_EQ(parts, 4);
    EXPECT_EQ(VoucherState(CouponId(n)), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(paid(), 20.0);
    EXPECT_EQ(HoldRows(), 0);
    std::cout << "[ figures ] one voucher of 20.00 at two tills at once: " << trials << " trials, " << parts
              << " parts of 5.00 taken, each once" << std::endl;
}

// A till killed with a voucher on its payment line keeps its hold; the back office
// releases it and another till's receipt pays with the voucher. Started again, the
// killed till finds its hold gone: the voucher's payment is dropped before anything is
// stored, the cashier is told why, and the rest is asked: the voucher pays once.
TEST_F(VoucherTills, ARecoveredReceiptPaysWithAVoucherOnlyWhileItsHoldStands)
{
    const int n = 4;
    const QString coupon = Coupon(n);
    const QString folder = Folder(QStringLiteral("stopped"));
    {
        TillProcess stopped(databasePath(), folder);
        ASSERT_TRUE(stopped.started);
        ASSERT_TRUE(stopped.Run(QStringLiteral("CODE ") + coupon));
        const std::optional<TillAnswer> paying = stopped.Run(QStringLiteral("KEYS 1003[ENTER][SUBTOTAL]5,00[PAYMENT5]"));
        ASSERT_TRUE(paying);
        ASSERT_EQ(paying->state, S::Payment) << paying->boxes.toStdString();
        stopped.Kill();
    }
    WaitForOtherConnectionsToGo();
    ASSERT_EQ(VoucherState(CouponId(n)), QStringLiteral("3 ") + Station()) << "the stopped till still holds it";

    // The back office's release, as the voucher window stores it: the status and the hold together.
    Exec(QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = 0 WHERE GVB_ID = :ID"),
         {{QStringLiteral("ID"), CouponId(n)}});
    Exec(QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"),
         {{QStringLiteral("NAME"), TRetailGiftVouchers::HoldName(CouponId(n))}});
    {
        TillProcess other(databasePath(), Folder(QStringLiteral("other")));
        ASSERT_TRUE(other.started);
        ASSERT_TRUE(other.Run(QStringLiteral("CODE ") + coupon));
        const std::optional<TillAnswer> stored = other.Run(QStringLiteral("KEYS 1003[ENTER][SUBTOTAL]5,00[PAYMENT5]5,00[CASH]"));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->state, S::Change) << stored->boxes.toStdString();
    }
    ASSERT_EQ(PaymentsBy(coupon), 1);

    struct RestoreFolder
    {
        const QString previous = ProgramFolder();
        ~RestoreFolder() { SetProgramFolder(previous); }
    } restore;
    SetProgramFolder(folder);
    boxes.clear();
    Till again(folder);
    ASSERT_TRUE(again.Activate());
    EXPECT_EQ(again.Engine().State(), S::Payment) << BoxTexts(boxes).toStdString();
    EXPECT_TRUE(BoxTexts(boxes).contains(QStringLiteral("Το κουπόνι %1 δεν είναι πια δεσμευμένο για αυτή την απόδειξη")
                                             .arg(coupon)))
        << BoxTexts(boxes).toStdString();
    EXPECT_TRUE(again.Engine().Receipt.HeldVouchers().isEmpty());
    EXPECT_EQ(again.Engine().Receipt.Header().Paid, 0.0) << "the rest is the whole total";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1) << "nothing stored before the cashier";
    again.Run(QStringLiteral("10,00[CASH]"));
    EXPECT_EQ(again.Engine().State(), S::Change) << BoxTexts(boxes).toStdString();
    EXPECT_EQ(PaymentsBy(coupon), 1) << "the voucher paid once";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 2);
    EXPECT_EQ(VoucherState(CouponId(n)), QStringLiteral("1"));
    EXPECT_EQ(HoldRows(), 0);
}

// A till running with a voucher on its open receipt guards its hold: the back office
// finds it guarded (its release is refused), another till is refused the voucher, and
// the receipt is stored with it once. A till killed with its hold leaves it unguarded;
// started again on its journal, it guards it again before the back office's save.
TEST_F(VoucherTills, ARunningTillsHoldIsGuardedAndARestartedTillGuardsItAgain)
{
    const QString paying = QStringLiteral("KEYS 1003[ENTER][SUBTOTAL]5,00[PAYMENT5]");
    {
        TillProcess till(databasePath(), Folder(QStringLiteral("running")));
        ASSERT_TRUE(till.started);
        ASSERT_TRUE(till.Run(QStringLiteral("CODE ") + Coupon(40)));
        const std::optional<TillAnswer> held = till.Run(paying);
        ASSERT_TRUE(held);
        ASSERT_EQ(held->state, S::Payment) << held->boxes.toStdString();
        EXPECT_TRUE(TRetailGiftVouchers::Guarded(DataMod->IBase, CouponId(40))) << "the back office may not release it";
        {
            TillProcess other(databasePath(), Folder(QStringLiteral("other")));
            ASSERT_TRUE(other.started);
            ASSERT_TRUE(other.Run(QStringLiteral("CODE ") + Coupon(40)));
            const std::optional<TillAnswer> refused = other.Run(paying);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->state, S::Subtotal) << refused->boxes.toStdString();
        }
        const std::optional<TillAnswer> stored = till.Run(QStringLiteral("KEYS 5,00[CASH]"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->state, S::Change) << stored->boxes.toStdString();
        EXPECT_EQ(PaymentsBy(Coupon(40)), 1);
        EXPECT_FALSE(TRetailGiftVouchers::Guarded(DataMod->IBase, CouponId(40)));
    }

    const QString folder = Folder(QStringLiteral("killed"));
    {
        // Its device numbers on from 500: the first till's receipt holds the number 1.
        QDir().mkpath(folder);
        QFile device(folder + QStringLiteral("/device.txt"));
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        device.write("0 500");
    }
    {
        TillProcess till(databasePath(), folder);
        ASSERT_TRUE(till.started);
        ASSERT_TRUE(till.Run(QStringLiteral("CODE ") + Coupon(42)));
        const std::optional<TillAnswer> held = till.Run(paying);
        ASSERT_TRUE(held);
        ASSERT_EQ(held->state, S::Payment) << held->boxes.toStdString();
        till.Kill();
    }
    WaitForOtherConnectionsToGo();
    EXPECT_FALSE(TRetailGiftVouchers::Guarded(DataMod->IBase, CouponId(42))) << "a stopped till guards nothing";
    {
        TillProcess again(databasePath(), folder);
        ASSERT_TRUE(again.started);
        EXPECT_TRUE(TRetailGiftVouchers::Guarded(DataMod->IBase, CouponId(42))) << "started again, it guards its hold";
        EXPECT_EQ(VoucherState(CouponId(42)), QStringLiteral("3 ") + Station());
        const std::optional<TillAnswer> stored = again.Run(QStringLiteral("KEYS 5,00[CASH]"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->state, S::Change) << stored->boxes.toStdString();
    }
    EXPECT_EQ(PaymentsBy(Coupon(42)), 1);
    EXPECT_EQ(VoucherState(CouponId(42)), QStringLiteral("1"));
}

// ---- A till killed on the way ------------------------------------------------

class VoucherTillKills : public VoucherTills, public ::testing::WithParamInterface<VoucherRoad>
{
protected:
    static QStringList Script(const QString &coupon, const VoucherRoad &c)
    {
        return {QStringLiteral("CODE ") + coupon, QStringLiteral("KEYS 1003[ENTER][SUBTOTAL]5,00[PAYMENT5]"),
                QStringLiteral("KEYS ") + QString::fromUtf8(c.end)};
    }

    // The device of a run's folder, its receipts numbered from n hundred: a device's
    // number the series holds already is refused.
    static void StartDevice(const QString &folder, int n)
    {
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/device.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0 " + QByteArray::number(n * 100));
    }

    // The till of folder started again on what the kill left: as recovered, the
    // coupon is used when a stored receipt paid with it, held when the open receipt
    // holds it, free otherwise; the receipt then ended its way, the coupon is used
    // exactly when the stored receipt paid with it.
    void RestartAndCheck(const QString &folder, int n, long step, const VoucherRoad &c)
    {
        const QString coupon = Coupon(n);
        struct RestoreFolder
        {
            const QString previous = ProgramFolder();
            ~RestoreFolder() { SetProgramFolder(previous); }
        } restore;
        SetProgramFolder(folder);
        {
            Till till(folder);
            ASSERT_TRUE(till.Activate());
            const int stored = PaymentsBy(coupon);
            const RetailState state = till.Engine().State();
            const bool open = state == S::Sales || state == S::Subtotal || state == S::Payment;
            const bool holds = open && till.Engine().Receipt.HeldVouchers().contains(CouponId(n));
            EXPECT_LE(stored, 1) << "killed at step " << step;
            EXPECT_FALSE(stored && holds) << "killed at step " << step;
            EXPECT_EQ(VoucherState(CouponId(n)), stored ? QStringLiteral("1")
                                                 : holds ? QStringLiteral("3 ") + Station()
                                                         : Free(n))
                << "killed at step " << step << ", recovered in state " << int(state) << ": "
                << BoxTexts(boxes).toStdString();
            if (open) {
                const double rest = till.Engine().Receipt.Header().Total - till.Engine().Receipt.Header().Paid;
                till.Run(c.stored && QByteArray(c.end).contains("CASH")
                             ? QString::number(rest, 'f', 2).replace(u'.', u',') + QStringLiteral("[CASH]")
                             : QString::fromUtf8(c.end));
            }
            const int storedAfter = PaymentsBy(coupon);
            EXPECT_EQ(storedAfter, stored + (holds && c.stored ? 1 : 0))
                << "killed at step " << step << ", recovered in state " << int(state) << ": "
                << BoxTexts(boxes).toStdString();
            EXPECT_EQ(VoucherState(CouponId(n)), storedAfter == 1 ? QStringLiteral("1") : Free(n))
                << "killed at step " << step << ", ended in state " << int(till.Engine().State());
            EXPECT_EQ(HoldRows(), 0) << "killed at step " << step;
        }
    }
};

TEST_P(VoucherTillKills, AKillAtEachStepLeavesTheVoucherAsWhatHoldsSays)
{
    const VoucherRoad &c = GetParam();
    Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :MODE WHERE PTR_ID = 1"),
         {{QStringLiteral("MODE"), c.mode}});
    int n = 1;
    long first = 0;
    long last = 0;
    {
        // The whole road once, its steps counted.
        StartDevice(Folder(QStringLiteral("count")), n);
        TillProcess till(databasePath(), Folder(QStringLiteral("count")));
        ASSERT_TRUE(till.started);
        const std::optional<TillAnswer> answer = till.RunAll(Script(Coupon(n), c));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->state, c.stored ? S::Change : S::Free) << answer->boxes.toStdString();
        EXPECT_EQ(VoucherState(CouponId(n)), c.stored ? QStringLiteral("1") : Free(n));
        first = answer->firstCheck;
        last = answer->steps;
        ASSERT_GT(first, 0);
    }
    // HESTOVA_VOUCHER_STEP=<n>: only the kill at step n, to look at one.
    const long only = qEnvironmentVariableIntValue("HESTOVA_VOUCHER_STEP");
    for (long step = first; step <= last; ++step) {
        ++n;
        if (only > 0 && step != only)
            continue;
        boxes.clear();
        const QString folder = Folder(QStringLiteral("kill%1").arg(step));
        StartDevice(folder, n);
        {
            TillProcess till(databasePath(), folder, step);
            ASSERT_TRUE(till.started) << "step " << step;
            EXPECT_FALSE(till.RunAll(Script(Coupon(n), c))) << "not killed at step " << step;
            EXPECT_TRUE(till.Killed());
        }
        WaitForOtherConnectionsToGo();
        RestartAndCheck(folder, n, step, c);
    }
    std::cout << "[ figures ] " << c.name << ": " << last - first + 1 << " kill points, "
              << Value(QStringLiteral("SELECT COUNT(*) FROM PAYMENT WHERE PK_ID = 44")).toInt()
              << " receipts stored with their voucher, " << Count(QStringLiteral("RECEIPT")) << " receipts" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Roads, VoucherTillKills, ::testing::ValuesIn(VoucherRoads),
    [](const ::testing::TestParamInfo<VoucherRoad> &info) { return std::string(info.param.name); });

} // namespace
