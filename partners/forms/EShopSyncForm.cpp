/*
 * Shows the lists held by the e-shop link in one grid and lets the user fetch, prune, store and
 * send them. The dialog owns the link, and the list model reads the link's Items and Orders
 * through a reference, keeping no copy of the data, only an index of order rows. A choice or a
 * press of OK leads to a task on the link, and RefreshList then resets the model so that the grid
 * matches the changed lists. Tasks run through RunTask, which turns an exception into a message.
 * What a first press fetched is remembered in flags, and these decide what later presses offer.
 */
#include "EShopSyncForm.h"

#include <partners/eshop/EShopLink.h>
#include <partners/eshop/EShopXml.h>

#include <framework/login/LoginSession.h>
#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/GenDbForm.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

// The grid's list: the items, or the orders with a header row per order (bold)
// followed by its lines.
class TEShopListModel final : public QAbstractTableModel
{
public:
    // Takes the link by reference, so the link must exist before the model and stay in place while
    // the grid uses it.
    explicit TEShopListModel(TEShopLink &link, QObject *parent)
        : QAbstractTableModel(parent)
        , m_link(link)
    {
    }

    // Switches between the two lists and rebuilds the row index. It must also run after any change
    // to Items or Orders with the list unchanged, because the index and the view's row count would
    // otherwise describe the old contents.
    void ShowOrders(bool orders)
    {
        // A full reset is needed because the columns change along with the rows: the item list has
        // 5 and the order list 18.
        beginResetModel();
        m_orders = orders;
        m_rows.clear();
        if (orders) {
            // Two orders with 2 and 1 lines give five rows: (0,-1), (0,0), (0,1), (1,-1), (1,0).
            // An order without lines still gets its header row.
            for (int o = 0; o < int(m_link.Orders.size()); ++o) {
                m_rows.push_back({o, -1});
                for (int l = 0; l < int(m_link.Orders[o].Lines.size()); ++l)
                    m_rows.push_back({o, l});
            }
        }
        endResetModel();
    }
    // Tells which list the grid holds now. Callers ask this before OrderOfRow, since the row index
    // is empty while items are shown and at() would throw.
    bool ShowsOrders() const { return m_orders; }
    // The order a row of the order list belongs to.
    int OrderOfRow(int row) const { return m_rows.at(row).first; }
    // The item code of a row: CODE of an item, I_CODE of an order line.
    QString Code(int row) const
    {
        // An item row past the end of the list yields an empty code instead of reading outside the
        // vector.
        if (!m_orders)
            return row < int(m_link.Items.size()) ? m_link.Items[row].Code : QString();
        const auto [order, line] = m_rows.at(row);
        // A header row stands for an order and not an item, so its code is empty.
        return line < 0 ? QString() : m_link.Orders[order].Lines[line].Code;
    }

    int rowCount(const QModelIndex &parent) const override
    {
        // A table has no child rows; a valid parent must report none.
        if (parent.isValid())
            return 0;
        return m_orders ? int(m_rows.size()) : int(m_link.Items.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_orders ? OrderTitles().size() : ItemTitles().size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers and roles other than the text keep Qt's defaults, such as the running
        // row numbers.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return m_orders ? OrderTitles().value(section) : ItemTitles().value(section);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Line index -1 marks the header row of an order, which is set in bold to separate it from
        // its lines.
        if (role == Qt::FontRole && m_orders && m_rows.at(index.row()).second < 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::TextAlignmentRole && IsNumberColumn(index.column()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        return m_orders ? OrderCell(index.row(), index.column()) : ItemCell(index.row(), index.column());
    }

private:
    static QStringList ItemTitles()
    {
        return {TMagentoForm::tr("ΑΑ"), TMagentoForm::tr("Κωδικός"), TMagentoForm::tr("Περιγραφή"),
                TMagentoForm::tr("Τιμή"), TMagentoForm::tr("ΦΠΑ")};
    }
    // The position of a title is its column number. OrderCell and IsNumberColumn use the same
    // numbers, so inserting or moving a title means renumbering both.
    static QStringList OrderTitles()
    {
        return {TMagentoForm::tr("ΑΑ"),       TMagentoForm::tr("Πελάτης"),  TMagentoForm::tr("Ημερομηνία / Ώρα"),
                TMagentoForm::tr("Αρ. Παρ."), TMagentoForm::tr("Σύνολο"),   TMagentoForm::tr("Κωδικός"),
                TMagentoForm::tr("Ποσότητα"), TMagentoForm::tr("Τιμή"),     TMagentoForm::tr("Έκπτωση"),
                TMagentoForm::tr("Αξία"),     TMagentoForm::tr("Διεύθυνση"), TMagentoForm::tr("Τηλέφωνο"),
                TMagentoForm::tr("E-Mail"),   TMagentoForm::tr("ΑΦΜ"),      TMagentoForm::tr("Τ.Κ."),
                TMagentoForm::tr("Πόλη"),     TMagentoForm::tr("Επάγγελμα"), TMagentoForm::tr("Σχόλια")};
    }
    // In the order list the right-aligned columns are 0, 3, 4 and 6 to 9; column 5 between them
    // holds the item code, which is text.
    bool IsNumberColumn(int column) const
    {
        return m_orders ? (column == 0 || column == 3 || column == 4 || (column >= 6 && column <= 9))
                        : (column == 0 || column == 3 || column == 4);
    }
    // Two decimals with a decimal comma and no thousands separator, whatever the locale: 1234.5
    // becomes "1234,50".
    static QString Amount(double value) { return QString::number(value, 'f', 2).replace(u'.', u','); }

    QVariant ItemCell(int row, int column) const
    {
        const TEShopItemRow &item = m_link.Items.at(row);
        switch (column) {
        case 0: return item.aa;
        case 1: return item.Code;
        case 2: return item.Desc;
        case 3: return Amount(item.Price);
        // An item without a VAT value shows an empty cell, which keeps it apart from a value of 0.
        case 4: return item.Vat ? QVariant(*item.Vat) : QVariant();
        default: return {};
        }
    }
    // Lines fill columns 5 to 9 and headers fill 0 to 4 and 10 to 17. The two sets never overlap,
    // so each kind of row leaves the other's columns blank.
    QVariant OrderCell(int row, int column) const
    {
        const auto [o, l] = m_rows.at(row);
        const TEShopOrder &order = m_link.Orders.at(o);
        if (l >= 0) {
            const TEShopOrderLine &line = order.Lines.at(l);
            switch (column) {
            case 5: return line.Code;
            // Quantities carry three decimals where amounts carry two: 1.5 becomes "1,500".
            case 6: return QString::number(line.Quantity, 'f', 3).replace(u'.', u',');
            case 7: return Amount(line.Price);
            case 8: return Amount(line.Discount);
            case 9: return Amount(line.Total);
            default: return {};
            }
        }
        switch (column) {
        case 0: return order.aa;
        case 1: return order.CName;
        case 2: return order.DateTime;
        case 3: return order.No;
        case 4: return Amount(order.Total);
        case 10: return order.CAddress;
        case 11: return order.CPhone1;
        case 12: return order.CEmail;
        case 13: return order.CAfm;
        case 14: return order.CPostcode;
        case 15: return order.CCity;
        case 16: return order.CCompany;
        case 17: return order.Comment;
        default: return {};
        }
    }

    TEShopLink &m_link;
    bool m_orders = false;
    // One pair per row of the order list: the index in Orders, then the index in that order's
    // Lines or -1 for the header. Being positions, they are stale as soon as an order or line is
    // removed. Empty while items are shown.
    std::vector<std::pair<int, int>> m_rows;
};

// Members are built in the order of their declaration, which puts the menu before its action and
// the link before the model that refers to it.
TMagentoForm::TMagentoForm(QWidget *parent)
    : T_BForm(parent)
    , RadioGroup1(new QGroupBox(tr("Εργασίες"), PanMain))
    , Tasks(new QButtonGroup(this))
    , DBGrid(new QTableView(PanMain))
    , PopupMenu1(new QMenu(this))
    , Delete1(PopupMenu1->addAction(tr("Delete")))
    , m_link(std::make_unique<TEShopLink>())
    , m_model(new TEShopListModel(*m_link, this))
{
    setObjectName(QStringLiteral("MagentoForm"));
    setWindowTitle(tr("Ενημέρωση Magento"));
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    auto *choices = new QHBoxLayout(RadioGroup1);
    const QStringList names{QStringLiteral("Send Items"), QStringLiteral("Get Items"), QStringLiteral("Get Orders"),
                            QStringLiteral("Get Stock")};
    // The button's index becomes its id and must equal the TTask value: "Get Orders" is at index
    // 2, which is GetOrders. Reordering the names without the enum would run the wrong task.
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QRadioButton(names.at(i), RadioGroup1);
        Tasks->addButton(button, i);
        choices->addWidget(button);
    }
    choices->addStretch();
    DBGrid->setModel(m_model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->horizontalHeader()->setFont(QFont(QStringLiteral("Verdana")));
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid->setMinimumHeight(160);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addWidget(RadioGroup1);
    layout->addWidget(DBGrid, 1);

    // idClicked comes only from a user's click, so checking a button from code does not refresh
    // the list by itself.
    connect(Tasks, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(BtnOK, &QPushButton::clicked, this, &TMagentoForm::BtnOkClick);
    connect(Delete1, &QAction::triggered, this, &TMagentoForm::Delete1Click);
    connect(DBGrid, &QTableView::doubleClicked, this, &TMagentoForm::DBGridDblClick);
    // A scroll area reports this position in viewport coordinates, hence the mapping through the
    // viewport; mapping through the grid would shift the menu by the header's size.
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid->viewport()->mapToGlobal(pos)); });
    // The link has no window of its own here; it passes its failure texts to this callback and the
    // form shows them.
    m_link->ShowFailure = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::None); };
}

// Defined here because the unique_ptr needs the complete TEShopLink, which the header only
// declares.
TMagentoForm::~TMagentoForm() = default;

// Prepares the link with its settings, the site number and the logged-in user before the user can
// start a task.
void TMagentoForm::FormCreate()
{
    T_BForm::FormCreate();
    m_link->LoadSettings();
    m_link->SiteNumber = MainState().SiteNumber;
    m_link->OperatorId = CurrentLoginSession().UserId;
    RefreshList();
}

void TMagentoForm::FormShow()
{
    T_BForm::FormShow();
    SetClientSize(QSize(760, 440));
}

void TMagentoForm::RefreshList()
{
    // With no button checked, checkedId is -1 and the grid shows the item list.
    m_model->ShowOrders(Tasks->checkedId() == GetOrders);
    DBGrid->resizeColumnsToContents();
}

void TMagentoForm::RadioGroup1Click()
{
    RefreshList();
}

// Returns true when the task ended without an exception. What the task itself reports, such as a
// false from GetItems, is handled inside the lambda and does not affect this result.
template <typename Task> bool TMagentoForm::RunTask(Task task)
{
    TCursorGuard cursor;
    try {
        task();
        return true;
    } catch (const EXmlLoadError &error) {
        // The normal pointer must be back before the message opens, as the guard would otherwise
        // hold the hourglass until the function ends.
        cursor.Restore();
        ShowMessageKind(error.Message(), QString(), MessageIcon::Error);
    } catch (const std::exception &error) {
        cursor.Restore();
        ShowMessageKind(QString::fromStdString(error.what()), QString(), MessageIcon::Error);
    }
    return false;
}

void TMagentoForm::BtnOkClick()
{
    // m_firstPress is false until OK has been pressed once and true from then on, so this branch
    // runs on the first press.
    if (!m_firstPress) {
        switch (Tasks->checkedId()) {
        case SendItems:
            RunTask([this] {
                // The flag is set only when the call succeeded and left something in the list; an
                // empty result therefore leads to no question later.
                if (m_link->LoadItemsToSend())
                    m_itemsToSend = !m_link->Items.empty();
            });
            break;
        case GetItems:
            RunTask([this] {
                const bool ok = m_link->GetItems();
                if (ok)
                    m_itemsFetched = !m_link->Items.empty();
            });
            break;
        case GetOrders:
            RunTask([this] {
                if (m_link->GetOrders())
                    m_ordersFetched = !m_link->Orders.empty();
            });
            break;
        case GetStock: {
            // Starts at -1 so that a task ended by an exception shows no quantity after its error
            // message; a stock of 0 shows nothing either.
            double quantity = -1;
            RunTask([&] { quantity = m_link->GetStockQty(TEShopLink::StockProductId); });
            if (quantity > 0)
                ShowMessageKind(QString::number(quantity), QString(), MessageIcon::None);
            break;
        }
        default:
            break;
        }
        RefreshList();
    } else {
        // The flags decide here, not the radio button checked at the moment. Only the first press
        // can set one, so at most one of the three questions appears.
        const QString store = tr("Να καταχωρηθούν οι εγγραφές;");
        if (m_itemsFetched && AskQuestion(store, QString(), mrNo) == mrYes)
            RunTask([this] { m_link->StoreItems(); });
        if (m_ordersFetched && AskQuestion(store, QString(), mrNo) == mrYes) {
            RunTask([this] { m_link->StoreOrders(); });
            // Runs even if StoreOrders was cut short by an exception, so the orders it had listed
            // as failed by then are still shown.
            ShowFailedOrders();
        }
        if (m_itemsToSend && AskQuestion(tr("Να σταλούν οι εγγραφές;"), QString(), mrNo) == mrYes)
            RunTask([this] { m_link->SendItems(); });
    }
    m_firstPress = true;
}

// Copies the failed orders into a table in memory, because the print dialog takes a data set;
// nothing is shown when the list is empty.
void TMagentoForm::ShowFailedOrders()
{
    if (m_link->FailedOrders.empty())
        return;
    TdxMemData table;
    table.AddField(QStringLiteral("MAGENTO_ID"), ftInteger).SetDisplayLabel(tr("M-ID"));
    table.AddField(QStringLiteral("O_NO"), ftInteger).SetDisplayLabel(tr("Αρ. Παρ."));
    table.AddField(QStringLiteral("COMMENT"), ftString, 250).SetDisplayLabel(tr("Αιτιολογία"));
    table.Open();
    for (const TEShopFailedOrder &failed : m_link->FailedOrders) {
        table.Append();
        table.FieldByName(QStringLiteral("MAGENTO_ID")).SetAsInteger(failed.MagentoId);
        table.FieldByName(QStringLiteral("O_NO")).SetAsInteger(failed.No);
        // Cut to the 250 characters declared for the field above.
        table.FieldByName(QStringLiteral("COMMENT")).SetAsString(failed.Error.left(250));
        table.Post();
    }
    // Appending leaves the cursor on the last row; the output should begin at the first.
    table.First();
    ShowPrintDestination(table, windowTitle() + tr(" - Κατάσταση λαθών"), this);
}

void TMagentoForm::Delete1Click()
{
    // Deletes from the list the grid shows: an item, or a whole order.
    const QModelIndex current = DBGrid->currentIndex();
    if (!current.isValid())
        return;
    if (!m_model->ShowsOrders()) {
        m_link->Items.erase(m_link->Items.begin() + current.row());
    } else {
        // Any row of an order removes the whole order: with the rows (0,-1), (0,0), (1,-1), (1,0),
        // row 3 erases Orders[1].
        m_link->Orders.erase(m_link->Orders.begin() + m_model->OrderOfRow(current.row()));
    }
    // The orders after the erased one have moved down by one, so the row index must be rebuilt
    // before it is used again.
    RefreshList();
}

// Opens the item record behind the row, in either list. The row's code is looked up through the
// link, and the id found becomes the record filter: 42 gives "IT.IT_ID = 42".
void TMagentoForm::DBGridDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString code = m_model->Code(index.row());
    const int id = m_link->FindItemId(code);
    OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = %1").arg(id), 10001);
}
