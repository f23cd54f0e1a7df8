/*
 * Lets a user write a SELECT, run it as a trial and store it as a report together with its column
 * and parameter properties. The REPORT row is the master of the field and parameter rows; the SQL
 * editor is not data-bound, so its text is copied in when a record is shown and copied back when
 * it is posted. Running the query fills the property rows and sets m_executed, which confirming
 * requires and which a text change or a newly shown record clears. Schema lookups use a separate
 * read transaction, while the query itself goes through the user statement session.
 */
#include "ReportParam.h"

#include "PartRegistrations.h"
#include "ReportPrinterProperties.h"

#include <framework/output/UserSqlRunBar.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/memdata.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/ModlFrm.h>
#include <core/numbers/EConvertError.h>
#include <core/text/codepages.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The dot is not in this set, so "C.NAME" counts as one word. Code that wants the alias before a
// dot therefore has to pass the position of the dot itself, as CompletionEntries does.
const QString Delimiters = QStringLiteral(" ()*+,-/<=>|\t\r\n");

// Free functions have no tr() of their own; using the class name as the context makes them share
// the translations of the form's strings.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TReportParam", text);
}

// The position in this list is the number stored in RP_PRINTMODE, so entries must not be reordered
// or removed: a stored 5 selects the CSV entry. Positions 2 to 7 are the ones for which ShowModes
// and SetPrintMode show the properties button.
QStringList PrintModeNames()
{
    return {QStringLiteral("-"),         Tr("Εκτυπωτή Γραφικών"),     Tr("Αρχείο Excel (.xls)"),
            Tr("Αρχείο Κειμένου (.txt)"), Tr("Αρχείο ASCII (.prn)"), Tr("Αρχείο CSV (.csv)"),
            Tr("Ιστοσελίδα (.html)"),     Tr("Αρχείο XML (.xml)")};
}

// As with the print modes, the position is what RP_MODE stores; new entries can go only at the end
// without changing the meaning of saved reports.
QStringList ModeNames()
{
    return {QStringLiteral("-"),     Tr("Αποθήκη"),           Tr("Συναλασσόμενοι"), Tr("Παραστατικά"),
            Tr("Ταμεία"),            Tr("Κάρτες Πιστότητας"), Tr("Καταστήματα")};
}

// Returns the first column of each row in the order the SQL gives. Trimming is needed because
// Firebird's system tables may pad names with blanks, and an untrimmed name would not equal a word
// taken from the query text. The caller must have started the transaction.
QStringList TrimmedNames(fb::Transaction &transaction, const QString &sql)
{
    QStringList names;
    fb::Query query(&transaction, sql);
    query.execute();
    while (query.next())
        names.append(query.asString(0).trimmed());
    return names;
}

} // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
}

// Names have to be in upper case, since highlightBlock looks up the upper-cased word with a
// case-sensitive search. Text that was coloured before the names arrived is coloured again here.
void TSqlHighlighter::SetTableNames(const QStringList &names)
{
    m_tables = names;
    rehighlight();
}

// Works in layers on one line of text: words first, then quoted literals, block comments and line
// comments. A later setFormat replaces an earlier one, so the order matters: a keyword inside
// quotes ends up in the literal's colour.
void TSqlHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat keyword;
    keyword.setForeground(Qt::darkBlue);
    keyword.setFontWeight(QFont::Bold);
    QTextCharFormat function;
    function.setForeground(Qt::darkMagenta);
    QTextCharFormat table;
    table.setForeground(Qt::darkCyan);
    table.setFontWeight(QFont::Bold);
    QTextCharFormat literal;
    literal.setForeground(Qt::darkRed);
    QTextCharFormat comment;
    comment.setForeground(Qt::darkGreen);
    comment.setFontItalic(true);

    // These words add to SqlKeywords() for colouring alone; CompletionEntries does not offer them.
    static const QStringList extraWords{QStringLiteral("BY"),    QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                                        QStringLiteral("DESC"),  QStringLiteral("WHEN"),  QStringLiteral("THEN"),
                                        QStringLiteral("ELSE"),  QStringLiteral("END"),   QStringLiteral("IS"),
                                        QStringLiteral("UNION"), QStringLiteral("ALL"),   QStringLiteral("ON"),
                                        QStringLiteral("WITH"),  QStringLiteral("FIRST"), QStringLiteral("SKIP"),
                                        QStringLiteral("ROWS"),  QStringLiteral("FULL"),  QStringLiteral("CROSS")};
    // The dollar sign is part of a word so that system names such as RDB$RELATIONS are matched
    // whole.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$]*"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString upper = match.captured().toUpper();
        // The first list that holds the word decides, so a table that shares its name with a
        // keyword is coloured as the keyword.
        if (SqlKeywords().contains(upper) || extraWords.contains(upper))
            setFormat(match.capturedStart(), match.capturedLength(), keyword);
        else if (SqlFunctions().contains(upper))
            setFormat(match.capturedStart(), match.capturedLength(), function);
        else if (m_tables.contains(upper))
            setFormat(match.capturedStart(), match.capturedLength(), table);
    }
    // The closing quote is optional, which colours a literal still being typed up to the end of
    // the line. A doubled quote, as in 'it''s', gives two adjacent matches and so one unbroken
    // colour.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'?"));
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        setFormat(match.capturedStart(), match.capturedLength(), literal);
    }
    // Block comments may span lines: state 1 is "inside a comment".
    setCurrentBlockState(0);
    // Continues at column 0 when the previous line ended inside a comment. Qt reports -1 as the
    // previous state for the first line, which is treated like 0.
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(u"/*");
    while (start >= 0) {
        const qsizetype end = text.indexOf(u"*/", start + (previousBlockState() == 1 && start == 0 ? 0 : 2));
        if (end < 0) {
            // Leaving state 1 behind tells the next line that it starts inside the comment; Qt
            // highlights that line again when this state changes.
            setCurrentBlockState(1);
            setFormat(int(start), int(text.size() - start), comment);
            break;
        }
        setFormat(int(start), int(end + 2 - start), comment);
        start = text.indexOf(u"/*", end + 2);
    }
    // Looks at the first "--" of the line and leaves it alone if a block comment already covers
    // it.
    const qsizetype line = text.indexOf(u"--");
    if (line >= 0 && format(int(line)) != comment)
        setFormat(int(line), int(text.size() - line), comment);
}

// Pairs each alias with its table or procedure name, both in upper case. "FROM CUSTOMER C, ORDERS
// O" with the names CUSTOMER and ORDERS gives (C, CUSTOMER) and (O, ORDERS). This is a text
// search, not a parse: the name must be followed by a space, and the same alias can appear more
// than once.
QList<QPair<QString, QString>> FindAliases(const QString &text, const QStringList &names)
{
    QList<QPair<QString, QString>> aliases;
    const QString upper = text.toUpper();
    for (const QString &name : names) {
        const QString pattern = name.toUpper() + u' ';
        for (qsizetype at = upper.indexOf(pattern); at >= 0; at = upper.indexOf(pattern, at + 1)) {
            // The character before the name must be a delimiter or the start of the text;
            // otherwise looking for STOCK would also hit the end of OLDSTOCK.
            if (at > 0 && !Delimiters.contains(upper.at(at - 1)))
                continue;
            qsizetype from = at + pattern.size();
            while (from < upper.size() && upper.at(from) == u' ')
                ++from;
            // The alias runs up to the next white space or delimiter, so in "CUSTOMER C," the
            // comma is left out.
            qsizetype to = from;
            while (to < upper.size() && !upper.at(to).isSpace() && !Delimiters.contains(upper.at(to)))
                ++to;
            const QString alias = upper.mid(from, to - from);
            // What follows a name without an alias is often the next clause, as in "FROM CUSTOMER
            // WHERE", and must not be taken for one. An empty word means the text ended, or a
            // delimiter came, right after the name.
            if (!alias.isEmpty() && !SqlKeywords().contains(alias) && alias != u"ON" && alias != u"WHERE")
                aliases.append({alias, name.toUpper()});
        }
    }
    return aliases;
}

// Walks back from the position to the nearest delimiter and returns what lies between in upper
// case, or an empty string if a delimiter is directly before it. In "select c." with position 8,
// that of the dot, it stops at 7 and returns "C".
QString WordBefore(const QString &text, int position)
{
    int start = position;
    while (start > 0 && !Delimiters.contains(text.at(start - 1)))
        --start;
    return text.mid(start, position - start).toUpper();
}

// Sets up the data sets, then the controls, then the event handlers. The order matters: the
// controls are bound to the data sources as they are built, and the handlers use the editor, tabs
// and combo boxes. Without a data module the read transaction gets no database, which
// LoadSchemaNames checks before using it.
TReportParam::TReportParam(QWidget *parent)
    : T_GenDbForm(parent)
    , m_readTransaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
    , m_userSql(std::make_unique<TUserSqlSession>())
{
    setObjectName(QStringLiteral("ReportParam"));
    setWindowTitle(tr("Σχεδιασμός Εκτυπώσεων"));
    RunBar = new TUserSqlRunBar(this);
    setProperty(TagProperty, 991113);
    SetFormMode(2);
    SetFormOpenMode(1);
    // Schema lookups see what others have committed, and do not wait for locks. Since this
    // transaction reads only, ending it with a rollback loses nothing.
    m_readTransaction->setParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                                  QStringLiteral("rec_version"), QStringLiteral("nowait")});
    m_readTransaction->setDefaultAction(fb::Transaction::EndAction::Rollback);

    ReportFDS = new TFIBDataSet(this);
    ReportFDS->setObjectName(QStringLiteral("ReportFDS"));
    // The two marks are plain SQL comments, so the statement is valid as it stands.
    ReportFDS->SetSelectSQL(QStringLiteral("SELECT * FROM REPORT /*FLT1*/ ORDER BY /*ORD1*/ RP_CODE"));
    ReportFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO REPORT (RP_ID, RP_CODE, RP_DESC, RP_QUERY, RP_MODE, RP_PRINTMODE, RP_PATH, RP_FILENAME, "
        "RP_CODEPAGE, RP_SEPID, RP_SEPARATOR, RP_XMLROOTNAME, RP_XMLCHILDNAME, RP_NULLSTRING, RP_NULLNUMBER, "
        "RP_AUTOOPEN, RP_SHOWHEADER, RP_ENABLEEMAIL, RP_EMAILPREVIEW, RP_EMAILSUBJECT, RP_EMAILRECEIVER, FTP_ID) "
        "VALUES (:RP_ID, :RP_CODE, :RP_DESC, :RP_QUERY, :RP_MODE, :RP_PRINTMODE, :RP_PATH, :RP_FILENAME, "
        ":RP_CODEPAGE, :RP_SEPID, :RP_SEPARATOR, :RP_XMLROOTNAME, :RP_XMLCHILDNAME, :RP_NULLSTRING, :RP_NULLNUMBER, "
        ":RP_AUTOOPEN, :RP_SHOWHEADER, :RP_ENABLEEMAIL, :RP_EMAILPREVIEW, :RP_EMAILSUBJECT, :RP_EMAILRECEIVER, "
        ":FTP_ID)"));
    // OLD_RP_ID stands for the key the row was read with. A column added to the report has to go
    // into the insert, this update and the AddField calls alike.
    ReportFDS->SetModifySQL(QStringLiteral(
        "UPDATE REPORT SET RP_CODE=:RP_CODE, RP_DESC=:RP_DESC, RP_QUERY=:RP_QUERY, RP_MODE=:RP_MODE, "
        "RP_PRINTMODE=:RP_PRINTMODE, RP_PATH=:RP_PATH, RP_FILENAME=:RP_FILENAME, RP_CODEPAGE=:RP_CODEPAGE, "
        "RP_SEPID=:RP_SEPID, RP_SEPARATOR=:RP_SEPARATOR, RP_XMLROOTNAME=:RP_XMLROOTNAME, "
        "RP_XMLCHILDNAME=:RP_XMLCHILDNAME, RP_NULLSTRING=:RP_NULLSTRING, RP_NULLNUMBER=:RP_NULLNUMBER, "
        "RP_AUTOOPEN=:RP_AUTOOPEN, RP_SHOWHEADER=:RP_SHOWHEADER, RP_ENABLEEMAIL=:RP_ENABLEEMAIL, "
        "RP_EMAILPREVIEW=:RP_EMAILPREVIEW, RP_EMAILSUBJECT=:RP_EMAILSUBJECT, RP_EMAILRECEIVER=:RP_EMAILRECEIVER, "
        "FTP_ID=:FTP_ID WHERE RP_ID=:OLD_RP_ID"));
    ReportFDS->SetDeleteSQL(QStringLiteral("DELETE FROM REPORT WHERE RP_ID=:OLD_RP_ID"));
    // A condition meant to match no report, since the keys are drawn from a sequence.
    ReportFDS->SetNullFilter(QStringLiteral("RP_ID = -1"));
    ReportFDS->SetSequence(QStringLiteral("REPORT_SEQ"));
    ReportFDS->SetSequenceField(QStringLiteral("RP_ID"));
    // The key is assigned when a new report is posted, so an insert that is given up uses no
    // number.
    ReportFDS->SetSequenceMode(TFIBDataSet::OnPost);
    ReportFDS->AddField(QStringLiteral("RP_ID"), ftInteger);
    ReportFDS->AddField(QStringLiteral("RP_CODE"), ftString, 25).SetRequired(true);
    ReportFDS->FieldByName(QStringLiteral("RP_CODE")).SetDisplayLabel(tr("Κωδικός"));
    ReportFDS->AddField(QStringLiteral("RP_DESC"), ftString, 39).SetRequired(true);
    ReportFDS->FieldByName(QStringLiteral("RP_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    // Holds the query as bytes in the Windows Greek code page. BeforePost encodes the editor text
    // into it and ShowRecord decodes it again; the two must keep the same code page.
    ReportFDS->AddField(QStringLiteral("RP_QUERY"), ftBlob);
    for (const char *name : {"RP_MODE", "RP_PRINTMODE", "RP_CODEPAGE", "RP_SEPID", "FTP_ID"})
        ReportFDS->AddField(QLatin1String(name), ftInteger);
    ReportFDS->AddField(QStringLiteral("RP_PATH"), ftString, 120);
    ReportFDS->AddField(QStringLiteral("RP_FILENAME"), ftString, 120);
    ReportFDS->AddField(QStringLiteral("RP_SEPARATOR"), ftString, 5);
    ReportFDS->AddField(QStringLiteral("RP_XMLROOTNAME"), ftString, 39);
    ReportFDS->AddField(QStringLiteral("RP_XMLCHILDNAME"), ftString, 39);
    ReportFDS->AddField(QStringLiteral("RP_NULLSTRING"), ftString, 25);
    ReportFDS->AddField(QStringLiteral("RP_NULLNUMBER"), ftString, 25);
    // One-character flags; OnDefaultValues starts each of them as "F".
    for (const char *name : {"RP_AUTOOPEN", "RP_SHOWHEADER", "RP_ENABLEEMAIL", "RP_EMAILPREVIEW"})
        ReportFDS->AddField(QLatin1String(name), ftString, 1);
    ReportFDS->AddField(QStringLiteral("RP_EMAILSUBJECT"), ftString, 64);
    ReportFDS->AddField(QStringLiteral("RP_EMAILRECEIVER"), ftString, 64);
    MasterSource().SetDataSet(ReportFDS);

    FieldsFDS = new TFIBDataSet(this);
    FieldsFDS->setObjectName(QStringLiteral("FieldsFDS"));
    // RP_ID comes from the current report through the master source set below, so these rows
    // follow the report that is selected.
    FieldsFDS->SetSelectSQL(QStringLiteral("SELECT * FROM REPORTFIELDS WHERE RP_ID = :RP_ID ORDER BY RPF_ID"));
    // Unlike the report itself, a column row gets its key inside the statement from GEN_ID.
    FieldsFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO REPORTFIELDS (RPF_ID, RP_ID, RPF_FIELD, RPF_FIELDNAME, RPF_FTYPE, RPF_WIDTH, RPF_ORDER, "
        "RPF_ORIGIN, RPF_FORMAT, RPF_ALIGNMENT, RPF_RESULT) VALUES (GEN_ID(REPORTFIELD_SEQ,1), :RP_ID, :RPF_FIELD, "
        ":RPF_FIELDNAME, :RPF_FTYPE, :RPF_WIDTH, :RPF_ORDER, :RPF_ORIGIN, :RPF_FORMAT, :RPF_ALIGNMENT, :RPF_RESULT)"));
    // RPF_FIELD and RPF_ORDER are left out: they are written when the row is inserted, and a later
    // edit does not change them in the database.
    FieldsFDS->SetModifySQL(QStringLiteral(
        "UPDATE REPORTFIELDS SET RPF_FIELDNAME=:RPF_FIELDNAME, RPF_FTYPE=:RPF_FTYPE, RPF_WIDTH=:RPF_WIDTH, "
        "RPF_ORIGIN=:RPF_ORIGIN, RPF_FORMAT=:RPF_FORMAT, RPF_ALIGNMENT=:RPF_ALIGNMENT, RPF_RESULT=:RPF_RESULT "
        "WHERE RPF_ID=:OLD_RPF_ID"));
    FieldsFDS->SetDeleteSQL(QStringLiteral("DELETE FROM REPORTFIELDS WHERE RPF_ID=:OLD_RPF_ID"));
    FieldsFDS->AddField(QStringLiteral("RPF_ID"), ftInteger);
    FieldsFDS->AddField(QStringLiteral("RP_ID"), ftInteger);
    // The column name ties the row to a result column in ApplyFieldProperties, so it is closed to
    // editing in the grid; the caption beside it is open.
    FieldsFDS->AddField(QStringLiteral("RPF_FIELD"), ftString, 39).SetReadOnly(true);
    FieldsFDS->AddField(QStringLiteral("RPF_FIELDNAME"), ftString, 39);
    FieldsFDS->AddField(QStringLiteral("RPF_FTYPE"), ftInteger);
    FieldsFDS->AddField(QStringLiteral("RPF_WIDTH"), ftInteger);
    FieldsFDS->AddField(QStringLiteral("RPF_ORDER"), ftInteger);
    FieldsFDS->AddField(QStringLiteral("RPF_ORIGIN"), ftString, 69);
    FieldsFDS->AddField(QStringLiteral("RPF_FORMAT"), ftString, 39);
    FieldsFDS->AddField(QStringLiteral("RPF_ALIGNMENT"), ftInteger);
    FieldsFDS->AddField(QStringLiteral("RPF_RESULT"), ftInteger);
    FieldsFDS->SetDataSource(&MasterSource());
    FieldsSource = new TDataSource(this);
    FieldsSource->SetDataSet(FieldsFDS);

    // Built on the same pattern as the column rows: selected by the current report, with keys from
    // GEN_ID, and with the parameter name fixed after the insert.
    ParamsFDS = new TFIBDataSet(this);
    ParamsFDS->setObjectName(QStringLiteral("ParamsFDS"));
    ParamsFDS->SetSelectSQL(QStringLiteral("SELECT * FROM REPORTPARAMS WHERE RP_ID = :RP_ID ORDER BY RPP_ID"));
    ParamsFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO REPORTPARAMS (RPP_ID, RP_ID, RPP_PARAM, RPP_NAME, RPP_FTYPE, RPP_DEFAULTVALUE) "
        "VALUES (GEN_ID(REPORTPARAM_SEQ,1), :RP_ID, :RPP_PARAM, :RPP_NAME, :RPP_FTYPE, :RPP_DEFAULTVALUE)"));
    ParamsFDS->SetModifySQL(QStringLiteral("UPDATE REPORTPARAMS SET RPP_NAME=:RPP_NAME, RPP_FTYPE=:RPP_FTYPE, "
                                           "RPP_DEFAULTVALUE=:RPP_DEFAULTVALUE WHERE RPP_ID=:OLD_RPP_ID"));
    ParamsFDS->SetDeleteSQL(QStringLiteral("DELETE FROM REPORTPARAMS WHERE RPP_ID=:OLD_RPP_ID"));
    ParamsFDS->AddField(QStringLiteral("RPP_ID"), ftInteger);
    ParamsFDS->AddField(QStringLiteral("RP_ID"), ftInteger);
    ParamsFDS->AddField(QStringLiteral("RPP_PARAM"), ftString, 39).SetReadOnly(true);
    ParamsFDS->AddField(QStringLiteral("RPP_NAME"), ftString, 39);
    ParamsFDS->AddField(QStringLiteral("RPP_FTYPE"), ftInteger);
    ParamsFDS->AddField(QStringLiteral("RPP_DEFAULTVALUE"), ftString, 39);
    ParamsFDS->SetDataSource(&MasterSource());
    ParamsSource = new TDataSource(this);
    ParamsSource->SetDataSet(ParamsFDS);

    // Has no statement or fields of its own at this point; ExecuteQuery gives it the SQL and the
    // transaction for each run.
    ResultFDS = new TFIBDataSet(this);
    ResultFDS->setObjectName(QStringLiteral("ResultFDS"));
    ResultFDS->SetTag(-1);
    ResultFDS->SetReadOnly(true);
    ResultSource = new TDataSource(this);
    ResultSource->SetDataSet(ResultFDS);

    BuildControls();

    // Column rows come from the runs only; one the user starts is dropped.
    FieldsFDS->AfterInsert = [this](TDataSet &rows) {
        // m_loading is on while ExecuteQuery syncs the column rows, and when a definition file
        // being loaded asks for it. At other times a row begun in the grid is cancelled at once.
        if (!m_loading)
            rows.Cancel();
    };
    // A record that became current is shown; going into edit keeps the editor's text.
    MasterSource().OnDataChange = [this](TField *field) {
        // A null field means that the record as a whole changed, not one value. The state test
        // matters because typing leads through SqlChanged to Edit(): showing the record then would
        // put the stored query over what was just typed.
        if (!field && ReportFDS->State() != dsEdit && ReportFDS->State() != dsInsert)
            ShowRecord();
    };
    // Gives new rows their starting values, for the report and for column rows alike; the sender
    // tells them apart.
    FormAction().OnDefaultValues = [this](TDataSet &rows) {
        if (&rows == ReportFDS) {
            rows.FieldByName(QStringLiteral("RP_PRINTMODE")).SetAsInteger(0);
            rows.FieldByName(QStringLiteral("RP_MODE")).SetAsInteger(0);
            rows.FieldByName(QStringLiteral("RP_NULLNUMBER")).SetAsString(QStringLiteral("0"));
            for (const char *flag : {"RP_AUTOOPEN", "RP_SHOWHEADER", "RP_ENABLEEMAIL", "RP_EMAILPREVIEW"})
                rows.FieldByName(QLatin1String(flag)).SetAsString(QStringLiteral("F"));
            // With signals blocked SqlChanged does not run for this clear, so m_executed has to be
            // reset by hand. Otherwise a run of the previous report would count for the new one.
            const QSignalBlocker blocker(SqlEdit);
            SqlEdit->clear();
            m_executed = false;
        } else if (&rows == FieldsFDS) {
            rows.FieldByName(QStringLiteral("RPF_ALIGNMENT")).SetAsInteger(0);
        }
    };
    FormAction().BeforeConfirm = [this] { return BeforeConfirm(); };
    // Checks again at the post itself, since a post need not come through the confirm step. Only
    // after that is the editor text written to RP_QUERY; until then the field still holds the old
    // query.
    FormAction().BeforePost = [this](bool &result) {
        if (!BeforeConfirm()) {
            result = false;
            return;
        }
        ReportFDS->FieldByName(QStringLiteral("RP_QUERY"))
            .SetValue(ConvertCodePage(SqlEdit->toPlainText(), CodePageWindowsGreek));
    };
}

// The data set is a child of the form, and Qt deletes children after the members are gone, so by
// then the session in m_userSql would no longer exist. Clearing the SQL here brings the release
// forward.
TReportParam::~TReportParam()
{
    // The result's statement is freed before the attachment it was prepared on.
    ResultFDS->SetSelectSQL(QString());
}

// Builds the record part of the form and leaves the tabs to BuildQueryPages. Code and description
// are data-bound; the two combo boxes are not, so ShowModes has to fill them from the record and
// SetPrintMode and SetMode write them back.
void TReportParam::BuildControls()
{
    MasterGrid->SetColumns({{QStringLiteral("RP_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("RP_DESC"), tr("Περιγραφή"), 220, true}});
    auto *layout = new QVBoxLayout(PanData);
    auto *record = new QFormLayout;
    layout->addLayout(record);
    EdCode = new TDBEdit(PanData);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->SetDataSource(&MasterSource());
    EdCode->SetDataField(QStringLiteral("RP_CODE"));
    EdDesc = new TDBEdit(PanData);
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    EdDesc->SetDataSource(&MasterSource());
    EdDesc->SetDataField(QStringLiteral("RP_DESC"));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(EdCode);
    LoadButton = new QToolButton(PanData);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    LoadButton->setText(tr("Άνοιγμα αρχείου"));
    LoadButton->setToolTip(tr("Άνοιγμα αρχείου"));
    SaveButton = new QToolButton(PanData);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setText(tr("Αποθήκευση σε αρχείο"));
    SaveButton->setToolTip(tr("Αποθήκευση σε αρχείο"));
    codeRow->addWidget(LoadButton);
    codeRow->addWidget(SaveButton);
    codeRow->addStretch();
    record->addRow(tr("Κωδικός"), codeRow);
    record->addRow(tr("Περιγραφή"), EdDesc);

    auto *printRow = new QHBoxLayout;
    PrintModeCombo = new QComboBox(PanData);
    PrintModeCombo->setObjectName(QStringLiteral("PrintModeCombo"));
    PrintModeCombo->addItems(PrintModeNames());
    printRow->addWidget(PrintModeCombo, 1);
    PropertiesButton = new QToolButton(PanData);
    PropertiesButton->setObjectName(QStringLiteral("PropertiesButton"));
    PropertiesButton->setText(QStringLiteral("..."));
    printRow->addWidget(PropertiesButton);
    record->addRow(tr("Τύπος Εκτύπωσης"), printRow);
    ModeCombo = new QComboBox(PanData);
    ModeCombo->setObjectName(QStringLiteral("ModeCombo"));
    ModeCombo->addItems(ModeNames());
    record->addRow(tr("Ενότητα"), ModeCombo);

    BuildQueryPages();
    layout->addWidget(QueryPages, 1);

    // activated is emitted for a choice by the user, not for setCurrentIndex. This lets ShowModes
    // set the combo boxes without putting the record into edit.
    connect(PrintModeCombo, &QComboBox::activated, this, &TReportParam::SetPrintMode);
    connect(ModeCombo, &QComboBox::activated, this, &TReportParam::SetMode);
    connect(PropertiesButton, &QToolButton::clicked, this, &TReportParam::PropertiesButtonClick);
    connect(LoadButton, &QToolButton::clicked, this, &TReportParam::LoadButtonClick);
    connect(SaveButton, &QToolButton::clicked, this, &TReportParam::SaveButtonClick);
}

// Creates all four pages but adds just the query page as a tab. The others are added and removed
// by ShowPage as runs and buttons call for them.
void TReportParam::BuildQueryPages()
{
    QueryPages = new QTabWidget(PanData);
    QueryPages->setObjectName(QStringLiteral("QueryPages"));

    QueryPage = new QWidget(QueryPages);
    auto *queryLayout = new QVBoxLayout(QueryPage);
    // Three rows of tools: running and the query file, the letter case, the side panels.
    auto *tools = new QHBoxLayout;
    // Closes the current row of tools and starts the next. Because tools is captured by reference,
    // addTool puts its buttons into whichever row is open at the time.
    const auto endRow = [&] {
        tools->addStretch();
        queryLayout->addLayout(tools);
        tools = new QHBoxLayout;
    };
    RunButton = new QToolButton(QueryPage);
    RunButton->setObjectName(QStringLiteral("RunButton"));
    RunButton->setText(tr("Εκτέλεση"));
    RunButton->setToolTip(tr("Εκτέλεση (Ctrl+Enter)"));
    tools->addWidget(RunButton);
    // Returns the button so that the caller can add a tooltip with the shortcut; the shortcuts
    // themselves are handled in eventFilter.
    const auto addTool = [&](const QString &text, auto handler) {
        auto *button = new QToolButton(QueryPage);
        button->setText(text);
        connect(button, &QToolButton::clicked, this, handler);
        tools->addWidget(button);
        return button;
    };
    addTool(tr("Νέο Ερώτημα"), &TReportParam::NewQuery);
    addTool(tr("Άνοιγμα"), &TReportParam::OpenSqlClick)->setToolTip(tr("Άνοιγμα (Ctrl+O)"));
    addTool(tr("Αποθήκευση"), &TReportParam::SaveSqlClick)->setToolTip(tr("Αποθήκευση (Ctrl+S)"));
    addTool(tr("Εκτύπωση"), &TReportParam::PrintSqlClick)->setToolTip(tr("Εκτύπωση (Ctrl+P)"));
    endRow();
    addTool(tr("Μετατροπή σε Κεφαλαία"), &TReportParam::ToUpperCase);
    addTool(tr("Μετατροπή σε Μικρά"), &TReportParam::ToLowerCase);
    endRow();
    auto *treeButton = new QToolButton(QueryPage);
    treeButton->setText(tr("Προβολή Πινάκων"));
    treeButton->setCheckable(true);
    treeButton->setChecked(true);
    tools->addWidget(treeButton);
    auto *fieldsButton = new QToolButton(QueryPage);
    fieldsButton->setText(tr("Ιδιότητες Στηλών"));
    tools->addWidget(fieldsButton);
    auto *paramsButton = new QToolButton(QueryPage);
    paramsButton->setText(tr("Ιδιότητες Παραμέτρων"));
    tools->addWidget(paramsButton);
    tools->addStretch();
    queryLayout->addLayout(tools);

    auto *splitter = new QSplitter(Qt::Horizontal, QueryPage);
    TablesTree = new QTreeWidget(splitter);
    TablesTree->setObjectName(QStringLiteral("TablesTree"));
    TablesTree->setHeaderHidden(true);
    TablesTree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *editorSplit = new QSplitter(Qt::Vertical, splitter);
    SqlEdit = new QPlainTextEdit(editorSplit);
    SqlEdit->setObjectName(QStringLiteral("SqlEdit"));
    SqlEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SqlEdit->setMinimumSize(360, 160);
    // The form sees the editor's keys first, which is how Ctrl+Enter, Ctrl+Space and the file
    // shortcuts work.
    SqlEdit->installEventFilter(this);
    MessagePanel = new QPlainTextEdit(editorSplit);
    MessagePanel->setObjectName(QStringLiteral("MessagePanel"));
    MessagePanel->setReadOnly(true);
    MessagePanel->hide();
    splitter->setStretchFactor(1, 1);
    queryLayout->addWidget(splitter, 1);
    m_highlighter = new TSqlHighlighter(SqlEdit->document());

    m_completionModel = new QStandardItemModel(this);
    Completer = new QCompleter(m_completionModel, this);
    Completer->setObjectName(QStringLiteral("Completer"));
    Completer->setCaseSensitivity(Qt::CaseInsensitive);
    Completer->setWidget(SqlEdit);
    // A completer attached with setWidget does not change the text itself. The handler selects the
    // typed prefix backwards and replaces it: with "CUS" typed and CUSTOMER chosen, three
    // characters are replaced. After a dot the prefix is empty and the entry is inserted at the
    // cursor.
    connect(Completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &entry) {
        QTextCursor cursor = SqlEdit->textCursor();
        const int typed = Completer->completionPrefix().size();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed);
        cursor.insertText(entry);
        SqlEdit->setTextCursor(cursor);
    });

    DataPage = new QWidget(QueryPages);
    auto *dataLayout = new QVBoxLayout(DataPage);
    ResultGrid = new TDBGrid(DataPage);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultGrid->SetDataSource(ResultSource);
    ResultGrid->SetReadOnly(true);
    dataLayout->addWidget(ResultGrid);

    FieldsPage = new QWidget(QueryPages);
    auto *fieldsLayout = new QVBoxLayout(FieldsPage);
    FieldsGrid = new TDBGrid(FieldsPage);
    FieldsGrid->setObjectName(QStringLiteral("FieldsGrid"));
    FieldsGrid->SetDataSource(FieldsSource);
    FieldsGrid->SetColumns({{QStringLiteral("RPF_FIELD"), tr("Πεδίο"), 120, true},
                            {QStringLiteral("RPF_FIELDNAME"), tr("Όνομα πεδίου"), 160, true},
                            {QStringLiteral("RPF_WIDTH"), tr("Πλάτος"), 60, true},
                            {QStringLiteral("RPF_FORMAT"), tr("Format (F4: Οδηγίες)"), 140, true},
                            {QStringLiteral("RPF_ALIGNMENT"), tr("Στοίχιση"), 70, true},
                            {QStringLiteral("RPF_RESULT"), tr("Αποτέλεσμα"), 90, true}});
    fieldsLayout->addWidget(FieldsGrid);
    FieldsGrid->installEventFilter(this);

    ParamsPage = new QWidget(QueryPages);
    auto *paramsLayout = new QVBoxLayout(ParamsPage);
    ParamsGrid = new TDBGrid(ParamsPage);
    ParamsGrid->setObjectName(QStringLiteral("ParamsGrid"));
    ParamsGrid->SetDataSource(ParamsSource);
    ParamsGrid->SetColumns({{QStringLiteral("RPP_PARAM"), tr("Παράμετρος"), 120, true},
                            {QStringLiteral("RPP_NAME"), tr("Όνομα"), 160, true},
                            {QStringLiteral("RPP_FTYPE"), tr("Τύπος"), 70, true},
                            {QStringLiteral("RPP_DEFAULTVALUE"), tr("Προτεινόμενη τιμή"), 140, true}});
    paramsLayout->addWidget(ParamsGrid);

    QueryPages->addTab(QueryPage, tr("Ερώτημα"));
    // Pages that are not tabs are still children of the tab widget and would be drawn on top of it
    // once the form is shown, unless hidden explicitly.
    DataPage->hide();
    FieldsPage->hide();
    ParamsPage->hide();

    connect(RunButton, &QToolButton::clicked, this, &TReportParam::ExecuteQuery);
    connect(SqlEdit, &QPlainTextEdit::textChanged, this, &TReportParam::SqlChanged);
    connect(treeButton, &QToolButton::toggled, TablesTree, &QWidget::setVisible);
    // Works as a switch: the last argument is true while the page is not a tab, so a second click
    // takes it away again.
    connect(fieldsButton, &QToolButton::clicked, this,
            [this] { ShowPage(FieldsPage, tr("Ιδιότητες Στηλών"), QueryPages->indexOf(FieldsPage) < 0); });
    connect(paramsButton, &QToolButton::clicked, this,
            [this] { ShowPage(ParamsPage, tr("Ιδιότητες Παραμέτρων"), QueryPages->indexOf(ParamsPage) < 0); });
    connect(QueryPages, &QTabWidget::currentChanged, this,
            [this] { RunButton->setVisible(QueryPages->currentWidget() == QueryPage); });
    connect(TablesTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { SelectFromTree(item, 0); });
    connect(TablesTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *item = TablesTree->itemAt(at);
        if (!item)
            return;
        QMenu menu(this);
        // The two headings have no parent item and get expand and collapse; the names below them
        // get the statements. A row count of 0 stands for a plain SELECT *.
        if (item->parent()) {
            menu.addAction(tr("Επιλογή όλων"), this, [this, item] { SelectFromTree(item, 0); });
            menu.addAction(tr("Επιλογή των πρώτων 10"), this, [this, item] { SelectFromTree(item, 10); });
        } else {
            menu.addAction(tr("Ανάπτυξη"), this, [item] { item->setExpanded(true); });
            menu.addAction(tr("Σύμπτυξη"), this, [item] { item->setExpanded(false); });
        }
        menu.exec(TablesTree->viewport()->mapToGlobal(at));
    });
}

void TReportParam::FormCreate()
{
    T_GenDbForm::FormCreate();
    LoadSchemaNames();
}

// Fills the tree, the highlighter and the name lists used by completion. The read transaction is
// left active, because ColumnsOf queries through it without starting it.
void TReportParam::LoadSchemaNames()
{
    if (!DataMod)
        return;
    if (!m_readTransaction->isActive())
        m_readTransaction->start();
    // Keeps user tables only: a view has a VIEW_BLR, and system tables have a flag other than null
    // or 0.
    m_tables = TrimmedNames(*m_readTransaction,
                            QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL "
                                           "AND (RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0) "
                                           "ORDER BY RDB$RELATION_NAME"));
    m_procedures = TrimmedNames(
        *m_readTransaction, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY RDB$PROCEDURE_NAME"));
    TablesTree->clear();
    auto *tables = new QTreeWidgetItem(TablesTree, {tr("Πίνακες")});
    for (const QString &name : m_tables)
        new QTreeWidgetItem(tables, {name});
    // SelectFromTree recognises a procedure by the text of this heading, so both places must use
    // the same translated string.
    auto *procedures = new QTreeWidgetItem(TablesTree, {tr("Procedures")});
    for (const QString &name : m_procedures)
        new QTreeWidgetItem(procedures, {name});
    // Procedures are coloured like tables, since both can stand after FROM.
    m_highlighter->SetTableNames(m_tables + m_procedures);
}

// Builds a SELECT for a table or procedure; the read transaction must be active. For a procedure P
// with input A and output B, 10 rows give "SELECT FIRST 10 B", then "FROM P(:A)" on the next line.
// With rows at 0 the column list is not used and * is written, but the inputs are still needed for
// the call.
QString TReportParam::ColumnsOf(const QString &name, bool procedure, int rows) const
{
    QStringList columns;
    QStringList inputs;
    if (procedure) {
        fb::Query query(m_readTransaction.get(),
                        QStringLiteral("SELECT RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS "
                                       "WHERE RDB$PROCEDURE_NAME = :NAME ORDER BY RDB$PARAMETER_TYPE, "
                                       "RDB$PARAMETER_NUMBER"));
        query.setParam(QStringLiteral("NAME"), name);
        query.execute();
        while (query.next())
            (query.asInt64(1) == 0 ? inputs : columns).append(query.asString(0).trimmed());
    } else {
        fb::Query query(m_readTransaction.get(), QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                                                "WHERE RDB$RELATION_NAME = :NAME "
                                                                "ORDER BY RDB$FIELD_POSITION"));
        query.setParam(QStringLiteral("NAME"), name);
        query.execute();
        while (query.next())
            columns.append(query.asString(0).trimmed());
    }
    QString text;
    if (rows > 0)
        text = QStringLiteral("SELECT FIRST %1 ").arg(rows) + columns.join(QStringLiteral(", ")) + QStringLiteral("\nFROM ") + name;
    else
        text = QStringLiteral("SELECT * \r\nFROM ") + name;
    // Each input becomes a named parameter, so running the statement asks for its value. Tables
    // and procedures without inputs get no parentheses.
    if (!inputs.isEmpty()) {
        QStringList values;
        for (const QString &input : inputs)
            values.append(u':' + input);
        text += u'(' + values.join(QStringLiteral(", ")) + u')';
    }
    return text;
}

// Replaces the whole editor text. That counts as a change by the user: SqlChanged runs, drops the
// previous result and puts an open record into edit. Headings are ignored, as a double click on
// them arrives here too.
void TReportParam::SelectFromTree(QTreeWidgetItem *item, int rows)
{
    if (!item || !item->parent())
        return;
    const bool procedure = item->parent()->text(0) == tr("Procedures");
    SqlEdit->setPlainText(ColumnsOf(item->text(0), procedure, rows));
    QueryPages->setCurrentWidget(QueryPage);
}

// Offers columns right after a dot, and otherwise the full list of words, tables and procedures.
// The word before the dot is looked up as an alias in the current text; the first pair that fits
// decides, and an unknown alias gives an empty list. The read transaction must be active.
QStringList TReportParam::CompletionEntries() const
{
    const QString text = SqlEdit->toPlainText();
    const int position = SqlEdit->textCursor().position();
    if (position > 0 && text.at(position - 1) == u'.') {
        const QString alias = WordBefore(text, position - 1);
        for (const auto &pair : FindAliases(text, m_tables + m_procedures)) {
            if (pair.first != alias)
                continue;
            const bool procedure = m_procedures.contains(pair.second);
            QStringList columns;
            // For a procedure only output parameters can follow the dot, hence type 1. The table
            // query repeats the conditions of LoadSchemaNames, so views and system tables give no
            // columns.
            fb::Query query(m_readTransaction.get(),
                            procedure ? QStringLiteral("SELECT RDB$PARAMETER_NAME FROM RDB$PROCEDURE_PARAMETERS "
                                                       "WHERE RDB$PROCEDURE_NAME = :NAME AND RDB$PARAMETER_TYPE = 1 "
                                                       "ORDER BY RDB$PARAMETER_NUMBER")
                                      : QStringLiteral("SELECT F.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS F "
                                                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
                                                       "F.RDB$RELATION_NAME WHERE F.RDB$RELATION_NAME = :NAME "
                                                       "AND R.RDB$VIEW_BLR IS NULL AND (R.RDB$SYSTEM_FLAG IS NULL "
                                                       "OR R.RDB$SYSTEM_FLAG = 0) ORDER BY F.RDB$FIELD_POSITION"));
            query.setParam(QStringLiteral("NAME"), pair.second);
            query.execute();
            while (query.next())
                columns.append(query.asString(0).trimmed());
            return columns;
        }
        return {};
    }
    return SqlKeywords() + SqlFunctions() + m_tables + m_procedures;
}

// Rebuilds the list at each request, since it depends on the text and the cursor. It also starts
// the read transaction if none is active, which CompletionEntries relies on.
void TReportParam::ShowCompletion()
{
    if (!m_readTransaction->isActive())
        m_readTransaction->start();
    const QStringList entries = CompletionEntries();
    m_completionModel->clear();
    for (const QString &entry : entries)
        m_completionModel->appendRow(new QStandardItem(entry));
    const QString text = SqlEdit->toPlainText();
    const int position = SqlEdit->textCursor().position();
    // After a dot all columns are listed, so nothing is filtered. Elsewhere the started word is
    // the prefix; it comes in upper case, which does no harm because the completer ignores case.
    Completer->setCompletionPrefix(
        position > 0 && text.at(position - 1) == u'.' ? QString() : WordBefore(text, position));
    QRect rect = SqlEdit->cursorRect();
    // The popup takes its width from this rectangle, and the cursor's own is just a few pixels
    // wide. The width of the entries and of the scroll bar is used instead.
    rect.setWidth(Completer->popup()->sizeHintForColumn(0) + Completer->popup()->verticalScrollBar()->sizeHint().width());
    Completer->complete(rect);
}

// Handles F4 in the column grid and the Ctrl shortcuts of the editor. Returning true keeps the key
// from the widget; other keys, such as Ctrl+C, go on to the base class and then to the editor.
bool TReportParam::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FieldsGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4) {
        const TField *field = FieldsGrid->SelectedField();
        // F4 is taken over in the format column alone; in other columns it keeps its usual
        // meaning.
        if (field && field->FieldName() == u"RPF_FORMAT") {
            PickFormat();
            return true;
        }
    }
    if (watched == SqlEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                ExecuteQuery();
                return true;
            case Qt::Key_Space:
                ShowCompletion();
                return true;
            case Qt::Key_N:
                NewQuery();
                return true;
            case Qt::Key_O:
                OpenSqlClick();
                return true;
            case Qt::Key_S:
                SaveSqlClick();
                return true;
            case Qt::Key_P:
                PrintSqlClick();
                return true;
            default:
                break;
            }
        }
    }
    return T_GenDbForm::eventFilter(watched, event);
}

namespace {

// The pick list "Επιλογή Εγγραφής" over the formats with their examples; the
// index of the chosen one, -1 when cancelled.
int ChooseFromFormatList(QWidget *parent, const QList<TFormatChoice> &choices)
{
    const QString formatTitle = QCoreApplication::translate("TReportParam", "Format");
    const QString exampleTitle = QCoreApplication::translate("TReportParam", "Παράδειγμα");
    TdxMemData rows;
    rows.AddField(QStringLiteral("RPF_FORMAT"), ftString, 39).SetDisplayLabel(formatTitle);
    rows.AddField(QStringLiteral("EXAMPLE"), ftString, 60).SetDisplayLabel(exampleTitle);
    rows.Open();
    // Rows are added in the order of the choices, which is what allows the record number to be
    // turned back into an index.
    for (const TFormatChoice &choice : choices) {
        rows.Append();
        rows.FieldByName(QStringLiteral("RPF_FORMAT")).SetAsString(choice.Format);
        rows.FieldByName(QStringLiteral("EXAMPLE")).SetAsString(choice.Example);
        rows.Post();
    }
    rows.First();
    // Declared after the rows, so it is destroyed first and does not outlive the data set it
    // shows.
    T_ListForm list(parent);
    list.SrcList->SetDataSet(&rows);
    list.GrdList->SetColumns({{QStringLiteral("RPF_FORMAT"), formatTitle, 110, true},
                              {QStringLiteral("EXAMPLE"), exampleTitle, 250, true}});
    if (list.exec() != mrOk || rows.IsEmpty())
        return -1;
    // Record numbers start at 1: the third row is index 2.
    return rows.RecNo() - 1;
}

} // namespace

// Offers the formats that suit the type of the current column row and writes the chosen one into
// it without posting. Returns false and changes nothing if there is no row, no format for the
// type, or no choice.
bool TReportParam::PickFormat()
{
    if (!FieldsFDS->Active() || FieldsFDS->IsEmpty())
        return false;
    const QList<TFormatChoice> choices = FormatChoices(FieldsFDS->FieldByName(QStringLiteral("RPF_FTYPE")).AsInteger());
    if (choices.isEmpty())
        return false;
    // ChooseFormat, when set, takes the place of the dialog. Its answer comes from outside, so the
    // index is checked against both ends below.
    const int chosen = ChooseFormat ? ChooseFormat(choices) : ChooseFromFormatList(this, choices);
    if (chosen < 0 || chosen >= choices.size())
        return false;
    if (FieldsFDS->State() != dsEdit && FieldsFDS->State() != dsInsert)
        FieldsFDS->Edit();
    FieldsFDS->FieldByName(QStringLiteral("RPF_FORMAT")).SetAsString(choices.at(chosen).Format);
    return true;
}

// Brings the form in line with the current record, or empties the editor if there is none. The
// record counts as not run, so an old result page is removed and BeforeConfirm will ask for a new
// run.
void TReportParam::ShowRecord()
{
    // Blocking stops SqlChanged, which would otherwise put the record into edit just for being
    // looked at; m_showingRecord guards the same point. The highlighter listens to the document
    // rather than the editor, so colouring still works.
    const QSignalBlocker blocker(SqlEdit);
    m_showingRecord = true;
    SqlEdit->setPlainText(ReportFDS->Active() && !ReportFDS->IsEmpty()
                              ? ConvertCodePage(ReportFDS->FieldByName(QStringLiteral("RP_QUERY")).AsBytes(),
                                                CodePageWindowsGreek)
                              : QString());
    m_showingRecord = false;
    m_executed = false;
    ShowModes();
    ShowPage(DataPage, tr("Δεδομένα"), false);
    QueryPages->setCurrentWidget(QueryPage);
    MessagePanel->hide();
}

void TReportParam::ShowModes()
{
    const bool active = ReportFDS->Active();
    PrintModeCombo->setCurrentIndex(active ? ReportFDS->FieldByName(QStringLiteral("RP_PRINTMODE")).AsInteger() : 0);
    ModeCombo->setCurrentIndex(active ? ReportFDS->FieldByName(QStringLiteral("RP_MODE")).AsInteger() : 0);
    // Read back from the combo box rather than from the field: a stored number with no entry
    // leaves nothing selected, index -1, and the button stays hidden.
    const int mode = PrintModeCombo->currentIndex();
    PropertiesButton->setVisible(mode >= 2 && mode <= 7);
}

// Any change of the text makes the last run worthless, so its result page and message go and
// m_executed is cleared. The record is put into edit by hand because the editor is not data-bound;
// without this the change could not be posted.
void TReportParam::SqlChanged()
{
    if (m_showingRecord)
        return;
    m_executed = false;
    MessagePanel->hide();
    ShowPage(DataPage, tr("Δεδομένα"), false);
    if (ReportFDS->Active() && ReportFDS->State() != dsInsert && ReportFDS->State() != dsEdit)
        MasterSource().Edit();
}

// Empties the editor but creates no new report; through SqlChanged the current record goes into
// edit.
void TReportParam::NewQuery()
{
    SqlEdit->clear();
}

// Converts the whole text, not a selection. The new text also passes through SqlChanged, so the
// query has to be run again before confirming.
void TReportParam::ToUpperCase()
{
    SqlEdit->setPlainText(SqlEdit->toPlainText().toUpper());
}

void TReportParam::ToLowerCase()
{
    SqlEdit->setPlainText(SqlEdit->toPlainText().toLower());
}

// Adds a page as the last tab and brings it to the front, or takes it out. Asking for a page that
// is already a tab just selects it, and removing one that is not does nothing.
void TReportParam::ShowPage(QWidget *page, const QString &caption, bool shown)
{
    const int index = QueryPages->indexOf(page);
    if (shown && index < 0)
        QueryPages->addTab(page, caption);
    else if (!shown && index >= 0) {
        // removeTab does not delete the page; it stays a child of the tab widget and can be added
        // again later with its contents.
        QueryPages->removeTab(index);
        page->hide();
    }
    if (shown)
        QueryPages->setCurrentWidget(page);
}

// isHidden tells whether the panel itself was hidden, not whether it can be seen at the moment.
// The text is therefore returned even while another tab is in front.
QString TReportParam::MessageText() const
{
    return MessagePanel->isHidden() ? QString() : MessagePanel->toPlainText();
}

// Shows text below the editor, with a red bar for errors; an empty style sheet removes the bar
// left by an earlier error.
void TReportParam::ShowMessage(const QString &text, bool error)
{
    MessagePanel->setPlainText(text);
    MessagePanel->setStyleSheet(error ? QStringLiteral("QPlainTextEdit { border-left: 6px solid #c00000; }")
                                      : QString());
    MessagePanel->show();
}

// Lets the user fill in the parameters and passes them to the result's statement. It has to run
// after SyncParams, which provides the rows read here, and after SetSelectSQL, which provides the
// parameters that are set. Returns true at once if the query has none, and false if the input is
// refused.
bool TReportParam::AskParamValues(const QStringList &names)
{
    if (names.isEmpty())
        return true;
    QList<TReportParamValue> values;
    for (ParamsFDS->First(); !ParamsFDS->Eof(); ParamsFDS->Next()) {
        TReportParamValue value;
        value.Param = ParamsFDS->FieldByName(QStringLiteral("RPP_PARAM")).AsString().trimmed();
        value.Name = ParamsFDS->FieldByName(QStringLiteral("RPP_NAME")).AsString();
        value.Kind = ParamsFDS->FieldByName(QStringLiteral("RPP_FTYPE")).AsInteger();
        value.Value = ParamsFDS->FieldByName(QStringLiteral("RPP_DEFAULTVALUE")).AsString();
        values.append(value);
    }
    // The form's own editor comes first, then the one shared with the report list. With neither,
    // the answer is no, and the query does not run with values nobody gave.
    const bool accepted = ParameterEditor ? ParameterEditor(values)
                          : TReportListForm::DefaultParameterEditor()
                              ? TReportListForm::DefaultParameterEditor()(values, ApplicationMainForm())
                              : false;
    if (!accepted)
        return false;
    // An asterisk becomes the SQL wildcard, so AB* works as AB% in a LIKE. The value is copied
    // before the replacement, and a name that the statement does not contain is passed over.
    for (const TReportParamValue &value : values)
        if (TParam *param = ResultFDS->Params().FindParam(value.Param))
            param->SetAsString(QString(value.Value).replace(u'*', u'%'));
    return true;
}

// During a run Escape stops the query instead of doing what the base form does with it.
void TReportParam::DoEscape()
{
    if (RunBar->Running())
        RunBar->Stop();
    else
        T_GenDbForm::DoEscape();
}

// While a query runs, every key that arrives here is reported as handled, so no form shortcut can
// act on the record or start something else; Escape alone has an effect.
bool TReportParam::FormKeyDown(QKeyEvent *event)
{
    if (!RunBar->Running())
        return T_GenDbForm::FormKeyDown(event);
    if (event->key() == Qt::Key_Escape)
        RunBar->Stop();
    return true;
}

// The run bar can hold back the close; ignoring the event keeps the form and its data sets in
// place.
void TReportParam::closeEvent(QCloseEvent *event)
{
    if (RunBar->PutOffClose()) {
        event->ignore();
        return;
    }
    T_GenDbForm::closeEvent(event);
}

// Runs in a fixed order: close the old result, check and prepare the text, sync and ask for the
// parameters, open, then sync the column rows. It returns true only if the result was opened; on
// the other paths m_executed stays false and the report cannot be confirmed.
bool TReportParam::ExecuteQuery()
{
    TCursorGuard hourglass;
    // Cleared before anything can fail, so that no early return leaves the mark of an earlier run.
    m_executed = false;
    const QString text = SqlEdit->toPlainText();
    if (text.trimmed().isEmpty())
        return false;
    // The old cursor belongs to the transaction that is rolled back next, so it is closed first.
    ResultFDS->Close();
    m_userSql->Rollback();
    TPreparedQuery prepared;
    try {
        // The query runs as the report user, on the attachment and read-only
        // transaction of the user statements.
        ResultFDS->SetTransaction(&m_userSql->Transaction());
        // False means the statement was refused as anything but a single SELECT that changes no
        // data; a statement the server cannot prepare arrives as an exception, and its text is
        // shown instead.
        if (!PrepareDesignerQuery(*m_userSql, text, prepared)) {
            ShowMessage(tr("Το ερώτημα δεν εκτελείται: επιτρέπεται μόνο μία εντολή SELECT που δεν μεταβάλλει "
                           "δεδομένα.\n\n") + text,
                        true);
            return false;
        }
    } catch (const std::exception &error) {
        ShowMessage(QString::fromStdString(error.what()), true);
        return false;
    }
    // Brings the stored parameter rows in line with the names in this text before their values are
    // asked for.
    SyncParams(*ParamsFDS, prepared.Params);
    if (!prepared.Params.isEmpty() && QueryPages->indexOf(ParamsPage) < 0) {
        // ShowPage also moves to the new tab, so the query page is selected again: the parameters
        // become available without taking the user away from the query.
        ShowPage(ParamsPage, tr("Ιδιότητες Παραμέτρων"), true);
        QueryPages->setCurrentWidget(QueryPage);
    }
    ResultFDS->SetSelectSQL(prepared.Sql);
    if (!AskParamValues(prepared.Params))
        return false;
    // The query opens off the UI thread: the window shows that it runs, answers,
    // and Escape or "Διακοπή" stops it.
    hourglass.Restore();
    QElapsedTimer timer;
    timer.start();
    try {
        // False means that the user stopped the run, which is shown as a plain message, not an
        // error.
        if (!RunBar->Open(*m_userSql, *ResultFDS, false)) {
            ShowMessage(tr("Η εκτέλεση του ερωτήματος διακόπηκε."), false);
            return false;
        }
    } catch (const fb::DatabaseError &error) {
        ShowMessage(QString::fromStdString(error.what()), true);
        return false;
    }
    // Taken before the column rows are synced and the grid is filled, so the time shown covers the
    // opening alone.
    const qint64 elapsed = timer.elapsed();
    m_executed = true;
    // Lets the rows added by the sync pass the AfterInsert handler, which would otherwise cancel
    // each of them.
    m_loading = true;
    SyncFieldProperties(*FieldsFDS, prepared.Columns);
    m_loading = false;
    ApplyFieldProperties();
    ShowPage(DataPage, tr("Δεδομένα"), true);
    ResultGrid->setFocus();
    // The count is of the records fetched so far, which need not be all that the query would
    // return.
    ShowMessage(prepared.Plan + QStringLiteral("\n\n") + tr("Χρόνος εκτέλεσης: ") + ElapsedText(elapsed)
                    + QStringLiteral("\n") + tr("Εγγραφές: ") + QString::number(ResultFDS->FetchedCount()),
                false);
    return true;
}

// Carries captions, widths, alignment and formats from the column rows over to the result's
// fields, matched by name. A row whose column is no longer in the result is skipped. It runs after
// each successful open.
void TReportParam::ApplyFieldProperties()
{
    for (FieldsFDS->First(); !FieldsFDS->Eof(); FieldsFDS->Next()) {
        TField *field = ResultFDS->FindField(FieldsFDS->FieldByName(QStringLiteral("RPF_FIELD")).AsString().trimmed());
        if (!field)
            continue;
        field->SetDisplayLabel(FieldsFDS->FieldByName(QStringLiteral("RPF_FIELDNAME")).AsString());
        field->SetDisplayWidth(FieldsFDS->FieldByName(QStringLiteral("RPF_WIDTH")).AsInteger());
        const int alignment = FieldsFDS->FieldByName(QStringLiteral("RPF_ALIGNMENT")).AsInteger();
        // 1 is right and 2 is centred; anything else, including the default 0, is left.
        field->SetAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        const int type = FieldsFDS->FieldByName(QStringLiteral("RPF_FTYPE")).AsInteger();
        // The format is passed on for these type numbers only; fields of other types keep their
        // own display.
        if ((type >= 2 && type <= 4) || (type >= 6 && type <= 10))
            field->SetDisplayFormat(FieldsFDS->FieldByName(QStringLiteral("RPF_FORMAT")).AsString());
    }
    FieldsFDS->First();
}

// Refuses to confirm a report whose query has not been run since the record was shown or the text
// was changed. This holds even if only the description was edited, because ShowRecord clears
// m_executed. The second check makes sure that the run left column rows to store.
bool TReportParam::BeforeConfirm()
{
    if (!m_executed) {
        ShowMessageKind(tr("Δεν έχει εκτελεστεί το Ερώτημα "), QString(), MessageIcon::Warning);
        QueryPages->setCurrentWidget(QueryPage);
        return false;
    }
    if (FieldsFDS->IsEmpty()) {
        ShowMessageKind(tr("Δεν υπάρχουν ιδιότητες στηλών"), QString(), MessageIcon::Warning);
        ShowPage(FieldsPage, tr("Ιδιότητες Στηλών"), true);
        return false;
    }
    return true;
}

// Looks at the data set and at the form's own state, as either can be in insert or edit without
// the other.
bool TReportParam::Editing() const
{
    return ReportFDS->State() == dsInsert || ReportFDS->State() == dsEdit || GetState() == T_GenBase::fsInsert
           || GetState() == T_GenBase::fsEdit;
}

// Called for a choice by the user. The record must be in edit before the field is written; the
// range for the button has to match the one in ShowModes.
void TReportParam::SetPrintMode(int index)
{
    MasterSource().Edit();
    ReportFDS->FieldByName(QStringLiteral("RP_PRINTMODE")).SetAsInteger(index);
    PropertiesButton->setVisible(index >= 2 && index <= 7);
}

void TReportParam::SetMode(int index)
{
    MasterSource().Edit();
    ReportFDS->FieldByName(QStringLiteral("RP_MODE")).SetAsInteger(index);
}

// The dialog works on the report data set itself, not on a copy, and is chosen by the print mode
// held in the record.
void TReportParam::PropertiesButtonClick()
{
    TReportPrinterProperties dialog(ReportFDS->FieldByName(QStringLiteral("RP_PRINTMODE")).AsInteger(), *ReportFDS,
                                    this);
    dialog.exec();
}

// Writes the report, its column rows and its parameters to a file. A record still being edited is
// refused, so the file matches what is stored. The check is repeated here because callers other
// than the button may pass a name directly.
bool TReportParam::SaveDefinition(const QString &fileName)
{
    if (Editing()) {
        ShowMessageKind(tr("Η εκτύπωση δεν είναι καταχωρημένη."), QString(), MessageIcon::Warning);
        return false;
    }
    const TReportDefinition definition =
        ReadReportDefinition(*ReportFDS, SqlEdit->toPlainText().split(u'\n'), *FieldsFDS, *ParamsFDS);
    // Returns the name of the first column that the format cannot hold, or nothing. Checking
    // before the file is opened leaves an existing file untouched.
    const QString column = UnwritableDefinitionValue(definition);
    if (!column.isEmpty()) {
        ShowMessageKind(tr("Η τιμή του πεδίου %1 περιέχει ; ή αλλαγή γραμμής και δεν γράφεται στο αρχείο.")
                            .arg(column),
                        QString(), MessageIcon::Warning);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // does not destroy an earlier version.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodeReportDefinition(definition)) < 0 || !file.commit()) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TReportParam::SaveButtonClick()
{
    // Checked before the file name is asked for, so that the user does not choose one in vain.
    if (Editing()) {
        ShowMessageKind(tr("Η εκτύπωση δεν είναι καταχωρημένη."), QString(), MessageIcon::Warning);
        return;
    }
    const QString proposed = ReportFDS->FieldByName(QStringLiteral("RP_DESC")).AsString() + QStringLiteral(".ovr");
    const QString name = AskSaveFileName
                             ? AskSaveFileName(proposed)
                             : QFileDialog::getSaveFileName(this, QString(), proposed,
                                                            tr("Report Files (*.ovr)"));
    if (!name.isEmpty())
        SaveDefinition(name);
}

// Reads a definition file into the current record without posting it. The file is decoded
// completely before the record is touched, so an unreadable one changes nothing.
bool TReportParam::LoadDefinition(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageKind(tr("Δεν ανοίγει το αρχείο %1").arg(fileName), QString(), MessageIcon::Error);
        return false;
    }
    TReportDefinition definition;
    if (!DecodeReportDefinition(file.readAll(), definition)) {
        ShowMessageKind(tr("Το αρχείο δεν περιέχει ορισμό εκτύπωσης"), QString(), MessageIcon::Error);
        return false;
    }
    if (ReportFDS->State() != dsInsert && ReportFDS->State() != dsEdit)
        MasterSource().Edit();
    try {
        // The callbacks lend out what belongs to the form. Setting the editor text runs
        // SqlChanged, so a loaded query has to be run before it can be confirmed; the switch for
        // m_loading lets the column rows be added.
        ApplyReportDefinition(
            definition, *ReportFDS, *FieldsFDS, *ParamsFDS,
            [this](const QStringList &lines) { SqlEdit->setPlainText(lines.join(u'\n')); },
            [this](bool on) { m_loading = on; });
    } catch (const EConvertError &error) {
        // The exception may have come before the switch was turned off again. Left on, it would
        // let the user add column rows by hand.
        m_loading = false;
        ShowMessageKind(QString::fromStdString(error.what()), QString(), MessageIcon::Error);
        return false;
    }
    // The combo boxes are not data-bound and would otherwise go on showing the modes from before
    // the load.
    ShowModes();
    return true;
}

void TReportParam::LoadButtonClick()
{
    const QString name = AskOpenFileName ? AskOpenFileName()
                                         : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                        tr("Report Files (*.ovr)"));
    if (!name.isEmpty())
        LoadDefinition(name);
}

// Puts a text file into the editor, read as UTF-8, unlike the stored query with its Greek code
// page. Text mode turns CR LF into LF. The change goes through SqlChanged, so an open record goes
// into edit.
bool TReportParam::OpenSqlFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowMessageKind(tr("Δεν ανοίγει το αρχείο %1").arg(fileName), QString(), MessageIcon::Error);
        return false;
    }
    SqlEdit->setPlainText(QString::fromUtf8(file.readAll()));
    return true;
}

// Saves just the SQL text and, unlike SaveDefinition, also works on a record being edited. An
// empty editor gives false without a message.
bool TReportParam::SaveSqlFile(const QString &fileName)
{
    if (SqlEdit->document()->isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(SqlEdit->toPlainText().toUtf8()) < 0
        || !file.commit()) {
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TReportParam::OpenSqlClick()
{
    const QString name =
        AskOpenSqlFileName
            ? AskOpenSqlFileName()
            : QFileDialog::getOpenFileName(this, QString(), QString(),
                                           tr("Sql Files (*.sql);;Text files (*.txt);;All Files (*)"));
    if (!name.isEmpty())
        OpenSqlFile(name);
}

void TReportParam::SaveSqlClick()
{
    if (SqlEdit->document()->isEmpty())
        return;
    // A report described as Sales is proposed as Sales.sql.
    const QString proposed = ReportFDS->FieldByName(QStringLiteral("RP_DESC")).AsString() + QStringLiteral(".sql");
    QString name;
    if (AskSaveSqlFileName) {
        name = AskSaveSqlFileName(proposed);
    } else {
        // The default extension follows the chosen filter: .sql, .txt or none.
        QFileDialog dialog(this, QString(), proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList filters{tr("Sql Files (*.sql)"), tr("Text files (*.txt)"), tr("All Files (*)")};
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        // The signal comes when the user changes the filter, so the suffix for the first one is
        // set beforehand. Choosing the text filter gives index 1, and a typed name "Sales" becomes
        // "Sales.txt"; with the third filter nothing is added.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &filter) {
            const int index = int(filters.indexOf(filter));
            dialog.setDefaultSuffix(index == 0 ? QStringLiteral("sql") : index == 1 ? QStringLiteral("txt") : QString());
        });
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            name = dialog.selectedFiles().constFirst();
    }
    if (!name.isEmpty())
        SaveSqlFile(name);
}

// AskPrinter, when set, replaces the print dialog and prepares the printer; its false counts as a
// cancel.
void TReportParam::PrintSqlClick()
{
    QPrinter printer;
    if (AskPrinter) {
        if (!AskPrinter(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    SqlEdit->print(&printer);
}

// Registers the form under its class name with a factory, so a form is built only when one is
// asked for.
void RegisterUserReportDesigner(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportParam"), [] { return new TReportParam; });
}
