#pragma once

#include "FormKeys.h"
#include "FormStorage.h"

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QToolBar;
class TDataSet;

// The base of every MDI child window: the keyboard rules of the program, the
// Escape rule, hand cursors, grid colours, the on-screen keyboard in touch mode,
// its placement in the user's settings (when FormStorage is active), and the
// session parameters COM_ID and PC_NAME on every Firebird dataset it owns whose
// Tag is 0 or more. The window deletes itself when closed. Derived windows put
// their controls in PanMain and, in FormCreate after the base's, open their
// datasets.
class T_BForm : public QWidget, public TKeyPreviewForm
{
    Q_OBJECT
public:
    explicit T_BForm(QWidget *parent = nullptr);
    ~T_BForm() override;

    // Restores the design client size, forgets the stored placement and moves
    // the window to the top-left corner.
    virtual void CapBtnClick();
    // Escape: a data-aware edit, memo or grid passes the focus on; otherwise the window closes.
    virtual void DoEscape();
    // A value for derived windows; the base does not read it.
    virtual void SetUserValue(qint32 value);
    qint32 UserValue() const { return m_userValue; }

    void BtnCancelClick();
    void MenuDefaultSettingsClick();
    // Cut, copy and paste on the focused control when it is an edit or memo.
    void MenuEditCutClick();
    void MenuEditCopyClick();
    void MenuEditPasteClick();

    // BeforeOpen of the window's datasets: COM_ID and PC_NAME.
    void FillSessionParams(TDataSet &dataSet);
    // Runs FormCreate now when it has not run yet (the first show runs it).
    void EnsureCreated();
    // Closes the window, or its MDI sub-window when it has one.
    void CloseWindow();
    // What is placed on the screen: the MDI sub-window, or the window itself.
    QWidget *PlacementWindow();
    QSize DesignClientSize() const { return QSize(DesignClientWidth, DesignClientHeight); }
    // Gives the window's client this size (the MDI sub-window grows by its frame),
    // kept inside the work area once the window is placed.
    void SetClientSize(const QSize &size);
    // Fits the window into its work area (the main window's MDI area, or the
    // screen): its minimum size comes from its layout, never larger than the area;
    // with grow it is widened and heightened to its size hint where the area
    // allows; it is moved so that it lies inside the area. A page taller or wider
    // than the area scrolls.
    void FitToWorkArea(bool grow);
    // The area FitToWorkArea fits into, in the coordinates of PlacementWindow's parent.
    QRect WorkArea();

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    bool FormKeyDown(QKeyEvent *event) override;

    QWidget *PanClient;
    QStatusBar *StatusBar;
    QWidget *PanelTool;
    QToolBar *ToolBar;
    // The controls; it scrolls inside PageScroll when the window is smaller than they need.
    QWidget *PanMain;
    QScrollArea *PageScroll;
    QWidget *PanButton;
    QWidget *PanButton2;
    // "Αποδοχή"
    QPushButton *BtnOK;
    // "&Ακύρωση": closes the window.
    QPushButton *BtnCancel;
    // The Edit menu, for the main window to merge (hidden and disabled in the base).
    QMenu *MenuEdit;
    QAction *MenuEditUndo;
    QAction *MenuEditRepeat;
    QAction *MenuEditCut;
    QAction *MenuEditCopy;
    QAction *MenuEditPaste;
    QAction *MenuEditPasteSpecial;
    QAction *MenuEditFind;
    QAction *MenuEditReplace;
    QAction *MenuEditGoTo;
    QAction *MenuEditLinks;
    QAction *MenuEditObject;
    TFormStorage FormStorage;

protected:
    // Runs once, before the first show, when the derived window is complete:
    // placement section "T" + object name, dataset preparation, control preparation.
    virtual void FormCreate();
    // Runs at every show; the first one scales the window to the screen's
    // pixels per inch, then restores the stored placement.
    virtual void FormShow();
    virtual void FormActivate();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addEditAction(const char *name, const QString &text);
    void prepareDataSets();
    void placeAtFirstShow();

    qint32 DesignClientWidth = 0;
    qint32 DesignClientHeight = 0;
    qint32 m_userValue = 0;
    // The size the window had when it was put into its MDI sub-window, before its first show.
    QSize m_designedSize;
    // The geometry of the MDI sub-window while it is neither maximised nor minimised.
    QRect m_normalGeometry;
    bool m_created = false;
    bool m_shown = false;
};

// A size designed at 96 pixels per inch, at pixelsPerInch (truncated).
int ScaleForPixelsPerInch(int size, int pixelsPerInch);
