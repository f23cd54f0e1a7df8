// The keyboard page of the POS group form: the keyboard type, its keys coloured
// by their mapping, key learning, the key dialog and the default maps.
#include "KeyMessageHook.h"
#include "PosKeyRules.h"
#include "PosSetKeyForm.h"
#include "PosSetupForm.h"

#include <devices/peripherals/T_KeyboardDM.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/WindowsKeys.h>
#include <core/text/debugtrace.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/widgets/fButton.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

using namespace PosKeyRules;

namespace {

// These numbers keep blue in the high byte and red in the low one, so 0x800000 is a dark blue and
// 0x0000FF a full red. They go through ColorFromNumber before they reach a button.
constexpr int Navy = 0x800000;
constexpr int Maroon = 0x000080;
constexpr int Red = 0x0000FF;

// The legend of a key picture: the key's name, short enough for the key.
QString Legend(int code)
{
    // Static, so the table is built once and shared by the buttons of all keyboard pages.
    static const QHash<int, QString> shortNames = {
        {8, QStringLiteral("BkSp")},   {16, QStringLiteral("Shift")},  {20, QStringLiteral("Caps")},
        {32, QStringLiteral("Space")}, {37, QStringLiteral("←")},      {38, QStringLiteral("↑")},
        {39, QStringLiteral("→")},     {40, QStringLiteral("↓")},      {44, QStringLiteral("PrtSc")},
        {93, QStringLiteral("Menu")},  {106, QStringLiteral("Num *")}, {107, QStringLiteral("Num +")},
        {109, QStringLiteral("Num -")}, {110, QStringLiteral("Num .")}, {111, QStringLiteral("Num /")},
        {144, QStringLiteral("NumLk")}, {145, QStringLiteral("ScrLk")},
    };
    // The table is asked before the general rules, so an entry here wins over the name
    // WindowsKeyName would give.
    if (const auto found = shortNames.constFind(code); found != shortNames.cend())
        return *found;
    // Codes 96 to 105 are the digits of the numeric pad: 101 gives "Num 5". The prefix keeps them
    // apart from the digits of the main block.
    if (code >= 96 && code <= 105)
        return QStringLiteral("Num %1").arg(code - 96);
    // A name that begins with "key (" says no more than the code and is too long for a key, so the
    // bare number is shown instead.
    const QString name = WindowsKeyName(code);
    return name.startsWith(u"key (") ? QString::number(code) : name;
}

// Builds the text of a trace line from an action and its key code: "BtnClick" and 65 give
// "BtnClick(65)".
QString Traced(const char *what, int code)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(what)).arg(code);
}

} // namespace

// Creates the datasets first and the widgets after them, because the order matters twice: the
// lookup fields of PosKeyFDS need VKeyFDS, and the grid page made by buildKeyboardLayout binds to
// PosKeySource. The caller gets a page without a parent and has to place it.
QWidget *TPosSetupForm::buildKeyboardPage()
{
    pKeyLDS = WindowsKeyNameList();

    VKeyFDS = new TFIBDataSet(this);
    VKeyFDS->setObjectName(QStringLiteral("VKeyFDS"));
    VKeyFDS->SetTag(-1);
    VKeyFDS->SetSelectSQL(QStringLiteral("SELECT VK_ID, VK_KEY, VK_DESC, VK_DATA FROM VKEY ORDER BY VK_ID"));
    // Description and macro are the columns that can change. VK_ID and VK_KEY are left out of the
    // update, so an edit of them would not reach the table.
    VKeyFDS->SetModifySQL(
        QStringLiteral("UPDATE VKEY SET VK_DESC = :VK_DESC, VK_DATA = :VK_DATA WHERE VK_ID = :OLD_VK_ID"));
    // The virtual keys come with the database: a delete writes the row back.
    VKeyFDS->SetDeleteSQL(QStringLiteral("UPDATE VKEY SET VK_DESC = VK_DESC WHERE VK_ID = :OLD_VK_ID"));
    VKeyFDS->SetRefreshSQL(
        QStringLiteral("SELECT VK_ID, VK_KEY, VK_DESC, VK_DATA FROM VKEY WHERE VK_ID = :VK_ID"));
    VKeyFDS->AddField(QStringLiteral("VK_ID"), ftInteger);
    VKeyFDS->AddField(QStringLiteral("VK_KEY"), ftString, 29);
    VKeyFDS->AddField(QStringLiteral("VK_DESC"), ftString, 29);
    VKeyFDS->AddField(QStringLiteral("VK_DATA"), ftString, 255);
    // Abort leaves the insert before a new row exists, which fits a dataset that has no insert
    // statement.
    VKeyFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    VKeyFDS->Loaded();
    VKeySource = new TDataSource(this);
    VKeySource->SetDataSet(VKeyFDS);

    PosKeyFDS = new TFIBDataSet(this);
    PosKeyFDS->setObjectName(QStringLiteral("PosKeyFDS"));
    // The :PS_ID parameter is a column name of the master row. The link set by SetDataSource
    // further down supplies it, so the rows are those of the current group.
    PosKeyFDS->SetSelectSQL(QStringLiteral("SELECT PS_ID, PK_ID, VK_ID FROM POSKEY WHERE PS_ID = :PS_ID ORDER BY PK_ID"));
    PosKeyFDS->SetInsertSQL(
        QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (:PS_ID, :PK_ID, :VK_ID)"));
    // The row is found by its old group and key code, and VK_ID is the one column written. A
    // changed PK_ID would be lost here, which is why BeforePost refuses it.
    PosKeyFDS->SetModifySQL(
        QStringLiteral("UPDATE POSKEY SET VK_ID = :VK_ID WHERE PS_ID = :OLD_PS_ID AND PK_ID = :OLD_PK_ID"));
    PosKeyFDS->SetDeleteSQL(QStringLiteral("DELETE FROM POSKEY WHERE PS_ID = :OLD_PS_ID AND PK_ID = :OLD_PK_ID"));
    PosKeyFDS->AddField(QStringLiteral("PS_ID"), ftInteger).SetVisible(false);
    PosKeyFDS->AddField(QStringLiteral("PK_ID"), ftInteger).SetDisplayLabel(tr("Scan Code"));
    // KEY_NAME is not part of the select; OnCalcFields fills it from PK_ID.
    PosKeyFDS->AddField(QStringLiteral("KEY_NAME"), ftString, 25, fkCalculated).SetDisplayLabel(tr("Πλήκτρο"));
    // A key row has to name a virtual key before it can be posted. KeyAction catches the failure
    // of such a post and cancels the row.
    PosKeyFDS->AddField(QStringLiteral("VK_ID"), ftInteger).SetRequired(true);
    PosKeyFDS->FieldByName(QStringLiteral("VK_ID")).SetDisplayLabel(tr("Virtual Key "));
    // Description and macro belong to the virtual key, not to the group's row: both are looked up
    // in VKeyFDS by VK_ID, so two keys with the same VK_ID show the same texts.
    PosKeyFDS->AddLookupField(QStringLiteral("VK_DESC"), ftString, 29, QStringLiteral("VK_ID"), VKeyFDS,
                              QStringLiteral("VK_ID"), QStringLiteral("VK_DESC"))
        .SetDisplayLabel(tr("Λειτουργία"));
    PosKeyFDS->AddLookupField(QStringLiteral("VK_DATA"), ftString, 255, QStringLiteral("VK_ID"), VKeyFDS,
                              QStringLiteral("VK_ID"), QStringLiteral("VK_DATA"))
        .SetDisplayLabel(tr("Macro Sequence"));
    // A row just added in the grid has no key code yet and shows an empty name instead of the name
    // of code 0.
    PosKeyFDS->OnCalcFields = [this](TDataSet &row) {
        const TField &code = row.FieldByName(QStringLiteral("PK_ID"));
        row.FieldByName(QStringLiteral("KEY_NAME"))
            .SetAsString(code.IsNull() ? QString() : WindowsKeyName(code.AsInteger()));
    };
    // New rows take the group from the master row, so locateKeyRow, ButtonDefaultClick and
    // CMChildKey set the key code and leave PS_ID alone.
    PosKeyFDS->OnNewRecord = [this](TDataSet &row) {
        row.FieldByName(QStringLiteral("PS_ID")).SetValue(PosSetupFDS->FieldByName(QStringLiteral("PS_ID")).Value());
    };
    // The key code is written only while its row is new.
    PosKeyFDS->BeforePost = [](TDataSet &row) {
        // The test applies to existing rows alone: changing the row of code 65 to code 66 is
        // stopped, while a new row may take its code freely.
        if (row.State() == dsEdit && row.FieldByName(QStringLiteral("PK_ID")).Value()
                                         != row.FieldByName(QStringLiteral("PK_ID")).OldValue())
            Abort();
    };
    PosKeyFDS->SetDataSource(&MasterSource());
    PosKeyFDS->Loaded();
    PosKeySource = new TDataSource(this);
    PosKeySource->SetDataSet(PosKeyFDS);

    ExecKeyDialog = [](TPosSetKeyForm &dialog) { return dialog.exec(); };

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    KeyboardList = new QComboBox;
    KeyboardList->setObjectName(QStringLiteral("KeyboardList"));
    // A type without a list text cannot be chosen here, yet it still gets a page below. List
    // positions and page positions may therefore differ, so the type's value is kept as item data
    // and used for finding the entry.
    for (const TKeyboardType &type : KeyboardTypes()) {
        if (!type.ListText.isEmpty())
            KeyboardList->addItem(type.ListText, type.Value);
    }
    top->addWidget(new QLabel(tr("Τύπος πληκτρολογίου")));
    top->addWidget(KeyboardList, 1);
    auto *defaults = new QPushButton(tr("Αρχικές Ρυθμίσεις"));
    defaults->setObjectName(QStringLiteral("ButtonDefault"));
    auto *clear = new QPushButton(tr("Καθαρισμός"));
    clear->setObjectName(QStringLiteral("ButtonClear"));
    // The commands take a row of their own under the keyboard's type, so the page fits a narrow window.
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(defaults);
    commands->addWidget(clear);
    layout->addLayout(top);
    layout->addLayout(commands);
    KeyboardPages = new QStackedWidget;
    KeyboardPages->setObjectName(QStringLiteral("KeyboardPages"));
    // One page per type in the order of KeyboardTypes(), with none left out. OpenKeyboardLayout
    // uses the position in that table as the page index, so skipping a type here would show the
    // wrong page.
    for (const TKeyboardType &type : KeyboardTypes())
        KeyboardPages->addWidget(buildKeyboardLayout(type.Value));
    layout->addWidget(KeyboardPages, 1);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // OpenKeyboardLayout can set the list without coming back to keyboardTypeChosen.
    connect(KeyboardList, &QComboBox::activated, this, &TPosSetupForm::keyboardTypeChosen);
    connect(defaults, &QPushButton::clicked, this, &TPosSetupForm::ButtonDefaultClick);
    connect(clear, &QPushButton::clicked, this, &TPosSetupForm::ButtonClearClick);
    return page;
}

// Builds the page of one keyboard type: a picture of buttons when the type lists its keys,
// otherwise the grid over PosKeyFDS. The value must be one of KeyboardTypes(), since the type
// found is used without a test for null.
QWidget *TPosSetupForm::buildKeyboardLayout(int value)
{
    const TKeyboardType *type = KeyboardType(value);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("KeyboardLayout%1").arg(value));
    auto *layout = new QVBoxLayout(page);
    if (type->Keys.isEmpty()) {
        KeyGrid = new TDBGrid;
        KeyGrid->setObjectName(QStringLiteral("KeyGrid"));
        KeyGrid->setToolTip(tr("Πιέστε το αριστερό πλήκτρο (mouse) και στη συνέχεια το αντίστοιχο πλήκτρο στο "
                               "πληκτρολόγιο του POS"));
        KeyGrid->SetDataSource(PosKeySource);
        KeyGrid->SetColumns({{QStringLiteral("PK_ID"), tr("Scan Code"), 70, true},
                             {QStringLiteral("KEY_NAME"), tr("Πλήκτρο"), 130, true},
                             {QStringLiteral("VK_ID"), tr("Virtual Key "), 70, true},
                             {QStringLiteral("VK_DESC"), tr("Λειτουργία"), 160, true},
                             {QStringLiteral("VK_DATA"), tr("Macro Sequence"), 220, true}});
        // The page has to remain the grid's direct parent: KeyMessageHook compares
        // KeyGrid->parentWidget() with the page shown to know that the grid is in use.
        layout->addWidget(KeyGrid);
        return page;
    }
    auto *caption = new QLabel(type->PageCaption);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    auto *keys = new QWidget;
    keys->setObjectName(QStringLiteral("Keys"));
    auto *grid = new QGridLayout(keys);
    grid->setSpacing(2);
    for (int i = 0; i < type->Keys.size(); ++i) {
        const int code = type->Keys.at(i);
        auto *button = new TFClrBtn;
        // The tag carries the key code. KeyAction, RefreshKeyButton and the search in
        // KeyMessageHook all read it back from there.
        button->SetTag(code);
        button->SetCaption(Legend(code));
        // Fourteen keys to a row share the page on a screen of 1024 x 768.
        button->setMinimumSize(48, 30);
        connect(button, &TFClrBtn::clicked, this, [this, button] { KeyAction(button); });
        // Keys fill the grid row by row. With 14 columns the key at index 30 lands in row 2,
        // column 2, both counted from 0.
        grid->addWidget(button, i / type->Columns, i % type->Columns);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(keys);
    layout->addWidget(scroll, 1);
    if (!type->Note.isEmpty()) {
        auto *note = new QLabel(type->Note);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    return page;
}

// The search goes through all levels below the page, because the buttons sit inside the scroll
// area and not directly on the page.
QList<TFClrBtn *> TPosSetupForm::KeyButtons() const
{
    QWidget *page = KeyboardPages->currentWidget();
    return page ? page->findChildren<TFClrBtn *>() : QList<TFClrBtn *>();
}

void TPosSetupForm::keyboardTypeChosen()
{
    // While the form loads its values, a change of the list must not put the group into edit or
    // mark it as modified.
    if (Loading())
        return;
    // A group already being edited or inserted stays in that state; a second Edit is not needed.
    if (PosSetupFDS->State() == dsBrowse)
        PosSetupFDS->Edit();
    // The field is set before OpenKeyboardLayout runs, because that method takes the type from the
    // field and not from the list.
    PosSetupFDS->FieldByName(QStringLiteral("PS_KEYBOARD")).SetAsInteger(KeyboardList->currentData().toInt());
    SetModified(true);
    OpenKeyboardLayout();
}

void TPosSetupForm::OpenKeyboardLayout()
{
    const TCursorGuard hourglass;
    // The old driver is disconnected before it is destroyed. With no driver the cast gives null
    // and the step is skipped, as on the first opening.
    if (auto *driver = qobject_cast<T_KeyboardDM *>(KeyboardDriver.get()))
        driver->Disconnect();
    KeyboardDriver.reset();
    // A missing or null field counts as type 0.
    const TField *field = PosSetupFDS->FindField(QStringLiteral("PS_KEYBOARD"));
    const int value = field && !field->IsNull() ? field->AsInteger() : 0;
    const TKeyboardType *type = KeyboardType(value);
    // An unknown value falls back to type 0, which must therefore stay in the table. The field
    // itself keeps its value; only the display changes.
    if (!type) {
        type = KeyboardType(0);
    }
    KeyboardList->setCurrentIndex(KeyboardList->findData(type->Value));
    // The Preh MCI 60 keys come as ordinary keystrokes through the base driver; the
    // other drivers belong to the peripheral drivers and the page works without them.
    if (type->DriverClass == u"TPrehMCI60DM") {
        // The driver becomes the member after Connect has returned. If Connect throws, the local
        // pointer destroys the driver and KeyboardDriver stays empty.
        auto driver = std::make_unique<T_KeyboardDM>();
        driver->Connect(this, driver->DefaultParams);
        KeyboardDriver = std::move(driver);
    }
    for (int i = 0; i < KeyboardTypes().size(); ++i) {
        if (KeyboardTypes().at(i).Value == type->Value)
            KeyboardPages->setCurrentIndex(i);
    }
    // Just the page now shown is painted. The other pages keep their old colours until they are
    // opened through this method.
    for (TFClrBtn *button : KeyButtons())
        RefreshKeyButton(button);
}

// Paints a button from the group's stored keys: standard colours without a row for its code, Navy
// with a virtual key, Maroon when the row's virtual key is 0 or null. The hint comes from VKeyFDS.
void TPosSetupForm::RefreshKeyButton(TFClrBtn *button)
{
    const int code = button->Tag();
    QVariant vk;
    bool mapped = false;
    if (PosKeyFDS->Active()) {
        const TField &keyField = PosKeyFDS->FieldByName(QStringLiteral("PK_ID"));
        const TField &vkField = PosKeyFDS->FieldByName(QStringLiteral("VK_ID"));
        // Rows already fetched are read first; past them FetchMore is asked for another, and the
        // loop ends when it has none. A key near the end of the list is thus found even before the
        // grid has scrolled to it.
        for (int i = 0; i < PosKeyFDS->FetchedCount() || PosKeyFDS->FetchMore(); ++i) {
            if (PosKeyFDS->ValueAt(i, keyField).toInt() == code) {
                mapped = true;
                vk = PosKeyFDS->ValueAt(i, vkField);
                break;
            }
        }
    }
    QPalette palette = button->palette();
    if (!mapped) {
        button->SetColor(QApplication::palette().color(QPalette::Button));
        palette.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::WindowText));
        // The hint is cleared too, or a key whose mapping was just deleted would still describe
        // its former function.
        button->setToolTip(QString());
    } else {
        button->SetColor(ColorFromNumber(vk.toInt() == 0 ? Maroon : Navy));
        palette.setColor(QPalette::ButtonText, Qt::white);
        QString hint;
        // Locate makes the virtual key the current row of VKeyFDS, from which the texts are read.
        // A key without a description shows VK_KEY; the others show description and macro with a
        // space between them.
        if (VKeyFDS->Active() && VKeyFDS->Locate(QStringLiteral("VK_ID"), vk)) {
            const QString desc = VKeyFDS->FieldByName(QStringLiteral("VK_DESC")).AsString();
            hint = desc.isEmpty() ? VKeyFDS->FieldByName(QStringLiteral("VK_KEY")).AsString()
                                  : desc + u' ' + VKeyFDS->FieldByName(QStringLiteral("VK_DATA")).AsString();
        }
        button->setToolTip(hint);
    }
    // The palette above is a copy, so the text colour takes effect when it is set back on the
    // button.
    button->setPalette(palette);
}

// Leaves PosKeyFDS on the row of the code, in edit if the row exists, otherwise in insert with the
// code filled in. It expects the dataset in browse state, and the caller has to end with Post or
// Cancel.
void TPosSetupForm::locateKeyRow(int code)
{
    if (PosKeyFDS->Locate(QStringLiteral("PK_ID"), code)) {
        PosKeyFDS->Edit();
        return;
    }
    AddTraceLine(QStringLiteral("TPosSetupForm"), Traced("before insert", code), TraceNone, KeyTrace);
    PosKeyFDS->Append();
    PosKeyFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(code);
    AddTraceLine(QStringLiteral("TPosSetupForm"), Traced("After insert", code), TraceNone, KeyTrace);
}

// Runs one key from click to repaint: finds or adds its row, opens the dialog, then posts, deletes
// or cancels by the result. Clicks on the picture and learned keys from KeyMessageHook both come
// here, and the dataset is meant to be back in browse state afterwards.
void TPosSetupForm::KeyAction(TFClrBtn *button)
{
    const int code = button->Tag();
    AddTraceLine(QStringLiteral("TPosSetupForm"), Traced("BtnClick", code), TraceNone, KeyTrace);
    // Red marks the key whose dialog is open; RefreshKeyButton at the end replaces it with the
    // colour of the stored state.
    button->SetColor(ColorFromNumber(Red));
    KeyLearning = false;
    try {
        // An edit left open from before is dropped, so that locateKeyRow starts from browse state.
        if (PosKeyFDS->State() != dsBrowse)
            PosKeyFDS->Cancel();
        locateKeyRow(code);
        TPosSetKeyForm dialog(*this, this);
        AddTraceLine(QStringLiteral("TPosSetupForm"), Traced("After Create", code), TraceNone, KeyTrace);
        const int result = ExecKeyDialog(dialog);
        KeyLearning = true;
        if (result == 1) {
            // Without a chosen key, a value of 0 or less, VK_ID keeps what the row already holds.
            if (dialog.ChosenKey() > 0)
                PosKeyFDS->FieldByName(QStringLiteral("VK_ID")).SetAsInteger(dialog.ChosenKey());
            if (PosKeyFDS->State() == dsEdit || PosKeyFDS->State() == dsInsert) {
                PosKeyFDS->Post();
                SetModified(true);
            }
        } else if (result == 3) {
            // Cancel comes before the search: a row added for this action disappears and there is
            // nothing to delete, while a stored row returns to browse state and is then found and
            // deleted.
            PosKeyFDS->Cancel();
            if (PosKeyFDS->Locate(QStringLiteral("PK_ID"), code)) {
                PosKeyFDS->Delete();
                SetModified(true);
            }
        } else {
            PosKeyFDS->Cancel();
            // The key that closed the dialog opens it again for itself.
            if (dialog.PressedKey != 0)
                PostWindowsKey(QApplication::focusWidget() ? static_cast<QObject *>(QApplication::focusWidget())
                                                           : static_cast<QObject *>(this),
                               dialog.PressedKey);
        }
    } catch (const std::exception &) {
        // A key without a virtual key stores nothing.
        if (PosKeyFDS->State() != dsBrowse)
            PosKeyFDS->Cancel();
    }
    // Set again here because an exception skips the line after the dialog; otherwise key learning
    // would stay off.
    KeyLearning = true;
    RefreshKeyButton(button);
}

// Receives the key code by reference. A key taken for learning is set to 0 before the previous
// hook is called; any other key is passed on unchanged.
void TPosSetupForm::KeyMessageHook(int &code, QObject *receiver)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    const bool ours = widget && (widget == this || isAncestorOf(widget));
    // The grid page is left out because CMChildKey handles its keys by moving to a row instead of
    // opening the dialog.
    if (KeyLearning && code != 0 && ours && Pages->currentWidget() == KeyboardTab
        && KeyboardPages->currentWidget() != KeyGrid->parentWidget()) {
        TFClrBtn *found = nullptr;
        // The loop runs to the end, so if two buttons carry the same code the last one is used.
        for (TFClrBtn *button : KeyButtons()) {
            if (button->Tag() == code)
                found = button;
        }
        if (found) {
            AddTraceLine(QStringLiteral("TPosSetupForm"), Traced("OnMessage", code), TraceReceived, KeyTrace);
            found->setFocus();
            KeyAction(found);
        } else {
            // A key the picture does not show gets a button for the time of its action.
            auto *temporary = new TFClrBtn(KeyboardPages->currentWidget());
            // KeyAction takes a button, from which it needs the tag and which it colours. The
            // hidden one serves for that and is deleted once the action is over.
            temporary->SetTag(code);
            temporary->hide();
            KeyAction(temporary);
            delete temporary;
        }
        code = 0;
    }
    // Called in every case, so the chain of hooks is not broken; after a learned key the previous
    // hook sees code 0.
    if (m_keyHook)
        m_keyHook->CallPrevious(code, receiver);
}

// Any answer other than mrYes counts as a refusal, so the callers change nothing unless the user
// agrees.
bool TPosSetupForm::confirm(const QString &text)
{
    return AskQuestion(text, QString(), mrNo) == mrYes;
}

// Walks through the rows of the dataset and deletes those the test accepts. A pending edit is
// cancelled first, and the controls are switched off for the walk so that they do not follow each
// row.
void TPosSetupForm::deleteGroupKeys(TFIBDataSet &keys, const std::function<bool(const TDataSet &)> &which)
{
    if (keys.State() != dsBrowse)
        keys.Cancel();
    keys.DisableControls();
    keys.First();
    while (!keys.Eof()) {
        // After a delete the following row is already the current one, so Next is called for kept
        // rows alone. With rows 8, 9 and 13, moving on after deleting 8 would skip 9.
        if (which(keys))
            keys.Delete();
        else
            keys.Next();
    }
    keys.EnableControls();
}

void TPosSetupForm::ButtonDefaultClick()
{
    if (!confirm(tr("Επιβεβαίωση: να πάρουν τα πλήκτρα της ομάδας τις αρχικές ρυθμίσεις του πληκτρολογίου;\n"
                    "Οι εντολές που έχουν δοθεί στα πλήκτρα θα χαθούν.")))
        return;
    // All rows go, including the codes above KeptKeyCodeAbove that ButtonClearClick spares. The
    // default map can then be appended without meeting an existing row of the same code.
    deleteGroupKeys(*PosKeyFDS, [](const TDataSet &) { return true; });
    const TField *field = PosSetupFDS->FindField(QStringLiteral("PS_KEYBOARD"));
    for (const auto &[code, vk] : DefaultKeyMap(field ? field->AsInteger() : 0)) {
        PosKeyFDS->Append();
        PosKeyFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(code);
        PosKeyFDS->FieldByName(QStringLiteral("VK_ID")).SetAsInteger(vk);
        PosKeyFDS->Post();
    }
    SetModified(true);
    for (TFClrBtn *button : KeyButtons())
        RefreshKeyButton(button);
}

void TPosSetupForm::ButtonClearClick()
{
    if (!confirm(tr("Επιβεβαίωση: να καθαριστούν οι εντολές των πλήκτρων της ομάδας;")))
        return;
    // The limit itself is cleared as well: a code equal to KeptKeyCodeAbove is deleted, and the
    // next higher one stays.
    deleteGroupKeys(*PosKeyFDS, [](const TDataSet &row) {
        return row.FieldByName(QStringLiteral("PK_ID")).AsInteger() <= KeptKeyCodeAbove;
    });
    SetModified(true);
    for (TFClrBtn *button : KeyButtons())
        RefreshKeyButton(button);
}

// Acts when the selected column is KEY_NAME and the focus is in the grid; all other keys go to the
// base class. A code of 0 means no key could be derived from the event and also goes there.
bool TPosSetupForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    const TField *column = KeyGrid->SelectedField();
    if (column && column->FieldName() == u"KEY_NAME" && (focused == KeyGrid || KeyGrid->isAncestorOf(focused))) {
        const int code = WindowsKeyCode(*event);
        if (code != 0) {
            // The key pressed in the key column is the key of the row: its own row or a new one.
            if (PosKeyFDS->State() != dsBrowse && PosKeyFDS->FieldByName(QStringLiteral("VK_ID")).IsNull())
                PosKeyFDS->Cancel();
            // Locate does the move to an existing row as part of the test. A row still being
            // edited with a virtual key is neither moved nor changed, though the key press is
            // still used up.
            if (PosKeyFDS->State() == dsBrowse && !PosKeyFDS->Locate(QStringLiteral("PK_ID"), code)) {
                // The new row stays in insert state with its code filled in; the user still has to
                // give the virtual key before it can be posted.
                PosKeyFDS->Append();
                PosKeyFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(code);
            }
            return true;
        }
    }
    return T_DualParamForm::CMChildKey(event, focused);
}
