#pragma once

#include <QChar>
#include <QString>

// The VAT class of a VAT code character, 1 to 8: "1".."8", "A".."H", "a".."h",
// the Greek capitals "Α".."Θ" and small letters "α".."θ" in their order; 0 for any
// other character. The document forms and the document calculator find the VAT
// class of a line with it.
int VatCodeToIndex(QChar code);

// A VAT code is accepted when it is empty or its first character has a VAT class.
bool IsAcceptedVatCode(const QString &code);
