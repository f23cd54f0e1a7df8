/*
 * Runs an external command, waits for it and turns its result into true or an error text. The
 * calling thread blocks meanwhile.
 */
#include "SystemShutdown.h"

#include <QCoreApplication>
#include <QProcess>

TSystemShutdown::TSystemShutdown(QString program, QStringList arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments))
{
}

bool TSystemShutdown::Start(QString &error) const
{
    error.clear();
    QProcess process;
    // Error output joins standard output, so readAll below gets the reason from either.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_program, m_arguments);
    if (!process.waitForStarted(10000)) {
        error = process.errorString();
        return false;
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Gives the killed process time to end before QProcess is destroyed.
        process.waitForFinished(1000);
        error = QCoreApplication::translate("SystemShutdown", "Η εντολή τερματισμού δεν απάντησε");
        return false;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    error = QString::fromLocal8Bit(process.readAll()).trimmed();
    // A command that fails silently with code 1 yields "Κωδικός εξόδου 1".
    if (error.isEmpty())
        error = QCoreApplication::translate("SystemShutdown", "Κωδικός εξόδου") + u' '
                + QString::number(process.exitCode());
    return false;
}
