#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The offers leaflet's text file: fields separated by the character 30, lines
// ending in CR LF; a header line (code, description, first and last day as
// "dd/MM/yyyy"), then one line per offer (barcode, price with the decimal comma,
// points). Written in code page 1253.

struct TLeafletHeader
{
    QString Code;
    QString Description;
    QDate Start;
    QDate End;
};

struct TLeafletOffer
{
    QString Barcode;
    double Price = 0;
    int Points = 0;
};

constexpr QChar LeafletSeparator = QChar(30);

// "Προσφορές_" + code + ".txt".
QString LeafletFileName(const QString &code);
QByteArray LeafletFileText(const TLeafletHeader &header, const QList<TLeafletOffer> &offers);

// The header line's leaflet; a date that cannot be read stays invalid.
TLeafletHeader ReadLeafletHeader(const QString &line);

// One offer line as the imports read it: barcode, price and points separated by
// the separator. The price counts when it is digits with one decimal mark ("," or
// ".", "1.5" and "1,5" alike), else it is 0 ("-2" too); the points count when
// they are digits only.
TLeafletOffer ReadLeafletLine(const QString &line, QChar separator);

// The price of an imported price line: "," and "." alike, digits with at most one
// decimal mark, else 0.
double ImportedPrice(const QString &text);
