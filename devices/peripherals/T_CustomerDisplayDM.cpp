/*
 * Keeps what a two-line display shows and moves it between till states. Text passes through
 * WriteLine, which fits it, stores it in m_lines and hands it to a mirror if one is set.
 * SetDisplayState picks the text, and two timers lead from state 6 to 3 and from 3 or 4 to the
 * idle message.
 */
#include "T_CustomerDisplayDM.h"

#include <core/text/environment.h>

T_CustomerDisplayDM::T_CustomerDisplayDM(QObject *parent) : QObject(parent)
{
    Timer1.setInterval(20000);
    Timer2.setInterval(20000);
    ScrollTimer.setInterval(600);
    ScrollTimer.stop();
    Texts[4] = QStringLiteral("ΕΛΕΥΘΕΡΟ ΤΑΜΕΙΟ");
    Texts[5] = QStringLiteral("ΤΑΜΕΙΟ ΚΛΕΙΣΤΟ");
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        // The state may have changed during the wait; the check keeps a late timeout from
        // overriding it.
        if (State == 6)
            SetDisplayState(3);
    });
    connect(&Timer2, &QTimer::timeout, this, [this] {
        Timer2.stop();
        if (State == 3 || State == 4)
            SetDisplayState(7);
    });
    connect(&ScrollTimer, &QTimer::timeout, this, &T_CustomerDisplayDM::scrollStep);
}

T_CustomerDisplayDM::~T_CustomerDisplayDM() = default;

bool T_CustomerDisplayDM::WriteLine(int line, QString &text, int mode)
{
    Q_UNUSED(mode);
    // With Width 20, the 15-character free-till text gains five blanks; a longer text loses its
    // end.
    text = text.left(Width).leftJustified(Width, u' ');
    if (line == 1 || line == 2) {
        m_lines[line - 1] = text;
        if (LineMirrors[line - 1])
            LineMirrors[line - 1](text);
    }
    return true;
}

void T_CustomerDisplayDM::StartScroll()
{
    if (!SelfScrolling)
        ScrollTimer.start();
}

bool T_CustomerDisplayDM::OpenDisplay()
{
    return true;
}

bool T_CustomerDisplayDM::CloseDisplay()
{
    return true;
}

void T_CustomerDisplayDM::SetDisplayState(quint8 state)
{
    State = state;
    switch (state) {
    case 3:
    case 4:
        ShowTwoLines(Texts[state == 3 ? 4 : 5], QString(), 0);
        Timer2.start();
        break;
    case 6:
        Timer1.start();
        break;
    case 7:
        ShowIdleMessage();
        break;
    default:
        break;
    }
}

bool T_CustomerDisplayDM::Connect(T_PointOfSalesDM *driver, const QByteArray &params)
{
    Driver = driver;
    Params = params;
    // A shorter descriptor leaves Option as it was.
    if (Params.size() > 6)
        Option = quint8(Params.at(6));
    const bool opened = OpenDisplay();
    State = opened ? 1 : 2;
    return opened;
}

bool T_CustomerDisplayDM::Disconnect()
{
    SetDisplayState(4);
    // Leaving state 4 also makes the Timer2 it started do nothing when it fires.
    SetDisplayState(7);
    DelayTicks(3);
    CloseDisplay();
    return true;
}

bool T_CustomerDisplayDM::ShowLine(int line, const QString &text, int mode)
{
    if (State == 2 || (line != 1 && line != 2))
        return false;
    Timer1.stop();
    ScrollTimer.stop();
    // Saved before WriteLine replaces it, for RestoreLines.
    Texts[line] = m_lines[line - 1];
    QString fitted = text;
    return WriteLine(line, fitted, mode);
}

bool T_CustomerDisplayDM::ShowTwoLines(const QString &text1, const QString &text2, int mode)
{
    ScrollTimer.stop();
    QString line1 = text1;
    if (!WriteLine(1, line1, mode))
        return false;
    QString line2 = text2;
    return WriteLine(2, line2, mode);
}

void T_CustomerDisplayDM::RestoreLines()
{
    // Copied first because ShowLine overwrites these texts with the current ones; a second call
    // therefore swaps the lines back.
    const QString previous1 = Texts[1];
    const QString previous2 = Texts[2];
    ShowLine(1, previous1, 0);
    ShowLine(2, previous2, 0);
}

void T_CustomerDisplayDM::ShowIdleMessage()
{
    QString line2 = m_lines[0];
    WriteLine(2, line2, 0);
    ScrollText = Texts[0];
    StartScroll();
}

void T_CustomerDisplayDM::SetIdleMessage(const QString &text)
{
    Texts[0] = text.isEmpty() ? QStringLiteral("ORVANTA Retail Applications *** ") : text;
}

QString T_CustomerDisplayDM::LineText(int line) const
{
    return line == 1 || line == 2 ? m_lines[line - 1] : QString();
}

void T_CustomerDisplayDM::scrollStep()
{
    if (ScrollText.isEmpty())
        return;
    // Moves the first character to the end: "ABC" becomes "BCA".
    ScrollText = ScrollText.mid(1) + ScrollText.at(0);
    // WriteLine cuts its argument to Width, so it gets a copy and ScrollText stays whole.
    QString line1 = ScrollText;
    WriteLine(1, line1, 0);
}
