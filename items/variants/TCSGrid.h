#pragma once

#include <QWidget>

class TCSDataSet;
class TDBGrid;
class TDataSource;

// The grid of a colour x size matrix: the matrix rows with the colour code and one
// column per size in use, edited in place, with the cells coloured by their flags:
// barcode grids lighten a cell whose column lies outside the size group (flag 4),
// whose colour only a data row has (8) or that a second detail row fell on (16);
// price grids tint the cells that hold no data row.
class TCSGrid final : public QWidget
{
    Q_OBJECT
public:
    enum class TColouring { None, Barcodes, Prices };

    explicit TCSGrid(QWidget *parent = nullptr);

    TCSDataSet *Matrix() const { return m_matrix; }
    void SetMatrix(TCSDataSet *matrix);
    TColouring Colouring() const { return m_colouring; }
    void SetColouring(TColouring colouring);
    TDBGrid &Grid() const { return *m_grid; }
    TDataSource &MatrixSource() const { return *m_source; }

    // The background of a value cell (row 0-based, size column 1-based); invalid
    // when the colouring leaves it as the grid draws it.
    QColor CellColour(int row, int column) const;

private:
    TDBGrid *m_grid;
    TDataSource *m_source;
    TCSDataSet *m_matrix = nullptr;
    TColouring m_colouring = TColouring::None;
};
