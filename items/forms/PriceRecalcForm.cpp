/*
 * Recalculates the retail and wholesale prices of the lines of one receipt, lets the user correct
 * them in a grid, and writes them back together with the customer prices that depend on them. Open
 * fills m_lines, and m_customers when the options ask for it; these lists hold the real values and
 * the two models only show them. A cell edit goes through CellChanged or CustomerCellChanged to a
 * setter, which updates the list and draws the row again. Save takes its updates from the lists,
 * never from the cells.
 */
#include "PriceRecalcForm.h"

#include "FinancialForm.h"
#include "LabelPrompt2.h"
#include "LabelPromptChoice.h"

#include <framework/recordforms/GenDbForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/displayformat.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>
#include <core/ui/GridColumns.h>

#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace {

QString TrRecalc(const char *text)
{
    return QCoreApplication::translate("TReCalcPriceForm", text);
}

// A price or cost as typed back into its cell: the program's decimal separator, no grouping.
QString Number(double value, int decimals)
{
    // With 2 decimals the format is "0.00"; with none it is "0", without a trailing separator.
    return FormatFloat(decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"), value);
}

// The status column "Επαν.": every row is recalculated and written.
QStandardItem *OkMarkItem(const QStyle *style)
{
    auto *item = new QStandardItem(style->standardIcon(QStyle::SP_DialogApplyButton), QString());
    item->setEditable(false);
    return item;
}

// Hands a typed number to apply once (an edit made while one is handled is
// ignored); text that is no number shows the row again as it was.
void HandleNumberEdit(bool &busy, QStandardItem *item, const std::function<void(int row)> &reshow,
                      const std::function<void(int row, int column, double value)> &apply)
{
    if (busy)
        return;
    // The row and column are taken from item before apply runs. Both callbacks redraw the row with
    // setItem, which deletes the item it replaces, so item must not be touched after either call.
    busy = true;
    bool ok = false;
    const double value = StrToFloat(item->text(), &ok);
    if (ok)
        apply(item->row(), item->column(), value);
    else
        reshow(item->row());
    busy = false;
}

void SetBold(QStandardItem *item, bool bold)
{
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

} // namespace

TReCalcPriceForm::TReCalcPriceForm(QWidget *parent)
    : T_ModalForm(parent)
    , LinesGrid(new QTableView(PanClient))
    , LinesModel(new QStandardItemModel(0, ColCount, this))
    , PanCustomers(new QGroupBox(TrRecalc("Ειδικές Τιμές Πελατών"), PanClient))
    , CustomerGrid(new QTableView(PanCustomers))
    , CustomerModel(new QStandardItemModel(0, CustCount, this))
    , m_options(TRecalcOptions::Read())
{
    setWindowTitle(TrRecalc("Επανακοστολόγηση Τιμών Λιανικής Πώλησης"));
    LinesModel->setHorizontalHeaderLabels({TrRecalc("αα"), TrRecalc("BarCode"), TrRecalc("Περιγραφή"), TrRecalc("Επαν."), TrRecalc("Τιμή Αγοράς"),
                                           TrRecalc("Κόστος"), TrRecalc("Πρ.Τιμή"), TrRecalc("Markup"), TrRecalc("Νέα Τιμή"), TrRecalc("Κόστος Χ."),
                                           TrRecalc("Markup X."), TrRecalc("Νέα Χ.Τιμή"), TrRecalc("Ενδ.Τιμή"), TrRecalc("Margin"),
                                           TrRecalc("Κέρδος")});
    LinesGrid->setModel(LinesModel);
    LinesGrid->verticalHeader()->hide();
    // The code and the description get the room they need, the figures their titles'.
    SizeColumnsToTitles(LinesGrid, {{ColBarcode, 110}, {ColDesc, 220}});
    CustomerModel->setHorizontalHeaderLabels({TrRecalc("αα"), TrRecalc("BarCode"), TrRecalc("Περιγραφή"), TrRecalc("Επαν."),
                                              TrRecalc("Τιμοκατάλογος"), TrRecalc("Πρ.Τιμή"), TrRecalc("Έκπτωση"), TrRecalc("Νέα Τιμή")});
    CustomerGrid->setModel(CustomerModel);
    CustomerGrid->verticalHeader()->hide();
    auto *customers = new QVBoxLayout(PanCustomers);
    customers->addWidget(CustomerGrid);
    // Stays hidden until LoadCustomerPrices finds at least one customer row.
    PanCustomers->hide();
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(LinesGrid, 1);
    layout->addWidget(PanCustomers, 1);
    connect(LinesModel, &QStandardItemModel::itemChanged, this, &TReCalcPriceForm::CellChanged);
    connect(CustomerModel, &QStandardItemModel::itemChanged, this, &TReCalcPriceForm::CustomerCellChanged);
    // setModel gives the grid a new selection model, so this connection has to come after it.
    connect(LinesGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { CurrentLineChanged(current.row()); });
    connect(LinesGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { OpenItem(index.row()); });
    // Drops whatever the base class tied to this button for this form, so that OK closes the
    // window only through BtnOkClick, after a successful Save.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TReCalcPriceForm::BtnOkClick);
    // A record window: Enter works in the grid (the markup of the line is where the
    // buyer starts); only a press of OK saves new prices.
    for (QPushButton *button : {BtnOk, BtnCancel}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    // No lines are loaded yet, so this only hides the unused columns and sizes the window.
    SetOptions(m_options);
}

TReCalcPriceForm::~TReCalcPriceForm() = default;

// Can be called before or after Open: lines already loaded are recalculated with the new modes.
// Customer prices are not read here, so CustomerPrices has to be set before Open to take effect
// there.
void TReCalcPriceForm::SetOptions(const TRecalcOptions &options)
{
    m_options = options;
    for (int column : {ColMarkup, ColNewPrice})
        LinesGrid->setColumnHidden(column, !m_options.Retail);
    for (int column : {ColCostW, ColWhMarkup, ColNewWhPrice})
        LinesGrid->setColumnHidden(column, !m_options.Wholesale);
    ResizeToShowColumns(LinesGrid, m_options.Wholesale ? 940 : 900, 600);
    if (!m_lines.isEmpty())
        RecalcAllLines();
}

void TReCalcPriceForm::Open(int rcId, int rcPos)
{
    m_rcId = rcId;
    m_rcPos = rcPos;
    // A line appears only if its price row and item exist, while a missing VAT or receipt row does
    // not drop it. Two VAT rates are read: the item's own through VAT_ID and the line's through
    // VAT_CODE, where FIRST 1 keeps the subquery to a single row even if a code occurs more than
    // once.
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral(
                        "SELECT S.IP_ID, S.IS_QUANT, S.IS_PRICE, S.IS_DISCP, S.IS_NETVALUE, P.IT_BARCODE, P.IP_PRICE, "
                        "IT.IT_ID, IT.IT_CODE, IT.IT_DESC, IT.IT_COMMONPRICE, IT.IT_FIXEDCOST, IT.IT_SUGGPRICE, "
                        "IT.IT_MARKUP, IT.IT_WHMARKUP, V.VAT_DATA, "
                        "(SELECT FIRST 1 LV.VAT_DATA FROM VAT LV WHERE LV.VAT_CODE = S.VAT_CODE), "
                        "R.RC_VALUE, R.RC_DISC, P.IP_WHPRICE "
                        "FROM ITEMSALE S JOIN ITEMPRICE P ON P.IP_ID = S.IP_ID JOIN ITEM IT ON IT.IT_ID = P.IT_ID "
                        "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID "
                        "LEFT JOIN RECEIPT R ON R.RC_ID = S.RC_ID AND R.RC_POS = S.IS_POS "
                        "WHERE S.RC_ID = :RC_ID AND S.IS_POS = :RC_POS ORDER BY S.IS_ID"));
    query.setParam(QStringLiteral("RC_ID"), rcId);
    query.setParam(QStringLiteral("RC_POS"), rcPos);
    query.execute();
    m_lines.clear();
    while (query.next()) {
        // The numbers below are positions in the SELECT list, counted from 0, so a column added in
        // the middle shifts all that follow it.
        TLine line;
        line.Update.IpId = int(query.asInt64(0));
        line.Input.Quant = query.asDouble(1);
        line.Price = query.asDouble(2);
        line.Input.DiscP = query.asDouble(3);
        line.Input.NetValue = query.asDouble(4);
        line.Update.Barcode = query.asString(5).trimmed();
        line.Update.OldPrice = query.asDouble(6);
        line.Update.ItId = int(query.asInt64(7));
        line.Update.ItCode = query.asString(8).trimmed();
        line.Desc = query.asString(9);
        line.Update.CommonPrice = query.asString(10) == u"T";
        line.Input.FixedCost = query.asDouble(11);
        line.Update.SuggPrice = query.value(12);
        line.Input.Markup = query.asDouble(13);
        line.Input.WhMarkup = query.asDouble(14);
        line.Input.ItemVat = query.asDouble(15);
        line.Input.LineVat = query.asDouble(16);
        line.Input.DocValue = query.asDouble(17);
        line.Input.DocDisc = query.asDouble(18);
        // Starts as the stored wholesale price and keeps that value when wholesale prices are not
        // recalculated.
        line.Update.NewWhPrice = query.asDouble(19);
        m_lines.append(line);
    }
    // The customer rows of an earlier receipt have to go before RecalcAllLines, which would
    // otherwise price them against the new lines and give them a base price of 0 where the barcode
    // is not found.
    m_customers.clear();
    CustomerModel->setRowCount(0);
    PanCustomers->hide();
    // The order matters: the recalculation creates the grid rows and sets NewPrice, the suggested
    // prices are then shown in those rows, and the customer prices are worked out from NewPrice.
    RecalcAllLines();
    TakeSuggestedPrices();
    if (m_options.CustomerPrices)
        LoadCustomerPrices();
    // Comes after the customer rows are loaded, so that the change of line can highlight the ones
    // that belong to it.
    if (!m_lines.isEmpty())
        LinesGrid->setCurrentIndex(LinesModel->index(0, ColMarkup));
    LinesGrid->setFocus();
}

// Works from Input.Markup to the cost and the new price, and copies the markup to Update so that
// the saved markup and price belong together. The cost is kept in the line because SetNewPrice
// needs it again without a new calculation.
void TReCalcPriceForm::RecalcRetail(TLine &line)
{
    const TAppSettings &settings = AppSettings();
    const TRecalcPriceResult result =
        CalcRetailPrice(line.Input, m_options.RetailMode, settings.PriceDecimals, settings.CostDecimals);
    line.Cost = result.Cost;
    line.Update.NewPrice = result.Price;
    line.Update.Markup = line.Input.Markup;
    CalcProfitAndMargin(line.Update.NewPrice, line.Cost, line.Input.LineVat, settings.PriceDecimals, line.Profit,
                        line.Margin);
}

// Leaves Profit and Margin alone, as those two columns describe the retail price.
void TReCalcPriceForm::RecalcWholesale(TLine &line)
{
    const TAppSettings &settings = AppSettings();
    const TRecalcPriceResult result =
        CalcWholesalePrice(line.Input, m_options.WholesaleMode, settings.PriceDecimals, settings.CostDecimals);
    line.CostW = result.Cost;
    line.Update.NewWhPrice = result.Price;
    line.Update.WhMarkup = line.Input.WhMarkup;
}

void TReCalcPriceForm::RecalcAllLines()
{
    // The row count is set while the model's signals are on. ShowLine fills the rows with signals
    // blocked, so the grid would not learn of rows created there.
    LinesModel->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row) {
        RecalcRetail(m_lines[row]);
        // Retail prices are always recalculated, even with their columns hidden; wholesale prices
        // only when the option is on.
        if (m_options.Wholesale)
            RecalcWholesale(m_lines[row]);
        ShowLine(row);
    }
    // Customer prices come last because they start from the NewPrice just set in the lines; each
    // row keeps its discount and gets a new price.
    for (int row = 0; row < m_customers.size(); ++row)
        SetCustomerDiscount(row, m_customers.at(row).Update.Discount);
}

void TReCalcPriceForm::ShowLine(int row)
{
    // Without the blocker each setItem would come back as an edit through CellChanged. It also
    // keeps the view from hearing of the change, which is why the viewport is updated by hand at
    // the end.
    const QSignalBlocker blocker(LinesModel);
    const TLine &line = m_lines.at(row);
    const int price = AppSettings().PriceDecimals;
    const int cost = AppSettings().CostDecimals;
    // The texts stand in the order of the column constants, since the loop picks them by column
    // number; the empty one holds the place of the status icon. A suggested price that is null
    // shows as 0.
    const QStringList texts = {QString::number(row + 1),
                               line.Update.Barcode,
                               line.Desc,
                               QString(),
                               Number(line.Price, price),
                               Number(line.Cost, cost),
                               Number(line.Update.OldPrice, price),
                               QString::number(line.Input.Markup, 'g', 6),
                               Number(line.Update.NewPrice, price),
                               Number(line.CostW, cost),
                               QString::number(line.Input.WhMarkup, 'g', 6),
                               Number(line.Update.NewWhPrice, price),
                               Number(line.Update.SuggPrice.toDouble(), price),
                               Number(line.Margin, price),
                               Number(line.Profit, price)};
    for (int column = 0; column < ColCount; ++column) {
        if (column == ColR) {
            LinesModel->setItem(row, column, OkMarkItem(style()));
            continue;
        }
        auto *item = new QStandardItem(texts.at(column));
        item->setEditable(column == ColMarkup || column == ColNewPrice || column == ColWhMarkup ||
                          column == ColNewWhPrice);
        SetBold(item, column == ColMarkup || column == ColNewPrice);
        // Old price 2.00 and new price 2.50 give green, 1.80 gives red, and a difference within
        // the tolerance keeps the normal colour.
        const int change = SignWithTolerance(line.Update.NewPrice - line.Update.OldPrice);
        if (column == ColNewPrice && change != 0)
            item->setForeground(change > 0 ? Qt::darkGreen : Qt::red);
        LinesModel->setItem(row, column, item);
    }
    LinesGrid->viewport()->update();
}

void TReCalcPriceForm::SetMarkup(int row, double markup)
{
    m_lines[row].Input.Markup = markup;
    RecalcRetail(m_lines[row]);
    ShowLine(row);
    // Runs after RecalcRetail, because the customer prices are taken from the line's new price.
    ReapplyCustomerDiscounts(m_lines.at(row).Update.Barcode);
}

// The reverse of SetMarkup: the typed price is kept as it is and the markup is derived from it.
// RecalcRetail is not called, as it would calculate the price again from that markup and could
// round it to something else. A later RecalcAllLines does start from the markup, so the typed
// price itself lasts only until then.
void TReCalcPriceForm::SetNewPrice(int row, double price)
{
    TLine &line = m_lines[row];
    line.Input.Markup = CalcMarkupFromPrice(line.Input, m_options.RetailMode, price);
    line.Update.Markup = line.Input.Markup;
    line.Update.NewPrice = price;
    CalcProfitAndMargin(price, line.Cost, line.Input.LineVat, AppSettings().PriceDecimals, line.Profit, line.Margin);
    ShowLine(row);
    ReapplyCustomerDiscounts(line.Update.Barcode);
}

// Customer prices are not touched, since they depend on the retail price alone.
void TReCalcPriceForm::SetWhMarkup(int row, double markup)
{
    m_lines[row].Input.WhMarkup = markup;
    RecalcWholesale(m_lines[row]);
    ShowLine(row);
}

// Works like SetNewPrice: the typed price stands and the wholesale markup follows from it, in
// Input for later calculations and in Update for saving.
void TReCalcPriceForm::SetNewWhPrice(int row, double price)
{
    TLine &line = m_lines[row];
    line.Input.WhMarkup = CalcWholesaleMarkupFromPrice(line.Input, m_options.WholesaleMode, price);
    line.Update.WhMarkup = line.Input.WhMarkup;
    line.Update.NewWhPrice = price;
    ShowLine(row);
}

void TReCalcPriceForm::CellChanged(QStandardItem *item)
{
    // The edited column tells which value is given and which is derived: a markup leads to a
    // price, a price to a markup.
    HandleNumberEdit(m_showing, item, [this](int row) { ShowLine(row); }, [this](int row, int column, double value) {
        if (column == ColMarkup)
            SetMarkup(row, value);
        else if (column == ColNewPrice)
            SetNewPrice(row, value);
        else if (column == ColWhMarkup)
            SetWhMarkup(row, value);
        else if (column == ColNewWhPrice)
            SetNewWhPrice(row, value);
    });
}

void TReCalcPriceForm::TakeSuggestedPrices()
{
    // PurchaseLines is optional and is read during Open, so a caller that has it must set it
    // before that. Without it the suggested prices read from ITEM stay.
    if (!PurchaseLines)
        return;
    for (int row = 0; row < m_lines.size(); ++row) {
        const QVariant price = FindSuggestedPrice(*PurchaseLines, m_lines.at(row).Update.Barcode);
        // No suggestion for this barcode: the price read from ITEM is kept.
        if (price.isNull())
            continue;
        m_lines[row].Update.SuggPrice = price;
        ShowLine(row);
    }
}

void TReCalcPriceForm::LoadCustomerPrices()
{
    m_customers.clear();
    QStringList loaded;
    for (const TLine &line : std::as_const(m_lines)) {
        // A barcode bought on several lines has its customer prices once.
        if (line.Update.Barcode.isEmpty() || loaded.contains(line.Update.Barcode))
            continue;
        loaded.append(line.Update.Barcode);
        m_customers.append(ReadCustomerPrices(DataMod->IBTransaction, line.Update.Barcode));
    }
    // As with the lines, the rows are made with signals on, before ShowCustomerRow fills them with
    // signals blocked.
    CustomerModel->setRowCount(int(m_customers.size()));
    for (int row = 0; row < m_customers.size(); ++row)
        SetCustomerDiscount(row, m_customers.at(row).Update.Discount);
    PanCustomers->setVisible(!m_customers.isEmpty());
}

// The first line with the barcode gives the price, so of two lines with the same barcode the upper
// one counts. The result is 0 when no line has it.
double TReCalcPriceForm::LinePriceOf(const QString &barcode) const
{
    for (const TLine &line : m_lines)
        if (line.Update.Barcode == barcode)
            return line.Update.NewPrice;
    return 0;
}

void TReCalcPriceForm::SetCustomerDiscount(int row, double discount)
{
    TCustomerPriceUpdate &update = m_customers[row].Update;
    update.Discount = discount;
    update.NewPrice = CustomerPriceFromDiscount(LinePriceOf(update.Barcode), discount, AppSettings().PriceDecimals);
    ShowCustomerRow(row);
}

// The typed price is kept and the discount derived from it. When the line's price changes later,
// that discount is what holds and the customer price is calculated again.
void TReCalcPriceForm::SetCustomerPrice(int row, double price)
{
    TCustomerPriceUpdate &update = m_customers[row].Update;
    update.NewPrice = price;
    update.Discount = CustomerDiscountFromPrice(LinePriceOf(update.Barcode), price, AppSettings().PriceDecimals);
    ShowCustomerRow(row);
}

void TReCalcPriceForm::ReapplyCustomerDiscounts(const QString &barcode)
{
    // Lines without a barcode have no customer rows, as LoadCustomerPrices passes over them.
    if (barcode.trimmed().isEmpty())
        return;
    for (int row = 0; row < m_customers.size(); ++row)
        if (m_customers.at(row).Update.Barcode == barcode)
            SetCustomerDiscount(row, m_customers.at(row).Update.Discount);
}

// Empty when the grid has no current row or the row is outside m_lines.
QString TReCalcPriceForm::CurrentBarcode() const
{
    const int row = LinesGrid->currentIndex().row();
    return row >= 0 && row < m_lines.size() ? m_lines.at(row).Update.Barcode : QString();
}

void TReCalcPriceForm::ShowCustomerRow(int row)
{
    const QSignalBlocker blocker(CustomerModel);
    const TCustomerPriceRow &customer = m_customers.at(row);
    const int price = AppSettings().PriceDecimals;
    const QStringList texts = {QString::number(row + 1),
                               customer.Update.Barcode,
                               customer.Desc,
                               QString(),
                               customer.PriceList,
                               Number(customer.Update.OldPrice, price),
                               QString::number(customer.Update.Discount, 'g', 6),
                               Number(customer.Update.NewPrice, price)};
    // The rows of the line now current in the upper grid are shown bold.
    const bool current = customer.Update.Barcode == CurrentBarcode();
    for (int column = 0; column < CustCount; ++column) {
        QStandardItem *item = column == CustR ? OkMarkItem(style()) : new QStandardItem(texts.at(column));
        item->setEditable(column == CustDisc || column == CustNewPrice);
        SetBold(item, current);
        CustomerModel->setItem(row, column, item);
    }
    CustomerGrid->viewport()->update();
}

void TReCalcPriceForm::CustomerCellChanged(QStandardItem *item)
{
    // This grid has a busy flag of its own, apart from the one for the lines.
    HandleNumberEdit(m_showingCustomer, item, [this](int row) { ShowCustomerRow(row); },
                     [this](int row, int column, double value) {
                         if (column == CustDisc)
                             SetCustomerDiscount(row, value);
                         else if (column == CustNewPrice)
                             SetCustomerPrice(row, value);
                     });
}

void TReCalcPriceForm::CurrentLineChanged(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // The selection has already moved when this runs, so CurrentBarcode gives the new line. All
    // customer rows are drawn again because the old line's rows lose their bold as the new line's
    // gain it.
    const QString barcode = m_lines.at(row).Update.Barcode;
    for (int customer = 0; customer < m_customers.size(); ++customer)
        ShowCustomerRow(customer);
    // Moves to the first customer row of the line; when there is none, the customer grid stays
    // where it was.
    for (int customer = 0; customer < m_customers.size(); ++customer) {
        if (m_customers.at(customer).Update.Barcode == barcode) {
            CustomerGrid->setCurrentIndex(CustomerModel->index(customer, CustDisc));
            break;
        }
    }
}

// Opens the item's record in a modal window, found by its IT_ID. Changes made there are not read
// back into the lines.
void TReCalcPriceForm::OpenItem(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    const QString itemForm = QStringLiteral("TItemForm");
    if (!OpenRecordWindowModal(itemForm, QStringLiteral("IT.IT_ID=%1").arg(m_lines.at(row).Update.ItId),
                               GetFormClassRightId(GetFormClassId(itemForm))))
        ShowMessageKind(TrRecalc("Η καρτέλα είδους δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"), QString(), MessageIcon::Warning);
}

// Returns true once the prices are committed; a refused question or a failed write returns false,
// and the window stays open with the edits in place.
bool TReCalcPriceForm::Save()
{
    if (AskQuestion(TrRecalc("Να καταχωρηθούν οι μεταβολές;"), QString(), mrYes) != mrYes)
        return false;
    QList<TPriceLineUpdate> updates;
    for (const TLine &line : std::as_const(m_lines))
        updates.append(line.Update);
    QList<TCustomerPriceUpdate> customerUpdates;
    for (const TCustomerPriceRow &row : std::as_const(m_customers))
        customerUpdates.append(row.Update);
    // A transaction of its own makes the write all or nothing: a single reported failure rolls
    // back the lines and the customer prices together.
    fb::Transaction transaction(&DataMod->IBase);
    transaction.start();
    const QStringList failures =
        WritePriceChanges(transaction, m_options, updates, customerUpdates, GetWorkingDate().date());
    if (!failures.isEmpty()) {
        transaction.rollback();
        ShowMessageKind(TrRecalc("Οι τιμές δεν καταχωρήθηκαν:") + u'\n' + failures.join(u'\n'), QString(), MessageIcon::Error);
        return false;
    }
    // The commit comes before the financial window and the labels, so cancelling either of them no
    // longer affects the saved prices.
    transaction.commit();
    if (m_options.ShowFinancial) {
        TFinancialForm financial(this);
        financial.Open(m_rcId, m_rcPos);
        financial.exec();
    }
    if (m_options.PrintLabel)
        PrintChangedPrices();
    return true;
}

void TReCalcPriceForm::PrintChangedPrices()
{
    if (AskQuestion(TrRecalc("Εκτύπωση αλλαγών τιμών;"), QString(), mrNo) != mrYes)
        return;
    TPrinterItemForm2 prompt(this);
    // An id of 0 means that no printer or no label form was chosen, so nothing is printed.
    if (prompt.exec() != mrOk || prompt.PrinterId == 0 || prompt.FormId == 0)
        return;
    for (const TLine &line : std::as_const(m_lines)) {
        // Only a changed retail price gets labels: a line going from 2.00 to 2.00 is passed over,
        // even if its wholesale price changed.
        if (SignWithTolerance(line.Update.NewPrice - line.Update.OldPrice) == 0)
            continue;
        // A failed label ends the whole run, the remaining lines included.
        if (!PrintLabels(2, line.Update.IpId, prompt.Copies, prompt.PrinterId, prompt.FormId,
                         TPrinterItemForm2::LabelTitle()))
            return;
    }
}

void TReCalcPriceForm::BtnOkClick()
{
    if (Save())
        accept();
}

// Each factory makes a new window without a parent whenever it is called.
void RegisterPriceRecalcForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReCalcPriceForm"), [] { return new TReCalcPriceForm; });
    registry.Register(QStringLiteral("TFinancialForm"), [] { return new TFinancialForm; });
}
