#pragma once

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The record kinds of the handheld order files, as the record-kind chooser offers them.
namespace TerminalRecordKind {
constexpr int Orders = 1;
constexpr int Labels = 2;
constexpr int Stock = 3;
constexpr int PriceLists = 4;
constexpr int Wastage = 5;
constexpr int Thefts = 6;
constexpr int Expired = 7;
constexpr int Receipts = 8;
constexpr int Invoicing = 9;
}

// One line of a handheld document: the 15-character barcode field, the
// 30-character description (its last character the VAT code), the quantity in
// thousandths and the price in hundredths.
struct TTerminalOrderLine
{
    QString Barcode;
    QString Description;
    qint64 Thousandths = 0;
    qint64 Hundredths = 0;
};

// One handheld document of an order file.
struct TTerminalOrder
{
    int Kind = 0;
    QDate Date;
    QString Text;
    QList<TTerminalOrderLine> Lines;
};

// The quantity a document form reads from a terminal line: the thousandths cut to
// two decimals (1234 gives 1.23).
double TerminalQuantity(qint64 thousandths);

// The import line of a terminal line for the document form: plain "barcode<30>quantity";
// extended with the description (without its VAT character), the VAT character and
// item type "0" in fields 7 to 9. The barcode and its separator take at most 16
// characters. Empty for a line whose barcode is blank.
QString TerminalImportLine(const TTerminalOrderLine &line, bool extended);

// The formats the stock, label, price and offer windows use.
enum class TTerminalLineFormat { Quantity, Price, PriceRecord };
QString TerminalLine(const TTerminalOrderLine &line, TTerminalLineFormat format);

// The lines "%-15s %8.2f" (barcode, counted quantity) of the stock documents at the
// positions (from 1) of a terminal's documents, for the stock counts; lines without
// barcode are left out.
QStringList CountTerminalLines(const QList<TTerminalOrder> &orders, const QList<int> &positions);

// The choice list of the documents of a kind: "%2d %-12.12s %-26.26s" of the
// position in the whole list (from 1), the date and the text; and the positions.
struct TTerminalChoice
{
    QStringList Texts;
    QList<int> Positions;
};
TTerminalChoice TerminalDocumentChoice(const QList<TTerminalOrder> &orders, int kind);

// The import lines of the chosen documents (positions from 1) of a kind.
QStringList TerminalImportLines(const QList<TTerminalOrder> &orders, int kind, const QList<int> &chosen,
                                bool extended);

// The handheld order-file reader of the terminal drivers; until that subsystem
// fills it, it answers false with "not available" in error.
using TPalmOrderFileReader = std::function<bool(const QString &fileName, QList<TTerminalOrder> &orders, QString &error)>;
TPalmOrderFileReader &ReadPalmOrderFile();

// The store-document picker of store data exchange: lets the user pick one of
// the handheld documents of the types and returns its lines as text; until that
// subsystem fills it, it answers false with "not available" in error.
using TStoreDocumentPicker =
    std::function<bool(const QList<int> &types, QChar separator, QString &text, QString &error)>;
TStoreDocumentPicker &SelectStoreDocumentLines();

// The transfer from a portable terminal: picks the station's enabled order
// terminal, has its driver bring the order file and reads it with
// ReadPalmOrderFile. The device registry (a layer above the documents) fills it;
// until then it answers false with "not available" in error. Cancelled: false
// with an empty error.
using TTerminalOrderReceiver = std::function<bool(QList<TTerminalOrder> &orders, QString &error)>;
TTerminalOrderReceiver &ReceiveTerminalOrders();

// The store-document types offered to a document form of a type: sales (2) type
// 3, purchases (1) types 1 and 8, nothing for the others.
QList<int> StoreDocumentTypesOf(int formType);

// The order file a terminal transfer leaves in the folder for a device number.
QString TerminalOrderFileName(const QString &folder, int deviceNumber);
