/*
 * Turns the records read from a terminal into an in-memory list and writes that list to ITEM and
 * ITEMPRICE. ImportList reads the stored rows of a block of records in one statement, then
 * importRecord inserts or updates each record from what was read. Keys written since the block was
 * read are remembered, and a record that shares one is looked up afresh. A failed write is noted
 * in m_errors and the import goes on; FillErrorList shows these notes at the end. Nothing here
 * commits: the transaction belongs to the caller.
 */
#include "StoreItemImport.h"

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>
#include <QDateTime>

#include <exception>

// Returns a reference to one shared function, so a reader is installed by assigning to the result.
// It is empty until then, and callers must test it.
TTerminalItemsFileReader &ReadTerminalItemsFile()
{
    static TTerminalItemsFileReader reader;
    return reader;
}

// Shared and assignable in the same way; while it is empty the caller has to supply a kind of its
// own.
std::function<int()> &TerminalConnectorKind()
{
    static std::function<int()> kind;
    return kind;
}

// The text lengths match the cuts made in FillTerminalItemList, so a change of length has to be
// made in both. RecordOfRow cuts code, barcode and description to these same lengths.
void DefineTerminalItemList(TdxMemData &list)
{
    list.AddField(QStringLiteral("IT_CODE"), ftString, 25).SetDisplayLabel(QCoreApplication::translate("TStoreImpForm", "Κωδικός"));
    list.AddField(QStringLiteral("IT_BARCODE"), ftString, 25).SetDisplayLabel(QStringLiteral("BarCode"));
    list.AddField(QStringLiteral("IT_DESC2"), ftString, 39).SetDisplayLabel(QCoreApplication::translate("TStoreImpForm", "Περιγραφή"));
    list.AddField(QStringLiteral("IP_PRICE"), ftCurrency).SetDisplayLabel(QCoreApplication::translate("TStoreImpForm", "Λιαν.Τιμή"));
    list.AddField(QStringLiteral("VR_DATA"), ftString, 1).SetDisplayLabel(QCoreApplication::translate("TStoreImpForm", "ΦΠΑ"));
    list.AddField(QStringLiteral("IT_LOTSIZE"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_LOTSIZE2"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_FLAGS"), ftInteger).SetVisible(false);
    list.AddField(QStringLiteral("IT_ACTIVE"), ftString, 1).SetVisible(false);
    list.AddField(QStringLiteral("ACC_CODE"), ftString, 15).SetVisible(false);
}

void DefineImportErrorList(TdxMemData &list)
{
    // Key and reason have the lengths to which addError cuts them, 25 and 63.
    list.AddField(QStringLiteral("BARCODE"), ftString, 25).SetDisplayLabel(QStringLiteral("BarCode"));
    list.AddField(QStringLiteral("COMMENT"), ftString, 63).SetDisplayLabel(QCoreApplication::translate("TStoreImpForm", "Αιτιολογία"));
    list.SetSortedField(QStringLiteral("BARCODE"));
}

double TerminalPrice(const QString &text)
{
    // The terminal gives prices in hundredths: 1250 becomes 12.50. A text that is not numeric
    // becomes 0, and the item is then imported without a price date.
    return IsNumericText(text, true) ? TextToFloat(text) / 100.0 : 0.0;
}

// Replaces the content of the list and returns how many rows were added. Empty records, and
// records whose row cannot be posted, are left out and not counted.
int FillTerminalItemList(const std::vector<std::optional<TTerminalItemRecord>> &records, TdxMemData &list)
{
    list.DisableControls();
    list.Close();
    list.Open();
    int count = 0;
    for (const std::optional<TTerminalItemRecord> &record : records) {
        if (!record)
            continue;
        try {
            const QString &description = record->Description;
            list.Append();
            // The last character of the description is the VAT letter, taken off before the cut to
            // 39: MILK 1LB gives MILK 1L here and B in VR_DATA below. An empty description leaves
            // both empty.
            list.FieldByName(QStringLiteral("IT_DESC2")).SetAsString(description.left(description.size() - 1).left(39));
            list.FieldByName(QStringLiteral("IT_CODE")).SetAsString(record->ItemCode.left(25));
            list.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(record->Barcode.left(25));
            list.FieldByName(QStringLiteral("IP_PRICE")).SetAsFloat(TerminalPrice(record->Price));
            list.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(record->SupplierCode.left(15));
            list.FieldByName(QStringLiteral("VR_DATA")).SetAsString(description.right(1));
            list.Post();
            ++count;
        } catch (const std::exception &) {
            // Drops the half-filled row, so that the next record starts from a clean one.
            if (list.State() == dsInsert)
                list.Cancel();
        }
    }
    list.First();
    list.EnableControls();
    return count;
}

TItemVersions ReadItemVersions(fb::Transaction &transaction)
{
    TItemVersions versions;
    const auto maximum = [&transaction](const QString &sql) -> qint64 {
        try {
            fb::Query query(&transaction, sql);
            query.execute();
            // MAX over an empty table is null and counts as 0, as does a failed query.
            return query.next() && !query.isNull(0) ? query.asInt64(0) : 0;
        } catch (const std::exception &) {
            return 0;
        }
    };
    versions.PriceVersion = maximum(QStringLiteral("SELECT MAX(IP_VERSION) FROM ITEMPRICE"));
    versions.ItemVersion = maximum(QStringLiteral("SELECT MAX(REC_VERSION) FROM ITEM"));
    return versions;
}

TStoreItemImporter::TStoreItemImporter(fb::Transaction &transaction, int connectorKind, bool mainDescription,
                                       bool shortDescription)
    : m_transaction(transaction)
    , m_connectorKind(connectorKind)
    , m_mainDescription(mainDescription)
    , m_shortDescription(shortDescription)
    , m_statements(&transaction)
{
}

TStoreItemImporter::~TStoreItemImporter() = default;

// Cuts the texts again and takes the one description of the list for both description fields. When
// a field cannot be read, that field and those after it keep their defaults and the record is
// still returned.
TSItemRec TStoreItemImporter::RecordOfRow(const TdxMemData &list)
{
    TSItemRec record;
    try {
        record.IT_CODE = list.FieldByName(QStringLiteral("IT_CODE")).AsString().left(25);
        record.IT_DESC = list.FieldByName(QStringLiteral("IT_DESC2")).AsString().left(39);
        record.IT_DESC2 = record.IT_DESC;
        record.IT_BARCODE = list.FieldByName(QStringLiteral("IT_BARCODE")).AsString().left(25);
        record.VR_DATA = list.FieldByName(QStringLiteral("VR_DATA")).AsString().left(5);
        const TField &price = list.FieldByName(QStringLiteral("IP_PRICE"));
        record.IP_PRICE = price.IsNull() ? 0.0 : price.AsFloat();
    } catch (const std::exception &) {
    }
    return record;
}

template<typename Text>
fb::Query &TStoreItemImporter::held(fb::Query *&slot, Text text)
{
    // The text comes as a function, so the SQL is built only on the first call. The slot merely
    // points to a statement kept by m_statements, and whatever the text depends on must stay the
    // same for that slot.
    if (!slot)
        slot = &m_statements.statement(text());
    return *slot;
}

void TStoreItemImporter::addError(const QString &key, const QString &comment)
{
    // Consecutive failures of one key are listed once.
    if (!m_errors.empty() && m_errors.back().Key == key)
        return;
    m_errors.push_back({key.left(25), comment.left(63)});
}

QString TStoreItemImporter::failure(const char *what, const TSItemRec &record)
{
    // The translated texts end with an opening bracket, which is closed here after the
    // description.
    return QCoreApplication::translate("TStoreImpForm", what) + record.IT_DESC + u')';
}

// Executes a statement whose parameters are already set. A failure becomes an entry in the error
// list instead of an exception, so the record's next step still runs; the query is closed either
// way and can be used again.
bool TStoreItemImporter::run(fb::Query &query, const QString &key, const char *what, const TSItemRec &record)
{
    try {
        query.execute();
        query.close();
        return true;
    } catch (const std::exception &) {
        query.close();
        addError(key, failure(what, record));
        return false;
    }
}

const TStoreItemImporter::TVat &TStoreItemImporter::vatOf(const QString &letter)
{
    // The mapping of a letter is read once per import: the records of a run share a few letters.
    const auto known = m_vats.find(letter);
    if (known != m_vats.end())
        return known->second;
    fb::Query &vat = held(m_vat, [] {
        return QStringLiteral("SELECT V.VAT_CODE, V.VAT_ID FROM VAT V JOIN VATREF VF ON V.VAT_ID=VF.VAT_ID WHERE "
                              "VF.VR_DATA=:VR_DATA AND VF.RM_ID=:RM_ID");
    });
    vat.setParam(QStringLiteral("VR_DATA"), letter);
    vat.setParam(QStringLiteral("RM_ID"), m_connectorKind);
    vat.execute();
    // A letter without a mapping gives VAT key 0 and an empty code, and that answer is remembered
    // too, so it is not asked for again.
    TVat found{0, QString()};
    if (vat.next())
        found = {vat.value(1), vat.asString(0).trimmed().left(5)};
    vat.close();
    return m_vats.emplace(letter, found).first->second;
}

// Returns the key of the new item, or a null value after noting the failure.
QVariant TStoreItemImporter::insertItem(const TSItemRec &record, const QDateTime &now)
{
    // The new key comes back with the insert (a singleton row, no cursor).
    fb::Query &insert = held(m_insertItem, [] {
        return QStringLiteral(
            "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, IT_INSDATE, REC_DATE, VAT_ID, IT_ACTIVE, ITT_ID)"
            "VALUES (GEN_ID(ITEM_SEQ, 1), :IT_CODE, :IT_DESC, :IT_DESC2, :IT_INSDATE, :REC_DATE, :VAT_ID, :IT_ACTIVE, "
            ":ITT_ID) RETURNING IT_ID");
    });
    insert.setParam(QStringLiteral("IT_CODE"), record.IT_CODE);
    insert.setParam(QStringLiteral("IT_DESC"), record.IT_DESC);
    insert.setParam(QStringLiteral("IT_DESC2"), record.IT_DESC2);
    insert.setParam(QStringLiteral("IT_INSDATE"), now.date());
    insert.setParam(QStringLiteral("REC_DATE"), now.date());
    insert.setParam(QStringLiteral("VAT_ID"), record.VAT_ID);
    insert.setParam(QStringLiteral("IT_ACTIVE"), record.IT_ACTIVE);
    insert.setParam(QStringLiteral("ITT_ID"), 0);
    // Marked before the insert runs, so it also holds when the insert fails. When a later record
    // of the block has the same code, its read-ahead says the item is missing; the mark makes it
    // look again and find this one instead of inserting it twice.
    m_writtenCodes.insert(keyOf(record.IT_CODE));
    try {
        insert.execute();
        const QVariant id = insert.value(0);
        insert.close();
        return id;
    } catch (const std::exception &) {
        insert.close();
        addError(record.IT_CODE, failure(QT_TRANSLATE_NOOP("TStoreImpForm", "Σφάλμα κατά την εισαγωγή είδους ("), record));
        return {};
    }
}

void TStoreItemImporter::insertPrice(const TSItemRec &record, const QDateTime &now)
{
    const bool priced = record.IP_PRICE > 0;
    // The flag picks one of two held statements: only the one for a price above 0 has the
    // IP_PRICEDATE column. The parameter below must therefore be set under the same condition.
    fb::Query &insert = held(m_insertPrice[priced], [priced]() -> QString {
        return QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE, "
                              "IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, ITT_ID, IP_ACTIVE ")
               + (priced ? QStringLiteral(",IP_PRICEDATE ") : QString())
               + QStringLiteral(") VALUES (GEN_ID(ITEMPRICE_SEQ, 1), :IT_BARCODE, :IT_DESC, :IT_DESC2, :VAT_CODE, "
                                ":IP_PRICE, :IP_DATEVALID1, :IP_UPDATETIME, :IP_UPDATETYPE, :IT_ID, :ITT_ID, :IP_ACTIVE ")
               + (priced ? QStringLiteral(",:IP_PRICEDATE ") : QString()) + QStringLiteral(") ");
    });
    insert.setParam(QStringLiteral("IT_BARCODE"), record.IT_BARCODE);
    insert.setParam(QStringLiteral("IT_DESC"), record.IT_DESC);
    insert.setParam(QStringLiteral("IT_DESC2"), record.IT_DESC2);
    insert.setParam(QStringLiteral("VAT_CODE"), record.VAT_CODE);
    insert.setParam(QStringLiteral("IP_PRICE"), record.IP_PRICE);
    insert.setParam(QStringLiteral("IP_DATEVALID1"), now.date());
    insert.setParam(QStringLiteral("IP_UPDATETIME"), now);
    insert.setParam(QStringLiteral("IP_UPDATETYPE"), 8);
    insert.setParam(QStringLiteral("IT_ID"), record.IT_ID);
    insert.setParam(QStringLiteral("ITT_ID"), 0);
    insert.setParam(QStringLiteral("IP_ACTIVE"), QStringLiteral("A"));
    if (priced)
        insert.setParam(QStringLiteral("IP_PRICEDATE"), now.date());
    // A later record with this barcode must find this row and update it, not insert another.
    m_writtenBarcodes.insert(keyOf(record.IT_BARCODE));
    run(insert, record.IT_BARCODE, QT_TRANSLATE_NOOP("TStoreImpForm", "Σφάλμα κατά την εισαγωγή τιμής ("), record);
}

void TStoreItemImporter::updatePrice(const TSItemRec &record, double oldPrice, const QDateTime &now)
{
    // The price date moves only when the price really changes to something other than zero: 2.50
    // to 2.70 sets it, while 2.50 to 2.50 and 2.50 to 0 leave it alone.
    const bool newPriceDate = SignWithTolerance(record.IP_PRICE - oldPrice) != 0 && SignWithTolerance(record.IP_PRICE) != 0;
    // The descriptions' choice holds for the whole run: a variant for each price date.
    fb::Query &update = held(m_updatePrice[newPriceDate], [this, newPriceDate]() -> QString {
        return QStringLiteral("UPDATE ITEMPRICE SET IT_ID =:IT_ID, ")
               + (m_mainDescription ? QStringLiteral("IT_DESC = :IT_DESC, ") : QString())
               + (m_shortDescription ? QStringLiteral("IT_DESC2 = :IT_DESC2, ") : QString())
               + (newPriceDate ? QStringLiteral("IP_PRICEDATE = :IP_PRICEDATE, ") : QString())
               + QStringLiteral("VAT_CODE =:VAT_CODE, IP_PRICE =:IP_PRICE, IP_UPDATETIME =:IP_UPDATETIME, "
                                "IP_UPDATETYPE =:IP_UPDATETYPE WHERE IT_BARCODE=:IT_BARCODE ");
    });
    update.setParam(QStringLiteral("IT_ID"), record.IT_ID);
    // The optional parameters exist only in the variants whose text names them, so these
    // conditions must match those used to build the SQL.
    if (m_mainDescription)
        update.setParam(QStringLiteral("IT_DESC"), record.IT_DESC);
    if (m_shortDescription)
        update.setParam(QStringLiteral("IT_DESC2"), record.IT_DESC2);
    if (newPriceDate)
        update.setParam(QStringLiteral("IP_PRICEDATE"), now.date());
    update.setParam(QStringLiteral("VAT_CODE"), record.VAT_CODE);
    update.setParam(QStringLiteral("IP_PRICE"), record.IP_PRICE);
    update.setParam(QStringLiteral("IP_UPDATETIME"), now);
    update.setParam(QStringLiteral("IP_UPDATETYPE"), 8);
    update.setParam(QStringLiteral("IT_BARCODE"), record.IT_BARCODE);
    m_writtenBarcodes.insert(keyOf(record.IT_BARCODE));
    run(update, record.IT_BARCODE, QT_TRANSLATE_NOOP("TStoreImpForm", "Σφάλμα κατά την ανανέωση τιμής ("), record);
}

namespace {

// The columns of a record's stored rows, the same in the single look-up and the read-ahead.
const QString StoredColumns = QStringLiteral(
    "I.IT_DESC, I.IT_DESC2, I.VAT_ID, I.IT_ID, P.IP_ID, P.IT_ID, P.IT_DESC, P.IT_DESC2, P.VAT_CODE, P.IP_PRICE");

QString StoredRowsOf(const QString &code, const QString &barcode)
{
    // RDB$DATABASE has exactly one row, so the outer joins give a row even when neither item nor
    // price exists; the missing side is then null.
    return QStringLiteral("SELECT FIRST 1 ") + StoredColumns + QStringLiteral(" FROM RDB$DATABASE LEFT JOIN ITEM I ON I.IT_CODE=")
        + code + QStringLiteral(" LEFT JOIN ITEMPRICE P ON P.IT_BARCODE=") + barcode;
}

} // namespace

// Reads by position: columns 0 to 3 belong to the item and 4 to 9 to the price row, and the
// read-ahead returns them in the same order. A null key in 3 or 4 means that side was not found.
// The VAT code is trimmed because it is later compared with a trimmed one.
TStoreItemImporter::TStored TStoreItemImporter::storedOf(const fb::Query &look)
{
    TStored stored;
    stored.ItemFound = !look.isNull(3);
    if (stored.ItemFound) {
        stored.ItemVat = look.value(2);
        stored.ItemId = look.value(3);
    }
    if (!look.isNull(4))
        stored.Price = {true, look.value(5), look.asString(6), look.asString(7), look.asString(8).trimmed(),
                        look.isNull(9) ? 0.0 : look.asDouble(9)};
    return stored;
}

TStoreItemImporter::TStored TStoreItemImporter::lookUp(const TSItemRec &record)
{
    // The item by its code (its key with it: the import changes no item's key) and
    // the price row of the barcode, read together.
    fb::Query &look = held(m_lookUp, [] { return StoredRowsOf(QStringLiteral(":IT_CODE"), QStringLiteral(":IT_BARCODE")); });
    look.setParam(QStringLiteral("IT_CODE"), record.IT_CODE);
    look.setParam(QStringLiteral("IT_BARCODE"), record.IT_BARCODE);
    look.execute();
    // The result needs no test, as this query gives a row for any code and barcode.
    look.next();
    const TStored stored = storedOf(look);
    look.close();
    return stored;
}

// Returns one entry for each record, in the same order, or an empty vector when the block could
// not be read. ImportList never passes an empty block, so an empty result can only mean failure.
std::vector<TStoreItemImporter::TStored> TStoreItemImporter::lookAhead(const std::vector<TSItemRec> &records)
{
    // The item of each record's code and the price row of its barcode, the first
    // of each as the single look-up finds them (by the same indexes); a row (K its
    // place) for each record that finds either, none for a record that finds neither.
    // A shorter block is padded with null keys, which find nothing: one statement serves every block.
    const int count = LookAheadRows;
    std::unique_ptr<fb::Query> &query = m_lookAhead;
    std::vector<TStored> stored;
    try {
        if (!query) {
            QStringList params, reads;
            for (int at = 0; at < count; ++at) {
                // Each record adds two parameters typed after the columns they are compared with,
                // so the statement always takes 2 * count values.
                params << QStringLiteral("C%1 TYPE OF COLUMN ITEM.IT_CODE = ?, B%1 TYPE OF COLUMN ITEMPRICE.IT_BARCODE = ?")
                              .arg(at);
                // In Firebird a SELECT INTO that finds no row leaves its variables as they were.
                // Without the nulls a record that finds nothing would show the keys of the one
                // before it. The description and price variables need no reset, as they are read
                // only when their key is set.
                reads << QStringLiteral(
                             "K = %1; I_VAT = NULL; I_ID = NULL; P_ID = NULL; "
                             "SELECT FIRST 1 IT_DESC, IT_DESC2, VAT_ID, IT_ID FROM ITEM WHERE IT_CODE = :C%1 "
                             "INTO :I_DESC, :I_DESC2, :I_VAT, :I_ID; "
                             "SELECT FIRST 1 IP_ID, IT_ID, IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE FROM ITEMPRICE "
                             "WHERE IT_BARCODE = :B%1 INTO :P_ID, :P_IT, :P_DESC, :P_DESC2, :P_VAT, :P_PRICE; "
                             "IF (I_ID IS NOT NULL OR P_ID IS NOT NULL) THEN SUSPEND;")
                             .arg(at);
            }
            auto prepared = std::make_unique<fb::Query>(&m_transaction);
            // The colons in the block mark its own variables, not parameters to bind; only the
            // question marks are bound, by position.
            prepared->setParamCheck(false);
            prepared->setSql(
                QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", "))
                + QStringLiteral(") RETURNS (I_DESC TYPE OF COLUMN ITEM.IT_DESC, I_DESC2 TYPE OF COLUMN ITEM.IT_DESC2, "
                                 "I_VAT TYPE OF COLUMN ITEM.VAT_ID, I_ID TYPE OF COLUMN ITEM.IT_ID, "
                                 "P_ID TYPE OF COLUMN ITEMPRICE.IP_ID, P_IT TYPE OF COLUMN ITEMPRICE.IT_ID, "
                                 "P_DESC TYPE OF COLUMN ITEMPRICE.IT_DESC, P_DESC2 TYPE OF COLUMN ITEMPRICE.IT_DESC2, "
                                 "P_VAT TYPE OF COLUMN ITEMPRICE.VAT_CODE, P_PRICE TYPE OF COLUMN ITEMPRICE.IP_PRICE, "
                                 "K INTEGER) AS BEGIN ")
                + reads.join(u' ') + QStringLiteral(" END"));
            prepared->prepare();
            // Stored only after a successful prepare, so a failed attempt leaves the slot empty
            // and the next block tries again.
            query = std::move(prepared);
        }
        int at = 0;
        for (const TSItemRec &record : records) {
            // Record n takes positions 2n and 2n + 1: three records fill 0 to 5, and the loop
            // below sets the rest to null.
            query->setParam(at++, record.IT_CODE);
            query->setParam(at++, record.IT_BARCODE);
        }
        while (at < 2 * count)
            query->setParam(at++, QVariant());
        query->execute();
        // Sized before reading, because a record that finds neither item nor price returns no row;
        // its entry then keeps its defaults, which mean not found.
        stored.resize(records.size());
        while (query->next()) {
            // Column 10 is K, the record's place in the block, and it puts the row with the right
            // record even though others are skipped.
            const auto place = std::size_t(query->asInt64(10));
            if (place < stored.size())
                stored[place] = storedOf(*query);
        }
        query->close();
    } catch (const std::exception &) {
        // Each record is then read on its own, and a record that cannot be read fails there.
        if (query)
            query->close();
        stored.clear();
    }
    // What earlier blocks wrote is already seen by this read, since both use the same transaction,
    // so the marks start anew for each block.
    m_writtenCodes.clear();
    m_writtenBarcodes.clear();
    m_aheadStale = false;
    return stored;
}

QString TStoreItemImporter::keyOf(const QString &text)
{
    // The database compares texts without their trailing blanks; the case is
    // folded too, so that a key is never taken for another's.
    qsizetype end = text.size();
    // Only blanks at the end are dropped. AB1 with two blanks after it and ab1 give the same key,
    // which at worst costs one extra look-up.
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end).toCaseFolded();
}

bool TStoreItemImporter::readAgain(const TSItemRec &record) const
{
    return m_aheadStale || m_writtenCodes.contains(keyOf(record.IT_CODE))
           || m_writtenBarcodes.contains(keyOf(record.IT_BARCODE));
}

// Imports one record with its own look-up. Unlike in ImportList, an exception from the look-up or
// from the VAT query reaches the caller.
void TStoreItemImporter::Import(TSItemRec record)
{
    const TStored stored = lookUp(record);
    importRecord(std::move(record), stored, QDateTime::currentDateTime());
}

// Works through the list in blocks of up to LookAheadRows. afterRow gets the number of rows done,
// starting at 1, and is called for a failed row as well; an exception it throws ends the import,
// because the call stands outside the try.
void TStoreItemImporter::ImportList(TdxMemData &list, const std::function<void(int row)> &afterRow)
{
    int done = 0;
    list.First();
    while (!list.Eof()) {
        std::vector<TSItemRec> records;
        // Collecting the block moves the list itself, so after this loop its cursor already stands
        // at the start of the next block.
        for (; !list.Eof() && int(records.size()) < LookAheadRows; list.Next())
            records.push_back(RecordOfRow(list));
        const std::vector<TStored> stored = lookAhead(records);
        // The records read together are written at one moment.
        const QDateTime now = QDateTime::currentDateTime();
        for (std::size_t at = 0; at < records.size(); ++at) {
            try {
                // The read-ahead is used only while nothing written since could have changed it.
                // This has to be settled before the record is moved into importRecord.
                const TStored read = stored.empty() || readAgain(records[at]) ? lookUp(records[at]) : stored[at];
                importRecord(std::move(records[at]), read, now);
            } catch (const std::exception &) {
                // A row the database cannot take at all stays as it is.
            }
            if (afterRow)
                afterRow(++done);
        }
    }
}

// Brings one record into both tables. A new item is inserted and its price row inserted or
// updated; for a known item the VAT is put right first, and then the price row is inserted,
// updated or left alone.
void TStoreItemImporter::importRecord(TSItemRec record, const TStored &stored, const QDateTime &now)
{
    // A new item's insert writes no price row, so the price row read with the item
    // stands for it; a change of an existing item's VAT is followed by reading the
    // price row again.
    TPriceRow row = stored.Price;
    const TVat &mapped = vatOf(record.VR_DATA);
    record.VAT_ID = mapped.Id;
    record.VAT_CODE = mapped.Code;

    if (!stored.ItemFound) {
        // The key returned here goes into the price row written next, so the item has to come
        // first.
        record.IT_ID = insertItem(record, now);
        if (row.Found)
            updatePrice(record, row.Price, now);
        else
            insertPrice(record, now);
        return;
    }

    // A null VAT is tested by itself because it would convert to 0, the key of an unmapped letter,
    // and the two would pass for equal.
    if (stored.ItemVat.isNull() || stored.ItemVat.toLongLong() != record.VAT_ID.toLongLong()) {
        fb::Query &update =
            held(m_updateVat, [] { return QStringLiteral("UPDATE ITEM SET VAT_ID =:VAT_ID WHERE IT_CODE=:IT_CODE"); });
        update.setParam(QStringLiteral("VAT_ID"), record.VAT_ID);
        update.setParam(QStringLiteral("IT_CODE"), record.IT_CODE);
        // What an item's change may bring about elsewhere is not followed: the rows read ahead are read again.
        m_aheadStale = true;
        run(update, record.IT_CODE, QT_TRANSLATE_NOOP("TStoreImpForm", "Σφάλμα κατά την ανανέωση είδους ("), record);
        // Replaces the copy read earlier, so the comparison below is made with the price row as it
        // stands after the item's change.
        row = priceRow(record.IT_BARCODE);
    }
    record.IT_ID = stored.ItemId;
    if (!row.Found) {
        insertPrice(record, now);
        return;
    }
    // Null and a key count as different, two nulls as equal: a price row without an item is linked
    // to item 17 when the record's code belongs to it.
    const bool itemDiffers = row.ItemId.isNull() != record.IT_ID.isNull()
                             || (!row.ItemId.isNull() && row.ItemId.toLongLong() != record.IT_ID.toLongLong());
    // A description counts only when its update was asked for; otherwise a difference that
    // updatePrice would not write would cause a needless update on each import. A row that matches
    // in everything is not touched and keeps its update time.
    const bool changed = (m_mainDescription && row.Desc != record.IT_DESC)
                         || (m_shortDescription && row.Desc2 != record.IT_DESC2) || row.VatCode != record.VAT_CODE
                         || SignWithTolerance(row.Price - record.IP_PRICE) != 0 || itemDiffers;
    if (changed)
        updatePrice(record, row.Price, now);
}

// Reads the price row alone, into the same fields as storedOf does, with the VAT code trimmed and
// a null price as 0. Without a row, the result keeps Found at its default.
TStoreItemImporter::TPriceRow TStoreItemImporter::priceRow(const QString &barcode)
{
    fb::Query &price = held(m_priceRow, [] {
        return QStringLiteral("SELECT IT_ID, IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE");
    });
    price.setParam(QStringLiteral("IT_BARCODE"), barcode);
    price.execute();
    TPriceRow row;
    if (price.next())
        row = {true, price.value(0), price.asString(1), price.asString(2), price.asString(3).trimmed(),
               price.isNull(4) ? 0.0 : price.asDouble(4)};
    price.close();
    return row;
}

void TStoreItemImporter::FillErrorList(TdxMemData &list) const
{
    // Reopening empties the list, so it holds the failures of this importer alone.
    list.DisableControls();
    list.Close();
    list.Open();
    for (const TError &error : m_errors) {
        list.Append();
        list.FieldByName(QStringLiteral("BARCODE")).SetAsString(error.Key);
        list.FieldByName(QStringLiteral("COMMENT")).SetAsString(error.Comment);
        list.Post();
    }
    list.First();
    list.EnableControls();
}
