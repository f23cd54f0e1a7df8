/*
 * Copies the rows of one table, with its detail tables, from a source to a target database. After
 * SetDatabase and SelectTable, Run builds a main step and one step per detail table, and
 * ProcessRows reads the source by version, writes each row through WriteRow and commits in
 * batches. LastVersion moves on only after a successful commit, so a later run can continue from
 * there. An error undoes the open batch, is announced and ends the run, unless OnRowError chooses
 * to skip the row.
 */
#include "ImpData.h"

#include "DataDef.h"
#include "ImpRec.h"
#include "SettledVersion.h"
#include <core/data/IBData.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>

#include <QCoreApplication>

#include <limits>

ETransferError::ETransferError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

TImpData::TImpData() : SynchroLocalItems(AppSettings().SynchroLocalItems) {}

TImpData::~TImpData()
{
    FreeSteps();
}

void TImpData::SetDatabase(int slot, TIBData *database)
{
    if (slot == 1)
        Source = database;
    else if (slot == 2) {
        // Lookups belong to one target, so another database must not be served from them; setting
        // the same one again keeps them.
        if (database != Target)
            Lookups.Clear();
        Target = database;
    }
}

fb::Transaction *TImpData::GetTransaction(int slot) const
{
    TIBData *database = slot == 1 ? Source : slot == 2 ? Target : nullptr;
    return database ? &database->IBTransaction : nullptr;
}

void TImpData::SetCommitEvery(int rows)
{
    // The count is used as a divisor in ProcessRows, so it must never be 0.
    CommitEvery = rows < 1 ? 1000 : rows;
}

void TImpData::SelectTable(const QString &key)
{
    TableKey = key;
    AliasCounter = 0;
    // An unknown key gives -1, for which GetTableDef returns null and the name and caption come
    // out empty.
    TableIndex = Dictionary ? Dictionary->IndexOfTable(key) : -1;
}

TTRec *TImpData::GetTableDef() const
{
    return Dictionary ? Dictionary->GetTable(TableIndex) : nullptr;
}

QString TImpData::GetTableName() const
{
    const TTRec *table = GetTableDef();
    return table ? table->TableName : QString();
}

QString TImpData::GetTableCaption() const
{
    const TTRec *table = GetTableDef();
    return table ? table->Caption : QString();
}

void TImpData::SendMessage(const QString &text, int level, int kind) const
{
    // While WriteRow is at work, errors are also collected for its failure report.
    if (m_rowMessages && kind == 3)
        m_rowMessages->append(text);
    if (OnMessage)
        OnMessage(text, level, kind);
}

QString TImpData::StepErrorText(int code) const
{
    // The direction is followed by the code in two digits: direction 2 with code 9 gives 209.
    return QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:") + QString::number(Direction)
        + QStringLiteral("%1)").arg(code, 2, 10, QChar(u'0'));
}

void TImpData::CreateSteps()
{
    FreeSteps();
    // The text the error below ends with; it is set before any step is built, so it is never left
    // over from an earlier run.
    Stage = QCoreApplication::translate("TImpData", "Αγνωστο λάθος (κωδ:21)");
    try {
        MainStep = std::make_unique<TImpRec>(*this, nullptr, TImpRec::MainStepKind, TableIndex);
        for (const int i : DetailTableIndexes())
            Details.push_back(std::make_unique<TDetailRec>(*this, i));
    } catch (const std::exception &) {
        FreeSteps();
        const QString text = StepErrorText(9) + QLatin1String(" - ") + Stage;
        SendMessage(text, 0, 3);
        throw ETransferError(text);
    }
}

bool TImpData::HasDetailTables() const
{
    return !DetailTableIndexes().empty();
}

std::vector<int> TImpData::DetailTableIndexes() const
{
    std::vector<int> indexes;
    const int count = Dictionary ? Dictionary->TableCount() : 0;
    for (int i = 0; i < count; ++i) {
        // Compared exactly, without the normalising of IndexOfTable: SelectTable must be given the
        // key as the detail tables declare their master.
        if (Dictionary->GetTable(i)->MasterKey == TableKey)
            indexes.push_back(i);
    }
    return indexes;
}

void TImpData::FreeSteps()
{
    Details.clear();
    MainStep.reset();
}

bool TImpData::Run()
{
    FromFile = false;
    RowsSkipped = 0;
    try {
        CreateSteps();
        ProcessRows();
    } catch (const std::exception &) {
        FreeSteps();
        SendMessage(QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:01) κατά το συνχρονισμό των δεδομένων"), 0,
            3);
        // Never returns false: a failure leaves as an exception, after the steps are freed and the
        // message is sent.
        throw;
    }
    FreeSteps();
    return true;
}

void TImpData::ExecuteOnTarget(const QString &sql)
{
    fb::Transaction *target = GetTransaction(2);
    if (!target)
        throw ETransferError(QStringLiteral("No target database"));
    if (!target->isActive())
        target->start();
    fb::Query query(target, sql);
    query.execute();
}

bool TImpData::WriteRow(qint64 rowNumber, const QString &row, const std::function<void()> &write)
{
    // Without a handler no savepoint is set, and an error goes straight to ProcessRows, which
    // undoes the open batch.
    if (!OnRowError) {
        write();
        return true;
    }
    static const QString savepoint = QStringLiteral("TRANSFER_ROW");
    // Set before the first write, so that a failing row can be undone together with its details
    // while the batch's earlier rows stay.
    ExecuteOnTarget(QStringLiteral("SAVEPOINT ") + savepoint);
    // Counted before the write: ForgetRow gets this figure if the row is skipped.
    const size_t replacedKeys = MainStep->ReplacedKeyCount();
    QStringList messages;
    m_rowMessages = &messages;
    try {
        write();
    } catch (const std::exception &error) {
        // The list is local, so the pointer is cleared before anything else can send a message.
        m_rowMessages = nullptr;
        // An error that sent no message of its own is reported by the exception's text.
        if (messages.isEmpty())
            messages.append(QString::fromUtf8(error.what()));
        const TRowError failure { TableKey, rowNumber, FromFile ? row : MainStep->Description(), messages };
        if (OnRowError(failure) != TRowErrorAction::Skip)
            throw;
        ExecuteOnTarget(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        // The lookups may hold rows that the rollback has just removed.
        Lookups.Clear();
        MainStep->ForgetRow(replacedKeys);
        for (const auto &detail : Details)
            detail->ForgetRow(detail->ReplacedKeyCount());
        ++RowsSkipped;
        return false;
    }
    m_rowMessages = nullptr;
    ExecuteOnTarget(QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"));
    return true;
}

void TImpData::RollbackTarget()
{
    Lookups.Clear();
    fb::Transaction *target = GetTransaction(2);
    if (!target || !target->isActive())
        return;
    try {
        // Retaining keeps the transaction open, so the target can be used further.
        target->rollbackRetaining();
    } catch (const std::exception &) {
        // The transaction is gone with its changes: nothing is left to undo.
    }
}

void TImpData::Commit(int count, const fb::Query *mainSource)
{
    fb::Transaction *target = GetTransaction(2);
    try {
        if (!target)
            throw ETransferError(QStringLiteral("No target database"));
        if (!target->isActive())
            target->start();
        target->commitRetaining();
    } catch (const std::exception &) {
        // The rows of the batch are lost: the run stops here, so the stored version
        // never passes a row that was not committed.
        const QString text = FromFile ? QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:04)")
                                      : QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:02)");
        SendMessage(text, 0, 3);
        RollbackTarget();
        throw ETransferError(text);
    }
    // Reached only once the batch is committed. Without a source query the version stays as it is.
    if (mainSource)
        LastVersion = m_currentVersion;
    RowsCommitted = count;
    if (OnCommit)
        OnCommit(*this);
}

void TImpData::ProcessRows()
{
    fb::Query &source = *MainStep->SourceQuery;
    int count = 0;
    m_currentVersion = 0;
    try {
        // The largest value means no limit, so no row is held back unless settled versions are
        // asked for.
        m_settledVersion = std::numeric_limits<qint64>::max();
        Hold.reset();
        if (SettledVersionsOnly && Source) {
            // Fixed before the source query runs: a row above this version is left for later even
            // if the query already sees it.
            const TSettledVersion settled = SettledVersion(Source->IBase, GetTableName(), VersionField, LastVersion);
            m_settledVersion = settled.Version;
            Hold = settled.Hold;
        }
        source.execute();
        const int versionColumn = source.columnIndex(VersionField);
        SendMessage(QCoreApplication::translate("TImpData", "Αρχείο : ") + GetTableCaption(), 0, 4);
        if (Hold)
            SendMessage(RowHoldText(*Hold), 0, 0);
        const QString mainPrefix = MainStep->Alias + u'_';
        while (source.next()) {
            const qint64 version = versionColumn >= 0 ? source.asInt64(versionColumn) : 0;
            // Rows are read in version order: the rest wait for the next run.
            if (version > m_settledVersion) {
                source.close();
                break;
            }
            // Noted before the write, so a skipped row counts as passed and the next commit moves
            // LastVersion beyond it.
            m_currentVersion = int(version);
            const bool written = WriteRow(version, QString(), [&] {
                MainStep->Process();
                for (const auto &detail : Details) {
                    fb::Query &detailSource = *detail->SourceQuery;
                    for (const QString &param : detailSource.paramNames())
                        detailSource.setParam(param, source.value(mainPrefix + param));
                    detailSource.execute();
                    // Reset for each main row, before its first detail row, so that the state of
                    // the previous one does not carry over.
                    detail->Deleted = false;
                    while (detailSource.next())
                        detail->Process();
                }
            });
            // Skipped rows count neither for progress nor towards the batch.
            if (!written)
                continue;
            ++count;
            if (OnProgress)
                OnProgress(count, count);
            if (count % CommitEvery == 0)
                Commit(count, &source);
        }
        if (OnProgress)
            OnProgress(count, count);
        // Commits the rows since the last full batch: with 2500 rows and batches of 1000, the last
        // 500.
        Commit(count, &source);
    } catch (const std::exception &) {
        SendMessage(QCoreApplication::translate("TImpData", "Σφάλμα (κωδ:03)"), 0, 3);
        // Undoes only what came after the last commit; earlier batches stay in the target.
        RollbackTarget();
        throw;
    }
}
