#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TItemRec;

namespace fb {
class Transaction;
}

// The condition of an item search code: the scanned or typed code is bound as
// :CODE, never pasted into the statement. In prefix mode (0) a "*" is added at
// the end; every "*" is the wildcard "%", and a code holding one is matched with
// LIKE, any other by equality.
struct TItemCodeCondition
{
    QString Sql;   // "IT_BARCODE LIKE :CODE" or "IT_BARCODE = :CODE"
    QString Code;  // the value of :CODE
};
TItemCodeCondition ItemCodeCondition(const QString &code, qint32 mode);

// One row offered when a code matches several items.
struct TItemChoice
{
    qint32 PriceId = 0;
    QString Barcode;
    QString Description;
    double Price = 0.0;
};
// Shows the rows and answers the index chosen, -1 when the list was cancelled.
using TItemChooser = std::function<int(const QList<TItemChoice> &rows)>;

struct TItemLookupContext
{
    qint32 PriceListId = 0;       // the customer's price list (ACC_PRICEID)
    bool ListAsDiscount = false;  // TIMOKATALOGOS_POSOSTO: price lists are discount percentages
    bool LoadComponents = true;   // the engine's LineCommitMode is off
    qint32 CurrencyDecimals = 2;
};

// The engine's item look-up: 1 found (item filled), 0 a list was cancelled or
// the code is empty, -1 no item. Its statements are prepared once per finder.
class TRetailItemFinder
{
public:
    explicit TRetailItemFinder(fb::Transaction &transaction);
    ~TRetailItemFinder();
    TRetailItemFinder(const TRetailItemFinder &) = delete;
    TRetailItemFinder &operator=(const TRetailItemFinder &) = delete;

    qint32 Find(const QString &code, qint32 mode, const TItemLookupContext &context, TItemRec &item,
                const TItemChooser &choose);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One look-up with a finder of its own.
qint32 FindRetailItem(fb::Transaction &transaction, const QString &code, qint32 mode,
                      const TItemLookupContext &context, TItemRec &item, const TItemChooser &choose);
