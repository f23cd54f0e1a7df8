/*
 * Checks the text building of the map page, the size box rule and the guard that refuses a web
 * view to root. The first tests call free functions and the static SizeValue directly, so they
 * need no window, network or web view. The refusal cases feed made-up process descriptions to
 * MapViewRefusalText. The last test replaces CurrentWebViewProcess and goes through the form
 * registry and the location dialog, collecting the messages on the way.
 */
#include <items/maps/MapPage.h>
#include <items/maps/MapForms.h>
#include <items/maps/MapViewGuard.h>
#include <items/maps/MapsPrmForm.h>
#include <items/parties/PartyLookupHooks.h>

#include <framework/recordforms/ProjClss.h>

#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>

#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

TEST(MapPageTest, StoredMarkerSettingsGiveTheColourAndLabelOfThePage)
{
    struct Case
    {
        int storedColor;
        const char *color;
        const char *storedSymbol;
        char16_t label;
    };
    // The rows cover the first and last colour of the list, a digit, a letter, and both "default"
    // and an empty symbol, which give the label 'd'.
    for (const Case &c : {Case{4, "blue", "default", u'd'}, Case{0, "black", "7", u'7'}, Case{8, "purple", "A", u'A'},
                          Case{2, "red", "", u'd'}}) {
        TMapPageParams params;
        // Adds 1 in the same way as the search dialog does: a stored 8 becomes 9, which is
        // "purple".
        params.Marker = {MarkerSymbol(QString::fromUtf8(c.storedSymbol)), c.storedColor + 1};
        EXPECT_EQ(params.Marker.Symbol, QChar(c.label)) << c.storedSymbol;
        const QString page = BuildMapPage(params);
        EXPECT_TRUE(page.contains(QStringLiteral("var mcolor = \"%1\";").arg(QLatin1String(c.color))))
            << c.storedColor;
        EXPECT_TRUE(page.contains(QStringLiteral("var mLabel = \"%1\";").arg(QChar(c.label))));
    }
}

// The expected strings are exact, so a change in the spacing or attribute order of the page's HTML
// fails here too.
TEST(MapPageTest, ThePageCarriesTheMapHeightCentreAndLibrary)
{
    TMapPageParams params;
    params.MapHeight = 420;
    params.CenterLatitude = QStringLiteral("37.9838096");
    params.CenterLongitude = QStringLiteral("23.725388000");
    params.LibraryUrl = QStringLiteral("http://127.0.0.1:1/lib.js?key=a&b");
    const QString page = BuildMapPage(params);
    EXPECT_TRUE(page.contains(QStringLiteral("#map { height: 420px; width: 100%; }")));
    // Two layers of quoting meet in this attribute: the coordinates are JavaScript string
    // literals, and their quotes are then written as &quot; so that they do not end the attribute.
    EXPECT_TRUE(page.contains(QStringLiteral("onload=\"initMap(&quot;37.9838096&quot;,&quot;23.725388000&quot;)\"")));
    // The library address already has a query, so the page's own parameters follow with "&", and
    // each "&" is written as &amp; in the HTML.
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"http://127.0.0.1:1/lib.js?key=a&amp;b&amp;v=3.exp&amp;sensor=false\"")));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html><html>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body></html>")));
}

TEST(MapPageTest, OutsideTextReachesTheScriptAsOneStringLiteral)
{
    // An apostrophe stays as it is because the literal is enclosed in double quotes; inner double
    // quotes get a backslash.
    EXPECT_EQ(JsString(QStringLiteral("O'Neil \"A\"")), QStringLiteral("\"O'Neil \\\"A\\\"\""));
    EXPECT_EQ(JsString(QStringLiteral("a\\b\nc")), QStringLiteral("\"a\\\\b\\nc\""));
    // The third argument holds quotes and brackets that would end the call if they were copied as
    // they are. Escaped, they remain part of the text and the call keeps three arguments.
    EXPECT_EQ(MapScriptCall(QStringLiteral("AddMarker"), {QStringLiteral("1.5"), QStringLiteral("2"),
                                                          QStringLiteral("X\"); alert(1); (\"")}),
              QStringLiteral("AddMarker(\"1.5\",\"2\",\"X\\\"); alert(1); (\\\"\")"));
}

TEST(MapPageTest, AddressListsSplitIntoOneResultPerFullAddress)
{
    // Each list starts with "$", which must not produce an empty first result. The street list is
    // one entry short on purpose, and the second zip is the "-" mark.
    const TAddressDetailArr results = SplitAddressLists(
        {QStringLiteral("$Full 1$Full 2$Full 3"), QStringLiteral("$Street 1$Street 2"), QStringLiteral("$A1$A2$A3"),
         QStringLiteral("$37.1$37.2$37.3"), QStringLiteral("$23.1$23.2$23.3"), QStringLiteral("$11111$-$33333")});
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.at(1).FullAddress, QStringLiteral("Full 2"));
    EXPECT_EQ(results.at(1).Address, QStringLiteral("Street 2"));
    EXPECT_EQ(results.at(1).Zip, QStringLiteral("-"));
    EXPECT_EQ(results.at(2).Address, QString()) << "a shorter list leaves the field empty";
    EXPECT_EQ(results.at(2).Latitude, QStringLiteral("37.3"));
    // Six empty lists mean that nothing was found and must not give one blank result.
    EXPECT_TRUE(SplitAddressLists({QString(), QString(), QString(), QString(), QString(), QString()}).isEmpty());
}

TEST(MapPageTest, LocationZoomAndCoordinatesText)
{
    EXPECT_EQ(LocationMapZoom(DefaultShopLatitude, DefaultShopLongitude), 6);
    // One coordinate that differs from the default is enough for the closer zoom.
    EXPECT_EQ(LocationMapZoom(QStringLiteral("40.6"), DefaultShopLongitude), 13);
    // The digits are cut, not rounded: 12 characters of the latitude and 13 of the longitude, with
    // the decimal point counted.
    EXPECT_EQ(CoordinatesText(QStringLiteral("37.98380961234567"), QStringLiteral("23.7253880001234567")),
              QStringLiteral("37.983809612, 23.7253880001"));
}

TEST(MapPageTest, SizeBoxesKeepTheirValueWhenEmptyAndStopAt640)
{
    struct Case
    {
        const char *typed;
        int stored;
        bool clamp;
        int expected;
    };
    // 900 is cut to 640, while 640 itself passes unchanged. Empty text and blanks both return the
    // stored value, and the zoom rows run with the clamp off.
    for (const Case &c : {Case{"900", 280, true, 640}, Case{"640", 280, true, 640}, Case{"", 250, true, 250},
                          Case{"  ", 16, false, 16}, Case{"23", 16, false, 23}, Case{"300", 280, true, 300}})
        EXPECT_EQ(TMapsPrmForm::SizeValue(QString::fromUtf8(c.typed), c.stored, c.clamp), c.expected) << c.typed;
}

struct TMapViewCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *Name;
    TWebViewProcess Process;
    bool Refused;
};

class MapViewRefusalTest : public testing::TestWithParam<TMapViewCase>
{
};

// Chromium refuses root with its sandbox on: only then is the map refused, and the
// user's own switch (either variable or the command-line option) lets it open.
TEST_P(MapViewRefusalTest, OnlyRootWithTheSandboxOnIsRefused)
{
    const QString text = MapViewRefusalText(GetParam().Process);
    EXPECT_EQ(!text.isEmpty(), GetParam().Refused);
    // The text must name both environment settings, since they are the way out it offers to the
    // user.
    if (GetParam().Refused) {
        EXPECT_TRUE(text.contains(QStringLiteral("root")));
        EXPECT_TRUE(text.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")));
        EXPECT_TRUE(text.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox")));
    }
}

// The near misses matter most: the variable set to "0" and an unrelated Chromium flag still leave
// root refused. The last three rows switch the sandbox off in one way each.
INSTANTIATE_TEST_SUITE_P(
    Processes, MapViewRefusalTest,
    testing::Values(TMapViewCase{"user", {false, {}, {}, {}}, false},
                    TMapViewCase{"root", {true, {}, {}, {QStringLiteral("hestova")}}, true},
                    TMapViewCase{"rootSandboxVariableZero", {true, "0", {}, {}}, true},
                    TMapViewCase{"rootOtherFlags", {true, {}, "--disable-gpu", {}}, true},
                    TMapViewCase{"rootSandboxOff", {true, "1", {}, {}}, false},
                    TMapViewCase{"rootNoSandboxFlag", {true, {}, "--disable-gpu --no-sandbox", {}}, false},
                    TMapViewCase{"rootNoSandboxArgument",
                                 {true, {}, {}, {QStringLiteral("hestova"), QStringLiteral("--no-sandbox")}},
                                 false}),
    [](const testing::TestParamInfo<TMapViewCase> &info) { return std::string(info.param.Name); });

// A location window asked for as root makes no web view: the registry gives no
// window and the user reads why, instead of the program ending.
TEST(MapViewRefusal, ALocationWindowAsRootSaysWhyAndIsNotMade)
{
    // The function being replaced is a single static shared by the whole process, so the
    // replacement must not outlast this test.
    const TScopedHook<std::function<TWebViewProcess()>> keep{CurrentWebViewProcess()};
    CurrentWebViewProcess() = [] { return TWebViewProcess{true, {}, {}, {}}; };
    QStringList shown;
    // Answers each message with its default button, so no dialog waits for a user, and keeps the
    // text for the checks below.
    MessageAnswerer answerer{[&shown](const MessageRequest &request) {
        shown << request.text;
        return request.defaultButton;
    }};
    TFormRegistry registry;
    RegisterMapForms(registry);
    for (const char *name : {"TCardLocationForm", "TCustLocationForm", "TSupLocationForm"})
        EXPECT_EQ(registry.Create(QLatin1String(name)), nullptr) << name;
    TMapLocation place;
    EXPECT_FALSE(PickMapLocationDialog(nullptr, place));
    // Three registry calls and one direct dialog call give one message each, so the user is told
    // once per attempt. The assertion stops the test before the texts are compared if the count
    // differs.
    ASSERT_EQ(shown.size(), 4);
    for (const QString &text : shown)
        EXPECT_EQ(text, MapViewRefusalText(TWebViewProcess{true, {}, {}, {}}));
}
