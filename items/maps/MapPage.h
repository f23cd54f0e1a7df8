#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The marker of the static map picture: its label and its 1-based colour index.
struct TMarker
{
    QChar Symbol = u'd';
    int Color = 1;
};

// One geocoding result.
struct TAddressDetail
{
    QString FullAddress;
    QString Address;
    QString Area;
    QString Latitude;
    QString Longitude;
    // "-" when the provider gave no postal code.
    QString Zip;
};
using TAddressDetailArr = QList<TAddressDetail>;

// What the map page is built from.
struct TMapPageParams
{
    int StaticZoom = 10;
    int StaticWidth = 300;
    int StaticHeight = 250;
    TMarker Marker;
    QString CenterLatitude = QStringLiteral("0");
    QString CenterLongitude = QStringLiteral("0");
    int MapHeight = 0;
    int MapWidth = 0;
    int MapZoom = 13;
    // The provider's JavaScript library and its static-map image service.
    QString LibraryUrl;
    QString ImageUrl;
};

// The marker colour of a 1-based index ("black" .. "purple"); "black" out of range.
QString MarkerColorName(int index);
// The marker label of the stored MAP_SYMBOL: its first character ('d' for "default").
QChar MarkerSymbol(const QString &stored);
// A text as a JavaScript string literal (JSON quoting): quotes, backslashes and line
// breaks of outside text never change what a script does.
QString JsString(const QString &text);
// "Function(arg1,arg2,...)" with every argument a string literal.
QString MapScriptCall(const QString &function, const QStringList &arguments);
// The HTML page with its script, from the parameters.
QString BuildMapPage(const TMapPageParams &params);
// The six "$"-joined page lists (full address, address, area, latitude, longitude,
// zip) as results: one per full address, the other fields from the same position.
TAddressDetailArr SplitAddressLists(const QStringList &lists);
// The shop's coordinates as stored by default, and the zoom of a location window:
// 6 while both are the defaults, else 13.
inline const QString DefaultShopLatitude = QStringLiteral("37.9838096");
inline const QString DefaultShopLongitude = QStringLiteral("23.725388000");
int LocationMapZoom(const QString &latitude, const QString &longitude);
// The coordinates label: the first 12 characters of the latitude, ", " and the first
// 13 of the longitude.
QString CoordinatesText(const QString &latitude, const QString &longitude);
