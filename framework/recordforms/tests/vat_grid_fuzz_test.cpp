// "Κατηγορίες ΦΠΑ" under generated sequences of keys, clicks and commands, compared with the
// model of a code table's grid: a few seeds here, thousands in the long run; the sequences the
// runs found, shrunk to their shortest, are kept as cases.
#include <framework/recordforms/VatForm.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/gridfuzz/codetablegrid.h>

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <core/data/field.h>
#include <core/ui/MessageAnswerer.h>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace {

QList<TModelColumn> VatColumns()
{
    return { { QStringLiteral("VAT_CODE"), TModelColumn::Text, 1 }, { QStringLiteral("VAT_DATA"), TModelColumn::Number },
        { QStringLiteral("VAT_DATA2"), TModelColumn::Number, 0, true } };
}

// The first count rows of a table a site keeps: three categories, or all eight codes in use.
std::vector<QStringList> VatSeed(int count)
{
    const std::vector<QStringList> rows { { QStringLiteral("1"), QStringLiteral("24"), QStringLiteral("17") },
        { QStringLiteral("2"), QStringLiteral("13"), QStringLiteral("9") },
        { QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("4") },
        { QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0") },
        { QStringLiteral("5"), QStringLiteral("17"), QStringLiteral("13") },
        { QStringLiteral("6"), QStringLiteral("9"), QStringLiteral("6") },
        { QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("3") },
        { QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("0") } };
    return { rows.begin(), rows.begin() + count };
}

// The rows the window opens on, the rule of its codes and the codes typed: some of the form,
// some not, some in use.
std::unique_ptr<TGridModel> VatModel(int rows)
{
    TCodeTableRules rules;
    rules.Seed = VatSeed(rows);
    rules.Refusal = [](const std::vector<TModelRow> &rows, int row, int column, const QString &text) -> QString {
        if (column != 0)
            return {};
        if (!VatCodeForm(text))
            return QStringLiteral("Μη αποδεκτός κωδικός ΦΠΑ");
        for (int other = 0; other < static_cast<int>(rows.size()); ++other) {
            if (other != row && rows.at(other).Cells.at(0) == text)
                return QStringLiteral("Ο κωδικός υπάρχει ήδη");
        }
        return {};
    };
    rules.Values = { QStringList { QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                         QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("A"),
                         QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("H"), QStringLiteral("I"),
                         QStringLiteral("Z") } };
    return std::make_unique<TCodeTableModel>(VatColumns(), rules);
}

class VatGridFuzz : public DataModTest
{
protected:
    explicit VatGridFuzz(int rows = 3) : seedRows(rows) {}

    void SetUp() override
    {
        DataModTest::SetUp();
        // Each box comes in front of the window, takes the focus and gives it back, as a box does.
        answers.InFront = true;
        grid = std::make_unique<TCodeTableUnderTest>(
            seedRows == 3 ? QStringLiteral("Κατηγορίες ΦΠΑ") : QStringLiteral("Κατηγορίες ΦΠΑ, %1 rows").arg(seedRows),
            [] { return new TVatForm; },
            [this] {
                fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM VAT"));
                for (const QStringList &row : VatSeed(seedRows))
                    fb::ExecuteWrite(DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) "
                                       "VALUES (GEN_ID(VAT_SEQ, 1), '%1', %2, %3)")
                            .arg(row.at(0), row.at(1), row.at(2)));
                DataMod->IBTransaction.commitRetaining();
            },
            [] {
                return ReadStoredRows(
                    QStringLiteral("SELECT VAT_CODE, VAT_DATA, VAT_DATA2 FROM VAT ORDER BY VAT_ID"), VatColumns());
            },
            [this] { return VatModel(seedRows); }, answers);
    }

    void TearDown() override
    {
        grid.reset();
        answers.Stop();
        DataModTest::TearDown();
    }

    const int seedRows;
    TScriptedAnswers answers { mrYes };
    std::unique_ptr<TCodeTableUnderTest> grid;
};

// The table a site keeps, every code in use.
class VatGridFuzzFull : public VatGridFuzz
{
protected:
    VatGridFuzzFull() : VatGridFuzz(8) {}
};

TEST_F(VatGridFuzz, GeneratedSequencesStoreWhatTheModelSays)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 12, 16);
    ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
}

// The generated sequences start where a clerk starts: the stored table in Μεταβολή, a click on
// the last row's last cell, Down from it, Insert on the row the Tab past a typed row appended (also
// at a person's pace), and the cancel roads from that row: Escape with its question answered
// Ακύρωση, and the window's Ακύρωση.
TEST_F(VatGridFuzz, GeneratedSequencesStartWhereAClerkStarts)
{
    ASSERT_EQ(GridStarts(*grid), (QList<TGridStart> { TGridStart::Opened, TGridStart::Edit, TGridStart::LastCell,
                                     TGridStart::DownFromLast, TGridStart::InsertOnAppended, TGridStart::InsertSlowly,
                                     TGridStart::EscapeStays, TGridStart::Cancelled }));
    for (unsigned seed = 1; seed <= 3; ++seed) {
        EXPECT_FALSE(StepsText(GenerateSteps(*grid, seed, 16, TGridStart::Opened)).startsWith(u"{Edit}"));
        EXPECT_TRUE(StepsText(GenerateSteps(*grid, seed, 16, TGridStart::Edit)).startsWith(u"{Edit}"));
        EXPECT_TRUE(StepsText(GenerateSteps(*grid, seed, 16, TGridStart::LastCell)).startsWith(u"{Edit}{@2.2}"));
        EXPECT_TRUE(StepsText(GenerateSteps(*grid, seed, 16, TGridStart::DownFromLast)).startsWith(u"{Edit}{@2.2}{Down}"));

        // Insert on the appended row: the row typed kept with nothing refused, the cursor in the
        // row Insert started, the rest of the sequence drawn from there.
        const TGridSteps steps = GenerateSteps(*grid, seed, 16, TGridStart::InsertOnAppended);
        const auto insert = std::find(steps.begin(), steps.end(), TGridStep { TGridStep::Insert });
        ASSERT_NE(insert, steps.end());
        std::unique_ptr<TGridModel> model = grid->NewModel();
        for (auto step = steps.begin(); step <= insert; ++step)
            model->Apply(*step);
        const std::string text = StepsText(steps).toStdString();
        EXPECT_TRUE(StepsText({ steps.begin(), insert }).startsWith(u"{Edit}{@2.2}{Down}")) << text;
        ASSERT_EQ(model->Rows().size(), 5u) << text;
        EXPECT_EQ(model->Row(), 4) << text;
        EXPECT_FALSE(model->Rows().at(3).Cells.contains(QString())) << text;
        EXPECT_EQ(model->Shown, QStringList { QStringLiteral("Να καταχωρηθούν οι μεταβολές;") }) << text;
        EXPECT_GE(steps.end() - insert, 2) << "steps drawn after the start";

        // The same at a person's pace, the rest of the sequence at the run's.
        const QString slowly = StepsText(GenerateSteps(*grid, seed, 16, TGridStart::InsertSlowly));
        EXPECT_TRUE(slowly.startsWith(u"{Pace:300}{Edit}{@2.2}{Down}")) << slowly.toStdString();
        EXPECT_TRUE(slowly.contains(u"{Ins}{Pace:0}")) << slowly.toStdString();

        // The cancel roads from the typed row: Escape stays on it, Ακύρωση drops it.
        for (const auto &[start, road, rows] : { std::tuple { TGridStart::EscapeStays, u"{Esc:Cancel}", size_t(4) },
                 std::tuple { TGridStart::Cancelled, u"{Cancel:Yes}", size_t(3) } }) {
            const TGridSteps walk = GenerateSteps(*grid, seed, 16, start);
            const auto at = std::find_if(walk.begin(), walk.end(),
                [](const TGridStep &step) { return step.Stay || step.Kind == TGridStep::Cancel; });
            ASSERT_NE(at, walk.end()) << StepsText(walk).toStdString();
            EXPECT_EQ(StepsText({ at, at + 1 }), QString::fromUtf16(road));
            std::unique_ptr<TGridModel> cancelled = grid->NewModel();
            for (auto step = walk.begin(); step <= at; ++step)
                cancelled->Apply(*step);
            EXPECT_EQ(cancelled->Rows().size(), rows) << StepsText(walk).toStdString();
            EXPECT_FALSE(cancelled->Closed());
        }
    }
}

// The sequences the generated runs and the walks through the program failed on, shrunk to
// their shortest (model columns: 0 the code, 1 the rate, 2 the islands' rate).
const char *const VatKeptCases[] = {
    // Μεταβολή, row 3's last cell, two rows typed, Insert, a third row typed, Αποδοχή.
    "{Edit}{@2.2}{Tab}4{Tab}0{Tab}0{Down}5{Tab}1{Tab}1{Ins}6{Tab}2{Tab}2{Ok}",
    // The same as a clerk typed it ahead of the question Insert asks ("Να καταχωρηθούν οι
    // μεταβολές;", which took 6 and answered with Tab): 2 is refused as in use, typed again it is
    // refused again without a message (Tab stays), and a new code leaves the cell.
    "{Edit}{@2.2}{Tab}4{Tab}0{Tab}0{Down}5{Tab}1{Tab}1{Ins}2{Tab}2{Tab}6{Tab}2{Tab}2{Ok}",
    // A code the click refuses keeps the cursor; one refused before the click is put back
    // and the click goes where it was aimed.
    "I{@1.0}{Esc}{Ok}",
    "I7{@1.0}{Tab}{Enter}{@0.2}8{Ok}",
    // A code Enter refused stays in its cell, selected, through the message: Escape puts
    // it back (the window stays), a close keeps the window open on it.
    "I{Enter}{Esc}{Ok}",
    "I{Enter}{Close:Yes}",
    // A code the click refused, the cell's text selected through the focus the press took:
    // the next key replaces it.
    "Z{@1.2}B{Enter}{Esc}",
    // The refused code typed again is refused again, silently, and selected again: the next
    // key replaces it (a one-character cell has no room for it after the code).
    "Z{Up}Z{Down}A{Ok}",
    "9{Enter}9{Up}A{Close:No}",
    // Enter leaves the row's last cell shut; a click on it opens it at once for the keys after.
    "{@1.2}{Enter}{@1.2}92{Ok}",
};

// The cancel roads, kept beside them and played on the display at a person's pace as well:
// Escape asks the save question once, and its Ακύρωση keeps the window on the row typed (a
// second question, which a clerk answers Ναι, stored it); the window's Ακύρωση answered Ναι drops
// the row, answered Όχι keeps it; a close answered Ακύρωση stays.
const char *const VatCancelRoads[] = {
    "{Edit}{@2.2}{Down}C{Tab}5{Tab}5{Tab}{Esc:Cancel}{Close:No}",
    "{Edit}{@2.2}{Down}C{Tab}5{Tab}5{Tab}{Esc:Cancel}2{Ok}",
    "{Edit}{@2.2}{Down}C{Tab}5{Tab}5{Tab}{Cancel:Yes}7{Ok}",
    "{Edit}{@2.2}{Down}C{Tab}5{Tab}5{Tab}{Cancel:No}{@0.1}7{Ok}",
    "{Edit}{@2.2}{Down}C{Tab}5{Tab}5{Tab}{Close:Cancel}{Ok}",
};

class VatKeptSequences : public VatGridFuzz, public testing::WithParamInterface<const char *>
{
};

TEST_P(VatKeptSequences, StoreWhatTheModelSays)
{
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam())));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Found, VatKeptSequences, testing::ValuesIn(VatKeptCases));
INSTANTIATE_TEST_SUITE_P(CancelRoads, VatKeptSequences, testing::ValuesIn(VatCancelRoads));

// The same, played as a person's keys and clicks on a real display (run by VatGridOnDisplay in
// a process of its own): a few seeds and every kept sequence.
TEST_F(VatGridFuzz, DISABLED_OnTheDisplay)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 5, 16);
    if (qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS"))
        ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
    if (!seeds.Long) {
        ExpectKeptSequences(*grid, KeptCases(VatKeptCases));
        QStringList roads = KeptCases(VatCancelRoads);
        for (const char *steps : VatCancelRoads)
            roads << QStringLiteral("{Pace:%1}").arg(PersonsPace) + QString::fromUtf8(steps);
        ExpectKeptSequences(*grid, roads);
    }
}

// From the table every site keeps: each start once here, the codes a new row takes mostly in use.
TEST_F(VatGridFuzzFull, GeneratedSequencesStoreWhatTheModelSays)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 5, 16);
    ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
}

// The sequences a clerk walked from the table every site keeps (model columns as above).
const char *const VatFullKeptCases[] = {
    // Μεταβολή, row 8's last cell, Down: the new row 9 takes the keys, the code refused as
    // typed (9 is no category's form, 3 is in use), and then one that stores.
    "{Edit}{@7.2}{Down}9{Tab}3{Tab}3{Ok}",
    "{Edit}{@7.2}{Down}9{Tab}3{Tab}A{Tab}3{Tab}3{Ok}",
    // Rows that fill the grid, a new row left empty or with a value refused and put back, and a
    // click on a stored row: the empty row goes and the grid scrolls up under the pointer; the
    // click still lands on the row it was aimed at, and the keys after go there.
    "{@7.2}{Down}{Tab}{Tab}1{Tab}9{Tab}{@6.1}3{Ok}",
    "{@7.2}{Down}{Tab}{Tab}1{Down}6{Enter}{@3.0}{Tab}1{Close:Yes}",
    "{@7.2}{Down}{Tab}{Tab}2{Tab}x{Enter}{@3.2}2{Enter}{Esc}",
    "{Edit}{@7.2}{Down}{Tab}{Tab}2{Tab}x{Enter}{@3.2}2{Enter}{Esc}",
};

class VatFullKeptSequences : public VatGridFuzzFull, public testing::WithParamInterface<const char *>
{
};

TEST_P(VatFullKeptSequences, StoreWhatTheModelSays)
{
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam())));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Found, VatFullKeptSequences, testing::ValuesIn(VatFullKeptCases));

// Keys a display hands to the grid itself, ahead of the focus going into the cursor's cell (a
// window just opened, activated or given back by a box): they go into that cell, never into a
// search of the rows that would move the cursor to another row (row 3's code, "3" selected) and
// drop the row being typed. (HESTOVA_GRID_INTERVAL=300 plays it at a slow clerk's pace.)
class VatKeysAheadTyping : public VatGridFuzzFull
{
protected:
    void keys(const QString &script)
    {
        TDBGrid &shown = grid->Grid();
        for (const QChar c : script) {
            if (c == u'\t')
                QTest::keyClick(&shown, Qt::Key_Tab);
            else
                QTest::keyClick(&shown, c.toLatin1());
            QTest::qWait(grid->Interval);
        }
    }
};

TEST_F(VatKeysAheadTyping, GoIntoTheCursorsCell)
{
    grid->Open();
    TDBGrid &shown = grid->Grid();
    grid->Command(TGridStep::Edit);
    const QModelIndex last = shown.model()->index(7, 2);
    TPacedInput(grid->Interval).Click(shown.viewport(), shown.visualRect(last).center()).Keys(QStringLiteral("{Down}")).Play();
    ASSERT_EQ(shown.model()->rowCount(), 9);
    ASSERT_EQ(shown.currentIndex().row(), 8);

    keys(QStringLiteral("9\t3\t3"));
    EXPECT_EQ(shown.model()->rowCount(), 9) << "the row being typed stays";
    EXPECT_EQ(shown.currentIndex().row(), 8) << "the cursor stays in it";
    EXPECT_EQ(grid->Messages(), (QStringList { QStringLiteral("Μη αποδεκτός κωδικός ΦΠΑ"),
                                    QStringLiteral("Ο κωδικός υπάρχει ήδη\r\n(3)") }));

    keys(QStringLiteral("A\t5\t5"));
    grid->Command(TGridStep::Ok);
    QStringList stored;
    for (const QStringList &row : VatSeed(8))
        stored << row.join(u'/');
    stored << QStringLiteral("A/5/5");
    EXPECT_EQ(grid->Stored(), stored);
}

TEST_F(VatGridFuzzFull, DISABLED_OnTheDisplay)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 5, 16);
    if (qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS"))
        ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
    if (!seeds.Long)
        ExpectKeptSequences(*grid, KeptCases(VatFullKeptCases));
}

// A clerk typing on without waiting for what the window asks: Insert's question comes up while
// the keys behind it are typed, the box takes what reaches it (Tab answers it with its default
// Ναι), and whatever becomes of those keys, every row typed before Insert stays as it was; a code
// of no category's form typed into the new row is refused in words. The keys go through the
// display at fixed intervals, a quick clerk's and a person's, never waiting on the window.
TEST_F(VatGridFuzz, DISABLED_KeysTypedAheadOfInsertsQuestion)
{
    MessageAnswerer::setNonInteractive(false);
    for (const int interval : { 30, 300 }) {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        grid->Open();
        TDBGrid &shown = grid->Grid();
        grid->Command(TGridStep::Edit);
        TPacedInput(interval).Click(shown.viewport(), shown.visualRect(shown.model()->index(2, 2)).center()).Play();
        // From here the boxes are the program's own, answered by the keys that reach them.
        answers.Stop();
        QStringList shownBoxes;
        const auto ahead = [&](const QString &keys) {
            QEventLoop loop;
            QTimer timer;
            timer.setInterval(interval);
            qsizetype next = 0;
            QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
                if (const auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    QString text;
                    for (const QLabel *label : box->findChildren<QLabel *>())
                        if (!label->text().trimmed().isEmpty())
                            text = label->text().trimmed();
                    if (!text.isEmpty() && (shownBoxes.isEmpty() || shownBoxes.constLast() != text))
                        shownBoxes << text;
                }
                if (next >= keys.size()) {
                    // The clerk reads what is left up and answers it.
                    if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
                        return;
                    }
                    timer.stop();
                    loop.quit();
                    return;
                }
                const QChar c = keys.at(next++);
                if (c == u'\t')
                    RealKey(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                else if (c == u'v')
                    RealKey(Qt::Key_Down, Qt::NoModifier, QString());
                else if (c == u'i')
                    RealKey(Qt::Key_Insert, Qt::NoModifier, QString());
                else
                    RealKey(Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
            });
            timer.start();
            loop.exec();
            QTest::qWait(5 * interval);
        };
        // Two rows typed (7 and 8), Insert, and behind its question 9, Tab, 2, Tab, 2.
        ahead(QStringLiteral("v7\t0\t0v8\t1\t1i9\t2\t2"));
        QStringList rows;
        for (int row = 3; row <= 4 && row < shown.model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < shown.model()->columnCount(); ++column) {
                const TField *field = shown.Model().FieldAt(column);
                if (field && field->FieldName().startsWith(u"VAT_") && field->FieldName() != u"VAT_ID")
                    cells << shown.model()->index(row, column).data().toString().trimmed();
            }
            rows << cells.join(u'/');
        }
        EXPECT_EQ(rows, (QStringList { QStringLiteral("7/0/0"), QStringLiteral("8/1/1") }))
            << shownBoxes.join(u'|').toStdString();
        EXPECT_TRUE(shownBoxes.contains(QStringLiteral("Να καταχωρηθούν οι μεταβολές;"))) << shownBoxes.join(u'|').toStdString();
        {
            const MessageAnswerer discard([](const MessageRequest &) { return int(mrNo); });
            grid->Finish();
        }
        // A new row's code 9 is no category's form: refused in words.
        grid->Open();
        grid->Command(TGridStep::Edit);
        TDBGrid &again = grid->Grid();
        TPacedInput(interval).Click(again.viewport(), again.visualRect(again.model()->index(2, 2)).center()).Play();
        shownBoxes.clear();
        ahead(QStringLiteral("v9\t"));
        EXPECT_TRUE(shownBoxes.contains(QStringLiteral("Μη αποδεκτός κωδικός ΦΠΑ"))) << shownBoxes.join(u'|').toStdString();
        const MessageAnswerer discard([](const MessageRequest &) { return int(mrNo); });
        grid->Finish();
    }
}

TEST(VatGridOnDisplay, KeysTypedAheadOfInsertsQuestion)
{
    RunOnRealDisplay("VatGridFuzz.DISABLED_KeysTypedAheadOfInsertsQuestion", 600);
}

TEST(VatGridOnDisplay, GeneratedAndKeptSequences)
{
    RunOnRealDisplay("VatGridFuzz.DISABLED_OnTheDisplay", 1200, GridRunByHand());
}

TEST(VatGridOnDisplay, FullTable)
{
    RunOnRealDisplay("VatGridFuzzFull.DISABLED_OnTheDisplay", 1200, GridRunByHand());
}

} // namespace
