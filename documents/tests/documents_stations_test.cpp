#include "documentsfixture.h"

#include <documents/model/DocumentTotals.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>

#include <testsupport/storedrows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

const QString StaleMessage = QStringLiteral("Το παραστατικό άλλαξε ή διαγράφηκε από άλλο σταθμό. "
                                            "Ανοίξτε το ξανά και καταχωρήστε τις αλλαγές σας.");

// Two workstations saving documents of one site database through the server
// (HESTOVA_FB_SERVER); skipped when no server is set.
class TwoStationsTest : public DocumentsTest
{
protected:
    void SetUp() override
    {
        if (TestDatabase::serverPrefix().isEmpty())
            GTEST_SKIP() << "HESTOVA_FB_SERVER is not set";
        DocumentsTest::SetUp();
        other = std::make_unique<Station>(databasePath(), DataMod->IBase.params());
    }

    void TearDown() override
    {
        other.reset();
        DocumentsTest::TearDown();
    }

    QString databasePath() const override { return TestDatabase::serverPrefix() + u':' + db.path(); }

    // The totals equal the sums of the stored documents: a rebuild from the documents
    // changes none of their rows.
    static void expectTotalsOfTheStoredDocuments()
    {
        const QStringList posted = totalRows();
        RebuildYearTotals(DataMod->IBTransaction, 1, 1);
        EXPECT_EQ(totalRows(), posted) << "totals that differ from the sums of the stored lines and payments";
    }

    // Lines and payments whose header is not stored.
    static QStringList orphans()
    {
        DataMod->IBTransaction.commitRetaining();
        return StoredRows(DataMod->IBTransaction,
                          QStringLiteral("SELECT 'ITEMSALE ' || S.IS_ID AS ORPHAN FROM ITEMSALE S WHERE NOT EXISTS "
                                         "(SELECT 1 FROM RECEIPT R WHERE R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS) "
                                         "UNION ALL SELECT 'PAYMENT ' || P.PT_ID FROM PAYMENT P WHERE NOT EXISTS "
                                         "(SELECT 1 FROM RECEIPT R WHERE R.RC_ID = P.RC_ID AND R.RC_POS = P.PT_POS)"));
    }

    std::unique_ptr<Station> other;
};

void saveOrFail(DocumentsTest::Station &station, bool deleting = false)
{
    const TDocumentSaveResult saved = station.Save->Save(deleting);
    EXPECT_TRUE(saved.Saved) << saved.Message.toStdString();
}

void deleteDocument(DocumentsTest::Station &station)
{
    saveOrFail(station, true);
}

void deleteFirstLine(DocumentsTest::Station &station)
{
    TFIBDataSet &lines = *station.Sets->Sets().Lines;
    lines.First();
    lines.Delete();
    saveOrFail(station);
}

void moveToApril(DocumentsTest::Station &station)
{
    TFIBDataSet &header = *station.Sets->Sets().Header;
    header.Edit();
    header.FieldByName(QStringLiteral("RC_DATE")).SetValue(QDate(2026, 4, 14));
    header.Post();
    saveOrFail(station);
}

void changeFirstLine(DocumentsTest::Station &station)
{
    TFIBDataSet &lines = *station.Sets->Sets().Lines;
    lines.First();
    lines.Edit();
    lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(5);
    lines.FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(64);
    lines.Post();
}

void addLine(DocumentsTest::Station &station)
{
    TFIBDataSet &lines = *station.Sets->Sets().Lines;
    lines.Append();
    lines.FieldByName(QStringLiteral("IS_KIND")).SetAsInteger(1);
    lines.FieldByName(QStringLiteral("IP_ID")).SetAsInteger(21);
    lines.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(QStringLiteral("B21"));
    lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(4);
    lines.FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(40);
    lines.FieldByName(QStringLiteral("IS_VALUE")).SetAsFloat(49.6);
    lines.FieldByName(QStringLiteral("IS_DATE")).SetValue(March);
    lines.FieldByName(QStringLiteral("IS_TIME")).SetValue(QTime(10, 0));
    lines.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(10);
    lines.Post();
}

// The second station opened the document before the first saved a change of it:
// its save is refused with the message, posts nothing and keeps its change; the
// document reopened takes the change entered again.
TEST_F(TwoStationsTest, AChangeOnACopyAnotherStationChangedOrDeletedIsRefused)
{
    const struct
    {
        const char *name;
        std::function<void(Station &)> first;  // saved by the first station
        std::function<void(Station &)> second; // entered at the second, on the copy it opened before
        bool stored;                           // the document is stored after the first's save
    } cases[] = {
        {"the document deleted, a line changed", deleteDocument, changeFirstLine, false},
        {"the line deleted, the same line changed", deleteFirstLine, changeFirstLine, true},
        {"the document moved to another month, a line changed", moveToApril, changeFirstLine, true},
        {"the document deleted, a line added", deleteDocument, addLine, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const TDocumentSaveResult created =
            saveNew(*station, 10, March, {{11, 2, 20}, {12, 1, 7.5}}, {{41, 34.1}});
        ASSERT_TRUE(created.Saved) << created.Message.toStdString();
        const int rcId = lastDocument();
        open(*station, rcId);
        open(*other, rcId);

        test.first(*station);
        test.second(*other);
        const TDocumentSaveResult refused = other->Save->Save();
        EXPECT_FALSE(refused.Saved);
        EXPECT_TRUE(refused.Stale);
        EXPECT_EQ(refused.Message, StaleMessage);
        EXPECT_TRUE(other->Sets->Sets().Lines->UpdatesPending()) << "the user's change is kept";
        expectTotalsOfTheStoredDocuments();
        EXPECT_EQ(orphans(), QStringList());

        if (test.stored) {
            open(*other, rcId);
            test.second(*other);
            saveOrFail(*other);
            expectTotalsOfTheStoredDocuments();
        } else {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = %1").arg(rcId)).toInt(), 0);
        }
    }
}

// What a station's datasets hold of a document, and what is stored of it: its
// marker (RC_COMMENT), its lines as "variant:quantity" and its payments' values.
QString heldDocument(const TDocumentSets &sets)
{
    QStringList lines;
    for (sets.Lines->First(); !sets.Lines->Eof(); sets.Lines->Next())
        lines << QStringLiteral("%1:%2")
                     .arg(sets.Lines->FieldByName(QStringLiteral("IP_ID")).AsInteger())
                     .arg(sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), 0, 'f', 3);
    QStringList payments;
    for (sets.Payments->First(); !sets.Payments->Eof(); sets.Payments->Next())
        payments << QString::number(sets.Payments->FieldByName(QStringLiteral("PT_VALUE")).AsFloat(), 'f', 3);
    lines.sort();
    payments.sort();
    return sets.Header->FieldByName(QStringLiteral("RC_COMMENT")).AsString() + u'|' + lines.join(u',') + u'|'
           + payments.join(u',');
}

// The stored document in one snapshot; empty when it is not stored.
QString storedDocument(fb::Connection &connection, int rcId)
{
    fb::Transaction snapshot(&connection);
    snapshot.setParams({QStringLiteral("concurrency"), QStringLiteral("wait")});
    snapshot.start();
    const QVariantMap key{{QStringLiteral("RC_ID"), rcId}};
    const QStringList header =
        StoredRows(snapshot, QStringLiteral("SELECT RC_COMMENT FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = 1"), key);
    QStringList lines = StoredRows(snapshot,
                                   QStringLiteral("SELECT IP_ID || ':' || IS_QUANT AS L FROM ITEMSALE "
                                                  "WHERE RC_ID = :RC_ID AND IS_POS = 1"),
                                   key);
    QStringList payments = StoredRows(
        snapshot, QStringLiteral("SELECT PT_VALUE FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = 1"), key);
    snapshot.commit();
    if (header.isEmpty())
        return {};
    for (QStringList *rows : {&lines, &payments}) {
        for (QString &row : *rows)
            row = row.section(u'=', 1);
        rows->sort();
    }
    return header.constFirst().section(u'=', 1) + u'|' + lines.join(u',') + u'|' + payments.join(u',');
}

// The stored documents that carry a save's marker.
int markedDocuments(fb::Connection &connection, const QString &marker)
{
    fb::Transaction read(&connection);
    read.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    const int count = fb::SelectValue(read, QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_COMMENT = :MARKER"),
                                      {{QStringLiteral("MARKER"), marker}})
                          .toInt();
    read.commit();
    return count;
}

// Two stations save new documents, edits and deletes at random on the same few
// documents at once. Whatever mix of saves and refusals results, every total
// equals the sums of the stored documents, no line or payment outlives its header,
// and every save that succeeded is stored as the station saved it until another
// save of that document follows.
TEST_F(TwoStationsTest, ARandomLoadOnSharedDocumentsKeepsTheTotalsAndEverySave)
{
    std::vector<int> pool;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(saveNew(*station, 10, March.addDays(7 * i), {{11, 2, 20}, {12, 1, 7.5}}, {{41, 34.1}}).Saved);
        pool.push_back(lastDocument());
    }
    const QString path = databasePath();
    const QStringList params = DataMod->IBase.params();
    std::mutex poolLock;
    struct Outcome
    {
        int refused = 0;
        QStringList faults;
    };
    Outcome outcomes[2];

    const auto work = [&](unsigned seed, Outcome &outcome) {
        try {
            Station mine(path, params);
            // Total rows taken in opposite orders by the two stations make a deadlock the
            // server finds only after its DeadlockTimeout: these stations wait a second at
            // most on a lock, then the save runs again.
            mine.Transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                        QStringLiteral("wait"), QStringLiteral("lock_timeout=1")});
            mine.Save->Options().Attempts = 6;
            const TDocumentSets sets = mine.Sets->Sets();
            std::mt19937 random(seed);
            const auto below = [&random](int n) { return int(random() % unsigned(n)); };
            for (int step = 0; step < 60; ++step) {
                const QString marker = QStringLiteral("S%1-%2").arg(seed).arg(step);
                const int action = below(10);
                int rcId = 0;
                bool deleting = false;
                if (action < 2) {
                    newDocument(mine, 10, March.addDays(below(40)), {{11 + below(2), double(1 + below(5)), 10}},
                                {{41, 12.4}});
                } else {
                    {
                        const std::lock_guard<std::mutex> guard(poolLock);
                        if (pool.empty())
                            continue;
                        rcId = pool[size_t(below(int(pool.size())))];
                    }
                    open(mine, rcId);
                    if (sets.Header->IsEmpty())
                        continue;
                    deleting = action < 3;
                    if (!deleting) {
                        if (below(4) == 0) {
                            sets.Header->Edit();
                            sets.Header->FieldByName(QStringLiteral("RC_DATE")).SetValue(March.addDays(below(40)));
                            sets.Header->FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(10 + below(50));
                            sets.Header->Post();
                        }
                        sets.Lines->First();
                        sets.Lines->MoveBy(below(std::max(1, sets.Lines->RecordCount())));
                        const int change = below(3);
                        if (change == 0 && sets.Lines->RecordCount() > 1) {
                            sets.Lines->Delete();
                        } else if (change == 1 || sets.Lines->IsEmpty()) {
                            addLine(mine);
                        } else {
                            sets.Lines->Edit();
                            sets.Lines->FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(1 + below(9));
                            sets.Lines->FieldByName(QStringLiteral("IS_NETVALUE")).SetAsFloat(5 + below(90));
                            sets.Lines->Post();
                        }
                        if (!sets.Payments->IsEmpty()) {
                            sets.Payments->Edit();
                            sets.Payments->FieldByName(QStringLiteral("PT_VALUE")).SetAsFloat(1 + below(60));
                            sets.Payments->Post();
                        }
                    }
                    // The other station gets its turn between this one's reading and saving.
                    std::this_thread::sleep_for(std::chrono::milliseconds(below(4)));
                }
                if (!deleting) {
                    sets.Header->Edit();
                    sets.Header->FieldByName(QStringLiteral("RC_COMMENT")).SetAsString(marker);
                    sets.Header->Post();
                }
                const TDocumentSaveResult saved = mine.Save->Save(deleting);
                if (!saved.Saved) {
                    // Refused, or failed on locks after every try: nothing of it is stored.
                    outcome.refused += saved.Stale;
                    const bool onLocks = saved.Message.startsWith(QStringLiteral("Η εγγραφή αλλάζει αυτή τη στιγμή"))
                                         || saved.Message.contains(QLatin1String("lock time-out"));
                    if (!saved.Stale && !onLocks)
                        outcome.faults << marker + QStringLiteral(": ") + saved.Message;
                    if (markedDocuments(mine.Connection, marker) != 0)
                        outcome.faults << marker + QStringLiteral(": a save that failed is stored");
                    continue;
                }
                if (deleting) {
                    const std::lock_guard<std::mutex> guard(poolLock);
                    pool.erase(std::remove(pool.begin(), pool.end(), rcId), pool.end());
                    if (!storedDocument(mine.Connection, rcId).isEmpty())
                        outcome.faults << marker + QStringLiteral(": a deleted document is stored");
                    continue;
                }
                rcId = sets.Header->FieldByName(QStringLiteral("RC_ID")).AsInteger();
                const QString held = heldDocument(sets);
                const QString stored = storedDocument(mine.Connection, rcId);
                // A later save of a shared document by the other station stores its own marker;
                // a new one is not shared yet.
                if (action < 2 ? stored != held : stored.startsWith(marker + u'|') && stored != held)
                    outcome.faults << marker + QStringLiteral(": saved ") + held + QStringLiteral(", stored ") + stored;
                if (action < 2) {
                    const std::lock_guard<std::mutex> guard(poolLock);
                    pool.push_back(rcId);
                }
            }
        } catch (const std::exception &error) {
            outcome.faults << QString::fromUtf8(error.what());
        }
    };
    station.reset();
    std::thread first(work, 1u, std::ref(outcomes[0]));
    std::thread second(work, 2u, std::ref(outcomes[1]));
    first.join();
    second.join();

    for (const Outcome &outcome : outcomes)
        EXPECT_EQ(outcome.faults, QStringList());
    EXPECT_GT(outcomes[0].refused + outcomes[1].refused, 0) << "the stations never met on a document";
    expectTotalsOfTheStoredDocuments();
    EXPECT_EQ(orphans(), QStringList());
}

} // namespace
