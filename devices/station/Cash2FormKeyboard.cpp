// The keyboard tab of the station set-up form: the key map grid, the keyboard
// model and its port, and the live keyboard of the holder's driver.
#include "Cash2Form.h"

#include "Cash2FormWidgets_p.h"
#include "StationSettings.h"
#include "models/StationKeyMap.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/RetailClientDM.h>
#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/peripherals/T_KeyboardDM.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/fielddelegate.h>
#include <core/text/WindowsKeys.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

using namespace Cash2FormWidgets;

namespace {

// The keyboard model whose port is set on the tab.
constexpr int SerialKeyboardModel = 4;
// The grid's column of the key description.
constexpr int KeyDescColumn = 1;

// The description column: edited through the key list, a named key drawn in bold.
class TKeyDescDelegate final : public QStyledItemDelegate
{
public:
    // m_editing is a member and also has this delegate as its QObject parent. It is not deleted
    // twice: members are destroyed before the QObject base, so it has left the list of children by
    // then.
    explicit TKeyDescDelegate(QObject *parent) : QStyledItemDelegate(parent), m_editing(this) {}

    // The three editing overrides go to the same m_editing, so the editor it creates is also the
    // one it fills and reads back. Redirecting one of them alone would hand that editor to code
    // that did not create it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_editing.createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        m_editing.setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_editing.setModelData(editor, model, index);
    }

protected:
    // QStyledItemDelegate calls this for painting and for the size hint, so the bold font counts
    // in both. The base call comes first because it fills the option and could overwrite the font.
    // The test is case-sensitive: "key200" stays regular, while "Enter" or an empty text turns
    // bold.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Qt::DisplayRole).toString().startsWith(QStringLiteral("key")))
            option->font.setBold(true);
    }

private:
    TFieldDelegate m_editing;
};

} // namespace

// The data side is built before the grid: the look-up set exists before the field that refers to
// it, and the fields are added before the table opens. The list signals are connected near the
// end, so filling the lists does not reattach the keyboard.
void T_Cash2Form::buildKeyboardTab()
{
    KeyboardPort = MakePort(tr("Θύρα Επικοινωνίας"),
                            {QStringLiteral("KeyboardPort"), QStringLiteral("KeyboardBaud"),
                             QStringLiteral("KeyboardParity"), QStringLiteral("KeyboardData"),
                             QStringLiteral("KeyboardStop")},
                            TPortStyle::Device, false);
    PanelKeyboardPort = KeyboardPort.Panel;
    PanelKeyboardPort->setObjectName(QStringLiteral("PanelKeyboardPort"));
    KeyboardType = List({QStringLiteral("PC Keyboard"), QStringLiteral("IBM CheckOut "), QStringLiteral("TEC ST-5500"),
                         QStringLiteral("PREH MC84"), QStringLiteral("PROLINE SKB-93"), QStringLiteral("IBM POS - 2"),
                         QStringLiteral("POSIFLEX KB2100")},
                        QStringLiteral("KeyboardType"));

    vKeyLDS = new TLookupDataSet(WindowsKeyNameList(), this);
    vKeyLDS->setObjectName(QStringLiteral("vKeyLDS"));
    vKeyLDS->Open();
    VKeyMDS = new TdxMemData(this);
    VKeyMDS->setObjectName(QStringLiteral("VKeyMDS"));
    TField &scanCode = VKeyMDS->AddField(QStringLiteral("ScanCode"), ftSmallint);
    scanCode.SetDisplayLabel(tr("Πλήκτρο"));
    scanCode.SetDisplayFormat(QStringLiteral("000"));
    scanCode.SetReadOnly(true);
    VKeyMDS->AddField(QStringLiteral("vKey"), ftSmallint).SetVisible(false);
    VKeyMDS->AddLookupField(QStringLiteral("vKeyDesc"), ftString, 25, QStringLiteral("vKey"), vKeyLDS,
                            QStringLiteral("Key"), QStringLiteral("Value"))
        .SetDisplayLabel(tr("Αντιστοίχιση"));
    // Sorting on ScanCode keeps row k on code k. LoadKeyMap, StoredKeyMap and SelectKeyRow count
    // rows and do not look a code up, so they depend on this order.
    VKeyMDS->SetSortedField(QStringLiteral("ScanCode"));
    VKeyMDS->Open();
    m_buildingKeys = true;
    for (int code = 0; code < StationKeyMap::KeyCount; ++code) {
        VKeyMDS->Append();
        // ScanCode was made read-only above and is written through SetComputedValue; vKey takes a
        // plain SetValue. Both start equal, so code 65 stands for key 65 until LoadKeyMap brings
        // another map.
        VKeyMDS->FieldByName(QStringLiteral("ScanCode")).SetComputedValue(code);
        VKeyMDS->FieldByName(QStringLiteral("vKey")).SetValue(code);
        VKeyMDS->Post();
    }
    m_buildingKeys = false;
    VKeyMDS->First();
    // Once made, the 256 rows stay: inserts and deletes are abandoned silently.
    VKeyMDS->BeforeInsert = [this](TDataSet &) {
        if (!m_buildingKeys)
            Abort();
    };
    VKeyMDS->BeforeDelete = [](TDataSet &) { Abort(); };
    VKeySource = new TDataSource(this);
    VKeySource->SetDataSet(VKeyMDS);

    PosKeyGrid = new TDBGrid;
    PosKeyGrid->setObjectName(QStringLiteral("PosKeyGrid"));
    PosKeyGrid->AddColumn(QStringLiteral("ScanCode"), tr("Πλήκτρο"), 60);
    PosKeyGrid->AddColumn(QStringLiteral("vKeyDesc"), tr("Αντιστοίχιση"), 200);
    PosKeyGrid->SetDataSource(VKeySource);
    // KeyDescColumn is 1 because vKeyDesc is the second column added; a column put before it would
    // need the constant changed. A view does not own its column delegates, so the grid is made the
    // parent.
    PosKeyGrid->setItemDelegateForColumn(KeyDescColumn, new TKeyDescDelegate(PosKeyGrid));
    PosKeyGrid->setMinimumHeight(200);
    PosKeyGrid->installEventFilter(this);
    // setCurrentIndex raises this signal again, now with the description column, and the second
    // call stops at the test. The connection belongs to the selection model the grid has now, so
    // it is made after the data source is set.
    connect(PosKeyGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.column() != KeyDescColumn)
                    PosKeyGrid->setCurrentIndex(current.siblingAtColumn(KeyDescColumn));
            });

    BtnDefKey = Button(tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDefKey"));
    connect(BtnDefKey, &QPushButton::clicked, this, &T_Cash2Form::BtnDefKeyClick);

    QWidget *page = AddPage(PageControl, TabKeyBoard, QStringLiteral("TabKeyBoard"), tr("Πληκτρολόγιο"));
    auto *model = new QFormLayout;
    model->addRow(tr("Τύπος"), KeyboardType);
    auto *settings = new QVBoxLayout;
    KeyboardSettingsLayout = settings;
    settings->addLayout(model);
    settings->addWidget(PanelKeyboardPort);
    settings->addWidget(BtnDefKey, 0, Qt::AlignLeft);
    settings->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(PosKeyGrid, 1);
    layout->addLayout(settings);

    connect(KeyboardType, &QComboBox::currentIndexChanged, this, [this] {
        UpdateKeyboardPanel();
        ReattachKeyboard();
    });
    for (QComboBox *list : KeyboardPort.Lists())
        connect(list, &QComboBox::currentIndexChanged, this, &T_Cash2Form::ReattachKeyboard);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabKeyBoard)
            UpdateKeyboardPanel();
    });
    UpdateKeyboardPanel();
}

// Walks rows and keys in step and stops at the shorter of the two, so a short list leaves the
// remaining rows as they were. The controls are disabled meanwhile, which spares the grid a redraw
// per row.
void T_Cash2Form::LoadKeyMap(const QString &keyMap)
{
    const QList<int> keys = StationKeyMap::KeysOfMap(keyMap);
    VKeyMDS->DisableControls();
    int row = 0;
    for (VKeyMDS->First(); !VKeyMDS->Eof() && row < keys.size(); VKeyMDS->Next(), ++row) {
        TField &key = VKeyMDS->FieldByName(QStringLiteral("vKey"));
        // Unchanged rows are not edited. The null test matters when a null field reads as the same
        // number as the wanted key: such a row is still written.
        if (key.AsInteger() == keys.at(row) && !key.IsNull())
            continue;
        VKeyMDS->Edit();
        key.SetValue(keys.at(row));
        VKeyMDS->Post();
    }
    VKeyMDS->First();
    VKeyMDS->EnableControls();
}

QString T_Cash2Form::StoredKeyMap() const
{
    auto *rows = VKeyMDS;
    // A mapping still being edited is posted first; otherwise the walk below would leave the row
    // with the edit unfinished.
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    QList<int> keys;
    const TBookmark place = rows->Bookmark();
    rows->DisableControls();
    for (rows->First(); !rows->Eof(); rows->Next())
        keys << rows->FieldByName(QStringLiteral("vKey")).AsInteger();
    if (rows->BookmarkValid(place))
        rows->GotoBookmark(place);
    rows->EnableControls();
    return StationKeyMap::MapOfKeys(keys);
}

void T_Cash2Form::SelectKeyRow(int keyCode)
{
    // Row k is key code k; the table follows the grid.
    if (keyCode >= 0 && keyCode < PosKeyGrid->model()->rowCount())
        PosKeyGrid->setCurrentIndex(PosKeyGrid->model()->index(keyCode, KeyDescColumn));
}

// While the grid has the focus the application's key map is empty, so a pressed key reaches the
// grid untranslated. The early return protects the saved copy: a second focus-in would save the
// emptied map and lose the real one.
void T_Cash2Form::keyGridFocusChanged(bool focused)
{
    if (focused == m_keyGridFocused)
        return;
    m_keyGridFocused = focused;
    if (focused) {
        m_savedKeyMap = ApplicationKeyMap();
        ApplicationKeyMap().clear();
    } else {
        ApplicationKeyMap() = m_savedKeyMap;
    }
}

// Returning true consumes the event, false lets the grid handle it as usual. Focus changes are
// therefore only observed, while key presses are taken away from the grid's own navigation and
// used to find the row of the pressed key.
bool T_Cash2Form::KeyGridEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        keyGridFocusChanged(true);
        return false;
    case QEvent::FocusOut: {
        // The look-up editor of a cell keeps the grid at work.
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || !PosKeyGrid->isAncestorOf(focus))
            keyGridFocusChanged(false);
        return false;
    }
    case QEvent::ShortcutOverride:
        // Accepting the override tells Qt to deliver the key as a normal KeyPress instead of
        // firing a shortcut, so shortcut keys can be looked up too.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = WindowsKeyCode(*key);
        if (code > 0)
            SelectKeyRow(code);
        return true;
    }
    default:
        return false;
    }
}

bool T_Cash2Form::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    // Without the pointer test, a null grid would match a null focus widget.
    if (PosKeyGrid && focused == PosKeyGrid)
        return KeyGridEvent(event);
    return T_CashForm::CMChildKey(event, focused);
}

void T_Cash2Form::UpdateKeyboardPanel()
{
    PanelKeyboardPort->setVisible(KeyboardType->currentIndex() == SerialKeyboardModel);
}

void T_Cash2Form::ReattachKeyboard()
{
    // LoadParams changes the lists one after another; m_loading keeps those half-loaded states
    // from reaching the driver.
    T_PointOfSalesDM *driver = m_loading ? nullptr : Driver();
    if (driver)
        driver->AttachKeyboard(true, Descriptor(KeyboardPort, KeyboardType));
}

// The key map is reset even without a driver. With one, the chosen model is attached first to
// learn its default port settings; these go into the lists, and the keyboard is attached again
// with the final values.
void T_Cash2Form::BtnDefKeyClick()
{
    LoadKeyMap(StationKeyMap::IdentityMap());
    T_PointOfSalesDM *driver = Driver();
    if (!driver)
        return;
    // Same layout as the keyboard block of the configuration string: five port bytes, here zero,
    // then the model byte at offset 5.
    QByteArray model(5, '\0');
    model.append(char(StationSettings::ByteOfChoice(KeyboardType->currentIndex())));
    driver->AttachKeyboard(false, model);
    if (driver->GetKeyboard() && driver->GetKeyboard()->DefaultParams.size() >= 5) {
        const QByteArray defaults = driver->GetKeyboard()->DefaultParams;
        // The lists are blocked while they are set; otherwise each change would reattach the
        // keyboard with a half-changed port. The port list gets the fixed index 3, and default
        // bytes 1 to 4 fill the other four lists, so byte 0 is not used.
        const QSignalBlocker portBlock(KeyboardPort.Port);
        KeyboardPort.Port->setCurrentIndex(3);
        const QList<QComboBox *> lists = KeyboardPort.Lists();
        for (int i = 1; i < 5; ++i) {
            const QSignalBlocker block(lists.at(i));
            lists.at(i)->setCurrentIndex(StationSettings::ChoiceOfByte(quint8(defaults.at(i)), lists.at(i)->count()));
        }
    }
    ReattachKeyboard();
}
