#include "DbServices.h"

#include "WaitCursor.h"
#include "DataMod.h"
#include <core/db/DatabasePath.h>
#include "IBData.h"
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbservice.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int DefaultRestorePageSize = 4096;

// Where the services manager runs (empty: the embedded engine) and the database file
// as that server names it.
struct ServiceTarget
{
    QString server;
    QString file;
};

ServiceTarget serviceTarget(const TIBData &database)
{
    DatabaseProtocol protocol;
    QString server;
    QString file;
    ParseDatabasePath(database.IBase.databaseName(), protocol, server, file);
    return {protocol == DatabaseProtocol::Local ? QString() : server, file};
}

void prepareService(fb::ServiceManager &service, const TIBData &database, const ServiceTarget &target)
{
    service.setServer(target.server);
    service.setUser(database.IBase.param(QStringLiteral("user_name")));
    service.setPassword(database.IBase.param(QStringLiteral("password")));
}

void noteServerError(const fb::DatabaseError &error, TServiceMessages &messages)
{
    messages.append({TranslateIBError(error.message(), error.sqlCode()), false});
}

// A failed backup in the user's language; the server's own words go to the trace.
void noteBackupError(const fb::DatabaseError &error, const QString &backupFile, TServiceMessages &messages)
{
    AddDebugTrace(QStringLiteral("Backup"), TranslateIBError(error.message(), error.sqlCode()));
    messages.append({QCoreApplication::translate("DbServices", "Το αντίγραφο ασφαλείας δεν δημιουργήθηκε:\r\n")
                         + QDir::toNativeSeparators(backupFile) + QStringLiteral("\r\n")
                         + QCoreApplication::translate("DbServices",
                                                       "Ελέγξτε ότι ο φάκελος υπάρχει και ότι ο διακομιστής της "
                                                       "βάσης μπορεί να γράψει σε αυτόν."),
                     false});
}

// The service's output lines, with the window kept alive between them.
fb::ServiceManager::Progress pumpingProgress(const ServiceProgress &onProgress)
{
    return [onProgress](const QString &line) {
        QCoreApplication::processEvents();
        if (onProgress)
            onProgress(line);
    };
}

// Reopens the module's connection when the routine leaves by an exception; the
// normal way out reopens it itself, so that a failure to reconnect is reported.
class ReconnectOnUnwind final
{
public:
    explicit ReconnectOnUnwind(TIBData &database) : m_database(database) {}
    ~ReconnectOnUnwind()
    {
        if (m_armed) {
            try {
                m_database.IBase.open();
            } catch (const std::exception &) {
                // The exception on its way out is the one that tells what went wrong.
            }
        }
    }
    void reconnect()
    {
        m_armed = false;
        m_database.IBase.open();
    }
    ReconnectOnUnwind(const ReconnectOnUnwind &) = delete;
    ReconnectOnUnwind &operator=(const ReconnectOnUnwind &) = delete;

private:
    TIBData &m_database;
    bool m_armed = true;
};

void detachQuietly(fb::ServiceManager &service)
{
    try {
        service.detach();
    } catch (const std::exception &) {
        // Detaching only releases the service; its work is done or already reported.
    }
}

// Whether the two texts name the same database file on the server that holds it.
bool sameDatabaseFile(const QString &a, const QString &b, bool local)
{
    if (local) {
        const QFileInfo fa(a);
        const QFileInfo fb(b);
        if (fa.exists() && fb.exists())
            return fa.canonicalFilePath() == fb.canonicalFilePath();
        return fa.absoluteFilePath() == fb.absoluteFilePath();
    }
    QString ca = a;
    QString cb = b;
    ca.replace(u'\\', u'/');
    cb.replace(u'\\', u'/');
    ca = QDir::cleanPath(ca);
    cb = QDir::cleanPath(cb);
    // A path with a drive letter is on a Windows server, where case does not matter.
    const bool windowsPath = ca.size() > 1 && ca.at(1) == u':';
    return ca.compare(cb, windowsPath ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

bool BackupDatabase(TIBData &database, QString &backupFile, const ServiceProgress &onProgress, const QString &pathText,
                    TServiceMessages &messages)
{
    ReconnectOnUnwind connection(database);
    bool result = false;
    {
        const ServiceTarget target = serviceTarget(database);
        fb::ServiceManager service;
        prepareService(service, database, target);
        TWaitCursor cursor;
        if (backupFile.isEmpty())
            backupFile = DefaultBackupFileName(pathText);
        try {
            service.attach();
        } catch (const fb::DatabaseError &error) {
            noteBackupError(error, backupFile, messages);
        }
        if (service.isAttached()) {
            if (sameDatabaseFile(backupFile, target.file, target.server.isEmpty())) {
                messages.append({QCoreApplication::translate("DbServices",
                                                             "Το αρχείο αντιγράφου ασφαλείας δεν μπορεί να είναι "
                                                             "το ίδιο το αρχείο της βάσης:\r\n")
                                     + backupFile,
                                 false});
            } else {
                try {
                    service.backup(target.file, backupFile, pumpingProgress(onProgress));
                    result = true;
                } catch (const fb::DatabaseError &error) {
                    noteBackupError(error, backupFile, messages);
                }
            }
        }
        detachQuietly(service);
    }
    connection.reconnect();
    return result;
}

void RestoreDatabase(TIBData &database, const QString &backupFile, const ServiceProgress &onProgress,
                     TServiceMessages &messages)
{
    ReconnectOnUnwind connection(database);
    {
        int pageSize = DefaultRestorePageSize;
        try {
            database.IBase.open();
            pageSize = database.IBase.pageSize();
        } catch (const std::exception &) {
            // The default page size serves.
        }
        const ServiceTarget target = serviceTarget(database);
        database.IBase.close();
        TWaitCursor cursor;
        RunRestoreService(
            [&](const ServiceProgress &progress) {
                fb::ServiceManager service;
                prepareService(service, database, target);
                try {
                    service.attach();
                    service.restore(backupFile, target.file, pageSize, pumpingProgress(progress));
                } catch (...) {
                    detachQuietly(service);
                    throw;
                }
                detachQuietly(service);
            },
            onProgress, messages);
    }
    connection.reconnect();
}

bool RunRestoreService(const std::function<void(const ServiceProgress &)> &run, const ServiceProgress &onProgress,
                       TServiceMessages &messages)
{
    for (int attempt = 1;; ++attempt) {
        bool dataWritten = false;
        try {
            run([&](const QString &line) {
                if (line.contains(QLatin1String(RestoreDataWrittenLine)))
                    dataWritten = true;
                if (onProgress)
                    onProgress(line);
            });
            return true;
        } catch (const fb::DatabaseError &error) {
            // Once the restore has written every record, what is left is to set the database
            // online again; the server can fail that step for a moment ("shutdown in
            // progress") and leave the new database shut down. The backup is untouched, so the
            // restore is run once more.
            if (dataWritten && attempt == 1) {
                AddDebugTrace(QStringLiteral("Restore"),
                              QStringLiteral("restore failed after its data, run again: ")
                                  + TranslateIBError(error.message(), error.sqlCode()));
                continue;
            }
            noteServerError(error, messages);
            return false;
        }
    }
}

void RebuildDatabase(TIBData &database, const ServiceProgress &onProgress, const QString &pathText,
                     TServiceMessages &messages)
{
    QString backupFile;
    if (BackupDatabase(database, backupFile, onProgress, pathText, messages))
        RestoreDatabase(database, backupFile, onProgress, messages);
    else
        messages.append({QCoreApplication::translate("DbServices", "Σφάλμα κατά την ανακατασκευή της βάσης"), true});
}

void SetSweepInterval(TIBData &database, int interval)
{
    const ServiceTarget target = serviceTarget(database);
    fb::ServiceManager service;
    prepareService(service, database, target);
    database.IBase.close();
    try {
        service.attach();
        while (service.isServiceRunning())
            QThread::msleep(5);
        service.setSweepInterval(target.file, interval);
        service.detach();
        database.IBase.open();
        if (!database.IBTransaction.isActive())
            database.IBTransaction.start();
    } catch (...) {
        detachQuietly(service);
        try {
            database.IBase.open();
            if (!database.IBTransaction.isActive())
                database.IBTransaction.start();
        } catch (const std::exception &) {
            // The failure being raised is the one the caller needs to see.
        }
        throw;
    }
}

int AttachedUserCount()
{
    if (!DataMod)
        return 0;
    return static_cast<int>(DataMod->IBase.attachedUserNames().size());
}
