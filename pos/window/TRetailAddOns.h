#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <vector>

namespace fb {
class Transaction;
}

// The add-ons of a sale line without widgets: the add-on rows of the item
// features, the two lists of a line (extras and removals) and the IS_ADDONS
// text, which holds 32-bit little-endian integers, four bytes each: the IF_ID
// of every chosen extra, then the negated IF_ID of every chosen removal.

// An add-on group (IF_TBNO 13) or an add-on of group code c (IF_TBNO 30000 + c).
struct TAddOnRecord
{
    qint32 Id = 0;
    qint32 TableNo = 0;
    QString Code;
    QString Description;
    bool Chosen = false;
};

// The add-on groups and add-ons of the item features.
std::vector<TAddOnRecord> LoadAddOnRecords(fb::Transaction &transaction);
// The add-on group (IF13_ID) of the item with barcode; 0 when none.
qint32 AddOnGroupOfBarcode(fb::Transaction &transaction, const QString &barcode);

// The values of an add-on text: as many whole groups of four bytes as it holds
// (a shorter tail is not read).
std::vector<qint32> DecodeAddOns(const QByteArray &text);
QByteArray EncodeAddOnValues(const std::vector<qint32> &values);

// The screen of one line: the group's name and its two lists (Built false until
// made from the group).
struct TAddOnLists
{
    bool Built = false;
    QString GroupName;
    std::vector<TAddOnRecord> Extras;
    std::vector<TAddOnRecord> Removals;

    // The line's add-on text of the chosen entries.
    QByteArray Text() const;
    // Marks the entries the text names chosen (a positive value among the extras,
    // zero or negative by its absolute value among the removals); values not in
    // the lists are ignored.
    void Mark(const QByteArray &text);
    // Toggles the entry of a key's tag (IF_ID of an extra, -IF_ID of a removal);
    // its new state, false when no entry has that tag.
    bool Toggle(qint32 tag);
    // The entry of a key's tag, nullptr when none.
    const TAddOnRecord *Entry(qint32 tag) const;

private:
    TAddOnRecord *FindEntry(qint32 tag);
};

// The lists of a line of group (an IF_ID of a group row; 0 none) and kind with its
// add-on text: made from the group's add-ons when the group code is a number and
// marked from the text; a void (1) or return (3) line keeps what the text marked
// but shows no group name.
TAddOnLists AddOnListsOfLine(const std::vector<TAddOnRecord> &records, qint32 group, qint32 kind,
                             const QByteArray &text);

// The place of add-on key n (from 1) of a section whose keys start offset pixels
// lower (0 the first section, 36 the second), keys w by h, four keys a row.
QRect AddOnKeyRect(int n, int offset, int w, int h);
// The first key number of the second section after n keys: the next multiple of four.
int AddOnSecondSectionStart(int n);
