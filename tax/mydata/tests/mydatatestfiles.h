#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <utility>

// The published schemas the tests check against (HESTOVA_MYDATA_TEST_DATA is the
// data folder of tax/mydata/tests).
inline QString SchemaPath(const char *name)
{
    return QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/") + QLatin1String(name);
}

// What xmllint says of a text against a schema: its exit code and its messages.
inline std::pair<int, QString> Xmllint(const QByteArray &text, const QString &xsd)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return {-1, QStringLiteral("cannot write")};
    file.write(text);
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                           QStringLiteral("--schema"), xsd, file.fileName()});
    lint.waitForFinished(60000);
    return {lint.exitCode(), QString::fromUtf8(lint.readAllStandardError())};
}
