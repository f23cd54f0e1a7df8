#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes of raw bytes; no code-page conversion.

// Writes bytes to a file, creating its folder first. With append the bytes go
// to the end of an existing file, otherwise the file holds exactly them.
// 0 on success; -1 when the folder or file cannot be opened, -2 when
// positioning fails, -3 when writing fails. Shows nothing.
int WriteTextFile(const QString &fileName, const QByteArray &text, bool append);

// WriteTextFile for a file only the program's user may read (traces, journal
// texts): the folders it creates get mode 0700 and the file 0600; a file that
// exists already is narrowed to 0600 before anything is written to it.
int WritePrivateTextFile(const QString &fileName, const QByteArray &text, bool append);

// Creates a folder with its missing parents, each new one with mode 0700;
// folders that exist keep their mode. False when one cannot be created.
bool MakePrivatePath(const QString &folder);

// The bytes from startOffset (from 0) up to and including endPosition, or to
// the end of the file when endPosition is 0 or past the end. failed is set, and
// the result empty, when the file cannot be opened or read.
QByteArray ReadFileToString(const QString &fileName, qint64 startOffset, qint64 endPosition, bool &failed);

// Deletes a temporary exchange file, except in debug mode (DebugSwitch), when
// it is kept for inspection.
void DeleteTempFile(const QString &fileName);
