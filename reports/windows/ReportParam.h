#pragma once

#include "UserReportDesign.h"

#include <framework/output/ReportListForm.h>
#include <framework/recordforms/GenDbForm.h>

#include <QSyntaxHighlighter>

#include <functional>
#include <memory>

class QComboBox;
class QCompleter;
class QPlainTextEdit;
class QPrinter;
class QStandardItemModel;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TFIBDataSet;
class TUserSqlRunBar;

// Firebird SQL in the designer's editor: key words, functions, literals,
// comments, and the database's table and procedure names.
class TSqlHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TSqlHighlighter(QTextDocument *document);
    void SetTableNames(const QStringList &names);

protected:
    void highlightBlock(const QString &text) override;

private:
    QStringList m_tables;
};

// The aliases of a query text: for each name, every occurrence followed by a
// space in the upper-cased text; the next word is the alias unless it is a key
// word. The pairs come back as (alias, name).
QList<QPair<QString, QString>> FindAliases(const QString &text, const QStringList &names);
// The word in front of position (delimited by a space or one of "()*+,-/<=>|"),
// upper-cased.
QString WordBefore(const QString &text, int position);

// "Σχεδιασμός Εκτυπώσεων": the user SQL reports. The record holds the code,
// description, output kind and area; the pages hold the SQL editor with the
// table tree, the result of the last run, and the column and parameter
// properties. A run goes through the same guard as the report list (one
// SELECT prepared as such, in a read-only transaction, no forbidden word) and
// shows the plan, the time and the rows fetched; the query opens off the UI
// thread and Escape or "Διακοπή" stops it. A report is saved only after its
// query ran since the last change of the text.
class TReportParam final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TReportParam(QWidget *parent = nullptr);
    ~TReportParam() override;

    // Runs the query of the editor; false when it did not run.
    bool ExecuteQuery();
    // The SQL text changed: the record is modified and the query counts as not run.
    void SqlChanged();
    // The definition file: export of the saved report, import into the open record.
    bool SaveDefinition(const QString &fileName);
    bool LoadDefinition(const QString &fileName);
    void SaveButtonClick();
    void LoadButtonClick();
    // Files of SQL text: open replaces the editor's text (the record becomes
    // modified); save writes the editor's lines, and only when there are any.
    bool OpenSqlFile(const QString &fileName);
    bool SaveSqlFile(const QString &fileName);
    void OpenSqlClick();
    void SaveSqlClick();
    // Ctrl+P: the editor's lines to the chosen printer, in the editor's font.
    void PrintSqlClick();
    // "..." of the output kind: the output properties of a file report.
    void PropertiesButtonClick();
    // Ctrl+Space: the completion list at the cursor.
    void ShowCompletion();
    // The entries of the completion list at the cursor.
    QStringList CompletionEntries() const;
    // Fills the tree and the highlighter from the system tables.
    void LoadSchemaNames();
    void ToUpperCase();
    void ToLowerCase();
    void NewQuery();
    void SelectFromTree(QTreeWidgetItem *item, int rows);
    // F4 on the format cell of the column grid: the formats of the row's type
    // in the pick list; the choice is written into RPF_FORMAT. False when the
    // type offers none or nothing was chosen.
    bool PickFormat();

    bool Executed() const { return m_executed; }
    QString MessageText() const;

    TFIBDataSet *ReportFDS;
    TFIBDataSet *FieldsFDS;
    TFIBDataSet *ParamsFDS;
    TFIBDataSet *ResultFDS;
    TDataSource *FieldsSource;
    TDataSource *ParamsSource;
    TDataSource *ResultSource;
    TDBEdit *EdCode;
    TDBEdit *EdDesc;
    QComboBox *PrintModeCombo;
    QToolButton *PropertiesButton;
    QComboBox *ModeCombo;
    QToolButton *LoadButton;
    QToolButton *SaveButton;
    QToolButton *RunButton;
    QTabWidget *QueryPages;
    QWidget *QueryPage;
    QWidget *DataPage;
    QWidget *FieldsPage;
    QWidget *ParamsPage;
    QTreeWidget *TablesTree;
    QPlainTextEdit *SqlEdit;
    QPlainTextEdit *MessagePanel;
    TDBGrid *ResultGrid;
    TDBGrid *FieldsGrid;
    TDBGrid *ParamsGrid;
    QCompleter *Completer;
    // Shown while the query runs (off the UI thread), with its "Διακοπή".
    TUserSqlRunBar *RunBar;
    // Edits the parameter values of a run; unset: the program's parameter window.
    std::function<bool(QList<TReportParamValue> &)> ParameterEditor;
    // The file dialogs; unset: the standard ones.
    std::function<QString(const QString &proposed)> AskSaveFileName;
    std::function<QString()> AskOpenFileName;
    // The file dialogs of the SQL text files; unset: the standard ones.
    std::function<QString(const QString &proposed)> AskSaveSqlFileName;
    std::function<QString()> AskOpenSqlFileName;
    // Chooses the printer of the SQL text (false: cancelled); unset: the print dialog.
    std::function<bool(QPrinter &)> AskPrinter;
    // Chooses one of the formats (its index; -1: cancelled); unset: the pick list "Επιλογή Εγγραφής".
    std::function<int(const QList<TFormatChoice> &)> ChooseFormat;

    // Escape stops a running query; otherwise as in every record window.
    void DoEscape() override;
    // While the query runs, Escape alone acts: no key reaches the record's commands.
    bool FormKeyDown(QKeyEvent *event) override;

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A close while the query runs stops it and waits for its end.
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void BuildQueryPages();
    void ShowRecord();
    void ShowModes();
    void ShowMessage(const QString &text, bool error);
    bool AskParamValues(const QStringList &names);
    void ApplyFieldProperties();
    void SetPrintMode(int index);
    void SetMode(int index);
    bool BeforeConfirm();
    // The record is being inserted or edited.
    bool Editing() const;
    void ShowPage(QWidget *page, const QString &caption, bool shown);
    QString ColumnsOf(const QString &name, bool procedure, int rows) const;

    std::unique_ptr<fb::Transaction> m_readTransaction;
    // The attachment and transaction the query runs in (the report user's).
    std::unique_ptr<TUserSqlSession> m_userSql;
    TSqlHighlighter *m_highlighter;
    QStandardItemModel *m_completionModel;
    QStringList m_tables;
    QStringList m_procedures;
    bool m_executed = false;
    bool m_loading = false;
    bool m_showingRecord = false;
};
