/*
 * Lists receipts and sends them to the tax platform in one batch. The grid shows one of two
 * datasets through ServiceSource: ServiceFDS, filled by the filter dialog, or ResultMDS, an
 * in-memory list with a result column, filled from a file of barcodes or from the filtered rows
 * when sending starts. Both are filled from m_statement, whose marker is replaced by a condition.
 * SendClick walks ResultMDS and writes each outcome into its row, while a double click opens a
 * single document.
 */
#include "MyDataService.h"

#include "MyDataDetailsFrm.h"
#include "MyDataSendFrm.h"

#include <tax/mydata/MyDataTransmission.h>

#include <framework/recordforms/FilterForm.h>
#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/textparsers.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Column titles are kept as plain literals in a table and translated through this when the columns
// are built.
QString ServiceTr(const char *text)
{
    return QCoreApplication::translate("TMyDataServiceForm", text);
}

// The columns of both views, and their titles.
const std::pair<const char *, const char *> ServiceColumns[] = {
    {"H_ISSUEDATE", "Ημερομηνία"}, {"RC_DOC", "Παραστατικό"},   {"DS_CODE", "Σειρά"},
    {"RC_NO", "Αριθμός"},          {"ACC_NAME", "Επωνυμία"},     {"RC_VALUE", "Αξία"},
    {"MY_MARK", "Μ.ΑΡ.Κ."},        {"MY_CANCELATIONMARK", "Μ.ΑΡ.Κ. Ακύρωσης"},
    {"MY_CANCELATIONDATE", "Ημ. Ακύρωσης"}, {"RC_OPERATOR", "Χρήστης"}};

} // namespace

// m_statement, the result fields and the grid must be in place before ApplyCondition, which opens
// the query and builds the columns.
TMyDataServiceForm::TMyDataServiceForm(QWidget *parent)
    : T_BForm(parent), BtnFilter(new QPushButton(ServiceTr("Φίλτρο"), PanMain)),
      BtnSend(new QPushButton(ServiceTr("Αποστολή παραστατικών"), PanMain)), ServiceFDS(new TFIBDataSet(this)),
      ResultMDS(new TdxMemData(this)), ServiceSource(new TDataSource(this)), ServiceGrid(new TDBGrid(PanMain)),
      PopupMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("MyDataService"));
    setWindowTitle(ServiceTr("Εργασία αποστολής παραστατικών στην ΑΑΔΕ"));
    // The left joins keep receipts that have no account or no MYDATA row yet; such a receipt
    // simply has no mark. EXISTS is used for the local branch so that several matching CASH rows
    // cannot repeat a receipt. The marker is an SQL comment placed after the last condition, so
    // its replacement has to begin with AND.
    m_statement = QStringLiteral(
        "SELECT R.RC_DATE AS H_ISSUEDATE, DS.DS_CODE || COALESCE(R.RC_NO, '') AS RC_DOC, DS.DS_CODE, R.RC_NO,"
        " A.ACC_NAME, R.RC_VALUE, M.MY_MARK, M.MY_CANCELATIONMARK, M.MY_CANCELATIONDATE, R.RC_OPERATOR,"
        " R.RC_ID, R.RC_POS"
        " FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID"
        " LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID"
        " LEFT JOIN MYDATA M ON M.RC_ID = R.RC_ID AND M.RC_POS = R.RC_POS"
        " WHERE DS.INV_CODE IS NOT NULL AND R.RC_STATE = 0"
        " AND EXISTS (SELECT 1 FROM CASH C JOIN BRANCH B ON B.BR_ID = C.BR_ID"
        " WHERE C.CA_POS = R.RC_POS AND B.BR_LOCAL = 'T') /*FLT1*/"
        " ORDER BY M.MY_MARK, R.RC_DATE DESC, RC_DOC DESC");
    ServiceFDS->SetName(QStringLiteral("ServiceFDS"));
    ResultMDS->SetName(QStringLiteral("ResultMDS"));
    // AppendResultRows copies by name, so each name in ServiceColumns needs a field here, and so
    // do RC_ID and RC_POS, which are not shown but identify the document to send. RC_RESULT exists
    // only in this list and is filled by SetResult.
    for (const char *name : {"RC_DOC", "DS_CODE", "RC_NO", "ACC_NAME", "MY_MARK", "MY_CANCELATIONMARK"})
        ResultMDS->AddField(QLatin1String(name), ftString, 60);
    ResultMDS->AddField(QStringLiteral("H_ISSUEDATE"), ftDate);
    ResultMDS->AddField(QStringLiteral("MY_CANCELATIONDATE"), ftDate);
    ResultMDS->AddField(QStringLiteral("RC_VALUE"), ftFloat);
    for (const char *name : {"RC_OPERATOR", "RC_ID", "RC_POS"})
        ResultMDS->AddField(QLatin1String(name), ftInteger);
    ResultMDS->AddField(QStringLiteral("RC_RESULT"), ftString, 60);
    ResultMDS->Open();

    ServiceGrid->SetReadOnly(true);
    ServiceGrid->SetRowSelect(true);
    // The colouring goes by the cell's text, so a result must be written with exactly the strings
    // of FailureText or RefusedText to be marked; a row holding a mark is not. The grid's earlier
    // delegate is passed in, so it must be fetched before the replacement is set.
    auto *failed = new TMarkedCellDelegate(
        ServiceGrid->itemDelegate(),
        [this](const QModelIndex &index) {
            const QString result = index.data(Qt::DisplayRole).toString();
            return ShowingResults() && (result == FailureText() || result == RefusedText());
        },
        QColor(204, 102, 0), ServiceGrid);
    ServiceGrid->setItemDelegate(failed);

    // An empty view until the first filter: the query's columns for the filter dialog.
    ApplyCondition(QStringLiteral("1 = 0"));

    auto *top = new QHBoxLayout;
    top->addWidget(BtnFilter);
    top->addStretch();
    top->addWidget(BtnSend);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(top);
    layout->addWidget(ServiceGrid, 1);
    // The window opens wide enough for every column when the work area allows.
    ServiceGrid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    PopupMenu->addAction(ServiceTr("Εισαγωγη από αρχείο"), this, [this] { ImportClick(); });
    ServiceGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ServiceGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->exec(ServiceGrid->viewport()->mapToGlobal(at)); });
    connect(ServiceGrid, &QAbstractItemView::doubleClicked, this, [this] { ShowDocument(); });
    connect(BtnFilter, &QPushButton::clicked, this, [this] { FilterClick(); });
    connect(BtnSend, &QPushButton::clicked, this, [this] { SendClick(); });
    resize(700, 400);
}

TMyDataServiceForm::~TMyDataServiceForm() = default;

void TMyDataServiceForm::FormShow()
{
    // The base class finishes its own work first; then sends left in the journal are settled,
    // before the user can filter or send.
    T_BForm::FormShow();
    SettleMyDataJournal(true);
}

// Used both to write the result and to recognise it when colouring, so the two cannot drift apart.
QString TMyDataServiceForm::FailureText()
{
    return ServiceTr("Αποτυχία αποστολής παραστατικού");
}

QString TMyDataServiceForm::RefusedText()
{
    return ServiceTr("Δεν στάλθηκε: η ΑΑΔΕ δεν το δέχεται");
}

// The dataset behind the grid is itself the mode; no separate flag has to be kept in step.
bool TMyDataServiceForm::ShowingResults() const
{
    return ServiceSource->DataSet() == ResultMDS;
}

// Rebuilds the column list at each switch, because only the result list has RC_RESULT.
void TMyDataServiceForm::ShowResults(bool on)
{
    // The cast gives both branches the common base type, which the conditional operator needs.
    ServiceSource->SetDataSet(on ? static_cast<TDataSet *>(ResultMDS) : ServiceFDS);
    ServiceGrid->SetDataSource(ServiceSource);
    QList<TDBGrid::TColumn> columns;
    for (const auto &[field, title] : ServiceColumns)
        columns.append({QLatin1String(field), ServiceTr(title), 90, true});
    // The result beside the document, where it is seen without scrolling.
    if (on)
        columns.insert(2, {QStringLiteral("RC_RESULT"), ServiceTr("Αποτέλεσμα"), 160, true});
    ServiceGrid->SetColumns(columns);
}

// Each call starts from the untouched m_statement, so conditions replace one another and do not
// pile up. "1 = 0" becomes "AND 1 = 0" before ORDER BY and yields columns but no rows. The grid
// returns to the filtered view even if results were showing.
void TMyDataServiceForm::ApplyCondition(const QString &condition)
{
    QString sql = m_statement;
    sql.replace(QLatin1String("/*FLT1*/"), QStringLiteral("AND ") + condition);
    ServiceFDS->Close();
    ServiceFDS->SetSelectSQL(sql);
    ServiceFDS->Open();
    ShowResults(false);
}

void TMyDataServiceForm::FilterClick()
{
    // Built on first use and then reused. Its fields come from ServiceFDS, which is why the
    // constructor already opens an empty query.
    if (!m_filter) {
        m_filter = new T_FilterForm(this);
        m_filter->AddDataSetFields(*ServiceFDS);
    }
    // An empty condition leaves the present list as it is and does not load every receipt.
    if (m_filter->exec() != mrOk || m_filter->Condition().isEmpty())
        return;
    ApplyCondition(m_filter->Condition());
}

void TMyDataServiceForm::ImportClick()
{
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      ServiceTr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // The whole file is read before LoadBarcodes empties the result list, so a cancelled dialog or
    // a file that does not open leaves earlier results alone.
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd())
        lines << stream.readLine();
    LoadBarcodes(lines);
}

// Appends to whatever ResultMDS holds; callers that want a fresh list close and reopen it first.
// It moves the source's cursor to the end and leaves RC_RESULT unset.
void TMyDataServiceForm::AppendResultRows(TFIBDataSet &source)
{
    for (source.First(); !source.Eof(); source.Next()) {
        ResultMDS->Append();
        for (const auto &[field, title] : ServiceColumns)
            ResultMDS->FieldByName(QLatin1String(field)).SetValue(source.FieldByName(QLatin1String(field)).Value());
        for (const char *key : {"RC_ID", "RC_POS"})
            ResultMDS->FieldByName(QLatin1String(key)).SetValue(source.FieldByName(QLatin1String(key)).Value());
        ResultMDS->Post();
    }
}

// Closing and reopening empties the in-memory list. The barcode is added to the statement's own
// conditions, so a receipt of a non-local branch or with a nonzero RC_STATE is not found, and a
// barcode matching several receipts adds a row for each.
void TMyDataServiceForm::LoadBarcodes(const QStringList &lines)
{
    ResultMDS->Close();
    ResultMDS->Open();
    ShowResults(true);
    TFIBDataSet lookup;
    QString sql = m_statement;
    sql.replace(QLatin1String("/*FLT1*/"), QLatin1String("AND R.RC_BARCODE=:BARCODE"));
    lookup.SetSelectSQL(sql);
    for (const QString &line : lines) {
        try {
            const QString text = line.trimmed();
            // Only the first space-separated token is used: "12345 3" looks up 12345. A line
            // without a token is skipped.
            qsizetype pos = 0;
            QString barcode;
            if (!NextCsvToken(pos, text, barcode, QLatin1Char(' ')))
                continue;
            // The query is closed before the next barcode is set, so that Open runs it again with
            // the new value.
            lookup.Close();
            lookup.ParamByName(QStringLiteral("BARCODE")).SetValue(barcode);
            lookup.Open();
            AppendResultRows(lookup);
        } catch (const std::exception &) {
            // A line that cannot be read adds nothing; the next one is read.
        }
    }
    lookup.Close();
    ResultMDS->First();
}

// Writes to the current row of ResultMDS, so the caller must have positioned it and the list must
// not be empty.
void TMyDataServiceForm::SetResult(const QString &result)
{
    ResultMDS->Edit();
    ResultMDS->FieldByName(QStringLiteral("RC_RESULT")).SetValue(result);
    ResultMDS->Post();
}

// With ask false the documents are sent without the question. Every row of the result list is sent
// in turn, and one failure does not stop the rest.
void TMyDataServiceForm::SendClick(bool ask)
{
    if (ask && AskQuestion(ServiceTr("Να αποσταλούν τα παραστατικά στην ΑΑΔΕ;"), QString(), mrYes) != mrYes)
        return;
    if (!ShowingResults()) {
        // The filtered view has no result column: its documents go to the result list first.
        ResultMDS->Close();
        ResultMDS->Open();
        AppendResultRows(*ServiceFDS);
        ShowResults(true);
    }
    // Built once, so all documents of the batch share the same login and connection.
    const TMyDataSendContext context = MyDataProgramContext();
    TCursorGuard hourglass;
    // The dataset's cursor is the loop position and also the row SetResult writes to, so nothing
    // inside the loop may move it.
    for (ResultMDS->First(); !ResultMDS->Eof(); ResultMDS->Next()) {
        // Declared inside the loop so that a mark from the previous document cannot carry over;
        // when the send throws, it stays empty and the row gets FailureText.
        TMyDataSendOutcome outcome;
        try {
            outcome = SendDocumentToMyData(ResultMDS->FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                                           ResultMDS->FieldByName(QStringLiteral("RC_POS")).AsInteger(),
                                           ResultMDS->FieldByName(QStringLiteral("RC_OPERATOR")).AsInteger(), false,
                                           MyDataSendMode::Always, context);
        } catch (const std::exception &) {
        }
        // An invoice the platform would refuse is not sent: its row says so (the
        // document's window tells why: amounts below zero, no line, the schema).
        SetResult(!outcome.Mark.isEmpty() ? outcome.Mark : !outcome.Refusal.isEmpty() ? RefusedText() : FailureText());
        // Lets the grid repaint, so results appear one by one during a long batch.
        QCoreApplication::processEvents();
    }
}

void TMyDataServiceForm::ShowDocument()
{
    // Takes the row from whichever dataset is showing; both carry RC_ID and RC_POS.
    TDataSet *rows = ServiceSource->DataSet();
    if (!rows || !rows->Active() || rows->IsEmpty())
        return;
    // Copied out because the details window is destroyed at the end of the inner block, before the
    // result is written.
    QString sent;
    {
        TMyDataDetailsForm details(this);
        details.BuildInvoice(rows->FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                             rows->FieldByName(QStringLiteral("RC_POS")).AsInteger());
        details.exec();
        sent = details.SentMarkResult;
    }
    // The filtered view has no result column, so only the result list is updated.
    if (ShowingResults())
        SetResult(sent.isEmpty() ? FailureText() : sent);
}
