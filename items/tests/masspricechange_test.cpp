#include <items/masstools/MassPriceChange.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <testsupport/itemsfixture.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// One listed row: IP_ID 0 stands for an item without price rows.
struct TListed
{
    int IpId;
    int ItId;
    const char *Barcode;
    double Price;
    bool Common = false;
};

struct TRunCase
{
    const char *Name;
    std::vector<TListed> Rows;
    std::function<void(TMassPriceChange &)> Choose;
    int NewVersions; // price rows that end with a new IP_VERSION
};

void PrintTo(const TRunCase &c, std::ostream *os)
{
    *os << c.Name;
}

const char *const kSourceSql = "SELECT GP0.IP_PRICE, GP0.IP_WHPRICE FROM ITEMPRICE IP LEFT OUTER JOIN "
                               "GETPRICE(IP.IT_BARCODE, 1, :IPC) GP0 ON IP.IP_ID = GP0.IP_ID "
                               "WHERE IP.IT_BARCODE = :IT_BARCODE AND GP0.IP_ID IS NOT NULL";

// The apply run one statement at a time, each row read and written before the
// next: the rule the batched run must match row for row.
void RowByRow(fb::Transaction &run, const QList<TMassPriceRow> &rows, const TMassPriceChange &change)
{
    const auto apply = [&](const TMassPriceRow &row, const TPriceFormula &formula, const QString &update) {
        TPriceFormulaRow values = row.Values;
        if (formula.NeedsSourcePrice() && formula.Source != TPriceSource::Current) {
            const int priceList = formula.Source == TPriceSource::PriceList ? formula.PriceListId : 0;
            const auto source = fb::SelectRows(run, QString::fromLatin1(kSourceSql),
                { { QStringLiteral("IPC"), priceList }, { QStringLiteral("IT_BARCODE"), row.Barcode } });
            const bool found = source->next();
            values.Price = found ? source->value(0).toDouble() : 0;
            values.WhPrice = found ? source->value(1).toDouble() : 0;
        }
        const double price = RoundDecimals(change.CurrencyDecimals, ComputeNewPrice(formula, values));
        if (row.IpId.isNull())
            return;
        fb::ExecuteWrite(run, update, { { QStringLiteral("P"), price }, { QStringLiteral("ID"), row.IpId } });
        if (formula.StoresPercentage())
            fb::ExecuteWrite(run,
                QStringLiteral("UPDATE ITEMPRICE SET IP_CDISC = :C WHERE IP_ID = :ID AND ACC_PRICEID > 0"),
                { { QStringLiteral("C"), RoundDecimals(3, 100 - 100 * formula.Multiplier()) },
                    { QStringLiteral("ID"), row.IpId } });
        if (!row.CommonPrice)
            return;
        const auto siblings
            = fb::SelectRows(run, QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_ID = :IT"),
                { { QStringLiteral("IT"), row.ItId } });
        QVariantList ids;
        while (siblings->next())
            ids.append(siblings->value(0));
        for (const QVariant &id : ids)
            fb::ExecuteWrite(run, update, { { QStringLiteral("P"), price }, { QStringLiteral("ID"), id } });
    };
    for (const TMassPriceRow &row : rows) {
        if (change.Retail)
            apply(row, change.RetailFormula,
                QStringLiteral("UPDATE ITEMPRICE SET IP_PRICE = :P, IP_UPDATETIME = CURRENT_TIMESTAMP, "
                               "IP_UPDATETYPE = 9, "
                               "IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) WHERE IP_ID = :ID AND (IP_PRICE <> :P "
                               "OR IP_PRICE IS NULL)"));
        if (change.Wholesale)
            apply(row, change.WholesaleFormula,
                QStringLiteral("UPDATE ITEMPRICE SET IP_WHPRICE = :P, IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) "
                               "WHERE IP_ID = :ID AND (IP_WHPRICE <> :P OR IP_WHPRICE IS NULL)"));
    }
}

// Items 1 (two barcodes, a price-list row on 1001), 2 (a general and a price-list
// row of one barcode), 3, 4 (no prices) and 5 (no price rows), and 90 more items
// with prices 0 to 4, so that a run spans several blocks.
class MassPriceRunTest : public ItemsTest, public ::testing::WithParamInterface<TRunCase>
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, "
                            "'A', 13, 9, 0)"));
        exec(QStringLiteral("INSERT INTO CUSTOMERPRICE (CP_ID, CP_DESC) VALUES (50, 'Λίστα')"));
        for (int item = 1; item <= 5; ++item)
            addItem(item, QStringLiteral("A%1").arg(item));
        addPrice(11, 1, QStringLiteral("1001"), {}, {}, QStringLiteral("10"));
        addPrice(12, 1, QStringLiteral("1002"), {}, {}, QStringLiteral("10"));
        addPrice(21, 2, QStringLiteral("2001"), {}, {}, QStringLiteral("4"));
        addPrice(31, 3, QStringLiteral("3001"), {}, {}, QStringLiteral("7"));
        addPrice(41, 4, QStringLiteral("4001"), {}, {}, QStringLiteral("NULL"));
        for (const auto &[id, item, barcode, price] :
            { std::tuple { 13, 1, "1001", 9 }, std::tuple { 22, 2, "2001", 3 } })
            exec(QStringLiteral(
                "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, ACC_PRICEID) "
                "VALUES (%1, %2, '%3', %4, CURRENT_DATE, 50)")
                     .arg(id)
                     .arg(item)
                     .arg(QLatin1String(barcode))
                     .arg(price));
        exec(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 190) DO BEGIN"
            " INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) VALUES (:I, 'B' || :I, "
            "'Β', 'Β', 1,"
            " CURRENT_DATE); INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1) VALUES"
            " (:I, :I, '9' || :I, MOD(:I, 5), CURRENT_DATE); I = I + 1; END END"));
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = 'A', IP_WHPRICE = IIF(IP_ID = 41, NULL, 2), "
                            "IP_UPDATETYPE = 1, IP_UPDATETIME = '2020-01-01 10:00'"));
        exec(QStringLiteral("UPDATE ITEM SET IT_COMMONPRICE = 'T' WHERE IT_ID = 1"));
        DataMod->IBTransaction.commit();
    }

    static QList<TMassPriceRow> Rows(const std::vector<TListed> &listed)
    {
        QList<TMassPriceRow> rows;
        for (const TListed &l : listed) {
            TMassPriceRow row;
            if (l.IpId)
                row.IpId = l.IpId;
            row.ItId = l.ItId;
            row.Barcode = QString::fromLatin1(l.Barcode);
            row.CommonPrice = l.Common;
            row.Values.Price = l.Price;
            row.Values.WhPrice = 2;
            rows.append(row);
        }
        return rows;
    }

    // Every price row after the run, its versions counted from the generators'
    // values before it, and the number of rows with a new price version.
    struct TOutcome
    {
        std::string Rows; // a line a row
        int NewVersions = 0;
    };

    static TOutcome Run(const std::function<void(fb::Transaction &)> &apply)
    {
        fb::Transaction run(&DataMod->IBase);
        run.setParams(
            { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait") });
        run.start();
        const qint64 version = fb::GeneratorValue(run, QStringLiteral("PRICEVER_SEQ"), 0);
        const qint64 record = fb::GeneratorValue(run, QStringLiteral("ITEMPRICE_VER"), 0);
        apply(run);
        const auto rows = fb::SelectRows(run,
            QStringLiteral("SELECT IP_ID, IP_PRICE, IP_WHPRICE, IP_CDISC, IP_UPDATETYPE, IP_UPDATETIME, "
                           "IP_VERSION, REC_VERSION "
                           "FROM ITEMPRICE ORDER BY IP_ID"));
        TOutcome outcome;
        const auto since = [](const QVariant &value, qint64 start) {
            return value.toLongLong() > start ? QString::number(value.toLongLong() - start)
                                              : QStringLiteral("old");
        };
        while (rows->next()) {
            QStringList columns;
            for (int c = 0; c < 5; ++c)
                columns.append(rows->isNull(c) ? QStringLiteral("null") : rows->value(c).toString());
            // The update time as kept or written by the run: the two runs write different times.
            columns.append(rows->value(5).toDateTime() == QDateTime(QDate(2020, 1, 1), QTime(10, 0))
                    ? QStringLiteral("kept")
                    : QStringLiteral("written"));
            columns.append(since(rows->value(6), version));
            columns.append(since(rows->value(7), record));
            outcome.NewVersions += rows->value(6).toLongLong() > version;
            outcome.Rows += columns.join(QLatin1Char('|')).toStdString() + '\n';
        }
        run.rollback();
        return outcome;
    }
};

// The whole run gives every price row the prices, stamps, discount and price
// versions (in the same order) that the statements one row at a time give.
TEST_P(MassPriceRunTest, BatchedRunMatchesTheRowByRowRule)
{
    const TRunCase &c = GetParam();
    TMassPriceChange change;
    c.Choose(change);
    const QList<TMassPriceRow> rows = Rows(c.Rows);
    const TOutcome expected = Run([&](fb::Transaction &run) { RowByRow(run, rows, change); });
    const TOutcome actual = Run([&](fb::Transaction &run) { RunMassPriceChange(run, rows, change); });
    EXPECT_EQ(expected.NewVersions, c.NewVersions);
    EXPECT_EQ(actual.Rows, expected.Rows);
}

std::vector<TListed> ManyRows()
{
    std::vector<TListed> rows;
    static const std::vector<QByteArray> barcodes = [] {
        std::vector<QByteArray> list;
        for (int id = 101; id <= 190; ++id)
            list.push_back("9" + QByteArray::number(id));
        return list;
    }();
    for (int id = 101; id <= 190; ++id)
        rows.push_back({ id, id, barcodes[size_t(id - 101)].constData(), double(id % 5) });
    return rows;
}

std::vector<TListed> WithMore(std::vector<TListed> rows, const std::vector<TListed> &more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Runs, MassPriceRunTest,
    ::testing::Values(
        // The 72 of the 90 rows that are not 0 change; row 31 listed twice changes once;
        // the row without a price takes one; the item without price rows writes nothing.
        TRunCase { "ManyBlocksTimesAMultiplier",
            WithMore(ManyRows(),
                { { 31, 3, "3001", 7 }, { 0, 5, "", 0 }, { 41, 4, "4001", 0 }, { 31, 3, "3001", 7 } }),
            [](TMassPriceChange &change) { change.RetailFormula.MultiplierText = QStringLiteral("1,1"); },
            72 + 1 + 1 },
        // Half away from zero; a wholesale price already at the value is not written.
        TRunCase { "ValuesRoundHalfAwayFromZero",
            { { 21, 2, "2001", 4 }, { 41, 4, "4001", 0 }, { 31, 3, "3001", 7 }, { 104, 104, "9104", 4 } },
            [](TMassPriceChange &change) {
                change.RetailFormula.Kind = TPriceFormulaKind::Value;
                change.RetailFormula.ValueText = QStringLiteral("-0,125");
                change.Wholesale = true;
                change.WholesaleFormula.Kind = TPriceFormulaKind::Value;
                change.WholesaleFormula.ValueText = QStringLiteral("2");
            },
            4 },
        // A common price reaches every row of item 1, the price-list row included;
        // its second listed row overwrites the first one's price.
        TRunCase { "CommonPriceLastRowWins",
            { { 12, 1, "1002", 10, true }, { 21, 2, "2001", 4 }, { 11, 1, "1001", 6, true } },
            [](TMassPriceChange &change) {
                change.RetailFormula.MultiplierText = QStringLiteral("1,5");
                change.Wholesale = true;
                change.WholesaleFormula.MultiplierText = QStringLiteral("3");
            },
            4 },
        // The base price of 2001 is read after its general row was changed earlier in
        // the run; 1001's base row was written as a sibling of item 1.
        TRunCase { "BasePriceReadsTheRowsWrittenBefore",
            { { 21, 2, "2001", 4 }, { 22, 2, "2001", 3 }, { 12, 1, "1002", 10, true }, { 13, 1, "1001", 9 },
                { 101, 101, "9101", 1 } },
            [](TMassPriceChange &change) {
                change.RetailFormula.MultiplierText = QStringLiteral("0,8");
                change.RetailFormula.Source = TPriceSource::Base;
                change.RetailFormula.SavePercentage = true;
            },
            6 },
        // The price-list source falls back to the general row where the list has none;
        // row 21 reads the wholesale price its price-list row got earlier in the run.
        TRunCase { "PriceListSourceAcrossBarcodes",
            WithMore(ManyRows(),
                { { 22, 2, "2001", 3 }, { 21, 2, "2001", 4 }, { 11, 1, "1001", 10 }, { 31, 3, "3001", 7 } }),
            [](TMassPriceChange &change) {
                change.RetailFormula.Kind = TPriceFormulaKind::WholesalePrice;
                change.RetailFormula.Source = TPriceSource::PriceList;
                change.RetailFormula.PriceListId = 50;
                change.RetailFormula.AddendText = QStringLiteral("1");
                change.Wholesale = true;
                change.WholesaleFormula.Kind = TPriceFormulaKind::Value;
                change.WholesaleFormula.ValueText = QStringLiteral("5");
            },
            90 + 4 }),
    [](const ::testing::TestParamInfo<TRunCase> &info) { return std::string(info.param.Name); });

} // namespace
