#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class T_BForm;
class TDataSet;
class TUserSqlSession;

// The bar a report window shows below its controls while its statement runs off
// the UI thread (TUserSqlSession::OpenOffThread): a busy indicator, "Εκτέλεση
// ερωτήματος" with the time it has run, and "Διακοπή", which stops it on the
// server, as Escape in the window does (the window's DoEscape calls Stop()).
// Meanwhile the window's tool bar, page and buttons are disabled; the window
// repaints, moves and answers. A close asked meanwhile stops the statement and
// closes the window once the run has ended (the window's closeEvent asks
// PutOffClose()).
class TUserSqlRunBar final : public QWidget
{
    Q_OBJECT
public:
    // Placed in window's client, under its page, hidden until a run.
    explicit TUserSqlRunBar(T_BForm *window);

    // Runs session.OpenOffThread(dataSet, readAll) with the bar shown; its result,
    // or its error.
    bool Open(TUserSqlSession &session, TDataSet &dataSet, bool readAll);
    bool Running() const { return m_session != nullptr; }
    // Stops the running statement; nothing when none runs.
    void Stop();
    // While a statement runs: stops it, has the window closed when the run has
    // ended, and answers true (the close waits); false otherwise.
    bool PutOffClose();

    QLabel *Caption;
    QPushButton *StopButton;

private:
    void showElapsed();

    T_BForm *m_window;
    TUserSqlSession *m_session = nullptr;
    QTimer *m_tick;
    QElapsedTimer m_clock;
    bool m_closeWhenDone = false;
};
