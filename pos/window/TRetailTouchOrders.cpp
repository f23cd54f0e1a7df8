// The touch window's pending orders and found receipts: looking at them in place
// of the sales grid, taking an order over or selling from it piece by piece,
// issuing a found receipt again, and settling the order after the sale.

#include "TRetailGridTouchForm.h"

#include "RetailDialogs.h"
#include "TRetailDBRequests.h"
#include "TRetailGridRules.h"
#include "TRetailLineData.h"
#include "TRetailOrdersPanel.h"
#include <pos/services/TRetailReceiptStore.h>

#include <pos/engine/T_Retail.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>
#include <core/settings/MainState.h>
#include <core/ui/ColorNumber.h>
#include <core/ModalResult.h>
#include <framework/recordforms/FDBGrid.h>

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>
#include <optional>

using R = RetailRequest;
using S = RetailState;

namespace {

// The colours of the document views: an order as the orders list, a found receipt pale yellow.
constexpr int OrderViewColor = 16777200;
// The pale yellow comes out only when the lowest byte is read as red: FF red, FF green, CA blue.
// Read in the usual RGB order, the same digits would give a pale cyan.
constexpr int FoundReceiptColor = 0xCAFFFF;

// The engine's line to fill next: the open one, or a new one after a committed line,
// as a copy that the caller fills and puts back (PutFilledLine).
std::optional<TSaleLine> LineToFill(T_Retail &engine)
{
    // The caller gets a copy, so its changes reach the engine only through PutFilledLine. The
    // result is empty when there is still no uncommitted line after BeginNewLine, and the filling
    // loops stop at that point.
    const TSaleLine *line = engine.Receipt.CurrentLine();
    if (!line || line->rec.Committed) {
        engine.BeginNewLine();
        line = engine.Receipt.CurrentLine();
    }
    if (!line || line->rec.Committed)
        return std::nullopt;
    return *line;
}

void PutFilledLine(T_Retail &engine, const TSaleLine &line)
{
    engine.Lines.FillEnteredLine(line);
}

// A rate other than 0 is kept as given. A rate of 0 with a VAT letter is looked up by that letter,
// so 0 with a letter whose slot holds 24 ends as 24. With no letter, or one that has no slot, the
// rate stays 0.
void SetVat(T_Retail &engine, TSalesRec &rec, const QString &vatCode, double rate)
{
    rec.VatCode = vatCode.isEmpty() ? char(0) : VatCodeByte(vatCode.at(0));
    rec.VatRate = rate;
    qint32 slot = 0;
    if (rate == 0.0 && !vatCode.isEmpty() && engine.FindVatSlot(vatCode.left(1), slot))
        rec.VatRate = engine.Settings().VatTable[std::size_t(slot)].Rate;
}

// The line computed, shown and committed as the engine commits a typed one.
void CommitFilledLine(T_Retail &engine)
{
    // SaleCount serves as the number of the line just filled. The line is computed before the host
    // is told of it, so that the host shows finished amounts, and the commit comes last because
    // LineToFill starts a new line only after a committed one.
    qint32 n = engine.Receipt.Header().SaleCount;
    engine.RecalcSaleLine(n);
    engine.Host().SaleLineChanged(n);
    engine.Lines.CommitLine(true);
}

// The line view's columns in characters; the description takes the rest.
void FitOrderLines(QTableView &view)
{
    // A width of 0 marks the column that stretches. The others get their characters times the
    // width of a digit plus 12 pixels: with an 8 pixel digit the first column is 4 * 8 + 12 = 44
    // wide.
    static const int chars[] = {4, 14, 0, 9, 9, 10, 3};
    const int charWidth = view.fontMetrics().horizontalAdvance(u'0');
    QHeaderView &header = *view.horizontalHeader();
    // The loop ends at the shorter of the width table and the model, so a model with fewer columns
    // is fine, and columns beyond the table keep the width they had.
    for (int column = 0; column < int(std::size(chars)) && column < view.model()->columnCount(); ++column) {
        if (chars[column] > 0) {
            header.setSectionResizeMode(column, QHeaderView::Interactive);
            view.setColumnWidth(column, chars[column] * charWidth + 12);
        } else {
            header.setSectionResizeMode(column, QHeaderView::Stretch);
        }
    }
    view.resizeRowsToContents();
}

} // namespace

// ---- Looking at an order or a found receipt ----

void TRetailGridTouchForm::EnterDocumentView(bool foundReceipt)
{
    // The engine's state is kept only on the way in from the sales grid. Going straight from an
    // order to a found receipt would otherwise keep OrderSelect itself, and LeaveOrderView could
    // no longer return to the state before the views.
    if (m_orderView == TOrderView::None)
        m_keptState = Engine().State();
    m_orderView = foundReceipt ? TOrderView::FoundReceipt : TOrderView::Order;
    const QColor color = ColorFromNumber(foundReceipt ? FoundReceiptColor : OrderViewColor);
    m_orderLinesView->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(color.name()));
    QFont font = GridSales()->font();
    font.setItalic(true);
    m_orderLinesView->setFont(font);
    GridSales()->hide();
    m_orderLinesView->show();
    Engine().SetState(S::OrderSelect);
}

void TRetailGridTouchForm::EnterOrderView()
{
    if (!m_orders || !m_orders->Current())
        return;
    EnterDocumentView(false);
    ShowCurrentOrder();
}

// Fills the labels and the line view from the panel's current order. It does nothing unless an
// order is being viewed, so a call made while a found receipt or the sales grid is on screen
// leaves the labels alone.
void TRetailGridTouchForm::ShowCurrentOrder()
{
    if (m_orderView != TOrderView::Order || !m_orders)
        return;
    const TRetailOrderRow *order = m_orders->Current();
    if (!order)
        return;
    LabelDocDesc->setText(order->DsDesc);
    LabelDocNo->setText(order->DsCode + order->RcNo);
    LabelTrNo->clear();
    LabelTime->setText(QLocale::c().toString(order->RcDate, QStringLiteral("dd/MM/yyyy")) + u' '
                       + order->RcTime.toString(QStringLiteral("HH:mm:ss")));
    LabelcAfm->setText(order->AccAfm);
    LabelCname->setText(order->AccName);
    LabelSeller->clear();
    LabelLoyCode->setText(order->CardNo);
    LabelTotal->setText(GridAmount(Engine().Settings().CurrencyDecimals, order->RcValue));
    LabelDeliver->setText(order->Vehicle);
    FillOrderLineModel(*m_orderLineMDS, m_orders->CurrentLines());
    FitOrderLines(*m_orderLinesView);
}

// Puts the sales grid and the receipt's own header and total back in place of the document. It can
// be called at any time, since it returns at once when no document is shown.
void TRetailGridTouchForm::LeaveOrderView()
{
    if (m_orderView == TOrderView::None)
        return;
    m_orderView = TOrderView::None;
    m_orderLinesView->hide();
    m_orderLineMDS->clear();
    GridSales()->show();
    ShowReceiptHeader();
    ShowReceiptTotal();
    FitSalesColumns();
    FocusColumn(QStringLiteral("IT_BARCODE"));
    // The kept state is cleared before it is used, so it is restored once. It is restored only if
    // the engine is still in OrderSelect; a state set by something else in the meantime is left as
    // it is.
    const RetailState kept = m_keptState;
    m_keptState = S::Unknown;
    if (kept != S::Unknown && Engine().State() == S::OrderSelect)
        Engine().SetState(kept);
}

// ---- Receipts found by number ----

qint32 TRetailGridTouchForm::FindReceiptByNumber(const QString &number, QString &code)
{
    // Cleared first, so that a search ending without a receipt does not leave the position of an
    // earlier one behind.
    m_foundRcPos = 0;
    if (Engine().Receipt.SaleHasLines())
        return 2;
    std::vector<TRetailFoundReceipt> found;
    try {
        found = FindRetailReceipts(Transaction(), number, code, GetWorkingDate().date());
    } catch (const fb::DatabaseError &) {
        return 0;
    }
    if (!found.empty() && found.front().Transformed) {
        const QString text = tr("Το παραστατικό είναι μετασχηματισμένο στο ") + found.front().RefDoc + u' '
                             + tr("Θέλετε να συνεχίσετε; ");
        if (RetailAskYesNo(text, QString(), mrYes) != mrYes)
            return 2;
    }
    if (found.empty())
        return 0;
    // The first receipt is taken unless no series was given and several match; only then is the
    // cashier asked. The rows are built in the order of found, so the chosen row number is also
    // the index into it.
    std::size_t chosen = 0;
    if (code.isEmpty() && found.size() > 1) {
        QList<QStringList> rows;
        for (const TRetailFoundReceipt &receipt : found)
            rows << QStringList{QLocale::c().toString(receipt.RcDate, QStringLiteral("dd/MM/yyyy")), receipt.DsCode,
                                receipt.RcNo, QString::number(receipt.RcPos), GridAmount(2, receipt.RcValue)};
        const int row = T_RetListForm::Choose(&Engine(), this, windowTitle(),
                                              {tr("Ημερομηνία"), tr("Σειρά"), tr("Αριθμός"), tr("Ταμείο"), tr("Αξία")},
                                              rows);
        if (row < 0 || row >= int(found.size()))
            return 0;
        chosen = std::size_t(row);
    }
    // The caller may have passed an empty code; it gets back the series of the chosen receipt,
    // which the later reads need together with the number and position.
    code = found[chosen].DsCode;
    m_foundRcPos = found[chosen].RcPos;
    return 1;
}

qint32 TRetailGridTouchForm::ShowFoundReceipt(const QString &number, const QString &code)
{
    // The number and code are emptied first and set again only after a successful read.
    // IssueReceiptAgain takes both being empty as nothing to issue, so a failed read cannot lead
    // to an earlier receipt being issued.
    m_foundNumber.clear();
    m_foundCode.clear();
    TRetailReceiptCopy copy;
    try {
        if (!ReadRetailReceiptCopy(Transaction(), number, code, m_foundRcPos, GetWorkingDate().date(), copy))
            return -1;
    } catch (const fb::DatabaseError &) {
        return -1;
    }
    m_foundNumber = number;
    m_foundCode = code;
    // This mark stays on while the found receipt is viewed; IssueReceiptAgain takes it off at its
    // end.
    Engine().Session.MarkReceiptTransformed(true);
    EnterDocumentView(true);
    LabelDocDesc->setText(copy.DsDesc);
    LabelDocNo->setText(copy.DsCode + copy.RcNo);
    LabelTime->setText(QLocale::c().toString(copy.RcDate, QStringLiteral("dd/MM/yyyy")) + u' '
                       + copy.RcTime.toString(QStringLiteral("HH:mm:ss")));
    LabelTotal->setText(GridAmount(Engine().Settings().CurrencyDecimals, copy.RcValue));
    std::vector<TRetailOrderLine> lines;
    for (const TRetailReceiptCopy::Line &line : copy.Lines)
        lines.push_back(line.Sale);
    FillOrderLineModel(*m_orderLineMDS, lines);
    FitOrderLines(*m_orderLinesView);
    PanelHeader2->setFocus(Qt::OtherFocusReason);
    return 1;
}

// ---- Requests 96, 97, 98 ----

void TRetailGridTouchForm::FillSaleFromOrder(const TRetailOrderRow &order, const std::vector<TRetailOrderLine> &lines)
{
    T_Retail &engine = Engine();
    if (!order.SlCode.isEmpty())
        LowerRequest(order.SlCode, R::Seller);
    if (!order.DlvCode.isEmpty())
        LowerRequest(order.DlvCode, R::Deliver);
    engine.Session.TakeVehicle(order.Vehicle.left(15));
    engine.Session.TakeCustomer(order.AccId, order.AccName);
    engine.Session.SetCustomerTaxId(order.AccAfm.left(20));
    if (!order.CardNo.isEmpty())
        engine.Loyalty.FindLoyaltyCard(order.CardNo.left(15));
    for (const TRetailOrderLine &row : lines) {
        std::optional<TSaleLine> line = LineToFill(engine);
        if (!line)
            break;
        TSalesRec &rec = line->rec;
        // The record may come from a line that was already open, so it is emptied together with
        // its components before the order's row is written into it. Fields not set below then hold
        // no leftovers.
        ClearRecord(rec);
        line->components.clear();
        rec.PriceId = row.IpId;
        rec.Code.setText(row.Barcode.left(25));
        rec.Description.setText(row.Description.left(39));
        rec.Price = row.Price;
        SetVat(engine, rec, row.VatCode, row.VatRate);
        rec.PointsPerUnit = row.Points;
        rec.Department = quint8(row.Department);
        rec.StickerPrice = row.StickerPrice;
        // A kind above 19 is sold as a plain sale. ConvertOrder treats the same values differently
        // and leaves the kind of the grid row empty.
        rec.Kind = row.Kind > 19 ? SaleLineKind::Sale : SaleLineKind(row.Kind);
        rec.ItemId = row.ItId;
        rec.Quantity = row.Quantity;
        line->addOns = row.AddOns;
        PutFilledLine(engine, *line);
        CommitFilledLine(engine);
    }
    engine.RecalcReceiptTotals();
    engine.Request(R::TransactionChanged);
    ShowReceiptHeader();
}

// Makes the whole current order the sale, through the engine's lines. ConvertOrder, by contrast,
// only lists the order's rows in the grid to be sold from. With no current order it just leaves
// the view.
qint32 TRetailGridTouchForm::TakeOverOrder()
{
    const TRetailOrderRow *current = m_orders ? m_orders->Current() : nullptr;
    if (!current) {
        LeaveOrderView();
        return 1;
    }
    // The order and its lines are copied before the view is left and the engine is filled, so the
    // filling does not depend on what the panel holds by then.
    const TRetailOrderRow order = *current;
    // SaveReceiptAndSettleOrder uses this pair after the save to find the order it has to delete
    // or settle.
    m_rememberedOrder = {order.RcId, order.RcPos};
    if (Engine().Receipt.SaleHasLines())
        return 1;
    const std::vector<TRetailOrderLine> lines = m_orders->CurrentLines();
    LeaveOrderView();
    GridSales()->setFocus();
    FillSaleFromOrder(order, lines);
    return 1;
}

qint32 TRetailGridTouchForm::ConvertOrder()
{
    const TRetailOrderRow *current = m_orders ? m_orders->Current() : nullptr;
    if (!current) {
        LeaveOrderView();
        return 1;
    }
    m_rememberedOrder = {current->RcId, current->RcPos};
    const std::vector<TRetailOrderLine> lines = m_orders->CurrentLines();
    LeaveOrderView();
    T_Retail &engine = Engine();
    TdxMemData &sales = Lines().SalesMDS();
    // Rows are now written straight into the grid's data, without engine lines behind them. The
    // mark has to be taken off again at the end, which is why an error in the loop is caught here
    // instead of leaving the method.
    engine.SetInsideCallback(true);
    // The engine's open line keeps its row after the order's rows.
    const bool openRow = sales.State() == dsInsert;
    if (openRow)
        sales.Cancel();
    sales.DisableControls();
    try {
        // Writes one field of the row being appended, found by its name.
        const auto put = [&sales](const char *name, const QVariant &value) { sales.FieldByName(QLatin1String(name)).SetComputedValue(value); };
        for (const TRetailOrderLine &line : lines) {
            sales.Append();
            put("IT_BARCODE", line.Barcode);
            put("IT_DESC2", line.Description);
            put("IS_KIND", line.Kind > 19 ? QVariant() : QVariant(line.Kind));
            put("IS_QUANT", line.Quantity);
            // The row carries the item price, since ConvertSoldQuantities later works out the
            // value of the remaining quantity from IP_PRICE.
            put("IP_PRICE", line.ItemPrice);
            put("IS_VALUE", line.Value);
            put("IP_ID", line.IpId);
            put("IT_ID", line.ItId);
            put("VAT_CODE", line.VatCode);
            put("DP_NO", line.Department);
            // CONVQUANT starts equal to IS_QUANT and then stays put while sales lower IS_QUANT. An
            // order row of 5 with 2 sold reads 5 and 3. A CONVQUANT above 0 is also how
            // ConvertSoldQuantities recognises an order row.
            put("CONVQUANT", line.Quantity);
            put("IS_ADDONS", line.AddOns);
            sales.Post();
        }
    } catch (const std::exception &) {
        // Only the row being written is dropped; rows already posted stay in the grid.
        if (sales.State() != dsBrowse)
            sales.Cancel();
    }
    sales.EnableControls();
    // The open line's row was cancelled above and is appended anew, so it stands after the order's
    // rows.
    if (openRow)
        sales.Append();
    engine.SetInsideCallback(false);
    FitSalesColumns();
    GridSales()->setFocus();
    return 1;
}

// Fills the sale again from the receipt that ShowFoundReceipt remembered, reading it afresh from
// the database. Answers 1 when the receipt was read and -1 when nothing was remembered or the read
// failed. In both cases the remembered number, code and position are cleared at the end.
qint32 TRetailGridTouchForm::IssueReceiptAgain()
{
    LeaveOrderView();
    T_Retail &engine = Engine();
    const QString number = m_foundNumber;
    const QString code = m_foundCode;
    const qint32 rcPos = m_foundRcPos;
    qint32 keptRcId = 0;
    qint32 answer = -1;
    if (!number.isEmpty() || !code.isEmpty()) {
        TRetailReceiptCopy copy;
        bool found = false;
        try {
            found = ReadRetailReceiptCopy(Transaction(), number, code, rcPos, GetWorkingDate().date(), copy);
        } catch (const fb::DatabaseError &) {
            found = false;
        }
        keptRcId = copy.RcId;
        // Both stay -1 unless a production document is found for the same number, series, position
        // and working date.
        m_recalledRcId = -1;
        m_recalledRcPos = -1;
        qint32 production = 0;
        if (FindProductionDocument(Transaction(), rcPos, GetWorkingDate().date(), code, number, production)) {
            m_recalledRcId = production;
            m_recalledRcPos = rcPos;
        }
        // Stays on while the lines are put in and is taken off after the last one, so other code
        // of the form can tell these lines from typed ones.
        m_recreating = true;
        if (found) {
            engine.Session.TakeCustomer(copy.AccId);
            engine.Session.SetCustomerTaxId(copy.AccAfm.left(20));
            engine.Session.NameCustomer(copy.AccName);
            if (!copy.CardNo.isEmpty())
                engine.Loyalty.FindLoyaltyCard(copy.CardNo.left(15));
        }
        m_recalledWithoutComponents = 0;
        GridSales()->setFocus();
        for (std::size_t i = 0; i < copy.Lines.size(); ++i) {
            const TRetailReceiptCopy::Line &row = copy.Lines[i];
            std::optional<TSaleLine> line = LineToFill(engine);
            if (!line)
                break;
            TSalesRec &rec = line->rec;
            ClearRecord(rec);
            rec.Code.setText(row.Sale.Barcode.left(25));
            rec.Description.setText(row.Sale.Description.left(39));
            rec.PriceId = row.Sale.IpId;
            rec.Department = quint8(row.Sale.Department);
            rec.Kind = SaleLineKind(row.Sale.Kind);
            rec.ItemId = row.Sale.ItId;
            rec.ItemType = row.ItemTypeId;
            rec.PointsPerUnit = row.Sale.Points;
            rec.Price = row.Sale.Price;
            rec.Quantity = row.Sale.Quantity;
            rec.DiscountPercent = row.DiscountPercent;
            rec.Value = row.Sale.Value;
            engine.SetReferenceDocument(QString(copy.DsCode.trimmed() + copy.RcNo).left(15));
            SetVat(engine, rec, row.Sale.VatCode, row.Sale.VatRate);
            rec.SellerId = row.SellerId;
            rec.SellerCode.setText(row.SellerCode.left(5));
            rec.SellerName.setText(row.SellerName.left(23));
            line->addOns = row.Sale.AddOns;
            // When the engine already sells components, the line counts as having them and no
            // look-up is made. Otherwise the answer depends on whether ITEMCOMPONENT has rows for
            // the item.
            bool hasComponents = engine.Lines.SellingComponents();
            if (!engine.Lines.SellingComponents()) {
                line->components.clear();
                try {
                    // Each component is taken with one barcode of its item, whichever comes first,
                    // and a missing quantity counts as 0. If the query fails the line is still
                    // issued, with the components read up to then.
                    fb::Query parts(&Transaction(), QStringLiteral("SELECT IC.IC_QUANT, (SELECT FIRST 1 IP.IT_BARCODE "
                                                                   "FROM ITEMPRICE IP WHERE IP.IT_ID = IC.IT_ID2) "
                                                                   "FROM ITEMCOMPONENT IC WHERE IC.IT_ID = :IT_ID"));
                    parts.setParam(QStringLiteral("IT_ID"), rec.ItemId);
                    parts.execute();
                    while (parts.next())
                        line->components.append({parts.asString(1).left(25), parts.isNull(0) ? 0.0 : parts.asDouble(0)});
                } catch (const fb::DatabaseError &) {
                }
                hasComponents = !line->components.isEmpty();
            }
            PutFilledLine(engine, *line);
            // Counts the lines that have no components; a discount line that has them is added to
            // the same count below.
            if (!hasComponents)
                ++m_recalledWithoutComponents;
            if (hasComponents && rec.Kind == SaleLineKind::Discount && i > 0) {
                // The discount spread over the materials of the line before it.
                ++m_recalledWithoutComponents;
                const TRetailReceiptCopy::Line &before = copy.Lines[i - 1];
                const double sold = before.Sale.Quantity * before.Sale.Price;
                const double discount = rec.Price * rec.Quantity;
                // A previous line worth practically nothing is passed over, because its value is
                // the divisor of the percentage.
                if (std::fabs(sold) > 0.0001) {
                    // The discount as a percentage of the line before, to one decimal. For 3
                    // pieces at 4.00 and a discount of 1.00: 100 - 11 / 0.12 = 8.33, times 10 is
                    // 83.3, rounded to 83, giving 8.3.
                    const double percent = RoundHalfEven((100.0 - (sold - discount) / (sold / 100.0)) * 10.0) / 10.0;
                    // SaleCount is the discount line's own number here, so one less is the line it
                    // applies to.
                    SplitDiscountOverMaterials(engine.Receipt.Header().SaleCount - 1, percent);
                }
            }
            CommitFilledLine(engine);
        }
        engine.RecalcReceiptTotals();
        engine.Request(R::TransactionChanged);
        ShowReceiptHeader();
        answer = found ? 1 : -1;
    }
    m_recreating = false;
    m_foundNumber.clear();
    m_foundCode.clear();
    m_foundRcPos = 0;
    engine.Session.MarkReceiptTransformed(false);
    // Handed to the store last. It is 0 when no receipt had been remembered, so an earlier value
    // does not remain.
    Store().TransferRcId = keptRcId;
    return answer;
}

// ---- Selling from a converted order ----

void TRetailGridTouchForm::ConvertSoldQuantities()
{
    T_Retail &engine = Engine();
    TdxMemData &sales = Lines().SalesMDS();
    if (!sales.Active() || sales.IsEmpty())
        return;
    const TField &aa = sales.FieldByName(QStringLiteral("aa"));
    // Read before the cursor moves, because the field references always show the row the cursor is
    // on. The number is needed at the end to find the way back.
    const qint32 keptLine = aa.IsNull() ? 0 : aa.AsInteger();
    const TField &kind = sales.FieldByName(QStringLiteral("IS_KIND"));
    const TField &itemId = sales.FieldByName(QStringLiteral("IT_ID"));
    const TField &conv = sales.FieldByName(QStringLiteral("CONVQUANT"));
    TField &quantity = sales.FieldByName(QStringLiteral("IS_QUANT"));
    TField &value = sales.FieldByName(QStringLiteral("IS_VALUE"));
    const TField &price = sales.FieldByName(QStringLiteral("IP_PRICE"));
    sales.DisableControls();
    for (std::size_t i = 0; i < engine.Receipt.Lines().size(); ++i) {
        const TSaleLine &line = engine.Receipt.Lines()[i];
        if (!line.rec.Committed && &line != engine.Receipt.CurrentLine())
            continue;
        // Lines with nothing left to take off are skipped, and so are lines of negative quantity
        // that have nothing converted.
        double remainder = line.rec.SignedQuantity - line.convertedQuantity;
        if (SignWithTolerance(remainder) <= 0)
            continue;
        sales.First();
        while (!sales.Eof() && SignWithTolerance(remainder) > 0) {
            // An order row is of kind 0, has the same item, was ordered in a quantity above 0 and
            // still has some left. An empty kind does not qualify, so order rows converted with a
            // kind above 19 are never reduced.
            const bool orderRow = !kind.IsNull() && kind.AsInteger() == 0 && itemId.AsInteger() == line.rec.ItemId
                                  && conv.AsFloat() > 0 && quantity.AsFloat() > 0;
            if (!orderRow) {
                sales.Next();
                continue;
            }
            const double rowQuantity = quantity.AsFloat();
            // The row holds more than is needed, so it is reduced and the line is done. A row of 5
            // with 2 sold keeps 3, and its value becomes 3 times the price.
            if (SignWithTolerance(rowQuantity - remainder) > 0) {
                sales.Edit();
                quantity.SetComputedValue(rowQuantity - remainder);
                value.SetComputedValue(price.AsFloat() * (rowQuantity - remainder));
                sales.Post();
                engine.Lines.MarkConverted(i, line.rec.SignedQuantity);
                remainder = 0.0;
            } else {
                // The row is used up and the search goes on with the rest. Selling 3 from rows of
                // 1 and 4 deletes the first, marks 1 as converted, then leaves 2 in the second and
                // marks 3.
                engine.Lines.MarkConverted(i, line.convertedQuantity + rowQuantity);
                remainder -= rowQuantity;
                // There is no Next after the deletion, since the cursor then stands on the row
                // that followed; moving on would skip that row.
                sales.Delete();
            }
        }
    }
    // Back on the committed line's row (the rows of the order may have gone before it).
    if (keptLine <= 0 || !sales.Locate(QStringLiteral("aa"), keptLine))
        sales.Last();
    sales.EnableControls();
}

// ---- After the save ----

qint32 TRetailGridTouchForm::SaveReceiptAndSettleOrder(const QString &text)
{
    T_Retail &engine = Engine();
    // Read before the save, so it speaks of the receipt being saved whatever the header holds
    // afterwards.
    const bool voided = engine.Receipt.Header().VoidMark != 0;
    const qint32 answer = TRetailGridForm::GridRequest(text, R::SaveReceipt);
    const TRememberedOrder order = m_rememberedOrder;
    // After a failed save or a voided receipt the order stays remembered, so it can still be
    // settled by a later successful save.
    if (answer != 1 || voided || order.RcId == 0 || !DataMod)
        return answer;
    // Forgotten before the database work, so that an error there cannot make the next receipt
    // settle this order again.
    m_rememberedOrder = {};
    // With the first conversion setting on, the order is deleted whole, whatever was sold.
    // Otherwise a converted order is settled by its rows, and with neither setting the order is
    // left untouched.
    if (engine.Session.OrderConversions()[0]) {
        DeleteRetailOrder(DataMod->IBase, order.RcId, order.RcPos);
    } else if (engine.Session.ConvertsOrder()) {
        std::vector<TRetailConvertedLine> sold;
        TdxMemData &sales = Lines().SalesMDS();
        // Every grid row is passed on, not just the order's, each with its item, the ordered
        // quantity, the quantity left and the value. The rows are read by number, without moving
        // the grid's cursor.
        for (int row = 0; row < sales.RecordCount(); ++row) {
            const auto number = [&](const char *name) {
                return sales.ValueAt(row, sales.FieldByName(QLatin1String(name))).toDouble();
            };
            sold.push_back({sales.ValueAt(row, sales.FieldByName(QStringLiteral("IT_ID"))).toInt(), number("CONVQUANT"),
                            number("IS_QUANT"), number("IS_VALUE")});
        }
        // The question about deleting an order with a remainder is passed as a function, so the
        // settling code decides whether to ask it.
        SettleConvertedOrder(DataMod->IBase, order.RcId, order.RcPos, sold, [] {
            return RetailAskYesNo(tr("H παραγγελία έχει υπόλοιπο. Να διαγραφεί"), QString(), mrYes) == mrYes;
        });
    }
    // The list follows at once, before the next tick.
    if (m_orders)
        m_orders->Poll();
    return answer;
}
