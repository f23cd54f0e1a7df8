#pragma once

#include <QWidget>

class QTextEdit;
class QTimer;

// "LiveDebug": the live log of the scheduler, a borderless window at the bottom-right
// corner of the screen that shows each line for 10 seconds, then hides and clears.
class TLiveDebugForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TLiveDebugForm(QWidget *parent = nullptr);
    ~TLiveDebugForm() override;

    // kind 1 green, 2 red, anything else white.
    void AddLine(const QString &text, int kind);
    // The hide timer's end: hides the window and clears its text.
    void HideTimerTimer();

    static QColor LineColour(int kind);

    QTextEdit *Memo;
    QTimer *HideTimer;
};

// The program's live log; nullptr unless the program was started with "/LIVEDEBUG".
TLiveDebugForm *LiveDebugForm();
// Creates the live log once (the station service "TLiveDebugForm").
bool StartLiveDebug();
void FreeLiveDebug();
