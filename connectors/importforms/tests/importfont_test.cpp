/*
 * Drives the TImportFont window over the test database: definitions are typed in, loaded, saved,
 * exchanged with files and previewed. A definition lives as text in IMPORT.IMP_DATA, so the checks
 * compare that text as well as the controls and the rows of FieldMDS. Tests that load something
 * put the IMPORT row or source file in place before opening the window, as the window shows the
 * stored definition on opening. The preview tests move the caret and read back the value that the
 * current row's expression gives on that line. Messages are answered by a script, which also keeps
 * their texts for the checks.
 */
#include <connectors/imports/tests/importsdb.h>

#include <connectors/importforms/ImpImportFontFrm.h>
#include <connectors/importforms/ImportForms.h>
#include <connectors/imports/ImportDefinition.h>

#include <core/appfolder.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/text/codepages.h>
#include <core/ModalResult.h>
#include <framework/recordforms/ProjClss.h>
#include <testsupport/registrywindows.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The position of "Κάρτες Μελών" (CARD,1) in the exchange dictionary.
constexpr int CardTable = 54;

// Keeps what the tests share: a temporary folder for source and definition files, mrYes as the
// answer to whatever is asked, and the registry that opens and closes the windows.
class ImportFontTest : public ImportsDbTest
{
protected:
    void TearDown() override
    {
        // The windows go first, while the scripted answers still stand and the base fixture's
        // database is still there. Some tests leave unsaved edits behind, and a question raised on
        // closing would otherwise find no answer.
        windows.CloseAll();
        answers.Stop();
        ImportsDbTest::TearDown();
    }

    TImportFont &open()
    {
        return windows.Open<TImportFont>();
    }

    // Quotes are doubled in the data, which expressions such as POS(';',RECORD(,)) need, but not
    // in the code, so the code must hold no quote. The last arg call fills %2 and %3 in one step,
    // so a percent sign inside the data is not taken for a place marker.
    void insertDefinition(int id, const QString &code, const QString &data)
    {
        exec(QStringLiteral("INSERT INTO IMPORT (IMP_ID, IMP_CODE, IMP_DESC, IMP_DATA) VALUES (%1, '%2', 'Δοκιμή', '%3')")
                 .arg(id)
                 .arg(code, QString(data).replace(u'\'', QStringLiteral("''"))));
    }

    // The bytes go out as given, without text mode, so line ends and alphabet stay as the test
    // made them. The file closes on return, before a window reads the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // "field position|expression" of every field row, in order.
    static QStringList rows(TImportFont &form)
    {
        // Walks with the dataset's own cursor, so the current row is lost. Afterwards the first
        // row is current, wherever the cursor stood before.
        QStringList list;
        TdxMemData &data = *form.FieldMDS;
        for (data.First(); !data.Eof(); data.Next())
            list << QStringLiteral("%1|%2").arg(data.FieldByName(QStringLiteral("FIELD")).AsString(),
                                                data.FieldByName(QStringLiteral("FUNCTION")).AsString());
        data.First();
        return list;
    }

    // Begins the row through the window's own menu handler, so the row starts with the window's
    // defaults. An empty function leaves FUNCTION untouched, which lets a test see the default
    // expression.
    static void addRow(TImportFont &form, int field, const QString &function)
    {
        form.MenuNewDetailClick();
        form.FieldMDS->FieldByName(QStringLiteral("FIELD")).SetValue(field);
        if (!function.isEmpty())
            form.FieldMDS->FieldByName(QStringLiteral("FUNCTION")).SetAsString(function);
        form.FieldMDS->Post();
    }

    // Puts the preview's caret on a line and column (both from 0).
    static void moveCaret(TImportFont &form, int line, int column)
    {
        QTextCursor caret = form.Preview->textCursor();
        // position() is the offset of the line's start in the whole document, so adding the column
        // gives an absolute place. The column must lie within the line: one past its end would put
        // the caret on the next line.
        caret.setPosition(form.Preview->document()->findBlockByNumber(line).position() + column);
        form.Preview->setTextCursor(caret);
    }

    // Reads the row that is current in FieldMDS. VALUE is the result of that row's expression on
    // the caret's line, so a test moves the caret first.
    static QString shown(TImportFont &form)
    {
        return form.FieldMDS->FieldByName(QStringLiteral("VALUE")).AsString();
    }

    QTemporaryDir dir;
    TScriptedAnswers answers{mrYes};
    TRegistryWindows windows;
};

TEST_F(ImportFontTest, TheCommandIsRegistered)
{
    TFormRegistry registry;
    RegisterImportForms(registry);
    const std::unique_ptr<QWidget> window(registry.Create(QStringLiteral("TImportFont")));
    // qobject_cast gives null for a null pointer as well as for a widget of another class, so one
    // check covers both.
    EXPECT_NE(qobject_cast<TImportFont *>(window.get()), nullptr);
}

TEST_F(ImportFontTest, TwoFieldRowsAreSavedAsSixFieldLinesAndComeBack)
{
    TImportFont &form = open();
    TFIBDataSet &definition = *form.ImportFDS;
    definition.Insert();
    EXPECT_TRUE(form.InsertBox->isChecked());
    definition.FieldByName(QStringLiteral("IMP_CODE")).SetAsString(QStringLiteral("ΚΑΡ"));
    definition.FieldByName(QStringLiteral("IMP_DESC")).SetAsString(QStringLiteral("Κάρτες μελών"));
    const int card = form.TableBox->findData(CardTable);
    form.TableBox->setCurrentIndex(card);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to have the field choices filled.
    Q_EMIT form.TableBox->activated(card);
    ASSERT_TRUE(form.FieldList->RecordCount() > 0) << "choosing the table fills the field choices";
    // The first number is the field's position in the table's choices: 1 is stored as CD_NAME and
    // 0 as CD_CODE. Adding 1 before 0 shows that rows keep the order of entry, not that of the
    // fields.
    addRow(form, 1, QStringLiteral("COPY(RECORD(,),1,10)"));
    addRow(form, 0, QString());
    form.Pages->setCurrentIndex(1);
    form.grab().save(ProgramFolder() + QStringLiteral("/h87c-importfont-fields.png"));
    ASSERT_TRUE(form.SaveRecord()) << answers.Texts().join(u'|').toStdString();

    // Each row becomes three lines, Name, Table and Function, numbered from 0 by the row's place,
    // so two rows give six. Each line ends in CR LF, the last one too, and the comparison is
    // exact, so a new key or another order of keys breaks it.
    EXPECT_EQ(value(QStringLiteral("SELECT IMP_DATA FROM IMPORT WHERE IMP_CODE = 'ΚΑΡ'")).toString(),
              QStringLiteral("FileName=\r\nCSId=0\r\nRSId=0\r\nDesc=Κάρτες μελών\r\nCPId=0\r\nINSERT=1\r\nUPDATE=1\r\n"
                             "INSREF=1\r\nTable=CARD,1\r\n"
                             "Field[0].Name=CD_NAME\r\nField[0].Table=CARD,1\r\nField[0].Function=COPY(RECORD(,),1,10)\r\n"
                             "Field[1].Name=CD_CODE\r\nField[1].Table=CARD,1\r\nField[1].Function=RECORD(,)\r\n"))
        << "a new row's empty expression is RECORD(,)";

    TImportFont &again = open();
    ASSERT_FALSE(again.ImportFDS->IsEmpty());
    EXPECT_EQ(rows(again), (QStringList{QStringLiteral("1|COPY(RECORD(,),1,10)"), QStringLiteral("0|RECORD(,)")}));
    EXPECT_EQ(again.TableBox->currentText(), QStringLiteral("Κάρτες Μελών"));
    EXPECT_FALSE(again.IsModified()) << "loading is no change";
    // rows() has left the first row current, so this is the caption of field 1.
    EXPECT_EQ(again.FieldMDS->FieldByName(QStringLiteral("FIELDNAME")).AsString(), QStringLiteral("Επωνυμία"));
}

TEST_F(ImportFontTest, ALoadKeepsTheFlagsAsWrittenAndStopsAtTheFirstMissingName)
{
    // The table line is in lower case and must still be recognised, and Field[0] has no Table line
    // of its own. The numbering jumps from Field[0] to Field[2], so loading ends at the missing
    // Field[1] and the CD_NAME row is not taken.
    insertDefinition(1, QStringLiteral("Α1"),
                     QStringLiteral("table=card,1\r\nCPId=1\r\nFileName=/x/y.txt\r\nUPDATE=0\r\nINSREF=\r\n"
                                    "Field[0].Name=CD_CODE\r\nField[0].Function=COPY(RECORD(,),1,4)\r\n"
                                    "Field[2].Name=CD_NAME\r\nField[2].Function=RECORD(,)\r\n"));
    TImportFont &form = open();
    EXPECT_TRUE(form.InsertBox->isChecked()) << "no INSERT= line";
    EXPECT_FALSE(form.UpdateBox->isChecked());
    EXPECT_TRUE(form.InsRefBox->isChecked()) << "only \"0\" clears a flag";
    EXPECT_EQ(rows(form), QStringList{QStringLiteral("0|COPY(RECORD(,),1,4)")});
    EXPECT_EQ(form.TableBox->currentData().toInt(), CardTable);
    EXPECT_EQ(form.EdFile->text(), QStringLiteral("/x/y.txt"));
    // CPId=1 shows as 437, while a new definition shows 928 and is saved with CPId=0.
    EXPECT_EQ(form.CPBox->currentText(), QStringLiteral("437"));
    EXPECT_FALSE(form.IsModified()) << "loading is no change";
}

TEST_F(ImportFontTest, DefinitionFilesAreReadWholeAndReplacedWhole)
{
    // Row n copies from column n*20+1, so the starts run from 1 to 581 for n = 29. The different
    // starts tell later which row is left after the deletions.
    TImportDefinition longOne;
    longOne.Table = QStringLiteral("CARD,1");
    for (int n = 0; n < 30; ++n)
        longOne.Fields.append({QStringLiteral("CD_NAME"), QStringLiteral("CARD,1"),
                               QStringLiteral("TRIM(COPY(RECORD(,),%1,20))").arg(n * 20 + 1)});
    // The test is about a definition longer than 1024 characters, so it stops here if the text
    // ever becomes shorter.
    ASSERT_GT(longOne.Text().size(), 1024);
    // Definition files are in the Greek Windows code page, so the text is converted here and
    // converted back when the written file is checked.
    const QString ifn = writeFile(QStringLiteral("long.ifn"), ConvertCodePage(longOne.Text(), CodePageWindowsGreek));

    TImportFont &form = open();
    // The chooser functions answer in place of the file dialogs. The missing file is tried while
    // the window has no record yet, so a record inserted before the read succeeds would show up as
    // a dataset that is not empty.
    form.ChooseDefinitionToRead = [&] { return dir.filePath(QStringLiteral("missing.ifn")); };
    form.RestoreFromFileClick();
    EXPECT_TRUE(form.ImportFDS->IsEmpty()) << "a failed read changes nothing";

    form.ChooseDefinitionToRead = [&] { return ifn; };
    form.RestoreFromFileClick();
    ASSERT_EQ(form.FieldMDS->RecordCount(), 30);
    // Reading from a file counts as a change, unlike loading from the database, since nothing has
    // been stored yet.
    EXPECT_TRUE(form.IsModified());
    // The definition's text has no line for the code, so a definition read from a file needs one
    // typed in before it is saved.
    form.ImportFDS->FieldByName(QStringLiteral("IMP_CODE")).SetAsString(QStringLiteral("L"));
    form.ImportFDS->FieldByName(QStringLiteral("IMP_DESC")).SetAsString(QStringLiteral("Πολλά πεδία"));
    ASSERT_TRUE(form.SaveRecord()) << answers.Texts().join(u'|').toStdString();

    // Each deletion takes the current row and the next one moves up, so 29 deletions from the top
    // leave the row of n = 29, with column 581. It is then written as Field[0].
    form.MenuDeleteDetailClick();
    while (form.FieldMDS->RecordCount() > 1)
        form.MenuDeleteDetailClick();
    form.ChooseDefinitionToWrite = [&] { return ifn; };
    form.SaveToFileClick();
    QFile written(ifn);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = ConvertCodePage(written.readAll(), CodePageWindowsGreek);
    // No save came between the deletions and the writing, so the click itself must bring IMP_DATA
    // up to date with the rows that are left.
    EXPECT_EQ(text, form.ImportFDS->FieldByName(QStringLiteral("IMP_DATA")).AsString());
    EXPECT_TRUE(text.endsWith(QStringLiteral("Field[0].Table=CARD,1\r\nField[0].Function=TRIM(COPY(RECORD(,),581,20))\r\n")))
        << "a shorter definition leaves no tail of the longer file";
}

// One source file and the way to read it. codePage goes into the definition as CPId, while
// fileAlphabet is what the bytes are written in; the two must mean the same alphabet, or the Greek
// values come out wrong.
struct PreviewRowCase
{
    const char *name;
    const char *file;
    int codePage;
    int fileAlphabet;
    const char *function;
    const char *firstValue;  // the caret in the ruler
    const char *secondValue; // the caret on the second data line
};

class ImportFontPreview : public ImportFontTest, public testing::WithParamInterface<PreviewRowCase>
{
};

TEST_P(ImportFontPreview, TheCurrentRowIsEvaluatedOnTheLineUnderTheCaret)
{
    const PreviewRowCase &c = GetParam();
    const QString path = writeFile(QStringLiteral("source.txt"),
                                   ConvertCodePage(QString::fromUtf8(c.file), c.fileAlphabet));
    insertDefinition(1, QStringLiteral("P"),
                     QStringLiteral("FileName=%1\r\nCPId=%2\r\nTable=CARD,1\r\nField[0].Name=CD_NAME\r\nField[0].Function=%3\r\n")
                         .arg(path)
                         .arg(c.codePage)
                         .arg(QString::fromUtf8(c.function)));
    TImportFont &form = open();
    form.Pages->setCurrentIndex(2);
    const QStringList lines = QString::fromUtf8(c.file).split(QStringLiteral("\r\n"));
    // Blocks 0 to 3 belong to the ruler, so the first data line is block 4 and the second is block
    // 5.
    EXPECT_EQ(form.Preview->document()->findBlockByNumber(4).text(), lines[0]);
    EXPECT_EQ(form.Preview->document()->findBlockByNumber(5).text(), lines[1]) << "CR removed";

    // Block 1 is inside the ruler, so the line is shown as 1. Column 7, counted from 0, is shown
    // as 8.
    moveCaret(form, 1, 7);
    EXPECT_EQ(form.PosLabel->text(), QStringLiteral("Στήλη: 8 Γραμμή: 1"));
    EXPECT_EQ(shown(form), QString::fromUtf8(c.firstValue)) << "the ruler stands for the first data line";
    // Block 5 less the four ruler lines is the second data line, and column 3 is shown as 4.
    moveCaret(form, 5, 3);
    EXPECT_EQ(form.PosLabel->text(), QStringLiteral("Στήλη: 4 Γραμμή: 2"));
    EXPECT_EQ(shown(form), QString::fromUtf8(c.secondValue));
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_FALSE(form.IsModified()) << "showing a value is no change";
    form.grab().save(ProgramFolder() + QStringLiteral("/h87c-importfont-%1.png").arg(QLatin1String(c.name)));
}

// In the fixed file COPY takes columns 5 to 14, so "ΧΡΥΣΗ" comes with five blanks that TRIM cuts
// off. In the separated file the first ";" is at 5 on the first line and at 6 on the second, so
// COPY takes 4 and then 5 characters.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportFontPreview,
    testing::Values(PreviewRowCase{"fixed", "1001ΧΡΥΣΗ     12,50\r\n1002ΑΡΓΥΡΗ    08,00\r\n", 1, CodePageDosGreek,
                                   "TRIM(COPY(RECORD(,),5,10))", "ΧΡΥΣΗ", "ΑΡΓΥΡΗ"},
                    PreviewRowCase{"separated", "1001;Χρυσή;12,50\r\n10002;Αργυρή;8,00\r\n", 0, CodePageWindowsGreek,
                                   "COPY(RECORD(,),1,POS(';',RECORD(,))-1)", "1001", "10002"}),
    [](const testing::TestParamInfo<PreviewRowCase> &info) { return std::string(info.param.name); });

TEST_F(ImportFontTest, ABadExpressionGivesItsWarningAndStillSaves)
{
    const QString path = writeFile(QStringLiteral("source.txt"), QByteArrayLiteral("abc\r\n"));
    insertDefinition(1, QStringLiteral("B"),
                     QStringLiteral("FileName=%1\r\nTable=CARD,1\r\nField[0].Name=CD_CODE\r\nField[0].Function=RECORD(,)\r\n")
                         .arg(path));
    TImportFont &form = open();
    moveCaret(form, 4, 1);
    EXPECT_EQ(shown(form), QStringLiteral("abc"));
    ASSERT_TRUE(answers.Asked.isEmpty());

    form.FieldMDS->Edit();
    // The expression has 22 characters and its last bracket closes (1+2), so the one for COPY is
    // missed at position 23, just past the end.
    form.FieldMDS->FieldByName(QStringLiteral("FUNCTION")).SetAsString(QStringLiteral("COPY(RECORD(,),1,(1+2)"));
    form.FieldMDS->Post();
    moveCaret(form, 4, 2);
    ASSERT_FALSE(answers.Texts().isEmpty());
    // Only the last text is compared, so the test does not settle how many times the warning is
    // given.
    EXPECT_EQ(answers.Texts().constLast(), QStringLiteral("Λείπει το σύμβολο ) στη θέση 23"));
    EXPECT_TRUE(form.IsModified());
    ASSERT_TRUE(form.SaveRecord()) << answers.Texts().join(u'|').toStdString();
    // The faulty expression is stored just as typed: the warning does not block saving, so
    // unfinished work can be kept.
    EXPECT_TRUE(value(QStringLiteral("SELECT IMP_DATA FROM IMPORT WHERE IMP_ID = 1"))
                    .toString()
                    .contains(QStringLiteral("Field[0].Function=COPY(RECORD(,),1,(1+2)\r\n")));
}

TEST_F(ImportFontTest, TheGeneralPageShowsEveryControl)
{
    TImportFont &form = open();
    // The flags and the code page checked below are the defaults of a new record, so one has to be
    // inserted first.
    form.ImportFDS->Insert();
    form.Pages->setCurrentIndex(0);
    form.grab().save(ProgramFolder() + QStringLiteral("/h87c-importfont-general.png"));
    EXPECT_FALSE(form.CSBox->isEnabled() || form.RSBox->isEnabled()) << "the separators are shown, not edited";
    EXPECT_TRUE(form.InsertBox->isChecked() && form.UpdateBox->isChecked() && form.InsRefBox->isChecked());
    EXPECT_EQ(form.TableBox->count(), 5);
    EXPECT_EQ(form.CPBox->currentText(), QStringLiteral("928"));
}

} // namespace
