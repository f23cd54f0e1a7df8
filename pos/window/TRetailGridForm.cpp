/*
 * Drives the sales and payment grids of the sales window from the engine's state and requests.
 * GridRequest does the grids' part of a request and, for most of them, also asks the database
 * layer, in an order chosen for each; ShowPanelsOf switches panels and focus when the state
 * changes. The methods share the cursor's position: m_savedColumn is the input column to return
 * to, and m_navigating marks moves made by the code, so that the selection handler neither records
 * nor reverses them. After a move UpdateInputMode tells the engine what the current column
 * expects.
 */
#include "TRetailGridForm.h"

#include "RetailDialogs.h"
#include "RetailKeyboard.h"
#include "TRetailGridRules.h"
#include "TRetailLineData.h"
#include <pos/services/TRetailReceiptStore.h>
#include "TRetailUserForm1.h"
#include "TRetailVerifyPriceForm.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/settings/RegionalSettings.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace {

using R = RetailRequest;
using S = RetailState;

// The grid's row of its dataset's current record (moving the grid's row would move the record).
int CursorRow(const TFDBGrid *grid)
{
    const TDataSet *dataSet = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    const int row = dataSet && dataSet->Active() ? dataSet->ActiveRow() : -1;
    // Without a current record the grid's own row is used, and row 0 when the grid has none
    // either.
    return row >= 0 ? row : std::max(grid->currentIndex().row(), 0);
}

} // namespace

TRetailGridForm::TRetailGridForm(QWidget *parent)
    : TRetailDBForm(parent)
    , m_salesMDS2(new TdxMemData(this))
    , m_salesMDS3(new TdxMemData(this))
    , m_salesSrc2(new TDataSource(this))
{
    m_salesMDS2->SetName(QStringLiteral("SalesMDS2"));
    m_salesMDS3->SetName(QStringLiteral("SalesMDS3"));
    // The fields have to exist before the datasets are opened below. The two lists get different
    // sets of fields.
    TRetailLineData::AddSaleFields(*m_salesMDS2, TRetailLineData::TSaleList::Waiting);
    TRetailLineData::AddSaleFields(*m_salesMDS3, TRetailLineData::TSaleList::Materials);
    m_salesSrc2->SetDataSet(m_salesMDS2);
    m_salesMDS2->Open();
    m_salesMDS3->Open();
    Lines().KindName = [this](SaleLineKind kind) { return LineKindName(kind); };
    m_gridLayer.Handler = [this](const QString &text, RetailRequest code, const TRetailRequestLine *line) {
        // No grid layer has a case of its own for a request that carries a sale line.
        return line ? TRetailDBForm::TopLayer().RetailCommand(text, code, line) : GridRequest(text, code);
    };
    BuildLayout();
    resize(1024, 768);
}

TRetailGridForm::~TRetailGridForm()
{
    StopTimers();
    // The line datasets outlive this part of the window and reset the grids as they go.
    disconnect(m_salesReset);
    disconnect(m_paymentsReset);
}

QString TRetailGridForm::LineKindName(SaleLineKind kind) const
{
    // The position is the stored number of the line kind, so the order must not change. The
    // cancellation of a kind stands ten places after it: discount is 2 and its cancellation 12,
    // gift is 8 and its cancellation 18. The null entries, 10 and 11, are numbers without a name.
    static const char *const names[] = {"Λιανική", "Ακύρωση", "Έκπτωση", "Επιστροφή", "Προσαύξηση",
                                        "Έκπτωση (κουπόνι)", "Έκπτωση Συνόλου", "Sticker", "Δώρο", "GIFT",
                                        nullptr, nullptr, "Ακύρ. Έκπτωσης", "Ακύρ. Επιστροφής",
                                        "Ακύρ. Προσαύξησης", "Ακύρ. Έκπτ. Κουπονιού", "Ακύρ. Έκπτ.Συνόλου",
                                        "Ακύρ. Έκπτ.Sticker", "Ακύρ. Έκπτ.Δώρου"};
    const qint32 stored = qint32(kind);
    // Numbers outside the table and those without a name give an empty text.
    if (stored < 0 || stored >= qint32(std::size(names)) || !names[stored])
        return QString();
    return kind == SaleLineKind::GiftDiscount ? QStringLiteral("GIFT") : tr(names[stored]);
}

double TRetailGridForm::ScreenFactorX() const
{
    const QScreen *display = screen();
    // The layout is drawn for 1024 by 768: a screen 1920 wide gives 1.875. Without a screen the
    // design size stays.
    return display ? display->geometry().width() / 1024.0 : 1.0;
}

double TRetailGridForm::ScreenFactorY() const
{
    const QScreen *display = screen();
    return display ? display->geometry().height() / 768.0 : 1.0;
}

void TRetailGridForm::WireGrid(TFDBGrid *grid)
{
    // The window's own cursor decides which columns are passed over.
    grid->ColumnTest = [](int) { return true; };
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, grid](const QModelIndex &current, const QModelIndex &previous) {
                // Only a change of column matters: the input mode depends on the column's field,
                // so moving to another row in the same column changes nothing here.
                if (!current.isValid() || (previous.isValid() && previous.column() == current.column()))
                    return;
                // The column just left is remembered when the user moved, not the code, and only
                // if it takes input. ColumnEntered can then send the cursor back to it.
                if (previous.isValid() && !m_navigating && ColumnEditable(grid, previous.column()))
                    m_savedColumn = previous.column();
                ColumnEntered(grid, current.column());
            });
}

bool TRetailGridForm::ColumnEditable(const TFDBGrid *grid, int column)
{
    // Hidden columns count as not editable. A null grid or a column out of range gives false, so
    // callers need not test for them.
    if (!grid || column < 0 || column >= grid->model()->columnCount() || grid->isColumnHidden(column))
        return false;
    const TField *field = grid->Model().FieldAt(column);
    return field && !field->ReadOnly();
}

void TRetailGridForm::ColumnEntered(TFDBGrid *grid, int column)
{
    // A user who lands on a column without input is sent back to the saved one, if that takes
    // input. With column 1 saved, a click on a read-only column 3 ends on column 1 again.
    if (!m_navigating && !ColumnEditable(grid, column) && column != m_savedColumn
        && ColumnEditable(grid, m_savedColumn)) {
        // Setting the index signals the handler again before the call returns; the mark keeps that
        // inner call from moving the cursor once more.
        m_navigating = true;
        grid->setCurrentIndex(grid->model()->index(CursorRow(grid), m_savedColumn));
        m_navigating = false;
    }
    UpdateInputMode();
}

TFDBGrid *TRetailGridForm::StateGrid() const
{
    // Before the window is activated, and in states without a line grid, the answer is null;
    // callers take that as no grid accepting input.
    if (!Activated())
        return nullptr;
    const RetailState state = Engine().State();
    if (state == S::Free || state == S::Sales)
        return m_gridSales;
    if (state == S::Subtotal || state == S::Payment)
        return m_gridPayments;
    return nullptr;
}

void TRetailGridForm::UpdateInputMode()
{
    if (!Activated())
        return;
    T_Retail &engine = Engine();
    // Reset first, so that the mode of an earlier column does not remain when there is no grid, no
    // current cell or no field.
    engine.SetInputMode(0);
    TFDBGrid *grid = StateGrid();
    if (!grid || !grid->currentIndex().isValid())
        return;
    const TField *field = grid->Model().FieldAt(grid->currentIndex().column());
    if (field)
        engine.SetInputMode(GridInputMode(field->FieldName(), grid == m_gridPayments));
}

bool TRetailGridForm::FocusColumn(const QString &fieldName)
{
    TFDBGrid *grid = StateGrid();
    if (!grid)
        return false;
    bool found = false;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const TField *field = grid->Model().FieldAt(column);
        if (field && field->FieldName() == fieldName && ColumnEditable(grid, column)) {
            m_navigating = true;
            const int row = CursorRow(grid);
            // Passing by column 0 makes the next move a real change even when the wanted column is
            // already current. Setting the same index again would signal nothing.
            grid->setCurrentIndex(grid->model()->index(row, 0));
            grid->setCurrentIndex(grid->model()->index(row, column));
            m_navigating = false;
            m_savedColumn = column;
            found = true;
            break;
        }
    }
    // Runs whether or not the column was found, since the grid in use may have changed all the
    // same.
    UpdateInputMode();
    return found;
}

void TRetailGridForm::MoveToEditableColumn(bool right, bool wrap)
{
    TFDBGrid *grid = StateGrid();
    if (!grid || grid->model()->rowCount() == 0)
        return;
    QList<bool> editable;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        editable << ColumnEditable(grid, column);
    const QModelIndex current = grid->currentIndex();
    const int from = current.isValid() ? current.column() : 0;
    int row = CursorRow(grid);
    // The key field tells a stored line from an empty one: IP_ID in the sales grid, PM_ID in the
    // payment grid.
    const TField *key = grid->Model().FieldAt(
        GridFieldColumn(grid, grid == m_gridSales ? QStringLiteral("IP_ID") : QStringLiteral("PM_ID")));
    TDataSet *dataSet = grid->DataSource()->DataSet();
    // A key above 0 means that the row holds a real line. NextEditableColumn takes this into
    // account when it decides whether the cursor goes on to the next row.
    const bool realLine = key && dataSet->ValueAt(row, *key).toInt() > 0;
    bool nextRow = false;
    const int column = NextEditableColumn(editable, from, right, wrap, realLine, nextRow);
    // On the last row there is nothing below, so only the column changes.
    if (nextRow && row + 1 < grid->model()->rowCount())
        ++row;
    m_navigating = true;
    grid->setCurrentIndex(grid->model()->index(row, column));
    m_navigating = false;
    // Set by hand, because the selection handler records nothing while m_navigating is on.
    m_savedColumn = column;
    UpdateInputMode();
}

void TRetailGridForm::KeyLeft()
{
    MoveToEditableColumn(false, false);
}

void TRetailGridForm::KeyRight()
{
    MoveToEditableColumn(true, false);
}

void TRetailGridForm::KeyEscape()
{
    if (TFDBGrid *grid = StateGrid())
        grid->setFocus();
}

void TRetailGridForm::keyPressEvent(QKeyEvent *event)
{
    // Escape stops here, so whatever the base class does with it cannot happen in this window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TRetailDBForm::keyPressEvent(event);
}

void TRetailGridForm::ShowDisplayLine(qint32 n, const QString &text)
{
    // The base call comes first because the label shows what DisplayLine then returns, not the
    // text as passed. Any number other than 1 goes to the second label.
    TRetailDBForm::ShowDisplayLine(n, text);
    (n == 1 ? DisplayLL1 : DisplayLL2)->setText(DisplayLine(n));
}

int TRetailGridForm::MainPanelFontSize() const
{
    return PanelStatic ? PanelStatic->font().pointSize() : TRetailDBForm::MainPanelFontSize();
}

bool TRetailGridForm::Answers(RetailHostCall call) const
{
    return call == RetailHostCall::SplitDiscount || TRetailDBForm::Answers(call);
}

bool TRetailGridForm::StateChanged(RetailState old)
{
    const bool answer = TRetailDBForm::StateChanged(old);
    // The panels change after the base class has dealt with the new state, and its answer is
    // returned unchanged.
    ShowRetailState(old);
    return answer;
}

qint32 TRetailGridForm::ShowItemPrice(const QString &code, qint32, const TItemRec &item)
{
    return ShowItemPrice(code, item);
}

void TRetailGridForm::SplitDiscount(qint32 line, double percent)
{
    SplitDiscountOverMaterials(line, percent);
}

void TRetailGridForm::EngineStarted()
{
    TRetailDBForm::EngineStarted();
    T_Retail &engine = Engine();
    engine.Lines.SetGridWindow(true);
    Lines().ResetDisplay = [this] { Engine().EchoInput(); };
    FitSalesColumns();
    FitWaitingColumns();
    FitPaymentColumns();
}

void TRetailGridForm::showEvent(QShowEvent *event)
{
    TRetailDBForm::showEvent(event);
    // A window can be shown many times, but the layout is applied on the first showing only;
    // scaling it again would build on sizes already scaled.
    if (!m_layoutApplied) {
        m_layoutApplied = true;
        ApplyScreenLayout();
    }
}

qint32 TRetailGridForm::LowerRequest(const QString &text, RetailRequest code)
{
    // The qualified call names the database form's layer itself, even where TopLayer is
    // overridden, so the request cannot come back to this handler.
    return TRetailDBForm::TopLayer().RetailCommand(text, code);
}

qint32 TRetailGridForm::GridRequest(const QString &text, RetailRequest code)
{
    // Requests whose own part follows the layers below.
    const auto after = [&](const std::function<qint32(qint32 lower)> &own) {
        const qint32 lower = LowerRequest(text, code);
        // The own part runs whatever the layers below answered; its answer counts only when theirs
        // is 0.
        const qint32 mine = own(lower);
        return lower != 0 ? lower : mine;
    };
    // The own part is the argument and so has already run when the layers below are asked. Their
    // answer wins unless it is 0: before(1) gives 1 when they answer 0, and -1 when they answer
    // -1.
    const auto before = [&](qint32 own) {
        const qint32 lower = LowerRequest(text, code);
        return lower != 0 ? lower : own;
    };
    switch (code) {
    case R::UnlockPassword: return before(OpenLoginDialog(text));
    case R::ItemCode: {
        // Text typed in another column is given up with Escape before the cursor leaves it for the
        // barcode column.
        if (!text.isEmpty() && m_gridSales->SelectedField()
            && m_gridSales->SelectedField()->FieldName() != u"IT_BARCODE")
            TypeKey(Qt::Key_Escape);
        const bool selected = FocusColumn(QStringLiteral("IT_BARCODE"));
        // The code is sent as keys only once the barcode column is current; otherwise it would be
        // typed into some other cell.
        if (!text.isEmpty() && selected && Engine().HostAnswers(RetailHostCall::SendKeys))
            Engine().Host().SendKeys(text);
        return before(1);
    }
    case R::StatePushed:
        if (Engine().State() == S::VerifyPrice) {
            OpenPriceCheck();
            return before(1);
        }
        return before(0);
    case R::StatePopped:
        if (Engine().State() == S::VerifyPrice)
            ClosePriceCheck();
        return before(1);
    case R::Function: return before(ChooseFunction());
    case R::WaitingLine: return before(AddWaitingLine(text.toInt()));
    case R::MaterialLine: return before(AddMaterialLine(text.toInt()));
    case R::EditMaterials: {
        bool ok = false;
        const qint32 line = text.toInt(&ok);
        if (!m_salesMDS3->IsEmpty())
            EditMaterials(ok ? line : 0);
        return before(1);
    }
    case R::DeleteMaterials: {
        bool ok = false;
        const qint32 line = text.toInt(&ok);
        return before(DeleteMaterials(ok ? line : -1));
    }
    case R::Left:
    case R::Right:
        // With a line grid in use the key moves its cursor and goes no further; otherwise the
        // layers below get it.
        if (StateGrid()) {
            if (code == R::Left)
                KeyLeft();
            else
                KeyRight();
            return 1;
        }
        break;
    case R::Enter:
        // Enter in a line grid is the engine's: the line ends or the cursor moves on (request 68).
        if (StateGrid())
            return 1;
        break;
    case R::Cancel: return after([this](qint32) { KeyEscape(); return 0; });
    case R::StatusPanels: return after([this](qint32) { return ShowStationInfoColumns(); });
    case R::ClearReceiptViews: return after([this](qint32) { return ClearViews(); });
    case R::RecoveryKept: return after([this](qint32) { return RefillViews(); });
    case R::MayCommitLine:
    case R::MayCommitPayment: {
        const qint32 lower = LowerRequest(text, code);
        TFDBGrid *grid = code == R::MayCommitLine ? m_gridSales : m_gridPayments;
        // A refusal from below is final: it is returned as it is and the cursor stays where it
        // was.
        if (lower <= 0)
            return lower;
        QList<bool> editable;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            editable << ColumnEditable(grid, column);
        const QModelIndex current = grid->currentIndex();
        // A line may end only from its last input column. With input columns 1 and 4, Enter on 1
        // is answered -1 and on 4 with the answer from below. Without a current cell column 0 is
        // assumed.
        if (!EditableColumnRightOf(editable, current.isValid() ? current.column() : 0))
            return lower;
        // Not complete yet: Enter moves on to the next column that takes input.
        if (StateGrid() == grid)
            MoveToEditableColumn(true, false);
        return -1;
    }
    case R::HeaderChanged: return after([this](qint32) { return ShowReceiptHeader(); });
    case R::TransactionChanged:
        // The code cell shows what the engine holds as typed: a type chosen by a
        // typed number ("3[TRANSACTION]") took it, and it leaves the cell.
        if (Engine().TypedKeys().isEmpty())
            DropTypedCell();
        return after([this](qint32) { return ShowReceiptTotal(); });
    case R::TotalsChanged: return after([this](qint32) { return ShowPaymentTotals(); });
    case R::SaveReceipt: return SaveReceiptWithProduction(text);
    case R::PaymentsChanged:
        // The amount typed before a pay key is the engine's now: the cell that
        // showed it as typed closes, so it does not stay in the next payment row.
        DropTypedCell();
        break;
    case R::Clear:
        // The engine dropped what was typed (a command took it as its number, or
        // refused it): the cell that showed it closes once the typed keys have
        // reached it, whichever command ran on the way.
        DropTypedCell();
        break;
    default: break;
    }
    // Reached by requests without a case of their own and by the cases that break off above.
    return LowerRequest(text, code);
}

void TRetailGridForm::DropTypedCell()
{
    EscapeTypedCell();
}

void TRetailGridForm::EscapeTypedCell()
{
    QWidget *focused = QApplication::focusWidget();
    for (const TFDBGrid *grid : {m_gridSales, m_gridPayments}) {
        // Focus on the grid itself means that no cell is open. A focused widget inside the grid is
        // taken for the editor of the open cell, and only that one is sent Escape.
        if (!focused || focused == grid || !grid->isAncestorOf(focused))
            continue;
        TRetailTypedKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent rather than posted, so the cell has dealt with Escape before the caller goes on.
        QCoreApplication::sendEvent(focused, &press);
        TRetailTypedKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(focused, &release);
        return;
    }
}

qint32 TRetailGridForm::ShowStationInfoColumns()
{
    TdxMemData &sales = Lines().SalesMDS();
    // The visibility is set on the fields and, further down, on the grid's columns too, so that
    // both agree. ColumnEditable relies on the columns, so a hidden one is also passed over by the
    // cursor.
    sales.FieldByName(QStringLiteral("IS_PTVAL")).SetVisible(Station().ShowPoints);
    sales.FieldByName(QStringLiteral("IS_QUANT2")).SetVisible(true);
    sales.FieldByName(QStringLiteral("SL_CODE")).SetVisible(Station().ShowSeller);
    const auto show = [this](const char *name, bool visible) {
        const int column = GridFieldColumn(m_gridSales, QLatin1String(name));
        // A column missing from the grid has index -1 and is skipped.
        if (column >= 0)
            m_gridSales->setColumnHidden(column, !visible);
    };
    show("IS_PTVAL", Station().ShowPoints);
    show("IS_QUANT2", true);
    show("SL_CODE", Station().ShowSeller);
    // The widths are fitted last, when it is settled which columns share the space.
    FitSalesColumns();
    return 0;
}

qint32 TRetailGridForm::ClearViews()
{
    FitSalesColumns();
    FitWaitingColumns();
    FitPaymentColumns();
    LabelTotal1->hide();
    FitTotalFonts();
    // Closing a memory dataset drops its rows; opening it again leaves it empty and ready for the
    // next receipt.
    m_salesMDS3->Close();
    m_salesMDS3->Open();
    // -1 stands for no recalled receipt, so nothing of the last one is carried into the next.
    m_recalledRcId = -1;
    m_recalledRcPos = -1;
    m_recreating = false;
    return 0;
}

qint32 TRetailGridForm::RefillViews()
{
    const RetailState state = Engine().State();
    // A state sets only the panels that differ from the usual state before it: Sales does not show
    // the header, and Payment does not show the sales panel. Going through Closed and Free first
    // gives the panels a known start before the real state is applied.
    ShowPanelsOf(S::Closed);
    ShowPanelsOf(S::Free);
    ShowPanelsOf(state);
    return 0;
}

void TRetailGridForm::ShowRetailState(RetailState)
{
    ShowPanelsOf(Engine().State());
}

void TRetailGridForm::ShowPanelsOf(RetailState state)
{
    // States without a case, such as VerifyPrice, leave the panels as they are.
    switch (state) {
    case S::Closed:
        PanelLogout->show();
        PanelPayment->hide();
        PanelSales->hide();
        PanelHeader->hide();
        break;
    case S::Free:
        PanelLogout->hide();
        PanelPayment->hide();
        PanelSales->show();
        PanelHeader->show();
        FitSalesColumns();
        FitWaitingColumns();
        FitPaymentColumns();
        m_gridSales->setFocus();
        // The saved column may belong to the other grid, so it is reset before the search.
        // FocusColumn chooses its grid by the engine's state, not by the argument, which matters
        // when RefillViews passes other states.
        m_savedColumn = 0;
        FocusColumn(QStringLiteral("IT_BARCODE"));
        if (WaitingDocument())
            TakeOverWaitingDocument();
        break;
    case S::Sales:
        PanelLogout->hide();
        PanelPayment->hide();
        PanelSales->show();
        m_gridSales->setFocus();
        m_savedColumn = 0;
        FocusColumn(QStringLiteral("IT_BARCODE"));
        // The panel of the waiting document appears only while lines are being entered and such a
        // document exists; subtotal and payment hide it.
        PanelTransaction->setVisible(WaitingDocument());
        break;
    case S::Subtotal:
    case S::Payment:
        // The sales panel and the header are not touched, so they stay visible beside the payment
        // panel.
        PanelPayment->show();
        PanelTransaction->hide();
        FitPaymentColumns();
        m_gridPayments->setFocus();
        m_savedColumn = 0;
        FocusColumn(QStringLiteral("PT_CURRVALUE"));
        ShowLoyaltyPoints();
        break;
    default: break;
    }
}

qint32 TRetailGridForm::ShowItemPrice(const QString &, const TItemRec &item)
{
    // Only the price check window shows the item; without it nothing is shown.
    auto *check = qobject_cast<TRetailVerifyPriceForm *>(m_priceCheck);
    return check ? check->ShowItemPrice(item) : 0;
}

qint32 TRetailGridForm::ShowReceiptHeader()
{
    const T_Retail &engine = Engine();
    // Everything is blanked first, because several labels are filled only under conditions and
    // would otherwise keep the last receipt's text.
    for (QLabel *label : {LabelDocDesc, LabelTime, LabelcAfm, LabelLoyCode, LabelSeller, LabelDocNo, LabelTrNo,
                          LabelCname, LabelDeliver})
        label->clear();
    const TCardRec card = ReceiptCard(engine);
    const QString cardCode = card.CardNo.text();
    LabelLoyCode->setText(CardHeaderText(cardCode, card.Visits));
    QFont cardFont = LabelLoyCode->font();
    QPalette cardPalette = LabelLoyCode->palette();
    // An expired card has its category prices off.
    const bool modeColour = card.Category > 0 && !card.CategoryOff;
    cardFont.setBold(modeColour);
    cardPalette.setColor(QPalette::WindowText, modeColour ? ColorFromNumber(card.CategoryColor) : QColor(Qt::black));
    LabelLoyCode->setFont(cardFont);
    LabelLoyCode->setPalette(cardPalette);
    const TReceiptRec &receipt = engine.Receipt.Header();
    // The receipt's seller: its code and then its name.
    ShortString<39> sellerName;
    // The name lies right behind the short string of the code, so the copy starts after that
    // string's full size, not after its text.
    std::memcpy(static_cast<void *>(&sellerName), receipt.Seller + sizeof(ShortString<5>), sizeof sellerName);
    LabelSeller->setText(sellerName.text());
    // Trimming removes the space that is left over when the courier or the vehicle is empty.
    LabelDeliver->setText(QString(engine.Session.CourierName() + u' ' + engine.Session.Vehicle()).trimmed());
    // Before a receipt is open the document, its number, the time and the customer stay blank.
    if (engine.State() != S::Free) {
        LabelDocDesc->setText(receipt.TransName.text());
        // A document that takes no number shows none, whatever the device counts.
        if (!receipt.ReceiptNo.text().isEmpty() && TRetailReceiptStore::TakesNumber(receipt))
            LabelDocNo->setText(Store().SeriesCode + receipt.ReceiptNo.text());
        if (receipt.ReceiptDate > 0)
            LabelTime->setText(QLocale().toString(TRetailBaseRequests::FromDayNumber(receipt.ReceiptDate),
                                                  QLocale::ShortFormat));
        const QString taxId = receipt.TransCustomerAfm.text();
        LabelcAfm->setText(taxId);
        // The name is left out only for the default customer without a tax id, so an ordinary
        // retail sale shows none.
        if (!taxId.isEmpty() || engine.Session.CustomerId() != Station().DefaultCustomerId)
            LabelCname->setText(engine.Session.CustomerName());
    }
    return 1;
}

qint32 TRetailGridForm::ShowReceiptTotal()
{
    const T_Retail &engine = Engine();
    const int d = engine.Settings().CurrencyDecimals;
    const double due = engine.Receipt.Header().Total;
    LabelTotal->setText(GridAmount(d, due));
    // The payment panel shows the total negated, as a part of its sum: 20.00 paid, -12.50 total,
    // 7.50 change.
    LabelReceiptTotal->setText(GridAmount(d, -due));
    if (WaitingDocument())
        ShowWaitingSum();
    return 1;
}

qint32 TRetailGridForm::ShowPaymentTotals()
{
    const T_Retail &engine = Engine();
    const int d = engine.Settings().CurrencyDecimals;
    const double paid = engine.Receipt.Header().Paid;
    // With a total of 12.50, paying 10.00 gives -2.50, shown as 2.50 still due; paying 20.00 gives
    // 7.50 of change.
    const double change = paid - engine.Receipt.Header().Total;
    LabelPayTotal->setText(GridAmount(d, paid));
    // The panel reads as a sum (collected, the total negated): under the rule the
    // change, or while something is due what is still to take, so the cashier never
    // reads "0,00" with money still to take.
    const bool due = change < -0.0001;
    LabelPBack->setText(due ? tr("Υπόλοιπο") : tr("Ρέστα"));
    // A difference of up to 0.0001 either way is floating-point noise and is shown as zero change.
    LabelMoneyRefund->setText(GridAmount(d, due ? -change : change > 0.0001 ? change : 0.0));
    return 1;
}

void TRetailGridForm::ShowLoyaltyPoints()
{
    const T_Retail &engine = Engine();
    const TCardRec card = ReceiptCard(engine);
    // Points have two decimals, whatever the currency uses.
    const int d = 2;
    LabelCardPoints->setText(GridAmount(d, card.Points));
    QString receiptPoints = GridAmount(d, card.Earned[0]);
    // The spent points appear only when there are some: 10 earned and 4 spent read as a
    // difference, and a card with 100 points then shows 106 in total.
    if (card.Spent[0] != 0)
        receiptPoints += QStringLiteral(" - ") + GridAmount(d, card.Spent[0]);
    LabelRecPoints->setText(receiptPoints);
    LabelCardTotPoints->setText(GridAmount(d, card.Points + card.Earned[0] - card.Spent[0]));
    LoyaltyPanel->setVisible(!card.CardNo.text().trimmed().isEmpty());
    if (LabelTotal1->isVisible())
        ShowReceiptTotal();
}

qint32 TRetailGridForm::OpenLoginDialog(const QString &text)
{
    // Stored before the dialog asks, so the value is kept even when the log-in is cancelled.
    SetAppInfoValue(QStringLiteral("LAST_USER"), text);
    return TRetailUserForm1::Ask(&Engine(), this, text);
}

void TRetailGridForm::OpenPriceCheck()
{
    // An earlier window is closed first, so that its pointer is not overwritten and just one price
    // check exists.
    ClosePriceCheck();
    auto *check = new TRetailVerifyPriceForm(&Engine(), this);
    m_priceCheck = check;
    check->show();
}

void TRetailGridForm::ClosePriceCheck()
{
    if (m_priceCheck) {
        // Rejecting gives the engine's channels back now; the dialog itself goes later.
        if (auto *check = qobject_cast<TRetailVerifyPriceForm *>(m_priceCheck))
            check->reject();
        else
            m_priceCheck->close();
        // Deletion waits for the event loop, as the dialog may still be handling an event. The
        // pointer is cleared at once, so a second call does nothing.
        m_priceCheck->deleteLater();
        m_priceCheck = nullptr;
    }
}

qint32 TRetailGridForm::ChooseFunction()
{
    return TRetailFunction::Choose(&Engine(), this, OfferedFunctions(Engine()));
}
