#pragma once

#include <core/data/datatypes.h>
#include <core/data/field.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TdxMemData;

namespace fb {
class Transaction;
}

enum class TCsDisplayMode { All, Distinct, Sum };
enum class TCsEditMode { editNone, editValidCell, editAll };
// What happens to a size that is not a column: dropped, or a column added at the left or right.
enum class TUnknownSizes { No, atLeft, atRight };

// One source row in the matrix's terms, as OnGetData returns it.
struct TCSRowData
{
    QString Color;
    QString Size;
    QVariant Value;
    double Price = 0;
    QString Barcode;
    int DetailId = 0;
    int DataId = 0;
};

// A source row the matrix could not show: no column was free for its size, its
// size was dropped, or its cell was already taken by another data row.
struct TCSUnplacedRow
{
    QString Color;
    QString Size;
    QString Barcode;
    QVariant Value;
    int DataId = 0;
    bool IsDataRow = false;
};

// The colour x size matrix of an item's price rows: one row per colour code, one
// column per size of the item's size group, each cell one value of a source row
// (barcode, price, stock). LoadMatrix pivots the rows of the current item into the
// memory table Matrix(), which a grid shows and edits; SaveMatrix writes the cells
// back into the data rows, in their own (cached) dataset.
//
// Data rows the matrix could not place are listed in UnplacedRows() after a load
// (and OnUnplacedRows is told); SaveMatrix leaves them as they are.
class TCSDataSet final : public QObject
{
    Q_OBJECT
public:
    using TGetColorDataEvent = std::function<void(TDataSet &dataSet, TCSRowData &data)>;
    using TSetColorDataEvent = std::function<void(TDataSet &dataSet, const QString &color,
        const QString &size, const QVariant &value, double price, int detailId)>;
    using TValidRecordEvent = std::function<bool(TDataSet &dataSet)>;
    using TUnplacedRowsEvent = std::function<void(const std::vector<TCSUnplacedRow> &rows)>;

    static constexpr int MaxColumns = 48;
    // Cell flag bits.
    enum : int {
        FlagDetail = 1,
        FlagData = 2,
        FlagOutsideGroup = 4,
        FlagColorFromData = 8,
        FlagDetailTwice = 16,
        FlagDataTwice = 32,
    };

    explicit TCSDataSet(QObject *parent = nullptr);
    ~TCSDataSet() override;

    // ftString, ftSmallint, ftInteger or ftFloat; ftUnknown is taken as ftFloat.
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    int DataSize() const { return m_dataSize; }
    void SetDataSize(int size) { m_dataSize = size; }
    QString DataDisplayFormat() const { return m_dataDisplayFormat; }
    void SetDataDisplayFormat(const QString &format) { m_dataDisplayFormat = format; }
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSource *DetailDataSource() const;
    void SetDetailDataSource(TDataSource *source);
    TDataSource *ItemDataSource() const;
    void SetItemDataSource(TDataSource *source);
    TCsDisplayMode Displaymode() const { return m_displayMode; }
    void SetDisplaymode(TCsDisplayMode mode) { m_displayMode = mode; }
    TCsEditMode Editmode() const { return m_editMode; }
    void SetEditmode(TCsEditMode mode) { m_editMode = mode; }
    int MaxSize() const { return m_maxSize; }
    void SetMaxSize(int size) { m_maxSize = size; }
    fb::Transaction *Transaction() const { return m_transaction; }
    void SetTransaction(fb::Transaction *transaction) { m_transaction = transaction; }
    TUnknownSizes UnknownSizes() const { return m_unknownSizes; }
    void SetUnknownSizes(TUnknownSizes mode) { m_unknownSizes = mode; }

    TGetColorDataEvent OnGetData;
    TSetColorDataEvent OnSetData;
    // Given to every value cell field.
    TField::TFieldSetTextEvent OnSetText;
    TValidRecordEvent OnValidRecord;
    TUnplacedRowsEvent OnUnplacedRows;

    // Completes the set-up once the properties are set: size table, fields, sort
    // order and the insert guard.
    void Loaded();
    // Rebuilds the matrix for the current item.
    void LoadMatrix();
    // Writes the matrix back into the current item's data rows.
    void SaveMatrix();

    // The memory table the grid shows.
    TdxMemData &Matrix() const { return *m_matrix; }
    // The size table: ID (size group) and "01".."nn", one row per group.
    TdxMemData &SizeMDS() const { return *m_sizeMDS; }
    // Size columns in use (0 to MaxSize).
    int ColumnCount() const { return m_columnCount; }
    // The cell field of a family ("DATA", "FLAG", "DT_ID", "DF_ID", "PR", "BC") and column (1-based).
    TField &CellField(const QString &family, int column) const;
    // The trimmed size code of a column.
    QString ColumnSize(int column) const;
    const std::vector<TCSUnplacedRow> &UnplacedRows() const { return m_unplaced; }
    // The bookmarks of the matrix rows in their order (a posted row may move behind
    // rows of its colour, so code that edits row after row visits them by bookmark).
    std::vector<TBookmark> RowBookmarks() const;

private:
    struct Protected
    {
        TBookmark bookmark;
        int dataId;
    };

    void FillSizeTable();
    void CreateFields();
    void SetGuards(bool on);
    int ItemId() const;
    void SetCaption(int column, const QString &size);
    int FindColumn(const QString &size) const;
    void InsertColumn(int at, const QString &size);
    int FindColorRow(const QString &color, int from) const;
    void PlaceRows(TDataSet &source, bool isDetail, bool isData, bool filterItem, int itemId);
    void PlaceRow(TDataSet &source, bool isDetail, bool isData);
    void NoteUnplaced(TDataSet &source, const TCSRowData &data, bool isData);
    bool IsProtected(TDataSet &source, int dataId) const;
    int FindCell(const TCSRowData &data, int &column) const;
    bool CellHasValue(int row, int column) const;
    void WriteCell(TDataSet &target, int row, int column);

    TdxMemData *m_matrix;
    TdxMemData *m_sizeMDS;
    TFieldType m_dataType = ftUnknown;
    int m_dataSize = 0;
    QString m_dataDisplayFormat;
    QPointer<TDataSource> m_dataSource;
    QPointer<TDataSource> m_detailSource;
    QPointer<TDataSource> m_itemSource;
    TCsDisplayMode m_displayMode = TCsDisplayMode::All;
    TCsEditMode m_editMode = TCsEditMode::editNone;
    int m_maxSize = MaxColumns;
    fb::Transaction *m_transaction = nullptr;
    TUnknownSizes m_unknownSizes = TUnknownSizes::atRight;
    int m_columnCount = 0;
    bool m_loaded = false;
    std::vector<TCSUnplacedRow> m_unplaced;
    std::vector<Protected> m_protected;
};
