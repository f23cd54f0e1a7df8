/*
 * Runs the map forms in a real web view against a small HTTP server on loopback instead of the map
 * service. The fixture starts the server and publishes its addresses in environment variables
 * before a test builds a form. The page then loads a script that records map options and markers
 * on window, where the tests read them back with RunScript. Picture requests arrive on the
 * server's side and are recorded under a mutex, to be checked from the test's thread.
 */
#include <items/maps/GoogleMap.h>
#include <items/maps/LocationForms.h>
#include <items/maps/MapsPrmForm.h>
#include <items/maps/PreviewMapFrm.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/net/HttpListenerStop.h>
#include <testsupport/datamodfixture.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QWebEngineView>

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

namespace {

// The callback runs at once, inside geocode(). The components come number first, then street, then
// area, with no postal code, so the expected results are "Οδός 12", "Περιοχή" and "-".
const char *const StubLibrary = R"js(window.markers = [];
window.google = {maps: {
  Map: function(element, options) { window.mapOptions = options; },
  Geocoder: function() {
    this.geocode = function(request, done) {
      done([{formatted_address: request.address,
             address_components: [{long_name: "12"}, {long_name: "Οδός"}, {long_name: "Περιοχή"}],
             geometry: {location: {lat: function() { return 37.5; }, lng: function() { return 23.25; }}}}], "OK");
    };
  },
  Marker: function(options) { window.markers.push(options); }
}};)js";

// The map provider on loopback, answering on a thread of its own (the picture is
// fetched by a blocking client): a library whose geocoder answers every address
// with one result naming it and whose markers are kept in window.markers, and a
// static-map service that answers with a small JPEG and keeps the queries it was asked.
class StubMapProvider final
{
public:
    StubMapProvider()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The buffer writes straight into the jpeg member, so the encoded picture is complete
        // before a route can serve it.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        server.Get("/lib.js", [](const httplib::Request &, httplib::Response &response) {
            response.set_content(StubLibrary, "application/javascript");
        });
        server.Get("/staticmap", [this](const httplib::Request &request, httplib::Response &response) {
            {
                // The handler runs on a server thread while a test may be reading the list through
                // ImageRequests.
                const std::lock_guard lock(mutex);
                imageTargets << QString::fromStdString(request.target);
            }
            // No lock is needed here: jpeg is filled before the listener thread starts and is just
            // read afterwards.
            response.set_content(jpeg.toStdString(), "image/jpeg");
        });
        // Binding on the constructing thread makes the port known before Url is used; only the
        // accept loop moves to the other thread.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~StubMapProvider()
    {
        // The handlers use the members and a std::thread destroyed while joinable ends the
        // process, so the listener has to finish before the members go.
        StopHttpListener(server, thread);
    }
    // The path is put in last, so percent escapes in a recorded query, such as %7C, are not taken
    // for placeholders.
    QString Url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    QList<QUrl> ImageRequests()
    {
        const std::lock_guard lock(mutex);
        QList<QUrl> urls;
        for (const QString &target : std::as_const(imageTargets))
            urls << QUrl(Url(target));
        return urls;
    }

    QByteArray jpeg;

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    QStringList imageTargets;
};

// The web view runs without Chromium's sandbox under the offscreen platform; the
// provider's addresses point at the stub.
class MapsWebTest : public DataModTest
{
protected:
    static void SetUpTestSuite()
    {
        // Web engine reads these when it starts up, so they are set once, before the first test
        // can create a view.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    }
    void SetUp() override
    {
        DataModTest::SetUp();
        // The provider is built anew with the fixture and may get another port, so the addresses
        // are set again for each test, before any form is built.
        qputenv("HESTOVA_MAP_LIBRARY_URL", provider.Url(QStringLiteral("/lib.js")).toUtf8());
        qputenv("HESTOVA_MAP_IMAGE_URL", provider.Url(QStringLiteral("/staticmap")).toUtf8());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process; left in place, these would name a port
        // whose listener ends with this fixture.
        qunsetenv("HESTOVA_MAP_LIBRARY_URL");
        qunsetenv("HESTOVA_MAP_IMAGE_URL");
        DataModTest::TearDown();
    }
    static void exec(const QString &sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, sql);
        // A retaining commit makes the rows permanent but keeps the transaction context open for
        // the reads that follow.
        DataMod->IBTransaction.commitRetaining();
    }

    StubMapProvider provider;
};

// The address holds both kinds of quote, which would end a script literal early if pasted in
// unescaped. The stub echoes what it receives, so equality proves the text arrived intact.
TEST_F(MapsWebTest, TheAddressSearchPassesTheAddressUnchangedAndFetchesThePicture)
{
    SetAppInfoInt(QStringLiteral("MAP_COLOR"), 4);
    TPreviewMapFrm dialog;
    const QString address = QStringLiteral("O'Neil \"A\"");
    TAddressDetailArr results;
    dialog.Map().GetAddressList(address, results);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0).FullAddress, address);
    EXPECT_EQ(results.at(0).Address, QStringLiteral("Οδός 12"));
    EXPECT_EQ(results.at(0).Area, QStringLiteral("Περιοχή"));
    EXPECT_EQ(results.at(0).Zip, QStringLiteral("-"));
    // The list still holds one result here, so the check also shows that an empty search clears
    // it.
    dialog.Map().GetAddressList(QString(), results);
    EXPECT_TRUE(results.isEmpty()) << "an empty text skips the geocoding";

    dialog.EdZip->setText(QStringLiteral("11111"));
    dialog.TakeResult({address, QStringLiteral("Οδός 12"), QStringLiteral("Περιοχή"), QStringLiteral("37.5"),
                       QStringLiteral("23.25"), QStringLiteral("-")});
    EXPECT_EQ(dialog.EdZip->text(), QStringLiteral("11111")) << "no postal code leaves the zip as it was";
    EXPECT_EQ(dialog.Picture, provider.jpeg);
    ASSERT_FALSE(provider.ImageRequests().isEmpty());
    // The decoded form is compared because the separators in the marker text may travel as percent
    // escapes.
    const QUrlQuery query(provider.ImageRequests().constLast());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("markers"), QUrl::FullyDecoded),
              QStringLiteral("color:blue|label:d|37.5,23.25"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("size")), QStringLiteral("300x250"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("zoom")), QStringLiteral("10"));
    dialog.ShowPicture(dialog.Picture);
    dialog.show();
    // Lets the shown dialog handle its pending events before it is grabbed; no check depends on
    // the saved image.
    QApplication::processEvents();
    dialog.grab().save(ProgramFolder() + QStringLiteral("/h87b-previewmap.png"));
}

TEST_F(MapsWebTest, CardLocationsBecomeMarkersWithTheirLineBreakAndTheShopOnlyWithAnAddress)
{
    exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_ADDRESS, CD_LATITUDE, CD_LONGITUDE, CD_DATE, "
                        "CD_ACTIVE, REC_VERSION) VALUES ('001', 'Νίκος \"Ο\"', 'Οδός 1', '37.9', '23.7', "
                        "CURRENT_DATE, 'T', 0)"));
    // The coordinates are left out and stay null, which makes this the card that must give no
    // marker.
    exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_NAME, CD_ADDRESS, CD_DATE, CD_ACTIVE, REC_VERSION) "
                        "VALUES ('002', 'Χωρίς θέση', 'Οδός 2', CURRENT_DATE, 'T', 0)"));
    auto *form = new TCardLocationForm;
    form->show();
    ASSERT_TRUE(form->Map().WaitReady());
    EXPECT_EQ(form->Map().Params().MapZoom, 6) << "the default shop coordinates";
    // Reads the zoom the page handed to the map constructor, proving that the C++ parameter
    // reached the script.
    EXPECT_EQ(form->Map().RunScript(QStringLiteral("window.mapOptions.zoom")).toInt(), 6);
    form->BtnOK->click();
    const QVariantList titles
        = form->Map().RunScript(QStringLiteral("window.markers.map(function(m) { return m.title; })")).toList();
    ASSERT_EQ(titles.size(), 1) << "a card without coordinates is skipped; no shop address, no home";
    EXPECT_EQ(titles.at(0).toString(), QStringLiteral("001 - Νίκος \"Ο\" \nΟδός 1"));
    EXPECT_EQ(form->BtnOK->text(), QStringLiteral("Κλείσιμο"));
    form->grab().save(ProgramFolder() + QStringLiteral("/h87b-cardlocation.png"));
    delete form;

    SetAppInfoValue(QStringLiteral("SHOP_ADDRESS"), QStringLiteral("Κεντρική 1"));
    SetAppInfoValue(QStringLiteral("SHOP_LATITUDE"), QStringLiteral("40.63"));
    auto *shop = new TCardLocationForm;
    // Starting from code 002 leaves out the card with a position, and 002 has none, so the single
    // marker left must be the shop's.
    shop->EdCode1->setText(QStringLiteral("002"));
    ASSERT_TRUE(shop->Map().WaitReady());
    EXPECT_EQ(shop->Map().Params().MapZoom, 13);
    shop->BtnOK->click();
    EXPECT_EQ(shop->Map().RunScript(QStringLiteral("window.markers.length")).toInt(), 1);
    EXPECT_TRUE(shop->Map().RunScript(QStringLiteral("window.markers[0].icon")).toString().endsWith(u"/home.ico"));
    delete shop;
}

// A width of 900 comes back as 640 and an empty height as 250. SizeExit is called directly, so the
// test does not depend on focus changes.
TEST_F(MapsWebTest, TheSettingsClampTheWidthAndStoreEveryKey)
{
    auto *form = new TMapsPrmForm;
    form->show();
    QApplication::processEvents();
    form->EdWidth->setText(QStringLiteral("900"));
    form->SizeExit(form->EdWidth, QStringLiteral("MWIDTH"), true);
    EXPECT_EQ(form->EdWidth->text(), QStringLiteral("640"));
    form->EdHeight->setText(QString());
    form->SizeExit(form->EdHeight, QStringLiteral("MHEIGHT"), true);
    EXPECT_EQ(form->EdHeight->text(), QStringLiteral("250"));
    form->grab().save(ProgramFolder() + QStringLiteral("/h87b-mapsprm.png"));
    form->SaveParams();
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("MAP_WIDTH"), 0), 640);
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("MAP_HEIGHT"), 0), 250);
    // The fallback passed is an empty text, so these values must have been stored by SaveParams
    // although the test never touched their fields.
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("MAP_SYMBOL"), QString()), QStringLiteral("default"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("SHOP_LATITUDE"), QString()), QStringLiteral("37.9838096"));
    delete form;
}

} // namespace
