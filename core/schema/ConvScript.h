#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The embedded upgrade script (resource "CONVDATA", code page 1253, CR LF lines) as
// lines numbered from 0; empty when the resource is missing or empty.
QStringList LoadConvData();

// Script bytes in code page 1253 as lines; a line ends at CR LF, LF or CR.
QStringList DecodeScriptLines(const QByteArray &bytes);

// The line without blanks and control characters at either end.
QString TrimScriptLine(const QString &line);
