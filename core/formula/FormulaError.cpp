/*
 * Turns an error number into a message for the user. The switch only picks the Greek source text,
 * and the translation is looked up at the end, on each call, so it follows the translators
 * installed at that moment.
 */
#include "FormulaError.h"

#include <QCoreApplication>

QString FormulaError::textOf(int number)
{
    const char *source = nullptr;
    switch (number) {
    case CircularReference: source = "Κυκλική αναφορά"; break;
    case LineOutOfRange: source = "Αναφορά σε λάθος γραμμή"; break;
    case MissingOpenBracket: source = "Λείπει το σύμβολο ["; break;
    case MissingCloseBracket: source = "Λείπει το σύμβολο ]"; break;
    case WrongKind: source = "Λάθος τύπος παραμέτρου"; break;
    case TooManyArguments: source = "Μεγάλος αριθμός παραμέτρων"; break;
    case TooFewArguments: source = "Μικρός αριθμός παραμέτρων"; break;
    case MissingOpenParenthesis: source = "Λείπει το σύμβολο ("; break;
    case MissingCloseParenthesis: source = "Λείπει το σύμβολο )"; break;
    case UnknownFunction: source = "Λάθος συνάρτηση"; break;
    case BadFunctionReference: source = "Κακή αναφορά σε συνάρτηση"; break;
    case MissingDecimals: source = "Λείπουν δεκαδικά ψηφία"; break;
    case MissingDot: source = "Λείπει το σύμβολο ."; break;
    case NotRecognised: source = "Δεν αναγνωρίστηκε"; break;
    case BadReference: source = "Λανθασμένη αναφορά"; break;
    case MissingBackslash: source = "Λείπει το σύμβολο \\"; break;
    case MissingQuote: source = "Λείπει το σύμβολο '"; break;
    case TextLineReference: source = "Αναφορά σε γραμμή κειμένου"; break;
    case CommandLineReference: source = "Αναφορά σε γραμμή εντολής"; break;
    case EndOfLine: source = "Τέλος γραμμής"; break;
    case TooComplex: source = "Ο τύπος είναι πολύ σύνθετος"; break;
    // Numbers without a message, such as NoNumber or 18, leave here, so translate is not reached
    // with a null source.
    default: return QString();
    }
    // The source text is itself the lookup key: rewording a message above loses its existing
    // translation, and with none found the Greek text is returned.
    return QCoreApplication::translate("FormulaError", source);
}
