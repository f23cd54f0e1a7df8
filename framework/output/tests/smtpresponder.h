#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// A plain SMTP server on loopback for tests: offers AUTH PLAIN but no STARTTLS,
// accepts every command and records what the client sent. Runs on its own thread
// because the mail client blocks the test's thread.
class SmtpResponder final
{
public:
    SmtpResponder();
    ~SmtpResponder();

    quint16 port() const { return m_port; }

    struct Session
    {
        QByteArray authPlain;
        QByteArray mailFrom;
        QList<QByteArray> recipients;
        QByteArray data;
        QList<QByteArray> commands;
    };
    // The finished sessions, after waiting up to two seconds for count of them.
    QList<Session> sessions(int count = 0);

private:
    void run();
    void serve(int connection);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QList<Session> m_sessions;
    std::thread m_thread;
};
