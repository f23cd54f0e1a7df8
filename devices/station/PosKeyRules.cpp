/*
 * Holds fixed tables and small functions on keyboard codes, key macros and card masks. The picture
 * of most keyboard types is derived from their default map: KeyboardTypes calls PictureKeys, which
 * asks DefaultKeyMap for the codes to draw and fills up with free ones, so a change to a default
 * map can also move keys in that type's picture. The type list is built once and then shared; the
 * other functions keep nothing between calls and can be called in any order. A lookup that finds
 * nothing answers with an empty value, nullptr or -1 instead of an error.
 */
#include "PosKeyRules.h"

#include <core/formula/FormulaEvaluator.h>

#include <core/numbers/TextHelpers.h>
#include <core/text/WindowsKeys.h>

#include <QCoreApplication>

#include <algorithm>

namespace PosKeyRules {

namespace {

QString Tr(const char *text)
{
    // Translations are looked up under this context name; entries filed under another name would
    // not be found.
    return QCoreApplication::translate("PosKeyRules", text);
}

// Both ends are included: Range(1, 98) gives 98 codes. A last below first gives an empty list.
QList<int> Range(int first, int last)
{
    QList<int> codes;
    for (int code = first; code <= last; ++code)
        codes << code;
    return codes;
}

// A picture of count keys from first to last: the keys of the default map
// first, then the lowest free codes, drawn in ascending order.
QList<int> PictureKeys(int type, int count, int first, int last)
{
    QList<int> codes;
    // Drops repeats and codes outside first to last, so the size of the list is the number of
    // distinct keys and can be compared with count below.
    const auto add = [&codes, first, last](int code) {
        if (code >= first && code <= last && !codes.contains(code))
            codes << code;
    };
    // The two ends go in ahead of the map's codes, so they are drawn even for a type whose map
    // holds neither.
    add(first);
    add(last);
    for (const auto &[code, key] : DefaultKeyMap(type))
        add(code);
    // For type 5 the map already holds 33 distinct codes, 8 and 90 among them, so the 16 lowest
    // free ones, 9 to 24, bring the picture to 49. A range with too few codes ends the loop early
    // and gives a shorter picture.
    for (int code = first; codes.size() < count && code <= last; ++code)
        add(code);
    // Needed only when the ends and the map together exceed count, which none of the counts in
    // KeyboardTypes brings about. Each pass takes out the entry before the one added last.
    while (codes.size() > count)
        codes.removeAt(codes.size() - 2);
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The PC keyboard in its rows: function row, main block, the cursor block and the keypad.
QList<int> PcKeys()
{
    // The order here is the order on the screen, so these codes are not sorted as in PictureKeys.
    // The 98 codes fill 7 rows at the 14 columns of type 0.
    QList<int> keys{27};
    keys << Range(112, 123) << QList<int>{44, 145, 19, 192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187, 8, 9};
    // A loop over a string literal also visits its terminating zero, which the test keeps out of
    // the list. The letters serve as codes directly, since a Windows letter key has the code of
    // its ASCII capital: Q is 81.
    for (const char c : "QWERTYUIOP")
        if (c)
            keys << c;
    keys << QList<int>{219, 221, 220, 20};
    for (const char c : "ASDFGHJKL")
        if (c)
            keys << c;
    keys << QList<int>{186, 222, 13, 16};
    for (const char c : "ZXCVBNM")
        if (c)
            keys << c;
    keys << QList<int>{188, 190, 191, 17, 18, 32, 93, 45, 36, 33, 46, 35, 34, 37, 38, 39, 40, 144, 111, 106, 109,
                       103, 104, 105, 107, 100, 101, 102, 97, 98, 99, 96, 110};
    return keys;
}

// Gives a braced list its type: << does not accept a bare braced list as its right operand, so
// DefaultKeyMap could not append one without this.
QList<QPair<int, int>> Pairs(std::initializer_list<QPair<int, int>> pairs)
{
    return QList<QPair<int, int>>(pairs);
}

QList<QPair<int, int>> Identity(int first, int last)
{
    QList<QPair<int, int>> pairs;
    for (int code = first; code <= last; ++code)
        pairs.append({code, code});
    return pairs;
}

} // namespace

const QList<TKeyboardType> &KeyboardTypes()
{
    // Filled on the first call and not again, so the notes keep the language of that moment; a
    // translator has to be installed before it. The list never changes afterwards, which lets
    // KeyboardType hand out pointers into it.
    static const QList<TKeyboardType> types = [] {
        const QString posiflexNote =
            Tr("Σημείωση: Απαιτείται προγραμματισμός του πληκτρολογίου με το template ORV2100.TPL");
        const QString kb6600Note =
            Tr("Σημείωση: Απαιτείται προγραμματισμός του πληκτρολογίου με το template ORV6600.TPL");
        return QList<TKeyboardType>{
            {0, QStringLiteral("PC Keyboard"), QStringLiteral("PC Keyboard"), QString(), PcKeys(), QString(), 14},
            {1, QStringLiteral("IBM Pos Keyboard"), QStringLiteral("IBM Pos Keyboard"), QString(),
             PictureKeys(1, 50, 12, 191), QString(), 10},
            {2, QStringLiteral("TEC PKBST-50"), QStringLiteral("TEC PKBST50"), QStringLiteral("TTecSt5500DM"),
             PictureKeys(2, 81, 8, 254), QString(), 12},
            {3, QStringLiteral("PREH MC84"), QStringLiteral("Preh84"), QStringLiteral("TPrehMC84DM"),
             PictureKeys(3, 80, 8, 222), QString(), 12},
            {4, QStringLiteral("PROLINE SKB-93"), QStringLiteral("PROLINE SKB-93"), QStringLiteral("TProlineSKB93DM"),
             Range(1, 98), QString(), 14},
            {5, QStringLiteral("IBM Pos Keyboard (DOS)"), QStringLiteral("IBM POS Keyboard (DOS)"), QString(),
             PictureKeys(5, 49, 8, 90), QString(), 10},
            {6, QStringLiteral("POSIFLEX KB2100 / EPSON Fiscal"), QStringLiteral("POSIFLEX 2100 / EPSON Fiscal"),
             QStringLiteral("TPosiflex2100DM"), PictureKeys(6, 57, 65, 190), posiflexNote, 10},
            {7, QStringLiteral("POSIFLEX KB6600"), QStringLiteral("POSIFLEX KB6600"), QString(),
             PictureKeys(7, 88, 8, 221), kb6600Note, 12},
            {8, QString(), QString(), QStringLiteral("TKeyboardWebPrS"), QList<int>(), QString(), 0},
            {9, QStringLiteral("DIGI WebPrime-S POS Register"), QStringLiteral("DIGI WebPrime-S POS Register"), QString(),
             PictureKeys(9, 66, 8, 198), QString(), 12},
            {10, QStringLiteral("Preh MCI 60"), QStringLiteral("Preh MCI 60"), QStringLiteral("TPrehMCI60DM"),
             PictureKeys(10, 60, 8, 188), QString(), 10},
        };
    }();
    return types;
}

// The pointer leads into the static list: the caller does not own it, and it stays valid while the
// program runs.
const TKeyboardType *KeyboardType(int value)
{
    for (const TKeyboardType &type : KeyboardTypes()) {
        if (type.Value == value)
            return &type;
    }
    return nullptr;
}

// Within each map a code stands once, while several codes may lead to the same VK_ID, as 9 and 13
// both give 13 for type 0. Types 2, 4, 8 and 10 have no case and get the empty list.
QList<QPair<int, int>> DefaultKeyMap(int keyboardType)
{
    switch (keyboardType) {
    case 0:
    case 7: {
        // The numeric pad's "*" is the quantity key ("3*" and the scanned code sell 3); F2 pays in cash.
        QList<QPair<int, int>> pairs = Identity(96, 105);
        pairs << Pairs({ { 106, 113 } }) << Identity(37, 40)
              << Pairs({ { 27, 27 }, { 13, 13 }, { 9, 13 }, { 8, 8 }, { 112, 112 }, { 113, 114 },
                     { 114, 115 }, { 115, 116 }, { 116, 124 }, { 110, 110 }, { 123, 123 } });
        return pairs;
    }
    case 1:
        return Pairs({{125, 96}, {13, 96},   {126, 97},  {14, 98},   {30, 99},   {127, 100}, {15, 101}, {31, 102},
                      {124, 103}, {12, 104}, {28, 105},  {27, 106},  {29, 110},  {123, 8},   {80, 112}, {75, 27},
                      {76, 114}, {79, 115},  {78, 116},  {77, 124},  {59, 119},  {60, 125},  {62, 117}, {107, 120},
                      {108, 130}, {111, 113}, {110, 128}, {109, 128}, {142, 13}, {141, 13},  {159, 118}, {158, 132},
                      {157, 132}, {187, 123}, {171, 133}});
    case 3:
        return Pairs({{112, 27},  {113, 114}, {114, 115}, {115, 116}, {116, 124}, {110, 110}, {121, 112}, {48, 38},
                      {74, 40},   {81, 103},  {82, 104},  {83, 105},  {13, 100},  {27, 101},  {32, 102},  {45, 97},
                      {46, 98},   {106, 99},  {186, 96},  {187, 96},  {188, 110}, {122, 132}, {123, 132}, {220, 132},
                      {221, 132}, {107, 13},  {189, 13},  {109, 128}, {190, 128}, {111, 123}, {219, 123}});
    case 5: {
        QList<QPair<int, int>> pairs = Pairs({{48, 96}, {35, 96}});
        // Turns 49 to 57 into 97 to 105, following the 96 that 48 gets above: the codes of the
        // numeric pad's digits lie 48 above those of the main digit keys.
        for (int code = 49; code <= 57; ++code)
            pairs.append({code, code + 48});
        pairs << Pairs({{27, 106}, {47, 110}, {65, 27},  {66, 114}, {67, 115}, {68, 116}, {69, 124}, {70, 119},
                        {71, 125}, {73, 117}, {75, 120}, {76, 130}, {77, 113}, {78, 128}, {79, 128}, {84, 13},
                        {85, 13},  {88, 118}, {89, 132}, {90, 132}, {8, 123},  {41, 133}});
        return pairs;
    }
    case 6: {
        QList<QPair<int, int>> pairs = Identity(96, 105);
        pairs << Pairs({{133, 106}, {190, 110}, {132, 112}, {113, 143}, {114, 115}, {115, 114}, {116, 27},
                        {117, 119}, {118, 116}, {119, 124}, {125, 133}, {127, 128}, {129, 130}, {130, 113},
                        {131, 118}, {65, 8},    {68, 13},   {69, 13},   {78, 123},  {79, 123},  {82, 133},
                        {83, 132},  {84, 132}});
        return pairs;
    }
    case 9: {
        QList<QPair<int, int>> pairs = Identity(65, 90);
        pairs << Identity(48, 57)
              << Pairs({ { 190, 190 }, { 27, 27 }, { 32, 32 }, { 13, 13 }, { 9, 13 }, { 8, 8 }, { 112, 112 },
                     { 113, 114 }, { 114, 115 }, { 115, 116 }, { 116, 124 }, { 110, 110 }, { 123, 123 },
                     { 106, 113 } });
        return pairs;
    }
    default:
        return {};
    }
}

QHash<int, QString> MappedKeyNames(const QList<QPair<int, int>> &codeToVirtual)
{
    QList<QPair<int, int>> sorted = codeToVirtual;
    // Makes the order of the names depend on the codes alone, not on the order of the rows. With
    // the pairs (13, 13) and (9, 13), the text for 13 names key 9 first and key 13 second.
    std::sort(sorted.begin(), sorted.end());
    QHash<int, QStringList> names;
    for (const auto &[code, virtualKey] : sorted) {
        QString name = WindowsKeyName(code);
        if (name.isEmpty() || name.startsWith(u"key ("))
            name = QString::number(code);
        QStringList &list = names[virtualKey];
        // The same pair can come from several groups, and two codes can share a name; either would
        // otherwise show twice in the text.
        if (!list.contains(name))
            list << name;
    }
    QHash<int, QString> texts;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        texts.insert(it.key(), it.value().join(QStringLiteral(", ")));
    return texts;
}

// "03" passes, "33" fails on the repeat and "4" on the range. The empty text passes too, as there
// is no character to reject.
bool IsFunctionStatus(const QString &status)
{
    QString seen;
    for (const QChar c : status) {
        if (c < u'0' || c > u'3' || seen.contains(c))
            return false;
        seen += c;
    }
    return true;
}

QString BuiltInFunctionCommand(int functionId)
{
    // Ids may share a command, as 9, 10 and 17 do. Each id has to stand once, because the search
    // stops at the first match.
    static const QPair<int, const char *> commands[] = {
        {1, "[OPEN]"},           {2, "[CLOSE]"},        {3, "[LOCK]"},          {4, "[UNLOCK]"},
        {5, "[VOID]"},           {6, "[VOID RECEIPT]"}, {7, "[X-REPORT]"},      {8, "[Z-REPORT]"},
        {9, "[SUBTOTAL]"},       {10, "[SUBTOTAL]"},    {12, "[REFUND]"},       {13, "[DISCOUNT]"},
        {14, "[COUPON]"},        {17, "[SUBTOTAL]"},    {18, "[CLOSE RECEIPT]"}, {20, "[DISCOUNT%]"},
        {21, "[VERIFY PRICE]"},  {23, "[DISCONNECT]"},  {24, "[CONNECT]"},      {26, "[LOYALTY CARD]"},
        {27, "[TOTAL DISCOUNT%]"}, {28, "[TOTAL DISCOUNT]"}, {29, "[LOGIN]"},   {30, "[LOGOUT]"},
        {41, "[CASH OPEN]"},     {42, "[CASH IN]"},     {43, "[CASH OUT]"},     {44, "[CASH CLOSE]"},
    };
    for (const auto &[id, command] : commands) {
        if (id == functionId)
            return QString::fromLatin1(command);
    }
    return QString();
}

TMacroCheck CheckMacroText(const QString &macro)
{
    QString text = macro;
    // Only a to z change, so both texts keep their positions.
    QString upper = text;
    // A full Unicode upper-casing could lengthen the text, as "ß" becomes "SS", and a place found
    // in upper would then miss its counterpart in text.
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    const auto replace = [&text, &upper](const QString &placeholder, const QString &by) {
        // Searches from the start after each replacement and ends because neither "&1" nor "&2"
        // brings in a new placeholder. Both texts get the same change to stay aligned: "%Status+1"
        // becomes "&1+1".
        for (qsizetype at = upper.indexOf(placeholder); at >= 0; at = upper.indexOf(placeholder)) {
            text.replace(at, placeholder.size(), by);
            upper.replace(at, placeholder.size(), by);
        }
    };
    replace(QStringLiteral("%STATUS"), QStringLiteral("&1"));
    replace(QStringLiteral("%DATA"), QStringLiteral("&2"));

    FormulaEvaluator evaluator;
    evaluator.init(false, false, false, false, 1);
    // Supplies fixed values for references, so that the check needs no running sale. For kinds
    // other than 1 to 4 the value stays as the evaluator passed it.
    const FormulaReferenceCallback reference = [](int kind, int, const QString &, FormulaValue &value, int &, int &) {
        if (kind >= 1 && kind <= 3)
            value = FormulaValue::fromNumber(1);
        else if (kind == 4)
            value = FormulaValue::fromText(QString());
    };
    FormulaValue value;
    FormulaError error;
    int context = 0;
    TMacroCheck check;
    // An error position other than 0 fails the check even if evaluate returns true. A macro that
    // passes returns the defaults of TMacroCheck.
    if (!evaluator.evaluate(text, 0, value, error, context, {}, reference) || error.position != 0) {
        check.Ok = false;
        check.ErrorText = error.text;
        check.ErrorPosition = error.position;
    }
    // Reached after a failure as well, since nothing above returns early; a new early return would
    // have to call it too.
    evaluator.done();
    return check;
}

int BestCardMask(const QString &number, const QStringList &masks)
{
    int best = -1;
    // Starts below 0 so that a mask of stars only, whose significant length is 0, can still be
    // chosen when nothing better fits.
    qsizetype bestLength = -1;
    for (int i = 0; i < masks.size(); ++i) {
        const QString &mask = masks.at(i);
        if (!MatchesCharMask(number, mask))
            continue;
        QString significant = mask;
        while (significant.endsWith(u'*'))
            significant.chop(1);
        // For the number 451234, "4*****" counts 1 and "45****" counts 2, so the second wins.
        // Stars inside a mask count: "4**1**" has length 4. On a tie the earlier mask stays,
        // because the comparison is strict.
        if (significant.size() > bestLength) {
            best = i;
            bestLength = significant.size();
        }
    }
    return best;
}

} // namespace PosKeyRules
