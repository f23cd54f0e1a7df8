#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class QPlainTextEdit;
class T_DeviceDM;

// What the store-terminal drivers share: their error record, the log memo of a
// transfer and the 8-bit text of their files.

// Clears the driver's error flag, code and text (every transfer starts so).
void ClearTerminalError(T_DeviceDM &driver);
// Sets a non-zero code with its text and calls the holder's error callback
// when one is set.
void SetTerminalError(T_DeviceDM &driver, qint32 code, const QString &text);

// Adds a line to a transfer's log; nothing without a log.
void AddTransferLogLine(QPlainTextEdit *log, const QString &line);
// Replaces the log's last line with "%-25.25s%5d%s" of its first 25
// characters, the number and the suffix (a record count, a percentage).
void ShowTransferLogCount(QPlainTextEdit *log, qint64 number, const QString &suffix);

// The byte of a character in the Windows Greek code page, '?' when the page lacks it.
char WindowsGreekByte(char16_t character);
// The same bytes as one table by character, for loops over many texts.
const char *WindowsGreekTable();
// The text in the Windows Greek code page; a character the page lacks becomes '?'.
QByteArray WindowsGreekBytes(QStringView text);
QString FromWindowsGreek(const QByteArray &bytes);

// "name" + the terminal number in the given digits, in the program folder.
QString TerminalLocalFile(const QString &name, qint32 number, int digits);
