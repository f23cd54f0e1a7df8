/*
 * Brings item lines into ITEM and ITEMPRICE and notes in TMP_OK_ITEMS which barcodes are new,
 * redescribed or repriced. Each line is decoded, has its codes turned into database ids, and is
 * then matched first by barcode and after that by supplier code; the match decides between
 * updating and inserting. Prepared statements, reference maps and item features are kept from line
 * to line. Every write is committed on its own, so a line that fails halfway keeps the steps
 * already done. ClearStagingTable is a separate call that the line import does not make.
 */
#include "OkItemImport.h"

#include <partners/ordering/PartnerFileFields.h>

#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace OkItemImportFile {

QString tr(const char *text)
{
    return QCoreApplication::translate("TOkImportItemForm", text);
}

// An absent value becomes an invalid QVariant, which is how this code hands a null to a statement
// parameter.
QVariant Nullable(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant Nullable(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// OK_GLID of 0 or less (the default -1) names no accounting group: the items get none.
QVariant GroupParam(int groupId)
{
    return groupId > 0 ? QVariant(groupId) : QVariant();
}

// Makes a stored null equal to an empty text and drops padding around stored values. The line's
// own text is compared untrimmed.
QString Text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Prices and quantities are compared as whole ten-thousandths, so binary rounding noise is no
// difference: 0.1 + 0.2 and 0.3 both give 3000. Differences beyond the fourth decimal can vanish.
qint64 Scaled(double value)
{
    return std::llround(value * 10000.0);
}

// A stored value that may be null against the line's: a null equals only a null.
bool SameNullable(const QVariant &stored, const std::optional<double> &line)
{
    if (stored.isNull() || !stored.isValid())
        return !line.has_value();
    return line.has_value() && Scaled(stored.toDouble()) == Scaled(*line);
}

// Unlike a comparison through Text, a stored null differs here from a line value that is present
// but empty.
bool SameNullableText(const QVariant &stored, const std::optional<QString> &line)
{
    if (stored.isNull() || !stored.isValid())
        return !line.has_value();
    return line.has_value() && stored.toString().trimmed() == *line;
}

// Lets whole-number columns and ids go through SameNullable; an int fits a double exactly, so
// nothing is lost.
std::optional<double> AsDouble(const std::optional<int> &value)
{
    return value ? std::optional<double>(*value) : std::nullopt;
}

// A database error brings its text as a QString; the text of other exceptions is read in the local
// 8-bit encoding.
QString ErrorText(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const fb::DatabaseError *>(&error))
        return db->message();
    return QString::fromLocal8Bit(error.what());
}

// Statement slots of the import.
enum Slot {
    // Each slot belongs to one SQL text, because statement() looks at the text only when the slot
    // is still empty. Using a slot for a second text would silently run the first.
    FindBarcode,
    FindSupplierCode,
    UpdateBarcodeSql,
    UpdateItemSql,
    InsertItemSql,
    InsertBarcodeSql,
    InsertStagingSql,
    InsertFeatureSql,
    UpdateFeatureSql,
    // Has to stay last, since the constructor sizes m_statements by it.
    SlotCount
};

// The stored item columns both matches read, in this order after their own.
#define OK_ITEM_COLUMNS                                                                                         \
    "IT.IT_ID, IT.IT_CODE, IT.IT_DESC, IT.IT_DESC2, IT.IT_SUPCODE, IT.SU_ID, IT.IT_LINKCODE, IT.IT_LINKCODEQUANT, " \
    "IT.IT_TEXT1, IT.IT_TEXT2, IT.IT_TEXT3, IT.IT_COMPOQUANT, IT.IF1_ID, IT.IF2_ID, IT.IF3_ID, IT.IT_LOTNO, "      \
    "IT.IT_ORIGIN, IT.IT_VARIETY, IT.ITT_ID, IT.IT_SUGGPRICE, IT.VAT_ID, IT.IT_FLAGS, IT.IT_WGTM"

// Must equal the number of columns in OK_ITEM_COLUMNS. The code reads them by position, for
// example 21 for IT_FLAGS, so a new column belongs at the end; inserted earlier, it would shift
// the indexes used in TStored and updateItem.
constexpr int ItemColumnCount = 23;

} // namespace OkItemImportFile

using namespace OkItemImportFile;

// The stored barcode row (when matched by barcode) and item.
struct TOkItemImport::TStored
{
    // Stays 0, with Price left null, when the item was found by supplier code.
    int PriceId = 0;
    QVariant Price[7]; // IT_DESC, IT_DESC2, IT_LINKCODE, IT_LINKCODEQUANT, VAT_CODE, IP_PRICE, IP_PRICEDATE
    QVariant Item[ItemColumnCount];

    int ItemId() const { return Item[0].toInt(); }
    QString ItemCode() const { return Text(Item[1]); }
    // The value 2 marks an item whose barcode price, IT_TEXT1 and IT_TEXT2 the import leaves as
    // they are.
    int Flags() const { return Item[21].toInt(); }
};

TOkItemImport::TOkItemImport(fb::Transaction &transaction, const TOkItemSettings &settings)
    : m_transaction(transaction)
    , m_settings(settings)
{
    // The slots start empty and are prepared on first use, so a run pays only for the statements
    // it needs.
    m_statements.resize(SlotCount);
}

// Defined here, where fb::Query is a complete type, as deleting the held statements requires.
TOkItemImport::~TOkItemImport() = default;

fb::Query &TOkItemImport::statement(int index, const char *sql)
{
    auto &slot = m_statements[index];
    // Prepared once per import object and then reused with new parameters, which spares a prepare
    // for every line.
    if (!slot) {
        slot = std::make_unique<fb::Query>(&m_transaction, QString::fromLatin1(sql));
        slot->prepare();
    }
    return *slot;
}

void TOkItemImport::log(const QString &text)
{
    if (Log)
        Log(text);
}

void TOkItemImport::commit()
{
    // Retaining keeps the transaction context going after the commit, so the prepared statements
    // can serve the next line. What was committed can no longer be rolled back.
    m_transaction.commitRetaining();
}

int TOkItemImport::nextKey(const char *generator)
{
    // Keys are handled as int throughout the import, so the generator values have to stay within
    // the int range.
    const qint64 value = fb::GeneratorValue(m_transaction, QString::fromLatin1(generator));
    return static_cast<int>(value);
}

bool TOkItemImport::ReadItemFile(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = DecodePartnerFile(file.readAll());
    // Blank lines inside the file are kept, so that an index in the list plus 1 is still the line
    // number in the file.
    lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A closing line break leaves one empty piece after the split: "A", CR LF, "B", CR LF gives
    // three pieces and two lines. An empty file ends as an empty list.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return true;
}

void TOkItemImport::ClearStagingTable()
{
    fb::Query clear(&m_transaction, QStringLiteral("DELETE FROM TMP_OK_ITEMS"));
    clear.execute();
    commit();
}

void TOkItemImport::ImportItemLines(const QStringList &lines)
{
    const int last = static_cast<int>(lines.size()) - 1;
    int position = 0;
    for (const QString &line : lines) {
        // The result is not looked at, so a refused line does not stop the lines after it. Numbers
        // start at 1, as the refusal message shows them to the user.
        ImportItemLine(line, position + 1);
        ++position;
        if (Progress)
            Progress(position, last);
    }
}

void TOkItemImport::resolveMaps(TOkItemLine &line)
{
    // OKREF is read once, at the first decoded line, so changes made to it during a run are not
    // seen. The LEFT JOIN is there for the unit rows, whose REF_ID need not exist in VAT.
    if (!m_mapsLoaded) {
        auto rows = fb::SelectRows(m_transaction,
                                   QStringLiteral("SELECT R.OK_RDATA, R.REF_TYPE, R.REF_ID, V.VAT_CODE FROM OKREF R "
                                                  "LEFT JOIN VAT V ON V.VAT_ID = R.REF_ID WHERE R.REF_TYPE IN (1, 3)"));
        while (rows->next()) {
            const QString code = rows->asString(0).trimmed();
            if (rows->asInt64(1) == 1) {
                // A VAT reference without a VAT_CODE is left out of the map, so its lines are
                // treated as having an unknown category.
                if (!rows->isNull(3))
                    m_vats.insert(code, {static_cast<int>(rows->asInt64(2)), rows->asString(3).trimmed()});
            } else if (!rows->isNull(2)) {
                m_units.insert(code, static_cast<int>(rows->asInt64(2)));
            }
        }
        m_mapsLoaded = true;
    }
    const auto vat = m_vats.constFind(line.VatCategory);
    // An unknown category gives id 0 and an empty code, and an unknown unit gives -1. The line is
    // still imported with these values.
    line.VatId = vat == m_vats.cend() ? 0 : vat->first;
    line.VatCode = vat == m_vats.cend() ? QString() : vat->second;
    line.StockUnitId = m_units.value(line.UnitCode, -1);
    for (int level = 0; level < 3; ++level)
        line.FeatureId[level] = resolveFeature(level + 1, line.FeatureCode[level], line.FeatureDesc[level]);
}

// Finds the id of a feature code within its level, adding the feature when it is new and renaming
// it when the description differs. Every normal return carries an id.
std::optional<int> TOkItemImport::resolveFeature(int level, const QString &code, const QString &desc)
{
    if (!m_featuresLoaded) {
        auto rows = fb::SelectRows(m_transaction, QStringLiteral("SELECT IF_TBNO, IF_CODE, IF_ID, IF_DESC FROM ITEMFEATURE "
                                                                 "WHERE IF_TBNO BETWEEN 1 AND 3"));
        while (rows->next())
            m_features[rows->asInt64(0) - 1].insert(rows->asString(1),
                                                    {static_cast<int>(rows->asInt64(2)), rows->asString(3)});
        m_featuresLoaded = true;
    }
    // Levels run from 1 to 3 as in IF_TBNO, the array from 0 to 2. The same code may stand in
    // several levels with different ids.
    auto &known = m_features[level - 1];
    auto found = known.find(code);
    if (found == known.end()) {
        const int id = nextKey("ITEMFEATURE_SEQ");
        fb::Query &insert = statement(InsertFeatureSql, "INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) "
                                                        "VALUES (:ID, :TBNO, :CODE, :DESCR)");
        insert.setParam(QStringLiteral("ID"), id);
        insert.setParam(QStringLiteral("TBNO"), level);
        insert.setParam(QStringLiteral("CODE"), code);
        insert.setParam(QStringLiteral("DESCR"), desc);
        insert.execute();
        commit();
        // Remembered only after the commit, so a failed insert leaves no id in memory that the
        // table does not have.
        known.insert(code, {id, desc});
        return id;
    }
    // The latest line wins: if one code comes with "A" and later with "B", its row is renamed to
    // "B" and the id stays. Features already known with the same text cost no database access.
    if (found->second != desc) {
        fb::Query &update = statement(UpdateFeatureSql, "UPDATE ITEMFEATURE SET IF_DESC = :DESCR WHERE IF_ID = :ID");
        update.setParam(QStringLiteral("ID"), found->first);
        update.setParam(QStringLiteral("DESCR"), desc);
        update.execute();
        commit();
        found->second = desc;
    }
    return found->first;
}

// True means that the line was decoded, not that it was stored: an error during the matching and
// writing is reported through Error and log, and the result is still true.
bool TOkItemImport::ImportItemLine(const QString &text, int lineNumber)
{
    std::optional<TOkItemLine> decoded;
    try {
        decoded = DecodeItemLine(text, m_settings);
    } catch (const ERefusedField &refused) {
        const QString message = RefusedLineText(FileName, lineNumber, refused.Field, refused.Refusal);
        // No decoded line exists at this point, so the code to report is cut from the raw text.
        if (Error)
            Error(OkLineField(text, 29, 6), message);
        log(message);
        return false;
    }
    // A line that decodes to nothing is passed over without a message.
    if (!decoded)
        return false;
    TOkItemLine &line = *decoded;
    // Must come before the matching, because the updates compare the stored VAT, unit and feature
    // ids with those of the line.
    resolveMaps(line);
    try {
        // "+ 0": the barcode row is found by its index and its item by the key;
        // joined plainly the optimizer may scan ITEM whole for every line.
        fb::Query &byBarcode = statement(
            FindBarcode,
            "SELECT IP.IP_ID, IP.IT_DESC, IP.IT_DESC2, IP.IT_LINKCODE, IP.IT_LINKCODEQUANT, IP.VAT_CODE, IP.IP_PRICE, "
            "IP.IP_PRICEDATE, " OK_ITEM_COLUMNS " FROM ITEMPRICE IP JOIN ITEM IT ON IT.IT_ID = IP.IT_ID + 0 "
            "WHERE IP.IT_BARCODE = :BARCODE AND IP.IP_DATEVALID1 IS NOT NULL AND IP.IP_DATEVALID2 IS NULL "
            "AND COALESCE(IP.ACC_PRICEID, 0) = 0");
        byBarcode.setParam(QStringLiteral("BARCODE"), line.Barcode);
        byBarcode.execute();
        // Only the first row found is used. Rows without a start date, with an end date or with an
        // ACC_PRICEID other than 0 are not matched, so a barcode that has only such rows counts as
        // new.
        if (byBarcode.next()) {
            TStored stored;
            stored.PriceId = static_cast<int>(byBarcode.asInt64(0));
            // Column 0 is IP_ID, columns 1 to 7 are the price values and the item columns start at
            // 8, so IT_FLAGS, item column 21, is read from column 29. Both offsets follow the
            // select list above.
            for (int i = 0; i < 7; ++i)
                stored.Price[i] = byBarcode.value(1 + i);
            for (int i = 0; i < ItemColumnCount; ++i)
                stored.Item[i] = byBarcode.value(8 + i);
            // Everything needed has been copied into stored, so the cursor can be closed before
            // the updates commit.
            byBarcode.close();
            updateBarcode(line, stored);
            updateItem(line, stored);
            return true;
        }
        fb::Query &bySupplier =
            statement(FindSupplierCode, "SELECT " OK_ITEM_COLUMNS " FROM ITEM IT WHERE IT.IT_SUPCODE = :CODE");
        bySupplier.setParam(QStringLiteral("CODE"), line.ItemCode);
        bySupplier.execute();
        // The barcode is new but its item is known, so the item gets one more barcode and is then
        // brought up to date from the line.
        if (bySupplier.next()) {
            TStored stored;
            for (int i = 0; i < ItemColumnCount; ++i)
                stored.Item[i] = bySupplier.value(i);
            bySupplier.close();
            insertBarcode(line, stored.ItemId());
            updateItem(line, stored);
            return true;
        }
        // The item is inserted and committed first, because the barcode row needs its id. If the
        // barcode then fails, the item remains, and a later import finds it by its supplier code
        // and adds the barcode.
        insertBarcode(line, insertItem(line));
    } catch (const std::exception &error) {
        if (Error)
            Error(line.ItemCode, tr("Παρουσιάστηκε σφάλμα στον κωδικό"));
        log(QString(tr("Παρουσιάστηκε *** σφάλμα στον κωδικό ") + line.ItemCode).left(62));
        log(ErrorText(error));
    }
    return true;
}

void TOkItemImport::addStagingRow(const TOkItemLine &line, int itemId, int priceId, int type)
{
    fb::Query &insert = statement(InsertStagingSql,
                                  "INSERT INTO TMP_OK_ITEMS (TMP_IT_ID, TMP_IP_ID, TMP_TYPE, TMP_STATUS, TMP_CALC_OFFER, "
                                  "TMP_PRICE2, TMP_MM2, TMP_PRICE3, TMP_PRICE4, TMP_BMM, TMP_TEMPLATE) VALUES (:ITID, "
                                  ":IPID, :TYPE, :STATUS, :OFFER, :PRICE2, :MM2, :PRICE3, :PRICE4, :BMM, '')");
    insert.setParam(QStringLiteral("ITID"), itemId);
    insert.setParam(QStringLiteral("IPID"), priceId);
    // 0 stands for a barcode just inserted, 1 for an existing one that was redated or repriced.
    insert.setParam(QStringLiteral("TYPE"), type);
    insert.setParam(QStringLiteral("STATUS"), line.PriceKind);
    // The gap between reference price and selling price: 3.00 and 2.50 give 0.50. It is negative
    // when the selling price is the higher one.
    insert.setParam(QStringLiteral("OFFER"), line.RefPrice - line.Price);
    insert.setParam(QStringLiteral("PRICE2"), line.UnitPrice1);
    insert.setParam(QStringLiteral("MM2"), line.PriceUnit);
    insert.setParam(QStringLiteral("PRICE3"), line.RefPrice);
    insert.setParam(QStringLiteral("PRICE4"), line.UnitPrice2);
    insert.setParam(QStringLiteral("BMM"), line.UnitCode);
    insert.execute();
    commit();
    // Counts committed rows only, since a failed insert leaves by exception before this point.
    ++m_staged;
}

void TOkItemImport::updateBarcode(const TOkItemLine &line, const TStored &stored)
{
    const QString storedDesc = Text(stored.Price[0]);
    // The price is kept out of this test, because whether it may be replaced depends on the
    // settings and on the item.
    const bool changed = storedDesc != line.Desc || Text(stored.Price[1]) != line.Desc2
                         || !SameNullableText(stored.Price[2], line.LinkCode)
                         || !SameNullable(stored.Price[3], AsDouble(line.LinkQuant)) || Text(stored.Price[4]) != line.VatCode;
    // A missing stored price always counts as different, even from a line price of 0.
    const bool priceDiffers = stored.Price[5].isNull() || Scaled(stored.Price[5].toDouble()) != Scaled(line.Price);
    if (!changed && !priceDiffers)
        return;

    const QDate today = Now().date();
    QVariant priceDate = stored.Price[6];
    bool stamped = false;
    // With RefreshDesc on, a new description alone redates the price and stages the barcode,
    // though the price itself may stay.
    if (m_settings.RefreshDesc && storedDesc != line.Desc) {
        priceDate = today;
        stamped = true;
    }
    // Starts as the stored price, because the update below writes IP_PRICE in every case. A
    // difference that may not be applied therefore leaves the old price in place.
    QVariant price = stored.Price[5];
    bool replaced = false;
    // Price kinds 1 and 2 each need their own setting besides UpdatePrices; other kinds need only
    // UpdatePrices. With 2.50 stored, a line of kind 2 at 2.35 and UpdateProspectusPrices off,
    // 2.50 stays.
    if (m_settings.UpdatePrices && priceDiffers && stored.Flags() != 2
        && (line.PriceKind != 1 || m_settings.UpdateInstorePrices)
        && (line.PriceKind != 2 || m_settings.UpdateProspectusPrices)) {
        price = line.Price;
        replaced = true;
        if (!stamped)
            priceDate = today;
    }

    fb::Query &update = statement(
        UpdateBarcodeSql,
        "UPDATE ITEMPRICE SET IT_DESC = :DESC1, IT_DESC2 = :DESC2, VAT_CODE = :VATCODE, ITT_ID = :ITTID, "
        "IT_LINKCODE = :LINKCODE, IT_LINKCODEQUANT = :LINKQUANT, IP_UPDATETIME = :NOW, IP_UPDATETYPE = 10, "
        "IP_ACTIVE = 'A', ACC_PRICEID = 0, IP_LOCAL = NULL, IT_STICKERPRICE = NULL, IT_STICKERMODE = NULL, "
        "IT_FIXQUANT = NULL, IP_PRICEDATE = :PRICEDATE, IP_PRICE = :PRICE WHERE IP_ID = :IPID");
    update.setParam(QStringLiteral("IPID"), stored.PriceId);
    update.setParam(QStringLiteral("DESC1"), line.Desc);
    update.setParam(QStringLiteral("DESC2"), line.Desc2);
    update.setParam(QStringLiteral("VATCODE"), line.VatCode);
    update.setParam(QStringLiteral("ITTID"), line.ItemType);
    update.setParam(QStringLiteral("LINKCODE"), Nullable(line.LinkCode));
    update.setParam(QStringLiteral("LINKQUANT"), Nullable(line.LinkQuant));
    update.setParam(QStringLiteral("NOW"), Now());
    update.setParam(QStringLiteral("PRICEDATE"), priceDate);
    update.setParam(QStringLiteral("PRICE"), price);
    update.execute();
    commit();
    if (stamped || replaced)
        addStagingRow(line, stored.ItemId(), stored.PriceId, 1);
    // A redated row needs no test of its own, since it implies a changed description. A price
    // difference that was not applied is not logged.
    if (changed || replaced)
        log(tr("Μεταβολή barcode: ") + line.Barcode);
}

void TOkItemImport::updateItem(const TOkItemLine &line, const TStored &stored)
{
    // The indexes below are positions in OK_ITEM_COLUMNS.
    const QVariant *s = stored.Item;
    // Barcode type, accounting group, supplier, scale flag, IT_FLAGS and IT_WGTM are written by
    // the update but not compared here, so a difference in these alone does not cause one.
    const bool changed =
        Text(s[2]) != line.Desc || Text(s[3]) != line.Desc2 || Text(s[4]) != line.ItemCode
        || s[5].toInt() != line.StockUnitId || !SameNullableText(s[6], line.LinkCode)
        || !SameNullable(s[7], AsDouble(line.LinkQuant)) || Text(s[8]) != line.Text1 || Text(s[9]) != line.Text2
        || Text(s[10]) != line.MasterBarcode || !SameNullable(s[11], AsDouble(line.CompoQuant))
        || !SameNullable(s[12], AsDouble(line.FeatureId[0])) || !SameNullable(s[13], AsDouble(line.FeatureId[1]))
        || !SameNullable(s[14], AsDouble(line.FeatureId[2])) || !SameNullableText(s[15], line.LotNo)
        || !SameNullableText(s[16], line.Origin) || !SameNullableText(s[17], line.Variety)
        || !SameNullable(s[18], double(line.ItemType)) || Scaled(s[19].toDouble()) != Scaled(line.RefPrice)
        || s[20].toInt() != line.VatId;
    if (!changed)
        return;

    // Concerns IT_TEXT1, IT_TEXT2 and the flag itself; IT_SUGGPRICE is still taken from the line.
    const bool keepsPrices = stored.Flags() == 2;
    fb::Query &update = statement(
        UpdateItemSql,
        "UPDATE ITEM SET IT_DESC = :DESC1, IT_DESC2 = :DESC2, VAT_ID = :VATID, ITT_ID = :ITTID, BT_ID = :BTID, "
        "IT_SUPCODE = :SUPCODE, IF1_ID = :IF1, IF2_ID = :IF2, IF3_ID = :IF3, SU_ID = :SUID, IT_ACTIVE = 'A', "
        "IT_SUGGPRICE = :SUGG, IVR_ID = 0, IGG_ID = :IGGID, IT_IVRATIO = 0, ACC_ID = :ACCID, IT_TEXT3 = :TEXT3, "
        "IT_LINKCODE = :LINKCODE, IT_LINKCODEQUANT = :LINKQUANT, IT_COMPOQUANT = :COMPO, IT_SCALEFLAG = :SCALEFLAG, "
        "IT_LOTNO = :LOTNO, IT_ORIGIN = :ORIGIN, IT_VARIETY = :VARIETY, IT_FLAGS = :FLAGS, IT_WGTM = :WGTM, "
        "IT_TEXT1 = :TEXT1, IT_TEXT2 = :TEXT2 WHERE IT_ID = :ITID");
    update.setParam(QStringLiteral("ITID"), stored.ItemId());
    update.setParam(QStringLiteral("DESC1"), line.Desc);
    update.setParam(QStringLiteral("DESC2"), line.Desc2);
    update.setParam(QStringLiteral("VATID"), line.VatId);
    update.setParam(QStringLiteral("ITTID"), line.ItemType);
    update.setParam(QStringLiteral("BTID"), Nullable(line.BarcodeType));
    // IT_CODE is not part of the update. An item found by its barcode may take a new supplier code
    // here and keeps its own IT_CODE, which is the one logged below.
    update.setParam(QStringLiteral("SUPCODE"), line.ItemCode);
    update.setParam(QStringLiteral("IF1"), Nullable(line.FeatureId[0]));
    update.setParam(QStringLiteral("IF2"), Nullable(line.FeatureId[1]));
    update.setParam(QStringLiteral("IF3"), Nullable(line.FeatureId[2]));
    update.setParam(QStringLiteral("SUID"), line.StockUnitId);
    update.setParam(QStringLiteral("SUGG"), line.RefPrice);
    update.setParam(QStringLiteral("IGGID"), GroupParam(line.GroupId));
    update.setParam(QStringLiteral("ACCID"), Nullable(m_settings.SupplierId));
    update.setParam(QStringLiteral("TEXT3"), line.MasterBarcode);
    update.setParam(QStringLiteral("LINKCODE"), Nullable(line.LinkCode));
    update.setParam(QStringLiteral("LINKQUANT"), Nullable(line.LinkQuant));
    update.setParam(QStringLiteral("COMPO"), Nullable(line.CompoQuant));
    update.setParam(QStringLiteral("SCALEFLAG"), Nullable(line.ScaleFlag));
    // An empty lot number, origin or variety in the line does not erase the stored one.
    update.setParam(QStringLiteral("LOTNO"), line.LotNo.isEmpty() ? s[15] : QVariant(line.LotNo));
    update.setParam(QStringLiteral("ORIGIN"), line.Origin.isEmpty() ? s[16] : QVariant(line.Origin));
    update.setParam(QStringLiteral("VARIETY"), line.Variety.isEmpty() ? s[17] : QVariant(line.Variety));
    // Anything other than 2 becomes 1, so the protection of an item survives the import.
    update.setParam(QStringLiteral("FLAGS"), keepsPrices ? 2 : 1);
    // With UpdatePlu off the stored value is written back. With it on, the line decides: "00123"
    // is stored as 123, and a line without a PLU clears the column.
    update.setParam(QStringLiteral("WGTM"), m_settings.UpdatePlu ? QVariant(line.ScalePlu ? QVariant(line.ScalePlu->toInt()) : QVariant()) : s[22]);
    update.setParam(QStringLiteral("TEXT1"), keepsPrices ? s[8] : QVariant(line.Text1));
    update.setParam(QStringLiteral("TEXT2"), keepsPrices ? s[9] : QVariant(line.Text2));
    update.execute();
    commit();
    log(QString(tr("Μεταβολή κωδικού: ") + stored.ItemCode()).left(43));
}

int TOkItemImport::insertItem(const TOkItemLine &line)
{
    const int id = nextKey("ITEM_SEQ");
    fb::Query &insert = statement(
        InsertItemSql,
        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_SUPCODE, IT_DESC, IT_DESC2, VAT_ID, ITT_ID, BT_ID, IF1_ID, IF2_ID, "
        "IF3_ID, SU_ID, IT_ACTIVE, IT_SUGGPRICE, IVR_ID, IGG_ID, IT_IVRATIO, IT_FLAGS, IT_TEXT1, IT_TEXT2, IT_TEXT3, "
        "IT_LINKCODE, IT_LINKCODEQUANT, IT_LOCAL, IT_COMPOQUANT, IT_INSDATE, ACC_ID, IT_SCALEFLAG, IT_LOTNO, "
        "IT_ORIGIN, IT_VARIETY, IT_WGTM) VALUES (:ITID, :CODE, :CODE, :DESC1, :DESC2, :VATID, :ITTID, :BTID, :IF1, "
        ":IF2, :IF3, :SUID, 'A', :SUGG, 0, :IGGID, 0, 1, :TEXT1, :TEXT2, :TEXT3, :LINKCODE, :LINKQUANT, 'T', :COMPO, "
        ":NOW, :ACCID, :SCALEFLAG, :LOTNO, :ORIGIN, :VARIETY, :WGTM)");
    insert.setParam(QStringLiteral("ITID"), id);
    // One parameter fills both IT_CODE and IT_SUPCODE. The supplier code search therefore finds
    // this item when a later line brings the same code with another barcode.
    insert.setParam(QStringLiteral("CODE"), line.ItemCode);
    insert.setParam(QStringLiteral("DESC1"), line.Desc);
    insert.setParam(QStringLiteral("DESC2"), line.Desc2);
    insert.setParam(QStringLiteral("VATID"), line.VatId);
    insert.setParam(QStringLiteral("ITTID"), line.ItemType);
    insert.setParam(QStringLiteral("BTID"), Nullable(line.BarcodeType));
    insert.setParam(QStringLiteral("IF1"), Nullable(line.FeatureId[0]));
    insert.setParam(QStringLiteral("IF2"), Nullable(line.FeatureId[1]));
    insert.setParam(QStringLiteral("IF3"), Nullable(line.FeatureId[2]));
    insert.setParam(QStringLiteral("SUID"), line.StockUnitId);
    insert.setParam(QStringLiteral("SUGG"), line.RefPrice);
    insert.setParam(QStringLiteral("IGGID"), GroupParam(line.GroupId));
    insert.setParam(QStringLiteral("TEXT1"), line.Text1);
    insert.setParam(QStringLiteral("TEXT2"), line.Text2);
    insert.setParam(QStringLiteral("TEXT3"), line.MasterBarcode);
    insert.setParam(QStringLiteral("LINKCODE"), Nullable(line.LinkCode));
    insert.setParam(QStringLiteral("LINKQUANT"), Nullable(line.LinkQuant));
    insert.setParam(QStringLiteral("COMPO"), Nullable(line.CompoQuant));
    insert.setParam(QStringLiteral("NOW"), Now());
    insert.setParam(QStringLiteral("ACCID"), Nullable(m_settings.SupplierId));
    insert.setParam(QStringLiteral("SCALEFLAG"), Nullable(line.ScaleFlag));
    // Empty texts are written as they come, as a new item has no earlier value to keep.
    insert.setParam(QStringLiteral("LOTNO"), line.LotNo);
    insert.setParam(QStringLiteral("ORIGIN"), line.Origin);
    insert.setParam(QStringLiteral("VARIETY"), line.Variety);
    // Without UpdatePlu a new item gets no PLU, even when the line carries one.
    insert.setParam(QStringLiteral("WGTM"),
                    m_settings.UpdatePlu && line.ScalePlu ? QVariant(line.ScalePlu->toInt()) : QVariant());
    insert.execute();
    commit();
    log(tr("Νέος κωδικός: ") + line.ItemCode);
    return id;
}

void TOkItemImport::insertBarcode(const TOkItemLine &line, int itemId)
{
    const int id = nextKey("ITEMPRICE_SEQ");
    fb::Query &insert = statement(
        InsertBarcodeSql,
        "INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, IP_PRICE, VAT_CODE, ITT_ID, IP_DATEVALID1, "
        "IP_UPDATETYPE, IT_ID, IP_ACTIVE, ACC_PRICEID, IT_LINKCODE, IT_LINKCODEQUANT, IP_UPDATETIME, IGG_ID) VALUES "
        "(:IPID, :BARCODE, :DESC1, :DESC2, :PRICE, :VATCODE, :ITTID, :NOW, 10, :ITID, 'A', 0, :LINKCODE, :LINKQUANT, "
        ":NOW, :IGGID)");
    insert.setParam(QStringLiteral("IPID"), id);
    insert.setParam(QStringLiteral("BARCODE"), line.Barcode);
    insert.setParam(QStringLiteral("DESC1"), line.Desc);
    insert.setParam(QStringLiteral("DESC2"), line.Desc2);
    // A new barcode takes the line's price whatever the price settings say, because they protect
    // only prices already stored.
    insert.setParam(QStringLiteral("PRICE"), line.Price);
    insert.setParam(QStringLiteral("VATCODE"), line.VatCode);
    insert.setParam(QStringLiteral("ITTID"), line.ItemType);
    // Fills both IP_DATEVALID1 and IP_UPDATETIME. The start date matters for later lines and runs,
    // since the barcode search skips rows without one.
    insert.setParam(QStringLiteral("NOW"), Now());
    insert.setParam(QStringLiteral("ITID"), itemId);
    insert.setParam(QStringLiteral("LINKCODE"), Nullable(line.LinkCode));
    insert.setParam(QStringLiteral("LINKQUANT"), Nullable(line.LinkQuant));
    insert.setParam(QStringLiteral("IGGID"), GroupParam(line.GroupId));
    insert.execute();
    commit();
    // Comes after the commit of the barcode row, whose id it records; if staging fails, the
    // barcode stays.
    addStagingRow(line, itemId, id, 0);
    log(tr("Νέο barcode: ") + line.Barcode);
}
