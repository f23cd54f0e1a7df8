#pragma once

#include "gridmodel.h"

// An item the lines know: its barcode and the price a line takes when it is chosen.
struct TLineItem
{
    QString Barcode;
    QString Price;
};

// The item lines of a sales document ("Πωλήσεις") whose series takes the retail price with VAT,
// written from their rules: a key on the empty lines starts a line and goes into its barcode; a
// barcode of no item is refused; a barcode taken chooses the item (quantity 1, its price, no
// discount), also again over the same one; until then only the barcode is entered. Enter and
// Tab walk the barcode, quantity, price, discount and value, and past the value go to the next
// line or start one; Down on the last line starts one, never from a line without item, which is
// dropped as the cursor leaves it. Escape puts a typed cell back (a line without item goes with
// its barcode), posts a line being typed and starts the next, posts a line being edited (a stored
// line a typed value was offered to, taken or refused, the value it had or another), or walks to
// the last line and from there to the footer. The delete command deletes the current line, the cursor keeping its column. Αποδοχή, Insert and a close
// take the cell being typed (a value refused keeps the window open, but the click on Αποδοχή drops
// a line without item) and save, a close only when answered Yes; without lines nothing is saved,
// and a close then cancels the document. What the window shows as
// due is what the lines add up to. Model columns: 0 the barcode, 1 the quantity, 2 the price,
// 3 the discount, 4 the value (walked, never typed).
class TDocumentLinesModel : public TGridModel
{
public:
    // items: the barcodes the look-up finds; refused: codes it finds no item for.
    TDocumentLinesModel(QList<TLineItem> items, QStringList refused);

    QList<TGridStep::TKind> Vocabulary() const override;
    QString ValueFor(std::mt19937 &random, int serial) const override;
    // The lines' sum, as the payable shows it.
    double Payable() const;
    // The line has its item.
    bool HasItem(int row) const;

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
    void OkCommand() override;
    void CloseCommand(bool yes) override;
    QString Refusal(int row, int column, const QString &text) const override;
    bool Walks(int row, int column) const override;

private:
    // The focus is outside the lines: a key is ambiguous there.
    bool Unfocused();
    // The open cell taken; a barcode taken chooses its item.
    bool Take();
    // A new line at the end, the cursor in its barcode; the line left is posted.
    void AppendLine();
    // The current line left for row, the cursor in column where that line opens it: a line
    // without item is dropped, another posted.
    void Leave(int row, int column);
    // The focus leaves the lines: a line without item is dropped, the others posted.
    void LeaveLines();
    enum TSaveBy
    {
        ByOk,     // a click on Αποδοχή, which leaves the lines
        ByInsert, // the key, the focus staying in the lines
        ByClose,  // the window closed, the save question answered Yes
    };
    bool Save(TSaveBy by);

    QList<TLineItem> m_items;
    QStringList m_refused;
    // The current line, a stored one, was offered a typed value since it was last posted (it is
    // being edited, not typed anew), taken or refused, differing from the one it had or not.
    bool m_dirty = false;
};
