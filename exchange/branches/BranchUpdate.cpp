/*
 * Exchanges tables between the local database and the chosen stores, and supplies the key lists,
 * steps and file names such a run needs. BranchUpdateSteps turns ticks and extras into an ordered
 * list of keys with a direction; Run connects to the stores in turn, RunBranch works through the
 * steps with one engine, and RunTableStep points that engine at its two databases. What goes
 * across depends on a version kept for each store and key in SYNCHRO, read before a step and saved
 * at the engine's commits and after the step. The members m_branchId, m_key, m_version and
 * m_stored describe the SYNCHRO row of the current step, so steps have to run one at a time.
 */
#include "BranchUpdate.h"

#include <exchange/replication/ImpData.h>

#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QLocale>

// The colon separates host from path in the result, so colons and spaces are taken out of the
// server name: "PC 12:" with "/data/shop.fdb" gives "PC12:/data/shop.fdb". A server left empty
// becomes localhost. The database part is used unchanged.
QString BranchConnectionPath(const QString &server, const QString &database)
{
    QString host = server;
    host.remove(u' ');
    host.remove(u':');
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return host + u':' + database;
}

QList<TBranchUpdateRow> ReadUpdateBranches(fb::Transaction &transaction)
{
    QList<TBranchUpdateRow> rows;
    auto query = fb::SelectRows(transaction, QStringLiteral("SELECT BR_ID, BR_CODE, BR_DESC, BR_SERVER, BR_DATABASE, "
                                                            "BR_SN FROM BRANCH ORDER BY BR_CODE"));
    while (query->next()) {
        TBranchUpdateRow row;
        row.Id = query->asInt64(0);
        // The number is the 1-based position in code order, so it must be taken before the row is
        // appended.
        row.No = int(rows.size()) + 1;
        row.Code = query->asString(1);
        row.Desc = query->asString(2);
        row.Path = BranchConnectionPath(query->asString(3), query->asString(4));
        // A store without a serial number carries the word NULL, not an empty string; RunBranch
        // hands this text on as Param1 of the dictionary.
        row.Serial = query->isNull(5) ? QStringLiteral("NULL") : QString::number(query->asInt64(5));
        rows.append(row);
    }
    return rows;
}

// Positions matter: BranchUpdateSteps picks these keys by index, and the import checks follow the
// same order. Moving or inserting a key means changing the index list there too.
QStringList BranchImportKeys()
{
    return {QStringLiteral("ACCOUNT,2"), QStringLiteral("RECEIPT,1"), QStringLiteral("RECEIPT,2"),
            QStringLiteral("RECEIPT,3"), QStringLiteral("RECEIPT,4"), QStringLiteral("RECEIPT,8"),
            QStringLiteral("RECEIPT,7"), QStringLiteral("CARD,2"), QStringLiteral("RECEIPT,L"),
            QStringLiteral("CARDTOTAL,1"), QStringLiteral("RECEIPT,10")};
}

// The same rule of positions holds as for the imports, here with indexes 0 to 9.
QStringList BranchExportKeys()
{
    return {QStringLiteral("ITEMPRICE,1"), QStringLiteral("WHOUSE"), QStringLiteral("RECEIPT,0"),
            QStringLiteral("CARD,1"), QStringLiteral("CARDTOTAL,2"), QStringLiteral("ACCOUNT,2"),
            QStringLiteral("ACCOUNT,1"), QStringLiteral("RECEIPT,9"), QStringLiteral("ITEMCOMPONENT"),
            QStringLiteral("PROSPECTUS")};
}

// A number outside 1 to 3 gives an empty key, which BranchUpdateSteps leaves out.
QString BranchExtraKey(int extra)
{
    switch (extra) {
    case 1:
        return QStringLiteral("DOCSERIES");
    case 2:
        return QStringLiteral("PAYMODE");
    case 3:
        return QStringLiteral("ACCOUNTFEATURE,2");
    default:
        return {};
    }
}

QList<TSyncStep> BranchUpdateSteps(const QList<bool> &importChecks, const QList<bool> &exportChecks,
                                   const QList<int> &extras)
{
    const QStringList imports = BranchImportKeys();
    const QStringList exports = BranchExportKeys();
    QList<TSyncStep> steps;
    const auto add = [&steps](const QStringList &keys, const QList<bool> &checks, const QList<int> &rows,
                              quint8 direction) {
        // A row beyond the end of the checks counts as ticked, so two empty check lists give the
        // full set of 21 steps: 2 exports, 11 imports and 8 more exports.
        for (const int row : rows)
            if (row >= checks.size() || checks.at(row))
                steps.append({keys.at(row), direction});
    };
    // Prices and stores first, then every import in the order of their dependencies,
    // then the remaining exports.
    add(exports, exportChecks, {0, 1}, 1);
    // Index 7, CARD,2, is pulled forward to follow ACCOUNT,2 at index 0, so both come in ahead of
    // the receipts.
    add(imports, importChecks, {0, 7, 1, 2, 3, 4, 5, 6, 8, 9, 10}, 0);
    // RECEIPT,0 at index 2 opens this group, so the preparation RunBranch does before it happens
    // after the imports.
    add(exports, exportChecks, {2, 3, 4, 5, 6, 7, 8, 9}, 1);
    // Extras have no checks; being in the list is the choice. They go out last, in the order
    // chosen.
    for (const int extra : extras)
        if (!BranchExtraKey(extra).isEmpty())
            steps.append({BranchExtraKey(extra), 1});
    return steps;
}

// Dates and times follow the system locale, so the text of a row differs between machines. An
// empty trace still gives the heading line.
QByteArray BranchTraceText(const QList<TBranchTraceRow> &rows)
{
    const QLocale locale = QLocale::system();
    QString text = QStringLiteral("DATETIME\tSTORE\tCOMMENT\r\n");
    for (const TBranchTraceRow &row : rows)
        text += locale.toString(row.When.date(), QLocale::ShortFormat) + u' '
                + locale.toString(row.When.time(), QLocale::LongFormat) + u'\t' + row.Store + u'\t' + row.Comment
                + QStringLiteral("\r\n");
    return text.toUtf8();
}

// A run on 5 March at 14:07 gives "05031407.trc" in the folder.
QString BranchTraceFileName(const QString &folder, const QDateTime &when)
{
    return folder + u'/' + when.toString(QStringLiteral("ddMMhhmm")) + QStringLiteral(".trc");
}

// The stamp is the same as the trace's, so one time passed to both gives a matching pair, such as
// "05031407.trc" and "05031407-report.trc".
QString BranchReportFileName(const QString &folder, const QDateTime &when)
{
    return folder + u'/' + when.toString(QStringLiteral("ddMMhhmm")) + QStringLiteral("-report.trc");
}

// Without a listener the line is dropped and the run goes on.
void TBranchUpdateRun::Report(const QString &text, int style)
{
    if (OnReport)
        OnReport(text, style);
}

// The store column reads code, dash, description, such as "01 - Centre". Clock is called without a
// test, so it has to hold a function.
void TBranchUpdateRun::AddTrace(const TBranchUpdateRow &row, const QString &comment)
{
    Trace.append({Clock(), row.Code + QStringLiteral(" - ") + row.Desc, comment});
}

// The rows are changed in place so that OnState can show them: C goes from 1 while connecting to 2
// when connected or -1 on failure, and S from 0 to 1 while tables run, then to 2 when done or -1
// when a step failed. One failed store sets Failed for the whole run.
void TBranchUpdateRun::Run(QList<TBranchUpdateRow> &rows)
{
    TIBData branch;
    TIBData local;
    for (TBranchUpdateRow &row : rows) {
        if (!row.Chosen)
            continue;
        row.C = 1;
        row.S = 0;
        if (OnState)
            OnState(row);
        try {
            // Both connections are shared by all stores, so each is closed before it gets its
            // name. The local one is opened afresh for every store as well.
            local.SetConnected(false);
            local.SetDatabaseName(LocalPath);
            local.SetConnected(true);
            branch.SetConnected(false);
            branch.SetDatabaseName(row.Path);
            branch.SetConnected(true);
        } catch (const std::exception &) {
            AddTrace(row, QStringLiteral("Η επικοινωνία απέτυχε"));
            Report(QStringLiteral("Η επικοινωνία με το κατάστημα (") + row.Desc + QStringLiteral(") απέτυχε"), rsError);
            row.C = -1;
        }
        // This catches a connection that stayed closed without throwing. The test of C keeps a
        // failure already reported above from being reported twice.
        if (row.C != -1 && (!branch.GetConnected() || !local.GetConnected())) {
            AddTrace(row, QStringLiteral("Η επικοινωνία απέτυχε"));
            Report(QStringLiteral("Δεν υπάρχει σύνδεση με το κατάστημα (") + row.Desc + u')', rsError);
            row.C = -1;
        }
        // An unreachable store keeps S at 0, as no table was started, and the loop goes on to the
        // next store.
        if (row.C == -1) {
            Failed = true;
            if (OnState)
                OnState(row);
            continue;
        }
        row.C = 2;
        row.S = 1;
        Report(QStringLiteral("\r\nΤο κατάστημα \"") + row.Desc + QStringLiteral("\" ενημερώνεται ")
                   + Clock().toString(QStringLiteral("(hh:mm:ss)")),
               rsStore);
        if (OnState)
            OnState(row);
        // A false result marks only this store as aborted and the next one is still tried, whereas
        // an exception passed on by RunBranch ends the loop.
        row.S = RunBranch(row, branch, local) ? 2 : -1;
        if (row.S != 2)
            Failed = true;
        if (OnState)
            OnState(row);
    }
    // Only the local connection is left to close here; RunBranch closes the store's when its steps
    // end.
    local.SetConnected(false);
}

bool TBranchUpdateRun::RunBranch(const TBranchUpdateRow &row, TIBData &branch, TIBData &local)
{
    bool result = true;
    TImpData engine;
    engine.SetCommitEvery(CommitEvery);
    TDParams params;
    // The serial has to be in the parameters before the dictionary is built from them, and differs
    // by store, so each store gets its own engine and dictionary.
    params.Param1 = row.Serial;
    engine.Dictionary = std::make_unique<TDataDef>(params, ItemFields());
    if (OnEngineStart)
        OnEngineStart(engine, row);
    AddTrace(row, QStringLiteral("Έναρξη επικοινωνίας"));
    try {
        for (const TSyncStep &step : Steps) {
            // The preparation runs for each store whose steps export RECEIPT,0, just before that
            // step. PreparedTransfers records that it ran at least once.
            if (step.Key == QLatin1String("RECEIPT,0") && step.Direction == 1 && PrepareTransfers) {
                PrepareTransfers();
                PreparedTransfers = true;
            }
            // The first failed step ends the store's exchange, since later tables may depend on
            // earlier ones. Versions saved by the finished steps remain.
            if (!RunTableStep(engine, row, step, branch, local)) {
                result = false;
                break;
            }
        }
    } catch (...) {
        // RunTableStep turns a std::exception from the engine's run into false, so this path
        // serves other errors, such as one from PrepareTransfers. The closing trace row and
        // OnEngineEnd come first, so that every OnEngineStart gets its end.
        AddTrace(row, QStringLiteral("Τερματισμός επικοινωνίας"));
        if (OnEngineEnd)
            OnEngineEnd();
        throw;
    }
    branch.SetConnected(false);
    AddTrace(row, QStringLiteral("Τερματισμός επικοινωνίας"));
    if (OnEngineEnd)
        OnEngineEnd();
    return result;
}

bool TBranchUpdateRun::RunTableStep(TImpData &engine, const TBranchUpdateRow &row, const TSyncStep &step,
                                    TIBData &branch, TIBData &local)
{
    // The SYNCHRO row of the store and key: one for both directions of a key.
    m_branchId = row.Id;
    m_key = step.Key;
    m_version = 0;
    m_stored = false;
    try {
        auto query = fb::SelectRows(*Main, QStringLiteral("SELECT REC_VERSION FROM SYNCHRO WHERE BR_ID = :BR_ID AND "
                                                          "TB_DESC = :TB_DESC"),
                                    {{QStringLiteral("BR_ID"), m_branchId}, {QStringLiteral("TB_DESC"), m_key}});
        if (query->next()) {
            m_stored = true;
            // A row can exist with a NULL version, as SaveSynchroVersion inserts one when nothing
            // was raised. It counts as 0, yet m_stored is true, so later saves update the row
            // instead of inserting it.
            m_version = query->isNull(0) ? 0 : int(query->asInt64(0));
        }
    } catch (const std::exception &) {
    }

    engine.Direction = step.Direction;
    // Database 1 is the side read from and 2 the side written to: direction 0 brings the store's
    // rows here, 1 sends local rows to the store.
    engine.SetDatabase(1, step.Direction == 0 ? &branch : &local);
    engine.SetDatabase(2, step.Direction == 0 ? &local : &branch);
    // The table name read next belongs to the selected key, so the selection has to come first.
    engine.SelectTable(step.Key);
    const QString table = engine.GetTableName();
    engine.VersionField = table == QLatin1String("ITEMPRICE") ? QStringLiteral("IP_VERSION")
                                                               : QStringLiteral("REC_VERSION");
    engine.LastVersion = m_version;
    // With a stored version of 120 the condition is "REC_VERSION>120", or "IP_VERSION>120" for
    // ITEMPRICE, so only rows changed since then are taken. Version 0 takes every row numbered
    // above it.
    engine.Condition = QStringLiteral("%1>%2").arg(engine.VersionField).arg(m_version);
    if (table == QLatin1String("ITEMPRICE") && InformBarcode)
        engine.Condition += QStringLiteral(" AND IP_INFORM='T' ");
    // The filter is joined on as it stands, so unless empty it has to begin with its own " AND ".
    if (step.Key == QLatin1String("RECEIPT,1"))
        engine.Condition += PurchaseFilter;
    engine.OnMessage = [this](const QString &text, int, int kind) {
        Report(text, kind == 3 ? rsError : kind == 4 ? rsTable : rsNormal);
    };
    // Saving at each commit lets a run that breaks off midway resume from the last saved version
    // instead of repeating the whole table.
    engine.OnCommit = [this](TImpData &e) { SaveSynchroVersion(e); };
    engine.CurrentBranchCode = row.Code;

    bool result = false;
    try {
        result = engine.Run();
    } catch (const std::exception &error) {
        AddTrace(row, QStringLiteral("Πρόβλημα συγχρονισμού στον πίνακα \"") + engine.GetTableCaption() + u'"');
        QString text = QString::fromUtf8(error.what());
        // ETransferError carries its text as a QString, which is preferred to the UTF-8 reading of
        // what().
        if (const auto *transfer = dynamic_cast<const ETransferError *>(&error))
            text = transfer->text();
        AddTrace(row, u'"' + text + u'"');
        result = false;
    }
    // The count is traced after a failure too, and then tells how many rows were committed before
    // it.
    AddTrace(row, QStringLiteral("%1 (%2) εγγραφές").arg(engine.GetTableCaption()).arg(engine.RowsCommitted));
    // The engine told the hold in the run's messages; a long one is a warning.
    if (engine.Hold && engine.Hold->Seconds >= HoldWarningSeconds) {
        // The hold is reported in the error style, but it does not change the step's result.
        const QString hold = RowHoldText(*engine.Hold);
        AddTrace(row, QStringLiteral("Καθυστέρηση συγχρονισμού στον πίνακα \"") + engine.GetTableCaption()
                          + QStringLiteral("\": ") + hold);
        Report(QCoreApplication::translate("TBranchUpdateRun", "Καθυστέρηση συγχρονισμού στον πίνακα \"%1\": %2")
                   .arg(engine.GetTableCaption(), hold),
               rsError);
    }
    // This save also serves a step without any commit, so that the store and key get their SYNCHRO
    // row.
    SaveSynchroVersion(engine);
    return result;
}

void TBranchUpdateRun::SaveSynchroVersion(TImpData &engine)
{
    // Errors are let pass: the next commit or step writes the row again.
    try {
        const QVariantMap keys{{QStringLiteral("BR_ID"), m_branchId}, {QStringLiteral("TB_DESC"), m_key}};
        // The version only moves up. From 120, an engine at 150 leads to an update to 150; a
        // second call at 150 writes nothing more.
        const bool raise = m_version < engine.LastVersion;
        if (raise)
            m_version = engine.LastVersion;
        if (!m_stored) {
            QVariantMap params = keys;
            // A new row whose version was not raised, as with 0 against 0, gets NULL rather than
            // 0.
            params.insert(QStringLiteral("REC_VERSION"), raise ? QVariant(m_version) : QVariant());
            fb::ExecuteWrite(*Main, QStringLiteral("INSERT INTO SYNCHRO (BR_ID, TB_DESC, REC_VERSION) VALUES (:BR_ID, "
                                                 ":TB_DESC, :REC_VERSION)"),
                           params);
            m_stored = true;
        } else if (raise) {
            QVariantMap params = keys;
            params.insert(QStringLiteral("REC_VERSION"), m_version);
            fb::ExecuteWrite(*Main, QStringLiteral("UPDATE SYNCHRO SET REC_VERSION = :REC_VERSION WHERE BR_ID = :BR_ID "
                                                 "AND TB_DESC = :TB_DESC"),
                           params);
        }
        // Committing with retention makes the version permanent while the transaction stays open
        // for the next step's read.
        Main->commitRetaining();
    } catch (const std::exception &) {
    }
}
