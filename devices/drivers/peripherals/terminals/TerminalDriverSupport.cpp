/*
 * Keeps the error record, the transfer log and the Windows Greek text conversion for terminal
 * drivers. Encoding goes through a table built on first use from the code page's own decoder, so
 * both directions follow the same page.
 */
#include "TerminalDriverSupport.h"

#include <devices/holders/T_DeviceDM.h>

#include <core/appfolder.h>
#include <core/text/singlebytecodec.h>

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <array>

void ClearTerminalError(T_DeviceDM &driver)
{
    driver.LastError = TDeviceError();
}

void SetTerminalError(T_DeviceDM &driver, qint32 code, const QString &text)
{
    // The record is filled before the callback, which takes no arguments and so has to read the
    // error from the driver. Code 0 clears Failed and calls nobody.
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
    // Keeping only the first 25 characters lets each call replace the count of the one before:
    // "Items" with 42 gives the word padded to 25 places, then "   42" and the suffix.
    const QString line = QStringLiteral("%1%2%3").arg(last.text().left(25), -25).arg(number, 5).arg(suffix);
    QTextCursor cursor(last);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
    // Lets the window repaint during a long transfer; other waiting events run here too.
    QCoreApplication::processEvents();
}

const char *WindowsGreekTable()
{
    // The page's bytes by character, built once from the page itself.
    static const std::array<char, 0x10000> bytes = [] {
        std::array<char, 0x10000> table;
        table.fill('?');
        const SingleByteCodec &page = SingleByteCodec::cp1253();
        // Counting down makes the lowest byte win if two bytes decode to the same character. Bytes
        // the page does not define are skipped, so they leave no entry.
        for (int byte = 255; byte >= 0; --byte) {
            const QChar decoded = page.decode(static_cast<char>(byte));
            if (decoded != QChar::ReplacementCharacter)
                table[decoded.unicode()] = static_cast<char>(byte);
        }
        return table;
    }();
    return bytes.data();
}

char WindowsGreekByte(char16_t character)
{
    // A char16_t cannot exceed 0xFFFF, so the index stays inside the 0x10000 entries.
    return WindowsGreekTable()[character];
}

QByteArray WindowsGreekBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append(WindowsGreekByte(c.unicode()));
    }
    return bytes;
}

QString FromWindowsGreek(const QByteArray &bytes)
{
    const SingleByteCodec &page = SingleByteCodec::cp1253();
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(page.decode(byte));
    return text;
}

QString TerminalLocalFile(const QString &name, qint32 number, int digits)
{
    // No extension is added: name "ABC", number 7 and three digits give "ABC007".
    return QDir(ProgramFolder()).filePath(name + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')));
}
