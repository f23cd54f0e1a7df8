#include "TerminalDriverSupport.h"

#include <devices/holders/T_DeviceDM.h>

#include <core/appfolder.h>
#include <core/text/codepages.h>

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

void ClearTerminalError(T_DeviceDM &driver)
{
    driver.LastError = TDeviceError();
}

void SetTerminalError(T_DeviceDM &driver, qint32 code, const QString &text)
{
    driver.LastError.Code = code;
    driver.LastError.Text = text;
    driver.LastError.Failed = code != 0;
    if (code != 0 && driver.OnError)
        driver.OnError();
}

void AddTransferLogLine(QPlainTextEdit *log, const QString &line)
{
    if (log)
        log->appendPlainText(line);
}

void ShowTransferLogCount(QPlainTextEdit *log, qint64 number, const QString &suffix)
{
    if (!log)
        return;
    const QTextBlock last = log->document()->lastBlock();
    const QString line = QStringLiteral("%1%2%3").arg(last.text().left(25), -25).arg(number, 5).arg(suffix);
    QTextCursor cursor(last);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
    QCoreApplication::processEvents();
}

QByteArray WindowsGreekBytes(const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    return plain ? text.toLatin1() : ConvertCodePage(text, CodePageWindowsGreek);
}

QString FromWindowsGreek(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return ConvertCodePage(bytes, CodePageWindowsGreek);
    }
    return QString::fromLatin1(bytes);
}

QString TerminalLocalFile(const QString &name, qint32 number, int digits)
{
    return QDir(ProgramFolder()).filePath(name + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')));
}
