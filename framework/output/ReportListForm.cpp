/*
 * Lists the stored reports of one mode and runs the chosen one. A double-click enters RunReport:
 * PrepareStatement cleans, checks and, for a record, narrows the stored SQL, the run bar reads the
 * rows, ApplyFieldDefinitions lays the stored labels, widths and formats on the columns, and
 * Deliver lets a TFile writer produce the file, upload it or mail it. The report tables are read
 * in the form's own transaction, the report's statement in the one held by m_userSql. Origins,
 * totals and suffixes pass between the steps as form state, so their order matters.
 */
#include "ReportListForm.h"

#include "CSVFile.h"
#include "ExcelFile.h"
#include "HTMLFile.h"
#include "PRNFile.h"
#include "TextFile.h"
#include "UserSqlRunBar.h"
#include "XMLFile.h"

#include <framework/login/LoginSession.h>
#include <framework/recordforms/GenDbForm.h>
#include <framework/recordcycle/UserRights.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/forms/ModlFrm.h>
#include <core/security/SLib.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/codepages.h>
#include <core/ui/Dlgs.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TReportListForm", text);
}

QString Flag(const TDataSet &dataSet, const QString &field)
{
    return dataSet.FieldByName(field).AsString();
}

// Codes start at 1, so 2 gives SUM. Outside 1..6 the empty result tells ApplyFieldDefinitions that
// the column has no total.
QString TotalFunctionText(int result)
{
    static const char *const names[] = {"AVG", "SUM", "MAX", "MIN", "CNT", "ROW"};
    return result >= 1 && result <= 6 ? QString::fromLatin1(names[result - 1]) : QString();
}

// Decides how ApplyFieldDefinitions uses a column's RPF_FORMAT: as a display format for these
// types, as a suffix for the others.
bool TakesDisplayFormat(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return true;
    default:
        return false;
    }
}

// The index just behind the closing quote of the literal opening at i.
qsizetype SkipQuoted(const QString &text, qsizetype i)
{
    const QChar quote = text.at(i);
    for (qsizetype j = i + 1; j < text.size(); ++j) {
        if (text.at(j) != quote)
            continue;
        // A doubled quote is an escaped quote inside the literal, so 'a''b' is skipped as one
        // piece.
        if (j + 1 < text.size() && text.at(j + 1) == quote) {
            ++j;
            continue;
        }
        return j + 1;
    }
    // An unclosed literal reaches to the end of the text, which also ends the callers' scanning
    // loops.
    return text.size();
}

} // namespace

TReportListForm::TReportListForm(QWidget *parent, int mode)
    : T_BForm(parent)
    , ReportMode(mode)
    , ReportQry(new TFIBDataSet(this))
    , ReportFieldQRY(new TFIBDataSet(this))
    , IBQuery(new TFIBDataSet(this))
    , SrcList(new TDataSource(this))
    , SrcFields(new TDataSource(this))
    , GrdList(new TDBGrid(PanMain))
    , RunBar(new TUserSqlRunBar(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
    , m_userSql(std::make_unique<TUserSqlSession>())
{
    setObjectName(QStringLiteral("ReportListForm"));
    setWindowTitle(Tr("Επιλογή εκτύπωσης"));
    // The report tables are only read here, so the transaction is read-only and ends in a
    // rollback, with nothing to commit.
    m_transaction->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                              QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);

    ReportQry->SetName(QStringLiteral("ReportQry"));
    ReportQry->SetTag(-1);
    ReportQry->SetTransaction(m_transaction.get());
    ReportQry->SetSelectSQL(QStringLiteral(
        "SELECT R.* , (RP_PATH || RP_FILENAME) AS FNAME FROM REPORT R WHERE R.RP_MODE=:MODE ORDER BY RP_ID"));
    // No such column exists in REPORT: OnCalcFields fills it from RP_PRINTMODE so that the grid
    // can show the print mode in words.
    ReportQry->AddField(QStringLiteral("PRINTMODE_TEXT"), ftString, 30, fkCalculated);
    ReportQry->OnCalcFields = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("PRINTMODE_TEXT"))
            .SetAsString(PrintModeText(ds.FieldByName(QStringLiteral("RP_PRINTMODE")).AsInteger()));
    };
    SrcList->SetDataSet(ReportQry);

    ReportFieldQRY->SetName(QStringLiteral("ReportFieldQRY"));
    ReportFieldQRY->SetTag(-1);
    ReportFieldQRY->SetTransaction(m_transaction.get());
    ReportFieldQRY->SetSelectSQL(QStringLiteral("SELECT * FROM REPORTFIELDS WHERE RP_ID=:RP_ID"));
    // The definitions take :RP_ID from the current row of the report list, so they belong to the
    // report selected in the grid.
    ReportFieldQRY->SetDataSource(SrcList);
    SrcFields->SetDataSet(ReportFieldQRY);

    // This dataset gets no transaction here; PrepareStatement gives it the one of m_userSql before
    // each run.
    IBQuery->SetName(QStringLiteral("IBQuery"));
    IBQuery->SetTag(-1);

    GrdList->setObjectName(QStringLiteral("GrdList"));
    GrdList->SetDataSource(SrcList);
    GrdList->SetReadOnly(true);
    GrdList->SetRowSelect(true);
    GrdList->AddColumn(QStringLiteral("RP_CODE"), Tr("Κωδικός"), 120);
    GrdList->AddColumn(QStringLiteral("RP_DESC"), Tr("Περιγραφή"), 240);
    GrdList->AddColumn(QStringLiteral("PRINTMODE_TEXT"), Tr("Τύπος Εκτύπωσης"), 150);
    GrdList->AddColumn(QStringLiteral("FNAME"), Tr("Διαδρομή Αρχείου"), 200);
    connect(GrdList, &QAbstractItemView::doubleClicked, this, [this] { GrdListDblClick(); });
    auto *layout = new QVBoxLayout(PanMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GrdList);
    // The window opens wide enough for every column when the work area allows.
    GrdList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    resize(700, 400);
}

// The datasets are child objects, which Qt deletes only after members such as m_transaction and
// m_userSql are gone. They must therefore let go of both in this body.
TReportListForm::~TReportListForm()
{
    // The report's statement is freed before the attachment it was prepared on.
    IBQuery->SetSelectSQL(QString());
    // Both datasets read through m_transaction, so they close before it is rolled back.
    ReportFieldQRY->Close();
    ReportQry->Close();
    if (m_transaction->isActive())
        m_transaction->rollback();
}

// Returns null when the user's group may not use reports, so callers must test the result.
// Otherwise the caller receives a new, still hidden form.
TReportListForm *TReportListForm::CreateForMode(QWidget *owner, int mode)
{
    if (!ReportsAllowed(CurrentLoginSession().UserGroupId))
        return nullptr;
    return new TReportListForm(owner, mode);
}

// Returns a form only when a new one was made. Null means either that the group has no right or
// that the open list was brought to the front, so a caller must not take it for a failure.
TReportListForm *TReportListForm::CreateGeneralList()
{
    // The main window's report button is the group's only with 991113: hidden
    // otherwise, and its command refused by every road.
    if (!ReportsAllowed(CurrentLoginSession().UserGroupId))
        return nullptr;
    // The guarded pointer clears itself when the window is destroyed, and the next call then
    // builds a new list.
    static QPointer<TReportListForm> open;
    if (open) {
        QWidget *window = open->window();
        // Inside the MDI area the frame around the form is the window to restore and raise, not
        // the main window that window() returns.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            window = frame;
            if (QMdiArea *area = frame->mdiArea())
                area->setActiveSubWindow(frame);
        }
        window->showNormal();
        window->raise();
        window->activateWindow();
        return nullptr;
    }
    open = new TReportListForm;
    return open;
}

// Escape first stops a running statement; only when none is running does it close the window.
void TReportListForm::DoEscape()
{
    if (RunBar->Running())
        RunBar->Stop();
    else
        CloseWindow();
}

void TReportListForm::closeEvent(QCloseEvent *event)
{
    // While the run bar puts the close off, the event is ignored and the base class does not see
    // it, so the form and its datasets stay alive.
    if (RunBar->PutOffClose()) {
        event->ignore();
        return;
    }
    T_BForm::closeEvent(event);
}

void TReportListForm::InstallReportListOpener()
{
    ReportListOpener() = [](QWidget *parent, const TReportRecord &record) {
        // The pointer owns the form for the length of this call, which works because
        // ShowModalDialog returns only after the window is closed.
        std::unique_ptr<TReportListForm> form(CreateForMode(parent, record.Kind));
        if (!form)
            return;
        // Cards are identified by a text code, the other kinds by a number; RecordCondition makes
        // the same distinction.
        if (record.Kind == 5)
            form->RecordCode = record.RecordId.toString();
        else
            form->RecordId = record.RecordId.toInt();
        form->RecordPos = record.Pos.toInt();
        form->RecordEmail = record.Email;
        // A record kind without reports opens no window at all.
        if (form->HasReports())
            form->ShowModalDialog();
    };
}

// Reads the group's right from the database on each call, so DataMod must already exist, although
// the constructor itself tolerates a null one.
bool TReportListForm::ReportsAllowed(int groupId)
{
    return ReadUserRights(DataMod->IBTransaction, ReportRightId, groupId).Window;
}

void TReportListForm::FormCreate()
{
    T_BForm::FormCreate();
    // A mode outside 1..100 lists the reports stored under mode 0.
    ReportQry->ParamByName(QStringLiteral("MODE")).SetAsInteger(ReportMode >= 1 && ReportMode <= 100 ? ReportMode : 0);
    ReportQry->Open();
    // Opened after the list, because its :RP_ID comes from the list's current row.
    ReportFieldQRY->Open();
}

void TReportListForm::FormShow()
{
    T_BForm::FormShow();
    GrdList->setFocus();
}

bool TReportListForm::HasReports()
{
    // The list query is opened in FormCreate, so the form has to be created before its rows can be
    // tested.
    EnsureCreated();
    return ReportQry->Active() && !ReportQry->IsEmpty();
}

// Shows the form as an application-modal dialog and blocks in a local event loop until it is
// hidden or destroyed.
void TReportListForm::ShowModalDialog()
{
    // The opener's unique_ptr deletes the form; deletion on close as well would free it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Changing window flags hides a widget, so this comes before show(). The Dialog flag also
    // makes a form with a parent a window of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    show();
    if (QWidget *main = ApplicationMainForm())
        CenterWindowOnRect(this, main->geometry());
    QEventLoop loop;
    // An event handled in the loop may destroy the form, so the guarded pointer is tested before
    // isVisible() touches it.
    QPointer<TReportListForm> self(this);
    while (self && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Returns a reference so that a graphic printer can be plugged in by assignment. While it is
// empty, RunReport answers print mode 1 with a message.
std::function<void(TDataSet &, const QString &)> &TReportListForm::GraphicPrintHook()
{
    static std::function<void(TDataSet &, const QString &)> hook;
    return hook;
}

// The numbers are those of RP_PRINTMODE and must stay in step with CreateWriter, which handles 2
// to 7; mode 1 goes to GraphicPrintHook instead.
QString TReportListForm::PrintModeText(int printMode)
{
    switch (printMode) {
    case 1:
        return Tr("Εκτυπωτή Γραφικών");
    case 2:
        return Tr("Excel (.xls)");
    case 3:
        return Tr("Αρχείο Κειμένου (.txt)");
    case 4:
        return Tr("Αρχείο ASCII (.prn)");
    case 5:
        return Tr("Αρχείο CSV (.csv)");
    case 6:
        return Tr("Ιστοσελίδα (.html)");
    case 7:
        return Tr("XML  (.xml)");
    default:
        return QStringLiteral("-");
    }
}

QString TReportListForm::StripComments(const QString &text)
{
    QString result = text;
    for (qsizetype start = result.indexOf(u"--"); start >= 0; start = result.indexOf(u"--")) {
        qsizetype end = start + 2;
        while (end < result.size() && result.at(end) != QLatin1Char('\r') && result.at(end) != QLatin1Char('\n'))
            ++end;
        // In a CR LF line end the CR goes with the comment and the LF stays, which keeps the words
        // of the two lines apart.
        if (end < result.size() && result.at(end) == QLatin1Char('\r'))
            ++end;
        result.remove(result.mid(start, end - start));
    }
    for (qsizetype start = result.indexOf(u"/*"); start >= 0; start = result.indexOf(u"/*")) {
        const qsizetype close = result.indexOf(u"*/", start + 2);
        // A block comment that is not closed takes the rest of the text with it.
        if (close < 0) {
            result.truncate(start);
            break;
        }
        result.remove(result.mid(start, close - start + 2));
    }
    return result;
}

// Builds the condition that ties a statement to one record. Mode 3 with id 12, position 2 and
// qualifier R gives R.RC_ID=12 AND R.RC_POS=2. A mode without a table gives an empty condition,
// which AddRecordFilter treats as no filter.
QString TReportListForm::RecordCondition(int mode, int recordId, int recordPos, const QString &qualifier)
{
    const TRecordTable table = RecordTable(mode);
    if (table.Name.isEmpty())
        return {};
    // An empty qualifier falls back on the table's usual alias.
    const QString q = (qualifier.isEmpty() ? table.Alias : qualifier) + u'.';
    const QString id = QString::number(recordId);
    switch (mode) {
    case 1:
        return q + u"IT_ID=" + id;
    case 2:
        return q + u"ACC_ID=" + id;
    case 3:
        return q + u"RC_ID=" + id + u" AND " + q + u"RC_POS=" + QString::number(recordPos);
    case 4:
        return q + u"CA_POS=" + id;
    case 5:
        // The card code is text, so it is bound as a parameter rather than written into the SQL;
        // PrepareStatement fills it. The other modes insert integers only.
        return q + u"CD_CODE=:" + CardCodeParam;
    default:
        return q + u"BR_SN=" + id;
    }
}

// Gives the table a record kind lives in and the alias statements usually give it. An empty name
// means that the kind has no table to filter on.
TReportListForm::TRecordTable TReportListForm::RecordTable(int mode)
{
    switch (mode) {
    case 1:
        return {QStringLiteral("ITEM"), QStringLiteral("IT")};
    case 2:
        return {QStringLiteral("ACCOUNT"), QStringLiteral("ACC")};
    case 3:
        return {QStringLiteral("RECEIPT"), QStringLiteral("R")};
    case 4:
        return {QStringLiteral("CASH"), QStringLiteral("C")};
    case 5:
        return {QStringLiteral("CARD"), QStringLiteral("CD")};
    case 6:
        return {QStringLiteral("BRANCH"), QStringLiteral("B")};
    default:
        return {};
    }
}

// Finds the name by which the statement refers to the kind's table, so that the added condition
// resolves. It splits the SQL into words, looks for the usual alias in use, and failing that reads
// the alias behind the table name. Empty means that the table was not found or its alias is not a
// plain name.
QString TReportListForm::RecordQualifier(const QString &sql, int mode)
{
    const TRecordTable table = RecordTable(mode);
    if (table.Name.isEmpty())
        return {};
    // The words of the statement outside string literals, with the character
    // that follows each one.
    struct Word
    {
        QString text;
        QChar next;
        bool qualified = false;
    };
    QList<Word> words;
    // Compared in upper case, the form AddRecordFilter also gives the final statement.
    const QString text = sql.toUpper();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Literals are skipped whole, so a table name inside a string is not taken for a
        // reference.
        if (c == QLatin1Char('\'')) {
            i = SkipQuoted(text, i);
            continue;
        }
        const bool quoted = c == QLatin1Char('"');
        if (!quoted && !(c.isLetter() || c == QLatin1Char('_'))) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (quoted) {
            end = SkipQuoted(text, i);
        } else {
            const auto inWord = [&text](qsizetype at) {
                const QChar w = text.at(at);
                return w.isLetterOrNumber() || w == QLatin1Char('_') || w == QLatin1Char('$');
            };
            while (end < text.size() && inWord(end))
                ++end;
        }
        Word word;
        // A quoted identifier is stored without its quotes: for one that starts at i, the two
        // quote characters account for the 2 taken off.
        word.text = quoted ? text.mid(i + 1, end - i - 2) : text.mid(i, end - i);
        word.next = end < text.size() ? text.at(end) : QChar();
        word.qualified = i > 0 && text.at(i - 1) == QLatin1Char('.');
        words.append(word);
        i = end;
    }
    // The usual alias followed by a dot settles it: IT.IT_CODE anywhere in the statement gives IT
    // for mode 1.
    for (const Word &word : std::as_const(words)) {
        if (word.text == table.Alias && word.next == QLatin1Char('.') && !word.qualified)
            return table.Alias;
    }
    // Keywords that can follow a table name and so must not be read as its alias.
    static const QStringList notAliases = {
        QStringLiteral("WHERE"), QStringLiteral("JOIN"),  QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),
        QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("FULL"),   QStringLiteral("CROSS"),
        QStringLiteral("ON"),    QStringLiteral("GROUP"), QStringLiteral("ORDER"),  QStringLiteral("UNION"),
        QStringLiteral("PLAN"),  QStringLiteral("ROWS"),  QStringLiteral("HAVING"), QStringLiteral("FOR"),
        QStringLiteral("NATURAL"), QStringLiteral("WITH"), QStringLiteral("FIRST"), QStringLiteral("SKIP")};
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word &word = words.at(i);
        // The name counts as the table only behind FROM or JOIN and with no dot on either side, so
        // a column of the same name is passed over.
        if (word.text != table.Name || word.qualified || word.next == QLatin1Char('.')
            || (i > 0 && words.at(i - 1).text != u"FROM" && words.at(i - 1).text != u"JOIN"))
            continue;
        qsizetype next = i + 1;
        if (next < words.size() && words.at(next).text == u"AS")
            ++next;
        // FROM ITEM AS X gives X. In FROM ITEM WHERE the next word is a keyword, and in FROM ITEM,
        // ACCOUNT a comma follows, so both fall through to the table name ITEM.
        if (next < words.size() && !notAliases.contains(words.at(next).text) && word.next != QLatin1Char(',')) {
            // Only a plain name goes into the condition.
            static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
            const QString alias = words.at(next).text;
            return plain.match(alias).hasMatch() ? alias : QString();
        }
        return table.Name;
    }
    return {};
}

// Puts the condition where SQL's clause order allows it: into an existing WHERE, else before
// GROUP, else before ORDER, else at the end. With ITEM.IT_ID=7, a statement ending in ORDER BY
// IT_CODE and having no WHERE or GROUP gets WHERE ITEM.IT_ID=7 in front of ORDER. With a
// condition, the result is in upper case.
QString TReportListForm::AddRecordFilter(const QString &sql, const QString &condition)
{
    if (condition.isEmpty())
        return sql;
    QString result = sql.toUpper();
    if (result.contains(u"WHERE"))
        return result.replace(QStringLiteral("WHERE"), u"WHERE " + condition + u" AND ");
    if (result.contains(u"GROUP"))
        return result.replace(QStringLiteral("GROUP"), u"WHERE " + condition + u" GROUP ");
    if (result.contains(u"ORDER"))
        return result.replace(QStringLiteral("ORDER"), u"WHERE " + condition + u" ORDER ");
    // The clause starts on a new line so that it does not run into the last word.
    if (!result.endsWith(QLatin1Char('\n')))
        result += u"\r\n";
    return result + u"WHERE " + condition;
}

// Accepts a text that starts with SELECT or WITH and has nothing but blanks or further semicolons
// behind the first semicolon. SELECT 1; passes, SELECT 1; DELETE does not.
bool TReportListForm::IsSingleSelectText(const QString &sql)
{
    bool ended = false;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (ended)
                return false;
            // A semicolon inside quotes does not end the statement, so quoted parts are jumped
            // over.
            i = SkipQuoted(sql, i);
            continue;
        }
        if (c == QLatin1Char(';'))
            ended = true;
        else if (ended && !c.isSpace())
            return false;
        ++i;
    }
    const QString text = sql.trimmed();
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    const QString first = text.left(end).toUpper();
    return first == u"SELECT" || first == u"WITH";
}

// Gives table and column joined by a dot, such as ITEM.IT_CODE, the form RPF_ORIGIN is compared
// with. A computed column has no table and gets an empty origin.
QString TReportListForm::ColumnOrigin(const fb::Column &column)
{
    const QString relation = column.relation.trimmed();
    return relation.isEmpty() ? QString() : relation + u'.' + column.field.trimmed();
}

QString TReportListForm::SeparatorText(int sepId, const QString &separator)
{
    switch (sepId) {
    case 1:
        return QStringLiteral(" ");
    case 2:
        return QStringLiteral("\t");
    case 3:
        return QStringLiteral(";");
    case 4:
        return QStringLiteral(",");
    case 5:
        return separator;
    // The separator is given as a decimal character code: 124 gives a vertical bar. Text that is
    // no number, or lies outside 0..65535, gives no separator.
    case 6: {
        bool ok = false;
        const int code = separator.trimmed().toInt(&ok);
        return ok && code >= 0 && code <= 0xFFFF ? QString(QChar(char16_t(code))) : QString();
    }
    default:
        return {};
    }
}

void TReportListForm::GrdListDblClick()
{
    RunReport();
}

// Runs the selected report from statement to delivery. Each step returns false to stop the run,
// and the result is true only after graphic printing was handed over or a file name was produced.
bool TReportListForm::RunReport()
{
    m_lastFileName.clear();
    if (!ReportQry->Active() || ReportQry->IsEmpty())
        return false;
    // The previous run's rows are released before its statement is replaced.
    IBQuery->Close();
    if (!PrepareStatement())
        return false;
    // The statement runs and is read whole off the UI thread; the user may stop it.
    if (!RunBar->Open(*m_userSql, *IBQuery, true))
        return false;
    if (IBQuery->IsEmpty()) {
        ShowMessageKind(Tr("Δεν βρέθηκαν εγγραφές"), QString(), MessageIcon::Warning);
        return false;
    }
    // Field settings need the columns of the opened dataset, and they must be in place before a
    // printer or writer reads them.
    if (!ApplyFieldDefinitions())
        return false;
    const int printMode = ReportQry->FieldByName(QStringLiteral("RP_PRINTMODE")).AsInteger();
    if (printMode == 1) {
        if (!GraphicPrintHook()) {
            ShowMessageKind(Tr("Η εκτύπωση δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
            return false;
        }
        GraphicPrintHook()(*IBQuery, ReportQry->FieldByName(QStringLiteral("RP_DESC")).AsString());
        return true;
    }
    std::unique_ptr<TFile> writer = CreateWriter(printMode);
    if (!writer)
        return false;
    SetUpWriter(*writer);
    const TCursorGuard hourglass;
    Deliver(*writer);
    // Deliver fills in the name only after the writer has succeeded, so an empty name stands for
    // failure.
    return !m_lastFileName.isEmpty();
}

// Turns the stored SQL into the statement that IBQuery will run. The text is checked first, then
// parameters are asked for, then the record condition is added, and last the server prepares the
// result. False leaves the run unstarted.
bool TReportListForm::PrepareStatement()
{
    const QByteArray stored = ReportQry->FieldByName(QStringLiteral("RP_QUERY")).AsBytes();
    // The SQL is stored in the Windows Greek code page, so the raw bytes are read and converted
    // here. Comments go before the checks, which then judge only the statement itself.
    const QString sql = StripComments(ConvertCodePage(stored, CodePageWindowsGreek));
    if (sql.trimmed().isEmpty())
        return false;
    if (!Admitted(CheckUserSqlText(sql)))
        return false;
    IBQuery->SetSelectSQL(sql);
    // Asked before the record condition is added, so the card parameter that mode 5 brings in does
    // not count as a question for the user.
    if (!AskParameters())
        return false;
    if (ReportMode > 0) {
        // The record is named by the alias the statement gives the kind's
        // table; a statement that does not read that table cannot be limited.
        const QString qualifier = RecordQualifier(sql, ReportMode);
        // For a kind with a table, running without the condition would cover all records instead
        // of the chosen one, so the run stops here.
        if (qualifier.isEmpty() && !RecordTable(ReportMode).Name.isEmpty()) {
            ShowMessageKind(Tr("Η εκτύπωση δεν διαβάζει τον πίνακα %1 και δεν περιορίζεται στην εγγραφή")
                                .arg(RecordTable(ReportMode).Name),
                            QString(), MessageIcon::Warning);
            return false;
        }
        const QString condition = RecordCondition(ReportMode, RecordId, RecordPos, qualifier);
        // The answers are saved across the change of statement text and then put back.
        const auto given = IBQuery->Params().Save();
        IBQuery->SetSelectSQL(AddRecordFilter(sql, condition));
        IBQuery->Params().Restore(given);
        // This parameter exists only once the condition is part of the statement, hence the
        // assignment after SetSelectSQL.
        if (ReportMode == 5)
            IBQuery->ParamByName(CardCodeParam).SetAsString(RecordCode);
    }

    // The statement, record condition included, runs as the report user in a
    // read-only transaction of its own attachment: the server refuses what that
    // user may not read or do.
    IBQuery->SetTransaction(&m_userSql->Transaction());
    m_userSql->RequireQueryExpression(IBQuery->SelectSQL());
    // The statement is prepared but not executed: that is enough to learn whether it is a select
    // and which table column each result column comes from.
    fb::Query check(&m_userSql->Transaction(), IBQuery->SelectSQL());
    check.prepare();
    if (!Admitted(check.isSelect() ? TUserSqlRefusal::None : TUserSqlRefusal::NotOneSelect))
        return false;
    m_origins.clear();
    for (int i = 0; i < check.columnCount(); ++i) {
        const fb::Column &column = check.column(i);
        // Keys are trimmed and in upper case, the same form ApplyFieldDefinitions looks them up
        // in. If two columns share a name, the later one's origin stays.
        m_origins.insert(column.name.trimmed().toUpper(), ColumnOrigin(column));
    }
    return true;
}

// Translates a refusal into a message and a yes or no, for both the text check and the check after
// preparing.
bool TReportListForm::Admitted(TUserSqlRefusal refusal)
{
    switch (refusal) {
    case TUserSqlRefusal::None:
        return true;
    case TUserSqlRefusal::Secret:
        ShowMessageKind(Tr("Μία εκτύπωση δεν διαβάζει κωδικούς πρόσβασης"), QString(), MessageIcon::Warning);
        return false;
    default:
        ShowMessageKind(Tr("Μία εκτύπωση εκτελεί μόνο μία εντολή SELECT"), QString(), MessageIcon::Warning);
        return false;
    }
}

// Collects the report's stored parameters with their defaults, lets an editor change them and
// copies the answers into IBQuery. Returns false when the editor is cancelled, which stops the
// run.
bool TReportListForm::AskParameters()
{
    if (IBQuery->Params().Count() == 0)
        return true;
    QList<TReportParamValue> values;
    TFIBDataSet params(this);
    params.SetTag(-1);
    params.SetTransaction(m_transaction.get());
    params.SetSelectSQL(QStringLiteral("SELECT * FROM REPORTPARAMS WHERE RP_ID=:RP_ID ORDER BY RPP_ID"));
    params.ParamByName(QStringLiteral("RP_ID")).SetValue(ReportQry->FieldByName(QStringLiteral("RP_ID")).Value());
    params.Open();
    for (params.First(); !params.Eof(); params.Next()) {
        TReportParamValue value;
        value.Param = Flag(params, QStringLiteral("RPP_PARAM")).trimmed();
        value.Name = Flag(params, QStringLiteral("RPP_NAME"));
        value.Kind = params.FieldByName(QStringLiteral("RPP_FTYPE")).AsInteger();
        value.Value = Flag(params, QStringLiteral("RPP_DEFAULTVALUE"));
        values.append(value);
    }
    params.Close();
    // The editor set on this form comes first, then the one shared by all forms, and the built-in
    // dialog serves when neither is set.
    const bool accepted = ParameterEditor           ? ParameterEditor(values)
                          : DefaultParameterEditor() ? DefaultParameterEditor()(values, ApplicationMainForm())
                                                     : EditParametersInDialog(values);
    if (!accepted)
        return false;
    for (const TReportParamValue &value : values) {
        // A stored parameter that the statement does not use is passed over. Users type * as the
        // wildcard, so AB* becomes AB%, the form LIKE understands.
        if (TParam *param = IBQuery->Params().FindParam(value.Param))
            param->SetAsString(QString(value.Value).replace(u'*', u'%'));
    }
    return true;
}

std::function<bool(QList<TReportParamValue> &, QWidget *)> &TReportListForm::DefaultParameterEditor()
{
    static std::function<bool(QList<TReportParamValue> &, QWidget *)> editor;
    return editor;
}

// Shows one numbered line edit for each parameter. The values change only when the dialog is
// accepted, so a cancel leaves them as they were.
bool TReportListForm::EditParametersInDialog(QList<TReportParamValue> &values)
{
    T_ModalForm dialog(ApplicationMainForm());
    dialog.setWindowTitle(Tr("Ορισμός Παραμέτρων"));
    auto *layout = new QFormLayout(dialog.PanClient);
    QList<QLineEdit *> edits;
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto *edit = new QLineEdit(values.at(i).Value, dialog.PanClient);
        // Qt cuts a longer default to this length as well, and the cut text is what comes back on
        // acceptance.
        edit->setMaxLength(39);
        layout->addRow(QString::number(i + 1) + u". " + values.at(i).Name, edit);
        edits.append(edit);
    }
    if (dialog.exec() != mrOk)
        return false;
    // The edits were appended in the order of the values, so the same index pairs them.
    for (qsizetype i = 0; i < values.size(); ++i)
        values[i].Value = edits.at(i)->text();
    return true;
}

// Leaves ReportFieldQRY on the matching row, which ApplyFieldDefinitions then reads. The first
// match wins, and case does not matter.
bool TReportListForm::FindFieldDefinition(const QString &origin, const QString &fieldName)
{
    for (ReportFieldQRY->First(); !ReportFieldQRY->Eof(); ReportFieldQRY->Next()) {
        if (Flag(*ReportFieldQRY, QStringLiteral("RPF_FIELD")).trimmed().compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        // A computed column has no origin and is matched by name alone; a table column must match
        // in origin too, which tells equal names from different tables apart.
        if (origin.isEmpty()
            || Flag(*ReportFieldQRY, QStringLiteral("RPF_ORIGIN")).trimmed().compare(origin, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Copies the stored definitions onto the fields of the opened result. A single column without a
// definition makes it return false and stops the report.
bool TReportListForm::ApplyFieldDefinitions()
{
    // Totals and suffixes of the previous run would otherwise carry over to this writer.
    m_totals.clear();
    m_suffixes.clear();
    for (TField *field : IBQuery->Fields()) {
        const QString name = field->FieldName();
        const QString origin = m_origins.value(name.trimmed().toUpper());
        field->SetOrigin(origin);
        if (!FindFieldDefinition(origin, name))
            return false;
        field->SetDisplayLabel(Flag(*ReportFieldQRY, QStringLiteral("RPF_FIELDNAME")));
        field->SetDisplayWidth(ReportFieldQRY->FieldByName(QStringLiteral("RPF_WIDTH")).AsInteger());
        switch (ReportFieldQRY->FieldByName(QStringLiteral("RPF_ALIGNMENT")).AsInteger()) {
        case 1:
            field->SetAlignment(Qt::AlignRight);
            break;
        case 2:
            // Centred columns get no cell in the output of TPRNFile.
            field->SetAlignment(Qt::AlignHCenter);
            break;
        default:
            field->SetAlignment(Qt::AlignLeft);
            break;
        }
        const QString total = TotalFunctionText(ReportFieldQRY->FieldByName(QStringLiteral("RPF_RESULT")).AsInteger());
        if (!total.isEmpty())
            m_totals.insert(name, total);
        const QString format = Flag(*ReportFieldQRY, QStringLiteral("RPF_FORMAT"));
        if (TakesDisplayFormat(field->DataType()))
            field->SetDisplayFormat(format);
        else if (!format.isEmpty())
            m_suffixes.insert(name, format);
    }
    return true;
}

// Print mode 1 does not reach this point; an unknown mode gives null, and RunReport then ends
// without a file.
std::unique_ptr<TFile> TReportListForm::CreateWriter(int printMode)
{
    switch (printMode) {
    case 2:
        return std::make_unique<TExcelFile>(IBQuery);
    case 3:
        return std::make_unique<TTextFile>(IBQuery);
    case 4:
        return std::make_unique<TPRNFile>(IBQuery);
    case 5:
        return std::make_unique<TCSVFile>(IBQuery);
    case 6:
        return std::make_unique<THTMLFile>(IBQuery);
    case 7:
        return std::make_unique<TXMLFile>(IBQuery);
    default:
        return nullptr;
    }
}

// Copies the report's row, the company data and the collected totals and suffixes into the writer.
// It must run before Deliver, which starts the writing.
void TReportListForm::SetUpWriter(TFile &writer)
{
    const TDataSet &report = *ReportQry;
    const int choice = report.FieldByName(QStringLiteral("RP_CODEPAGE")).AsInteger();
    // A choice outside 1..3 is passed on as 0.
    writer.CodePageChoice = choice >= 1 && choice <= 3 ? choice : 0;
    writer.Title = Flag(report, QStringLiteral("RP_DESC"));
    writer.Folder = Flag(report, QStringLiteral("RP_PATH"));
    writer.NamePattern = Flag(report, QStringLiteral("RP_FILENAME"));
    writer.XmlRootName = Flag(report, QStringLiteral("RP_XMLROOTNAME"));
    writer.XmlChildName = Flag(report, QStringLiteral("RP_XMLCHILDNAME"));
    writer.NullNumber = Flag(report, QStringLiteral("RP_NULLNUMBER"));
    writer.NullString = Flag(report, QStringLiteral("RP_NULLSTRING"));
    writer.MailReceiver = Flag(report, QStringLiteral("RP_EMAILRECEIVER"));
    writer.MailSubject = Flag(report, QStringLiteral("RP_EMAILSUBJECT"));
    writer.MailPreview = Flag(report, QStringLiteral("RP_EMAILPREVIEW")) == u"T";
    writer.AutoOpen = Flag(report, QStringLiteral("RP_AUTOOPEN")) == u"T";
    writer.ShowHeader = Flag(report, QStringLiteral("RP_SHOWHEADER")) == u"T";
    writer.MailEnabled = Flag(report, QStringLiteral("RP_ENABLEEMAIL")) == u"T";
    writer.CompanyName = GetCompanyName();
    writer.ShopNo = GetShopNo();
    writer.SerialNo = QString::number(MainState().SiteNumber);
    writer.TaxNumber = GetCompanyAfm();
    writer.MailDialog = GetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), QStringLiteral("F")) == u"T";
    // The writer's constructor has already set its kind and default extension. For these two kinds
    // the default is dropped, .prn for instance, and the report's own separator applies.
    if (writer.FileKind == TFile::fkText || writer.FileKind == TFile::fkPrn) {
        writer.Extension.clear();
        writer.Separator = SeparatorText(report.FieldByName(QStringLiteral("RP_SEPID")).AsInteger(),
                                         Flag(report, QStringLiteral("RP_SEPARATOR")));
    }
    for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
        writer.SetTotalFunction(it.key(), it.value());
    for (auto it = m_suffixes.cbegin(); it != m_suffixes.cend(); ++it)
        writer.SetSuffix(it.key(), it.value());
}

// Either executes the writer or sends by FTP, depending on whether the report names an FTP entry,
// and mails the file only after that has succeeded.
void TReportListForm::Deliver(TFile &writer)
{
    const QVariant ftpId = ReportQry->FieldByName(QStringLiteral("FTP_ID")).Value();
    bool done = false;
    // Both a null and an id below 1 mean that no FTP entry is chosen.
    if (ftpId.isNull() || ftpId.toInt() < 1) {
        done = writer.Execute();
        if (!done)
            ShowMessageKind(Tr("Σφάλμα εκτύπωσης"), QString(), MessageIcon::Warning);
    } else {
        LoadFtpSettings(ftpId.toInt(), writer);
        done = writer.SendByFtp();
    }
    if (!done)
        return;
    m_lastFileName = writer.FullFileName;
    // An address that came with the record takes precedence over the receiver stored with the
    // report, which SetUpWriter had filled in.
    if (!RecordEmail.isEmpty())
        writer.MailReceiver = RecordEmail;
    if (writer.MailEnabled && !writer.FullFileName.isEmpty())
        writer.SendByEmail();
}

// Fills the writer's connection settings from one FTP row. If the id is not found, only the folder
// is set and the other settings stay as the writer had them.
void TReportListForm::LoadFtpSettings(int ftpId, TFile &writer)
{
    fb::Query query(m_transaction.get(), QStringLiteral("SELECT * FROM FTP WHERE FTP_ID =:FTPID"));
    query.setParam(QStringLiteral("FTPID"), ftpId);
    query.execute();
    if (query.next()) {
        writer.FtpHost = query.value(QStringLiteral("FTP_IP")).toString().trimmed();
        writer.FtpPort = query.value(QStringLiteral("FTP_PORT")).toInt();
        writer.FtpPassive = query.value(QStringLiteral("FTP_PASSIVE")).toString() == u"T";
        writer.FtpUser = query.value(QStringLiteral("FTP_USERNAME")).toString();
        // The password is stored scrambled, so it is turned back into plain text for the writer.
        writer.FtpPassword = PasswordFromScrambledText(query.value(QStringLiteral("FTP_PASSWORD")).toString().trimmed());
        query.close();
    }
    // For an upload the report's path serves as the folder on the server.
    writer.FtpFolder = Flag(*ReportQry, QStringLiteral("RP_PATH"));
}
