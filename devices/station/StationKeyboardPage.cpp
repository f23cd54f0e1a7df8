// The keyboard page of the station set-up form: the key map grid, the keyboard
// model and its port, and the live keyboard of the holder's driver.
#include "StationPages.h"

#include "Cash2FormWidgets_p.h"
#include "StationSettings.h"
#include "models/StationKeyMap.h"

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/RetailClientDM.h>
#include <devices/holders/T_RetailClientDM.h>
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
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QStyledItemDelegate>

using namespace Cash2FormWidgets;
using namespace StationSettings;

namespace {

// The keyboard model whose port is set on the tab.
constexpr int SerialKeyboardModel = 4;
// The grid's column of the key description.
constexpr int KeyDescColumn = 1;

// The description column: edited through the key list, a named key drawn in bold.
class TKeyDescDelegate final : public QStyledItemDelegate
{
public:
    explicit TKeyDescDelegate(QObject *parent) : QStyledItemDelegate(parent), m_editing(this) {}

    // Editing is left to m_editing and only the drawing is changed here. The three editing calls
    // must go to the same delegate, because the editor that createEditor makes is filled and read
    // back by the one that made it.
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
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the index first, so the bold is added to whatever
        // font it has set.
        QStyledItemDelegate::initStyleOption(option, index);
        // The test is case-sensitive and looks at the start of the text only: "key 7" stays plain,
        // while "F1" and "Key 7" turn bold.
        if (!index.data(Qt::DisplayRole).toString().startsWith(QStringLiteral("key")))
            option->font.setBold(true);
    }

private:
    TFieldDelegate m_editing;
};

} // namespace

TKeyboardPage::TKeyboardPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabKeyBoard"), Tr("Πληκτρολόγιο"))
{
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("KeyboardPort"), QStringLiteral("KeyboardBaud"), QStringLiteral("KeyboardParity"),
                       QStringLiteral("KeyboardData"), QStringLiteral("KeyboardStop")},
                      TPortStyle::Device, false);
    m_port.Panel->setObjectName(QStringLiteral("PanelKeyboardPort"));
    // The order counts: UpdatePanel compares the position with SerialKeyboardModel, and position 4
    // is "PROLINE SKB-93". An entry put in before it would show the port panel for another model
    // and shift the meaning of the stored choices.
    m_type = List({QStringLiteral("PC Keyboard"), QStringLiteral("IBM CheckOut "), QStringLiteral("TEC ST-5500"),
                   QStringLiteral("PREH MC84"), QStringLiteral("PROLINE SKB-93"), QStringLiteral("IBM POS - 2"),
                   QStringLiteral("POSIFLEX KB2100")},
                  QStringLiteral("KeyboardType"));

    m_keyNames = new TLookupDataSet(WindowsKeyNameList(), this);
    m_keyNames->setObjectName(QStringLiteral("vKeyLDS"));
    m_keyNames->Open();
    m_keys = new TdxMemData(this);
    m_keys->setObjectName(QStringLiteral("VKeyMDS"));
    TField &scanCode = m_keys->AddField(QStringLiteral("ScanCode"), ftSmallint);
    scanCode.SetDisplayLabel(Tr("Πλήκτρο"));
    scanCode.SetDisplayFormat(QStringLiteral("000"));
    scanCode.SetReadOnly(true);
    m_keys->AddField(QStringLiteral("vKey"), ftSmallint).SetVisible(false);
    // The description holds no value of its own; it is looked up through vKey. The map is
    // therefore loaded and stored through vKey alone.
    m_keys->AddLookupField(QStringLiteral("vKeyDesc"), ftString, 25, QStringLiteral("vKey"), m_keyNames,
                           QStringLiteral("Key"), QStringLiteral("Value"))
        .SetDisplayLabel(Tr("Αντιστοίχιση"));
    // The order by ScanCode makes row k the row of code k, on which LoadKeyMap, StoredKeyMap and
    // SelectKeyRow depend.
    m_keys->SetSortedField(QStringLiteral("ScanCode"));
    m_keys->Open();
    m_building = true;
    for (int code = 0; code < StationKeyMap::KeyCount; ++code) {
        m_keys->Append();
        m_keys->FieldByName(QStringLiteral("ScanCode")).SetComputedValue(code);
        // The rows start as an identity map: row 65 gives 65 until a stored map is loaded.
        m_keys->FieldByName(QStringLiteral("vKey")).SetValue(code);
        m_keys->Post();
    }
    m_building = false;
    m_keys->First();
    // Once made, the 256 rows stay: inserts and deletes are abandoned silently.
    m_keys->BeforeInsert = [this](TDataSet &) {
        if (!m_building)
            Abort();
    };
    m_keys->BeforeDelete = [](TDataSet &) { Abort(); };
    m_keySource = new TDataSource(this);
    m_keySource->SetDataSet(m_keys);

    m_grid = new TDBGrid;
    m_grid->setObjectName(QStringLiteral("PosKeyGrid"));
    m_grid->AddColumn(QStringLiteral("ScanCode"), Tr("Πλήκτρο"), 60);
    m_grid->AddColumn(QStringLiteral("vKeyDesc"), Tr("Αντιστοίχιση"), 200);
    m_grid->SetDataSource(m_keySource);
    m_grid->setItemDelegateForColumn(KeyDescColumn, new TKeyDescDelegate(m_grid));
    m_grid->setMinimumHeight(200);
    m_grid->installEventFilter(this);
    // Keeps the current cell in the description column, whichever cell of the row is chosen.
    // Setting the index raises the signal once more, but the column then matches and it ends
    // there.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && current.column() != KeyDescColumn)
            m_grid->setCurrentIndex(current.siblingAtColumn(KeyDescColumn));
    });

    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDefKey"));
    connect(defaults, &QPushButton::clicked, this, &TKeyboardPage::SetDefaults);

    QWidget *page = ScrollingContent();
    auto *model = new QFormLayout;
    model->addRow(Tr("Τύπος"), m_type);
    m_settings = new QVBoxLayout;
    m_settings->addLayout(model);
    m_settings->addWidget(m_port.Panel);
    m_settings->addWidget(defaults, 0, Qt::AlignLeft);
    m_settings->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_settings);

    // While the form loads, the panel still follows the model; only Reattach holds back then.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        UpdatePanel();
        Reattach();
    });
    for (QComboBox *list : m_port.Lists())
        connect(list, &QComboBox::currentIndexChanged, this, &TKeyboardPage::Reattach);
    UpdatePanel();
}

TKeyboardPage::~TKeyboardPage()
{
    // If the page goes while the grid has the focus, the application's key map would otherwise
    // stay empty.
    LeaveGrid();
}

void TKeyboardPage::Load(const TStationSettings &settings)
{
    // Bytes 50 to 54 are the port and 55 the model. Setting the lists can raise their change
    // signals, which Reattach ignores while the host is loading.
    m_port.Load(settings.Params, 50);
    LoadByte(m_type, settings.Params, 55);
    LoadKeyMap(settings.KeyMap);
}

void TKeyboardPage::Store(TStationSettings &settings) const
{
    m_port.Store(settings.Params, 50);
    // Written by position, so the string must reach at least 56 bytes by now.
    settings.Params[55] = char(ByteOfChoice(m_type->currentIndex()));
    // Only the station's own device keeps a key map (its keyboard tab).
    if (ShownForHolder())
        settings.KeyMap = StoredKeyMap();
}

void TKeyboardPage::Entered()
{
    UpdatePanel();
}

bool TKeyboardPage::ShownForHolder() const
{
    // With no holder the cast also gives null: the tab is not shown, and Store leaves the record's
    // key map as it was.
    return qobject_cast<T_RetailClientDM *>(Host.Holder()) != nullptr;
}

void TKeyboardPage::AddSetting(QWidget *widget)
{
    // Position 3 lies after the model row, the port panel and the defaults button, and before the
    // stretch. A second widget added this way lands above the first.
    m_settings->insertWidget(3, widget, 0, Qt::AlignLeft);
}

// Entry k of the map goes to row k. A list shorter than the grid leaves the remaining rows as they
// were, and entries beyond the last row are ignored.
void TKeyboardPage::LoadKeyMap(const QString &keyMap)
{
    const QList<int> keys = StationKeyMap::KeysOfMap(keyMap);
    m_keys->DisableControls();
    int row = 0;
    for (m_keys->First(); !m_keys->Eof() && row < keys.size(); m_keys->Next(), ++row) {
        TField &key = m_keys->FieldByName(QStringLiteral("vKey"));
        // Rows that already hold the key are not edited. A null is written even when its integer
        // reading happens to match.
        if (key.AsInteger() == keys.at(row) && !key.IsNull())
            continue;
        m_keys->Edit();
        key.SetValue(keys.at(row));
        m_keys->Post();
    }
    m_keys->First();
    m_keys->EnableControls();
}

// Walks the rows in code order, so a row 65 set to 66 puts 66 at place 65 of the list. Though
// const, it moves the table's cursor and may post a row.
QString TKeyboardPage::StoredKeyMap() const
{
    auto *rows = m_keys;
    // A choice still being edited is posted first, otherwise moving through the rows could not be
    // relied on to count it.
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    QList<int> keys;
    const TBookmark place = rows->Bookmark();
    rows->DisableControls();
    for (rows->First(); !rows->Eof(); rows->Next())
        keys << rows->FieldByName(QStringLiteral("vKey")).AsInteger();
    // Puts the operator back on the row held before the walk.
    if (rows->BookmarkValid(place))
        rows->GotoBookmark(place);
    rows->EnableControls();
    return StationKeyMap::MapOfKeys(keys);
}

void TKeyboardPage::SelectKeyRow(int keyCode)
{
    // Row k is key code k; the table follows the grid.
    if (keyCode >= 0 && keyCode < m_grid->model()->rowCount())
        m_grid->setCurrentIndex(m_grid->model()->index(keyCode, KeyDescColumn));
}

// Empties the application-wide key map while the grid is in use and puts it back afterwards. The
// check for an unchanged state is essential: a second call with true would save the emptied map
// over the real one. Changes made to the application map in between are lost on leaving.
void TKeyboardPage::gridFocusChanged(bool focused)
{
    if (focused == m_gridFocused)
        return;
    m_gridFocused = focused;
    if (focused) {
        m_savedKeyMap = ApplicationKeyMap();
        ApplicationKeyMap().clear();
    } else {
        ApplicationKeyMap() = m_savedKeyMap;
    }
}

// Does nothing when the grid does not have the focus, so it can be called repeatedly.
void TKeyboardPage::LeaveGrid()
{
    gridFocusChanged(false);
}

bool TKeyboardPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid)
        return gridEvent(event);
    return TStationPage::eventFilter(watched, event);
}

// Returns true for an event that must not reach the grid. The focus events are only noted and
// passed on.
bool TKeyboardPage::gridEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        gridFocusChanged(true);
        return false;
    case QEvent::FocusOut: {
        // The look-up editor of a cell keeps the grid at work.
        const QWidget *focus = QApplication::focusWidget();
        // With no focus widget at all, as when the application is left, the map is put back too.
        if (!focus || !m_grid->isAncestorOf(focus))
            gridFocusChanged(false);
        return false;
    }
    case QEvent::ShortcutOverride:
        // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
        // shortcut, so shortcut keys can be looked up as well.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = WindowsKeyCode(*key);
        if (code > 0)
            SelectKeyRow(code);
        // Each press is swallowed, even one without a code, so the usual grid navigation is off.
        // If Down has code 40, it selects row 40, not the next row.
        return true;
    }
    default:
        return false;
    }
}

bool TKeyboardPage::GridKey(QKeyEvent *event, QWidget *focused)
{
    // The focus is tested first, so a key meant for another control, or for a cell's editor, has
    // no effect here.
    return focused == m_grid && gridEvent(event);
}

void TKeyboardPage::UpdatePanel()
{
    m_port.Panel->setVisible(m_type->currentIndex() == SerialKeyboardModel);
}

void TKeyboardPage::Reattach()
{
    // Loading changes the lists one after another; attaching at each change would use half-loaded
    // settings.
    T_PointOfSalesDM *driver = Host.Loading() ? nullptr : Host.Driver();
    if (driver)
        driver->AttachKeyboard(true, m_port.Descriptor(m_type));
}

// The identity map is loaded even without a driver; the port defaults need the driver's keyboard
// object for the chosen model.
void TKeyboardPage::SetDefaults()
{
    LoadKeyMap(StationKeyMap::IdentityMap());
    T_PointOfSalesDM *driver = Host.Driver();
    if (!driver)
        return;
    // Five zero port bytes and the model make a six-byte descriptor, enough to obtain the model's
    // DefaultParams before the real port is known.
    QByteArray model(5, '\0');
    model.append(char(ByteOfChoice(m_type->currentIndex())));
    driver->AttachKeyboard(false, model);
    if (driver->GetKeyboard() && driver->GetKeyboard()->DefaultParams.size() >= 5) {
        const QByteArray defaults = driver->GetKeyboard()->DefaultParams;
        // The lists are changed with their signals blocked, so the keyboard is attached once, by
        // the final Reattach, and not for each list.
        const QSignalBlocker portBlock(m_port.Port);
        // The port is always position 3 of its list; byte 0 of the defaults is not used. Bytes 1
        // to 4 set baud rate, parity, data and stop bits, hence the size check of five.
        m_port.Port->setCurrentIndex(3);
        const QList<QComboBox *> lists = m_port.Lists();
        for (int i = 1; i < 5; ++i) {
            const QSignalBlocker block(lists.at(i));
            lists.at(i)->setCurrentIndex(ChoiceOfByte(quint8(defaults.at(i)), lists.at(i)->count()));
        }
    }
    Reattach();
}
