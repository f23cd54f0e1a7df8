#pragma once

#include "TecTransfer.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// The scale maker's transfer control as a command of this system: every
// transfer runs the configured program (no shell in between) with its own
// words followed by the type, the command number, the options and the file,
// in the file's folder, and the program's exit code is the transfer's result
// (0 success). A program that cannot start, crashes or outlasts RunTimeoutMs
// gives -1, as does a transfer asked for while another one runs (events are
// processed during a run, so a window could ask for one on the same file).
class TTecTransferCommand final : public TecTransfer
{
public:
    // A command line: the program, then words of its own ("tecxfer --host 10.0.0.7").
    explicit TTecTransferCommand(const QString &commandLine);

    // 1 when the command names a program that can be run, else 0.
    int Start() override;
    int Transfer(int type, int command, const QString &options, const QString &file) override;

    QString Program;
    QStringList Arguments;
    qint32 RunTimeoutMs = 10 * 60 * 1000;

private:
    bool m_running = false;
};

// The configured transfer command: the setting "TecTransfer" (environment
// HESTOVA_TEC_TRANSFER); none when it is empty.
std::unique_ptr<TecTransfer> MakeConfiguredTecTransfer();
