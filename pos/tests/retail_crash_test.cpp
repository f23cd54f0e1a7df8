// The till killed at any moment of a receipt on a fiscal device: a child process
// runs the engine over a simulated device and a receipt store whose states live
// in files (they outlive the till, as a device and a database do) and is killed
// by SIGKILL at a moment drawn from a fixed seed; the next child starts the till
// again, lets it recover, and the cashier goes on. Afterwards every receipt must
// have ended exactly once on the device and in the store, with the same lines,
// total and payments. At every start the recovered journal must hold at least
// what the device had of the open receipt (the journal is written first, the
// device second), and the amount paid must be that of its payment lines.

#include "fakeretailhost.h"
#include "pos/engine/T_Retail.h"

#include "pos/engine/RetailJournalFile.h"
#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/TRetailRequestLayer.h"
#include "pos/engine/TRetailWindow.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using R = RetailRequest;
using S = RetailState;

constexpr int receiptsPerRun = 5;

// Counts the till's steps and kills the process at the chosen one: a step is
// every request the till sends, or only every time the device or the store acted
// (the moments after which the till may not hear the answer).
struct KillSwitch
{
    long countdown = 0; // 0: never
    bool actsOnly = false;
    void Tick(bool act)
    {
        if ((act || !actsOnly) && countdown > 0 && --countdown == 0)
            ::raise(SIGKILL);
    }
};

KillSwitch killSwitch;

// A receipt as the device printed it or the store keeps it.
struct PrintedReceipt
{
    QString number;
    QStringList lines; // "description x quantity = value"
    double total = -1;
    QList<double> payments;
    QString end; // "closed", "cash" or "voided" on the device

    QString Encode() const
    {
        QStringList pays;
        for (const double p : payments)
            pays << QString::number(p, 'f', 2);
        return QStringList{number, lines.join(u';'), QString::number(total, 'f', 2), pays.join(u';'), end}.join(u'|');
    }
    static PrintedReceipt Decode(const QString &text)
    {
        const QStringList parts = text.split(u'|');
        PrintedReceipt r;
        r.number = parts.value(0);
        r.lines = parts.value(1).split(u';', Qt::SkipEmptyParts);
        r.total = parts.value(2).toDouble();
        for (const QString &p : parts.value(3).split(u';', Qt::SkipEmptyParts))
            r.payments << p.toDouble();
        r.end = parts.value(4);
        return r;
    }
};

// Reads and writes a list of receipts (and one open one) kept in a file; each
// change replaces the file whole, so a kill leaves the last version or the one
// before.
struct ReceiptFile
{
    QString path;
    QList<PrintedReceipt> done;
    std::optional<PrintedReceipt> open;
    int nextNumber = 1;

    void Load()
    {
        done.clear();
        open.reset();
        nextNumber = 1;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &row : rows) {
            if (row.startsWith(QStringLiteral("next ")))
                nextNumber = row.mid(5).toInt();
            else if (row.startsWith(QStringLiteral("open ")))
                open = PrintedReceipt::Decode(row.mid(5));
            else
                done << PrintedReceipt::Decode(row);
        }
    }

    void Save()
    {
        QString text = QStringLiteral("next %1\n").arg(nextNumber);
        for (const PrintedReceipt &r : std::as_const(done))
            text += r.Encode() + u'\n';
        if (open)
            text += QStringLiteral("open ") + open->Encode() + u'\n';
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            ::_exit(4);
        killSwitch.Tick(true); // the device or the store acted; the till may not hear of it
    }
};

// A fiscal device that keeps its open receipt, its printed receipts and its
// numbering in a file: a receipt at a time, lines and payments only while one is
// open, a running number per receipt closed or voided.
class FileFiscalDevice final : public T_PointOfSalesDM
{
public:
    explicit FileFiscalDevice(const QString &path)
    {
        m_state.path = path;
        m_state.Load();
        VatRates = {0.0, 24.0};
        Departments.resize(2);
        Departments[1].VatIndex = 1;
    }

    bool ReadReceiptNumbers() override
    {
        NextReceiptNo = QString::number(m_state.open ? m_state.open->number.toInt() : m_state.nextNumber);
        ReceiptOpen = m_state.open ? 1 : 0;
        return true;
    }
    bool OpenReceipt(const QString &, const QString &, const QString &) override
    {
        if (m_state.open)
            return false;
        m_state.open = PrintedReceipt{QString::number(m_state.nextNumber), {}, -1, {}, {}};
        m_state.Save();
        return true;
    }
    bool SendLine(FiscalLineKind, const TFiscCmdRec &line) override
    {
        if (!m_state.open)
            return false;
        m_state.open->lines << LineText(line.Description, line.Quantity, line.Value);
        m_state.Save();
        return true;
    }
    bool PrintTotal(const QString &, double total) override
    {
        if (!m_state.open)
            return false;
        m_state.open->total = total;
        m_state.Save();
        return true;
    }
    bool Payment(const QString &, qint32, qint32, const QString &, const QString &, bool, double amount) override
    {
        if (!m_state.open)
            return false;
        m_state.open->payments << amount;
        m_state.Save();
        return true;
    }
    bool EndReceipt() override { return End(QStringLiteral("closed")); }
    bool CloseReceiptCash() override { return End(QStringLiteral("cash")); }
    bool CancelReceipt() override { return End(QStringLiteral("voided")); }

    static QString LineText(const QString &description, double quantity, double value)
    {
        return QStringLiteral("%1 x %2 = %3").arg(description).arg(quantity).arg(value, 0, 'f', 2);
    }

private:
    bool End(const QString &how)
    {
        if (!m_state.open)
            return false;
        m_state.open->end = how;
        m_state.done << *m_state.open;
        m_state.open.reset();
        ++m_state.nextNumber;
        m_state.Save();
        return true;
    }

    ReceiptFile m_state;
};

// The receipt store of the database window: request 57 opens a row, request 58
// stores the receipt with its lines and payments in one step, request 30 finds a
// recovered receipt that was stored already. Every request is a moment the till
// may be killed at.
class StoreLayer final : public TRetailRequestLayer
{
public:
    StoreLayer(T_Retail &engine, const QString &path, bool numbers)
        : m_engine(engine)
        , m_numbers(numbers)
    {
        m_store.path = path;
        m_store.Load();
    }

    // The device's open receipt when the till started; checked against the
    // journal once it is read back.
    std::optional<PrintedReceipt> deviceAtStart;
    // Where the breaches of the journal's promises are written, one a line.
    QString breachPath;
    // The journal's receipt was read back.
    bool journalRead = false;

    void Breach(const QString &text) const
    {
        QFile file(breachPath);
        if (file.open(QIODevice::Append))
            file.write(text.toUtf8() + '\n');
    }

    // What the device printed of the open receipt is in the journal, in order,
    // and the amount paid is that of the journal's payment lines.
    void CheckRecovered()
    {
        journalRead = true;
        QStringList lines;
        for (const auto &line : m_engine.Receipt.SaleLines) {
            if (line->rec.Committed)
                lines << FileFiscalDevice::LineText(line->rec.Description.text(), line->rec.Quantity, line->rec.Value);
        }
        QStringList payments;
        double paid = 0;
        for (const TPayLineRec &p : m_engine.Receipt.PaymentLines) {
            if (p.Committed) {
                payments << QString::number(p.Amount, 'f', 2);
                paid += p.Amount;
            }
        }
        if (std::fabs(paid - m_engine.Receipt.Status.Receipt.Paid) > 0.005)
            Breach(QStringLiteral("paid %1 with payment lines of %2").arg(m_engine.Receipt.Status.Receipt.Paid).arg(paid));
        if (!deviceAtStart)
            return;
        if (lines.mid(0, deviceAtStart->lines.size()) != deviceAtStart->lines)
            Breach(QStringLiteral("device lines [%1], journal lines [%2]")
                       .arg(deviceAtStart->lines.join(u';'), lines.join(u';')));
        QStringList printed;
        for (const double p : std::as_const(deviceAtStart->payments))
            printed << QString::number(p, 'f', 2);
        if (payments.mid(0, printed.size()) != printed)
            Breach(QStringLiteral("device payments [%1], journal payments [%2]")
                       .arg(printed.join(u';'), payments.join(u';')));
    }

protected:
    qint32 HandleRequest(const QString &, RetailRequest code, const TRetailRequestLine *) override
    {
        killSwitch.Tick(false);
        switch (code) {
        case R::MayCommitLine:
        case R::MayCommitPayment:
        case R::StoreReceipt:
            return 1;
        case R::SaveReceipt:
            if (m_engine.Receipt.Status.EndKind != ReceiptEndKind::Voided) {
                m_store.done << Stored();
                m_store.Save();
            }
            return 1;
        case R::RecoveryKept:
            CheckRecovered();
            return 0;
        case R::NextReceiptNo:
            if (!m_numbers)
                return 0;
            // A document without the device: the station numbers its receipts.
            if (m_engine.Receipt.Status.Receipt.ReceiptNo.length == 0)
                m_engine.Receipt.Status.Receipt.ReceiptNo.setText(QString::number(m_store.done.size() + 1));
            return 1;
        case R::RecoveredReceiptStored:
            for (const PrintedReceipt &r : std::as_const(m_store.done)) {
                if (r.number.toInt() == m_engine.Receipt.Status.Receipt.ReceiptNo.text().toInt())
                    return 1;
            }
            return 0;
        default:
            return 0;
        }
    }

private:
    PrintedReceipt Stored() const
    {
        PrintedReceipt r;
        r.number = m_engine.Receipt.Status.Receipt.ReceiptNo.text();
        for (const auto &line : m_engine.Receipt.SaleLines) {
            if (line->rec.Committed)
                r.lines << FileFiscalDevice::LineText(line->rec.Description.text(), line->rec.Quantity, line->rec.Value);
        }
        r.total = m_engine.Receipt.Status.Receipt.Total;
        for (const TPayLineRec &p : m_engine.Receipt.PaymentLines) {
            if (p.Committed)
                r.payments << p.Amount;
        }
        return r;
    }

    T_Retail &m_engine;
    const bool m_numbers;
    ReceiptFile m_store;
};

class QuietWindow final : public TRetailWindow
{
};

// The items on sale and the lines of the k-th receipt of a run.
const double prices[] = {1.10, 2.20, 3.35, 4.40, 5.55};

QString ItemCode(int i)
{
    return QString::number(1001 + i);
}

QStringList ScriptLines(int k)
{
    QStringList lines;
    for (int i = 0; i < 2 + k % 3; ++i)
        lines << FileFiscalDevice::LineText(QStringLiteral("ΕΙΔΟΣ ") + ItemCode(i), 1, prices[i]);
    return lines;
}

QString CashAmount(double value)
{
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

int StoredCount(const QString &path)
{
    ReceiptFile store{path};
    store.Load();
    return int(store.done.size());
}

// One life of the till: start, recover, and sell the run's receipts until all
// are stored or the kill switch fires. Runs in the child process.
// With wholeAtOnce, every second receipt is paid in one payment, which ends its subtotal.
[[noreturn]] void RunTill(const QString &dir, ReceiptFiscalMode mode, int receipts = receiptsPerRun, bool wholeAtOnce = false)
{
    const QString storePath = dir + QStringLiteral("/store.txt");
    T_Retail engine;
    FakeRetailHost host{engine};
    engine.VatTable[1] = {QChar(u'Α'), 24.0};
    engine.Journal.Path = dir + QStringLiteral("/tmprec.dat");
    TRetailTransType retail;
    retail.Id = 1;
    retail.Name = QStringLiteral("ΛΙΑΝΙΚΗ");
    retail.FiscalMode = mode;
    engine.Session.TransTypes = {retail};
    TPayModeRec cash;
    cash.Id = 11;
    cash.Code = 1;
    cash.Name = QStringLiteral("ΜΕΤΡΗΤΑ");
    cash.PayKind = 41;
    cash.Flag = 1;
    TPayModeRec card = cash;
    card.Id = 12;
    card.Code = 2;
    card.Name = QStringLiteral("ΚΑΡΤΑ");
    card.PayKind = 42;
    card.Flag = 0;
    engine.Payments.PayModes = {cash, card};
    host.OnSendKeys = [](const QString &) { return true; };
    host.OnFindItem = [](const QString &code, qint32, TItemRec &item) {
        const int i = code.toInt() - 1001;
        if (i < 0 || i >= int(std::size(prices)))
            return -1;
        item.PriceId = i + 1;
        item.ItemId = i + 1;
        item.Barcode = code;
        item.Description = QStringLiteral("ΕΙΔΟΣ ") + code;
        item.Price = prices[i];
        item.VatCode = QChar(u'Α');
        item.VatRate = 24.0;
        item.Department = 1;
        return 1;
    };
    FileFiscalDevice device(dir + QStringLiteral("/device.txt"));
    QuietWindow window;
    TRetailBaseRequests base{engine, &device, window};
    StoreLayer top(engine, storePath, mode == ReceiptFiscalMode::NoDevice);
    top.SetLowerLayer(&base);
    host.layer = &top;
    {
        ReceiptFile onDevice{dir + QStringLiteral("/device.txt")};
        onDevice.Load();
        top.deviceAtStart = onDevice.open;
        top.breachPath = dir + QStringLiteral("/breaches.txt");
    }

    if (!engine.Start())
        ::_exit(5);
    if (!top.journalRead && top.deviceAtStart
        && (!top.deviceAtStart->lines.isEmpty() || !top.deviceAtStart->payments.isEmpty()))
        top.Breach(QStringLiteral("the device had lines [%1] and no journal kept them")
                       .arg(top.deviceAtStart->lines.join(u';')));
    if (engine.State() == S::Closed) {
        engine.Receipt.Status.UserId = 7;
        engine.Receipt.Status.ClerkCode.setText(QStringLiteral("0007"));
        engine.Receipt.Status.ClerkName.setText(QStringLiteral("ΜΑΡΙΑ"));
        engine.Receipt.Status.UserLevel = 1;
        engine.Receipt.Status.ClerkNo = 3;
        engine.SetState(S::Free);
    }
    for (int guard = 0; guard < 50; ++guard) {
        const int k = StoredCount(storePath);
        if (k >= receipts)
            ::_exit(0);
        S state = engine.State();
        if (state == S::Free || state == S::Change || state == S::Sales) {
            int committed = 0;
            for (const auto &line : engine.Receipt.SaleLines)
                committed += line->rec.Committed ? 1 : 0;
            if (state != S::Sales)
                committed = 0;
            for (int i = committed; i < ScriptLines(k).size(); ++i)
                engine.PlayMacro(ItemCode(i) + QStringLiteral("[ENTER]"));
            engine.PlayMacro(QStringLiteral("[SUBTOTAL]"));
            state = engine.State();
        }
        if (state == S::Subtotal || state == S::Payment) {
            const TReceiptRec &receipt = engine.Receipt.Status.Receipt;
            if (receipt.Paid < 0.005 && !(wholeAtOnce && k % 2 == 1))
                engine.PlayMacro(CashAmount(1.0) + QStringLiteral("[CARD]"));
            engine.PlayMacro(CashAmount(receipt.Total - receipt.Paid) + QStringLiteral("[CASH]"));
        }
    }
    ::_exit(6);
}

struct CrashCase
{
    const char *name;
    ReceiptFiscalMode mode;
    unsigned seed;
};

class RetailCrash : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(RetailCrash, EveryReceiptEndsOnceOnTheDeviceAndInTheStoreAfterKills)
{
    const CrashCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<long> anyStep(1, 120);
    std::uniform_int_distribution<long> anyAct(1, 12);
    constexpr int kills = 10;
    int killed = 0;
    bool finished = false;
    for (int life = 0; life < kills + 3 && !finished; ++life) {
        killSwitch.actsOnly = life % 3 != 2;
        killSwitch.countdown = life >= kills ? 0 : killSwitch.actsOnly ? anyAct(random) : anyStep(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            RunTill(dir.path(), c.mode);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
            ++killed;
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the till stopped on its own in life " << life;
            finished = true;
        }
    }
    ASSERT_TRUE(finished);
    EXPECT_GE(killed, 5) << "the seed must kill the till a few times";
    QFile breaches(dir.filePath(QStringLiteral("breaches.txt")));
    if (breaches.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "after a kill:\n" << breaches.readAll().toStdString();

    ReceiptFile device{dir.filePath(QStringLiteral("device.txt"))};
    device.Load();
    ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
    store.Load();
    EXPECT_FALSE(device.open) << "no receipt is left open on the device";
    ASSERT_EQ(store.done.size(), receiptsPerRun);
    QList<PrintedReceipt> printed;
    for (const PrintedReceipt &r : std::as_const(device.done)) {
        if (r.end != u"voided")
            printed << r;
    }
    ASSERT_EQ(printed.size(), receiptsPerRun) << "each receipt printed once";
    const auto sum = [](const auto &values) {
        double s = 0;
        for (const double v : values)
            s += v;
        return std::round(s * 100) / 100;
    };
    for (int k = 0; k < receiptsPerRun; ++k) {
        const PrintedReceipt &kept = store.done[k];
        const PrintedReceipt &paper = printed[k];
        SCOPED_TRACE(QStringLiteral("receipt %1: stored %2, printed %3").arg(k).arg(kept.Encode(), paper.Encode()).toStdString());
        EXPECT_EQ(kept.number.toInt(), paper.number.toInt());
        EXPECT_EQ(kept.lines.join(u';').toStdString(), ScriptLines(k).join(u';').toStdString())
            << "every line once, in order";
        EXPECT_EQ(paper.lines.join(u';').toStdString(), kept.lines.join(u';').toStdString());
        double due = 0;
        for (int i = 0; i < ScriptLines(k).size(); ++i)
            due += prices[i];
        EXPECT_NEAR(kept.total, due, 0.005);
        EXPECT_NEAR(paper.total, due, 0.005);
        EXPECT_NEAR(sum(kept.payments), due, 0.005);
        EXPECT_EQ(paper.payments, kept.payments);
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, RetailCrash,
    ::testing::Values(CrashCase{"LineByLine1", ReceiptFiscalMode::Immediate, 11},
                      CrashCase{"LineByLine2", ReceiptFiscalMode::Immediate, 23},
                      CrashCase{"AtClosing", ReceiptFiscalMode::AtClosing, 37},
                      CrashCase{"PaymentsAtClosing", ReceiptFiscalMode::PaymentsAtClosing, 41}),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.name); });

// The till stopped at each step that changes the journal on disk (opening,
// writing, flushing, renaming, cutting), one run per step, of two receipts of two
// and three lines, the first paid by card and in cash, the second in one cash
// payment: the first life stops at the
// chosen step, the second recovers and goes on. The recovered receipt must never
// ask for money the journal already holds, and every receipt must end once, with
// its lines and payments, whatever step the stop came at.
struct StopCase
{
    const char *name;
    ReceiptFiscalMode mode;
};

class RetailJournalStops : public ::testing::TestWithParam<StopCase>
{
};

constexpr int receiptsPerStopRun = 2;

// Runs one life of the till in a child process that stops at the journal's
// step-th step (0: never); answers how the child ended.
int RunLife(const QString &dir, ReceiptFiscalMode mode, long step)
{
    const pid_t child = ::fork();
    if (child == 0) {
        long countdown = step;
        RetailJournalFile::StepHook() = [countdown]() mutable {
            if (countdown > 0 && --countdown == 0)
                ::raise(SIGKILL);
        };
        RunTill(dir, mode, receiptsPerStopRun, true);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_P(RetailJournalStops, EveryStepOfEveryCommitRecoversWithoutAskingForMoneyAgain)
{
    const StopCase c = GetParam();
    const bool device = c.mode != ReceiptFiscalMode::NoDevice;
    int stops = 0;
    QStringList failures;
    for (long step = 1;; ++step) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const int first = RunLife(dir.path(), c.mode, step);
        if (WIFEXITED(first)) {
            ASSERT_EQ(WEXITSTATUS(first), 0) << "the till stopped on its own, step " << step;
            break; // the run has fewer steps: every one was tried
        }
        ASSERT_TRUE(WIFSIGNALED(first) && WTERMSIG(first) == SIGKILL);
        ++stops;
        const int second = RunLife(dir.path(), c.mode, 0);
        QString failure;
        if (!WIFEXITED(second) || WEXITSTATUS(second) != 0)
            failure = QStringLiteral("the till could not finish (exit %1)").arg(WEXITSTATUS(second));
        QFile breaches(dir.filePath(QStringLiteral("breaches.txt")));
        if (failure.isEmpty() && breaches.open(QIODevice::ReadOnly))
            failure = QString::fromUtf8(breaches.readAll()).trimmed();
        ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
        store.Load();
        ReceiptFile printer{dir.filePath(QStringLiteral("device.txt"))};
        printer.Load();
        for (int k = 0; failure.isEmpty() && k < store.done.size(); ++k) {
            const PrintedReceipt &kept = store.done[k];
            double due = 0;
            for (int i = 0; i < ScriptLines(k).size(); ++i)
                due += prices[i];
            double paid = 0;
            for (const double p : std::as_const(kept.payments))
                paid += p;
            if (kept.lines != ScriptLines(k) || std::fabs(kept.total - due) > 0.005 || std::fabs(paid - due) > 0.005)
                failure = QStringLiteral("stored %1").arg(kept.Encode());
        }
        if (failure.isEmpty() && store.done.size() != receiptsPerStopRun)
            failure = QStringLiteral("%1 receipts stored").arg(store.done.size());
        if (failure.isEmpty() && device) {
            QList<PrintedReceipt> printed;
            for (const PrintedReceipt &r : std::as_const(printer.done)) {
                if (r.end != u"voided")
                    printed << r;
            }
            if (printer.open || printed.size() != receiptsPerStopRun)
                failure = QStringLiteral("%1 receipts printed").arg(printed.size());
            for (int k = 0; failure.isEmpty() && k < printed.size(); ++k) {
                if (printed[k].lines != store.done[k].lines || printed[k].payments != store.done[k].payments)
                    failure = QStringLiteral("printed %1, stored %2").arg(printed[k].Encode(), store.done[k].Encode());
            }
        }
        if (!failure.isEmpty())
            failures << QStringLiteral("stop at step %1: %2").arg(step).arg(failure);
    }
    std::printf("[ %s ] %d stops, %lld failed\n", c.name, stops, qlonglong(failures.size()));
    EXPECT_GE(stops, 20) << "every receipt commits through the journal";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailJournalStops,
    ::testing::Values(StopCase{"LineByLine", ReceiptFiscalMode::Immediate},
        StopCase{"AtClosing", ReceiptFiscalMode::AtClosing}, StopCase{"NoDevice", ReceiptFiscalMode::NoDevice}),
    [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

} // namespace
