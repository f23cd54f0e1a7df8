#pragma once

#include <QString>

// The form of a database path, numbered as the client libraries number their protocols.
enum class DatabaseProtocol { TCP = 0, SPX = 1, NamedPipe = 2, Local = 3 };

// Splits a database path into protocol, server and file:
// "\\srv\C:\a.fdb" named pipe, "srv@C:\a.fdb" SPX, "C:\a.fdb", "/home/u/a.fdb" or a bare
// name local (server "Local Server"; a path without a folder is taken from the program
// folder), anything else "server:file" over TCP ("host/port:file" included).
void ParseDatabasePath(const QString &path, DatabaseProtocol &protocol, QString &server, QString &file);

// The backup file a backup of the database at pathText writes when none is given: the
// file part of the path (a drive letter kept) with its extension replaced by ".gbk".
QString DefaultBackupFileName(const QString &pathText);
