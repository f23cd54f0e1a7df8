#pragma once

#include "TraceLog.h"

#include <framework/recordforms/AuxForm.h>

#include <core/forms/BForm.h>

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class TDataSource;
class TDBGrid;
class T_CustomerDisplayDM;
class TFIBDataSet;
class TLookupDataSet;

// "Monitor": the trace rows of one register (POS number), newest first, and
// in live mode the latest event on two large display lines, refreshed by a
// timer (5,000 ms; 2,000 to 15,000 ms by the slider).
class TTraceForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TTraceForm(QWidget *parent = nullptr);
    ~TTraceForm() override;

    // Shows the rows of a POS number under the caption "Monitor:" + description.
    void OpenMonitor(qint32 posNumber, const QString &description);
    // Re-reads the rows and updates the display lines from the latest one.
    void TimerTimer();
    void TraceonCboxClick();
    void DBGrid1CellClick();
    void RxSlider1Change(int value);
    // Shows the display panel (the cash desks window does, for a register with
    // an on-screen display of this computer).
    void ShowDisplayPanel();
    // Mirrors a register's on-screen display on the two lines (at every tick
    // the lines take what the display shows) and shows the panel.
    void AttachDisplay(T_CustomerDisplayDM *display);

    TFIBDataSet *TraceFDS;
    TDataSource *TraceSource;
    TDBGrid *DBGrid1;
    QWidget *DisplayPanel;
    QLineEdit *Line1;
    QLineEdit *Line2;
    QCheckBox *Traceon;
    QSlider *RxSlider1;
    QTimer *Timer;

protected:
    void FormCreate() override;

private:
    void applyLiveLayout();
    TTraceLines m_lines;
    QPointer<T_CustomerDisplayDM> m_display;
    bool m_refreshing = false;
};

// "Monitor Ταμειακών Συστημάτων": the cash desks, read-only, from which the
// trace monitor of a desk is opened. Desks without tracing are drawn struck out.
class TCaTraceForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TCaTraceForm(QWidget *parent = nullptr);
    ~TCaTraceForm() override;

    // Opens the monitor of the current desk; the window opened, or nullptr.
    TTraceForm *OpenMonitor();

protected:
    void FormCreate() override;
};

// "Διαδικασία Συντήρησης Βάσης Δεδομένων": the notice shown while the start-up
// purges the trace log.
class TAutoRepairForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TAutoRepairForm(QWidget *parent = nullptr);
    // Shows the notice, deletes the trace rows older than TRACELOG_DAYS days
    // in a transaction of its own and hides it again; false when the delete failed.
    bool PurgeTraceLog();
};

// Opens the trace monitor of a desk as a child window of the main window, or
// as a window of its own when there is none; the window, or nullptr.
TTraceForm *OpenTraceMonitor(qint32 posNumber, const QString &description);
