/*
 * Copies items, their features and their suppliers from a remote staging database into the local
 * Firebird tables. RunItemImport hooks handlers to the connector and calls its readers; each
 * reader fills a shared record such as ItemRec and calls back, and the handler compares that
 * record with the stored row and then inserts, updates or leaves it. Features and suppliers come
 * before items, because an item row stores their local ids. The item codes read are collected in
 * TMP_IMPORT, and the last step marks active items missing from it as inactive.
 */
#include "StagingExchange.h"

#include "ZeuxiDM.h"

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QDateTime>

#include <stdexcept>

namespace {

// Qt returns the source text itself when it finds no translation, so the Greek literals are both
// lookup keys and fallback; changing one detaches it from its translation.
QString trItem(const char *text)
{
    return QCoreApplication::translate("TRefreshItemZForm", text);
}

QVariant idValue(const std::optional<int> &id)
{
    return id ? QVariant(*id) : QVariant();
}

// A NULL column gives an empty optional rather than 0, which is how resolveItemIds records that a
// code has no local row.
std::optional<int> idAt(const fb::Query &q, int column)
{
    return q.isNull(column) ? std::nullopt : std::optional<int>(int(q.asInt64(column)));
}

} // namespace

// Gives the run an empty TMP_IMPORT by dropping and creating it. The order matters: the index goes
// before its table, and the table must exist before its new index. Database errors are swallowed,
// so the caller learns nothing of them.
void TStagingExchange::recreateImportTable()
{
    // Emptied before the drops, since Firebird can refuse to drop a table that a prepared
    // statement still refers to.
    m_queries.clear();
    for (const char *sql : {"DROP INDEX TMP_IMPORT_INDX_CODE", "DROP TABLE TMP_IMPORT",
                            "CREATE TABLE TMP_IMPORT (IT_CODE VARCHAR(25), IT_ACTIVE CHAR(1))",
                            "CREATE INDEX TMP_IMPORT_INDX_CODE ON TMP_IMPORT (IT_CODE)"}) {
        // Each on its own transaction: Firebird applies the change at the commit,
        // and a refused one must not stay pending in the import's transaction.
        fb::Transaction ddl(m_transaction.connection());
        ddl.setParams(m_transaction.params());
        try {
            fb::Query statement(&ddl, QString::fromLatin1(sql));
            statement.execute();
            ddl.commit();
        } catch (const fb::DatabaseError &) {
            // A missing index or table on the first run, or one in use: the next statement follows.
            try {
                // A failed commit may or may not leave the transaction active; a failing rollback
                // is ignored so that the loop goes on.
                if (ddl.isActive())
                    ddl.rollback();
            } catch (const fb::DatabaseError &) {
            }
        }
    }
}

// Returns false before any table is touched when there is no connection or connector, otherwise
// the result of guarded. The handlers must be set before the first reader call, because read
// fetches no rows for an event without a handler.
bool TStagingExchange::RunItemImport()
{
    TZeuxiRemoteDbaseDM *connector = staging();
    if (!Connected || !connector)
        return false;
    recreateImportTable();
    // Both values feed the check in deactivateMissingItems and must start fresh, or an earlier run
    // would decide whether this one may deactivate items.
    m_itemRowsHandled = 0;
    m_importTableFailed = false;
    for (auto &handler : connector->OnItemFeature)
        handler = [this](TRemoteDbaseDM &) { handleItemFeature(); };
    connector->OnItem = [this](TRemoteDbaseDM &) { handleItem(); };
    // Receives what handleItem throws, such as a price without an item id; read catches it per
    // row, so one bad item does not end the import.
    connector->OnItemError = [this](const QString &code, const QString &text) { AddError(code, text); };
    connector->OnSupplier = [this](TRemoteDbaseDM &) { handleAccount(1); };
    for (auto &handler : connector->OnSupplierFeature)
        handler = [this](TRemoteDbaseDM &) { handleAccountFeature(1); };
    setReadDone();
    return guarded(QStringLiteral("Item import"), [&] {
        if (!m_transaction.isActive())
            m_transaction.start();
        const QString prefix = trItem("Ενημέρωση - ");
        // Read ahead of the items because resolveItemIds looks these codes up in ITEMFEATURE; a
        // code not stored yet would leave the item without that id.
        const std::pair<const char *, void (TZeuxiRemoteDbaseDM::*)()> features[] = {
            {"Family", &TZeuxiRemoteDbaseDM::ReadItemFamilies},
            {"Group", &TZeuxiRemoteDbaseDM::ReadItemGroups},
            {"Category", &TZeuxiRemoteDbaseDM::ReadItemCategories},
            {"SubCategory", &TZeuxiRemoteDbaseDM::ReadItemSubCategories},
            {"SSubCategory", &TZeuxiRemoteDbaseDM::ReadItemSubSubCategories},
            {"Type", &TZeuxiRemoteDbaseDM::ReadItemTypes},
            {"Characteristic", &TZeuxiRemoteDbaseDM::ReadItemCharacteristics}};
        for (const auto &[name, reader] : features) {
            progress(prefix + QString::fromLatin1(name));
            (connector->*reader)();
        }
        // City, Country, District, Group, PostalCode, Proffesion, Region, TaxOffice.
        const std::pair<const char *, int> accountFeatures[] = {{"City", 1},       {"Country", 5},   {"District", 3},
                                                                {"Group", 6},      {"PostalCode", 2}, {"Proffesion", 8},
                                                                {"Region", 4},     {"TaxOffice", 7}};
        // The number is the table number of ReadAccountFeatures, not the position in this list:
        // Country has 5 and picks the fifth name there, SM_O_TradeAccountCountry. A number outside
        // 1 to 8 would be skipped there without an error.
        for (const auto &[name, tableNo] : accountFeatures) {
            progress(prefix + QString::fromLatin1(name));
            connector->ReadAccountFeatures(1, tableNo);
        }
        progress(prefix + QStringLiteral("Supplier"));
        connector->ReadSuppliers();
        progress(prefix + QStringLiteral("Item"));
        connector->ReadItems();
        progress(prefix + QStringLiteral("ActiveBarcodes"));
        // Must stay after ReadItems. When a read fails, the connector rethrows the error, the
        // lambda is left early and this step is not reached with a partial list.
        deactivateMissingItems();
    });
}

// Inserts the feature if its table number and code are unknown, updates it if the description
// differs, and otherwise writes nothing. With table 3, code 12 stored as Fruit, an incoming Fruits
// runs the UPDATE and an incoming Fruit does not. A write that returns false is logged and the
// import goes on.
void TStagingExchange::handleItemFeature()
{
    const TZFeatureRec &rec = staging()->FeatureRec;
    const QVariantMap key{{QStringLiteral("IF_TBNO"), rec.TableNo}, {QStringLiteral("IF_CODE"), rec.Code}};
    const std::optional<QVariantList> row = firstRow(
        QStringLiteral("SELECT IF_DESC FROM ITEMFEATURE WHERE IF_TBNO=:IF_TBNO AND IF_CODE=:IF_CODE"), key);
    const bool found = row.has_value();
    // A NULL description reads as empty text, so it equals an empty incoming one and causes no
    // update.
    const QString stored = found ? row->at(0).toString() : QString();
    QVariantMap values = key;
    values.insert(QStringLiteral("IF_DESC"), rec.Description);
    if (!found) {
        if (!write(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) VALUES "
                                  "(GEN_ID(ITEMFEATURE_SEQ, 1), :IF_TBNO, :IF_CODE, :IF_DESC) "),
                   values))
            AddError(rec.Code, trItem("Σφάλμα κατά την εισαγωγή κατηγορίας (") + rec.Description + u')');
    } else if (stored != rec.Description) {
        if (!write(QStringLiteral("UPDATE ITEMFEATURE SET IF_DESC=:IF_DESC WHERE IF_TBNO=:IF_TBNO AND IF_CODE=:IF_CODE"),
                   values))
            AddError(rec.Code, trItem("Σφάλμα κατά την ανανέωση κατηγορίας (") + rec.Description + u')');
    }
}

// Turns the codes of ItemRec into local ids with one query of scalar subqueries, so an unknown
// code yields NULL in its own column without disturbing the others. The IF_TBNO values 1, 2, 3, 4,
// 9, 21 and 22 must match the table numbers the connector's feature readers put into FeatureRec.
void TStagingExchange::resolveItemIds()
{
    TZItemRec &rec = staging()->ItemRec;
    // A scalar subquery may return one row at most. Most lookups here enforce that with FIRST 1;
    // those on ITEMFEATURE rely on IF_TBNO and IF_CODE being unique together, which
    // handleItemFeature respects by looking before it inserts.
    fb::Query &q = query(QStringLiteral(
        "SELECT "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=1 AND IF_CODE=:F1), "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=2 AND IF_CODE=:F2), "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=3 AND IF_CODE=:F3), "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=4 AND IF_CODE=:F4), "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=9 AND IF_CODE=:F9), "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=21 AND IF_CODE=:F21), "
        "(SELECT IF_ID FROM ITEMFEATURE WHERE IF_TBNO=22 AND IF_CODE=:F22), "
        "(SELECT FIRST 1 SU_ID FROM STOCKUNIT WHERE SU_CODE=:SU1), "
        "(SELECT FIRST 1 SU_ID FROM STOCKUNIT WHERE SU_CODE=:SU2), "
        "(SELECT FIRST 1 SU_ID FROM STOCKUNIT WHERE SU_CODE=:SU3), "
        "(SELECT FIRST 1 IVR_ID FROM ITEMVOLUMERATIO WHERE IVR_CODE=:IVR), "
        "(SELECT FIRST 1 ACC_ID FROM ACCOUNT WHERE ACC_CODE=:ACC AND ACC_TYPE=1), "
        "(SELECT FIRST 1 V.VAT_ID FROM VAT V JOIN VATREF R ON R.VAT_ID=V.VAT_ID WHERE R.RM_ID=7 AND R.VR_DATA=:VR), "
        "(SELECT FIRST 1 V.VAT_CODE FROM VAT V JOIN VATREF R ON R.VAT_ID=V.VAT_ID WHERE R.RM_ID=7 AND R.VR_DATA=:VR2) "
        "FROM DUAL"));
    q.setParam(QStringLiteral("F1"), rec.FamilyCode);
    q.setParam(QStringLiteral("F2"), rec.GroupCode);
    q.setParam(QStringLiteral("F3"), rec.CategoryCode);
    q.setParam(QStringLiteral("F4"), rec.SubCategoryCode);
    q.setParam(QStringLiteral("F9"), rec.SubSubCategoryCode);
    q.setParam(QStringLiteral("F21"), rec.TypeCode);
    q.setParam(QStringLiteral("F22"), rec.Characteristic);
    q.setParam(QStringLiteral("SU1"), rec.MainMU);
    q.setParam(QStringLiteral("SU2"), rec.SecondUnitCode);
    q.setParam(QStringLiteral("SU3"), rec.WeightMU);
    q.setParam(QStringLiteral("IVR"), rec.ReferenceUnitCode);
    q.setParam(QStringLiteral("ACC"), rec.SupplierCode);
    q.setParam(QStringLiteral("VR"), rec.VATCategory);
    q.setParam(QStringLiteral("VR2"), rec.VATCategory);
    q.execute();
    if (!q.next())
        return;
    // The column numbers follow the order of the subqueries, so one added in the middle shifts
    // those after it.
    rec.IF1_ID = idAt(q, 0);
    rec.IF2_ID = idAt(q, 1);
    rec.IF3_ID = idAt(q, 2);
    rec.IF4_ID = idAt(q, 3);
    rec.IF9_ID = idAt(q, 4);
    rec.IF21_ID = idAt(q, 5);
    rec.IF22_ID = idAt(q, 6);
    rec.SU_ID = idAt(q, 7);
    rec.SU2_ID = idAt(q, 8);
    rec.SU3_ID = idAt(q, 9);
    rec.IVR_ID = idAt(q, 10);
    rec.ACC_ID = idAt(q, 11);
    rec.VAT_ID = idAt(q, 12);
    // Trimmed so that padding blanks do not count; handleItem trims the VAT_CODE of the price row
    // too before comparing the two.
    rec.VAT_CODE = q.isNull(13) ? QString() : q.asString(13).trimmed();
    q.close();
}

// Reads the id back by code, because the INSERT takes it from a generator inside the SQL and
// returns nothing. An empty result after insertItem means the item was not stored.
std::optional<int> TStagingExchange::findItemId(const QString &code)
{
    fb::Query &q = query(QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE=:IT_CODE"));
    q.setParam(QStringLiteral("IT_CODE"), code);
    q.execute();
    std::optional<int> id;
    if (q.next())
        id = idAt(q, 0);
    q.close();
    return id;
}

// Notes the code in TMP_IMPORT, resolves the ids, stores the item and then its price row, which is
// found by barcode. The item goes first because the price row holds its IT_ID. Rows may share a
// code with different barcodes; a later one then finds the item already there.
void TStagingExchange::handleItem()
{
    TZeuxiRemoteDbaseDM *connector = staging();
    TZItemRec &rec = connector->ItemRec;
    ++m_itemRowsHandled;
    // Counts changes of code, so rows of one item must be adjacent to count once. After some other
    // code, rows 100, 100, 200 add 2 to Counter[0] and 3 to Counter[10]; in the order 100, 200,
    // 100 both would grow by 3.
    if (rec.Code != m_lastItemCode) {
        ++Counter[0];
        m_lastItemCode = rec.Code;
    }
    ++Counter[10];
    // Rows flagged inactive are noted too, since the last step asks whether the ERP listed the
    // code, not whether it is active. Repeated codes are harmless to that test.
    if (!write(QStringLiteral("INSERT INTO TMP_IMPORT (IT_CODE, IT_ACTIVE) VALUES (:IT_CODE, :IT_ACTIVE)"),
               {{QStringLiteral("IT_CODE"), rec.Code}, {QStringLiteral("IT_ACTIVE"), rec.Active}})) {
        // Without its code in the work table the item would be made inactive at the end.
        m_importTableFailed = true;
    }

    const std::optional<QVariantList> found = firstRow(
        QStringLiteral("SELECT IT_DESC, IT_DESC2, IT_WGTM, IT_SUPCODE, IF1_ID, IF2_ID, IF3_ID, IF4_ID, IF9_ID, IF21_ID, "
                       "IF22_ID, ACC_ID, SU_ID, SU2_ID, SU3_ID, IT_PARENT, IT_SUGGCOST, IT_IVRATIO, IVR_ID,IT_STOCKVALUE2, "
                       "IT_STOCKVALUE3, VAT_ID, ITT_ID, IT_ACTIVE, IT_MARKETING FROM ITEM WHERE IT_CODE=:IT_CODE"),
        {{QStringLiteral("IT_CODE"), rec.Code}});
    const bool exists = found.has_value();
    const QVariantList stored = found.value_or(QVariantList());
    resolveItemIds();

    if (!exists) {
        insertItem();
        // Stays empty if the insert was refused; the price method then throws, and read reports
        // the text and continues with the next row.
        rec.IT_ID = findItemId(rec.Code);
        // The barcode of a new item may already have a price row, for instance under another item.
        // That row is taken over, since updateItemPrice also sets IT_ID.
        fb::Query &prices = query(QStringLiteral("SELECT IP_ID, IP_PRICE FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"));
        prices.setParam(QStringLiteral("IT_BARCODE"), rec.Barcode);
        prices.execute();
        const bool priceRow = prices.next();
        const double oldPrice = priceRow && !prices.isNull(1) ? prices.asDouble(1) : 0;
        prices.close();
        if (priceRow)
            updateItemPrice(oldPrice);
        else
            insertItemPrice();
        counters();
        return;
    }

    // The arguments are positions in the SELECT above. NULL becomes empty text or 0 and so equals
    // an empty source field, while ids keep NULL as an empty optional, so that a reference gained
    // or lost still shows.
    const auto text = [&](int i) { return stored.at(i).isNull() ? QString() : stored.at(i).toString(); };
    const auto number = [&](int i) { return stored.at(i).isNull() ? 0.0 : stored.at(i).toDouble(); };
    const auto id = [&](int i) {
        return stored.at(i).isNull() ? std::nullopt : std::optional<int>(stored.at(i).toInt());
    };
    // Spares unchanged items a write and a new REC_DATE. A column that updateItem sets from
    // ItemRec has to be compared here, or a change to it alone would not be stored. The positions
    // are not in sequence: 17 is IT_IVRATIO and 18 is IVR_ID.
    const bool differs =
        text(0) != rec.Description || text(1) != rec.Description2 || number(2) != rec.PLU
        || text(3) != rec.SupplierItemCode || id(4) != rec.IF1_ID || id(5) != rec.IF2_ID || id(6) != rec.IF3_ID
        || id(7) != rec.IF4_ID || id(8) != rec.IF9_ID || id(9) != rec.IF21_ID || id(10) != rec.IF22_ID
        || id(11) != rec.ACC_ID || id(12) != rec.SU_ID || id(13) != rec.SU2_ID || id(14) != rec.SU3_ID
        || text(15) != rec.AlternativeCode || number(16) != rec.PriceCost || number(19) != rec.AltMURelation
        || number(20) != rec.WeightMURelation || text(23) != rec.Active || text(24) != rec.Marketing
        || number(17) != rec.ReferenceUnitRelation || id(21) != rec.VAT_ID || id(18) != rec.IVR_ID
        || number(22) != rec.ItemType;
    if (differs)
        updateItem();

    // A price row counts as in force while IP_DATEVALID2 is NULL; a barcode without such a row
    // gets a new one.
    const std::optional<QVariantList> inForce = firstRow(
        QStringLiteral("SELECT IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE, IP_POINT, IP_ACTIVE, IP_WHPRICE, IT_ID FROM ITEMPRICE "
                       "WHERE IT_BARCODE=:IT_BARCODE AND IP_DATEVALID2 IS NULL"),
        {{QStringLiteral("IT_BARCODE"), rec.Barcode}});
    const bool priceRow = inForce.has_value();
    const QVariantList row = inForce.value_or(QVariantList());
    rec.IT_ID = findItemId(rec.Code);
    if (!priceRow) {
        insertItemPrice();
    } else {
        const auto field = [&](int i) { return row.at(i).isNull() ? QString() : row.at(i).toString(); };
        const auto value = [&](int i) { return row.at(i).isNull() ? 0.0 : row.at(i).toDouble(); };
        const double oldPrice = value(3);
        // A NULL IT_ID in the price row differs as soon as the item id is known; otherwise an
        // unset id differs from any number. Stored 41 against a found 57 moves the price row to
        // item 57.
        const bool itemDiffers = row.at(7).isNull() ? rec.IT_ID.has_value() : rec.IT_ID != row.at(7).toInt();
        const bool priceDiffers = field(0) != rec.Description || field(1) != rec.Description2
                                  || field(2).trimmed() != rec.VAT_CODE || value(3) != rec.RetailPrice
                                  || value(4) != rec.Points || field(5) != rec.Active || itemDiffers
                                  || value(6) != rec.Price;
        if (priceDiffers)
            updateItemPrice(oldPrice);
    }
    counters();
}

// Supplies the named values for both insertItem and updateItem. A new column belongs here, in both
// SQL texts and in the comparison in handleItem. resolveItemIds must have run for the record, or
// its ids are bound unset.
QVariantMap TStagingExchange::itemValues() const
{
    const TZItemRec &rec = staging()->ItemRec;
    const QDateTime now = QDateTime::currentDateTime();
    return {{QStringLiteral("IT_CODE"), rec.Code},
            {QStringLiteral("IT_DESC"), rec.Description},
            {QStringLiteral("IT_DESC2"), rec.Description2},
            {QStringLiteral("IT_WGTM"), rec.PLU},
            {QStringLiteral("IT_SUPCODE"), rec.SupplierItemCode},
            {QStringLiteral("IF1_ID"), idValue(rec.IF1_ID)},
            {QStringLiteral("IF2_ID"), idValue(rec.IF2_ID)},
            {QStringLiteral("IF3_ID"), idValue(rec.IF3_ID)},
            {QStringLiteral("IF4_ID"), idValue(rec.IF4_ID)},
            {QStringLiteral("IF9_ID"), idValue(rec.IF9_ID)},
            {QStringLiteral("IF21_ID"), idValue(rec.IF21_ID)},
            {QStringLiteral("IF22_ID"), idValue(rec.IF22_ID)},
            {QStringLiteral("ACC_ID"), idValue(rec.ACC_ID)},
            {QStringLiteral("SU_ID"), idValue(rec.SU_ID)},
            {QStringLiteral("SU2_ID"), idValue(rec.SU2_ID)},
            {QStringLiteral("SU3_ID"), idValue(rec.SU3_ID)},
            {QStringLiteral("IT_PARENT"), rec.AlternativeCode},
            {QStringLiteral("IT_SUGGCOST"), rec.PriceCost},
            {QStringLiteral("IT_STOCKVALUE2"), rec.AltMURelation},
            {QStringLiteral("IT_STOCKVALUE3"), rec.WeightMURelation},
            {QStringLiteral("REC_DATE"), now},
            {QStringLiteral("VAT_ID"), idValue(rec.VAT_ID)},
            {QStringLiteral("ITT_ID"), rec.ItemType},
            {QStringLiteral("IT_ACTIVE"), rec.Active},
            {QStringLiteral("IT_MARKETING"), rec.Marketing},
            {QStringLiteral("IVR_ID"), idValue(rec.IVR_ID)},
            {QStringLiteral("IT_IVRATIO"), rec.ReferenceUnitRelation}};
}

// A refused insert is logged and counted in Counter[9], not thrown. IT_INSDATE takes the time
// already set for REC_DATE, so both are equal on a new item.
void TStagingExchange::insertItem()
{
    const TZItemRec &rec = staging()->ItemRec;
    QVariantMap values = itemValues();
    values.insert(QStringLiteral("IT_INSDATE"), values.value(QStringLiteral("REC_DATE")));
    QString error;
    if (write(QStringLiteral(
                  "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, IT_WGTM, IT_SUPCODE,  IF1_ID, IF2_ID, IF3_ID, "
                  "IF4_ID, IF9_ID, IF21_ID, IF22_ID, ACC_ID, SU_ID, SU2_ID, SU3_ID, IT_PARENT, IT_SUGGCOST, "
                  "IT_STOCKVALUE2, IT_STOCKVALUE3, IT_INSDATE, REC_DATE, VAT_ID, ITT_ID, IT_ACTIVE, IT_MARKETING, "
                  "IVR_ID, IT_IVRATIO) VALUES (GEN_ID(ITEM_SEQ, 1), :IT_CODE, :IT_DESC, :IT_DESC2, :IT_WGTM, "
                  ":IT_SUPCODE, :IF1_ID, :IF2_ID, :IF3_ID, :IF4_ID, :IF9_ID, :IF21_ID, :IF22_ID, :ACC_ID, :SU_ID, "
                  ":SU2_ID, :SU3_ID, :IT_PARENT, :IT_SUGGCOST, :IT_STOCKVALUE2, :IT_STOCKVALUE3, :IT_INSDATE, "
                  ":REC_DATE, :VAT_ID, :ITT_ID, :IT_ACTIVE, :IT_MARKETING, :IVR_ID, :IT_IVRATIO)"),
              values, &error)) {
        ++Counter[1];
    } else {
        AddError(rec.Code, trItem("Σφάλμα κατά την εισαγωγή είδους (") + rec.Description + u')');
        ++Counter[9];
    }
}

// Finds the row by IT_CODE, which comes in the same map as the new values. IT_INSDATE is not among
// the columns set, so the value from the insert stays.
void TStagingExchange::updateItem()
{
    const TZItemRec &rec = staging()->ItemRec;
    if (write(QStringLiteral(
                  "UPDATE ITEM SET IT_DESC =:IT_DESC, IT_DESC2 =:IT_DESC2, IT_WGTM =:IT_WGTM, IT_SUPCODE =:IT_SUPCODE, "
                  "IF1_ID =:IF1_ID, IF2_ID =:IF2_ID, IF3_ID =:IF3_ID, IF4_ID =:IF4_ID, IF9_ID =:IF9_ID, "
                  "IF21_ID =:IF21_ID, IF22_ID =:IF22_ID, ACC_ID =:ACC_ID, SU_ID =:SU_ID, SU2_ID =:SU2_ID, "
                  "SU3_ID =:SU3_ID, IT_PARENT =:IT_PARENT, IT_SUGGCOST =:IT_SUGGCOST, IT_STOCKVALUE2 =:IT_STOCKVALUE2, "
                  "IT_STOCKVALUE3 =:IT_STOCKVALUE3, REC_DATE =:REC_DATE, VAT_ID =:VAT_ID, IT_ACTIVE =:IT_ACTIVE, "
                  "IT_MARKETING =:IT_MARKETING, IT_IVRATIO =:IT_IVRATIO, IVR_ID =:IVR_ID, ITT_ID =:ITT_ID "
                  "WHERE IT_CODE=:IT_CODE"),
              itemValues())) {
        ++Counter[2];
    } else {
        AddError(rec.Code, trItem("Σφάλμα κατά την ανανέωση είδους (") + rec.Description + u')');
        ++Counter[9];
    }
}

// Adds a price row starting now. A missing item id throws instead of being logged here, because
// the row would belong to no item; read catches that and reports it under the item code.
void TStagingExchange::insertItemPrice()
{
    const TZItemRec &rec = staging()->ItemRec;
    if (!rec.IT_ID)
        throw std::runtime_error(trItem("Σφάλμα κατά την εισαγωγή τιμής (").toStdString()
                                 + rec.Description.toStdString() + ")");
    // A retail price of 0 or less gets no IP_PRICEDATE. The flag steers the column list, the
    // placeholders and the value map, and the three must agree.
    const bool priceDate = rec.RetailPrice > 0;
    const QString sql =
        QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, IP_PRICE, "
                       "IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, IP_POINT, IP_ACTIVE, IP_WHPRICE, ITT_ID, "
                       "IT_STICKERPRICE, IT_FIXQUANT, ACC_PRICEID ")
        + (priceDate ? QStringLiteral(", IP_PRICEDATE ") : QString())
        + QStringLiteral(") VALUES (GEN_ID(ITEMPRICE_SEQ, 1), :IT_BARCODE, :IT_DESC, :IT_DESC2, :VAT_CODE, :IP_PRICE, "
                         ":IP_DATEVALID1, :IP_UPDATETIME, :IP_UPDATETYPE, :IT_ID, :IP_POINT, :IP_ACTIVE, :IP_WHPRICE, "
                         ":ITT_ID, :IT_STICKERPRICE, :IT_FIXQUANT, :ACC_PRICEID ")
        + (priceDate ? QStringLiteral(", :IP_PRICEDATE ") : QString()) + QStringLiteral(") ");
    const QDateTime now = QDateTime::currentDateTime();
    QVariantMap values{{QStringLiteral("IT_BARCODE"), rec.Barcode},
                       {QStringLiteral("IT_DESC"), rec.Description},
                       {QStringLiteral("IT_DESC2"), rec.Description2},
                       {QStringLiteral("VAT_CODE"), rec.VAT_CODE},
                       {QStringLiteral("IP_PRICE"), rec.RetailPrice},
                       {QStringLiteral("IP_DATEVALID1"), now},
                       {QStringLiteral("IP_UPDATETIME"), now},
                       {QStringLiteral("IP_UPDATETYPE"), 7},
                       {QStringLiteral("IT_ID"), *rec.IT_ID},
                       {QStringLiteral("IP_POINT"), rec.Points},
                       {QStringLiteral("IP_ACTIVE"), rec.Active},
                       {QStringLiteral("IP_WHPRICE"), rec.Price},
                       {QStringLiteral("ITT_ID"), rec.ItemType},
                       {QStringLiteral("IT_STICKERPRICE"), 0},
                       {QStringLiteral("IT_FIXQUANT"), 0},
                       {QStringLiteral("ACC_PRICEID"), 0}};
    if (priceDate)
        values.insert(QStringLiteral("IP_PRICEDATE"), now.date());
    if (write(sql, values)) {
        ++Counter[11];
    } else {
        AddError(rec.Barcode, trItem("Σφάλμα κατά την εισαγωγή τιμής (") + rec.Description + u')');
        ++Counter[19];
    }
}

// Sets IP_PRICEDATE when the price changes to a nonzero one. From 2.50 to 2.80 the date is set and
// Counter[13] rises; from 2.50 to 0 the price becomes 0, the date stays and Counter[12] rises, as
// it does when just a text differs. The caller reads oldPrice beforehand, since the UPDATE
// overwrites it.
void TStagingExchange::updateItemPrice(double oldPrice)
{
    const TZItemRec &rec = staging()->ItemRec;
    if (!rec.IT_ID)
        throw std::runtime_error(trItem("Σφάλμα κατά την ανανέωση τιμής (").toStdString()
                                 + rec.Description.toStdString() + ")");
    const bool priceChanged = rec.RetailPrice != oldPrice && rec.RetailPrice != 0;
    const QString sql =
        QStringLiteral("UPDATE ITEMPRICE SET IT_ID =:IT_ID, IT_DESC =:IT_DESC, IT_DESC2 =:IT_DESC2, VAT_CODE =:VAT_CODE, "
                       "IP_PRICE =:IP_PRICE, IP_UPDATETIME =:IP_UPDATETIME, IP_UPDATETYPE =:IP_UPDATETYPE, "
                       "IP_POINT =:IP_POINT, IP_ACTIVE =:IP_ACTIVE, ")
        + (priceChanged ? QStringLiteral("IP_PRICEDATE = :IP_PRICEDATE, ") : QString())
        + QStringLiteral("IP_WHPRICE =:IP_WHPRICE WHERE IT_BARCODE=:IT_BARCODE ");
    const QDateTime now = QDateTime::currentDateTime();
    QVariantMap values{{QStringLiteral("IT_ID"), *rec.IT_ID},
                       {QStringLiteral("IT_DESC"), rec.Description},
                       {QStringLiteral("IT_DESC2"), rec.Description2},
                       {QStringLiteral("VAT_CODE"), rec.VAT_CODE},
                       {QStringLiteral("IP_PRICE"), rec.RetailPrice},
                       {QStringLiteral("IP_UPDATETIME"), now},
                       {QStringLiteral("IP_UPDATETYPE"), 7},
                       {QStringLiteral("IP_POINT"), rec.Points},
                       {QStringLiteral("IP_ACTIVE"), rec.Active},
                       {QStringLiteral("IP_WHPRICE"), rec.Price},
                       {QStringLiteral("IT_BARCODE"), rec.Barcode}};
    if (priceChanged)
        values.insert(QStringLiteral("IP_PRICEDATE"), now.date());
    if (write(sql, values)) {
        ++Counter[priceChanged ? 13 : 12];
    } else {
        AddError(rec.Barcode, trItem("Σφάλμα κατά την ανανέωση τιμής (") + rec.Description + u')');
        ++Counter[19];
    }
}

// Sets active items absent from TMP_IMPORT to C and then does the same for the price rows of such
// items. Items already at C are not matched, so Counter[4] counts those changed now.
void TStagingExchange::deactivateMissingItems()
{
    // An empty work table (the ERP refilling SM_O_Item) or one that missed a
    // listed item would make items inactive that the ERP still lists.
    if (m_itemRowsHandled == 0 || m_importTableFailed) {
        AddError(QStringLiteral("SM_O_Item"), m_itemRowsHandled == 0
                                ? trItem("Δεν διαβάστηκαν είδη: δεν έγινε απενεργοποίηση ειδών")
                                : trItem("Σφάλμα στον πίνακα εργασίας: δεν έγινε απενεργοποίηση ειδών"));
        counters();
        return;
    }
    try {
        fb::Query &items = query(QStringLiteral(
            "UPDATE ITEM IT SET IT.IT_ACTIVE = 'C' WHERE NOT EXISTS (SELECT IM.IT_CODE FROM TMP_IMPORT IM WHERE "
            "IT.IT_CODE=IM.IT_CODE) AND IT.IT_ACTIVE='A' "));
        items.execute();
        Counter[4] += int(items.rowsAffected());
    } catch (const fb::DatabaseError &) {
        // The price step builds on the items just marked, so a refused item update ends the method
        // before it and before the commit.
        counters();
        return;
    }
    try {
        // Covers the prices of items at C for whatever reason, including those the ERP still lists
        // with a nonzero Inactive column.
        fb::Query &prices = query(QStringLiteral(
            "UPDATE ITEMPRICE IP SET IP.IP_ACTIVE = 'C' WHERE EXISTS (SELECT IT.IT_ID FROM ITEM IT WHERE "
            "IP.IT_ID=IT.IT_ID AND IT.IT_ACTIVE='C') AND IP.IP_ACTIVE='A' "));
        prices.execute();
        Counter[14] += int(prices.rowsAffected());
    } catch (const fb::DatabaseError &) {
    }
    // Also reached when the price update is refused, so the item changes do not depend on it.
    commit();
    counters();
}
