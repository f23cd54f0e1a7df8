/*
 * Exercises the windows over POSTABLE, where groups and their entries lie in one table. A group
 * has PL_TBNO 0 and its number in PL_CODE; an entry carries that number in PL_TBNO and the same
 * PL_TYPE as its group. The two window classes work on one type each, 1 or 2. The tests store
 * groups by SQL, move the master to one, work on the detail rows and then check what the window or
 * the table holds.
 */
#include "possetup_fixture.h"

#include <pos/setup/PosTableForms.h>

#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Stores groups and drives the master and detail datasets of the window.
class PosTableTest : public PosSetupTest
{
protected:
    // A group row of the type with the code.
    void storeGroup(int id, int type, const char *code)
    {
        execute(QStringLiteral("INSERT INTO POSTABLE (PL_ID, PL_TBNO, PL_TYPE, PL_CODE, PL_DESC) "
                               "VALUES (%1, 0, %2, '%3', 'Ομάδα %3')")
                    .arg(id)
                    .arg(type)
                    .arg(QLatin1String(code)));
    }

    // The tests call this before they look at Detail, since its entries depend on the group the
    // master stands on.
    void at(TPosTableForm &form, int id)
    {
        if (!form.Master->Locate(QStringLiteral("PL_ID"), id))
            throw std::runtime_error("group not listed");
        QApplication::processEvents();
    }

    // Needs the master on a group with a number. PL_TBNO and PL_TYPE are not set here, because the
    // window fills them; the callers follow the post with save.
    void addEntry(TPosTableForm &form, const QString &code)
    {
        form.MenuNewDetailClick();
        form.Detail->FieldByName(QStringLiteral("PL_CODE")).SetAsString(code);
        form.Detail->FieldByName(QStringLiteral("PL_DESC")).SetAsString(QStringLiteral("Κάρτα ") + code);
        form.Detail->Post();
    }
};

TEST_F(PosTableTest, GroupsZeroOneAndOneShareTheEntriesOfGroupNumberOne)
{
    // Codes 01 and 1 both read as number 1, so an entry added under either group gets PL_TBNO 1
    // and shows under both.
    storeGroup(901, 1, "01");
    storeGroup(902, 1, "1");
    TPosTableForm &form = openAs<TPosTableForm>("TPosTable1Form");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Φορείς Πληρωμής"));
    EXPECT_TRUE(form.ToolDelete->isHidden());
    EXPECT_TRUE(form.ToolFind->isHidden());
    at(form, 901);
    addEntry(form, QStringLiteral("VISA"));
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("PL_TBNO")).AsInteger(), 1);
    EXPECT_EQ(form.Detail->FieldByName(QStringLiteral("PL_TYPE")).AsInteger(), 1);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    at(form, 902);
    addEntry(form, QStringLiteral("MC"));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSTABLE WHERE PL_TBNO = 1 AND PL_TYPE = 1")).toInt(), 2);

    // A second window is opened to see the shared entries as read from the table.
    TPosTableForm &again = openAs<TPosTableForm>("TPosTable1Form");
    at(again, 901);
    EXPECT_EQ(again.Detail->RecordCount(), 2);
    at(again, 902);
    EXPECT_EQ(again.Detail->RecordCount(), 2);
}

TEST_F(PosTableTest, EntriesShowOnlyUnderAGroupOfTheirOwnType)
{
    storeGroup(901, 1, "1");
    storeGroup(903, 2, "1");
    // Entry 911 has number 1, which fits both groups; only its type 2 places it under 903 and not
    // 901.
    execute(QStringLiteral("INSERT INTO POSTABLE (PL_ID, PL_TBNO, PL_TYPE, PL_CODE, PL_DESC) "
                           "VALUES (911, 1, 2, 'K10', 'Κουπόνι 10')"));
    TPosTableForm &carriers = openAs<TPosTableForm>("TPosTable1Form");
    at(carriers, 901);
    EXPECT_EQ(carriers.Detail->RecordCount(), 0);
    EXPECT_FALSE(carriers.Master->Locate(QStringLiteral("PL_ID"), 903)) << "a group of the other type";

    TPosTableForm &discounts = openAs<TPosTableForm>("TPosTable2Form");
    EXPECT_EQ(discounts.windowTitle(), QStringLiteral("Εκπτώσεις Συνόλων"));
    at(discounts, 903);
    ASSERT_EQ(discounts.Detail->RecordCount(), 1);
    EXPECT_EQ(discounts.Detail->FieldByName(QStringLiteral("PL_CODE")).AsString(), QStringLiteral("K10"));
}

TEST_F(PosTableTest, ANewGroupIsOfTheWindowsTypeAndItsCodeMustBeAWholeNumber)
{
    TPosTableForm &form = openAs<TPosTableForm>("TPosTable2Form");
    form.GoInsert();
    ASSERT_EQ(form.Master->State(), dsInsert);
    TField &code = form.Master->FieldByName(QStringLiteral("PL_CODE"));
    // The field refuses a bad code as it is set, before any post or save.
    EXPECT_THROW(code.SetAsString(QStringLiteral("A1")), DataSetError);
    EXPECT_THROW(code.SetAsString(QStringLiteral("1.5")), DataSetError);
    code.SetAsString(QStringLiteral("2"));
    form.Master->FieldByName(QStringLiteral("PL_DESC")).SetAsString(QStringLiteral("Κουπόνια"));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // The test set neither value: type 2 comes from the window class, and PL_TBNO 0 makes the row
    // a group.
    EXPECT_EQ(committed(QStringLiteral("SELECT PL_TYPE || '/' || PL_TBNO FROM POSTABLE WHERE PL_CODE = '2'")).toString(),
              QStringLiteral("2/0"));
    EXPECT_GT(committed(QStringLiteral("SELECT PL_ID FROM POSTABLE WHERE PL_CODE = '2'")).toInt(), 0);

    int number = 0;
    // Surrounding blanks and a leading zero are accepted, so 07 gives 7; a negative number and an
    // empty text are refused.
    EXPECT_TRUE(PosTableGroupNumber(QStringLiteral(" 07 "), number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(PosTableGroupNumber(QStringLiteral("-1"), number));
    EXPECT_FALSE(PosTableGroupNumber(QString(), number));
}

TEST_F(PosTableTest, AStoredGroupWithoutANumberTakesNoEntries)
{
    storeGroup(904, 1, "AB");
    TPosTableForm &form = openAs<TPosTableForm>("TPosTable1Form");
    at(form, 904);
    EXPECT_EQ(form.Detail->RecordCount(), 0);
    // AB gives no number to put in PL_TBNO, so the insert is refused with a message and the group
    // remains the only stored row.
    form.MenuNewDetailClick();
    EXPECT_NE(form.Detail->State(), dsInsert);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts().first(), QStringLiteral("Ο κωδικός της ομάδας πρέπει να είναι ακέραιος αριθμός"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSTABLE")).toInt(), 1);
}

TEST_F(PosTableTest, DeletingAnEntryLeavesTheGroupAndTheOthers)
{
    storeGroup(901, 1, "3");
    execute(QStringLiteral("INSERT INTO POSTABLE (PL_ID, PL_TBNO, PL_TYPE, PL_CODE, PL_DESC) VALUES (921, 3, 1, 'A', 'A')"));
    execute(QStringLiteral("INSERT INTO POSTABLE (PL_ID, PL_TBNO, PL_TYPE, PL_CODE, PL_DESC) VALUES (922, 3, 1, 'B', 'B')"));
    TPosTableForm &form = openAs<TPosTableForm>("TPosTable1Form");
    at(form, 901);
    ASSERT_TRUE(form.Detail->Locate(QStringLiteral("PL_ID"), 922));
    form.MenuDeleteDetailClick();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSTABLE")).toInt(), 2);
    // Three rows less one gives 2; this second count shows that 922 is the one gone.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSTABLE WHERE PL_ID IN (901, 921)")).toInt(), 2);
}

} // namespace
