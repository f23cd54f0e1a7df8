#pragma once

#include <core/forms/ModlFrm.h>

#include <QHash>
#include <QList>

class QPushButton;
class QScrollArea;
class TDataSet;
class TDataSource;
class TDBGrid;

// "Διαχείριση Υλικών": the materials of the sale lines (the sales window's
// materials list, with the columns srec, SL_ID, SL_CODE, SL_DESC, IT_DESC2 ...)
// and one button per active seller: a seller button gives the current row that
// seller and moves to the next row, the clear button takes the seller away.
// The rows of the line being edited are drawn bold, the others grey.
class TRetailMaterialForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TRetailMaterialForm(QWidget *parent = nullptr);
    ~TRetailMaterialForm() override;

    // The materials list the grid shows and the buttons edit (the caller's data set).
    void SetMaterials(TDataSet *materials);
    // The sale line (srec) whose materials are edited; 0 none.
    qint32 Line() const { return m_line; }
    void SetLine(qint32 line) { m_line = line; }
    // The touch bar " Αποδοχή" / " Ακύρωση" in place of the normal buttons, 40 pixels taller.
    void UseTouchBar();
    // One button per active seller (SELLER.SL_ACTIVE = 'T') in the right panel.
    void LoadSellerButtons();
    // A seller button (the clear button gives 0): the current row takes the
    // seller's SL_ID, SL_CODE and SL_DESC (-1 and empty texts when there is no
    // such seller) and the cursor moves to the next row.
    void ButtonClick(qint32 sellerId);

    enum class TRowLook { Plain, Bold, Grey };
    // How the row of the list is drawn: with a line set, bold when its srec is
    // the line, else grey.
    TRowLook RowLook(int row) const;

    // The materials of a sale line (the text of the request that asks for it; 0
    // when it is not a number) with the touch bar, positioned on the line's first
    // row; shown modally unless the sales window is re-creating its lines.
    // Answers 1.
    static qint32 EditLineMaterials(QWidget *parent, TDataSet &materials, const QString &lineText, bool recreating);

    TDataSource *SrcList;
    TDBGrid *GridSales2;
    QPushButton *BtnUp;
    QPushButton *BtnDown;
    QPushButton *BtnClearSeller;
    QWidget *PanelRight;
    QScrollArea *ScrollBoxItem;
    QWidget *PanButtonTouch;
    QPushButton *BtnTouchOk;
    QPushButton *BtnTouchCancel;
    // The seller buttons, in the order of the sellers' rows.
    QList<QPushButton *> SellerButtons;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitColumns();

    qint32 m_line = 0;
    QWidget *m_sellerBox;
    // The width each column (by field) had the first time the columns were fitted.
    QHash<QString, int> m_firstWidths;
};
