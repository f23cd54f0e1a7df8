#pragma once

#include "TRetailGridForm.h"
#include "TouchKeyLayout.h"

#include <QList>

class QGroupBox;
class QLabel;
class QScrollArea;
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
    // The item column (its keys are cleared by the add-on selection).
    QWidget *ItemArea() const;

protected:
    // The touch keys' requests, then the grid window's.
    qint32 GridRequest(const QString &text, RetailRequest code) override;
    void ShowDisplayLine(qint32 n, const QString &text) override;
    QString LineKindName(qint32 kind) const override;
    void ShowRetailState(RetailState old) override;
    void EngineStarted() override;
    void showEvent(QShowEvent *event) override;

private:
    // Default menu and page 0, the sales grid focused (Escape, a new receipt).
    void ResetKeys();
    void ApplyMenuState(const TTouchMenuState &before);
    void BuildArea(TTouchArea area);
    void ClearArea(TTouchArea area);
    TTouchKeyButton *MakeKey(QWidget *parent, const TTouchKeyCell &cell, TTouchArea area);
    void SizeAreas();
    QSize CellSize(TTouchArea area) const;
    void ApplyTouchFonts();
    // Request 102: the add-on screen of the current sale line.
    qint32 ShowAddOnScreen();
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
    QList<TTouchKeyButton *> m_keysA;
    QList<TTouchKeyButton *> m_keysB;
    QList<TTouchKeyButton *> m_keysC;
};
