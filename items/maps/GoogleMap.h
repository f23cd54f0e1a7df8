#pragma once

#include "MapPage.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWebEngineView;
class QWidget;

// The map page's controller: loads the page built from its parameters into a web view
// once, then runs the page's script functions (geocoding, static picture, markers)
// and reads their results back. Script errors are ignored; every wait is bounded.
class TGoogleMap final
{
public:
    // Takes the view (freed with the controller), builds the page and loads it.
    TGoogleMap(QWebEngineView *browser, const TMapPageParams &params);
    ~TGoogleMap();
    TGoogleMap(const TGoogleMap &) = delete;
    TGoogleMap &operator=(const TGoogleMap &) = delete;

    // Waits (at most PageWaits steps of 10 ms) until the page has loaded.
    bool WaitReady();
    // The results of geocoding address; none for an empty text or a page not ready.
    void GetAddressList(const QString &address, TAddressDetailArr &result);
    // Shows the static picture of the position on the page and returns its bytes (empty
    // when it could not be downloaded).
    void ShowImage(const QString &latitude, const QString &longitude, QByteArray &picture);
    // A marker with the title at the position; nothing when a coordinate is empty.
    void AddMarker(const QString &latitude, const QString &longitude, const QString &title);
    // The shop's marker, with the home icon beside the program.
    void AddHome(const QString &latitude, const QString &longitude, const QString &title);

    // Runs a script and waits (bounded) for its value; an invalid value on an error or
    // a time-out.
    QVariant RunScript(const QString &script);

    QWebEngineView *Browser() const { return m_browser; }
    const TMapPageParams &Params() const { return m_params; }
    const QString &Page() const { return m_page; }

    // The bound of the page load; the results of a geocoding are waited for at most
    // 100 steps, as a script call.
    int PageWaits = 1000;
    int ResultWaits = 100;

private:
    void ReadAddressLists(TAddressDetailArr &result);

    QPointer<QWebEngineView> m_browser;
    TMapPageParams m_params;
    QString m_page;
    bool m_loaded = false;
    bool m_loadOk = false;
};

// The provider addresses from the settings (HESTOVA_MAP_LIBRARY_URL / "MapLibraryUrl",
// HESTOVA_MAP_IMAGE_URL / "MapImageUrl"); both without a default.
QString MapLibraryUrl();
QString MapImageUrl();
// The message for a provider address that is not set, naming its setting; empty when
// both are set.
QString MapSettingsMissingText();
// The home icon: "home.ico" beside the program.
QString MapHomeIconUrl();
