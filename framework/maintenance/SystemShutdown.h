#pragma once

#include <QString>
#include <QStringList>

// Asks the system to switch the computer off a minute from now, through its own
// shutdown command, which decides whether this user may do so.
class TSystemShutdown final
{
public:
    // "shutdown --poweroff +1" unless another command is given.
    explicit TSystemShutdown(QString program = QStringLiteral("shutdown"),
                             QStringList arguments = {QStringLiteral("--poweroff"), QStringLiteral("+1")});

    // Runs the command without a window and waits for its answer: true when the
    // system accepted; otherwise false with the system's reason in error.
    bool Start(QString &error) const;

private:
    QString m_program;
    QStringList m_arguments;
};
