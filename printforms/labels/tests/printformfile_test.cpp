/*
 * Checks the label print form library through its free functions: field lists per form type, line
 * number limits, automatic comments, and reading and writing the form text. Most tests compare
 * literal inputs with literal results. The round trip instead feeds the writer's output back to
 * the reader, so both must agree on section headers, separators and line endings.
 */
#include <printforms/labels/PrintFormFile.h>

#include <gtest/gtest.h>

TEST(PrintFormFields, ListsFollowTheFormType)
{
    const auto &documents = PrintFormFields(1);
    ASSERT_FALSE(documents.empty());
    // Order matters here, not just membership: the first, last and post-501 positions are all
    // pinned, so re-sorting the list breaks this test.
    EXPECT_EQ(documents.front().Number, 1);
    // The rows appended at creation follow 501.
    const auto after501 = std::find_if(documents.begin(), documents.end(),
                                       [](const TPrintFormField &f) { return f.Number == 501; });
    ASSERT_NE(after501, documents.end());
    EXPECT_EQ((after501 + 1)->Number, 223);
    EXPECT_EQ(documents.back().Number, 497);
    EXPECT_EQ(PrintFormFields(2).back().Number, 100);
    EXPECT_EQ(PrintFormFields(7).back().Number, 102);
    EXPECT_TRUE(PrintFormFields(3).empty());
}

TEST(PrintFormFieldLines, NumberOutsideOneToTwoHundredIsRefused)
{
    // Both limits are inclusive. An empty string means the number is accepted; otherwise the
    // result is the message itself.
    EXPECT_EQ(CheckFieldLineNumber(0), QStringLiteral("Εκτός ορίων (1-200)"));
    EXPECT_EQ(CheckFieldLineNumber(201), QStringLiteral("Εκτός ορίων (1-200)"));
    EXPECT_TRUE(CheckFieldLineNumber(1).isEmpty());
    EXPECT_TRUE(CheckFieldLineNumber(200).isEmpty());
}

TEST(PrintFormFieldLines, FieldReferenceFillsAnEmptyOrAutomaticComment)
{
    EXPECT_EQ(AutomaticFieldComment(QStringLiteral("&52"), 1, QString()), QStringLiteral("(Επωνυμία πελάτη)"));
    // A comment in parentheses counts as automatic and is replaced, even when the reference sits
    // inside an expression. Plain text, as in the next check, is kept.
    EXPECT_EQ(AutomaticFieldComment(QStringLiteral("LEFT(&52,10)"), 1, QStringLiteral("(Σειρά)")),
              QStringLiteral("(Επωνυμία πελάτη)"));
    EXPECT_EQ(AutomaticFieldComment(QStringLiteral("&52"), 1, QStringLiteral("Πελάτης")), QStringLiteral("Πελάτης"));
    EXPECT_EQ(AutomaticFieldComment(QStringLiteral("&51"), 2, QString()), QStringLiteral("(Προμηθευτής)"));
    // An unknown field number yields no comment, and an expression without a reference leaves even
    // a parenthesised comment alone.
    EXPECT_EQ(AutomaticFieldComment(QStringLiteral("&999"), 1, QString()), QString());
    EXPECT_EQ(AutomaticFieldComment(QStringLiteral("1+2"), 1, QStringLiteral("(x)")), QStringLiteral("(x)"));
}

struct LineCase
{
    const char *text;
    TPrintFormLine expected;
};

class PrintFormFileLines : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(PrintFormFileLines, ValuesCountOnlyBeforeASemicolon)
{
    EXPECT_EQ(ReadPrintFormLine(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PrintFormFileLines,
    ::testing::Values(LineCase{"12;&52;30;0;1;Όνομα;", {12, QStringLiteral("&52"), 30, 0, 1, QStringLiteral("Όνομα")}},
                      LineCase{"12;&52;30", {12, QStringLiteral("&52"), 0, 0, 0, QString()}},
                      LineCase{"", {0, QString(), 0, 0, 0, QString()}},
                      LineCase{"x; LEFT(@1) ;  ;2;3; a b ;", {0, QStringLiteral(" LEFT(@1) "), 0, 2, 3, QStringLiteral(" a b ")}}));

TEST(PrintFormFile, WrittenAndReadGivesTheSameForm)
{
    TPrintFormFile file;
    file.Template = QStringLiteral("#;κεφαλίδα\r\n@1 @2\r\n#(0)\r\n\r\n#\r\n");
    file.Lines = {{1, QStringLiteral("&52"), 30, 0, 1, QStringLiteral("(Επωνυμία πελάτη)")},
                  {7, QStringLiteral("LEFT(&203,10)+\"α\""), 10, 2, 2, QString()}};
    // Settings follow the key order, so the ending checked below requires QrSize to be the last
    // key.
    for (const QString &key : PrintFormSettingKeys())
        file.Settings.append({key, key == QLatin1String("Font") ? QStringLiteral("Courier New") : QStringLiteral("1")});
    const QString text = PrintFormFileText(file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Section 1]\r\n#;κεφαλίδα\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Section 2]\r\n1;&52;30;0;1;(Επωνυμία πελάτη);\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("QrSize=1\r\n[End]\r\n")));

    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text ends with a line break, so the split leaves an empty last element that is not a
    // line.
    lines.removeLast();
    const TPrintFormFile read = ReadPrintFormFile(lines);
    EXPECT_EQ(read.Template, file.Template);
    EXPECT_EQ(read.Lines, file.Lines);
    EXPECT_EQ(read.Settings, file.Settings);
}

TEST(PrintFormFile, MissingSectionsReadAsEmpty)
{
    // Font=x comes after [End], so it must not become a setting.
    const TPrintFormFile read = ReadPrintFormFile({QStringLiteral("[Section 2]"), QStringLiteral("3;@1;"),
                                                   QStringLiteral("[End]"), QStringLiteral("Font=x")});
    EXPECT_TRUE(read.Template.isEmpty());
    ASSERT_EQ(read.Lines.size(), 1);
    EXPECT_EQ(read.Lines[0].No, 3);
    EXPECT_TRUE(read.Settings.isEmpty());
}
