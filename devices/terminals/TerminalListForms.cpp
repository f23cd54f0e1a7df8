/*
 * Edits the TERMINAL rows of one kind: a list beside the record of the selected row, with the
 * shared work in a base form and one small class for each kind. The base constructor builds the
 * dataset, the model list and the controls, and chains its own steps behind the form's
 * default-value and after-save handlers. LoadParams and SaveParams carry values between the record
 * and the controls that are not bound to a field, so a new unbound control needs a place in both.
 * The derived classes choose the kind number and models and, through virtual methods, whether
 * there is a parameter dialog, whether a save reloads the device holders and what TR_DATA starts
 * with.
 */
#include "TerminalListForms.h"

#include "TerminalTransfer.h"

#include <devices/holders/ParamForms.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/holders/TerminalDeviceData.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/forms/ModlFrm.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/TextHelpers.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QByteArray>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

// Called by the derived classes with their kind and models. The first model becomes the default
// type of new rows, or 0 when the list is empty. Virtual calls made directly in this body would
// still reach the base versions, so the choices of the derived class are asked for only later, in
// FormCreate and in the handlers.
TTerminalListForm::TTerminalListForm(int kind, const QString &caption, const std::vector<TTerminalModel> &models,
                                     QWidget *parent)
    : T_DualParamForm(parent)
    , TerminalFDS(new TFIBDataSet(this))
    , Models(new TdxMemData(this))
    , EdDesc(new TDBEdit(PanData))
    , CbType(new TDBLookupComboBox(PanData))
    , ChkBoxEnable(new QCheckBox(tr("Ενεργό"), PanData))
    , EdPCName(new TDBEdit)
    , ChkBoxCurrentPC(new QCheckBox(tr("Σύνδεση στο τρέχον PC ")))
    , ButtonPrm(new QPushButton(tr("Παράμετροι"), PanData))
    , ExtraPanel(new QWidget(PanData))
    , m_kind(kind)
    , m_firstModel(models.empty() ? 0 : models.front().Code)
{
    setWindowTitle(caption);
    TerminalFDS->setObjectName(QStringLiteral("TerminalFDS"));
    // The kind is fixed in the statement, so the store terminals list only rows with TR_KIND = 2.
    // A row saved with another kind would vanish from its own list.
    TerminalFDS->SetSelectSQL(
        QStringLiteral("SELECT * FROM TERMINAL WHERE /*FLT1*/ TR_KIND = %1 ORDER BY /*ORD1*/ TR_DESC").arg(kind));
    TerminalFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO TERMINAL (TR_ID, TR_KIND, TR_DESC, TR_TYPE, TR_PCNAME, TR_TIMER, TR_ENABLE, TR_DATA) "
        "VALUES (:TR_ID, :TR_KIND, :TR_DESC, :TR_TYPE, :TR_PCNAME, :TR_TIMER, :TR_ENABLE, :TR_DATA)"));
    TerminalFDS->SetModifySQL(QStringLiteral(
        "UPDATE TERMINAL SET TR_KIND = :TR_KIND, TR_DESC = :TR_DESC, TR_TYPE = :TR_TYPE, TR_PCNAME = :TR_PCNAME, "
        "TR_TIMER = :TR_TIMER, TR_ENABLE = :TR_ENABLE, TR_DATA = :TR_DATA WHERE TR_ID = :OLD_TR_ID"));
    TerminalFDS->SetDeleteSQL(QStringLiteral("DELETE FROM TERMINAL WHERE TR_ID = :OLD_TR_ID"));
    TerminalFDS->SetRefreshSQL(QStringLiteral("SELECT * FROM TERMINAL WHERE TR_ID = :TR_ID"));
    TerminalFDS->SetSequence(QStringLiteral("TERMINAL_SEQ"));
    TerminalFDS->SetSequenceField(QStringLiteral("TR_ID"));
    // The key is drawn when the row is posted, so a new row has no usable TR_ID before it is
    // saved.
    TerminalFDS->SetSequenceMode(TFIBDataSet::OnPost);
    TerminalFDS->AddField(QStringLiteral("TR_ID"), ftInteger).SetVisible(false);
    TerminalFDS->AddField(QStringLiteral("TR_KIND"), ftInteger).SetVisible(false);
    TerminalFDS->AddField(QStringLiteral("TR_DESC"), ftString, 29).SetRequired(true);
    TerminalFDS->AddField(QStringLiteral("TR_TYPE"), ftInteger).SetRequired(true);
    TerminalFDS->AddField(QStringLiteral("TR_PCNAME"), ftString, 39);
    TerminalFDS->AddField(QStringLiteral("TR_TIMER"), ftInteger).SetVisible(false);
    TerminalFDS->AddField(QStringLiteral("TR_ENABLE"), ftString, 1).SetVisible(false);
    TerminalFDS->AddField(QStringLiteral("TR_DATA"), ftBlob).SetVisible(false);
    TerminalFDS->Loaded();
    MasterSource().SetDataSet(TerminalFDS);
    MasterGrid->SetColumns({{QStringLiteral("TR_DESC"), tr("Περιγραφή"), 200, true},
                            {QStringLiteral("TR_PCNAME"), tr("Υπολογιστής"), 120, true}});

    Models->setObjectName(QStringLiteral("TYPE"));
    Models->AddField(QStringLiteral("CODE"), ftInteger);
    Models->AddField(QStringLiteral("MODEL"), ftString, 39);
    Models->Open();
    for (const TTerminalModel &model : models) {
        Models->Append();
        Models->FieldByName(QStringLiteral("CODE")).SetAsInteger(model.Code);
        // The model texts are plain char literals and are decoded as UTF-8, so this source has to
        // stay in that encoding.
        Models->FieldByName(QStringLiteral("MODEL")).SetAsString(QString::fromUtf8(model.Text));
        Models->Post();
    }
    Models->First();
    auto *modelSource = new TDataSource(this);
    modelSource->SetDataSet(Models);

    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    EdDesc->SetDataSource(&MasterSource());
    EdDesc->SetDataField(QStringLiteral("TR_DESC"));
    CbType->setObjectName(QStringLiteral("CbType"));
    CbType->SetDataSource(&MasterSource());
    CbType->SetDataField(QStringLiteral("TR_TYPE"));
    // The box shows MODEL but stores CODE in TR_TYPE: choosing CASIO DTX5 among the store
    // terminals writes 1001.
    CbType->SetListSource(modelSource);
    CbType->SetKeyField(QStringLiteral("CODE"));
    CbType->SetListField(QStringLiteral("MODEL"));
    ChkBoxEnable->setObjectName(QStringLiteral("ChkBoxEnable"));
    EdPCName->setObjectName(QStringLiteral("EdPCName"));
    EdPCName->SetDataSource(&MasterSource());
    EdPCName->SetDataField(QStringLiteral("TR_PCNAME"));
    ChkBoxCurrentPC->setObjectName(QStringLiteral("ChkBoxCurrentPC"));
    ButtonPrm->setObjectName(QStringLiteral("ButtonPrm"));

    auto *computer = new QGroupBox(tr("Υπολογιστής (Φυσικής Σύνδεσης)"), PanData);
    computer->setObjectName(QStringLiteral("PCPanel"));
    QFont bold = computer->font();
    bold.setBold(true);
    computer->setFont(bold);
    // Both controls were created without a parent, as the group box did not exist yet; from here
    // on it owns them.
    EdPCName->setParent(computer);
    ChkBoxCurrentPC->setParent(computer);
    // Child widgets inherit the bold font of the group box, so the controls inside are set back to
    // plain one by one and only the title stays bold.
    QFont plain = bold;
    plain.setBold(false);
    EdPCName->setFont(plain);
    ChkBoxCurrentPC->setFont(plain);
    auto *nameLabel = new QLabel(tr("Όνομα"), computer);
    nameLabel->setFont(plain);
    auto *computerForm = new QFormLayout(computer);
    computerForm->addRow(nameLabel, EdPCName);
    computerForm->addRow(QString(), ChkBoxCurrentPC);

    auto *form = new QFormLayout;
    form->addRow(tr("Περιγραφή"), EdDesc);
    form->addRow(tr("Τύπος"), CbType);
    form->addRow(QString(), ChkBoxEnable);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonPrm);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(computer);
    layout->addWidget(ExtraPanel);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The clicked signal is not emitted by setChecked, unlike toggled. LoadParams and
    // PCNameChanged can therefore set the boxes without marking the record modified.
    connect(ChkBoxEnable, &QCheckBox::clicked, this, &TTerminalListForm::ChkBoxEnableClick);
    connect(ChkBoxCurrentPC, &QCheckBox::clicked, this, &TTerminalListForm::ChkBoxCurrentPCClick);
    connect(ButtonPrm, &QPushButton::clicked, this, &TTerminalListForm::ButtonPrmClick);
    // The field can be null, which is tested before its name is read. A change of TR_PCNAME, also
    // one typed by hand, brings the tick for this computer into line.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (field && field->FieldName() == u"TR_PCNAME")
            PCNameChanged();
    });

    TFormAction &action = FormAction();
    // The capture copies the handler already installed before the assignment replaces it, and that
    // one runs first. Assigning without the copy would lose what the base form does for a new row.
    action.OnDefaultValues = [this, inherited = action.OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        if (&row == TerminalFDS)
            DefaultValues(row);
    };
    // Runs after the changes have been applied, so a reload of the holders reads the saved rows.
    // ReloadsHolders is asked at that moment, when the derived class exists and its answer counts.
    action.AfterCacheUpd = [this, inherited = action.AfterCacheUpd](TApplyMode mode) {
        if (inherited)
            inherited(mode);
        if (ReloadsHolders())
            ReloadRegistry();
    };
    resize(640, 400);
}

TTerminalListForm::~TTerminalListForm() = default;

void TTerminalListForm::FormCreate()
{
    T_DualParamForm::FormCreate();
    // Decided here because in the constructor HasParamDialog would still be the base version,
    // which returns true for every kind.
    ButtonPrm->setVisible(HasParamDialog());
}

void TTerminalListForm::DefaultValues(TDataSet &row)
{
    // The kind has no control on the form, so this is where a new row gets it.
    row.FieldByName(QStringLiteral("TR_KIND")).SetAsInteger(m_kind);
    row.FieldByName(QStringLiteral("TR_TYPE")).SetAsInteger(m_firstModel);
    row.FieldByName(QStringLiteral("TR_ENABLE")).SetAsString(QStringLiteral("T"));
    row.FieldByName(QStringLiteral("TR_PCNAME")).SetAsString(GetPCName());
    row.FieldByName(QStringLiteral("TR_DATA")).SetValue(DefaultData());
    // The check boxes are not bound to fields and have to be filled from the defaults just set.
    // The call is virtual, so the store terminals also show the address and port decoded from the
    // new TR_DATA, which must be set before it.
    LoadParams();
}

void TTerminalListForm::LoadParams()
{
    // A row being inserted counts as present even while the list is still empty. With no row at
    // all both boxes are cleared and no field is read.
    const bool present = TerminalFDS->Active() && (TerminalFDS->State() == dsInsert || !TerminalFDS->IsEmpty());
    // The names are compared exactly: Till1 in the row and TILL1 as this computer's name leave the
    // box unticked.
    ChkBoxCurrentPC->setChecked(present
                                && TerminalFDS->FieldByName(QStringLiteral("TR_PCNAME")).AsString() == GetPCName());
    ChkBoxEnable->setChecked(present && TerminalFDS->FieldByName(QStringLiteral("TR_ENABLE")).AsString() == u"T");
    ButtonPrm->setVisible(HasParamDialog());
}

void TTerminalListForm::SaveParams()
{
    // The enable box is not bound to TR_ENABLE, so its state reaches the row only here.
    TerminalFDS->FieldByName(QStringLiteral("TR_ENABLE"))
        .SetAsString(ChkBoxEnable->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

void TTerminalListForm::ChkBoxEnableClick()
{
    if (!Loading())
        SetModified(true);
}

void TTerminalListForm::ChkBoxCurrentPCClick()
{
    if (Loading())
        return;
    SetModified(true);
    // The field can be written only in edit or insert state, so a row merely being browsed is put
    // into edit first. If the dataset is in neither state after that, nothing is written.
    if (TerminalFDS->State() == dsBrowse)
        TerminalFDS->Edit();
    if (TerminalFDS->State() != dsEdit && TerminalFDS->State() != dsInsert)
        return;
    TerminalFDS->FieldByName(QStringLiteral("TR_PCNAME"))
        .SetAsString(ChkBoxCurrentPC->isChecked() ? GetPCName() : QString());
}

void TTerminalListForm::PCNameChanged()
{
    ChkBoxCurrentPC->setChecked(TerminalFDS->FieldByName(QStringLiteral("TR_PCNAME")).AsString() == GetPCName());
}

void TTerminalListForm::ReloadRegistry()
{
    // Without a registry there is nothing to reload. Only the holders of this form's kind are
    // asked for again.
    if (TerminalDevicesDM)
        TerminalDevicesDM->LoadTerminals(static_cast<qint16>(m_kind), -1);
}

T_TerminalDeviceDM *TTerminalListForm::CurrentHolder() const
{
    // These tests come before TR_ID is read, since without a current row there is no id to look
    // up.
    if (!TerminalDevicesDM || !TerminalFDS->Active() || TerminalFDS->IsEmpty())
        return nullptr;
    return FindTerminalHolder(TerminalFDS->FieldByName(QStringLiteral("TR_ID")).AsInteger());
}

void TTerminalListForm::ButtonPrmClick()
{
    // Saving comes first because it gives a new row the TR_ID by which its holder is found and,
    // for kinds that reload, lets the registry load that holder. In the other kinds a row just
    // added may have no holder yet and ends at the message below.
    if (!SaveRecord() || GetState() != 3)
        return;
    T_TerminalDeviceDM *holder = CurrentHolder();
    if (!holder) {
        // Another device's holder must never be edited in place of this one.
        ShowMessageKind(tr("Το τερματικό δεν έχει φορτωθεί σε αυτόν τον υπολογιστή. Οι παράμετροί του "
                           "αλλάζουν μετά την επανεκκίνηση της εφαρμογής."),
                        QString(), MessageIcon::Warning);
        return;
    }
    if (!HasParamDialog())
        return;
    // The factory may return nothing for a holder, and then no dialog opens. Otherwise exec blocks
    // until the dialog is closed, and the pointer deletes it on return.
    const std::unique_ptr<T_ModalForm> dialog = CreateTerminalParamForm(holder);
    if (dialog)
        dialog->exec();
}

namespace {

// The codes are what TR_TYPE stores, so changing one would cut existing rows off from their model.
// Order matters too: the first entry is the default of a new row, 1001 for the store terminals.
const std::vector<TTerminalModel> StoreModels{{1001, "CASIO DTX5"}, {1002, "CASIO DTX5 Wireless "}};
const std::vector<TTerminalModel> OrderModels{{1101, "TEC Η-9000"}};
const std::vector<TTerminalModel> ShelfLabelModels{{1110, "eLABELS EM-30"}};
const std::vector<TTerminalModel> NetworkModels{{1011, "Intracom NetMod"}};
const std::vector<TTerminalModel> PriceCheckerModels{{1401, "SUTTLE SG-15"}};

} // namespace

// ExtraPanel is created by the base constructor, so it can already serve as parent in the
// initializer list.
TStoreTerminals::TStoreTerminals(QWidget *parent)
    : TTerminalListForm(2, tr("Φορητά Τερματικά Αποθήκης"), StoreModels, parent)
    , StAddr(new QLineEdit(ExtraPanel))
    , StPort(new QLineEdit(ExtraPanel))
{
    setObjectName(QStringLiteral("StoreTerminals"));
    StAddr->setObjectName(QStringLiteral("StAddr"));
    StPort->setObjectName(QStringLiteral("StPort"));
    // These are plain edits without a data field. The filter notices when the focus leaves them,
    // which is when a changed text marks the record modified.
    StAddr->installEventFilter(this);
    StPort->installEventFilter(this);
    auto *form = new QFormLayout(ExtraPanel);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Διεύθυνση"), StAddr);
    form->addRow(tr("Πόρτα"), StPort);
}

QByteArray TStoreTerminals::DefaultData() const
{
    // Encoded in the same form that LoadParams decodes, so a new row shows these defaults at once.
    return EncodeTerminalNetworkData(DefaultTerminalNetworkData());
}

QString TStoreTerminals::addressText() const
{
    // Zero stands for no address and is shown as an empty text; SaveParams turns the empty text
    // back into zero.
    return m_address == 0 ? QString() : IntToIPAddress(m_address);
}

QString TStoreTerminals::portText() const
{
    return m_port <= 0 ? QString() : QString::number(m_port);
}

void TStoreTerminals::LoadParams()
{
    TTerminalListForm::LoadParams();
    // Cleared before decoding, so a row whose TR_DATA is empty or unreadable shows empty edits and
    // not the address of the row visited before.
    m_address = 0;
    m_port = 0;
    if (TerminalFDS->Active() && (TerminalFDS->State() == dsInsert || !TerminalFDS->IsEmpty())) {
        const std::optional<TTerminalNetworkData> data =
            DecodeTerminalNetworkData(TerminalFDS->FieldByName(QStringLiteral("TR_DATA")).AsBytes());
        if (data) {
            m_address = IPAddressToInt(data->Address);
            m_port = data->Port;
        }
    }
    StAddr->setText(addressText());
    StPort->setText(portText());
}

void TStoreTerminals::SaveParams()
{
    TTerminalListForm::SaveParams();
    // A text that is not an address or a port keeps the value before it.
    const QString address = StAddr->text().trimmed();
    if (address.isEmpty())
        m_address = 0;
    else if (IsNumericText(QString(address).remove(u'.'), false))
        m_address = IPAddressToInt(address);
    bool portOk = false;
    // The conversion fails for 80a and for a number too large for an int, and m_port then keeps
    // its value. An empty text fails as well but means no port, so it is tested before portOk.
    const qint32 port = StPort->text().trimmed().toInt(&portOk);
    if (StPort->text().trimmed().isEmpty())
        m_port = 0;
    else if (portOk)
        m_port = port;
    // TR_DATA is rebuilt from the two members on each save, also when only another field of the
    // record was changed.
    TerminalFDS->FieldByName(QStringLiteral("TR_DATA"))
        .SetValue(EncodeTerminalNetworkData({IntToIPAddress(m_address), m_port}));
}

void TStoreTerminals::StAddrExit()
{
    // Compared with the text of the stored value, so an edit typed over and then restored does not
    // count as a change.
    if (StAddr->text() != addressText())
        SetModified(true);
}

void TStoreTerminals::StPortExit()
{
    if (StPort->text() != portText())
        SetModified(true);
}

bool TStoreTerminals::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == StAddr)
            StAddrExit();
        else if (watched == StPort)
            StPortExit();
    }
    // The event is only observed, and the base class decides whether it goes on. Returning true
    // here would keep the edit from handling its own loss of focus.
    return TTerminalListForm::eventFilter(watched, event);
}

TOrderTerminals::TOrderTerminals(QWidget *parent)
    : TTerminalListForm(3, tr("Τερματικά Παραγγελιών"), OrderModels, parent)
{
    setObjectName(QStringLiteral("OrderTerminals"));
}

// Keeps both defaults of the base: the parameter button is shown, and a save does not reload the
// holders.
TESLTerminals::TESLTerminals(QWidget *parent)
    : TTerminalListForm(4, tr("Ηλεκτρονικές Ετικέττες"), ShelfLabelModels, parent)
{
    setObjectName(QStringLiteral("ESLTerminals"));
}

TNetModTerminal::TNetModTerminal(QWidget *parent)
    : TTerminalListForm(5, tr("Τερματικά Δικτύων"), NetworkModels, parent)
{
    setObjectName(QStringLiteral("NetModTerminal"));
}

// The one kind here with both a parameter dialog and a reload after saving, so the button can find
// the holder of a row that was only just added.
TPriceCheckers::TPriceCheckers(QWidget *parent)
    : TTerminalListForm(6, tr("Τερματικά Ελέγχου Τιμών (Price Checker)"), PriceCheckerModels, parent)
{
    setObjectName(QStringLiteral("PriceCheckers"));
}
