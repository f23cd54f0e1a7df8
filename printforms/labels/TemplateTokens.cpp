/*
 * Splits a template line into tokens by looking at the character at a position and reading on as
 * far as that kind of token goes. Words are looked up in a table indexed by the sum of their
 * letter values and then compared letter by letter. The line reader calls the single-token reader
 * repeatedly, each time from the end of the token before, so the tokens cover the line without
 * gaps. Nothing but the constant keyword table outlives a call.
 */
#include "TemplateTokens.h"

#include <array>
#include <vector>

namespace {

using Kind = TTemplateTokenKind;

// Case makes no difference, and characters other than letters and the underscore count as 0, so
// '#' and '^' add nothing to a word's sum.
int LetterValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 1;
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 1;
    if (u == u'_')
        return 31;
    return 0;
}

bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'#' || u == u'^' || u == u'_' || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

struct TKeyword
{
    const char *Text;
    Kind TokenKind;
};

// The keywords by the sum of their letter values.
const std::vector<TKeyword> &SlotKeywords(int slot)
{
    // A keyword must stand in the slot of its own letter sum, or the lookup misses it: cr is 3 +
    // 18 = 21 and crlf is 21 + 12 + 6 = 39.
    static const std::array<std::vector<TKeyword>, 90> table = [] {
        std::array<std::vector<TKeyword>, 90> slots;
        slots[0] = {{"#", Kind::Key}};
        slots[12] = {{"^ff", Kind::Power}};
        slots[18] = {{"^+lf", Kind::Power}, {"^-lf", Kind::Power}, {"^lf", Kind::Power}};
        slots[21] = {{"^cr", Kind::Power}, {"^-cr", Kind::Power}, {"^+cr", Kind::Power}};
        slots[27] = {{"^esc", Kind::Power}};
        slots[39] = {{"^crlf", Kind::Power}};
        slots[49] = {{"^Escape", Kind::Power}};
        slots[68] = {{"^nocrlf", Kind::Power}};
        slots[89] = {{"^nolinefeed", Kind::Power}};
        return slots;
    }();
    return table[size_t(slot)];
}

Kind WordKind(QStringView word)
{
    int sum = 0;
    for (const QChar c : word)
        sum += LetterValue(c);
    // 89 is the last slot, so a larger sum must not reach the table.
    if (sum > 89)
        return Kind::Identifier;
    for (const TKeyword &keyword : SlotKeywords(sum)) {
        const QLatin1String text(keyword.Text);
        // Different words can share a sum, so the length and each letter are compared too.
        if (text.size() != word.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < word.size() && same; ++i)
            same = LetterValue(text[i]) == LetterValue(word[i]);
        if (same)
            return keyword.TokenKind;
    }
    return Kind::Identifier;
}

TTemplateToken Token(Kind kind, int start, int end) { return {kind, start, end - start}; }

} // namespace

TTemplateToken NextTemplateToken(const QString &line, int pos)
{
    const int size = int(line.size());
    if (pos >= size)
        return {Kind::Null, pos, 0};
    const QChar c = line[pos];
    const char16_t u = c.unicode();
    int end = pos + 1;
    if (u == u'\r') {
        if (end < size && line[end] == QLatin1Char('\n'))
            ++end;
        return Token(Kind::Space, pos, end);
    }
    if (u == u'\n')
        return Token(Kind::Space, pos, end);
    if (u >= 1 && u <= 32) {
        while (end < size && line[end].unicode() >= 1 && line[end].unicode() <= 32)
            ++end;
        return Token(Kind::Space, pos, end);
    }
    if (IsWordChar(c)) {
        while (end < size && IsWordChar(line[end]))
            ++end;
        return Token(WordKind(QStringView(line).mid(pos, end - pos)), pos, end);
    }
    if (u == u';') {
        // The search is for the six characters #13#10 themselves, which become part of the
        // comment; without them it runs to the line's end.
        const qsizetype stop = line.indexOf(QLatin1String("#13#10"), end);
        return Token(Kind::Comment, pos, stop < 0 ? size : int(stop) + 6);
    }
    if (u == u'@') {
        while (end < size && IsDigit(line[end]))
            ++end;
        const QStringView digits = QStringView(line).mid(pos + 1, end - pos - 1);
        const bool atEnd = end >= size;
        // One to three digits are accepted, and three must give 1 to 200: @200 is At, @201 and
        // @1234 are Unknown.
        bool known = !digits.isEmpty() && digits.size() <= 3;
        if (known && digits.size() == 3) {
            const int number = digits.toInt();
            known = number != 0 && number <= 200;
        }
        // A number starting with 00 needs the line's end behind it: @001 is At there, but Unknown
        // when more text follows. The same goes for @0.
        if (known && !atEnd && (digits == QLatin1String("0") || digits.startsWith(QLatin1String("00"))))
            known = false;
        return Token(known ? Kind::At : Kind::Unknown, pos, end);
    }
    if (u == u'(') {
        int digits = 0;
        // (12) is one token of four characters, while (1234) stops after three digits and gives
        // (123 as Unknown.
        while (end < size && digits < 3 && IsDigit(line[end])) {
            ++end;
            ++digits;
        }
        if (digits > 0 && end >= size)
            return Token(Kind::ParenthesisFunc, pos, end);
        if (digits > 0 && line[end] == QLatin1Char(')'))
            return Token(Kind::ParenthesisFunc, pos, end + 1);
        return Token(Kind::Unknown, pos, end);
    }
    if (u == u'<') {
        if (end >= size || line[end] != QLatin1Char('%'))
            return Token(Kind::Identifier, pos, end);
        ++end;
        const auto matches = [](int step, QChar ch) {
            switch (step) {
            case 0:
                return ch == QLatin1Char('S') || ch == QLatin1Char('s');
            case 1:
                return ch == QLatin1Char('P') || ch == QLatin1Char('p');
            case 2:
                return ch >= QLatin1Char('1') && ch <= QLatin1Char('9');
            default:
                return ch == QLatin1Char('>');
            }
        };
        for (int step = 0; step < 4; ++step) {
            // A tag cut off by the line's end still has the script kind, so <%S is coloured while
            // it is being typed.
            if (end >= size)
                return Token(Kind::SignProScript, pos, end);
            if (!matches(step, line[end]))
                return Token(Kind::Unknown, pos, end + 1);
            ++end;
        }
        return Token(Kind::SignProScript, pos, end);
    }
    return Token(Kind::Unknown, pos, end);
}

QList<TTemplateToken> TemplateLineTokens(const QString &line)
{
    QList<TTemplateToken> tokens;
    int pos = 0;
    for (;;) {
        const TTemplateToken token = NextTemplateToken(line, pos);
        if (token.Kind == Kind::Null || token.Length <= 0)
            break;
        tokens.append(token);
        pos = token.Start + token.Length;
    }
    return tokens;
}
