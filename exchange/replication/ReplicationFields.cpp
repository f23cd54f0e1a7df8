/*
 * Holds the field lists of the replicated tables as compile-time arrays and hands each out as a
 * read-only view. A block describes a table once, even where several variants of it exist; values
 * that depend on the variant are left empty here and set by the adjusters in
 * ReplicationDataDef.cpp. Those adjusters, and the functions that cut blocks into parts, find rows
 * by their name, so a renamed row must be renamed there as well. The rows are declared in the
 * order they have here, which makes that order part of the dictionary.
 */
#include "ReplicationFields.h"

namespace ReplicationFields {

namespace {

// For rows that declare no default, which differs from Int(0): ATL_TYPE is given the value 0,
// ATL_V1 is given nothing.
constexpr DefaultDecl None{};

// These helpers are constexpr so that the field arrays can be built at compile time. The unused
// text is set to an empty string rather than left as a null pointer.
constexpr DefaultDecl Int(int number)
{
    return {DefaultKind::Integer, number, ""};
}

// Keeps the pointer, not a copy of the characters, so the argument must live as long as the arrays
// do. The rows below pass string literals, which do.
constexpr DefaultDecl Text(const char *text)
{
    return {DefaultKind::Text, 0, text};
}

// A marker without a date in it. The date is not known at compile time, so Declare puts in the
// build date when it meets this kind; CD_DATE of the cards is the one field that uses it.
constexpr DefaultDecl BuildDate{DefaultKind::BuildDate, 0, ""};

// ORD_ID names its generator in the referenced-table argument, where it only
// leaves RefTable at -1: a new order keeps the source's ORD_ID.
constexpr FieldDecl OrdersFields[] = {
    {"ORD_ID", 3, 0, 19, 0, None, "GEN_ID(ORDERS_SEQ,1)", "", ""},
    {"ORD_SERIAL", 3, 0, 19, 0, None, "", "", ""},
    {"ORD_NO", 1, 15, 17, 0, None, "", "", ""},
    {"ORD_DATE", 9, 0, 0, 0, None, "", "", ""},
    {"ORD_TIME", 10, 0, 0, 0, None, "", "", ""},
    {"ORD_STATUS", 3, 0, 0, 0, Int(2), "", "", ""},
    {"ORD_VALUE", 6, 0, 0, 0, None, "", "", ""},
    {"ORD_COMMENT", 1, 150, 0, 0, None, "", "", ""},
};

// ORL_SERIAL names ORD_SERIAL and "ORD_ID" but, without the reference flag,
// joins no constraint.
constexpr FieldDecl OrderLineFields[] = {
    {"ORL_ID", 3, 0, 3, 0, None, "GEN_ID(ORDERLINE_SEQ,1)", "", ""},
    {"ORD_ID", 3, 0, 21, 0, None, "ORDERS", "ORD_ID", ""},
    {"ORL_SERIAL", 3, 0, 17, 0, None, "ORD_ID", "ORD_SERIAL", ""},
    {"IT_BARCODE", 1, 15, 0, 0, None, "", "", ""},
    {"IT_DESC", 1, 39, 0, 0, None, "", "", ""},
    {"IP_PRICE", 6, 0, 0, 0, None, "", "", ""},
    {"ORL_QUANT", 6, 0, 0, 0, None, "", "", ""},
};

// ACC_ID's referenced table and caption depend on the variant.
constexpr FieldDecl AccountTotalFields[] = {
    {"ACC_ID", 3, 0, 7, 0, None, "", "ACC_ID", ""},
    {"ATL_TYPE", 3, 0, 3, 0, Int(0), "", "", "Τύπος"},
    {"FP_ID", 3, 0, 3, 0, Int(0), "", "", "Περίοδος"},
    {"ATL_V1", 6, 0, 0, 3, None, "", "", "Χρεώση Απογραφής"},
    {"ATL_V2", 6, 0, 0, 3, None, "", "", "Πίστωση Απογραφής"},
};

// Serves both CARDTOTAL,1 and CARDTOTAL,2, whose fields are the same; the two differ by their
// filters on CD_POS. No generator is named, and the rows carry the card's code and CD_POS instead
// of an id of their own.
constexpr FieldDecl CardTotalFields[] = {
    {"CD_CODE", 1, 15, 19, 3, None, "", "", ""},
    {"CD_POS", 3, 0, 19, 3, None, "", "", ""},
    {"CTL_DEBIT1", 6, 0, 0, 3, None, "", "", ""},
    {"CTL_DEBIT2", 6, 0, 0, 3, None, "", "", ""},
    {"CTL_CREDIT1", 6, 0, 0, 3, None, "", "", ""},
    {"CTL_CREDIT2", 6, 0, 0, 3, None, "", "", ""},
    {"CTL_PRESENTS", 6, 0, 0, 3, None, "", "", ""},
    {"CTL_COUNTER", 3, 0, 0, 3, None, "", "", ""},
};

// The captions of ACC_ID, ACC_CODE, ACC_TYPE and ACC_NAME, the flags of
// ACC_CODE, the default of ACC_TYPE and the table of AF1_ID .. AF8_ID depend on
// the variant. ACC_TYPE is a text of 15 with an integer default, as declared.
constexpr FieldDecl AccountFields[] = {
    {"ACC_ID", 3, 0, 3, 0, Text("GEN_ID(ACCOUNT_SEQ,1)"), "", "", ""},
    {"ACC_CODE", 1, 15, 49, 3, None, "", "", ""},
    {"ACC_TYPE", 1, 15, 1, 0, None, "", "", ""},
    {"ACC_NAME", 1, 39, 0, 3, None, "", "", ""},
    {"ACC_ADDR1", 1, 23, 0, 3, None, "", "", "Διεύθυνση-1"},
    {"ACC_ADDR2", 1, 23, 0, 3, None, "", "", "Διεύθυνση-2"},
    {"ACC_ZIP", 1, 7, 0, 3, None, "", "", "Ταχ.Κωδικός"},
    {"ACC_AREA", 1, 19, 0, 3, None, "", "", "Περιοχή"},
    {"ACC_AFM", 1, 15, 0, 3, None, "", "", "Α.Φ.Μ."},
    {"ACC_PHONE1", 1, 15, 0, 3, None, "", "", "Τηλέφωνο-1"},
    {"ACC_PHONE2", 1, 15, 0, 3, None, "", "", "Τηλέφωνο-2"},
    {"ACC_JOB", 1, 29, 0, 3, None, "", "", "Επάγγελμα"},
    {"ACC_DOY", 1, 19, 0, 3, None, "", "", "Δ.Ο.Υ."},
    {"ACC_MOBILE", 1, 15, 0, 3, None, "", "", "Κινητό"},
    {"ACC_FAX", 1, 15, 0, 3, None, "", "", "Fax"},
    {"ACC_DNAME", 1, 39, 0, 3, None, "", "", "Διακριτική Επ."},
    {"AF1_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 1"},
    {"AF2_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 2"},
    {"AF3_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 3"},
    {"AF4_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 4"},
    {"AF5_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 5"},
    {"AF6_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 6"},
    {"AF7_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 7"},
    {"AF8_ID", 3, 0, 4, 3, None, "", "AF_ID", "Κατηγορία 8"},
};

// Shared by ACCOUNTFEATURE,0 to ACCOUNTFEATURE,4, which the table filters tell apart by ACC_TYPE.
// AF_ID is the field that AF1_ID to AF8_ID of ACCOUNT point to by name, so renaming it here means
// changing those eight rows too.
constexpr FieldDecl AccountFeatureFields[] = {
    {"AF_ID", 3, 0, 3, 0, Text("GEN_ID(ACCOUNTFEATURE_SEQ,1)"), "", "", "Χαρακτ. Συμ/νου"},
    {"AF_TBNO", 3, 0, 17, 0, None, "", "", "Πίνακας"},
    {"ACC_TYPE", 3, 0, 17, 0, None, "", "", "Τύπος"},
    {"AF_CODE", 1, 49, 49, 0, None, "", "", "Κωδικός"},
    {"AF_DESC", 1, 49, 0, 0, None, "", "", "Περιγραφή"},
};

// No field refers to this table: ACC_JOB in ACCOUNT holds the job as text, with the same width of
// 29 as AJ_DESC. A change of that width concerns both rows.
constexpr FieldDecl AccountJobFields[] = {
    {"AJ_ID", 3, 0, 3, 0, Text("GEN_ID(ACCOUNTJOB_SEQ,1)"), "", "", "Επάγγελμα"},
    {"AJ_DESC", 1, 29, 33, 3, None, "", "", "Επάγγελμα"},
};

// VAT_ID names its referenced table and leaves the referenced field empty; the column has the same
// name in VAT. Where the names differ, as in ITEM's SU2_ID, the row gives the field as well. ITEM
// names this table from its DP_NO field, not from a DP_ID.
constexpr FieldDecl DepartmentFields[] = {
    {"DP_ID", 3, 0, 3, 0, Text("GEN_ID(DEPARTMENT_SEQ,1)"), "", "", "Φορολογικό Τμήμα"},
    {"DP_DESC", 1, 19, 1, 0, None, "", "", "Περιγραφή"},
    {"DP_CODE", 1, 25, 0, 0, None, "", "", "Βοηθ.Είδος (BarCode)"},
    {"DP_NO", 3, 0, 49, 0, None, "", "", "Κωδικός"},
    {"VAT_ID", 3, 0, 4, 0, None, "VAT", "", "ΦΠΑ"},
    {"DEP_DEFVAT", 1, 1, 0, 0, None, "", "", "Προτεινόμενο"},
};

// DEPARTMENT and ITEM refer to this table through VAT_ID. ITEMPRICE and ITEMSALE instead carry
// VAT_CODE as a plain value with no declared reference, and ITEMSALE adds VAT_DATA, so a sale line
// holds its own rate.
constexpr FieldDecl VatFields[] = {
    {"VAT_ID", 3, 0, 3, 0, Text("GEN_ID(VAT_SEQ,1)"), "", "", "ΦΠΑ"},
    {"VAT_CODE", 1, 1, 49, 3, None, "", "", "Κωδικός ΦΠΑ"},
    {"VAT_DATA", 6, 0, 1, 3, None, "", "", "ΦΠΑ%"},
};

// The full set of the item prices; the reduced sets are picked from it and
// from ITEM's (ReplicationDataDef.cpp).
constexpr FieldDecl ItemPriceFullFields[] = {
    {"IP_ID", 3, 0, 3, 0, Text("GEN_ID(ITEMPRICE_SEQ,1)"), "", "", "Είδος/Τιμή αποθήκης"},
    {"IP_DATEVALID1", 9, 0, 3, 3, None, "", "", "Ημ/νία έναρξης τιμής"},
    {"IT_ID", 3, 0, 5, 0, None, "ITEM", "", "Είδος αποθήκης"},
    {"IT_BARCODE", 1, 25, 49, 3, None, "", "", "BarCode"},
    {"DP_NO", 3, 0, 0, 2, None, "", "", "Φορολογικό Τμήμα"},
    {"VAT_CODE", 1, 1, 1, 2, None, "", "", "Κωδ. ΦΠΑ"},
    {"IT_DESC", 1, 39, 1, 3, None, "", "", "Περιγραφή BarCode"},
    {"IT_DESC2", 1, 39, 1, 3, None, "", "", "Σ.Περιγραφή BarCode"},
    {"IP_LOCAL", 1, 0, 0, 0, None, "", "", "-"},
    {"ITT_ID", 3, 0, 0, 0, None, "", "", "-"},
    {"IP_PRICE", 6, 0, 0, 3, None, "", "", "Λιανική Τιμή"},
    {"IP_WHPRICE", 6, 0, 0, 3, None, "", "", "Χονδρική Τιμή"},
    {"IT_STICKERPRICE", 6, 0, 0, 2, None, "", "", "Αυτ. Έκπτωση (STICKER)"},
    {"IP_DATEVALID2", 9, 0, 0, 3, None, "", "", "Ημ/νία λήξης  τιμής"},
    {"IP_PRICEDATE", 9, 0, 0, 3, None, "", "", "Ημ/νία αλλαγής τιμής"},
    {"IP_UPDATETIME", 9, 0, 0, 0, None, "", "", "-"},
    {"IP_UPDATETYPE", 3, 0, 0, 0, Int(4), "", "", "-"},
    {"IP_ACTIVE", 1, 1, 0, 0, None, "", "", "-"},
    {"IP_POINT", 3, 0, 0, 3, None, "", "", "Πόντοι"},
    {"IT_LINKCODE", 1, 25, 0, 3, None, "", "", "BarCode Φιάλης"},
    {"IT_LINKCODEQUANT", 6, 0, 0, 3, None, "", "", "Ποσότητα Φιάλης"},
    {"IT_FIXQUANT", 6, 0, 0, 2, None, "", "", "Δοτή Ποσότητα"},
    {"IP_COLOR", 1, 7, 0, 3, None, "", "", "Χρώμα"},
    {"IP_SIZE", 1, 5, 0, 3, None, "", "", "Μέγεθος"},
    {"ACC_PRICEID", 3, 0, 0, 3, None, "", "", "Τιμοκατάλογος"},
};

// The full ITEM set; the reduced set takes seven of these rows by name. The nine IFn_ID fields all
// point to ITEMFEATURE and must spell out IF_ID, as their own names differ from it. The same holds
// for SU2_ID, SU3_ID and SU4_ID, which point to SU_ID of STOCKUNIT. ACC_ID points to the supplier
// variant ACCOUNT,1, and IT_BARCODE is absent because barcodes belong to ITEMPRICE.
constexpr FieldDecl ItemFullFields[] = {
    {"IT_LOCAL", 1, 0, 0, 0, None, "", "", "-"},
    {"IT_ID", 3, 0, 3, 0, Text("GEN_ID(ITEM_SEQ,1)"), "", "", "Είδος αποθήκης"},
    {"IT_CODE", 1, 25, 49, 3, None, "", "", "Κωδικός είδους"},
    {"IT_DESC", 1, 39, 1, 3, None, "", "", "Περιγραφή είδους"},
    {"IT_DESC2", 1, 39, 1, 3, None, "", "", "Συν.Περιγραφή είδους"},
    {"VAT_ID", 3, 0, 5, 0, None, "VAT", "", "ΦΠΑ"},
    {"ITT_ID", 3, 0, 0, 0, None, "", "", "Ειδικά Χαρακτηριστικά"},
    {"DP_NO", 3, 0, 4, 3, None, "DEPARTMENT", "", "Φορολογικό Τμήμα"},
    {"BT_ID", 3, 0, 0, 0, None, "", "", "Tύπος Ζυγ.BarCode"},
    {"IT_WGTM", 3, 0, 0, 0, None, "", "", "Μνήμη Ζυγιστικής"},
    {"IT_SUPCODE", 1, 25, 0, 3, None, "", "", "Κωδικοποίηση Προμηθευτή"},
    {"IF1_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-1"},
    {"IF2_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-2"},
    {"IF3_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-3"},
    {"IF4_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-4"},
    {"IF9_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-9"},
    {"IF21_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-21"},
    {"IF22_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-22"},
    {"IF23_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-23"},
    {"IF24_ID", 3, 0, 4, 0, None, "ITEMFEATURE", "IF_ID", "Χαρακτηριστικό-24"},
    {"IT_ORDERLIMIT", 6, 0, 0, 3, None, "", "", "Όριο αναπαραγγελίας"},
    {"IT_STOCKVALUE2", 6, 0, 0, 3, None, "", "", "Τιμή Μονάδας 2"},
    {"IT_STOCKVALUE3", 6, 0, 0, 3, None, "", "", "Τιμή Μονάδας 3"},
    {"IT_STOCKVALUE4", 6, 0, 0, 3, None, "", "", "Τιμή Μονάδας 4"},
    {"IT_MARKUP", 6, 0, 0, 3, None, "", "", "Markup είδους"},
    {"IT_STOCKPOS", 1, 9, 0, 3, None, "", "", "Θέση / Ράφι"},
    {"ACC_ID", 3, 0, 516, 0, None, "ACCOUNT,1", "", "Προμηθευτής"},
    {"SU_ID", 3, 0, 4, 0, None, "STOCKUNIT", "", "Μονάδα Μέτρησης 1"},
    {"SU2_ID", 3, 0, 4, 0, None, "STOCKUNIT", "SU_ID", "Μονάδα Μέτρησης 2"},
    {"SU3_ID", 3, 0, 4, 0, None, "STOCKUNIT", "SU_ID", "Μονάδα Μέτρησης 3"},
    {"SU4_ID", 3, 0, 4, 0, None, "STOCKUNIT", "SU_ID", "Μονάδα Μέτρησης 4"},
    {"IT_COMMENTS", 15, 0, 0, 3, None, "", "", "Σχόλια"},
    {"SZ_ID", 3, 0, 4, 0, None, "SIZES", "", "Μεγεθολόγιο"},
    {"IT_COMMONPRICE", 1, 1, 0, 3, None, "", "", "Ενιαία τιμή"},
    {"IT_ACTIVE", 1, 1, 0, 3, None, "", "", "Κατάσταση "},
    {"IT_MARKETING", 1, 25, 0, 3, None, "", "", "Marketing "},
    {"IT_PARENT", 1, 25, 0, 3, None, "", "", "Parent "},
    {"IT_LOTSIZE", 3, 0, 1, 3, None, "", "", "Σχέση μονάδων"},
    {"IT_SUPPRICE", 6, 0, 1, 3, None, "", "", "Συμφωνία Τιμής προμηθευτή"},
    {"IT_SUPLDATE", 9, 0, 0, 3, None, "", "", "Ημ/νία συμφ.τιμής προμηθευτή"},
    {"IT_LINKCODE", 1, 25, 0, 3, None, "", "", "BarCode Φιάλης"},
    {"IT_LINKCODEQUANT", 6, 0, 0, 3, None, "", "", "Ποσότητα Φιάλης"},
    {"IT_STICKERPRICE", 6, 0, 0, 3, None, "", "", "Αυτ. Έκπτωση (STICKER)"},
    {"IT_FIXQUANT", 6, 0, 0, 3, None, "", "", "Δοτή Ποσότητα"},
    {"IT_SUGGCOST", 6, 0, 0, 3, None, "", "", "Πρότυπη τιμή κόστους"},
    {"IVR_ID", 3, 0, 4, 3, None, "ITEMVOLUMERATIO", "IVR_ID", ""},
    {"IT_IVRATIO", 6, 0, 0, 3, None, "", "", ""},
};

// IT_ID2 names the table ITEM and so opens a reference of its own.
constexpr FieldDecl ItemComponentFields[] = {
    {"IC_ID", 3, 0, 19, 0, Text("GEN_ID(ITEMCOMPO_SEQ,1)"), "", "", ""},
    {"IT_ID", 3, 0, 4, 0, None, "ITEM", "IT_ID", ""},
    {"IT_ID2", 3, 0, 4, 0, None, "ITEM", "IT_ID", ""},
    {"IC_QUANT", 6, 0, 0, 0, None, "", "", ""},
};

// ITEM points here through its own IVR_ID. The key comes from a generator, while IVR_CODE carries
// the code as text of up to 15.
constexpr FieldDecl ItemVolumeRatioFields[] = {
    {"IVR_ID", 3, 0, 3, 0, Text("GEN_ID(ITEMVOLUMERATIO_SEQ,1)"), "", "", ""},
    {"IVR_CODE", 1, 15, 17, 0, None, "", "", ""},
    {"IVR_DESC", 1, 63, 0, 0, None, "", "", ""},
    {"IVR_VOL", 3, 0, 0, 0, None, "", "", ""},
    {"IVR_RATIO", 6, 0, 0, 0, None, "", "", ""},
};

// One table serves all the feature fields of ITEM, from IF1_ID to IF24_ID, unlike the account
// features, which are split into variants. IF_TBNO is therefore part of each row and no filter in
// TableDecls separates the rows.
constexpr FieldDecl ItemFeatureFields[] = {
    {"IF_ID", 3, 0, 3, 0, Text("GEN_ID(ITEMFEATURE_SEQ,1)"), "", "", "Χαρακτ. Ειδών"},
    {"IF_TBNO", 3, 0, 17, 0, None, "", "", "Πίνακας"},
    {"IF_CODE", 1, 0, 49, 0, None, "", "", "Κωδικός"},
    {"IF_DESC", 1, 49, 0, 0, None, "", "", "Περιγραφή"},
    {"IF_ICON", 15, 0, 0, 0, None, "", "", "Εικονίδιο"},
    {"IF_DATA", 15, 0, 0, 0, None, "", "", "Data"},
};

// RECEIPT and ITEMSALE both point here through SL_ID, so a document and each of its lines name
// their seller separately. The loyalty documents of RECEIPT,L have no such field.
constexpr FieldDecl SellerFields[] = {
    {"SL_ID", 3, 0, 3, 0, Text("GEN_ID(SELLER_SEQ,1)"), "", "", "Πωλητής"},
    {"SL_CODE", 1, 5, 49, 0, None, "", "", "Κωδικός"},
    {"SL_DESC", 1, 23, 1, 0, None, "", "", "Όνομα"},
};

// SD_ID only for variants 0, 1 and 2; ACC_ID's referenced table and caption
// by variant; ACC2_ID only for variant 2.
constexpr FieldDecl ReceiptFields[] = {
    {"RC_ID", 3, 0, 19, 0, Text("GEN_ID(RECEIPT_SEQ,1)"), "", "", "Παραστατικό"},
    {"RC_POS", 3, 0, 51, 0, None, "", "", "Κατάστημα/Ταμείο"},
    {"RC_NO", 1, 9, 33, 0, None, "", "", "Νούμερο παρ/κού"},
    {"RC_DATE", 9, 0, 33, 0, None, "", "", "Ημερομηνία"},
    {"RC_TIME", 10, 0, 33, 0, None, "", "", "Ώρα"},
    {"RC_KIND", 3, 0, 1, 0, None, "", "", "Κωδ.Κίνησης"},
    {"PA_ID", 3, 0, 0, 0, None, "", "", "Τρόπος πληρωμής"},
    {"DS_ID", 3, 0, 5, 0, None, "DOCSERIES", "", "Σειρά"},
    {"SL_ID", 3, 0, 5, 0, None, "SELLER", "", "Πωλητής"},
    {"RC_PRINTED", 1, 1, 1, 0, None, "", "", "Εκτυπωμένο"},
    {"RC_STATE", 3, 0, 1, 0, None, "", "", "Κατάσταση"},
    {"RC_VATFLAG", 3, 0, 1, 0, None, "", "", "Καθεστώς ΦΠΑ"},
    {"CA_POS", 3, 0, 1, 0, None, "", "", "Ταμείο"},
    {"SD_ID", 3, 0, 5, 0, None, "SENDTYPE", "", "Τρόπος αποστολής"},
    {"WH_ID", 3, 0, 5, 0, None, "WHOUSE", "WH_ID", "Αποθηκευτικός χώρος"},
    {"WH_ID2", 3, 0, 4, 0, None, "WHOUSE", "WH_ID", "Αποθηκευτικός χώρος 2"},
    {"RC_OPERATOR", 3, 0, 1, 0, None, "", "", "-"},
    {"RC_CURRENCY", 3, 0, 1, 0, None, "", "", "-"},
    {"RC_COMMENT", 1, 39, 1, 0, None, "", "", "-"},
    {"RC_CDATA", 1, 15, 1, 0, None, "", "", "-"},
    {"RC_VALUE", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_DISC", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV1", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV2", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV3", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV4", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV5", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV6", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV7", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTNV8", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV1", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV2", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV3", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV4", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV5", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV6", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV7", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_TOTFV8", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTDEB", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTDEB2", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTCRED", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTCRED2", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_CARDNO", 1, 29, 0, 0, None, "", "", "Κωδικός Loyalty"},
    {"RC_REFDOC", 1, 15, 0, 0, None, "", "", "Σχετικό παρ/κό"},
    {"RC_DATE2", 9, 0, 0, 0, None, "", "", "Ημερομηνία Παράδοσης"},
    {"RC_VEHICLE", 1, 15, 0, 0, None, "", "", "Μεταφορικό μέσο"},
    {"RC_CARDNUM", 3, 0, 0, 0, Int(2), "", "", ""},
    {"TR_ID", 3, 0, 0, 0, None, "", "", "Σκοπός διακίνησης"},
    {"RC2_ID", 3, 0, 0, 0, None, "", "", "Παραστατικό"},
    {"RC2_POS", 3, 0, 0, 0, None, "", "", "Κατάστημα/Ταμείο"},
    {"ACC_ID", 3, 0, 5, 0, None, "", "ACC_ID", ""},
    {"ACC2_ID", 3, 0, 4, 0, None, "ACCOUNT,2", "ACC_ID", "Κωδ.Παραλήπτη"},
};

// A fixed set for RECEIPT,L, declared without an adjuster, so ACC_ID names ACCOUNT,2 and its
// caption directly. Against ReceiptFields it lacks the seller, the second warehouse and the totals
// by VAT class, and it gives PA_ID, SD_ID and RC_VALUE a default of 0. SD_ID is a plain number
// here, with no reference to SENDTYPE. A field added to ReceiptFields does not appear here by
// itself.
constexpr FieldDecl ReceiptLoyaltyFields[] = {
    {"RC_ID", 3, 0, 19, 0, Text("GEN_ID(RECEIPT_SEQ,1)"), "", "", "Παραστατικό"},
    {"RC_POS", 3, 0, 51, 0, None, "", "", "Κατάστημα/Ταμείο"},
    {"RC_NO", 1, 9, 33, 0, None, "", "", "Νούμερο παρ/κού"},
    {"RC_DATE", 9, 0, 33, 0, None, "", "", "Ημερομηνία"},
    {"RC_TIME", 10, 0, 33, 0, None, "", "", "Ώρα"},
    {"DS_ID", 3, 0, 5, 0, None, "DOCSERIES", "", "Σειρά"},
    {"WH_ID", 3, 0, 5, 0, None, "WHOUSE", "WH_ID", "Αποθηκευτικός χώρος"},
    {"ACC_ID", 3, 0, 5, 0, None, "ACCOUNT,2", "ACC_ID", "Κωδ.Πελάτη"},
    {"RC_KIND", 3, 0, 1, 0, None, "", "", "Κωδ.Κίνησης"},
    {"PA_ID", 3, 0, 1, 0, Int(0), "", "", "Τρόπος πληρωμής"},
    {"RC_STATE", 3, 0, 1, 0, None, "", "", "Κατάσταση"},
    {"RC_VATFLAG", 3, 0, 1, 0, None, "", "", "Καθεστώς ΦΠΑ"},
    {"CA_POS", 3, 0, 1, 0, None, "", "", "Ταμείο"},
    {"SD_ID", 3, 0, 1, 0, Int(0), "", "", "Τρόπος αποστολής"},
    {"RC_COMMENT", 1, 39, 1, 0, None, "", "", "Σχόλιο"},
    {"RC_REFDOC", 1, 15, 0, 0, None, "", "", "Σχετικό παρ/κό"},
    {"TR_ID", 3, 0, 0, 0, None, "", "", "Σκοπός διακίνησης"},
    {"RC_OPERATOR", 3, 0, 0, 0, None, "", "", "-"},
    {"RC_CDATA", 1, 15, 0, 0, None, "", "", "-"},
    {"RC_CARDNO", 1, 29, 0, 0, None, "", "", "Κωδικός Loyalty"},
    {"RC_PTDEB", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTDEB2", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTCRED", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_PTCRED2", 6, 0, 1, 0, None, "", "", "-"},
    {"RC_VALUE", 6, 0, 1, 0, Int(0), "", "", "-"},
    {"RC_CARDNUM", 3, 0, 0, 0, Int(2), "", "", ""},
};

// Daily totals with no references to other tables. The numbered fields DZ_TOTNV1 to DZ_TOTNV8 and
// DZ_TOTFV1 to DZ_TOTFV8 follow the numbering of the RC_TOTNV and RC_TOTFV fields in
// ReceiptFields. DZ_DATE has type 11 where the document dates have type 9, so the two are not
// declared alike.
constexpr FieldDecl DailyZFields[] = {
    {"DZ_ID", 3, 0, 1, 0, Text("GEN_ID(DAILYZ_SEQ,1)"), "", "", ""},
    {"DZ_POS", 3, 0, 51, 0, None, "", "", ""},
    {"DZ_DATE", 11, 0, 51, 0, None, "", "", ""},
    {"DZ_VALUE", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_NVALUE", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_FVALUE", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV1", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV2", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV3", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV4", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV5", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV6", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV7", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTNV8", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV1", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV2", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV3", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV4", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV5", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV6", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV7", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_TOTFV8", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_CARDCNT", 3, 0, 0, 0, None, "", "", ""},
    {"DZ_CARDVALUE", 6, 0, 0, 0, None, "", "", ""},
    {"DZ_RECEIPTCNT", 3, 0, 0, 0, None, "", "", ""},
};

// Totals for a date, a DB_POS and a barcode. DB_BARCODE is a plain text of 25, the width that
// IT_BARCODE has in ITEMPRICE and ITEMSALE, and declares no reference to either. DB_DATE has the
// same type 11 as DZ_DATE.
constexpr FieldDecl DailyBarcodeFields[] = {
    {"DB_ID", 3, 0, 3, 0, Text("GEN_ID(DAILYBARCODE_SEQ,1)"), "", "", ""},
    {"DB_DATE", 11, 0, 17, 0, None, "", "", ""},
    {"DB_POS", 3, 0, 17, 0, None, "", "", ""},
    {"DB_BARCODE", 1, 25, 17, 0, None, "", "", ""},
    {"DB_QUANT", 6, 0, 0, 0, None, "", "", ""},
    {"DB_VALUE", 6, 0, 0, 0, None, "", "", ""},
    {"DB_NETVALUE", 6, 0, 0, 0, None, "", "", ""},
    {"DB_FPA", 6, 0, 0, 0, None, "", "", ""},
    {"DB_VAT", 6, 0, 0, 0, None, "", "", ""},
};

// Links a document to its kind: RECEIPT points here through DS_ID, and DK_ID points on to DOCKIND.
// This is the declared path by which a RECEIPT filter such as DOCKIND.DK_TYPE=2 relates to a
// document. PM_ID refers to PAYMODE, while PA_ID is carried as a plain number.
constexpr FieldDecl DocSeriesFields[] = {
    {"DS_ID", 3, 0, 3, 0, Text("GEN_ID(DOCSERIES_SEQ,1)"), "", "", "Σειρά"},
    {"DS_CODE", 1, 7, 49, 0, None, "", "", "Κωδικός"},
    {"DS_DESC", 1, 39, 0, 0, None, "", "", "Περιγραφή Σειρά"},
    {"DS_NUMBER", 3, 0, 0, 0, None, "", "", "Αρίθμηση"},
    {"DK_ID", 3, 0, 5, 0, None, "DOCKIND", "DK_ID", "Τύπος κίνησης"},
    {"DS_AUTO", 1, 1, 0, 0, None, "", "", "Αυτ.Αρίθμηση"},
    {"DS_FLAG", 3, 0, 0, 0, None, "", "", "Flags"},
    {"DS_ACCCODE", 1, 15, 0, 0, None, "", "", "Προτ.Λογ/σμός"},
    {"PA_ID", 3, 0, 0, 0, None, "", "", "Προτ.Τρόπος Πληρωμής"},
    {"PM_ID", 3, 0, 4, 0, None, "PAYMODE", "PM_ID", "Προτ.Τύπος Πληρωμής"},
};

// DK_TYPE is what most RECEIPT filters compare, for example 1 for RECEIPT,1 and 11 for RECEIPT,10.
// DK_ID names no generator, unlike the keys of DOCSERIES or PAYMODE.
constexpr FieldDecl DocKindFields[] = {
    {"DK_ID", 3, 0, 19, 0, None, "", "", "Τύποι Κίνησης"},
    {"DK_TYPE", 3, 0, 1, 0, None, "", "", "Τύποι Κίνησης"},
};

// RC_ID's referenced table (RECEIPT,n) and ACC_ID's table and caption depend
// on the variant; IS_POS names RC_ID and so joins RC_ID's reference.
constexpr FieldDecl ItemSaleFields[] = {
    {"IS_ID", 3, 0, 3, 0, Text("GEN_ID(ITEMSALE_SEQ,1)"), "", "", "Κίνηση είδους"},
    {"RC_ID", 3, 0, 21, 0, None, "", "RC_ID", "Παραστατικό"},
    {"IS_POS", 3, 0, 21, 0, None, "RC_ID", "RC_POS", "Παραστατικό"},
    {"IP_ID", 3, 0, 5, 0, None, "ITEMPRICE,2", "IP_ID", "Κίνηση είδους"},
    {"SL_ID", 3, 0, 5, 0, None, "SELLER", "", "Πωλητής"},
    {"IS_DATE", 9, 0, 33, 0, None, "", "", "Ημερομηνία"},
    {"IS_TIME", 10, 0, 33, 0, None, "", "", "Ωρα"},
    {"VAT_CODE", 1, 1, 1, 0, None, "", "", "Κωδ. ΦΠΑ"},
    {"VAT_DATA", 6, 0, 1, 0, None, "", "", "ΦΠΑ"},
    {"IT_BARCODE", 1, 25, 32, 0, None, "", "", "BarCode"},
    {"IS_KIND", 3, 0, 0, 0, None, "", "", "KK"},
    {"IS_COMMENT", 1, 39, 0, 0, None, "", "", "-"},
    {"IS_PFLAG", 3, 0, 0, 0, None, "", "", "-"},
    {"IS_QUANT", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_QUANT2", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_VALUE", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_PRICE", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_DISCP", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_DISC", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_NETVALUE", 6, 0, 0, 0, None, "", "", "-"},
    {"IS_STQUANT", 6, 0, 0, 0, None, "", "", "-"},
    {"ACC_ID", 3, 0, 5, 0, None, "", "ACC_ID", ""},
};

// As ITEMSALE: RC_ID and ACC_ID by variant, PT_POS joins RC_ID's reference.
constexpr FieldDecl PaymentFields[] = {
    {"PT_ID", 3, 0, 3, 0, Text("GEN_ID(PAYMENT_SEQ,1)"), "", "", "Κίνηση πληρωμής"},
    {"RC_ID", 3, 0, 21, 0, None, "", "RC_ID", "Παραστατικό"},
    {"PT_POS", 3, 0, 21, 0, None, "RC_ID", "RC_POS", "Παραστατικό"},
    {"PT_DATE", 9, 0, 33, 0, None, "", "", "Ημερομηνία"},
    {"PT_TIME", 10, 0, 33, 0, None, "", "", "Ωρα"},
    {"PM_ID", 3, 0, 5, 0, None, "PAYMODE", "", "-"},
    {"CC_ID", 3, 0, 5, 0, None, "CREDITCARD", "", "-"},
    {"PT_INSTALMENT", 3, 0, 1, 0, None, "", "", "-"},
    {"PK_ID", 3, 0, 1, 0, None, "", "", "-"},
    {"BK_ID", 3, 0, 1, 0, None, "", "", "-"},
    {"PT_VALUE", 6, 0, 33, 0, None, "", "", "Αξία"},
    {"PT_CURRVALUE", 6, 0, 1, 0, None, "", "", "-"},
    {"PT_CARDNO", 1, 19, 1, 0, None, "", "", "-"},
    {"PT_CARDNAME", 1, 19, 1, 0, None, "", "", "-"},
    {"PT_CHECKDATE", 9, 0, 1, 0, None, "", "", "Ημερομηνία"},
    {"ACC_ID", 3, 0, 5, 0, None, "", "ACC_ID", ""},
};

// PAYMENT and PAYMODE both carry a PK_ID, but without naming this table, so the dictionary holds
// no link between them and these rows. Anyone who changes PK_ID has to look for those two fields
// by name.
constexpr FieldDecl PayKindFields[] = {
    {"PK_ID", 3, 0, 3, 0, Text("GEN_ID(PAYKIND_SEQ,1)"), "", "", "Τύποι Κίνησης"},
    {"PK_DESC", 1, 39, 32, 0, None, "", "", "Περιγραφή"},
    {"PK_TYPE", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PK_AC_DF", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PK_AC_CF", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PK_CASH_F", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PK_CC_F", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PK_CHK_F", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
};

// The target of PM_ID in PAYMENT and in DOCSERIES, where it is the suggested type of payment. Its
// own CUR_ID, PL_ID and PK_ID are declared as plain numbers with no table behind them.
constexpr FieldDecl PayModeFields[] = {
    {"PM_ID", 3, 0, 3, 0, Text("GEN_ID(PAYMODE_SEQ,1)"), "", "", "Τύποι Κίνησης"},
    {"PM_CODE", 3, 0, 49, 0, None, "", "", "Κωδικός"},
    {"PM_DESC", 1, 29, 1, 0, None, "", "", "Τύποι Κίνησης"},
    {"CUR_ID", 3, 0, 1, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_NO", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_KEY", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_READCARD", 1, 1, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_READACCOUNT", 1, 1, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_REQUEST", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_VOID", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PL_ID", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PM_FLAG", 3, 0, 0, 0, None, "", "", "Τύποι Κίνησης"},
    {"PK_ID", 3, 0, 1, 0, None, "", "", "Τύποι Κίνησης"},
};

// RECEIPT points here through SD_ID, but just in the variants that keep this field, 0, 1 and 2.
// The other declared document variants either drop the field or, as RECEIPT,L does, hold it as a
// plain number.
constexpr FieldDecl SendTypeFields[] = {
    {"SD_ID", 3, 0, 3, 0, Text("GEN_ID(SENDTYPE_SEQ,1)"), "", "", "-"},
    {"SD_CODE", 1, 2, 49, 0, None, "", "", "Κωδικός"},
    {"SD_DESC", 1, 19, 1, 0, None, "", "", "-"},
};

// The target of CC_ID in PAYMENT. The payment row keeps the number and name of the card itself, in
// PT_CARDNO and PT_CARDNAME, so this table describes the card types and not single cards.
constexpr FieldDecl CreditCardFields[] = {
    {"CC_ID", 3, 0, 3, 0, Text("GEN_ID(CREDITCARD_SEQ,1)"), "", "", "-"},
    {"CC_CODE", 1, 9, 49, 0, None, "", "", "Κωδικός"},
    {"CC_DESC", 1, 21, 1, 0, None, "", "", "-"},
    {"CC_MASK", 1, 16, 1, 0, None, "", "", "-"},
    {"CC_ACCEPT", 1, 1, 1, 0, None, "", "", "-"},
    {"CC_INSTALMENT", 3, 0, 1, 0, None, "", "", "-"},
};

// ITEM points here through SZ_ID. The size of a single barcode, IP_SIZE in ITEMPRICE, is a text of
// 5 like SZ_CODE but declares no reference to this table.
constexpr FieldDecl SizesFields[] = {
    {"SZ_ID", 3, 0, 3, 0, Text("GEN_ID(SIZES_SEQ,1)"), "", "", "Μεγεθολόγιο"},
    {"SZ_CODE", 1, 5, 49, 0, None, "", "", "Κωδικός"},
    {"SZ_DESC", 1, 15, 0, 0, None, "", "", "Περιγραφή"},
};

// Four fields of ITEM point here, SU_ID and SU2_ID to SU4_ID, so one item can name up to four
// units. Renaming SU_ID here affects the three rows that spell it out as their referenced field.
constexpr FieldDecl StockUnitFields[] = {
    {"SU_ID", 3, 0, 3, 0, Text("GEN_ID(STOCKUNIT_SEQ,1)"), "", "", "Μονάδα Μέτρησης"},
    {"SU_CODE", 1, 3, 49, 0, None, "", "", "Κωδικός"},
    {"SU_DESC", 1, 19, 0, 0, None, "", "", "Περιγραφή"},
};

// Used unchanged for both CARD,1 and CARD,2. A card has no generated id: CD_CODE identifies it,
// with the same width of 15 as in CARDTOTAL. CD_DATE is the only row with a default, and also the
// only one whose options value is 0 instead of 1. CM_ID points to the card's category in CARDMODE.
constexpr FieldDecl CardFields[] = {
    {"CD_CODE", 1, 15, 51, 1, None, "", "", "Κωδικός"},
    {"CD_NAME", 1, 39, 0, 1, None, "", "", "Επωνυμία"},
    {"CD_DATE", 9, 0, 0, 0, BuildDate, "", "", "Ημερομηνία"},
    {"CD_ADDRESS", 1, 29, 0, 1, None, "", "", "Διεύθυνση"},
    {"CD_ZIP", 1, 7, 0, 1, None, "", "", "Τ.Κ."},
    {"CD_AREA", 1, 19, 0, 1, None, "", "", "Περιοχή"},
    {"CD_PHONE1", 1, 15, 0, 1, None, "", "", "Τηλέφωνο 1"},
    {"CD_PHONE2", 1, 15, 0, 1, None, "", "", "Τηλέφωνο 2"},
    {"CD_PHONE3", 1, 15, 0, 1, None, "", "", "Τηλέφωνο 3"},
    {"CD_EMAIL", 1, 39, 0, 1, None, "", "", "e-mail"},
    {"CD_SEX", 1, 1, 0, 1, None, "", "", "Φύλο"},
    {"CD_BIRTHDATE", 9, 0, 0, 1, None, "", "", "Ημ. Γενεθλίων"},
    {"CD_SEX1", 1, 1, 0, 1, None, "", "", "Φύλο 1"},
    {"CD_BIRTHDATE1", 9, 0, 0, 1, None, "", "", "Ημ. Γενεθλίων 1"},
    {"CD_SEX2", 1, 1, 0, 1, None, "", "", "Φύλο 2"},
    {"CD_BIRTHDATE2", 9, 0, 0, 1, None, "", "", "Ημ. Γενεθλίων 2"},
    {"CD_SEX3", 1, 1, 0, 1, None, "", "", "Φύλο 3"},
    {"CD_BIRTHDATE3", 9, 0, 0, 1, None, "", "", "Ημ. Γενεθλίων 3"},
    {"CD_FNAME", 1, 15, 0, 1, None, "", "", "Πατρώνυμο"},
    {"CD_FSTATUS", 3, 0, 0, 1, None, "", "", "Οικ. κατάσταση"},
    {"CD_JOB", 1, 19, 0, 1, None, "", "", "Επάγγελμα"},
    {"CD_EXPDATE", 9, 0, 0, 1, None, "", "", "Ημερομηνία Ισχύος"},
    {"CM_ID", 3, 0, 4, 1, None, "CARDMODE", "CM_ID", "Κατηγορία Κάρτας"},
    {"CD_ACTIVE", 1, 1, 0, 1, None, "", "", "Ενεργό"},
};

// The target of CM_ID in both CARD variants. Its key comes from a generator, although the cards
// that refer to it have none.
constexpr FieldDecl CardModeFields[] = {
    {"CM_ID", 3, 0, 3, 0, Text("GEN_ID(CARDMODE_SEQ,1)"), "", "", "-"},
    {"CM_CODE", 1, 5, 17, 0, None, "", "", "Κωδ.Κατ.Κάρτας"},
    {"CM_DESC", 1, 39, 0, 0, None, "", "", "Κατηγορία Κάρτας"},
    {"CM_COLOR", 3, 0, 0, 0, None, "", "", "Χρώμα Κατηγορίας"},
};

// The filters of RECEIPT,0 and RECEIPT,9 compare BR_CODE. RECEIPT has no branch field of its own;
// the declared references lead there from WH_ID to WHOUSE and from BR_ID to this table.
constexpr FieldDecl BranchFields[] = {
    {"BR_ID", 3, 0, 3, 0, Text("GEN_ID(BRANCH_SEQ,1)"), "", "", "-"},
    {"BR_CODE", 1, 15, 49, 1, None, "", "", "Κωδικός"},
    {"BR_DESC", 1, 39, 0, 1, None, "", "", "Περιγραφή"},
    {"BR_SN", 3, 0, 1, 0, None, "", "", "Σειριακός"},
    {"BR_SERVER", 1, 39, 0, 1, None, "", "", "-"},
    {"BR_DATABASE", 1, 63, 0, 1, None, "", "", "-"},
};

// Stands between documents and branches: RECEIPT refers to it twice, through WH_ID and WH_ID2, and
// BR_ID assigns each warehouse to a branch. The second document field has to name WH_ID because
// its own name differs.
constexpr FieldDecl WHouseFields[] = {
    {"WH_ID", 3, 0, 3, 0, Text("GEN_ID(WHOUSE_SEQ,1)"), "", "", "-"},
    {"WH_CODE", 1, 7, 49, 1, None, "", "", "Κωδικός"},
    {"WH_DESC", 1, 19, 1, 1, None, "", "", "Περιγραφή"},
    {"BR_ID", 3, 0, 5, 0, None, "BRANCH", "", "Υποκατάστημα"},
};

// From here to the last block the rows declare neither defaults nor references: no key names a
// generator, and ids of other tables are plain numbers or text. A link between these tables exists
// by field name alone.
constexpr FieldDecl BonusFields[] = {
    {"BN_ID", 3, 0, 3, 1, None, "", "", "-"},
    {"BN_CODE", 1, 5, 49, 1, None, "", "", "Κωδικός"},
    {"BN_DESC", 1, 29, 1, 1, None, "", "", "-"},
    {"BN_TYPE", 3, 0, 1, 1, None, "", "", "-"},
    {"BN_MODE", 3, 0, 1, 1, None, "", "", "-"},
    {"BN_DATE1", 9, 0, 0, 1, None, "", "", "-"},
    {"BN_DATE2", 9, 0, 0, 1, None, "", "", "-"},
    {"BN_VALUE", 6, 0, 0, 1, None, "", "", "-"},
    {"BN_DATA", 6, 0, 0, 1, None, "", "", "-"},
};

// GF_ID appears again in GIFTDETAIL, which holds the parts of a gift. GF_DATESTART and GF_DATEEND
// are plain dates; nothing in the declaration ties one to the other.
constexpr FieldDecl GiftFields[] = {
    {"GF_ID", 3, 0, 3, 1, None, "", "", "-"},
    {"GF_DESC", 1, 39, 33, 1, None, "", "", "Περιγραφή"},
    {"GF_TYPE", 3, 0, 1, 1, None, "", "", "-"},
    {"GF_VAL1", 6, 0, 0, 1, None, "", "", "-"},
    {"GF_VAL2", 6, 0, 0, 1, None, "", "", "-"},
    {"GF_DATESTART", 9, 0, 0, 1, None, "", "", "-"},
    {"GF_DATEEND", 9, 0, 0, 1, None, "", "", "-"},
};

// Ties a gift to a group of items with a quantity, through GF_ID and GG_ID. As neither names its
// table, a new reference would have to be added in these rows and not in an adjuster.
constexpr FieldDecl GiftDetailFields[] = {
    {"GD_ID", 3, 0, 35, 1, None, "", "", "-"},
    {"GF_ID", 3, 0, 1, 1, None, "", "", "-"},
    {"GG_ID", 3, 0, 1, 1, None, "", "", "-"},
    {"GD_QUANT", 6, 0, 0, 1, None, "", "", "-"},
};

// The group itself holds no more than a key and a description; its items are in GIFTITEM and its
// use in GIFTDETAIL.
constexpr FieldDecl GiftGroupFields[] = {
    {"GG_ID", 3, 0, 3, 1, None, "", "", "-"},
    {"GG_DESC", 1, 19, 33, 1, None, "", "", "Περιγραφή"},
};

// Lists the members of a group by barcode. GI_BARCODE has the width of 25 that ITEMPRICE gives to
// IT_BARCODE, but no reference to it is declared.
constexpr FieldDecl GiftItemFields[] = {
    {"GI_ID", 3, 0, 35, 1, None, "", "", "-"},
    {"GG_ID", 1, 25, 1, 1, None, "", "", "-"},
    {"GI_BARCODE", 1, 25, 0, 1, None, "", "", "-"},
};

// Follows the pattern of BonusFields, with a code, type, mode, two dates, value and data, and adds
// the flags PR_REFUSED and PR_REQUEST. The description is wider, 39 against 29 in BONUS, so the
// two blocks cannot be merged as they are.
constexpr FieldDecl PresentFields[] = {
    {"PR_ID", 3, 0, 3, 1, None, "", "", "-"},
    {"PR_CODE", 1, 5, 49, 1, None, "", "", "Κωδικός"},
    {"PR_DESC", 1, 39, 1, 1, None, "", "", "-"},
    {"PR_TYPE", 3, 0, 1, 1, None, "", "", "-"},
    {"PR_MODE", 3, 0, 1, 1, None, "", "", "-"},
    {"PR_DATE1", 9, 0, 0, 1, None, "", "", "-"},
    {"PR_DATE2", 9, 0, 0, 1, None, "", "", "-"},
    {"PR_VALUE", 6, 0, 0, 1, None, "", "", "-"},
    {"PR_DATA", 6, 0, 0, 1, None, "", "", "-"},
    {"PR_REFUSED", 1, 1, 0, 1, None, "", "", "-"},
    {"PR_REQUEST", 1, 1, 0, 1, None, "", "", "-"},
};

// Connects a document with a present and a bonus. Documents are named by RC_ID together with
// RC_POS, as ITEMSALE and PAYMENT do with their own POS fields, yet here without a reference. The
// table has no master key in TableDecls either, so it is not tied to a RECEIPT variant.
constexpr FieldDecl ReceiptPresentFields[] = {
    {"RC_ID", 3, 0, 33, 1, None, "", "", "-"},
    {"RC_POS", 3, 0, 1, 1, None, "", "", "-"},
    {"PR_ID", 3, 0, 1, 1, None, "", "", "-"},
    {"BN_ID", 3, 0, 1, 1, None, "", "", "-"},
};

// The last block to be declared. It holds just the leaflet's code, description and period; no row
// links it to items or prices.
constexpr FieldDecl ProspectusFields[] = {
    {"PRS_ID", 3, 0, 3, 1, None, "", "", "-"},
    {"PRS_CODE", 1, 5, 49, 1, None, "", "", "Κωδικός"},
    {"PRS_DESC", 1, 39, 1, 1, None, "", "", "Περιγραφή"},
    {"PRS_DATESTART", 9, 0, 1, 1, None, "", "", "Ημερομηνία Εναρξης"},
    {"PRS_DATEEND", 9, 0, 1, 1, None, "", "", "Ημερομηνία Λήξης"},
};

} // namespace

// Each accessor returns a view that owns nothing. The arrays have static storage, so the views
// remain valid for the whole run and can be passed by value. The arrays themselves sit in an
// unnamed namespace, which leaves these functions as the way to reach them from other source
// files.
Fields Orders() { return OrdersFields; }
Fields OrderLine() { return OrderLineFields; }
// ACC_ID has no referenced table yet; DeclareAll sets ACCOUNT,1 or ACCOUNT,2 together with the
// caption.
Fields AccountTotal() { return AccountTotalFields; }
Fields CardTotal() { return CardTotalFields; }
// Not complete by itself: declared without the adjuster in DeclareAccounts, the AF fields would
// name a field but no table, and ACC_TYPE would have no default.
Fields Account() { return AccountFields; }
Fields AccountFeature() { return AccountFeatureFields; }
Fields AccountJob() { return AccountJobFields; }
Fields Department() { return DepartmentFields; }
// Cut by name at IP_LOCAL and ITT_ID, so these two rows must stay next to each other. A row put
// between them would fall out of ITEMPRICE,1, and one added after ACC_PRICEID would be left out as
// well.
Fields ItemPriceFull() { return ItemPriceFullFields; }
// A new row joins the full ITEM set by itself; the reduced set takes it only if its name is added
// to the list in DeclareItems.
Fields ItemFull() { return ItemFullFields; }
Fields ItemComponent() { return ItemComponentFields; }
Fields ItemVolumeRatio() { return ItemVolumeRatioFields; }
Fields ItemFeature() { return ItemFeatureFields; }
Fields Vat() { return VatFields; }
Fields Seller() { return SellerFields; }
// Gives the widest document set; each RECEIPT variant then drops the fields it does not use. A
// field meant for some variants only needs a test in the adjuster.
Fields Receipt() { return ReceiptFields; }
Fields DailyZ() { return DailyZFields; }
Fields DailyBarcode() { return DailyBarcodeFields; }
Fields ReceiptLoyalty() { return ReceiptLoyaltyFields; }
Fields DocSeries() { return DocSeriesFields; }
Fields DocKind() { return DocKindFields; }
// RC_ID and ACC_ID still lack their tables here. DetailVariant fills them in, so that ITEMSALE,2
// points to RECEIPT,2 and ACCOUNT,2.
Fields ItemSale() { return ItemSaleFields; }
// Completed by the same adjuster as ItemSale(), but with accounts of its own: PAYMENT,7 points to
// RECEIPT,7 and ACCOUNT,3.
Fields Payment() { return PaymentFields; }
Fields PayKind() { return PayKindFields; }
Fields PayMode() { return PayModeFields; }
Fields SendType() { return SendTypeFields; }
Fields CreditCard() { return CreditCardFields; }
Fields Sizes() { return SizesFields; }
Fields StockUnit() { return StockUnitFields; }
// The view holds the marker for CD_DATE, not a date, so the same rows can serve dictionaries built
// on different days.
Fields Card() { return CardFields; }
Fields CardMode() { return CardModeFields; }
Fields Branch() { return BranchFields; }
Fields WHouse() { return WHouseFields; }
Fields Bonus() { return BonusFields; }
Fields Gift() { return GiftFields; }
Fields GiftDetail() { return GiftDetailFields; }
Fields GiftGroup() { return GiftGroupFields; }
Fields GiftItem() { return GiftItemFields; }
Fields Present() { return PresentFields; }
Fields ReceiptPresent() { return ReceiptPresentFields; }
Fields Prospectus() { return ProspectusFields; }

} // namespace ReplicationFields
