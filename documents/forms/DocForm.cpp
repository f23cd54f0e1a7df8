/*
 * Drives the window of one document type: a RECEIPT header with its party, a grid of detail rows
 * and, where set, separate payments, all on the form's transaction. The constructor declares the
 * header and wires the form's actions; SetDetail and SetPayments must come before FormCreate,
 * which builds the save object from them. Saving passes from ActionBeforePost through
 * ActionBeforeCacheUpd to ActionAfterCacheUpd, with FillSaveOptions carrying the form's state into
 * m_save. Header changes arrive through HeaderFieldChanged, where a new series brings its number,
 * kind and party. Refuse and Confirm decide whether the user is asked or the form works
 * unattended.
 */
#include "DocForm.h"

#include "DocPay.h"
#include "DocumentPrint.h"

#include <documents/model/DocumentChecks.h>
#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentNumbering.h>
#include <documents/model/DocumentRowWriter.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/MarkedCellDelegate.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/datacontrols/fielddatalink.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/forms/DataControl.h>
#include <core/forms/FormOptions.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QPushButton>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Sql(const char *text)
{
    return QLatin1String(text);
}

// The joined part of the header: series, kind, tax-platform mark, party and second party.
QString HeaderSelect()
{
    // DOCSERIES is joined strictly, so a document needs its series to be listed, while a missing
    // kind or party only leaves nulls. The subquery takes the mark with the highest MY_ID. The
    // zero columns give the totals typed fields of three decimals that RECEIPT is not asked for.
    // The text ends in a blank because callers append their WHERE or ORDER BY to it.
    return Sql("SELECT DOC.*, DS.DS_CODE, DS.DS_FLAG, DK.DK_TYPE, DK.DK_DESC, "
               "(SELECT FIRST 1 MY.MY_MARK FROM MYDATA MY WHERE MY.RC_ID = DOC.RC_ID AND MY.RC_POS = DOC.RC_POS "
               "ORDER BY MY.MY_ID DESC) AS MY_MARK, "
               "ACC.ACC_CODE, ACC.ACC_NAME, ACC.ACC_DNAME, ACC.ACC_AFM, ACC.ACC_DOY, ACC.ACC_JOB, ACC.ACC_ADDR1, "
               "ACC.ACC_ADDR1NO, ACC.ACC_ADDR2, ACC.ACC_ZIP, ACC.ACC_AREA, ACC.ACC_CITY, ACC.ACC_PHONE1, ACC.ACC_PHONE2, "
               "ACC.ACC_MOBILE, ACC.ACC_FAX, ACC.ACC_EMAIL, ACC.ACC_VATFLAG, ACC.ACC_PRICEID, ACC.ACC_DISCP, "
               "ACC.ACC_COMMENTS, ACC.ACC_TYPE, "
               "DLV.ACC_CODE AS DLV_CODE, DLV.ACC_NAME AS DLV_NAME, DLV.ACC_AFM AS DLV_AFM, DLV.ACC_DOY AS DLV_DOY, "
               "DLV.ACC_ADDR1 AS DLV_ADDR1, DLV.ACC_ADDR2 AS DLV_ADDR2, DLV.ACC_PHONE1 AS DLV_PHONE1, "
               "DLV.ACC_PHONE2 AS DLV_PHONE2, DLV.ACC_ZIP AS DLV_ZIP, DLV.ACC_AREA AS DLV_AREA, DLV.ACC_JOB AS DLV_JOB, "
               "CAST(0 AS NUMERIC(18,3)) AS RC_QUANT, CAST(0 AS NUMERIC(18,3)) AS RC_NETVAL, "
               "CAST(0 AS NUMERIC(18,3)) AS RC_FPA, CAST(0 AS NUMERIC(18,3)) AS RC_DISCP, "
               "CAST(0 AS NUMERIC(18,3)) AS DOC_PAYMENT, CAST(0 AS NUMERIC(18,3)) AS DOC_PAYTOTAL, "
               "CAST(0 AS NUMERIC(18,3)) AS DOC_PAYREFUND "
               "FROM RECEIPT DOC JOIN DOCSERIES DS ON DS.DS_ID = DOC.DS_ID LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID "
               "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = DOC.ACC_ID LEFT JOIN ACCOUNT DLV ON DLV.ACC_ID = DOC.ACC2_ID ");
}

// The master window of a party of a type, and its right id; empty for types without one.
std::pair<QString, int> PartyWindow(int docType)
{
    // Types that share a kind of party share its window; an empty name tells PartyDblClick that
    // there is nothing to open.
    switch (docType) {
    case 1:
    case 3:
    case 9:
        return {QStringLiteral("TSupplierForm"), 30001};
    case 2:
    case 4:
        return {QStringLiteral("TCustomerForm"), 20001};
    case 7:
        return {QStringLiteral("TAccountExpForm"), 80001};
    case 8:
        return {QStringLiteral("TAccountIncForm"), 80004};
    default:
        return {QString(), 0};
    }
}

bool HasRow(fb::Transaction &transaction, const QString &sql, const QString &name, const QString &value)
{
    // Only the first column is looked at, so a row holding null there counts as no row.
    return !fb::SelectValue(transaction, sql, {{name, value}}).isNull();
}

} // namespace

// Builds what does not depend on the later settings of the form. The header dataset has to exist
// before the panel, whose controls bind to the master source and to DocSeriesSource; the series
// statement waits for FormCreate, because it depends on AllTypes.
TDocForm::TDocForm(int docType, QWidget *parent)
    : T_GenDbForm(parent)
    , m_docType(docType)
    , m_lists(*this, IBTransaction())
{
    setObjectName(QStringLiteral("DocForm"));
    m_partyType = PartyTypeOf(TDocType(docType));
    m_payKindType = PayKindTypeOf(TDocType(docType));
    SetReportKind(3);
    DeclareHeader();

    DocSeriesFDS = new TFIBDataSet(this);
    DocSeriesFDS->setObjectName(QStringLiteral("DocSeriesFDS"));
    DocSeriesFDS->SetTag(-1);
    DocSeriesFDS->SetTransaction(&IBTransaction());
    DocSeriesSource = new TDataSource(this);
    DocSeriesSource->SetDataSet(DocSeriesFDS);

    // Payment kinds and modes are limited to the kind type belonging to this document type, so the
    // lists offer no mode of another type.
    const QString payKind = QString::number(m_payKindType);
    CommendFDS = m_lists.Query(QStringLiteral("CommendFDS"), Sql("SELECT CO_NO, CO_COMMEND FROM COMMEND ORDER BY CO_NO"));
    PayKindFDS = m_lists.Query(QStringLiteral("PayKindFDS"),
                               Sql("SELECT PK_ID, PK_DESC, PK_CC_F, PK_CHK_F FROM PAYKIND WHERE PK_TYPE = ") + payKind
                                   + Sql(" ORDER BY PK_ID"));
    const QString modes = Sql("SELECT PM.*, PK.PK_DESC, PK.PK_CASH_F, PK.PK_CC_F, PK.PK_CHK_F, CUR.CUR_CODE "
                              "FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
                              "LEFT JOIN CURRENCY CUR ON CUR.CUR_ID = PM.CUR_ID WHERE PK.PK_TYPE = ")
                          + payKind + Sql(" ORDER BY PM.PM_CODE");
    // Both datasets run the same statement but keep their own current row, so finding a mode in
    // one does not move the other.
    PayModeFDS = m_lists.Query(QStringLiteral("PayModeFDS"), modes);
    PayModeLookupFDS = m_lists.Query(QStringLiteral("PayModeLookupFDS"), modes);
    m_lists.Query(QStringLiteral("UsersFDS"), Sql("SELECT USER_ID, USER_CODE, USER_NAME FROM USERS ORDER BY USER_CODE"));
    m_lists.Query(QStringLiteral("CashFDS"), Sql("SELECT * FROM CASH ORDER BY CA_NO"), QStringLiteral("CASH"));
    m_lists.Query(QStringLiteral("SellerFDS"),
                  Sql("SELECT SL_ID, SL_CODE, SL_DESC FROM SELLER WHERE SL_ACTIVE = 'T' ORDER BY SL_CODE"));
    m_lists.Query(QStringLiteral("CreditCardFDS"), Sql("SELECT * FROM CREDITCARD"));
    m_lists.Query(QStringLiteral("TerminalFDS"),
                  Sql("SELECT * FROM TERMINAL WHERE TR_ENABLE = 'T' AND TR_KIND = 2 AND TR_PCNAME = :PC_NAME "
                      "ORDER BY TR_DESC"),
                  QStringLiteral("TERMINAL"));

    BuildHeaderPanel();

    OpenPartyWindow = [](const QString &className, const QString &condition, int rightId) {
        return OpenRecordWindowModal(className, condition, rightId);
    };
    // The list works on the comments dataset itself, so after an accepted choice its current row
    // is the chosen comment. An empty text stands for a cancelled list.
    PickComment = [this](TDataSet &comments) {
        T_ListForm list(this);
        list.setWindowTitle(tr("Έτοιμα σχόλια"));
        list.SrcList->SetDataSet(&comments);
        list.GrdList->SetColumns({{QStringLiteral("CO_COMMEND"), tr("Σχόλιο"), 300, true}});
        if (list.exec() != QDialog::Accepted)
            return QString();
        return comments.FieldByName(QStringLiteral("CO_COMMEND")).AsString();
    };

    TFormAction &action = FormAction();
    // The handler may be called for rows of other datasets too; only a new header gets the
    // document defaults.
    action.OnDefaultValues = [this](TDataSet &row) {
        if (&row == DocumentFDS)
            SetDocumentDefaults();
    };
    action.OnEdit = [this](bool &result) { ActionEdit(result); };
    action.BeforeDelete = [this](bool &result) { ActionBeforeDelete(result); };
    action.AfterDelete = [this] { m_deleting = false; };
    action.BeforePost = [this](bool &result) { ActionBeforePost(result); };
    // Refuse answers true when it has refused, hence the comparison with false: a document with
    // lines goes on to the confirmation, one without is stopped here. A form without a detail set
    // counts as having no lines.
    action.BeforeConfirm = [this] { return Refuse(NoLinesRefusal(m_detail ? m_detail->RecordCount() : 0)) == false; };
    action.BeforeCacheUpd = [this](TApplyMode mode) { ActionBeforeCacheUpd(mode); };
    action.AfterCacheUpd = [this](TApplyMode mode) { ActionAfterCacheUpd(mode); };
    action.OnRecordChanged = [this](TRecordState mode) { ActionRecordChanged(mode); };
    action.OnCancel = [this](bool &result) { ActionCancel(result); };
    // Entering edit recounts the totals, so they start from the rows as they stand before the
    // first change.
    action.OnStateChange = [this](TFormState state, TFormState) {
        if (state == T_GenBase::fsEdit)
            RecalcTotals(0, false);
    };
    action.OnSetFilter = [this](bool &result, QString &filter) { ActionSetFilter(result, filter); };
    action.OnSetCaption = [this] { return ActionCaption(); };
    action.OnDetailsEnabled = [this] { RecalcTotals(0, false); };
    connect(&MasterSource(), &TDataSource::recordChanged, this, &TDocForm::HeaderFieldChanged);
}

TDocForm::~TDocForm()
{
    // The save's handlers go before the datasets they are set on.
    m_save.reset();
}

// Declares the header dataset, the accounts it looks its party up in, and the list grid. Fields
// are declared by hand before Loaded, which lets a column be required, read-only or a lookup.
void TDocForm::DeclareHeader()
{
    DocumentFDS = new TFIBDataSet(this);
    DocumentFDS->setObjectName(QStringLiteral("DocumentFDS"));
    DocumentFDS->SetTransaction(&IBTransaction());
    DocumentFDS->SetSelectSQL(HeaderSelect() + Sql("/*FLT1*/ ORDER BY /*ORD1*/ DOC.RC_DATE, DOC.RC_ID"));
    SetDocumentStatements(*DocumentFDS, TDocumentTable::Receipt, dwWindow);
    // A document is identified by RC_ID and RC_POS together; the id alone may occur at more than
    // one site.
    DocumentFDS->SetRefreshSQL(HeaderSelect() + Sql("WHERE DOC.RC_ID = :RC_ID AND DOC.RC_POS = :RC_POS"));
    DocumentFDS->SetNullFilter(QStringLiteral("DOC.RC_STATE = -1"));
    DocumentFDS->SetSequence(QStringLiteral("RECEIPT_SEQ"));
    DocumentFDS->SetSequenceField(QStringLiteral("RC_ID"));
    // The id is drawn from the sequence at the post and not at the insert, so a new document given
    // up before that uses none.
    DocumentFDS->SetSequenceMode(TFIBDataSet::OnPost);

    const auto field = [this](const char *name, TFieldType type, int size = 0) -> TField & {
        return DocumentFDS->AddField(QLatin1String(name), type, size);
    };
    field("RC_ID", ftInteger).SetVisible(false);
    field("RC_POS", ftInteger).SetVisible(false);
    field("RC_DATE", ftDate).SetRequired(true);
    field("RC_TIME", ftTime).SetRequired(true);
    field("RC_KIND", ftInteger).SetRequired(true);
    field("DS_ID", ftInteger).SetRequired(true);
    field("DS_CODE", ftString, 7);
    field("DS_FLAG", ftInteger);
    field("RC_NO", ftString, 9);
    // The party is set through its code box: a refusal names it in words and says where.
    TField &partyField = field("ACC_ID", ftInteger);
    partyField.SetRequired(true);
    partyField.SetDisplayLabel(tr("Συναλλασσόμενος (ο κωδικός του στο «Κωδικός»)"));
    field("RC_STATE", ftInteger).SetRequired(true);
    field("RC_VALUE", ftBCD, 3).SetDisplayFormat(QStringLiteral("#,##0.00"));
    field("RC_DISC", ftBCD, 3);
    field("RC_VATFLAG", ftSmallint).SetRequired(true);
    field("RC_PRINTED", ftString, 1).SetRequired(true);
    field("RC_TRANSD", ftString, 1);
    field("RC_REFDOC", ftString, 300);
    field("RC_COMMENT", ftString, 39);
    field("RC_OPERATOR", ftInteger);
    field("CA_POS", ftInteger);
    field("PA_ID", ftInteger).SetRequired(true);
    field("SD_ID", ftInteger);
    // The mark comes from a subquery over MYDATA and has no column of its own in RECEIPT, so it
    // can only be shown.
    field("MY_MARK", ftString, 50).SetReadOnly(true);

    // The party's columns the header shows, and its VAT regime as the header's.
    AccountFDS = FormDataSet("AccountFDS", Sql("SELECT ACC.ACC_ID, ACC.ACC_CODE, ACC.ACC_NAME, ACC.ACC_DNAME, ACC.ACC_AFM, ACC.ACC_DOY, "
                                 "ACC.ACC_JOB, ACC.ACC_ADDR1, ACC.ACC_ADDR1NO, ACC.ACC_ADDR2, ACC.ACC_ZIP, ACC.ACC_AREA, "
                                 "ACC.ACC_CITY, ACC.ACC_PHONE1, ACC.ACC_PHONE2, ACC.ACC_MOBILE, ACC.ACC_FAX, "
                                 "ACC.ACC_EMAIL, ACC.ACC_VATFLAG, ACC.ACC_PRICEID, ACC.ACC_DISCP, ACC.ACC_COMMENTS, "
                                 "ACC.ACC_TYPE, ACC.ACC_VATFLAG AS RC_VATFLAG FROM ACCOUNT ACC WHERE /*FLT1*/ "
                                 "ACC.ACC_TYPE = ")
                             + QString::number(m_partyType) + Sql(" ORDER BY ACC.ACC_CODE"));
    AccountFDS->AddField(QStringLiteral("ACC_ID"), ftInteger);
    AccountFDS->AddField(QStringLiteral("RC_VATFLAG"), ftSmallint);
    // Declares one column under the same name in both datasets and ties the header's field to
    // AccountFDS. Typing a code, name or tax number can then be looked up, and the values of the
    // account found can be copied by name.
    const auto party = [this](const char *name, int size) {
        AccountFDS->AddField(QLatin1String(name), ftString, size);
        TField &lookup = DocumentFDS->AddField(QLatin1String(name), ftString, size, fkInternalCalc);
        lookup.SetOrigin(QStringLiteral("ACC.") + QLatin1String(name));
        lookup.SetLookupDataSet(AccountFDS);
    };
    party("ACC_CODE", 15);
    party("ACC_NAME", 39);
    party("ACC_AFM", 15);
    DocumentFDS->Loaded();
    MasterSource().SetDataSet(DocumentFDS);
    // Struck-out documents (state 3, or StruckOutState) are drawn in red and crossed out.
    auto *struck = new TMarkedCellDelegate(
        MasterGrid->itemDelegate(),
        [this](const QModelIndex &index) -> bool {
            // Read by row index, because the row being painted is usually not the current record.
            // The checks cover painting while the dataset is closed or the field is not there.
            const TField *state = DocumentFDS->FindField(QStringLiteral("RC_STATE"));
            return DocumentFDS->Active() && state && DocumentFDS->ValueAt(index.row(), *state).toInt() == StruckOutState;
        },
        QColor(Qt::red), MasterGrid);
    struck->SetMarkedFont(false, true);
    MasterGrid->setItemDelegate(struck);
    MasterGrid->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερομηνία"), 80, true},
                            {QStringLiteral("DS_CODE"), tr("Σειρά"), 60, true},
                            {QStringLiteral("RC_NO"), tr("Αριθμός"), 70, true},
                            {QStringLiteral("ACC_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 200, true},
                            {QStringLiteral("RC_VALUE"), tr("Πληρωτέο"), 90, true}});
}

// Lays out the header above the detail grid and binds both to the form's sources. The detail grid
// gets only an empty source here; SetDetail connects the rows.
void TDocForm::BuildHeaderPanel()
{
    PanHeader = new QWidget(PanData);
    PanHeader->setObjectName(QStringLiteral("PanHeader"));
    auto *grid = new QGridLayout(PanHeader);
    const auto edit = [this](const char *name, const char *fieldName) {
        return new TDBEdit(PanHeader, &MasterSource(), QLatin1String(fieldName), QLatin1String(name));
    };
    SeriesBox = new TDBLookupComboBox(PanHeader);
    SeriesBox->setObjectName(QStringLiteral("SeriesBox"));
    SeriesBox->SetDataSource(&MasterSource());
    SeriesBox->SetDataField(QStringLiteral("DS_ID"));
    SeriesBox->SetListSource(DocSeriesSource);
    SeriesBox->SetKeyField(QStringLiteral("DS_ID"));
    SeriesBox->SetListField(QStringLiteral("DS_CODE"));
    EdNumber = edit("EdNumber", "RC_NO");
    EdDate = new TDBDateEdit(PanHeader);
    EdDate->setObjectName(QStringLiteral("EdDate"));
    EdDate->SetDataSource(&MasterSource());
    EdDate->SetDataField(QStringLiteral("RC_DATE"));
    // Watched for the loss of focus, when eventFilter tests the date against the lock date.
    EdDate->installEventFilter(this);
    EdPartyCode = edit("EdPartyCode", "ACC_CODE");
    EdPartyName = edit("EdPartyName", "ACC_NAME");
    EdPartyTaxNo = edit("EdPartyTaxNo", "ACC_AFM");
    for (TDBEdit *party : {EdPartyCode, EdPartyName, EdPartyTaxNo}) {
        // Double clicks on these three boxes open the party's window through eventFilter.
        party->setProperty(ClickActionProperty, true);
        party->installEventFilter(this);
    }
    EdComment = edit("EdComment", "RC_COMMENT");
    BtnComment = new QToolButton(PanHeader);
    BtnComment->setObjectName(QStringLiteral("BtnComment"));
    BtnComment->setText(QStringLiteral("..."));
    BtnComment->setToolTip(tr("Έτοιμα σχόλια"));
    connect(BtnComment, &QToolButton::clicked, this, &TDocForm::ReadyCommentClick);
    ChkPrinted = new QCheckBox(tr("Εκτ"), PanHeader);
    ChkPrinted->setObjectName(QStringLiteral("ChkPrinted"));
    // The clicked signal comes from the user alone, not from setChecked, so showing another record
    // in ActionRecordChanged does not start an edit.
    connect(ChkPrinted, &QCheckBox::clicked, this, &TDocForm::PrintedBoxClick);
    ChkTransferred = new QCheckBox(tr("Μετ"), PanHeader);
    ChkTransferred->setObjectName(QStringLiteral("ChkTransferred"));
    // Display only: it follows RC_TRANSD and is not written back.
    ChkTransferred->setEnabled(false);
    EdPayable = edit("EdPayable", "RC_VALUE");
    EdPayable->SetReadOnly(true);
    QFont bold = EdPayable->font();
    bold.setBold(true);
    EdPayable->setFont(bold);

    const auto label = [this](const QString &text) { return new QLabel(text, PanHeader); };
    grid->addWidget(label(tr("Σειρά")), 0, 0);
    grid->addWidget(SeriesBox, 0, 1);
    grid->addWidget(label(tr("Αριθμός")), 0, 2);
    grid->addWidget(EdNumber, 0, 3);
    grid->addWidget(label(tr("Ημερομηνία")), 0, 4);
    grid->addWidget(EdDate, 0, 5);
    grid->addWidget(label(tr("Κωδικός")), 1, 0);
    grid->addWidget(EdPartyCode, 1, 1);
    grid->addWidget(label(tr("Επωνυμία")), 1, 2);
    grid->addWidget(EdPartyName, 1, 3, 1, 3);
    grid->addWidget(label(tr("Α.Φ.Μ.")), 2, 0);
    grid->addWidget(EdPartyTaxNo, 2, 1);
    grid->addWidget(label(tr("Σχόλια")), 2, 2);
    auto *comment = new QHBoxLayout;
    comment->addWidget(EdComment, 1);
    comment->addWidget(BtnComment);
    grid->addLayout(comment, 2, 3, 1, 3);
    auto *marks = new QHBoxLayout;
    marks->addWidget(ChkPrinted);
    marks->addWidget(ChkTransferred);
    marks->addStretch(1);
    marks->addWidget(label(tr("Πληρωτέο")));
    marks->addWidget(EdPayable);
    grid->addLayout(marks, 3, 0, 1, 6);
    grid->setColumnStretch(3, 1);

    DetailSource = new TDataSource(this);
    DetailSource->setObjectName(QStringLiteral("DetailSource"));
    DetailGrid = new TFDBGrid(PanData);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->SetReadOnly(false);
    DetailGrid->AppendRows = true;
    DetailGrid->ColumnTest = [this](int column) { return CanEnterDetailColumn(column); };
    DetailGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
    // from the grid would shift the menu by the height of the column titles.
    connect(DetailGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(DetailGrid->viewport()->mapToGlobal(at)); });
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(PanHeader);
    layout->addWidget(DetailGrid, 1);
    MainPgCtrl->setTabText(0, tr("Στοιχεία Παραστατικού"));
    connect(ToolPrintButton, &QToolButton::clicked, this, &TDocForm::PrintClick);
    ToolPrintButton->show();
}

// Makes a dataset the rows of the document: it joins the form's transaction, follows the header
// through MasterSource and sends its events to the Detail methods. The payments flag decides in
// CreateSave whether the rows are saved as payments or as lines, so this has to be called before
// FormCreate.
void TDocForm::SetDetail(TFIBDataSet *detail, bool payments)
{
    m_detail = detail;
    m_detailPayments = payments;
    detail->SetTransaction(&IBTransaction());
    detail->SetDataSource(&MasterSource());
    detail->BeforeScroll = [this](TDataSet &dataSet) { DetailBeforeScroll(dataSet); };
    detail->AfterScroll = [this](TDataSet &dataSet) { DetailAfterScroll(dataSet); };
    detail->AfterInsert = [this](TDataSet &dataSet) { DetailAfterInsert(dataSet); };
    detail->OnCalcFields = [this](TDataSet &dataSet) { DetailCalcFields(dataSet); };
    DetailSource->SetDataSet(detail);
    DetailGrid->SetDataSource(DetailSource);
}

void TDocForm::SetPayments(TFIBDataSet *payments)
{
    m_payments = payments;
    payments->SetTransaction(&IBTransaction());
    payments->SetDataSource(&MasterSource());
}

// The detail fills either Lines or Payments. A set given through SetPayments is assigned last and
// so takes the place of a payments detail, should a form declare both.
void TDocForm::CreateSave()
{
    TDocumentSets sets;
    sets.Header = DocumentFDS;
    if (m_detailPayments)
        sets.Payments = m_detail;
    else
        sets.Lines = m_detail;
    if (m_payments)
        sets.Payments = m_payments;
    m_save = std::make_unique<TDocumentSave>(sets, IBTransaction());
}

// Reads what the form needs once before any document is shown: the lock date, the series, the cash
// mode and the lists.
void TDocForm::FormCreate()
{
    m_lockDate = ReadLockDate();
    // The self-join brings the number and the automatic flag of the linked series beside the
    // series' own. With AllTypes set, series of every document type are offered.
    DocSeriesFDS->SetSelectSQL(
        Sql("SELECT DS.*, DK.*, PM.*, DS2.DS_NUMBER AS DS2_NUMBER, DS2.DS_AUTO AS DS2_AUTO FROM DOCSERIES DS "
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID LEFT JOIN PAYMODE PM ON PM.PM_ID = DS.PM_ID "
            "LEFT JOIN DOCSERIES DS2 ON DS2.DS_ID = DS.DS2_ID ")
        + (AllTypes ? QString() : Sql("WHERE DK.DK_TYPE = ") + QString::number(m_docType))
        + Sql(" ORDER BY DS.DS_CODE"));
    DocSeriesFDS->Open();
    // Any negative value becomes -1, and SetDocumentDefaults takes a series only from 0 upwards.
    DefaultSeries = DefaultSeries >= 0 ? DefaultSeries : -1;
    // Takes the lowest PM_CODE among the cash modes of this kind type; without one the value
    // becomes 0.
    m_cashPayMode = fb::SelectValue(IBTransaction(),
                                    Sql("SELECT FIRST 1 PM.PM_CODE FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
                                        "WHERE PK.PK_TYPE = :PK_TYPE AND PK.PK_CASH_F <> 0 ORDER BY PM.PM_CODE"),
                                    {{QStringLiteral("PK_TYPE"), m_payKindType}})
                        .toInt();
    m_lists.OpenAll();
    // The button is of use only with ready comments to pick from; ReadyCommentClick makes the same
    // test for itself.
    BtnComment->setEnabled(CommendFDS->Active() && !CommendFDS->IsEmpty());
    CreateSave();
    T_GenDbForm::FormCreate();
    // The jobs tool bar follows its menu: shown while one of its entries is visible.
    PopupMenuJobs->installEventFilter(this);
    UpdateJobsToolBar();
}

void TDocForm::UpdateJobsToolBar()
{
    // Separators do not count, so a menu of hidden entries and visible separators still hides the
    // tool bar.
    const QList<QAction *> entries = PopupMenuJobs->actions();
    ToolBar1->setVisible(std::any_of(entries.cbegin(), entries.cend(),
                                     [](const QAction *entry) { return entry->isVisible() && !entry->isSeparator(); }));
    // Never folded away behind the tool bar's extension arrow by the buttons beside it.
    ToolBar1->setMinimumWidth(ToolBar1->sizeHint().width());
}

QRect TDocForm::DetailCellRect(int column, int row) const
{
    const QAbstractItemModel *model = DetailGrid->model();
    if (!model || row < 0 || column < 0 || row >= model->rowCount() || column >= model->columnCount())
        return {};
    // The rectangle is in the coordinates of the grid's viewport; a cell outside the model gives
    // an empty one instead.
    return DetailGrid->visualRect(model->index(row, column));
}

void TDocForm::FormShow()
{
    SetClientSize(QSize(700, 424));
    T_GenDbForm::FormShow();
}

void TDocForm::closeEvent(QCloseEvent *event)
{
    // The cell still being typed is taken first, as leaving the lines for OK takes it, so the
    // question counts it among the changes. A value it refuses is left to the question: No
    // closes without saving, the value going with the other changes; Yes keeps the window
    // open on it (SaveConfirmed).
    const bool refused = DetailGrid && DetailGrid->isVisible() && !DetailGrid->TakeEdit();
    // The flag holds only during the base class's close, in which SaveConfirmed may read it, and
    // goes back to its former value on leaving, also by an exception.
    const QScopedValueRollback closing(m_refusedAtClose, refused);
    T_GenDbForm::closeEvent(event);
    // A new document without lines is cancelled and the window closes anyway.
    if (!event->isAccepted() && Controller() && GetState() == T_GenBase::fsInsert && m_detail
        && m_detail->Active() && m_detail->IsEmpty()) {
        // Cancelling first returns the form to a settled state; the event is then accepted because
        // the close above had turned it down.
        Controller()->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);
        event->accept();
    }
}

void TDocForm::SaveConfirmed()
{
    if (m_refusedAtClose)
        Abort();
    T_GenDbForm::SaveConfirmed();
}

// Watches three things: changes to the jobs menu refresh its tool bar, a double click on a party
// box opens the party and is consumed, and the date box losing focus has its date tested. The last
// only observes, and the event goes on to the base class, so the box still handles its own loss of
// focus.
bool TDocForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PopupMenuJobs
        && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged
            || event->type() == QEvent::ActionRemoved))
        UpdateJobsToolBar();
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == EdPartyCode || watched == EdPartyName || watched == EdPartyTaxNo)) {
        AccCodeDblClick(static_cast<QWidget *>(watched));
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched == EdDate)
        CheckDateNotLocked();
    return T_GenDbForm::eventFilter(watched, event);
}

// An unattended form shows no message and asks nothing: Refuse only records its text, Confirm
// answers yes, and the save skips its question. The refusals themselves still hold.
void TDocForm::SetUnattended(bool on)
{
    m_unattended = on;
    SetSaveWithoutQuestion(on);
}

// Turns the text of a check into a decision: an empty text means no objection and gives false, any
// other is kept in m_lastRefusal and gives true. This lets callers write a check and its message
// as one condition.
bool TDocForm::Refuse(const QString &text)
{
    if (text.isEmpty())
        return false;
    m_lastRefusal = text;
    if (!m_unattended)
        ShowMessageKind(text, QString(), MessageIcon::Warning);
    return true;
}

bool TDocForm::Confirm(const QString &text)
{
    return m_unattended || AskQuestion(text, QString(), mrNo) == mrYes;
}

QString TDocForm::MapFieldName(const QString &name) const
{
    QString mapped = name;
    if (const qsizetype at = mapped.indexOf(QLatin1String("DOC_")); at >= 0)
        mapped.replace(at, 4, QStringLiteral("RC_"));
    if (const qsizetype at = mapped.indexOf(QLatin1String("DL_")); at >= 0)
        mapped.replace(at, 3, QStringLiteral("IS_"));
    return mapped;
}

TField &TDocForm::DocField(const QString &name) const
{
    return DocumentFDS->FieldByName(MapFieldName(name));
}

// Fills a new header. The series goes in before the number, which is proposed from it, and the
// date is tested last, so a refusal leaves the other defaults in place.
void TDocForm::SetDocumentDefaults()
{
    // Recalculation is held back while the fields are set one after another and returns to its
    // former state on leaving.
    const QScopedValueRollback<bool> suspended(RecalcSuspended, true);
    const QDateTime now = GetWorkingDate();
    TDataSet &header = *DocumentFDS;
    const auto set = [&header](const char *name, const QVariant &value) {
        header.FieldByName(QLatin1String(name)).SetValue(value);
    };
    set("RC_DATE", now.date());
    set("RC_TIME", now.time());
    set("RC_PRINTED", QStringLiteral("F"));
    set("RC_DISC", 0);
    set("RC_VALUE", 0);
    if (TField *discount = header.FindField(QStringLiteral("RC_DISCP")))
        discount->SetValue(0);
    set("RC_POS", MainState().SiteNumber);
    set("CA_POS", MainState().SiteNumber);
    set("RC_STATE", 0);
    set("RC_OPERATOR", CurrentLoginSession().UserId);
    set("SD_ID", 0);
    // A payment type the series does not give is the type "none" (0).
    set("PA_ID", 0);
    set("RC_TRANSD", QStringLiteral("F"));
    if (DefaultSeries >= 0) {
        try {
            set("DS_ID", DefaultSeries);
            // RC_KIND is taken from the series so that the two agree; a series not in the list
            // leaves the kind unset.
            if (DocSeriesFDS->Locate(QStringLiteral("DS_ID"), DefaultSeries))
                set("RC_KIND", DocSeriesFDS->FieldByName(QStringLiteral("DK_ID")).Value());
        } catch (const std::exception &) {
            // A default series that cannot be taken leaves the choice to the user.
        }
    }
    // This is a proposal shown to the user. With no series chosen it is empty and CounterSeries
    // stays -1.
    header.FieldByName(QStringLiteral("RC_NO")).SetAsString(GetNextDocNumber());
    if (IsDateLocked(header.FieldByName(QStringLiteral("RC_DATE")).AsDate(), m_lockDate)) {
        Refuse(InsertRefusal(header.FieldByName(QStringLiteral("RC_DATE")).AsDate(), m_lockDate));
        // RC_DATE is a required field, so a cleared date has to be entered again before the
        // document can be posted.
        header.FieldByName(QStringLiteral("RC_DATE")).Clear();
    }
}

void TDocForm::CheckDateNotLocked()
{
    // Only a new document is tested here; a stored one is judged by its stored date when the edit
    // begins, in ActionEdit.
    if (!DocumentFDS->Active() || DocumentFDS->State() != dsInsert)
        return;
    TField &date = DocumentFDS->FieldByName(QStringLiteral("RC_DATE"));
    if (Refuse(InsertRefusal(date.AsDate(), m_lockDate)))
        date.Clear();
}

void TDocForm::DocumentChanged() {}

// Does nothing in this form, but fixes the calls made to it: mode is 1 after a change of series or
// party and 0 otherwise, and full is true only when another record is shown.
void TDocForm::RecalcTotals(int mode, bool full)
{
    Q_UNUSED(mode);
    Q_UNUSED(full);
}

void TDocForm::CalcLineFields(int mode)
{
    Q_UNUSED(mode);
}

// A cell can be entered only if its column is visible and bound to a field that can be written.
bool TDocForm::CanEnterDetailColumn(int column)
{
    if (DetailGrid->isColumnHidden(column))
        return false;
    const TField *field = DetailGrid->Model().FieldAt(column);
    return field && !field->ReadOnly();
}

// Proposes the next number for the header's series and remembers in CounterSeries which series'
// counter it came from, since FillSaveOptions passes that on to the save. The member is reset
// first, so a return without a number does not leave the counter of an earlier series.
QString TDocForm::GetNextDocNumber()
{
    CounterSeries = -1;
    if (!DocumentFDS->Active())
        return QString();
    const QVariant series = DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value();
    if (series.isNull())
        return QString();
    // Read as other stations left it; the list follows.
    const TDocNumberProposal proposal = ::GetNextDocNumber(IBTransaction(), series.toInt());
    CounterSeries = proposal.CounterSeries;
    return proposal.Number;
}

void TDocForm::DetailAfterScroll(TDataSet &detail)
{
    Q_UNUSED(detail);
}

void TDocForm::DetailBeforeScroll(TDataSet &detail)
{
    Q_UNUSED(detail);
}

void TDocForm::DetailAfterInsert(TDataSet &detail)
{
    Q_UNUSED(detail);
}

void TDocForm::DetailCalcFields(TDataSet &detail)
{
    Q_UNUSED(detail);
    CalcLineFields(0);
}

bool TDocForm::IsDuplicateDocument()
{
    return false;
}

// Fetches what the edit and delete checks need from the database and not from the screen, as
// another station may have changed the document since it was read. False means that there is no
// current document, in which case the callers raise no objection.
bool TDocForm::HeaderStoredAndMarked(QDate &storedDate, bool &marked)
{
    if (!DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return false;
    // The old values are the keys the row was stored with, whatever the record holds now.
    const int rcId = DocumentFDS->FieldByName(QStringLiteral("RC_ID")).OldValue().toInt();
    const int rcPos = DocumentFDS->FieldByName(QStringLiteral("RC_POS")).OldValue().toInt();
    const QVariant stored = fb::SelectValue(
        IBTransaction(), Sql("SELECT RC_DATE FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
        {{QStringLiteral("RC_ID"), rcId}, {QStringLiteral("RC_POS"), rcPos}});
    // Without a stored row the date on the screen is used.
    storedDate = stored.isValid() ? stored.toDate() : DocumentFDS->FieldByName(QStringLiteral("RC_DATE")).AsDate();
    marked = HasDocumentMarks(IBTransaction(), rcId, rcPos);
    return true;
}

// Decides whether an edit may begin. A refusal by user group, lock date or marks is final, while a
// printed document only needs the user's confirmation. The result is only ever lowered, so an
// objection raised before stays.
void TDocForm::ActionEdit(bool &result)
{
    QDate storedDate;
    bool marked = false;
    if (!HeaderStoredAndMarked(storedDate, marked))
        return;
    if (Refuse(EditRefusal(CurrentLoginSession().UserGroupId, storedDate, m_lockDate, marked))) {
        result = false;
        return;
    }
    if (DocumentFDS->FieldByName(QStringLiteral("RC_PRINTED")).AsString() == u"T"
        && !Confirm(tr("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση μεταβολής")))
        result = false;
}

void TDocForm::ActionBeforeDelete(bool &result)
{
    QDate storedDate;
    bool marked = false;
    if (!HeaderStoredAndMarked(storedDate, marked))
        return;
    if (Refuse(DeleteRefusal(CurrentLoginSession().UserGroupId, storedDate, m_lockDate, marked))) {
        result = false;
        return;
    }
    // During a mass deletion the question about printed documents is left out; the refusals above
    // still apply to each one.
    if (!MassDeletion && DocumentFDS->FieldByName(QStringLiteral("RC_PRINTED")).AsString() == u"T"
        && !Confirm(tr("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση διαγραφής"))) {
        result = false;
        return;
    }
    // The delete's posting starts afresh: the stored header is read again and
    // locked, unless another station changed or deleted the document meanwhile.
    FillSaveOptions();
    // A failure here becomes a refusal of the delete, before the row itself is deleted. Database
    // errors are put into the user's words first, while a dataset error already carries its
    // message.
    try {
        m_save->BeginTry();
    } catch (const fb::DatabaseError &error) {
        Refuse(TranslateIBError(error.message(), error.sqlCode()));
        result = false;
        return;
    } catch (const DataSetError &error) {
        Refuse(error.message());
        result = false;
        return;
    }
    m_deleting = true;
}

// Copies the form's present state into the save's options. It runs before every use of the save,
// because the counter series, the conversion sources and the working time may change between two
// of them.
void TDocForm::FillSaveOptions()
{
    TDocumentSaveOptions &options = m_save->Options();
    options.UserGroup = CurrentLoginSession().UserGroupId;
    options.LockDate = m_lockDate;
    options.CounterSeries = CounterSeries;
    options.Claim = ImportClaim;
    options.PendingMode = PendingMode;
    // A source left over while no conversion is pending is not passed on, so the save cannot mark
    // it.
    options.Source = PendingMode ? Source : TConversionSource();
    options.AddedSources = AddedSources;
    options.SeriesCode = DocumentFDS->FieldByName(QStringLiteral("DS_CODE")).AsString().trimmed();
    options.WorkingNow = GetWorkingDate();
}

void TDocForm::ActionBeforePost(bool &result)
{
    FillSaveOptions();
    // Every save passes the checks of a document, whoever drives the form.
    try {
        // An exception thrown by the checks counts as a refusal, so a check that could not be
        // finished does not let the document through.
        if (Refuse(m_save->SaveRefusal(false)))
            result = false;
    } catch (const std::exception &error) {
        Refuse(QString::fromUtf8(error.what()));
        result = false;
    }
}

// Does the work of a save just before the cached rows are written, in a fixed order: begin the
// try, claim the identity, take the number, store the header, then mark the source of a
// conversion. A delete needs only the first step. An exception from any step leaves this method
// before the later ones run.
void TDocForm::ActionBeforeCacheUpd(TApplyMode mode)
{
    FillSaveOptions();
    // Run again after a rollback that retries the save: a new number, a fresh posting.
    m_save->BeginTry(mode == amDelete);
    if (mode == amDelete)
        return;
    // Remembered for ActionAfterCacheUpd, which prints only newly inserted documents.
    m_savingNew = mode == amInsert;
    // A document from a file claims its identity before it takes a number or posts; one
    // stored already is refused as the save's other checks refuse.
    if (m_savingNew) {
        try {
            m_save->ClaimIdentity();
        } catch (const TAlreadyStoredError &error) {
            Refuse(error.message());
            Abort();
        }
    }
    // Taken before the header is written, so that the header is stored with its final number.
    m_save->TakeNumber(m_savingNew);
    // The header goes first, so that its lines and payments post under the header they are saved with.
    DocumentFDS->ApplyUpdates();
    m_save->HeaderStored();
    // A failing mark fails the save: the source must not stay unmarked while its copy is stored.
    m_save->MarkConversionSource();
}

// Runs once the save has gone through. The conversion state is cleared so that the next document
// does not mark the same sources again; a delete leaves it alone.
void TDocForm::ActionAfterCacheUpd(TApplyMode mode)
{
    m_save->Committed();
    if (mode == amDelete)
        return;
    PendingMode = KeepPendingMode;
    Source = TConversionSource();
    AddedSources.clear();
    CounterSeries = -1;
    RecalcTotals(0, false);
    if (m_savingNew) {
        // Lowered before printing, so nothing that happens during the print can take the document
        // for a new one again.
        m_savingNew = false;
        PrintHeldDocument(true);
    }
}

// Brings everything outside the bound controls into line with the record now shown: the two tick
// boxes and, on the record page, the totals. With no document both boxes are cleared.
void TDocForm::ActionRecordChanged(TRecordState mode)
{
    Q_UNUSED(mode);
    DocumentChanged();
    const bool active = DocumentFDS->Active() && !DocumentFDS->IsEmpty();
    ChkPrinted->setChecked(active && DocumentFDS->FieldByName(QStringLiteral("RC_PRINTED")).AsString() == u"T");
    ChkTransferred->setChecked(active && DocumentFDS->FieldByName(QStringLiteral("RC_TRANSD")).AsString() == u"T");
    // The totals are counted again from the lines the record now shows (another document, or
    // this one as stored again after a cancel), storing nothing: the footer never shows the
    // totals of lines gone.
    if (GetView() == T_GenBase::pgRecord)
        RecalcTotals(0, true);
}

void TDocForm::ActionCancel(bool &result)
{
    Q_UNUSED(result);
    if (m_detail && m_detail->Active())
        m_detail->First();
    // The sources stay as they were: nothing is marked for a cancelled document.
    PendingMode = KeepPendingMode;
    Source = TConversionSource();
    AddedSources.clear();
}

void TDocForm::ActionSetFilter(bool &result, QString &filter)
{
    Q_UNUSED(result);
    // Keeps the list to the wanted states and to this type: for type 2 an empty filter becomes the
    // text of ListStates followed by " AND DK.DK_TYPE = 2".
    const QString condition = ListStates + QStringLiteral(" AND DK.DK_TYPE = ") + QString::number(m_docType);
    filter = filter.trimmed().isEmpty() ? condition : filter + QStringLiteral(" AND ") + condition;
}

QString TDocForm::ActionCaption()
{
    if (!DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return QString();
    // Series and number are joined without a blank and the name follows after one: series "A",
    // number "000012" and party "X" give "A000012 X".
    return DocumentFDS->FieldByName(QStringLiteral("DS_CODE")).AsString().trimmed()
           + DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString() + u' '
           + DocumentFDS->FieldByName(QStringLiteral("ACC_NAME")).AsString();
}

void TDocForm::SetDefaultFilter(QString &condition)
{
    // The list starts with the documents of the working date. Firebird reads a date written with
    // dots as day, month, year, so the format must keep both the dots and this order.
    condition = MapFieldName(QStringLiteral("DOC_DATE")) + QStringLiteral(" = '")
                + GetWorkingDate().date().toString(QStringLiteral("dd.MM.yyyy")) + u'\'';
}

// Reacts to changes of the header only during an insert or edit. Moving through stored documents,
// or a signal that names no field, must not renumber anything or replace the party.
void TDocForm::HeaderFieldChanged(TField *field)
{
    if (!field || !Controller() || (GetState() != T_GenBase::fsInsert && GetState() != T_GenBase::fsEdit))
        return;
    if (field->FieldName() == u"DS_ID")
        SeriesChanged();
    else if (field->FieldName() == u"ACC_ID")
        RecalcTotals(1, false);
}

// Carries the chosen series into the header: number, kind, code, flag, payment type and party. A
// new document, or one still without a number, gets a proposed number; a stored one keeps its own
// and the user is told to check it.
void TDocForm::SeriesChanged()
{
    TDataSet &header = *DocumentFDS;
    const bool inserting = header.State() == dsInsert;
    // Users of this group may not move a printed document to another series; the abort stops the
    // change.
    if (!inserting && header.FieldByName(QStringLiteral("RC_PRINTED")).AsString() == u"T"
        && CurrentLoginSession().UserGroupId == ReadOnlyDocumentGroup)
        Abort();
    if (!DocSeriesFDS->Locate(QStringLiteral("DS_ID"), header.FieldByName(QStringLiteral("DS_ID")).Value()))
        return;
    if (!inserting && !header.FieldByName(QStringLiteral("RC_NO")).AsString().trimmed().isEmpty())
        Refuse(tr("Το παραστατικό έχει καταχωρηθει με άλλη σειρά.") + QStringLiteral("\r\n")
               + tr("Ελέξτε την αρίθμηση"));
    else
        header.FieldByName(QStringLiteral("RC_NO")).SetAsString(GetNextDocNumber());
    DocumentChanged();
    RecalcTotals(1, false);
    header.FieldByName(QStringLiteral("RC_KIND")).SetValue(DocSeriesFDS->FieldByName(QStringLiteral("DK_ID")).Value());
    header.FieldByName(QStringLiteral("DS_CODE")).SetValue(DocSeriesFDS->FieldByName(QStringLiteral("DS_CODE")).Value());
    header.FieldByName(QStringLiteral("DS_FLAG")).SetValue(DocSeriesFDS->FieldByName(QStringLiteral("DS_FLAG")).Value());
    const QVariant payType = DocSeriesFDS->FieldByName(QStringLiteral("PA_ID")).Value();
    // A series without a payment type leaves the one already in the header.
    if (!payType.isNull())
        header.FieldByName(QStringLiteral("PA_ID")).SetValue(payType);
    const bool automatic = DocSeriesFDS->FieldByName(QStringLiteral("DS_AUTO")).AsString() == u"T";
    EdNumber->SetReadOnly(automatic);
    // With automatic numbering the box is read-only and also leaves the Tab order, though a click
    // still reaches it.
    EdNumber->setFocusPolicy(automatic ? Qt::ClickFocus : Qt::StrongFocus);

    // The series' own account goes before the form's default one. If the header already names a
    // different party, the user is warned, and the series' party then replaces it.
    QString partyCode = DocSeriesFDS->FieldByName(QStringLiteral("DS_ACCCODE")).AsString().trimmed();
    if (partyCode.isEmpty())
        partyCode = DefaultPartyCode;
    const QString current = header.FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed();
    if (!current.isEmpty() && current != partyCode)
        Refuse(tr("Το παραστατικό έχει καταχωρηθει με άλλo λογαριασμό.") + QStringLiteral("\r\n")
               + tr("Ελέξτε τον σχετικό λογαριασμό"));
    if (!partyCode.isEmpty() && partyCode != current) {
        header.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(partyCode);
        // Writing the code does not by itself fill the other columns of the party; the controller
        // copies them from the account.
        if (Controller())
            Controller()->CopyLookupValues();
    }
}

void TDocForm::ReadyCommentClick()
{
    if (!CommendFDS->Active() || CommendFDS->IsEmpty())
        return;
    const QString chosen = PickComment ? PickComment(*CommendFDS) : QString();
    if (chosen.isEmpty())
        return;
    // A document that is only being viewed is put into edit first. If that is refused, the comment
    // stays as it was.
    if (GetState() != T_GenBase::fsInsert && GetState() != T_GenBase::fsEdit
        && !Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgKeep))
        return;
    TField &comment = DocumentFDS->FieldByName(QStringLiteral("RC_COMMENT"));
    // The chosen text is added to the existing one without a separator and cut to the field's 39
    // characters: 30 present and 15 chosen keep the first 9 of the new ones.
    comment.SetAsString(QString(comment.AsString() + chosen).left(39));
    EdComment->setFocus();
}

void TDocForm::AccCodeDblClick(QWidget *edit)
{
    PartyDblClick(edit);
}

void TDocForm::PartyDblClick(QWidget *edit)
{
    const auto [className, rightId] = PartyWindow(m_docType);
    if (className.isEmpty() || !DocumentFDS->Active())
        return;
    auto *control = qobject_cast<TDBEdit *>(edit);
    const TField *field = control ? control->Field() : nullptr;
    // The window opens on the header's account only while the box still shows the value last read
    // and an account is set. After typing over the box the condition names -1 and not the old
    // account.
    const bool stored = field && control->text() == field->OldValue().toString()
                        && !DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).IsNull();
    const QString condition = stored ? QStringLiteral("ACC.ACC_ID = %1")
                                           .arg(DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger())
                                     : QStringLiteral("ACC.ACC_ID = -1");
    if (OpenPartyWindow)
        OpenPartyWindow(className, condition, rightId);
}

void TDocForm::PrintedBoxClick()
{
    const bool ticked = ChkPrinted->isChecked();
    if (GetState() != T_GenBase::fsInsert && GetState() != T_GenBase::fsEdit
        && !Controller()->RunAction(T_GenBase::acEdit, T_GenBase::pgKeep)) {
        // The box has already changed when the click arrives, so a refused edit has to turn it
        // back.
        ChkPrinted->setChecked(!ticked);
        return;
    }
    DocumentFDS->FieldByName(QStringLiteral("RC_PRINTED")).SetAsString(ticked ? QStringLiteral("T") : QStringLiteral("F"));
}

QString TDocForm::LookupNotFound(TField &field)
{
    // Only a payment mode code that is not empty gets its own wording, which depends on the kind
    // type; other fields keep the base class's message.
    if (field.FieldName() != u"PM_CODE" || field.IsNull())
        return T_GenDbForm::LookupNotFound(field);
    return PayModeCodeRefusal(IBTransaction(), field.AsInteger(), PayKindType());
}

bool TDocForm::FocusFirstControl()
{
    if (GetState() != T_GenBase::fsInsert || !DocumentFDS->Active())
        return T_GenDbForm::FocusFirstControl();
    // A new document starts at the first of these that is still empty: with the series and number
    // filled by the defaults it is the party code. When all four are filled, the focus goes to the
    // detail grid.
    const std::pair<QWidget *, const char *> order[] = {
        {SeriesBox, "DS_ID"}, {EdNumber, "RC_NO"}, {EdPartyCode, "ACC_CODE"}, {EdDate, "RC_DATE"}};
    for (const auto &[control, field] : order) {
        if (DocumentFDS->FieldByName(QLatin1String(field)).AsString().trimmed().isEmpty()) {
            control->setFocus();
            return true;
        }
    }
    MainPgCtrl->setCurrentIndex(0);
    DetailGrid->setFocus();
    return true;
}

TFIBDataSet *TDocForm::FormDataSet(const char *name, const QString &sql)
{
    auto *dataSet = new TFIBDataSet(this);
    // The object name matters, since HeaderLookupBox finds its list dataset by it.
    dataSet->setObjectName(QLatin1String(name));
    dataSet->SetTag(-1);
    dataSet->SetTransaction(&IBTransaction());
    dataSet->SetSelectSQL(sql);
    return dataSet;
}

TDBLookupComboBox *TDocForm::HeaderLookupBox(QWidget *parent, const char *name, const char *field, const char *list,
                                             const char *key, const char *shown)
{
    auto *box = new TDBLookupComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->SetDataSource(&MasterSource());
    box->SetDataField(QLatin1String(field));
    auto *source = new TDataSource(this);
    // Looked up among the form's children by name, so the list has to be created before its box.
    source->SetDataSet(findChild<TDataSet *>(QLatin1String(list)));
    box->SetListSource(source);
    box->SetKeyField(QLatin1String(key));
    box->SetListField(QLatin1String(shown));
    return box;
}

// Escape leads forward through the window before it leaves: from a header with series, date and
// party to the lines, and from the lines to OK. On OK, or in a header still lacking one of these,
// the base class decides.
void TDocForm::DoEscape()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && PanHeader->isAncestorOf(focused)) {
        const bool filled = DocumentFDS->Active()
                            && !DocumentFDS->FieldByName(QStringLiteral("DS_ID")).IsNull()
                            && !DocumentFDS->FieldByName(QStringLiteral("RC_DATE")).IsNull()
                            && !DocumentFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed().isEmpty();
        if (filled)
            DetailGrid->setFocus();
        else
            T_GenDbForm::DoEscape();
        return;
    }
    if (focused != BtnOK)
        BtnOK->setFocus();
    else
        T_GenDbForm::DoEscape();
}

void TDocForm::MenuNewDetailClick()
{
    if (!m_detail || !m_detail->Active() || !DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return;
    MainPgCtrl->setCurrentIndex(0);
    DetailGrid->setFocus();
    // A new row nobody has typed into yet is the one asked for.
    if (m_detail->State() == dsInsert && !m_detail->Modified())
        return;
    DetailGrid->AppendRow();
}

void TDocForm::MenuDeleteDetailClick()
{
    T_GenDbForm::MenuDeleteDetailClick();
    if (!m_detail || !m_detail->Active() || m_detail->IsEmpty())
        return;
    TFieldDataLink::Run([this] {
        // A row still being inserted has not been posted yet, so it is cancelled; a posted one is
        // deleted.
        if (m_detail->State() == dsInsert)
            m_detail->Cancel();
        else
            m_detail->Delete();
    });
}

void TDocForm::PrintClick()
{
    if (!DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return;
    PrintHeldDocument(false);
}

void TDocForm::PrintHeldDocument(bool afterSave)
{
    const int rcId = DocumentFDS->FieldByName(QStringLiteral("RC_ID")).AsInteger();
    const int rcPos = DocumentFDS->FieldByName(QStringLiteral("RC_POS")).AsInteger();
    TDocumentPrintRequest request{rcId, rcPos, DocumentFDS->FieldByName(QStringLiteral("DS_ID")).AsInteger(), afterSave,
                                  this};
    // The printed mark the print stores is this window's own doing: the record shows it, and the
    // next save is not refused as over another station's change.
    QPointer<TDocForm> alive(this);
    // The callback may come after the window has closed, in which case alive is null and nothing
    // is touched. If the save does not recognise the change as one to the document it holds, the
    // record and the tick box stay as they are.
    request.Marked = [alive, rcId, rcPos](const QVariant &before, const QVariant &after) {
        if (!alive || !alive->m_save->TakeOwnChange(rcId, rcPos, before, after))
            return;
        TField &printed = alive->DocumentFDS->FieldByName(QStringLiteral("RC_PRINTED"));
        alive->DocumentFDS->TakeStoredValue(printed, QStringLiteral("T"));
        alive->ChkPrinted->setChecked(printed.AsString() == u"T");
    };
    PrintDocument(request);
}

bool TDocForm::BarcodeExists(const QString &barcode)
{
    return HasRow(IBTransaction(), Sql("SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)"), QStringLiteral("BARCODE"),
                  barcode);
}

