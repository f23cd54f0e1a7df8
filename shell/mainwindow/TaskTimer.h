#pragma once

#include <QDate>
#include <QObject>

#include <functional>

class QTimer;

// The jobs the partner exchanges give the task timer, filled at start-up by the
// area that builds them; a job nobody filled is skipped.
struct TTaskJobs
{
    // Whether the site runs in the OK Markets mode (supplier ordering's
    // OkMarketsMode()); unfilled, it does not.
    std::function<bool()> OkMarketsMode;
    // The OK Markets sales export for the receipts from `from` to before `to`;
    // true when it was sent.
    std::function<bool(const QDate &from, const QDate &to)> OkMarketsSales;
    // The OK Markets accounting export from `from` to `to`; true when sent.
    std::function<bool(const QDate &from, const QDate &to)> OkMarketsAccounting;
    // The ZUV item export of the day and sales import.
    std::function<void(const QDate &day)> ZuvItems;
    std::function<void()> ZuvSales;
};

TTaskJobs &TaskJobs();

// The main window's task timer for the partner exchanges: armed once after a
// successful start-up (ZUV_POLLING minutes; at a site in OkMarketsMode the OK
// Markets jobs at once, then 600,000 ms); every tick runs the OK Markets sales and
// accounting jobs (only in OkMarketsMode) and the ZUV jobs with the timer
// stopped, each swallowing its errors.
class TTaskTimer final : public QObject
{
    Q_OBJECT
public:
    static constexpr int OkMarketsInterval = 600000;

    explicit TTaskTimer(QObject *parent = nullptr);

    // Arms the timer, once; later calls do nothing.
    void Arm();
    void Tick();
    bool Armed() const { return m_armed; }
    QTimer *Timer() const { return m_timer; }

    // The workstation's date; tests set another.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    // Writes the progress text (status panel 7).
    std::function<void(const QString &)> ShowProgress;

    void RunOkMarketsSales();
    void RunOkMarketsAccounting();
    void RunZuv();

private:
    void progress(const QString &text);

    QTimer *m_timer;
    bool m_armed = false;
};
