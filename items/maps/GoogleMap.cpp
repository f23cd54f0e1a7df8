/*
 * Drives a map page in a web view and turns its asynchronous answers into ordinary return values.
 * The constructor starts the load, WaitReady pumps the event loop until it ends, and RunScript
 * does the same for the value of a script. Address search, picture and markers all go through
 * RunScript, so they share its limits. The functions at the end read the provider addresses and
 * build the home icon's address.
 */
#include "GoogleMap.h"

#include <core/net/HttpsClient.h>
#include <core/usersettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace GoogleMapParts {

// Lets the event loop run for about 10 ms.
void waitStep()
{
    // Page loads and script answers are delivered by the event loop, so a plain sleep would hold
    // back the very event being waited for. Other events run here too, and the view may be gone
    // afterwards; that is why the wait loops test m_browser on each turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 8);
}

} // namespace GoogleMapParts

TGoogleMap::TGoogleMap(QWebEngineView *browser, const TMapPageParams &params)
    : m_browser(browser)
    , m_params(params)
    , m_page(BuildMapPage(params))
{
    if (!m_browser)
        return;
    // Connected before setHtml so that the signal cannot be missed. The view is the context
    // object, and the destructor deletes it, so the lambda does not outlive the controller it
    // captures.
    QObject::connect(m_browser->page(), &QWebEnginePage::loadFinished, m_browser, [this](bool ok) {
        m_loaded = true;
        m_loadOk = ok;
    });
    m_browser->setHtml(m_page, QUrl(QStringLiteral("about:blank")));
}

TGoogleMap::~TGoogleMap()
{
    // The QPointer is null if the view was already destroyed elsewhere, and deleting null does
    // nothing.
    delete m_browser.data();
}

bool TGoogleMap::WaitReady()
{
    // A failed load also ends the wait, but then m_loadOk makes the answer false. With 1000 steps
    // of about 10 ms the limit is roughly ten seconds.
    for (int i = 0; !m_loaded && m_browser && i < PageWaits; ++i)
        GoogleMapParts::waitStep();
    return m_loaded && m_loadOk;
}

QVariant TGoogleMap::RunScript(const QString &script)
{
    if (!m_browser || !WaitReady())
        return QVariant();
    // The answer may arrive after the wait has given up and this function has returned. The shared
    // state keeps the callback's target alive; references to locals would dangle.
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    m_browser->page()->runJavaScript(script, [state](const QVariant &value) {
        state->first = true;
        state->second = value;
    });
    for (int i = 0; !state->first && m_browser && i < PageWaits; ++i)
        GoogleMapParts::waitStep();
    return state->second;
}

void TGoogleMap::GetAddressList(const QString &address, TAddressDetailArr &result)
{
    result.clear();
    if (address.isEmpty() || !WaitReady())
        return;
    // The call returns before the geocoder answers, so its value is of no use; ReadAddressLists
    // polls the page's arrays instead. Only the address is quoted, as geocoder and map are
    // variables of the page.
    RunScript(QStringLiteral("GetAddressList(geocoder,map,%1)").arg(JsString(address)));
    ReadAddressLists(result);
}

void TGoogleMap::ReadAddressLists(TAddressDetailArr &result)
{
    static const char *const names[] = {"faddressList", "addressList", "areaList", "latList", "lngList", "zipList"};
    QString script = QStringLiteral("[");
    // Joins each array into one string, "$A$B" for two results, and gives an empty one for a name
    // the page does not define.
    for (const char *name : names)
        script += QStringLiteral("(typeof %1 === 'undefined' ? '' : %1.join('')),").arg(QLatin1String(name));
    script.chop(1);
    script += u']';
    QStringList lists;
    for (int i = 0; i < ResultWaits; ++i) {
        lists.clear();
        const QVariantList values = RunScript(script).toList();
        for (const QVariant &value : values)
            lists << value.toString().trimmed();
        bool any = false;
        for (const QString &list : std::as_const(lists))
            any = any || !list.isEmpty();
        // The page fills all the arrays in one callback, so the first non-empty list means that
        // the whole answer is there.
        if (any)
            break;
        GoogleMapParts::waitStep();
    }
    result = SplitAddressLists(lists);
    // The page appends to its arrays, so without this the next search would return these results
    // again.
    RunScript(QStringLiteral("ClearDetails()"));
}

void TGoogleMap::ShowImage(const QString &latitude, const QString &longitude, QByteArray &picture)
{
    picture.clear();
    if (latitude.isEmpty() || longitude.isEmpty() || !WaitReady())
        return;
    RunScript(MapScriptCall(QStringLiteral("ShowImage"), {latitude, longitude}));
    const QStringList sources
        = RunScript(QStringLiteral("Array.prototype.map.call(document.images, function(i) { return i.src; })"))
              .toStringList();
    for (const QString &source : sources) {
        const QString path = QUrl(source).path();
        // Only the path is examined, so a query after ".png" does not hide the extension.
        if (path.mid(path.lastIndexOf(u'.') + 1).toUpper() == u"PNG")
            continue;
        THttpsClient client;
        const THttpResult answer = client.Get(source, {10000, 10000});
        if (!answer.Completed)
            continue;
        // Kept as the picture the dialog shows: a JPEG of what the service sent.
        QImage image;
        // Decoding only proves that the body is a picture; the bytes stored are those received.
        // The loop goes on, so a later readable image replaces an earlier one.
        if (!image.loadFromData(answer.Body))
            continue;
        picture = answer.Body;
    }
}

void TGoogleMap::AddMarker(const QString &latitude, const QString &longitude, const QString &title)
{
    if (latitude.isEmpty() || longitude.isEmpty())
        return;
    RunScript(MapScriptCall(QStringLiteral("AddMarker"), {latitude, longitude, title}));
}

void TGoogleMap::AddHome(const QString &latitude, const QString &longitude, const QString &title)
{
    if (latitude.isEmpty() || longitude.isEmpty())
        return;
    RunScript(MapScriptCall(QStringLiteral("AddHome"), {latitude, longitude, title, MapHomeIconUrl()}));
}

QString MapLibraryUrl()
{
    return ConfiguredValue("HESTOVA_MAP_LIBRARY_URL", QStringLiteral("MapLibraryUrl"), QString()).trimmed();
}

QString MapImageUrl()
{
    return ConfiguredValue("HESTOVA_MAP_IMAGE_URL", QStringLiteral("MapImageUrl"), QString()).trimmed();
}

QString MapSettingsMissingText()
{
    QStringList missing;
    if (MapLibraryUrl().isEmpty())
        missing << QStringLiteral("MapLibraryUrl (HESTOVA_MAP_LIBRARY_URL)");
    if (MapImageUrl().isEmpty())
        missing << QStringLiteral("MapImageUrl (HESTOVA_MAP_IMAGE_URL)");
    // An empty text doubles as the sign that both addresses are set, which BtnOKClick relies on.
    if (missing.isEmpty())
        return QString();
    return QCoreApplication::translate("TGoogleMap", "Δεν έχει οριστεί η διεύθυνση του παρόχου χαρτών. "
                                                     "Ορίστε στις ρυθμίσεις: %1")
        .arg(missing.join(QStringLiteral(", ")));
}

QString MapHomeIconUrl()
{
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("home.ico")))
        .toString();
}
