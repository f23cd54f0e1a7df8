#pragma once

class TDataSource;
class TField;

// What the window bases need to know of a data-aware control: data-aware edits,
// memos, grids and look-up combos implement it beside their widget class, and the
// bases find it with dynamic_cast on the focused widget or its parents.
class TDataControl
{
public:
    enum TKind { DbEdit, DbMemo, DbGrid, DbLookupCombo };

    virtual ~TDataControl() = default;

    virtual TKind DataControlKind() const = 0;
    virtual TDataSource *DataControlSource() const = 0;
    // The field the control edits; for a grid the field of the selected column.
    // Null when there is none.
    virtual TField *DataControlField() const = 0;
    // The control does not let the user change values.
    virtual bool DataControlReadOnly() const = 0;
    // A grid that selects whole rows instead of cells.
    virtual bool DataControlRowSelect() const { return false; }
    // Closes an open drop-down list, accepting the selected entry.
    virtual void DataControlCloseUp() {}
};
