/*
 * Checks the profitability figures of one purchase document, first as read from the database and
 * then through the window and its Excel export. Each case inserts its own items, prices and
 * purchase lines, and the expected amounts follow from a line's net value and its item's stored
 * markup. The rows have to be committed before the figures are read or the window is opened on
 * document (1, 1). The reports dialog is reached through a global hook, which the export case
 * replaces with a recorder.
 */
#include <items/forms/FinancialForm.h>

#include <framework/maintenance/PrintDestination.h>

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QLabel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class PriceRecalcFinancialTest : public DataModTest
{
protected:
    // The export case puts a lambda into this global hook that refers to its own local variables,
    // so the hook is held per fixture and the lambda must not be called once that case has ended.
    const TScopedHook<TPrintDestinationDialog> m_destinationDialog{PrintDestinationDialog()};

    static void exec(const QString &sql)
    {
        // Uses the same transaction the figures are read with; the retaining commit keeps it open
        // for them.
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    // An item with its markup, one price row and one purchase line of document (1, 1).
    static void addLine(int id, double markup, double quant, double netValue, int rcPos = 1)
    {
        // arg() replaces every occurrence of the lowest marker, so one id gives the item key, its
        // code and its descriptions.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_MARKUP) "
                            "VALUES (%1, 'R%1', 'Είδος %1', 'Είδος %1', 1, CURRENT_DATE, %2)")
                 .arg(id)
                 .arg(markup));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, "
                            "IP_DATEVALID1) VALUES (%1, %1, 'B%1', 2.5, 'Είδος %1', 'Είδος %1', CURRENT_DATE)")
                 .arg(id));
        // The price is net value by quantity, 8 / 2 = 4, and 0 for a zero quantity, where the
        // division has no result.
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, "
                            "IS_NETVALUE, IS_PRICE, IS_DATE, IS_TIME, ACC_ID) "
                            "VALUES (%1, 1, %5, 1, %1, %2, %3, %3, %4, CURRENT_DATE, CURRENT_TIME, 1)")
                 .arg(id)
                 .arg(quant)
                 .arg(netValue)
                 .arg(quant == 0 ? 0 : netValue / quant)
                 .arg(rcPos));
    }
};

TEST_F(PriceRecalcFinancialTest, LinesAndTotalsFollowTheStoredMarkups)
{
    addLine(9101, 50, 2, 8);    // buy 8, sale 12, profit 4
    addLine(9102, 25, 4, 20);   // buy 20, sale 25, profit 5
    addLine(9103, 10, 1, 5, 2); // another document position: not shown

    const TFinancialFigures figures = ReadFinancialFigures(DataMod->IBTransaction, 1, 1);
    ASSERT_EQ(figures.Lines.size(), 2);
    const TFinancialLine &first = figures.Lines.at(0);
    EXPECT_EQ(first.Barcode, u"B9101");
    EXPECT_DOUBLE_EQ(first.BuyNetValue, 8);
    EXPECT_DOUBLE_EQ(first.SaleNetValue, 12);
    EXPECT_DOUBLE_EQ(first.Profit, 4);
    EXPECT_DOUBLE_EQ(first.Markup, 50);
    // Markup relates profit to the buying value, 4 / 8 = 50%; margin relates it to the sale value,
    // 4 / 12 = 33.3%.
    EXPECT_NEAR(first.Margin, 100.0 / 3, 1e-9);
    EXPECT_FALSE(first.Warning);

    EXPECT_DOUBLE_EQ(figures.BuyNetValue, 28);
    EXPECT_DOUBLE_EQ(figures.SaleNetValue, 37);
    EXPECT_DOUBLE_EQ(figures.Profit, 9);
    // The total comes from the summed amounts: 9 / 28 is 32.1%, not 37.5%, the mean of 50 and 25.
    EXPECT_NEAR(figures.Markup, 9.0 / 28 * 100, 1e-9);
    EXPECT_NEAR(figures.Margin, 9.0 / 37 * 100, 1e-9);
}

TEST_F(PriceRecalcFinancialTest, ZeroNetValueAndNoMarkupAreShownInRed)
{
    addLine(9111, 0, 1, 10); // no markup: no profit
    addLine(9112, 30, 0, 0); // nothing bought: no division by zero

    TFinancialForm form;
    form.Open(1, 1);
    const TFinancialFigures &figures = form.Figures();
    ASSERT_EQ(figures.Lines.size(), 2);
    EXPECT_TRUE(figures.Lines.at(0).Warning);
    EXPECT_TRUE(figures.Lines.at(1).Warning);
    // The item's stored markup is 30, yet a line without net value shows 0.
    EXPECT_DOUBLE_EQ(figures.Lines.at(1).Markup, 0);
    EXPECT_DOUBLE_EQ(figures.Lines.at(1).Margin, 0);
    EXPECT_DOUBLE_EQ(figures.Markup, 0);
    EXPECT_EQ(form.windowTitle(), u"Ανάλυση κερδοφορίας ");
    ASSERT_EQ(form.LinesModel->rowCount(), 2);
    EXPECT_EQ(form.LinesModel->item(0, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(form.LblTotals->text().startsWith(u"Σύνολα"));
}

TEST_F(PriceRecalcFinancialTest, TheReportsDialogGetsTheLinesForItsExcelPreview)
{
    addLine(9131, 50, 2, 8);
    addLine(9132, 25, 4, 20);
    TFinancialForm form;
    form.Open(1, 1);
    // Starts as a value other than Excel, so the check below proves that the hook was called.
    TPrintDestination destination = TPrintDestination::Ask;
    QString title;
    QStringList barcodes;
    PrintDestinationDialog() = [&](TDataSet &data, const QString &caption, QWidget *, TPrintDestination chosen) {
        destination = chosen;
        title = caption;
        for (data.First(); !data.Eof(); data.Next())
            barcodes.append(data.FieldByName(QStringLiteral("IT_BARCODE")).AsString() + u' ' +
                            QString::number(data.FieldByName(QStringLiteral("PROFIT")).AsFloat()));
    };
    EXPECT_TRUE(form.SaveToExcel());
    EXPECT_EQ(destination, TPrintDestination::Excel);
    EXPECT_EQ(title, u"Ανάλυση κερδοφορίας ");
    // Code and profit of both lines in order: 12 - 8 = 4 and 25 - 20 = 5.
    EXPECT_EQ(barcodes, (QStringList{QStringLiteral("B9131 4"), QStringLiteral("B9132 5")}));
}

} // namespace
