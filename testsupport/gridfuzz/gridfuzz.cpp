/*
 * Checks an editable grid by playing key presses, clicks and commands on the real window and on a
 * model of its rules, and comparing the two. FuzzGrid draws one sequence per seed through
 * GenerateSteps, plays it through RunSequence and shortens a failing one before it is reported;
 * ExpectKeptSequences plays written sequences the same way. A model moves on through Apply, and a
 * fresh one replays the steps wherever another state is wanted. A sequence whose outcome the model
 * calls ambiguous is set aside, not judged. Environment variables replace the seeds, the sequences
 * or the pace for a run by hand.
 */
#include "gridfuzz.h"

#include <core/ModalResult.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>
#include <testsupport/scriptedanswers.h>

#include <QAction>
#include <QScopeGuard>
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

// The grid column that shows field; -1 when none does.
int GridColumn(TDBGrid &grid, const QString &field)
{
    // The model and the grid number their columns separately, so a model column is found by its
    // field name at each use. A grid column without a field is passed over.
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        const TField *shown = grid.Model().FieldAt(column);
        if (shown && shown->FieldName() == field)
            return column;
    }
    return -1;
}

// The cursor's cell is open, its editor shown with the keyboard's focus: a key typed goes into it.
bool CursorCellOpen(TDBGrid &grid)
{
    // The focus may sit in a child of the editor, so an editor that contains the focused widget
    // counts too. An editor shown without the focus counts as closed.
    const QWidget *editor = grid.indexWidget(grid.currentIndex());
    const QWidget *focus = QApplication::focusWidget();
    return editor && editor->isVisible() && focus && (focus == editor || editor->isAncestorOf(focus));
}

// Where the grid's cursor stands, as "row.FIELD", "+" after it when its cell is open.
QString GridCursor(TDBGrid &grid)
{
    // Rows count from 0. An open cell of a field QTY in the third row gives "2.QTY+"; a grid with
    // no current cell gives "-1.-", as an invalid index has row -1.
    const QModelIndex current = grid.currentIndex();
    const TField *field = current.isValid() ? grid.Model().FieldAt(current.column()) : nullptr;
    return QStringLiteral("%1.%2%3")
        .arg(current.row())
        .arg(field ? field->FieldName() : QStringLiteral("-"), CursorCellOpen(grid) ? QStringLiteral("+") : QString());
}

// The grid's rows as it shows them, the cells of the model's columns.
QString GridRows(TDBGrid &grid, const TGridModel &model)
{
    // Cells are joined with a slash and rows with a space, so two rows of two cells read "A/1
    // B/2". A column the grid does not show gives "?" and keeps its place, so the cells still line
    // up with ModelRows.
    QStringList rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (const TModelColumn &column : model.Columns()) {
            const int at = GridColumn(grid, column.Field);
            cells << (at < 0 ? QStringLiteral("?") : grid.model()->index(row, at).data().toString().trimmed());
        }
        rows << cells.join(u'/');
    }
    return rows.join(u' ');
}

// Written in the layout of GridRows, so that the two can be compared by eye in a trace line.
QString ModelRows(const TGridModel &model)
{
    QStringList rows;
    for (const TModelRow &row : model.Rows())
        rows << row.Cells.join(u'/');
    return rows.join(u' ');
}

QString ModelCursor(const TGridModel &model)
{
    // value() returns a default column for an index outside the list, where at() would assert.
    return QStringLiteral("%1.%2%3")
        .arg(model.Row())
        .arg(model.Columns().value(model.Column()).Field, model.CellOpen() ? QStringLiteral("+") : QString());
}

// With HESTOVA_GRID_SHOTS naming a folder, the screen after each step of a walk tried by hand
// ("step-3.png").
void SaveScreen(size_t step)
{
    // Window 0 stands for the whole screen. The step number counts from 1, and a Pace step leaves
    // a gap in the numbers because it takes no picture.
    const QString folder = qEnvironmentVariable("HESTOVA_GRID_SHOTS");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1/step-%2.png").arg(folder).arg(step));
}

// Plays one step on the window. The step's column is a number in the model, so the model is needed
// to turn it into a field; RunSequence passes it as it stands before the step.
void PlayStep(TGridUnderTest &grid, const TGridModel &model, const TGridStep &step)
{
    TPacedInput input(grid.Interval);
    switch (step.Kind) {
    case TGridStep::Type:
        input.Keys(step.Text);
        break;
    case TGridStep::Tab:
        input.Keys(QStringLiteral("{Tab}"));
        break;
    case TGridStep::Enter:
        input.Keys(QStringLiteral("{Enter}"));
        break;
    case TGridStep::Up:
        input.Keys(QStringLiteral("{Up}"));
        break;
    case TGridStep::Down:
        input.Keys(QStringLiteral("{Down}"));
        break;
    case TGridStep::Insert:
        input.Keys(QStringLiteral("{Ins}"));
        break;
    case TGridStep::Escape:
        // An Escape whose question is answered "Ακύρωση" is the window's to answer so.
        if (step.Stay) {
            grid.Command(step);
            QApplication::processEvents();
            return;
        }
        input.Keys(QStringLiteral("{Esc}"));
        break;
    case TGridStep::Click: {
        const QString field = model.Columns().value(step.Column).Field;
        const int row = step.Row;
        input.Click([&grid, field, row]() -> std::pair<QWidget *, QPoint> {
            TDBGrid &shown = grid.Grid();
            const int column = GridColumn(shown, field);
            if (column < 0 || row >= shown.model()->rowCount())
                return { nullptr, QPoint() };
            // As a clerk scrolls a cell into sight before clicking it.
            const QModelIndex cell = shown.model()->index(row, column);
            // Scrolling moves the cell's rectangle, so it has to come before visualRect. The point
            // is in the viewport's coordinates, which is why the viewport is the widget returned
            // with it.
            shown.scrollTo(cell);
            return { shown.viewport(), shown.visualRect(cell).center() };
        });
        break;
    }
    case TGridStep::ClickUnder: {
        const QString field = model.Columns().value(step.Column).Field;
        input.Click([&grid, field]() -> std::pair<QWidget *, QPoint> {
            TDBGrid &shown = grid.Grid();
            const std::optional<QPoint> point = PointUnderLastRow(shown, GridColumn(shown, field));
            // RunSequence looks for the same point before it plays the step and stops there when
            // it finds none, so the failure below tells of a grid that changed in between.
            if (!point) {
                ADD_FAILURE() << "no empty area under the last row";
                return { nullptr, QPoint() };
            }
            return { shown.viewport(), *point };
        });
        break;
    }
    // Delete, Edit, Ok, Close and Cancel differ from window to window, so the window under test
    // plays them itself. The return skips the Play below, since nothing was put into input.
    default:
        grid.Command(step);
        QApplication::processEvents();
        return;
    }
    input.Play();
    // Handles what the input left in the event queue, so the caller compares a grid that has
    // settled.
    QApplication::processEvents();
}

// The model column a clerk clicks as a row's last cell: the last one typed into (a look-up
// cell's list would take the Down after the click); -1 where none is.
int LastTypedColumn(const TGridModel &model)
{
    // Later matches overwrite earlier ones: with the kinds Text, Number, Passive the answer is 1.
    int last = -1;
    for (int column = 0; column < model.Columns().size(); ++column) {
        const TModelColumn::TKind kind = model.Columns().at(column).Kind;
        if (kind == TModelColumn::Text || kind == TModelColumn::Number)
            last = column;
    }
    return last;
}

std::unique_ptr<TGridModel> ModelAfter(TGridUnderTest &grid, const TGridSteps &steps)
{
    // Starts from a new model each time, so the caller's own model stays as it was. The rules may
    // have left a step open, so callers look at Ambiguity before they rely on the result.
    std::unique_ptr<TGridModel> model = grid.NewModel();
    for (const TGridStep &step : steps)
        model->Apply(step);
    return model;
}

// The steps that bring the window as it opens to start; the row typed before Insert drawn from
// random, a value to each cell and Tab, until a Tab past its last cell appends the next row.
TGridSteps StartSteps(TGridUnderTest &grid, TGridStart start, std::mt19937 &random)
{
    // The starts build on one another, and each early return cuts the same chain at a later point.
    // DownFromLast, for example, is Edit (where the model has that command), Click and Down; the
    // starts after it go on to type a whole row.
    TGridSteps steps;
    if (start == TGridStart::Opened)
        return steps;
    if (start == TGridStart::InsertSlowly) {
        TGridStep pace { TGridStep::Pace };
        // A Pace step carries its interval in Row. It stands first so that the whole preparation
        // goes slowly.
        pace.Row = PersonsPace;
        steps.push_back(pace);
    }
    std::unique_ptr<TGridModel> model = grid.NewModel();
    if (model->HasEditCommand())
        steps.push_back({ TGridStep::Edit });
    if (start == TGridStart::Edit)
        return steps;
    TGridStep click { TGridStep::Click };
    // Rows count from 0, so the last of three is 2. GridStarts offers this start and the later
    // ones only when the model has a row and a column to type into; without them the click would
    // have row -1 or column -1.
    click.Row = static_cast<int>(model->Rows().size()) - 1;
    click.Column = LastTypedColumn(*model);
    steps.push_back(click);
    if (start == TGridStart::LastCell)
        return steps;
    steps.push_back({ TGridStep::Down });
    if (start == TGridStart::DownFromLast)
        return steps;
    model = ModelAfter(grid, steps);
    // The row being filled is remembered, because the loop ends when a Tab takes the model's
    // cursor to another row. The limit of two Tabs per column, 8 for 4 columns, ends it when no
    // Tab does.
    const int typed = model->Row();
    for (int cell = 0; cell < 2 * model->Columns().size() && model->Row() == typed && model->Ambiguity.isEmpty(); ++cell) {
        // A value the cell takes, as a clerk types a row to go on from it (a refused one drawn again).
        for (int draw = 0; draw < 8; ++draw) {
            TGridStep value { TGridStep::Type };
            // ValueFor gets the number the step will have in the sequence, counted from 1, as it
            // does in GenerateSteps.
            value.Text = model->ValueFor(random, static_cast<int>(steps.size()) + 1);
            if (value.Text.isEmpty())
                break;
            // The value is tried on a copy together with the Tab that leaves the cell, since a
            // refusal may come only then. It is kept when the rules stay clear and Shown, the
            // model's messages, has not grown.
            TGridSteps typing = steps;
            typing.push_back(value);
            typing.push_back({ TGridStep::Tab });
            const std::unique_ptr<TGridModel> after = ModelAfter(grid, typing);
            if (after->Ambiguity.isEmpty() && after->Shown.size() == model->Shown.size()) {
                steps.push_back(value);
                break;
            }
        }
        // Outside the drawing loop, so the cursor moves on even when no value was found and the
        // cell stays as it was.
        steps.push_back({ TGridStep::Tab });
        model = ModelAfter(grid, steps);
    }
    switch (start) {
    case TGridStart::EscapeStays: {
        TGridStep escape { TGridStep::Escape };
        escape.Stay = true;
        steps.push_back(escape);
        break;
    }
    case TGridStart::Cancelled:
        steps.push_back({ TGridStep::Cancel });
        break;
    case TGridStart::InsertSlowly: {
        steps.push_back({ TGridStep::Insert });
        // The sequence drawn after it goes at the run's pace.
        TGridStep pace { TGridStep::Pace };
        pace.Row = 0;
        steps.push_back(pace);
        break;
    }
    default:
        steps.push_back({ TGridStep::Insert });
        break;
    }
    return steps;
}

} // namespace

// The names go into failure texts, the printed summary and the names of recorded test properties,
// so a changed name changes all three.
QString StartName(TGridStart start)
{
    switch (start) {
    case TGridStart::Opened:
        return QStringLiteral("as opened");
    case TGridStart::Edit:
        return QStringLiteral("Μεταβολή");
    case TGridStart::LastCell:
        return QStringLiteral("the last row's last cell");
    case TGridStart::DownFromLast:
        return QStringLiteral("Down from the last row");
    case TGridStart::InsertOnAppended:
        return QStringLiteral("Insert on an appended row");
    case TGridStart::InsertSlowly:
        return QStringLiteral("Insert at a person's pace");
    case TGridStart::EscapeStays:
        return QStringLiteral("Escape answered Ακύρωση");
    case TGridStart::Cancelled:
        return QStringLiteral("Ακύρωση");
    }
    return {};
}

// Lists the starts that fit this grid's commands and vocabulary. FuzzGrid picks from the list by
// seed, so adding, dropping or reordering a start changes which sequence a seed stands for.
QList<TGridStart> GridStarts(TGridUnderTest &grid)
{
    const std::unique_ptr<TGridModel> model = grid.NewModel();
    const QList<TGridStep::TKind> vocabulary = model->Vocabulary();
    QList<TGridStart> starts { TGridStart::Opened };
    if (model->HasEditCommand())
        starts << TGridStart::Edit;
    // The further starts all click the last row's last typed cell, so they need a row, such a
    // column and a grid that takes clicks.
    if (model->Rows().empty() || LastTypedColumn(*model) < 0 || !vocabulary.contains(TGridStep::Click))
        return starts;
    starts << TGridStart::LastCell;
    if (vocabulary.contains(TGridStep::Down))
        starts << TGridStart::DownFromLast;
    // An extra row is reached with Down and filled with Tab, so the starts that type one need
    // both.
    const bool appends = vocabulary.contains(TGridStep::Down) && vocabulary.contains(TGridStep::Tab);
    if (appends && vocabulary.contains(TGridStep::Insert))
        starts << TGridStart::InsertOnAppended << TGridStart::InsertSlowly;
    if (appends && model->HasCancelCommand())
        starts << TGridStart::EscapeStays << TGridStart::Cancelled;
    // A start the rules leave open (none so far) is no start of this grid.
    starts.removeIf([&grid](TGridStart start) {
        // A fixed seed makes this choice the same in each run. The row typed in a real sequence is
        // drawn from that sequence's seed, so GenerateSteps checks the start again.
        std::mt19937 random(1);
        return !ModelAfter(grid, StartSteps(grid, start, random))->Ambiguity.isEmpty();
    });
    return starts;
}

// The pause between steps in milliseconds. A positive number in the variable wins; zero, a
// negative number or other text leaves 30 on a real display and 5 offscreen.
int StepInterval()
{
    bool given = false;
    const int interval = qEnvironmentVariableIntValue("HESTOVA_GRID_INTERVAL", &given);
    if (given && interval > 0)
        return interval;
    return RealInput() ? 30 : 5;
}

// The default finds no difference. A window that does not override it is still checked for being
// open or closed when the model says so, and for its stored rows.
QString TGridUnderTest::Differences(const TGridModel &model)
{
    Q_UNUSED(model);
    return {};
}

// Plays the steps on the window and on a model side by side and stops at the first disagreement.
// The result carries an Ambiguity when the sequence could not be judged, a Failure when the two
// differ, and neither when they agree to the end.
TSequenceResult RunSequence(TGridUnderTest &grid, const TGridSteps &steps)
{
    TSequenceResult result;
    std::unique_ptr<TGridModel> model = grid.NewModel();
    // The model first: a sequence the rules leave open is not played at all.
    for (const TGridStep &step : steps)
        model->Apply(step);
    if (!model->Ambiguity.isEmpty()) {
        result.Ambiguity = model->Ambiguity;
        return result;
    }
    // The trial above has used up the first model. This one moves on one step at a time with the
    // window, so that their states can be compared after each.
    model = grid.NewModel();
    // The steps come faster than any clerk types, but a loaded machine may hold one up: the
    // letters typed into a list's search run on as the model says however long a step took.
    const int keyboardInterval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(60 * 1000);
    const auto restoreInterval = qScopeGuard([keyboardInterval] { QApplication::setKeyboardInputInterval(keyboardInterval); });
    grid.Open();
    // The steps after a {Pace} step go at its pace; the run's own comes back at the end.
    const int runInterval = grid.Interval;
    const auto restorePace = qScopeGuard([&grid, runInterval] { grid.Interval = runInterval; });
    QStringList trace;
    // Played where the window takes them (a modal dialog's own loop).
    grid.Play([&] {
        trace << QStringLiteral("start -> model %1 [%2], grid %3 [%4]")
                     .arg(ModelCursor(*model), ModelRows(*model), GridCursor(grid.Grid()), GridRows(grid.Grid(), *model));
        for (size_t i = 0; i < steps.size() && result.Failure.isEmpty() && result.Ambiguity.isEmpty(); ++i) {
            const TGridStep &step = steps.at(i);
            const bool wasOpen = grid.WindowOpen();
            if (!wasOpen)
                break;
            if (step.Kind == TGridStep::Click) {
                // The cell the model clicks must be there to click.
                TDBGrid &shown = grid.Grid();
                if (step.Row >= shown.model()->rowCount() || GridColumn(shown, model->Columns().value(step.Column).Field) < 0) {
                    // The step at hand has not been played, so the message names the one before
                    // it: when i is 2, the third step has no row to click and the text says "after
                    // step 2".
                    result.Failure = QStringLiteral("after step %1: no row %2 to click").arg(i).arg(step.Row);
                    break;
                }
            }
            if (step.Kind == TGridStep::ClickUnder) {
                // Rows that fill the grid leave no empty area under the last one: a click the
                // window does not offer, which the model cannot tell; the rest is not compared.
                TDBGrid &shown = grid.Grid();
                if (!PointUnderLastRow(shown, GridColumn(shown, model->Columns().value(step.Column).Field))) {
                    result.Ambiguity = QStringLiteral("after step %1: no empty area under the last row to click").arg(i);
                    break;
                }
            }
            if (step.Kind == TGridStep::Pace) {
                // A person's pace is a display's: offscreen every step goes at the run's.
                grid.Interval = step.Row > 0 && RealInput() ? step.Row : runInterval;
                model->Apply(step);
                // Leaves before PlayStep, which would hand a Pace step to the window as a command.
                continue;
            }
            const TGridModel &before = *model;
            // The window acts while the model still shows the state before the step; Apply then
            // brings the model to the state the window should have reached.
            PlayStep(grid, before, step);
            model->Apply(step);
            SaveScreen(i + 1);
            const bool open = grid.WindowOpen();
            // The grid is asked only while the window is open, because a closed window may have no
            // grid to give.
            trace << QStringLiteral("%1 -> model %2 [%3], grid %4 [%5]")
                         .arg(StepsText({ step }), ModelCursor(*model), ModelRows(*model),
                             open ? GridCursor(grid.Grid()) : QStringLiteral("closed"),
                             open ? GridRows(grid.Grid(), *model) : QString());
            // Equal values mean disagreement here, since one side says open and the other closed.
            // Both true is a window still open that the model has closed; both false is a window
            // that closed too early.
            if (open == model->Closed()) {
                result.Failure = model->Closed() ? QStringLiteral("the window stays open") : QStringLiteral("the window closed");
            } else if (open) {
                const QString differs = grid.Differences(*model);
                if (!differs.isEmpty())
                    result.Failure = differs;
            }
            if (!result.Failure.isEmpty())
                result.Failure = QStringLiteral("after step %1 (%2): %3").arg(i + 1).arg(StepsText({ step }), result.Failure);
        }
    });
    // Read before Finish, which may close the window and so raise questions that do not belong to
    // the sequence.
    result.Messages = grid.Messages();
    result.Trace = trace;
    grid.Finish();
    if (result.Failure.isEmpty() && result.Ambiguity.isEmpty()) {
        // Read after Finish, when the window is gone and only what it saved is left. The lists are
        // compared in order, so the same rows in another order count as a failure. After a failure
        // or an ambiguity the play stopped midway, and there is nothing to compare.
        const QStringList stored = grid.Stored();
        const QStringList expected = model->Stored();
        if (stored != expected)
            result.Failure = QStringLiteral("stored %1, the model %2").arg(stored.join(u' '), expected.join(u' '));
    }
    if (result.Failed()) {
        // The trace becomes part of the failure text, so a report shows each step with both states
        // and not just the last difference.
        result.Failure += QStringLiteral("\n  messages: ") + result.Messages.join(u" | ") + QStringLiteral("\n  model: ")
                          + model->Shown.join(u" | ") + QStringLiteral("\n  ") + trace.join(QStringLiteral("\n  "));
    }
    return result;
}

// Draws a sequence by trial: each new step is replayed on a model and kept only if the rules still
// give one outcome. All draws come from one generator in a fixed order, so an added draw changes
// the sequences of existing seeds.
TGridSteps GenerateSteps(TGridUnderTest &grid, unsigned seed, int length, TGridStart start)
{
    std::mt19937 random(seed);
    TGridSteps steps = StartSteps(grid, start, random);
    std::unique_ptr<TGridModel> model = ModelAfter(grid, steps);
    if (!model->Ambiguity.isEmpty()) {
        ADD_FAILURE() << "the rules leave the start " << StartName(start).toStdString() << " of " << grid.Name().toStdString()
                      << " open: " << StepsText(steps).toStdString();
        // The failure is recorded and the drawing goes on from the window as it opens.
        steps.clear();
        model = grid.NewModel();
    }
    // The steps of the start do not count towards length.
    const int started = static_cast<int>(steps.size());
    const QList<TGridStep::TKind> vocabulary = model->Vocabulary();
    // How often each kind of step is drawn against the others.
    const auto weight = [](TGridStep::TKind kind) {
        switch (kind) {
        case TGridStep::Type:
            return 30;
        case TGridStep::Tab:
        case TGridStep::Enter:
            return 12;
        case TGridStep::Down:
        case TGridStep::Click:
            return 9;
        case TGridStep::Up:
        case TGridStep::Escape:
            return 5;
        case TGridStep::ClickUnder:
            return 2;
        case TGridStep::Insert:
        case TGridStep::Delete:
            return 3;
        default:
            return 1;
        }
    };
    // One weight for each entry of the vocabulary, in its order, because pick returns an index
    // into it. The weights are relative: a vocabulary of Type, Tab, Enter and Insert adds up to
    // 57, so Type comes about 30 times in 57.
    std::vector<int> weights;
    for (TGridStep::TKind kind : vocabulary)
        weights.push_back(weight(kind));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    // Rejected draws cost a try, at most 20 for each step wanted. A length of 10 ends after 200
    // tries, so the sequence may come out shorter.
    for (int tries = 0; static_cast<int>(steps.size()) - started < length && tries < length * 20 && !model->Closed(); ++tries) {
        TGridStep step { vocabulary.at(pick(random)) };
        // While the model is without the focus, only a click is kept, as keys would not reach the
        // grid.
        if (!model->Focused() && step.Kind != TGridStep::Click && step.Kind != TGridStep::ClickUnder)
            continue;
        if (step.Kind == TGridStep::Type) {
            step.Text = model->ValueFor(random, static_cast<int>(steps.size()) + 1);
            if (step.Text.isEmpty())
                continue;
        } else if (step.Kind == TGridStep::Click || step.Kind == TGridStep::ClickUnder) {
            if (model->Rows().empty())
                continue;
            QList<int> columns;
            for (int column = 0; column < model->Columns().size(); ++column) {
                if (model->Columns().at(column).Kind != TModelColumn::Passive)
                    columns << column;
            }
            // Both ends of the range can be drawn, hence the minus one: three rows give 0 to 2.
            // The column is drawn from those that are not Passive.
            step.Row = std::uniform_int_distribution<int>(0, static_cast<int>(model->Rows().size()) - 1)(random);
            step.Column = columns.at(std::uniform_int_distribution<int>(0, int(columns.size()) - 1)(random));
        }
        TGridSteps candidate = steps;
        candidate.push_back(step);
        // A fresh model replays the whole candidate, so a rejected step leaves the kept steps and
        // their model untouched.
        std::unique_ptr<TGridModel> next = grid.NewModel();
        for (const TGridStep &each : candidate)
            next->Apply(each);
        if (!next->Ambiguity.isEmpty())
            continue;
        steps = candidate;
        model = std::move(next);
    }
    if (!model->Closed()) {
        // Of the four equally likely draws, 0 and 1 press OK, 2 closes and answers Yes, 3 closes
        // and answers No. This last step is not tried on the model here; RunSequence finds out
        // whether the rules leave it open.
        const int end = std::uniform_int_distribution<int>(0, 3)(random);
        TGridStep last { end < 2 ? TGridStep::Ok : TGridStep::Close };
        last.Yes = end != 3;
        steps.push_back(last);
    }
    return steps;
}

// Plays count sequences with consecutive seeds from the given one. Failures are collected, not
// raised, so one bad seed does not end the run; ExpectNoFailures turns them into test failures.
TFuzzReport FuzzGrid(TGridUnderTest &grid, unsigned from, int count, int length, bool verbose)
{
    TFuzzReport report;
    const QList<TGridStart> starts = GridStarts(grid);
    for (const TGridStart start : starts)
        report.RunFrom.append({ start, 0 });
    for (int i = 0; i < count; ++i) {
        const unsigned seed = from + static_cast<unsigned>(i);
        // The start depends on the seed and not on i, so a seed run alone takes the start it had
        // in a longer run. With 8 starts, seed 10 takes the one at index 2.
        const qsizetype at = static_cast<qsizetype>(seed % static_cast<unsigned>(starts.size()));
        const TGridStart start = starts.at(at);
        const TGridSteps steps = GenerateSteps(grid, seed, length, start);
        const TSequenceResult result = RunSequence(grid, steps);
        ++report.Run;
        ++report.RunFrom[at].second;
        // Counted as run, but neither as passed nor as failed.
        if (!result.Ambiguity.isEmpty()) {
            ++report.Ambiguous;
            continue;
        }
        if (!result.Failed()) {
            if (verbose)
                std::cerr << grid.Name().toStdString() << " seed " << seed << " ok: " << StepsText(steps).toStdString() << "\n";
            continue;
        }
        if (verbose)
            std::cerr << grid.Name().toStdString() << " seed " << seed << " fails: " << StepsText(steps).toStdString()
                      << "\n  " << result.Failure.toStdString() << "\n";
        // Each shorter candidate is judged by playing it again in a newly opened window, so a
        // failure costs many more runs than a pass.
        const TGridSteps shortest = ShrinkSteps(steps, [&grid](const TGridSteps &candidate) {
            return RunSequence(grid, candidate).Failed();
        });
        // Played once more because the failure text and trace must belong to the shortened steps,
        // not to the ones first drawn.
        const TSequenceResult shrunk = RunSequence(grid, shortest);
        report.Failures << QStringLiteral("%1 seed %2 (%3): %4\n  %5")
                               .arg(grid.Name())
                               .arg(seed)
                               .arg(StartName(start), StepsText(shortest), shrunk.Failure);
        if (verbose)
            std::cerr << report.Failures.constLast().toStdString() << "\n";
    }
    return report;
}

// The variable reads "from:count" or "from:count:length" and replaces the test's own numbers:
// "100:50:20" plays seeds 100 to 149 with 20 drawn steps. Without a third part the given length
// stays, and a single part is ignored.
TFuzzSeeds GridFuzzSeeds(unsigned from, int count, int length)
{
    TFuzzSeeds seeds { from, count, length, false };
    const QStringList run = qEnvironmentVariable("HESTOVA_GRID_FUZZ").split(u':', Qt::SkipEmptyParts);
    if (run.size() >= 2) {
        seeds.From = run.at(0).toUInt();
        seeds.Count = run.at(1).toInt();
        seeds.Length = run.size() > 2 ? run.at(2).toInt() : length;
        seeds.Long = true;
    }
    return seeds;
}

// Text in either variable is enough; what it says is not looked at.
bool GridRunByHand()
{
    return !qEnvironmentVariableIsEmpty("HESTOVA_GRID_FUZZ") || !qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS");
}

// A sequence in the variable takes the place of the whole kept list, and its messages and trace
// are printed even when it passes. An ambiguous sequence fails here, unlike in FuzzGrid, because a
// kept one must have a known outcome.
void ExpectKeptSequences(TGridUnderTest &grid, const QStringList &kept)
{
    const QString chosen = qEnvironmentVariable("HESTOVA_GRID_STEPS");
    for (const QString &steps : chosen.isEmpty() ? kept : QStringList { chosen }) {
        const TSequenceResult result = RunSequence(grid, ParseSteps(steps));
        EXPECT_TRUE(result.Ambiguity.isEmpty()) << steps.toStdString() << ": " << result.Ambiguity.toStdString();
        EXPECT_FALSE(result.Failed()) << steps.toStdString() << ": " << result.Failure.toStdString();
        if (!chosen.isEmpty())
            std::cerr << steps.toStdString() << ": " << (result.Failed() ? "fails" : "passes") << "\n  messages: "
                      << result.Messages.join(u" | ").toStdString() << "\n  "
                      << result.Trace.join(QStringLiteral("\n  ")).toStdString() << "\n";
    }
}

void ExpectNoFailures(const TFuzzReport &report, const QString &grid)
{
    testing::Test::RecordProperty(QString(grid + QStringLiteral(" sequences")).toStdString(), report.Run);
    QStringList from;
    for (const auto &[start, run] : report.RunFrom) {
        // A run with fewer seeds than starts leaves some starts unused; they get no property and
        // no place in the summary.
        if (run == 0)
            continue;
        testing::Test::RecordProperty(QString(grid + QStringLiteral(" sequences from ") + StartName(start)).toStdString(), run);
        from << QStringLiteral("%1 %2").arg(StartName(start)).arg(run);
    }
    std::cerr << grid.toStdString() << ": " << report.Run << " sequences (" << from.join(QStringLiteral(", ")).toStdString()
              << "), " << report.Ambiguous << " ambiguous, " << report.Failures.size() << " failing\n";
    for (const QString &failure : report.Failures)
        ADD_FAILURE() << failure.toStdString();
}

// Reads rows in the form the models list them. The select must name its columns in the order of
// the model's columns without the Passive ones, since they are matched by position.
QStringList ReadStoredRows(const QString &select, const QList<TModelColumn> &columns)
{
    QList<TModelColumn> read;
    for (const TModelColumn &column : columns) {
        if (column.Kind != TModelColumn::Passive)
            read << column;
    }
    QStringList rows;
    const std::unique_ptr<fb::Query> query = fb::SelectRows(DataMod->IBTransaction, select);
    while (query->next()) {
        QStringList cells;
        for (int i = 0; i < read.size() && i < query->columnCount(); ++i) {
            // A null and an empty text both become an empty cell. Numbers go through
            // QString::number, so a stored 12.50 reads "12.5" and the model has to write it the
            // same way.
            if (query->isNull(i))
                cells << QString();
            else if (read.at(i).Kind == TModelColumn::Number)
                cells << QString::number(query->asDouble(i));
            else
                cells << query->asString(i).trimmed();
        }
        rows << cells.join(u'/');
    }
    query->close();
    DataMod->IBTransaction.commitRetaining();
    return rows;
}

// Replaces the whole rule, which then holds until it is set again. The two save questions are
// known by their exact text; a reworded one would fall through to Yes like any other box.
void AnswerSaveQuestion(TScriptedAnswers &answers, bool yes)
{
    answers.Rule = [yes](const MessageRequest &request) -> std::optional<int> {
        if (request.text == u"Να καταχωρηθούν οι μεταβολές;" || request.text == u"Να καταχωρηθεί η εγγραφή;")
            return yes ? mrYes : mrNo;
        return mrYes;
    };
}

// Closes and deletes the window without saving. It must have been created with new, and the
// caller's pointer is no longer valid afterwards. The answer is set to No before the close, which
// may ask, and back to Yes at the end.
void DiscardWindow(QWidget *window, TScriptedAnswers &answers)
{
    AnswerSaveQuestion(answers, false);
    // A box the close asks about a document it cannot save is answered No as well.
    window->close();
    delete window;
    // Runs the deletions queued with deleteLater now, so they do not carry over into the next
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AnswerSaveQuestion(answers, true);
}

// A comma marks the Greek form: "1.234,50" loses its dots, the comma becomes a dot, and the result
// is 1234.5. Without a comma a dot is the decimal point, so "1234.50" stays as it is. Text that is
// no number gives 0.
double ShownAmount(QString text)
{
    text.remove(QChar(0x00A0));
    if (text.contains(u','))
        text.remove(u'.').replace(u',', u'.');
    return text.toDouble();
}

// Plays the commands of a window that has a delete action and an OK button. ASSERT_NE returns from
// the function on failure, which works only while the function returns void.
void PlayWindowCommand(QWidget &window, QWidget *ok, const TGridStep &step, TScriptedAnswers &answers, int interval)
{
    switch (step.Kind) {
    case TGridStep::Delete: {
        QAction *remove = window.findChild<QAction *>(QStringLiteral("MenuDeleteDetail"));
        ASSERT_NE(remove, nullptr);
        // Triggered directly and not through paced input, so the wait gives the window its time:
        // 15 ms at an interval of 5.
        remove->trigger();
        QTest::qWait(3 * interval);
        break;
    }
    case TGridStep::Ok:
        TPacedInput(interval).Click(ok).Play();
        break;
    case TGridStep::Close:
        // The answer must be in place before the close, which raises the question. It goes back to
        // Yes only after the wait, so that a question that comes late still gets the step's
        // answer.
        AnswerSaveQuestion(answers, step.Yes);
        if (RealInput())
            TPacedInput(interval).CloseWindow().Play();
        else
            window.close();
        QTest::qWait(3 * interval);
        AnswerSaveQuestion(answers, true);
        break;
    default:
        ADD_FAILURE() << "no such command of " << window.windowTitle().toStdString();
        break;
    }
}
