#include "pacedinput.h"

#include "realdisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

struct TNamedKey
{
    const char *Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char *Text;
};

constexpr TNamedKey NamedKeys[] = {
    {"Enter", Qt::Key_Return, Qt::NoModifier, "\r"},   {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t"},
    {"BackTab", Qt::Key_Backtab, Qt::ShiftModifier, ""}, {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b"},
    {"Ins", Qt::Key_Insert, Qt::NoModifier, ""},        {"Del", Qt::Key_Delete, Qt::NoModifier, "\x7f"},
    {"Up", Qt::Key_Up, Qt::NoModifier, ""},             {"Down", Qt::Key_Down, Qt::NoModifier, ""},
    {"Left", Qt::Key_Left, Qt::NoModifier, ""},         {"Right", Qt::Key_Right, Qt::NoModifier, ""},
    {"Home", Qt::Key_Home, Qt::NoModifier, ""},         {"End", Qt::Key_End, Qt::NoModifier, ""},
    {"F1", Qt::Key_F1, Qt::NoModifier, ""},             {"F2", Qt::Key_F2, Qt::NoModifier, ""},
    {"F3", Qt::Key_F3, Qt::NoModifier, ""},             {"F4", Qt::Key_F4, Qt::NoModifier, ""},
    {"F5", Qt::Key_F5, Qt::NoModifier, ""},             {"F10", Qt::Key_F10, Qt::NoModifier, ""},
    {"F12", Qt::Key_F12, Qt::NoModifier, ""},
    {"Bksp", Qt::Key_Backspace, Qt::NoModifier, "\b"},
};

// The key a typed character is on, as a keyboard reports it.
int keyOf(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c.unicode() < 0x80 && c.isLetter())
        return Qt::Key_A + (c.toUpper().unicode() - u'A');
    switch (c.unicode()) {
    case u',':
        return Qt::Key_Comma;
    case u'.':
        return Qt::Key_Period;
    case u'-':
        return Qt::Key_Minus;
    case u' ':
        return Qt::Key_Space;
    case u'/':
        return Qt::Key_Slash;
    default:
        return Qt::Key_unknown;
    }
}

QWindow *activeWindow()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus->window()->windowHandle();
    if (QWidget *active = QApplication::activeWindow())
        return active->windowHandle();
    return QGuiApplication::focusWindow();
}

} // namespace

TPacedInput &TPacedInput::Keys(const QString &script)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script.at(i) == u'{') {
            const qsizetype end = script.indexOf(u'}', i);
            const QString name = script.mid(i + 1, end - i - 1);
            bool found = false;
            for (const TNamedKey &named : NamedKeys) {
                if (name == QLatin1String(named.Name)) {
                    m_steps.push_back({named.Key, named.Modifiers, QString::fromLatin1(named.Text), {}});
                    found = true;
                }
            }
            EXPECT_TRUE(found && end > i) << "unknown key " << name.toStdString();
            i = end;
            continue;
        }
        const QChar c = script.at(i);
        m_steps.push_back({keyOf(c), Qt::NoModifier, QString(c), {}});
    }
    return *this;
}

TPacedInput &TPacedInput::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    m_steps.push_back({key, modifiers, QString(), {}});
    return *this;
}

TPacedInput &TPacedInput::CloseWindow()
{
    TStep step;
    step.Close = true;
    m_steps.push_back(step);
    return *this;
}

TPacedInput &TPacedInput::Click(QWidget *widget, QPoint point)
{
    const QPointer<QWidget> target(widget);
    return Click([target, point]() -> std::pair<QWidget *, QPoint> {
        return {target.data(), point.isNull() && target ? target->rect().center() : point};
    });
}

TPacedInput &TPacedInput::Click(std::function<std::pair<QWidget *, QPoint>()> target)
{
    m_steps.push_back({0, Qt::NoModifier, QString(), std::move(target)});
    return *this;
}

void TPacedInput::Deliver(const TStep &step)
{
    // Through the window as the window system hands input over: the application routes it to the
    // focused widget or the open pop-up, and a click moves the focus by the widget's focus policy.
    // QTest hands a step over at once, ahead of what the window system queued before it (the
    // focus given to a window just shown, when the program was too busy to take it yet): that goes
    // first, as the window system's own queue orders them, or the step goes to the window behind
    // or to none.
    if (!RealInput())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (step.ClickAt) {
        const auto [widget, point] = step.ClickAt();
        if (!widget || !widget->isVisible()) {
            ADD_FAILURE() << "a click on a widget that is not shown";
            return;
        }
        if (RealInput()) {
            RealClick(widget->mapToGlobal(point));
            return;
        }
        QWindow *window = widget->window()->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(widget->window(), point));
        return;
    }
    if (step.Close) {
        if (RealInput())
            RealCloseActiveWindow();
        else if (QWidget *active = QApplication::activeWindow())
            active->close();
        return;
    }
    if (RealInput()) {
        RealKey(step.Key, step.Modifiers, step.Text);
        return;
    }
    QWindow *window = activeWindow();
    if (!window) {
        ADD_FAILURE() << "a key typed with no window active";
        return;
    }
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key(step.Key), step.Text, step.Modifiers);
}

void TPacedInput::Play()
{
    std::vector<TStep> steps;
    steps.swap(m_steps);
    size_t next = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(Interval);
    QElapsedTimer waiting;
    // The timer keeps its pace while a message box or pick list runs a loop of its own.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (s_held > 0)
            return;
        // On a display the keys and clicks reach the program in their own time: the next goes
        // once the program shows what the last one did, as a person waits to see it (the last
        // step's too, before the test reads the window).
        if (RealInput()) {
            if (const QString pending = RealInputPending(next < steps.size()); !pending.isEmpty()) {
                if (!waiting.isValid())
                    waiting.start();
                if (waiting.elapsed() < 20000)
                    return;
                ADD_FAILURE() << "after 20 s " << pending.toStdString();
            }
            waiting.invalidate();
        }
        if (next >= steps.size()) {
            timer.stop();
            loop.quit();
            return;
        }
        Deliver(steps.at(next++));
    });
    timer.start();
    if (timer.isActive())
        loop.exec();
    // What the last step started (queued calls, re-sent keys, deferred deletes) runs before the test reads.
    QTest::qWait(3 * Interval);
    QApplication::processEvents();
}

std::optional<QPoint> PointUnderLastRow(QTableView &view, int column)
{
    const int rows = view.model() ? view.model()->rowCount() : 0;
    if (rows == 0 || column < 0)
        return std::nullopt;
    const QModelIndex last = view.model()->index(rows - 1, column);
    view.scrollTo(last);
    const QRect cell = view.visualRect(last);
    const QPoint point(cell.center().x(), cell.bottom() + cell.height() / 2);
    if (!view.viewport()->rect().contains(point) || view.indexAt(point).isValid())
        return std::nullopt;
    return point;
}
