// "Μονάδες Μέτρησης" typed into as a user types: every case of the code tables' grid,
// and Tab from Περιγραφή to the same row's MyData cell.
#include <testsupport/forms/itemsidefixture.h>

#include <framework/recordforms/AuxForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <testsupport/codetabletyping.h>

#include <QAbstractItemView>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

const TCodeTable UnitsTable { "StockUnits", "ΤΕΜ/Τεμάχια", { QStringLiteral("KG"), QStringLiteral("Κιλά") },
    { QStringLiteral("LT"), QStringLiteral("Λίτρα") }, "KG/Κιλά", "LT/Λίτρα", "{Tab}{Tab}",
    "SELECT LIST(R, ' ') FROM (SELECT SU_CODE || '/' || COALESCE(SU_DESC, '') AS R FROM STOCKUNIT ORDER BY SU_ID)", "{Esc}" };

class UnitsTyping : public ItemSideTest
{
protected:
    T_AuxForm &opened()
    {
        execute(QStringLiteral("INSERT INTO STOCKUNIT (SU_ID, SU_CODE, SU_DESC, MSU_CODE) "
                               "VALUES (GEN_ID(STOCKUNIT_SEQ, 1), 'ΤΕΜ', 'Τεμάχια', '1')"));
        T_AuxForm &form = aux(open("TStockUnitsForm"));
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return form;
    }

    static QString at(TDBGrid &grid)
    {
        const QModelIndex current = grid.currentIndex();
        return QStringLiteral("%1:%2").arg(current.row()).arg(current.isValid() ? grid.Model().FieldAt(current.column())->FieldName() : QString());
    }
};

class UnitsTableTyping : public UnitsTyping, public testing::WithParamInterface<TGridCase>
{
};

TEST_P(UnitsTableTyping, TheRowsStoredAreTheRowsTyped)
{
    T_AuxForm &form = opened();
    TypeCodeTableCase(form, UnitsTable, GetParam(), answers,
        [this](const QString &sql) { return committed(sql).toString(); });
}

INSTANTIATE_TEST_SUITE_P(CodeTables, UnitsTableTyping, testing::ValuesIn(GridCases),
    [](const testing::TestParamInfo<TGridCase> &info) { return std::string(info.param.Name); });

// Tab from Περιγραφή stops on MyData of the same row with its list open, on a stored row
// and on a new one: a letter picks from the list and Tab takes it and walks on; Escape
// after a letter leaves the cell as it was, and a stored row's MyData cell stays within
// reach of a click.
TEST_F(UnitsTyping, TabFromTheDescriptionOpensTheSameRowsMyDataList)
{
    T_AuxForm &form = opened();
    TDBGrid &grid = *form.MasterGrid;
    const auto listOpen = [&grid] {
        const auto *combo = qobject_cast<QComboBox *>(grid.indexWidget(grid.currentIndex()));
        return combo && combo->view()->isVisible();
    };
    grid.setFocus();
    QApplication::processEvents();
    TPacedInput input;
    input.Click(grid.viewport(), grid.visualRect(grid.model()->index(0, 1)).center()).Key(Qt::Key_Tab).Play();
    EXPECT_EQ(at(grid).toStdString(), "0:MSU_NAME");
    EXPECT_TRUE(listOpen());
    EXPECT_EQ(grid.model()->rowCount(), 1);

    input.Keys(QStringLiteral("Λ{Tab}KG{Tab}Κιλά{Tab}")).Play();
    EXPECT_EQ(at(grid).toStdString(), "1:MSU_NAME");
    EXPECT_TRUE(listOpen());
    EXPECT_EQ(grid.model()->rowCount(), 2);

    input.Keys(QStringLiteral("Λ{Esc}")).Click([&grid] {
        return std::pair<QWidget *, QPoint>(grid.viewport(), grid.visualRect(grid.model()->index(0, 2)).center());
    }).Play();
    EXPECT_EQ(at(grid).toStdString(), "0:MSU_NAME");
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT SU_CODE || '/' || COALESCE(MSU_CODE, '-') AS R "
                                       "FROM STOCKUNIT ORDER BY SU_ID)")).toString().toStdString(),
        "ΤΕΜ/3 KG/-");
}

} // namespace
