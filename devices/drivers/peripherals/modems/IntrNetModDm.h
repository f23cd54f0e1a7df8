#pragma once

#include <devices/holders/T_DeviceDM.h>

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class PosSerialPort;

// One incoming call the network terminal noted.
struct TNetModCall
{
    qint32 Sequence = 0;
    QString Caller;     // up to 15 characters; the withheld-number text when none came
    QString Text;       // the first eleven characters of the RING line
    QDateTime Received;
};

// The Intracom NetMod modem as a network terminal (model 1011): reads the
// modem's identification answers ("ATI0" and "ati1" to "ati5") and keeps a ring
// of the last 100 incoming calls. Its settings text starts with the five serial
// bytes and has 13 bytes; its parameter dialog is of kind 4.
class TIntrNetModDm final : public T_DeviceDM
{
    Q_OBJECT
public:
    static constexpr int SettingsLength = 13;
    static constexpr int AnswerCount = 14;
    static constexpr int CallCount = 100;

    explicit TIntrNetModDm(QObject *parent = nullptr);
    ~TIntrNetModDm() override;

    // Opens the port with the settings text (the defaults when it is empty); a
    // text shorter than 13 bytes leaves the port closed.
    bool InitDevice() override;
    // Asks "ATI0"; true when answers 0, 1, 3 and 4 are all there and none is "ERROR".
    bool ConnectDevice() override;
    bool StartDevice() override;
    bool StopDevice() override;

    // Identification answer 0, 1, 3 or 4 (the dialog's test); empty before it came.
    QString GetAnswer(int index) const;

    // Feeds received characters; a buffer ending in CR LF is one line.
    void ProcessLine(const QByteArray &received);
    void InterpretLine(QString text);
    void RecordCall(const QString &text);

    PosSerialPort &Port() { return *m_port; }
    std::array<QString, AnswerCount> Answers;
    QString LastLine;
    qint32 IncomingCalls = 0;
    std::array<TNetModCall, CallCount> Calls;
    QString HiddenNumberText;
    bool IdentificationComplete = false;
    // The received lines and the identification answers, counted from the
    // driver's creation.
    qint32 LineCounter = 0;
    qint32 AnswerCounter = 0;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    void store(qint32 index, const QString &text);

    std::unique_ptr<PosSerialPort> m_port;
    QByteArray m_buffer;
};
