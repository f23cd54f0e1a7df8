// A damaged record in the middle of the journal: a bit flipped in a sale line,
// in a card payment (every record the journal holds of it) or in a state record,
// with whole commits after it. Recovery keeps every whole commit before and
// after the damage, names what the damaged commit held with its amounts and pay
// mode, and never asks again for a payment that a later whole commit counts as
// paid: the card is charged once, and the receipt printed and stored once.

#include "tillharness.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

namespace {

using S = RetailState;

enum class Damaged {
    SecondLine,   // every record of the second sale line
    CardPayment,  // every record of the card payment
    SubtotalState // the state record that began the subtotal
};

struct MidwayCase
{
    const char *name;
    Damaged what;
    ReceiptFiscalMode mode;
};

void PrintTo(const MidwayCase &c, std::ostream *os)
{
    *os << c.name;
}

qint32 IntIn(const QByteArray &bytes, qint64 at)
{
    qint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Flips the lowest bit of the byte at offset within the payload of every record
// that chosen picks (given its kind and payload offset); answers how many.
int FlipIn(QByteArray &journal, qint64 offset, const std::function<bool(qint32, qint64)> &chosen)
{
    int flipped = 0;
    for (qint64 at = 0; at + 8 <= journal.size();) {
        const qint32 type = IntIn(journal, at);
        const qint32 size = IntIn(journal, at + 4);
        if (chosen(type, at + 8)) {
            journal[at + 8 + offset] = char(journal[at + 8 + offset] ^ 0x01);
            ++flipped;
        }
        at += 8 + (type == 3 ? qint64(size) * 21 : size);
    }
    return flipped;
}

class RetailJournalDamageMidway : public ::testing::TestWithParam<MidwayCase>
{
protected:
    QString journalPath() const { return dir.filePath(QStringLiteral("tmprec.dat")); }

    QTemporaryDir dir;
};

TEST_P(RetailJournalDamageMidway, EveryWholeCommitIsKeptAndAPaidPaymentIsNotAskedAgain)
{
    const MidwayCase c = GetParam();
    // Three lines (6.65), the subtotal, 1.00 by card through the terminal and
    // 2.00 in cash; the till stops there.
    QByteArray journal;
    {
        tillsim::TillOnFiles till(dir.path(), c.mode);
        ASSERT_TRUE(till.engine.Start());
        till.LogIn();
        for (int i = 0; i < 3; ++i)
            till.engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
        till.engine.PlayMacro(QStringLiteral("[SUBTOTAL]1,00[PAYMENT3]2,00[CASH]"));
        ASSERT_EQ(till.engine.State(), S::Payment);
        ASSERT_DOUBLE_EQ(till.engine.Receipt.Header().Paid, 3.0);
        QFile file(journalPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        journal = file.readAll();
    }
    int flipped = 0;
    if (c.what == Damaged::SecondLine) {
        flipped = FlipIn(journal, offsetof(TSalesRec, Price), [&](qint32 type, qint64 payload) {
            return type == 1 && IntIn(journal, payload + qint64(offsetof(TSalesRec, PriceId))) == 2;
        });
    } else if (c.what == Damaged::CardPayment) {
        flipped = FlipIn(journal, offsetof(TPayLineRec, Amount), [&](qint32 type, qint64 payload) {
            return type == 2 && IntIn(journal, payload + qint64(offsetof(TPayLineRec, PmCode))) == 3;
        });
    } else {
        bool first = true;
        flipped = FlipIn(journal, offsetof(TStatusRec, Receipt) + offsetof(TReceiptRec, Total), [&](qint32 type, qint64 payload) {
            const bool subtotal = type == 0 && quint8(journal[payload + qint64(offsetof(TStatusRec, State))]) == 4;
            const bool chosen = subtotal && first;
            first = first && !subtotal;
            return chosen;
        });
    }
    ASSERT_GE(flipped, 1);
    {
        QFile file(journalPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(journal);
    }

    tillsim::TillOnFiles till(dir.path(), c.mode);
    ASSERT_TRUE(till.engine.Start());
    T_Retail &engine = till.engine;
    QStringList lines;
    for (const auto &line : engine.Receipt.Lines()) {
        if (line.rec.Committed)
            lines << line.rec.Description.text();
    }
    const QStringList all{QStringLiteral("ΕΙΔΟΣ 1001"), QStringLiteral("ΕΙΔΟΣ 1002"), QStringLiteral("ΕΙΔΟΣ 1003")};
    const QStringList kept = c.what == Damaged::SecondLine ? QStringList{all[0], all[2]} : all;
    EXPECT_EQ(lines, kept) << "the lines before and after the damage";
    EXPECT_DOUBLE_EQ(engine.Receipt.Header().Paid, 3.0) << "the card and the cash count as paid";
    EXPECT_EQ(engine.State(), S::Payment);
    QList<qint32> modes;
    for (const TPayLineRec &p : engine.Receipt.Payments()) {
        if (p.Committed)
            modes << p.PmCode;
    }
    EXPECT_EQ(modes, (QList<qint32>{3, 1})) << "the card payment keeps its pay mode and place";

    const QString told = tillsim::DamageBox(till.host);
    ASSERT_FALSE(told.isEmpty()) << "the cashier is told of the damage";
    const char *named = c.what == Damaged::SecondLine ? "γραμμή \"ΕΙΔΟΣ 1002\" 1 x 2,20 = 2,20"
        : c.what == Damaged::CardPayment          ? "Η πληρωμή ΚΑΡΤΑ POS 1,00 μετρά ως εισπραγμένη"
                                                  : "Δεν χάθηκε γραμμή ή πληρωμή.";
    EXPECT_TRUE(told.contains(QString::fromUtf8(named))) << told.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("tmprec-damaged-*")}, QDir::Files).size(), 1)
        << "the damaged journal is kept for inspection";

    // The cashier takes what remains; the receipt ends once, the card charged once.
    const double due = engine.Receipt.Header().Total;
    EXPECT_NEAR(due, c.what == Damaged::SecondLine ? 4.45 : 6.65, 0.001);
    engine.PlayMacro(tillsim::CashAmount(due - 3.0) + QStringLiteral("[CASH]"));
    ASSERT_EQ(engine.State(), S::Change);
    EXPECT_EQ(tillsim::Charges(dir.path()), QList<double>{1.0});
    tillsim::ReceiptFile store{dir.filePath(QStringLiteral("store.txt"))};
    store.Load();
    ASSERT_EQ(store.done.size(), 1);
    double paid = 0;
    for (const double p : std::as_const(store.done[0].payments))
        paid += p;
    EXPECT_NEAR(paid, due, 0.001);
    EXPECT_EQ(store.done[0].payments.size(), 3);
    tillsim::ReceiptFile device{dir.filePath(QStringLiteral("device.txt"))};
    device.Load();
    const QList<tillsim::PrintedReceipt> printed = tillsim::PrintedReceipts(device.path);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_FALSE(device.open);
    EXPECT_EQ(printed[0].lines, store.done[0].lines);
    EXPECT_EQ(printed[0].payments, store.done[0].payments);
}

INSTANTIATE_TEST_SUITE_P(Records, RetailJournalDamageMidway,
    ::testing::Values(MidwayCase{"LineLineByLine", Damaged::SecondLine, ReceiptFiscalMode::Immediate},
        MidwayCase{"LineAtClosing", Damaged::SecondLine, ReceiptFiscalMode::AtClosing},
        MidwayCase{"LinePaymentsAtClosing", Damaged::SecondLine, ReceiptFiscalMode::PaymentsAtClosing},
        MidwayCase{"PaymentLineByLine", Damaged::CardPayment, ReceiptFiscalMode::Immediate},
        MidwayCase{"PaymentAtClosing", Damaged::CardPayment, ReceiptFiscalMode::AtClosing},
        MidwayCase{"PaymentPaymentsAtClosing", Damaged::CardPayment, ReceiptFiscalMode::PaymentsAtClosing},
        MidwayCase{"StateLineByLine", Damaged::SubtotalState, ReceiptFiscalMode::Immediate},
        MidwayCase{"StateAtClosing", Damaged::SubtotalState, ReceiptFiscalMode::AtClosing},
        MidwayCase{"StatePaymentsAtClosing", Damaged::SubtotalState, ReceiptFiscalMode::PaymentsAtClosing}),
    [](const ::testing::TestParamInfo<MidwayCase> &info) { return std::string(info.param.name); });

// Lines lost to damage leave a receipt that the payments recovered pay in full:
// it is not completed on its own (its change would be paid out for goods the
// customer took); the cashier reads what was lost and decides.
TEST(RetailJournalLostLines, APaidReceiptThatLostLinesWaitsForTheCashier)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmprec.dat"));
    QByteArray journal;
    {
        tillsim::TillOnFiles till(dir.path(), ReceiptFiscalMode::AtClosing);
        ASSERT_TRUE(till.engine.Start());
        till.LogIn();
        for (int i = 0; i < 3; ++i)
            till.engine.PlayMacro(tillsim::ItemCode(i) + QStringLiteral("[ENTER]"));
        till.engine.PlayMacro(QStringLiteral("[SUBTOTAL]2,00[CASH]"));
        ASSERT_EQ(till.engine.State(), S::Payment);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        journal = file.readAll();
    }
    ASSERT_EQ(FlipIn(journal, offsetof(TSalesRec, Price), [&](qint32 type, qint64 payload) {
        return type == 1 && IntIn(journal, payload + qint64(offsetof(TSalesRec, PriceId))) >= 2;
    }), 2);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(journal);
    }
    tillsim::TillOnFiles till(dir.path(), ReceiptFiscalMode::AtClosing);
    ASSERT_TRUE(till.engine.Start());
    EXPECT_EQ(till.engine.State(), S::Payment);
    EXPECT_NEAR(till.engine.Receipt.Header().Total, 1.10, 0.001);
    EXPECT_DOUBLE_EQ(till.engine.Receipt.Header().Paid, 2.0);
    ASSERT_FALSE(till.host.boxes.isEmpty());
    const QString told = till.host.boxes.last().Text;
    EXPECT_TRUE(told.contains(QStringLiteral("ΕΙΔΟΣ 1002")) && told.contains(QStringLiteral("ΕΙΔΟΣ 1003")))
        << told.toStdString();
    EXPECT_FALSE(till.host.sent(RetailRequest::StoreReceipt)) << "nothing stored before the cashier decides";
    tillsim::ReceiptFile device{dir.filePath(QStringLiteral("device.txt"))};
    device.Load();
    EXPECT_TRUE(device.done.isEmpty() && !device.open) << "nothing printed";
}

} // namespace
