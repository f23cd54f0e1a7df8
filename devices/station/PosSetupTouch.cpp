// The touch page of the POS group form: the touch-screen type, the pad,
// control and menu keys over pages and levels, their editor, the default
// layouts and the ".ftk" files.
#include "PosSetupForm.h"
#include "TouchKeyFile.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>
#include <core/widgets/fButton.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <exception>

using namespace TouchKeys;

namespace {

// Colour number the pressed key wears while its editor is open; the RefreshTouchPage call that
// ends TouchButtonClick paints over it.
constexpr int EditMark = 254;

QPushButton *Button(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

// Packs a key's id and level into one number for hash lookups: the id takes the upper 32 bits, the
// level the lower 32, so id 5 at level 2 gives 5 * 2^32 + 2. The casts through quint32 stop a
// negative level from spreading its sign bits over the id.
quint64 KeyOf(int id, int level)
{
    return (quint64(quint32(id)) << 32) | quint32(level);
}

} // namespace

// Sets up the key dataset and the dialog hooks first, then the widgets, and returns the page
// without a parent for the caller to place. RefreshTouchPage and TouchButton use the labels and
// TouchLayout made here, so neither may run before this.
QWidget *TPosSetupForm::buildTouchPage()
{
    TouchKeyFDS = new TFIBDataSet(this);
    TouchKeyFDS->setObjectName(QStringLiteral("TouchKeyFDS"));
    const QString columns = QStringLiteral("PS_ID, PK_ID, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR, PTK_FONTSIZE, "
                                           "PTK_ICON, PTK_LEVEL, PTK_DATE1, PTK_DATE2");
    TouchKeyFDS->SetSelectSQL(QStringLiteral("SELECT ") + columns
                              + QStringLiteral(" FROM POSTOUCHKEY WHERE PS_ID = :PS_ID ORDER BY PK_ID, PTK_LEVEL"));
    TouchKeyFDS->SetInsertSQL(QStringLiteral("INSERT INTO POSTOUCHKEY (") + columns
                              + QStringLiteral(") VALUES (:PS_ID, :PK_ID, :PTK_DESC, :PTK_DATA, :PTK_COLOR, "
                                               ":PTK_FONTCOLOR, :PTK_FONTSIZE, :PTK_ICON, :PTK_LEVEL, :PTK_DATE1, "
                                               ":PTK_DATE2)"));
    // PS_ID, PK_ID and PTK_LEVEL identify the row and are not in the SET list, so a key can't be
    // moved to another id or level by editing it; that takes a delete and an insert.
    TouchKeyFDS->SetModifySQL(QStringLiteral(
        "UPDATE POSTOUCHKEY SET PTK_DESC = :PTK_DESC, PTK_DATA = :PTK_DATA, PTK_COLOR = :PTK_COLOR, "
        "PTK_FONTCOLOR = :PTK_FONTCOLOR, PTK_FONTSIZE = :PTK_FONTSIZE, PTK_ICON = :PTK_ICON, PTK_DATE1 = :PTK_DATE1, "
        "PTK_DATE2 = :PTK_DATE2 WHERE PS_ID = :OLD_PS_ID AND PK_ID = :OLD_PK_ID AND PTK_LEVEL = :OLD_PTK_LEVEL"));
    TouchKeyFDS->SetDeleteSQL(QStringLiteral(
        "DELETE FROM POSTOUCHKEY WHERE PS_ID = :OLD_PS_ID AND PK_ID = :OLD_PK_ID AND PTK_LEVEL = :OLD_PTK_LEVEL"));
    TouchKeyFDS->AddField(QStringLiteral("PS_ID"), ftInteger).SetVisible(false);
    TouchKeyFDS->AddField(QStringLiteral("PK_ID"), ftInteger).SetRequired(true);
    TouchKeyFDS->AddField(QStringLiteral("PTK_DESC"), ftString, 29);
    TouchKeyFDS->AddField(QStringLiteral("PTK_DATA"), ftString, 255);
    TouchKeyFDS->AddField(QStringLiteral("PTK_COLOR"), ftInteger).SetRequired(true);
    TouchKeyFDS->AddField(QStringLiteral("PTK_FONTCOLOR"), ftInteger).SetRequired(true);
    TouchKeyFDS->AddField(QStringLiteral("PTK_FONTSIZE"), ftInteger).SetRequired(true);
    TouchKeyFDS->AddField(QStringLiteral("PTK_ICON"), ftBlob);
    TouchKeyFDS->AddField(QStringLiteral("PTK_LEVEL"), ftInteger).SetRequired(true);
    TouchKeyFDS->AddField(QStringLiteral("PTK_DATE1"), ftDate);
    TouchKeyFDS->AddField(QStringLiteral("PTK_DATE2"), ftDate);
    // Gives each appended row the id of the current group, which is why the code that appends keys
    // never sets PS_ID itself.
    TouchKeyFDS->OnNewRecord = [this](TDataSet &row) {
        row.FieldByName(QStringLiteral("PS_ID")).SetValue(PosSetupFDS->FieldByName(QStringLiteral("PS_ID")).Value());
    };
    TouchKeyFDS->SetDataSource(&MasterSource());
    TouchKeyFDS->Loaded();
    TouchKeySource = new TDataSource(this);
    TouchKeySource->SetDataSet(TouchKeyFDS);

    // The form opens these dialogs through function members. A replacement must keep their
    // results: 1 from the editor means accepted, an empty file name or an empty number text means
    // cancelled.
    ExecTouchEditor = [](QDialog &editor) { return editor.exec(); };
    PickTouchFile = [this](bool save) {
        const QString filter = tr("Touch key Files(*.ftk)");
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter + QStringLiteral(";;"))
                    : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                   filter + QStringLiteral(";;") + tr("All Files (*)"));
    };
    AskNumber = [this](const QString &caption, const QString &prompt) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? text : QString();
    };

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Επιλογή τύπου οθόνης touch screen και αντιστοίχηση των πλήκτρων με εργασίες και είδη")));
    TouchList = new QComboBox;
    TouchList->setObjectName(QStringLiteral("TouchList"));
    // The position in this list is the value stored in PS_TOUCHMODE, and touchTypeChosen shows the
    // keys from index 1 up, so the entries must keep their order.
    TouchList->addItems({tr("Λιανική Πώληση "), tr("Λιανική Πώληση με υποστήριξη Touch Screen"),
                         tr("Emulator Ταμειακής με υποστήριξη Touch Screen")});
    layout->addWidget(TouchList);
    // The activated signal comes only from a choice by the user, so setting the index from code
    // does not mark the group as modified.
    connect(TouchList, &QComboBox::activated, this, &TPosSetupForm::touchTypeChosen);

    TouchLayout = new QWidget;
    TouchLayout->setObjectName(QStringLiteral("TouchLayout"));
    auto *parts = new QHBoxLayout(TouchLayout);
    // Pad and control buttons carry their key id as the tag. A menu button carries the id it has
    // on page 0, and the same button serves every page.
    const auto keyButton = [this](int tag) {
        auto *button = new TFClrBtn;
        button->SetTag(tag);
        button->setMinimumSize(48, 36);
        connect(button, &TFClrBtn::clicked, this, [this, tag] {
            // The page is read at the moment of the click: with tag MenuFirst + 3 on page 2, the
            // id is MenuFirst + 3 + 2 * MenuKeysPerPage.
            TouchButtonClick(tag >= MenuFirst ? tag + MenuKeysPerPage * TouchPageNo : tag);
        });
        return button;
    };
    // Two by two, so that both parts fit side by side on a screen of 1024 x 768.
    const auto partButtons = [this](bool left, QGridLayout *into) {
        const QString side = left ? QStringLiteral("Left") : QStringLiteral("Right");
        QPushButton *defaults = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("TouchDefault") + side);
        QPushButton *clear = Button(tr("Καθαρισμός"), QStringLiteral("TouchClear") + side);
        QPushButton *save = Button(tr("Αποθήκευση"), QStringLiteral("TouchSave") + side);
        save->setToolTip(tr("Αποθήκευση σε αρχείο"));
        QPushButton *load = Button(tr("Άνοιγμα"), QStringLiteral("TouchLoad") + side);
        load->setToolTip(tr("Άνοιγμα αρχείου"));
        into->addWidget(defaults, 0, 0);
        into->addWidget(clear, 0, 1);
        into->addWidget(save, 1, 0);
        into->addWidget(load, 1, 1);
        connect(defaults, &QPushButton::clicked, this, [this, left] { TouchDefaultClick(left); });
        connect(clear, &QPushButton::clicked, this, [this, left] { TouchClearClick(left); });
        connect(save, &QPushButton::clicked, this, [this, left] { touchFile(left, true); });
        connect(load, &QPushButton::clicked, this, [this, left] { touchFile(left, false); });
    };
    // Builds a label with up and down buttons for one counter, plus a "..." button when a caption
    // for the question is given. The click handlers keep the pointer, so value must point to
    // something that lives as long as the buttons, such as a member of the form.
    const auto stepper = [this](const QString &up, const QString &down, int *value, QLabel *label, QBoxLayout *into,
                                const QString &askCaption, const QString &askPrompt) {
        QPushButton *upButton = Button(up, QString());
        QPushButton *downButton = Button(down, QString());
        into->addWidget(label);
        into->addWidget(upButton);
        into->addWidget(downButton);
        connect(upButton, &QPushButton::clicked, this, [this, value] { StepTouch(*value, 1); });
        connect(downButton, &QPushButton::clicked, this, [this, value] { StepTouch(*value, -1); });
        if (!askCaption.isEmpty()) {
            QPushButton *ask = Button(QStringLiteral("..."), QString());
            into->addWidget(ask);
            connect(ask, &QPushButton::clicked, this, [this, value, askCaption, askPrompt] {
                bool ok = false;
                const int number = AskNumber(askCaption, askPrompt).trimmed().toInt(&ok);
                // Cancelled, blank, non-numeric or negative input leaves the counter as it was.
                // The number is taken as the counter counts, from 0: typing 1 for the page shows
                // the second page.
                if (ok && number >= 0) {
                    *value = number;
                    RefreshTouchPage();
                }
            });
        }
    };

    auto *left = new QGroupBox;
    auto *leftLayout = new QVBoxLayout(left);
    auto *pad = new QGridLayout;
    // Four keys to a row, counted from id 1: id 6 gives 5 / 4 = row 1 and 5 % 4 = column 1.
    for (int id = PadFirst; id <= PadLast; ++id)
        pad->addWidget(keyButton(id), (id - 1) / 4, (id - 1) % 4);
    leftLayout->addLayout(pad);
    auto *control = new QGridLayout;
    for (int id = ControlFirst; id <= ControlLast; ++id)
        control->addWidget(keyButton(id), (id - ControlFirst) / 6, (id - ControlFirst) % 6);
    leftLayout->addLayout(control);
    auto *controlSteps = new QHBoxLayout;
    ControlLevelLabel = new QLabel;
    stepper(tr("Control Up    "), tr("Control Down"), &ControlLevel, ControlLevelLabel, controlSteps, QString(),
            QString());
    leftLayout->addLayout(controlSteps);
    auto *leftButtons = new QGridLayout;
    partButtons(true, leftButtons);
    leftLayout->addLayout(leftButtons);
    parts->addWidget(left);

    auto *right = new QGroupBox;
    auto *rightLayout = new QVBoxLayout(right);
    auto *menu = new QGridLayout;
    // Only one page of menu buttons is created, seven to a row; changing the page gives the same
    // buttons other ids and repaints them.
    for (int i = 0; i < MenuKeysPerPage; ++i)
        menu->addWidget(keyButton(MenuFirst + i), i / 7, i % 7);
    rightLayout->addLayout(menu);
    auto *pageSteps = new QHBoxLayout;
    TouchPageLabel = new QLabel;
    TouchPageLabel->setObjectName(QStringLiteral("TouchPageLabel"));
    stepper(tr("Page Up    "), tr("Page Down"), &TouchPageNo, TouchPageLabel, pageSteps, tr("Αριθμός Σελίδας"),
            tr("Page"));
    rightLayout->addLayout(pageSteps);
    auto *menuSteps = new QHBoxLayout;
    MenuLevelLabel = new QLabel;
    stepper(tr("Menu Up    "), tr("Menu Down"), &MenuLevel, MenuLevelLabel, menuSteps, tr("Αριθμός Μενού"),
            tr("Menu"));
    rightLayout->addLayout(menuSteps);
    auto *rightButtons = new QGridLayout;
    partButtons(false, rightButtons);
    rightLayout->addLayout(rightButtons);
    parts->addWidget(right);
    layout->addWidget(TouchLayout, 1);
    return page;
}

void TPosSetupForm::touchTypeChosen()
{
    // Changes made while the form is loading a record are not edits by the user and must not put
    // the group into edit state.
    if (Loading())
        return;
    // Only a group in browse state needs Edit; one already being edited or inserted stays in its
    // state.
    if (PosSetupFDS->State() == dsBrowse)
        PosSetupFDS->Edit();
    PosSetupFDS->FieldByName(QStringLiteral("PS_TOUCHMODE")).SetAsInteger(TouchList->currentIndex());
    SetModified(true);
    TouchLayout->setVisible(TouchList->currentIndex() >= 1);
    // Asks whether the keys would show if the tab were open, not whether they are on screen now,
    // so the result depends only on what lies between the keys and the tab.
    if (TouchLayout->isVisibleTo(TouchTab))
        RefreshTouchPage();
}

// Works on any of the three counters by reference. It stops at 0 (0 with step -1 stays 0) but sets
// no upper limit, so pages and levels without keys can be reached and filled.
void TPosSetupForm::StepTouch(int &value, int step)
{
    value = qMax(0, value + step);
    RefreshTouchPage();
}

// The reverse of the click mapping: turns a key id back into a button tag for the current page.
// Returns null when the id has no button there, so callers must check.
TFClrBtn *TPosSetupForm::TouchButton(int id) const
{
    const int tag = id >= MenuFirst ? id - MenuKeysPerPage * TouchPageNo : id;
    // Without this check, a menu id from an earlier page, shifted down by the page offset, could
    // match the tag of a pad or control button.
    if (id >= MenuFirst && (tag < MenuFirst || tag >= MenuFirst + MenuKeysPerPage))
        return nullptr;
    for (TFClrBtn *button : TouchLayout->findChildren<TFClrBtn *>()) {
        if (button->Tag() == tag)
            return button;
    }
    return nullptr;
}

// Pad keys exist at level 0 only, while control and menu keys follow their own counters. A key is
// thus found by the pair of its id and this level.
int TPosSetupForm::TouchKeyLevel(int id) const
{
    if (id <= PadLast)
        return 0;
    return id <= ControlLast ? ControlLevel : MenuLevel;
}

// Repaints the whole page from the dataset: it indexes the rows by id and level once, then looks
// up each button's key. Call it after any change to the keys, the page or a level.
void TPosSetupForm::RefreshTouchPage()
{
    // The label numbers the menu keys from 1 and does not show their ids; page 0 reads 1 to
    // MenuKeysPerPage.
    TouchPageLabel->setText(QStringLiteral("Keys %1-%2").arg(MenuKeysPerPage * TouchPageNo + 1).arg(MenuKeysPerPage * (TouchPageNo + 1)));
    MenuLevelLabel->setText(QStringLiteral("Menu %1").arg(MenuLevel));
    ControlLevelLabel->setText(QStringLiteral("Control %1").arg(ControlLevel));
    QHash<quint64, int> rows;
    if (TouchKeyFDS->Active()) {
        const TField &idField = TouchKeyFDS->FieldByName(QStringLiteral("PK_ID"));
        const TField &levelField = TouchKeyFDS->FieldByName(QStringLiteral("PTK_LEVEL"));
        // FetchMore is tried only when the fetched rows run out, and the loop ends when it brings
        // no more, so all keys are indexed even if not all were fetched before.
        for (int i = 0; i < TouchKeyFDS->FetchedCount() || TouchKeyFDS->FetchMore(); ++i)
            rows.insert(KeyOf(TouchKeyFDS->ValueAt(i, idField).toInt(), TouchKeyFDS->ValueAt(i, levelField).toInt()), i);
    }
    for (TFClrBtn *button : TouchLayout->findChildren<TFClrBtn *>()) {
        const int tag = button->Tag();
        const int id = tag >= MenuFirst ? tag + MenuKeysPerPage * TouchPageNo : tag;
        QPalette palette = button->palette();
        // Each button starts from the plain colours and empty texts, otherwise a position without
        // a key would keep the look of the page or level shown before.
        QColor face = QApplication::palette().color(QPalette::Button);
        QColor text = QApplication::palette().color(QPalette::WindowText);
        QString caption;
        QString hint;
        const auto found = rows.constFind(KeyOf(id, TouchKeyLevel(id)));
        if (found != rows.cend()) {
            const auto value = [this, row = *found](const char *field) {
                return TouchKeyFDS->ValueAt(row, TouchKeyFDS->FieldByName(QLatin1String(field)));
            };
            face = ColorFromNumber(value("PTK_COLOR").toInt(), face);
            text = ColorFromNumber(value("PTK_FONTCOLOR").toInt(), text);
            const QString desc = value("PTK_DESC").toString();
            // The button shows only the first character and the tooltip the rest: "Cash" with data
            // "12" gives "C" and "Cash 12". A key without a description keeps its colours but
            // shows neither text.
            if (!desc.isEmpty()) {
                caption = desc.left(1);
                hint = desc + u' ' + value("PTK_DATA").toString();
            }
        }
        button->SetColor(face);
        palette.setColor(QPalette::ButtonText, text);
        button->setPalette(palette);
        button->SetCaption(caption);
        button->setToolTip(hint);
    }
}

// Edits the key at this id and its current level, or creates it if there is none. The dataset row
// stays open while the editor runs; it is then posted or cancelled, and the page is repainted in
// each case.
void TPosSetupForm::TouchButtonClick(int id)
{
    const int level = TouchKeyLevel(id);
    if (TFClrBtn *button = TouchButton(id))
        button->SetColor(ColorFromNumber(EditMark));
    try {
        // A row still open from earlier is dropped first, so that Locate and Edit start from
        // browse state.
        if (TouchKeyFDS->State() != dsBrowse)
            TouchKeyFDS->Cancel();
        if (TouchKeyFDS->Locate(QStringLiteral("PK_ID;PTK_LEVEL"), QVariantList{id, level})) {
            TouchKeyFDS->Edit();
        } else {
            // The three values below belong to required fields; setting them here gives the editor
            // a complete row to start with. PS_ID comes from OnNewRecord.
            TouchKeyFDS->Append();
            TouchKeyFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(id);
            TouchKeyFDS->FieldByName(QStringLiteral("PTK_LEVEL")).SetAsInteger(level);
            TouchKeyFDS->FieldByName(QStringLiteral("PTK_COLOR")).SetAsInteger(NewKeyColor);
            TouchKeyFDS->FieldByName(QStringLiteral("PTK_FONTCOLOR")).SetAsInteger(0);
            TouchKeyFDS->FieldByName(QStringLiteral("PTK_FONTSIZE")).SetAsInteger(8);
        }
        // The editor is created by its registered name and owned here, so it is destroyed on every
        // way out, exceptions included. If what comes back is not a dialog, the open row is
        // cancelled and the user is told.
        std::unique_ptr<QWidget> window(FormRegistry().Create(QStringLiteral("TPosSetTouchKeyForm")));
        auto *editor = qobject_cast<QDialog *>(window.get());
        if (!editor) {
            TouchKeyFDS->Cancel();
            ShowMessageKind(tr("Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(),
                            MessageIcon::Information);
        } else {
            // The editor gets the data source and not a copy of the key, so it works on the row
            // opened above.
            editor->setProperty("dataSource", QVariant::fromValue<QObject *>(TouchKeySource));
            // The template is kept in the form between clicks, so settings kept from one key can
            // be offered to the next. It is replaced only when an accepted editor returns one with
            // IsSet true.
            if (TouchKeyTemplate.value(QStringLiteral("IsSet")).toBool())
                editor->setProperty("keyTemplate", TouchKeyTemplate);
            editor->setProperty("applyTemplate", TouchApplyTemplate);
            if (ExecTouchEditor(*editor) == 1) {
                const QVariantMap kept = editor->property("keyTemplate").toMap();
                if (kept.value(QStringLiteral("IsSet")).toBool())
                    TouchKeyTemplate = kept;
                TouchApplyTemplate = editor->property("applyTemplate").toBool();
                // The state is checked because the row may no longer be open once the editor has
                // closed; Post is meant for an open row only.
                if (TouchKeyFDS->State() == dsEdit || TouchKeyFDS->State() == dsInsert)
                    TouchKeyFDS->Post();
                SetModified(true);
            } else if (TouchKeyFDS->State() != dsBrowse) {
                TouchKeyFDS->Cancel();
            }
        }
    } catch (const std::exception &) {
        if (TouchKeyFDS->State() != dsBrowse)
            TouchKeyFDS->Cancel();
    }
    RefreshTouchPage();
}

// Removes the keys of one part from the dataset. It neither asks, marks the group as modified nor
// repaints; the callers do that.
void TPosSetupForm::clearTouchPart(bool leftPart)
{
    // The right part's clear leaves the ids 61 to 200, which only a file can bring.
    deleteGroupKeys(*TouchKeyFDS, [leftPart](const TDataSet &row) {
        const int id = row.FieldByName(QStringLiteral("PK_ID")).AsInteger();
        return leftPart ? id <= LeftPartLast : id >= MenuFirst;
    });
}

void TPosSetupForm::TouchClearClick(bool leftPart)
{
    if (!confirm(leftPart ? tr("Επιβεβαίωση: να καθαριστούν τα πλήκτρα δεδομένων και λειτουργιών της ομάδας;")
                          : tr("Επιβεβαίωση: να καθαριστούν τα πλήκτρα ειδών της ομάδας;")))
        return;
    clearTouchPart(leftPart);
    SetModified(true);
    RefreshTouchPage();
}

void TPosSetupForm::TouchDefaultClick(bool leftPart)
{
    if (!confirm(leftPart ? tr("Επιβεβαίωση: να πάρουν τα πλήκτρα δεδομένων και λειτουργιών της ομάδας τις αρχικές "
                               "ρυθμίσεις;\nΤα πλήκτρα που έχουν οριστεί εκεί θα χαθούν.")
                          : tr("Επιβεβαίωση: να πάρουν τα πλήκτρα ειδών της ομάδας τις αρχικές ρυθμίσεις;\n"
                               "Τα πλήκτρα ειδών που έχουν οριστεί θα χαθούν.")))
        return;
    // The part is emptied first, so that no default meets an existing row with the same id and
    // level.
    clearTouchPart(leftPart);
    for (const TTouchKey &key : DefaultKeys(leftPart)) {
        TouchKeyFDS->Append();
        const auto set = [this](const char *field, const QVariant &value) {
            TouchKeyFDS->FieldByName(QLatin1String(field)).SetValue(value);
        };
        set("PK_ID", key.Id);
        set("PTK_LEVEL", key.Level);
        set("PTK_DESC", key.Desc);
        set("PTK_DATA", key.Data);
        set("PTK_COLOR", key.Color);
        set("PTK_FONTCOLOR", key.FontColor);
        set("PTK_FONTSIZE", key.FontSize);
        TouchKeyFDS->Post();
    }
    SetModified(true);
    RefreshTouchPage();
}

void TPosSetupForm::touchFile(bool leftPart, bool save)
{
    const QString fileName = PickTouchFile(save);
    if (fileName.isEmpty())
        return;
    if (save)
        SaveTouchFile(leftPart, fileName);
    else
        LoadTouchFile(leftPart, fileName);
}

bool TPosSetupForm::SaveTouchFile(bool leftPart, const QString &fileName)
{
    // Drops a row that is still being edited, so the file gets no half-entered key.
    if (TouchKeyFDS->State() != dsBrowse)
        TouchKeyFDS->Cancel();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowMessageKind(file.errorString(), QString(), MessageIcon::Error);
        return false;
    }
    const QString dateFormat = FileDateFormat();
    int changed = 0;
    const auto value = [this](int row, const char *field) {
        return TouchKeyFDS->ValueAt(row, TouchKeyFDS->FieldByName(QLatin1String(field)));
    };
    for (int i = 0; i < TouchKeyFDS->FetchedCount() || TouchKeyFDS->FetchMore(); ++i) {
        TTouchKey key;
        key.Id = value(i, "PK_ID").toInt();
        // LoadTouchFile sorts keys with the same InPart test, so a file saved from one part is
        // accepted again by that part.
        if (!InPart(key.Id, leftPart))
            continue;
        key.Level = value(i, "PTK_LEVEL").toInt();
        key.Desc = value(i, "PTK_DESC").toString();
        key.Data = value(i, "PTK_DATA").toString();
        key.Color = value(i, "PTK_COLOR").toInt();
        key.FontColor = value(i, "PTK_FONTCOLOR").toInt();
        key.FontSize = value(i, "PTK_FONTSIZE").toInt();
        key.Date1 = value(i, "PTK_DATE1").toDate();
        key.Date2 = value(i, "PTK_DATE2").toDate();
        bool cleaned = false;
        if (file.write(WriteLine(key, dateFormat, &cleaned)) < 0) {
            ShowMessageKind(file.errorString(), QString(), MessageIcon::Error);
            return false;
        }
        // Counts keys, not characters: a key with three replaced characters adds one.
        if (cleaned)
            ++changed;
    }
    // Writes are buffered, so a full disk may show up only here; the save counts as successful
    // only after the flush.
    if (!file.flush()) {
        ShowMessageKind(file.errorString(), QString(), MessageIcon::Error);
        return false;
    }
    file.close();
    if (changed > 0)
        ShowMessageKind(tr("Σε %1 πλήκτρα χαρακτήρες αλλαγής γραμμής ή διαχωρισμού πεδίων γράφτηκαν ως κενά")
                            .arg(changed),
                        QString(), MessageIcon::Warning);
    return true;
}

// Replaces one part of the keys with those in the file. The file is opened before the question and
// the question comes before the clearing, so an unreadable file or a refusal leaves the keys
// untouched.
bool TPosSetupForm::LoadTouchFile(bool leftPart, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageKind(file.errorString(), QString(), MessageIcon::Error);
        return false;
    }
    if (AskQuestion(tr("Επιβεβαίωση εισαγωγής"), QString(), mrNo) != mrYes)
        return false;
    clearTouchPart(leftPart);
    // A key already in the group would fail the save: such a line is dropped like any other that cannot be posted.
    QSet<quint64> present;
    // Collects what the clearing left, such as the other part's keys. Posted lines join the set,
    // so of two lines with the same id and level the first one wins.
    const TField &idField = TouchKeyFDS->FieldByName(QStringLiteral("PK_ID"));
    const TField &levelField = TouchKeyFDS->FieldByName(QStringLiteral("PTK_LEVEL"));
    for (int i = 0; i < TouchKeyFDS->FetchedCount() || TouchKeyFDS->FetchMore(); ++i)
        present.insert(KeyOf(TouchKeyFDS->ValueAt(i, idField).toInt(), TouchKeyFDS->ValueAt(i, levelField).toInt()));
    const QString dateFormat = FileDateFormat();
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // readLine keeps the line end, so both "\n" and "\r\n" are cut off before the line is
        // split into fields.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const TTouchKeyLine key = ReadLine(line, dateFormat);
        try {
            TouchKeyFDS->Append();
            // A value absent from the line is skipped, which leaves its field as Append set it.
            const auto set = [this](const char *field, const auto &value) {
                if (value)
                    TouchKeyFDS->FieldByName(QLatin1String(field)).SetValue(QVariant::fromValue(*value));
            };
            set("PK_ID", key.Id);
            set("PTK_DESC", key.Desc);
            set("PTK_DATA", key.Data);
            set("PTK_COLOR", key.Color);
            set("PTK_FONTCOLOR", key.FontColor);
            set("PTK_FONTSIZE", key.FontSize);
            set("PTK_LEVEL", key.Level);
            set("PTK_DATE1", key.Date1);
            set("PTK_DATE2", key.Date2);
            const bool belongs = key.Id && InPart(*key.Id, leftPart);
            // A missing level counts as 0 in the duplicate check. A missing id also becomes 0
            // here, but such a line has already failed the test above.
            const quint64 id = KeyOf(key.Id.value_or(0), key.Level.value_or(0));
            if (belongs && !present.contains(id)) {
                TouchKeyFDS->Post();
                // Comes after Post on purpose: if Post throws, the pair stays free and a later
                // line with the same id and level can still be taken.
                present.insert(id);
            } else {
                TouchKeyFDS->Cancel();
            }
        } catch (const std::exception &) {
            // A bad line costs only itself: its row is cancelled, which lets the next Append start
            // from browse state.
            if (TouchKeyFDS->State() != dsBrowse)
                TouchKeyFDS->Cancel();
        }
    }
    file.close();
    SetModified(true);
    RefreshTouchPage();
    // True means the file was read to its end, not that every line became a key; dropped lines are
    // not reported.
    return true;
}
