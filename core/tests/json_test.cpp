/*
 * Checks the JSON writer and the text helpers around it. The document tests build a tree through
 * the Add methods and compare the text it produces, the layout, the lookup of child objects and
 * the errors for required values. The remaining tests work on plain strings: escaping and its
 * reverse, laying out existing JSON, and scanning for the value of one key. The number test
 * changes a program-wide format and must put it back for the tests that follow.
 */
#include <core/json/jsonarray.h>
#include <core/json/jsondocument.h>
#include <core/json/jsonerror.h>
#include <core/json/jsontext.h>
#include <core/numbers/NumberFormat.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>

namespace {

// Returns the message of the TJsonError that build raises. When nothing is raised it returns a
// marker that differs from the expected messages, so a missing error fails the comparison. Other
// exception types pass through to the test framework.
QString requiredErrorOf(const std::function<void()> &build)
{
    try {
        build();
    } catch (const TJsonError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

TEST(JsonDocument, WritesMembersInOrderOnOneLineAndLaysThemOut)
{
    TJsonDocument document;
    document.AddString(QStringLiteral("a"), QStringLiteral("x"));
    // AddObject returns the new child, so members can be added to it in the same statement.
    document.AddObject(QStringLiteral("b"))->AddFloat(QStringLiteral("c"), 1.5);

    EXPECT_EQ(document.ToText(), QStringLiteral(R"({ "a": "x", "b": { "c": 1.5 } })"));
    EXPECT_EQ(document.GetFormattedText(),
              QStringLiteral("{\r\n  \"a\": \"x\",\r\n  \"b\": {\r\n    \"c\": 1.5\r\n  }\r\n}"));
}

// Emptiness spreads upwards: customer holds two empty strings and lines holds one, so both
// containers vanish along with their names. False is a real value and stays. A document with
// nothing to write gives an empty text, not a pair of braces.
TEST(JsonDocument, LeavesOutWhatHasNothingToWrite)
{
    TJsonDocument empty;
    EXPECT_EQ(empty.ToText(), QString());
    EXPECT_EQ(empty.GetFormattedText(), QString());

    TJsonDocument document;
    TJsonObject *customer = document.AddObject(QStringLiteral("customer"));
    customer->AddString(QStringLiteral("name"), QString());
    customer->AddString(QStringLiteral("vat"), QString());
    document.AddArray(QStringLiteral("lines"))->AddString(QString());
    document.AddBoolean(QStringLiteral("paid"), false);
    EXPECT_EQ(document.ToText(), QStringLiteral(R"({ "paid": false })"));
}

TEST(JsonDocument, WritesEveryKindOfMember)
{
    TJsonDocument document;
    // The quote, backslash, carriage return and line feed come out escaped, while the slash and
    // the Greek letters come out as they are.
    document.AddString(QStringLiteral("text"), QStringLiteral("Α\"β\\\r\n/"));
    document.AddBoolean(QStringLiteral("yes"), true);
    document.AddNull(QStringLiteral("none"));
    // The clock time is expected unshifted: 09:05 is written as T09:05:00Z.
    document.AddDateTime(QStringLiteral("when"), QDateTime(QDate(2024, 2, 1), QTime(9, 5, 0)));
    TJsonArray *lines = document.AddArray(QStringLiteral("lines"));
    lines->AddString(QStringLiteral("one"));
    lines->AddObject()->AddFloat(QStringLiteral("qty"), 2);
    // This object stays empty and so leaves no element in the array.
    lines->AddObject();
    EXPECT_EQ(document.ToText(),
              QStringLiteral(R"({ "text": "Α\"β\\\r\n/", "yes": true, "none": null, "when": "2024-02-01T09:05:00Z", )"
                             R"("lines": [ "one", { "qty": 2 } ] })"));
}

TEST(JsonDocument, WritesNumbersWithAPointWhateverTheProgramSeparator)
{
    // The format is shared by the whole program. The checks below use EXPECT, which carries on
    // after a failure, so the restoring call at the end is still reached.
    const NumberFormat saved = ProgramNumberFormat();
    NumberFormat greek;
    greek.decimalSeparator = u',';
    greek.thousandSeparator = u'.';
    SetProgramNumberFormat(greek);

    // The sum 0.1 + 0.2 is slightly more than 0.3 as a double, so the writer has to round before
    // the last digits show. Very large and very small values take an exponent with a capital E and
    // no plus sign: 1e20 gives 1E20.
    const std::pair<double, const char *> cases[] = {
        {1234.5, "1234.5"}, {100, "100"}, {-2.25, "-2.25"}, {0.1 + 0.2, "0.3"}, {0, "0"},
        {1e20, "1E20"},     {1.5e-7, "1.5E-7"},
    };
    for (const auto &[value, literal] : cases) {
        TJsonDocument document;
        document.AddFloat(QStringLiteral("v"), value);
        EXPECT_EQ(document.ToText(), QStringLiteral("{ \"v\": ") + QString::fromLatin1(literal) + QStringLiteral(" }"));
    }
    SetProgramNumberFormat(saved);
}

// The message shows the path with slashes even where the name was given with backslashes. A value
// below a child object gets that object's path in front: /invoice and /total give /invoice/total.
// With no name at all the message speaks of a value only.
TEST(JsonDocument, RequiredEmptyValuesRaiseWithTheirPath)
{
    EXPECT_EQ(requiredErrorOf([] {
                  TJsonDocument document;
                  document.AddString(QStringLiteral("Customer\\Name"), QString(), true);
              }),
              QStringLiteral("\"Customer/Name\" is required"));
    EXPECT_EQ(requiredErrorOf([] {
                  TJsonDocument document;
                  document.AddString(QString(), QString(), true);
              }),
              QStringLiteral("Value is required"));
    EXPECT_EQ(requiredErrorOf([] {
                  TJsonDocument document;
                  document.AddVariant(QVariant(), QStringLiteral("party\\vat"), true);
              }),
              QStringLiteral("\"party/vat\" is required"));
    EXPECT_EQ(requiredErrorOf([] {
                  TJsonDocument document;
                  document.AddObject(QStringLiteral("invoice"))->AddVariant(QVariant(), QStringLiteral("/total"), true);
              }),
              QStringLiteral("\"/invoice/total\" is required"));
    EXPECT_EQ(requiredErrorOf([] {
                  TJsonDocument document;
                  document.AddVariant(QVariant(), QString(), true);
              }),
              QStringLiteral("Value is required"));
}

// A backslash separates the steps of the path, and objects already present are reused without
// regard to case, so A\s lands in the existing a. Adding a\b\c twice keeps both members instead of
// replacing the first. A null variant, an empty string and a bare time write nothing, and a date
// is written as its midnight.
TEST(JsonDocument, AddVariantWalksThePathAndWritesByType)
{
    TJsonDocument document;
    document.AddVariant(QVariant(), QStringLiteral("skipped"));
    document.AddVariant(QVariant(1), QStringLiteral("a\\b\\c"));
    document.AddVariant(QVariant(2.5), QStringLiteral("a\\b\\c"));
    document.AddVariant(QVariant(QStringLiteral("x")), QStringLiteral("A\\s"));
    document.AddVariant(QVariant(QString()), QStringLiteral("a\\empty"));
    document.AddVariant(QVariant(true), QStringLiteral("flag"));
    document.AddVariant(QVariant(QDate(2023, 12, 31)), QStringLiteral("date"));
    document.AddVariant(QVariant(QTime(10, 0)), QStringLiteral("time"));
    EXPECT_EQ(document.ToText(),
              QStringLiteral(R"({ "a": { "b": { "c": 1, "c": 2.5 }, "s": "x" }, "flag": true, "date": "2023-12-31T00:00:00Z" })"));
}

TEST(JsonDocument, FindsChildObjectsIgnoringCaseAndKnowsTheirPath)
{
    TJsonDocument document;
    // The array has the same name apart from case and comes first, so the lookup must pass over
    // members that are not objects.
    document.AddArray(QStringLiteral("Party"));
    TJsonObject *party = document.AddObject(QStringLiteral("party"));
    TJsonObject *address = party->AddObject(QStringLiteral("address"));

    EXPECT_EQ(document.FindObject(QStringLiteral("PARTY")), party);
    EXPECT_EQ(party->FindObject(QStringLiteral("Address")), address);
    // The search covers direct children only; address lies one level deeper.
    EXPECT_EQ(document.FindObject(QStringLiteral("address")), nullptr);
    EXPECT_EQ(document.GetPath(), QString());
    EXPECT_EQ(party->GetPath(), QStringLiteral("/party"));
    EXPECT_EQ(address->GetPath(), QStringLiteral("/party/address"));
    EXPECT_EQ(address->Parent(), party);
}

// Each row is checked in both directions, so unescaping must restore exactly what escaping
// changed. Control characters without a short escape, such as character 1, pass through raw.
TEST(JsonEscape, EscapesControlQuoteAndBackslashOnly)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\r\n"), QStringLiteral("\\r\\n")},
        {QStringLiteral("a\tb\bc\fd"), QStringLiteral("a\\tb\\bc\\fd")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\\"hi\\\"")},
        {QStringLiteral("C:\\dir/file"), QStringLiteral("C:\\\\dir/file")},
        {QStringLiteral("Ελλάδα"), QStringLiteral("Ελλάδα")},
        {QString(QChar(1)), QString(QChar(1))},
    };
    for (const auto &[text, escaped] : cases) {
        EXPECT_EQ(JsonEscape(text), escaped);
        EXPECT_EQ(JsonUnescape(escaped), text);
    }
}

TEST(JsonUnescape, DecodesEscapes)
{
    // An unknown escape loses its backslash, so \x gives x. A digit that is not hexadecimal does
    // not stop the decoding: 00G1 gives character 1. Two surrogate escapes in a row join into one
    // character.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\\n"), QStringLiteral("\n")},
        {QStringLiteral("\\r\\t\\b\\f"), QStringLiteral("\r\t\b\f")},
        {QStringLiteral("\\/\\\"\\\\"), QStringLiteral("/\"\\")},
        {QStringLiteral("\\x"), QStringLiteral("x")},
        {QStringLiteral("\\u0041\\u00e9"), QStringLiteral("Aé")},
        {QStringLiteral("\\u00G1"), QString(QChar(1))},
        {QStringLiteral("\\uD83D\\uDE00"), QStringLiteral("\U0001F600")},
        // A cut-off escape at the end of the text stays as written.
        {QStringLiteral("ab\\"), QStringLiteral("ab\\")},
        {QStringLiteral("ab\\u12"), QStringLiteral("ab\\u12")},
    };
    for (const auto &[escaped, text] : cases)
        EXPECT_EQ(JsonUnescape(escaped), text) << qPrintable(escaped);
}

// All four digits count, in either letter case: 03A3 is Σ, while its last two digits alone would
// give another character.
TEST(JsonUnescape, DecodesCodesAbove255ToTheirCharacter)
{
    EXPECT_EQ(JsonUnescape(QStringLiteral("\\u03A3\\u03c9")), QStringLiteral("Σω"));
    EXPECT_EQ(JsonUnescape(QStringLiteral("\\u20AC")), QStringLiteral("€"));
}

// The string state decides what is layout. The first string ends in an escaped backslash, so the
// quote after it closes the string; in the second the escaped quote does not, and the brace behind
// it causes no indent. An empty object still gets an indented blank line.
TEST(FormatJson, KeepsStringsIntactAndDropsBlanksOutside)
{
    const QString text = QStringLiteral("{\"a\" :  \"x y\\\\\", \"b\":[1,\"q\\\"{\"],\t\"c\":{}}");
    EXPECT_EQ(FormatJson(text), QStringLiteral("{\r\n  \"a\": \"x y\\\\\",\r\n  \"b\": [\r\n    1,\r\n    \"q\\\"{\"\r\n  ],"
                                               "\r\n  \"c\": {\r\n    \r\n  }\r\n}"));
}

// This is a text scan, not a parser. The colon must follow the quoted key directly and the case
// must match, otherwise the result is empty. Blanks after the colon are skipped, quotes around the
// value are dropped, and a missing closing brace does no harm.
TEST(JsonValue, ScansForTheKeyFollowedByItsColon)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"id":7})", "7"},
        {R"({"id":"7"})", "7"},
        {R"({"id": 7})", "7"},
        {R"({"id": "7"})", "7"},
        {R"({"id": 7 , "x":1})", "7"},
        {R"({"id" : 7})", ""},
        {R"({"ID":7})", ""},
        {R"({"name":"say \"hi\"","id":3})", "3"},
        {R"({"other":1})", ""},
        {R"({"id":7)", "7"},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(JsonValue(QString::fromLatin1(text), QStringLiteral("id")), QString::fromLatin1(value)) << text;
    // Escaped quotes inside the value disappear together with their backslashes.
    EXPECT_EQ(JsonValue(QStringLiteral(R"({"msg":"say \"hi\" now"})"), QStringLiteral("msg")), QStringLiteral("say hi now"));
}

} // namespace
