#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A Star SP300 fiscal printer on the master side of a pty, served by a thread
// of its own (the driver polls its port without processing events). It takes
// a command (E5 F1 FE, the command bytes, XOR and sum), and answers ACK, the
// error code of the command and its answer data. A command whose check fails
// gets NAK 01. Configure it before the driver sends; read what it got after.
class TStarDevice
{
public:
    TStarDevice();
    ~TStarDevice();

    bool IsValid() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }

    // The answer data of a command, by its first byte.
    QMap<char, QByteArray> Answers;
    // The error code answered to a command, by its first byte.
    QMap<char, quint8> Errors;
    // Commands left unanswered before the device answers again.
    int Silent = 0;

    // Every command received with a good check (the command bytes), in order.
    QList<QByteArray> Commands() const;
    QByteArray Received() const;
    qint64 ReceivedCount() const;
    qint64 SentCount() const;

private:
    void run();
    void take(const QByteArray &chunk);
    qsizetype commandLength(const QByteArray &input) const;

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    mutable std::mutex m_mutex;
    QByteArray m_input;
    QByteArray m_received;
    QList<QByteArray> m_commands;
    qint64 m_sent = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
