/*
 * Turns the stored rule rows of an item-field scenario into TFieldRec entries and supplies the
 * starting rules for a scenario that has none. LoadItemFieldRules reads the rows in SD_ID order,
 * passes each coded column through one of the four small translators and appends the result,
 * adding two price-table copies where a rule asks for them. The default table holds the same
 * stored codes, not the translated ones, so its values take effect only after they are saved and
 * loaded again.
 */
#include "ItemFieldRules.h"

#include <core/db/fbquery.h>

#include <iterator>

namespace {

// The order is significant, because a rule's place becomes its SD_ID and the loader sorts by that.
// The numbers are stored codes: IT_SUPCODE with Ft 2, Size 25, M 3, Attr 5 loads as type 1, size
// 25, options 3, flags 0. No row here has Ref 3, so none of them gains price-table copies on
// loading.
const TItemFieldRule DefaultRules[] = {
    {"ITEM", "ITT_ID", u"Ειδικά Χαρακτηριστικά", 1, 0, 1, 5, "", "", 1},
    {"ITEM", "BT_ID", u"Tύπος Ζυγ.BarCode", 1, 0, 1, 5, "", "", 0},
    {"ITEM", "IT_WGTM", u"Μνήμη Ζυγιστικής", 1, 0, 1, 5, "", "", 0},
    {"ITEM", "IT_SUPCODE", u"Κωδικοποίηση Προμηθευτή", 2, 25, 3, 5, "", "", 0},
    {"ITEM", "IF1_ID", u"Χαρακτηριστικό-1", 1, 0, 1, 6, "ITEMFEATURE", "IF_ID", 0},
    {"ITEM", "IF2_ID", u"Χαρακτηριστικό-2", 1, 0, 1, 6, "ITEMFEATURE", "IF_ID", 0},
    {"ITEM", "IF3_ID", u"Χαρακτηριστικό-3", 1, 0, 1, 6, "ITEMFEATURE", "IF_ID", 0},
    {"ITEM", "IF4_ID", u"Χαρακτηριστικό-4", 1, 0, 1, 6, "ITEMFEATURE", "IF_ID", 0},
    {"ITEM", "IT_ORDERLIMIT", u"Όριο αναπαραγγελίας", 3, 0, 3, 5, "", "", 0},
    {"ITEM", "IT_MARKUP", u"Markup είδους", 3, 0, 3, 5, "", "", 0},
    {"ITEM", "IT_STOCKPOS", u"Θέση / Ράφι", 2, 9, 3, 5, "", "", 0},
    {"ITEM", "ACC_ID", u"Προμηθευτής", 1, 0, 1, 6, "ACCOUNT,1", "", 0},
    {"ITEM", "SU_ID", u"Μονάδα Μέτρησης", 1, 0, 1, 6, "STOCKUNIT", "", 0},
    {"ITEM", "IT_COMMENTS", u"Σχόλια", 4, 0, 3, 5, "", "", 0},
    {"ITEM", "SZ_ID", u"Μεγεθολόγιο", 1, 0, 1, 6, "SIZES", "", 0},
    {"ITEM", "IT_COMMONPRICE", u"Ενιαία τιμή", 2, 1, 3, 5, "", "", 0},
    {"ITEM", "IT_ACTIVE", u"Κατάσταση", 2, 1, 3, 5, "", "", 1},
    {"ITEM", "IT_LOTSIZE", u"Σχέση μονάδων", 1, 0, 3, 3, "", "", 0},
    {"ITEM", "IT_SUPPRICE", u"Συμφωνία Τιμής προμηθευτή", 3, 0, 3, 3, "", "", 0},
    {"ITEM", "IT_SUPLDATE", u"Ημ/νία συμφ.τιμής προμηθευτή", 5, 0, 3, 5, "", "", 0},
    {"ITEM", "IT_LINKCODE", u"BarCode Φιάλης", 2, 25, 3, 5, "", "", 1},
    {"ITEM", "IT_STICKERPRICE", u"Αυτ. Έκπτωση (STICKER)", 3, 0, 3, 5, "", "", 1},
    {"ITEM", "IT_FIXQUANT", u"Δοτή Ποσότητα", 3, 0, 3, 5, "", "", 1},
    {"ITEMPRICE,1", "IP_DATEVALID2", u"Ημ/νία λήξης τιμής", 5, 0, 3, 5, "", "", 0},
    {"ITEMPRICE,1", "IP_PRICE", u"Λιανική Τιμή", 3, 0, 3, 5, "", "", 0},
    {"ITEMPRICE,1", "IP_WHPRICE", u"Χονδρική Τιμή", 3, 0, 3, 5, "", "", 0},
    {"ITEMPRICE,1", "IP_POINT", u"Πόντοι", 1, 0, 3, 5, "", "", 0},
    {"ITEMPRICE,1", "IP_COLOR", u"Χρώμα", 2, 7, 3, 5, "", "", 0},
    {"ITEMPRICE,1", "IP_SIZE", u"Μέγεθος", 2, 5, 3, 5, "", "", 0},
    {"ITEM", "IGG_ID", u"Λογ. Ομάδα", 2, 5, 3, 5, "", "", 0},
};

} // namespace

// A code outside 1 to 5 gives 0, and so does a column value that toInt cannot convert, since that
// arrives here as 0.
std::uint8_t ItemFieldType(int sdFt)
{
    switch (sdFt) {
    case 1: return 3;
    case 2: return 1;
    case 3: return 6;
    case 4: return 15;
    case 5: return 9;
    default: return 0;
    }
}

std::uint8_t ItemFieldOptions(int sdM)
{
    switch (sdM) {
    case 2: return 2;
    case 3: return 3;
    default: return 0;
    }
}

// Attribute 5, which most of the default rules carry, has no case of its own and gives 0, the same
// as an unknown code.
std::uint16_t ItemFieldFlags(int sdAttr)
{
    switch (sdAttr) {
    case 1: return 3;
    case 2: return 49;
    case 3: return 1;
    case 4: return 5;
    case 6: return 4;
    default: return 0;
    }
}

QVariant ItemFieldDefault(const QString &sdFixv)
{
    if (sdFixv == QLatin1String("[null]"))
        return QVariant();
    // Only the characters 0 to 9 count, so "-5" and "1.5" stay text, while "007" becomes the
    // integer 7. An empty string also stays text and is not the same as "[null]", which gives an
    // invalid QVariant.
    bool digitsOnly = !sdFixv.isEmpty();
    for (const QChar c : sdFixv)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (digitsOnly) {
        bool ok = false;
        const int value = sdFixv.toInt(&ok);
        // Digits too long for an int, such as "99999999999", fail the conversion and fall through
        // to be kept as text.
        if (ok)
            return value;
    }
    return sdFixv;
}

QList<TFieldRec> LoadItemFieldRules(fb::Transaction &transaction, const QString &siCode)
{
    QList<TFieldRec> list;
    const auto rows = fb::SelectRows(transaction,
                                     QStringLiteral("SELECT * FROM SYNCHROITEMDETAIL WHERE SI_CODE= :SI_CODE ORDER BY SD_ID"),
                                     {{QStringLiteral("SI_CODE"), siCode}});
    while (rows->next()) {
        const auto text = [&](const char *name) { return rows->value(QLatin1String(name)).toString(); };
        const auto number = [&](const char *name) { return rows->value(QLatin1String(name)).toInt(); };
        TFieldRec rec;
        rec.TableKey = text("SD_FTBL");
        rec.FieldName = text("SD_FNAME");
        rec.Caption = text("SD_FDESC");
        rec.FieldType = ItemFieldType(number("SD_FT"));
        rec.Size = number("SD_SZ");
        rec.Options = ItemFieldOptions(number("SD_M"));
        rec.Flags = ItemFieldFlags(number("SD_ATTR"));
        rec.DefaultValue = ItemFieldDefault(text("SD_FIXV"));
        rec.RefTable = text("SD_REFTABLE");
        rec.RefField = text("SD_FKEY");
        // A rule that is not checked is still loaded, with Enabled false; nothing is filtered out
        // here.
        rec.Enabled = number("SD_FCHK") == 1;
        list.append(rec);
        // The copies follow their rule directly and differ from it in table and, for IT_ACTIVE, in
        // name. An IT_ACTIVE rule with SD_REF 3 thus gives three entries: its own, then IP_ACTIVE
        // for "ITEMPRICE,1" and for "ITEMPRICE,2".
        if (number("SD_REF") == 3) {
            for (const char *priceTable : {"ITEMPRICE,1", "ITEMPRICE,2"}) {
                TFieldRec copy = rec;
                copy.TableKey = QLatin1String(priceTable);
                if (copy.FieldName == QLatin1String("IT_ACTIVE"))
                    copy.FieldName = QStringLiteral("IP_ACTIVE");
                list.append(copy);
            }
        }
    }
    return list;
}


QList<TItemFieldRule> DefaultItemFieldRules()
{
    return QList<TItemFieldRule>(std::begin(DefaultRules), std::end(DefaultRules));
}
