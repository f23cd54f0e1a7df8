/*
 * Keeps one Firebird connection and one transaction and runs the module's statements and database
 * events over them. SetConnected does not pass on the connection errors it catches, so the result
 * is read from GetConnected, OdsRejected and HeldElsewhere. ExecSQL starts the transaction when
 * none is active and, unlike SetConnected, passes each failure on. Registering or unregistering an
 * event changes a slot first and then rebuilds the listener's name list from all slots, and a
 * posted event runs the handlers found in them. EventsEnabled has to be set after connecting,
 * since SetConnected(true) clears it.
 */
#include "IBData.h"

#include "DataMod.h"
#include <core/db/DatabasePath.h>
#include "DbServices.h"
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbevents.h>
#include <core/db/fbquery.h>

#include <core/data/fibdataset.h>
#include <core/usersettings.h>

namespace {

// The server and on-disk structure this program works with.
const QLatin1String SupportedServerVersion("Firebird 3.");
constexpr int SupportedOdsMajor = 12;

// The server's error code for a file whose on-disk structure it does not support.
constexpr long WrongOdsCode = 335544379;
// isc_already_opened: the file is open in another engine's process, whose lock
// on it keeps every other engine out.
constexpr long AlreadyOpenedCode = 335545107;

} // namespace

TIBData::TIBData(QObject *parent) : T_DataModule(parent)
{
    IBase.setParams({
        QStringLiteral("user_name=") + ConfiguredValue("HESTOVA_DB_USER", QStringLiteral("DatabaseUser"), QStringLiteral("SYSDBA")),
        QStringLiteral("password=") + ConfiguredValue("HESTOVA_DB_PASSWORD", QStringLiteral("DatabasePassword"), QStringLiteral("plumbgrid")),
        QStringLiteral("lc_ctype=UTF8"),
    });
    IBTransaction.setConnection(&IBase);
    // With read_committed and rec_version each statement sees what other transactions have
    // committed so far and reads past rows still being written. With wait, a write to a row
    // another transaction holds blocks until that one ends instead of failing at once.
    IBTransaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    DataModEvents = std::make_unique<fb::EventListener>(&IBase);
    connect(DataModEvents.get(), &fb::EventListener::eventAlert, this,
            [this](const QString &name, int) { DataModEventsEventAlert(name); });
    ExecQuery = std::make_unique<fb::Query>(&IBTransaction);
    // A colon in the text, as in a trigger body that uses :NEW_ID, stays part of the statement and
    // is not taken for a parameter.
    ExecQuery->setParamCheck(false);
    YesNo = new TFIBDataSet(this);
    YesNo->SetDatabase(&IBase);
    YesNo->SetTransaction(&IBTransaction);
    YesNo->SetSelectSQL(QStringLiteral("SELECT * FROM YESNO"));
}

TIBData::~TIBData()
{
    // The query points to IBTransaction and the listener to IBase, so both are released while
    // those members still exist.
    ExecQuery.reset();
    DataModEvents.reset();
}

void TIBData::SetDatabaseName(const QString &path)
{
    const QString trimmed = path.trimmed();
    // Setting the same path again leaves an open connection alone; only a changed path closes it.
    if (trimmed == DatabasePath)
        return;
    T_DataModule::SetDatabaseName(trimmed);
    IBase.close();
    IBase.setDatabaseName(trimmed);
}

bool TIBData::GetConnected() const
{
    return IBase.isConnected();
}

void TIBData::SetConnected(bool value)
{
    // Only connecting works on the path and clears the event gate; disconnecting goes straight to
    // the close below.
    if (value) {
        DatabaseProtocol protocol;
        QString server;
        QString file;
        ParseDatabasePath(DatabasePath, protocol, server, file);
        switch (protocol) {
        case DatabaseProtocol::TCP:
            DatabasePath = server + u':' + file;
            break;
        case DatabaseProtocol::SPX:
            DatabasePath = server + u'@' + file;
            break;
        case DatabaseProtocol::NamedPipe:
            DatabasePath = QLatin1String("\\\\") + server + u'\\' + file;
            break;
        case DatabaseProtocol::Local:
            DatabasePath = QLatin1String("LocalHost:") + file;
            break;
        }
        SetDatabaseName(DatabasePath);
        // A local file is opened by the embedded engine under its full name, so a
        // bare file name means the one in the program folder, whatever the
        // current folder is.
        if (protocol == DatabaseProtocol::Local)
            IBase.setDatabaseName(file);
        // Only the global module can be local. Besides the Local protocol, a TCP path on the host
        // LocalHost counts, in just these two spellings.
        IsLocalDatabase = this == DataMod
            && (protocol == DatabaseProtocol::Local
                || (protocol == DatabaseProtocol::TCP
                    && (DatabasePath.startsWith(QLatin1String("LocalHost:"))
                        || DatabasePath.startsWith(QLatin1String("LOCALHOST:")))));
        EventsEnabled = false;
    }
    // Cleared before every attempt, so that it describes this one. OdsRejected is only ever set
    // here, not cleared.
    HeldElsewhere = false;
    try {
        if (value)
            IBase.open();
        else
            IBase.close();
    } catch (const fb::DatabaseError &error) {
        LastError.clear();
        if (error.gdsCode() == WrongOdsCode)
            OdsRejected = true;
        // Looks for the code with holds(), not as the error's main code as the check above does.
        HeldElsewhere = error.holds(AlreadyOpenedCode);
    } catch (const fb::UsageError &) {
        LastError.clear();
    }
}

QDateTime TIBData::ServerNow()
{
    // This computer's clock is the answer when no transaction is active or the server gives no
    // valid date. The function never starts a transaction itself.
    QDateTime result = QDateTime::currentDateTime();
    if (!IBTransaction.isActive())
        return result;
    try {
        const QDate date =
            fb::SelectValue(IBTransaction, QStringLiteral("SELECT CURRENT_DATE FROM DUAL WHERE D='X'")).toDate();
        if (!date.isValid())
            return result;
        // From here on the server's date stands: if the time cannot be read, the result is that
        // day at 00:00. A time of 14:30 adds 52,200,000 ms to it.
        result = QDateTime(date, QTime(0, 0));
        const QTime time =
            fb::SelectValue(IBTransaction, QStringLiteral("SELECT CURRENT_TIME FROM DUAL WHERE D='X'")).toTime();
        if (time.isValid())
            result = result.addMSecs(time.msecsSinceStartOfDay());
    } catch (const std::exception &) {
    }
    return result;
}

bool TIBData::DatabaseFileOk()
{
    return T_DataModule::DatabaseFileOk() && IBase.odsMajorVersion() == SupportedOdsMajor;
}

bool TIBData::ServerOk()
{
    return T_DataModule::ServerOk() && IBase.serverVersion().contains(SupportedServerVersion);
}

bool TIBData::PrepareMaintenance()
{
    // An interval of 0 turns Firebird's automatic sweep off.
    SetSweepInterval(*this, 0);
    // Work not yet committed is discarded here, so callers commit what they want to keep before
    // they ask for maintenance.
    if (IBTransaction.isActive())
        IBTransaction.rollback();
    return T_DataModule::PrepareMaintenance();
}

void TIBData::RestartTransaction()
{
    // Rolls back instead of committing: changes pending in the old transaction are lost.
    if (IBTransaction.isActive())
        IBTransaction.rollback();
    IBTransaction.start();
}

void TIBData::ExecSQL(const QString &sql, bool commit)
{
    // The trimmed copy serves only the tests for an empty text and for the first word; the
    // statement runs as it was passed in.
    const QString statement = sql.trimmed();
    if (statement.isEmpty())
        return;
    try {
        const QString upper = statement.toUpper();
        // A change of structure gets a fresh connection first. The test looks at the first word
        // only, so CREATE or a statement that opens with a comment runs on the connection as it
        // is.
        if (upper.startsWith(QLatin1String("ALTER")) || upper.startsWith(QLatin1String("DROP"))) {
            IBase.close();
            IBase.open();
        }
        ExecQuery->setSql(sql);
        if (!IBTransaction.isActive())
            IBTransaction.start();
        ExecQuery->execute();
        // Without commit the transaction stays active, and later calls join it until someone
        // commits or rolls back.
        if (commit && IBTransaction.isActive()) {
            ExecQuery->close();
            IBTransaction.commit();
        }
    } catch (const fb::DatabaseError &error) {
        // The words are kept before the rollback. The rollback takes with it everything earlier
        // calls left uncommitted in this transaction, not just this statement.
        LastError = TranslateIBError(error.message(), error.sqlCode());
        try {
            if (IBTransaction.isActive())
                IBTransaction.rollback();
        } catch (const std::exception &) {
            // The statement's own error is the one the caller needs.
        }
        throw;
    } catch (...) {
        // Other failures leave no database message, and an older one must not pass for theirs. No
        // rollback is done on this path.
        LastError.clear();
        throw;
    }
}

bool TIBData::RegisterEvent(const QString &name, const TNotifyEvent &handler)
{
    if (!EventsEnabled)
        return false;
    for (EventSlot &slot : m_eventSlots) {
        // A slot is free when it has no handler, whatever its name. With all 15 taken the loop
        // runs out and the result is false.
        if (!slot.handler) {
            slot.name = name;
            slot.handler = handler;
            reregisterEvents();
            return true;
        }
    }
    return false;
}

bool TIBData::UnregisterEvent(const QString &name)
{
    for (EventSlot &slot : m_eventSlots) {
        if ((slot.handler || !slot.name.isEmpty()) && slot.name == name) {
            slot.name.clear();
            slot.handler = nullptr;
            reregisterEvents();
            return true;
        }
    }
    return false;
}

void TIBData::DataModEventsEventAlert(const QString &eventName)
{
    for (EventSlot &slot : m_eventSlots) {
        if (slot.name.isEmpty() || slot.name != eventName)
            continue;
        if (slot.handler) {
            // The handler runs from a copy, because it may unregister its own event, which empties
            // the slot's function while it is still executing.
            const TNotifyEvent handler = slot.handler;
            handler(this);
        } else {
            UnregisterEvent(slot.name);
        }
    }
}

void TIBData::reregisterEvents()
{
    QStringList names;
    for (const EventSlot &slot : m_eventSlots) {
        // Two slots may share a name. The name is registered once, and the alert then finds both
        // slots.
        if (!slot.name.isEmpty() && !names.contains(slot.name))
            names.append(slot.name);
    }
    DataModEvents->unregisterEvents();
    DataModEvents->setEvents(names);
    // Without a connection the listener only keeps the names; nothing is registered with the
    // server.
    if (!names.isEmpty() && IBase.isConnected())
        DataModEvents->registerEvents();
}
