#pragma once

#include <QString>
#include <QVariant>

// The check of a tax department's row against its general-charge barcode: the
// row is marked when the barcode's item has no VAT (VATID), another VAT than the
// department's, or its price row has no or another VAT code than the
// department's VAT.
bool DepartmentRowMarked(const QVariant &itemVatId, const QVariant &departmentVatId,
    const QVariant &priceVatCode, const QVariant &departmentVatCode);

// The item feature tables the table list may hold: 1-4, 9 and 21-24. The code is
// read as a whole number; a text that is not one counts as 0.
bool IsItemFeatureTable(const QString &code);

// A colour's part in composed barcodes: the first three characters of its code.
QString ColourBarcodePart(const QString &code);
