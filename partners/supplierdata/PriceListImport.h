#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;

// What a new price-list line starts with: changed today, REC_VERSION 0, no
// discounts.
void SetNewPriceListLineDefaults(TDataSet &lines, const QDate &today);

// Reads the lines of a supplier's price-list file into the lines of one price
// list (IT_BARCODE, PLD_BUYPRICE, PLD_SALEPRICE, PLD_DISCP, PLD_DISCV,
// PLD_UPDDATE). Into a list without lines every accepted line is appended, its
// zero amounts left as the new line has them; into a list with lines a line of
// the same barcode (the first one) gets all four amounts when any differs, and
// an unknown barcode is appended. The lines stay pending until the list is saved.
class TPriceListImport final
{
public:
    // Sets the barcode of the current (new) line; by default only IT_BARCODE, the
    // window also fills the description of a known barcode.
    std::function<void(TDataSet &lines, const QString &barcode)> SetBarcode;
    QDate Today = QDate::currentDate();
    // Lines that could not be appended, each followed by " - Μη αναμενόμενο σφάλμα",
    // and lines refused for an amount, each named by FileName, its number and the field.
    QStringList Errors;
    QString FileName;

    void Import(TDataSet &lines, const QStringList &text, QChar separator);
};
