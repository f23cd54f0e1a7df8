#pragma once

#include "gridmodel.h"
#include "gridsteps.h"

#include <testsupport/realdisplay.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QWidget;
class TDBGrid;
class TScriptedAnswers;

// Milliseconds between the keys and clicks of a sequence: HESTOVA_GRID_INTERVAL when set (a
// long run by hand at a slow clerk's pace), else 30 on a real display, as fast as a quick clerk
// types, and 5 on the offscreen screen.
int StepInterval();

// A grid of the program under the generated steps: its window opened afresh on the rows its
// model starts from, the steps played into it, the rows it stored read back.
class TGridUnderTest
{
public:
    virtual ~TGridUnderTest() = default;

    virtual QString Name() const = 0;
    // A model at the rows the grid starts from.
    virtual std::unique_ptr<TGridModel> NewModel() = 0;
    // The window on its starting rows, shown and active, the focus in the grid.
    virtual void Open() = 0;
    // The grid of the open window.
    virtual TDBGrid &Grid() = 0;
    // The window is still open (not closed by the steps).
    virtual bool WindowOpen() = 0;
    // Carries out a command of the window (Delete, Edit, Ok, Close) as a clerk gives it; Close
    // answers the save question with step.Yes.
    virtual void Command(const TGridStep &step) = 0;
    // What the window shows that the model says otherwise after a step ("" when they agree).
    virtual QString Differences(const TGridModel &model);
    // The window is done with: closed without saving more where it is still open.
    virtual void Finish() = 0;
    // The rows stored, each as the model's Stored lists them, in the order of their keys.
    virtual QStringList Stored() = 0;
    // The messages the program showed since the window opened.
    virtual QStringList Messages() const { return {}; }
    // Plays the steps of a sequence into the open window: at once here; a window that opens
    // inside a modal loop (a dialog a save opens) runs them from a queue that loop drains.
    virtual void Play(const std::function<void()> &steps) { steps(); }

    // Milliseconds between the steps played (StepInterval).
    int Interval = StepInterval();
};

// The result of one sequence: ambiguous (not compared), or where program and model part.
struct TSequenceResult
{
    QString Ambiguity;
    QString Failure;
    // The boxes the window showed while the steps were played.
    QStringList Messages;
    // Each step with the model's and the grid's rows and cursor after it.
    QStringList Trace;
    bool Failed() const { return !Failure.isEmpty(); }
};

// Plays steps into a fresh window of grid and its model side by side: after every step what
// the window shows must be what the model says (Differences), and once the sequence has ended
// the rows stored must be the model's.
TSequenceResult RunSequence(TGridUnderTest &grid, const TGridSteps &steps);

// Where a generated sequence starts: where a clerk starts at the window, each state reached by
// the steps a clerk takes to it, which open the sequence.
enum class TGridStart
{
    Opened,           // the window as it opens
    Edit,             // "Μεταβολή" on the stored rows
    LastCell,         // then a click on the last row's last cell typed into
    DownFromLast,     // then Down from it, which starts a row
    InsertOnAppended, // then that row typed, Tab past its last cell appending one, and Insert on it
    InsertSlowly,     // the same at a person's pace (300 ms between the keys and clicks)
    EscapeStays,      // that row typed and appended, then Escape, its save question answered Ακύρωση
    Cancelled,        // that row typed and appended, then the window's Ακύρωση answered Ναι
};

// The pace of a start played as a person plays it (InsertSlowly), in milliseconds.
constexpr int PersonsPace = 300;

// The start's name as a report gives it ("Down from the last row").
QString StartName(TGridStart start);
// The starts the grid's window can be brought to from its first rows: "Μεταβολή" where the
// window has it, the others where it has rows to click and the keys they take.
QList<TGridStart> GridStarts(TGridUnderTest &grid);

// A sequence of about length steps over the grid's vocabulary after the steps to start, drawn
// from seed: the model follows as it is drawn, so that values suit the cell the cursor is in and
// steps the rules leave open are drawn again; it ends with OK or a close answered Yes or No.
TGridSteps GenerateSteps(TGridUnderTest &grid, unsigned seed, int length, TGridStart start = TGridStart::Opened);

// What a run of seeds found: how many sequences ran (in all and from each start), were
// ambiguous, and the failing ones, each shrunk to its shortest (as StepsText writes it) with
// what failed.
struct TFuzzReport
{
    int Run = 0;
    QList<std::pair<TGridStart, int>> RunFrom;
    int Ambiguous = 0;
    QStringList Failures;
};

// Runs the sequences of seeds from, from + 1, ..., from + count - 1 of about length steps, seed
// s from the grid's start s modulo their number (GridStarts), so that a few seeds start from
// each; every failing sequence is shrunk. Progress goes to the standard error when verbose.
TFuzzReport FuzzGrid(TGridUnderTest &grid, unsigned from, int count, int length, bool verbose = false);

// The seeds a test of a grid runs: its own few (from, count, length), or a long run's where
// HESTOVA_GRID_FUZZ is "from:count" or "from:count:length" (the long run beside the fuzz
// targets, fuzz/README.md), which also reports each sequence on the standard error.
struct TFuzzSeeds
{
    unsigned From = 1;
    int Count = 0;
    int Length = 16;
    bool Long = false;
};
TFuzzSeeds GridFuzzSeeds(unsigned from, int count, int length);
// A run by hand (HESTOVA_GRID_FUZZ or HESTOVA_GRID_STEPS set), whose report is read as it comes.
bool GridRunByHand();

// Plays each kept sequence (as StepsText writes it) and fails the running test with each that
// fails or is ambiguous. HESTOVA_GRID_STEPS, when set, is played in their place (a walk tried by
// hand, its trace printed whether it passes or not).
void ExpectKeptSequences(TGridUnderTest &grid, const QStringList &kept);

// Fails the running test with each failure of report, and records the sequences run.
void ExpectNoFailures(const TFuzzReport &report, const QString &grid);

// The rows a select reads through DataMod's transaction, each as the model's Stored lists it:
// the select's columns are the model's columns that are not passive, in their order (a list's
// stored value, numbers as numbers, text trimmed, Null empty).
QStringList ReadStoredRows(const QString &select, const QList<TModelColumn> &columns);

// Answers the save question a close asks ("Να καταχωρηθούν οι μεταβολές;", "Να καταχωρηθεί η
// εγγραφή;") with yes, every other box Yes.
void AnswerSaveQuestion(TScriptedAnswers &answers, bool yes);
// Closes window, its save question answered No, and deletes it.
void DiscardWindow(QWidget *window, TScriptedAnswers &answers);
// A number as a box of the program shows it ("1.234,50").
double ShownAmount(QString text);
// Carries out a command of a window as a clerk gives it: Delete through the window's
// "MenuDeleteDetail" action, Ok by a click on ok, Close with its save question answered step.Yes.
void PlayWindowCommand(QWidget &window, QWidget *ok, const TGridStep &step, TScriptedAnswers &answers, int interval);
