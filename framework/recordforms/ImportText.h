#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of an import file: UTF-8 when the bytes are valid UTF-8, else the
// program's Windows Greek page.
QString DecodeImportText(const QByteArray &bytes);

// The lines of a text (CR LF, LF or CR ends a line); no empty line after the last
// line break.
QStringList SplitImportLines(const QString &text);

// The local name of a file fetched from a remote listing: "$$$" + the name inside
// folder. Empty (refused) when the remote name is empty, "." or "..", or holds a
// path separator or a control character.
QString FetchedFileName(const QString &folder, const QString &remoteName);
