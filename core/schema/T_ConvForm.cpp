#include "T_ConvForm.h"

#include "ConvScript.h"
#include "UpgradeCopy.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Marks the end of a run however it ends: window hidden, main transaction restarted,
// script lines freed.
class RunEnd final
{
public:
    RunEnd(TConvProgress *progress, QStringList &lines, bool &running)
        : m_progress(progress), m_lines(lines), m_running(running)
    {
    }
    ~RunEnd()
    {
        if (m_progress)
            m_progress->RunHidden();
        try {
            if (DataMod)
                DataMod->RestartTransaction();
        } catch (const std::exception &) {
            // The run's own result stands; the next database access reports the connection.
        }
        m_lines.clear();
        m_running = false;
    }
    RunEnd(const RunEnd &) = delete;
    RunEnd &operator=(const RunEnd &) = delete;

private:
    TConvProgress *m_progress;
    QStringList &m_lines;
    bool &m_running;
};

bool holdsText(const QString &text)
{
    return !text.trimmed().isEmpty();
}

// The engine's words for a file it finds damaged: no later run can go past the step.
bool damagedFile(const fb::DatabaseError &error)
{
    constexpr long DbCorrupt = 335544335;   // isc_db_corrupt
    constexpr long BugCheck = 335544333;    // isc_bug_check
    constexpr long BadDbFormat = 335544323; // isc_bad_db_format
    constexpr long BadPage = 335544405;     // isc_badpage
    constexpr long PageTypeErr = 335544650; // isc_page_type_err
    for (const long code : {DbCorrupt, BugCheck, BadDbFormat, BadPage, PageTypeErr}) {
        if (error.holds(code))
            return true;
    }
    return false;
}

} // namespace

const QString T_ConvForm::UpgradeCopyKey = QStringLiteral("UPGRADE_COPY");

T_ConvForm::T_ConvForm() = default;

T_ConvForm::~T_ConvForm() = default;

void T_ConvForm::VersionReached(const QString &)
{
}

bool T_ConvForm::CanConvert()
{
    return true;
}

void T_ConvForm::AfterConversion()
{
}

QStringList T_ConvForm::LoadScript()
{
    return LoadConvData();
}

QString T_ConvForm::GetDbVersion()
{
    if (DbVersion.isEmpty())
        DbVersion = GetAppInfoValue(QStringLiteral("DBVERSION"), QString());
    return DbVersion;
}

void T_ConvForm::TraceStatement(const QString &statement)
{
    if (!Progress || !Progress->TraceShown())
        return;
    Progress->ShowTrace(DbVersion + QLatin1Char('\n') + statement);
}

void T_ConvForm::hideProgress()
{
    if (Progress)
        Progress->RunHidden();
}

bool T_ConvForm::RunConversion()
{
    if (m_running)
        return false;
    if (!DataMod->PrepareMaintenance())
        return false;
    DbVersion.clear();
    Messages.clear();
    if (!CanConvert())
        return false;

    m_running = true;
    RunEnd end(Progress, m_lines, m_running);
    bool result = false;
    try {
        m_lines = LoadScript();
        CurrentLine = -1;
        const int first = startLine();
        if (first < 3) {
            Messages.append(QCoreApplication::translate(
                "T_ConvForm", "Η τρέχουσα έκδοση είναι κατά πολύ νεώτερη της προηγούμενης.\r\n"
                              "Θα πρέπει να εγκατασταθούν ενδιάμεσες εκδόσεις\r\n"
                              "Η εφαρμογή διακόπτεται"));
            return false;
        }
        // The start line is the marker itself when only the last checkpoint is missing.
        if (first <= LastMarkerLine) {
            if (!keepUpgradeCopy())
                return false;
            freeOrphanedTablePages();
            m_fileDamaged = false;
            result = runScript(first);
            if (result)
                m_copy->Remove();
            else if (m_fileDamaged)
                putUpgradeCopyBack();
        } else {
            result = true;
        }
        if (result)
            AfterConversion();
    } catch (...) {
        result = false;
    }
    m_copy.reset();
    return result;
}

int T_ConvForm::startLine()
{
    if (CurrentLine >= 0)
        return CurrentLine;
    const QString version = GetDbVersion();
    LastMarkerLine = -1;
    int first = 0;
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        const QString line = TrimScriptLine(m_lines.at(i));
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        if (LastMarkerLine < 0)
            LastMarkerLine = i;
        if (line.mid(1) <= version) {
            first = i + 1;
            break;
        }
    }
    CurrentLine = first;
    return first;
}

// A run killed while the commit of a CREATE TABLE was under way leaves the pages of a
// table that does not exist. The engine gives their relation number to the next table
// created, whose indices then cannot be made ("cannot create index PK_..."), so the
// section could never run again. A table created and dropped at once takes that
// number, and its drop frees the pages. A run killed between the two statements
// leaves that table behind: it is dropped first, so the step resumes from any state
// it can leave.
void T_ConvForm::freeOrphanedTablePages()
{
    const QString orphaned = QStringLiteral(
        "SELECT FIRST 1 P.RDB$RELATION_ID FROM RDB$PAGES P CROSS JOIN RDB$DATABASE D "
        "WHERE P.RDB$RELATION_ID >= D.RDB$RELATION_ID AND NOT EXISTS "
        "(SELECT 1 FROM RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)");
    const QString leftOver =
        QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'HESTOVA_ORPHANED_PAGES'");
    try {
        for (int round = 0; round < 16; ++round) {
            fb::Transaction &transaction = DataMod->IBTransaction;
            if (!transaction.isActive())
                transaction.start();
            const bool stale = fb::SelectValue(transaction, leftOver).isValid();
            const bool found = fb::SelectValue(transaction, orphaned).isValid();
            transaction.commit();
            if (stale) {
                DataMod->ExecSQL(QStringLiteral("DROP TABLE HESTOVA_ORPHANED_PAGES"), true);
                continue;
            }
            if (!found)
                break;
            DataMod->ExecSQL(QStringLiteral("CREATE TABLE HESTOVA_ORPHANED_PAGES (A INTEGER)"), true);
            DataMod->ExecSQL(QStringLiteral("DROP TABLE HESTOVA_ORPHANED_PAGES"), true);
        }
    } catch (const std::exception &) {
        // The script run reports what still stands in its way.
        DataMod->LastError.clear();
    }
}

bool T_ConvForm::runScript(int firstLine)
{
    // Statements that change metadata reconnect the main connection first. A second,
    // idle attachment keeps the database open meanwhile, so that an embedded engine
    // does not close and reopen the file at every such statement.
    fb::Connection keeper;
    try {
        keeper.setDatabaseName(DataMod->IBase.databaseName());
        keeper.setParams(DataMod->IBase.params());
        keeper.open();
    } catch (const std::exception &) {
        // Only slower without it.
    }
    if (Progress)
        Progress->RunShown(firstLine, LastMarkerLine);
    PendingStatement.clear();
    QElapsedTimer clock;
    clock.start();
    try {
        CurrentLine = firstLine;
        while (CurrentLine <= LastMarkerLine) {
            if (Progress)
                Progress->LineReached(CurrentLine, clock.elapsed());
            QCoreApplication::processEvents();
            const QString line = TrimScriptLine(m_lines.at(CurrentLine));
            if (line.isEmpty())
                executePending();
            else if (line.startsWith(QLatin1Char('#')))
                ApplyVersion(line.mid(1));
            else if (!line.startsWith(QLatin1Char(';')))
                PendingStatement += line + QStringLiteral("\r\n");
            ++CurrentLine;
        }
    } catch (...) {
        try {
            throw;
        } catch (const fb::DatabaseError &error) {
            m_fileDamaged = damagedFile(error);
        } catch (...) {
            // Any other failure leaves the file as the last checkpoint committed it.
        }
        hideProgress();
        Messages.append(QCoreApplication::translate("T_ConvForm", "Πρόβλημα κατά το Conversion \r\n\r\n") +
                        LastStatement);
        Messages.append(QCoreApplication::translate("T_ConvForm", "Η εφαρμογή διακόπτεται"));
        return false;
    }
    hideProgress();
    return true;
}

void T_ConvForm::executePending()
{
    if (!holdsText(PendingStatement)) {
        PendingStatement.clear();
        return;
    }
    LastStatement = PendingStatement;
    TraceStatement(LastStatement);
    try {
        DataMod->ExecSQL(LastStatement, false);
    } catch (...) {
        PendingStatement.clear();
        throw;
    }
    PendingStatement.clear();
}

void T_ConvForm::ApplyVersion(const QString &version)
{
    if (version.isEmpty() || version == DbVersion)
        return;
    DataMod->LastError.clear();
    try {
        executePending();
        VersionReached(version);
        // A conversion skips its failing statements: their errors are not the step's.
        DataMod->LastError.clear();
        storeVersion(version);
    } catch (...) {
        if (!DataMod->LastError.isEmpty()) {
            hideProgress();
            Messages.append(DataMod->LastError);
        }
        throw;
    }
    DbVersion = version;
}

// The version goes in as a parameter and the main transaction is committed hard. The
// last checkpoint's commit also ends the upgrade: the row naming its copy goes with it.
void T_ConvForm::storeVersion(const QString &version)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    try {
        if (!transaction.isActive())
            transaction.start();
        fb::Query update(&transaction,
                         QStringLiteral("UPDATE APPINFO SET PRM_VALUE = :VERSION WHERE PRM_NAME = 'DBVERSION' "));
        update.setParam(QStringLiteral("VERSION"), version);
        update.execute();
        update.close();
        if (m_running && CurrentLine == LastMarkerLine) {
            fb::Query done(&transaction, QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"));
            done.setParam(QStringLiteral("NAME"), UpgradeCopyKey);
            done.execute();
            done.close();
        }
        transaction.commit();
    } catch (const fb::DatabaseError &error) {
        DataMod->LastError = TranslateIBError(error.message(), error.sqlCode());
        try {
            if (transaction.isActive())
                transaction.rollback();
        } catch (const std::exception &) {
            // The update's own error is the one reported.
        }
        throw;
    }
}

bool T_ConvForm::keepUpgradeCopy()
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    m_copyVersion = fb::SelectValue(transaction, QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = :NAME"),
                                    {{QStringLiteral("NAME"), UpgradeCopyKey}})
                        .toString();
    transaction.commit();
    // A run that resumes an upgrade keeps the copy of the file as it was before it: a
    // copy of the half-upgraded file could not be put back as a whole database.
    const bool resumed = !m_copyVersion.isEmpty();
    if (!resumed)
        m_copyVersion = DbVersion;
    m_copy = std::make_unique<TUpgradeCopy>(*DataMod, m_copyVersion);
    if (resumed && m_copy->Exists())
        return true;
    // A missing copy is taken again while the file still stands where the copy would;
    // beyond that no whole copy can be made any more.
    if (resumed && m_copyVersion != DbVersion) {
        AddDebugTrace(QStringLiteral("Upgrade"),
                      QStringLiteral("The copy from before the upgrade is missing: ") + m_copy->Path());
        return true;
    }
    if (!m_copy->Take()) {
        Messages.append(QCoreApplication::translate("T_ConvForm",
                                                    "Δεν ήταν δυνατό να κρατηθεί αντίγραφο της βάσης πριν από την "
                                                    "αναβάθμιση:\r\n%1\r\n%2\r\nΗ βάση δεν άλλαξε.")
                            .arg(m_copy->Path(), m_copy->Error));
        Messages.append(QCoreApplication::translate("T_ConvForm", "Η εφαρμογή διακόπτεται"));
        return false;
    }
    if (!transaction.isActive())
        transaction.start();
    fb::Query record(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE) "
                                                  "VALUES (:NAME, :VERSION) MATCHING (PRM_NAME)"));
    record.setParam(QStringLiteral("NAME"), UpgradeCopyKey);
    record.setParam(QStringLiteral("VERSION"), m_copyVersion);
    record.execute();
    record.close();
    transaction.commit();
    return true;
}

void T_ConvForm::putUpgradeCopyBack()
{
    // The message goes before the last one ("Η εφαρμογή διακόπτεται").
    const qsizetype at = std::max<qsizetype>(0, Messages.size() - 1);
    if (m_copy->Restore(DbVersion)) {
        QString text = QCoreApplication::translate(
                           "T_ConvForm", "Το αρχείο της βάσης βρέθηκε κατεστραμμένο και η αναβάθμιση δεν μπορεί να "
                                         "συνεχιστεί.\r\nΕπαναφέρθηκε η βάση όπως ήταν πριν από την αναβάθμιση "
                                         "(έκδοση %1), από το αντίγραφο:\r\n%2")
                           .arg(m_copyVersion, m_copy->Path());
        if (!m_copy->KeptFile.isEmpty())
            text += QCoreApplication::translate("T_ConvForm", "\r\nΤο κατεστραμμένο αρχείο φυλάχθηκε ως:\r\n%1")
                        .arg(m_copy->KeptFile);
        text += QCoreApplication::translate("T_ConvForm", "\r\nΗ αναβάθμιση θα γίνει από την αρχή στην επόμενη εκκίνηση.");
        Messages.insert(at, text);
    } else {
        Messages.insert(at, QCoreApplication::translate(
                                "T_ConvForm", "Το αρχείο της βάσης βρέθηκε κατεστραμμένο και η αναβάθμιση δεν μπορεί "
                                              "να συνεχιστεί.\r\nΤο αντίγραφο της βάσης από πριν την αναβάθμιση "
                                              "(έκδοση %1) δεν επαναφέρθηκε:\r\n%2\r\nΤο αντίγραφο βρίσκεται στο:\r\n%3")
                                .arg(m_copyVersion, m_copy->Error, m_copy->Path()));
    }
}
