/*
 * Holds the two fixed help lists, one of formula functions and one of POS key commands, and gives
 * them out as read-only spans. The rows keep plain literals: the syntax as it is typed and the
 * description as untranslated Greek source text. Translation happens only when a caller asks a row
 * for its Description(), so the tables themselves need neither a running application nor a loaded
 * translator. The context "T_Retail" ties the two halves together, since it marks the texts here
 * and looks them up later.
 */
#include "RetailHelpTables.h"

#include <QCoreApplication>

namespace {

// The rows are in reading order, and a row with an empty syntax is a heading for the rows that
// follow it, up to the next heading. Sorting the table or moving a single row would therefore put
// functions under the wrong section. Five of the 48 rows are headings, which leaves 43 functions,
// so a caller that inserts a picked syntax has to expect an empty one. Some functions share a
// description word for word, such as LEN and LENGTH or COPY and MID; equal texts in one context
// also share one translation, so changing one of them splits the pair.
const TRetailHelpRow macroFunctions[] = {
    {"", QT_TRANSLATE_NOOP("T_Retail", "----------- ΣΥΝΑΡΤΗΣΕΙΣ ΛΟΓΙΚΗΣ -------------")},
    {"FIND(s1,s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει TRUE (1) αν το λεκτικό s1 περιέχεται στο s")},
    {"IF(expr,v1,v2)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει την v1 αν η expr είναι αληθής, αλλοιώς την v2")},
    {"INCL(s1,s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει TRUE (1) αν το λεκτικό s1 περιέχεται στο s")},
    {"FALSE", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει ψευδή έκφραση")},
    {"TRUE", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει αληθή έκφραση")},
    {"", QT_TRANSLATE_NOOP("T_Retail", "----------- ΣΥΝΑΡΤΗΣΕΙΣ ΚΕΙΜΕΝΟΥ  -----------")},
    {"BLANKS(n,s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει λεκτικό ισοδύναμο με n κενά διαστήματα")},
    {"CONCAT(s1,s2,..,sn)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει λεκτικό ισοδύναμο με το άθροισμα των επιμέρους")},
    {"COPY(s,p,l)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τμήμα του λεκτικού s από τη θέση p και με μήκος l")},
    {"DELETE(s,p,l)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το λεκτικό s χωρίς το τμήμα από τη θέση p με μήκος l")},
    {"INSERT(s1,s,p)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το λεκτικό s αφού εισάγει το s1 στη θέση p")},
    {"LEFT(s,l)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το αριστερό τμήμα του λεκτικού s με μήκος l")},
    {"LEN(s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το μήκος του λεκτικού s")},
    {"LOOP(n,s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει λεκτικό ισοδύναμο με n φορές το λεκτικό s")},
    {"LENGTH(s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το μήκος του λεκτικού s")},
    {"MID(s,p,l)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τμήμα του λεκτικού s από τη θέση p και με μήκος l")},
    {"POS(s1,s)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τη θέση του s1 μέσα στο s")},
    {"RIGHT(s,l)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το δεξί τμήμα του λεκτικού s με μήκος l")},
    {"TRIM(s)", QT_TRANSLATE_NOOP("T_Retail", "Αφαιρεί τους κενά που βρίσκονται στην αρχή και το τέλος του s")},
    {"UPCASE(s)", QT_TRANSLATE_NOOP("T_Retail", "Μετατρέπει το λεκτικό στο ισοδύναμό του με κεφαλαία")},
    {"UPPER(s)", QT_TRANSLATE_NOOP("T_Retail", "Μετατρέπει το λεκτικό στο ισοδύναμό του με κεφαλαία")},
    {"", QT_TRANSLATE_NOOP("T_Retail", "---------- ΣΥΝΑΡΤΗΣΕΙΣ ΜΕΤΑΤΡΟΠΗΣ  ----------")},
    {"ASCII(c)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το ακέραιο ισοδύναμο του χαρακτήρα c")},
    {"CHAR(i)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τον χαρακτήρα i")},
    {"ROUND(v,d)", QT_TRANSLATE_NOOP("T_Retail", "Στρογγυλοποιεί την v με d δεκαδικά ψηφία")},
    {"STR(v,l,d)", QT_TRANSLATE_NOOP("T_Retail", "Μετρατρέπει την v σε λεκτικό με μήκος l και d δεκαδικά ψηφία")},
    {"TRUNC(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το ακέραιο μέρος της v")},
    {"VAL(s)", QT_TRANSLATE_NOOP("T_Retail", "Μετρατρέπει το λεκτικό s σε αριθμητική τιμή")},
    {"YESNO(expr)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τα λεκτικά Ναι και Όχι αντίστοιχα")},
    {"TOHEX(s,o)", QT_TRANSLATE_NOOP("T_Retail", "Μετατρέπει το λεκτικό s σε δεκαεξαδικό με τελεστή ο")},
    {"", QT_TRANSLATE_NOOP("T_Retail", "---------- ΜΑΘΗΜΑΤΙΚΕΣ ΣΥΝΑΡΤΗΣΕΙΣ ----------")},
    {"ABS(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει την απόλυτη τιμή της v")},
    {"AVG(v1,v2,...,vn)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τον μέσο όρο των τιμών v1..vn")},
    {"EXP(n)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το e^n")},
    {"FACT(i)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το i! (παραγοντικό)")},
    {"LN(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το λογάριθμο(νεπέριο) της v")},
    {"LOG(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το δεκαδικό λογάριθμο της v")},
    {"MAX(v1,v2,...,vn)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει τη μέγιστη από τις τιμές v1..vn")},
    {"MIN(v1,v2,...,vn)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει την ελάχιστη από τις τιμές v1..vn")},
    {"SQR(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το τετράγωνο της v (v²)")},
    {"SQRT(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει την τετραγωνική ρίζα της v")},
    {"SUM(v1,v2,...,vn)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το άθροισμα των τιμών v1..vn")},
    {"", QT_TRANSLATE_NOOP("T_Retail", "---------- ΤΡΙΓΩΝΟΜΕΤΡΙΚΕΣ ΣΥΝΑΡΤΗΣΕΙΣ ----------")},
    {"COS(r)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το συνημίτονο της r (ακτίνια)")},
    {"SIN(r)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει το ημίτονο της r (ακτίνια)")},
    {"TAN(r)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει την εφαπτομένη της v (ακτίνια)")},
    {"ARCTAN(v)", QT_TRANSLATE_NOOP("T_Retail", "Επιστρέφει την γωνία της εφαπτομένης t")},
};

// Unlike the function table, this one has no headings: each row is a command, written with its
// square brackets. The brackets belong to the syntax, because FirstCommandOf looks for "[" and "]"
// to cut a command out of a function's text, so "[QUANTITY]" is read as QUANTITY. Spaces and
// underscores inside the brackets are literal too, as in [SEARCH ORDER] and [SEARCH_ITEM]. The
// syntax is not a unique key: [REFUND] stands in two rows whose descriptions differ in one capital
// letter, and these count as two texts for translation. A search by syntax should expect more than
// one hit.
const TRetailHelpRow posKeys[] = {
    {"[ENTER]", QT_TRANSLATE_NOOP("T_Retail", "Αποδοχή τρέχουσας πληροφορίας / κατάστασης")},
    {"[CLEAR]", QT_TRANSLATE_NOOP("T_Retail", "Καθαρισμός τρέχουσας πληροφορίας / κατάστασης")},
    {"[CANCEL]", QT_TRANSLATE_NOOP("T_Retail", "Έξοδος/Καθαρισμός από τρέχουσας κατάστασης")},
    {"[BACKSPACE]", QT_TRANSLATE_NOOP("T_Retail", "Καθαρισμός τελευταίου χαρακτήρα")},
    {"[LEFT]", QT_TRANSLATE_NOOP("T_Retail", "Μετακίνηση προς τα αριστερά")},
    {"[RIGHT]", QT_TRANSLATE_NOOP("T_Retail", "Μετακίνηση προς τα δεξιά")},
    {"[UP]", QT_TRANSLATE_NOOP("T_Retail", "Μετακίνηση προς τα επάνω")},
    {"[DOWN]", QT_TRANSLATE_NOOP("T_Retail", "Μετακίνηση προς τα κάτω")},
    {"[TRANSACTION]", QT_TRANSLATE_NOOP("T_Retail", "Τύπος συναλλαγής")},
    {"[RECEIPT]", QT_TRANSLATE_NOOP("T_Retail", "Προβολή απόδειξης (ΑΛΠ)")},
    {"[REFUND]", QT_TRANSLATE_NOOP("T_Retail", "Επιστροφή/Αλλαγή Είδους")},
    {"[ITEM CODE]", QT_TRANSLATE_NOOP("T_Retail", "Κωδικός είδους αποθήκης")},
    {"[PLU]", QT_TRANSLATE_NOOP("T_Retail", "Κωδικός είδους αποθήκης")},
    {"[QUANTITY]", QT_TRANSLATE_NOOP("T_Retail", "Ποσότητα κίνησης")},
    {"[PRICE]", QT_TRANSLATE_NOOP("T_Retail", "Τιμή κίνησης")},
    {"[VOID]", QT_TRANSLATE_NOOP("T_Retail", "Ακύρωση πώλησης")},
    {"[VOID RECEIPT]", QT_TRANSLATE_NOOP("T_Retail", "Ακύρωση τρέχουσας απόδειξης")},
    {"[REFUND]", QT_TRANSLATE_NOOP("T_Retail", "Επιστροφή/Αλλαγή είδους")},
    {"[DISCOUNT]", QT_TRANSLATE_NOOP("T_Retail", "Έκπτωση")},
    {"[DISCOUNT%]", QT_TRANSLATE_NOOP("T_Retail", "Έκπτωση με ποσοστό")},
    {"[COUPON]", QT_TRANSLATE_NOOP("T_Retail", "Έκπτωτικό κουπόνι")},
    {"[STICKER]", QT_TRANSLATE_NOOP("T_Retail", "Sticker")},
    {"[PRESENT]", QT_TRANSLATE_NOOP("T_Retail", "Δώρο")},
    {"[SUBTOTAL]", QT_TRANSLATE_NOOP("T_Retail", "Μερικό σύνολο")},
    {"[CASH]", QT_TRANSLATE_NOOP("T_Retail", "Πληρωμή με μετρητά")},
    {"[CARD]", QT_TRANSLATE_NOOP("T_Retail", "Πληρωμή με Κάρτα")},
    {"[PAYMENT]", QT_TRANSLATE_NOOP("T_Retail", "Τρόπος πληρωμής")},
    {"[FUNCTION]", QT_TRANSLATE_NOOP("T_Retail", "Ειδικές εργασίες")},
    {"[MENU]", QT_TRANSLATE_NOOP("T_Retail", "Επιλογή touch screen panel")},
    {"[OPEN]", QT_TRANSLATE_NOOP("T_Retail", "Αυτόματο άνοιγμα ταμείου")},
    {"[CLOSE]", QT_TRANSLATE_NOOP("T_Retail", "Κλείσιμο ταμείου")},
    {"[LOCK]", QT_TRANSLATE_NOOP("T_Retail", "Κλείδωμα/Προσωρινή διακοπή λειτουργίας ταμείου")},
    {"[CONNECT]", QT_TRANSLATE_NOOP("T_Retail", "Σύνδεση με κεντρικό σύστημα")},
    {"[DISCONNECT]", QT_TRANSLATE_NOOP("T_Retail", "Αποσύνδεση με κεντρικό σύστημα")},
    {"[LOYALTYCARD]", QT_TRANSLATE_NOOP("T_Retail", "Κάρτα μέλους")},
    {"[LOYALTYCARD_INFO]", QT_TRANSLATE_NOOP("T_Retail", "Πληροφορίες κάρτα μέλους")},
    {"[CLOSE RECEIPT]", QT_TRANSLATE_NOOP("T_Retail", "Αυτόματο κλείσιμο / Έκδοση ανοικτής απόδειξης")},
    {"[VERIFY PRICE]", QT_TRANSLATE_NOOP("T_Retail", "Έλεγχος τιμής")},
    {"[DELETE]", QT_TRANSLATE_NOOP("T_Retail", "Διαγραφή εκκρεμή παραστατικού")},
    {"[MATERIALS]", QT_TRANSLATE_NOOP("T_Retail", "Εμφάνιση υλικών συνταγής")},
    {"[CUSTOMER]", QT_TRANSLATE_NOOP("T_Retail", "Πελάτης")},
    {"[PHONE CALL]", QT_TRANSLATE_NOOP("T_Retail", "Επιλογή πελάτη από τηλεφωνική κλήση")},
    {"[DELIVER]", QT_TRANSLATE_NOOP("T_Retail", "Επιλογή διανομέα (delivery)")},
    {"[VEHICLE]", QT_TRANSLATE_NOOP("T_Retail", "Μεταφορικό μέσο")},
    {"[SELLER]", QT_TRANSLATE_NOOP("T_Retail", "Πωλητής")},
    {"[WEIGHT]", QT_TRANSLATE_NOOP("T_Retail", "Ζύγιση")},
    {"[ADDON]", QT_TRANSLATE_NOOP("T_Retail", "Πρόσθετα / Αφαιρούμενα")},
    {"[X-REPORT]", QT_TRANSLATE_NOOP("T_Retail", "Έκδοση X-REPORT")},
    {"[Z-REPORT]", QT_TRANSLATE_NOOP("T_Retail", "Έκδοση Z-REPORT")},
    {"[CLERK-REPORT]", QT_TRANSLATE_NOOP("T_Retail", "Έκδοση δελτίου χειριστή")},
    {"[DAILY-REPORT]", QT_TRANSLATE_NOOP("T_Retail", "Έμφάνιση ημερησίων αναφορών ταμείου")},
    {"[SEARCH_ITEM]", QT_TRANSLATE_NOOP("T_Retail", "Αναζήτηση είδους αποθήκης με barcode/περιγραφή")},
    {"[SEARCH ORDER]", QT_TRANSLATE_NOOP("T_Retail", "Αναζήτηση εκκρεμής παραγγελίας")},
    {"[BACK]", QT_TRANSLATE_NOOP("T_Retail", "Προηγούμενο Menu")},
    {"[PREPAY,c,p,t]", QT_TRANSLATE_NOOP("T_Retail", "Προεισπραξη (κωδικός πλ, POS , περιγραφή)")},
    {"[RESENDALL]", QT_TRANSLATE_NOOP("T_Retail", "Κλείσιμο πακέτου EFT-POS")},
    {"[CALL HISTORY]", QT_TRANSLATE_NOOP("T_Retail", "Ιστορικό τηλεφωνικών κλήσεων")},
};

} // namespace

// Translates on each call instead of keeping the result, so a translator installed later takes
// effect the next time the row is read. A caller that stores the returned text keeps the old
// language until it asks again. Syntax() does not go through this path, because function names and
// key commands have to stay the same in every language.
QString TRetailHelpRow::Description() const
{
    // The context has to match the one in the QT_TRANSLATE_NOOP marks above, letter for letter.
    // With another context the lookup finds no entry, and Qt then returns the source text, so the
    // user would see Greek whatever the language. The same happens to a description that has not
    // been translated yet.
    return QCoreApplication::translate("T_Retail", description);
}

// The span points straight at the static array, so it stays valid for the whole run and the caller
// neither copies nor frees anything. The rows are shared and const.
std::span<const TRetailHelpRow> GetMacroFunctionTable()
{
    // The span takes its length from the array type, so a row added to the table is included
    // without a count to adjust here.
    return macroFunctions;
}

// Gives the same kind of lasting view as GetMacroFunctionTable, but over the bracketed commands.
// The two lists are kept apart because a formula function goes inside an expression, while a key
// command stands on its own in the text of a macro.
std::span<const TRetailHelpRow> GetPosKeyTable()
{
    return posKeys;
}
