#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// The fixed-width records of the partner chain's files written from Smile data:
// the triangle purchase file ("TRyymmdd.599") and the order files
// ("PRHD<store>.SEQ", "PRDT<store>.SEQ"). Pure functions; each record ends with
// CR LF. Document codes and item names go through code page 0 (DOS Greek 737),
// every other text stays in the Windows Greek code page.

// An amount in a fixed width: "%<width>.3f" with its blanks made "0"
// (-12.5 in 17 gives "0000000000-12.500").
QByteArray TriangleAmount(double value, int width);

// The triangle counter as written: padded on the left with "0" to 6.
QString TriangleCounterText(const QString &counter);
// The counter held in a document comment: the text between its first "<" and
// first ">" without blanks, when not empty and all digits; empty otherwise.
QString TriangleCounterInComment(const QString &comment);
// The order number of a related order code: characters 4 to 9 padded to 6 with "0".
QString TriangleOrderNumber(const QString &relatedOrderCode);
// The file's VAT code of a Smile VAT rate: 9 gives 3, 19 gives 5, 4.5 gives 1, 0
// gives 7 (within 0.0001); any other rate 0.
int TriangleVatCode(double rate);

// What one triangle record carries; which fields a kind writes is the record table's.
struct TTriangleRecord
{
    enum Kind { Header = 11, Line = 12, VatClass = 13 };
    Kind kind = Header;
    QString docType;       // up to 4
    QString supplierCode;  // pCode
    QString counter;       // the triangle counter
    QString docCode;       // pdDocum
    QDate relatedOrderDate; // poDate; blanks when invalid
    QDate docDate;         // pdDate
    QDate insDate;         // pdInsDate
    double net = 0;        // header net, line value, class net
    double vat = 0;        // header VAT, (line: order price), class VAT
    double total = 0;      // header total, line value + VAT, class net + VAT
    int lineCount = 0;     // header
    int vatClassCount = 0; // header
    QString orderNumber;   // line: related order number
    int orderLine = 0;     // line: ploNum
    QString itemCode;      // line: sCode
    double orderedQuantity = 0; // line: ploQuant
    double quantity = 0;   // header: sum of stQuant; line: stQuant
    int vatCode = 0;       // line and class
    QString feature;       // line: sFeature1
    double lineVat = 0;    // line: stFpaVal; class: its VAT
};

// One 290-character record and CR LF.
QByteArray TriangleRecord(const TTriangleRecord &record);

// The order number of an order code: the code without its 3-character series
// prefix as an integer, 0 when that is not a number.
int OrderNumberOfCode(const QString &poDocum);

// One order of the header file "PRHD<store>.SEQ".
struct TSmileOrderHeader
{
    QString store;
    QDate orderDate;
    QString orderCode;   // poDocum
    QString supplierCode; // pCode
    QDate dueDate;
    int promotion = 0;   // appended only above 0
};
QByteArray OrderHeaderRecord(const TSmileOrderHeader &header);

// One order line of the line file "PRDT<store>.SEQ".
struct TSmileOrderLine
{
    QString store;
    QDate orderDate;
    QString orderCode;
    QString itemCode;   // sCode
    QString itemName;   // sName
    double vatRate = 0; // Fpadata
    double quantity = 0; // ploQuant
    double standardCost = 0; // sStandcost
    double unitsPerPack = 0; // sUnitsRel
    QString supplierItemCode; // sSuplCode
};
QByteArray OrderLineRecord(const TSmileOrderLine &line);
