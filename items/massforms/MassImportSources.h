#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;
class TDataSet;

// The sources the mass item windows read their lines from.

// The record kind of the price lists in a portable terminal's order file.
inline constexpr int TerminalPriceListKind = 4;
// The format of a terminal line: barcode and price, or the price record of the
// offers leaflet.
enum class TMassTerminalFormat { Price, PriceRecord };

// The handheld terminals as the mass item windows reach them. The terminals and
// their document imports lie above the items, so the program fills these at
// start-up; until then the first two say that the function is not available
// and give nothing, the third gives no barcode.
struct TMassTerminalSources
{
    // The lines of the documents of a kind that the station's portable terminal
    // brings and the user ticks, one per line with a barcode in the format;
    // nothing (after saying why, when there is a reason) when none came.
    std::function<std::optional<QStringList>(QWidget *parent, int kind, TMassTerminalFormat format)>
        ReceiveLines;
    // The lines of the store-terminal document of a type that the user picks,
    // fields separated by a blank; nothing when none was picked.
    std::function<std::optional<QStringList>(int type)> PickStoreLines;
    // The barcodes among these that the station's store terminal prices today
    // (a row of its item list valid today); none without such a terminal.
    std::function<QStringList(const QStringList &barcodes)> BarcodesPricedToday;
};
TMassTerminalSources &MassTerminalSources();

// The terminal lines of the documents of a kind (MassTerminalSources().ReceiveLines).
std::optional<QStringList> ReceiveTerminalLines(QWidget *parent, int kind, TMassTerminalFormat format);

// The lines of the store-terminal document of type 6 that the user picks
// (MassTerminalSources().PickStoreLines).
std::optional<QStringList> PickPriceListStoreLines();

// Offers the error comments of an import: the question, then the print
// destination under "Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών".
void OfferMassImportErrors(const QStringList &comments, QWidget *parent);

// The typed filters of the mass windows: code and barcode ranges and the
// description, in the first three rows of the grid.
struct TRangeFilters
{
    QLineEdit *Code1;
    QLineEdit *Code2;
    QLineEdit *Barcode1;
    QLineEdit *Barcode2;
    QLineEdit *Desc;
};
TRangeFilters NewRangeFilters(QWidget *parent, QGridLayout *grid, int barcodeLength);

// A pair of linked drop-downs over one choice (code and description): the same
// rows in both, an empty row first for "none"; choosing in one chooses in the other.
struct TChoicePair
{
    QComboBox *Code = nullptr;
    QComboBox *Desc = nullptr;
    // The chosen row's code text and key (Null when none is chosen).
    QString CodeText() const;
    QVariant Key() const;
};
// Fills the pair from a statement of key, code and description columns.
TChoicePair NewChoicePair(QWidget *parent, const QString &sql, bool withNone = true);

// A text column of a list that the user types and the record engine looks up in
// another dataset (Origin: the column the look-up searches), copying the row found.
struct TLookedUpColumn
{
    const char *Name;
    int Size;
    const char *Origin;
};
void AddLookedUpColumns(TDataSet &dataSet, TDataSet *lookup, std::initializer_list<TLookedUpColumn> columns);
