/*
 * Small rules without any window or database access, used by the side table forms.
 */
#include "SideRules.h"

bool DepartmentRowMarked(const QVariant &itemVatId, const QVariant &departmentVatId,
    const QVariant &priceVatCode, const QVariant &departmentVatCode)
{
    // Nulls are tested first because toInt turns null into 0, which would make two missing VATs
    // look equal.
    if (itemVatId.isNull() || departmentVatId.isNull() || itemVatId.toInt() != departmentVatId.toInt())
        return true;
    return priceVatCode.isNull() || priceVatCode.toString() != departmentVatCode.toString();
}

bool IsItemFeatureTable(const QString &code)
{
    const int table = code.trimmed().toInt();
    for (int allowed : { 1, 2, 3, 4, 9, 21, 22, 23, 24 })
        if (table == allowed)
            return true;
    return false;
}

QString ColourBarcodePart(const QString &code)
{
    return code.left(3);
}
