/*
 * Tests the start-up steps that need no main window: reading the command line, finding a database
 * that opens, turning exceptions into texts for the user, and the checks on the fiscal years and
 * on where the database lives. Most tests are tables of rows run through one function and compared
 * with the whole expected result. The database search runs through a subclass whose overrides
 * answer from lists filled by the test and record what they were asked, so no server and no dialog
 * is involved. What that subclass is told to open, reject or hold must be set before the search is
 * run.
 */
#include <shell/mainwindow/CommandLine.h>
#include <shell/mainwindow/DatabaseSearch.h>
#include <shell/mainwindow/HestovaApplication.h>
#include <shell/mainwindow/StartupChecks.h>

#include <core/data/dataseterror.h>
#include <core/db/fberror.h>
#include <core/data/EAbort.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One row of the table: the arguments and the complete result they must give. Fields a row leaves
// at their defaults are compared too, so a switch that also sets something else fails its row.
struct CommandLineCase
{
    QStringList arguments;
    TCommandLine expected;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

// Compares field by field, so a field added to TCommandLine goes unchecked until it gets its own
// line here.
TEST_P(CommandLineTest, ReadsTheSwitches)
{
    const TCommandLine result = ParseCommandLine(GetParam().arguments);
    const TCommandLine &expected = GetParam().expected;
    EXPECT_EQ(result.English, expected.English);
    EXPECT_EQ(result.Debug, expected.Debug);
    EXPECT_EQ(result.ProviderLog, expected.ProviderLog);
    EXPECT_EQ(result.NoLogo, expected.NoLogo);
    EXPECT_EQ(result.DbaseArgument, expected.DbaseArgument);
    EXPECT_EQ(result.StartActions, expected.StartActions);
}

// Starts from a default TCommandLine and lets the row change it, so a row names only the fields
// its switches touch.
TCommandLine expect(std::function<void(TCommandLine &)> fill)
{
    TCommandLine line;
    fill(line);
    return line;
}

// Switches match in either case. Of two /DBASE: arguments the later one wins, and only the
// switch's own colon is cut off: "/DBASE:LocalHost:/b.fdb" gives "LocalHost:/b.fdb", with the
// colon after the host kept. The row with /DEBUGX, -ENUX and /POSX expects the defaults, since a
// longer word must not count as the switch it begins with.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, {}},
        // The path keeps its case (file names are case-sensitive here); its blanks go.
        CommandLineCase{{QStringLiteral("/dbase:/srv/My Data/shop 1.fdb")},
                        expect([](TCommandLine &l) { l.DbaseArgument = QStringLiteral("/srv/MyData/shop1.fdb"); })},
        CommandLineCase{{QStringLiteral("/DBASE:a.fdb"), QStringLiteral("/DBASE:LocalHost:/b.fdb")},
                        expect([](TCommandLine &l) { l.DbaseArgument = QStringLiteral("LocalHost:/b.fdb"); })},
        // Prefix switches.
        CommandLineCase{{QStringLiteral("/providerlog")}, expect([](TCommandLine &l) { l.ProviderLog = true; })},
        CommandLineCase{{QStringLiteral("/NOLOGOS")}, expect([](TCommandLine &l) { l.NoLogo = true; })},
        // Whole-argument switches.
        CommandLineCase{{QStringLiteral("/DEBUGX"), QStringLiteral("-ENUX"), QStringLiteral("/POSX")}, {}},
        CommandLineCase{{QStringLiteral("/debug")}, expect([](TCommandLine &l) {
                            l.Debug = true;
                            // The debug switch alone turns the provider log on as well, so this
                            // row expects both flags from one argument.
                            l.ProviderLog = true;
                        })},
        CommandLineCase{{QStringLiteral("-enu")}, expect([](TCommandLine &l) { l.English = true; })},
        CommandLineCase{{QStringLiteral("/livedebug"), QStringLiteral("/Pos")}, expect([](TCommandLine &l) {
                            // Start actions are kept in upper case and in the order given. Debug
                            // stays false in this row, so /livedebug must not be read as /debug.
                            l.StartActions = {QStringLiteral("/LIVEDEBUG"), QStringLiteral("/POS")};
                        })}));

// A search over a table of paths that open; records what it was asked.
class FakeSearch final : public TDatabaseSearch
{
public:
    // The paths for which Connect reports success; any other path fails.
    QStringList opening;
    // The path whose file format counts as unsupported.
    QString odsRejectedPath;
    QStringList heldPaths; // held by another program
    QStringList toldHeld;
    QStringList dialogAnswers;  // one per dialog; an empty text cancels
    // The path each dialog was given to start from, in the order the dialogs were opened.
    QStringList dialogShownWith;
    QStringList errors;

protected:
    // Leaves two kinds of state behind: a rejected format stays set for the rest of the search,
    // while the held flag is overwritten by each attempt. The search therefore has to read
    // HeldElsewhere right after an attempt, before the next one replaces the answer.
    bool Connect(const QString &path) override
    {
        if (path == odsRejectedPath)
            m_odsRejected = true;
        m_held = heldPaths.contains(path);
        return opening.contains(path);
    }
    bool OdsRejected() const override { return m_odsRejected; }
    bool HeldElsewhere() const override { return m_held; }
    void TellHeld(const QString &path) override { toldHeld.append(path); }
    // Works on the path in place: it arrives as the dialog's starting text and is changed only
    // when an answer is given. Running out of answers counts as a cancel, so a search that keeps
    // asking ends instead of looping for ever.
    bool AskPath(QString &path) override
    {
        dialogShownWith.append(path);
        if (dialogAnswers.isEmpty())
            return false;
        const QString answer = dialogAnswers.takeFirst();
        if (answer.isEmpty())
            return false;
        path = answer;
        return true;
    }
    void ShowError(const QString &text) override { errors.append(text); }

private:
    bool m_odsRejected = false;
    bool m_held = false;
};

const QString FolderFile = QStringLiteral("/opt/hestova/HESTOVA.FDB");
// Run is never given this path. The search has to build it by putting "LocalHost:" before the
// program folder's file.
const QString ThroughServer = QStringLiteral("LocalHost:/opt/hestova/HESTOVA.FDB");
const QString SavedPath = QStringLiteral("server:/data/SHOP.FDB");

TEST(DatabaseSearchTest, TriesEachCandidateInTurn)
{
    struct Case
    {
        const char *name;
        QString opens;
        QStringList attempts;
    };
    const Case cases[] = {
        {"program folder", FolderFile, {FolderFile}},
        {"through the local server", ThroughServer, {FolderFile, ThroughServer}},
        {"saved path, without a message", SavedPath, {FolderFile, ThroughServer, SavedPath}},
    };
    for (const Case &c : cases) {
        FakeSearch search;
        search.opening = {c.opens};
        // The first argument is the path from the command line. Left empty, it lets the search go
        // through the folder's file, the same file through the local server, and the saved path,
        // stopping at the first that opens.
        EXPECT_TRUE(search.Run(QString(), FolderFile, SavedPath)) << c.name;
        EXPECT_EQ(search.Attempts(), c.attempts) << c.name;
        EXPECT_TRUE(search.dialogShownWith.isEmpty()) << c.name;
        EXPECT_TRUE(search.errors.isEmpty()) << c.name;
    }
}

TEST(DatabaseSearchTest, AllFailingAsksUntilAPathOpensOrTheUserCancels)
{
    FakeSearch search;
    search.opening = {QStringLiteral("/good.fdb")};
    // The first answer fails and brings up a second dialog. The second has blanks around it while
    // the list of opening paths has none, so the search must trim it before trying it.
    search.dialogAnswers = {QStringLiteral("/bad.fdb"), QStringLiteral(" /good.fdb ")};
    EXPECT_TRUE(search.Run(QString(), FolderFile, SavedPath));
    EXPECT_EQ(search.Attempts(), (QStringList{FolderFile, ThroughServer, SavedPath, QStringLiteral("/bad.fdb"),
                                              QStringLiteral("/good.fdb")}));
    // The dialog starts from the path last tried.
    EXPECT_EQ(search.dialogShownWith, (QStringList{SavedPath, QStringLiteral("/bad.fdb")}));

    // Nothing opens and no answers are prepared, so the first dialog is cancelled. Run then
    // returns false without showing an error.
    FakeSearch cancelled;
    EXPECT_FALSE(cancelled.Run(QString(), FolderFile, QString()));
    // An empty saved path is not tried.
    EXPECT_EQ(cancelled.Attempts(), (QStringList{FolderFile, ThroughServer}));
    // With no saved path the last attempt was the one through the server, so the dialog starts
    // from that.
    EXPECT_EQ(cancelled.dialogShownWith, QStringList{ThroughServer});
    EXPECT_TRUE(cancelled.errors.isEmpty());
}

TEST(DatabaseSearchTest, ACommandLinePathThatFailsGoesStraightToTheDialog)
{
    FakeSearch search;
    // The folder's file would open here, yet it must not appear among the attempts: a path given
    // by the user is not silently replaced by another database.
    search.opening = {FolderFile, QStringLiteral("/chosen.fdb")};
    search.dialogAnswers = {QStringLiteral("/chosen.fdb")};
    EXPECT_TRUE(search.Run(QStringLiteral("/nowhere.fdb"), FolderFile, SavedPath));
    EXPECT_EQ(search.Attempts(), (QStringList{QStringLiteral("/nowhere.fdb"), QStringLiteral("/chosen.fdb")}));
    EXPECT_EQ(search.dialogShownWith, QStringList{QStringLiteral("/nowhere.fdb")});
}

TEST(DatabaseSearchTest, AnUnsupportedFileFormatStopsTheSearch)
{
    const QString message = QStringLiteral("Μη υποστηριζόμενη έκδοση αρχείου βάσης.\r\nΗ εφαρμογή διακόπτεται.");
    // Each candidate takes its turn at being rejected. With the one through the server rejected,
    // for example, the attempts end there and the saved path is not tried, though nothing has
    // opened.
    for (const QString &rejected : {FolderFile, ThroughServer, SavedPath}) {
        FakeSearch search;
        search.odsRejectedPath = rejected;
        EXPECT_FALSE(search.Run(QString(), FolderFile, SavedPath));
        EXPECT_EQ(search.errors, QStringList{message});
        EXPECT_EQ(search.Attempts().last(), rejected);
        EXPECT_TRUE(search.dialogShownWith.isEmpty());
    }
}

// A file held by another program is told where the search would ask for another
// path, after the attempts that may still reach it (the server may be the holder),
// and nothing is asked; a file that opens after all tells nothing.
TEST(DatabaseSearchTest, AFileHeldByAnotherProgramIsToldNotAskedFor)
{
    struct Case
    {
        const char *name;
        QString argument;
        QStringList held;
        QStringList opening;
        QStringList attempts;
        QStringList told;
    };
    const QString given = QStringLiteral("/data/SHOP.FDB");
    // In the first row the folder's file is held but two more attempts follow, so the search must
    // remember which path was held: the user is told of the folder's file, not of the saved path
    // tried last.
    const Case cases[] = {
        {"the program folder's file", QString(), {FolderFile}, {}, {FolderFile, ThroughServer, SavedPath}, {FolderFile}},
        {"held by the server, which opens it", QString(), {FolderFile}, {ThroughServer}, {FolderFile, ThroughServer},
         {}},
        {"the command line's file", given, {given}, {}, {given}, {given}},
        {"the saved path, the folder's file missing", QString(), {SavedPath}, {},
         {FolderFile, ThroughServer, SavedPath}, {SavedPath}},
    };
    for (const Case &c : cases) {
        FakeSearch search;
        search.heldPaths = c.held;
        search.opening = c.opening;
        // An answer is ready in each row, so a search that wrongly asked would go on to try
        // /other.fdb and spoil the list of attempts as well.
        search.dialogAnswers = {QStringLiteral("/other.fdb")};
        EXPECT_EQ(search.Run(c.argument, FolderFile, SavedPath), !c.opening.isEmpty()) << c.name;
        EXPECT_EQ(search.Attempts(), c.attempts) << c.name;
        EXPECT_EQ(search.toldHeld, c.told) << c.name;
        EXPECT_TRUE(search.dialogShownWith.isEmpty()) << c.name << ": no other database is offered";
        EXPECT_TRUE(search.errors.isEmpty()) << c.name;
    }
}

TEST(ApplicationExceptionTest, TurnsFieldErrorsIntoGreekTexts)
{
    struct Case
    {
        QString message;
        QString shown;
    };
    // The column name follows the fixed words whatever their case and the blanks before it, and
    // ends at a comma, a full stop or the end of the text: "ACC_NAME. more" gives ACC_NAME. The
    // quotes around a field name are dropped. Texts that fit neither pattern, the empty one
    // included, come back unchanged.
    const Case cases[] = {
        {QStringLiteral("validation error for column IT_CODE, value \"*** null ***\""),
         QStringLiteral("Ανεπαρκή στοιχεία: IT_CODE")},
        {QStringLiteral("Validation Error For Column   ACC_NAME. more"), QStringLiteral("Ανεπαρκή στοιχεία: ACC_NAME")},
        {QStringLiteral("validation error for column X"), QStringLiteral("Ανεπαρκή στοιχεία: X")},
        {QStringLiteral("Field 'CODE' must have a value"), QStringLiteral("Δεν έχει ορισθεί τιμή στο πεδίο CODE")},
        // Only a message that begins with "Field" is rewritten.
        {QStringLiteral("Value must have a value"), QStringLiteral("Value must have a value")},
        {QStringLiteral("Lock conflict"), QStringLiteral("Lock conflict")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplicationExceptionText(c.message), c.shown) << c.message.toStdString();
}

// EAbort yields an empty text, which lets a caller tell a deliberate abort from an error that has
// something to say. The other kinds give back the message they were built with, and the database
// error's numbers do not show in it.
TEST(ApplicationExceptionTest, ReadsTheMessageOfEachKindOfError)
{
    EXPECT_TRUE(ExceptionMessage(std::make_exception_ptr(EAbort())).isEmpty());
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(fb::DatabaseError(-625, 0, QStringLiteral("Ωμέγα")))),
              QStringLiteral("Ωμέγα"));
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(DataSetError(QStringLiteral("Λάθος")))), QStringLiteral("Λάθος"));
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(std::runtime_error("plain"))), QStringLiteral("plain"));
}

TEST(StartupChecksTest, ReportsTheFirstFaultOfTheFiscalYears)
{
    const QString gap = QStringLiteral("Ο πίνακας των χρήσεων (έτη) χρειάζεται έλεγχο\r\nΑσυνεχείς χρήσεις ");
    const QString wrongEnd = QStringLiteral("Ο πίνακας των χρήσεων (έτη) χρειάζεται έλεγχο\r\nΛανθασμένη ημερομηνία λήξης ");
    auto span = [](int y1, int m1, int d1, int y2, int m2, int d2) {
        return TFiscalYearSpan{QDate(y1, m1, d1), QDate(y2, m2, d2)};
    };
    struct Case
    {
        QList<TFiscalYearSpan> years;
        QString warning;
    };
    // Each year must begin the day after the one before it ends, so a start on 2 January 2025 (a
    // day missing) and one on 31 December 2024 (a day shared) give the same warning, dated with
    // the earlier year's end. In the last row the second year also ends before it starts, but the
    // break between the first two years is reported ahead of that.
    const Case cases[] = {
        {{}, QString()},
        {{span(2024, 1, 1, 2024, 12, 31), span(2025, 1, 1, 2025, 12, 31)}, QString()},
        {{span(2024, 1, 1, 2024, 12, 31), span(2025, 1, 2, 2025, 12, 31)}, gap + QStringLiteral("31/12/2024")},
        {{span(2024, 1, 1, 2024, 12, 31), span(2024, 12, 31, 2025, 12, 31)}, gap + QStringLiteral("31/12/2024")},
        {{span(2024, 1, 1, 2023, 12, 31), span(2025, 1, 2, 2025, 12, 31)}, wrongEnd + QStringLiteral("31/12/2023")},
        // Only the first fault is reported.
        {{span(2023, 1, 1, 2023, 12, 31), span(2024, 2, 1, 2024, 1, 31), span(2026, 1, 1, 2026, 12, 31)},
         gap + QStringLiteral("31/12/2023")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FiscalYearSequenceWarning(c.years), c.warning);
}

TEST(StartupChecksTest, TellsWhetherTheDatabasePathIsLocal)
{
    const QStringList addresses{QStringLiteral("192.168.1.20")};
    struct Case
    {
        const char *path;
        bool local;
    };
    // A path is local when it names no host, when the host is localhost in any case and with or
    // without a port, or when the host is one of the given addresses. The drive letter in
    // "C:\\DATA" must not be taken for a host name, although a colon follows it.
    const Case cases[] = {
        {"/var/lib/hestova/HESTOVA.FDB", true}, {"C:\\DATA\\HESTOVA.FDB", true},
        {"localhost:/data/a.fdb", true},        {"LocalHost/3053:/data/a.fdb", true},
        {"192.168.1.20:/data/a.fdb", true},     {"192.168.1.21:/data/a.fdb", false},
        {"server:/data/a.fdb", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsDatabasePathLocal(QString::fromLatin1(c.path), addresses), c.local) << c.path;
}

} // namespace
