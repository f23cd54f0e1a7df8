/*
 * Builds the editing form for customer and supplier account documents, with a TAccountDocKind
 * choosing the SQL and the captions. The constructor sets up three datasets on one transaction:
 * the documents, the parties looked up for them, and the series offered in the series box.
 * Choosing a series travels through the recordChanged signal to SeriesChanged, which fills in kind
 * and code and shows a proposed number. The final number is taken only when a new document is
 * saved, in BeforeCacheUpd. The two derived forms just fix the kind, and the registry creates them
 * by name.
 */
#include "AccountDocForm.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/settings/MainState.h>

#include <QGridLayout>
#include <QLabel>

TAccountDocForm::TAccountDocForm(const TAccountDocKind &kind, QWidget *parent)
    : T_GenDbForm(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("AccountDocForm"));
    SetReportKind(3);

    DocumentFDS = new TFIBDataSet(this);
    DocumentFDS->setObjectName(QStringLiteral("DocumentFDS"));
    DocumentFDS->SetTransaction(&IBTransaction());
    DocumentFDS->SetSelectSQL(AccountDocumentSelect(kind));
    DocumentFDS->SetInsertSQL(AccountDocumentInsert());
    DocumentFDS->SetModifySQL(AccountDocumentModify());
    // A document is identified by the pair RC_ID and RC_POS; SetDefaultValues fills RC_POS with
    // the site number.
    DocumentFDS->SetDeleteSQL(QStringLiteral("DELETE FROM RECEIPT WHERE RC_ID = :OLD_RC_ID AND RC_POS = :OLD_RC_POS"));
    // SetDefaultValues gives new documents the state 0, so this condition does not match them.
    DocumentFDS->SetNullFilter(QStringLiteral("DOC.RC_STATE = -1"));
    DocumentFDS->SetSequence(QStringLiteral("RECEIPT_SEQ"));
    DocumentFDS->SetSequenceField(QStringLiteral("RC_ID"));
    DocumentFDS->SetSequenceMode(TFIBDataSet::OnPost);
    const auto field = [this](const char *name, TFieldType type, int size = 0) -> TField & {
        return DocumentFDS->AddField(QLatin1String(name), type, size);
    };
    field("RC_ID", ftInteger).SetVisible(false);
    field("RC_POS", ftInteger).SetVisible(false);
    field("DS_ID", ftInteger).SetRequired(true);
    field("DS_CODE", ftString, 7);
    field("RC_NO", ftString, 9).SetDisplayLabel(tr("Αριθμός"));
    field("RC_DATE", ftDate).SetRequired(true);
    field("RC_TIME", ftTime).SetRequired(true);
    // Required, yet without an editor on the form: SeriesChanged fills it from the DK_ID of the
    // chosen series.
    field("RC_KIND", ftInteger).SetRequired(true);
    field("ACC_ID", ftInteger).SetRequired(true);
    field("RC_VALUE", ftBCD, 3).SetDisplayFormat(QStringLiteral("#,##0.00"));
    field("RC_COMMENT", ftString, 39);

    AccountFDS = new TFIBDataSet(this);
    AccountFDS->setObjectName(QStringLiteral("AccountFDS"));
    AccountFDS->SetTag(-1);
    AccountFDS->SetTransaction(&IBTransaction());
    AccountFDS->SetSelectSQL(AccountDocPartySelect(kind));
    AccountFDS->AddField(QStringLiteral("ACC_ID"), ftInteger);
    AccountFDS->AddField(QStringLiteral("ACC_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    AccountFDS->AddField(QStringLiteral("ACC_NAME"), ftString, 39).SetDisplayLabel(tr("Επωνυμία"));
    AccountFDS->AddField(QStringLiteral("ACC_AFM"), ftString, 15).SetDisplayLabel(tr("Α.Φ.Μ."));
    // The character at index 4 tells the names apart: C in ACC_CODE gives 15, N in ACC_NAME gives
    // 39, the sizes these columns have in AccountFDS. Another name in the list would get 39 unless
    // its letter there is C.
    for (const char *name : {"ACC_CODE", "ACC_NAME"}) {
        TField &lookup = DocumentFDS->AddField(QLatin1String(name), ftString, name[4] == 'C' ? 15 : 39, fkInternalCalc);
        lookup.SetOrigin(QStringLiteral("ACC.") + QLatin1String(name));
        lookup.SetLookupDataSet(AccountFDS);
    }
    DocumentFDS->Loaded();
    MasterSource().SetDataSet(DocumentFDS);

    DocSeriesFDS = new TFIBDataSet(this);
    DocSeriesFDS->setObjectName(QStringLiteral("DocSeriesFDS"));
    DocSeriesFDS->SetTag(-1);
    DocSeriesFDS->SetTransaction(&IBTransaction());
    DocSeriesFDS->SetSelectSQL(AccountDocSeriesSelect(kind));
    DocSeriesSource = new TDataSource(this);
    DocSeriesSource->SetDataSet(DocSeriesFDS);

    // A kind with a DocType other than the customers' gets the supplier captions.
    const bool customers = kind.DocType == CustomerAccountDocs.DocType;
    setWindowTitle(customers ? tr("Κινήσεις Πελατών") : tr("Κινήσεις Προμηθευτών"));
    auto *grid = new QGridLayout(PanData);
    // Takes the object name first and the field second, the reverse of the TDBEdit constructor.
    const auto edit = [this](const char *name, const char *fieldName) {
        return new TDBEdit(PanData, &MasterSource(), QLatin1String(fieldName), QLatin1String(name));
    };
    SeriesBox = new TDBLookupComboBox(PanData);
    SeriesBox->setObjectName(QStringLiteral("SeriesBox"));
    SeriesBox->SetDataSource(&MasterSource());
    // The box lists DS_CODE but stores DS_ID in the document, and a change of DS_ID is what leads
    // to SeriesChanged.
    SeriesBox->SetDataField(QStringLiteral("DS_ID"));
    SeriesBox->SetListSource(DocSeriesSource);
    SeriesBox->SetKeyField(QStringLiteral("DS_ID"));
    SeriesBox->SetListField(QStringLiteral("DS_CODE"));
    SeriesDesc = new QLabel(PanData);
    EdNumber = edit("EdNumber", "RC_NO");
    EdDate = new TDBDateEdit(PanData);
    EdDate->setObjectName(QStringLiteral("EdDate"));
    EdDate->SetDataSource(&MasterSource());
    EdDate->SetDataField(QStringLiteral("RC_DATE"));
    EdTime = edit("EdTime", "RC_TIME");
    EdPartyCode = edit("EdPartyCode", "ACC_CODE");
    EdPartyName = edit("EdPartyName", "ACC_NAME");
    EdValue = edit("EdValue", "RC_VALUE");
    EdComment = edit("EdComment", "RC_COMMENT");
    PartyLabel = new QLabel(customers ? tr("Πελάτης") : tr("Προμηθευτής"), PanData);
    const auto label = [this](const QString &text) { return new QLabel(text, PanData); };
    grid->addWidget(label(tr("Σειρά")), 0, 0);
    grid->addWidget(SeriesBox, 0, 1);
    grid->addWidget(SeriesDesc, 0, 2, 1, 2);
    grid->addWidget(label(tr("Αριθμός")), 1, 0);
    grid->addWidget(EdNumber, 1, 1);
    grid->addWidget(label(tr("Ημερομηνία")), 2, 0);
    grid->addWidget(EdDate, 2, 1);
    grid->addWidget(label(tr("Ώρα")), 2, 2);
    grid->addWidget(EdTime, 2, 3);
    grid->addWidget(PartyLabel, 3, 0);
    grid->addWidget(EdPartyCode, 3, 1);
    grid->addWidget(EdPartyName, 3, 2, 1, 2);
    grid->addWidget(label(tr("Αξία")), 4, 0);
    grid->addWidget(EdValue, 4, 1);
    grid->addWidget(label(tr("Αιτιολογία")), 5, 0);
    grid->addWidget(EdComment, 5, 1, 1, 3);
    // Row 6 lies below the last used row and absorbs spare height, so the fields stay together at
    // the top; spare width goes to column 2.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);
    MasterGrid->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερομηνία"), 80, true},
                            {QStringLiteral("DS_CODE"), tr("Σειρά"), 60, true},
                            {QStringLiteral("RC_NO"), tr("Αριθμός"), 70, true},
                            {QStringLiteral("ACC_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 200, true},
                            {QStringLiteral("RC_VALUE"), tr("Αξία"), 90, true},
                            {QStringLiteral("RC_COMMENT"), tr("Αιτιολογία"), 200, true}});

    TFormAction &action = FormAction();
    // The handler is told which dataset is being filled; the document defaults must not be written
    // to another one.
    action.OnDefaultValues = [this](TDataSet &row) {
        if (&row == DocumentFDS)
            SetDefaultValues();
    };
    action.BeforeCacheUpd = [this](TApplyMode mode) { BeforeCacheUpd(mode); };
    // Keeps the description in step while browsing, when SeriesChanged returns early because the
    // row is not being edited. An empty dataset has no DS_ID to look up.
    action.OnRecordChanged = [this](TRecordState) {
        if (DocumentFDS->Active() && !DocumentFDS->IsEmpty()
            && DocSeriesFDS->Locate(QStringLiteral("DS_ID"), DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value()))
            SeriesDesc->setText(DocSeriesFDS->FieldByName(QStringLiteral("DS_DESC")).AsString());
    };
    connect(&MasterSource(), &TDataSource::recordChanged, this, &TAccountDocForm::HeaderFieldChanged);
}

TAccountDocForm::~TAccountDocForm() = default;

void TAccountDocForm::FormCreate()
{
    // Opened ahead of the base method because OnRecordChanged looks up the description in this
    // list.
    DocSeriesFDS->Open();
    T_GenDbForm::FormCreate();
}

void TAccountDocForm::SetDefaultValues()
{
    // Read once, so that date and time belong to the same moment.
    const QDateTime now = GetWorkingDate();
    TDataSet &header = *DocumentFDS;
    header.FieldByName(QStringLiteral("RC_DATE")).SetValue(now.date());
    header.FieldByName(QStringLiteral("RC_TIME")).SetValue(now.time());
    header.FieldByName(QStringLiteral("RC_POS")).SetValue(MainState().SiteNumber);
    header.FieldByName(QStringLiteral("RC_OPERATOR")).SetValue(CurrentLoginSession().UserId);
    // The columns the table requires of every document: a final, unprinted document without VAT regime or payment type.
    header.FieldByName(QStringLiteral("RC_STATE")).SetValue(0);
    header.FieldByName(QStringLiteral("RC_VATFLAG")).SetValue(0);
    header.FieldByName(QStringLiteral("RC_PRINTED")).SetValue(QStringLiteral("F"));
    header.FieldByName(QStringLiteral("PA_ID")).SetValue(0);
}

void TAccountDocForm::HeaderFieldChanged(TField *field)
{
    // SeriesChanged itself writes RC_KIND, DS_CODE and RC_NO. Reacting to DS_ID alone keeps those
    // writes from starting it again.
    if (field && field->FieldName() == u"DS_ID")
        SeriesChanged();
}

void TAccountDocForm::SeriesChanged()
{
    TDataSet &header = *DocumentFDS;
    // The writes below need a row in insert or edit state; merely moving to a document must not
    // alter it.
    if (header.State() != dsInsert && header.State() != dsEdit)
        return;
    const QVariant series = header.FieldByName(QStringLiteral("DS_ID")).Value();
    // Read again: another station may have numbered meanwhile.
    DocSeriesFDS->Close();
    DocSeriesFDS->Open();
    // With a cleared or unknown series, the kind, code and number stay as they were.
    if (series.isNull() || !DocSeriesFDS->Locate(QStringLiteral("DS_ID"), series))
        return;
    header.FieldByName(QStringLiteral("RC_KIND")).SetValue(DocSeriesFDS->FieldByName(QStringLiteral("DK_ID")).Value());
    // MasterGrid shows the code from the document row, so it is copied along with the key.
    header.FieldByName(QStringLiteral("DS_CODE")).SetValue(DocSeriesFDS->FieldByName(QStringLiteral("DS_CODE")).Value());
    SeriesDesc->setText(DocSeriesFDS->FieldByName(QStringLiteral("DS_DESC")).AsString());
    // A series numbers automatically when its counter (its own or the one it shares) does.
    const QString proposal = ProposeAccountDocNumber(IBTransaction(), series.toInt());
    // An empty proposal marks a series numbered by hand, and the edit stays writable. Otherwise it
    // is read-only, and ClickFocus makes the Tab key pass over it.
    const bool automatic = !proposal.isEmpty();
    EdNumber->SetReadOnly(automatic);
    EdNumber->setFocusPolicy(automatic ? Qt::ClickFocus : Qt::StrongFocus);
    // An existing document keeps its number even if its series changes. In a new one, an empty
    // proposal clears the number left by an automatic series chosen before.
    if (header.State() == dsInsert)
        header.FieldByName(QStringLiteral("RC_NO")).SetAsString(proposal);
}

// Replaces the number shown on the form with one taken at save time, in the transaction
// DocumentFDS uses. The two can differ: if 15 was proposed and another station used it first, the
// document has to get a later one.
void TAccountDocForm::BeforeCacheUpd(TApplyMode mode)
{
    // Run again after a rollback that retries the save, so the retried unit takes a new number.
    if (mode != amInsert)
        return;
    TDataSet &header = *DocumentFDS;
    const QString number = TakeAccountDocNumber(IBTransaction(), header.FieldByName(QStringLiteral("DS_ID")).AsInteger());
    // A series numbered by hand yields no number, so the one the user typed stays.
    if (number.isEmpty())
        return;
    // Edit and Post wrap the single write, so the row is back in a posted state when the save goes
    // on.
    header.Edit();
    header.FieldByName(QStringLiteral("RC_NO")).SetAsString(number);
    header.Post();
}

TCustomerDocForm::TCustomerDocForm(QWidget *parent)
    : TAccountDocForm(CustomerAccountDocs, parent)
{
    // Runs after the base constructor and replaces the object name set there.
    setObjectName(QStringLiteral("CustomerDocForm"));
}

TSupplierDocForm::TSupplierDocForm(QWidget *parent)
    : TAccountDocForm(SupplierAccountDocs, parent)
{
    setObjectName(QStringLiteral("SupplierDocForm"));
}

// Each factory returns a new form without a parent, so whoever asks the registry for one has to
// take ownership of it.
void RegisterAccountDocForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCustomerDocForm"), [] { return new TCustomerDocForm; });
    registry.Register(QStringLiteral("TSupplierDocForm"), [] { return new TSupplierDocForm; });
}
