#pragma once

#include <core/forms/ModlFrm.h>

class QColor;
class QKeyEvent;
class TDataSource;
class TDBGrid;

// "Επιλογή Εγγραφής": the modal pick list over several matching rows. The caller
// sets the dataset of SrcList; OK, a double-click or Tab in the grid picks the
// current row (modal result 1), Cancel goes back to the row current at the show.
class T_ListForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_ListForm(QWidget *parent = nullptr);
    ~T_ListForm() override;

    void GrdListDblClick();
    void BtnCancelClick();
    // A click on the title of column sorts a Firebird dataset by that field.
    void GrdListTitleBtnClick(int column);

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    bool FormKeyDown(QKeyEvent *event) override;
    // Any answer but OK goes back to the row current at the show first.
    void done(int result) override;

    TDataSource *SrcList;
    QWidget *Panel1;
    TDBGrid *GrdList;

protected:
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormHide();

    // The row current at the show (a TBookmark; 0: none).
    quint64 m_bookmark = 0;
};

// The client width of the pick list: 30 + the sum of (column width + 1), at most
// the main form's client width less twice the dialog frame, then + 4, at most
// 800 on screens narrower than 1,000 pixels, at least 200.
int ListFormClientWidth(int columnsWidthSum, int columnCount, int mainClientWidth, int frameWidth, int screenWidth);

// White column titles on a grid (the record lists and the pick list).
void SetWhiteTitles(TDBGrid &grid);
// The program-wide colour of grid title rows, drawn with white title text.
QColor GridTitleColor();
// The grid's titles (column titles and row markers) in GridTitleColor with white text.
void SetGridTitleColors(TDBGrid &grid);
// A click on the title of column sorts the Firebird dataset behind grid by the
// column's data field: its Origin, or its FieldName when the Origin is empty.
void SortByTitle(TDBGrid &grid, int column);
