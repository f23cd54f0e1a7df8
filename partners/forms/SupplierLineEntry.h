#pragma once

#include <QString>

class T_GenForm;
class TField;

namespace fb {
class Transaction;
}

// The entry of an imported supplier line's look-up fields (barcode, supplier
// code) as if typed: the record cycle looks the text up and copies the found
// row's fields into the line, also while the line's display updates are off.

// Is the barcode known: "SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)" returns it.
bool SupplierBarcodeExists(fb::Transaction &transaction, const QString &barcode);

// Sets text through field's text entry. With lookUp false the form's skip-look-up
// mark is set around it, so the text is stored as typed; the mark is cleared
// again in every case. A look-up that finds nothing aborts (silently while the
// form's silent look-ups are on) and leaves the field as it was.
void SetLookedUpText(T_GenForm &form, TField &field, const QString &text, bool lookUp = true);
