#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One thing a clerk does at a grid: keys, a click on a cell, a command of the window.
struct TGridStep
{
    enum TKind
    {
        Type,   // Text typed, character by character
        Tab,
        Enter,
        Up,
        Down,
        Insert,
        Delete, // the window's command that deletes the current row
        Escape,
        Click,  // the cell of model column Column in row Row
        ClickUnder, // the grid's empty area under its last row, in model column Column
        Edit,   // the window's "Μεταβολή"
        Ok,     // the window's "Αποδοχή"
        Close,  // the window closed, the save question answered Yes (or No)
        Cancel, // the window's "Ακύρωση", the question it asks answered Yes (or No)
        Pace,   // the steps after it played Row milliseconds apart (0: at the run's own pace)
    };

    TGridStep() = default;
    TGridStep(TKind kind) : Kind(kind) {}

    TKind Kind = Type;
    QString Text;
    int Row = 0;
    int Column = 0;
    bool Yes = true;
    // Escape or a close whose save question is answered "Ακύρωση" (the box's Cancel): a second
    // question of the same step would be answered Yes, as a clerk presses Enter on it.
    bool Stay = false;

    bool operator==(const TGridStep &other) const = default;
};

using TGridSteps = std::vector<TGridStep>;

// The steps written as a case keeps them: characters type themselves, {Tab} {Enter} {Up}
// {Down} {Ins} {Esc} {Delete} {Edit} {Ok} {Close:Yes} {Close:No} are the keys and
// commands, {Esc:Cancel} and {Close:Cancel} an Escape and a close whose save question is
// answered "Ακύρωση", {Cancel:Yes} {Cancel:No} the window's "Ακύρωση" with its question
// answered, {Pace:300} plays the steps after it 300 ms apart ({Pace:0} at the run's pace),
// {@r.c} clicks row r's cell of model column c, {@_.c} the grid's empty area under its last
// row in model column c.
QString StepsText(const TGridSteps &steps);
// Kept sequences written as StepsText writes them, as a list.
template <size_t N>
QStringList KeptCases(const char *const (&cases)[N])
{
    QStringList list;
    for (const char *steps : cases)
        list << QString::fromUtf8(steps);
    return list;
}

// The steps a text of StepsText names; an unknown token fails the test that reads it.
TGridSteps ParseSteps(const QString &text);

// The shortest steps that still fail, by delta debugging (ddmin) over failing without its
// last step, which ends every sequence and is always kept; then each step is tried away once
// more and each typed text cut to its first character. fails runs a candidate against the
// program and its model.
TGridSteps ShrinkSteps(const TGridSteps &failing, const std::function<bool(const TGridSteps &)> &fails);
