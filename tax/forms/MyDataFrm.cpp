/*
 * Lists the documents of a period with their tax platform marks and sends those that have none.
 * The constructor joins one statement from two halves, ordinary documents and delivery notes,
 * which differ in their first date; OpenList copies it, puts in the type filter and the dates, and
 * runs it. The other commands work on the open ListFDS: some read its current row, while
 * SendPendingClick walks all of it. ShowDocument and SendPendingClick call OpenList again
 * afterwards, so that the list shows what they changed.
 */
#include "MyDataFrm.h"

#include "MyDataDetailsFrm.h"
#include "MyDataSendFrm.h"
#include "MyDataXmlView.h"
#include "PendingSendReport.h"

#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/MyDataTransmission.h>

#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString ListTr(const char *text)
{
    return QCoreApplication::translate("TMyDataForm", text);
}

// The documents of one half; "/*TXT1*/" takes the type filter.
QString ListHalf(int kind, const char *dateCondition, const char *seriesCondition)
{
    // The column order matters: the constructor sorts the union by position, where 6 is MY_MARK
    // and 2 is H_ISSUEDATE, so a column inserted before them changes the sort. COALESCE keeps the
    // series code visible when there is no number, since joining a NULL would make the entire text
    // NULL. The left joins keep documents without an account or a MYDATA row; the latter come out
    // with a NULL mark, which is how pending ones are recognised.
    return QStringLiteral("SELECT %1 AS T, R.RC_DATE AS H_ISSUEDATE, DS.DS_CODE || COALESCE(R.RC_NO, '') AS RC_DOC,"
                          " A.ACC_NAME, R.RC_VALUE, M.MY_MARK, M.MY_QRURL, M.MY_CANCELATIONMARK,"
                          " M.MY_CANCELATIONDATE, R.RC_ID, R.RC_POS, R.RC_OPERATOR")
               .arg(kind)
        + QStringLiteral(" FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID"
                         " LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID"
                         " LEFT JOIN MYDATA M ON M.RC_ID = R.RC_ID AND M.RC_POS = R.RC_POS"
                         " WHERE DS.INV_CODE IS NOT NULL AND R.RC_STATE = 0 AND ")
        + QLatin1String(seriesCondition) + QLatin1String(" AND ") + QLatin1String(dateCondition)
        + QStringLiteral(" AND EXISTS (SELECT 1 FROM CASH C JOIN BRANCH B ON B.BR_ID = C.BR_ID"
                         " WHERE C.CA_POS = R.RC_POS AND B.BR_LOCAL = 'T') /*TXT1*/");
}

// Indexed by the position in TypeFilter, so the order must match its items. The condition goes
// into both halves; with index 1 the delivery note half asks for 'T' and for 'F' or NULL at once
// and so returns no rows.
const char *const TypeConditions[] = {"", "AND (DS.DS_DELIVERYNOTE = 'F' OR DS.DS_DELIVERYNOTE IS NULL)",
                                      "AND DS.DS_DELIVERYNOTE = 'T' "};

} // namespace

TMyDataForm::TMyDataForm(QWidget *parent)
    : T_BForm(parent), EdDate1(new TDateEdit(PanMain)), EdDate2(new TDateEdit(PanMain)),
      TypeFilter(new QComboBox(PanMain)),
      BtnSendPending(new QPushButton(ListTr("Αποστολή εκκρεμών παραστατικών"), PanMain)),
      ListFDS(new TFIBDataSet(this)), ListSource(new TDataSource(this)), ListGrid(new TDBGrid(PanMain)),
      PopupMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("MyDataFrm"));
    setWindowTitle(ListTr("Αποστολή παραστατικών στην ΑΑΔΕ"));
    // Both halves keep every row; documents without a mark come first.
    m_statement = ListHalf(0, "R.RC_DATE BETWEEN :RCDATE1 AND :RCDATE2",
                           "(DS.DS_DELIVERYNOTE = 'F' OR DS.DS_DELIVERYNOTE IS NULL)")
        + QStringLiteral(" UNION ALL ")
        + ListHalf(1, "R.RC_DATE BETWEEN :DNDATE1 AND :RCDATE2", "DS.DS_DELIVERYNOTE = 'T'")
        + QStringLiteral(" ORDER BY 6, 2");
    ListFDS->SetName(QStringLiteral("ListFDS"));
    ListSource->SetDataSet(ListFDS);
    ListGrid->SetDataSource(ListSource);
    ListGrid->SetReadOnly(true);
    ListGrid->SetRowSelect(true);
    ListGrid->SetColumns({{QStringLiteral("H_ISSUEDATE"), ListTr("Ημερομηνία"), 80, true},
                          {QStringLiteral("RC_DOC"), ListTr("Παραστατικό"), 100, true},
                          {QStringLiteral("ACC_NAME"), ListTr("Επωνυμία"), 180, true},
                          {QStringLiteral("RC_VALUE"), ListTr("Αξία"), 70, true},
                          {QStringLiteral("MY_MARK"), ListTr("Μ.ΑΡ.Κ."), 120, true},
                          {QStringLiteral("MY_CANCELATIONMARK"), ListTr("Μ.ΑΡ.Κ. Ακύρωσης"), 120, true},
                          {QStringLiteral("MY_CANCELATIONDATE"), ListTr("Ημ. Ακύρωσης"), 80, true}});
    // A cancelled document is struck out, one without a mark in light red.
    const auto rowValue = [this](const QModelIndex &index, const char *field) {
        // The value is found through the grid's columns, and a field that is not among them reads
        // as empty. Dropping the MY_MARK column would therefore colour each row as unsent, and
        // dropping MY_CANCELATIONMARK would end the striking out.
        const QList<TDBGrid::TColumn> columns = ListGrid->Columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].FieldName == QLatin1String(field))
                return index.sibling(index.row(), c).data(TDataSetModel::ValueRole).toString();
        return QString();
    };
    // The delegates form a chain: this one is given the grid's own delegate and the next one is
    // given this one, so only the last has to be installed on the grid.
    auto *struck = new TMarkedCellDelegate(
        ListGrid->itemDelegate(),
        [rowValue](const QModelIndex &index) { return !rowValue(index, "MY_CANCELATIONMARK").isEmpty(); }, QColor(),
        ListGrid);
    struck->SetMarkedFont(false, true);
    auto *unsent = new TMarkedCellDelegate(
        struck, [rowValue](const QModelIndex &index) { return rowValue(index, "MY_MARK").isEmpty(); },
        QColor(255, 79, 79), ListGrid);
    ListGrid->setItemDelegate(unsent);

    TypeFilter->addItems({ListTr("Όλα τα παραστατικά"), ListTr("Παραστατικά "), ListTr("Δελτία διακίνησης")});
    EdDate1->setDate(QDate::currentDate());
    EdDate2->setDate(QDate::currentDate());
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(ListTr("Από"), PanMain));
    top->addWidget(EdDate1);
    top->addWidget(new QLabel(ListTr("Έως"), PanMain));
    top->addWidget(EdDate2);
    top->addWidget(TypeFilter);
    top->addStretch();
    auto *commands = new QHBoxLayout;
    commands->addWidget(BtnSendPending);
    commands->addStretch();
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(top);
    layout->addWidget(ListGrid, 1);
    layout->addLayout(commands);
    // The window opens wide enough for every column when the work area allows.
    ListGrid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);

    PopupMenu->addAction(ListTr("Αντιγραφή ΜΑΡΚ"), this, [this] { CopyMarkClick(); });
    PopupMenu->addAction(ListTr("Επιβεβαίωση παραστατικού ΑΑΔΕ"), this, [this] { ConfirmClick(); });
    ListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->exec(ListGrid->viewport()->mapToGlobal(at)); });
    connect(ListGrid, &QAbstractItemView::doubleClicked, this, [this] { ShowDocument(); });
    // editingFinished comes when the user leaves the field or presses Enter, so the query does not
    // run for each digit typed.
    connect(EdDate1, &QDateEdit::editingFinished, this, [this] { OpenList(); });
    connect(EdDate2, &QDateEdit::editingFinished, this, [this] { OpenList(); });
    // activated is emitted for a user's choice only, so the setCurrentIndex call inside
    // SetTypeFilter does not come back here and open the list twice.
    connect(TypeFilter, &QComboBox::activated, this, [this](int index) { SetTypeFilter(index); });
    // The lambda drops the checked flag of clicked. Passed on, it would arrive as ask = false and
    // the sending would start without the question.
    connect(BtnSendPending, &QPushButton::clicked, this, [this] { SendPendingClick(); });
    resize(700, 400);
}

TMyDataForm::~TMyDataForm() = default;

void TMyDataForm::FormCreate()
{
    T_BForm::FormCreate();
}

// The journal is settled before OpenList, so the query already sees what the settling stored.
void TMyDataForm::FormShow()
{
    T_BForm::FormShow();
    SettleMyDataJournal(true);
    OpenList();
}

// Only sets the date: setDate does not emit editingFinished, so the list is not reopened here.
// FormShow or a call to OpenList has to follow. With 7 days on the 10th of a month, the first date
// becomes the 3rd.
void TMyDataForm::MoveFirstDateBack(int days)
{
    EdDate1->setDate(QDate::currentDate().addDays(-days));
}

void TMyDataForm::SetTypeFilter(int index)
{
    if (TypeFilter->currentIndex() != index)
        TypeFilter->setCurrentIndex(index);
    OpenList();
}

// Closes the dataset, gives it the new text and then the parameters, in that order because the
// parameters belong to the statement. The two halves share the last date but not the first one.
void TMyDataForm::OpenList()
{
    const QDate first = EdDate1->date();
    const QDate docDate = GetAppInfoDate(QStringLiteral("MYDATA_DOCDATE"), QDateTime(QDate::currentDate(), {})).date();
    // Works on a copy, so m_statement keeps its markers for the next choice of filter. qBound
    // turns the combo's -1 (nothing selected) into 0, the entry without a condition.
    QString sql = m_statement;
    sql.replace(QLatin1String("/*TXT1*/"), QLatin1String(TypeConditions[qBound(0, TypeFilter->currentIndex(), 2)]));
    ListFDS->Close();
    ListFDS->SetSelectSQL(sql);
    ListFDS->ParamByName(QStringLiteral("RCDATE1")).SetValue(first);
    ListFDS->ParamByName(QStringLiteral("RCDATE2")).SetValue(EdDate2->date());
    // Delivery notes start at the later of the two dates. With a first date of 1 January and
    // MYDATA_DOCDATE at 15 March, they are listed from 15 March and the other documents from 1
    // January. The setting's default is today.
    ListFDS->ParamByName(QStringLiteral("DNDATE1")).SetValue(docDate.isValid() && docDate > first ? docDate : first);
    ListFDS->Open();
}

void TMyDataForm::ShowDocument()
{
    if (!ListFDS->Active() || ListFDS->IsEmpty())
        return;
    // The key is read before the dialog, because OpenList replaces the rows and the current
    // position with them. Locate then uses both parts to return to the same document.
    const QVariantList key{ListFDS->FieldByName(QStringLiteral("RC_ID")).Value(),
                           ListFDS->FieldByName(QStringLiteral("RC_POS")).Value()};
    {
        TMyDataDetailsForm details(this);
        details.BuildInvoice(key[0].toInt(), key[1].toInt());
        details.exec();
    }
    OpenList();
    ListFDS->Locate(QStringLiteral("RC_ID;RC_POS"), key);
}

// Pending means listed without a mark, so the dates and the type filter on screen decide what is
// sent. The documents are collected first and sent afterwards, which keeps the sending independent
// of the dataset's cursor. Missing settings, an empty collection or a refused question end the
// method before anything is sent.
void TMyDataForm::SendPendingClick(bool ask)
{
    if (!ListFDS->Active())
        return;
    const QString missing = MyDataMissingSettingsText(TMyDataSettings::Read());
    if (!missing.isEmpty()) {
        ShowMessageKind(missing, QString(), MessageIcon::Warning);
        return;
    }
    struct TPending
    {
        int rcId, rcPos, user;
    };
    std::vector<TPending> pending;
    {
        TCursorGuard hourglass;
        ListFDS->DisableControls();
        ListFDS->First();
        while (!ListFDS->Eof()) {
            if (ListFDS->FieldByName(QStringLiteral("MY_MARK")).AsString().isEmpty())
                pending.push_back({ListFDS->FieldByName(QStringLiteral("RC_ID")).AsInteger(),
                                   ListFDS->FieldByName(QStringLiteral("RC_POS")).AsInteger(),
                                   ListFDS->FieldByName(QStringLiteral("RC_OPERATOR")).AsInteger()});
            ListFDS->Next();
        }
        ListFDS->EnableControls();
    }
    if (pending.empty()) {
        ShowMessageKind(PendingSendReportText(0, 0), QString(), MessageIcon::Information);
        return;
    }
    // ask is tested first, so with false the question is not shown at all.
    if (ask && AskQuestion(ListTr("Να αποσταλούν τα παραστατικά στην ΑΑΔΕ;"), QString(), mrYes) != mrYes)
        return;
    const TMyDataSendContext context = MyDataProgramContext();
    int accepted = 0;
    for (const TPending &document : pending) {
        TCursorGuard hourglass;
        // The try block stands inside the loop, so one failing document shows its message and the
        // next is still sent. Only answers with a mark are counted: of five documents, one that
        // throws and one that returns no mark give a report of 3 out of 5.
        try {
            if (!SendDocumentToMyData(document.rcId, document.rcPos, document.user, true, MyDataSendMode::Always,
                                      context)
                     .Mark.isEmpty())
                ++accepted;
        } catch (const std::exception &e) {
            hourglass.Restore();
            ShowMessageKind(QString::fromUtf8(e.what()), QString(), MessageIcon::Error);
        }
    }
    OpenList();
    ShowMessageKind(PendingSendReportText(accepted, int(pending.size())), QString(), MessageIcon::Information);
}

void TMyDataForm::CopyMarkClick()
{
    if (!ListFDS->Active() || ListFDS->IsEmpty())
        return;
    const QString mark = ListFDS->FieldByName(QStringLiteral("MY_MARK")).AsString();
    // Without a mark the clipboard keeps what it had.
    if (!mark.isEmpty())
        QApplication::clipboard()->setText(mark);
}

void TMyDataForm::ConfirmClick()
{
    if (!ListFDS->Active() || ListFDS->IsEmpty())
        return;
    const QString url = ListFDS->FieldByName(QStringLiteral("MY_QRURL")).AsString();
    // A document without a stored address is passed over silently.
    if (!url.isEmpty())
        OpenConfirmationAddress(url);
}
