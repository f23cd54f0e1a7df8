/*
 * These tests let one till engine write a recovery journal to a temporary directory, often alter
 * or cut its bytes, and then have a fresh engine read it back as a restarted till would. What the
 * reader recovers is compared with the records that stood whole in the file, and with the messages
 * and requests the fake host received. Two layouts are in play: the log of commits that the engine
 * writes, and an older one with records at fixed places, made by converting the log. Offsets are
 * spelled out as numbers, so a change to a record's layout breaks the tests. The engines share
 * nothing but the journal's path, which is set before the journal is read.
 */
#include "journalfixture.h"
#include <testsupport/retailaccess.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Copies the four bytes out instead of casting the pointer, because records follow each other
// without padding and a field can stand at an odd address. The value is in the machine's own byte
// order. Nothing checks the range: the caller must know that offset + 4 lies within bytes.
qint32 IntAt(const QByteArray &bytes, qint64 offset)
{
    qint32 value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// Same rule as IntAt, for eight bytes: the caller guarantees the range, and the offset need not be
// aligned.
double DoubleAt(const QByteArray &bytes, qint64 offset)
{
    double value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// The engine here plays the till before the stop. Tests build a second engine on the same path for
// the till after it, so that nothing can pass between them in memory.
class RetailJournal : public ::testing::Test
{
protected:
    RetailJournal()
    {
        engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
        engine.Journal.SetPath(dir.filePath(QStringLiteral("tmprec.dat")));
    }

    // A missing file and an empty one both give an empty array, so tests that care whether the
    // journal was removed ask QFile::exists instead.
    QByteArray file() const
    {
        QFile f(engine.Journal.Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The fixture receipt in the older in-place layout, which the reader still
    // recovers: its records stand at fixed places.
    void writeFixtureReceipt()
    {
        // The engine writes its log first and the converted bytes then replace that file. From
        // here on the engine's own idea of the journal no longer matches the disk, so the tests
        // that use this helper go on with a new engine.
        WriteFixtureReceipt(engine, host);
        // The result has one state record at 0, the first line at 715, the second at 1233, its
        // three gift links at 1751 and the payment at 1822, 2469 bytes in all.
        const QByteArray bytes = InPlaceLayout(file());
        QFile f(engine.Journal.Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The damaged journals kept beside the journal.
    QStringList damagedFiles() const
    {
        // Names without the directory, which is the form readFile takes and the damage message
        // quotes.
        return QDir(dir.path()).entryList({QStringLiteral("tmprec-damaged-*")}, QDir::Files);
    }

    // The journal holds the records of the file given after a state record (the
    // engine's own), either as they were or written again as a log, closed by
    // the state record they lead to, when recovery wrote the journal; after a
    // damaged one, the note of what was lost follows in a commit of its own.
    void expectJournalKeeps(const QByteArray &records) const
    {
        QByteArray bytes = file();
        EXPECT_EQ(IntAt(bytes, 0), 0);
        EXPECT_EQ(IntAt(bytes, 4), 707);
        // Right after the records when they close no commit of their own (the state record alone).
        const qint64 noteAt = records.size() + (records.size() > 715 ? 715 : 0);
        // The size test comes first so that IntAt never reads past the end. Type 4 is the note of
        // what was lost.
        const bool noted = bytes.size() > noteAt + 8 && IntAt(bytes, noteAt) == 4;
        if (noted) {
            // The note and the state record that closes its commit.
            bytes.remove(noteAt, 8 + IntAt(bytes, noteAt + 4) + 715);
            // The states the box's dialog went through, each a commit of its own.
            while (bytes.size() >= records.size() + 2 * 715 && IntAt(bytes, bytes.size() - 715) == 0
                   && IntAt(bytes, bytes.size() - 711) == 707)
                bytes.chop(715);
        }
        // What remains beyond the records given: 0 when recovery left the records as they were,
        // 715 when it wrote them again and closed them with a state record.
        const qint64 closing = bytes.size() - records.size();
        if (closing == 0) {
            // The first 715 bytes are left out because the state record there is the engine's own
            // and may differ from the one before the stop.
            EXPECT_EQ(bytes.mid(715), records.mid(715)) << "the journal keeps the records recovered";
        } else {
            // Written again from the recovered receipt: the same records in the same places.
            for (qint64 at = 715; at + 8 <= records.size();) {
                EXPECT_EQ(IntAt(bytes, at), IntAt(records, at)) << "record at " << at;
                EXPECT_EQ(IntAt(bytes, at + 4), IntAt(records, at + 4)) << "record at " << at;
                // In a gift-link record the second number is a count of links of 21 bytes, not a
                // size: three links take 8 + 63 = 71 bytes.
                at += 8 + (IntAt(records, at) == 3 ? qint64(IntAt(records, at + 4)) * 21 : IntAt(records, at + 4));
            }
        }
        // A closing state record is accepted only where there is something to close, that is
        // records after the first state record or a note. A lone state record without a note must
        // not be followed by another.
        EXPECT_TRUE(closing == 0
                    || (closing == 715 && (records.size() > 715 || noted) && IntAt(bytes, records.size()) == 0))
            << bytes.size() << " bytes for " << records.size();
    }

    // Searches every box shown so far, by title, kind and the fixed opening of the text. The rest
    // of the text varies with the file kept and the records lost, so the tests that care compare
    // it themselves.
    static bool damageShown(const FakeRetailHost &h)
    {
        return std::any_of(h.boxes.begin(), h.boxes.end(), [](const T_RMessage &m) {
            return m.Line1 == QStringLiteral("ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΑΡΧΕΙΟ") && m.MsgKind == 1
                && m.Text.startsWith(QStringLiteral("Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο."));
        });
    }

    // The order of these members matters: the host is built on the engine and so must follow it,
    // and the directory comes first so that it is destroyed last, after the engine that writes
    // into it.
    QTemporaryDir dir;
    T_Retail engine;
    FakeRetailHost host{engine};
};

// The journal is a log of commits: the state record, then every commit's
// records closed by the state record they lead to, marked, declaring the sale
// lines and payments the journal holds with it, with the CRC-32 of the commit in
// its last three unused bytes.
TEST_F(RetailJournal, FileLayoutOfAFixtureReceipt)
{
    WriteFixtureReceipt(engine, host);
    const QByteArray bytes = file();
    QList<qint32> types;
    QList<std::pair<qint32, qint32>> declared;
    qint64 commitStart = 0;
    qint64 payment = -1;
    qint64 line2 = -1;
    for (qint64 at = 0; at < bytes.size();) {
        const qint32 type = IntAt(bytes, at);
        const qint32 size = IntAt(bytes, at + 4);
        types << type;
        const qint64 end = at + 8 + (type == 3 ? qint64(size) * 21 : size);
        // Stops the test at a record that claims more than the file holds, before the checks below
        // read inside it.
        ASSERT_LE(end, bytes.size());
        if (type == 0) {
            EXPECT_EQ(size, 707);
            EXPECT_EQ(quint8(bytes[at + 8 + 702]), 2) << "the mark of a log whose state records declare what it holds";
            // The receipt part starts at 308 within the state record's payload; the receipt total
            // is read from the same base further down.
            declared.append({IntAt(bytes, at + 8 + 308 + 298), IntAt(bytes, at + 8 + 308 + 302)});
            // A commit runs from the end of the previous state record to the end of this one. The
            // first commit is the opening state record alone.
            QByteArray commit = bytes.mid(commitStart, end - commitStart);
            const QByteArray stored = commit.mid(commit.size() - 3, 3);
            // The checksum lies inside the bytes it covers, so its three places must be zero while
            // it is computed, just as they were when it was written.
            commit[commit.size() - 3] = commit[commit.size() - 2] = commit[commit.size() - 1] = 0;
            const quint32 crc = quint32(::crc32(0L, reinterpret_cast<const Bytef *>(commit.constData()), uInt(commit.size())));
            // Three of the four CRC bytes fit, the first three in memory: on a little-endian
            // machine 0x12345678 is stored as 78 56 34 and the top byte is dropped.
            EXPECT_EQ(stored, QByteArray(reinterpret_cast<const char *>(&crc), 3)) << "the commit ending at " << end;
            commitStart = end;
        }
        if (type == 1 && IntAt(bytes, at + 8 + 1) == 11)
            line2 = at;
        if (type == 2)
            payment = at;
        at = end;
    }
    // Sales (the journal's start); line 1; line 2 with its links; Subtotal; Payment; the payment.
    EXPECT_EQ(types, (QList<qint32>{0, 1, 0, 1, 3, 0, 0, 0, 2, 0}));
    // Six state records give six pairs. The counts rise with the commit that adds the record, from
    // 0 to 1 to 2 lines; the two state changes after that repeat 2 and 0, and the payment's commit
    // ends with 2 and 1.
    EXPECT_EQ(declared, (QList<std::pair<qint32, qint32>>{{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 1}}))
        << "the sale lines and payments each state record declares";
    // Bytes after the last state record would belong to a commit that never closed, and
    // commitStart would then stay short of the file's end.
    EXPECT_EQ(commitStart, bytes.size()) << "the last commit is closed";
    const qint64 last = bytes.size() - 715;
    EXPECT_EQ(quint8(bytes[last + 8 + 699]), 5) << "the last state record carries the last state";
    EXPECT_EQ(IntAt(bytes, last + 8 + 126), 3) << "ClerkNo";
    // One unit at 2.5 and two units at 2.5 make 7.5.
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, last + 8 + 308 + 148), 7.5) << "the receipt total";

    ASSERT_GT(line2, 0);
    EXPECT_EQ(IntAt(bytes, line2 + 4), 510);
    // A line records the offset at which it stands. A later record for the same line names this
    // offset to replace it, and in the older layout a mismatch counts as damage.
    EXPECT_EQ(IntAt(bytes, line2 + 8 + 384), line2) << "JournalPos";
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, line2 + 8 + 206), 2.0) << "Quantity";
    // 0xC1 is the Greek capital alpha in the single-byte Greek code pages, the letter given to the
    // VAT rate in the fixture's constructor.
    EXPECT_EQ(bytes[line2 + 8 + 135], char(0xC1)) << "VatCode";
    EXPECT_EQ(IntAt(bytes, line2 + 8 + 405), 0) << "no memory reference for the colour";
    // The links follow their line directly, after its 8 bytes of type and size and 510 bytes of
    // payload. Nothing in the link record names the line, so its place alone ties the two
    // together.
    const qint64 links = line2 + 518;
    EXPECT_EQ(IntAt(bytes, links), 3);
    EXPECT_EQ(IntAt(bytes, links + 4), 3);
    EXPECT_EQ(IntAt(bytes, links + 8 + 21), 101) << "second link's rule id";
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, links + 8 + 21 + 8), 2.0);
    EXPECT_EQ(quint8(bytes[links + 8 + 21 + 16]), 1);

    ASSERT_GT(payment, 0);
    EXPECT_EQ(IntAt(bytes, payment + 4), 639);
    EXPECT_EQ(IntAt(bytes, payment + 8 + 629), payment) << "the payment's own position";
    EXPECT_EQ(QByteArray(bytes.constData() + payment + 8 + 97, 16), QByteArray("411122******4444"));
    EXPECT_EQ(quint8(bytes[payment + 8 + 136]), 0) << "no card expiry";
}

TEST_F(RetailJournal, SecretsAndPermissions)
{
    writeFixtureReceipt();
    const QByteArray bytes = file();
    EXPECT_FALSE(bytes.contains(QByteArray(64, 'A')));
    EXPECT_FALSE(bytes.contains("SALTSALT"));
    // The field is blanked in place rather than left out, so the fields after it keep their
    // offsets.
    EXPECT_EQ(QByteArray(bytes.constData() + 8 + 40, 82), QByteArray(82, '\0'));
    EXPECT_EQ(engine.Receipt.StatusRecord().UserKey.text(), QString(64, u'A')) << "memory keeps the operator's key";
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(engine.Journal.Path()).constData(), &info), 0);
    // The helper reopened and truncated the file, which leaves the permissions of an existing file
    // alone, so this is the mode the engine gave it when it created it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RetailJournal, RecoversTheOpenReceiptAfterACrash)
{
    writeFixtureReceipt();
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
    restarted.Journal.SetPath(engine.Journal.Path());
    // The operator's key and salt are not in the journal, so recovery has to ask the host for them
    // by user id. The answer differs from the first till's values on purpose: finding B's in the
    // record proves that they came from here.
    newHost.OnLoadUserSecrets = [](qint32 userId, QString &key, QString &salt) {
        EXPECT_EQ(userId, 7);
        key = QString(64, u'B');
        salt = QStringLiteral("fresh");
        return true;
    };
    ASSERT_TRUE(restarted.Journal.ReadJournal());
    // Recovery asks whether this receipt was already stored before it offers it again. The fake
    // host has no answer set here, and the receipt is treated as still open.
    EXPECT_TRUE(newHost.sent(RetailRequest::RecoveredReceiptStored));
    EXPECT_EQ(restarted.State(), RetailState::Payment);
    ASSERT_EQ(restarted.Receipt.Lines().size(), 2u);
    ASSERT_EQ(restarted.Receipt.Payments().size(), 1u);
    EXPECT_EQ(restarted.Receipt.Header().SaleCount, 2);
    EXPECT_EQ(restarted.Receipt.Header().PaymentCount, 1);
    EXPECT_DOUBLE_EQ(restarted.Receipt.Header().Total, 7.5);
    EXPECT_EQ(restarted.Receipt.Lines()[1].rec.Description.text(), QStringLiteral("ΕΙΔΟΣ 2"));
    EXPECT_TRUE(restarted.Receipt.Lines()[1].color.isEmpty());
    ASSERT_EQ(restarted.Receipt.Lines()[1].giftLinks.size(), 3);
    EXPECT_EQ(restarted.Receipt.Lines()[1].giftLinks[2].GroupId, 202);
    EXPECT_TRUE(restarted.Receipt.Lines()[0].giftLinks.isEmpty());
    EXPECT_EQ(restarted.Receipt.StatusRecord().ClerkName.text(), QStringLiteral("ΜΑΡΙΑ"));
    EXPECT_EQ(restarted.Receipt.StatusRecord().UserKey.text(), QString(64, u'B')) << "re-read from the operators";
    EXPECT_EQ(restarted.Receipt.StatusRecord().UserSalt.text(), QStringLiteral("fresh"));
}

TEST_F(RetailJournal, JournalCutAnywhereKeepsEveryCompleteRecordAndTheCutFile)
{
    writeFixtureReceipt();
    const QByteArray whole = file();
    const qint64 line2 = 715 + 518;
    const qint64 links = line2 + 518;
    const qint64 payment = links + 8 + 63;
    // Ends of whole records, in ascending order because upper_bound below relies on it.
    const qint64 boundaries[] = {715, line2, links, payment, whole.size()};
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    // One engine serves all the cuts, so receipt and host must be cleared on each pass or the
    // lines and boxes of the pass before would be counted.
    restarted.Journal.SetPath(engine.Journal.Path());
    // Every boundary with its neighbours, every field of the state record's
    // start, and a stride through the records.
    std::vector<qint64> cuts = {0, 1, 4, 7, 8, 9, 300};
    for (const qint64 b : boundaries) {
        for (qint64 d = -1; d <= 1; ++d) {
            if (b + d <= whole.size())
                cuts.push_back(b + d);
        }
    }
    for (qint64 cut = 715 + 53; cut < whole.size(); cut += 97)
        cuts.push_back(cut);
    for (const qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        {
            QFile f(engine.Journal.Path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(cut));
        }
        restarted.Receipt.ClearAll(TestReceiptKey());
        newHost.clear();
        const bool recovered = restarted.Journal.ReadJournal();
        // A file that ends exactly after a record looks whole to the reader in this layout, so no
        // damage is reported even when later records are gone.
        const bool atBoundary = std::find(std::begin(boundaries), std::end(boundaries), cut) != std::end(boundaries);
        const QStringList kept = damagedFiles();
        if (atBoundary) {
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_FALSE(damageShown(newHost));
        } else {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(readFile(kept[0]), whole.left(cut)) << "the cut file is kept as it was";
            EXPECT_TRUE(damageShown(newHost));
            // Removed so that the next cut again finds exactly one kept file or none.
            QFile::remove(dir.filePath(kept[0]));
        }
        // Without a whole state record nothing can be recovered: the damaged copy stays, the
        // journal goes and the till starts closed.
        if (cut < 715) {
            EXPECT_FALSE(recovered);
            EXPECT_EQ(restarted.State(), RetailState::Closed);
            EXPECT_FALSE(QFile::exists(engine.Journal.Path()));
            continue;
        }
        ASSERT_TRUE(recovered);
        // A line counts once its last byte is there: the first from 1233 on, the second from 1751
        // on. A cut at 1300 therefore gives one line.
        const std::size_t sales = cut >= links ? 2 : cut >= line2 ? 1 : 0;
        EXPECT_EQ(restarted.Receipt.Lines().size(), sales);
        EXPECT_EQ(restarted.Receipt.Payments().size(), cut >= payment + 647 ? 1u : 0u);
        if (sales == 2) {
            // Links count all together or not at all. A cut inside them, between 1751 and 1822,
            // keeps the second line and leaves it with no links.
            EXPECT_EQ(restarted.Receipt.Lines()[1].giftLinks.size(), cut >= payment ? 3 : 0);
        }
        // The last boundary at or before the cut: 1300 gives 1233. The early continue guarantees
        // that cut is at least 715, so there is always a boundary to step back to.
        const qint64 goodEnd = *std::prev(std::upper_bound(std::begin(boundaries), std::end(boundaries), cut));
        expectJournalKeeps(whole.left(goodEnd));
    }
}

// One kind of damage to the fixture receipt's journal and what survives it.
struct DamageCase
{
    const char *name;
    // Works on the whole file's bytes and may change their number too, as the cases that append or
    // clear do.
    std::function<void(QByteArray &)> damage;
    qint64 goodEnd;  // the end of the records recovered; 0: not even the state record
    int sales;
    // Compared only when both lines are recovered, so it is 0 in the other cases.
    int linksOfSecond;
    int payments;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
// case would be shown as raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

// Places in the fixture's older layout: 715, 1233, 1751, 1822 and the end at 2469. They hold only
// for the bytes that writeFixtureReceipt leaves.
constexpr qint64 line1At = 715;
constexpr qint64 line2At = line1At + 518;
constexpr qint64 linksAt = line2At + 518;
constexpr qint64 paymentAt = linksAt + 8 + 63;
constexpr qint64 wholeSize = paymentAt + 8 + 639;

// Overwrites in place and never grows the array, so offset + 4 must lie within it. data() detaches
// a shared array first, so other copies keep their bytes.
void PutInt(QByteArray &bytes, qint64 offset, qint32 value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void PutDouble(QByteArray &bytes, qint64 offset, double value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// RetailJournal already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RetailJournalDamage : public RetailJournal, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(RetailJournalDamage, RecoversTheRecordsBeforeTheDamageAndKeepsTheFile)
{
    const DamageCase &c = GetParam();
    writeFixtureReceipt();
    QByteArray bytes = file();
    c.damage(bytes);
    {
        QFile f(engine.Journal.Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
    restarted.Journal.SetPath(engine.Journal.Path());
    const bool recovered = restarted.Journal.ReadJournal();

    const QStringList kept = damagedFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith(QStringLiteral("tmprec-damaged-")) && kept[0].endsWith(QStringLiteral(".dat")))
        << kept[0].toStdString();
    EXPECT_EQ(readFile(kept[0]), bytes) << "the damaged file is kept byte for byte";
    ASSERT_TRUE(damageShown(newHost));
    // The kept name is not fixed, so it is taken from the directory and looked for in the message.
    EXPECT_TRUE(newHost.boxes.last().Text.contains(kept[0])) << "the message names the kept file";
    if (c.goodEnd == 0) {
        EXPECT_FALSE(recovered);
        EXPECT_EQ(restarted.State(), RetailState::Closed);
        EXPECT_TRUE(restarted.Receipt.Lines().empty());
        EXPECT_FALSE(QFile::exists(engine.Journal.Path()));
        return;
    }
    ASSERT_TRUE(recovered);
    // Only the bytes before the damage are expected. Whole records after it are given up in this
    // layout, as with the payment when the second line is damaged.
    expectJournalKeeps(bytes.left(c.goodEnd));
    ASSERT_EQ(int(restarted.Receipt.Lines().size()), c.sales);
    EXPECT_EQ(int(restarted.Receipt.Payments().size()), c.payments);
    EXPECT_EQ(restarted.Receipt.Header().SaleCount, c.sales);
    if (c.sales == 2) {
        EXPECT_EQ(restarted.Receipt.Lines()[1].giftLinks.size(), c.linksOfSecond);
    }
    // A damaged price must not reach the receipt even in part: the lines that remain all have the
    // fixture's 2.5.
    for (const auto &line : restarted.Receipt.Lines())
        EXPECT_DOUBLE_EQ(line.rec.Price, 2.5);
    // The total follows the lines recovered, 2.5 for the first alone and 2.5 + 2 x 2.5 = 7.5 for
    // both, so it cannot simply be the sum for the whole receipt.
    const double total = c.sales == 0 ? 0.0 : c.sales == 1 ? 2.5 : 7.5;
    EXPECT_DOUBLE_EQ(restarted.Receipt.Header().Total, total);
}

// Each case names the damage, makes it, and gives the end of the good records with the counts
// expected. Flipping 0x08 turns type 1 into 9, which is no known record, so reading stops at 1233
// with one line. Damage in the link record stops at 1751 and costs the links and the payment but
// not the line. Records appended after the payment leave everything before them, hence wholeSize.
// Damage in the opening state record gives 0, since nothing can be recovered without it.
INSTANTIATE_TEST_SUITE_P(Journals, RetailJournalDamage, ::testing::Values(
    DamageCase{"bit flipped in the second line's type", [](QByteArray &b) { b[line2At] = char(b[line2At] ^ 0x08); },
               line2At, 1, 0, 0},
    DamageCase{"first line's size field", [](QByteArray &b) { PutInt(b, line1At + 4, 511); }, line1At, 0, 0, 0},
    DamageCase{"quantity not a number", [](QByteArray &b) { PutDouble(b, line2At + 8 + 206, std::nan("")); },
               line2At, 1, 0, 0},
    DamageCase{"quantity out of range", [](QByteArray &b) { PutDouble(b, line2At + 8 + 206, 1e300); }, line2At, 1,
               0, 0},
    DamageCase{"price out of range", [](QByteArray &b) { PutDouble(b, line1At + 8 + 214, -1e12); }, line1At, 0, 0,
               0},
    DamageCase{"points per unit out of range", [](QByteArray &b) { PutInt(b, line2At + 8 + 286, 2000000000); },
               line2At, 1, 0, 0},
    DamageCase{"text longer than its field", [](QByteArray &b) { b[line2At + 8 + 69] = char(200); }, line2At, 1, 0, 0},
    DamageCase{"line at another place than it says", [](QByteArray &b) { PutInt(b, line2At + 8 + 384, line1At); },
               line2At, 1, 0, 0},
    DamageCase{"state record in the middle", [](QByteArray &b) { PutInt(b, line2At, 0); }, line2At, 1, 0, 0},
    DamageCase{"huge gift-link count", [](QByteArray &b) { PutInt(b, linksAt + 4, 0x7fffffff); }, linksAt, 2, 0, 0},
    DamageCase{"no gift links", [](QByteArray &b) { PutInt(b, linksAt + 4, 0); }, linksAt, 2, 0, 0},
    DamageCase{"gift-link quantity infinite",
               [](QByteArray &b) { PutDouble(b, linksAt + 8 + 21 + 8, std::numeric_limits<double>::infinity()); },
               linksAt, 2, 0, 0},
    DamageCase{"gift links after a payment", [](QByteArray &b) { b.append(b.mid(linksAt, 8 + 63)); }, wholeSize,
               2, 3, 1},
    DamageCase{"payment amount infinite",
               [](QByteArray &b) { PutDouble(b, paymentAt + 8 + 1, -std::numeric_limits<double>::infinity()); },
               paymentAt, 2, 3, 0},
    DamageCase{"payment at another place", [](QByteArray &b) { PutInt(b, paymentAt + 8 + 629, 0); }, paymentAt, 2, 3,
               0},
    DamageCase{"unknown record after the last", [](QByteArray &b) { b.append(QByteArray(8, '\x07')); },
               wholeSize, 2, 3, 1},
    DamageCase{"receipt total not a number",
               [](QByteArray &b) { PutDouble(b, 8 + 308 + 148, std::nan("")); }, 0, 0, 0, 0},
    DamageCase{"state record's size", [](QByteArray &b) { PutInt(b, 4, 706); }, 0, 0, 0, 0},
    DamageCase{"negative line count", [](QByteArray &b) { PutInt(b, 8 + 308 + 192, -1); }, 0, 0, 0, 0},
    DamageCase{"empty file", [](QByteArray &b) { b.clear(); }, 0, 0, 0, 0}));

TEST_F(RetailJournal, LinesCommittedAfterADamagedRecoveryFollowTheRecoveredOnes)
{
    writeFixtureReceipt();
    QByteArray bytes = file();
    // Only the second line is unreadable, so one line worth 2.5 survives and the payment added
    // below matches it.
    PutDouble(bytes, line2At + 8 + 206, std::nan(""));
    {
        QFile f(engine.Journal.Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.Journal.SetPath(engine.Journal.Path());
    ASSERT_TRUE(restarted.Journal.ReadJournal());
    ASSERT_EQ(restarted.Receipt.Lines().size(), 1u);
    TPayLineRec payment{};
    payment.Committed = 1;
    payment.Amount = 2.5;
    restarted.Receipt.AddPayment(payment, TestReceiptKey());
    // The first number is the index of the record in the receipt. The -1 says that it is new and
    // replaces no earlier record.
    restarted.Journal.WriteJournal(JournalRecord::Payment, 0, -1);

    T_Retail again;
    FakeRetailHost thirdHost(again);
    again.Journal.SetPath(engine.Journal.Path());
    ASSERT_TRUE(again.Journal.ReadJournal());
    EXPECT_EQ(again.Receipt.Lines().size(), 1u);
    ASSERT_EQ(again.Receipt.Payments().size(), 1u);
    EXPECT_DOUBLE_EQ(again.Receipt.Payments()[0].Amount, 2.5);
    // What the first start could not read is said again, as it was said then,
    // and the receipt is still not proven whole; no file is kept a second time.
    ASSERT_TRUE(damageShown(newHost));
    ASSERT_TRUE(damageShown(thirdHost));
    const QString first = newHost.boxes.last().Text;
    // The part after this heading describes the receipt as it stands, which the payment has
    // changed since. Only the part before it, what was lost, must be the same in both messages.
    const QString lost = first.left(first.indexOf(QStringLiteral("Στην απόδειξη:")));
    EXPECT_TRUE(thirdHost.boxes.last().Text.startsWith(lost)) << thirdHost.boxes.last().Text.toStdString();
    // A readable journal is not enough: the note of the loss travels with it, so a second clean
    // restart must not turn the receipt into one that is known to be complete.
    EXPECT_FALSE(again.Journal.ProvenWhole());
    EXPECT_EQ(damagedFiles().size(), 1) << "the first damaged file only";
}

TEST_F(RetailJournal, PointsBeyondTheCounterAreHeldAtItsLimit)
{
    host.logIn(1);
    engine.SetState(RetailState::Sales);
    // Each line is worth 1e6 x 1000000 = 1e12 points, far above the limit of 2147483647. Several
    // lines are needed because the sum of values already held at the limit would overflow again in
    // the receipt's total.
    for (int i = 0; i < 3; ++i) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.Quantity = 1e6;
        line->rec.Price = 1;
        line->rec.PointsPerUnit = 1000000;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
        engine.Journal.WriteJournal(JournalRecord::SaleLine, i, -1);
    }
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.Journal.SetPath(engine.Journal.Path());
    ASSERT_TRUE(restarted.Journal.ReadJournal());
    ASSERT_EQ(restarted.Receipt.Lines().size(), 3u);
    EXPECT_EQ(restarted.Receipt.Lines()[0].rec.Points, std::numeric_limits<qint32>::max());
    EXPECT_EQ(restarted.Receipt.Header().Points, std::numeric_limits<qint32>::max());
    // A value that is too large once computed is capped, not taken for damage. It is the points
    // per unit that have a range: 1000000 passes here, while 2000000000 is refused in the damage
    // cases.
    EXPECT_FALSE(damageShown(newHost));
}

TEST_F(RetailJournal, StoredReceiptMakesTheJournalObsolete)
{
    writeFixtureReceipt();
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    // The host answers that the receipt is already stored. Recovering it would then offer the same
    // receipt twice, so ReadJournal returns false and removes the file.
    newHost.answers[RetailRequest::RecoveredReceiptStored] = 1;
    restarted.Journal.SetPath(engine.Journal.Path());
    EXPECT_FALSE(restarted.Journal.ReadJournal());
    EXPECT_FALSE(QFile::exists(engine.Journal.Path()));
    EXPECT_EQ(restarted.State(), RetailState::Closed);
    EXPECT_TRUE(restarted.Receipt.Lines().empty());
}

// A commit cut off anywhere (a stop in the middle of its one write, a power cut
// before its blocks reached the disk) never happened: the journal recovers the
// commit before it, with the amount paid of that commit's payment lines, tells
// of no damage, and cuts the rest away so that the next commit follows it.
TEST_F(RetailJournal, ATornLastCommitRecoversTheCommitBeforeIt)
{
    WriteFixtureReceipt(engine, host);
    const QByteArray whole = file();
    // The last commit is the payment, 8 + 639 bytes, and the state record of 715 that closes it:
    // 1362 bytes that count together or not at all.
    const qint64 before = whole.size() - 8 - qint64(sizeof(TPayLineRec)) - 715; // the payment's commit
    // Every length is tried, from the clean end of the commit before to the whole file. Even with
    // one byte missing the payment is dropped, although its own record is complete by then.
    for (qint64 cut = before; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        {
            QFile f(engine.Journal.Path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(cut));
        }
        T_Retail restarted;
        FakeRetailHost newHost(restarted);
        restarted.SetupSettings().VatTable[1] = {QChar(u'Α'), 24};
        restarted.Journal.SetPath(engine.Journal.Path());
        ASSERT_TRUE(restarted.Journal.ReadJournal());
        const bool complete = cut == whole.size();
        // The same in both outcomes, because the commit before the payment had already entered
        // this state.
        EXPECT_EQ(restarted.State(), RetailState::Payment);
        ASSERT_EQ(restarted.Receipt.Payments().size(), complete ? 1u : 0u);
        // The amount paid must go with the payment line: a receipt without the payment but with
        // 7.5 paid would count money that it cannot show.
        EXPECT_DOUBLE_EQ(restarted.Receipt.Header().Paid, complete ? 7.5 : 0.0);
        EXPECT_EQ(restarted.Receipt.Lines().size(), 2u);
        EXPECT_FALSE(damageShown(newHost));
        EXPECT_TRUE(damagedFiles().isEmpty());
        EXPECT_EQ(file(), whole.left(complete ? cut : before)) << "the cut commit is cut away";
    }
}

// Journal first, device second: a line is in the journal before the device is
// asked for it; the device's refusal puts the journal back as it was, and the
// commit rewrites the record in its place.
TEST_F(RetailJournal, ALineReachesTheJournalBeforeTheDevice)
{
    host.logIn(1);
    // Adds a line that is not yet committed and answers its index, by which the journal calls
    // below refer to it.
    const auto newLine = [this](const char *description) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Kind = SaleLineKind::Sale;
        line->rec.Quantity = 1;
        line->rec.Price = 2.5;
        line->rec.Description.setText(QString::fromUtf8(description));
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
        return qint32(engine.Receipt.Lines().size() - 1);
    };
    QByteArray journalWhenAsked;
    // Photographs the journal at the moment the device is asked for the line, which is the only
    // way to see the order of the two steps. Requests of other kinds get 0.
    host.answer = [&](RetailRequest code, const QString &) {
        if (code != RetailRequest::SendSaleLine)
            return 0;
        journalWhenAsked = file();
        return host.answers.value(code, 0);
    };

    // A negative answer is the device's refusal and 1 its consent.
    host.answers[RetailRequest::SendSaleLine] = -1;
    const qint32 first = newLine("ΠΡΩΤΟ");
    EXPECT_FALSE(engine.Journal.JournalThenSend(JournalRecord::SaleLine, first, RetailRequest::SendSaleLine));
    ASSERT_EQ(journalWhenAsked.size(), 715 + 518 + 715) << "written before the device was asked";
    // The record already says committed while the line in memory does not, so a stop right after
    // the device's consent recovers the line.
    EXPECT_EQ(journalWhenAsked.at(715 + 8), 1) << "as committed";
    // The opening state record is ahead of the till in the same way: the test itself enters Sales
    // only after the device has agreed.
    EXPECT_EQ(RetailState(quint8(journalWhenAsked.at(8 + 699))), RetailState::Sales);
    EXPECT_FALSE(QFile::exists(engine.Journal.Path())) << "refused: a journal that began with the line goes";
    EXPECT_EQ(engine.Journal.TakeJournaledPosition(JournalRecord::SaleLine, first), -1);

    host.answers[RetailRequest::SendSaleLine] = 1;
    ASSERT_TRUE(engine.Journal.JournalThenSend(JournalRecord::SaleLine, first, RetailRequest::SendSaleLine));
    // The offset of the record written ahead, just after the opening state record. It is handed to
    // WriteJournal below; without it the commit would count as a second line.
    const qint32 position = engine.Journal.TakeJournaledPosition(JournalRecord::SaleLine, first);
    EXPECT_EQ(position, 715);
    engine.Receipt.ChangeLine(std::size_t(first), TestReceiptKey()).rec.Committed = 1;
    engine.SetState(RetailState::Sales);
    engine.Journal.WriteJournal(JournalRecord::SaleLine, first, position);
    const QByteArray oneLine = file();
    // The log only grows, so the commit's record stands at the end, 518 + 715 bytes before it. It
    // takes the earlier one's place by naming its offset, 715.
    EXPECT_EQ(IntAt(oneLine, oneLine.size() - 715 - 518 + 8 + 384), 715) << "the commit's record takes the place of the one ahead";
    {
        T_Retail restarted;
        FakeRetailHost newHost(restarted);
        restarted.Journal.SetPath(engine.Journal.Path());
        ASSERT_TRUE(restarted.Journal.ReadJournal());
        // Two records of the line are in the file, but the second names the first, so the reader
        // makes one line of them.
        EXPECT_EQ(restarted.Receipt.Lines().size(), 1u);
    }

    host.answers[RetailRequest::SendSaleLine] = -1;
    const qint32 second = newLine("ΔΕΥΤΕΡΟ");
    EXPECT_FALSE(engine.Journal.JournalThenSend(JournalRecord::SaleLine, second, RetailRequest::SendSaleLine));
    EXPECT_EQ(journalWhenAsked.size(), oneLine.size() + 518 + 715);
    // Only the bytes added for the refused line are cut off. The first line's commits must come
    // through untouched, as the device has already taken that line.
    EXPECT_EQ(file(), oneLine) << "refused: the journal is the one before, byte for byte";
}

TEST_F(RetailJournal, HeaderOnlyAndRewriteInPlace)
{
    host.logIn(1);
    engine.SetState(RetailState::Sales);
    EXPECT_EQ(file().size(), 715) << "entering the sales state writes the header";
    {
        T_Retail restarted;
        FakeRetailHost newHost(restarted);
        restarted.Journal.SetPath(engine.Journal.Path());
        ASSERT_TRUE(restarted.Journal.ReadJournal());
        EXPECT_EQ(restarted.State(), RetailState::Sales);
        EXPECT_TRUE(restarted.Receipt.Lines().empty());
    }
    WriteFixtureReceipt(engine, host);
    const qint64 size = file().size();
    TSaleLine &line = engine.Receipt.ChangeLine(1, TestReceiptKey());
    const qint32 place = line.rec.JournalPos;
    line.giftLinks[0].Used = 1;
    line.giftLinks[0].Quantity = 9;
    // The earlier place is passed instead of -1, which makes this a change of the second line and
    // not a third line.
    engine.Journal.WriteJournal(JournalRecord::SaleLine, 1, place);
    const QByteArray bytes = file();
    // One commit more: the line with its links, naming the place of the line it replaces.
    ASSERT_EQ(bytes.size(), size + 518 + 8 + 63 + 715);
    EXPECT_EQ(IntAt(bytes, size + 8 + 384), place);
    EXPECT_EQ(line.rec.JournalPos, place) << "the line keeps its place";
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.Journal.SetPath(engine.Journal.Path());
    ASSERT_TRUE(restarted.Journal.ReadJournal());
    ASSERT_EQ(restarted.Receipt.Lines().size(), 2u);
    ASSERT_EQ(restarted.Receipt.Lines()[1].giftLinks.size(), 3);
    EXPECT_DOUBLE_EQ(restarted.Receipt.Lines()[1].giftLinks[0].Quantity, 9.0);
    // The replaced line stands before the payment in the log. Taking its place must not undo the
    // commits that came after it.
    EXPECT_EQ(restarted.Receipt.Payments().size(), 1u) << "the payment is still there";
}

// ---- Add-ons after a kill --------------------------------------------------------

// Where the till is killed while a receipt with add-ons is open.
enum class AddOnKill {
    AfterLineWithAddOns,   // an order's line committed with its add-ons
    AfterAddOnsChanged,    // add-ons chosen on a committed line
    AfterAnEarlierReceipt, // a receipt with add-ons ended, the next one has none
};

struct AddOnKillCase
{
    const char *name;
    AddOnKill at;
    // One entry for each line in receipt order, empty for a line without add-ons, so the number of
    // lines is checked as well.
    QList<QByteArray> recovered; // the add-ons of the recovered lines
};

// The lengths are given because the bytes include zeros: without them the array would end at the
// first zero.
const QByteArray extra12("\x0C\x00\x00\x00", 4);
const QByteArray extra12Removal15("\x0C\x00\x00\x00\xF1\xFF\xFF\xFF", 8);

class RetailJournalAddOns : public RetailJournal, public ::testing::WithParamInterface<AddOnKillCase>
{
protected:
    // Static and given its till, because the test also adds a line to the restarted engine. Totals
    // are recalculated before the journal is written, so that the state record closing the commit
    // carries the line's amount.
    static void commitLine(T_Retail &till, const QByteArray &addOns)
    {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.Kind = SaleLineKind::Sale;
        line->rec.PriceId = 10 + qint32(till.Receipt.Lines().size());
        line->rec.Quantity = 1;
        line->rec.Price = 2.5;
        line->addOns = addOns;
        till.Receipt.AddLine(std::move(line), TestReceiptKey());
        till.Receipt.PointAtLine(qint32(till.Receipt.Lines().size()), TestReceiptKey());
        till.RecalcReceiptTotals();
        // The new line is the last one, so its index is the sale count less one, which holds only
        // once the receipt has counted it.
        till.Journal.WriteJournal(JournalRecord::SaleLine, till.Receipt.Header().SaleCount - 1, -1);
    }

    // The till's work up to the kill, in a child process killed there.
    void runAndKill(AddOnKill at)
    {
        // The child works on a copy of the engine and host but on the same directory. It must end
        // by SIGKILL: a normal end would run the destructors, and the temporary directory would be
        // deleted before the parent could read it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            host.logIn(1);
            engine.SetState(RetailState::Sales);
            if (at == AddOnKill::AfterAnEarlierReceipt) {
                commitLine(engine, extra12);
                engine.Journal.DeleteJournal(); // the receipt ended
                engine.Receipt.RestoreLines({}, engine.Receipt.Payments(), TestReceiptKey());
                engine.SetState(RetailState::Free);
                engine.SetState(RetailState::Sales);
                commitLine(engine, QByteArray());
            } else {
                commitLine(engine, QByteArray());
                commitLine(engine, extra12);
                if (at == AddOnKill::AfterAddOnsChanged) {
                    engine.Receipt.ChangeLine(0, TestReceiptKey()).addOns = extra12Removal15;
                    // Only the add-ons are written: the line's own record in the journal is not
                    // touched by this change.
                    engine.Journal.WriteJournalAddOns();
                }
            }
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the child reached the kill. A crash or a failed step on the way would end it
        // otherwise, and the journal would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
};

TEST_P(RetailJournalAddOns, TheOpenReceiptsAddOnsSurviveAKill)
{
    const AddOnKillCase c = GetParam();
    runAndKill(c.at);
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.Journal.SetPath(engine.Journal.Path());
    ASSERT_TRUE(restarted.Journal.ReadJournal());
    QList<QByteArray> recovered;
    for (const auto &line : restarted.Receipt.Lines())
        recovered << line.addOns;
    EXPECT_EQ(recovered, c.recovered);

    // The receipt goes on after the restart: a further line and a later kill keep them too.
    commitLine(restarted, extra12);
    // Reads what the restarted till has written since, without that till closing anything first,
    // which stands for the second kill.
    T_Retail again;
    FakeRetailHost thirdHost(again);
    again.Journal.SetPath(engine.Journal.Path());
    ASSERT_TRUE(again.Journal.ReadJournal());
    ASSERT_EQ(again.Receipt.Lines().size(), c.recovered.size() + 1);
    EXPECT_EQ(again.Receipt.Lines().back().addOns, extra12);
    // The first line's add-ons must survive being recovered and written again, not merely the
    // first reading.
    EXPECT_EQ(again.Receipt.Lines().front().addOns, c.recovered.front());

    restarted.Journal.DeleteJournal();
    // Add-ons live in a file of their own. Left behind, it could be matched with the lines of the
    // next receipt.
    EXPECT_FALSE(QFile::exists(restarted.Journal.AddOnsJournalPath())) << "the add-ons go with the journal";
}

INSTANTIATE_TEST_SUITE_P(Kills, RetailJournalAddOns,
    ::testing::Values(AddOnKillCase{"AfterLineWithAddOns", AddOnKill::AfterLineWithAddOns, {QByteArray(), extra12}},
                      AddOnKillCase{"AfterAddOnsChanged", AddOnKill::AfterAddOnsChanged, {extra12Removal15, extra12}},
                      AddOnKillCase{"AfterAnEarlierReceipt", AddOnKill::AfterAnEarlierReceipt, {QByteArray()}}),
    [](const ::testing::TestParamInfo<AddOnKillCase> &info) { return std::string(info.param.name); });

} // namespace
