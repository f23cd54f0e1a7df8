#pragma once

#include <QProcess>
#include <QString>

// Python's pyftpdlib serving a folder with write rights on loopback, for tests.
// Start() is false with a reason when python3 or pyftpdlib is missing.
class LoopbackFtpServer final
{
public:
    static inline const QString User = QStringLiteral("shop");
    static inline const QString Password = QStringLiteral("s3cret");

    ~LoopbackFtpServer();

    bool Start(const QString &root, QString &reason);
    quint16 Port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
