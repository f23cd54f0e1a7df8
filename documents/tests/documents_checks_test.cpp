/*
 * Exercises the rules that refuse to save or delete a document: the lock date, the read-only user
 * group, a mark on the document and a document without lines. Each case stores a document, lets
 * its callback change the station, then saves and compares the message and the database state with
 * what is expected. The callback and the save share the station's options and data sets, so the
 * callback must leave open the document it wants checked. Plain tests cover the lock date rule and
 * its reading from the parameters.
 */
#include "documentsfixture.h"

#include <documents/model/DocumentChecks.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

#include <functional>

namespace {


// One refused (or allowed) save: what the case prepares in the station, whether it
// deletes, and the message the save gives.
struct CheckCase
{
    const char *name;
    std::function<bool(DocumentsTest::Station &, int stored)> prepare;
    const char16_t *message;
};

// The parameter comes through WithParamInterface because DocumentsTest is already a test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class SaveCheckTest : public DocumentsTest, public ::testing::WithParamInterface<CheckCase>
{
protected:
    // Everything a save writes.
    static QStringList storedState()
    {
        // Row counts alone would miss a changed quantity, date or state, or a number taken from a
        // series, so the figures of those tables are added to them.
        QStringList state = totalRows();
        state.append(value(QStringLiteral("SELECT LIST(RC_ID || ':' || RC_NO || ':' || RC_DATE || ':' || RC_STATE) "
                                          "FROM RECEIPT"))
                         .toString());
        state.append(value(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(SUM(IS_QUANT), 0) FROM ITEMSALE")).toString());
        state.append(value(QStringLiteral("SELECT LIST(DS_NUMBER) FROM DOCSERIES")).toString());
        return state;
    }
};

void editQuantity(DocumentsTest::Station &station)
{
    TFIBDataSet &lines = *station.Sets->Sets().Lines;
    lines.First();
    lines.Edit();
    // 9 differs from the quantities the cases store (1, 2 and 3), so the post is a real change.
    lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(9);
    lines.Post();
}

// What a callback returns goes to Save as its delete flag. An empty message marks a save that must
// succeed. The refusals differ by operation: one text for an insert, one for a change and one for
// a delete.
const CheckCase Cases[] = {
    {"NewDocumentOnTheLockDate",
     [](DocumentsTest::Station &station, int) {
         DocumentsTest::newDocument(station, 10, March, {{11, 1, 10}});
         station.Save->Options().LockDate = March;
         return false;
     },
     u"Δεν επιτρέπεται η εισαγωγή."},
    {"StoredDocumentOnTheLockDate",
     [](DocumentsTest::Station &station, int stored) {
         station.Sets->Open(stored, 1);
         station.Save->Options().LockDate = March;
         editQuantity(station);
         return false;
     },
     u"Δεν επιτρέπεται η μεταβολή."},
    {"DocumentMovedOntoTheLockDate",
     [](DocumentsTest::Station &station, int stored) {
         station.Sets->Open(stored, 1);
         // The stored date lies after this lock, so the old date alone would pass. The new date, 1
         // February, falls in the locked time and is refused with the insert message, not the one
         // for a change.
         station.Save->Options().LockDate = QDate(2026, 2, 28);
         TFIBDataSet &header = *station.Sets->Sets().Header;
         header.Edit();
         header.FieldByName(QStringLiteral("RC_DATE")).SetValue(QDate(2026, 2, 1));
         header.Post();
         return false;
     },
     u"Δεν επιτρέπεται η εισαγωγή."},
    {"EditByGroupOne",
     [](DocumentsTest::Station &station, int stored) {
         station.Sets->Open(stored, 1);
         station.Save->Options().UserGroup = ReadOnlyDocumentGroup;
         editQuantity(station);
         return false;
     },
     u"Δεν επιτρέπεται η μεταβολή."},
    {"DeleteByGroupOne",
     [](DocumentsTest::Station &station, int stored) {
         station.Sets->Open(stored, 1);
         station.Save->Options().UserGroup = ReadOnlyDocumentGroup;
         return true;
     },
     u"Δεν επιτρέπεται η διαγραφή."},
    {"EditOfADocumentWithATaxMark",
     [](DocumentsTest::Station &station, int stored) {
         DocumentsTest::exec(QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, "
                                                     "MY_MARK) VALUES (1, CURRENT_DATE, CURRENT_TIME, %1, 1, '4000')")
                                          .arg(stored));
         station.Sets->Open(stored, 1);
         editQuantity(station);
         return false;
     },
     u"Δεν επιτρέπεται η μεταβολή."},
    // The window saved another document first: the check reads the one it saves now.
    {"EditOfADocumentWithATaxMarkAfterASaveOfAnother",
     [](DocumentsTest::Station &station, int stored) {
         // Both documents pass through the same station and are saved without a mark first. The
         // mark is added only afterwards, to the document that is then opened again, so a check
         // that kept the id or the answer of an earlier save would wrongly let this edit through.
         const TDocumentSaveResult other = DocumentsTest::saveNew(station, 10, March, {{11, 2, 20}});
         EXPECT_TRUE(other.Saved) << other.Message.toStdString();
         const int marked = DocumentsTest::lastDocument();
         DocumentsTest::open(station, stored);
         editQuantity(station);
         const TDocumentSaveResult edited = station.Save->Save();
         EXPECT_TRUE(edited.Saved) << edited.Message.toStdString();
         DocumentsTest::exec(QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, "
                                            "MY_MARK) VALUES (2, CURRENT_DATE, CURRENT_TIME, %1, 1, '4002')")
                                 .arg(marked));
         DocumentsTest::open(station, marked);
         editQuantity(station);
         return false;
     },
     u"Δεν επιτρέπεται η μεταβολή."},
    {"DeleteOfADocumentWithAProviderMark",
     [](DocumentsTest::Station &station, int stored) {
         DocumentsTest::exec(QStringLiteral("INSERT INTO PROVIDER (PR_ID, PR_DATE, PR_TIME, RC_ID, RC_POS, "
                                                     "PR_MARK) VALUES (1, CURRENT_DATE, CURRENT_TIME, %1, 1, '4001')")
                                          .arg(stored));
         station.Sets->Open(stored, 1);
         return true;
     },
     u"Δεν επιτρέπεται η διαγραφή."},
    {"SaveWithoutLines",
     [](DocumentsTest::Station &station, int stored) {
         station.Sets->Open(stored, 1);
         station.Sets->Sets().Lines->First();
         // The stored document has a single line, so this leaves none.
         station.Sets->Sets().Lines->Delete();
         return false;
     },
     u"Δεν υπάρχουν κινήσεις στο παραστατικό"},
    {"EditTheDayAfterTheLockDate",
     [](DocumentsTest::Station &station, int stored) {
         station.Sets->Open(stored, 1);
         // With the lock one day before the document's date the edit goes through, which fixes the
         // other side of the boundary.
         station.Save->Options().LockDate = March.addDays(-1);
         editQuantity(station);
         return false;
     },
     u""},
};

TEST_P(SaveCheckTest, RefusedWithItsMessageAndNothingWritten)
{
    const CheckCase &check = GetParam();
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 3, 30}}).Saved);
    const int stored = lastDocument();
    open(*station, stored);
    const bool deleting = check.prepare(*station, stored);
    // Taken after the callback, because a callback may write to the database itself, as the ones
    // that insert a mark do.
    const QStringList before = storedState();
    const TDocumentSaveResult result = station->Save->Save(deleting);
    const QString message = QString::fromUtf16(check.message);
    EXPECT_EQ(result.Message, message);
    EXPECT_EQ(result.Saved, message.isEmpty());
    if (!message.isEmpty()) {
        // A refusal comes before the first attempt to write, so no attempt is counted.
        EXPECT_EQ(result.Attempts, 0);
        EXPECT_EQ(storedState(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveCheckTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST(DocumentChecks, TheLockDateItselfIsLockedAndNoLockDateLocksNothing)
{
    const QDate lock(2025, 12, 31);
    EXPECT_TRUE(IsDateLocked(lock, lock));
    EXPECT_TRUE(IsDateLocked(QDate(2025, 1, 1), lock));
    EXPECT_FALSE(IsDateLocked(QDate(2026, 1, 1), lock));
    // An invalid lock date means that no date is locked.
    EXPECT_FALSE(IsDateLocked(lock, QDate()));
    EXPECT_EQ(InsertRefusal(QDate(2026, 1, 1), lock), QString());
}

TEST_F(DocumentsTest, LockDateIsReadFromTheParameters)
{
    // With no stored parameter the date read is invalid, the same value that IsDateLocked takes as
    // no lock.
    EXPECT_FALSE(ReadLockDate().isValid());
    SetAppInfoDate(QStringLiteral("LOCK_DATE"), QDate(2025, 12, 31).startOfDay());
    EXPECT_EQ(ReadLockDate(), QDate(2025, 12, 31));
}

} // namespace
