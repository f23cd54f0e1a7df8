/*
 * Lists a period's receipts with their provider or myDATA marks and lets the user send, check and
 * open them. One dataset, ListFDS, serves both the grid and the commands: OpenList fills it from
 * the two dates, TypeChange rewrites its SQL from the kept template, and RowValue reads its
 * current record. The two batch commands walk the dataset, copy what they need into a vector, work
 * through that, and then call OpenList so the grid shows the stored outcome.
 */
#include "ProviderFrm.h"

#include "PendingSendReport.h"
#include "ProviderDetailsFrm.h"
#include "ProviderEntryPoints.h"
#include "ProviderPrm.h"
#include "ProviderSendFrm.h"

#include <tax/providers/ProviderDocumentExchange.h>
#include <tax/providers/ProviderDocumentStore.h>

#include <tax/mydata/AnswerJournal.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <functional>

namespace {

// PR_MARK prefers the provider's mark to the myDATA one, and TP tells which was found: 2 for
// PROVIDER, 1 for MYDATA, null for neither. The left joins keep receipts without a row in either
// table, which is how unsent ones get in. ORDER BY counts select columns (6 is PR_MARK, 2 the
// date, 3 the document), so a column inserted before them changes the sort. TXT1 is an SQL
// comment, so the text also runs as it stands, unfiltered.
const QString ProviderListSql = QStringLiteral(
    "SELECT CASE WHEN DS.DS_B2G = 'T' THEN 2 WHEN DS.DK_ID IN (0, 46) THEN 1 ELSE 3 END AS DOCTYPE, "
    "R.RC_DATE AS H_ISSUEDATE, DS.DS_CODE || COALESCE(R.RC_NO, '') AS RC_DOC, A.ACC_NAME, R.RC_VALUE, "
    "COALESCE(P.PR_MARK, M.MY_MARK) AS PR_MARK, "
    "CASE WHEN P.PR_MARK IS NOT NULL THEN 2 WHEN M.MY_MARK IS NOT NULL THEN 1 END AS TP, "
    "R.RC_ID, R.RC_POS, COALESCE(P.PR_QRCODE, M.MY_QRURL) AS PR_QRCODE, R.RC_OPERATOR, P.PR_FILENAME, "
    "P.PR_PUBLISH_STATUS, P.PR_AUTHENTICATION_CODE, P.PR_EXTERNAL_SYSTEMID, P.PR_CANCELLATIONMARK "
    "FROM RECEIPT R "
    "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
    "LEFT JOIN ACCOUNT A ON A.ACC_ID = R.ACC_ID "
    "LEFT JOIN PROVIDER P ON P.RC_ID = R.RC_ID AND P.RC_POS = R.RC_POS "
    "LEFT JOIN MYDATA M ON M.RC_ID = R.RC_ID AND M.RC_POS = R.RC_POS "
    "JOIN CASH C ON C.CA_POS = R.RC_POS "
    "JOIN BRANCH B ON B.BR_ID = C.BR_ID "
    "WHERE R.RC_DATE BETWEEN :RCDATE1 AND :RCDATE2 AND DS.INV_CODE IS NOT NULL /*TXT1*/ "
    "AND B.BR_LOCAL = 'T' AND R.RC_STATE = 0 "
    "ORDER BY 6, 2 DESC, 3 DESC");

// The rows of the list drawn by their provider state: no mark in light red, a
// cancelled one struck through, one with only the myDATA mark in blue.
class TProviderRowDelegate final : public QStyledItemDelegate
{
public:
    TProviderRowDelegate(TFIBDataSet *list, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_list(list)
    {
    }

protected:
    // Values are read by the painted row's number, not through the current record, so the model's
    // rows must match the dataset's. The base call comes first because it fills the option that
    // the colours and font below then change.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_list->Active())
            return;
        const int row = index.row();
        const QString mark = m_list->ValueAt(row, m_list->FieldByName(QStringLiteral("PR_MARK"))).toString();
        const QString cancelled =
            m_list->ValueAt(row, m_list->FieldByName(QStringLiteral("PR_CANCELLATIONMARK"))).toString();
        const int kind = m_list->ValueAt(row, m_list->FieldByName(QStringLiteral("TP"))).toInt();
        // The first match wins: an empty mark gives red even beside a cancellation mark, and a
        // cancelled row with TP 1 is struck through but not blue.
        if (mark.isEmpty()) {
            option->backgroundBrush = QColor(0xFF, 0x4F, 0x4F);
        } else if (!cancelled.isEmpty()) {
            option->font.setStrikeOut(true);
        } else if (kind == 1) {
            option->palette.setColor(QPalette::Text, QColor(0x00, 0x80, 0xFF));
        }
    }

private:
    TFIBDataSet *m_list;
};

} // namespace

TProviderForm::TProviderForm(QWidget *parent)
    : T_BForm(parent)
    , Date1Edt(new TDateEdit(PanMain))
    , Date2Edt(new TDateEdit(PanMain))
    , TypeCmb(new QComboBox(PanMain))
    , ListFDS(new TFIBDataSet(this))
    , ListSource(new TDataSource(this))
    , ListGrid(new TDBGrid(PanMain))
    , SendPendingBtn(new QPushButton(tr("Αποστολή εκκρεμών παραστατικών"), PanMain))
    , CheckB2GBtn(new QPushButton(tr("Έλέγχος B2G"), PanMain))
    , LogoBtn(new QPushButton(PanMain))
    , m_template(ProviderListSql)
{
    setObjectName(QStringLiteral("ProviderForm"));
    setWindowTitle(tr("Ηλεκτρονική τιμολόγηση"));
    for (QDateEdit *edit : {Date1Edt, Date2Edt}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDate(QDate::currentDate());
        // editingFinished comes from the user confirming or leaving the field, not from setDate,
        // so setting today's date runs no query and MoveFirstDateBack has to call OpenList itself.
        connect(edit, &QDateEdit::editingFinished, this, &TProviderForm::OpenList);
    }
    Date1Edt->setObjectName(QStringLiteral("Date1Edt"));
    Date2Edt->setObjectName(QStringLiteral("Date2Edt"));
    TypeCmb->setObjectName(QStringLiteral("TypeCmb"));
    // The order is shared with TypeFilter, which receives the index: retail receipts are item 3
    // here and case 3 there.
    TypeCmb->addItems({tr("Όλα τα παραστατικά"), tr("B2G - Παραστατικά δημοσίων συμβάσεων"), tr("B2B - Τιμολόγια"),
                       tr("B2C - Αποδείξεις λιανικής"), tr("Δελτία Διακίνησης")});
    SendPendingBtn->setObjectName(QStringLiteral("SendPendingBtn"));
    CheckB2GBtn->setObjectName(QStringLiteral("CheckB2GBtn"));
    LogoBtn->setObjectName(QStringLiteral("LogoBtn"));
    LogoBtn->setText(tr("Πάροχος"));
    LogoBtn->setFlat(true);

    ListFDS->setObjectName(QStringLiteral("ListFDS"));
    ListFDS->SetTag(-1);
    ListFDS->SetSelectSQL(m_template);
    ListFDS->AddField(QStringLiteral("STATUS_TEXT"), ftString, 20, fkCalculated);
    ListFDS->OnCalcFields = [](TDataSet &row) {
        row.FieldByName(QStringLiteral("STATUS_TEXT"))
            .SetAsString(PublishStatusText(row.FieldByName(QStringLiteral("PR_PUBLISH_STATUS")).Value()));
    };
    ListSource->SetDataSet(ListFDS);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->SetDataSource(ListSource);
    ListGrid->SetReadOnly(true);
    ListGrid->SetRowSelect(true);
    ListGrid->SetColumns({{QStringLiteral("H_ISSUEDATE"), tr("Ημερομηνία"), 80, true},
                          {QStringLiteral("RC_DOC"), tr("Παραστατικό"), 110, true},
                          {QStringLiteral("ACC_NAME"), tr("Λήπτης"), 180, true},
                          {QStringLiteral("RC_VALUE"), tr("Αξία"), 80, true},
                          {QStringLiteral("PR_MARK"), tr("Μ.ΑΡ.Κ."), 120, true},
                          {QStringLiteral("PR_CANCELLATIONMARK"), tr("Μ.ΑΡ.Κ. Ακύρωσης"), 120, true},
                          {QStringLiteral("STATUS_TEXT"), tr("Κατάσταση"), 90, true}});
    ListGrid->setItemDelegate(new TProviderRowDelegate(ListFDS, ListGrid));
    const QList<std::pair<QString, void (TProviderForm::*)()>> entries{
        {tr("Αντιγραφή ΜΑΡΚ"), &TProviderForm::CopyMarkClick},
        {tr("Επιβεβαίωση παραστατικού στον Πάροχο"), &TProviderForm::VerifyClick},
        {tr("Ανοιγμα παρασταικού PDF"), &TProviderForm::OpenPdfClick}};
    ListGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto &[text, slot] : entries) {
        auto *action = new QAction(text, ListGrid);
        ListGrid->addAction(action);
        // The slot is captured by copy, since entries is gone once the constructor returns and the
        // action fires later.
        connect(action, &QAction::triggered, this, [this, slot] { RunShowingErrors([this, slot] { (this->*slot)(); }); });
    }

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("Από"), PanMain));
    filters->addWidget(Date1Edt);
    filters->addWidget(new QLabel(tr("Έως"), PanMain));
    filters->addWidget(Date2Edt);
    filters->addWidget(new QLabel(tr("Τύπος"), PanMain));
    filters->addWidget(TypeCmb, 1);
    // The longest document type is read in the open list; closed, the box takes what the row leaves.
    TypeCmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TypeCmb->setMinimumContentsLength(18);
    auto *commands = new QHBoxLayout;
    commands->addWidget(SendPendingBtn);
    commands->addWidget(CheckB2GBtn);
    commands->addStretch();
    commands->addWidget(LogoBtn);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(filters);
    layout->addWidget(ListGrid, 1);
    layout->addLayout(commands);
    ListGrid->setMinimumHeight(160);
    // The window opens wide enough for every column when the work area allows.
    ListGrid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);

    // This has to come after addItems: filling the empty box moves its index from -1 to 0, which
    // would otherwise run TypeChange, and with it a query, inside the constructor.
    connect(TypeCmb, &QComboBox::currentIndexChanged, this, &TProviderForm::TypeChange);
    connect(SendPendingBtn, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { SendPendingClick(); }); });
    connect(CheckB2GBtn, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { CheckB2GClick(); }); });
    connect(LogoBtn, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { LogoClick(); }); });
    connect(ListGrid, &QAbstractItemView::doubleClicked, this, [this] { RunShowingErrors([this] { GridDblClick(); }); });
    resize(730, 400);
}

TProviderForm::~TProviderForm() = default;

QString TProviderForm::TypeFilter(int item)
{
    switch (item) {
    case 1:
        return QStringLiteral("AND DS.DS_B2G='T' ");
    case 2:
        return QStringLiteral("AND (DS.DS_B2G = 'F' OR  DS.DS_B2G IS NULL) AND DS.DK_ID NOT IN(0,46)");
    case 3:
        return QStringLiteral("AND (DS.DS_B2G = 'F' OR  DS.DS_B2G IS NULL) AND DS.DK_ID IN(0,46) ");
    case 4:
        return QStringLiteral("AND (DS.INV_CODE = '9.3') ");
    default:
        return QString();
    }
}

// The null test comes first because toInt turns a null into 0, which would read as Pending. An
// unlisted code, such as 7, gives empty text too.
QString TProviderForm::PublishStatusText(const QVariant &status)
{
    if (status.isNull() || !status.isValid())
        return QString();
    switch (status.toInt()) {
    case 0: return QStringLiteral("Pending");
    case 1: return QStringLiteral("Sending");
    case 2: return QStringLiteral("Transmitted");
    case 3: return QStringLiteral("Processing");
    case 4: return QStringLiteral("Paid");
    case 5: return QStringLiteral("Rejected");
    case 6: return QStringLiteral("UnderQuery");
    case 10: return QStringLiteral("Failed");
    default: return QString();
    }
}

void TProviderForm::FormShow()
{
    T_BForm::FormShow();
    // MoveFirstDateBack may have opened the list before the window is shown; its result is then
    // kept.
    if (!ListFDS->Active())
        OpenList();
}

void TProviderForm::OpenList()
{
    if (!DataMod)
        return;
    // Acceptances the journal kept while their row could not be written are stored first.
    try {
        // This runs ahead of the query so that marks stored here are already in the rows it reads.
        TProviderDocumentStore store(DataMod->IBase);
        TAnswerJournal journal(ProviderJournalPath());
        TProviderDocumentExchange::StoreJournalResults(store, journal);
    } catch (const std::exception &) {
        // The journal stays for the next look.
    }
    // The dates are set at each opening because TypeChange may just have replaced the SQL. A first
    // date later than the second gives an empty list, as BETWEEN then matches nothing.
    ListFDS->Close();
    ListFDS->ParamByName(QStringLiteral("RCDATE1")).SetValue(Date1Edt->date());
    ListFDS->ParamByName(QStringLiteral("RCDATE2")).SetValue(Date2Edt->date());
    ListFDS->Open();
}

// Counts from today, not from the date shown: on 10 March, 3 gives 7 March whatever stood there.
// The second date stays as it is.
void TProviderForm::MoveFirstDateBack(int days)
{
    Date1Edt->setDate(QDate::currentDate().addDays(-days));
    OpenList();
}

// The filter goes into a fresh copy of m_template, because the SQL in use has lost the marker
// after the first change and could not take another filter.
void TProviderForm::TypeChange(int item)
{
    ListFDS->Close();
    ListFDS->SetSelectSQL(QString(m_template).replace(QStringLiteral("/*TXT1*/"), TypeFilter(item)));
    OpenList();
}

// With the list closed or empty this gives an invalid QVariant, which reads as null, empty text or
// 0. GridDblClick uses that to notice that there is no row.
QVariant TProviderForm::RowValue(const char *field) const
{
    if (!ListFDS->Active() || ListFDS->IsEmpty())
        return {};
    return ListFDS->FieldByName(QLatin1String(field)).Value();
}

// Works in two passes: the pending rows are copied out first and, once the user agrees, sent from
// the copy. The sending loop thus does not depend on the dataset's current record.
void TProviderForm::SendPendingClick()
{
    if (!ListFDS->Active())
        return;
    const QString missing = ProviderMissingSettingsText();
    if (!missing.isEmpty()) {
        ShowMessageKind(missing, QString(), MessageIcon::Warning);
        return;
    }
    struct TPending
    {
        QString ExternalId, AuthenticationCode;
        qint32 RcId, RcPos, Operator;
    };
    std::vector<TPending> pending;
    ListFDS->DisableControls();
    {
        TCursorGuard hourglass;
        ListFDS->FetchAll();
        for (ListFDS->First(); !ListFDS->Eof(); ListFDS->Next()) {
            // PR_MARK already falls back to the myDATA mark, so a row with just that one is not
            // pending.
            if (!RowValue("PR_MARK").toString().isEmpty())
                continue;
            pending.push_back({RowValue("PR_EXTERNAL_SYSTEMID").toString(), RowValue("PR_AUTHENTICATION_CODE").toString(),
                               RowValue("RC_ID").toInt(), RowValue("RC_POS").toInt(), RowValue("RC_OPERATOR").toInt()});
        }
    }
    ListFDS->EnableControls();
    if (pending.empty()) {
        ShowMessageKind(PendingSendReportText(0, 0), QString(), MessageIcon::Information);
        return;
    }
    if (AskQuestion(tr("Να αποσταλούν τα παραστατικά στον Πάροχο;"), QString(), mrYes) != mrYes)
        return;
    int accepted = 0;
    ListFDS->DisableControls();
    for (const TPending &row : pending) {
        TCursorGuard hourglass;
        // Each document gets its own RunShowingErrors call, and an exception leaves accepted
        // unchanged because the count goes up after the call has returned.
        RunShowingErrors([&row, &accepted] {
            const qint32 kind = ProviderFailureKind(row.AuthenticationCode);
            // For kinds 2 and 3 the provider may hold the document already, so recovery is tried
            // before a new send; the send window opens if it brings nothing.
            if (kind == 2 || kind == 3) {
                TProviderSendForm form;
                if (ProviderRecoverDocument(&form, row.ExternalId, row.RcId, row.RcPos))
                    ++accepted;
                else
                    form.exec();
            } else {
                // A stored external id is used again, so a repeated send carries the same id; a
                // new key is made for a row without one.
                const QString id = row.ExternalId.isEmpty() ? NewGuidKey() : row.ExternalId;
                if (!SendDocumentToProvider(id, row.RcId, row.RcPos, true, 3, row.Operator).Mark.isEmpty())
                    ++accepted;
            }
        });
    }
    // The reload comes before the controls are enabled, so the grid goes straight to the new rows.
    OpenList();
    ListFDS->EnableControls();
    ShowMessageKind(PendingSendReportText(accepted, int(pending.size())), QString(), MessageIcon::Information);
}

void TProviderForm::CheckB2GClick()
{
    if (!ListFDS->Active())
        return;
    ListFDS->FetchAll();
    struct TDocument
    {
        QString ExternalId;
        qint32 RcId, RcPos;
    };
    std::vector<TDocument> documents;
    for (ListFDS->First(); !ListFDS->Eof(); ListFDS->Next()) {
        const QVariant status = RowValue("PR_PUBLISH_STATUS");
        // Codes 0 to 3, Pending to Processing, are asked for again; from 4, Paid, upwards they are
        // passed over. Without the null test a row with no status would count as 0 and be asked
        // for too.
        if (status.isNull() || status.toInt() >= 4)
            continue;
        documents.push_back({RowValue("PR_EXTERNAL_SYSTEMID").toString(), RowValue("RC_ID").toInt(),
                             RowValue("RC_POS").toInt()});
    }
    for (const TDocument &document : documents)
        RunShowingErrors([&document] {
            ProviderRefreshPublishStatus(document.ExternalId, document.RcId, document.RcPos, true);
        });
    OpenList();
}

void TProviderForm::GridDblClick()
{
    if (RowValue("RC_ID").isNull())
        return;
    // Taken before the reload, because OpenList runs the query again and the current row is lost.
    // It is a row number, not a document key.
    const int position = ListFDS->RecNo();
    TProviderDetailsForm details(this);
    QString json;
    details.BuildDocumentJson(RowValue("PR_EXTERNAL_SYSTEMID").toString(), RowValue("RC_ID").toInt(),
                              RowValue("RC_POS").toInt(), json);
    if (!json.isEmpty()) {
        details.exec();
        OpenList();
    }
    // The reopened list may not have read that far yet, so FetchTo has to succeed before the
    // cursor moves; otherwise it stays where OpenList left it.
    if (ListFDS->Active() && position > 0 && ListFDS->FetchTo(position))
        ListFDS->SetRecNo(position);
}

void TProviderForm::CopyMarkClick()
{
    const QString mark = RowValue("PR_MARK").toString();
    if (!mark.isEmpty())
        QApplication::clipboard()->setText(mark);
}

void TProviderForm::VerifyClick()
{
    // The link follows the same fallback as the mark: the provider's PR_QRCODE, or MY_QRURL where
    // there is none.
    OpenProviderLink(RowValue("PR_QRCODE").toString());
}

void TProviderForm::OpenPdfClick()
{
    TProviderDetailsForm::OpenDocumentPdfs(RowValue("PR_FILENAME").toString(), RowValue("RC_DOC").toString());
}

void TProviderForm::LogoClick()
{
    // This settings form is never shown; it is built for its provider object and credits text and
    // ends with the call.
    TProviderParamForm params;
    const QString credits = params.GetCreditsText();
    if (!credits.isEmpty())
        ShowMessageKind(credits, QString(), MessageIcon::Information);
}
