#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The transfer files of the Casio batch registers, byte for byte: every line
// ends with CR LF and texts are the bytes the register reads.

// The three header lines of an FE3000 item file: 4 the PLU file, 16 the scanning-code file.
QByteArray CasioItemFileHeader(int fileNumber, const QDateTime &written);

// One FE3000 PLU item; an empty one (description blank, VAT digit '0',
// department and price 0) stands for a PLU number without an item.
struct TCasioPluItem
{
    qint32 Plu = 0;
    QByteArray Description; // already in the register's code page
    char Vat = '0';
    qint32 Department = 0;
    qint64 PriceCents = 0;
};

QByteArray CasioPluRecord(const TCasioPluItem &item, bool kitchenPrinter);

// The code an FE3000 scanning record carries, before its padding: a 5-character
// code of an item of type 2 gets "29" (barcode type 1) or "21" (type 2) and
// becomes an EAN-13; a code of 7 or more characters starting with "29" or "21"
// is cut to 7 and becomes an EAN-13; any other code stays.
QString CasioScanningCode(const QString &code, qint32 itemType, qint32 barcodeType);

// One FE3000 scanning record, number counted from 1; an empty code and
// description make a filler record.
QByteArray CasioScanningRecord(qint32 number, const QString &code, const QByteArray &description, char vat,
    qint32 department, qint64 priceCents);

// An FE300T description: Greek letters remapped to the register's letters,
// a double quote to '-', other characters as code page 1253.
QByteArray Casio300TDescription(const QString &text);

// One FE300T item: the code already padded to 13 digits or more.
struct TCasio300TItem
{
    QString Barcode;
    QByteArray Description;
    char Vat = '0';
    qint64 PriceCents = 0;
    qint32 Department = 0;
};

QByteArray Casio300TRecord(const TCasio300TItem &item);

// The fields of one line of a register's sales file: split at the commas that
// stand outside double quotes, each field trimmed and without its quotes.
QList<QString> SalesFileFields(const QByteArray &line);

// A field as a number, '.' or ',' as the decimal point; nothing when it is not one.
std::optional<double> SalesFileNumber(const QString &field);

// One record of a sales file: a code (an item's or a department's) with what it sold.
struct TSalesRecord
{
    QString Code;
    double Quantity = 0;
    double Amount = 0;
};

// The record of a line from its fields (counted from 0); nothing when the
// line lacks one of them or a number is not one.
std::optional<TSalesRecord> ReadSalesRecord(
    const QByteArray &line, int codeField, int quantityField, int amountField);

// The lines of a sales file without their ends; a last empty line is no line.
QList<QByteArray> SalesFileLines(const QByteArray &contents);

// The text without its leading zeros.
QString WithoutLeadingZeros(const QString &text);
