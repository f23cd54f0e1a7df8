#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class T_PointOfSalesDM;

// Base of every customer display driver: two lines of Width characters, the
// state texts of the till, and the idle message that scrolls across line 1.
// Drivers run the base WriteLine first and then send the text to the device.
class T_CustomerDisplayDM : public QObject
{
    Q_OBJECT
public:
    explicit T_CustomerDisplayDM(QObject *parent = nullptr);
    ~T_CustomerDisplayDM() override;

    // Fits the text to Width in place (cut, then padded with blanks), keeps
    // it as the line's text and answers true. The mode is the driver's.
    virtual bool WriteLine(int line, QString &text, int mode);
    virtual void StartScroll();
    virtual bool OpenDisplay();
    virtual bool CloseDisplay();
    // 3 free till and 4 till closed show their text, then the idle message
    // after Timer2; 6 waits Timer1 and then shows state 3; 7 the idle message;
    // other values are only stored.
    virtual void SetDisplayState(quint8 state);

    // Binds the display to its POS driver and descriptor and opens it; State
    // becomes 1 when it opened, else 2 (port error).
    bool Connect(T_PointOfSalesDM *driver, const QByteArray &params);
    // Till closed, idle message, a short pause, then CloseDisplay.
    bool Disconnect();

    // Shows a text on a line, remembering what the line held before; nothing
    // in state 2 (false).
    bool ShowLine(int line, const QString &text, int mode);
    bool ShowTwoLines(const QString &text1, const QString &text2, int mode);
    // Brings back what the two lines held before their last ShowLine.
    void RestoreLines();
    void ShowIdleMessage();
    // An empty text gives "ORVANTA Retail Applications *** ".
    void SetIdleMessage(const QString &text);

    // The text each line shows now (1 or 2).
    QString LineText(int line) const;

    // Where lines 1 and 2 are shown while a set-up form follows the device in
    // place of the display's own place; empty: the display's own.
    std::array<std::function<void(const QString &text)>, 2> LineMirrors;
    QTimer Timer1;     // the wait of state 6
    QTimer Timer2;     // how long a state text stays before the idle message
    QTimer ScrollTimer; // one scroll step
    T_PointOfSalesDM *Driver = nullptr;
    QByteArray Params;
    QString ScrollText;
    bool SelfScrolling = false;
    // 0 idle message, 1 and 2 the previous texts of lines 1 and 2, 3 not
    // used, 4 the text of state 3, 5 the text of state 4.
    std::array<QString, 6> Texts;
    quint8 State = 0;
    qint32 Option = 0; // the 7th byte of Params
    qint32 Width = 20;

private:
    void scrollStep();
    std::array<QString, 2> m_lines; // what lines 1 and 2 show
};
