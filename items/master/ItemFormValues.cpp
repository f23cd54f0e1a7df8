/*
 * Calculates figures for an item from its prices and lot size, and translates between the item's
 * coded columns and a set of yes/no flags. ItemFlagsOf reads the columns and StoreItemFlags writes
 * them back, touching only fields whose value differs.
 */
#include "ItemFormValues.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

namespace {

QString FlagChar(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

void SetIfChanged(TField &field, const QVariant &value)
{
    if (field.Value() != value)
        field.SetValue(value);
}

} // namespace

double ItemMarkup2(double suggestedPrice, double contractPrice, double vatRate)
{
    if (contractPrice == 0)
        return 0;
    const double withVat = (1 + vatRate / 100) * contractPrice;
    return (suggestedPrice - withVat) * 100 / withVat;
}

// Net cost 10 and contract price 8 give 20; a cost up to 0.0001 gives 0, which avoids dividing by
// almost nothing.
double ItemMarkdown(double netCost, double contractPrice)
{
    if (netCost <= 0.0001)
        return 0;
    return (netCost - contractPrice) / netCost * 100;
}

int LogisticPackSize(int lotSize)
{
    // Goes downwards to find the largest divisor: 8 gives 4, 7 gives 1, and 0 gives 6.
    for (int size = 6; size > 1; --size)
        if (lotSize % size == 0)
            return size;
    return 1;
}

TItemFlags ItemFlagsOf(const TDataSet &item)
{
    auto text = [&item](const char *name) { return item.FieldByName(QLatin1String(name)).AsString(); };
    const TField &active = item.FieldByName(QStringLiteral("IT_ACTIVE"));
    const TField &flags = item.FieldByName(QStringLiteral("IT_FLAGS"));
    TItemFlags boxes;
    boxes.EShop = !flags.IsNull() && flags.AsInteger() == 2;
    boxes.EShopVisible = !flags.IsNull() && (flags.AsInteger() == 1 || flags.AsInteger() == 2);
    boxes.Active = active.AsString() != QStringLiteral("I");
    // A Null IT_ACTIVE counts as both active and available, while "C" is active but not available.
    boxes.Available = active.IsNull() || active.AsString() == QStringLiteral("A");
    boxes.CommonPrice = text("IT_COMMONPRICE") == QStringLiteral("T");
    boxes.PercentDiscount = text("IT_STICKERMODE") == QStringLiteral("T");
    boxes.PieceItem = (item.FieldByName(QStringLiteral("IT_SCALEFLAG")).AsInteger() & 1) != 0;
    boxes.Logistic = !flags.IsNull() && (flags.AsInteger() & 1) != 0;
    boxes.Local = text("IT_LOCAL") == QStringLiteral("T");
    return boxes;
}

void StoreItemFlags(TDataSet &item, const TItemFlags &flags)
{
    // Inactive wins: "I" is stored whatever Available says.
    const QString active = !flags.Active ? QStringLiteral("I") : flags.Available ? QStringLiteral("A")
                                                                                 : QStringLiteral("C");
    SetIfChanged(item.FieldByName(QStringLiteral("IT_ACTIVE")), active);
    TField &scale = item.FieldByName(QStringLiteral("IT_SCALEFLAG"));
    const int scaleBits = scale.AsInteger();
    // Only the lowest bit belongs to PieceItem; the others are kept, so 6 becomes 7. A Null column
    // stays Null while the flag is off.
    const int newScale = flags.PieceItem ? (scaleBits | 1) : (scaleBits & ~1);
    if (!(scale.IsNull() && newScale == 0))
        SetIfChanged(scale, newScale);
    TField &eshop = item.FieldByName(QStringLiteral("IT_FLAGS"));
    if (!eshop.IsNull() && eshop.AsInteger() != 0)
        SetIfChanged(eshop, flags.EShop ? 2 : 1);
    SetIfChanged(item.FieldByName(QStringLiteral("IT_COMMONPRICE")), FlagChar(flags.CommonPrice));
    SetIfChanged(item.FieldByName(QStringLiteral("IT_STICKERMODE")), FlagChar(flags.PercentDiscount));
    SetIfChanged(item.FieldByName(QStringLiteral("IT_LOCAL")), FlagChar(flags.Local));
}
