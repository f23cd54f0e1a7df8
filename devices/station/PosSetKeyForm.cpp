/*
 * Lets the user pick the virtual key behind one keyboard key, from either of two combo boxes that
 * are kept on the same VK_ID. KeyList holds the choice: picks in DescList are routed through it,
 * ChosenKey reads it alone, and its change handler refreshes the description and the function
 * text. The rows come from the VKeyFDS of the group form, which must outlive this dialog. While
 * the dialog is shown a key hook can end it, so closing always goes through done, where the hook
 * is dropped.
 */
#include "PosSetKeyForm.h"

#include "KeyMessageHook.h"
#include "PosSetupForm.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

TPosSetKeyForm::TPosSetKeyForm(TPosSetupForm &group, QWidget *parent)
    : T_ModalForm(parent)
    , EdKey(new QLineEdit)
    , KeyList(new QComboBox)
    , DescList(new QComboBox)
    , DataLabel(new QLabel)
    , BtnStop(new QPushButton(tr("Διακοπή λειτουργίας")))
    , BtnChange(new QPushButton(tr("Μεταβολή Συνάρτησης")))
    , ExecEditor([](QDialog &editor) { return editor.exec(); })
    , m_group(group)
{
    setObjectName(QStringLiteral("PosSetKeyForm"));
    setWindowTitle(tr("Στοιχεία πλήκτρου"));
    EdKey->setReadOnly(true);
    KeyList->setObjectName(QStringLiteral("KeyList"));
    DescList->setObjectName(QStringLiteral("DescList"));
    DataLabel->setObjectName(QStringLiteral("DataLabel"));
    DataLabel->setWordWrap(true);
    DataLabel->setMinimumWidth(300);
    auto *form = new QFormLayout(PanClient);
    form->addRow(tr("Αρ.Πλήκτρου"), EdKey);
    form->addRow(tr("Λειτουργία"), KeyList);
    form->addRow(tr("Περιγραφή"), DescList);
    form->addRow(tr("Συνάρτηση"), DataLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnStop);
    buttons->addWidget(BtnChange);
    buttons->addStretch();
    form->addRow(buttons);
    connect(BtnStop, &QPushButton::clicked, this, [this] { done(3); });
    connect(BtnChange, &QPushButton::clicked, this, &TPosSetKeyForm::ChangeFunctionClick);
    // This signal also fires for changes made in code. A key without a description gives index -1
    // here, which leaves DescList blank.
    connect(KeyList, &QComboBox::currentIndexChanged, this, [this] {
        const int id = ChosenKey();
        DescList->blockSignals(true);
        DescList->setCurrentIndex(DescList->findData(id));
        DescList->blockSignals(false);
        showData();
    });
    // activated fires for a user's pick only. Moving KeyList then runs the handler above, so the
    // label needs no separate update.
    connect(DescList, &QComboBox::activated, this, [this] {
        KeyList->setCurrentIndex(KeyList->findData(DescList->currentData()));
    });

    const TField *code = group.PosKeyFDS->FindField(QStringLiteral("PK_ID"));
    EdKey->setText(code ? code->AsString() : QString());
    fillLists();
    const TField *vk = group.PosKeyFDS->FindField(QStringLiteral("VK_ID"));
    // The first item added to an empty combo box becomes current by itself. Passing -1 for an
    // unmapped key undoes that and leaves both lists without a choice.
    ChooseKey(vk && !vk->IsNull() ? vk->AsInteger() : -1);
}

TPosSetKeyForm::~TPosSetKeyForm() = default;

// Rebuilds both lists and puts the former choice back by id, since positions may shift after an
// edit. Signals stay blocked so that no handler runs on half-filled lists.
void TPosSetKeyForm::fillLists()
{
    const int chosen = ChosenKey();
    KeyList->blockSignals(true);
    DescList->blockSignals(true);
    KeyList->clear();
    DescList->clear();
    TFIBDataSet &keys = *m_group.VKeyFDS;
    if (keys.Active()) {
        keys.FetchAll();
        const TField &id = keys.FieldByName(QStringLiteral("VK_ID"));
        const TField &name = keys.FieldByName(QStringLiteral("VK_KEY"));
        const TField &desc = keys.FieldByName(QStringLiteral("VK_DESC"));
        for (int i = 0; i < keys.FetchedCount(); ++i) {
            const int vk = keys.ValueAt(i, id).toInt();
            KeyList->addItem(keys.ValueAt(i, name).toString(), vk);
            const QString text = keys.ValueAt(i, desc).toString();
            // Rows without a description are left out, so the same position can mean different
            // keys in the two lists. Match them by item data, not by index.
            if (!text.isEmpty())
                DescList->addItem(text, vk);
        }
    }
    KeyList->blockSignals(false);
    DescList->blockSignals(false);
    if (chosen > 0)
        ChooseKey(chosen);
}

int TPosSetKeyForm::ChosenKey() const
{
    return KeyList->currentIndex() < 0 ? 0 : KeyList->currentData().toInt();
}

void TPosSetKeyForm::ChooseKey(int vkId)
{
    // An id that is not in a list clears it. The explicit showData is needed because no change
    // signal comes when the index stays the same.
    KeyList->setCurrentIndex(KeyList->findData(vkId));
    DescList->setCurrentIndex(DescList->findData(vkId));
    showData();
}

void TPosSetKeyForm::showData()
{
    TFIBDataSet &keys = *m_group.VKeyFDS;
    const int id = ChosenKey();
    QString data;
    if (id > 0 && keys.Active()) {
        const TField &vk = keys.FieldByName(QStringLiteral("VK_ID"));
        for (int i = 0; i < keys.FetchedCount(); ++i) {
            if (keys.ValueAt(i, vk).toInt() == id) {
                data = keys.ValueAt(i, keys.FieldByName(QStringLiteral("VK_DATA"))).toString();
                break;
            }
        }
    }
    DataLabel->setText(data);
}

void TPosSetKeyForm::FormShow()
{
    T_ModalForm::FormShow();
    move(0, 0);
    // Any key pressed while the dialog is shown closes it for that key.
    m_hook = std::make_unique<TKeyMessageHook>(
        [this](int &code, QObject *receiver) {
            // The earlier hook gets the key first; a code of 0 afterwards means there is nothing
            // left to handle.
            m_hook->CallPrevious(code, receiver);
            if (code == 0)
                return;
            // Taken before code is zeroed, because the group form reads it once the dialog has
            // closed.
            PressedKey = code;
            code = 0;
            done(2);
        },
        [](int, QObject *) { return true; });
}

void TPosSetKeyForm::done(int result)
{
    m_hook.reset();
    T_ModalForm::done(result);
}

void TPosSetKeyForm::ChangeFunctionClick()
{
    const int id = ChosenKey();
    TFIBDataSet &keys = *m_group.VKeyFDS;
    // Edit works on the current row, so the dataset has to stand on the chosen key first.
    if (id <= 0 || !keys.Locate(QStringLiteral("VK_ID"), id))
        return;
    std::unique_ptr<QWidget> window(FormRegistry().Create(QStringLiteral("TPosSetVKeyForm")));
    auto *editor = qobject_cast<QDialog *>(window.get());
    if (!editor) {
        ShowMessageKind(tr("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(), MessageIcon::Information);
        return;
    }
    // Otherwise the first key typed in the editor would close this dialog.
    if (m_hook)
        m_hook->SetSuspended(true);
    fb::Transaction *transaction = keys.Transaction() ? keys.Transaction() : &DataMod->IBTransaction;
    try {
        keys.Edit();
        // The editor works through the shared source, on the row just put in edit state, so Post
        // or Cancel below settles what was typed.
        editor->setProperty("dataSource", QVariant::fromValue<QObject *>(m_group.VKeySource));
        if (ExecEditor(*editor) == 1) {
            keys.Post();
            transaction->commitRetaining();
            // Reopening reads the stored rows again, and fillLists then finds the same VK_ID among
            // them.
            keys.Close();
            keys.Open();
            fillLists();
            showData();
        } else {
            keys.Cancel();
            transaction->rollbackRetaining();
        }
    } catch (const std::exception &) {
        // The key keeps what is stored.
    }
    if (m_hook)
        m_hook->SetSuspended(false);
}
