#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

class QTableView;
class QWidget;

// Keys and clicks given as a user gives them: each one goes in through the window
// that is active when its turn comes (as the window system hands input over; on a real
// display through the X server's test extension, realdisplay.h), one every
// Interval milliseconds, with the event loop running in between (deferred calls,
// re-sent keys and cell commits run when they would for a user, not before).
//
// Keys are written as text: a character types itself; {Enter}, {Tab}, {BackTab},
// {Esc}, {Ins}, {Del}, {Up}, {Down}, {Left}, {Right}, {Home}, {End}, {F1} to {F5}, {F10},
// {F12} and {Bksp} press that key.
class TPacedInput final
{
public:
    explicit TPacedInput(int interval = 30) : Interval(interval) {}

    TPacedInput &Keys(const QString &script);
    TPacedInput &Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A left click at point of widget (its centre when point is null), where the widget is when the click's turn
    // comes; a widget gone by then fails the test.
    TPacedInput &Click(QWidget *widget, QPoint point = QPoint());
    // A left click on what target gives when the click's turn comes (a cell moves as rows come and go).
    TPacedInput &Click(std::function<std::pair<QWidget *, QPoint>()> target);
    // The active window closed as the window manager closes it (Alt+F4 on a real display).
    TPacedInput &CloseWindow();
    // Plays everything given so far, then lets the events it started settle.
    void Play();

    // While one lives, the steps of every TPacedInput wait (a box in front is being answered).
    class THold final
    {
    public:
        THold() { ++s_held; }
        ~THold() { --s_held; }
        Q_DISABLE_COPY_MOVE(THold)
    };

    int Interval;

private:
    struct TStep
    {
        int Key = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        std::function<std::pair<QWidget *, QPoint>()> ClickAt;
        bool Close = false;
    };
    static void Deliver(const TStep &step);
    static inline int s_held = 0;

    std::vector<TStep> m_steps;
};

// Where a clerk clicks the empty area of a table under its last row, in column (the rows
// scrolled to their end): half a row's height under it, in the viewport's coordinates; none
// when the rows fill the view or the table has none.
std::optional<QPoint> PointUnderLastRow(QTableView &view, int column);
