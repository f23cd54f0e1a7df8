/*
 * Hooks a field's validation so that a code typed during an insert is replaced by what NextCode
 * makes of it.
 */
#include "CodePattern.h"

#include <framework/recordforms/GenDbForm.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <memory>

void InstallNextCodePattern(T_GenDbForm &form, TFIBDataSet &dataSet, const QString &field, const QString &table)
{
    // Held by the handler and its copies alike; it keeps the handler's own SetAsString from asking
    // for another code.
    auto setting = std::make_shared<bool>(false);
    dataSet.FieldByName(field).OnValidate = [&form, &dataSet, field, table, setting](TField &code) {
        if (*setting || dataSet.State() != dsInsert)
            return;
        const QString next = NextCode(form.IBTransaction(), code.AsString(), field, table, QString(), 15);
        if (next == code.AsString())
            return;
        *setting = true;
        code.SetAsString(next);
        *setting = false;
    };
}
