#include "MassPriceChange.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace masspricechange {

double Number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// What one write does to a price row: the run's three update statements.
enum class TWriteKind : short {
    None = 0, // an unused place of a block
    Retail = 1, // IP_PRICE with the update stamps and a new version, when it differs
    Wholesale = 2, // IP_WHPRICE with a new version, when it differs
    Percentage = 3 // IP_CDISC on a price-list row
};

// Rows per block: small enough that binding its parameters stays cheap, large
// enough that a block costs little more per row than one set-based statement.
constexpr int kBlockRows = 32;

// The price-row writes of a run, sent in blocks of kBlockRows in the order they
// were asked for: each block runs its rows' updates one after the other, exactly
// as the single statements would, under one prepared statement.
class TPriceRowWrites final
{
public:
    explicit TPriceRowWrites(fb::Transaction &transaction)
        : m_block(&transaction, BlockSql())
    {
        m_block.setParamCheck(false);
        m_pending.reserve(kBlockRows);
    }

    // barcode: the price row's own barcode, or null when it is not known here.
    void add(TWriteKind kind, qint64 ipId, double value, const QString *barcode)
    {
        m_pending.push_back({ kind, ipId, value });
        if (barcode)
            m_barcodes.insert(*barcode);
        else
            m_unknownBarcode = true;
        if (m_pending.size() == size_t(kBlockRows))
            flush();
    }

    // Writes still waiting that may touch a price row of the barcode.
    bool mayTouch(const QString &barcode) const
    {
        return !m_pending.empty() && (m_unknownBarcode || m_barcodes.contains(barcode));
    }

    void flush()
    {
        if (m_pending.empty())
            return;
        if (!m_block.isPrepared())
            m_block.prepare();
        for (int n = 0; n < kBlockRows; ++n) {
            const TWrite write = n < int(m_pending.size()) ? m_pending[size_t(n)] : TWrite();
            const bool percentage = write.Kind == TWriteKind::Percentage;
            // Every place gets a value of one type, so that the message stays the same.
            m_block.setParam(4 * n, int(write.Kind));
            m_block.setParam(4 * n + 1, write.IpId);
            m_block.setParam(4 * n + 2, percentage ? 0.0 : write.Value);
            m_block.setParam(4 * n + 3, percentage ? write.Value : 0.0);
        }
        m_pending.clear();
        m_barcodes.clear();
        m_unknownBarcode = false;
        m_block.execute();
    }

private:
    struct TWrite
    {
        TWriteKind Kind = TWriteKind::None;
        qint64 IpId = 0;
        double Value = 0;
    };

    // The parameters take the columns' own types, so that a value is converted
    // and compared as the single statements would do it.
    static QString BlockSql()
    {
        QString params;
        QString calls;
        for (int n = 0; n < kBlockRows; ++n) {
            const QString i = QString::number(n);
            params += (n ? QStringLiteral(", ") : QString()) + QStringLiteral("K") + i
                + QStringLiteral(" SMALLINT = ?, I") + i
                + QStringLiteral(" TYPE OF COLUMN ITEMPRICE.IP_ID = ?, P") + i
                + QStringLiteral(" TYPE OF COLUMN ITEMPRICE.IP_PRICE = ?, C") + i
                + QStringLiteral(" TYPE OF COLUMN ITEMPRICE.IP_CDISC = ?");
            calls += QStringLiteral(" EXECUTE PROCEDURE W(:K") + i + QStringLiteral(", :I") + i
                + QStringLiteral(", :P") + i + QStringLiteral(", :C") + i + QStringLiteral(");");
        }
        return QStringLiteral("EXECUTE BLOCK (") + params
            + QStringLiteral(
                ") AS DECLARE PROCEDURE W (K SMALLINT, I TYPE OF COLUMN ITEMPRICE.IP_ID, "
                "P TYPE OF COLUMN ITEMPRICE.IP_PRICE, C TYPE OF COLUMN ITEMPRICE.IP_CDISC) AS BEGIN "
                "IF (K = 1) THEN UPDATE ITEMPRICE SET IP_PRICE = :P, IP_UPDATETIME = CURRENT_TIMESTAMP, "
                "IP_UPDATETYPE = 9, IP_VERSION = GEN_ID(PRICEVER_SEQ, 1) "
                "WHERE IP_ID = :I AND (IP_PRICE <> :P OR IP_PRICE IS NULL); "
                "ELSE IF (K = 2) THEN UPDATE ITEMPRICE SET IP_WHPRICE = :P, IP_VERSION = "
                "GEN_ID(PRICEVER_SEQ, 1) "
                "WHERE IP_ID = :I AND (IP_WHPRICE <> :P OR IP_WHPRICE IS NULL); "
                "ELSE IF (K = 3) THEN UPDATE ITEMPRICE SET IP_CDISC = :C WHERE IP_ID = :I AND ACC_PRICEID > "
                "0; "
                "END BEGIN")
            + calls + QStringLiteral(" END");
    }

    fb::Query m_block;
    std::vector<TWrite> m_pending;
    QSet<QString> m_barcodes;
    bool m_unknownBarcode = false;
};

// The statements a run reads with, each prepared once for the whole run.
class TMassPriceRun final
{
public:
    TMassPriceRun(fb::Transaction &transaction, const TMassPriceChange &change)
        : m_change(change)
        , m_writes(transaction)
        , m_sourcePrices(&transaction,
              QStringLiteral("SELECT GP0.IP_PRICE, GP0.IP_WHPRICE FROM ITEMPRICE IP LEFT OUTER JOIN "
                             "GETPRICE(IP.IT_BARCODE, 1, :IPC) GP0 ON IP.IP_ID = GP0.IP_ID "
                             "WHERE IP.IT_BARCODE = :IT_BARCODE AND GP0.IP_ID IS NOT NULL"))
        , m_averageBuy(&transaction, QStringLiteral("SELECT IT_ABUYPRICE FROM ITEMFIN(:IT_ID, :FYID, -1)"))
        , m_lastBuy(&transaction, QStringLiteral("SELECT IT_LBUYPRICE FROM ITEMFIN2(:IT_ID, :FYID)"))
        , m_itemRows(
              &transaction, QStringLiteral("SELECT IP.IP_ID FROM ITEMPRICE IP WHERE IP.IT_ID = :IT_ID"))
    {
    }

    void apply(const TMassPriceRow &row)
    {
        if (m_change.Retail)
            apply(row, m_change.RetailFormula, TWriteKind::Retail);
        if (m_change.Wholesale)
            apply(row, m_change.WholesaleFormula, TWriteKind::Wholesale);
    }

    void finish() { m_writes.flush(); }

private:
    void apply(const TMassPriceRow &row, const TPriceFormula &formula, TWriteKind kind)
    {
        const double price
            = RoundDecimals(m_change.CurrencyDecimals, ComputeNewPrice(formula, FormulaRow(row, formula)));
        if (row.IpId.isNull())
            return;
        const qint64 ipId = row.IpId.toLongLong();
        m_writes.add(kind, ipId, price, &row.Barcode);
        if (formula.StoresPercentage())
            m_writes.add(TWriteKind::Percentage, ipId, RoundDecimals(3, 100 - 100 * formula.Multiplier()),
                &row.Barcode);
        if (!row.CommonPrice)
            return;
        for (const qint64 sibling : ItemPriceRows(row.ItId))
            m_writes.add(kind, sibling, price, nullptr);
    }

    // The row's values for one formula: the source row's prices and, when the list
    // was read without them, the item's purchase prices of the fiscal year.
    TPriceFormulaRow FormulaRow(const TMassPriceRow &row, const TPriceFormula &formula)
    {
        TPriceFormulaRow values = row.Values;
        if (formula.NeedsSourcePrice() && formula.Source != TPriceSource::Current) {
            const auto prices = SourcePrices(
                row.Barcode, formula.Source == TPriceSource::PriceList ? formula.PriceListId : 0);
            values.Price = prices ? prices->first : 0;
            values.WhPrice = prices ? prices->second : 0;
        }
        if (formula.NeedsPurchasePrices()) {
            if (!values.AverageBuy)
                values.AverageBuy = Number(FirstValue(m_averageBuy, row.ItId));
            if (!values.LastBuy)
                values.LastBuy = Number(FirstValue(m_lastBuy, row.ItId));
        }
        return values;
    }

    // The open-ended price row of the barcode valid today, of the price list when it
    // has one, else the general one; nothing when there is none. The rows written so
    // far are read as written: a waiting write that may touch the barcode goes first.
    std::optional<std::pair<double, double>> SourcePrices(const QString &barcode, int priceList)
    {
        if (m_writes.mayTouch(barcode))
            m_writes.flush();
        m_sourcePrices.setParam(QStringLiteral("IPC"), priceList);
        m_sourcePrices.setParam(QStringLiteral("IT_BARCODE"), barcode);
        m_sourcePrices.execute();
        std::optional<std::pair<double, double>> prices;
        if (m_sourcePrices.next())
            prices = std::make_pair(Number(m_sourcePrices.value(0)), Number(m_sourcePrices.value(1)));
        m_sourcePrices.close();
        return prices;
    }

    QVariant FirstValue(fb::Query &query, int itemId)
    {
        query.setParam(QStringLiteral("IT_ID"), itemId);
        query.setParam(QStringLiteral("FYID"), m_change.FiscalYearId);
        query.execute();
        const QVariant value = query.next() ? query.value(0) : QVariant();
        query.close();
        return value;
    }

    // The item's price rows, read once per run: the run only updates price rows
    // (no write inserts, deletes or moves one to another item), so the list holds.
    QList<qint64> ItemPriceRows(int itemId)
    {
        const auto known = m_itemRowIds.constFind(itemId);
        if (known != m_itemRowIds.cend())
            return *known;
        m_itemRows.setParam(QStringLiteral("IT_ID"), itemId);
        m_itemRows.execute();
        QList<qint64> rows;
        while (m_itemRows.next())
            rows.append(m_itemRows.asInt64(0));
        m_itemRowIds.insert(itemId, rows);
        return rows;
    }

    const TMassPriceChange &m_change;
    TPriceRowWrites m_writes;
    fb::Query m_sourcePrices;
    fb::Query m_averageBuy;
    fb::Query m_lastBuy;
    fb::Query m_itemRows;
    // Item -> its price rows (ItemPriceRows).
    QHash<int, QList<qint64>> m_itemRowIds;
};

} // namespace masspricechange

void RunMassPriceChange(
    fb::Transaction &transaction, const QList<TMassPriceRow> &rows, const TMassPriceChange &change)
{
    masspricechange::TMassPriceRun run(transaction, change);
    for (const TMassPriceRow &row : rows)
        run.apply(row);
    run.finish();
}

void ApplyMassPriceChange(fb::Transaction &transaction, const QList<TMassPriceRow> &rows,
                          const TMassPriceChange &change, bool keepOpen)
{
    if (!transaction.isActive())
        transaction.start();
    try {
        RunMassPriceChange(transaction, rows, change);
        if (keepOpen)
            transaction.commitRetaining();
        else
            transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        throw;
    }
}
