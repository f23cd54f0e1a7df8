#include "documentsfixture.h"

#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentNumbering.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {


using NumberingTest = DocumentsTest;

TEST_F(NumberingTest, NextNumberFollowsTheSeriesOrTheCounterItShares)
{
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, DS2_ID, "
                        "DS_PRINTMODE) VALUES (13, 'ΚΟΙ', 1, 5, 'T', 1, 10, 4)"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, DS_PRINTMODE) "
                        "VALUES (14, 'ΜΕΓ', 1, 1234566, 'T', 0, 4)"));
    fb::Transaction &transaction = DataMod->IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    struct Expected
    {
        int series;
        QString number;
        int counter;
    };
    for (const Expected &expected : {Expected{10, QStringLiteral("000042"), 10},
                                     Expected{13, QStringLiteral("000042"), 10},
                                     Expected{12, QString(), -1},
                                     Expected{14, QStringLiteral("1234567"), 14},
                                     Expected{99, QString(), -1}}) {
        const TDocNumberProposal proposal = GetNextDocNumber(transaction, expected.series);
        EXPECT_EQ(proposal.Number, expected.number) << expected.series;
        EXPECT_EQ(proposal.CounterSeries, expected.counter) << expected.series;
    }
    EXPECT_EQ(FormatDocNumber(7), QStringLiteral("000007"));
    EXPECT_THROW(TakeDocNumber(transaction, 99), std::exception);
}

TEST_F(NumberingTest, ANewDocumentIsNumberedAtSaveAndAHandNumberedOneKeepsItsNumber)
{
    const TDocumentSaveResult first = saveNew(*station, 10, March, {{11, 1, 10}});
    ASSERT_TRUE(first.Saved) << first.Message.toStdString();
    EXPECT_EQ(first.Number, QStringLiteral("000042"));
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 42);

    newDocument(*station, 12, March, {{11, 1, 10}});
    station->Sets->Sets().Header->Edit();
    station->Sets->Sets().Header->FieldByName(QStringLiteral("RC_NO")).SetAsString(QStringLiteral("Α-17"));
    const TDocumentSaveResult typed = station->Save->Save();
    ASSERT_TRUE(typed.Saved);
    EXPECT_EQ(typed.Number, QStringLiteral("Α-17"));
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 12")).toInt(), 0);
}

TEST_F(NumberingTest, ASaveFailingAfterItsNumberLeavesTheCounterAsItWas)
{
    newDocument(*station, 10, March, {{11, 1, 10}});
    TFIBDataSet &lines = *station->Sets->Sets().Lines;
    lines.Edit();
    lines.FieldByName(QStringLiteral("IS_TIME")).Clear(); // the column is required
    lines.Post();
    const TDocumentSaveResult failed = station->Save->Save();
    EXPECT_FALSE(failed.Saved);
    EXPECT_FALSE(failed.Message.isEmpty());
    EXPECT_EQ(failed.Attempts, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 41);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
    EXPECT_TRUE(totalRows().isEmpty());

    // Corrected, the same document saves with the number it was first given.
    lines.Edit();
    lines.FieldByName(QStringLiteral("IS_TIME")).SetValue(QTime(10, 0));
    lines.Post();
    const TDocumentSaveResult saved = station->Save->Save();
    ASSERT_TRUE(saved.Saved) << saved.Message.toStdString();
    EXPECT_EQ(saved.Number, QStringLiteral("000042"));
}

// Another station saves into the same series at the same moment: it holds the counter
// until it commits, the waiting save meets the update conflict and runs again.
TEST_F(NumberingTest, TwoStationsSavingAtOnceGetTwoNumbers)
{
    Station other(db.path());
    newDocument(other, 10, March, {{11, 1, 10}});
    other.Save->BeginTry();
    EXPECT_EQ(other.Save->TakeNumber(true), QStringLiteral("000042"));
    other.Save->ApplyAll(false);

    newDocument(*station, 10, March, {{12, 2, 20}});
    TDocumentSaveResult ours;
    std::thread saving([&] { ours = station->Save->Save(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.Save->MarkConversionSource();
    other.Transaction.commit();
    saving.join();

    ASSERT_TRUE(ours.Saved) << ours.Message.toStdString();
    EXPECT_EQ(ours.Number, QStringLiteral("000043"));
    EXPECT_EQ(ours.Attempts, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 43);
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(RC_NO, ',') FROM (SELECT RC_NO FROM RECEIPT ORDER BY RC_NO)"))
                  .toString(),
              QStringLiteral("000042,000043"));
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 1 0 10"));
    EXPECT_EQ(itemTotal(12, monthOf(March)), QStringLiteral("0 2 0 20"));
}

// Another station, saving in another series, holds a total row this save adds to:
// the retried save is numbered again, so the counter keeps up with the numbers given.
class TotalRowConflictTest : public DocumentsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TotalRowConflictTest, ALockConflictOnATotalRowNeverGivesOneNumberTwice)
{
    if (GetParam()) // the rows exist: the waiting save meets an update conflict
        for (int period : {monthOf(March), weekOf(March)})
            exec(QStringLiteral("INSERT INTO ITEMPTOTAL (IP_ID, IT_ID, ITL_TYPE, FP_ID, WH_ID, ITL_Q1, ITL_Q2, ITL_V1, "
                                "ITL_V2) VALUES (11, 1, 1, %1, 1, 0, 0, 0, 0)")
                     .arg(period));
    // else the other station inserts them and the waiting save meets the unique key
    Station other(db.path());
    newDocument(other, 11, March, {{11, 1, 10}});
    other.Save->BeginTry();
    other.Save->TakeNumber(true);
    other.Save->ApplyAll(false);

    newDocument(*station, 10, March, {{11, 3, 30}});
    TDocumentSaveResult ours;
    std::thread saving([&] { ours = station->Save->Save(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.Transaction.commit();
    saving.join();

    ASSERT_TRUE(ours.Saved) << ours.Message.toStdString();
    EXPECT_EQ(ours.Attempts, 2);
    EXPECT_EQ(ours.Number, QStringLiteral("000042"));
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 42);
    EXPECT_EQ(itemTotal(11, monthOf(March)), QStringLiteral("0 2 0 20"));
    EXPECT_EQ(itemTotal(11, weekOf(March)), QStringLiteral("0 2 0 20"));
    const TDocumentSaveResult next = saveNew(*station, 10, March, {{12, 1, 1}});
    EXPECT_EQ(next.Number, QStringLiteral("000043"));
}

INSTANTIATE_TEST_SUITE_P(Rows, TotalRowConflictTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Stored") : std::string("New");
                         });

TEST_F(NumberingTest, TheConvertedDocumentIsMarkedInTheSaveOrTheSaveFails)
{
    ASSERT_TRUE(saveNew(*station, 10, March, {{11, 1, 10}}).Saved);
    const int source = lastDocument();
    newDocument(*station, 10, March, {{11, 1, 10}});
    station->Save->Options().PendingMode = true;
    station->Save->Options().Source = {source, 1, QString()};
    ASSERT_TRUE(station->Save->Save().Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_TRANSD || RC_REFDOC FROM RECEIPT WHERE RC_ID = %1").arg(source))
                  .toString(),
              QStringLiteral("T@ ΤΠ000043"));
    EXPECT_FALSE(station->Save->Options().Source.IsSet());

    newDocument(*station, 10, March, {{11, 1, 10}});
    station->Save->Options().Source = {source, 1, QStringLiteral("@ ΤΠ000043")};
    ASSERT_TRUE(station->Save->Save().Saved);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_REFDOC FROM RECEIPT WHERE RC_ID = %1").arg(source)).toString(),
              QStringLiteral("@ ΤΠ000043, @ ΤΠ000044"));

    // The mark does not fit: the save is rolled back and told, the counter untouched.
    const QStringList totals = totalRows();
    newDocument(*station, 10, March, {{11, 1, 10}});
    station->Save->Options().Source = {source, 1, QString(299, u'x')};
    const TDocumentSaveResult failed = station->Save->Save();
    EXPECT_FALSE(failed.Saved);
    EXPECT_FALSE(failed.Message.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 10")).toInt(), 44);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 3);
    EXPECT_EQ(totalRows(), totals);
}

} // namespace
