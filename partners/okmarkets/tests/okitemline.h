#pragma once

#include <connectors/files/tests/fixedline.h>

#include <QString>

// An item line with the fields the tests vary: barcode (position 9), chain code
// (29), description (35), price in cents (93), VAT category (118), price kind (4).
inline QString OkItemFileLine(const QString &barcode, const QString &code, const QString &desc, int cents,
                              const QString &kind = QString(), const QString &vat = QStringLiteral("2"))
{
    return FixedLine({{4, kind},
                        {9, barcode},
                        {29, code},
                        {35, desc},
                        {93, QString::number(cents).rightJustified(6, u'0')},
                        {118, vat},
                        {121, QStringLiteral("1")},
                        {122, QStringLiteral("02")},
                        {124, QStringLiteral("03")},
                        {171, QStringLiteral("ΤΕΜ")},
                        {479, QStringLiteral("Τρόφιμα")},
                        {505, QStringLiteral("Γαλακτοκομικά")},
                        {546, QStringLiteral("Γάλα")}});
}
