/*
 * Checks the reports that rank or group sales. The first test fills an in-memory table with items
 * and their colours and needs no database; the others open a window over March 2024 with one sale
 * of two items. Of these, B2 sold more than A1 although it was added later, so a list in the order
 * of insertion would fail.
 */
#include "reportwindowsfixture.h"

#include <reports/windows/RankingReports.h>

#include <core/data/memdata.h>

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ColorTop, ColoursFollowTheirItemAndAnItemWithoutColoursKeepsItsRow)
{
    TdxMemData table;
    DeclareColorTopTable(table);
    // The callback returns the colours of one item, and an empty list for item 2, so that the item
    // without colours is covered too.
    FillColorTop(table,
                 {{1, u"A1"_s, u"Πουκάμισο"_s, u"Προμηθευτής"_s, 9}, {2, u"B2"_s, u"Ζώνη"_s, QString(), 4},
                  {3, u"C3"_s, u"Καπέλο"_s, QString(), 1}},
                 [](int itId) {
                     if (itId == 1)
                         return QList<TColorSales>{{u"Λευκό"_s, 2, 20}, {u"Μαύρο"_s, 3, 30}, {u"Μπλε"_s, 4, 40}};
                     if (itId == 3)
                         return QList<TColorSales>{{u"Κόκκινο"_s, 1, 5}};
                     return QList<TColorSales>{};
                 });
    QStringList rows;
    for (table.First(); !table.Eof(); table.Next())
        rows << table.FieldByName(u"IT_CODE"_s).AsString() + u'/' + table.FieldByName(u"IP_COLOR"_s).AsString() + u'/'
                    + table.FieldByName(u"QUANT"_s).AsString() + u'/' + table.FieldByName(u"TOTQUANT"_s).AsString()
                    + u'/' + table.FieldByName(u"IT_ID"_s).AsString();
    // Code and total stand on the first colour row of an item only. A1 sold 2 + 3 + 4 = 9, so its
    // next rows leave code and total blank but still carry IT_ID 1. B2 has no colours and keeps
    // one row with its total of 4.
    EXPECT_EQ(rows, (QStringList{u"A1/Λευκό/2/9/1"_s, u"/Μαύρο/3//1"_s, u"/Μπλε/4//1"_s, u"B2///4/2"_s,
                                 u"C3/Κόκκινο/1/1/3"_s}));
}

class RankingReportsTest : public ReportWindowsTest
{
protected:
    void SetUp() override
    {
        ReportWindowsTest::SetUp();
        AddItem(1, u"A1"_s, u"111"_s);
        AddItem(2, u"B2"_s, u"222"_s);
        AddDocument(1, QDate(2024, 3, 5), u"10:00"_s, 30);
        // One piece of A1 for 10.00 and, on the next line, five of B2 for 20.00.
        AddLine(1, 1, 1, 0, 1, 10);
        AddLine(2, 1, 2, 0, 5, 20);
    }

    // Also returns null when the window did not open; the parameters are set only on a form that
    // exists.
    TReportFormBase *OpenForMarch(const QString &className)
    {
        TReportFormBase *form = Open(className);
        if (form) {
            SetParameter(*form, u"DATE1"_s, QDate(2024, 3, 1));
            SetParameter(*form, u"DATE2"_s, QDate(2024, 3, 31));
        }
        return form;
    }
};

TEST_F(RankingReportsTest, TheLargestQuantityComesFirst)
{
    TReportFormBase *form = OpenForMarch(u"TSalesReportTop"_s);
    ASSERT_TRUE(form);
    Run(*form);
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].value(u"IT_CODE"_s).toString(), u"B2");
    EXPECT_DOUBLE_EQ(Rows[0].value(u"TOT_QUANT"_s).toDouble(), 5);
    EXPECT_EQ(Rows[1].value(u"IT_CODE"_s).toString(), u"A1");
}

TEST_F(RankingReportsTest, AnUncheckedAllWithoutAStoreAddsNoStoreCondition)
{
    Exec(u"UPDATE ITEMPRICE SET IP_COLOR = 'Μπλε'"_s);
    auto *form = qobject_cast<T_PrintBaseForm *>(OpenForMarch(u"TReportSalesColorTop"_s));
    ASSERT_TRUE(form);
    auto *all = form->findChild<QCheckBox *>(u"AllBranchBox"_s);
    ASSERT_TRUE(all);
    // The box starts out checked, so one click clears it. No store is chosen afterwards, which is
    // the combination under test.
    all->click();
    EXPECT_FALSE(all->isChecked());
    Run(*form);
    EXPECT_FALSE(form->PrmCondition.contains(u"BR.BR_ID")) << form->PrmCondition.toStdString();
    ASSERT_EQ(Rows.size(), 2u) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Rows[0].value(u"IT_CODE"_s).toString(), u"B2");
    EXPECT_EQ(Rows[0].value(u"IP_COLOR"_s).toString(), u"Μπλε");
    EXPECT_EQ(form->ReportSource(), form->ReportFDS);
}

TEST_F(RankingReportsTest, TheChosenCategoryGroupsTheSales)
{
    Exec(u"INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES (301, 3, 'K3', 'Τρίτη')"_s);
    Exec(u"UPDATE ITEM SET IF3_ID = 301 WHERE IT_ID = 2"_s);
    auto *form = qobject_cast<T_PrintForm *>(OpenForMarch(u"TReportSalesItemGroup"_s));
    ASSERT_TRUE(form);
    auto *group = form->findChild<QComboBox *>(u"FeatureGrp"_s);
    ASSERT_TRUE(group);
    // The index counts from zero, so 2 selects the third category, the one stored in IF3_ID.
    group->setCurrentIndex(2);
    form->BtnOKClick();
    // B2 falls under K3, and A1, which has no third category, forms a row of its own.
    ASSERT_EQ(Rows.size(), 2u) << Messages.join(u'|').toStdString();
    bool found = false;
    for (const QVariantMap &row : Rows)
        if (row.value(u"IF_CODE"_s).toString() == u"K3") {
            found = true;
            EXPECT_DOUBLE_EQ(row.value(u"TOT_QUANT"_s).toDouble(), 5);
        }
    EXPECT_TRUE(found);
    // Neither item was given a first category here, so both sales collapse into one row.
    group->setCurrentIndex(0);
    form->BtnOKClick();
    EXPECT_EQ(Rows.size(), 1u);
}

} // namespace
