#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Opens a pseudo-terminal raw on both sides, its master side non-blocking;
// false, and both descriptors -1, when none could be opened.
bool OpenRawPty(int &master, int &slave, QString &slavePath);

// A serial device simulated on a pseudo-terminal: the driver opens the slave
// side by its path like a real port; the test reads and answers on the master
// side from the same event loop.
class PtyDevice final : public QObject
{
public:
    PtyDevice();
    ~PtyDevice() override;

    bool IsValid() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }
    // Everything the driver has sent so far.
    QByteArray Received() const { return m_received; }
    void Send(const QByteArray &bytes);
    // Called with each chunk the driver sends.
    std::function<void(const QByteArray &chunk)> OnData;

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
