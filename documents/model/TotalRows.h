#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace fb {
class Transaction;
}

// The row types of the period totals ITEMPTOTAL and ACCOUNTTOTAL: a balance sums
// the opening and movement rows; the closing rows make a closed year sum to zero.
enum TTotalRowType : int
{
    trtClosing = -1,
    trtOpening = 0,
    trtMovement = 1,
};

// The figures added to an item total row.
struct TItemTotalAmounts
{
    double Q1 = 0;   // quantity in
    double Q2 = 0;   // quantity out
    double V1 = 0;   // value in
    double V2 = 0;   // value out
    double NVIQ = 0; // quantity in without value
    double NVOQ = 0; // quantity out without value
};

// The one statement that writes total rows: each call adds its figures to the row
// of its key (ITEMPTOTAL: variant, type, warehouse, period; ACCOUNTTOTAL: party,
// type, period) or inserts the row, so a key never gets two rows and two stations
// never insert one twice (the key's constraint makes the later insert fail, and
// its retry adds). Statements are prepared once per object, on its transaction;
// a failing statement throws.
class TTotalRows
{
public:
    explicit TTotalRows(fb::Transaction &transaction);
    ~TTotalRows();
    TTotalRows(const TTotalRows &) = delete;
    TTotalRows &operator=(const TTotalRows &) = delete;

    // ipId may be null (an item without variant); an empty barcode is stored as null.
    void AddItemRow(int type, int fpId, const QVariant &ipId, const QVariant &itId, int whId,
                    const TItemTotalAmounts &amounts, const QString &barcode);
    void AddAccountRow(int type, int fpId, int accId, double v1, double v2, double tzr = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
