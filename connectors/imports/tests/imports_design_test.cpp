/*
 * Checks the logic behind designing an import, without a window or a database. A chosen table
 * gives a flat list of fields, and rows of the design refer to a field by its position in that
 * list, while the saved definition refers to it by name; the tests go from names to positions and
 * back. Formulas are then evaluated against a sample record, giving either a value or a warning.
 * The last group covers the file preview, where a ruler comes before the file's text and so shifts
 * the line numbers.
 */
#include <connectors/imports/ImportDefinition.h>
#include <connectors/imports/ImportDesign.h>

#include <core/formula/FormulaEvaluator.h>
#include <core/text/codepages.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The flat-field-list position of a field of the chosen table, by name.
int Position(const TImportDesign &design, const QString &name)
{
    // FieldRows looks names up in the flat list, so a definition with one nameless-table field
    // turns a name into its position. An unknown name gives no row, hence -1.
    TImportDefinition definition;
    definition.Fields = {{name, QString(), QString()}};
    const QList<TImportFieldRow> rows = design.FieldRows(definition);
    return rows.isEmpty() ? -1 : rows.first().Field;
}

} // namespace

TEST(ImportDesign, OffersTheImportableTablesAndTheirImportableFields)
{
    TImportDesign design;
    EXPECT_EQ(design.TableChoices(),
              (QStringList{QStringLiteral("39=Είδη/Τιμές Αποθήκης"), QStringLiteral("40=Είδη/Τιμές Αποθήκης"),
                           QStringLiteral("54=Κάρτες Μελών"), QStringLiteral("55=Κάρτες Μελών (Βάση)"),
                           QStringLiteral("56=Κάτηγορίες Καρτών")}));
    EXPECT_TRUE(design.FieldChoices().isEmpty()) << "no table chosen";

    // The key is found in spite of its lower case and extra blanks, and TableKey then gives it
    // back in its own spelling.
    design.SetTable(design.IndexOfTable(QStringLiteral(" card, 1 ")));
    EXPECT_EQ(design.TableKey(), QStringLiteral("CARD,1"));
    const QStringList fields = design.FieldChoices();
    ASSERT_GE(fields.size(), 3);
    // CD_DATE (position 2) is not offered; neither are the category fields reached through CM_ID.
    EXPECT_EQ(fields.mid(0, 3), (QStringList{QStringLiteral("0=Κωδικός"), QStringLiteral("1=Επωνυμία"),
                                             QStringLiteral("3=Διεύθυνση")}));
    EXPECT_FALSE(fields.contains(QStringLiteral("%1=Κωδ.Κατ.Κάρτας").arg(Position(design, QStringLiteral("CM_CODE")))));
    EXPECT_GT(Position(design, QStringLiteral("CM_CODE")), 0) << "the flat list reaches the category";

    // An index outside the table list clears the earlier choice instead of keeping CARD,1.
    design.SetTable(999);
    EXPECT_EQ(design.TableKey(), QString());
    EXPECT_EQ(design.FieldCount(), 0);
}

TEST(ImportDesign, FieldRowsAreFoundByNameAndWrittenWithTheirOwnersTable)
{
    TImportDesign design;
    design.SetTable(design.IndexOfTable(QStringLiteral("CARD,1")));
    const int categoryCode = Position(design, QStringLiteral("CM_CODE"));

    const TImportDefinition read = TImportDefinition::Parse(QStringLiteral(
        "Table=CARD,1\r\nField[0].Name=cd_name\r\nField[0].Table=ignored\r\nField[0].Function=COPY(RECORD(,),1,10)\r\n"
        "Field[1].Name=NO_SUCH\r\nField[1].Function=1\r\nField[2].Name=CM_CODE\r\nField[2].Function=RECORD(,)\r\n"));
    const QList<TImportFieldRow> rows = design.FieldRows(read);
    ASSERT_EQ(rows.size(), 2) << "a name the table does not reach is skipped";
    // The text says cd_name and the field is CD_NAME, so names match in any letter case; its
    // position is 1, the one offered above as "1=Επωνυμία".
    EXPECT_EQ(rows[0].Field, 1);
    EXPECT_EQ(rows[0].Function, QStringLiteral("COPY(RECORD(,),1,10)"));
    EXPECT_EQ(rows[1].Field, categoryCode);

    // A row whose field lies outside the list writes nothing and takes no number,
    // so the row after it still comes back.
    const QList<TImportFieldLine> lines =
        design.FieldLines({rows[0], {design.FieldCount() + 5, QStringLiteral("X")}, {-1, QStringLiteral("Y")}, rows[1]});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].Name, QStringLiteral("CD_NAME"));
    // The table comes from the design and not from the text that was read, where this field's
    // table was "ignored".
    EXPECT_EQ(lines[0].Table, QStringLiteral("CARD,1"));
    EXPECT_EQ(lines[1].Name, QStringLiteral("CM_CODE"));
    // CM_CODE belongs to the card category that CARD,1 reaches through CM_ID, so its line names
    // CARDMODE and not the chosen table.
    EXPECT_EQ(lines[1].Table, QStringLiteral("CARDMODE"));
    TImportDefinition written;
    written.Table = design.TableKey();
    written.Fields = lines;
    const QList<TImportFieldRow> back = design.FieldRows(TImportDefinition::Parse(written.Text()));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].Field, categoryCode);
}

struct FormulaCase
{
    // One formula, the record it reads, and the outcome. Either value or error is filled, and the
    // test compares both, so a warning must come with an empty value and a value without a
    // warning.
    const char *formula;
    const char *record;
    const char *value;
    const char *error;
};

class ImportFieldFormula : public testing::TestWithParam<FormulaCase>
{
};

TEST_P(ImportFieldFormula, GivesTheShownValueOrTheWarning)
{
    const FormulaCase &c = GetParam();
    FormulaEvaluator evaluator;
    ASSERT_TRUE(evaluator.init(false, false, false, true, 1));
    const TImportFieldValue value =
        EvaluateImportField(evaluator, QString::fromUtf8(c.formula), QString::fromUtf8(c.record));
    EXPECT_EQ(value.Value, QString::fromUtf8(c.value)) << c.formula;
    EXPECT_EQ(value.Error, QString::fromUtf8(c.error)) << c.formula << ": " << value.Error.toStdString();
}

// Subtraction runs from the left, so 10-4-3 is 3; results are written with a decimal comma, and
// 10/0 gives 0 without a warning. Positions count from 1: in 1001;Χρυσή;12,50 the first semicolon
// is at 5, so POS less 1 cuts four characters, and the price starts at 12, where VAL reads 12,50
// and doubles it to 25. Where a closing sign is missing, the warning points one past the end: (1+2
// has four characters and reports 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFieldFormula,
    testing::Values(FormulaCase{"1+2*3", "", "7", ""}, FormulaCase{"(1+2)*3", "", "9", ""},
                    FormulaCase{"10-4-3", "", "3", ""}, FormulaCase{"7/2", "", "3,5", ""},
                    FormulaCase{"10/0", "", "0", ""},
                    FormulaCase{"COPY(RECORD(,),5,6)", "1001ΧΡΥΣΗ 12,50", "ΧΡΥΣΗ ", ""},
                    FormulaCase{"COPY(RECORD(,),1,POS(';',RECORD(,))-1)", "1001;Χρυσή;12,50", "1001", ""},
                    FormulaCase{"VAL(COPY(RECORD(,),12,5))*2", "1001;Χρυσή;12,50", "25", ""},
                    FormulaCase{"RECORD(,)", "1001;Χρυσή", "1001;Χρυσή", ""},
                    FormulaCase{"COPY(RECORD(,),1", "abc", "", "Λάθος τύπος παραμέτρου στη θέση 17"},
                    FormulaCase{"(1+2", "", "", "Λείπει το σύμβολο ) στη θέση 5"},
                    FormulaCase{"'abc", "", "", "Λείπει το σύμβολο ' στη θέση 5"},
                    FormulaCase{"NOSUCH(1)", "abc", "", "Λάθος συνάρτηση στη θέση 1"}));

TEST(ImportFieldFormula, TheRecordIsCutToTheLongestFormulaText)
{
    FormulaEvaluator evaluator;
    ASSERT_TRUE(evaluator.init(false, false, false, true, 1));
    // Of the 300 characters the first 255 remain, and the cut raises no warning that this test
    // looks at.
    EXPECT_EQ(EvaluateImportField(evaluator, QStringLiteral("RECORD(,)"), QString(300, u'x')).Value, QString(255, u'x'));
}

TEST(ImportPreview, TheRulerCountsColumnsOneTo999)
{
    const QStringList lines = ImportPreviewText(QString(), 0).split(u'\n');
    // The ruler ends with a line break, so splitting gives one more, empty, element after its
    // lines.
    ASSERT_EQ(lines.size(), ImportPreviewRulerLines + 1);
    EXPECT_EQ(lines[4], QString());
    for (int i = 0; i < ImportPreviewRulerLines; ++i)
        EXPECT_EQ(lines[i].size(), 999);
    // The first line carries the hundreds digit at full hundreds. Index 95 plus 4 is index 99,
    // which is column 100, and index 899 is column 900; the last column, 999, stays blank. The
    // second line does the same for tens and the third counts units.
    EXPECT_EQ(lines[0].mid(95, 10), QStringLiteral("    1     "));
    EXPECT_EQ(lines[0].at(899), u'9');
    EXPECT_EQ(lines[0].at(998), u' ');
    EXPECT_EQ(lines[1].left(20), QStringLiteral("         1         2"));
    EXPECT_EQ(lines[1].at(99), u'0');
    EXPECT_EQ(lines[2].left(12), QStringLiteral("123456789012"));
    EXPECT_EQ(lines[3], QString(999, u'-'));
}

struct PreviewCase
{
    // The value handed to the preview, as a definition's code page choice; it is an index and not
    // the code page number itself.
    int codePage;
    int fileCodePage; // the alphabet the file is written in
};

class ImportPreviewFile : public testing::TestWithParam<PreviewCase>
{
};

TEST_P(ImportPreviewFile, ShowsTheFileInItsCodePageAfterTheRuler)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ConvertCodePage(QStringLiteral("1001ΧΡΥΣΗ άλφα\r\n1002;Αργυρή;8,00\r\n"), GetParam().fileCodePage));
    file.close();
    const QStringList lines = ImportPreviewText(path, GetParam().codePage).split(u'\n');
    // Four ruler lines, two records and the empty element after the last line break make seven.
    // The records compare equal without a carriage return, so CR LF has become a single line
    // break.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[4], QStringLiteral("1001ΧΡΥΣΗ άλφα"));
    EXPECT_EQ(lines[5], QStringLiteral("1002;Αργυρή;8,00"));
}

// Choices 2 and 3 are both read with the same DOS Greek alphabet.
INSTANTIATE_TEST_SUITE_P(CodePages, ImportPreviewFile,
                         testing::Values(PreviewCase{0, CodePageWindowsGreek}, PreviewCase{1, CodePageDosGreek},
                                         PreviewCase{2, CodePageDosGreek2}, PreviewCase{3, CodePageDosGreek2}));

TEST(ImportPreview, ShowsTheFirst32KBytesAndOnlyTheRulerForAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 40,000 bytes lie beyond the limit, so 7,232 of them must be missing from the preview.
    file.write(QByteArray(40000, 'a'));
    file.close();
    const QString ruler = ImportPreviewText(QString(), 0);
    EXPECT_EQ(ImportPreviewText(path, 0), ruler + QString(32768, u'a'));
    EXPECT_EQ(ImportPreviewText(dir.filePath(QStringLiteral("missing.txt")), 0), ruler);
}

TEST(ImportPreview, PositionAndRecordLineCountTheRulerAsLineOne)
{
    EXPECT_EQ(ImportPreviewPosition(0, 0), QStringLiteral("Στήλη: 1 Γραμμή: 1"));
    EXPECT_EQ(ImportPreviewPosition(9, 3), QStringLiteral("Στήλη: 10 Γραμμή: 1"));
    EXPECT_EQ(ImportPreviewPosition(4, 4), QStringLiteral("Στήλη: 5 Γραμμή: 1"));
    EXPECT_EQ(ImportPreviewPosition(0, 6), QStringLiteral("Στήλη: 1 Γραμμή: 3"));
    // The row whose text serves as the sample record: a caret on the ruler moves down to row 4,
    // the first row of the file, and other rows stay as they are.
    EXPECT_EQ(ImportPreviewRecordLine(0), 4);
    EXPECT_EQ(ImportPreviewRecordLine(3), 4);
    EXPECT_EQ(ImportPreviewRecordLine(6), 6);
}
