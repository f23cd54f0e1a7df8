#pragma once

#include "UserSql.h"

#include <core/forms/BForm.h>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TDataSource;
class TDBGrid;
class TFIBDataSet;
class TFile;
class TUserSqlRunBar;

namespace fb {
struct Column;
class Transaction;
} // namespace fb

// One parameter of a report as the parameter dialog edits it.
struct TReportParamValue
{
    QString Param;  // RPP_PARAM, the name in the statement
    QString Name;   // RPP_NAME, the caption shown
    int Kind = 0;   // RPP_FTYPE
    QString Value;  // RPP_DEFAULTVALUE, then what the user typed
};

// "Επιλογή εκτύπωσης": the user SQL reports of one kind (REPORT.RP_MODE) and
// the run of the one double-clicked: comments removed, parameters asked, the
// statement limited to the record the list was opened from, the result columns
// described by REPORTFIELDS and handed to a file writer. A stored statement
// runs as the report user in a read-only transaction of its own attachment
// (TUserSqlSession, UserSql.h), off the UI thread, and can be stopped.
class TReportListForm final : public T_BForm
{
    Q_OBJECT
public:
    // The right id of the report command; a group whose row hides it runs no
    // reports from the record windows either.
    static constexpr int ReportRightId = 991113;

    explicit TReportListForm(QWidget *parent = nullptr, int mode = 0);
    ~TReportListForm() override;

    // The list of kind mode for a record window, or nullptr when the logged-in
    // operator's group may not run reports. The caller sets the record fields.
    static TReportListForm *CreateForMode(QWidget *owner, int mode);
    // The general list of the main window: a new one, or nullptr after the one
    // already open was brought to the front, or when the group may not run reports.
    static TReportListForm *CreateGeneralList();
    // Fills the report button's opener of the record windows with this list.
    static void InstallReportListOpener();
    // Right 991113 of the group is not hidden.
    static bool ReportsAllowed(int groupId);
    // The list holds at least one report (opens it when needed).
    bool HasReports();
    // Shows the window as a modal dialog centred on the main window until it closes.
    void ShowModalDialog();

    // Runs the current report of the list.
    void GrdListDblClick();
    // The run of GrdListDblClick; false when it ended without output.
    bool RunReport();

    // The statement without "--" line comments and "/* */" block comments.
    static QString StripComments(const QString &text);
    // The table a report of the kind is limited by, with its usual alias.
    struct TRecordTable
    {
        QString Name;
        QString Alias;
    };
    static TRecordTable RecordTable(int mode);
    // The condition that limits a report of the kind to one record, on the
    // table named by qualifier (the usual alias when empty); mode 5 names the
    // parameter CardCodeParam. Empty for kinds without a record.
    static QString RecordCondition(int mode, int recordId, int recordPos, const QString &qualifier = QString());
    // How the statement names the kind's table: the usual alias when the
    // statement qualifies columns with it, else the alias it gives the table
    // or the table's own name; empty when the statement does not read it.
    static QString RecordQualifier(const QString &sql, int mode);
    // The statement in capitals with condition put behind every WHERE, or in
    // front of GROUP or ORDER, or appended on a line of its own.
    static QString AddRecordFilter(const QString &sql, const QString &condition);
    // The text is one SELECT (or WITH ... SELECT) statement.
    static bool IsSingleSelectText(const QString &sql);
    // Where a result column comes from as REPORTFIELDS.RPF_ORIGIN keeps it:
    // TABLE.COLUMN, empty for a computed column.
    static QString ColumnOrigin(const fb::Column &column);
    // The separator of RP_SEPID (RP_SEPARATOR for choices 5 and 6).
    static QString SeparatorText(int sepId, const QString &separator);
    // The output kind of RP_PRINTMODE as the list shows it.
    static QString PrintModeText(int printMode);

    // Asks the values of the statement's parameters; "*" becomes "%".
    bool AskParameters();
    // Labels, widths, alignments, totals and formats of the result columns.
    bool ApplyFieldDefinitions();
    // Positions ReportFieldQRY on the definition of the column.
    bool FindFieldDefinition(const QString &origin, const QString &fieldName);
    // The FTP server of the report into the writer.
    void LoadFtpSettings(int ftpId, TFile &writer);

    static inline const QString CardCodeParam = QStringLiteral("RECORD_CD_CODE");

    int ReportMode = 0;
    int RecordId = 0;
    int RecordPos = 0;
    QString RecordCode;
    QString RecordEmail;

    TFIBDataSet *ReportQry;
    TFIBDataSet *ReportFieldQRY;
    TFIBDataSet *IBQuery;
    TDataSource *SrcList;
    TDataSource *SrcFields;
    TDBGrid *GrdList;

    // Edits the parameter values; unset: DefaultParameterEditor().
    std::function<bool(QList<TReportParamValue> &)> ParameterEditor;
    // The program's parameter window "Ορισμός Παραμέτρων", filled by the report
    // forms; unset: a plain form of one line per parameter.
    static std::function<bool(QList<TReportParamValue> &values, QWidget *parent)> &DefaultParameterEditor();
    // The graphic print dialog of print mode 1, filled by the reports subsystem.
    static std::function<void(TDataSet &result, const QString &title)> &GraphicPrintHook();
    // The output file of the last run (empty when none was written).
    QString LastFileName() const { return m_lastFileName; }

    // Shown while a report's statement runs, with its "Διακοπή".
    TUserSqlRunBar *RunBar;

    // Escape stops a running report, else closes the list.
    void DoEscape() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    // A close while a report runs stops it and waits for its end.
    void closeEvent(QCloseEvent *event) override;

private:
    // The statement of the current report ready to open; false ends the run.
    bool PrepareStatement();
    // A refused statement is named in a warning; true when it may run.
    bool Admitted(TUserSqlRefusal refusal);
    std::unique_ptr<TFile> CreateWriter(int printMode);
    void SetUpWriter(TFile &writer);
    void Deliver(TFile &writer);
    static bool EditParametersInDialog(QList<TReportParamValue> &values);

    std::unique_ptr<fb::Transaction> m_transaction;
    // IBQuery's attachment and transaction (the report user's).
    std::unique_ptr<TUserSqlSession> m_userSql;
    QHash<QString, QString> m_origins;
    QHash<QString, QString> m_totals;
    QHash<QString, QString> m_suffixes;
    QString m_lastFileName;
};
