/*
 * Two settings dialogs choose the device model and the parameter groups of a retail station. Each
 * reads its groups from the database and shows them in combo boxes by position; PlaceOf and IdAt
 * translate between position and id, so a list and its box must keep the same order. Both forms
 * remember the group that the station row had when it was read, because that group is the key of
 * the row's update, and renew it after a successful save. Their parameter buttons save first and
 * go on only if that worked: TPosPrForm to the device's own parameters, TPosAppPrForm to the group
 * form.
 */
#include "PosPrForms.h"

#include <devices/holders/ParamForms.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <devices/fiscal/T_PointOfSalesDM.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/GenDbForm.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/dataseterror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/forms/ModlFrm.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <exception>
#include <set>

namespace {

// The POS groups of the group form (PS_TYPE 0) by their names.
QList<QPair<qint32, QString>> ReadGroups(fb::Transaction &transaction, const QString &sql)
{
    // The statement has to select the id first and the text second. A null text becomes an empty
    // one, so that the entry keeps its place in the list. The order of the result is the order of
    // the combo box.
    QList<QPair<qint32, QString>> groups;
    fb::Query query(&transaction, sql);
    query.execute();
    while (query.next())
        groups.append({qint32(query.asInt64(0)), query.isNull(1) ? QString() : query.asString(1)});
    return groups;
}

// Gives -1 for a null id and for an id missing from the list; as a combo box index, that shows no
// selection.
int PlaceOf(const QList<QPair<qint32, QString>> &list, const QVariant &id)
{
    if (id.isNull())
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).first == id.toInt())
            return i;
    }
    return -1;
}

// The reverse of PlaceOf: with nothing selected the place is -1 and the result is null, which
// callers test with isNull or write to the database as NULL.
QVariant IdAt(const QList<QPair<qint32, QString>> &list, int place)
{
    return place >= 0 && place < list.size() ? QVariant(list.at(place).first) : QVariant();
}

void FillList(QComboBox *box, const QList<QPair<qint32, QString>> &list)
{
    box->clear();
    for (const auto &entry : list)
        box->addItem(entry.second);
    // Adding the first item to an empty combo box selects it; without this reset an unset value
    // would look like a choice of the first entry.
    box->setCurrentIndex(-1);
}

// The condition of a row keyed by its previous group (which may be empty).
const QString RowCondition = QStringLiteral("PS_ID IS NOT DISTINCT FROM :OLD_PS_ID");

} // namespace

TPosPrForm::TPosPrForm(QWidget *parent)
    : T_ParamForm(parent)
    , Registry(TerminalDevicesDM)
    , PosType(new QComboBox(PanData))
    , GroupBox(new QComboBox(PanData))
    , MenuEdit(new QSpinBox(PanData))
    , PrmBtn(new QPushButton(tr("Παράμετροι"), PanData))
{
    setObjectName(QStringLiteral("TPosPrForm"));
    setWindowTitle(tr("Παράμετροι Σύνδεσης POS"));
    // Kept as a replaceable function, so that PrmBtnClick can run without a modal loop. It is
    // called there without a test and must not be empty.
    ExecDialog = [](T_ModalForm &dialog) { return dialog.exec(); };
    PosType->setObjectName(QStringLiteral("PosType"));
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    MenuEdit->setRange(0, 9999);
    PrmBtn->setObjectName(QStringLiteral("PrmBtn"));
    auto *layout = new QFormLayout(PanData);
    layout->addRow(tr("Τύπος POS"), PosType);
    layout->addRow(tr("Ομάδα Παραμέτρων"), GroupBox);
    layout->addRow(tr("Αρχικό μενού"), MenuEdit);
    layout->addRow(QString(), PrmBtn);
    BtnCancel->hide();

    // The models a station drives: the fiscal printers' list, by name.
    QString list;
    BuildModelList({2}, list);
    for (const QString &line : list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Each line reads "code=name". Only the first '=' separates, so a name may contain further
        // ones.
        const qsizetype equals = line.indexOf(u'=');
        Models.append({line.left(equals).toInt(), line.mid(equals + 1)});
    }
    for (const auto &model : std::as_const(Models))
        PosType->addItem(model.second);
    PosType->setCurrentIndex(-1);

    // The combo boxes report activated, which only a user's choice sends, so setting an index in
    // LoadParams or SaveParams triggers nothing. The spin box's valueChanged also fires on
    // setValue, which is why changed() has to test Loading().
    connect(PosType, &QComboBox::activated, this, &TPosPrForm::PosTypeChanged);
    connect(GroupBox, &QComboBox::activated, this, &TPosPrForm::changed);
    connect(MenuEdit, &QSpinBox::valueChanged, this, &TPosPrForm::changed);
    connect(PrmBtn, &QPushButton::clicked, this, &TPosPrForm::PrmBtnClick);
}

TPosPrForm::~TPosPrForm() = default;

void TPosPrForm::changed()
{
    if (!Loading())
        SetModified(true);
}

void TPosPrForm::LoadParams()
{
    Groups = ReadGroups(IBTransaction(),
                        QStringLiteral("SELECT PS_ID, PS_DESC FROM POSSETUP WHERE PS_TYPE = 0 ORDER BY PS_DESC"));
    FillList(GroupBox, Groups);
    fb::Query query(&IBTransaction(), QStringLiteral("SELECT RC_TYPE, PS_ID, RC_MENU, PG_ID FROM RETAILCLIENT"));
    query.execute();
    // Only the first row is read. Whether there is one decides later between UPDATE and INSERT in
    // SaveParams.
    m_rowExists = query.next();
    qint32 type = 0;
    if (m_rowExists) {
        type = qint32(query.asInt64(0));
        m_rowGroup = query.isNull(1) ? QVariant() : QVariant(qint32(query.asInt64(1)));
        MenuEdit->setValue(query.isNull(2) ? 0 : int(query.asInt64(2)));
        m_groupLink = query.isNull(3) ? QVariant() : QVariant(qint32(query.asInt64(3)));
    }
    query.close();
    // A stored model that is not in the list shows as no selection; its code survives in
    // m_lastType, and SaveParams writes it back.
    PosType->setCurrentIndex(PlaceOf(Models, type));
    GroupBox->setCurrentIndex(PlaceOf(Groups, m_rowGroup));
    // Loading the row sets the remembered model without clearing anything.
    m_lastType = type;
}

void TPosPrForm::PosTypeChanged()
{
    const QVariant chosen = IdAt(Models, PosType->currentIndex());
    const qint32 type = chosen.isNull() ? 0 : chosen.toInt();
    // Parameters belong to a model, so changing from one model to another discards them. A first
    // choice, from 0 to 7 for example, discards nothing.
    if (m_lastType != 0 && type != m_lastType) {
        // The flag carries the clearing over to PrmBtnClick, because the station device may not
        // exist yet at this point. Choosing the former model again does not take it back.
        m_clearDeviceParams = true;
        if (Registry && Registry->RetailClient)
            Registry->RetailClient->Params.clear();
    }
    m_lastType = type;
    changed();
}

void TPosPrForm::SaveParams()
{
    // Without a selection group 1 is used, and the box shows it after the save if the list holds
    // it.
    QVariant group = IdAt(Groups, GroupBox->currentIndex());
    if (group.isNull())
        group = 1;
    const QVariant type = IdAt(Models, PosType->currentIndex());
    // In the transaction that saves the form's buffer.
    fb::Transaction *transaction = PrmFDS->Transaction() ? PrmFDS->Transaction() : &DataMod->IBTransaction;
    // The condition finds the row by the group it had when read, not by the new one. It also
    // matches a row whose group is NULL, which a plain "=" would never do.
    fb::Query query(transaction,
                    m_rowExists ? QStringLiteral("UPDATE RETAILCLIENT SET RC_TYPE = :RC_TYPE, PS_ID = :PS_ID, "
                                                 "RC_MENU = :RC_MENU, PG_ID = :PG_ID WHERE ")
                                      + RowCondition
                                : QStringLiteral("INSERT INTO RETAILCLIENT (RC_TYPE, PS_ID, RC_MENU, PG_ID) "
                                                 "VALUES (:RC_TYPE, :PS_ID, :RC_MENU, :PG_ID)"));
    query.setParam(QStringLiteral("RC_TYPE"), type.isNull() ? QVariant(m_lastType) : type);
    query.setParam(QStringLiteral("PS_ID"), group);
    query.setParam(QStringLiteral("RC_MENU"), MenuEdit->value());
    // The form does not show this value; it is written back as read so that the UPDATE leaves it
    // as it was.
    query.setParam(QStringLiteral("PG_ID"), m_groupLink);
    // Only the UPDATE text contains this parameter.
    if (m_rowExists)
        query.setParam(QStringLiteral("OLD_PS_ID"), m_rowGroup);
    query.execute();
    // From here on the row exists under the new group, so a second save in the same form must
    // update it by that key. If execute throws, these lines are skipped and the old key stays in
    // use.
    m_rowExists = true;
    m_rowGroup = group;
    GroupBox->setCurrentIndex(PlaceOf(Groups, group));
}

void TPosPrForm::PrmBtnClick()
{
    // The device dialog opens only on a saved record: a failed save, or a form still not in browse
    // state, ends here.
    if (!SaveRecord() || GetState() != T_GenBase::fsBrowse)
        return;
    if (!Registry)
        return;
    const QVariant chosen = IdAt(Models, PosType->currentIndex());
    const qint32 type = chosen.isNull() ? 0 : chosen.toInt();
    if (!Registry->RetailClient) {
        Registry->CreateRetailClient();
    } else {
        auto *station = qobject_cast<T_FiscalDeviceDM *>(Registry->RetailClient.get());
        // Concerns a device with status 3 that still runs another model than the one chosen. The
        // user has to agree before it is stopped; the preset answer is no, and anything but yes
        // leaves the device and the clear flag untouched.
        if (station && station->GetStatus() == 3 && station->ModelCode != type) {
            if (AskQuestion(tr("Το ταμειακό σύστημα είναι ενεργοποιημένο. Να διακοπεί η λειτουργία του;"), QString(),
                            mrNo)
                != mrYes)
                return;
            station->Deactivate();
            // The driver is started again only if the device could be activated and has one.
            if (station->Activate() && station->PosDriver)
                station->PosDriver->Start();
        }
    }
    // Fetched after the branch above, since CreateRetailClient may only just have made the device.
    // The registry keeps ownership.
    T_TerminalDeviceDM *holder = Registry->RetailClient.get();
    if (holder) {
        // Has to come before the dialog is created, so that it does not start from the former
        // model's parameters. The flag is used up here, and a second click keeps what was entered
        // meanwhile.
        if (m_clearDeviceParams) {
            holder->Params.clear();
            m_clearDeviceParams = false;
        }
        // A null result means that the model has no parameter dialog, and the user gets a message
        // instead.
        if (std::unique_ptr<T_ModalForm> dialog = CreateFiscalParamForm(holder)) {
            if (QWidget *panel = dialog->findChild<QWidget *>(QStringLiteral("BottomPanel")))
                panel->setEnabled(false);
            ExecDialog(*dialog);
        } else {
            ShowMessageKind(tr("Οι παράμετροι αυτού του μοντέλου δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"),
                            QString(), MessageIcon::Warning);
        }
    }
    // The dialog's pointer ends with the if statement above, so the dialog is destroyed before the
    // device it was created for is given up.
    Registry->FreeRetailClient();
}

TPosAppPrForm::TPosAppPrForm(QWidget *parent)
    : T_BForm(parent)
    , PosGroup(new QComboBox(PanMain))
    , TouchGroup(new QComboBox(PanMain))
    , BtnOk(new QPushButton(tr("Αποδοχή"), PanMain))
    , BtnCancel(new QPushButton(tr("Ακύρωση"), PanMain))
    , PrmBtn(new QPushButton(tr("Παράμετροι"), PanMain))
{
    setObjectName(QStringLiteral("TPosAppPrForm"));
    setWindowTitle(tr("Παράμετροι Εφαρμογής Λιανικής POS"));
    PosGroup->setObjectName(QStringLiteral("PosGroup"));
    TouchGroup->setObjectName(QStringLiteral("TouchGroup"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->hide();
    PrmBtn->setObjectName(QStringLiteral("PrmBtn"));
    // Replaceable like ExecDialog in TPosPrForm, but PrmBtnClick tests it first, so it may be
    // empty.
    OpenGroupForm = [](const QString &condition) { OpenRecordWindowModal(QStringLiteral("TPosSetupForm"), condition, 0); };
    auto *form = new QFormLayout;
    auto *posRow = new QHBoxLayout;
    posRow->addWidget(PosGroup, 1);
    posRow->addWidget(PrmBtn);
    form->addRow(tr("Ομάδα παραμέτρων POS"), posRow);
    form->addRow(tr("Ομάδα παραμέτρων TouchPanel"), TouchGroup);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &TPosAppPrForm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(PrmBtn, &QPushButton::clicked, this, &TPosAppPrForm::PrmBtnClick);
}

TPosAppPrForm::~TPosAppPrForm() = default;

void TPosAppPrForm::FormCreate()
{
    T_BForm::FormCreate();
    fb::Transaction &transaction = DataMod->IBTransaction;
    // Unlike TPosPrForm, this lists the groups of every PS_TYPE, and by id instead of by name.
    PosGroups = ReadGroups(transaction, QStringLiteral("SELECT PS_ID, PS_DESC FROM POSSETUP ORDER BY PS_ID"));
    TouchGroups = ReadGroups(transaction, QStringLiteral("SELECT PG_ID, PG_DESC FROM POSGROUP ORDER BY PG_ID"));
    FillList(PosGroup, PosGroups);
    FillList(TouchGroup, TouchGroups);
    // Remembered as the key for the UPDATE in SaveRows; the later choice in the box must not
    // replace it before that.
    m_rowGroup = fb::SelectValue(transaction, QStringLiteral("SELECT FIRST 1 PS_ID FROM RETAILCLIENT"));
    PosGroup->setCurrentIndex(PlaceOf(PosGroups, m_rowGroup));
    const QVariant touch =
        fb::SelectValue(transaction, QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'POS_GROUP'"));
    TouchGroup->setCurrentIndex(PlaceOf(TouchGroups, touch));
}

bool TPosAppPrForm::SaveRows()
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    try {
        fb::Query station(&transaction,
                          QStringLiteral("UPDATE RETAILCLIENT SET PS_ID = :PS_ID WHERE ") + RowCondition);
        // With no selection this writes NULL, where TPosPrForm would write group 1.
        station.setParam(QStringLiteral("PS_ID"), IdAt(PosGroups, PosGroup->currentIndex()));
        station.setParam(QStringLiteral("OLD_PS_ID"), m_rowGroup);
        station.execute();
        // Creates the POS_GROUP entry on the first save and updates it afterwards; MATCHING makes
        // the name decide which of the two happens.
        fb::Query touch(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) "
                                                     "VALUES ('POS_GROUP', :PRM_INT) MATCHING (PRM_NAME)"));
        touch.setParam(QStringLiteral("PRM_INT"), IdAt(TouchGroups, TouchGroup->currentIndex()));
        touch.execute();
        // Makes both statements permanent together while the shared transaction stays open for
        // further use.
        transaction.commitRetaining();
    } catch (const std::exception &error) {
        // A failure of the rollback itself is swallowed, so that the user sees the error that
        // stopped the save.
        try {
            transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return false;
    }
    // Changed only after the commit: after a failed save the row still has its old group, and the
    // next try must look for that.
    m_rowGroup = IdAt(PosGroups, PosGroup->currentIndex());
    return true;
}

void TPosAppPrForm::BtnOkClick()
{
    if (SaveRows())
        close();
}

void TPosAppPrForm::PrmBtnClick()
{
    if (!SaveRows())
        return;
    const QVariant group = IdAt(PosGroups, PosGroup->currentIndex());
    // The choices are saved even when no group is selected; only the group form stays closed then.
    // For group 3 the condition reads "PS_ID =3".
    if (!group.isNull() && OpenGroupForm)
        OpenGroupForm(QStringLiteral("PS_ID =") + QString::number(group.toInt()));
}
