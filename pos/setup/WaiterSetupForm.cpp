/*
 * Runs the window in which waiter-terminal groups and their touch keys are edited. The groups are
 * rows of POSSETUP in GroupFDS, driven by the base form, while the keys are read and changed on a
 * separate transaction, m_keys. The current group, m_page and m_menu decide which keys the buttons
 * stand for, and DrawKeys reads those from the table. Commands that change keys share one path:
 * stop if there is no group, ask or edit, change the table, end the transaction through Commit and
 * redraw. The key editor, file pickers and number prompt are called through function members, so
 * each can be replaced.
 */
#include "WaiterSetupForm.h"

#include "PosSetupControls.h"
#include "WaiterKeys.h"

#include <framework/recordforms/TableStatements.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The pickers receive the filter in this bar-separated form and convert it themselves, so a
// replacement for PickOpenFile gets this text as it is.
QString OpenFilter()
{
    return QStringLiteral("Touch key Files(*.ftk)|*.ftk|All Files|*.*");
}

QString SaveFilter()
{
    return QStringLiteral("Touch key Files(*.ftk)|*.ftk");
}

// A "Name|pattern|Name|pattern" filter as Qt writes it.
QString QtFilter(const QString &filter)
{
    // The parts are read in pairs and a last one without a partner is dropped. "All Files|*.*"
    // becomes "All Files (*.*)"; semicolons between patterns become the spaces Qt expects.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')');
    return filters.join(QStringLiteral(";;"));
}

// A Windows colour number (0x00BBGGRR) as a Qt colour.
QColor WindowsColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

// Declares statements, fields and controls but opens no data set. The key transaction gets its
// connection later, in FormCreate.
TWaiterSetupForm::TWaiterSetupForm(QWidget *parent)
    : T_DualParamForm(parent)
    , GroupFDS(new TFIBDataSet(this))
    , KeyFDS(new TFIBDataSet(this))
    , KeySource(new TDataSource(this))
    , LblKeys(new QLabel)
    , LblMenu(new QLabel)
    , LblType(new QLabel(PanData))
    , EdFrom(new QLineEdit)
    , EdTo(new QLineEdit)
    , BtnDefaults(new QPushButton(tr("Αρχικές Ρυθμίσεις")))
    , RunKeyEditor([](TPosSetTouchKeyForm &editor) { return editor.exec(); })
    , PickOpenFile([this](const QString &filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QtFilter(filter));
    })
    , PickSaveFile([this](const QString &filter) {
        QFileDialog dialog(this, QString(), QString(), QtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets ftk. A cancelled dialog returns an empty name,
        // which SaveFileClick takes as no choice.
        dialog.setDefaultSuffix(QStringLiteral("ftk"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst()
                                                                                       : QString();
    })
    , InputNumber([this](const QString &caption, const QString &prompt) -> std::optional<int> {
        // Cancelling, an empty text and a text that is not a whole number all give no value.
        // Negative numbers pass, and the callers turn them down.
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        bool number = false;
        const int value = text.trimmed().toInt(&number);
        if (!ok || !number)
            return std::nullopt;
        return value;
    })
    , m_keys(std::make_unique<fb::Transaction>())
{
    setObjectName(QStringLiteral("WaiterSetupForm"));
    setWindowTitle(tr("Ομάδες - Παράμετροι Φορητών Τερματικών Εστίασης"));
    GroupFDS->setObjectName(QStringLiteral("GroupFDS"));
    // The list holds type 1 only. WaiterGroupDefaults gives new groups the same PS_TYPE, so they
    // still belong to the list when it is read again.
    GroupFDS->SetSelectSQL(QStringLiteral("SELECT PS.* FROM POSSETUP PS WHERE /*FLT1*/ PS.PS_TYPE = 1 "
                                          "ORDER BY /*ORD1*/ PS.PS_DESC"));
    QStringList columns = {QStringLiteral("PS_DESC")};
    for (const auto &value : WaiterGroupDefaults())
        columns.append(value.first);
    SetTableStatements(*GroupFDS, QStringLiteral("POSSETUP"), QStringLiteral("PS_ID"), columns,
                       QStringLiteral("POSSETUP_SEQ"));
    GroupFDS->SetNullFilter(QStringLiteral("PS.PS_ID = -1"));
    GroupFDS->AddField(QStringLiteral("PS_ID"), ftInteger).SetVisible(false);
    GroupFDS->AddField(QStringLiteral("PS_DESC"), ftString, 19).SetRequired(true);
    GroupFDS->FieldByName(QStringLiteral("PS_DESC")).SetDisplayLabel(tr("Ομάδα"));
    for (const auto &value : WaiterGroupDefaults()) {
        // The default's type decides the field's type: the T and F flags and the messages become
        // text of up to 63 characters, the rest integers. They are hidden because the grid shows
        // only the name.
        const bool text = value.second.typeId() == QMetaType::QString;
        GroupFDS->AddField(value.first, text ? ftString : ftInteger, text ? 63 : 0).SetVisible(false);
    }
    GroupFDS->Loaded();
    MasterSource().SetDataSet(GroupFDS);
    MasterGrid->SetColumns({{QStringLiteral("PS_DESC"), tr("Ομάδα"), 180, true}});

    KeyFDS->setObjectName(QStringLiteral("KeyFDS"));
    KeyFDS->SetTag(-1);
    // Group, number and menu together identify a key. KeyClick sets all three before opening, so
    // the data set holds the clicked key or nothing.
    KeyFDS->SetSelectSQL(QStringLiteral("SELECT * FROM POSTOUCHKEY WHERE PS_ID = :PS_ID AND PK_ID = :PK_ID "
                                        "AND PTK_LEVEL = :PTK_LEVEL"));
    KeyFDS->SetInsertSQL(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, "
                                        "PTK_FONTCOLOR, PTK_FONTSIZE, PTK_ICON, PTK_DATE1, PTK_DATE2) VALUES (:PS_ID, "
                                        ":PK_ID, :PTK_LEVEL, :PTK_DESC, :PTK_DATA, :PTK_COLOR, :PTK_FONTCOLOR, "
                                        ":PTK_FONTSIZE, :PTK_ICON, :PTK_DATE1, :PTK_DATE2)"));
    // The OLD_ parameters find the row by the values it was read with. Group, number and menu are
    // not in the SET list, so an edit cannot move a key to another place.
    KeyFDS->SetModifySQL(QStringLiteral("UPDATE POSTOUCHKEY SET PTK_DESC = :PTK_DESC, PTK_DATA = :PTK_DATA, PTK_COLOR = "
                                        ":PTK_COLOR, PTK_FONTCOLOR = :PTK_FONTCOLOR, PTK_FONTSIZE = :PTK_FONTSIZE, "
                                        "PTK_ICON = :PTK_ICON, PTK_DATE1 = :PTK_DATE1, PTK_DATE2 = :PTK_DATE2 WHERE "
                                        "PS_ID = :OLD_PS_ID AND PK_ID = :OLD_PK_ID AND PTK_LEVEL = :OLD_PTK_LEVEL"));
    KeyFDS->SetDeleteSQL(QStringLiteral("DELETE FROM POSTOUCHKEY WHERE PS_ID = :OLD_PS_ID AND PK_ID = :OLD_PK_ID "
                                        "AND PTK_LEVEL = :OLD_PTK_LEVEL"));
    for (const char *number : {"PS_ID", "PK_ID", "PTK_LEVEL", "PTK_COLOR", "PTK_FONTCOLOR", "PTK_FONTSIZE"})
        KeyFDS->AddField(QLatin1String(number), ftInteger);
    KeyFDS->AddField(QStringLiteral("PTK_DESC"), ftString, 31);
    KeyFDS->AddField(QStringLiteral("PTK_DATA"), ftString, 255);
    // The icon and the dates are written through this data set alone. The insert in WaiterKeys.cpp
    // has no columns for them, so filling a menu or loading a file stores keys without them.
    KeyFDS->AddField(QStringLiteral("PTK_ICON"), ftBlob);
    KeyFDS->AddField(QStringLiteral("PTK_DATE1"), ftDate);
    KeyFDS->AddField(QStringLiteral("PTK_DATE2"), ftDate);
    KeySource->SetDataSet(KeyFDS);

    auto *general = new QFormLayout;
    auto *name = new TDBEdit(PanData);
    name->SetDataSource(&MasterSource());
    name->SetDataField(QStringLiteral("PS_DESC"));
    // The same length as the PS_DESC field, so typing stops before the name is too long for it.
    name->setMaxLength(19);
    general->addRow(tr("Ομάδα"), name);
    general->addRow(tr("Τύπος"), LblType);
    auto *note = new QLabel(tr("Οι παράμετροι και τα πλήκτρα της ομάδας που ορίζεται στις Παραμέτρους ασύρματων "
                               "τερματικών μεταφέρονται στα φορητά τερματικά εστίασης."),
                            PanData);
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(general);
    layout->addWidget(note);
    layout->addStretch(1);
    // The first tab comes from the base form and is only renamed here; the touch page is added
    // behind it.
    MainPgCtrl->setTabText(0, tr("Γενικές"));
    MainPgCtrl->addTab(BuildTouchPage(), tr("Touch Screen"));

    // The general page edits only PS_DESC, so the remaining columns of a new group take their
    // values from this list.
    OnNewRowOf(FormAction(), GroupFDS, [](TDataSet &row) {
        for (const auto &value : WaiterGroupDefaults())
            row.FieldByName(value.first).SetValue(value.second);
    });
    // The group's keys go with it, in the transaction that deletes the group.
    GroupFDS->OnUpdateRecord = [this](const TFIBUpdate &update) {
        if (update.Kind() == ukDelete) {
            fb::Transaction *transaction = GroupFDS->Transaction() ? GroupFDS->Transaction() : &DataMod->IBTransaction;
            // There is no lower limit on PK_ID here, unlike in DeleteWaiterMenuKeys: the group
            // itself goes, so its keys up to 200 must go as well.
            fb::Query remove(transaction, QStringLiteral("DELETE FROM POSTOUCHKEY WHERE PS_ID = :PS_ID"));
            remove.setParam(QStringLiteral("PS_ID"), update.OldValue(QStringLiteral("PS_ID")));
            remove.execute();
        }
        // Returned for every kind of update: the handler adds the key delete and leaves the data
        // set's own statement in force.
        return TUpdateAction::RunStatement;
    };
    SetClientSize(QSize(540, 454));
}

TWaiterSetupForm::~TWaiterSetupForm() = default;

// Builds the key grid and the command rows below it. The number captured for each button is both
// its index in KeyButtons and its place in WaiterKeyId, so the buttons must be appended in the
// order in which they are laid out.
QWidget *TWaiterSetupForm::BuildTouchPage()
{
    auto *page = new QWidget;
    auto *keys = new QGridLayout;
    for (int button = 0; button < WaiterKeysPerPage; ++button) {
        auto *key = new QPushButton(page);
        // The name stays the same on every page, while the key behind the button changes with
        // m_page.
        key->setObjectName(QStringLiteral("Key%1").arg(WaiterFirstMenuKey + button));
        key->setMinimumSize(56, 44);
        key->setAutoFillBackground(true);
        // Five to a row: button 7 goes to row 1, column 2, and 15 buttons fill three rows.
        keys->addWidget(key, button / 5, button % 5);
        KeyButtons.append(key);
        connect(key, &QPushButton::clicked, this, [this, button] { KeyClick(button); });
    }
    const auto button = [this, page](const QString &text, auto slot) {
        auto *result = new QPushButton(text, page);
        connect(result, &QPushButton::clicked, this, slot);
        return result;
    };
    // These labels, like the edits and BtnDefaults further down, were created without a parent;
    // the page takes them over and deletes them with its other children.
    LblKeys->setParent(page);
    LblMenu->setParent(page);
    auto *paging = new QGridLayout;
    paging->addWidget(button(QStringLiteral("Page Up    "), [this] { SetPage(m_page - 1); }), 0, 0);
    paging->addWidget(button(QStringLiteral("Page Down"), [this] { SetPage(m_page + 1); }), 0, 1);
    paging->addWidget(LblKeys, 0, 2);
    paging->addWidget(button(QStringLiteral("..."), [this] { PageNumberClick(); }), 0, 3);
    // Menu Up raises the number, whereas Page Up goes back to a lower page.
    paging->addWidget(button(QStringLiteral("Menu Up    "), [this] { SetMenu(m_menu + 1); }), 1, 0);
    paging->addWidget(button(QStringLiteral("Menu Down"), [this] { SetMenu(m_menu - 1); }), 1, 1);
    paging->addWidget(LblMenu, 1, 2);
    paging->addWidget(button(QStringLiteral("..."), [this] { MenuNumberClick(); }), 1, 3);
    EdFrom->setParent(page);
    EdTo->setParent(page);
    EdFrom->setObjectName(QStringLiteral("EdFrom"));
    EdTo->setObjectName(QStringLiteral("EdTo"));
    EdFrom->setMaxLength(25);
    EdTo->setMaxLength(25);
    auto *fill = new QHBoxLayout;
    fill->addWidget(button(tr("Δημιουργία"), [this] { FillClick(); }));
    fill->addWidget(new QLabel(tr("Από BarCode"), page));
    fill->addWidget(EdFrom, 1);
    fill->addWidget(new QLabel(tr("έως"), page));
    fill->addWidget(EdTo, 1);
    BtnDefaults->setParent(page);
    // What the initial settings should set is not decided: the button stays off.
    BtnDefaults->setEnabled(false);
    auto *open = button(tr("Άνοιγμα"), [this] { LoadFileClick(); });
    open->setToolTip(tr("Άνοιγμα αρχείου"));
    auto *save = button(tr("Αποθήκευση"), [this] { SaveFileClick(); });
    save->setToolTip(tr("Αποθήκευση σε αρχείο"));
    auto *commands = new QHBoxLayout;
    commands->addWidget(button(tr("Καθ. Μενού"), [this] { ClearMenuClick(); }));
    commands->addWidget(button(tr("Καθαρισμός"), [this] { ClearAllClick(); }));
    commands->addWidget(BtnDefaults);
    commands->addStretch(1);
    commands->addWidget(open);
    commands->addWidget(save);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(keys);
    layout->addLayout(paging);
    layout->addLayout(fill);
    layout->addLayout(commands);
    layout->addStretch(1);
    return page;
}

void TWaiterSetupForm::FormCreate()
{
    // Set up before the base FormCreate, so that a LoadParams reached from there finds a connected
    // transaction when it draws the keys.
    m_keys->setConnection(&DataMod->IBase);
    // With rec_version a read gets the last committed version of a row that someone else is
    // changing. With wait, a conflicting write waits for the other transaction instead of failing
    // at once.
    m_keys->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    // Key changes last only once Commit has run; a transaction left open ends in a rollback.
    m_keys->setDefaultAction(fb::Transaction::EndAction::Rollback);
    KeyFDS->SetTransaction(m_keys.get());
    // Post writes to the database at once, so KeyClick meets a refused row right there and can
    // report it.
    KeyFDS->SetCachedUpdates(false);
    T_DualParamForm::FormCreate();
    SetPage(0);
}

// Gives 0 when there is no group that keys could belong to: the list is closed or empty, or the
// row is new and not yet stored. The key commands stop on 0, and DrawKeys then shows blank
// buttons.
int TWaiterSetupForm::Group() const
{
    if (!GroupFDS->Active() || GroupFDS->IsEmpty() || GroupFDS->State() == dsInsert)
        return 0;
    return GroupFDS->FieldByName(QStringLiteral("PS_ID")).AsInteger();
}

// Shows the kind of the group and starts its keys at page 0 of menu 0, so the position in the
// previous group is not carried over. A mode outside 0 to 2 shows no text.
void TWaiterSetupForm::LoadParams()
{
    const int mode = GroupFDS->FieldByName(QStringLiteral("PS_TOUCHMODE")).AsInteger();
    switch (mode) {
    case 0: LblType->setText(tr("Λιανική Πώληση ")); break;
    case 1: LblType->setText(tr("Λιανική Πώληση με υποστήριξη Touch Screen")); break;
    case 2: LblType->setText(tr("Emulator Ταμειακής με υποστήριξη Touch Screen")); break;
    default: LblType->clear(); break;
    }
    // Set directly so that the keys are read once; going through SetPage and SetMenu would draw
    // them twice.
    m_page = 0;
    m_menu = 0;
    DrawKeys();
}

// Stops at 0 but has no upper limit: a page beyond the last used one shows blank buttons, on which
// new keys can be placed.
void TWaiterSetupForm::SetPage(int page)
{
    m_page = qMax(0, page);
    DrawKeys();
}

// The page stays as it is when the menu changes, so the same places of the next menu come into
// view.
void TWaiterSetupForm::SetMenu(int menu)
{
    m_menu = qMax(0, menu);
    DrawKeys();
}

void TWaiterSetupForm::PageNumberClick()
{
    const std::optional<int> page = InputNumber(tr("Αριθμός Σελίδας"), QStringLiteral("Page"));
    // A negative number is ignored here, while SetPage would turn it into page 0.
    if (page && *page >= 0)
        SetPage(*page);
}

void TWaiterSetupForm::MenuNumberClick()
{
    const std::optional<int> menu = InputNumber(tr("Αριθμός Μενού"), QStringLiteral("Menu"));
    if (menu && *menu >= 0)
        SetMenu(*menu);
}

// Reads the keys of the visible page with one query, then goes through all buttons, including
// those without a key, so that nothing of the page shown before remains.
void TWaiterSetupForm::DrawKeys()
{
    LblKeys->setText(WaiterKeysLabel(m_page));
    LblMenu->setText(QStringLiteral("Menu %1").arg(m_menu));
    QHash<int, TWaiterTouchKey> keys;
    const int group = Group();
    // Without a group, or before FormCreate has set the connection, the query is left out and the
    // loop below blanks the buttons.
    if (group != 0 && m_keys->connection()) {
        fb::Query query(m_keys.get(), QStringLiteral("SELECT PK_ID, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR FROM "
                                                     "POSTOUCHKEY WHERE PS_ID = :PS_ID AND PTK_LEVEL = :L AND PK_ID "
                                                     "BETWEEN :F AND :T"));
        query.setParam(QStringLiteral("PS_ID"), group);
        query.setParam(QStringLiteral("L"), m_menu);
        // BETWEEN includes both ends, so the bounds are the numbers of the first and the last
        // button of the page.
        query.setParam(QStringLiteral("F"), WaiterKeyId(0, m_page));
        query.setParam(QStringLiteral("T"), WaiterKeyId(WaiterKeysPerPage - 1, m_page));
        query.execute();
        while (query.next()) {
            TWaiterTouchKey key;
            key.Desc = query.asString(1);
            key.Data = query.asString(2);
            key.Color = int(query.asInt64(3));
            key.FontColor = int(query.asInt64(4));
            keys.insert(int(query.asInt64(0)), key);
        }
    }
    for (int button = 0; button < KeyButtons.size(); ++button) {
        QPushButton *key = KeyButtons.at(button);
        // Starting from the standard palette removes the colours of the previous page as well as
        // the mark KeyClick puts on a button.
        QPalette palette = key->style()->standardPalette();
        key->setText(QString());
        key->setToolTip(QString());
        const auto found = keys.constFind(WaiterKeyId(button, m_page));
        if (found != keys.constEnd()) {
            palette.setColor(QPalette::Button, WindowsColor(found->Color.value_or(WaiterKeyColor)));
            palette.setColor(QPalette::ButtonText, WindowsColor(found->FontColor.value_or(0)));
            const QString caption = found->Desc.value_or(QString());
            if (!caption.isEmpty()) {
                // The small button has room for one character; the whole caption and the key's
                // data go into the tool tip. A key without a caption shows its colours alone.
                key->setText(caption.left(1));
                key->setToolTip(caption + u' ' + found->Data.value_or(QString()));
            }
        }
        key->setPalette(palette);
    }
}

// Ends the key transaction if one is running. After a failed commit it is rolled back, so that the
// next command does not carry on with the refused changes, and the error is shown here.
bool TWaiterSetupForm::Commit()
{
    try {
        if (m_keys->isActive())
            m_keys->commit();
        return true;
    } catch (const std::exception &error) {
        if (m_keys->isActive())
            m_keys->rollback();
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return false;
    }
}

// Opens the editor on the clicked key, or on a new row with the default colours when the place is
// free. The way the editor ends decides between posting, cancelling and committing what is already
// written, and in every case the buttons are drawn again.
void TWaiterSetupForm::KeyClick(int button)
{
    const int group = Group();
    if (group == 0 || button < 0 || button >= KeyButtons.size())
        return;
    QPushButton *key = KeyButtons.at(button);
    QPalette marked = key->palette();
    // 254 is 0x0000FE, almost pure red. It marks the key while the editor is open, and the final
    // DrawKeys removes it.
    marked.setColor(QPalette::Button, WindowsColor(254));
    key->setPalette(marked);
    const int id = WaiterKeyId(button, m_page);
    // Closed before the parameters change, so that Open runs the select for this key and not for
    // an earlier one.
    KeyFDS->Close();
    KeyFDS->ParamByName(QStringLiteral("PS_ID")).SetValue(group);
    KeyFDS->ParamByName(QStringLiteral("PK_ID")).SetValue(id);
    KeyFDS->ParamByName(QStringLiteral("PTK_LEVEL")).SetValue(m_menu);
    KeyFDS->Open();
    if (KeyFDS->IsEmpty()) {
        KeyFDS->Append();
        KeyFDS->FieldByName(QStringLiteral("PS_ID")).SetAsInteger(group);
        KeyFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(id);
        KeyFDS->FieldByName(QStringLiteral("PTK_LEVEL")).SetAsInteger(m_menu);
        KeyFDS->FieldByName(QStringLiteral("PTK_COLOR")).SetAsInteger(WaiterKeyColor);
        KeyFDS->FieldByName(QStringLiteral("PTK_FONTCOLOR")).SetAsInteger(WaiterKeyFontColor);
        KeyFDS->FieldByName(QStringLiteral("PTK_FONTSIZE")).SetAsInteger(WaiterKeyFontSize);
    } else {
        KeyFDS->Edit();
    }
    TPosSetTouchKeyForm editor(this);
    editor.SetDataSource(KeySource);
    // The template and its switch are kept in the form, because each editor lives for one click
    // only; what was set on one key is offered for the next.
    editor.KeyTemplate = m_template;
    editor.SetApplyTemplate(m_apply);
    const int result = RunKeyEditor(editor);
    // The editor works on the same data set through KeySource and may have ended the edit itself,
    // so the state is tested too: Post needs a row in insert or edit.
    if (result == mrOk && (KeyFDS->State() == dsInsert || KeyFDS->State() == dsEdit)) {
        m_template = editor.KeyTemplate;
        // The dates belong to the key just edited and must not pass to the next one through the
        // template.
        m_template.Date1.clear();
        m_template.Date2.clear();
        m_apply = editor.ApplyTemplate();
        try {
            KeyFDS->Post();
            Commit();
        } catch (const std::exception &error) {
            // A refused Post leaves the row in edit; Cancel drops it before the data set is
            // closed.
            KeyFDS->Cancel();
            ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        }
    } else if (KeyFDS->State() == dsInsert || KeyFDS->State() == dsEdit) {
        KeyFDS->Cancel();
    } else {
        // Reached when the editor left the row neither in insert nor in edit. Updates are not
        // cached, so anything it posted is already in the transaction and only needs the commit.
        Commit();
    }
    KeyFDS->Close();
    DrawKeys();
}

void TWaiterSetupForm::FillClick()
{
    const int group = Group();
    // Any answer but mrYes leaves the menu alone.
    if (group == 0 || AskQuestion(tr("Επιβεβαίωση"), QString(), mrNo) != mrYes)
        return;
    TCursorGuard hourglass;
    try {
        FillWaiterMenu(*m_keys, group, m_menu, EdFrom->text(), EdTo->text());
    } catch (const std::exception &error) {
        // The old keys were deleted in this same transaction, so the rollback brings the previous
        // menu back.
        if (m_keys->isActive())
            m_keys->rollback();
        // Restores the cursor before the message, which would otherwise appear under the
        // hourglass.
        hourglass.Restore();
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return;
    }
    Commit();
    // Filling starts at page 0, so the view goes there; SetPage also redraws.
    SetPage(0);
}

void TWaiterSetupForm::ClearMenuClick()
{
    const int group = Group();
    if (group == 0 || AskQuestion(tr("Επιβεβαίωση καθαρισμού Μενού ") + QString::number(m_menu), QString(), mrNo) != mrYes)
        return;
    // Empties all pages of the menu shown, not just the visible one.
    DeleteWaiterMenuKeys(*m_keys, group, m_menu);
    Commit();
    DrawKeys();
}

void TWaiterSetupForm::ClearAllClick()
{
    const int group = Group();
    if (group == 0 || AskQuestion(tr("Επιβεβαίωση καθαρισμού όλων των Μενού"), QString(), mrNo) != mrYes)
        return;
    // Without a menu number the delete covers every menu of the group, but again only keys above
    // 200.
    DeleteWaiterMenuKeys(*m_keys, group, std::nullopt);
    Commit();
    DrawKeys();
}

void TWaiterSetupForm::SaveFileClick()
{
    const int group = Group();
    if (group == 0)
        return;
    const QString fileName = PickSaveFile(SaveFilter());
    if (fileName.isEmpty())
        return;
    QString error;
    // Takes the keys of every menu and every number, including those up to 200, and not just the
    // menu on screen.
    const QList<TWaiterTouchKey> keys = ReadWaiterKeys(*m_keys, group);
    // Nothing was changed; this ends the transaction used for reading before the file is written.
    Commit();
    if (!WriteWaiterKeyFile(fileName, keys, error))
        ShowMessageKind(error, QString(), MessageIcon::Error);
}

void TWaiterSetupForm::LoadFileClick()
{
    const int group = Group();
    if (group == 0)
        return;
    const QString fileName = PickOpenFile(OpenFilter());
    if (fileName.isEmpty())
        return;
    QList<TWaiterTouchKey> keys;
    QString error;
    // The file is read in full before the question and before any delete, so an unreadable file
    // leaves the stored keys as they are.
    if (!ReadWaiterKeyFile(fileName, keys, error)) {
        ShowMessageKind(error, QString(), MessageIcon::Error);
        return;
    }
    if (AskQuestion(tr("Επιβεβαίωση εισαγωγής"), QString(), mrNo) != mrYes)
        return;
    try {
        LoadWaiterKeys(*m_keys, group, keys);
    } catch (const std::exception &error) {
        // LoadWaiterKeys absorbs refused inserts itself, so an error arriving here comes from
        // another step, such as the delete. The rollback restores the group's keys.
        if (m_keys->isActive())
            m_keys->rollback();
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        return;
    }
    Commit();
    // Page and menu stay where they were, unlike after a fill.
    DrawKeys();
}
