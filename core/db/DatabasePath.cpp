/*
 * Splits a database path by its punctuation and derives a backup file name from one. The parser
 * tests the forms in a fixed order, since a later test would also match an earlier form; both
 * functions find the bare file name through fileNameStart.
 */
#include "DatabasePath.h"

#include <core/appfolder.h>

namespace {

bool isPathDelimiter(QChar c)
{
    return c == u'\\' || c == u'/';
}

// The file name as the path ends, without any folder, drive or server part.
qsizetype fileNameStart(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isPathDelimiter(path.at(i)) || path.at(i) == u':')
            return i + 1;
    }
    return 0;
}

} // namespace

void ParseDatabasePath(const QString &path, DatabaseProtocol &protocol, QString &server, QString &file)
{
    file = path;
    server.clear();
    if (path.startsWith(QLatin1String("\\\\"))) {
        protocol = DatabaseProtocol::NamedPipe;
        server = path.mid(2);
        const qsizetype slash = server.indexOf(u'\\');
        if (slash >= 0) {
            file = server.mid(slash + 1);
            server.truncate(slash);
        }
        return;
    }
    // Tested before the colon: "srv@C:\a.fdb" has a colon at 5 and would otherwise be read as TCP
    // with server "srv@C".
    const qsizetype at = path.indexOf(u'@');
    if (at >= 0) {
        protocol = DatabaseProtocol::SPX;
        server = path.left(at);
        file = path.mid(at + 1);
        return;
    }
    const qsizetype colon = path.indexOf(u':');
    // A colon at index 1 follows a single character, as in "C:\a.fdb", so a one-letter server name
    // cannot be told from a drive.
    if (colon < 0 || colon <= 1) {
        protocol = DatabaseProtocol::Local;
        server = QStringLiteral("Local Server");
        const qsizetype nameStart = fileNameStart(path);
        const QString folder = path.left(nameStart);
        if (folder.isEmpty() || folder == QLatin1String(".\\") || folder == QLatin1String("./")) {
            QString programFolder = ProgramFolder();
            if (!programFolder.isEmpty() && !isPathDelimiter(programFolder.back()))
                programFolder += u'/';
            file = programFolder + path.mid(nameStart);
        }
        return;
    }
    protocol = DatabaseProtocol::TCP;
    // The first colon splits, so "srv:C:\a.fdb" gives "srv" and "C:\a.fdb".
    server = path.left(colon);
    file = path.mid(colon + 1);
}

QString DefaultBackupFileName(const QString &pathText)
{
    // A Windows drive letter ("C:") stays with the file; a server part ("srv:",
    // "host/port:") before a Unix path is dropped.
    QString result = pathText;
    const qsizetype colon = pathText.lastIndexOf(u':');
    if (colon >= 1) {
        // In "srv:C:\a.fdb" the last colon is at 5, with a letter at 4 and a colon at 3, so
        // "C:\a.fdb" is kept.
        const bool driveLetter = pathText.at(colon - 1).isLetter()
            && (colon == 1 || pathText.at(colon - 2) == u':');
        result = driveLetter ? pathText.mid(colon - 1) : pathText.mid(colon + 1);
    }
    const qsizetype nameStart = fileNameStart(result);
    const qsizetype dot = result.lastIndexOf(u'.');
    // A dot in a folder is no extension: "/data.v1/base" has its dot at 5 but its name starts at
    // 9, giving "/data.v1/base.gbk".
    if (dot >= nameStart)
        result.truncate(dot);
    return result + QLatin1String(".gbk");
}
