#pragma once

#include "gridsteps.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <random>
#include <vector>

// A column of a grid as its model knows it: what the clerk types or picks there.
struct TModelColumn
{
    enum TKind
    {
        Text,    // typed text, at most Size characters
        Number,  // a typed number; anything else is refused
        List,    // a look-up cell: its list opens as the cursor enters the column
        Passive, // walked through, never typed into
    };

    TModelColumn() = default;
    TModelColumn(QString field, TKind kind, int size = 0, bool required = false)
        : Field(std::move(field)), Kind(kind), Size(size), Required(required)
    {
    }

    // The grid column's field.
    QString Field;
    TKind Kind = Text;
    int Size = 0;
    // A row left without it is refused.
    bool Required = false;
    // List: the texts of its list in order, and what each stores as the rows are compared.
    QStringList Items;
    QStringList ItemValues;
};

// One row as the model holds it: its cells in model column order, as the rows are compared.
struct TModelRow
{
    QStringList Cells;
    // Its place among the stored rows (the order of the keys): the seed rows 1.., a new row
    // the next number once a value of it is taken; 0 while it has none.
    int Key = 0;
    // Not yet in the database (appended since the last save).
    bool New = true;
};

// What a grid must hold after each step, written from the grid's rules (gridfuzz/README.md),
// not from its code: the rows and the cursor as a clerk sees them, the open cell and its
// text, an open look-up list, what the last save committed. Apply drives it; a step the rules
// leave open makes the sequence ambiguous (Ambiguity says why) and it is not compared.
class TGridModel
{
public:
    explicit TGridModel(QList<TModelColumn> columns);
    virtual ~TGridModel();

    void Apply(const TGridStep &step);

    // The rows the database holds, each as "cell/cell/..." in the order of their keys.
    virtual QStringList Stored() const;
    // The steps this grid's window knows.
    virtual QList<TGridStep::TKind> Vocabulary() const = 0;
    // The window has "Μεταβολή", which a clerk may give before anything else.
    virtual bool HasEditCommand() const { return false; }
    // The window has "Ακύρωση", and its Escape asks the save question of a code table.
    virtual bool HasCancelCommand() const { return false; }
    // A value to type into the cursor's cell as step serial of a sequence (now and then one
    // the cell refuses); empty where nothing is typed.
    virtual QString ValueFor(std::mt19937 &random, int serial) const;

    const QList<TModelColumn> &Columns() const { return m_columns; }
    const std::vector<TModelRow> &Rows() const { return m_rows; }
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    // Keys reach the grid (not a button the focus went to).
    bool Focused() const { return m_focused; }
    bool Closed() const { return m_closed; }
    // The cursor's cell is open: a key typed goes into it.
    bool CellOpen() const { return m_open; }
    QString Ambiguity;
    // The messages the steps showed, in order (a refusal's text or its kind).
    QStringList Shown;

protected:
    // The steps, as the grid's rules say.
    virtual void TypeText(const QString &text);
    virtual void TabKey() = 0;
    virtual void EnterKey() = 0;
    virtual void UpKey() = 0;
    virtual void DownKey() = 0;
    virtual void InsertKey() = 0;
    virtual void DeleteCommand() = 0;
    virtual void EscapeKey() = 0;
    virtual void ClickCell(int row, int column) = 0;
    // A click on the grid's empty area under its last row (in any column: the cursor stays).
    virtual void ClickUnder();
    virtual void EditCommand() {}
    virtual void OkCommand() = 0;
    virtual void CloseCommand(bool yes) = 0;
    // The window's "Ακύρωση", its question answered yes or no.
    virtual void CancelCommand(bool yes);

    // Why the cell refuses text for row (empty: it takes it).
    virtual QString Refusal(int row, int column, const QString &text) const;
    // A cell's text as the rows are compared (numbers as numbers).
    virtual QString Normalised(int column, const QString &text) const;

    // The open cell's text is taken into its row; false when refused (its message shown, the
    // cell stays open with it).
    bool TakeCell();
    // The row's cells the clerk types into all empty (a new row left so is dropped).
    virtual bool RowEmpty(int row) const;
    // What a new row's cell holds before anything is typed (empty unless the grid fills it).
    virtual QString NewCell(int column) const;
    // A typed value or another item was taken into the cell: the grid's own consequences of it.
    virtual void CellTaken(int row, int column);
    // The next (or previous) column of the walk in row after column; -1 past the end.
    virtual bool Walks(int row, int column) const;
    int NextStop(int row, int column, int step) const;
    int FirstStop(int row) const;
    // The cursor moves to (row, column); the cell's editor or list opens as the grid opens it.
    virtual void MoveTo(int row, int column);
    void CloseEditor();
    // The cursor's look-up cell opens its list.
    void OpenList();
    // A click outside the open list closes it: the item moved to becomes the cell's choice.
    void HoldList();
    // A list closed by a click outside it left a choice other than the cell's item.
    bool ListChoicePending() const;
    // The open cell still holds the text it was refused with (nothing typed since): a click on
    // another cell puts it back instead of offering it again.
    bool StillRefused() const { return m_open && m_refusedHeld && m_text == m_refusedText; }
    void Ambiguous(const QString &why);
    // A click on a cell of a grid whose rows are typed one at a time (the document lines, the
    // payment rows): the cursor's own cell (unless the click brings the focus from outside the
    // grid) and a cell its row does not open are the click's to say; a value refused already is
    // put back and a value typed is taken first (take: false when refused); then the cursor moves
    // to the column in its row, or leaves the row for the cell (leave).
    void ClickRowCell(int row, int column, bool focusing, const std::function<bool()> &take,
                      const std::function<void(int row, int column)> &leave);

    QList<TModelColumn> m_columns;
    std::vector<TModelRow> m_rows;
    std::vector<TModelRow> m_committed;
    int m_row = 0;
    int m_column = 0;
    // The open cell: its text, whether a key typed next replaces it (opened with its text
    // selected) and whether the clerk typed into it.
    bool m_open = false;
    bool m_fresh = false;
    bool m_typed = false;
    QString m_text;
    // The text the open cell was refused with, while it is open.
    bool m_refusedHeld = false;
    QString m_refusedText;
    // An open look-up list, its highlighted item (-1 none) and whether the clerk moved in it.
    bool m_listOpen = false;
    int m_highlight = -1;
    bool m_moved = false;
    // A click outside closed the list: the item moved to shows in the cell as its choice, taken
    // with it (-1: none).
    int m_choice = -1;
    // The letters typed into the open cell's list so far: its search runs on with each.
    QString m_search;
    bool m_focused = true;
    bool m_closed = false;
    // The step being applied answers its save question "Ακύρωση" (TGridStep::Stay).
    bool m_stay = false;
    // A click into the open cell put the caret where it landed: where keys go next is open.
    bool m_caretPlaced = false;
    int m_lastKey = 0;
};

// Rows a code table starts from, and the rules of its table beyond the columns.
struct TCodeTableRules
{
    std::vector<QStringList> Seed;
    // The grid lists its rows by model column OrderBy (-1: by key) once they are read again.
    int OrderBy = -1;
    // The values typed into a column, by model column (none: a column's kind chooses).
    std::vector<QStringList> Values;
    // Why a typed value is refused beyond the column's kind (a code's form, a code in use).
    std::function<QString(const std::vector<TModelRow> &rows, int row, int column, const QString &text)> Refusal;
    // The cells a new row comes with, by model column (none: empty).
    QStringList NewRow;
    // What a value taken into a cell does to its row beyond the cell (a code that brings its
    // description, an item that shows in the other cells of its look-up).
    std::function<void(TModelRow &row, int column)> Taken;
    // Why the save refuses the rows as a whole (the window stays, the rows as they are).
    std::function<QString(const std::vector<TModelRow> &rows)> SaveRefusal;
};

// A code table edited in its grid (T_AForm): Down on the last row, Tab from its last cell and
// a key on an empty table start a row, Enter walks and stays on the last cell, Insert saves and
// starts a row, the delete command deletes the current row, Escape puts a typed cell back or
// saves and closes, OK saves and closes, a close asks the save question; "Ακύρωση" to that
// question keeps the window on the rows typed; the window's "Ακύρωση" drops every change since
// the last save once its question is answered Yes.
class TCodeTableModel : public TGridModel
{
public:
    TCodeTableModel(QList<TModelColumn> columns, TCodeTableRules rules);

    QList<TGridStep::TKind> Vocabulary() const override;
    bool HasEditCommand() const override { return true; }
    bool HasCancelCommand() const override { return true; }
    QString ValueFor(std::mt19937 &random, int serial) const override;

protected:
    void TypeText(const QString &text) override;
    void TabKey() override;
    void EnterKey() override;
    void UpKey() override;
    void DownKey() override;
    void InsertKey() override;
    void DeleteCommand() override;
    void EscapeKey() override;
    void ClickCell(int row, int column) override;
    void ClickUnder() override;
    void EditCommand() override;
    void OkCommand() override;
    void CloseCommand(bool yes) override;
    void CancelCommand(bool yes) override;
    QString Refusal(int row, int column, const QString &text) const override;
    void MoveTo(int row, int column) override;
    QString NewCell(int column) const override;
    void CellTaken(int row, int column) override;
    // A new row with nothing taken into it yet, whatever it came with, or with every cell empty.
    bool RowEmpty(int row) const override;

private:
    // Leaving the current row for another: an empty new row is dropped, any other must hold
    // its required cells; false when refused.
    bool LeaveRow();
    void AppendRow();
    // Settles the grid before a save, a close, an Insert or a delete: the cell taken and an
    // empty new row dropped; false when the cell refused its value.
    bool Settle();
    // Whether a row holds every required cell; a refused one keeps the cursor in its cell.
    bool RowComplete(int row) const;
    void RefuseRow();
    // The save: every row must hold its required cells (the cursor's, refused, keeps the
    // cursor in its cell as leaving it does); then the rows are committed.
    bool Save();
    bool Modified() const;
    void Reread();
    // Ακύρωση answered to the save question: the window stays on what was typed.
    void StayAfterQuestion();

    TCodeTableRules m_rules;
};
