#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM and SIGINT as a signal of the user-interface thread: the handler only
// writes the signal's number into a pipe, which a socket notifier reads on the
// thread that made this object. Handlers are installed while it lives; one
// object at a time.
class TTerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

Q_SIGNALS:
    void Received(int signalNumber);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
