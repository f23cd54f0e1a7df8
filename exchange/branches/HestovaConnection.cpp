/*
 * Moves single tables between this site's database and its head office's. RunTableStep opens both
 * sides, reads the version kept in the source's SYNCHRO row, lets the engine carry the rows above
 * it and stores the new version through OnCommit; an order goes by its id instead. Site,
 * OwnBranchId, OwnBranchCode and SyncTableKey describe the current step, so one step must end
 * before the next begins. StartHestovaConnection creates the one shared module, and the menu
 * functions at the end run their steps through it.
 */
#include "HestovaConnection.h"

#include <exchange/forms/ReplicateForm.h>
#include <exchange/replication/ImpData.h>
#include <exchange/replication/ReplicationDataDef.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMap>

#include <memory>

namespace {

// server + ":" + database; without a server name the database path as it stands
// (this computer's database), since ":" + a path names no database at all.
QString ConnectionPath(const QString &server, const QString &database)
{
    if (server.trimmed().isEmpty())
        return database.trimmed();
    return server.trimmed() + u':' + database.trimmed();
}

} // namespace

THestovaConnectionDM::THestovaConnectionDM()
{
    // Evaluated when ConnectLocal opens the database, not here, so the main data module may be
    // created after this object. Without one the path is empty.
    LocalPath = [] { return DataMod ? DataMod->IBase.databaseName() : QString(); };
    OwnSerial = [] { return qint64(MainState().SiteNumber); };
}

THestovaConnectionDM::~THestovaConnectionDM() = default;

// Narrower than the "1003%" text match in FindHeadOffice: a serial of 10035 passes that match but
// fails here, and FindOwnBranch then ends the connection attempt.
bool THestovaConnectionDM::IsHeadOfficeSerial(qint64 serial)
{
    return serial >= 1003000001 && serial <= 1003999999;
}

bool THestovaConnectionDM::GetItems()
{
    // RunTableStep takes the direction from SendDirection as it stands; its default, false, makes
    // the head office the source.
    return RunTableStep(QStringLiteral("ITEMPRICE,1"));
}

bool THestovaConnectionDM::GetCardPoints()
{
    return RunTableStep(QStringLiteral("CARD,1"));
}

bool THestovaConnectionDM::SendDailyZ()
{
    return SendTable(QStringLiteral("DAILYZ"));
}

bool THestovaConnectionDM::SendDailyBarcode()
{
    return SendTable(QStringLiteral("DAILYBARCODE"));
}

// Turns both a step that returns false and an engine error into the same message. SendOrder treats
// them alike too but shows nothing, leaving the message to its caller.
bool THestovaConnectionDM::SendTable(const QString &key)
{
    bool sent = false;
    try {
        sent = RunTableStep(key);
    } catch (const std::exception &) {
        DisconnectBoth();
        sent = false;
    }
    if (!sent)
        ShowMessageKind(QCoreApplication::translate("THestovaConnectionDM",
                                                    "Παρουσιάστηκε σφάλμα κατά την αποστολή των δεδομένων."),
                        QString(), MessageIcon::Warning);
    return sent;
}

bool THestovaConnectionDM::SendOrder(qint64 orderId)
{
    UseParameters = true;
    SendDirection = true;
    bool sent = false;
    try {
        // The filter takes the place of the version rule for this table, so order 57 runs with the
        // condition ORD_ID=57.
        sent = RunTableStep(QStringLiteral("ORDERLINE"), QStringLiteral("ORD_ID=%1").arg(orderId));
    } catch (const std::exception &) {
        DisconnectBoth();
        sent = false;
    }
    // Cleared whatever happened: a module kept after a failed send must not pull in the
    // sending direction.
    UseParameters = false;
    SendDirection = false;
    return sent;
}

bool THestovaConnectionDM::ConnectLocal()
{
    // An open connection is kept as it is, so a changed LocalPath takes effect only after
    // DisconnectBoth.
    if (!Local.GetConnected()) {
        Local.SetDatabaseName(LocalPath());
        Local.SetConnected(true);
    }
    return Local.GetConnected();
}

// Fills Site from the parameters or from the BRANCH row of the serial; with UseParameters the
// serial is ignored. After a false result Site can hold incomplete parameters or the values of an
// earlier site, so callers must not use it then.
bool THestovaConnectionDM::LoadSite(qint64 serial)
{
    if (UseParameters) {
        // The parameters of this site's database, read on the local connection.
        QMap<QString, QVariant> values;
        try {
            const auto rows = fb::SelectRows(Local.IBTransaction,
                                             QStringLiteral("SELECT PRM_NAME, PRM_VALUE, PRM_INT FROM APPINFO WHERE "
                                                            "PRM_NAME STARTING WITH 'HESTOVA'"));
            while (rows->next()) {
                const QString name = rows->asString(0).trimmed();
                // The serial is kept in the integer column, the other parameters in the text
                // column.
                values.insert(name, name == u"HESTOVASERIAL" ? rows->value(2) : rows->value(1));
            }
        } catch (const std::exception &) {
            return false;
        }
        const auto text = [&values](const char *name) { return values.value(QString::fromLatin1(name)).toString().trimmed(); };
        Site.Serial = values.value(QStringLiteral("HESTOVASERIAL")).toLongLong();
        Site.Code = text("HESTOVACODE");
        Site.Desc = text("HESTOVADESC");
        Site.Server = text("HESTOVAIP");
        Site.Database = text("HESTOVADATABASE");
        // The server may be empty, because ConnectionPath then uses the database path alone; each
        // of the other four values is required.
        return Site.Serial != 0 && !Site.Code.isEmpty() && !Site.Desc.isEmpty() && !Site.Database.isEmpty();
    }
    try {
        const auto row = fb::SelectRows(
            Local.IBTransaction,
            QStringLiteral("SELECT BR_SN, BR_CODE, BR_DESC, BR_SERVER, BR_DATABASE FROM BRANCH WHERE BR_SN = :BRSN"),
            {{QStringLiteral("BRSN"), serial}});
        if (!row->next())
            return false;
        Site = {row->asInt64(0), row->asString(1).trimmed(), row->asString(2), row->asString(3).trimmed(),
                row->asString(4).trimmed()};
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool THestovaConnectionDM::FindHeadOffice()
{
    if (UseParameters)
        return LoadSite(0);
    try {
        // The serial is a number, so it is cast to text for the prefix match; 1003000001 fits the
        // pattern.
        const QVariant serial =
            fb::SelectValue(Local.IBTransaction, QStringLiteral("SELECT FIRST 1 BR_SN FROM BRANCH WHERE CAST(BR_SN AS VARCHAR(20)) LIKE :PATTERN"),
                            {{QStringLiteral("PATTERN"), QStringLiteral("1003%")}});
        if (!serial.isValid() || serial.isNull())
            return false;
        return LoadSite(serial.toLongLong());
    } catch (const std::exception &) {
        return false;
    }
}

int THestovaConnectionDM::ConnectRemote(qint64 serial)
{
    // Closed first because the connection may still point at another site and the database name is
    // about to change.
    Remote.SetConnected(false);
    if (!LoadSite(serial))
        return -1;
    Remote.SetDatabaseName(ConnectionPath(Site.Server, Site.Database));
    Remote.SetConnected(true);
    return Remote.GetConnected() ? 1 : -1;
}

bool THestovaConnectionDM::FindOwnBranch()
{
    // The search runs in the head office's database, so the remote connection must be open and
    // Site must hold a head office.
    if (!Remote.GetConnected() || !IsHeadOfficeSerial(Site.Serial))
        return false;
    try {
        const auto row = fb::SelectRows(Remote.IBTransaction,
                                        QStringLiteral("SELECT BR_ID, BR_CODE FROM BRANCH WHERE BR_SN = :BRSN"),
                                        {{QStringLiteral("BRSN"), OwnSerial()}});
        if (!row->next())
            return false;
        // This is the id the head office gave this site. SYNCHRO is searched by it on whichever
        // side is the source.
        OwnBranchId = int(row->asInt64(0));
        OwnBranchCode = row->asString(1).trimmed();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool THestovaConnectionDM::Connect(TImpData &engine)
{
    TDParams params;
    params.BranchSN = QStringLiteral("NULL");
    // The full item sets the head office exports: without a selection ITEMPRICE,1
    // would have no field at all.
    engine.Dictionary = std::make_unique<TDataDef>(params, TItemFieldSelection(QList<TFieldRec>{}));
    // The order matters: the head office is looked up on the local connection, its address is
    // needed to open the remote one, and this site's own row is read there. The first failure
    // stops the chain, and RunTableStep closes what was opened.
    if (!ConnectLocal() || !FindHeadOffice() || ConnectRemote(Site.Serial) != 1 || !FindOwnBranch())
        return false;
    // Database 1 is the source and 2 the target, so SendDirection only swaps the two connections.
    engine.SetDatabase(1, SendDirection ? &Local : &Remote);
    engine.SetDatabase(2, SendDirection ? &Remote : &Local);
    return true;
}

void THestovaConnectionDM::DisconnectBoth()
{
    Remote.SetConnected(false);
    Local.SetConnected(false);
}

// Gives 0 for a missing row, a null version or a read error, and the step then carries every
// settled row with a version above 0. It needs OwnBranchId and SyncTableKey to be set.
int THestovaConnectionDM::GetSynchroVersion(TIBData &source)
{
    try {
        const QVariant version = fb::SelectValue(
            source.IBTransaction,
            QStringLiteral("SELECT REC_VERSION FROM SYNCHRO WHERE BR_ID = :BR_ID AND TB_DESC = :TB_DESC"),
            {{QStringLiteral("BR_ID"), OwnBranchId}, {QStringLiteral("TB_DESC"), SyncTableKey}});
        return version.isValid() && !version.isNull() ? version.toInt() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

void THestovaConnectionDM::SetSynchroVersion(TImpData &engine)
{
    // Zero means that no version was reached, so the stored one is left alone. An order step
    // starts from 0 for this reason.
    if (engine.LastVersion <= 0 || !engine.Source)
        return;
    fb::Transaction &transaction = engine.Source->IBTransaction;
    try {
        if (!transaction.isActive())
            transaction.start();
        fb::Query query(&transaction,
                        QStringLiteral("UPDATE SYNCHRO SET REC_VERSION = :REC_VERSION WHERE BR_ID = :BR_ID AND TB_DESC = :TB_DESC"));
        query.setParam(QStringLiteral("REC_VERSION"), engine.LastVersion);
        query.setParam(QStringLiteral("BR_ID"), OwnBranchId);
        query.setParam(QStringLiteral("TB_DESC"), SyncTableKey);
        query.execute();
        // Retaining keeps the transaction and its open cursors usable, as the engine may call this
        // while it is still reading from the source.
        transaction.commitRetaining();
    } catch (const std::exception &) {
        // The next step carries the same rows again.
        try {
            transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
    }
}

bool THestovaConnectionDM::RunTableStep(const QString &key, const QString &filter)
{
    // Set before anything else because both SYNCHRO methods find their row by this key.
    SyncTableKey = key;
    TImpData engine;
    if (!Connect(engine)) {
        DisconnectBoth();
        return false;
    }
    const int lastVersion = GetSynchroVersion(*engine.Source);
    engine.SelectTable(key);
    const QString table = engine.GetTableName();
    engine.VersionField = table == QLatin1String("ITEMPRICE") ? QStringLiteral("IP_VERSION") : QStringLiteral("REC_VERSION");
    const bool byVersion = table != QLatin1String("ORDERLINE");
    // With a kept version of 120, ITEMPRICE gets IP_VERSION>120 and a table such as DAILYZ gets
    // REC_VERSION>120.
    engine.Condition = byVersion ? QStringLiteral("%1>%2").arg(engine.VersionField).arg(lastVersion) : filter;
    // An order is sent whole by its id, whatever its rows' versions.
    engine.SettledVersionsOnly = byVersion;
    engine.LastVersion = byVersion ? lastVersion : 0;
    engine.OnCommit = [this](TImpData &e) { SetSynchroVersion(e); };
    engine.CurrentBranchCode = OwnBranchCode;
    if (ShowProgress)
        engine.OnProgress = ShowProgress(engine.GetTableCaption());
    bool result = false;
    try {
        result = engine.Run();
        // Called once more after the run so that the last version reached is stored even if no
        // commit followed it. It must come before DisconnectBoth, since it writes through the
        // source connection.
        engine.OnCommit(engine);
    } catch (...) {
        if (CloseProgress)
            CloseProgress();
        // The error leaves with both connections still open; SendTable and SendOrder close them in
        // their own handlers.
        throw;
    }
    if (CloseProgress)
        CloseProgress();
    DisconnectBoth();
    return result;
}

bool THestovaConnectionDM::ListBranches(QList<TStoreBranch> &stores)
{
    // The local connection stays open afterwards, and the next call uses it again.
    if (!ConnectLocal())
        return false;
    return ListStoreBranches(Local.IBTransaction, OwnSerial(), stores);
}

int THestovaConnectionDM::GetRemoteStock(qint64 serial, const QString &itemCode, QList<TRemoteStockRow> &rows)
{
    if (!ConnectLocal())
        return -1;
    // The leading colons select the free function; without them the name would mean this method.
    return ::GetRemoteStock(Local.IBTransaction, Remote, serial, itemCode, rows);
}

int THestovaConnectionDM::TestConnection(qint64 serial, const QString &code, const QString &desc,
                                         const QString &server, const QString &database)
{
    // Site takes the tested values even when they turn out incomplete. Connect loads it again
    // before a step, so a test does not change where the next step goes.
    Site = {serial, code, desc, server, database};
    if (serial == 0 || code.isEmpty() || desc.isEmpty() || database.isEmpty())
        return -5;
    Remote.SetConnected(false);
    Remote.SetDatabaseName(ConnectionPath(server, database));
    Remote.SetConnected(true);
    const int result = Remote.GetConnected() ? 1 : -1;
    // Closed whatever the outcome, so a test never leaves the remote side connected.
    Remote.SetConnected(false);
    return result;
}

namespace {

std::unique_ptr<THestovaConnectionDM> &Module()
{
    static std::unique_ptr<THestovaConnectionDM> module;
    return module;
}

} // namespace

THestovaConnectionDM *HestovaConnection()
{
    return Module().get();
}

bool StartHestovaConnection(TFormRegistry &registry)
{
    // A second call keeps the existing module, with its flags and connections, and only repeats
    // the registration.
    if (!Module()) {
        auto module = std::make_unique<THestovaConnectionDM>();
        // Both handlers must reach the same window, and std::function needs copyable captures,
        // which a bare unique_ptr is not.
        auto progress = std::make_shared<std::unique_ptr<T_ReplicateForm>>();
        module->ShowProgress = [progress](const QString &caption) {
            *progress = std::make_unique<T_ReplicateForm>();
            T_ReplicateForm *form = progress->get();
            form->setWindowTitle(QCoreApplication::translate("THestovaConnectionDM", "Ενημέρωση αρχείων καταστήματος"));
            form->LabelFile->setText(caption);
            form->show();
            // The handler holds a plain pointer to the window, so it may be called only until
            // CloseProgress destroys it. RunTableStep closes the window after the engine's run has
            // ended.
            return std::function<void(int, int)>([form](int value, int count) { form->ShowProgress(value, count); });
        };
        module->CloseProgress = [progress] { progress->reset(); };
        Module() = std::move(module);
    }
    // The module is no window: the entry tells the commands that it exists.
    registry.Register(QStringLiteral("THestovaConnectionDM"), [] { return nullptr; });
    return true;
}

namespace {

// A download of the menu through the station's module; without one the job cannot run.
bool RunHeadOfficeStep(bool (THestovaConnectionDM::*step)())
{
    THestovaConnectionDM *module = HestovaConnection();
    if (!module) {
        ShowMessageKind(QCoreApplication::translate("THestovaConnectionDM", "Η εργασία δεν μπορεί να εκτελεστεί"),
                        QString(), MessageIcon::Error);
        return false;
    }
    // Only a missing module is reported here; an engine error passes on to the caller.
    return (module->*step)();
}

} // namespace

bool RunHeadOfficeItems()
{
    return RunHeadOfficeStep(&THestovaConnectionDM::GetItems);
}

bool RunHeadOfficePoints()
{
    return RunHeadOfficeStep(&THestovaConnectionDM::GetCardPoints);
}
