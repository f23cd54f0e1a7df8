/*
 * Runs the schema upgrade against the fixture's database and checks what a run leaves behind: the
 * stored version, the checkpoints reached, the messages and the tables. Most tests set the stored
 * version, give the recording form a short script of their own or leave it the embedded one, call
 * RunConversion and then read both the form and the database. A "#version" marker closes the
 * statements above it, so the stored version names the last section that was completed and the
 * next run goes on from there. The last test needs no database, as it checks just the decoding and
 * trimming of script lines.
 */
#include "schema_recordingform.h"

#include <core/data/AppInfo.h>
#include <core/forms/SchemaUpgradeForm.h>

#include <testsupport/datamodfixture.h>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The single message of a run turned away before any step, because the stored version is absent,
// empty or below the script's first marker.
const QString Refusal = QStringLiteral("Η τρέχουσα έκδοση είναι κατά πολύ νεώτερη της προηγούμενης.\r\n"
                                       "Θα πρέπει να εγκατασταθούν ενδιάμεσες εκδόσεις\r\n"
                                       "Η εφαρμογή διακόπτεται");
const QString Stopped = QStringLiteral("Η εφαρμογή διακόπτεται");

// Comment lines that stand ahead of the first marker in each script made here, as the embedded
// script opens with a comment line too.
QStringList header()
{
    return {QStringLiteral(";"), QStringLiteral(";"), QStringLiteral(";")};
}

// The name is joined into the text because SQL takes no parameter in place of a table name.
int tableRows(const QString &table)
{
    return SelectOne(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

class SchemaRunnerTest : public DataModTest
{
protected:
    // New for each test but shared by the runs within one: Reached and AfterConversionCalls add up
    // over them, while Messages holds just the latest run's.
    RecordingConvForm form;
};

TEST_F(SchemaRunnerTest, EmbeddedScriptRunsFromFirstToLastCheckpoint)
{
    const QStringList lines = LoadConvData();
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral(";"));
    QStringList markers;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            markers.append(line.mid(1));
    }
    // 1.218 to 1.964 with no number left out: 964 - 218 + 1 = 747. A new step at the end of the
    // script changes this count, the last marker below and the versions in the next two tests.
    ASSERT_EQ(markers.size(), 747);
    EXPECT_EQ(markers.first(), QStringLiteral("1.218"));
    EXPECT_EQ(markers.last(), QStringLiteral("1.964"));
    EXPECT_TRUE(lines.contains(QStringLiteral("#1.300")));
    // Greek text survives the trip through code page 1253.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Ελλάδα")));
}

TEST_F(SchemaRunnerTest, UpToDateDatabaseRunsNothing)
{
    ASSERT_EQ(StoredDbVersion(), QStringLiteral("1.964"));
    EXPECT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Reached.isEmpty());
    // The hook runs after a successful run even when there was no step to do.
    EXPECT_EQ(form.AfterConversionCalls, 1);
    EXPECT_TRUE(form.Messages.isEmpty());
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.964"));
    // The main transaction is open again for the program.
    EXPECT_TRUE(DataMod->IBTransaction.isActive());
}

TEST_F(SchemaRunnerTest, DatabaseNewerThanScriptIsLeftAlone)
{
    // Must stay one above the script's last marker, or the test no longer covers a newer database.
    SetStoredDbVersion(QStringLiteral("1.965"));
    EXPECT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Reached.isEmpty());
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.965"));
}

TEST_F(SchemaRunnerTest, EmptyOrTooOldVersionIsRefused)
{
    // "1.100" lies below the first marker, 1.218, so the script has no place to start from. The
    // second round also shows that messages don't pile up: the form is the same, yet one refusal
    // is expected each time.
    for (const QString &version : {QString(), QStringLiteral("1.100")}) {
        SCOPED_TRACE(version.toStdString());
        SetStoredDbVersion(version);
        EXPECT_FALSE(form.RunConversion());
        EXPECT_EQ(form.Messages, QStringList{Refusal});
        EXPECT_EQ(form.AfterConversionCalls, 0);
        EXPECT_TRUE(form.Reached.isEmpty());
        EXPECT_EQ(StoredDbVersion(), version);
    }
}

TEST_F(SchemaRunnerTest, MissingVersionRowIsRefused)
{
    // The row has to be deleted here, since SetStoredDbVersion can write an empty version but not
    // a missing one.
    DataMod->ExecSQL(QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = 'DBVERSION'"), true);
    EXPECT_FALSE(form.RunConversion());
    EXPECT_EQ(form.Messages, QStringList{Refusal});
    // The refused run has put the row back.
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME = 'DBVERSION'")).toInt(), 1);
}

TEST_F(SchemaRunnerTest, FailingStatementStopsAtItsCheckpointAndResumesNextRun)
{
    SetStoredDbVersion(QStringLiteral("1.218"));
    // The CREATE belongs to 1.220 and the two-line INSERT to 1.221. T_LATER doesn't exist yet, so
    // the run breaks off after 1.220 has been stored.
    form.Script = header() + QStringList{QStringLiteral("#1.218"),
                                         QStringLiteral("#1.219"),
                                         QStringLiteral("CREATE TABLE T_FIRST (X INTEGER)"),
                                         QStringLiteral("#1.220"),
                                         QStringLiteral("  INSERT INTO T_LATER (X)  "),
                                         QStringLiteral("VALUES (5)"),
                                         QStringLiteral("#1.221"),
                                         QString()};
    EXPECT_FALSE(form.RunConversion());
    EXPECT_EQ(form.Reached, (QStringList{QStringLiteral("1.219"), QStringLiteral("1.220")}));
    EXPECT_EQ(form.AfterConversionCalls, 0);
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.220"));
    // Counting proves that the table exists: the section before the failing one is kept.
    EXPECT_EQ(tableRows(QStringLiteral("T_FIRST")), 0);
    ASSERT_EQ(form.Messages.size(), 3);
    EXPECT_FALSE(form.Messages.at(0).isEmpty()); // the server's error, translated
    // The statement is reported as it was put together: each line trimmed and ended with a line
    // break, so the blanks around the INSERT are gone.
    EXPECT_EQ(form.Messages.at(1),
              QStringLiteral("Πρόβλημα κατά το Conversion \r\n\r\nINSERT INTO T_LATER (X)\r\nVALUES (5)\r\n"));
    EXPECT_EQ(form.Messages.at(2), Stopped);

    // Removes the cause of the failure. The second run must start after #1.220, because repeating
    // CREATE TABLE T_FIRST would fail on the existing table.
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE T_LATER (X INTEGER)"), true);
    // The form appends to this list; uncleared it would read 1.219, 1.220, 1.221.
    form.Reached.clear();
    EXPECT_TRUE(form.RunConversion());
    EXPECT_EQ(form.Reached, QStringList{QStringLiteral("1.221")});
    EXPECT_EQ(form.AfterConversionCalls, 1);
    EXPECT_TRUE(form.Messages.isEmpty());
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.221"));
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT X FROM T_LATER")).toInt(), 5);
}

// The upgrade window follows the run, is gone when the run stops, and only then shows
// what the run had to say, as errors in the order they arose.
TEST_F(SchemaRunnerTest, UpgradeWindowShowsTheRunsMessagesAfterItIsGone)
{
    SetStoredDbVersion(QStringLiteral("1.218"));
    form.Script = header() + QStringList{QStringLiteral("#1.218"), QStringLiteral("#1.219"),
                                         QStringLiteral("INSERT INTO T_MISSING (X) VALUES (1)"),
                                         QStringLiteral("#1.220")};
    QList<MessageRequest> shown;
    int visibleWindows = 0;
    // Takes each message in place of a dialog and answers it at once. The window count is summed
    // over all messages, so 0 at the end means that no upgrade window was visible at any of them.
    const MessageAnswerer answerer([&](const MessageRequest &request) {
        shown.append(request);
        for (QWidget *widget : QApplication::topLevelWidgets())
            visibleWindows += qobject_cast<TSchemaUpgradeForm *>(widget) && widget->isVisible() ? 1 : 0;
        return mrOk;
    });
    EXPECT_FALSE(RunSchemaUpgrade(form));
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown.at(i).icon, MessageIcon::Error);
        EXPECT_EQ(shown.at(i).text, form.Messages.at(i));
    }
    EXPECT_EQ(shown.at(2).text, Stopped);
    EXPECT_EQ(visibleWindows, 0);
    // The form outlives the upgrade window and must not keep a pointer to it.
    EXPECT_EQ(form.Progress, nullptr);
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.219"));
}

// The section goes between #1.218 and #1.219, so its success decides which of the two versions is
// stored. The name becomes part of the test's name and may hold only letters, digits and
// underscores.
struct StatementSplitCase
{
    const char *name;
    QStringList section;
    bool succeeds;
};

class SchemaStatementSplitTest : public SchemaRunnerTest, public ::testing::WithParamInterface<StatementSplitCase>
{
};

// A comment line inside a statement is skipped; an empty line ends the statement.
TEST_P(SchemaStatementSplitTest, CommentKeepsStatementWholeBlankLineSplitsIt)
{
    DataMod->ExecSQL(QStringLiteral("CREATE TABLE T_SPLIT (X INTEGER)"), true);
    SetStoredDbVersion(QStringLiteral("1.218"));
    form.Script = header() + QStringList{QStringLiteral("#1.218")} + GetParam().section +
                  QStringList{QStringLiteral("#1.219")};
    EXPECT_EQ(form.RunConversion(), GetParam().succeeds);
    // With the blank line, "INSERT INTO T_SPLIT (X)" is sent without its VALUES and fails, so no
    // row arrives.
    EXPECT_EQ(tableRows(QStringLiteral("T_SPLIT")), GetParam().succeeds ? 1 : 0);
    EXPECT_EQ(StoredDbVersion(), GetParam().succeeds ? QStringLiteral("1.219") : QStringLiteral("1.218"));
    EXPECT_EQ(form.Messages.size(), GetParam().succeeds ? 0 : 2);
}

// Lines are judged after trimming: an indented ";" still opens a comment, and a tab with a
// carriage return counts as empty. The last case shows that an empty line after a complete
// statement does no harm.
INSTANTIATE_TEST_SUITE_P(
    Script, SchemaStatementSplitTest,
    ::testing::Values(
        StatementSplitCase{"Comment",
                           {QStringLiteral("INSERT INTO T_SPLIT (X)"), QStringLiteral(";1.6.35"),
                            QStringLiteral("  ; Σημείωση"), QStringLiteral("VALUES (1)")},
                           true},
        StatementSplitCase{"BlankLine", {QStringLiteral("INSERT INTO T_SPLIT (X)"), QStringLiteral("\t\r"),
                                         QStringLiteral("VALUES (1)")},
                           false},
        StatementSplitCase{"StatementEnd", {QStringLiteral("INSERT INTO T_SPLIT (X) VALUES (1)"), QString()}, true}),
    [](const ::testing::TestParamInfo<StatementSplitCase> &info) { return std::string(info.param.name); });

TEST_F(SchemaRunnerTest, OldVersionTextsAreRenamed)
{
    struct Case
    {
        QString stored;
        QString renamed;
    };
    // Both texts lack the dot of the later form; the new text stays stored although the run is
    // refused.
    for (const Case &c : {Case{QStringLiteral("400"), QStringLiteral("0.400")},
                          Case{QStringLiteral("401"), QStringLiteral("0.401")}}) {
        SCOPED_TRACE(c.stored.toStdString());
        SetStoredDbVersion(c.stored);
        // "0.4xx" is below the first checkpoint: the run is refused after the renaming.
        EXPECT_FALSE(form.RunConversion());
        EXPECT_EQ(StoredDbVersion(), c.renamed);
        EXPECT_EQ(form.Messages, QStringList{Refusal});
    }
}

TEST(SchemaScriptLines, DecodesCodePageAndEveryLineBreak)
{
    // In code page 1253 the bytes E1 and E2 are α and β. CR LF, LF and CR each end one line, so
    // the closing pair of breaks ends "C" and adds one empty line, not two.
    const QByteArray bytes = QByteArray("#1.218\r\nA\xe1\xe2\nB\rC\r\n\r\n");
    EXPECT_EQ(DecodeScriptLines(bytes), (QStringList{QStringLiteral("#1.218"), QStringLiteral("Aαβ"),
                                                     QStringLiteral("B"), QStringLiteral("C"), QString()}));
    // Control characters such as \x01 are trimmed from the ends along with blanks; the blank
    // inside stays.
    EXPECT_EQ(TrimScriptLine(QStringLiteral("\t  SELECT 1 \x01\r")), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(DecodeScriptLines(QByteArray()).isEmpty());
}

} // namespace
