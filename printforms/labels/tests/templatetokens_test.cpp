/*
 * Checks how TemplateLineTokens cuts one line of a label template into tokens. Each TokenCase
 * pairs a line with the kinds and texts expected from it; Tokens runs the tokenizer and turns its
 * positions back into text, so a wrong start or length shows up as a wrong text. The expected
 * texts of each case join up to the whole line, spaces included.
 */
#include <printforms/labels/TemplateTokens.h>

#include <gtest/gtest.h>

namespace {

using K = TTemplateTokenKind;

struct Tok
{
    K Kind;
    QString Text;
    bool operator==(const Tok &) const = default;
};

// GoogleTest finds this overload through the namespace of Tok and uses it in failure messages; the
// kind appears as its number.
void PrintTo(const Tok &tok, std::ostream *os) { *os << int(tok.Kind) << ":" << tok.Text.toStdString(); }

std::vector<Tok> Tokens(const QString &line)
{
    std::vector<Tok> result;
    // Start and Length are used as QString positions, so a Greek letter counts as one, not as its
    // two UTF-8 bytes.
    for (const TTemplateToken &token : TemplateLineTokens(line))
        result.push_back({token.Kind, line.mid(token.Start, token.Length)});
    return result;
}

Tok T(K kind, const char *text) { return {kind, QString::fromUtf8(text)}; }

struct TokenCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and keep to
    // ASCII letters and digits.
    const char *name;
    const char *line;
    std::vector<Tok> tokens;
};

class TemplateTokens : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TemplateTokens, LineGivesTheseTokens)
{
    EXPECT_EQ(Tokens(QString::fromUtf8(GetParam().line)), GetParam().tokens);
}

// What follows a token can decide its kind: "@0" is an At token at the end of the line but Unknown
// before a space.
INSTANTIATE_TEST_SUITE_P(
    Lines, TemplateTokens,
    ::testing::Values(
        TokenCase{"PartMarkerRepeatAndComment", "#(0);Επαναλαμβανόμενο τμήμα",
                  {T(K::Key, "#"), T(K::ParenthesisFunc, "(0)"), T(K::Comment, ";Επαναλαμβανόμενο τμήμα")}},
        TokenCase{"ControlWordsIgnoreCase", "^CRLF ^crlf ^nocr",
                  {T(K::Power, "^CRLF"), T(K::Space, " "), T(K::Power, "^crlf"), T(K::Space, " "),
                   T(K::Identifier, "^nocr")}},
        TokenCase{"SignStopsAWord", "^-lf", {T(K::Key, "^"), T(K::Unknown, "-"), T(K::Identifier, "lf")}},
        TokenCase{"DoubleCaretIsOnePowerToken", "^^lf", {T(K::Power, "^^lf")}},
        TokenCase{"LongControlWords", "^nolinefeed ^Escape",
                  {T(K::Power, "^nolinefeed"), T(K::Space, " "), T(K::Power, "^Escape")}},
        TokenCase{"FieldReferenceBounds", "@200 @201 @5",
                  {T(K::At, "@200"), T(K::Space, " "), T(K::Unknown, "@201"), T(K::Space, " "), T(K::At, "@5")}},
        TokenCase{"LeadingZeros", "@0 @007 @0123 @05 ",
                  {T(K::Unknown, "@0"), T(K::Space, " "), T(K::Unknown, "@007"), T(K::Space, " "),
                   T(K::Unknown, "@0123"), T(K::Space, " "), T(K::At, "@05"), T(K::Space, " ")}},
        TokenCase{"ZeroAtTheEndOfTheLine", "@0", {T(K::At, "@0")}},
        TokenCase{"ScriptTags", "<%sp3><%SP0>",
                  {T(K::SignProScript, "<%sp3>"), T(K::Unknown, "<%SP0"), T(K::Unknown, ">")}},
        TokenCase{"ScriptTagCutByTheLineEnd", "<%S", {T(K::SignProScript, "<%S")}},
        TokenCase{"LessThanAlone", "<a", {T(K::Identifier, "<"), T(K::Identifier, "a")}},
        TokenCase{"EmptyParentheses", "()", {T(K::Unknown, "("), T(K::Unknown, ")")}},
        TokenCase{"CommentEndsAfterLineEndCode", "; text #13#10 @5",
                  {T(K::Comment, "; text #13#10"), T(K::Space, " "), T(K::At, "@5")}}),
    [](const ::testing::TestParamInfo<TokenCase> &info) { return std::string(info.param.name); });

} // namespace
