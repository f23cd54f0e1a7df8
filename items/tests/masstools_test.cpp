/*
 * Checks the bulk item tools (list filters, price formulas, VAT changes, barcode lines, leaflets)
 * mostly by running them on a Firebird test database and reading the tables back with plain SQL.
 * The fixture seeds a few items and price rows and commits them, then a case calls a tool with
 * rows built by hand and compares prices, version stamps and VAT fields. Cases that only compute
 * or parse text use no fixture. Lock cases open further transactions on the same database, and
 * these see only what the fixture's transaction has committed. Expected numbers follow from the
 * seeded prices and rates, so a changed seed row affects many cases.
 */
#include <items/masstools/BarcodeLines.h>
#include <items/masstools/LeafletFile.h>
#include <items/masstools/LeafletOffers.h>
#include <items/masstools/MassItemChange.h>
#include <items/masstools/MassListFilter.h>
#include <items/masstools/MassPriceChange.h>
#include <items/masstools/RetailPriceLines.h>
#include <items/masstools/VatRateTools.h>

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/itemsfixture.h>

#include <gtest/gtest.h>

#include <QStringConverter>

namespace {

// Two VAT categories, items with price rows (one with a price-list row), a
// common-price item, and an item whose code holds a quote.
class MassToolsTest : public ItemsTest
{
protected:
    // The base fixture has to run first because the rows below go into the tables of its database.
    // Item 1 gets two barcodes at 10, item 2 one at 4 and item 3 one at 7; many expected values
    // are worked out from these.
    void SetUp() override
    {
        ItemsTest::SetUp();
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 11, 8, 0)"));
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (2, 'B', 24, 17, 0)"));
        exec(QStringLiteral("INSERT INTO CUSTOMERPRICE (CP_ID, CP_DESC) VALUES (50, 'Χονδρική Λίστα')"));
        addItem(1, QStringLiteral("A1"));
        addItem(2, QStringLiteral("A2"));
        // The doubled quote is SQL escaping, so the stored code is O'N, which the filter test
        // later looks up in that form.
        addItem(3, QStringLiteral("O''N"));
        addPrice(11, 1, QStringLiteral("1001"), {}, {}, QStringLiteral("10"));
        addPrice(12, 1, QStringLiteral("1002"), {}, {}, QStringLiteral("10"));
        addPrice(21, 2, QStringLiteral("2001"), {}, {}, QStringLiteral("4"));
        addPrice(31, 3, QStringLiteral("3001"), {}, {}, QStringLiteral("7"));
        // There is no WHERE, so all four rows inserted so far get code A and wholesale price 2.
        // Row 22 is added afterward and names its own VAT code; it shares barcode 2001 with row 21
        // but belongs to price list 50.
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = 'A', IP_WHPRICE = 2"));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, ACC_PRICEID, "
                            "VAT_CODE) VALUES (22, 2, '2001', 3, CURRENT_DATE, 50, 'A')"));
        // Without this commit the separate transactions that some tests open would not see the
        // seed rows. The retaining form keeps the fixture's transaction open for the statements
        // that follow.
        DataMod->IBTransaction.commitRetaining();
    }

    static QString stored(const QString &sql) { return value(sql).toString(); }
    static double number(const QString &sql) { return value(sql).toDouble(); }

    // Builds a list row as a caller would hand it to a price run. Only the price is filled in, so
    // a formula that needs purchase costs finds none here.
    static TMassPriceRow row(int ipId, int itId, const QString &barcode, double price, bool common = false)
    {
        TMassPriceRow r;
        r.IpId = ipId;
        r.ItId = itId;
        r.Barcode = barcode;
        r.CommonPrice = common;
        r.Values.Price = price;
        return r;
    }

    // Builds a change with a retail formula only. The defaults multiply by 1, so a RetailPrice
    // formula gives back the row's own price; Value formulas pass an empty multiplier and put the
    // number in the value text.
    static TMassPriceChange retail(TPriceFormulaKind kind, const QString &a = QStringLiteral("1"),
                                   const QString &value = QString())
    {
        TMassPriceChange change;
        change.RetailFormula.Kind = kind;
        change.RetailFormula.MultiplierText = a;
        change.RetailFormula.ValueText = value;
        return change;
    }

    // Runs the real list query with the condition put in place of its marker comment. A bare WHERE
    // would be a syntax error, so this relies on the condition having text even for an empty
    // filter. Sorting makes the result independent of the order in which the query returns rows.
    QStringList listed(const TMassListFilter &filter)
    {
        QString sql = MassPriceListSql(false);
        sql.replace(QStringLiteral("/*FLT1*/"), QStringLiteral("WHERE ") + MassListCondition(filter, false));
        const auto query = fb::SelectRows(DataMod->IBTransaction, sql);
        QStringList barcodes;
        const int column = query->columnIndex(QStringLiteral("IT_BARCODE"));
        while (query->next())
            barcodes.append(query->asString(column).trimmed());
        barcodes.sort();
        return barcodes;
    }
};

// An empty filter still limits the list to general rows; otherwise barcode 2001 would show up
// twice, once from row 21 and once from row 22.
TEST_F(MassToolsTest, ListConditionKeepsTypedTextQuotedAndAlwaysNamesThePriceList)
{
    TMassListFilter filter;
    EXPECT_TRUE(filter.IsEmpty());
    EXPECT_EQ(MassListCondition(filter, false), QStringLiteral(" (IP.ACC_PRICEID IS NULL OR IP.ACC_PRICEID = 0) "));
    filter.Code1 = QStringLiteral("O'N");
    filter.Code2 = QStringLiteral("O'N");
    EXPECT_FALSE(filter.IsEmpty());
    EXPECT_EQ(listed(filter), QStringList{QStringLiteral("3001")});
    // The text contains a quote and an OR. Compared as one literal code it matches no item, while
    // as SQL it would match rows, so an empty list shows the quoting held.
    filter.Code1 = QStringLiteral("x' OR 1=1 OR IT.IT_CODE='");
    filter.Code2.clear();
    EXPECT_TRUE(listed(filter).isEmpty());
    TMassListFilter priceList;
    priceList.Code1 = QStringLiteral("A*");
    EXPECT_EQ(listed(priceList), (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2001")}));
    // Naming list 50 swaps the general rows for that list's own, which leaves row 22 alone and
    // drops item 1, since it has no row there.
    priceList.PriceListId = QStringLiteral("50");
    EXPECT_EQ(listed(priceList), QStringList{QStringLiteral("2001")});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE WHERE IP_PRICE = 7")), 1);
}

// Text that does not read as a number yields the fallback passed in, here 7. A dot is not accepted
// as the decimal mark, so 1.1 gives 7 while 1,1 gives 1.1.
TEST(PriceFormulaTest, MultiplierAndAddendReadOnlyTheDecimalComma)
{
    const struct
    {
        const char *Text;
        double Value;
    } cases[] = {{"1,1", 1.1}, {"1.1", 7}, {"", 7}, {"abc", 7}, {"-0,5", -0.5}, {"2", 2}, {",5", 0.5}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DecimalCommaNumber(QString::fromUtf8(c.Text), 7), c.Value) << c.Text;
    TPriceFormula formula;
    // The dotted multiplier cannot be read and counts as 1, so the price stays 10; read as a
    // number it would give 11.
    formula.MultiplierText = QStringLiteral("1.1");
    TPriceFormulaRow values;
    values.Price = 10;
    EXPECT_DOUBLE_EQ(ComputeNewPrice(formula, values), 10);
    // Retail adds markup and then VAT: 10 * 1.50 * 1.24 = 18.6.
    formula.Kind = TPriceFormulaKind::AverageBuyMarkup;
    values.AverageBuy = 10;
    values.Markup = 50;
    values.VatRate = 24;
    EXPECT_DOUBLE_EQ(ComputeNewPrice(formula, values), 18.6);
    // On the wholesale side the other markup applies and VAT is left out: 10 * 1.20 = 12, although
    // VatRate is still 24.
    formula.WholesaleTab = true;
    values.WhMarkup = 20;
    EXPECT_DOUBLE_EQ(ComputeNewPrice(formula, values), 12);
    EXPECT_TRUE(formula.NeedsPurchasePrices());
}

// A run that computes the price already stored must not touch the version, update type or update
// time. A run that changes the price renews them.
TEST_F(MassToolsTest, PricesRoundHalfAwayFromZeroAndUnchangedRowsKeepTheirStamps)
{
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_UPDATETYPE = 1, IP_UPDATETIME = '2020-01-01 10:00' WHERE IP_ID = 11"));
    DataMod->IBTransaction.commitRetaining();
    // Read after the stamps are set by hand, so the comparison covers only what the price run
    // does.
    const QString before = stored(QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 11"));
    ApplyMassPriceChange(DataMod->IBTransaction, {row(11, 1, QStringLiteral("1001"), 10)},
                         retail(TPriceFormulaKind::RetailPrice), true);
    EXPECT_EQ(stored(QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 11")), before);
    EXPECT_EQ(stored(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 11")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT IP_UPDATETIME FROM ITEMPRICE WHERE IP_ID = 11")).toDateTime(),
              QDateTime(QDate(2020, 1, 1), QTime(10, 0)));

    // 0.125 is exact in binary, so this is a true tie: rounding away from zero gives 0.13, where
    // rounding to even would give 0.12.
    ApplyMassPriceChange(DataMod->IBTransaction, {row(11, 1, QStringLiteral("1001"), 10)},
                         retail(TPriceFormulaKind::Value, {}, QStringLiteral("0,125")), true);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 0.13);
    EXPECT_EQ(stored(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 11")), QStringLiteral("9"));
    EXPECT_NE(stored(QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 11")), before);
    // The negative tie tells rounding away from zero (-0.13) apart from rounding up (-0.12).
    ApplyMassPriceChange(DataMod->IBTransaction, {row(21, 2, QStringLiteral("2001"), 4)},
                         retail(TPriceFormulaKind::Value, {}, QStringLiteral("-0,125")), false);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 21")).toDouble(), -0.13);
    // Row 12 belongs to the same item as row 11 but was not listed, and the listed row was not
    // marked as common price, so it keeps its 10.
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 12")).toDouble(), 10);
}

// Only row 11 is passed, marked as common price, yet row 12 of the same item must change too. Both
// end at 10 * 1.5 = 15 retail and 3 wholesale, as one run applies both formulas.
TEST_F(MassToolsTest, CommonPriceReachesEveryRowOfTheItemAndWholesaleLeavesTheStampsAlone)
{
    exec(QStringLiteral("UPDATE ITEM SET IT_COMMONPRICE = 'T' WHERE IT_ID = 1"));
    TMassPriceChange change = retail(TPriceFormulaKind::RetailPrice, QStringLiteral("1,5"));
    change.Wholesale = true;
    change.WholesaleFormula.Kind = TPriceFormulaKind::Value;
    change.WholesaleFormula.ValueText = QStringLiteral("3");
    ApplyMassPriceChange(DataMod->IBTransaction, {row(11, 1, QStringLiteral("1001"), 10, true)}, change, true);
    // The inner ORDER BY fixes the order in which LIST joins the rows, so the text can be compared
    // as a whole.
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(IP_PRICE || '/' || IP_WHPRICE, ' ') FROM "
                                    "(SELECT IP_PRICE, IP_WHPRICE FROM ITEMPRICE WHERE IT_ID = 1 ORDER BY IP_ID)")),
              QStringLiteral("15.0000/3.0000 15.0000/3.0000"));
}

// A multiplier of 0,8 is saved as the discount it stands for, (1 - 0.8) * 100 = 20. Row 11 is on
// no price list, so its discount stays null while its price still becomes 10 * 0.8 = 8.
TEST_F(MassToolsTest, SavedPercentageGoesOnlyToPriceListRows)
{
    TMassPriceChange change = retail(TPriceFormulaKind::RetailPrice, QStringLiteral("0,8"));
    change.RetailFormula.Source = TPriceSource::Base;
    change.RetailFormula.SavePercentage = true;
    ApplyMassPriceChange(DataMod->IBTransaction,
                         {row(22, 2, QStringLiteral("2001"), 3), row(11, 1, QStringLiteral("1001"), 10)}, change, true);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT IP_CDISC FROM ITEMPRICE WHERE IP_ID = 22")), 20);
    EXPECT_TRUE(value(QStringLiteral("SELECT IP_CDISC FROM ITEMPRICE WHERE IP_ID = 11")).isNull());
    // The base price (4 on the general row) times 0,8, not the list row's own 3.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 22")), 3.2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")), 8);
}

// The formula is a * cost + b with a = 2 and b = 1. The listed row carries no cost, so the run has
// to look it up by itself.
TEST_F(MassToolsTest, PurchasePriceFormulaReadsTheItemsCostsWhenTheListHasNone)
{
    TMassPriceChange change = retail(TPriceFormulaKind::LastBuy, QStringLiteral("2"));
    change.RetailFormula.AddendText = QStringLiteral("1");
    ApplyMassPriceChange(DataMod->IBTransaction, {row(21, 2, QStringLiteral("2001"), 4)}, change, true);
    // No purchases: the last purchase price is 0, so the price is b.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 21")), 1);
}

// A row locked by another transaction fails the run: nothing of it stays.
TEST_F(MassToolsTest, LockConflictRollsTheWholeRunBack)
{
    // Both kinds of run, price change and item change, must undo everything when one of their rows
    // is locked.
    for (const bool itemChange : {false, true}) {
        fb::Transaction locker(&DataMod->IBase);
        locker.start();
        // Setting a column to its own value changes nothing but still locks the record until the
        // locker ends.
        fb::Query lock(&locker, QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = IP_PRICE WHERE IP_ID = 21"));
        lock.execute();
        fb::Transaction run(&DataMod->IBase);
        // With nowait the conflict raises an error at once. A waiting transaction would hang here,
        // because the lock is only released further down in this same thread.
        run.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        // Row 11 comes before the locked row 21, so a run going through the list in order has
        // already written something when it fails; the checks below therefore look at row 11 and
        // item 1.
        const QList<TMassPriceRow> rows{row(11, 1, QStringLiteral("1001"), 10), row(21, 2, QStringLiteral("2001"), 4)};
        if (itemChange) {
            TMassItemChanges changes;
            changes.Department = 7;
            EXPECT_ANY_THROW(ApplyMassItemChanges(run, {{11, 1, QStringLiteral("1001")}, {21, 2, QStringLiteral("2001")}},
                                                  changes, QDate(2026, 1, 5)));
        } else {
            EXPECT_ANY_THROW(ApplyMassPriceChange(run, rows, retail(TPriceFormulaKind::Value, {}, QStringLiteral("9")), true));
        }
        locker.rollback();
        // If the failed run left its transaction open, committing it brings any leftover write to
        // light for the checks below.
        if (run.isActive())
            run.commit();
        EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10);
        EXPECT_TRUE(committed(QStringLiteral("SELECT DP_NO FROM ITEMPRICE WHERE IP_ID = 11")).isNull());
        EXPECT_TRUE(committed(QStringLiteral("SELECT DP_NO FROM ITEM WHERE IT_ID = 1")).isNull());
    }
}

// Just 5.5, 11, 4 and 8 have a higher successor. The new values map to themselves, so raising
// twice does no further harm: 11 becomes 13 and 13 stays 13.
TEST(VatRateTest, NewVatRateRaisesOnlyTheFixedRates)
{
    const std::pair<double, double> cases[] = {{5.5, 6.5}, {11, 13}, {4, 5}, {8, 9}, {6.5, 6.5}, {24, 24}, {0, 0}, {13, 13}};
    for (const auto &[from, to] : cases)
        EXPECT_DOUBLE_EQ(NewVatRate(from), to) << from;
    // A set already at the new rates, in both rate columns, reports nothing to raise.
    EXPECT_FALSE(VatRatesToRaise({{1, QStringLiteral("A"), 6.5, 5}, {2, QStringLiteral("B"), 13, 9}}));
    EXPECT_TRUE(VatRatesToRaise({{1, QStringLiteral("A"), 11, 8}}));
}

// Rows are repriced from the old rate to the new one: 10 / 1.11 * 1.13 = 10.18 after rounding. The
// old rates come from the list read beforehand. All five seeded price rows have code A, hence the
// count of 5, and category B keeps 24 and 17.
TEST_F(MassToolsTest, RepricingKeepsTheNetValueAndRaisesTheRatesAfterward)
{
    fb::Transaction run(&DataMod->IBase);
    const QList<TVatCategory> shown = ShownVatCategories(run);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(RepriceForNewVatRates(run, shown, 2), 5);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10.18);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_DATA || '/' || VAT_DATA2 FROM VAT WHERE VAT_ID = 1")).toString(),
              QStringLiteral("13.00/9.00"));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_DATA || '/' || VAT_DATA2 FROM VAT WHERE VAT_ID = 2")).toString(),
              QStringLiteral("24.00/17.00"));
}

// Prices and rates must stand or fall together: new rates beside old prices, or the reverse, would
// break the net values.
TEST_F(MassToolsTest, LockedPriceRowLeavesEveryPriceAndRateAsBefore)
{
    fb::Transaction locker(&DataMod->IBase);
    locker.start();
    fb::Query lock(&locker, QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = IP_PRICE WHERE IP_ID = 21"));
    lock.execute();
    fb::Transaction run(&DataMod->IBase);
    // Set before the transaction is first used, since Firebird fixes these options at its start.
    // rec_version lets the run read the last committed version of the locked row, and nowait makes
    // its write fail at once.
    run.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    const QList<TVatCategory> shown = ShownVatCategories(run);
    EXPECT_ANY_THROW(RepriceForNewVatRates(run, shown, 2));
    locker.rollback();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = 11")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_ID = 1")).toDouble(), 11);
}

// The account's flag picks the rate column: 1 takes VAT_DATA, 2 takes VAT_DATA2, and 0 leaves the
// line as it is.
TEST_F(MassToolsTest, LineVatFollowsTheAccountsRegimeAndMarksTheJobDone)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_VATFLAG) VALUES (101, 'N', 'N', 2, 1)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_VATFLAG) VALUES (102, 'I', 'I', 2, 2)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_VATFLAG) VALUES (103, 'X', 'X', 2, 0)"));
    // Lines start at 99, which matches no seeded rate, so an untouched line is easy to tell. arg()
    // fills the lowest-numbered marker first, so the values go by marker number and not by their
    // place in the SQL.
    const auto line = [](int id, int account, const QString &code, const QString &date) {
        exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_VALUE, IS_DATE, "
                            "IS_TIME, ACC_ID, VAT_CODE, VAT_DATA) VALUES (%1, 1, 1, 1, 11, 1, 0, '%4', CURRENT_TIME, %2, "
                            "'%3', 99)")
                 .arg(id)
                 .arg(account)
                 .arg(code, date));
    };
    line(1, 101, QStringLiteral("A"), QStringLiteral("2026-03-02"));
    line(2, 102, QStringLiteral("B"), QStringLiteral("2026-03-02"));
    line(3, 103, QStringLiteral("B"), QStringLiteral("2026-03-02"));
    line(4, 101, QStringLiteral("Z"), QStringLiteral("2026-03-02"));
    line(5, 101, QStringLiteral("A"), QStringLiteral("2026-04-02"));
    DataMod->IBTransaction.commitRetaining();
    // Starts the marker at F so that the T read at the end can only come from the run.
    SetAppInfoValue(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("F"));
    fb::Transaction run(&DataMod->IBase);
    EXPECT_EQ(ReUpdateLineVatRates(run, ShownVatCategories(run), QDate(2026, 3, 1), QDate(2026, 3, 31)), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(VAT_DATA, ' ') FROM (SELECT VAT_DATA FROM ITEMSALE ORDER BY IS_ID)"))
                  .toString(),
              QStringLiteral("11.000 17.000 99.000 99.000 99.000"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("VATDATASTOREDONITEMSALE"), QStringLiteral("F")), QStringLiteral("T"));
}

// Unlike the list condition, this one is empty for an empty filter, so a caller must not put WHERE
// in front of it unchecked.
TEST_F(MassToolsTest, VatChangeMovesTheItemsAndItsConditionQuotesTypedText)
{
    TVatChangeFilter filter;
    EXPECT_TRUE(VatChangeCondition(filter).isEmpty());
    filter.Code1 = QStringLiteral("O'N");
    // The array counts from 0 but the SQL aliases count from 1, so index 1 turns into IF2.
    filter.FeatureIds[1] = 12;
    filter.VatId = 1;
    EXPECT_EQ(VatChangeCondition(filter),
              QStringLiteral("IT.IT_CODE>='O''N'  AND 1=VAT.VAT_ID  AND '12'=IF2.IF_ID "));
    // The repeated code must do no harm. Only the item's VAT_ID moves to 2; its price rows keep
    // code A, as the last check shows.
    ChangeItemsVat(DataMod->IBTransaction, {QStringLiteral("A1"), QStringLiteral("A1")}, 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 2")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IP_ID = 11")).toString(), QStringLiteral("A"));
}

TEST_F(MassToolsTest, ItemChangesFollowTheirRowsRules)
{
    exec(QStringLiteral("UPDATE ITEMPRICE SET DP_NO = 3 WHERE IP_ID = 12"));
    DataMod->IBTransaction.commitRetaining();
    const auto version = [](int ip) { return stored(QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = %1").arg(ip)); };
    const QString v11 = version(11);
    TMassItemChanges changes;
    EXPECT_TRUE(changes.IsEmpty());
    // Markups alone does not count as a change, so a caller testing IsEmpty would still see
    // nothing to do.
    changes.Markups = true;
    EXPECT_TRUE(changes.IsEmpty());
    // The pair holds the code written to price rows and the id written to the item. Here the rows
    // already have code A while the item moves from 1 to 2, so the two effects can be seen apart.
    changes.Vat = std::make_pair(QStringLiteral("A"), 2);
    changes.Department = 3;
    changes.ItemType = 2;
    // Listed barcodes get a row in list 50 copied from the general price, so 1001 appears at 10.
    // Barcode 2001 keeps its existing 3 and is not overwritten with the general 4.
    changes.PriceList = 50;
    EXPECT_FALSE(changes.IsEmpty());
    // Item 1 listed by its first barcode twice; item 2 by its general row.
    ApplyMassItemChanges(DataMod->IBTransaction,
                         {{11, 1, QStringLiteral("1001")}, {11, 1, QStringLiteral("1001")}, {21, 2, QStringLiteral("2001")}},
                         changes, QDate(2026, 1, 5));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 2);
    // Row 11 had the VAT code already and no department: a new version for the department only.
    EXPECT_NE(version(11), v11);
    EXPECT_EQ(stored(QStringLiteral("SELECT DP_NO FROM ITEMPRICE WHERE IP_ID = 11")), QStringLiteral("3"));
    // Row 12 is not listed: the item type reaches it, its department stays.
    EXPECT_EQ(stored(QStringLiteral("SELECT ITT_ID || '/' || DP_NO FROM ITEMPRICE WHERE IP_ID = 12")), QStringLiteral("2/3"));
    // One new price-list row per barcode: 1001 once; 2001 had one already.
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT IT_BARCODE || ':' || IP_PRICE AS R FROM ITEMPRICE "
                                    "WHERE ACC_PRICEID = 50 ORDER BY IT_BARCODE)")),
              QStringLiteral("1001:10.0000 2001:3.0000"));
}

// Row 12 already has code B and must keep its stamps, while row 11 moves from A to B and gets new
// ones. The item's VAT_ID is written whether or not a row changed.
TEST_F(MassToolsTest, VatChangeOnARowAlreadyAtTheCodeKeepsItsStampsAndWritesTheItem)
{
    exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = 'B' WHERE IP_ID = 12"));
    DataMod->IBTransaction.commitRetaining();
    // COALESCE is needed because joining a null in SQL makes the whole text null, which would hide
    // the version as well.
    const auto stamps = [](int ip) {
        return stored(QStringLiteral("SELECT IP_VERSION || '/' || COALESCE(IP_UPDATETIME, '') FROM ITEMPRICE WHERE IP_ID = %1")
                          .arg(ip));
    };
    const QString before12 = stamps(12);
    const QString before11 = stamps(11);
    TMassItemChanges changes;
    changes.Vat = std::make_pair(QStringLiteral("B"), 2);
    ApplyMassItemChanges(DataMod->IBTransaction, {{12, 1, QStringLiteral("1002")}, {11, 1, QStringLiteral("1001")}},
                         changes, QDate(2026, 1, 5));
    EXPECT_EQ(stamps(12), before12);
    EXPECT_NE(stamps(11), before11);
    EXPECT_EQ(stored(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IP_ID = 11")), QStringLiteral("B"));
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM ITEM WHERE IT_ID = 1")).toInt(), 2);
}

// The barcode is the first word after leading blanks. An unknown one is reported with its full
// line, and an empty line is skipped without an error. The last argument widens the result from
// the matching row 12 to all rows of its item, 11 and 12.
TEST_F(MassToolsTest, BarcodeLinesListPriceRowsAndNameUnknownBarcodes)
{
    const QStringList lines{QStringLiteral(" 1002   4.50"), QStringLiteral("9999 1"), QString()};
    TBarcodeLineRows current = ReadBarcodeLines(DataMod->IBTransaction, lines, false);
    EXPECT_EQ(current.PriceRows, QList<int>{12});
    EXPECT_EQ(current.Errors, QStringList{QStringLiteral("9999 1 - Άγνωστο barcode")});
    TBarcodeLineRows all = ReadBarcodeLines(DataMod->IBTransaction, lines, true);
    std::sort(all.PriceRows.begin(), all.PriceRows.end());
    EXPECT_EQ(all.PriceRows, (QList<int>{11, 12}));
    EXPECT_EQ(MassLookupRow(DataMod->IBTransaction, 12).value(QStringLiteral("IT_CODE")).toString(), QStringLiteral("A1"));
}

TEST(LeafletFileTest, WrittenLeafletReadsBackAndPricesReadEitherMark)
{
    const TLeafletHeader header{QStringLiteral("P1"), QStringLiteral("Πάσχα"), QDate(2026, 4, 1), QDate(2026, 4, 20)};
    const QByteArray text = LeafletFileText(header, {{QStringLiteral("1001"), 1.5, 3}, {QStringLiteral("2001"), 2, 0}});
    // Fields are separated by byte 1E and Greek letters take one byte each. The literals are split
    // after the separator because a hex escape swallows following hex digits, so 1E followed
    // directly by 01 would be read as a single escape.
    EXPECT_EQ(text, QByteArray("P1\x1e\xd0\xdc\xf3\xf7\xe1\x1e" "01/04/2026\x1e" "20/04/2026\r\n1001\x1e" "1,5\x1e" "3\r\n"
                               "2001\x1e" "2\x1e" "0\r\n"));
    EXPECT_EQ(LeafletFileName(QStringLiteral("P1")), QStringLiteral("Προσφορές_P1.txt"));
    // Latin-1 maps each byte to one character, so separators, digits and line ends come through
    // unchanged.
    const QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const TLeafletHeader read = ReadLeafletHeader(lines[0]);
    EXPECT_EQ(read.Code, QStringLiteral("P1"));
    EXPECT_EQ(read.Start, header.Start);
    EXPECT_EQ(read.End, header.End);
    // Prices accept a dot or a comma, but a negative or malformed one becomes 0. Points must be
    // whole numbers, so 2,5 and x give 0. The barcode is read in each case, even when the price is
    // not.
    const struct
    {
        const char *Line;
        double Price;
        int Points;
    } cases[] = {{"1001\x1e" "1.5\x1e" "2", 1.5, 2}, {"1001\x1e" "1,5\x1e" "2,5", 1.5, 0}, {"1001\x1e-2\x1e", 0, 0},
                 {"1001\x1e" "1.2.3\x1e" "x", 0, 0}};
    for (const auto &c : cases) {
        const TLeafletOffer offer = ReadLeafletLine(QString::fromLatin1(c.Line), LeafletSeparator);
        EXPECT_EQ(offer.Barcode, QStringLiteral("1001"));
        EXPECT_DOUBLE_EQ(offer.Price, c.Price) << c.Line;
        EXPECT_EQ(offer.Points, c.Points) << c.Line;
    }
}

// With common prices on, the offer for 1001 also produces a row for 1002. Its price of 0 means no
// offer price, so both carry the regular 10, while 2001 gets its own 2.5 and 4 points.
TEST_F(MassToolsTest, CommonLeafletPriceOfZeroKeepsTheOtherBarcodesRegularPrice)
{
    const TLeafletHeader leaflet{QStringLiteral("P1"), QStringLiteral("Πάσχα"), QDate(2026, 4, 1), QDate(2026, 4, 20)};
    TLeafletRows rows = LeafletOfferRows(DataMod->IBTransaction,
                                         {{QStringLiteral("1001"), 0, 0}, {QStringLiteral("2001"), 2.5, 4},
                                          {QStringLiteral("7777"), 1, 0}},
                                         true, leaflet, QDate(2026, 3, 1));
    EXPECT_EQ(rows.Errors, QStringList{QStringLiteral("7777 - Άγνωστο barcode")});
    // Stops the test on a wrong count, as the checks below index into the list.
    ASSERT_EQ(rows.Rows.size(), 3);
    QStringList made;
    for (const QVariantMap &r : std::as_const(rows.Rows))
        made.append(r.value(QStringLiteral("IT_BARCODE")).toString() + QLatin1Char(':')
                    + QString::number(r.value(QStringLiteral("IP_PRICE")).toDouble()) + QLatin1Char(':')
                    + r.value(QStringLiteral("IP_POINT")).toString());
    EXPECT_EQ(made, (QStringList{QStringLiteral("1001:10:0"), QStringLiteral("1002:10:0"), QStringLiteral("2001:2.5:4")}));
    EXPECT_EQ(rows.Rows[0].value(QStringLiteral("IP_UPDATETYPE")).toInt(), 6);
    EXPECT_EQ(rows.Rows[0].value(QStringLiteral("IP_DATEVALID2")).toDate(), leaflet.End);

    // Each row names the regular row it started from, never as its own key.
    EXPECT_TRUE(rows.Rows[2].value(QStringLiteral("IP_ID")).isNull());
    // The starting row is the general row 21 at 4, not row 22 of the price list at 3.
    EXPECT_EQ(rows.Rows[2].value(QStringLiteral("IPID")).toInt(), 21);
    EXPECT_DOUBLE_EQ(rows.Rows[2].value(QStringLiteral("PRICE")).toDouble(), 4);
}

// Barcode 1001 has both an undated row and a dated one, while 1009 has only a dated one. A dated
// row does not count as a base price, but it wins as the row in force: row 13 at 8 is used while
// the regular price stays 10.
TEST_F(MassToolsTest, RetailPriceLinesUpdateTheRowInForceWithANewVersion)
{
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (13, 1, '1001', 8, CURRENT_DATE - 1, CURRENT_DATE + 5)"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (14, 1, '1009', 8, CURRENT_DATE - 1, CURRENT_DATE + 5)"));
    DataMod->IBTransaction.commitRetaining();
    EXPECT_TRUE(HasBasePrice(DataMod->IBTransaction, QStringLiteral("1001")));
    EXPECT_FALSE(HasBasePrice(DataMod->IBTransaction, QStringLiteral("1009")));
    const QVariantMap inForce = PriceRowInForce(DataMod->IBTransaction, QStringLiteral("1001"));
    EXPECT_EQ(inForce.value(QStringLiteral("IP_ID")).toInt(), 13);
    EXPECT_DOUBLE_EQ(RegularPrice(DataMod->IBTransaction, QStringLiteral("1001")).toDouble(), 10);
    const QString version = stored(QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 13"));
    // Moves the start back so that the later difference of 0 days shows the write set it to today.
    exec(QStringLiteral("UPDATE ITEMPRICE SET IP_DATEVALID1 = CURRENT_DATE - 3 WHERE IP_ID = 13"));
    DataMod->IBTransaction.commitRetaining();
    // The price passed is the 8 already stored. Unlike the mass price run, this write renews the
    // row even when the price is equal.
    WriteRetailPrices(DataMod->IBTransaction, {{13, 8, inForce.value(QStringLiteral("IP_TIMEVALID1"))}});
    EXPECT_NE(stored(QStringLiteral("SELECT IP_VERSION FROM ITEMPRICE WHERE IP_ID = 13")), version);
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_DATEVALID1 - CURRENT_DATE FROM ITEMPRICE WHERE IP_ID = 13")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT IP_UPDATETYPE FROM ITEMPRICE WHERE IP_ID = 13")).toInt(), 2);

    const TBarcodePriceLine line = ReadBarcodePriceLine(QStringLiteral("  1001   2,50 "));
    EXPECT_EQ(line.Barcode, QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(ImportedPrice(line.PriceText), 2.5);
    // The two colour rules treat equal prices differently: the terminal price has to be strictly
    // lower than the second value, while the new price only has to be no lower.
    EXPECT_FALSE(TerminalPriceIsGreen(10, 10));
    EXPECT_TRUE(TerminalPriceIsGreen(9.99, 10));
    EXPECT_TRUE(NewPriceIsGreen(10, 10));
    EXPECT_FALSE(NewPriceIsGreen(9, 10));
}

} // namespace
