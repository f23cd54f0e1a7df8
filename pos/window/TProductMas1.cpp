#include "TProductMas1.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>
#include <core/ui/CursorGuard.h>

namespace {

// The value of the field in the n-th row (from 1) of the list; invalid when
// there is no list, no such field or no such row.
QVariant MaterialValue(TDataSet *materials, const QString &fieldName, int n)
{
    if (!materials || !materials->Active() || n < 1)
        return {};
    const TField *field = materials->FindField(fieldName);
    if (!field || n > materials->RecordCount())
        return {};
    const QVariant value = materials->ValueAt(n - 1, *field);
    return value.isValid() ? value : QVariant(0);
}

} // namespace

int TProductMas1::GetLineSeller(int n) const
{
    const QVariant value = MaterialValue(Materials, QStringLiteral("SL_ID"), n);
    return value.isValid() ? value.toInt() : -1;
}

double TProductMas1::GetLineValue(int n) const
{
    return MaterialValue(Materials, QStringLiteral("IS_VALUE"), n).toDouble();
}

int TProductMas1::CreateProductionDocument(fb::Transaction &transaction)
{
    const TCursorGuard hourglass;
    Request.FiscalYearId = MainState().FiscalYearId;
    Request.Materials.clear();
    const int rows = Materials && Materials->Active() ? Materials->RecordCount() : 0;
    for (int n = 1; n <= rows; ++n)
        Request.Materials.append({GetLineSeller(n), GetLineValue(n)});
    return ::CreateProductionDocument(transaction, Request);
}
