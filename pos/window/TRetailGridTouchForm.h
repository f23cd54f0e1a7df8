#pragma once

#include "TRetailGridForm.h"
#include "TRetailOrders.h"
#include "TouchKeyLayout.h"

#include <QList>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QScrollArea;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class TRetailAddOnScreen;
class TRetailOrdersPanel;
class TTouchKeyButton;
class TTouchKeyShape;

// The sales window for touch screens: the grid window with three areas of touch
// keys built from the station's POSTOUCHKEY rows. The keypad (places 1-16)
// beside the operator display, one page of control keys (31-60) and, in a
// scrolling column on the right, one menu of item keys with pictures (above
// 200). A key puts its command text into the window's input queue as typed
// keys are; MENU, CONTROL and BACK switch the menu and page shown.
//
// Under the sales grid the window keeps a place for the pending orders
// (OrderArea()) and its item column hosts the add-on selection.
class TRetailGridTouchForm : public TRetailGridForm
{
    Q_OBJECT
public:
    explicit TRetailGridTouchForm(QWidget *parent = nullptr);
    ~TRetailGridTouchForm() override;

    // What BuildTouchKeys does: reload the rows and size the areas, build the
    // keypad, the control page and the item menu.
    enum TouchPart { Reload = 1, PartA = 2, PartB = 4, PartC = 8, AllParts = 15 };
    void BuildTouchKeys(int parts);
    // Show menu m or page p; the area is rebuilt only when it changes.
    void SelectItemMenu(qint32 menu);
    void SelectControlPage(qint32 page);
    qint32 ItemMenu() const { return m_menus.Menu(); }
    qint32 ControlPage() const { return m_menus.Page(); }
    qint32 DefaultMenu() const { return m_menus.DefaultMenu(); }
    const TTouchMenuState &MenuState() const { return m_menus; }

    // The factors the keys are sized by: the window's width / 1024 and height /
    // 768, so that the three areas always fit the window the till has; a
    // resize builds the keys again at the new factors.
    double KeyScaleX() const { return m_scaleX; }
    double KeyScaleY() const { return m_scaleY; }

    // The key rows loaded (place descending) and the key buttons of an area.
    const std::vector<TTouchKeyRow> &TouchKeys() const { return m_keys; }
    QList<TTouchKeyButton *> KeysOf(TTouchArea area) const;
    // A key of place tag was pressed: its command goes into the input queue.
    void ButtonClick(int tag);

    // The main window's font setting for the sales windows (0: none); up to
    // the increase the window height allows it enlarges the sales panel.
    int UserFontSetting = 0;

    // The display lines of the key panel.
    QLabel *DisplayLine1() const { return m_dispL1; }
    QLabel *DisplayLine2() const { return m_dispL2; }
    // The place under the sales grid with the pending orders list (the list
    // exists only with a database).
    QWidget *OrderArea() const { return m_orderArea; }
    TRetailOrdersPanel *Orders() const { return m_orders; }
    // The add-on screen, shown in the item column in place of the item keys
    // for the current sale line (request 102); nullptr until first shown.
    TRetailAddOnScreen *AddOnScreen() const { return m_addOns; }

    // Looking at an order or a found receipt: the sales grid gives its place to
    // OrderLinesView (the lines over OrderLineMDS) and the header shows the
    // document; the engine waits in state 20 until the view is left (the orders
    // list or the header loses the focus, or an order command takes it over).
    void EnterOrderView();
    void ShowCurrentOrder();
    void LeaveOrderView();
    bool OrderViewShown() const { return m_orderView != TOrderView::None; }
    QTableView *OrderLinesView() const { return m_orderLinesView; }
    QStandardItemModel *OrderLineMDS() const { return m_orderLineMDS; }
    // The RECEIPT command: a receipt of the working day by number (series code in
    // and out): 0 not found, 1 found, 2 refused (the sale has lines, or the
    // cashier does not go on with a receipt transformed already).
    qint32 FindReceiptByNumber(const QString &number, QString &code);
    // Shows the receipt found last; 1 shown, -1 not found.
    qint32 ShowFoundReceipt(const QString &number, const QString &code);
    // The order taken over or converted on the open sale (RC_ID 0: none).
    qint32 RememberedOrderId() const { return m_rememberedOrder.RcId; }

protected:
    // The touch keys' requests, then the grid window's.
    qint32 GridRequest(const QString &text, RetailRequest code) override;
    void ShowDisplayLine(qint32 n, const QString &text) override;
    QString LineKindName(SaleLineKind kind) const override;
    void ShowRetailState(RetailState old) override;
    void EngineStarted() override;
    // The orders' polling and the order search of the engine's host.
    void OrdersPolling(qint32 mode) override;
    qint32 FindOrder(const QString &number, QByteArray &record) override;
    qint32 LoadOrder(const QString &number, QByteArray &record) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The grid window's fit; then, where the touch keys leave the sales grid
    // too narrow, the description, barcode, line number and second quantity
    // give width back (down to what keeps them readable) until the quantity,
    // price and value are in view.
    void FitSalesColumns() override;
    void FitPaymentColumns() override;
    // A column that gives width to the others, down to room for its least text
    // (and its title where it keeps it).
    struct TColumnGiver
    {
        const char *Field;
        QString Least;
        bool KeepsTitle;
    };
    // Narrows the givers, in their order, until every column up to lastField
    // lies inside the grid.
    void SqueezeColumnsUpTo(TFDBGrid *grid, const QString &lastField, std::initializer_list<TColumnGiver> givers);
    // The width a column's title needs: its widest word when the titles wrap.
    static int TitleRoom(const TFDBGrid &grid, int column);

private:
    // The factors of the window's present size; true when they changed.
    bool TakeWindowFactors();
    // Default menu and page 0, the sales grid focused (Escape, a new receipt).
    void ResetKeys();
    void ApplyMenuState(const TTouchMenuState &before);
    void BuildArea(TTouchArea area);
    void ClearArea(TTouchArea area);
    TTouchKeyButton *MakeKey(QWidget *parent, const TTouchKeyCell &cell, TTouchArea area);
    void SizeAreas();
    // The key group as high as its design or, when its fonts need more, as its content.
    void FitKeyGroup();
    QSize CellSize(TTouchArea area) const;
    void ApplyTouchFonts();
    // Request 102: the add-on screen of the current sale line.
    qint32 ShowAddOnScreen();
    // The choices of the add-on screen into the engine line they were made for.
    void StoreAddOnChoices();
    // Request 101: the add-ons of the screen's line become its add-on text.
    qint32 WriteAddOns(const QString &text);
    // A move to another sale line while the add-on screen is shown.
    void SalesLineMoved();

    // Requests 96, 97, 98: the order under the cursor taken over as the sale or
    // converted piece by piece, the found receipt issued again.
    qint32 TakeOverOrder();
    qint32 ConvertOrder();
    qint32 IssueReceiptAgain();
    // Request 65 of a converting transaction: what the committed lines sold is
    // taken off the order's rows.
    void ConvertSoldQuantities();
    // Request 58, then the order of the sale deleted or settled.
    qint32 SaveReceiptAndSettleOrder(const QString &text);
    void EnterDocumentView(bool foundReceipt);
    // The order's header data and lines into the open sale (request 96).
    void FillSaleFromOrder(const TRetailOrderRow &order, const std::vector<TRetailOrderLine> &lines);
    // GroupKey at the bottom of PanelStatic, PanelRight beside it, the order
    // place under the sales grid.
    void PlaceTouchPanels();

    std::vector<TTouchKeyRow> m_keys;
    TTouchMenuState m_menus;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_salesFontSize = 0;
    QGroupBox *m_groupKey = nullptr;
    QWidget *m_panelKeyLeft = nullptr;
    QWidget *m_panelDisplay = nullptr;
    QLabel *m_dispL1 = nullptr;
    QLabel *m_dispL2 = nullptr;
    TTouchKeyShape *m_shapeA = nullptr;
    TTouchKeyShape *m_shapeB = nullptr;
    QScrollArea *m_scrollBoxItem = nullptr;
    TTouchKeyShape *m_shapeC = nullptr;
    QWidget *m_panelRight = nullptr;
    QWidget *m_orderArea = nullptr;
    TRetailOrdersPanel *m_orders = nullptr;
    TRetailAddOnScreen *m_addOns = nullptr;
    // The sale line (0-based) the add-on screen shows; -1 none.
    qint32 m_addOnLine = -1;
    bool m_askingAddOns = false;

    enum class TOrderView { None, Order, FoundReceipt };
    TOrderView m_orderView = TOrderView::None;
    RetailState m_keptState = RetailState::Unknown;
    QTableView *m_orderLinesView = nullptr;
    QStandardItemModel *m_orderLineMDS = nullptr;
    struct TRememberedOrder
    {
        qint32 RcId = 0;
        qint32 RcPos = 0;
    } m_rememberedOrder;
    // The receipt found by number, until it is issued again.
    QString m_foundNumber;
    QString m_foundCode;
    qint32 m_foundRcPos = 0;
    QList<TTouchKeyButton *> m_keysA;
    QList<TTouchKeyButton *> m_keysB;
    QList<TTouchKeyButton *> m_keysC;
};
