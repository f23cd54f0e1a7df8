// Damage the journal cannot read, as disks and copies leave it: bytes zeroed
// (a record's kind and size, the middle of its payload, a whole commit), a
// 512-byte block overwritten with other bytes, and the first 4 KiB zeroed. Each
// pattern is laid on every commit of an open receipt's journal (the state alone,
// a new sale line, a line written again, a payment asked, taken, written again),
// for a receipt partly paid and one paid in full but not yet ended, in the three
// device modes, and the restart is held against a model of what must hold:
// - what is recovered was in the receipt (no line or payment from nowhere, no
//   payment under a pay mode it did not have);
// - a receipt that lost anything is neither printed nor stored at the restart,
//   and the box lists what was read and says what was lost: every line and
//   payment missing is named or counted, unless the box says that what came
//   after the damage is not known;
// - a receipt whose payments exceed its total after the damage does not end
//   before the cashier says so;
// - a receipt that waits for the cashier, the till closed and started again
//   twice before the cashier answers, is told the same and waits the same;
// - a receipt recovered whole that ends on its own ends as it was.

#include "journaldamage.h"
#include "tillharness.h"

#include "pos/engine/RetailJournalFormat.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>

namespace {

using S = RetailState;
using namespace journaldamage;

enum class Receipt {
    PartlyPaid, // three lines (6,65), 1,00 by the card terminal and 2,00 in cash
    PaidInFull, // the same lines, 1,00 by the card terminal and 5,65 in cash; not yet ended
    Ended,      // paid in full and its end journaled; neither stored nor closed on the device yet
};

struct UnreadableCase
{
    const char *name;
    Receipt receipt;
    ReceiptFiscalMode mode;
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.name;
}

enum class Pattern { ZeroedHeader, ZeroedPayload, ZeroedCommit, OverwrittenBlock, ZeroedFirst4K };
const char *const patternNames[] = {"zeroed kind and size", "zeroed payload", "zeroed commit", "overwritten block",
                                    "zeroed first 4 KiB"};

QByteArray Damaged(QByteArray journal, Pattern pattern, const Commit &commit)
{
    const auto zero = [&journal](qint64 from, qint64 to) {
        to = std::min<qint64>(to, journal.size());
        if (from < to)
            std::memset(journal.data() + from, 0, std::size_t(to - from));
    };
    switch (pattern) {
    case Pattern::ZeroedHeader: zero(commit.from, commit.from + 8); break;
    case Pattern::ZeroedPayload: zero(commit.from + 8 + 100, commit.from + 8 + 164); break;
    case Pattern::ZeroedCommit: zero(commit.from, commit.to); break;
    case Pattern::OverwrittenBlock: {
        std::mt19937 random(quint32(commit.from));
        const qint64 block = ((commit.from + commit.to) / 2) & ~qint64(511);
        for (qint64 at = block; at < std::min<qint64>(block + 512, journal.size()); ++at)
            journal[at] = char(random() & 0xFF);
        break;
    }
    case Pattern::ZeroedFirst4K: zero(0, 4096); break;
    }
    return journal;
}

// The receipt as lines ("description = value") and payments ("code amount").
struct Contents
{
    QStringList lines;
    QStringList payments;
    double total = 0;
    double paid = 0;
};

QString LineText(const TSalesRec &line)
{
    return line.Description.text() + QStringLiteral(" = ") + QString::number(line.Value, 'f', 2);
}

QString PaymentText(qint32 code, double amount)
{
    return QString::number(code) + u' ' + QString::number(amount, 'f', 2);
}

Contents FromJournal(const QByteArray &journal)
{
    RetailJournalFormat::ReadBack read = RetailJournalFormat::ReadJournalBytes(journal);
    Contents contents;
    for (const auto &line : read.sales)
        contents.lines << LineText(line->rec);
    for (const TPayLineRec &payment : read.payments)
        contents.payments << PaymentText(payment.PmCode, payment.Amount);
    contents.total = read.status.Receipt.Total;
    contents.paid = read.status.Receipt.Paid;
    return contents;
}

Contents FromEngine(const T_Retail &engine)
{
    Contents contents;
    for (const auto &line : engine.Receipt.Lines()) {
        if (line.rec.Committed)
            contents.lines << LineText(line.rec);
    }
    for (const TPayLineRec &payment : engine.Receipt.Payments()) {
        if (payment.Committed)
            contents.payments << PaymentText(payment.PmCode, payment.Amount);
    }
    contents.total = engine.Receipt.Header().Total;
    contents.paid = engine.Receipt.Header().Paid;
    return contents;
}

// Whether part is found in whole, in order, each of its entries once.
bool InOrder(const QStringList &part, const QStringList &whole)
{
    qsizetype at = 0;
    for (const QString &entry : part) {
        while (at < whole.size() && whole[at] != entry)
            ++at;
        if (at++ >= whole.size())
            return false;
    }
    return true;
}

bool Within(QStringList part, const QStringList &whole)
{
    for (const QString &entry : whole)
        part.removeOne(entry);
    return part.isEmpty();
}

int Printed(const QString &path)
{
    return int(tillsim::PrintedReceipts(path).size());
}

// How many of the box's entries under its heading of losses name a line, or a payment.
void NamedLosses(const QString &box, int &lines, int &payments)
{
    lines = payments = 0;
    bool listing = false;
    for (const QString &row : box.split(QStringLiteral("\r\n"))) {
        if (row == QStringLiteral("Χάθηκαν με τη βλάβη:")) {
            listing = true;
            continue;
        }
        if (!listing)
            continue;
        if (row.startsWith(QStringLiteral("γραμμή")) || row.startsWith(QStringLiteral("μια γραμμή")))
            ++lines;
        else if (row.startsWith(QStringLiteral("πληρωμή")) || row.startsWith(QStringLiteral("μια πληρωμή")))
            ++payments;
        else
            listing = false;
    }
}

// What a box of a damaged journal says was lost, before what it lists as read.
QString LostPart(const QString &box)
{
    return box.left(box.indexOf(QStringLiteral("Στην απόδειξη:")));
}

// The receipt's journal and every file of its till, as the till stood with
// the receipt in state 5: open, or (Ended) at the first request after its end
// reached the journal.
Folder OpenReceipt(const UnreadableCase &c, const QString &dir)
{
    tillsim::TillOnFiles till(dir, c.mode);
    Folder last;
    bool endTaken = false;
    tillsim::OnRequest() = [&](RetailRequest) {
        if (endTaken)
            return;
        const QByteArray journal = Snapshot(dir)[QStringLiteral("tmprec.dat")];
        const RetailJournalFormat::ReadBack read = RetailJournalFormat::ReadJournalBytes(journal);
        const ReceiptEndKind end = c.receipt == Receipt::Ended ? ReceiptEndKind::Finished : ReceiptEndKind::Open;
        if (read.haveStatus && read.status.State == S::Payment && read.status.EndKind == end
            && read.payments.size() == 2) {
            last = Snapshot(dir);
            endTaken = end == ReceiptEndKind::Finished;
        }
    };
    EXPECT_TRUE(till.engine.Start());
    till.LogIn();
    for (int i = 0; i < 3; ++i)
        till.engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
    till.engine.PlayMacro(QStringLiteral("[SUBTOTAL]1,00[PAYMENT3]"));
    till.engine.PlayMacro(c.receipt == Receipt::PartlyPaid ? QStringLiteral("2,00[CASH]") : QStringLiteral("5,65[CASH]"));
    tillsim::OnRequest() = nullptr;
    EXPECT_EQ(till.engine.State(), c.receipt == Receipt::PartlyPaid ? S::Payment : S::Change);
    return c.receipt == Receipt::PartlyPaid ? Snapshot(dir) : last;
}
class RetailUnreadableJournal : public
 ::testing::TestWithParam<UnreadableCase>
{
protected:
    // Restarts the till on the folder with its journal damaged; what failed, one a line.
    static QStringList Restart(const UnreadableCase &c, const Folder &before, const QByteArray &damaged, bool &waited,
                               int &restarts)
    {
        QStringList failures;
        const Contents truth = FromJournal(before.at(QStringLiteral("tmprec.dat")));
        QTemporaryDir dir;
        Folder files = before;
        files[QStringLiteral("tmprec.dat")] = damaged;
        Restore(files, dir.path());
        const QString storePath = dir.filePath(QStringLiteral("store.txt"));
        const QString devicePath = dir.filePath(QStringLiteral("device.txt"));
        const int storedBefore = tillsim::StoredCount(storePath);
        const int printedBefore = Printed(devicePath);

        // The till as it starts on the folder, again each time the cashier closes
        // it before answering.
        std::optional<tillsim::TillOnFiles> till;
        bool endOverpaid = false;
        QStringList overpaidQuestions;
        const auto start = [&] {
            till.reset();
            till.emplace(dir.path(), c.mode);
            // The cashier, asked for the pay mode of a payment put back, reads it from the slips.
            till->host.OnInputText = [&truth](const T_RMessage &message, QString &answer, qint32) {
                const QRegularExpressionMatch amount =
                    QRegularExpression(QStringLiteral("Η πληρωμή ([0-9]+,[0-9]+)")).match(message.Text);
                for (const QString &payment : truth.payments) {
                    if (amount.hasMatch() && payment.section(u' ', 1) == amount.captured(1).replace(u',', u'.'))
                        answer = payment.section(u' ', 0, 0);
                }
                return !answer.isEmpty();
            };
            till->host.OnConfirm = [&](const T_RMessage &question) {
                if (question.Line1 != QStringLiteral("ΠΛΗΡΩΜΕΣ ΠΑΝΩ ΑΠΟ"))
                    return false;
                overpaidQuestions << question.Text;
                return endOverpaid;
            };
            return till->engine.Start();
        };
        if (!start())
            return {QStringLiteral("the till did not start")};
        T_Retail *engine = &till->engine;
        const Contents recovered = FromEngine(*engine);
        const QString box = tillsim::DamageBox(till->host);
        if (!InOrder(recovered.lines, truth.lines))
            failures << QStringLiteral("lines [%1] were not all in the receipt [%2]")
                            .arg(recovered.lines.join(u';'), truth.lines.join(u';'));
        if (!Within(recovered.payments, truth.payments))
            failures << QStringLiteral("payments [%1] were not all in the receipt [%2]")
                            .arg(recovered.payments.join(u';'), truth.payments.join(u';'));
        const bool lost = recovered.lines.size() < truth.lines.size() || recovered.payments.size() < truth.payments.size();
        const bool ended = tillsim::StoredCount(storePath) > storedBefore || Printed(devicePath) > printedBefore;
        waited = !ended;
        if (lost) {
            if (ended)
                failures << QStringLiteral("a receipt that lost [%1] [%2] was printed or stored at the restart")
                                .arg(recovered.lines.join(u';'), recovered.payments.join(u';'));
            if (box.isEmpty()) {
                failures << QStringLiteral("no box says what was lost");
            } else if (engine->State() != S::Closed) {
                for (const auto &line : engine->Receipt.Lines()) {
                    if (line.rec.Committed && !box.contains(line.rec.Description.text()))
                        failures << QStringLiteral("the box does not list %1, which was read").arg(line.rec.Description.text());
                }
                int namedLines = 0;
                int namedPayments = 0;
                NamedLosses(box, namedLines, namedPayments);
                const QRegularExpressionMatch unread =
                    QRegularExpression(QStringLiteral("Δεν διαβάζονται ακόμη γραμμές: (\\d+), πληρωμές: (\\d+)")).match(box);
                const int unreadLines = unread.hasMatch() ? unread.captured(1).toInt() : 0;
                const int unreadPayments = unread.hasMatch() ? unread.captured(2).toInt() : 0;
                const bool afterUnknown = box.contains(QStringLiteral("δεν είναι γνωστό"));
                const int missingLines = int(truth.lines.size() - recovered.lines.size());
                const int missingPayments = int(truth.payments.size() - recovered.payments.size());
                const auto told = [afterUnknown](int said, int missing) {
                    return afterUnknown ? said <= missing : said == missing;
                };
                if (!told(namedLines + unreadLines, missingLines) || !told(namedPayments + unreadPayments, missingPayments)
                    || (!afterUnknown && missingLines + missingPayments > 0 && namedLines + unreadLines + namedPayments + unreadPayments == 0))
                    failures << QStringLiteral("%1 lines and %2 payments are missing; the box says: %3")
                                    .arg(missingLines)
                                    .arg(missingPayments)
                                    .arg(box);
            }
        } else if (ended) {
            tillsim::ReceiptFile store{storePath};
            store.Load();
            QStringList stored;
            for (const QString &line : std::as_const(store.done.last().lines))
                stored << line;
            if (stored.size() != truth.lines.size())
                failures << QStringLiteral("ended with lines [%1]").arg(stored.join(u';'));
        }
        // Closed and started again before the cashier answers, twice: each start
        // reads what the last one wrote, says again what the first could not read,
        // and the receipt waits as it did, ending on its own no more than then.
        if (lost && !ended && engine->State() != S::Closed) {
            const QString said = LostPart(box);
            const S waiting = engine->State();
            for (int n = 2; n <= 3; ++n) {
                if (!start()) {
                    failures << QStringLiteral("the till did not start the %1th time").arg(n);
                    break;
                }
                engine = &till->engine;
                ++restarts;
                const QString again = tillsim::DamageBox(till->host);
                if (LostPart(again) != said)
                    failures << QStringLiteral("start %1 said [%2]; the first [%3]").arg(n).arg(LostPart(again), said);
                const Contents now = FromEngine(*engine);
                if (now.lines != recovered.lines || now.payments != recovered.payments || engine->State() != waiting)
                    failures << QStringLiteral("start %1 holds [%2] [%3] in state %4; the first [%5] [%6] in state %7")
                                    .arg(n)
                                    .arg(now.lines.join(u';'), now.payments.join(u';'))
                                    .arg(int(engine->State()))
                                    .arg(recovered.lines.join(u';'), recovered.payments.join(u';'))
                                    .arg(int(waiting));
                if (tillsim::StoredCount(storePath) > storedBefore || Printed(devicePath) > printedBefore)
                    failures << QStringLiteral("the receipt that lost [%1] [%2] ended at start %3")
                                    .arg(recovered.lines.join(u';'), recovered.payments.join(u';'))
                                    .arg(n);
                if (engine->Journal.ProvenWhole())
                    failures << QStringLiteral("start %1 took the receipt for whole").arg(n);
            }
        }
        // Paid beyond the total: the receipt ends only when the cashier says so.
        const S state = engine->State();
        if ((state == S::Payment || state == S::Subtotal) && recovered.paid > recovered.total + 0.001) {
            engine->PlayMacro(QStringLiteral("[CASH]"));
            if (overpaidQuestions.isEmpty())
                failures << QStringLiteral("paid %1 of %2 and not asked").arg(recovered.paid).arg(recovered.total);
            if (engine->State() == S::Change || tillsim::StoredCount(storePath) > storedBefore)
                failures << QStringLiteral("paid %1 of %2 and ended though the cashier said no").arg(recovered.paid).arg(recovered.total);
            endOverpaid = true;
            engine->PlayMacro(QStringLiteral("[CASH]"));
            if (engine->State() != S::Change)
                failures << QStringLiteral("paid %1 of %2 and not ended when the cashier said yes").arg(recovered.paid).arg(recovered.total);
        }
        // A receipt whose end was journaled and that waits ends at the cashier's
        // payment key as it stood, closed on the device and stored once, taking
        // no more money.
        if (c.receipt == Receipt::Ended) {
            endOverpaid = true;
            if (engine->State() == S::Payment || engine->State() == S::Subtotal)
                engine->PlayMacro(QStringLiteral("[CASH]"));
            const QList<tillsim::PrintedReceipt> printed = tillsim::PrintedReceipts(devicePath);
            if (engine->State() != S::Change && engine->State() != S::Closed)
                failures << QStringLiteral("an ended receipt did not end at the cashier's key (state %1)").arg(int(engine->State()));
            if (tillsim::StoredCount(storePath) != storedBefore + 1)
                failures << QStringLiteral("an ended receipt stored %1 times").arg(tillsim::StoredCount(storePath) - storedBefore);
            if (printed.size() != 1 || printed[0].payments != QList<double>{1.00, 5.65})
                failures << QStringLiteral("an ended receipt printed %1 times").arg(printed.size());
        }
        return failures;
    }
};

TEST_P(RetailUnreadableJournal, NothingLostIsPassedOverAndNothingEndsOnItsOwnUnlessWhole)
{
    const UnreadableCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Folder before = OpenReceipt(c, dir.path());
    ASSERT_TRUE(before.count(QStringLiteral("tmprec.dat")));
    const QByteArray journal = before.at(QStringLiteral("tmprec.dat"));
    const std::vector<Commit> commits = Commits(journal);
    ASSERT_GE(commits.size(), 10u);

    std::map<QString, int> byKind;
    int cases = 0;
    int waited = 0;
    int restarts = 0;
    QStringList failures;
    const auto run = [&](Pattern pattern, const Commit &commit, const QString &where) {
        const QByteArray damaged = Damaged(journal, pattern, commit);
        if (damaged == journal)
            return;
        bool wait = false;
        for (const QString &failure : Restart(c, before, damaged, wait, restarts))
            failures << QStringLiteral("%1 in %2: %3").arg(QLatin1String(patternNames[int(pattern)]), where, failure);
        ++cases;
        waited += wait ? 1 : 0;
    };
    for (std::size_t i = 0; i < commits.size(); ++i) {
        ++byKind[commits[i].kind];
        for (const Pattern pattern :
             {Pattern::ZeroedHeader, Pattern::ZeroedPayload, Pattern::ZeroedCommit, Pattern::OverwrittenBlock})
            run(pattern, commits[i], QStringLiteral("commit %1 (%2)").arg(i).arg(commits[i].kind));
    }
    run(Pattern::ZeroedFirst4K, commits.front(), QStringLiteral("the file"));
    QStringList kinds;
    for (const auto &[kind, n] : byKind)
        kinds << QStringLiteral("%1 %2").arg(n).arg(kind);
    std::printf("[ %s ] %d damaged journals over %zu commits (%s): %d waited for the cashier, %d starts again "
                "before the cashier answered, %lld failed\n",
                c.name, cases, commits.size(), qPrintable(kinds.join(QStringLiteral(", "))), waited, restarts,
                qlonglong(failures.size()));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Receipts, RetailUnreadableJournal,
    ::testing::Values(UnreadableCase{"PartlyPaidLineByLine", Receipt::PartlyPaid, ReceiptFiscalMode::Immediate},
        UnreadableCase{"PartlyPaidAtClosing", Receipt::PartlyPaid, ReceiptFiscalMode::AtClosing},
        UnreadableCase{"PartlyPaidPaymentsAtClosing", Receipt::PartlyPaid, ReceiptFiscalMode::PaymentsAtClosing},
        UnreadableCase{"PaidInFullLineByLine", Receipt::PaidInFull, ReceiptFiscalMode::Immediate},
        UnreadableCase{"PaidInFullAtClosing", Receipt::PaidInFull, ReceiptFiscalMode::AtClosing},
        UnreadableCase{"PaidInFullPaymentsAtClosing", Receipt::PaidInFull, ReceiptFiscalMode::PaymentsAtClosing},
        UnreadableCase{"EndedLineByLine", Receipt::Ended, ReceiptFiscalMode::Immediate},
        UnreadableCase{"EndedAtClosing", Receipt::Ended, ReceiptFiscalMode::AtClosing},
        UnreadableCase{"EndedPaymentsAtClosing", Receipt::Ended, ReceiptFiscalMode::PaymentsAtClosing}),
    [](const ::testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.name); });

// A payment that a whole later commit counts as paid, every record of which lost
// its pay mode (code, id and name zeroed): the cashier chooses the pay mode it is
// put back under, or leaves it out; never cash on a guess.
struct ChoiceCase
{
    const char *name;
    QStringList typed;   // the cashier's answers to the pay mode's code; an empty one cancels
    QStringList payments; // the receipt's payments after the restart, "code amount"
    const char *told;    // what the box says of the payment
};

void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailPutBackPayment : public ::testing::TestWithParam<ChoiceCase>
{
};

// Zeroes the pay mode (code, id and name) in every record of the card payment;
// answers how many records it zeroed.
int ZeroCardPayMode(QByteArray &journal)
{
    int zeroed = 0;
    for (qint64 at = 0; at + 8 <= journal.size();) {
        const qint32 type = JournalIntAt(journal, at);
        const qint32 size = JournalIntAt(journal, at + 4);
        if (type == 2 && JournalIntAt(journal, at + 8 + qint64(offsetof(TPayLineRec, PmCode))) == 3) {
            std::memset(journal.data() + at + 8 + offsetof(TPayLineRec, PmId), 0,
                        offsetof(TPayLineRec, DeviceNo) - offsetof(TPayLineRec, PmId));
            ++zeroed;
        }
        at += 8 + (type == 3 ? qint64(size) * 21 : size);
    }
    return zeroed;
}

TEST_P(RetailPutBackPayment, IsBookedUnderThePayModeTheCashierChooses)
{
    const ChoiceCase c = GetParam();
    QTemporaryDir first;
    Folder files = OpenReceipt({"PartlyPaid", Receipt::PartlyPaid, ReceiptFiscalMode::Immediate}, first.path());
    ASSERT_GE(ZeroCardPayMode(files[QStringLiteral("tmprec.dat")]), 2) << "the card payment is written more than once";

    QTemporaryDir dir;
    Restore(files, dir.path());
    tillsim::TillOnFiles till(dir.path(), ReceiptFiscalMode::Immediate);
    QStringList typed = c.typed;
    QStringList questions;
    till.host.OnInputText = [&](const T_RMessage &message, QString &answer, qint32) {
        questions << message.Text;
        answer = typed.isEmpty() ? QString() : typed.takeFirst();
        return !answer.isEmpty();
    };
    ASSERT_TRUE(till.engine.Start());
    ASSERT_FALSE(questions.isEmpty()) << "the cashier is asked";
    EXPECT_TRUE(questions[0].contains(QStringLiteral("1 ΜΕΤΡΗΤΑ, 2 ΚΑΡΤΑ, 3 ΚΑΡΤΑ POS"))) << questions[0].toStdString();
    EXPECT_EQ(FromEngine(till.engine).payments, c.payments);
    const QString box = tillsim::DamageBox(till.host);
    EXPECT_TRUE(box.contains(QString::fromUtf8(c.told))) << box.toStdString();
    EXPECT_EQ(till.engine.State(), S::Payment) << "the receipt waits for the cashier";
}

// A receipt whose end was journaled, read back without a payment whose pay mode
// the cashier did not choose: the payment key ends it as it ended on the device,
// asking the customer for no more money.
TEST(RetailPutBackPaymentOfAnEndedReceipt, LeftOutTakesNoMoreMoney)
{
    QTemporaryDir first;
    Folder files = OpenReceipt({"Ended", Receipt::Ended, ReceiptFiscalMode::Immediate}, first.path());
    ASSERT_GE(ZeroCardPayMode(files[QStringLiteral("tmprec.dat")]), 2);
    QTemporaryDir dir;
    Restore(files, dir.path());
    tillsim::TillOnFiles till(dir.path(), ReceiptFiscalMode::Immediate);
    till.host.OnInputText = [](const T_RMessage &, QString &, qint32) { return false; };
    ASSERT_TRUE(till.engine.Start());
    EXPECT_EQ(FromEngine(till.engine).payments, QStringList{QStringLiteral("1 5.65")});
    ASSERT_EQ(till.engine.State(), S::Payment) << "the receipt waits for the cashier";
    EXPECT_TRUE(tillsim::DamageBox(till.host).contains(QStringLiteral("χωρίς νέα πληρωμή")));

    till.engine.PlayMacro(QStringLiteral("[CASH]"));
    EXPECT_EQ(till.engine.State(), S::Change);
    const QList<tillsim::PrintedReceipt> printed = tillsim::PrintedReceipts(dir.filePath(QStringLiteral("device.txt")));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].payments, (QList<double>{1.00, 5.65})) << "the device's payments, and no other";
    EXPECT_EQ(tillsim::StoredCount(dir.filePath(QStringLiteral("store.txt"))), 1);
}

INSTANTIATE_TEST_SUITE_P(Choices, RetailPutBackPayment,
    ::testing::Values(
        ChoiceCase{"TheCardTerminal", {QStringLiteral("3")}, {QStringLiteral("3 1.00"), QStringLiteral("1 2.00")},
                   "Ο τρόπος πληρωμής της δεν διαβάζεται· καταχωρείται ως ΚΑΡΤΑ POS, όπως επιλέχθηκε."},
        ChoiceCase{"AfterAnUnknownCode", {QStringLiteral("9"), QStringLiteral("2")},
                   {QStringLiteral("2 1.00"), QStringLiteral("1 2.00")}, "καταχωρείται ως ΚΑΡΤΑ, όπως επιλέχθηκε."},
        ChoiceCase{"NoneChosen", {}, {QStringLiteral("1 2.00")},
                   "πληρωμή 1,00 που μετρά ως εισπραγμένη: ο τρόπος πληρωμής της δεν διαβάζεται και δεν επιλέχθηκε"},
        ChoiceCase{"ThreeUnknownCodes", {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("x")},
                   {QStringLiteral("1 2.00")}, "δεν επιλέχθηκε, δεν είναι στην απόδειξη"}),
    [](const ::testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

// A receipt the device printed (paid in full in cash, 5,50 on two lines), the till
// killed as the store was asked (request 58, the journal in state 8), the
// commits of its second line zeroed. At every start, three of them, it waits as
// it is, neither stored nor printed again, and the box says what was lost; at
// the cashier's key it is stored as it was read only when the cashier says so,
// and once.
class RetailPrintedReceiptDamaged : public ::testing::TestWithParam<ReceiptFiscalMode>
{
};

TEST_P(RetailPrintedReceiptDamaged, WaitsAtEveryStartUntilTheCashierSaysToStoreItAsRead)
{
    const ReceiptFiscalMode mode = GetParam();
    QTemporaryDir first;
    ASSERT_TRUE(first.isValid());
    Folder atStore;
    {
        tillsim::TillOnFiles till(first.path(), mode);
        tillsim::OnRequest() = [&](RetailRequest code) {
            if (code == RetailRequest::SaveReceipt && atStore.empty())
                atStore = Snapshot(first.path());
        };
        ASSERT_TRUE(till.engine.Start());
        till.LogIn();
        till.engine.PlayMacro(tillsim::ItemCode(0) + QStringLiteral("[ENTER]") + tillsim::ItemCode(1)
                              + QStringLiteral("[ENTER][SUBTOTAL]5,50[CASH]"));
        tillsim::OnRequest() = nullptr;
    }
    ASSERT_FALSE(atStore.empty()) << "the store was asked";
    QByteArray journal = atStore[QStringLiteral("tmprec.dat")];
    ASSERT_EQ(RetailJournalFormat::ReadJournalBytes(journal).status.State, S::DeviceClosed);
    const std::vector<Commit> commits = Commits(journal);
    // The second line's commits: the one that writes it, and the one that writes
    // it again with the device's answer, where the mode has one.
    const auto second = std::find_if(commits.rbegin(), commits.rend(),
                                     [](const Commit &commit) { return commit.kind == QStringLiteral("new line"); });
    ASSERT_NE(second, commits.rend());
    for (auto commit = second.base() - 1; commit != commits.end() && commit->kind.contains(QStringLiteral("line")); ++commit)
        journal = Damaged(journal, Pattern::ZeroedCommit, *commit);
    atStore[QStringLiteral("tmprec.dat")] = journal;

    QTemporaryDir dir;
    Restore(atStore, dir.path());
    const QString storePath = dir.filePath(QStringLiteral("store.txt"));
    const QString devicePath = dir.filePath(QStringLiteral("device.txt"));
    const int printed = Printed(devicePath);
    ASSERT_EQ(printed, 1) << "the device printed the receipt";
    ASSERT_EQ(tillsim::StoredCount(storePath), 0);

    QString said;
    for (int start = 1; start <= 3; ++start) {
        tillsim::TillOnFiles till(dir.path(), mode);
        int asked = 0;
        till.host.OnConfirm = [&](const T_RMessage &) { ++asked; return false; };
        ASSERT_TRUE(till.engine.Start()) << "start " << start;
        const QString box = LostPart(tillsim::DamageBox(till.host));
        if (start == 1)
            said = box;
        EXPECT_FALSE(box.isEmpty()) << "start " << start;
        EXPECT_FALSE(box.contains(QStringLiteral("Δεν χάθηκε γραμμή ή πληρωμή."))) << start << ": " << box.toStdString();
        EXPECT_EQ(box, said) << "start " << start;
        EXPECT_EQ(till.engine.State(), S::DeviceClosed) << "start " << start;
        EXPECT_FALSE(till.engine.Journal.ProvenWhole()) << "start " << start;
        EXPECT_EQ(tillsim::StoredCount(storePath), 0) << "stored at start " << start;
        EXPECT_EQ(Printed(devicePath), printed) << "printed again at start " << start;
        EXPECT_EQ(asked, 0) << "start " << start;
    }

    tillsim::TillOnFiles till(dir.path(), mode);
    bool store = false;
    QStringList questions;
    till.host.OnConfirm = [&](const T_RMessage &question) {
        questions << question.Line1 + u' ' + question.Line2;
        return store;
    };
    ASSERT_TRUE(till.engine.Start());
    till.engine.PlayMacro(QStringLiteral("[CASH]"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("ΚΑΤΑΧΩΡΗΣΗ ΟΠΩΣ ΔΙΑΒΑΣΤΗΚΕ;")});
    EXPECT_EQ(till.engine.State(), S::DeviceClosed) << "the cashier said no";
    EXPECT_EQ(tillsim::StoredCount(storePath), 0);
    store = true;
    till.engine.PlayMacro(QStringLiteral("[ENTER]"));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(tillsim::StoredCount(storePath), 1) << "stored once the cashier said so";
    EXPECT_EQ(Printed(devicePath), printed) << "not printed again";
    EXPECT_NE(till.engine.State(), S::DeviceClosed);
    till.engine.PlayMacro(QStringLiteral("[ENTER]"));
    EXPECT_EQ(tillsim::StoredCount(storePath), 1) << "stored once";
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailPrintedReceiptDamaged,
    ::testing::Values(ReceiptFiscalMode::Immediate, ReceiptFiscalMode::AtClosing, ReceiptFiscalMode::PaymentsAtClosing),
    [](const ::testing::TestParamInfo<ReceiptFiscalMode> &info) {
        return std::string(info.param == ReceiptFiscalMode::Immediate  ? "LineByLine"
                           : info.param == ReceiptFiscalMode::AtClosing ? "AtClosing"
                                                                        : "PaymentsAtClosing");
    });

// The partly paid receipt (1,00 by the card terminal, then 2,00 in cash), the
// records of both payments damaged where the journal notices and they still
// read (the terminal's text overwritten; for one case the reference zeroed), a whole
// commit after them that counts neither (the state of the subtotal before
// them): the card payment, which the terminal was asked for, is settled as an
// asked one, by the terminal's look-up where it can tell, else by the cashier,
// and never named as lost for the till to ask again; a second start asks
// nothing again and holds the same payments.
struct AskedCase
{
    const char *name;
    bool charged;        // the terminal charged the card
    bool terminalTells;  // the terminal answers a look-up by reference
    bool referenceKept;  // the records' reference is still readable
    bool cashierSaysYes; // the cashier's answer, when asked
    bool cashierAsked;   // the cashier is asked
    bool counted;        // the card payment counts after the restart
};

void PrintTo(const AskedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailDamagedAskedPayment : public ::testing::TestWithParam<AskedCase>
{
protected:
    void TearDown() override { tillsim::TerminalTells() = true; }
};

TEST_P(RetailDamagedAskedPayment, IsSettledAsAnAskedOneNeverAskedAgainOnAGuess)
{
    const AskedCase c = GetParam();
    QTemporaryDir first;
    ASSERT_TRUE(first.isValid());
    Folder files = OpenReceipt({"PartlyPaid", Receipt::PartlyPaid, ReceiptFiscalMode::Immediate}, first.path());
    QByteArray &journal = files[QStringLiteral("tmprec.dat")];
    const std::vector<Commit> commits = Commits(journal);
    const auto asked = std::find_if(commits.begin(), commits.end(),
                                    [](const Commit &commit) { return commit.kind == QStringLiteral("payment asked"); });
    ASSERT_NE(asked, commits.end());
    int damaged = 0;
    for (auto commit = asked; commit != commits.end(); ++commit) {
        if (!commit->kind.contains(QStringLiteral("payment")))
            continue;
        const qint64 record = commit->from + 8;
        // The terminal's text of the transaction overwritten: the commit's
        // checksum fails, the pay mode, amount, reference and time asked still read.
        std::memset(journal.data() + record + offsetof(TPayLineRec, TransactionInfo), 0x5A, 64);
        if (!c.referenceKept)
            std::memset(journal.data() + record + offsetof(TPayLineRec, CardReference), 0, sizeof(qint32));
        ++damaged;
    }
    ASSERT_GE(damaged, 3);
    const Commit &subtotal = *(asked - 1);
    ASSERT_EQ(subtotal.kind, QStringLiteral("state"));
    journal += journal.mid(subtotal.from, subtotal.to - subtotal.from);
    if (!c.charged)
        files.erase(QStringLiteral("terminal.txt"));
    tillsim::TerminalTells() = c.terminalTells;

    QTemporaryDir dir;
    Restore(files, dir.path());
    const QString card = QStringLiteral("3 1.00");
    QString said;
    for (int start = 1; start <= 2; ++start) {
        tillsim::TillOnFiles till(dir.path(), ReceiptFiscalMode::Immediate);
        QStringList questions;
        till.host.OnConfirm = [&](const T_RMessage &question) {
            questions << question.Line1;
            return c.cashierSaysYes;
        };
        till.host.OnInputText = [](const T_RMessage &, QString &, qint32) { return false; };
        ASSERT_TRUE(till.engine.Start()) << "start " << start;
        const QString box = tillsim::DamageBox(till.host);
        ASSERT_FALSE(box.isEmpty()) << "start " << start;
        EXPECT_FALSE(LostPart(box).contains(QStringLiteral("ΚΑΡΤΑ POS 1,00\r\n"))) << "named as lost at start " << start << ": "
                                                                        << box.toStdString();
        EXPECT_EQ(FromEngine(till.engine).payments.contains(card), c.counted) << "start " << start;
        const bool cashierAsked = start == 1 && c.cashierAsked;
        EXPECT_EQ(questions.count(QStringLiteral("ΕΓΙΝΕ Η ΠΛΗΡΩΜΗ;")), cashierAsked ? 1 : 0) << "start " << start;
        if (start == 1) {
            said = LostPart(box);
            EXPECT_TRUE(box.contains(QStringLiteral("Η πληρωμή ΚΑΡΤΑ POS 1,00 είχε ζητηθεί πριν από τη βλάβη: ")
                                     + (c.counted ? QStringLiteral("έγινε") : QStringLiteral("δεν έγινε"))))
                << box.toStdString();
        } else {
            EXPECT_EQ(LostPart(box), said) << "the second start says what the first did";
        }
        EXPECT_EQ(tillsim::Charges(dir.path()).size(), c.charged ? 1 : 0) << "nothing charged again";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RetailDamagedAskedPayment,
    ::testing::Values(AskedCase{"TheTerminalTellsItCharged", true, true, true, false, false, true},
        AskedCase{"TheTerminalTellsItDidNot", false, true, true, true, false, false},
        AskedCase{"TheCashierSaysItWasCharged", true, false, true, true, true, true},
        AskedCase{"TheCashierSaysItWasNot", false, false, true, false, true, false},
        AskedCase{"NoReferenceTheCashierSaysCharged", true, true, false, true, true, true}),
    [](const ::testing::TestParamInfo<AskedCase> &info) { return std::string(info.param.name); });

// ---- The note of an earlier recovery ----------------------------------------

// How the note of what a recovery could not read is damaged on the disk.
enum class NoteDamage {
    SizeBytes,   // its size field overwritten
    ZeroedText,  // its text zeroed
    InvalidByte, // one byte of its text no UTF-8 can hold
};

struct NoteCase
{
    const char *name;
    NoteDamage damage;
    ReceiptFiscalMode mode;
};

void PrintTo(const NoteCase &c, std::ostream *out)
{
    *out << c.name;
}

// A till of the mode on the folder, logged in, plays keys and stops in state.
void PlayAndStop(const QString &folder, ReceiptFiscalMode mode, const QString &keys, RetailState state)
{
    tillsim::TillOnFiles till(folder, mode);
    ASSERT_TRUE(till.engine.Start());
    till.LogIn();
    till.engine.PlayMacro(keys);
    ASSERT_EQ(till.engine.State(), state);
}

// The journal of the folder, changed on the disk.
void DamageJournal(const QString &folder, const std::function<void(QByteArray &)> &damage)
{
    QFile file(QDir(folder).filePath(QStringLiteral("tmprec.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray journal = file.readAll();
    damage(journal);
    file.seek(0);
    file.write(journal);
}

// The journal with every commit of the sale line whose price row is priceId lost.
void LoseLine(QByteArray &journal, qint32 priceId)
{
    for (const Commit &commit : Commits(journal)) {
        if (commit.kind.contains(QStringLiteral("line"))
            && (priceId == 0 || JournalIntAt(journal, commit.from + 8 + qint64(offsetof(TSalesRec, PriceId))) == priceId))
            journal = Damaged(journal, Pattern::ZeroedCommit, commit);
    }
}

QString ModeName(ReceiptFiscalMode mode)
{
    return mode == ReceiptFiscalMode::Immediate ? QStringLiteral("LineByLine")
        : mode == ReceiptFiscalMode::AtClosing  ? QStringLiteral("AtClosing")
                                                : QStringLiteral("PaymentsAtClosing");
}

class RetailDamagedNote : public ::testing::TestWithParam<NoteCase>
{
};

// A receipt recovered once around damage keeps the note of what was lost in its
// journal; damage to that note alone, at the next start, loses the note and never
// the lines and payments read before it: the receipt waits for the cashier with
// them, and ends with them and the rest paid.
TEST_P(RetailDamagedNote, NeverLosesWhatWasReadBeforeIt)
{
    const NoteCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three lines (6,65) and 2,00 in cash; the till stops there. Every commit of the
    // second line is lost: the first start reads around them and keeps its note.
    ASSERT_NO_FATAL_FAILURE(PlayAndStop(dir.path(), c.mode,
                                        tillsim::ItemCode(0) + QStringLiteral("[ENTER]") + tillsim::ItemCode(1)
                                            + QStringLiteral("[ENTER]") + tillsim::ItemCode(2)
                                            + QStringLiteral("[ENTER][SUBTOTAL]2,00[CASH]"),
                                        S::Payment));
    ASSERT_NO_FATAL_FAILURE(DamageJournal(dir.path(), [](QByteArray &journal) { LoseLine(journal, 2); }));
    QStringList read;
    double paid = 0;
    {
        tillsim::TillOnFiles till(dir.path(), c.mode);
        ASSERT_TRUE(till.engine.Start());
        for (const auto &line : till.engine.Receipt.Lines())
            if (line.rec.Committed)
                read << line.rec.Description.text();
        paid = till.engine.Receipt.Header().Paid;
        ASSERT_EQ(read, (QStringList{QStringLiteral("ΕΙΔΟΣ 1001"), QStringLiteral("ΕΙΔΟΣ 1003")}));
        ASSERT_DOUBLE_EQ(paid, 2.0);
    }
    ASSERT_NO_FATAL_FAILURE(DamageJournal(dir.path(), [&c](QByteArray &journal) {
        qint64 note = -1;
        for (qint64 at = 0; at + 8 <= journal.size();) {
            const qint32 type = JournalIntAt(journal, at);
            if (type == 4)
                note = at;
            at += 8 + (type == 3 ? qint64(JournalIntAt(journal, at + 4)) * 21 : JournalIntAt(journal, at + 4));
        }
        ASSERT_GE(note, 0) << "the journal keeps the note";
        const qint32 size = JournalIntAt(journal, note + 4);
        switch (c.damage) {
        case NoteDamage::SizeBytes: journal[note + 5] = char(0x7f); break;
        case NoteDamage::ZeroedText: std::memset(journal.data() + note + 8, 0, size_t(size)); break;
        case NoteDamage::InvalidByte: journal[note + 8 + size / 2] = char(0xff); break;
        }
    }));
    tillsim::TillOnFiles till(dir.path(), c.mode);
    ASSERT_TRUE(till.engine.Start());
    QStringList again;
    for (const auto &line : till.engine.Receipt.Lines())
        if (line.rec.Committed)
            again << line.rec.Description.text();
    EXPECT_EQ(again, read) << "the lines read before the note";
    EXPECT_DOUBLE_EQ(till.engine.Receipt.Header().Paid, paid) << "the payment read before the note";
    EXPECT_EQ(till.engine.State(), S::Payment);
    EXPECT_FALSE(till.engine.Journal.ProvenWhole());
    const QString devicePath = dir.filePath(QStringLiteral("device.txt"));
    const int printed = Printed(devicePath);
    till.engine.PlayMacro(tillsim::CashAmount(till.engine.Receipt.Header().Total - paid) + QStringLiteral("[CASH]"));
    EXPECT_EQ(till.engine.State(), S::Change);
    tillsim::ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
    store.Load();
    ASSERT_EQ(store.done.size(), 1);
    EXPECT_EQ(store.done[0].lines.size(), 2);
    EXPECT_EQ(Printed(devicePath), printed + 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, RetailDamagedNote,
    ::testing::Values(NoteCase{"SizeLineByLine", NoteDamage::SizeBytes, ReceiptFiscalMode::Immediate},
        NoteCase{"SizeAtClosing", NoteDamage::SizeBytes, ReceiptFiscalMode::AtClosing},
        NoteCase{"ZeroedLineByLine", NoteDamage::ZeroedText, ReceiptFiscalMode::Immediate},
        NoteCase{"ZeroedPaymentsAtClosing", NoteDamage::ZeroedText, ReceiptFiscalMode::PaymentsAtClosing},
        NoteCase{"InvalidByteLineByLine", NoteDamage::InvalidByte, ReceiptFiscalMode::Immediate},
        NoteCase{"InvalidByteAtClosing", NoteDamage::InvalidByte, ReceiptFiscalMode::AtClosing}),
    [](const ::testing::TestParamInfo<NoteCase> &info) { return std::string(info.param.name); });

class RetailReceiptLeftEmpty : public ::testing::TestWithParam<ReceiptFiscalMode>
{
};

// A receipt read around damage with no sale line left is closed empty only at the
// cashier's yes: the payment key asks, No prints and stores nothing, Yes ends it.
TEST_P(RetailReceiptLeftEmpty, ClosesOnlyAtTheCashiersYes)
{
    const ReceiptFiscalMode mode = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(PlayAndStop(dir.path(), mode,
                                        tillsim::ItemCode(0) + QStringLiteral("[ENTER]") + tillsim::ItemCode(1)
                                            + QStringLiteral("[ENTER][SUBTOTAL]"),
                                        S::Subtotal));
    ASSERT_NO_FATAL_FAILURE(DamageJournal(dir.path(), [](QByteArray &journal) { LoseLine(journal, 0); }));
    const QString devicePath = dir.filePath(QStringLiteral("device.txt"));
    const QString storePath = dir.filePath(QStringLiteral("store.txt"));
    tillsim::TillOnFiles till(dir.path(), mode);
    QStringList asked;
    bool yes = false;
    till.host.OnConfirm = [&](const T_RMessage &question) {
        asked << question.Line1;
        return yes;
    };
    ASSERT_TRUE(till.engine.Start());
    ASSERT_FALSE(till.engine.Receipt.SaleHasLines());
    const int printed = Printed(devicePath);
    till.engine.PlayMacro(QStringLiteral("[CASH]"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("ΑΠΟΔΕΙΞΗ ΧΩΡΙΣ")});
    EXPECT_NE(till.engine.State(), S::Change);
    EXPECT_EQ(Printed(devicePath), printed) << "nothing printed at the cashier's no";
    EXPECT_EQ(tillsim::StoredCount(storePath), 0) << "nothing stored at the cashier's no";
    yes = true;
    till.engine.PlayMacro(QStringLiteral("[CASH]"));
    EXPECT_EQ(till.engine.State(), S::Change) << asked.join(u'|').toStdString();
    EXPECT_EQ(tillsim::StoredCount(storePath), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, RetailReceiptLeftEmpty,
    ::testing::Values(ReceiptFiscalMode::Immediate, ReceiptFiscalMode::AtClosing, ReceiptFiscalMode::PaymentsAtClosing),
    [](const ::testing::TestParamInfo<ReceiptFiscalMode> &info) { return ModeName(info.param).toStdString(); });

} // namespace
