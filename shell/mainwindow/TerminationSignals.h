#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program as a service manager expects, from
// the first instruction of main to the end: the handler only notes that one came
// and writes its number into a pipe, which the program reads on its UI thread once
// it has one (TTerminationSignals). Call first thing in main; later calls do
// nothing. The handlers stay for the process's life, and the three signals are
// unblocked once they are set (a signal the launcher kept blocked is delivered
// then). False when the pipe could not be made (the signals then keep their
// default).
bool InstallTerminationSignals();

// Whether one of those signals has come since InstallTerminationSignals().
bool TerminationRequested();

// Those signals as a signal of the user-interface thread: a socket notifier reads
// the pipe on the thread that made this object, a signal that came before it
// included (told at the first turn of the event loop). Installs the handlers when
// main has not. One object at a time.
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
