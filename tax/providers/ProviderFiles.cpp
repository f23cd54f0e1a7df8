/*
 * Moves provider documents between disk and HTTPS and answers simple questions about files on
 * disk. Names that come from outside pass IsPlainFileName before they are joined to a folder,
 * which keeps the result directly inside it. Failures come back as false, an empty path or -1.
 */
#include "ProviderFiles.h"

#include <core/appfolder.h>
#include <core/net/HttpsClient.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

QString ProviderInvoicesFolder()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("_Invoices"));
}

// Accepts a single path component only: "12.pdf" passes, "../12.pdf" and "a\\b.pdf" do not. The
// NUL character is refused because system calls would end the name there.
bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// An empty result means the name was refused; test for it before using the path.
QString ProviderInvoiceFile(const QString &name)
{
    return IsPlainFileName(name) ? QDir(ProviderInvoicesFolder()).filePath(name) : QString();
}

namespace {

// The request headers of the provider connector.
void SetProviderFileHeaders(THttpsClient &client)
{
    client.SetHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive"));
    client.SetHeader(QStringLiteral("Accept"), QStringLiteral("application/json"));
    client.SetHeader(QStringLiteral("Content-Encoding"), QStringLiteral("utf-8"));
}

} // namespace

bool DownloadFileHttps(const QString &url, const QString &subFolder, const QString &fileName)
{
    // Checked before the request, so a refused name causes no network traffic.
    if (!IsPlainFileName(fileName) || !IsPlainFileName(subFolder))
        return false;
    THttpsClient client;
    SetProviderFileHeaders(client);
    client.SetContentType(QStringLiteral("application/json; charset=UTF-8"));
    client.SetTimeouts({30000, 30000});
    const THttpResult result = client.Get(url);
    if (!result.Completed)
        return false;
    const QString folder = QDir(ProgramFolder()).filePath(subFolder);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    // Truncate replaces an earlier download of the same name, leaving no old bytes behind a
    // shorter one. If the folder could not be made, the failure shows here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write returns the bytes taken or -1, so a partial write of 4096 out of 5000 gives false.
    const bool written = file.write(result.Body) == result.Body.size();
    file.close();
    return written && QFileInfo::exists(path);
}

bool UploadFileToBlob(const QString &url, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    THttpsClient client;
    SetProviderFileHeaders(client);
    client.SetContentType(QStringLiteral("application/pdf"));
    // Azure Blob Storage requires this header when a blob is created with PUT.
    client.SetHeader(QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob"));
    return client.Put(url, bytes).Completed;
}

// Looks before it checks the time, so a file already there is found even with a timeout of 0.
bool WaitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (QFileInfo::exists(path))
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        // Keeps the window responsive during the wait. Other event handlers can run here, so
        // callers must expect state to change before this returns.
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
}

// -1 tells a missing file from an empty one, which gives 0.
qint64 PdfFileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}
