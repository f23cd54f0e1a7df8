/*
 * Computes and tests barcode check digits, explains why a typed code is refused, and names a
 * code's origin from its leading digits. EanCheckDigit does the arithmetic for both the tests and
 * the completed codes, so a suggested code passes the same test that refused the typed one.
 * CheckBarcode first sorts a code by length, then tests it or builds a suggestion.
 * GetBarcodeOrigin is separate: it applies its own length filter and the check-digit test, then
 * searches the rule table. The functions keep no state between calls.
 */
#include "ean.h"

#include <core/numbers/NumberText.h>

#include <QCoreApplication>

namespace {

// One prefix rule: the first `width` digits of the code, compared as texts, lie
// between `low` and `high` (both included).
struct OriginRule
{
    // Must equal the length of both low and high, because the prefix is cut to this many
    // characters before the comparison.
    int width;
    // Bounds are texts so that leading zeros count: "00" to "13" takes in a code starting with
    // "05".
    const char *low;
    const char *high;
    // Source text, only marked for translation here; GetBarcodeOrigin translates it at lookup
    // under the same "BarcodeOrigin" context.
    const char *text;
};

// The rules in the order they are tried; the first match wins.
constexpr OriginRule originRules[] = {
    {2, "00", "13", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ηνωμένες Πολιτείες - Us/Ca")},
    {1, "2", "2", QT_TRANSLATE_NOOP("BarcodeOrigin", "(Εσωτερικοί κωδ. καταστήματος)")},
    {2, "30", "37", QT_TRANSLATE_NOOP("BarcodeOrigin", "Γαλλία - Fr ")},
    {3, "380", "380", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βουλγαρία - Bg")},
    {3, "383", "383", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σλοβενία - Si")},
    {3, "385", "385", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κροατία - Hr")},
    {3, "387", "387", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βοσνία-Ερζεγοβίνη - Ba")},
    {2, "40", "44", QT_TRANSLATE_NOOP("BarcodeOrigin", "Γερμανία - De")},
    {2, "45", "45", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ιαπωνία - Jp")},
    {2, "49", "49", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ιαπωνία - Jp")},
    {2, "46", "46", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ρωσία - Ru")},
    {3, "471", "471", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ταϊβάν - Tw")},
    {3, "474", "474", QT_TRANSLATE_NOOP("BarcodeOrigin", "Εσθονία - Ee")},
    {3, "475", "475", QT_TRANSLATE_NOOP("BarcodeOrigin", "Λετονία - Lv")},
    {3, "476", "476", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αζερμπαϊτζάν - Az")},
    {3, "477", "477", QT_TRANSLATE_NOOP("BarcodeOrigin", "Λιθουανία - Lt")},
    {3, "478", "478", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ουζμπεκιστάν - Uz")},
    {3, "479", "479", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σρι Λάνκα - Lk")},
    {3, "480", "480", QT_TRANSLATE_NOOP("BarcodeOrigin", "Φιλιππίνες - Ph")},
    {3, "481", "481", QT_TRANSLATE_NOOP("BarcodeOrigin", "Λευκορωσία - By")},
    {3, "482", "482", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ουκρανία - Ua")},
    {3, "484", "484", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μολδαβία - Md")},
    {3, "485", "485", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αρμενία - Am")},
    {3, "486", "486", QT_TRANSLATE_NOOP("BarcodeOrigin", "Γεωργία - Ge")},
    {3, "487", "487", QT_TRANSLATE_NOOP("BarcodeOrigin", "Καζακστάν - Kz")},
    {3, "489", "489", QT_TRANSLATE_NOOP("BarcodeOrigin", "Χονγκ Κονγκ - Hk")},
    {2, "50", "50", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μεγ. Βρεταννία - Gb")},
    {3, "520", "520", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ελλάδα - Gr")},
    {3, "528", "528", QT_TRANSLATE_NOOP("BarcodeOrigin", "Λίβανος - Lb")},
    {3, "529", "529", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κύπρος - Cy")},
    {3, "531", "531", QT_TRANSLATE_NOOP("BarcodeOrigin", "Πρώην Γιουγκοσλαβική Δημοκρατία Μ.")},
    {3, "535", "535", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μάλτα - Mt")},
    {3, "539", "539", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ιρλανδία - Ie")},
    {2, "54", "54", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βέλγιο-Λουξεμβούργο - Be/Lu")},
    {3, "560", "560", QT_TRANSLATE_NOOP("BarcodeOrigin", "Πορτογαλία - Pt")},
    {3, "569", "569", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ισλανδία - Is")},
    {2, "57", "57", QT_TRANSLATE_NOOP("BarcodeOrigin", "Δανία - Dk")},
    {3, "590", "590", QT_TRANSLATE_NOOP("BarcodeOrigin", "Πολωνία - Pl")},
    {3, "594", "594", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ρουμανία - Ro")},
    {3, "599", "599", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ουγγαρία - Hu")},
    {3, "600", "601", QT_TRANSLATE_NOOP("BarcodeOrigin", "Νότια Αφρική - Za")},
    {3, "608", "608", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μπαχρέιν - Bh")},
    {3, "609", "609", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μαυρίκιος - Mu")},
    {3, "611", "611", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μαρόκο - Ma")},
    {3, "613", "613", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αλγερία - Dz")},
    {3, "616", "616", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κένυα - Ke")},
    {3, "619", "619", QT_TRANSLATE_NOOP("BarcodeOrigin", "Τυνησία - Tn")},
    {3, "621", "621", QT_TRANSLATE_NOOP("BarcodeOrigin", "Συρία - Sy")},
    {3, "622", "622", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αίγυπτος - Eg")},
    {3, "624", "624", QT_TRANSLATE_NOOP("BarcodeOrigin", "Λιβύη - Ly")},
    {3, "625", "625", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ιορδανία - Jo")},
    {3, "626", "626", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ιράν - Ir")},
    {3, "627", "627", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κουβέιτ - Kw")},
    {3, "628", "628", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σαουδική Αραβία - Sa")},
    {3, "629", "629", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ηνωμένα Αραβικά Εμιράτα - Ae")},
    {2, "64", "64", QT_TRANSLATE_NOOP("BarcodeOrigin", "Φινλανδία - Fi")},
    {3, "690", "695", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κίνα - Cn")},
    {2, "70", "70", QT_TRANSLATE_NOOP("BarcodeOrigin", "Νορβηγία - No")},
    {3, "729", "729", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ισραήλ - Il")},
    {2, "73", "73", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σουηδία - Se")},
    {3, "740", "740", QT_TRANSLATE_NOOP("BarcodeOrigin", "Γουατεμάλα - Gt")},
    {3, "741", "741", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ελ Σαλβαδόρ - Sv")},
    {3, "742", "742", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ονδούρα - Hn")},
    {3, "743", "743", QT_TRANSLATE_NOOP("BarcodeOrigin", "Νικαράγουα - Ni")},
    {3, "744", "744", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κόστα Ρίκα - Cr")},
    {3, "745", "745", QT_TRANSLATE_NOOP("BarcodeOrigin", "Παναμάς - Pa")},
    {3, "746", "746", QT_TRANSLATE_NOOP("BarcodeOrigin", "Δομινικανή Δημοκρατία - Do")},
    {3, "750", "750", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μεξικό - Mx")},
    {3, "759", "759", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βενεζουέλα - Ve")},
    {2, "76", "76", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ελβετία - Ch")},
    {3, "770", "770", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κολομβία - Co")},
    {3, "773", "773", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ουρουγουάη - Uy")},
    {3, "775", "775", QT_TRANSLATE_NOOP("BarcodeOrigin", "Περού - Pe")},
    {3, "785", "785", QT_TRANSLATE_NOOP("BarcodeOrigin", "Περού - Pe")},
    {3, "777", "777", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βολιβία - Bo")},
    {3, "779", "779", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αργεντινή - Ar")},
    {3, "780", "780", QT_TRANSLATE_NOOP("BarcodeOrigin", "Χιλή - Ch")},
    {3, "784", "784", QT_TRANSLATE_NOOP("BarcodeOrigin", "Παραγουάη - Py")},
    {3, "786", "786", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ισημερινός - Ec")},
    {3, "789", "790", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βραζιλία - Br")},
    {2, "80", "83", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ιταλία - It")},
    {2, "84", "84", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ισπανία - Es")},
    {3, "850", "850", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κούβα - Cu")},
    {3, "858", "858", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σλοβακία - Sk")},
    {3, "859", "859", QT_TRANSLATE_NOOP("BarcodeOrigin", "Τσεχία - Cz")},
    {3, "860", "860", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σερβία - Rs")},
    {3, "867", "867", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βόρεια Κορέα - Kp")},
    {3, "869", "869", QT_TRANSLATE_NOOP("BarcodeOrigin", "Τουρκία - Tr")},
    {2, "87", "87", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ολλανδία - Nl")},
    {3, "880", "880", QT_TRANSLATE_NOOP("BarcodeOrigin", "Νότια Κορέα - Kr")},
    {3, "885", "885", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ταϊλάνδη - Th")},
    {3, "888", "888", QT_TRANSLATE_NOOP("BarcodeOrigin", "Σιγκαπούρη - Sg")},
    {3, "890", "890", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ινδία - In")},
    {3, "893", "893", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βιετνάμ - Vn")},
    {3, "899", "899", QT_TRANSLATE_NOOP("BarcodeOrigin", "Ινδονησία - Id")},
    {2, "90", "91", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αυστρία - At")},
    {2, "93", "93", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αυστραλία - Au")},
    {2, "94", "94", QT_TRANSLATE_NOOP("BarcodeOrigin", "Νέα Ζηλανδία - Nz")},
    {3, "955", "955", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μαλαισία - My")},
    {3, "958", "958", QT_TRANSLATE_NOOP("BarcodeOrigin", "Μακάο - Mο")},
    {3, "977", "977", QT_TRANSLATE_NOOP("BarcodeOrigin", "Περιοδικά-Εφημερίδες (ISSN)")},
    {3, "978", "978", QT_TRANSLATE_NOOP("BarcodeOrigin", "Βιβλία (ISBN)")},
    {3, "979", "979", QT_TRANSLATE_NOOP("BarcodeOrigin", " (ISMN)")},
    {3, "980", "980", QT_TRANSLATE_NOOP("BarcodeOrigin", "Επιστροφές")},
    {3, "981", "982", QT_TRANSLATE_NOOP("BarcodeOrigin", "Αξιακά κουπόνια")},
    {2, "99", "99", QT_TRANSLATE_NOOP("BarcodeOrigin", "Κουπόνια")},
};

// Messages of CheckBarcode use the "Ean" context, apart from the "BarcodeOrigin" context of the
// rule table.
QString tr(const char *text)
{
    return QCoreApplication::translate("Ean", text);
}

} // namespace

// Sums the digits from the right in two alternating groups, weighs the first group by 3 and
// returns what is missing to the next multiple of 10. For "123456789012" the groups are
// 2+0+8+6+4+2 = 22 and 1+9+7+5+3+1 = 26, so 3*22 + 26 = 92, the remainder is 2 and the digit is
// "8". An empty text gives "0".
QChar EanCheckDigit(const QString &digits)
{
    int oddSum = 0;
    int evenSum = 0;
    bool odd = true;
    // Counting from the right ties the weights to the distance from the check digit, so one
    // routine serves all lengths and leading zeros change nothing.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int value = digits.at(i).unicode() - '0';
        (odd ? oddSum : evenSum) += value;
        odd = !odd;
    }
    // Keep the remainder non-negative even for characters below "0".
    const int remainder = ((3 * oddSum + evenSum) % 10 + 10) % 10;
    // The outer % 10 turns a remainder of 0 into "0"; without it 10 - 0 would give the character
    // after "9".
    return QChar(u'0' + (10 - remainder) % 10);
}

bool IsEanCheckDigitValid(const QString &code)
{
    // back() needs at least one character.
    if (code.isEmpty())
        return false;
    // "1234567890128" passes: the first 12 digits give "8", which is also the last character.
    return code.back() == EanCheckDigit(code.left(code.size() - 1));
}

bool IsValidEanCode(const QString &code)
{
    // True here means "no objection", not "a good barcode": texts that are not numeric and lengths
    // without a rule pass too. Callers that need digits or a certain length must test for them
    // separately, as CheckBarcode and GetBarcodeOrigin do.
    if (!IsNumericText(code, false))
        return true;
    switch (code.size()) {
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
        return IsEanCheckDigitValid(code);
    case 14:
        // The first digit takes no part in the sum, so "11234567890128" is tested as
        // "1234567890128". CheckBarcode's suggestion for 14 digits relies on the same split.
        return IsEanCheckDigitValid(code.mid(1));
    default:
        return true;
    }
}

QString CompleteEanCode(const QString &code, bool ean13)
{
    // The check digit takes the last place of the target length, so at most 12 or 7 typed digits
    // before it are kept.
    const qsizetype target = ean13 ? 13 : 8;
    QString padded = code;
    // Zeros go on the right so that the typed digits stay in front. A code one digit short gets a
    // single placeholder for the check digit, while "12" with target 8 becomes "12000000" and ends
    // as "12000005".
    if (padded.size() < target)
        padded.append(QString(target - padded.size(), u'0'));
    // Longer codes are not cut. The numeric test sees the padded text, so an empty code comes out
    // as zeros.
    if (padded.size() != target || !IsNumericText(padded, false))
        return QString();
    // The last character is dropped whether it was typed or padded: "1234567890123" and
    // "123456789012" both give "1234567890128".
    const QString body = padded.left(target - 1);
    return body + EanCheckDigit(body);
}

// Starts from an accepted result and lets refuse() overwrite it at most once, so an accepted code
// keeps error code 0 and empty texts.
BarcodeCheckResult CheckBarcode(const QString &code)
{
    BarcodeCheckResult result;
    // The suggestion is stored twice, at the end of the message for display and alone in
    // suggestedCode for use as a code. Where there is none, both parts stay empty of it.
    const auto refuse = [&result](int errorCode, const QString &message, const QString &suggestion) {
        result.accepted = false;
        result.errorCode = errorCode;
        result.message = message + suggestion;
        result.suggestedCode = suggestion;
    };

    // Comes first because the cases below count on digits; an empty code ends here too, with error
    // 1 rather than 2.
    if (!IsNumericText(code, false)) {
        refuse(1, tr("Μη αριθμητικοί χαρακτήρες"), QString());
        return result;
    }
    const qsizetype length = code.size();
    switch (length) {
    // Five digits are accepted with no check-digit test.
    case 5:
        break;
    // These lengths are taken as 8 or 13 digits with the last one untyped, so they are refused
    // without a test, even where the last digit would fit. "123456789012" gets error 3 and the
    // suggestion "1234567890128".
    case 7:
    case 12:
        refuse(3, tr("Δεν υπάρχει check digit --> "), CompleteEanCode(code, length == 12));
        break;
    // The length test picks the target, 13 or 8, so the suggestion is as long as the typed code
    // and differs from it only in the last digit.
    case 8:
    case 13:
        if (!IsValidEanCode(code))
            refuse(4, tr("Δεν συμφωνεί το check digit --> "), CompleteEanCode(code, length == 13));
        break;
    // The first digit is set aside and put back in front: "11234567890123" leads to the suggestion
    // "11234567890128".
    case 14:
        if (!IsValidEanCode(code))
            refuse(5, tr("Δεν συμφωνεί το check digit --> "), code.left(1) + CompleteEanCode(code.mid(1), true));
        break;
    default:
        refuse(2, tr("Λανθασμένο μήκος"), QString());
        break;
    }
    return result;
}

QString GetBarcodeOrigin(const QString &code)
{
    const qsizetype length = code.size();
    // Lets through 6 to 8 and 11 to 14 characters. An empty code also passes this line but fails
    // the numeric test below.
    if (length > 14 || (length >= 1 && length <= 5) || length == 9 || length == 10)
        return QString();
    const QString body = length == 14 ? code.mid(1) : code;
    // A 12-digit code goes on even if its last digit does not fit, since that digit may be an
    // ordinary one with the check digit left out. "520123456789" fails the test, yet is still
    // looked up and finds the "520" rule.
    if (!IsNumericText(body, false) || (!IsValidEanCode(body) && body.size() != 12))
        return QString();

    // No two ranges overlap as the table stands. A narrower rule added inside a wider range must
    // come before it, or it is never reached.
    for (const OriginRule &rule : originRules) {
        // Prefix and bounds have the same number of digits, so comparing them as texts gives the
        // numeric order: "692" lies between "690" and "695".
        const QString prefix = body.left(rule.width);
        if (prefix.size() == rule.width && prefix >= QLatin1String(rule.low) && prefix <= QLatin1String(rule.high))
            return QCoreApplication::translate("BarcodeOrigin", rule.text);
    }
    return QString();
}
