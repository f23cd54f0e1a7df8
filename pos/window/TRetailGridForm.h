#pragma once

#include "TRetailDBForm.h"

class QBoxLayout;
class QFrame;
class QGroupBox;
class QLabel;
class TDataSource;
class TdxMemData;
class TFDBGrid;
class TField;
enum class SaleLineKind : qint32;

// The keyboard sales window: the sale and payment lines in two editable grids
// with a column cursor that skips read-only columns and tells the engine which
// field is edited, colour-coded line kinds, the large amount due, the receipt
// header, the payment panel with change and points, the two-line display while
// nobody is logged in, and two more line lists: the waiting document (lines
// that go on the next receipt) and the materials of composite lines, which a
// discount is spread over and which feed the automatic production document.
// Laid out for 1024 x 768; the touch window derives from it.
class TRetailGridForm : public TRetailDBForm
{
    Q_OBJECT
    Q_PROPERTY(int FontSize READ ConfiguredFontSize WRITE SetConfiguredFontSize)
public:
    explicit TRetailGridForm(QWidget *parent = nullptr);
    ~TRetailGridForm() override;

    TFDBGrid *GridSales() const { return m_gridSales; }
    TFDBGrid *GridPayments() const { return m_gridPayments; }
    TFDBGrid *GridSales2() const { return m_gridSales2; }
    // The waiting document's lines and the materials of the sale lines.
    TdxMemData &SalesMDS2() const { return *m_salesMDS2; }
    TdxMemData &SalesMDS3() const { return *m_salesMDS3; }
    bool WaitingDocument() const { return FollowUp().Active; }
    double WaitingTotal() const { return m_waitingTotal; }

    // The configured font size of the window (the station's font setting).
    int ConfiguredFontSize() const { return m_fontSize; }
    void SetConfiguredFontSize(int size) { m_fontSize = size; }
    // The screen factors: the screen's width over 1024 and height over 768 (1 when unknown).
    double ScreenFactorX() const;
    double ScreenFactorY() const;

    // The name of a line kind in the "Αιτιολογία" column.
    virtual QString LineKindName(SaleLineKind kind) const;

    // Selects the first editable column of the field in the grid of the state
    // (sales in states 2-3, payments in 4-5) and sets the engine's input mode.
    bool FocusColumn(const QString &fieldName);
    // The engine's input mode from the focused grid and its column.
    void UpdateInputMode();
    // Spreads a discount of percent over the materials of line (0-based sale
    // line index; -1 the whole receipt): 1 when a material row changed.
    qint32 SplitDiscountOverMaterials(qint32 line, double percent);
    // The grid window's share of the engine's host: its state shown in the grids,
    // the price check in its own display, discounts shared over materials.
    bool Answers(RetailHostCall call) const override;
    bool StateChanged(RetailState old) override;
    qint32 ShowItemPrice(const QString &code, qint32 mode, const TItemRec &item) override;
    void SplitDiscount(qint32 line, double percent) override;

    // Panels and labels of the window, by the names of its layout.
    QWidget *PanelStatic = nullptr;
    QWidget *PanelHeader = nullptr;
    QWidget *PanelHeader2 = nullptr;
    QWidget *PanelBigTotal = nullptr;
    QWidget *PanelLogout = nullptr;
    QGroupBox *GroupBoxLogout = nullptr;
    QFrame *PanelDisplay2 = nullptr;
    QWidget *PanelSales = nullptr;
    QWidget *PanelTransaction = nullptr;
    QWidget *PanelPayment = nullptr;
    QGroupBox *PaymentGroup = nullptr;
    QWidget *PanelMoneyRefund = nullptr;
    QWidget *LoyaltyPanel = nullptr;
    QLabel *LabelDocDesc = nullptr;
    QLabel *LabelTime = nullptr;
    QLabel *LabelcAfm = nullptr;
    QLabel *LabelLoyCode = nullptr;
    QLabel *LabelSeller = nullptr;
    QLabel *LabelDocNo = nullptr;
    QLabel *LabelTrNo = nullptr;
    QLabel *LabelCname = nullptr;
    QLabel *LabelDeliver = nullptr;
    QLabel *LabelTotal = nullptr;
    QLabel *LabelEuro = nullptr;
    QLabel *LabelTotal1 = nullptr;
    QLabel *DisplayLL1 = nullptr;
    QLabel *DisplayLL2 = nullptr;
    QLabel *IdleLbl = nullptr;
    QLabel *LabelPayTotal = nullptr;
    QLabel *LabelReceiptTotal = nullptr;
    QLabel *LabelMoneyRefund = nullptr;
    // The caption of the panel's sum: "Ρέστα" (the change), or "Υπόλοιπο" while something is still due.
    QLabel *LabelPBack = nullptr;
    QLabel *LabelCardPoints = nullptr;
    QLabel *LabelRecPoints = nullptr;
    QLabel *LabelCardTotPoints = nullptr;

protected:
    TRetailRequestLayer &TopLayer() override { return m_gridLayer; }
    void EngineStarted() override;
    void showEvent(QShowEvent *event) override;
    // The stretch columns follow the window's width.
    void resizeEvent(QResizeEvent *event) override;
    // Escape belongs to the engine (it cancels the input), never to the dialog.
    void keyPressEvent(QKeyEvent *event) override;
    // The engine's display goes to the two display lines of the log-out panel.
    void ShowDisplayLine(qint32 n, const QString &text) override;
    int MainPanelFontSize() const override;

    // This window's case of a request; it runs the layers below itself (before
    // or after its own work, as each request needs) and answers as the chain:
    // the lower answer when not 0, else its own.
    virtual qint32 GridRequest(const QString &text, RetailRequest code);
    // The database layer and everything below it.
    qint32 LowerRequest(const QString &text, RetailRequest code);

    // The panels of the engine's state, after the window base showed it.
    virtual void ShowRetailState(RetailState old);
    // The panels, grids and cursor of state.
    virtual void ShowPanelsOf(RetailState state);
    virtual qint32 ShowItemPrice(const QString &code, const TItemRec &item);
    virtual qint32 ShowReceiptHeader();
    virtual qint32 ShowReceiptTotal();
    virtual qint32 ShowPaymentTotals();
    virtual void ShowLoyaltyPoints();
    virtual void ApplyScreenLayout();
    virtual void FitSalesColumns();
    virtual void FitPaymentColumns();
    virtual void FitWaitingColumns();
    // Widens stretchField so that the visible columns fill the grid less margin.
    void FitColumns(TFDBGrid *grid, const QString &stretchField, int margin);
    // The column of a grid that shows the field name; -1 when none does.
    static int GridFieldColumn(const TFDBGrid *grid, const QString &name);
    void FitTotalFonts();
    // "due + waiting = sum€" under the amount due.
    void ShowWaitingSum();
    virtual void KeyLeft();
    virtual void KeyRight();
    virtual void KeyEscape();
    // Moves the cursor of the grid of the state to an editable column.
    void MoveToEditableColumn(bool right, bool wrap);
    // The grid of the engine's state: sales in states 2-3, payments in 4-5, else none.
    TFDBGrid *StateGrid() const;
    // Closes, without its text, the open cell editor of a line grid: the keys it
    // holds were taken by the engine for a command (the Escape key to the focused
    // control). The engine's keys reach the grid as it types them, so the cell
    // holds them all by now.
    void DropTypedCell() override;
    // The Escape key to the focused cell editor of a line grid, if one is open.
    void EscapeTypedCell();
    // Whether the column of grid may be edited.
    static bool ColumnEditable(const TFDBGrid *grid, int column);

    // Requests 105 to 108 and the waiting document's take-over at state 2.
    virtual qint32 AddWaitingLine(qint32 index);
    virtual void TakeOverWaitingDocument();
    virtual qint32 AddMaterialLine(qint32 index);
    virtual qint32 DeleteMaterials(qint32 index);
    // Request 58 with the production document after a stored receipt.
    qint32 SaveReceiptWithProduction(const QString &text);

    // The dialogs of the price check, the log-in, the materials and the
    // production document (TRetailVerifyPriceForm, TRetailUserForm1,
    // TRetailMaterialForm, TProductMas1), one call each.
    virtual qint32 OpenLoginDialog(const QString &text);
    virtual void OpenPriceCheck();
    virtual void ClosePriceCheck();
    virtual void EditMaterials(qint32 line);
    virtual void CreateProductionDocument();
    // Request 28: the special functions allowed now; the chosen row's number or -1.
    virtual qint32 ChooseFunction();

    // Column saved by the cursor, 0 after each state change.
    int m_savedColumn = 0;
    // Set while the window itself moves the column cursor.
    bool m_navigating = false;
    double m_waitingTotal = 0.0;
    // The stored receipt the production document refers to.
    struct TProductionSource
    {
        qint32 RcId = 0;
        double DateTime = 0.0;
        QString Number;
        qint32 PosNo = 0;
        QString SeriesPrefix;
    } m_productionSource;
    // The production document of a recalled receipt (-1, -1 when none).
    qint32 m_recalledRcId = -1;
    qint32 m_recalledRcPos = -1;
    qint32 m_recalledWithoutComponents = 0;
    bool m_recreating = false;
    QWidget *m_priceCheck = nullptr;

private:
    void BuildLayout();
    void WireGrid(TFDBGrid *grid);
    void ColumnEntered(TFDBGrid *grid, int column);
    qint32 ShowStationInfoColumns();
    qint32 ClearViews();
    qint32 RefillViews();
    void SumWaitingTotal();

    TRetailFunctionLayer m_gridLayer;
    TFDBGrid *m_gridSales = nullptr;
    TFDBGrid *m_gridPayments = nullptr;
    // The fits after a reset of the line grids, undone before the window goes.
    QMetaObject::Connection m_salesReset;
    QMetaObject::Connection m_paymentsReset;
    TFDBGrid *m_gridSales2 = nullptr;
    TdxMemData *m_salesMDS2 = nullptr;
    TdxMemData *m_salesMDS3 = nullptr;
    TDataSource *m_salesSrc2 = nullptr;
    int m_fontSize = 10;
    bool m_layoutApplied = false;
};
