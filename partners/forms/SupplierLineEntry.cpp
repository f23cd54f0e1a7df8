/*
 * Tests an imported barcode against GETPRICE, and enters text in a line's field with the record
 * cycle's look-ups on or held off.
 */
#include "SupplierLineEntry.h"

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/GenForm.h>

#include <core/data/field.h>
#include <core/db/fbquery.h>

#include <QScopeGuard>

bool SupplierBarcodeExists(fb::Transaction &transaction, const QString &barcode)
{
    return fb::SelectValue(transaction, QStringLiteral("SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)"),
                           {{QStringLiteral("BARCODE"), barcode}})
        .isValid();
}

void SetLookedUpText(T_GenForm &form, TField &field, const QString &text, bool lookUp)
{
    T_GenBase *cycle = form.Controller();
    if (cycle && !lookUp)
        cycle->LookupsDisabled = true;
    // Runs also when SetText throws, so a failed entry cannot leave look-ups disabled for the next
    // field.
    const auto clearMark = qScopeGuard([cycle] {
        if (cycle)
            cycle->LookupsDisabled = false;
    });
    field.SetText(text);
    // The found row, when the data change did not copy it (display updates off).
    form.CopyLookupValues(field);
}
