/*
 * Carries out scale transfers by running a configured external program. The command line is split
 * once into program and fixed words, Start checks that the program can be found, and each Transfer
 * adds its own words and waits for the exit code.
 */
#include "TecTransferCommand.h"

#include <devices/programs/VendorProgram.h>

#include <core/usersettings.h>

#include <QFileInfo>
#include <QProcess>
#include <QScopedValueRollback>
#include <QStandardPaths>

TTecTransferCommand::TTecTransferCommand(const QString &commandLine)
{
    Arguments = QProcess::splitCommand(commandLine);
    if (!Arguments.isEmpty())
        Program = Arguments.takeFirst();
}

int TTecTransferCommand::Start()
{
    if (Program.isEmpty())
        return 0;
    // A name with a slash is tested as a path; a bare name is searched for in PATH.
    if (Program.contains(u'/')) {
        const QFileInfo file(Program);
        return file.isFile() && file.isExecutable() ? 1 : 0;
    }
    return QStandardPaths::findExecutable(Program).isEmpty() ? 0 : 1;
}

int TTecTransferCommand::Transfer(int type, int command, const QString &options, const QString &file)
{
    if (m_running)
        return -1;
    // Resets the flag on every way out, so a failed run does not block later ones.
    const QScopedValueRollback running(m_running, true);
    QStringList arguments = Arguments;
    // Added to a copy, so the configured words stay unchanged for the next run. Command 98 adds
    // the words 2, 98, 01 and the file path.
    arguments << QString::number(type) << QString::number(command) << options << file;
    int exitCode = -1;
    const TTransferRunEnd end
        = RunVendorProgram(Program, arguments, QFileInfo(file).absolutePath(), RunTimeoutMs, &exitCode);
    return end == TTransferRunEnd::Finished ? exitCode : -1;
}

std::unique_ptr<TecTransfer> MakeConfiguredTecTransfer()
{
    const QString commandLine
        = ConfiguredValue("HESTOVA_TEC_TRANSFER", QStringLiteral("TecTransfer"), QString());
    if (commandLine.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<TTecTransferCommand>(commandLine);
}
