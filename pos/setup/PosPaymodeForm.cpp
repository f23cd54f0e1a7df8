/*
 * Edits the pay modes whose pay kind has type 2, as a master grid with an entry panel beside it.
 * The edits and picks are bound to the dataset, while the three check boxes are not: LoadParams
 * fills them from the record and SaveParams writes them back. Before a post, CodeFree looks for
 * the code among the modes of type 1, and a delete hook protects mode 1. The two card-terminal
 * boxes are shown only while CardPayMode holds, which is checked again whenever the record changes
 * or the cursor moves.
 */
#include "PosPaymodeForm.h"

#include "PosSetupControls.h"

#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString Name(const char *text)
{
    return QLatin1String(text);
}

} // namespace

TPOSPaymodeForm::TPOSPaymodeForm(QWidget *parent)
    : T_DualParamForm(parent)
    , PaymodeFDS(new TFIBDataSet(this))
    , ChkOverPay(new QCheckBox(tr("Δυνατότητα υπέρβασης πληρωτέου"), PanData))
    , ChkEnablePos(new QCheckBox(tr("Δυνατότητα σύνδεσης με POS"), PanData))
    , ChkPreloaded(new QCheckBox(tr("Δυνατότητα προφόρτωσης"), PanData))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("POSPaymodeForm"));
    setWindowTitle(tr("Τρόποι Είσπραξης POS"));
    PaymodeFDS->setObjectName(QStringLiteral("PaymodeFDS"));
    // The join only filters by kind type: PM.* keeps the PAYKIND columns out of the record, and a
    // mode without a pay kind is not listed.
    PaymodeFDS->SetSelectSQL(QStringLiteral("SELECT PM.* FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
                                            "WHERE /*FLT1*/ PK.PK_TYPE = 2 ORDER BY /*ORD1*/ PM.PM_CODE"));
    // The columns listed here match the fields added below, apart from the key PM_ID, which is
    // named separately with its sequence. A new column to be edited in this window has to be added
    // in both places.
    SetTableStatements(*PaymodeFDS, QStringLiteral("PAYMODE"), QStringLiteral("PM_ID"),
                       {Name("PM_CODE"), Name("PM_DESC"), Name("CUR_ID"), Name("PM_READCARD"), Name("PM_READACCOUNT"),
                        Name("PM_REQUEST"), Name("PM_VOID"), Name("PK_ID"), Name("PL_ID"), Name("PM_FLAG"),
                        Name("PM_ENABLEPOS"), Name("PM_PRELOADED")},
                       QStringLiteral("PAYMODE_SEQ"));
    PaymodeFDS->SetNullFilter(QStringLiteral("PM.PM_ID = -1"));
    PaymodeFDS->AddField(QStringLiteral("PM_ID"), ftInteger).SetVisible(false);
    PaymodeFDS->AddField(QStringLiteral("PM_CODE"), ftInteger).SetRequired(true);
    PaymodeFDS->FieldByName(QStringLiteral("PM_CODE")).SetDisplayLabel(tr("Κωδικός"));
    PaymodeFDS->AddField(QStringLiteral("PM_DESC"), ftString, 29).SetRequired(true);
    PaymodeFDS->FieldByName(QStringLiteral("PM_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    PaymodeFDS->AddField(QStringLiteral("CUR_ID"), ftInteger).SetRequired(true);
    PaymodeFDS->FieldByName(QStringLiteral("CUR_ID")).SetDisplayLabel(tr("Νόμισμα"));
    PaymodeFDS->AddField(QStringLiteral("PK_ID"), ftInteger).SetRequired(true);
    PaymodeFDS->FieldByName(QStringLiteral("PK_ID")).SetDisplayLabel(tr("Κίνηση Πληρωμής"));
    // These fields stay in the record for the panel and the check boxes to use, but are not shown
    // as columns.
    for (const char *number : {"PM_REQUEST", "PM_VOID", "PL_ID", "PM_FLAG"})
        PaymodeFDS->AddField(Name(number), ftInteger).SetVisible(false);
    for (const char *flag : {"PM_READCARD", "PM_READACCOUNT", "PM_ENABLEPOS", "PM_PRELOADED"})
        PaymodeFDS->AddField(Name(flag), ftString, 1).SetVisible(false);
    PaymodeFDS->Loaded();
    MasterSource().SetDataSet(PaymodeFDS);
    MasterGrid->SetColumns({{QStringLiteral("PM_CODE"), tr("Κωδ"), 32, true},
                            {QStringLiteral("PM_DESC"), tr("Περιγραφή"), 220, true}});

    // The lists are only defined here; FormCreate opens them.
    PayKindFDS = m_lists->Query(QStringLiteral("PayKindFDS"),
                                QStringLiteral("SELECT PK_ID, PK_DESC FROM PAYKIND WHERE PK_TYPE = 2 ORDER BY PK_ID"));
    CurrencyFDS = m_lists->Query(QStringLiteral("CurrencyFDS"),
                                 QStringLiteral("SELECT CUR_ID, CUR_CODE, CUR_DESC FROM CURRENCY ORDER BY CUR_ID"));
    CarrierFDS = m_lists->Query(QStringLiteral("CarrierFDS"),
                                QStringLiteral("SELECT PL_ID, PL_CODE, PL_DESC FROM POSTABLE "
                                               "WHERE PL_TYPE = 1 AND PL_TBNO = 0 ORDER BY PL_CODE"));
    // Entries read "key=text", and the pick stores the key: choosing "Στοιχεία Πελάτη" puts 2 into
    // PM_REQUEST. The keys are therefore stored data and must keep their meaning.
    TDataSource *requests = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("RequestLDS"),
                             {QStringLiteral("0=") + tr("Όχι"), QStringLiteral("1=") + tr("Πιστωτική Κάρτα"),
                              QStringLiteral("2=") + tr("Στοιχεία Πελάτη"), QStringLiteral("3=") + tr("Πιστωτικά Kουπόνια")}));
    TDataSource *voids = ListSourceOf(
        this, m_lists->Fixed(QStringLiteral("VoidLDS"), {QStringLiteral("0=") + tr("Όχι"), QStringLiteral("1=") + tr("Επιστροφές"),
                                                         QStringLiteral("2=") + tr("Πιστωτικά Κουπόνια")}));
    TDataSource *kinds = ListSourceOf(this, PayKindFDS);
    TDataSource &source = MasterSource();

    // Two picks side by side on the same PK_ID, one showing the id and the other the description.
    QHBoxLayout *kindRow = CodeNamePicks(source, QStringLiteral("PK_ID"), kinds, QStringLiteral("PK_ID"),
                                         QStringLiteral("PK_ID"), QStringLiteral("PK_DESC"), PanData);
    TDBEdit *code = BoundEdit(source, QStringLiteral("PM_CODE"), PanData);
    code->setMaximumWidth(80);

    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), code);
    form->addRow(tr("Περιγραφή"), BoundEdit(source, QStringLiteral("PM_DESC"), PanData));
    form->addRow(tr("Νόμισμα"), BoundPick(source, QStringLiteral("CUR_ID"), ListSourceOf(this, CurrencyFDS),
                                           QStringLiteral("CUR_ID"), QStringLiteral("CUR_DESC"), PanData));
    form->addRow(tr("Επικύρωση"),
                 BoundPick(source, QStringLiteral("PM_VOID"), voids, QStringLiteral("Key"), QStringLiteral("Value"), PanData));
    form->addRow(tr("Κίνηση Πληρωμής"), kindRow);
    form->addRow(tr("Φορέας πληρωμής"), BoundPick(source, QStringLiteral("PL_ID"), ListSourceOf(this, CarrierFDS),
                                                   QStringLiteral("PL_ID"), QStringLiteral("PL_DESC"), PanData));
    form->addRow(tr("Ερώτηση Στοιχείων"), BoundPick(source, QStringLiteral("PM_REQUEST"), requests,
                                                     QStringLiteral("Key"), QStringLiteral("Value"), PanData));
    // Connected to clicked, which setChecked does not send, so LoadParams can tick the boxes
    // without going through BoxClicked.
    for (QCheckBox *box : {ChkOverPay, ChkEnablePos, ChkPreloaded}) {
        form->addRow(QString(), box);
        connect(box, &QCheckBox::clicked, this, &TPOSPaymodeForm::BoxClicked);
    }
    ChkOverPay->setObjectName(QStringLiteral("ChkOverPay"));
    ChkEnablePos->setObjectName(QStringLiteral("ChkEnablePos"));
    ChkPreloaded->setObjectName(QStringLiteral("ChkPreloaded"));
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);

    TFormAction &action = FormAction();
    // The pay kind is not preset, so the user has to choose one: PK_ID is a required field. The
    // currency starts at id 1.
    OnNewRowOf(action, PaymodeFDS, [](TDataSet &row) {
        row.FieldByName(QStringLiteral("CUR_ID")).SetAsInteger(1);
        row.FieldByName(QStringLiteral("PM_READCARD")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("PM_READACCOUNT")).SetAsString(QStringLiteral("F"));
        row.FieldByName(QStringLiteral("PM_FLAG")).SetAsInteger(0);
    });
    // The capture copies the handler that was in place before this assignment, so that one runs
    // first and the new handler does not call itself. If it has already refused the post, the code
    // check is skipped and the user does not get a second message.
    action.BeforePost = [this, inherited = action.BeforePost](bool &result) {
        if (inherited)
            inherited(result);
        if (result && !CodeFree())
            result = false;
    };
    // Cash, mode 1, stays.
    action.BeforeDelete = [this](bool &result) {
        // The field is read only when there is a current row. The hook only ever turns the answer
        // to false, so other rows keep the result they came with.
        if (PaymodeFDS->Active() && !PaymodeFDS->IsEmpty()
            && PaymodeFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger() == 1)
            result = false;
    };
    // Both signals are needed: one covers a change inside the record, such as another pay kind,
    // and the other a move to a different row.
    connect(&source, &TDataSource::recordChanged, this, [this] { UpdateCardBoxes(); });
    connect(&source, &TDataSource::dataSetScrolled, this, [this] { UpdateCardBoxes(); });
    resize(720, 460);
}

// Defined here, where TFormLists is a complete type, as its unique_ptr needs in order to delete
// it.
TPOSPaymodeForm::~TPOSPaymodeForm() = default;

void TPOSPaymodeForm::FormCreate()
{
    // Opened before the base set-up, so the picks already have their rows when it runs. The check
    // boxes come last, once the base is done.
    m_lists->OpenAll();
    T_DualParamForm::FormCreate();
    UpdateCardBoxes();
}

bool TPOSPaymodeForm::CardPayMode() const
{
    // While the first mode is being inserted the dataset may still count as empty, so insert state
    // is accepted on its own.
    return PaymodeFDS->Active() && (PaymodeFDS->State() == dsInsert || !PaymodeFDS->IsEmpty())
        && PaymodeFDS->FieldByName(QStringLiteral("PK_ID")).AsInteger() == CardPayKind;
}

void TPOSPaymodeForm::UpdateCardBoxes()
{
    const bool card = CardPayMode();
    // Only visibility changes. A hidden box keeps its tick, but SaveParams does not store it for
    // other pay kinds.
    ChkEnablePos->setVisible(card);
    ChkPreloaded->setVisible(card);
}

void TPOSPaymodeForm::LoadParams()
{
    // Only the lowest bit decides the tick: a PM_FLAG of 1 or 3 ticks the box, 0 or 2 does not.
    ChkOverPay->setChecked((PaymodeFDS->FieldByName(QStringLiteral("PM_FLAG")).AsInteger() & 1) != 0);
    ChkEnablePos->setChecked(FlagTicked(PaymodeFDS->FieldByName(QStringLiteral("PM_ENABLEPOS"))));
    ChkPreloaded->setChecked(FlagTicked(PaymodeFDS->FieldByName(QStringLiteral("PM_PRELOADED"))));
    UpdateCardBoxes();
}

void TPOSPaymodeForm::SaveParams()
{
    PaymodeFDS->FieldByName(QStringLiteral("PM_FLAG")).SetAsInteger(ChkOverPay->isChecked() ? 1 : 0);
    // The card-terminal columns of other pay kinds are kept as other windows stored them.
    if (!CardPayMode())
        return;
    // The kind is tested on the record as it stands at saving, so a mode just switched to the card
    // kind gets both values stored.
    PaymodeFDS->FieldByName(QStringLiteral("PM_ENABLEPOS")).SetAsString(FlagText(ChkEnablePos->isChecked()));
    PaymodeFDS->FieldByName(QStringLiteral("PM_PRELOADED")).SetAsString(FlagText(ChkPreloaded->isChecked()));
}

void TPOSPaymodeForm::BoxClicked()
{
    // A click counts as a change only outside loading.
    if (!Loading())
        SetModified(true);
}

bool TPOSPaymodeForm::CodeFree()
{
    const TField &code = PaymodeFDS->FieldByName(QStringLiteral("PM_CODE"));
    // An empty code cannot clash; PM_CODE is a required field, so its absence is a matter for that
    // check.
    if (code.IsNull())
        return true;
    // Counts modes of kind type 1 with the same code, which the user cannot see in this window
    // because the grid lists type 2. With code 7 here and one such mode also numbered 7, the count
    // is 1 and the post is refused. A new row may have no PM_ID yet, and comparing with null would
    // match no row at all and hide every clash, so -1 is sent instead.
    const int clashes =
        fb::SelectValue(IBTransaction(),
                        QStringLiteral("SELECT COUNT(*) FROM PAYMODE PM JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID "
                                       "WHERE PK.PK_TYPE = 1 AND PM.PM_CODE = :CODE AND PM.PM_ID <> :ID"),
                        {{QStringLiteral("CODE"), code.AsInteger()},
                         {QStringLiteral("ID"), PaymodeFDS->FieldByName(QStringLiteral("PM_ID")).IsNull()
                                                    ? -1
                                                    : PaymodeFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger()}})
            .toInt();
    if (clashes == 0)
        return true;
    // The reason is shown here because the BeforePost hook only passes on false, which stops the
    // post.
    ShowMessageKind(tr("O κωδικός χρησιμοποιείται στις πληρωμές προμηθευτών "), QString(), MessageIcon::Information);
    return false;
}
