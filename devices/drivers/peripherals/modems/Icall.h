#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TCapiBinding;

// Reports the failed CAPI registration to the user (text, caption); the
// windows of the peripheral drivers fill it with a message box.
std::function<void(const QString &text, const QString &caption)> &CapiErrorBox();
// Where TIcall gets its CAPI binding: the system's library by default; a
// test may put a fake in place (through TScopedHook).
std::function<std::unique_ptr<TCapiBinding>()> &CapiBindingFactory();

// Listens for incoming ISDN calls through CAPI 2.0 without answering them: a
// call raises OnCall with the caller and the called number (the own number,
// MSN), a hang-up OnDisconnect with the call's length in seconds and the
// reason. A waiting thread only tells the user-interface thread that a
// message waits; every message is fetched and answered there, one per signal,
// from a 10 ms timer. Without the CAPI library the component stays inert.
class TIcall final : public QObject
{
    Q_OBJECT
public:
    explicit TIcall(QObject *parent = nullptr);
    ~TIcall() override;

    // Listening on or off; the timer runs while listening.
    void SetListen(bool on);
    // Fetches and handles one message when the waiting thread signalled one.
    void ProcessMessage();
    // What the waiting thread does when CAPI signals: raises the shared flag
    // and waits until the user-interface thread has taken it.
    void Signal();

    QStringList Msn; // the own numbers (sorted); empty: every call counts
    QString PrivateCallText;
    bool Installed = false;
    bool Error = false;
    // Why the component cannot listen (no library, no ISDN card, no controller,
    // a refused registration); empty when it can.
    QString ErrorText;
    quint32 Controller = 0;
    quint32 ApplicationId = 0;
    bool Listening = false;
    bool ListenConfirmed = false;
    QByteArray Profile;
    QString Version;
    QString Manufacturer;
    QString SerialNumber;
    QByteArray LastMessage;
    quint32 Plci = 0;
    qint64 CallStartTicks = 0;
    qint64 HangUpTicks = 0;
    std::function<void(const QString &caller, const QString &calledMsn)> OnCall;
    std::function<void(qint32 seconds, const QString &reason)> OnDisconnect;
    QTimer MessageTimer;

private:
    // The reason the component cannot listen, kept and traced.
    void unavailable(const QString &text);
    void handle(const QByteArray &message);
    void send(const QByteArray &message);
    void startThread();
    void stopThread();

    std::unique_ptr<TCapiBinding> m_capi;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_taken;
    bool m_signalled = false;
    std::atomic<bool> m_stop = false;
};
