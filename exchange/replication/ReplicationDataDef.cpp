/*
 * Builds the replication dictionary by registering the tables of TableDecls and then passing the
 * static field blocks through Declare. Declare turns each block row into a TFieldRec, lets an
 * optional adjuster change or reject it for the table variant at hand, and hands it to AddField.
 * One block can so serve several keys, as Receipt() does for RECEIPT,1 and RECEIPT,2. The calls in
 * DeclareAll set the order of the dictionary, so moving a call or a row changes what the sites
 * share. Three inputs vary the result: the branch serial, the item field selection and the build
 * date.
 */
#include "ReplicationDataDef.h"

#include "ReplicationFields.h"

#include <core/settings/MainState.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

// Inside the namespace of the field tables, so that their names stay out of
// the files compiled with this one.
namespace ReplicationFields {

namespace {

// One table as it is passed to AddTable.
struct TableDecl
{
    // A table name, followed by a comma and a variant where one table is exchanged in several
    // roles.
    const char *Key;
    const char *Caption; // UTF-8
    quint8 Kind;
    // The key of the table that owns these rows, as RECEIPT,1 owns ITEMSALE,1; empty for a table
    // without a master.
    const char *MasterKey;
    const char *Filter; // CARDTOTAL's two filters are built from the branch serial
};

constexpr TableDecl TableDecls[] = {
    {"-", "-", 0, "", ""},
    {"ACCOUNTTOTAL,1", "Απογραφή προμηθευτών", 2, "", ""},
    {"ACCOUNTTOTAL,2", "Απογραφή πελατών", 2, "", ""},
    {"ACCOUNT,0", "Λογαριασμοί", 6, "", "ACCOUNT.ACC_TYPE=1"},
    {"ACCOUNT,1", "Προμηθευτές", 6, "", "ACCOUNT.ACC_TYPE=1"},
    {"ACCOUNT,2", "Πελάτες", 6, "", "ACCOUNT.ACC_TYPE=2"},
    {"ACCOUNT,3", "Λογαριασμοί Εξόδων", 6, "", "ACCOUNT.ACC_TYPE=3"},
    {"ACCOUNT,4", "Λογαριασμοί Εσόδων", 6, "", "ACCOUNT.ACC_TYPE=4"},
    {"ACCOUNT,5", "Φυσική Απογραφή", 6, "", "ACCOUNT.ACC_TYPE=5"},
    {"ACCOUNTJOB", "Επαγγέλματα", 2, "", ""},
    {"DEPARTMENT", "Φορολογικά Τμήματα", 2, "", ""},
    {"VAT", "Κατηγορίες ΦΠΑ", 2, "", ""},
    {"ITEM", "Είδη Αποθήκης", 6, "", ""},
    {"ITEMFEATURE", "Χαρακτηριστικά Αποθήκης", 6, "", ""},
    {"ITEMVOLUMERATIO", "Μονάδες Συσχέτισης", 6, "", ""},
    {"ACCOUNTFEATURE,0", "Χαρακτηριστικά Προμηθευτών", 6, "", "ACCOUNTFEATURE.ACC_TYPE=1"},
    {"ACCOUNTFEATURE,1", "Χαρακτηριστικά Προμηθευτών", 6, "", "ACCOUNTFEATURE.ACC_TYPE=1"},
    {"ACCOUNTFEATURE,2", "Χαρακτηριστικά Πελατών", 6, "", "ACCOUNTFEATURE.ACC_TYPE=2"},
    {"ACCOUNTFEATURE,3", "Χαρακτηριστικά Εξόδων", 6, "", "ACCOUNTFEATURE.ACC_TYPE=3"},
    {"ACCOUNTFEATURE,4", "Χαρακτηριστικά Εσόδων", 6, "", "ACCOUNTFEATURE.ACC_TYPE=4"},
    {"RECEIPT,0", "Εκκρεμή Παραστατικά", 2, "", "BRANCH.BR_CODE=/*NO*/ AND RECEIPT.RC_STATE=4"},
    {"RECEIPT,1", "Παραστατικά Αγοράς", 2, "", "DOCKIND.DK_TYPE=1 AND RECEIPT.RC_STATE=0"},
    {"RECEIPT,2", "Παραστατικά Πώλησης", 2, "", "DOCKIND.DK_TYPE=2"},
    {"RECEIPT,3", "Πληρωμές", 2, "", "DOCKIND.DK_TYPE=3"},
    {"RECEIPT,4", "Εισπράξεις", 2, "", "DOCKIND.DK_TYPE=4"},
    {"RECEIPT,7", "Έξοδα", 2, "", "DOCKIND.DK_TYPE=7"},
    {"RECEIPT,8", "Έσοδα", 2, "", "DOCKIND.DK_TYPE=8"},
    {"RECEIPT,L", "Παραστατικά Loyalty", 2, "", "DOCKIND.DK_TYPE=10"},
    {"RECEIPT,9", "Εκκρεμή Παραστατικά Αγοράς", 2, "",
        "BRANCH.BR_CODE=/*NO*/ AND DOCKIND.DK_TYPE=1 AND RECEIPT.RC_STATE=1"},
    {"RECEIPT,10", "Φυσική Απογραφή", 2, "", "DOCKIND.DK_TYPE=11"},
    {"DOCSERIES", "Σειρές παραστατικών", 6, "", ""},
    {"DOCKIND", "Τύποι κινήσεων", 6, "", ""},
    {"PAYKIND", "Κίνηση πληρωμής", 6, "", ""},
    {"PAYMODE", "Τρ.Τύποι πληρωμής", 6, "", ""},
    {"SENDTYPE", "Τρ.αποστολής", 6, "", ""},
    {"SELLER", "Πωλητές", 6, "", ""},
    {"SIZES", "Μεγεθολόγιο", 6, "", ""},
    {"STOCKUNIT", "Μονάδες Μέτρησης", 6, "", ""},
    {"CREDITCARD", "Τραπεζικές Κάρτες", 6, "", ""},
    {"ITEMPRICE,1", "Είδη/Τιμές Αποθήκης", 3, "", ""},
    {"ITEMPRICE,2", "Είδη/Τιμές Αποθήκης", 3, "", ""},
    {"ITEMSALE,0", "Κινήσεις ειδών (Εκκρεμή)", 6, "RECEIPT,0", ""},
    {"ITEMSALE,1", "Κινήσεις ειδών (Αγορές)", 6, "RECEIPT,1", ""},
    {"ITEMSALE,2", "Κινήσεις ειδών (Πωλήσεις)", 6, "RECEIPT,2", ""},
    {"ITEMSALE,9", "Κινήσεις ειδών (Εκκρεμή)", 6, "RECEIPT,9", ""},
    {"ITEMSALE,10", "Κινήσεις ειδών (Φ.Απογραφή)", 6, "RECEIPT,10", ""},
    {"PAYMENT,0", "Ταμειακές κινήσεις", 6, "RECEIPT,0", ""},
    {"PAYMENT,1", "Πληρωμές", 6, "RECEIPT,1", ""},
    {"PAYMENT,2", "Εισπράξεις", 6, "RECEIPT,2", ""},
    {"PAYMENT,3", "Πληρωμές", 6, "RECEIPT,3", ""},
    {"PAYMENT,4", "Εισπράξεις", 6, "RECEIPT,4", ""},
    {"PAYMENT,7", "Πληρωμές/Εξόδων", 6, "RECEIPT,7", ""},
    {"PAYMENT,8", "Εισπράξεις/Εσόδων", 6, "RECEIPT,8", ""},
    {"PAYMENT,9", "Εκκρεμή", 6, "RECEIPT,9", ""},
    {"CARD,1", "Κάρτες Μελών", 3, "", ""},
    {"CARD,2", "Κάρτες Μελών (Βάση)", 3, "", ""},
    {"CARDMODE", "Κάτηγορίες Καρτών", 3, "", ""},
    {"BRANCH", "Υποκαταστήματα", 2, "", ""},
    {"WHOUSE", "Αποθήκες", 6, "", ""},
    {"BONUS", "BONUS", 6, "", ""},
    {"GIFT", "GIFT", 6, "", ""},
    {"GIFTDETAIL", "GIFTDETAIL", 6, "", ""},
    {"GIFTGROUP", "GIFTGROUP", 6, "", ""},
    {"GIFTITEM", "GIFTITEM", 6, "", ""},
    {"PRESENT", "PRESENT", 6, "", ""},
    {"RECEIPTPRESENT", "RECEIPTPRESENT", 6, "", ""},
    {"DAILYZ", "Ημερήσια αναφορά", 6, "", ""},
    {"DAILYBARCODE", "Ημερήσια αναφορά Barcode", 6, "", ""},
    {"CARDTOTAL,1", "Απογραφή καρτών", 2, "", ""},
    {"CARDTOTAL,2", "Απογραφή καρτών", 2, "", ""},
    {"ITEMCOMPONENT", "Συνταγή", 6, "", ""},
    {"ORDERS", "Παραγγελίες", 2, "", ""},
    {"ORDERLINE", "Κινήσεις Παραγγελίες", 2, "", ""},
    {"PROSPECTUS", "Φυλλάδιο", 2, "", ""},
};

// Changes the declaration of one field for a variant; false leaves the field out.
using Adjust = std::function<bool(TFieldRec &)>;

// The captions are Greek, so the literals must be decoded as UTF-8; a Latin-1 conversion would
// garble them.
QString Utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives the key of a numbered variant: "RECEIPT" and 2 make "RECEIPT,2", with no space, as
// TableDecls spells it.
QString Variant(const char *table, int n)
{
    return Utf8(table) + QLatin1Char(',') + QString::number(n);
}

// Unpacks a finished record into AddField's argument list. Enabled is not passed on, so a caller
// that cares about it must test it first, as DeclareItems does.
void Declare(T_DataDef &def, const TFieldRec &field)
{
    def.AddField(field.TableKey, field.FieldName, field.Caption, field.FieldType, field.Size, field.Options,
        field.Flags, field.DefaultValue, field.RefTable, field.RefField);
}

// Declares a whole block under one key, in block order. The adjuster sees the record after it has
// been filled from the block, so what it sets wins over the block's values.
void Declare(T_DataDef &def, const QString &key, Fields fields, const QDate &buildDate, const Adjust &adjust = {})
{
    for (const FieldDecl &decl : fields) {
        TFieldRec field;
        field.TableKey = key;
        field.FieldName = Utf8(decl.Name);
        field.Caption = Utf8(decl.Caption);
        field.FieldType = decl.FieldType;
        field.Size = decl.Size;
        field.Options = decl.Options;
        field.Flags = decl.Flags;
        // With None, DefaultValue stays as a new TFieldRec has it. The text defaults in the field
        // blocks are generator calls such as GEN_ID(VAT_SEQ,1), passed on as plain text and not
        // evaluated here.
        switch (decl.Default.Kind) {
        case DefaultKind::None:
            break;
        case DefaultKind::Integer:
            field.DefaultValue = decl.Default.Number;
            break;
        case DefaultKind::Text:
            field.DefaultValue = Utf8(decl.Default.Text);
            break;
        case DefaultKind::BuildDate:
            field.DefaultValue = buildDate;
            break;
        }
        field.RefTable = Utf8(decl.RefTable);
        field.RefField = Utf8(decl.RefField);
        // Clearing this flag in an adjuster would not leave the field out; returning false does.
        field.Enabled = true;
        // An empty std::function throws when called, so its presence is tested first.
        if (!adjust || adjust(field))
            Declare(def, field);
    }
}

// The comparison is exact and minds case: "ACC_ID" does not match ACC2_ID.
bool Named(const TFieldRec &field, const char *name)
{
    return field.FieldName == QLatin1String(name);
}

// The rows of a declaration block with these names, in the order given.
std::vector<FieldDecl> Pick(Fields fields, std::initializer_list<const char *> names)
{
    // The outer loop runs over the names, so the result takes their order and not the block's.
    // IT_LOCAL, the first row of ItemFull(), ends up last in the reduced ITEM set. The rows are
    // copies held by the returned vector, and a view on them is valid only while that vector
    // lives.
    std::vector<FieldDecl> picked;
    for (const char *name : names) {
        for (const FieldDecl &field : fields) {
            if (qstrcmp(field.Name, name) == 0)
                picked.push_back(field);
        }
    }
    // A misspelt name finds no row and makes the counts differ. Where assertions are compiled out,
    // the field would just be missing from the dictionary.
    Q_ASSERT(picked.size() == names.size());
    return picked;
}

// The rows of a block from the one named first up to the one named last.
Fields Rows(Fields fields, const char *first, const char *last)
{
    // The block's size stands for "first name not found yet".
    size_t begin = fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (qstrcmp(fields[i].Name, first) == 0)
            begin = i;
        // The last name counts only once the first has been met; both may be the same row. In
        // ItemPriceFull(), IP_ID is row 0 and IP_LOCAL row 8, so the view starts at 0 and holds 8
        // - 0 + 1 = 9 rows.
        if (qstrcmp(fields[i].Name, last) == 0 && begin < fields.size())
            return fields.subspan(begin, i - begin + 1);
    }
    // Reached when a name is missing or the two stand in the wrong order. Without assertions the
    // result is an empty view, and the table gets none of these fields.
    Q_ASSERT(false);
    return {};
}

// The account a document variant's ACC_ID points to, with its caption.
struct AccountRef
{
    int Variant; // -1: the variant declares no ACC_ID
    const char *Caption;
};

// ACC_ID of document variant n: the account variant and the caption.
struct AccountRefDecl
{
    // The document's variant number, not the account's: {3, {1, ...}} makes variant 3 point to
    // ACCOUNT,1.
    int N;
    AccountRef Account;
};

// Several documents may share an account variant: 1, 3 and 9 use ACCOUNT,1. Variants 5 and 6 have
// no entry, so AccountOf reports no account for them.
constexpr AccountRefDecl ReceiptAccounts[] = {
    {0, {0, "Κωδ. Συναλ."}}, {1, {1, "Κωδ.Προμηθευτή"}}, {2, {2, "Κωδ.Πελάτη"}}, {3, {1, "Κωδ.Προμηθευτή"}},
    {4, {2, "Κωδ.Πελάτη"}}, {7, {3, "Κωδ.Εξόδου"}}, {8, {4, "Κωδ.Εσόδου"}}, {9, {1, "Κωδ.Προμηθευτή"}},
    {10, {5, "Φ. Απγραφή"}},
};

// Has an entry for each ITEMSALE variant that DeclareAll declares: 0, 1, 2, 9 and 10. A new
// variant without one would lose its ACC_ID.
constexpr AccountRefDecl ItemSaleAccounts[] = {
    {0, {0, "Κωδ. Συναλ."}}, {1, {1, "Κωδ.Προμηθευτή"}}, {2, {2, "Κωδ.Πελάτη"}}, {9, {1, "Κωδ.Προμηθευτή"}},
    {10, {5, "Φ.Απογραφή"}},
};

// Ends at 9 because no PAYMENT,10 is declared.
constexpr AccountRefDecl PaymentAccounts[] = {
    {0, {0, "Κωδ. Συναλ"}}, {1, {1, "Κωδ.Προμηθευτή"}}, {2, {2, "Κωδ.Πελάτη"}}, {3, {1, "Κωδ.Προμηθευτή"}},
    {4, {2, "Κωδ.Πελάτη"}}, {7, {3, "Κωδ.Λογ/σμού"}}, {8, {4, "Κωδ.Λογ/σμού"}}, {9, {1, "Κωδ.Προμηθευτή"}},
};

// Finds the entry by its N and not by position, since the variant numbers have gaps.
AccountRef AccountOf(std::span<const AccountRefDecl> accounts, int n)
{
    for (const AccountRefDecl &account : accounts) {
        if (account.N == n)
            return account.Account;
    }
    // The -1 makes PointAccount return false, which drops ACC_ID from that variant.
    return {-1, ""};
}

// Sets ACC_ID's referenced account variant and caption; false when the
// variant declares none.
bool PointAccount(TFieldRec &field, const AccountRef &account)
{
    // Tested before the key is built, as a negative number would give "ACCOUNT,-1".
    if (account.Variant < 0)
        return false;
    field.RefTable = Variant("ACCOUNT", account.Variant);
    field.Caption = Utf8(account.Caption);
    return true;
}

// A detail's RC_ID points to its master RECEIPT,n; its ACC_ID as the variant says.
Adjust DetailVariant(int n, const AccountRef &account)
{
    // The adjuster is called after this function has returned, so n and account are captured by
    // value. IS_POS and PT_POS pass through unchanged: they name the field RC_ID rather than a
    // table, and so need no variant number.
    return [n, account](TFieldRec &field) {
        if (Named(field, "RC_ID"))
            field.RefTable = Variant("RECEIPT", n);
        else if (Named(field, "ACC_ID"))
            return PointAccount(field, account);
        return true;
    };
}

// What one ACCOUNT variant changes in the shared Account() block.
struct AccountVariantDecl
{
    const char *Who; // caption of ACC_ID and ACC_TYPE
    // Replaces the flags of ACC_CODE; the block's own value is 49, which variants 3 to 5 change to
    // 17.
    quint16 CodeFlags;
    const char *CodeCaption;
    const char *NameCaption;
    bool Features; // AF1_ID .. AF8_ID declared
};

// Indexed directly by the variant number, so the order counts and the six rows must match the loop
// from 0 to 5 in DeclareAccounts. The last row has no features because there is no
// ACCOUNTFEATURE,5 to point to.
constexpr AccountVariantDecl AccountVariants[] = {
    {"Προμηθευτής", 49, "Κωδικός Προμηθευτή", "Επωνυμία Προμηθευτή", true},
    {"Προμηθευτής", 49, "Κωδικός Προμηθευτή", "Επωνυμία Προμηθευτή", true},
    {"Πελάτης", 49, "Κωδικός Πελάτη", "Επωνυμία Πελάτη", true},
    {"Λογαριασμός", 17, "Κωδικός Λογ/σμού", "Επωνυμία Λογ/σμού", true},
    {"Λογαριασμός", 17, "Κωδικός Λογ/σμού", "Επωνυμία Λογ/σμού", true},
    {"Λογαριασμός", 17, "Κωδικός Λογ/σμού", "Επωνυμία Λογ/σμού", false},
};

// Declares ACCOUNT,0 to ACCOUNT,5 from one block, replacing by field name what differs between
// them.
void DeclareAccounts(T_DataDef &def, const QDate &buildDate)
{
    for (int n = 0; n <= 5; ++n) {
        const AccountVariantDecl &variant = AccountVariants[n];
        // ACC_TYPE's default is the variant's account type, 1 for ACCOUNT,0.
        const int accountType = n == 0 ? 1 : n;
        // Capturing by reference is enough here, because Declare uses the adjuster only during
        // this call.
        Declare(def, Variant("ACCOUNT", n), Account(), buildDate, [&](TFieldRec &field) {
            if (Named(field, "ACC_ID")) {
                field.Caption = Utf8(variant.Who);
            } else if (Named(field, "ACC_CODE")) {
                field.Flags = variant.CodeFlags;
                field.Caption = Utf8(variant.CodeCaption);
            } else if (Named(field, "ACC_TYPE")) {
                field.Caption = Utf8(variant.Who);
                field.DefaultValue = accountType;
            } else if (Named(field, "ACC_NAME")) {
                field.Caption = Utf8(variant.NameCaption);
            } else if (field.FieldName.startsWith(QLatin1String("AF"))) {
                // The prefix picks out AF1_ID to AF8_ID; ACC_AFM starts with ACC and is not
                // caught.
                if (!variant.Features)
                    return false;
                // The feature table has the number of the account variant: AF3_ID of ACCOUNT,2
                // points to ACCOUNTFEATURE,2.
                field.RefTable = Variant("ACCOUNTFEATURE", n);
            }
            return true;
        });
    }
}

// Declares the fields of ITEMPRICE,1, ITEMPRICE,2 and ITEM in one of three ways: none at all, the
// full blocks, or the reduced sets followed by the chosen extra fields.
void DeclareItems(T_DataDef &def, const TItemFieldSelection &selection, const QDate &buildDate)
{
    // Tests whether there is a selection, not whether it has entries; an empty list goes on to the
    // full sets below.
    if (!selection)
        return;
    const QString itemPrice1 = QStringLiteral("ITEMPRICE,1");
    const QString itemPrice2 = QStringLiteral("ITEMPRICE,2");
    if (selection->isEmpty()) {
        // The two ranges meet, since ITT_ID directly follows IP_LOCAL. ITEMPRICE,1 thus gets 9 +
        // 16 = 25 rows, the whole block, while ITEMPRICE,2 gets just the first 9.
        Declare(def, itemPrice1, Rows(ItemPriceFull(), "IP_ID", "IP_LOCAL"), buildDate);
        Declare(def, itemPrice1, Rows(ItemPriceFull(), "ITT_ID", "ACC_PRICEID"), buildDate);
        Declare(def, itemPrice2, Rows(ItemPriceFull(), "IP_ID", "IP_LOCAL"), buildDate);
        Declare(def, QStringLiteral("ITEM"), ItemFull(), buildDate);
        return;
    }
    // The reduced sets: rows of the full ones, some in another order.
    const std::vector<FieldDecl> reducedPrices = Pick(ItemPriceFull(),
        {"IP_ID", "IP_DATEVALID1", "IT_ID", "IT_BARCODE", "DP_NO", "VAT_CODE", "IT_DESC", "IT_DESC2", "IP_LOCAL",
            "ACC_PRICEID", "IP_ACTIVE", "IP_UPDATETIME", "IP_UPDATETYPE"});
    // In the picked order IP_ID to IP_ACTIVE are 11 rows and the two update fields follow.
    // ITEMPRICE,1 gets all 13, ITEMPRICE,2 the first 11. These views point into reducedPrices,
    // which must outlive the calls.
    Declare(def, itemPrice1, Rows(reducedPrices, "IP_ID", "IP_ACTIVE"), buildDate);
    Declare(def, itemPrice1, Rows(reducedPrices, "IP_UPDATETIME", "IP_UPDATETYPE"), buildDate);
    Declare(def, itemPrice2, Rows(reducedPrices, "IP_ID", "IP_ACTIVE"), buildDate);
    Declare(def, QStringLiteral("ITEM"),
        Pick(ItemFull(), {"IT_ID", "IT_CODE", "IT_DESC", "IT_DESC2", "VAT_ID", "DP_NO", "IT_LOCAL"}), buildDate);
    // The entries are complete records with their own TableKey, so they go to AddField as they
    // stand, in list order.
    for (const TFieldRec &field : *selection) {
        if (field.Enabled)
            Declare(def, field);
    }
}

// The branch serial as it goes into the CARDTOTAL filters: a whole number, or
// NULL for anything else, so that the text never changes what the filter does.
QString SerialInFilter(const QString &branchSN)
{
    // Blank text, letters and numbers beyond 64 bits fail the conversion: " 12 " gives 12, "12a"
    // gives NULL. A comparison with NULL is not true in SQL, neither with = nor with <>, so both
    // CARDTOTAL filters then select no rows.
    bool ok = false;
    const QString serial = branchSN.trimmed();
    serial.toLongLong(&ok);
    // Returns the trimmed text rather than the converted number, so "007" keeps its zeros.
    return ok ? serial : QStringLiteral("NULL");
}

// Tables are registered before any field, because a field whose key names no table is dropped. The
// field calls keep an order of their own: ORDERS stands near the end of TableDecls but is declared
// first here.
void DeclareAll(T_DataDef &def, const TDParams &params, const TItemFieldSelection &itemFieldSelection,
    const QDate &buildDate)
{
    // With serial 12, CARDTOTAL,1 selects CD_POS=12 and CARDTOTAL,2 selects the rows whose CD_POS
    // is neither 12 nor 1009999999, so no row falls under both.
    const QString serial = SerialInFilter(params.BranchSN);
    const QString ownCards = QStringLiteral("CARDTOTAL.CD_POS=") + serial;
    const QString otherCards =
        QStringLiteral(" CARDTOTAL.CD_POS<>") + serial + QStringLiteral(" AND CARDTOTAL.CD_POS<>1009999999 ");

    for (const TableDecl &table : TableDecls) {
        QString filter = Utf8(table.Filter);
        if (qstrcmp(table.Key, "CARDTOTAL,1") == 0)
            filter = ownCards;
        else if (qstrcmp(table.Key, "CARDTOTAL,2") == 0)
            filter = otherCards;
        def.AddTable(Utf8(table.Key), Utf8(table.Caption), table.Kind, Utf8(table.MasterKey), filter);
    }

    Declare(def, QStringLiteral("ORDERS"), Orders(), buildDate);
    Declare(def, QStringLiteral("ORDERLINE"), OrderLine(), buildDate);
    // Variant 2 comes before 1; the sequence is part of the dictionary's order, so it must not be
    // sorted.
    for (int n : {2, 1}) {
        Declare(def, Variant("ACCOUNTTOTAL", n), AccountTotal(), buildDate, [n](TFieldRec &field) {
            if (Named(field, "ACC_ID")) {
                field.RefTable = Variant("ACCOUNT", n);
                field.Caption = Utf8(n == 1 ? "Απογραφή Προμηθευτή" : "Απογραφή Πελάτη");
            }
            return true;
        });
    }
    Declare(def, QStringLiteral("CARDTOTAL,1"), CardTotal(), buildDate);
    Declare(def, QStringLiteral("CARDTOTAL,2"), CardTotal(), buildDate);
    DeclareAccounts(def, buildDate);
    // Stops at 4, the last ACCOUNTFEATURE variant in TableDecls.
    for (int n = 0; n <= 4; ++n)
        Declare(def, Variant("ACCOUNTFEATURE", n), AccountFeature(), buildDate);
    Declare(def, QStringLiteral("ACCOUNTJOB"), AccountJob(), buildDate);
    Declare(def, QStringLiteral("DEPARTMENT"), Department(), buildDate);
    DeclareItems(def, itemFieldSelection, buildDate);
    Declare(def, QStringLiteral("ITEMCOMPONENT"), ItemComponent(), buildDate);
    Declare(def, QStringLiteral("ITEMVOLUMERATIO"), ItemVolumeRatio(), buildDate);
    Declare(def, QStringLiteral("ITEMFEATURE"), ItemFeature(), buildDate);
    Declare(def, QStringLiteral("VAT"), Vat(), buildDate);
    Declare(def, QStringLiteral("SELLER"), Seller(), buildDate);
    // Variants 5 and 6 name no table: their declarations are dropped.
    for (int n = 0; n <= 10; ++n) {
        // Leaves out what a variant does not use: SD_ID stays for the sales, purchase and pending
        // documents 0 to 2, ACC2_ID for variant 2 alone. RECEIPT,10 therefore has neither, but its
        // ACC_ID points to ACCOUNT,5.
        Declare(def, Variant("RECEIPT", n), Receipt(), buildDate, [n](TFieldRec &field) {
            if (Named(field, "SD_ID"))
                return n <= 2 || n == 5 || n == 6;
            if (Named(field, "ACC_ID"))
                return PointAccount(field, AccountOf(ReceiptAccounts, n));
            if (Named(field, "ACC2_ID"))
                return n == 2;
            return true;
        });
    }
    Declare(def, QStringLiteral("DAILYZ"), DailyZ(), buildDate);
    Declare(def, QStringLiteral("DAILYBARCODE"), DailyBarcode(), buildDate);
    // Has a block of its own and stands outside the loop, as its suffix is a letter and Variant
    // makes numbered keys.
    Declare(def, QStringLiteral("RECEIPT,L"), ReceiptLoyalty(), buildDate);
    Declare(def, QStringLiteral("DOCSERIES"), DocSeries(), buildDate);
    Declare(def, QStringLiteral("DOCKIND"), DocKind(), buildDate);
    // The variants with an ITEMSALE table in TableDecls; payments, collections, expenses and
    // income have no item lines.
    for (int n : {0, 1, 2, 9, 10})
        Declare(def, Variant("ITEMSALE", n), ItemSale(), buildDate, DetailVariant(n, AccountOf(ItemSaleAccounts, n)));
    // The loop also passes 5 and 6, which have no PAYMENT table, so nothing of them reaches the
    // dictionary.
    for (int n = 0; n <= 9; ++n)
        Declare(def, Variant("PAYMENT", n), Payment(), buildDate, DetailVariant(n, AccountOf(PaymentAccounts, n)));
    Declare(def, QStringLiteral("PAYKIND"), PayKind(), buildDate);
    Declare(def, QStringLiteral("PAYMODE"), PayMode(), buildDate);
    Declare(def, QStringLiteral("SENDTYPE"), SendType(), buildDate);
    Declare(def, QStringLiteral("CREDITCARD"), CreditCard(), buildDate);
    Declare(def, QStringLiteral("SIZES"), Sizes(), buildDate);
    Declare(def, QStringLiteral("STOCKUNIT"), StockUnit(), buildDate);
    Declare(def, QStringLiteral("CARD,1"), Card(), buildDate);
    Declare(def, QStringLiteral("CARD,2"), Card(), buildDate);
    Declare(def, QStringLiteral("CARDMODE"), CardMode(), buildDate);
    Declare(def, QStringLiteral("BRANCH"), Branch(), buildDate);
    Declare(def, QStringLiteral("WHOUSE"), WHouse(), buildDate);
    Declare(def, QStringLiteral("BONUS"), Bonus(), buildDate);
    Declare(def, QStringLiteral("GIFT"), Gift(), buildDate);
    Declare(def, QStringLiteral("GIFTDETAIL"), GiftDetail(), buildDate);
    Declare(def, QStringLiteral("GIFTGROUP"), GiftGroup(), buildDate);
    Declare(def, QStringLiteral("GIFTITEM"), GiftItem(), buildDate);
    Declare(def, QStringLiteral("PRESENT"), Present(), buildDate);
    Declare(def, QStringLiteral("RECEIPTPRESENT"), ReceiptPresent(), buildDate);
    Declare(def, QStringLiteral("PROSPECTUS"), Prospectus(), buildDate);
}

} // namespace

} // namespace ReplicationFields

// A default QDate() is invalid, so leaving out the argument falls back to the working date. The
// date is read once and given to both CARD variants, which so share the same CD_DATE default.
TDataDef::TDataDef(const TDParams &params, const TItemFieldSelection &itemFieldSelection, const QDate &buildDay)
{
    ReplicationFields::DeclareAll(
        *this, params, itemFieldSelection, buildDay.isValid() ? buildDay : GetWorkingDate().date());
}
