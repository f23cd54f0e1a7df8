#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;

// The small window that shows a transfer in progress: the table, the rows done,
// the time spent and, when asked, an estimate of the time left. Callers put
// ShowProgress into the transfer engine's OnProgress; the branch update docks it
// into its own window, other callers show it alone.
class T_ReplicateForm final : public QWidget
{
    Q_OBJECT
public:
    explicit T_ReplicateForm(QWidget *parent = nullptr);

    // The engine's progress handler: value is a position between 0 and the bar's
    // maximum (100), count the rows done.
    void ShowProgress(int value, int count);

    QFrame *Panel1 = nullptr;
    QLabel *LabelFile = nullptr;
    QLabel *LabelCount = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *LabelRestTime = nullptr;
    QLabel *LabelTime = nullptr;
    // The busy indicator, hidden until the first progress call.
    QProgressBar *Animate = nullptr;

    // The moment the window was last shown or activated.
    QDateTime StartTime;
    // Whether the time-left estimate is shown.
    bool ShowRemaining = false;
    // The clock the times are read from; tests set their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};
