/*
 * Builds the HTML and script of the map page and converts values between C++ and that page.
 * BuildMapPage writes the settings as script variables, then the fixed functions that the
 * controller later calls by name. Outgoing arguments pass through JsString and MapScriptCall,
 * while SplitAddressLists takes apart the "$"-marked lists coming back. The function names, the
 * list names and the "$" mark are therefore a contract with the controller and must change on both
 * sides together.
 */
#include "MapPage.h"

#include <QJsonArray>
#include <QJsonDocument>

QString MarkerColorName(int index)
{
    static const char *const names[]
        = {"black", "white", "red", "green", "blue", "yellow", "gray", "orange", "purple"};
    // Indexes count from 1: 3 gives names[2], "red", while 0 or 10 falls back to black.
    if (index < 1 || index > 9)
        return QStringLiteral("black");
    return QLatin1String(names[index - 1]);
}

QChar MarkerSymbol(const QString &stored)
{
    return stored.isEmpty() ? QChar(u'd') : stored.at(0);
}

QString JsString(const QString &text)
{
    // The array is only a wrapper that makes the JSON writer do the quoting and escaping. For ab
    // it yields ["ab"], six bytes; the middle four are the literal with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[...]" less its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString MapScriptCall(const QString &function, const QStringList &arguments)
{
    QStringList quoted;
    // Numbers are quoted as well, giving AddMarker("37.9","23.7"); the page's functions apply
    // parseFloat where they need a number.
    for (const QString &argument : arguments)
        quoted << JsString(argument);
    return function + u'(' + quoted.join(u',') + u')';
}

QString BuildMapPage(const TMapPageParams &params)
{
    const QString init = MapScriptCall(QStringLiteral("initMap"), {params.CenterLatitude, params.CenterLongitude});
    QString page;
    page += QStringLiteral("<!DOCTYPE html><html><head>"
                           "<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=no\">"
                           "<meta charset=\"utf-8\"><style>#map { height: %1px; width: 100%; }</style></head>")
                .arg(params.MapHeight);
    // The call contains double quotes of its own, which would end the onload attribute early;
    // escaped, they are restored by the browser before the script runs.
    page += QStringLiteral("<body onload=\"%1\"><div id=\"map\"></div><div id=\"out\"></div>\n")
                .arg(init.toHtmlEscaped());
    // The settings become variables ahead of the fixed script, so that long text needs no
    // placeholders. mZoom, mWidth and mHeight serve the static picture, mMapZoom the interactive
    // map.
    page += QStringLiteral("<script>\n"
                           "var mZoom = %1;\nvar mWidth = %2;\nvar mHeight = %3;\nvar mLabel = %4;\nvar mcolor = %5;\n"
                           "var mImageUrl = %6;\nvar mMapZoom = %7;\n")
                .arg(params.StaticZoom)
                .arg(params.StaticWidth)
                .arg(params.StaticHeight)
                .arg(JsString(QString(params.Marker.Symbol)), JsString(MarkerColorName(params.Marker.Color)),
                     JsString(params.ImageUrl))
                .arg(params.MapZoom);
    // A failure in initMap sets error, after which GetAddressList does nothing; the marker
    // functions test map instead. Geocoding answers later through its callback, which adds one
    // "$"-prefixed entry per result to each list, so the caller has to poll.
    page += QStringLiteral(R"js(var mlatitude, mlongitude, geocoder, map;
var InitOK = false;
var faddressList = [], addressList = [], areaList = [], latList = [], lngList = [], zipList = [];
var error = false;
var output = document.getElementById("out");
function initMap(slat, slon) {
  try {
    map = new google.maps.Map(document.getElementById("map"), {
      zoom: mMapZoom, zoomControl: true, mapTypeControl: true, streetViewControl: false,
      center: {lat: parseFloat(slat), lng: parseFloat(slon)}});
    geocoder = new google.maps.Geocoder();
    InitOK = true;
  } catch (e) { error = true; }
}
function GetAddressList(gcoder, resultsMap, addr) {
  if (error || !gcoder) return;
  gcoder.geocode({address: addr}, function(results, status) {
    if (status !== "OK") return;
    for (var i = 0; i < results.length; i++) {
      var c = results[i].address_components || [];
      var name = function(k) { return c.length > k ? c[k].long_name : ""; };
      faddressList.push("$" + results[i].formatted_address);
      addressList.push("$" + name(1) + ' ' + name(0));
      areaList.push("$" + name(2));
      zipList.push("$" + (c.length > 7 ? c[7].long_name : '-'));
      latList.push("$" + results[i].geometry.location.lat());
      lngList.push("$" + results[i].geometry.location.lng());
    }
  });
}
function ClearDetails() {
  faddressList = []; addressList = []; areaList = []; latList = []; lngList = []; zipList = [];
}
function ShowImage(latitude, longitude) {
  output.innerHTML = "";
  mlatitude = latitude; mlongitude = longitude;
  var q = [["center", latitude + "," + longitude],
           ["style", "feature:landscape|element:geometry.fill|color:0xc0c0c0"],
           ["style", "element:labels.text|color:0x00000000|visibility:simplified"],
           ["language", "gr"], ["format", "jpg"], ["zoom", String(mZoom)], ["size", mWidth + "x" + mHeight],
           ["sensor", "false"], ["markers", "color:" + mcolor + "|label:" + mLabel + "|" + latitude + "," + longitude]];
  var img = new Image();
  img.src = mImageUrl + (mImageUrl.indexOf("?") < 0 ? "?" : "&")
    + q.map(function(p) { return p[0] + "=" + encodeURIComponent(p[1]); }).join("&");
  output.appendChild(img);
}
function AddMarker(lt, lg, tl) {
  if (!map) return;
  new google.maps.Marker({position: {lat: parseFloat(lt), lng: parseFloat(lg)}, map: map, title: tl});
}
function AddHome(lt, lg, tl, ic) {
  if (!map) return;
  new google.maps.Marker({position: {lat: parseFloat(lt), lng: parseFloat(lg)}, map: map, title: tl, icon: ic});
}
</script>
)js");
    // The page's load event waits for this script, so the library is there when onload calls
    // initMap. The parameters are joined with "&" if the configured address already has a query,
    // otherwise with "?"; escaping then fits the result to the attribute.
    page += QStringLiteral("<script async defer src=\"%1\"></script>\n</body></html>")
                .arg(QString(params.LibraryUrl + (params.LibraryUrl.contains(u'?') ? u'&' : u'?')
                             + QStringLiteral("v=3.exp&sensor=false"))
                         .toHtmlEscaped());
    return page;
}

TAddressDetailArr SplitAddressLists(const QStringList &lists)
{
    QList<QStringList> parts;
    // Six entries are made whatever arrives, so a script that gave no value leads to an empty
    // result and not to an index out of range. "$A$B" splits into A and B, the empty part before
    // the first mark being skipped.
    for (int i = 0; i < 6; ++i)
        parts << (i < lists.size() ? lists.at(i).split(u'$', Qt::SkipEmptyParts) : QStringList());
    const auto at = [&](int list, qsizetype index) {
        return index < parts.at(list).size() ? parts.at(list).at(index) : QString();
    };
    TAddressDetailArr result;
    // The first list sets the number of results; a shorter list yields empty texts for the rest.
    // The positions follow the order of names in ReadAddressLists: full address, address, area,
    // latitude, longitude, zip.
    for (qsizetype i = 0; i < parts.at(0).size(); ++i)
        result.append({at(0, i), at(1, i), at(2, i), at(3, i), at(4, i), at(5, i)});
    return result;
}

int LocationMapZoom(const QString &latitude, const QString &longitude)
{
    // Compares text, not numbers: the default position written with an extra zero counts as a set
    // one and gets the closer zoom of 13.
    return latitude == DefaultShopLatitude && longitude == DefaultShopLongitude ? 6 : 13;
}

QString CoordinatesText(const QString &latitude, const QString &longitude)
{
    // The digits are cut, not rounded: latitude 37.98381012345 shows as 37.983810123. Longitude
    // keeps one character more, enough for a third digit before the point.
    return latitude.left(12) + QStringLiteral(", ") + longitude.left(13);
}
