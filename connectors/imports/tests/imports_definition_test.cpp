/*
 * Checks the text form of an import definition and then one run of it against a database. The
 * first tests write a definition as key=value lines, parse it back and store it through the file
 * helpers in a temporary directory. The last goes the whole way, from a definition's text and a
 * fixed-width file to rows of CARDMODE read back by SQL, and for that it uses the database of the
 * DataModTest fixture.
 */
#include <connectors/imports/ImportDefinition.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImportDefinitionText, TwoFieldRowsSaveSixFieldLinesAndComeBack)
{
    TImportDefinition definition;
    definition.FileName = QStringLiteral("/srv/ΕΙΔΗ.TXT");
    definition.CPId = 1;
    definition.Desc = QStringLiteral("Είδη");
    definition.Update = false;
    definition.Table = QStringLiteral("ITEM");
    // The formula holds commas and parentheses of its own, so a value has to run to the end of its
    // line to come back whole.
    definition.Fields = {{QStringLiteral("IT_CODE"), QStringLiteral("ITEM"), QStringLiteral("COPY(RECORD(,),1,7)")},
                         {QStringLiteral("VAT_CODE"), QStringLiteral("VAT"), QStringLiteral("RECORD(,)")}};
    const QString text = definition.Text();
    EXPECT_EQ(text, QStringLiteral("FileName=/srv/ΕΙΔΗ.TXT\r\nCSId=0\r\nRSId=0\r\nDesc=Είδη\r\nCPId=1\r\nINSERT=1\r\n"
                                   "UPDATE=0\r\nINSREF=1\r\nTable=ITEM\r\n"
                                   "Field[0].Name=IT_CODE\r\nField[0].Table=ITEM\r\nField[0].Function=COPY(RECORD(,),1,7)\r\n"
                                   "Field[1].Name=VAT_CODE\r\nField[1].Table=VAT\r\nField[1].Function=RECORD(,)\r\n"));
    const TImportDefinition back = TImportDefinition::Parse(text);
    ASSERT_EQ(back.Fields.size(), 2);
    EXPECT_EQ(back.Fields[1].Name, QStringLiteral("VAT_CODE"));
    EXPECT_EQ(back.Fields[0].Function, QStringLiteral("COPY(RECORD(,),1,7)"));
    // Writing the parsed copy again also covers the lines that are not compared one by one above.
    EXPECT_EQ(back.Text(), text);
}

TEST(ImportDefinitionText, MissingLinesReadAsTheirDefaults)
{
    const struct
    {
        // In these rows a flag goes off for 0 alone: a missing line, an empty value and the word
        // no leave it true. Keys match in any letter case. CPId is trimmed, so " 3 " gives 3, and
        // text that is no number gives 0. Fields are read from index 0 up to the first gap, so
        // Field[0] and Field[2] without a Field[1] give one field.
        const char *text;
        bool insert, update;
        int cpId, fields;
    } cases[] = {
        {"FileName=a.txt\nUPDATE=0\nfield[0].name=IT_CODE\nField[0].Function=RECORD(,)", true, false, 0, 1},
        {"INSERT=0\nCPID= 3 \nField[0].Name=A\nField[2].Name=C\nField[2].Function=X", false, true, 3, 1},
        {"insert=1\nCPId=x\nField[0].Name=A\nField[1].Name=B", true, true, 0, 2},
        {"INSERT=no\nUPDATE=\n", true, true, 0, 0},
    };
    for (const auto &c : cases) {
        const TImportDefinition d = TImportDefinition::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(d.Insert, c.insert) << c.text;
        EXPECT_EQ(d.Update, c.update) << c.text;
        EXPECT_EQ(d.CPId, c.cpId) << c.text;
        EXPECT_EQ(d.Fields.size(), c.fields) << c.text;
    }
}

TEST(ImportDefinitionText, DefinitionFilesAreReadAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ΕΙΔΗ.ifn"));
    TImportDefinition longOne;
    for (int n = 0; n < 40; ++n)
        longOne.Fields.append({QStringLiteral("F%1").arg(n), QStringLiteral("ITEM"), QStringLiteral("MID(RECORD(,),%1,5)").arg(n)});
    // Guards the test itself: with a shorter text, the check for a whole read below would prove
    // nothing.
    ASSERT_GT(longOne.Text().size(), 1024);
    ASSERT_TRUE(WriteImportDefinitionFile(path, longOne.Text()));
    QString read;
    ASSERT_TRUE(ReadImportDefinitionFile(path, read));
    EXPECT_EQ(TImportDefinition::Parse(read).Fields.size(), 40) << "a definition beyond 1,024 bytes comes back whole";

    TImportDefinition shortOne;
    shortOne.Desc = QStringLiteral("Σύντομη");
    ASSERT_TRUE(WriteImportDefinitionFile(path, shortOne.Text()));
    ASSERT_TRUE(ReadImportDefinitionFile(path, read));
    EXPECT_EQ(read, shortOne.Text()) << "no tail of the longer file is left";
    EXPECT_FALSE(ReadImportDefinitionFile(QDir(dir.path()).filePath(QStringLiteral("missing.ifn")), read));
}

} // namespace

#include <connectors/imports/AsciiImportRun.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <testsupport/datamodfixture.h>

namespace {

class AsciiImportRunTest : public DataModTest
{
protected:
    QTemporaryDir dir;
};

TEST_F(AsciiImportRunTest, ADefinitionImportsItsFileAndAMissingFileIsAnError)
{
    TImportDefinition definition;
    definition.Table = QStringLiteral("CARDMODE");
    // The lines are cut by position. Columns 1 to 7 hold the code and the description starts at
    // column 8, so ΚΑΤ1 is padded with three blanks, which TRIM takes off again. CM_COLOR has a
    // constant as its formula and needs nothing from the file.
    definition.Fields = {{QStringLiteral("CM_CODE"), QStringLiteral("CARDMODE"), QStringLiteral("TRIM(COPY(\\L,0\\,1,7))")},
                         {QStringLiteral("CM_DESC"), QStringLiteral("CARDMODE"), QStringLiteral("TRIM(COPY(RECORD(,),8,40))")},
                         {QStringLiteral("CM_COLOR"), QStringLiteral("CARDMODE"), QStringLiteral("7")}};
    const QString path = QDir(dir.path()).filePath(QStringLiteral("cards.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The definition leaves CPId at its default, and the file is written in Windows Greek to
    // match; another alphabet would spoil the Greek names compared below.
    file.write(ConvertCodePage(QStringLiteral("ΚΑΤ1   Χρυσή\r\nΚΑΤ2   Αργυρή\r\n"), CodePageWindowsGreek));
    file.close();
    QList<TAsciiImportError> errors;
    EXPECT_TRUE(RunAsciiImport(*DataMod, definition.Text(), path, errors));
    EXPECT_TRUE(errors.isEmpty());
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT LIST(CM_DESC, ',') FROM (SELECT CM_DESC FROM CARDMODE WHERE CM_CODE STARTING WITH 'ΚΑΤ' ORDER BY CM_CODE)"))
                  .toString(),
              QStringLiteral("Χρυσή,Αργυρή"));

    // The list is still empty from the first run, so the one entry counted below belongs to the
    // missing file.
    EXPECT_FALSE(RunAsciiImport(*DataMod, definition.Text(), path + QStringLiteral(".missing"), errors));
    EXPECT_EQ(errors.size(), 1);
}

} // namespace
