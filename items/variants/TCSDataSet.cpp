/*
 * Pivots an item's price rows into a colour by size memory table and turns the edited cells back
 * into data rows. Loaded() builds the size table and the fields and has to run before
 * LoadMatrix(), which takes the columns from the item's size group and passes the source rows
 * through PlaceRow(), adding colour rows and, if allowed, size columns on the way. Cells keep the
 * key of their data row in DT_ID, and SaveMatrix() relies on it to tell rows to update, delete or
 * append apart. Data rows that found no cell go to m_protected, which makes a save pass over them.
 */
#include "TCSDataSet.h"

#include "ControlsFrozen.h"

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

const QString ColCode = QStringLiteral("COLCODE");
const QString ColDesc = QStringLiteral("COLDESC");
const QString ColFlag = QStringLiteral("COLFLAG");
const QString Data = QStringLiteral("DATA");
const QString Flag = QStringLiteral("FLAG");
const QString DetailKey = QStringLiteral("DF_ID");
const QString DataKey = QStringLiteral("DT_ID");
const QString Price = QStringLiteral("PR");
const QString Barcode = QStringLiteral("BC");

// Two digits with a leading zero, so column 3 is "03" in the size table and "DATA_03" in the
// matrix. LoadMatrix() needs both tables to number their columns alike.
QString ColumnName(int column)
{
    return QStringLiteral("%1").arg(column, 2, 10, QLatin1Char('0'));
}

QString CellName(const QString &family, int column)
{
    return family + QLatin1Char('_') + ColumnName(column);
}

// Writes a field of the matrix's own bookkeeping, read-only to the user or not.
void Put(TField &field, const QVariant &value)
{
    field.SetComputedValue(value);
}

} // namespace

TCSDataSet::TCSDataSet(QObject *parent)
    : QObject(parent)
    , m_matrix(new TdxMemData(this))
    , m_sizeMDS(new TdxMemData(this))
{
    m_matrix->SetName(QStringLiteral("CSMatrix"));
    m_sizeMDS->SetName(QStringLiteral("SizeMDS"));
}

TCSDataSet::~TCSDataSet() = default;

TDataSource *TCSDataSet::DataSource() const
{
    return m_dataSource;
}

void TCSDataSet::SetDataSource(TDataSource *source)
{
    m_dataSource = source;
}

TDataSource *TCSDataSet::DetailDataSource() const
{
    return m_detailSource;
}

void TCSDataSet::SetDetailDataSource(TDataSource *source)
{
    m_detailSource = source;
}

TDataSource *TCSDataSet::ItemDataSource() const
{
    return m_itemSource;
}

void TCSDataSet::SetItemDataSource(TDataSource *source)
{
    m_itemSource = source;
}

TField &TCSDataSet::CellField(const QString &family, int column) const
{
    return m_matrix->FieldByName(CellName(family, column));
}

// The caption is the only place where a column's size is kept. SetCaption() pads it with blanks,
// hence the trim; changing a DATA label elsewhere changes the size that is matched and saved.
QString TCSDataSet::ColumnSize(int column) const
{
    return CellField(Data, column).DisplayLabel().trimmed();
}

void TCSDataSet::Loaded()
{
    m_matrix->Close();
    // A maximum outside 1 to 48 falls back to 48, the number of size fields FillSizeTable()
    // creates.
    if (m_maxSize < 1 || m_maxSize > MaxColumns)
        m_maxSize = MaxColumns;
    if (m_dataType == ftUnknown)
        m_dataType = ftFloat;
    if (m_dataType == ftString && m_dataSize <= 0)
        m_dataSize = 15;
    FillSizeTable();
    // The fields are made on the first call only, with the type, size, format and edit mode set at
    // that time.
    if (!m_loaded)
        CreateFields();
    m_loaded = true;
    m_matrix->SetSortedField(ColCode);
    m_matrix->Open();
    m_matrix->BeforeEdit = nullptr;
    m_matrix->BeforeInsert = nullptr;
    if (m_editMode != TCsEditMode::editAll)
        m_matrix->BeforeInsert = [](TDataSet &) { Abort(); };
}

// Turns the size rows, one per size, into one row per size group with the codes side by side.
void TCSDataSet::FillSizeTable()
{
    m_sizeMDS->Close();
    if (!m_sizeMDS->FindField(QStringLiteral("ID"))) {
        m_sizeMDS->AddField(QStringLiteral("ID"), ftInteger);
        for (int i = 1; i <= MaxColumns; ++i)
            m_sizeMDS->AddField(ColumnName(i), ftString, 7);
    }
    m_sizeMDS->Open();
    // Without a transaction no group is read, so LoadMatrix() starts with no columns and each size
    // is treated as unknown.
    if (!m_transaction)
        return;
    // Rows of one group must arrive together, because a change of SZ_ID starts a new table row;
    // SD_ID then decides the column order.
    fb::Query query(
        m_transaction, QStringLiteral("SELECT SD.* FROM SIZEDETAIL SD ORDER BY SD.SZ_ID,SD.SD_ID"));
    query.execute();
    QVariant group;
    int position = 0;
    while (query.next()) {
        const QVariant id = query.value(QStringLiteral("SZ_ID"));
        if (m_sizeMDS->IsEmpty() || !VariantsEqual(id, group)) {
            m_sizeMDS->CheckBrowseMode();
            m_sizeMDS->Append();
            m_sizeMDS->FieldByName(QStringLiteral("ID")).SetValue(id);
            group = id;
            position = 0;
        }
        // Sizes beyond the maximum are counted but not stored: with a maximum of 3, a group's
        // fourth size gets no column.
        if (++position <= m_maxSize)
            m_sizeMDS->FieldByName(ColumnName(position)).SetValue(query.value(QStringLiteral("SD_CODE")));
    }
    m_sizeMDS->CheckBrowseMode();
}

void TCSDataSet::CreateFields()
{
    const auto label = [](const char *text) { return QCoreApplication::translate("TCSDataSet", text); };
    TField &colCode = m_matrix->AddField(ColCode, ftString, 7);
    colCode.SetDisplayLabel(label("Χρώμα"));
    colCode.SetDisplayWidth(7);
    colCode.SetReadOnly(m_editMode != TCsEditMode::editAll);
    TField &colDesc = m_matrix->AddField(ColDesc, ftString, 9);
    colDesc.SetDisplayLabel(label("Περιγραφή"));
    colDesc.SetDisplayWidth(9);
    colDesc.SetReadOnly(true);
    TField &colFlag = m_matrix->AddField(ColFlag, ftInteger);
    colFlag.SetVisible(false);
    colFlag.SetReadOnly(true);

    const auto family = [this](const QString &name, TFieldType type, int size, bool readOnly) {
        for (int i = 1; i <= m_maxSize; ++i) {
            TField &field = m_matrix->AddField(CellName(name, i), type, size);
            field.SetVisible(false);
            field.SetReadOnly(readOnly);
        }
    };
    family(DetailKey, ftInteger, 0, false);
    family(DataKey, ftInteger, 0, false);
    family(Flag, ftSmallint, 0, false);
    for (int i = 1; i <= m_maxSize; ++i) {
        TField &field
            = m_matrix->AddField(CellName(Data, i), m_dataType, m_dataType == ftString ? m_dataSize : 0);
        field.SetVisible(false);
        field.SetReadOnly(m_editMode == TCsEditMode::editNone);
        field.SetDisplayLabel(QStringLiteral(" "));
        // The width follows the format's length, so "#,##0.00" gives 8; SetCaption() centres the
        // size code by this width.
        if (!m_dataDisplayFormat.isEmpty() && m_dataType != ftString) {
            field.SetDisplayFormat(m_dataDisplayFormat);
            field.SetDisplayWidth(int(m_dataDisplayFormat.size()));
        }
        // The handler is looked up when text is entered, so OnSetText may be assigned or changed
        // after the fields exist.
        field.OnSetText = [this](TField &f, const QString &text) {
            if (OnSetText)
                OnSetText(f, text);
            else
                f.SetAsString(text);
        };
    }
    family(Price, ftFloat, 0, true);
    family(Barcode, ftString, 15, true);
}

// The guards hold off inserts and edits on the matrix by aborting them. They would stop the
// class's own Append() and Edit() too, so LoadMatrix() lifts them while it fills the table.
void TCSDataSet::SetGuards(bool on)
{
    m_matrix->BeforeInsert = nullptr;
    m_matrix->BeforeEdit = nullptr;
    if (!on)
        return;
    if (m_editMode != TCsEditMode::editAll)
        m_matrix->BeforeInsert = [](TDataSet &) { Abort(); };
    if (m_editMode == TCsEditMode::editNone)
        m_matrix->BeforeEdit = [](TDataSet &) { Abort(); };
}

// Returns 0 when there is no open item row or it has no IT_ID; the item filters then accept only
// source rows whose id is 0 as well.
int TCSDataSet::ItemId() const
{
    TDataSet *item = m_itemSource ? m_itemSource->DataSet() : nullptr;
    if (!item || !item->Active() || item->IsEmpty())
        return 0;
    const TField *id = item->FindField(QStringLiteral("IT_ID"));
    return id ? id->AsInteger() : 0;
}

void TCSDataSet::SetCaption(int column, const QString &size)
{
    TField &field = CellField(Data, column);
    if (size.trimmed().isEmpty()) {
        field.SetDisplayLabel(QStringLiteral(" "));
        return;
    }
    // Centres the code with leading blanks: width 10 and "XL" give (10 - 2) / 2 = 4 blanks. A code
    // wider than the column gets none.
    const int padding = std::max(0, int(field.DisplayWidth() - size.size()) / 2);
    field.SetDisplayLabel(QString(padding, QLatin1Char(' ')) + size);
}

// Searches only the columns in use and returns 0 for no match. A blank size matches a column that
// was added for a blank size, so later blank sizes share it.
int TCSDataSet::FindColumn(const QString &size) const
{
    const QString wanted = size.trimmed();
    for (int i = 1; i <= m_columnCount; ++i)
        if (ColumnSize(i) == wanted)
            return i;
    return 0;
}

// Opens a column at the given position and moves the later ones one place right. The caller must
// have checked that m_columnCount is below m_maxSize, since no cell fields exist beyond it.
void TCSDataSet::InsertColumn(int at, const QString &size)
{
    ++m_columnCount;
    CellField(Data, m_columnCount).SetVisible(true);
    // Goes from right to left so that nothing is overwritten before it is copied: with three
    // columns and at = 1, 3 moves to 4, 2 to 3 and 1 to 2.
    for (int i = m_columnCount; i > at; --i) {
        CellField(Data, i).SetDisplayLabel(CellField(Data, i - 1).DisplayLabel());
        CellField(Flag, i).SetTag(CellField(Flag, i - 1).Tag());
    }
    static const QStringList families { Data, DataKey, DetailKey, Flag, Price, Barcode };
    // A column added at the end has nothing to its right, so the rows need no change.
    if (at < m_columnCount) {
        // A posted row may move behind rows of the same colour: visit the rows by bookmark.
        for (const TBookmark row : RowBookmarks()) {
            m_matrix->GotoBookmark(row);
            m_matrix->Edit();
            for (const QString &name : families) {
                for (int i = m_columnCount; i > at; --i)
                    Put(CellField(name, i), CellField(name, i - 1).Value());
                Put(CellField(name, at), QVariant());
            }
            m_matrix->Post();
        }
    }
    SetCaption(at, size);
    // The tag marks the column as a whole; the flag bit set in PlaceRow() marks just the cell
    // whose row caused the insertion.
    CellField(Flag, at).SetTag(FlagOutsideGroup);
}

// Collects the full list before the caller edits anything, and leaves the cursor behind the last
// row, so callers have to position it themselves.
std::vector<TBookmark> TCSDataSet::RowBookmarks() const
{
    m_matrix->CheckBrowseMode();
    std::vector<TBookmark> rows;
    for (m_matrix->First(); !m_matrix->Eof(); m_matrix->Next())
        rows.push_back(m_matrix->Bookmark());
    return rows;
}

// Returns the 0-based row at or after from, or -1. One colour may have several rows, and passing
// the last hit plus one finds the next. The colour is compared exactly, without trimming.
int TCSDataSet::FindColorRow(const QString &color, int from) const
{
    const TField &code = m_matrix->FieldByName(ColCode);
    for (int row = from; row < m_matrix->RecordCount(); ++row)
        if (m_matrix->ValueAt(row, code).toString() == color)
            return row;
    return -1;
}

void TCSDataSet::LoadMatrix()
{
    m_unplaced.clear();
    m_protected.clear();
    {
        // The inner block ends before OnUnplacedRows is called, so the handler runs after this
        // object is gone and with the guards back on.
        ControlsFrozen frozen(*m_matrix);
        m_matrix->Close();
        SetGuards(false);
        m_columnCount = 0;
        TDataSet *item = m_itemSource ? m_itemSource->DataSet() : nullptr;
        QVariant group;
        if (item && item->Active() && !item->IsEmpty())
            if (const TField *sizeGroup = item->FindField(QStringLiteral("SZ_ID")))
                group = sizeGroup->Value();
        // Locate() also puts the size table on the group's row, which the loop below reads its
        // codes from.
        const bool hasGroup
            = !group.isNull() && m_sizeMDS->Active() && m_sizeMDS->Locate(QStringLiteral("ID"), group);
        for (int i = 1; i <= m_maxSize; ++i) {
            const QString size = hasGroup ? m_sizeMDS->FieldByName(ColumnName(i)).AsString() : QString();
            TField &data = CellField(Data, i);
            data.SetVisible(!size.trimmed().isEmpty());
            SetCaption(i, size);
            if (data.Visible())
                ++m_columnCount;
            // Clears the outside-group mark that a previous item may have left on the column.
            CellField(Flag, i).SetTag(0);
        }
        m_matrix->Open();
        if (item) {
            const int itemId = ItemId();
            TDataSet *detail = m_detailSource ? m_detailSource->DataSet() : nullptr;
            TDataSet *data = m_dataSource ? m_dataSource->DataSet() : nullptr;
            // One dataset may serve as both sources; its rows are then placed once, as detail and
            // data together. Otherwise the details go first, so that a colour still missing when
            // the data rows arrive is known to come from the data alone.
            const bool shared = detail && detail == data;
            if (detail && detail->Active())
                PlaceRows(*detail, true, shared, shared, itemId);
            if (data && !shared && data->Active())
                PlaceRows(*data, false, true, true, itemId);
            m_matrix->CheckBrowseMode();
            m_matrix->First();
        }
        SetGuards(true);
    }
    if (!m_unplaced.empty() && OnUnplacedRows)
        OnUnplacedRows(m_unplaced);
}

// Runs a source from first to last row and then returns it to the row it stood on. A separate
// detail dataset is taken without the item filter; rows that carry data are held to the current
// item.
void TCSDataSet::PlaceRows(TDataSet &source, bool isDetail, bool isData, bool filterItem, int itemId)
{
    ControlsFrozen frozen(source);
    source.CheckBrowseMode();
    const TBookmark current = source.Bookmark();
    const TField *itemField = source.FindField(QStringLiteral("IT_ID"));
    for (source.First(); !source.Eof(); source.Next()) {
        if (filterItem && (itemField ? itemField->AsInteger() : 0) != itemId)
            continue;
        if (OnValidRecord && !OnValidRecord(source))
            continue;
        PlaceRow(source, isDetail, isData);
    }
    if (source.BookmarkValid(current))
        source.GotoBookmark(current);
}

// Must be called while the source still stands on the row, because its bookmark is what
// SaveMatrix() later recognises the row by.
void TCSDataSet::NoteUnplaced(TDataSet &source, const TCSRowData &data, bool isData)
{
    m_unplaced.push_back({ data.Color, data.Size, data.Barcode, data.Value, data.DataId, isData });
    if (isData)
        m_protected.push_back({ source.Bookmark(), data.DataId });
}

void TCSDataSet::PlaceRow(TDataSet &source, bool isDetail, bool isData)
{
    TCSRowData row;
    // With no OnGetData the rows cannot be read, so they are noted with default values, and the
    // data rows stay protected from a save.
    if (!OnGetData) {
        NoteUnplaced(source, row, isData);
        return;
    }
    OnGetData(source, row);
    const QString size = row.Size.trimmed();
    int flags = 0;
    int column = FindColumn(size);
    if (column == 0) {
        if (m_unknownSizes == TUnknownSizes::No || m_columnCount >= m_maxSize) {
            NoteUnplaced(source, row, isData);
            return;
        }
        flags |= FlagOutsideGroup;
        // Only a blank size goes to the left, and only with atLeft; an unknown size that has a
        // code is added after the last column in either mode.
        column = size.isEmpty() && m_unknownSizes == TUnknownSizes::atLeft ? 1 : m_columnCount + 1;
        InsertColumn(column, size);
    }
    const TField &flagField = CellField(Flag, column);
    // Looked up after InsertColumn(), which posts rows and may change their order.
    int target = FindColorRow(row.Color, 0);
    if (target < 0 && isData && !isDetail)
        flags |= FlagColorFromData;
    // In All mode a second detail for the same colour and size is not merged: if red M is taken,
    // the next red row with a free M cell is used, or a new red row is appended when there is
    // none.
    if (target >= 0 && m_displayMode == TCsDisplayMode::All && isDetail
        && (m_matrix->ValueAt(target, flagField).toInt() & FlagDetail)) {
        flags |= FlagDetailTwice;
        do
            target = FindColorRow(row.Color, target + 1);
        while (target >= 0 && (m_matrix->ValueAt(target, flagField).toInt() & FlagDetail));
    }
    if (target < 0) {
        m_matrix->Append();
        Put(m_matrix->FieldByName(ColCode), row.Color);
        if (isData && !isDetail)
            Put(m_matrix->FieldByName(ColFlag), (flags & FlagColorFromData) ? FlagColorFromData : 0);
    } else {
        // Record numbers start at 1, while FindColorRow() counts from 0.
        m_matrix->SetRecNo(target + 1);
        m_matrix->Edit();
    }
    const int old = CellField(Flag, column).AsInteger();
    if (isDetail)
        flags |= FlagDetail;
    if (isData)
        flags |= FlagData;
    if (isDetail) {
        // The first detail keeps the cell's key, price and barcode; a further one only sets the
        // flag.
        if (old & FlagDetail) {
            flags |= FlagDetailTwice;
        } else {
            Put(CellField(DetailKey, column), row.DetailId);
            Put(CellField(Price, column), row.Price);
            Put(CellField(Barcode, column), row.Barcode);
        }
    }
    if (isData) {
        TField &value = CellField(Data, column);
        if (!(old & FlagData)) {
            Put(CellField(DataKey, column), row.DataId);
            Put(value, row.Value);
        } else if (m_displayMode == TCsDisplayMode::Sum) {
            // Sum adds to the cell, so values 3 and 4 show as 7, and DT_ID stays that of the first
            // row.
            Put(value, value.AsFloat() + row.Value.toDouble());
        } else {
            // The cell keeps its first value, and the second row is protected so that the save
            // neither changes nor deletes it.
            flags |= FlagDataTwice;
            NoteUnplaced(source, row, true);
        }
    }
    // Merged with the old bits, so a cell filled by a detail row and later by a data row carries 1
    // + 2 = 3.
    Put(CellField(Flag, column), flags | old);
    m_matrix->Post();
}

// Both the position and the key have to match an entry noted during the load.
bool TCSDataSet::IsProtected(TDataSet &source, int dataId) const
{
    const TBookmark bookmark = source.Bookmark();
    return std::any_of(m_protected.begin(), m_protected.end(),
        [&](const Protected &p) { return p.bookmark == bookmark && p.dataId == dataId; });
}

// A text of blanks counts as empty. For numbers only null is empty, so 0 is a value and gets
// saved.
bool TCSDataSet::CellHasValue(int row, int column) const
{
    const QVariant value = m_matrix->ValueAt(row, CellField(Data, column));
    if (m_dataType == ftString)
        return !value.toString().trimmed().isEmpty();
    return !value.isNull();
}

// Returns the 0-based row and sets the 1-based column, or returns -1 and leaves column alone. A
// row with a key is found by DT_ID; one without a key matches only in Distinct mode, by colour and
// size.
int TCSDataSet::FindCell(const TCSRowData &data, int &column) const
{
    const TField &code = m_matrix->FieldByName(ColCode);
    const bool needsText = m_displayMode == TCsDisplayMode::All && m_dataType == ftString;
    for (int row = 0; row < m_matrix->RecordCount(); ++row) {
        for (int i = 1; i <= m_columnCount; ++i) {
            bool match = false;
            if (data.DataId != 0)
                match = m_matrix->ValueAt(row, CellField(DataKey, i)).toInt() == data.DataId;
            else if (m_displayMode == TCsDisplayMode::Distinct)
                match = ColumnSize(i) == data.Size.trimmed()
                    && m_matrix->ValueAt(row, code).toString().trimmed() == data.Color.trimmed();
            // In All mode a cleared text cell no longer counts as the row's cell, so SaveMatrix()
            // deletes the row: emptying the barcode of data row 12 removes row 12. A cleared
            // number still matches and is written back as null.
            if (match && needsText)
                match = CellHasValue(row, i);
            if (match) {
                column = i;
                return row;
            }
        }
    }
    return -1;
}

// The target must already be in edit or insert state and OnSetData must be set. The cell is read
// by row number, so the matrix cursor does not move.
void TCSDataSet::WriteCell(TDataSet &target, int row, int column)
{
    OnSetData(target, m_matrix->ValueAt(row, m_matrix->FieldByName(ColCode)).toString(), ColumnSize(column),
        m_matrix->ValueAt(row, CellField(Data, column)),
        m_matrix->ValueAt(row, CellField(Price, column)).toDouble(),
        m_matrix->ValueAt(row, CellField(DetailKey, column)).toInt());
}

// Works in two passes: existing data rows are updated or deleted first, then cells without a data
// key are appended. Without an item, open data or an open matrix nothing is written.
void TCSDataSet::SaveMatrix()
{
    TDataSet *item = m_itemSource ? m_itemSource->DataSet() : nullptr;
    TDataSet *data = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!item || !data || !data->Active() || !m_matrix->Active())
        return;
    const int itemId = ItemId();
    m_matrix->CheckBrowseMode();
    ControlsFrozen frozenMatrix(*m_matrix);
    ControlsFrozen frozenData(*data);
    data->CheckBrowseMode();
    const TField *itemField = data->FindField(QStringLiteral("IT_ID"));
    const bool distinct = m_displayMode == TCsDisplayMode::Distinct;
    int index = 0;
    // The index stays put after a delete because the next row takes the freed place: once record 2
    // is deleted, the former record 3 is read as record 2.
    while (index < data->RecordCount()) {
        data->SetRecNo(index + 1);
        if ((itemField ? itemField->AsInteger() : 0) != itemId || (OnValidRecord && !OnValidRecord(*data))) {
            ++index;
            continue;
        }
        TCSRowData row;
        if (OnGetData)
            OnGetData(*data, row);
        if (IsProtected(*data, row.DataId)) {
            ++index;
            continue;
        }
        int column = 0;
        const int cell = FindCell(row, column);
        if (cell >= 0) {
            if (OnSetData) {
                data->Edit();
                WriteCell(*data, cell, column);
                data->Post();
            }
            ++index;
        } else if (distinct) {
            // Distinct mode only updates: a row without a cell is kept, and no rows are appended
            // below.
            ++index;
        } else {
            data->Delete();
        }
    }
    if (!distinct && OnSetData) {
        for (int row = 0; row < m_matrix->RecordCount(); ++row) {
            for (int i = 1; i <= m_columnCount; ++i) {
                // Cells with a data key were handled in the first pass; appending them here would
                // double their rows.
                if (m_matrix->ValueAt(row, CellField(DataKey, i)).toInt() != 0 || !CellHasValue(row, i))
                    continue;
                data->Append();
                WriteCell(*data, row, i);
                data->Post();
            }
        }
    }
    data->First();
}
