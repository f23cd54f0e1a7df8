#include "T_ConvForm.h"

#include "ConvScript.h"

#include <core/db/AppInfo.h>
#include <core/db/DataMod.h>
#include <core/db/IBError.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Marks the end of a run however it ends: window hidden, main transaction restarted,
// script lines freed.
class RunEnd final
{
public:
    RunEnd(T_ConvForm &form, QStringList &lines, bool &running)
        : m_form(form), m_lines(lines), m_running(running)
    {
    }
    ~RunEnd()
    {
        m_form.hide();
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
    T_ConvForm &m_form;
    QStringList &m_lines;
    bool &m_running;
};

bool holdsText(const QString &text)
{
    return !text.trimmed().isEmpty();
}

} // namespace

T_ConvForm::T_ConvForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("T_ConvForm", "Προετοιμασία Αρχείων Εφαρμογής"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(360, 140);

    auto *layout = new QVBoxLayout(this);
    m_textLabel = new QLabel(QCoreApplication::translate("T_ConvForm", "Παρακαλώ περιμένετε ..."), this);
    m_gauge = new QProgressBar(this);
    m_timeLabel = new QLabel(QStringLiteral("00:00:00"), this);
    m_traceSwitch = new QCheckBox(QCoreApplication::translate("T_ConvForm", "Προβολή"), this);
    m_traceMemo = new QPlainTextEdit(this);
    m_traceMemo->setReadOnly(true);
    layout->addWidget(m_textLabel);
    layout->addWidget(m_gauge);
    layout->addWidget(m_timeLabel);
    layout->addWidget(m_traceSwitch);
    layout->addWidget(m_traceMemo);
    m_traceSwitch->hide();
    m_traceMemo->hide();
    connect(m_traceSwitch, &QCheckBox::toggled, m_traceMemo, &QWidget::setVisible);
}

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
    if (!m_traceMemo->isVisible())
        return;
    m_traceMemo->setPlainText(DbVersion + QLatin1Char('\n') + statement);
}

bool T_ConvForm::RunConversion()
{
    if (m_running)
        return false;
    if (!DataMod->PrepareMaintenance())
        return false;
    DbVersion.clear();
    if (!CanConvert())
        return false;

    m_running = true;
    RunEnd end(*this, m_lines, m_running);
    bool result = false;
    try {
        m_lines = LoadScript();
        CurrentLine = -1;
        const int first = startLine();
        if (first < 3) {
            ShowMessageKind(QCoreApplication::translate(
                                "T_ConvForm", "Η τρέχουσα έκδοση είναι κατά πολύ νεώτερη της προηγούμενης.\r\n"
                                              "Θα πρέπει να εγκατασταθούν ενδιάμεσες εκδόσεις\r\n"
                                              "Η εφαρμογή διακόπτεται"),
                            QString(), MessageIcon::Error);
            return false;
        }
        result = first < LastMarkerLine ? runScript(first) : true;
        if (result)
            AfterConversion();
    } catch (...) {
        result = false;
    }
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
    show();
    raise();
    PendingStatement.clear();
    QElapsedTimer clock;
    clock.start();
    m_gauge->setRange(firstLine, LastMarkerLine);
    try {
        CurrentLine = firstLine;
        while (CurrentLine <= LastMarkerLine) {
            m_gauge->setValue(CurrentLine);
            m_timeLabel->setText(QTime(0, 0).addMSecs(int(clock.elapsed())).toString(QStringLiteral("hh:mm:ss")));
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
        hide();
        ShowMessageKind(QCoreApplication::translate("T_ConvForm", "Πρόβλημα κατά το Conversion \r\n\r\n") +
                            LastStatement,
                        QString(), MessageIcon::Error);
        ShowMessageKind(QCoreApplication::translate("T_ConvForm", "Η εφαρμογή διακόπτεται"), QString(), MessageIcon::Error);
        return false;
    }
    hide();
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
            hide();
            ShowMessageKind(DataMod->LastError, QString(), MessageIcon::Error);
        }
        throw;
    }
    DbVersion = version;
}

// The version goes in as a parameter and the main transaction is committed hard.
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
