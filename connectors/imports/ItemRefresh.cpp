/*
 * Stages item, price and barcode records as rows of one table and applies them to the stock tables
 * batch by batch, committing after a batch. Start resets the run and creates the table; a record
 * then passes through beforeRecord, a StagedRow and insertStaged, which holds rows back until a
 * block is full. applyBatch writes the remainder, runs the passes of the stream in a fixed order
 * and commits. A stream has to be closed by its Finish call, because the rows after its last full
 * batch are applied there. Run wires these steps to a connector.
 */
#include "ItemRefresh.h"

#include <connectors/erp/StagingTable.h>

#include <connectors/erp/RdbDM.h>

#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <cmath>
#include <exception>

namespace ItemRefreshStaging {

// Counted in records received, not in rows staged: a batch with rejected records puts fewer than
// 1000 rows in the table.
constexpr int StagingBatchSize = 1000;
const QString StagingTrace = QStringLiteral("TRefreshItemForm");
const QString StagingTable = QStringLiteral("TMP_IMPORT");

// The staged columns in the order of a staged row's values, with their text widths (0: not text).
constexpr struct
{
    // The table definition, the insert's column list and the values of a StagedRow all follow this
    // array, so a column is added here alone. The width has to match the type, because
    // StagedRow::text cuts to it: 0 on a text column would stage empty strings.
    const char *name;
    const char *type;
    int width;
} StagedColumns[] = {
    {"IT_CODE", "VARCHAR(25)", 25},     {"IT_BARCODE", "VARCHAR(25)", 25}, {"IT_DESC", "VARCHAR(39)", 39},
    {"VAT_ID", "INTEGER", 0},           {"VAT_CODE", "CHAR(1)", 1},        {"IP_PRICE", "NUMERIC(12,4)", 0},
    {"IP_WHPRICE", "NUMERIC(12,4)", 0}, {"IP_POINT", "INTEGER", 0},        {"IT_MARKUP", "NUMERIC(12,3)", 0},
    {"IT_SUPCODE", "VARCHAR(25)", 25},  {"IP_PRICE1", "NUMERIC(12,4)", 0}, {"IT_UNITCODE", "VARCHAR(3)", 3},
    {"IT_SECTOR", "VARCHAR(9)", 9},     {"IT_RAYON", "VARCHAR(9)", 9},     {"IT_FAMILY", "VARCHAR(9)", 9},
    {"IT_SUBFAMILY", "VARCHAR(9)", 9},  {"ITT_ID", "INTEGER", 0},          {"IT_WGTM", "INTEGER", 0},
    {"BT_ID", "INTEGER", 0},            {"SZ_CODE", "VARCHAR(3)", 3},      {"IP_SIZE", "VARCHAR(5)", 5},
    {"IP_COLOR", "VARCHAR(7)", 7},      {"DP_NO", "INTEGER", 0},           {"IT_LINKCODE", "VARCHAR(25)", 25},
    {"IT_FIXQUANT", "NUMERIC(9,3)", 0}, {"IT_STICKERPRICE", "NUMERIC(9,3)", 0},
    {"IT_SUGGPRICE", "NUMERIC(9,4)", 0}, {"IP_DATEVALID1", "DATE", 0},    {"IT_IVRATIO", "NUMERIC(12,9)", 0},
    {"IT_VCODE", "VARCHAR(15)", 15},
};
constexpr int StagedColumnCount = int(sizeof(StagedColumns) / sizeof(StagedColumns[0]));

int ColumnIndex(const char *name)
{
    for (int at = 0; at < StagedColumnCount; ++at)
        if (qstrcmp(StagedColumns[at].name, name) == 0)
            return at;
    // The names are literals in the code, so a miss is a programming mistake. A debug build stops
    // here; a release build goes on with column 0, IT_CODE.
    Q_ASSERT(false);
    return 0;
}

// The staged values of one record, every one null until set.
class StagedRow
{
public:
    StagedRow() : m_values(StagedColumnCount) {}

    // A text is set only when it is not blank; it is stored untrimmed, cut to its column.
    void text(const char *column, const QString &value)
    {
        // A blank text stays null, which the comparisons of the passes treat as "not given", so it
        // does not by itself mark a stored row as different.
        if (!value.trimmed().isEmpty()) {
            const int at = ColumnIndex(column);
            m_values[at] = value.left(StagedColumns[at].width);
        }
    }
    void emptyText(const char *column) { m_values[ColumnIndex(column)] = QString(); }
    // A number is set only when it is not negative (with the tolerance of item records).
    void number(const char *column, double value, double tolerance = 0)
    {
        // With a tolerance of 0.0001 a value of -0.00005 is still stored, as it stands, while -1
        // leaves the column null.
        if (value >= -tolerance)
            m_values[ColumnIndex(column)] = value;
    }
    void integer(const char *column, int value)
    {
        if (value >= 0)
            m_values[ColumnIndex(column)] = value;
    }
    void value(const char *column, const QVariant &value) { m_values[ColumnIndex(column)] = value; }
    const QVariantList &values() const { return m_values; }

private:
    QVariantList m_values;
};

constexpr double FloatTolerance = 0.0001;

// The staged code columns whose missing codes the new items create: features 1-4
// and the volume code.
const char *const CodeColumns[] = {"IT_SECTOR", "IT_RAYON", "IT_FAMILY", "IT_SUBFAMILY", "IT_VCODE"};

} // namespace ItemRefreshStaging

using namespace ItemRefreshStaging;

TItemRefresh::TItemRefresh(fb::Connection &database, int backOfficeKind)
    : ServerDate(QDate::currentDate()), m_database(database), m_backOfficeKind(backOfficeKind)
{
    // Reads see the latest committed version of a row even while another transaction is changing
    // it, and a write conflict waits for the other transaction instead of failing at once. The
    // transaction is made before the statement cache, which works on it.
    m_transaction = std::make_unique<fb::Transaction>(&m_database);
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_statements = std::make_unique<fb::StatementCache>(m_transaction.get());
    try {
        // The server's date replaces the local one set above; if the query fails, the local date
        // stays and construction still succeeds.
        const QVariant today = fb::SelectValue(*m_transaction, QStringLiteral("SELECT CURRENT_DATE FROM DUAL"));
        if (today.isValid() && !today.isNull())
            ServerDate = today.toDate();
        m_transaction->commit();
    } catch (const std::exception &error) {
        AddDebugTrace(StagingTrace, QString::fromUtf8(error.what()));
        if (m_transaction->isActive())
            m_transaction->rollback();
    }
}

TItemRefresh::~TItemRefresh()
{
    // The staging insert and the cached statements belong to this transaction, so they are let go
    // before it is rolled back. Whatever the last batch did not commit is lost here.
    m_staging.reset();
    m_statements->clear();
    if (m_transaction->isActive())
        m_transaction->rollback();
}

QString TItemRefresh::CreateTableSql()
{
    QStringList columns;
    for (const auto &column : StagedColumns)
        columns << QString::fromLatin1(column.name) + u' ' + QString::fromLatin1(column.type);
    return QStringLiteral("CREATE TABLE ") + StagingTable + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + u')';
}

QStringList TItemRefresh::StagedColumnNames()
{
    QStringList names;
    for (const auto &column : StagedColumns)
        names << QString::fromLatin1(column.name);
    return names;
}

QString TItemRefresh::PriceChangesSql()
{
    // Both ends are included. With marks 100 before and 104 after a run, the range 101 to 104
    // leaves out the row that already stood at 100.
    return QStringLiteral("SELECT * FROM ITEMPRICE WHERE IP_VERSION BETWEEN :FROM_VERSION AND :TO_VERSION "
                          "ORDER BY IP_VERSION");
}

QString TItemRefresh::ItemChangesSql()
{
    return QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM WHERE REC_VERSION BETWEEN :FROM_VERSION AND "
                          ":TO_VERSION ORDER BY REC_VERSION");
}

void TItemRefresh::ReadMarks(qint64 &priceMark, qint64 &itemMark)
{
    // An empty table gives null and a failing query throws; both become 0, and the two marks are
    // read independently of each other.
    const auto mark = [this](const QString &sql) -> qint64 {
        try {
            if (!m_transaction->isActive())
                m_transaction->start();
            const QVariant value = fb::SelectValue(*m_transaction, sql);
            return value.isNull() ? 0 : value.toLongLong();
        } catch (const std::exception &) {
            return 0;
        }
    };
    priceMark = mark(QStringLiteral("SELECT MAX(IP_VERSION) FROM ITEMPRICE"));
    itemMark = mark(QStringLiteral("SELECT MAX(REC_VERSION) FROM ITEM"));
}

void TItemRefresh::Start()
{
    Count = Counters();
    Errors.clear();
    m_vat.clear();
    m_codes.clearRun();
    for (int &counter : m_streamCounter)
        counter = 0;
    if (!m_transaction->isActive())
        m_transaction->start();
    const auto vat = fb::SelectRows(*m_transaction,
                                    QStringLiteral("SELECT VAT.VAT_ID,VAT.VAT_CODE,VR.VR_DATA FROM VAT,VATREF VR "
                                                   "WHERE VAT.VAT_ID = VR.VAT_ID AND VR.RM_ID = :RM_ID "),
                                    {{QStringLiteral("RM_ID"), m_backOfficeKind}});
    // emplace keeps the first row when two share the same VR_DATA; the later ones are ignored.
    while (vat->next())
        m_vat.emplace(vat->asString(2), std::make_pair(int(vat->asInt64(0)), vat->asString(1)));
    recreateTable();
    ReadMarks(PriceMarkBefore, ItemMarkBefore);
}

void TItemRefresh::Run(TRemoteDbaseDM &connector, const QString &mask, int keyField)
{
    // Returns before Start, so the counters and errors of an earlier run stay as they were.
    if (mask.isEmpty())
        return;
    Start();
    m_connector = &connector;
    connector.OnItem = [this](TRemoteDbaseDM &c) { StageItemRecord(c.RemoteItemRecord); };
    connector.OnItemsDone = [this](TRemoteDbaseDM &) { FinishItems(); };
    connector.OnPrice = [this](TRemoteDbaseDM &c) { StagePriceRecord(c.RemoteItemRecord); };
    connector.OnPricesDone = [this](TRemoteDbaseDM &) { FinishPrices(); };
    connector.OnBarcode = [this](TRemoteDbaseDM &c) { StageBarcodeRecord(c.RemoteItemRecord); };
    connector.OnBarcodesDone = [this](TRemoteDbaseDM &) { FinishBarcodes(); };
    // The handlers capture this object. They are taken off after success and after an exception
    // alike, so that the connector cannot call into a TItemRefresh that has since been destroyed.
    const auto detach = [&connector, this] {
        connector.OnItem = connector.OnItemsDone = connector.OnPrice = nullptr;
        connector.OnPricesDone = connector.OnBarcode = connector.OnBarcodesDone = nullptr;
        m_connector = nullptr;
    };
    try {
        connector.ImportItems(mask, keyField);
    } catch (...) {
        detach();
        throw;
    }
    detach();
    ReadMarks(PriceMarkAfter, ItemMarkAfter);
}

void TItemRefresh::recreateTable()
{
    // The insert and the cached statements refer to the table about to be dropped, so they go
    // first. Rows still held in m_staging are discarded with it.
    m_staging.reset();
    m_statements->clear();
    try {
        RecreateStagingTable(*m_transaction, StagingTable, ConnectionTableSql(CreateTableSql()));
    } catch (const StagingTableError &error) {
        // The run ends here, before anything is staged.
        AddDebugTrace(StagingTrace, QString::fromUtf8(error.what()));
        addError(error.table(), error.summary(), Items);
        throw;
    }
    m_tableFresh = true;
}

void TItemRefresh::insertStaged(const QVariantList &values)
{
    // Cleared as soon as a row is held, even before it reaches the table, so the next stream knows
    // it has to recreate it.
    m_tableFresh = false;
    if (!m_staging)
        m_staging = std::make_unique<StagingRows>(*m_transaction, StagingTable, StagedColumnNames());
    m_staging->add(values);
    if (m_staging->held() == StagingRows::RowsPerBlock)
        writeStaged();
}

void TItemRefresh::writeStaged()
{
    if (!m_staging)
        return;
    // The callback gets the outcome row by row. A rejected row is only traced, and its codes are
    // not registered, so missingCodes is not asked to create codes for a row that never arrived.
    m_staging->flush([this](const QVariantList &values, const QString &error) {
        if (!error.isEmpty()) {
            AddDebugTrace(StagingTrace, error);
            return;
        }
        for (int column = 0; column < int(std::size(CodeColumns)); ++column) {
            const QVariant &code = values[ColumnIndex(CodeColumns[column])];
            if (!code.isNull())
                m_codes.stage(column, code.toString());
        }
    });
}

void TItemRefresh::addError(const QString &barcode, const QString &comment, int row)
{
    // An error under the barcode of the one just before is not added again.
    if (!Errors.isEmpty() && !barcode.isEmpty() && Errors.last().Barcode == barcode)
        return;
    // Errors[Items] counts every line added and Errors[Prices] a subset: one double barcode raises
    // both by 1, one incomplete item record only the first.
    Errors.append({barcode.left(25), comment.left(63)});
    ++Count.Errors[Items];
    if (row == Prices)
        ++Count.Errors[Prices];
}

int TItemRefresh::run(const QString &name, const std::function<int()> &pass)
{
    // Keeps a failing pass from ending the batch: it counts as 0 and the passes after it still run
    // in the same transaction.
    try {
        return pass();
    } catch (const std::exception &error) {
        AddDebugTrace(StagingTrace, name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

void TItemRefresh::tick(int counter)
{
    if (Progress && counter % 25 == 0)
        Progress();
}

void TItemRefresh::bumpProgress(TRemoteDbaseDM *connector, Row row)
{
    // Record 2 of 3 gives 66.7, rounded to 67. Without a connector, when the caller feeds the
    // records itself, or with an unknown record count, the percentage is left alone.
    if (connector && connector->RecordCount > 0)
        Count.Progress[row] = int(std::lround(double(connector->RecordNo) * 100.0 / connector->RecordCount));
}

void TItemRefresh::beforeRecord(Stream stream)
{
    // Runs before the record is staged and counted. At counter 0 it makes sure of a new table; at
    // 1000 the first 1000 records are applied and the table emptied, so record 1001 opens the next
    // batch. A stream of exactly 1000 records is applied by its Finish call.
    if (m_streamCounter[stream] % StagingBatchSize != 0)
        return;
    if (m_streamCounter[stream] > 0)
        applyBatch(stream, true);
    else if (!m_tableFresh) // a stream starts on a table created anew
        recreateTable();
}

void TItemRefresh::applyBatch(Stream stream, bool emptyAfter)
{
    writeStaged();
    switch (stream) {
    case ItemStream:
        // The order matters. Items come before price rows, which join ITEM for their IT_ID.
        // Feature codes are created after the items, so a new item may start with null feature
        // keys; classification, further down, looks the codes up again and fills them in.
        if (Option.NewItems) {
            Count.Inserted[Items] += run(QStringLiteral("new items"), [this] { return newItems(); });
            run(QStringLiteral("wrong VAT"), [this] { wrongVatErrors(); return 0; });
            run(QStringLiteral("codes"), [this] { missingCodes(); return 0; });
            Count.Inserted[Prices] += run(QStringLiteral("new prices"), [this] { return newPriceRows(); });
        }
        Count.Changed[Items] += run(QStringLiteral("classification"), [this] { return classification(); });
        // Has to precede the descriptions pass, which moves a price row to the staged item and
        // would thereby remove the mismatch reported here.
        run(QStringLiteral("double barcodes"), [this] { doubleBarcodes(); return 0; });
        for (int subPass = 0; subPass < 3; ++subPass)
            Count.Changed[Items] += run(QStringLiteral("descriptions"), [&] { return descriptiveData(subPass); });
        if (Option.UpdatePrices)
            for (int subPass = 0; subPass < 3; ++subPass)
                Count.Changed[Prices] += run(QStringLiteral("prices"), [&] { return itemPrices(subPass); });
        break;
    case PriceStream:
        // New scheduled rows come first, so that the price changes find a row bearing the staged
        // date and need not fall back to the price in force.
        Count.Inserted[Prices] += run(QStringLiteral("scheduled prices"), [this] { return scheduledPrices(); });
        Count.Changed[Prices] += run(QStringLiteral("price changes"), [this] { return priceChanges(); });
        run(QStringLiteral("unknown codes"), [this] { unknownCodes(); return 0; });
        break;
    case BarcodeStream:
        Count.BarcodesChanged += run(QStringLiteral("barcodes"), [this] { return barcodeData(); });
        break;
    }
    // The emptied table is committed with the batch's changes; when that commit
    // fails, it is emptied in a transaction of its own.
    const QString empty = QStringLiteral("DELETE FROM TMP_IMPORT");
    try {
        if (emptyAfter)
            m_statements->execute(empty);
        m_transaction->commit();
        m_codes.committed();
    } catch (const std::exception &error) {
        AddDebugTrace(StagingTrace, QString::fromUtf8(error.what()));
        m_codes.newBatch();
        if (m_transaction->isActive())
            m_transaction->rollback();
        if (emptyAfter)
            run(QStringLiteral("staging"), [&] {
                m_statements->execute(empty);
                m_transaction->commit();
                return 0;
            });
    }
    // The next batch, or ReadMarks at the end of Run, expects an active transaction.
    if (!m_transaction->isActive())
        m_transaction->start();
    if (Progress)
        Progress();
}

void TItemRefresh::StageItemRecord(const TRemoteItemRecord &r)
{
    beforeRecord(ItemStream);
    const bool hasCode = !r.Code.trimmed().isEmpty();
    const bool hasBarcode = !r.Barcode.trimmed().isEmpty();
    const bool hasDesc = !r.Description.trimmed().isEmpty();
    // All three are required. A record with one or two of them becomes an error line; one with
    // none is skipped silently, though it still counts as a record.
    if (hasCode && hasBarcode && hasDesc) {
        StagedRow row;
        row.text("IT_CODE", r.Code);
        row.text("IT_BARCODE", r.Barcode);
        row.text("IT_DESC", r.Description);
        if (!r.VatCode.trimmed().isEmpty()) {
            // An unknown VAT code stages VAT_ID 0, which wrongVatErrors looks for, while a blank
            // one leaves it null. Neither satisfies the VAT_ID > 0 of the item passes. The code is
            // looked up untrimmed, just as VATREF holds it.
            const auto found = m_vat.find(r.VatCode);
            row.value("VAT_ID", found == m_vat.end() ? 0 : found->second.first);
            row.value("VAT_CODE", found == m_vat.end() ? QString() : found->second.second);
        }
        row.text("IT_SUPCODE", r.SupplierItemCode);
        row.text("IT_UNITCODE", r.UnitCode);
        row.text("IT_SECTOR", r.Sector);
        row.text("IT_RAYON", r.Rayon);
        row.text("IT_FAMILY", r.Family);
        row.text("IT_SUBFAMILY", r.Subfamily);
        row.text("IP_COLOR", r.Colour);
        row.text("IP_SIZE", r.Size);
        row.text("SZ_CODE", r.SizeTableCode);
        row.text("IT_LINKCODE", r.LinkCode);
        row.text("IT_VCODE", r.VCode);
        row.integer("IP_POINT", r.Points);
        row.integer("ITT_ID", r.ItemType);
        row.integer("BT_ID", r.BarcodeType);
        row.integer("DP_NO", r.Department);
        row.integer("IT_WGTM", r.WeighMode);
        row.number("IP_PRICE", r.RetailPrice, FloatTolerance);
        row.number("IP_PRICE1", r.RetailPrice1, FloatTolerance);
        row.number("IT_SUGGPRICE", r.SuggestedPrice, FloatTolerance);
        row.number("IP_WHPRICE", r.WholesalePrice, FloatTolerance);
        row.number("IT_MARKUP", r.Markup, FloatTolerance);
        row.number("IT_FIXQUANT", r.FixQuantity, FloatTolerance);
        row.number("IT_STICKERPRICE", r.StickerPrice, FloatTolerance);
        row.number("IT_IVRATIO", r.IvRatio, FloatTolerance);
        row.value("IP_DATEVALID1", r.PriceValidFrom.isValid() ? r.PriceValidFrom.date() : ServerDate);
        insertStaged(row.values());
    } else if (hasCode || hasBarcode || hasDesc) {
        addError(r.Barcode, QStringLiteral("Ελλειπή στοιχεία είδους (") + r.Code + u' ' + r.Description + u')', Items);
    }
    ++m_streamCounter[ItemStream];
    ++Count.Records[Items];
    bumpProgress(m_connector, Items);
    tick(Count.Records[Items]);
}

void TItemRefresh::FinishItems()
{
    applyBatch(ItemStream);
}

void TItemRefresh::StagePriceRecord(const TRemoteItemRecord &r)
{
    beforeRecord(PriceStream);
    if (!r.Code.trimmed().isEmpty()) {
        StagedRow row;
        row.text("IT_CODE", r.Code);
        row.emptyText("IT_BARCODE");
        row.number("IP_PRICE", r.RetailPrice);
        row.number("IP_WHPRICE", r.WholesalePrice);
        // No server date is put in here, unlike for items. A row without a date is passed over by
        // both price passes and serves only the check for unknown codes.
        if (r.PriceValidFrom.isValid())
            row.value("IP_DATEVALID1", r.PriceValidFrom.date());
        insertStaged(row.values());
    }
    ++m_streamCounter[PriceStream];
    ++Count.Records[Prices];
    bumpProgress(m_connector, Prices);
    tick(Count.Records[Prices]);
}

void TItemRefresh::FinishPrices()
{
    applyBatch(PriceStream);
}

void TItemRefresh::StageBarcodeRecord(const TRemoteItemRecord &r)
{
    beforeRecord(BarcodeStream);
    if (!r.Barcode.trimmed().isEmpty()) {
        StagedRow row;
        row.text("IT_BARCODE", r.Barcode);
        row.text("IT_LINKCODE", r.LinkCode);
        row.number("IT_FIXQUANT", r.FixQuantity);
        row.number("IT_STICKERPRICE", r.StickerPrice);
        row.number("IT_IVRATIO", r.IvRatio);
        insertStaged(row.values());
    }
    ++m_streamCounter[BarcodeStream];
    ++Count.BarcodeRecords;
    if (Progress)
        Progress();
}

void TItemRefresh::FinishBarcodes()
{
    applyBatch(BarcodeStream);
}
