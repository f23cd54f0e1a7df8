/*
 * Tests the touch till from its parts up to whole sales. The first tests call the key layout, the
 * menu state, the icon text codec and the font sizes directly, with parameter tables as input. The
 * later ones build on a chain of database fixtures: each SetUp adds station, items, keys or
 * orders, then a window is opened, activated and driven. A key press puts its command text in the
 * window's queue, and FeedQueue runs it against the engine, so checks on lines, states or stored
 * rows come after a feed. Message boxes are answered by a fixture member that also records them.
 * Grabbed pictures are saved for a person to look at and are not compared.
 */
#include "pos/window/PosWindowRegistration.h"
#include <testsupport/retailaccess.h>
#include <testsupport/devices/possettings.h>
#include "pos/window/TRetailAddOnScreen.h"
#include "pos/window/TRetailGridRules.h"
#include "pos/window/TRetailGridTouchForm.h"
#include "pos/window/TRetailLineData.h"
#include "pos/window/TRetailOrdersPanel.h"
#include "pos/window/TouchKeyLayout.h"

#include "pos/engine/T_Retail.h"
#include "pos/setup/TouchKeyButton.h"
#include "framework/recordforms/FDBGrid.h"

#include "core/data/AppInfo.h"
#include "core/settings/MainState.h"
#include "core/settings/RegionalSettings.h"
#include "core/ui/MessageAnswerer.h"
#include "devices/drivers/fiscal/testdevice/TTestPosDM.h"
#include "devices/holders/DriverFactories.h"
#include "devices/holders/RetailClientDM.h"
#include "devices/holders/T_TerminalsDM.h"
#include "devices/station/TouchKeyFile.h"
#include "devices/fiscal/TNonePosDM.h"
#include "devices/holders/DatabaseDeviceTables.h"
#include <core/appfolder.h>

#include <QTimer>
#include "framework/recordforms/ProjClss.h"
#include "testsupport/scopedhook.h"

#include "core/data/DataMod.h"
#include "core/data/field.h"
#include "core/data/memdata.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "testsupport/datamodfixture.h"

#include "pos/window/tests/poswindowfixture.h"

#include <QApplication>
#include <QBuffer>

#include <iostream>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Key rows written as "place=command", "place=command!" for a hidden key.
std::vector<TTouchKeyRow> Rows(qint32 level, const char *spec)
{
    // Turns a short text into key rows: "33=X! 34=Y" gives place 33 with command X and color -1,
    // and place 34 with command Y and the grey color. Repeated spaces add no rows, because empty
    // parts are skipped.
    std::vector<TTouchKeyRow> rows;
    for (const QString &item : QString::fromLatin1(spec).split(u' ', Qt::SkipEmptyParts)) {
        TTouchKeyRow row;
        row.Level = level;
        row.No = static_cast<qint16>(item.section(u'=', 0, 0).toInt());
        // Takes everything after the first '=', so a command that itself holds an equals sign
        // stays whole.
        row.Data = item.section(u'=', 1);
        row.Color = 0xC0C0C0;
        // The mark is cut off before the row is stored, so a hidden key's command compares equal
        // to the same command without the mark. Hiding is carried by the color -1 alone.
        if (row.Data.endsWith(u'!')) {
            row.Data.chop(1);
            row.Color = -1;
        }
        rows.push_back(row);
    }
    return rows;
}

// "place:row,column,heightxwidth" for each key drawn.
QString Cells(const std::vector<TTouchKeyCell> &cells)
{
    QStringList out;
    for (const TTouchKeyCell &cell : cells)
        out << QStringLiteral("%1:%2,%3,%4x%5").arg(cell.Key.No).arg(cell.Row).arg(cell.Column).arg(cell.RowSpan).arg(cell.ColumnSpan);
    // The order of the vector is kept, so a test that compares this text also fixes the order in
    // which the keys come out.
    return out.join(u' ');
}

// One layout to check: the area, the key rows in the notation of Rows, and the drawn keys in the
// notation of Cells.
struct MergeCase
{
    TTouchArea area;
    const char *rows;
    const char *cells;
};

class TouchKeyMerge : public ::testing::TestWithParam<MergeCase>
{
};

// Builds the rows of one level, lays them out for the area under test and compares the text of the
// resulting cells.
TEST_P(TouchKeyMerge, NeighboursWithOneCommandFormOneKey)
{
    const MergeCase &c = GetParam();
    // Keypad rows are given level 0, while pages and menus use level 3, so that asking for another
    // level further down can prove that foreign rows are left out.
    const qint32 level = c.area == TTouchArea::Keypad ? 0 : 3;
    std::vector<TTouchKeyRow> rows = Rows(level, c.rows);
    // The rows are captured by reference, so a second call works on the same vector as the first
    // call left it. That is what makes the repeated build below a real check.
    const auto layout = [&] {
        switch (c.area) {
        case TTouchArea::Keypad:
            return LayoutKeypad(rows);
        case TTouchArea::Control:
            return LayoutControlPage(rows, level);
        default:
            return LayoutItemMenu(rows, level);
        }
    };
    EXPECT_EQ(Cells(layout()).toStdString(), c.cells);
    if (c.area != TTouchArea::Keypad) {
        // The keypad is built once per load; pages and menus again at each switch.
        EXPECT_EQ(Cells(layout()).toStdString(), c.cells) << "the next build of the area finds the same keys";
        // The rows were made with level 3, so level 4 has nothing to draw in either area.
        EXPECT_EQ(Cells(LayoutControlPage(rows, 4)) + Cells(LayoutItemMenu(rows, 4)), QString()) << "another level shows none";
    }
}

// The keypad and the items count along rows of four: place 7 is row 1, column 2, and 205 starts
// row 1. Control places count down columns of six: 37 is row 0, column 1. So 36 and 37, or 204 and
// 205, follow in number but do not touch. Places 1, 2 and 5 with one command give a key of 1x2 and
// a single key, because a block must be a full rectangle; place 6 completes 2x2. Keypad places 17
// and 30 and control place 61 are not drawn, nor are hidden keys.
INSTANTIATE_TEST_SUITE_P(
    Areas, TouchKeyMerge,
    ::testing::Values(
        MergeCase{TTouchArea::Keypad, "1=A 2=A 3=B", "1:0,0,1x2 3:0,2,1x1"},
        MergeCase{TTouchArea::Keypad, "1=A 2=A 5=A 6=A 7=B", "1:0,0,2x2 7:1,2,1x1"},
        MergeCase{TTouchArea::Keypad, "1=A 2=B 5=A 6=C", "1:0,0,2x1 2:0,1,1x1 6:1,1,1x1"},
        MergeCase{TTouchArea::Keypad, "1=A 2=A 5=A 6=B", "1:0,0,1x2 5:1,0,1x1 6:1,1,1x1"},
        MergeCase{TTouchArea::Keypad, "4=A 5=A 8=A", "4:0,3,2x1 5:1,0,1x1"},
        MergeCase{TTouchArea::Keypad, "3=A 4=A 8=A 7=B", "3:0,2,1x2 7:1,2,1x1 8:1,3,1x1"},
        MergeCase{TTouchArea::Keypad, "12=A 16=A 13=B 14=B", "12:2,3,2x1 13:3,0,1x2"},
        MergeCase{TTouchArea::Keypad, "17=A 30=A", ""},
        MergeCase{TTouchArea::Control, "31=A 37=A 32=B", "31:0,0,1x2 32:1,0,1x1"},
        MergeCase{TTouchArea::Control, "31=A 32=A 37=A 38=A", "31:0,0,2x2"},
        MergeCase{TTouchArea::Control, "36=A 37=A", "36:5,0,1x1 37:0,1,1x1"},
        MergeCase{TTouchArea::Control, "55=A 61=A 56=A", "55:0,4,2x1"},
        MergeCase{TTouchArea::Control, "33=X! 34=Y 35=Z", "34:3,0,1x1 35:4,0,1x1"},
        MergeCase{TTouchArea::Items, "201=A 202=A 205=A 206=A 203=B", "201:0,0,2x2 203:0,2,1x1"},
        MergeCase{TTouchArea::Items, "204=A 205=A", "204:0,3,1x1 205:1,0,1x1"},
        MergeCase{TTouchArea::Items, "232=A 236=A", "232:7,3,2x1"},
        MergeCase{TTouchArea::Items, "233=A 237=A", "233:8,0,1x1 237:9,0,1x1"},
        MergeCase{TTouchArea::Items, "210=A! 211=B", "211:2,2,1x1"}));

// A sequence of commands for the menu state, with the state expected after each of them.
struct MenuCase
{
    qint32 defaultMenu;
    const char *steps; // M<text> menu, C<text> control page, B back, R a new receipt
    const char *shown; // "menu/page/history" after each step
};

class TouchMenuHistory : public ::testing::TestWithParam<MenuCase>
{
};

// Replays the steps on a fresh state and records menu, page and history length after each one, so
// a failure shows at which step the sequence went wrong.
TEST_P(TouchMenuHistory, MenusPagesAndBack)
{
    const MenuCase &c = GetParam();
    TTouchMenuState state(c.defaultMenu);
    QStringList shown;
    for (const QString &step : QString::fromLatin1(c.steps).split(u' ', Qt::SkipEmptyParts)) {
        // The rest of the step is handed over as text, not as a number, so empty and non-numeric
        // arguments can be tried too.
        const QString text = step.mid(1);
        switch (step.at(0).toLatin1()) {
        case 'M':
            state.MenuCommand(text);
            break;
        case 'C':
            state.ControlCommand(text);
            break;
        case 'B':
            state.Back();
            break;
        // Any letter other than M, C and B lands here; the table uses R.
        default:
            state.Reset();
        }
        shown << QStringLiteral("%1/%2/%3").arg(state.Menu()).arg(state.Page()).arg(state.History().size());
    }
    EXPECT_EQ(shown.join(u' ').toStdString(), c.shown);
}

// With default menu 3, "M5 M7 B B" stores 3 and then 5, and the two Backs return 5 and 3. "M0 M3
// B" expects one Back to give menu 3 with the history emptied, not menu 0. Text that is no number
// selects the default menu, yet the menu left is still remembered, as "Mabc" shows. Control pages
// leave the history alone: "C4" gives 0/4/0. A reset restores the default menu and page 0 but
// keeps the history, hence 1/0/1 at the end.
INSTANTIATE_TEST_SUITE_P(
    Commands, TouchMenuHistory,
    ::testing::Values(MenuCase{3, "M5 M7 B B", "5/0/1 7/0/2 5/0/1 3/0/0"},
                      MenuCase{0, "M3 M5 B B B", "3/0/1 5/0/2 3/0/1 0/0/0 0/0/0"},
                      MenuCase{3, "M0 M3 B", "0/0/1 3/0/2 3/0/0"},
                      MenuCase{3, "M5 Mabc", "5/0/1 3/0/2"},
                      MenuCase{2, "M", "2/0/1"},
                      MenuCase{0, "C4 Cx C2 C", "0/4/0 0/0/0 0/2/0 0/0/0"},
                      MenuCase{1, "M8 C5 R", "8/0/1 8/5/1 1/0/1"}));

// Checks the length limit of the history and which end gives way when it is reached.
TEST(TouchMenuHistoryLimit, TwentyMenusKeepTheLastNineteenPrevious)
{
    TTouchMenuState state(0);
    // Each command stores the menu it leaves, so twenty commands would store 0 to 19, which is one
    // entry more than the history keeps.
    for (int menu = 1; menu <= 20; ++menu)
        state.MenuCommand(QString::number(menu));
    ASSERT_EQ(state.History().size(), 19u);
    EXPECT_EQ(state.History().front(), 1) << "the default menu, the oldest, was dropped";
    EXPECT_EQ(state.History().back(), 19);
    // Back takes the newest entry first, so the menus come back from 19 down to 1.
    for (int menu = 19; menu >= 1; --menu) {
        state.Back();
        EXPECT_EQ(state.Menu(), menu);
    }
    state.Back();
    EXPECT_EQ(state.Menu(), 0) << "an empty history gives the default menu";
}

// Raw icon bytes and the text they are stored as.
struct IconCase
{
    QByteArray bytes;
    QString text;
};

class TouchIconCodec : public ::testing::TestWithParam<IconCase>
{
};

// Checks both directions with the same pair, so the encoder and the decoder cannot drift apart
// unnoticed.
TEST_P(TouchIconCodec, BytesAndEscapedTextRoundTrip)
{
    const IconCase &c = GetParam();
    EXPECT_EQ(EncodeTouchIcon(c.bytes), c.text);
    // Starts with other content to show that decoding replaces the target and does not append to
    // it. This matters most for the empty icon, where nothing is written.
    QByteArray bytes("stale");
    ASSERT_TRUE(DecodeTouchIcon(c.text, bytes));
    EXPECT_EQ(bytes, c.bytes);
}

// Each byte becomes two characters. A byte below 0x20 is written as '0' and the byte plus 0x20, so
// 0x05 becomes "0%" and 0x1F becomes "0?". Other bytes are written as '1' and the byte itself, so
// 0x20 becomes "1 ". The lengths are passed explicitly because a zero byte would otherwise end the
// array.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TouchIconCodec,
    ::testing::Values(IconCase{QByteArray("\x05", 1), QStringLiteral("0%")}, IconCase{QByteArray("A"), QStringLiteral("1A")},
                      IconCase{QByteArray("\x00\x1F\x20\xFF", 4), QStringLiteral("0 0?1 1") + QChar(0xFF)},
                      IconCase{QByteArray(), QString()}));

// Text that the encoder cannot produce must be refused as a whole, with the target left empty.
TEST(TouchIconCodecFaults, OddOrBadPairsAreRefusedWithoutReadingPastTheEnd)
{
    // The cases are: a pair cut short after a good one, a lone prefix, an unknown prefix '2',
    // characters just outside 0x20 to 0x3F after '0' (0x1F and '@', which is 0x40), a control
    // character after '1', and U+03A9, which does not fit in one byte.
    for (const QString &text : {QStringLiteral("1A0"), QStringLiteral("0"), QStringLiteral("2A"), QStringLiteral("0\x1F"),
                                QStringLiteral("0@"), QStringLiteral("1\x05"), QString(QStringLiteral("1A1") + QChar(0x3A9))}) {
        QByteArray bytes("stale");
        EXPECT_FALSE(DecodeTouchIcon(text, bytes)) << text.toStdString();
        // In "1A0" the first pair is good, so this also shows that bytes decoded before the fault
        // are not handed out.
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_TRUE(TouchIconImage(text).isNull());
    }
}

// Makes a small one-color PNG in memory, so the icon tests need no picture file. PNG is lossless,
// which lets them compare the color exactly after the round trip.
QByteArray PngBytes(const QColor &color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into the byte array it points to, so the array holds the encoded
    // picture once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes a picture through the text form and back, then feeds text that decodes well but holds no
// picture.
TEST(TouchIconCodecPicture, ThePictureComesBackFromItsText)
{
    const QImage image = TouchIconImage(EncodeTouchIcon(PngBytes(Qt::red)));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(8, 6));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::red));
    // Here the codec succeeds and the image reader fails; the caller still gets a null image.
    EXPECT_TRUE(TouchIconImage(EncodeTouchIcon(QByteArray("not a picture"))).isNull());
}

// Base of the database tests: it adds the helper that stores touch keys to the database fixture.
class TouchKeyLoad : public DataModTest
{
protected:
    // Stores one key of a station. The two dates bound the days on which it is valid, and a null
    // date leaves that side open.
    static void addKey(int ps, int no, int level, const QString &data, const QVariant &date1, const QVariant &date2,
                       const QByteArray &icon = {}, const QString &caption = {})
    {
        // The colors and the font size are fixed here and the load test below expects these same
        // numbers. A missing caption falls back to the command, and a missing icon is stored as
        // NULL rather than as an empty blob.
        Exec(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, PTK_FONTCOLOR, "
                            "PTK_FONTSIZE, PTK_ICON, PTK_DATE1, PTK_DATE2, REC_VERSION) VALUES (:PS, :NO, :LEVEL, :CAPTION, :DATA, "
                            "255, 16777215, 12, :ICON, :D1, :D2, 1)"),
             {{QStringLiteral("PS"), ps}, {QStringLiteral("NO"), no}, {QStringLiteral("LEVEL"), level},
              {QStringLiteral("DATA"), data}, {QStringLiteral("CAPTION"), caption.isEmpty() ? data : caption},
              {QStringLiteral("ICON"), icon.isEmpty() ? QVariant() : QVariant(icon)},
              {QStringLiteral("D1"), date1}, {QStringLiteral("D2"), date2}});
    }
};

// Stores keys inside and outside the date range and on another station, then checks which are
// loaded, in what order and with which fields.
TEST_F(TouchKeyLoad, TheStationsRowsOfTheWorkingDateByPlaceDescending)
{
    // A fixed working date keeps the test independent of the day on which it runs.
    const QDate today(2026, 3, 10);
    // A null that still carries the date type, used for keys without a time limit.
    const QVariant none(QMetaType(QMetaType::QDate));
    // Gives key 4 a second station to belong to, so the load has rows that it must leave out.
    Exec(QStringLiteral("INSERT INTO POSSETUP (PS_ID, PS_DESC, REC_VERSION) VALUES (2, 'Άλλος', 1)"));
    const QByteArray icon = PngBytes(Qt::blue);
    addKey(1, 1, 0, QStringLiteral("1"), none, none);
    // First and last day are both the working date: the bounds count as inside.
    addKey(1, 31, 0, QStringLiteral("[ENTER]"), today, today);
    addKey(1, 201, 3, QStringLiteral("1001[PLU]"), today.addDays(-1), today.addDays(1), icon);
    // Ended on 9 March, one day too early; the next key starts on 11 March, one day too late.
    // Together with place 31 they fix both edges of the range.
    addKey(1, 2, 0, QStringLiteral("yesterday"), today.addDays(-5), today.addDays(-1));
    addKey(1, 3, 0, QStringLiteral("tomorrow"), today.addDays(1), today.addDays(5));
    addKey(2, 4, 0, QStringLiteral("other station"), none, none);

    // The rows are read in a transaction of their own, which can be rolled back at once because
    // they are held in memory afterwards.
    fb::Transaction own(&DataMod->IBase);
    own.start();
    // Starts at -1, so the 0 expected below proves that the load has set it.
    int dropped = -1;
    std::vector<TTouchKeyRow> rows = LoadTouchKeys(own, today, &dropped);
    own.rollback();
    QStringList loaded;
    for (const TTouchKeyRow &row : rows)
        loaded << QStringLiteral("%1/%2=%3").arg(row.Level).arg(row.No).arg(row.Data);
    // Higher levels come first and, within a level, higher places: 201 on level 3, then 31 and 1
    // on level 0.
    EXPECT_EQ(loaded.join(u' '), QStringLiteral("3/201=1001[PLU] 0/31=[ENTER] 0/1=1"));
    EXPECT_EQ(dropped, 0);
    ASSERT_EQ(rows.size(), 3u);
    // The caption equals the command because addKey was given no caption for this key.
    EXPECT_EQ(rows[0].Desc, QStringLiteral("1001[PLU]"));
    EXPECT_EQ(rows[0].Color, 255);
    EXPECT_EQ(rows[0].FontColor, 16777215);
    EXPECT_EQ(rows[0].FontSize, 12);
    // The stored blob comes back as icon text that TouchIconImage can read; a key without an icon
    // has empty text.
    EXPECT_EQ(TouchIconImage(rows[0].Icon).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(rows[1].Icon.isEmpty());
    ASSERT_NE(FindTouchKey(rows, 3, 201), nullptr);
    // Level and place together identify a key, so place 201 is not found on level 0.
    EXPECT_EQ(FindTouchKey(rows, 0, 201), nullptr);
}

// A window height and a user's font setting, with the base size and the panel size expected from
// them.
struct FontCase
{
    int height;
    int userSetting;
    int base;
    int panel;
};

class TouchFontSizes : public ::testing::TestWithParam<FontCase>
{
};

// The base size follows from the height alone, and the panel size from that base and the user's
// setting.
TEST_P(TouchFontSizes, ByWindowHeightAndTheUsersSetting)
{
    const FontCase &c = GetParam();
    // The second argument, 315, is the amount taken off the height in the worked lines of the
    // table below.
    const TTouchFontSize size = TouchFontSize(c.height, 315);
    EXPECT_EQ(size.Base, c.base);
    EXPECT_EQ(TouchPanelFontSize(size, c.userSetting), c.panel);
}

// For a height of 768 the sum is 14 x 453 / 768 = 8.26, which gives 8. The outer heights do not
// follow it: 600 gives 7 where the sum is 5.2, and 1080 gives 12 where it is 13.9. The settings 0
// and -1 leave the panel at the base size. Larger settings do not add their own number throughout:
// at 768 both 2 and 5 give 10.
INSTANTIATE_TEST_SUITE_P(Heights, TouchFontSizes,
                         ::testing::Values(FontCase{768, 0, 8, 8}, FontCase{768, 2, 8, 10}, FontCase{768, 5, 8, 10},
                                           FontCase{480, 3, 6, 6}, FontCase{1080, 4, 12, 16}, FontCase{600, -1, 7, 7},
                                           // 14 x (699 - 315) / 768 = 7 exactly; 14 x (891 - 315) / 768 = 10.5 goes to 10
                                           FontCase{699, 9, 7, 13}, FontCase{891, 0, 10, 10}));

// A station with a retail series behind transaction type 1, item 1001 and 1002,
// and its touch keys: the keypad's places 1, 2, 5 and 6 type "7", control page 0
// opens menu 3 and page 2, the default menu 0 sells 1001 and menu 3 sells 1002
// and goes back.
class TouchWindowTest : public TouchKeyLoad
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the helpers below write to the database it
        // prepares.
        TouchKeyLoad::SetUp();
        AddRetailStation();
        AddRetailItem(1, QStringLiteral("1001"), 2.5);
        AddRetailItem(2, QStringLiteral("1002"), 2.5);
        const QVariant none(QMetaType(QMetaType::QDate));
        // One command on four places that form a square, so the layout joins them to a single key
        // carrying the number of the first place.
        for (const int no : {1, 2, 5, 6})
            addKey(1, no, 0, QStringLiteral("7"), none, none);
        addKey(1, 4, 0, QStringLiteral("[CLEAR]"), none, none, {}, QStringLiteral("C"));
        // Place 31 is stored on two control pages, here and on page 2 below, so the level decides
        // which of the two is shown.
        addKey(1, 31, 0, QStringLiteral("3[MENU]"), none, none, {}, QStringLiteral("Καφέδες"));
        addKey(1, 32, 0, QStringLiteral("2[CONTROL]"), none, none, {}, QStringLiteral("DOWN"));
        addKey(1, 31, 2, QStringLiteral("0[CONTROL]"), none, none, {}, QStringLiteral("UP"));
        // The one key with a picture; the window test checks that the picture reaches the button.
        addKey(1, 201, 0, QStringLiteral("1001[ENTER]"), none, none, PngBytes(Qt::darkGreen), QStringLiteral("Φραπέ"));
        addKey(1, 201, 3, QStringLiteral("1002[ENTER]"), none, none, {}, QStringLiteral("Εσπρέσο"));
        addKey(1, 202, 3, QStringLiteral("[BACK]"), none, none, {}, QStringLiteral("Πίσω"));
    }

    void TearDown() override
    {
        // The site number lives in state shared by the whole program, so it is put back before the
        // next test starts.
        MainState().SiteNumber = 0;
        TouchKeyLoad::TearDown();
    }

    // Builds a window that is wired to the fixture but not yet active. A test may still change its
    // size, font setting or device connection before it calls Activate.
    std::unique_ptr<TRetailGridTouchForm> openWindow()
    {
        // The test device gets its VAT rates before any window can ask for it.
        driver.SetVatRates({0, 24});
        auto form = std::make_unique<TRetailGridTouchForm>();
        // The unique_ptr owns the window. If a close also deleted it, the pointer would free it a
        // second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // The window gets the fixture's own driver, which therefore has to outlive it. Windows are
        // locals of a test, so they are gone before the fixture's members.
        form->ConnectRetailClient = [this] { return &driver; };
        // Takes the pause out of the coupon handling, so the tests do not wait for it.
        form->CouponPauseMs = 0;
        form->SetLoginText(QStringLiteral("1"));
        return form;
    }

    // Finds a shown key by its place number. A joined key answers to its first place, so 2, 5 and
    // 6 of the keypad above give null, as does a key on a page or menu that is not shown.
    static TTouchKeyButton *key(TRetailGridTouchForm &form, TTouchArea area, int no)
    {
        for (TTouchKeyButton *button : form.KeysOf(area))
            if (button->property("Tag").toInt() == no)
                return button;
        return nullptr;
    }

    // The items of the sale lines.
    static QStringList barcodes(TRetailGridTouchForm &form) { return ShownLineCodes(form); }

    // Captions in the order in which the window lists the keys, which is the order the comparisons
    // rely on.
    static QStringList captions(TRetailGridTouchForm &form, TTouchArea area)
    {
        QStringList out;
        for (TTouchKeyButton *button : form.KeysOf(area))
            out << button->text();
        return out;
    }

    // The simulated device that openWindow connects to the window.
    TTestPosDM driver;
    // Every box the answerer below sees, in order of appearance. It is declared first, so it
    // exists before the lambda can use it and is destroyed after it.
    QList<MessageRequest> boxes;
    // Agrees to whatever is asked: Yes where that button is offered, otherwise OK. A test that
    // needs another answer creates its own answerer, which takes over while it is in scope.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        boxes << request;
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    // A player that does nothing is swapped in while the fixture is built. The member holds the
    // player that was there before, not the silent one.
    const TTonePlayer silent = std::exchange(RetailTonePlayer(), [](int, int) { });
};

// Walks through item keys, menus and control pages, checking after each press what the window
// shows and what the engine has sold.
TEST_F(TouchWindowTest, TheStationsKeysOpenAndAKeyPressReachesTheEngine)
{
    auto form = openWindow();
    form->resize(1024, 768);
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(form->Engine().State(), RetailState::Free);

    // Five keypad rows are stored, but four of them join, which leaves the 7 and the C.
    ASSERT_EQ(form->KeysOf(TTouchArea::Keypad).size(), 2);
    TTouchKeyButton *seven = key(*form, TTouchArea::Keypad, 1);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(form->KeyScaleX(), 1.0) << "a window of 1024 by 768 shows the keys at their design size";
    EXPECT_EQ(form->KeyScaleY(), 1.0);
    // The design size of one cell. A key is one pixel smaller than the cells it covers, so the
    // joined key is 2 x 60 - 1 = 119 pixels on each side.
    const QSize cell(60, 60);
    EXPECT_EQ(seven->size(), cell * 2 - QSize(1, 1)) << "places 1, 2, 5 and 6 form one key of 2 by 2 cells";
    EXPECT_EQ(key(*form, TTouchArea::Keypad, 4)->size(), cell - QSize(1, 1));
    EXPECT_EQ(captions(*form, TTouchArea::Control), QStringList({QStringLiteral("Καφέδες"), QStringLiteral("DOWN")}));
    TTouchKeyButton *sale = key(*form, TTouchArea::Items, 201);
    ASSERT_NE(sale, nullptr);
    EXPECT_FALSE(sale->Picture().isNull()) << "the item key shows its picture";

    // A click changes nothing in the sale yet: the command waits in the queue, between the queue's
    // own marks, until it is fed.
    sale->click();
    EXPECT_EQ(form->InputQueue().Text(), QStringLiteral("--<1001[ENTER]>--"));
    form->FeedQueue();
    EXPECT_EQ(barcodes(*form), QStringList{QStringLiteral("1001")});

    // Runs "3[MENU]". The sale lines are checked again afterwards, because the 3 must be used up
    // by the command and not end as an item code.
    key(*form, TTouchArea::Control, 31)->click();
    form->FeedQueue();
    EXPECT_EQ(barcodes(*form), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(form->ItemMenu(), 3);
    EXPECT_EQ(captions(*form, TTouchArea::Items), QStringList({QStringLiteral("Εσπρέσο"), QStringLiteral("Πίσω")}));
    // The same place as before, now on menu 3, where it sells 1002.
    key(*form, TTouchArea::Items, 201)->click();
    form->FeedQueue();
    EXPECT_EQ(barcodes(*form), QStringList({QStringLiteral("1001"), QStringLiteral("1002")}));
    key(*form, TTouchArea::Items, 202)->click();
    form->FeedQueue();
    EXPECT_EQ(form->ItemMenu(), 0) << "BACK returns to the menu before";
    // Opening menu 3 stored menu 0, and going back has taken it out again.
    EXPECT_EQ(form->MenuState().History().size(), 0u);

    key(*form, TTouchArea::Control, 32)->click();
    form->FeedQueue();
    EXPECT_EQ(form->ControlPage(), 2);
    EXPECT_EQ(captions(*form, TTouchArea::Control), QStringList({QStringLiteral("UP")}));
    // Puts the argument into the engine as though it had been typed, then sends the request
    // directly, since no stored key carries such a text. The window stands on page 2 at this
    // point, so page 0 is a visible change.
    TRetailTestAccess::PlantTypedKeys(form->Engine(), QStringLiteral("x"));
    EXPECT_EQ(form->Engine().Request(RetailRequest::Control, QStringLiteral("x")), 1);
    EXPECT_EQ(form->ControlPage(), 0) << "a page that is not a number shows page 0";

    // Nothing in this sequence should ask or warn, so any recorded box fails the test and shows
    // its text.
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
    form->show();
    QCoreApplication::processEvents();
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_window_1024.png"));

    form->hide();
}

// Checks the scaled layout: the right column must end within the window, and no key may reach
// outside the panel it sits on.
TEST_F(TouchWindowTest, OnASmallWindowEveryKeyStaysInsideItsArea)
{
    auto form = openWindow();
    form->resize(800, 600);
    // Shown before it is activated, unlike in the test above, so the panels are laid out at the
    // small size first.
    form->show();
    ASSERT_TRUE(form->Activate());
    QCoreApplication::processEvents();
    const QWidget *right = form->findChild<QWidget *>(QStringLiteral("PanelRight"));
    ASSERT_NE(right, nullptr);
    // Maps the panel's right edge into window coordinates. Comparing its own geometry would be
    // relative to its parent and could hide an offset.
    EXPECT_LE(right->mapTo(form.get(), QPoint(right->width(), 0)).x(), form->width()) << "the item column is on screen";
    for (const TTouchArea area : {TTouchArea::Keypad, TTouchArea::Control, TTouchArea::Items}) {
        ASSERT_FALSE(form->KeysOf(area).isEmpty());
        // A button's geometry is in its parent's coordinates, so the parent's own rectangle is the
        // right thing to compare it with.
        for (const TTouchKeyButton *button : form->KeysOf(area))
            EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << button->text().toStdString();
    }
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_window_800.png"));
    form->hide();
}

TEST_F(TouchWindowTest, TheWindowPollsTheOpenOrdersOfTheSecondSeriesUnderItsSalesGrid)
{
    // The second series and the setting that names it are stored before the window opens, because
    // the orders panel takes its series from the station's set-up.
    Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                        "VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'F', 0, 1)"));
    SetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), 60);
    Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (900, 2, 'Π900', 'Παπαδόπουλος')"));
    // Two open orders, Π1 and Π2, of customer 900 in series 60.
    for (const int id : {1, 2})
        Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_STATE, "
                            "RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, REC_VERSION) VALUES (:ID, 1, CURRENT_DATE, CURRENT_TIME, "
                            "46, 60, :NO, 900, 1, 0, 0, 'F', 1, 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("NO"), QStringLiteral("Π%1").arg(id)}});
    auto form = openWindow();
    ASSERT_TRUE(form->Activate());
    TRetailOrdersPanel *orders = form->Orders();
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(form->OrderArea()->isAncestorOf(orders));
    EXPECT_EQ(orders->Series(), 60) << "the station's second retail series";
    EXPECT_TRUE(orders->Polling()) << "the poll starts with the station's set-up";
    // Polled by hand, so the result does not depend on when the timer next fires.
    orders->Poll();
    EXPECT_EQ(orders->Orders().size(), 2u);
    form->resize(1024, 768);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(orders->GridOrder->isVisible());
    EXPECT_GT(orders->GridOrder->height(), 40) << "the list under the sales grid is readable";
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_window_orders.png"));
    form->hide();
    // The search narrows the list to the order with this number, so one of the two remains.
    EXPECT_EQ(form->Engine().Request(RetailRequest::SearchOrder, QStringLiteral("Π2")), 1);
    ASSERT_EQ(orders->Orders().size(), 1u);
    EXPECT_EQ(orders->Orders().front().RcNo, QStringLiteral("Π2"));
    // The refusal comes without a question, which is why the list of boxes is still empty on the
    // next line.
    EXPECT_EQ(form->Engine().Request(RetailRequest::DeleteOrder), 0) << "nothing is deleted while the list has no focus";
    EXPECT_TRUE(boxes.isEmpty());
}

// Opens the add-ons of a sold line, checks that their keys replace the item keys, and leaves again
// by cancelling.
TEST_F(TouchWindowTest, AddOnsOfTheLineTakeTheItemColumnUntilEscape)
{
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (500, 13, '7', 'Καφές', 1)"));
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (12, 30007, '1', 'Ζάχαρη', 1)"));
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (15, 30007, '2', 'Γάλα', 1)"));
    // Item 1001 gets the feature whose add-ons are to be offered. It is set before the window
    // opens and the item is sold.
    Exec(QStringLiteral("UPDATE ITEM SET IF13_ID = 500 WHERE IT_ID = 1"));
    auto form = openWindow();
    ASSERT_TRUE(form->Activate());
    key(*form, TTouchArea::Items, 201)->click();
    form->FeedQueue();
    ASSERT_EQ(barcodes(*form), QStringList{QStringLiteral("1001")});

    // The cashier picks the sold line in the grid.
    form->Lines().SalesMDS().First();
    EXPECT_EQ(form->Engine().Request(RetailRequest::AddOns), 1);
    TRetailAddOnScreen *screen = form->AddOnScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisibleTo(form.get()));
    EXPECT_TRUE(form->KeysOf(TTouchArea::Items).isEmpty()) << "the add-ons take the place of the item keys";
    // Each add-on has two keys, told apart by the sign of the tag: 12 and -12 belong to the same
    // row of the features table.
    for (const qint32 tag : {12, 15, -12, -15})
        EXPECT_NE(screen->KeyOf(tag), nullptr) << tag;
    form->show();
    QCoreApplication::processEvents();
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_window_addons.png"));
    form->hide();

    // Cancelling hides the screen but does not delete it: the pointer is still used on the next
    // line. Menu 0 holds a single key, hence the size of 1 at the end.
    form->Engine().Request(RetailRequest::Cancel);
    EXPECT_FALSE(screen->isVisibleTo(form.get()));
    EXPECT_EQ(form->ItemMenu(), 0);
    EXPECT_EQ(form->KeysOf(TTouchArea::Items).size(), 1) << "Escape brings the default menu back";
}

// The station's second retail series 60 with orders of customer 900, and the
// window's orders list polled once.
class TouchOrderTest : public TouchWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first; it creates the station and the items that the orders
        // refer to.
        TouchWindowTest::SetUp();
        Exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_AUTO, DS_NUMBER, REC_VERSION) "
                            "VALUES (60, 'ΠΑΡ', 'Παραγγελία', 0, 'F', 0, 1)"));
        SetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), 60);
        Exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) "
                            "VALUES (900, 2, 'Π900', 'Παπαδόπουλος', '094019245')"));
    }

    // A document of series dsId (an open order of the second series by default).
    static void addDocument(int rcId, const QString &no, int state = 1, int dsId = 60)
    {
        // The time is 08:00 plus the document's id in seconds, so 501 is stamped 08:08:21 and 502
        // one second later. Documents added with rising ids therefore also rise in time. The
        // vehicle number is fixed and is checked again when the order is taken over.
        Exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VALUE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VEHICLE, REC_VERSION) VALUES (:ID, 1, "
                            "CURRENT_DATE, :TIME, 46, :DS, :NO, 900, :STATE, 0, 0, 'F', 1, 'ΙΚΑ1234', 1)"),
             {{QStringLiteral("ID"), rcId}, {QStringLiteral("TIME"), QTime(8, 0).addSecs(rcId)},
              {QStringLiteral("DS"), dsId}, {QStringLiteral("NO"), no}, {QStringLiteral("STATE"), state}});
    }

    static void addLine(int isId, int rcId, int ipId, double quantity, const QByteArray &addOns = {})
    {
        // Code and price are copied from ITEMPRICE, so a line of price row 1 with quantity 2 gets
        // code 1001 and value 2.5 x 2 = 5. A price id without a row would insert nothing. The
        // line's id also serves as REC_VERSION, by which documentLines sorts.
        Exec(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, IS_PRICE, "
                            "IS_VALUE, VAT_CODE, VAT_DATA, IS_DATE, IS_TIME, ACC_ID, IS_ADDONS, REC_VERSION) "
                            "SELECT :IS, :RC, 1, 0, IP_ID, IT_BARCODE, :Q, IP_PRICE, IP_PRICE * :Q, 'A', 24, "
                            "CURRENT_DATE, CURRENT_TIME, 900, :ADDONS, :IS FROM ITEMPRICE WHERE IP_ID = :IP"),
             {{QStringLiteral("IS"), isId}, {QStringLiteral("RC"), rcId}, {QStringLiteral("Q"), quantity},
              {QStringLiteral("IP"), ipId}, {QStringLiteral("ADDONS"), addOns.isEmpty() ? QVariant() : QVariant(addOns)}});
    }

    // Opens and activates a window and polls the orders once. It returns null when the activation
    // fails, so callers check the pointer before they use it. Orders that should be listed have to
    // be stored before this call.
    std::unique_ptr<TRetailGridTouchForm> openWithOrders()
    {
        auto form = openWindow();
        form->resize(1024, 768);
        if (!form->Activate())
            return nullptr;
        form->Orders()->Poll();
        return form;
    }

    // Queues a command text and runs it at once, the way a key press followed by a feed does.
    static void run(TRetailGridTouchForm &form, const QString &keys)
    {
        form.QueueCommand(keys);
        form.FeedQueue();
    }

    // Builds an amount as it would be typed, with the decimal mark of the regional settings, so
    // the tests do not depend on those settings.
    static QString amount(const char *whole, const char *cents)
    {
        return QLatin1String(whole) + RegionalDecimalSeparator() + QLatin1String(cents);
    }

    // The lines of a document as "barcode x quantity".
    static QStringList documentLines(int rcId)
    {
        // Commits what the shared transaction holds before the lines are read back.
        DataMod->IBTransaction.commitRetaining();
        fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT IT_BARCODE, IS_QUANT, IS_VALUE FROM ITEMSALE "
                                                                "WHERE RC_ID = :RC ORDER BY REC_VERSION, IS_ID"));
        query.setParam(QStringLiteral("RC"), rcId);
        query.execute();
        QStringList out;
        while (query.next())
            out << QStringLiteral("%1 x %2 = %3").arg(query.asString(0)).arg(query.asDouble(1)).arg(query.asDouble(2));
        return out;
    }

    // The receipt stored in the retail series 50.
    static int storedReceipt()
    {
        // The highest id in series 50, leaving out the documents that the tests insert themselves.
        // Without a stored receipt MAX is NULL and the result 0, which is why callers check for a
        // value above 0.
        return Value(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT WHERE DS_ID = 50 AND RC_KIND <> 180 AND RC_ID NOT IN (501, 502, 507)")).toInt();
    }
};

// An order the till stored itself (12,35) shows its payable amount in the orders
// list and, looked at, its line's amounts, all with the grids' decimal mark.
TEST_F(TouchOrderTest, TheOrdersListShowsTheStoredOrdersPayableAmount)
{
    // Transaction type 3 writes to series 60, so a sale under it is stored as an order instead of
    // a receipt.
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                        "VALUES (3, 3, 'Παραγγελία', 'F', 60, 0, 'F', 0, 'F', 1)"));
    AddRetailItem(3, QStringLiteral("1003"), 12.35);
    auto form = openWithOrders();
    ASSERT_TRUE(form);
    // Chooses type 3, sells one item for 12,35 and pays the exact amount, all as one command text.
    run(*form, QStringLiteral("3[TRANSACTION]1003[ENTER][SUBTOTAL]") + amount("12", "35") + QStringLiteral("[CASH]"));
    ASSERT_NEAR(Value(QStringLiteral("SELECT RC_VALUE FROM RECEIPT WHERE DS_ID = 60 AND RC_STATE = 1")).toDouble(), 12.35,
                0.0005);
    // Puts the engine back to the free state before the list is polled and touched.
    form->Engine().SetState(RetailState::Free);
    form->Orders()->Poll();
    const QStandardItemModel *list = form->Orders()->OrderMDS;
    ASSERT_EQ(list->rowCount(), 1);
    ASSERT_EQ(list->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Πληρωτέο"));
    // The column title is checked before this line, so a moved column fails there and not with a
    // puzzling amount here.
    EXPECT_EQ(list->item(0, 4)->text(), QStringLiteral("12,35"));

    form->show();
    form->activateWindow();
    // The touch below works with focus and event handling, so the test waits until the window is
    // really the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTableView *rows = form->Orders()->GridOrder;
    ASSERT_TRUE(rows->isVisible());
    // Clicks the middle of the cell in the first row. The event loop must turn once before the
    // order's lines are shown.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(list->index(0, 1)).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->OrderViewShown());
    const auto *lines = form->findChild<QStandardItemModel *>(QStringLiteral("OrderLineMDS"));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->rowCount(), 1);
    QStringList amounts;
    // Quantities show three decimals and amounts two, all with a comma.
    for (const int column : {3, 4, 5})
        amounts << lines->item(0, column)->text();
    EXPECT_EQ(amounts, QStringList({QStringLiteral("1,000"), QStringLiteral("12,35"), QStringLiteral("12,35")}))
        << "quantity, price and value of the order's line";
    form->hide();
}

// Follows one order all the way: viewed, taken over into the sale, paid, and then removed from the
// open orders.
TEST_F(TouchOrderTest, AnOrderTakenOverBecomesTheReceiptAndIsDeletedAfterTheSave)
{
    addDocument(501, QStringLiteral("Π1"));
    // The add-ons are stored as 32-bit numbers, lowest byte first, so these four bytes are add-on
    // 12. The length is passed because the zeros would otherwise cut the array short.
    addLine(11, 501, 1, 2, QByteArray("\x0C\x00\x00\x00", 4));
    addLine(12, 501, 2, 1);
    auto form = openWithOrders();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->Orders()->Orders().size(), 1u);

    // Looking at the order: its lines in the sales grid's place, its header above.
    form->EnterOrderView();
    EXPECT_EQ(form->Engine().State(), RetailState::OrderSelect);
    EXPECT_TRUE(form->OrderViewShown());
    ASSERT_EQ(form->OrderLineMDS()->rowCount(), 2);
    EXPECT_EQ(form->OrderLineMDS()->item(0, 1)->text(), QStringLiteral("1001"));
    // The label joins the series code ΠΑΡ and the order's number Π1.
    EXPECT_EQ(form->LabelDocNo->text(), QStringLiteral("ΠΑΡΠ1"));
    EXPECT_EQ(form->LabelCname->text(), QStringLiteral("Παπαδόπουλος"));
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->OrderLinesView()->isVisible());
    EXPECT_FALSE(form->GridSales()->isVisible());
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_window_order_view.png"));

    // A new order arrives while the taken-over one is on the sale.
    addDocument(502, QStringLiteral("Π2"));
    addLine(21, 502, 1, 5);
    // The 1 is the transaction type under which the order becomes a sale.
    run(*form, QStringLiteral("1[TRANSFORM]"));
    EXPECT_FALSE(form->OrderViewShown());
    EXPECT_TRUE(form->GridSales()->isVisible());
    EXPECT_EQ(form->Engine().State(), RetailState::Sales);
    EXPECT_EQ(barcodes(*form), QStringList({QStringLiteral("1001"), QStringLiteral("1002")}));
    EXPECT_EQ(form->Engine().Session.CustomerId(), 900);
    EXPECT_EQ(form->Engine().Session.Vehicle(), QStringLiteral("ΙΚΑ1234"));
    // The window remembers which order the sale came from, and this id decides what is deleted
    // after the save. It is 0 again at the end.
    EXPECT_EQ(form->RememberedOrderId(), 501);
    form->hide();

    // Two of 1001 and one of 1002 at 2.5 each come to 7.50, so the payment is exact and the
    // receipt is stored.
    run(*form, QStringLiteral("[SUBTOTAL]") + amount("7", "50") + QStringLiteral("[CASH]"));
    const int receipt = storedReceipt();
    ASSERT_GT(receipt, 0);
    EXPECT_EQ(documentLines(receipt), QStringList({QStringLiteral("1001 x 2 = 5"), QStringLiteral("1002 x 1 = 2.5")}));
    EXPECT_EQ(Value(QStringLiteral("SELECT IS_ADDONS FROM ITEMSALE WHERE RC_ID = :RC AND IT_BARCODE = '1001'"),
                    {{QStringLiteral("RC"), receipt}})
                  .toByteArray(),
              QByteArray("\x0C\x00\x00\x00", 4))
        << "the order line's add-ons go on with the sale line";
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 501")).toInt(), 0) << "the order taken over is gone";
    EXPECT_TRUE(documentLines(501).isEmpty());
    EXPECT_EQ(documentLines(502), QStringList{QStringLiteral("1001 x 5 = 12.5")}) << "the order that came meanwhile stays";
    EXPECT_EQ(form->RememberedOrderId(), 0);
    // Looks through all the boxes for the word for an error, since a failure while saving or
    // deleting would be reported there and not by a return value.
    for (const MessageRequest &box : boxes)
        EXPECT_FALSE(box.text.contains(QStringLiteral("ΣΦΑΛΜΑ"))) << box.text.toStdString();
}

// Voiding the sale must leave the source order alone: its line is still stored and it is still
// listed.
TEST_F(TouchOrderTest, AVoidedReceiptLeavesTheOrderTakenOverAsItWas)
{
    addDocument(501, QStringLiteral("Π1"));
    addLine(11, 501, 1, 2);
    auto form = openWithOrders();
    ASSERT_TRUE(form);
    form->EnterOrderView();
    run(*form, QStringLiteral("1[TRANSFORM]"));
    ASSERT_EQ(barcodes(*form), QStringList{QStringLiteral("1001")});
    run(*form, QStringLiteral("[VOIDRECEIPT]"));
    EXPECT_EQ(form->Engine().State(), RetailState::Free);
    EXPECT_EQ(documentLines(501), QStringList{QStringLiteral("1001 x 2 = 5")});
    EXPECT_EQ(form->Orders()->Orders().size(), 1u);
}

// Tries to take over an order while a line is already sold. The order holds the other item, 1002,
// so a mix-up between the two would show in the codes.
TEST_F(TouchOrderTest, TransformDuringASaleKeepsTheSaleAndTheOrder)
{
    addDocument(501, QStringLiteral("Π1"));
    addLine(11, 501, 2, 3);
    auto form = openWithOrders();
    ASSERT_TRUE(form);
    run(*form, QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(barcodes(*form), QStringList{QStringLiteral("1001")});

    form->EnterOrderView();
    ASSERT_EQ(form->Engine().State(), RetailState::OrderSelect);
    // Clears earlier boxes, so the search below sees what the transform command itself brought up.
    boxes.clear();
    run(*form, QStringLiteral("1[TRANSFORM]"));
    bool refused = false;
    // The text goes on with the name of the type, so its beginning alone is compared.
    for (const MessageRequest &box : boxes)
        refused = refused || box.text.startsWith(QStringLiteral("Άδυνατη μετατροπή σε "));
    EXPECT_TRUE(refused) << "a receipt printed line by line cannot change its type";
    EXPECT_EQ(form->RememberedOrderId(), 0) << "no order is taken over";
    form->LeaveOrderView();
    EXPECT_EQ(form->Engine().State(), RetailState::Sales);
    EXPECT_EQ(barcodes(*form), QStringList{QStringLiteral("1001")}) << "the sold line stays";

    // Pays for the one line sold before the attempt, to show that the sale can still be finished
    // normally.
    run(*form, QStringLiteral("[SUBTOTAL]") + amount("2", "50") + QStringLiteral("[CASH]"));
    const int receipt = storedReceipt();
    ASSERT_GT(receipt, 0) << "the sale is stored";
    EXPECT_EQ(documentLines(receipt), QStringList{QStringLiteral("1001 x 1 = 2.5")});
    EXPECT_EQ(documentLines(501), QStringList{QStringLiteral("1002 x 3 = 7.5")}) << "the order stays as it was";
    EXPECT_EQ(form->Orders()->Orders().size(), 1u);
}

// Sells most of a converted order, then declines to delete the rest. What was not sold has to stay
// stored in the order.
TEST_F(TouchOrderTest, AConvertedOrderSoldExceptOneLineKeepsThatLineWhenTheAnswerIsNo)
{
    addDocument(501, QStringLiteral("Π1"));
    addLine(11, 501, 1, 2);
    addLine(12, 501, 2, 3);
    auto form = openWithOrders();
    ASSERT_TRUE(form);
    form->EnterOrderView();
    run(*form, QStringLiteral("1[CONVERT]"));
    ASSERT_FALSE(form->OrderViewShown());
    TdxMemData &sales = form->Lines().SalesMDS();
    // Lists the order's rows still waiting to be sold. A positive CONVQUANT marks them; rows
    // already sold in the same table are skipped. The table is read afresh on each call, so one
    // lambda serves all the steps.
    const auto rows = [&sales] {
        QStringList out;
        for (int row = 0; row < sales.RecordCount(); ++row) {
            const double conv = sales.ValueAt(row, sales.FieldByName(QStringLiteral("CONVQUANT"))).toDouble();
            if (conv > 0)
                out << QStringLiteral("%1 x %2").arg(sales.ValueAt(row, sales.FieldByName(QStringLiteral("IT_BARCODE"))).toString())
                           .arg(sales.ValueAt(row, sales.FieldByName(QStringLiteral("IS_QUANT"))).toDouble());
        }
        return out;
    };
    EXPECT_EQ(rows(), QStringList({QStringLiteral("1001 x 2"), QStringLiteral("1002 x 3")})) << "the order's rows to sell from";

    // Selling one 1001 takes one off its waiting row: 2 becomes 1. The next command sells another
    // 1001, which uses the row up, and one 1002, which brings 3 down to 2.
    run(*form, QStringLiteral("1001[ENTER]"));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("1001 x 1"), QStringLiteral("1002 x 3")}));
    run(*form, QStringLiteral("1001[ENTER]1002[ENTER]"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1002 x 2")}) << "a row sold whole goes, the other keeps what is left";
    run(*form, QStringLiteral("[CANCEL]"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1002 x 2")}) << "Escape keeps the order's rows";

    // Says No to the question about the remainder and otherwise answers like the fixture. It must
    // exist before the payment, since the question is asked during the save.
    MessageAnswerer no{[this](const MessageRequest &request) {
        boxes << request;
        if (request.text.contains(QStringLiteral("υπόλοιπο")))
            return int(mrNo);
        return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
    }};
    run(*form, QStringLiteral("[SUBTOTAL]") + amount("7", "50") + QStringLiteral("[CASH]"));
    ASSERT_GT(storedReceipt(), 0);
    // Three sales of one piece each were entered, and they are stored as three lines, not gathered
    // by item.
    EXPECT_EQ(documentLines(storedReceipt()).size(), 3);
    bool asked = false;
    for (const MessageRequest &box : boxes)
        asked = asked || box.text.contains(QStringLiteral("H παραγγελία έχει υπόλοιπο. Να διαγραφεί"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 501")).toInt(), 1);
    EXPECT_EQ(documentLines(501), QStringList{QStringLiteral("1002 x 2 = 5")}) << "only the line with its remainder stays";
}

// The command of an order key and what the sale shows after it.
struct TouchedOrderCase
{
    // The command decides which branch of the test runs: true expects the order's lines as sold
    // lines, false expects them as rows to sell from.
    const char *caption;
    const char *command;
    bool takenOver;
};

// The fixture already derives from the test base class, so the parameter comes through
// WithParamInterface. TestWithParam would bring in that base a second time.
class TouchOrderKeys : public TouchOrderTest, public ::testing::WithParamInterface<TouchedOrderCase>
{
};

// The cashier's way: the options page, a touch on the order's row (its lines show),
// a touch on the order key, the transaction type on the keypad and ENTER.
TEST_P(TouchOrderKeys, TheTouchedOrderRowAndTheTouchedKeyMakeTheOrderTheSale)
{
    const TouchedOrderCase &c = GetParam();
    const QVariant none(QMetaType(QMetaType::QDate));
    // Adds a key that types 1 at place 9, so the transaction type can be entered by touch.
    addKey(1, 9, 0, QStringLiteral("1"), none, none);
    addKey(1, 45, 0, QStringLiteral("1[CONTROL]"), none, none, {}, QStringLiteral("ΕΠΙΛΟΓΕΣ"));
    // ENTER is stored on both pages, so it can be touched at place 35 whether or not the commands
    // in between change the page.
    for (const int page : { 0, 1 })
        addKey(1, 35, page, QStringLiteral("[ENTER]"), none, none, {}, QStringLiteral("ENTER"));
    addKey(1, 55, 1, QString::fromUtf8(c.command), none, none, {}, QString::fromUtf8(c.caption));
    addDocument(501, QStringLiteral("Π1"));
    addLine(11, 501, 1, 2);
    addLine(12, 501, 2, 1);
    auto form = openWithOrders();
    ASSERT_TRUE(form);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->GridSales()->setFocus();
    QCoreApplication::processEvents();
    // Presses a key with a real mouse event, runs its command and lets the window react. A failed
    // assertion in here leaves the lambda, not the test around it.
    const auto touch = [&form](TTouchArea area, int no) {
        TTouchKeyButton *button = key(*form, area, no);
        ASSERT_NE(button, nullptr) << no;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        form->FeedQueue();
        QCoreApplication::processEvents();
    };

    touch(TTouchArea::Control, 45);
    ASSERT_EQ(form->ControlPage(), 1);
    QTableView *rows = form->Orders()->GridOrder;
    ASSERT_TRUE(rows->isVisible());
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 1)).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->OrderViewShown()) << "the touched order's lines show";
    ASSERT_EQ(form->Engine().State(), RetailState::OrderSelect);

    // Place 55 holds the command under test, on the page that the first touch has opened. It asks
    // for the transaction type, which the next two touches enter.
    touch(TTouchArea::Control, 55);
    ASSERT_EQ(form->Engine().State(), RetailState::Transaction) << "the key's command ran in the order view";
    touch(TTouchArea::Keypad, 9);
    touch(TTouchArea::Control, 35);
    QStringList asked;
    for (const MessageRequest &box : boxes)
        asked << box.text;
    // Comparing the whole list catches any additional question as well as a missing one.
    EXPECT_EQ(asked, QStringList { QStringLiteral("Συναλλαγή: Λιανική;") })
        << "only the transaction type is confirmed";
    EXPECT_FALSE(form->OrderViewShown());
    EXPECT_EQ(form->RememberedOrderId(), 501);
    // TRANSFORM makes the order's lines sold lines that can be paid at once. CONVERT leaves them
    // as rows from which items are still to be sold.
    if (c.takenOver) {
        EXPECT_EQ(form->Engine().Session.CustomerId(), 900);
        EXPECT_EQ(barcodes(*form), QStringList({ QStringLiteral("1001"), QStringLiteral("1002") }));
        EXPECT_EQ(form->Engine().State(), RetailState::Sales);
        form->hide();
        run(*form, QStringLiteral("[SUBTOTAL]") + amount("7", "50") + QStringLiteral("[CASH]"));
        ASSERT_GT(storedReceipt(), 0);
        EXPECT_EQ(documentLines(storedReceipt()),
            QStringList({ QStringLiteral("1001 x 2 = 5"), QStringLiteral("1002 x 1 = 2.5") }));
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 501")).toInt(), 0)
            << "the order taken over is gone";
    } else {
        // The order's rows are in the sales table but not in the engine's receipt until something
        // is sold from them.
        TdxMemData &sales = form->Lines().SalesMDS();
        QStringList toSell;
        for (int row = 0; row < sales.RecordCount(); ++row)
            if (sales.ValueAt(row, sales.FieldByName(QStringLiteral("CONVQUANT"))).toDouble() > 0)
                toSell << sales.ValueAt(row, sales.FieldByName(QStringLiteral("IT_BARCODE"))).toString();
        EXPECT_EQ(toSell, QStringList({ QStringLiteral("1001"), QStringLiteral("1002") }))
            << "the order's rows to sell from";
        // Sells 1001 with its item key and looks at the receipt itself, since the grid also shows
        // the waiting rows.
        touch(TTouchArea::Items, 201);
        ASSERT_FALSE(form->Engine().Receipt.Lines().empty());
        EXPECT_EQ(form->Engine().Receipt.Lines().front().rec.Code.text(), QStringLiteral("1001"));
        EXPECT_EQ(form->Engine().State(), RetailState::Sales);
    }
    form->hide();
}

// Both commands go through the same touches, so the two cases differ in what the sale holds at the
// end.
INSTANTIATE_TEST_SUITE_P(TakeOverAndConvert, TouchOrderKeys,
    ::testing::Values(TouchedOrderCase { "ΜΕΤ/ΣΜΟΣ ΣΥΝΑΛΛΑΓΗΣ", "[TRANSFORM]", true },
        TouchedOrderCase { "ΜΕΤΑΤΡΟΠΗ ΣΥΝΑΛΛΑΓΗΣ", "[CONVERT]", false }));

// The till opened from the menu over the device registry: closing it frees the
// device, whose disconnection lets the event loop run while the window goes.
TEST_F(TouchOrderTest, ClosingTheWindowWhileItsOrdersArePolledAgainAndAgainIsSafe)
{
    // The device settings are replaced by one of type 254, the number under which the test driver
    // is registered below. The registry can then create the device by itself.
    Exec(QStringLiteral("DELETE FROM RETAILCLIENT"));
    Exec(
        QStringLiteral("INSERT INTO RETAILCLIENT (RC_TYPE, PS_ID, RC_KEYS, RC_EFT) VALUES (254, 1, '', '')"));
    addDocument(501, QStringLiteral("Π1"));
    addLine(11, 501, 1, 2);
    const TScopedHook<THolderFactory> holders { DeviceHolderFactory() };
    // The hooks around the factories are declared before anything is registered, so these
    // registrations belong to this test.
    DeviceHolderFactory().Register(
        HolderKind::RetailClient, [] { return std::make_unique<TRetailClientDM>(); });
    const TScopedHook<TFiscalDriverFactory> drivers { FiscalDriverFactory() };
    FiscalDriverFactory().Register(254, [] { return std::make_unique<TTestPosDM>(); });
    TTerminalDevicesDM registry;
    // The global pointer is set for the length of this scope. Being declared after the registry,
    // the hook ends before the registry is destroyed.
    const TScopedHook<TTerminalDevicesDM *> global { TerminalDevicesDM, &registry };
    RegisterPosWindowForms(FormRegistry());

    for (int round = 0; round < 5; ++round) {
        // The guarded pointer turns null when the window is deleted, by whatever way, so it can be
        // tested after the raw pointer has become invalid.
        QPointer<QWidget> widget = FormRegistry().Create(QStringLiteral("TRetailGridTouchForm"));
        auto *form = qobject_cast<TRetailGridTouchForm *>(widget.data());
        ASSERT_NE(form, nullptr);
        // Declines to retry, so a failing connection ends the attempt instead of repeating it.
        form->AskConnectRetry = [] { return false; };
        form->setProperty("UserCode", QStringLiteral("1"));
        form->show();
        // The window activates itself from the event loop after it is shown. The wait gives it up
        // to five seconds and keeps the loop turning.
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->Activated(); }, 5000)) << round;
        ASSERT_TRUE(form->Orders()->Polling()) << round;
        // The poll is due at every turn of the event loop from now on.
        form->Orders()->TimerOrders->setInterval(0);
        // Waits until the fast polling has really delivered the order, so the window goes away in
        // the middle of the activity.
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->Orders()->Orders().size() == 1; }, 5000)) << round;
        // Rounds 0, 2 and 4 close the window; rounds 1 and 3 delete it directly. Several rounds
        // also show that one round leaves nothing behind that stops the next.
        if (round % 2 == 0) {
            ASSERT_TRUE(form->close()) << round;
            // A closed window is deleted by a posted event, which is delivered here explicitly so
            // the checks after the branch find it gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            // Looking at an order as the program ends: the window goes without a close.
            form->Orders()->GridOrder->setFocus();
            delete form;
        }
        EXPECT_TRUE(widget.isNull()) << round;
        // The window's end must also have released the device in the registry.
        EXPECT_EQ(registry.RetailClient, nullptr) << round;
    }
    for (const MessageRequest &box : boxes)
        ADD_FAILURE() << box.text.toStdString();
}

// Finds an already issued receipt by its number, shows it and issues it again as a new one that
// refers to the first.
TEST_F(TouchOrderTest, AReceiptFoundByNumberIsShownAndIssuedAgain)
{
    Exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_ACTIVE, REC_VERSION) VALUES (5, '05', 'Νίκος', 'T', 1)"));
    // A document of the receipt series 50 with state 0, unlike the open orders of series 60.
    addDocument(507, QStringLiteral("555"), 0, 50);
    addLine(71, 507, 1, 2);
    addLine(72, 507, 2, 1);
    // One line gets a seller, to check that the seller travels to the new receipt line by line.
    Exec(QStringLiteral("UPDATE ITEMSALE SET SL_ID = 5 WHERE IS_ID = 72"));
    auto form = openWithOrders();
    ASSERT_TRUE(form);

    // No document has this number, so no view may open.
    run(*form, QStringLiteral("999[RECEIPT]"));
    EXPECT_FALSE(form->OrderViewShown());
    Exec(QStringLiteral("UPDATE RECEIPT SET RC_TRANSD = 'T', RC_REFDOC = 'ΤΔΑ 12' WHERE RC_ID = 507"));
    {
        // Lives in its own block, so the first attempt is answered No and the same command further
        // down gets the fixture's Yes again.
        MessageAnswerer no{[this](const MessageRequest &request) {
            boxes << request;
            return request.buttons.contains(mrNo) ? int(mrNo) : int(mrOk);
        }};
        run(*form, QStringLiteral("555[RECEIPT]"));
    }
    EXPECT_FALSE(form->OrderViewShown()) << "a receipt transformed already is shown only when the cashier goes on";
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("Το παραστατικό είναι μετασχηματισμένο στο ΤΔΑ 12 Θέλετε να συνεχίσετε; "));
    run(*form, QStringLiteral("555[RECEIPT]"));
    ASSERT_TRUE(form->OrderViewShown());
    EXPECT_EQ(form->Engine().State(), RetailState::OrderSelect);
    EXPECT_EQ(form->LabelDocNo->text(), QStringLiteral("ΑΛΠ555"));
    ASSERT_EQ(form->OrderLineMDS()->rowCount(), 2);

    run(*form, QStringLiteral("1[TRANSFORM]"));
    EXPECT_FALSE(form->OrderViewShown());
    EXPECT_EQ(barcodes(*form), QStringList({QStringLiteral("1001"), QStringLiteral("1002")}));
    T_Retail &engine = form->Engine();
    EXPECT_EQ(engine.Session.CustomerId(), 900);
    // The new sale refers to the source by series code and number; after the save the same text is
    // read back from the receipt's row.
    EXPECT_EQ(engine.ReferenceDocument(), QStringLiteral("ΑΛΠ555"));
    ASSERT_GE(engine.Receipt.Lines().size(), 2u);
    EXPECT_EQ(engine.Receipt.Lines()[1].rec.SellerCode.text(), QStringLiteral("05"));
    EXPECT_EQ(engine.Receipt.Header().TransCustomerAfm.text(), QStringLiteral("094019245"));
    // The receipt found was handed over once by the take-over above, so a second request is
    // answered with -1.
    EXPECT_EQ(engine.Request(RetailRequest::TransformReceipt), -1) << "nothing is kept to issue again";

    run(*form, QStringLiteral("[SUBTOTAL]") + amount("7", "50") + QStringLiteral("[CASH]"));
    const int receipt = storedReceipt();
    ASSERT_NE(receipt, 507);
    EXPECT_EQ(documentLines(receipt), QStringList({QStringLiteral("1001 x 2 = 5"), QStringLiteral("1002 x 1 = 2.5")}));
    EXPECT_EQ(Value(QStringLiteral("SELECT SL_ID FROM ITEMSALE WHERE RC_ID = :RC AND IT_BARCODE = '1002'"),
                    {{QStringLiteral("RC"), receipt}})
                  .toInt(),
              5);
    EXPECT_EQ(Value(QStringLiteral("SELECT RC_REFDOC FROM RECEIPT WHERE RC_ID = :RC"), {{QStringLiteral("RC"), receipt}})
                  .toString()
                  .trimmed(),
              QStringLiteral("ΑΛΠ555"));
    // Here the source keeps both of its lines, whereas an order that is taken over is deleted
    // after the save.
    EXPECT_EQ(documentLines(507).size(), 2) << "the receipt found stays as it was";
}

TEST_F(TouchWindowTest, AddOnsChosenOnTheScreenReachTheStoredLine)
{
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (500, 13, '7', 'Καφές', 1)"));
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (12, 30007, '1', 'Ζάχαρη', 1)"));
    Exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) VALUES (15, 30007, '2', 'Γάλα', 1)"));
    // Both items get the feature, so the add-ons can be opened for either line and moving between
    // the lines means something.
    Exec(QStringLiteral("UPDATE ITEM SET IF13_ID = 500 WHERE IT_ID IN (1, 2)"));
    auto form = openWindow();
    ASSERT_TRUE(form->Activate());
    form->QueueCommand(QStringLiteral("1001[ENTER]1002[ENTER]"));
    form->FeedQueue();
    TdxMemData &sales = form->Lines().SalesMDS();
    // The add-ons belong to the current row of the sales table, so the first line is made current
    // before the screen is opened.
    sales.First();
    form->QueueCommand(QStringLiteral("[ADDON]"));
    form->FeedQueue();
    ASSERT_EQ(form->Engine().State(), RetailState::AddOns);
    TRetailAddOnScreen *screen = form->AddOnScreen();
    ASSERT_NE(screen, nullptr);
    // Chooses add-on 12 and the negative key of 15. Nothing is in the line until ENTER writes the
    // choice.
    screen->ToggleKey(12);
    screen->ToggleKey(-15);
    form->QueueCommand(QStringLiteral("[ENTER]"));
    form->FeedQueue();
    EXPECT_EQ(form->Engine().State(), RetailState::Sales);
    // The choice is stored as 32-bit numbers, lowest byte first: 0C 00 00 00 is 12 and F1 FF FF FF
    // is -15.
    const QByteArray chosen("\x0C\x00\x00\x00\xF1\xFF\xFF\xFF", 8);
    EXPECT_EQ(form->Engine().Receipt.Lines()[0].addOns, chosen);
    EXPECT_TRUE(form->Engine().Receipt.Lines()[1].addOns.isEmpty());

    // Opened again the line shows both keys green; a change left on a move to
    // another line is kept only when the question is answered Yes.
    sales.First();
    form->QueueCommand(QStringLiteral("[ADDON]"));
    form->FeedQueue();
    EXPECT_EQ(screen->KeyOf(12)->KeyColor(), AddOnChosenColor);
    EXPECT_EQ(screen->KeyOf(-15)->KeyColor(), AddOnChosenColor);
    EXPECT_EQ(screen->KeyOf(15)->KeyColor(), AddOnFreeColor);
    // Leaves a change that is not confirmed; moving the current row then brings up the question.
    screen->ToggleKey(15);
    MessageAnswerer no{[this](const MessageRequest &request) {
        boxes << request;
        return request.buttons.contains(mrNo) ? int(mrNo) : int(mrOk);
    }};
    sales.Next();
    EXPECT_EQ(form->Engine().Receipt.Lines()[0].addOns, chosen) << "answered No: the line keeps what it had";
    // The screen now works on the second line, so this change belongs to 1002.
    screen->ToggleKey(15);
    {
        // The innermost answerer is the one that answers, so this block's Yes stands in front of
        // the No, which applies again after it.
        MessageAnswerer yes{[this](const MessageRequest &request) {
            boxes << request;
            return request.buttons.contains(mrYes) ? int(mrYes) : int(mrOk);
        }};
        sales.First();
    }
    // 0F 00 00 00 is 15, and it is in the second line although the current row has moved on to the
    // first.
    EXPECT_EQ(form->Engine().Receipt.Lines()[1].addOns, QByteArray("\x0F\x00\x00\x00", 4)) << "answered Yes: written";
    // Leaves the add-on screen, so the commands for the payment reach the sale.
    form->QueueCommand(QStringLiteral("[CANCEL]"));
    form->FeedQueue();

    // Two items at 2.5 make 5.00, with the regional decimal mark between the parts.
    form->QueueCommand(QStringLiteral("[SUBTOTAL]5") + RegionalDecimalSeparator() + QStringLiteral("00[CASH]"));
    form->FeedQueue();
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(Value(QStringLiteral("SELECT IS_ADDONS FROM ITEMSALE WHERE IT_BARCODE = '1001'")).toByteArray(), chosen);
    EXPECT_EQ(Value(QStringLiteral("SELECT IS_ADDONS FROM ITEMSALE WHERE IT_BARCODE = '1002'")).toByteArray(),
              QByteArray("\x0F\x00\x00\x00", 4));
}

// Compares drawn pictures: each caption must leave something on the key, and the two must not look
// alike.
TEST(TouchKeyArrows, UpAndDownCaptionsAreDrawnAsArrows)
{
    // Draws a key off screen. The settings are the same for each call, so a difference between two
    // pictures comes from the caption alone.
    const auto drawn = [](const QString &caption) {
        TTouchKeyButton key;
        key.SetArrows(true);
        key.SetKeyColor(255);
        key.SetFontColor(16777215);
        key.setText(caption);
        key.resize(60, 50);
        return key.grab().toImage();
    };
    const QImage blank = drawn(QString());
    EXPECT_NE(drawn(QStringLiteral("DOWN")), blank);
    EXPECT_NE(drawn(QStringLiteral("UP")), blank);
    EXPECT_NE(drawn(QStringLiteral("UP")), drawn(QStringLiteral("DOWN")));
}


// A new station's touch keys as the station set-up's defaults give them.
class TouchDefaultKeysTest : public TouchWindowTest
{
protected:
    void SetUp() override
    {
        TouchWindowTest::SetUp();
        // Removes the small key set of the base fixture, because its places would mix with the
        // default ones.
        Exec(QStringLiteral("DELETE FROM POSTOUCHKEY"));
        // The places make several joined keys: 35 and 36 form one ENTER of two cells, 45 and 46
        // one options key, 47 and 48 one subtotal, and 53, 54, 59 and 60 one cash key of 2 by 2.
        // All of them are stored on level 0, which serves both the keypad and the first control
        // page.
        struct
        {
            int no;
            const char *caption;
            const char *data;
            int size;
            int color;
        } const keys[] = {
            {1, "7", "7", 18, 0xA0A0A0}, {2, "8", "8", 18, 0xA0A0A0}, {3, "9", "9", 18, 0xA0A0A0},
            {4, "x", "[QUANTITY]", 18, 0xA0A0A0}, {8, "BS", "[BACKSPACE]", 12, 0x000080},
            {12, "C", "[CANCEL]", 18, 0x0000FF},
            {31, "ΑΚΥΡΩΣΗ", "[VOID]", 7, 0xA0A0A0}, {32, "ΕΠΙΣΤΡΟΦΗ", "[REFUND]", 7, 0xA0A0A0},
            {33, "-€", "[DISCOUNT]", 18, 0xA0A0A0}, {35, "ENTER", "[ENTER]", 10, 0xA0A0A0},
            {36, "ENTER", "[ENTER]", 10, 0xA0A0A0}, {37, "ΧΕΙΡΙΣΤΗΣ", "[CLERK]", 7, 0x808080},
            {41, "UP", "[UP]", 10, 0x808080}, {42, "DOWN", "[DOWN]", 10, 0x808080},
            {43, "FUNCTION", "[FUNCTION]", 7, 0x00FFFF}, {45, "ΕΠΙΛΟΓΕΣ", "1[CONTROL]", 8, 0x00E0FF},
            {46, "ΕΠΙΛΟΓΕΣ", "1[CONTROL]", 8, 0x00E0FF}, {47, "ΜΕΡΙΚΟ ΣΥΝΟΛΟ", "[SUBTOTAL]", 8, 0xC08000},
            {48, "ΜΕΡΙΚΟ ΣΥΝΟΛΟ", "[SUBTOTAL]", 8, 0xC08000}, {50, "ΣΥΡΤΑΡΙ", "[DRAWER]", 8, 0x808080},
            {51, "20€", "20[CASH]", 12, 0xFF8040}, {53, "ΜΕΤΡΗΤΑ", "[CASH]", 14, 0x408040},
            {54, "ΜΕΤΡΗΤΑ", "[CASH]", 14, 0x408040}, {56, "ΚΑΡΤΑ", "[CARD]", 8, 0x808080},
            {59, "ΜΕΤΡΗΤΑ", "[CASH]", 14, 0x408040}, {60, "ΜΕΤΡΗΤΑ", "[CASH]", 14, 0x408040},
        };
        for (const auto &key : keys)
            Exec(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, "
                                "PTK_FONTCOLOR, PTK_FONTSIZE, REC_VERSION) VALUES (1, :NO, 0, :CAPTION, :DATA, :COLOR, "
                                "16777215, :SIZE, 1)"),
                 {{QStringLiteral("NO"), key.no}, {QStringLiteral("CAPTION"), QString::fromUtf8(key.caption)},
                  {QStringLiteral("DATA"), QString::fromLatin1(key.data)}, {QStringLiteral("COLOR"), key.color},
                  {QStringLiteral("SIZE"), key.size}});
    }

    // The keys of an area that something else covers or that lie off the window.
    static std::string coveredKeys(TRetailGridTouchForm &form, TTouchArea area)
    {
        // Looks at the middle of each key and asks the window which widget is on top there. A key
        // passes when that is the key itself; otherwise its caption is listed, so an empty text
        // means that nothing is covered.
        QStringList covered;
        for (TTouchKeyButton *button : form.KeysOf(area)) {
            const QPoint centre = button->mapTo(&form, button->rect().center());
            QWidget *top = form.childAt(centre);
            // childAt finds nothing outside the window, and the separate rectangle check states
            // that condition on its own.
            if (!form.rect().contains(centre) || !button->isVisibleTo(&form) || top != button)
                covered << button->text();
        }
        return covered.join(QStringLiteral(", ")).toStdString();
    }
};

// Checks the same keys at four window sizes, both before the log-in and on the free till.
TEST_F(TouchDefaultKeysTest, CashCardAndSubtotalAreOnScreenFromTheStart)
{
    // The screen here is 800 by 600: the window is also smaller and larger than
    // it (760 by 500 is the least the grid window shows without scrolling).
    for (const QSize size : {QSize(1024, 768), QSize(800, 600), QSize(780, 560), QSize(1280, 1024)}) {
        auto form = openWindow();
        form->resize(size);
        form->show();
        QCoreApplication::processEvents();
        const QString name = ProgramFolder() + QStringLiteral("/touch_defaults_%1_").arg(size.width());
        form->grab().save(name + QStringLiteral("closed.png"));
        // Checked before Activate, because the closed till already shows its control keys. The
        // keypad is checked after the log-in.
        EXPECT_EQ(coveredKeys(*form, TTouchArea::Control), "") << size.width() << " before the log-in";
        ASSERT_TRUE(form->Activate());
        QCoreApplication::processEvents();
        form->grab().save(name + QStringLiteral("free.png"));
        EXPECT_EQ(coveredKeys(*form, TTouchArea::Control), "") << size.width() << " free till";
        EXPECT_EQ(coveredKeys(*form, TTouchArea::Keypad), "") << size.width() << " free till";
        form->hide();
    }
}

} // namespace

namespace {

// A new station's touch keys as the station set-up's default buttons write
// them: every place of the keypad and the default control and item keys.
class TouchStationDefaultsTest : public TouchWindowTest
{
protected:
    void SetUp() override
    {
        TouchWindowTest::SetUp();
        // The default keys below replace the base fixture's set instead of adding to it.
        Exec(QStringLiteral("DELETE FROM POSTOUCHKEY"));
        // The defaults come in two halves, chosen by the flag, and both are needed for a complete
        // station.
        for (const bool left : { true, false }) {
            for (const TouchKeys::TTouchKey &key : TouchKeys::DefaultKeys(left))
                Exec(QStringLiteral(
                         "INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_LEVEL, PTK_DESC, PTK_DATA, PTK_COLOR, "
                         "PTK_FONTCOLOR, PTK_FONTSIZE, REC_VERSION) VALUES (1, :NO, :LEVEL, :CAPTION, :DATA, "
                         ":COLOR, :FONTCOLOR, :SIZE, 1)"),
                    { { QStringLiteral("NO"), key.Id }, { QStringLiteral("LEVEL"), key.Level },
                        { QStringLiteral("CAPTION"), key.Desc }, { QStringLiteral("DATA"), key.Data },
                        { QStringLiteral("COLOR"), key.Color },
                        { QStringLiteral("FONTCOLOR"), key.FontColor },
                        { QStringLiteral("SIZE"), key.FontSize } });
        }
    }
};

// Every pixel of a widget lies inside each of its parents up to the window.
bool WhollyInside(const QWidget *widget, const QWidget *window)
{
    // The rectangle starts in the widget's own coordinates, and each step moves it into those of
    // the parent. A widget at (10, 20) within its panel is thus compared with the panel as a
    // rectangle starting at (10, 20), then moved on by the panel's own position.
    QRect area = widget->rect();
    for (const QWidget *w = widget; w != window; w = w->parentWidget()) {
        // A hidden widget on the way counts as not inside, so the window has to be shown first.
        // Running out of parents means that the given window is no ancestor.
        if (!w->isVisible() || !w->parentWidget())
            return false;
        area.translate(w->pos());
        if (!w->parentWidget()->rect().contains(area))
            return false;
    }
    return true;
}

// Opens the window at its usual size with three font settings and measures the amount columns and
// the keys in each.
TEST_F(TouchStationDefaultsTest, AtTheOpeningSizeTheLineAmountsAndEveryKeyAreInsideTheWindow)
{
    // A new shop's station has no font size: the menu opens the window with setting 1.
    for (const int fontSetting : { 0, 1, 2 }) {
        auto form = openWindow();
        // Set before the window is shown and activated, so that the layout being measured is made
        // with this font setting.
        form->UserFontSetting = fontSetting;
        form->resize(1024, 768);
        form->show();
        ASSERT_TRUE(form->Activate());
        form->QueueCommand(QStringLiteral("1001[ENTER]"));
        form->FeedQueue();
        QCoreApplication::processEvents();
        form->grab().save(ProgramFolder() + QStringLiteral("/touch_defaults_opening_%1.png").arg(fontSetting));

        TFDBGrid *grid = form->GridSales();
        // The second window takes over the receipt the first one left open.
        ASSERT_FALSE(ShownLineCodes(*form).isEmpty());
        TdxMemData &sales = form->Lines().SalesMDS();
        // The columns are measured from the visible left edge, which means something only while
        // the grid is not scrolled sideways.
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        for (const char *name : { "IS_QUANT", "IP_PRICE", "IS_VALUE" }) {
            const TField &field = sales.FieldByName(QLatin1String(name));
            // Finds the column by the field it shows, so the test does not depend on the order of
            // the columns.
            int column = -1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->Model().FieldAt(c) == &field)
                    column = c;
            ASSERT_GE(column, 0) << name;
            const int left = grid->columnViewportPosition(column);
            const int width = grid->columnWidth(column);
            EXPECT_FALSE(grid->isColumnHidden(column)) << name;
            EXPECT_GE(left, 0) << name;
            EXPECT_LE(left + width, grid->viewport()->width())
                << name << " lies beyond the grid's right edge, font setting " << fontSetting;
            const QString shown = sales.DisplayTextAt(0, field);
            ASSERT_FALSE(shown.isEmpty()) << name;
            // Asks for room for two more digits than the value shown, so that a larger amount fits
            // as well.
            EXPECT_GE(width, grid->fontMetrics().horizontalAdvance(shown + QStringLiteral("00")))
                << name << " is too narrow for " << shown.toStdString();
        }
        for (const TTouchArea area : { TTouchArea::Keypad, TTouchArea::Control }) {
            ASSERT_FALSE(form->KeysOf(area).isEmpty());
            // The check goes through all parents up to the window, so a key cut off by a panel in
            // between is found too.
            for (const TTouchKeyButton *button : form->KeysOf(area))
                EXPECT_TRUE(WhollyInside(button, form.get()))
                    << button->text().toStdString() << " is cut, font setting " << fontSetting;
        }
        form->hide();
    }
}

} // namespace

namespace {

// A cashier's touch payment on the default keys at 1024 by 768: the keypad's
// digits and ENTER sell, ΜΕΡΙΚΟ ΣΥΝΟΛΟ, then the banknote keys pay.
class TouchPaymentTest : public TouchStationDefaultsTest
{
protected:
    // Touches a key, runs the command it queued and lets the window repaint. When the key is not
    // shown, the assertion ends this helper and the test continues with a recorded failure.
    void press(TRetailGridTouchForm &form, TTouchArea area, int no)
    {
        TTouchKeyButton *button = key(form, area, no);
        ASSERT_NE(button, nullptr) << no;
        QTest::mouseClick(button, Qt::LeftButton);
        form.FeedQueue();
        QCoreApplication::processEvents();
    }

    // The payment grid as the cashier sees it: each row's cells, '|' between them.
    static QStringList shownPayments(TRetailGridTouchForm &form)
    {
        QStringList rows;
        TFDBGrid *grid = form.GridPayments();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    cells << grid->model()->index(r, c).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
};

// The text of the cell editor the cashier is typing in, empty without one.
QString TypedCellText()
{
    // The cell editor is a line edit that has the focus while a code or an amount is being typed,
    // so it is found through the focus and not through the grid.
    const auto *edit = qobject_cast<const QLineEdit *>(QApplication::focusWidget());
    return edit ? edit->text() : QString();
}

// Pays one item with two banknote keys, checking that the digits of a key do not remain in the
// next row and that the paid values can be read.
TEST_F(TouchPaymentTest, BanknoteKeysPayAndTheNextRowStartsEmptyWithTheValuesInView)
{
    // A price of 20.99 takes two banknotes: 5 is not enough, and 5 + 20 = 25 leaves 4.01 to give
    // back.
    AddRetailItem(3, QStringLiteral("2099"), 20.99);
    auto form = openWindow();
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QCoreApplication::processEvents();
    for (const int no : { 10, 13, 3, 3 }) // 2 0 9 9
        press(*form, TTouchArea::Keypad, no);
    press(*form, TTouchArea::Control, 35); // ENTER
    ASSERT_EQ(ShownLineCodes(*form), QStringList { QStringLiteral("2099") });
    press(*form, TTouchArea::Control, 47); // ΜΕΡΙΚΟ ΣΥΝΟΛΟ
    // 15.99 is still open after this key, so the engine stays in the payment state and offers
    // another row.
    press(*form, TTouchArea::Control, 52); // 5€
    ASSERT_EQ(form->Engine().State(), S::Payment);
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_payment_5.png"));
    EXPECT_EQ(TypedCellText().toStdString(), "") << "the 5 of the key stays in the next payment row";

    TFDBGrid *grid = form->GridPayments();
    TdxMemData &payments = form->Lines().PaymentsMDS();
    const TField &value = payments.FieldByName(QStringLiteral("PT_VALUE"));
    // The column is looked up by its field, then used to check position and width, and later to
    // read the values.
    int column = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->Model().FieldAt(c) == &value)
            column = c;
    ASSERT_GE(column, 0);
    EXPECT_FALSE(grid->isColumnHidden(column));
    EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width())
        << "the value collected lies beyond the grid's right edge";
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    const QString shown = grid->model()->index(0, column).data().toString();
    EXPECT_EQ(shown, QStringLiteral("5,00"));
    // Measured against five characters, which is wider than the 5,00 just paid and fits the 20,00
    // that follows.
    EXPECT_GE(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(QStringLiteral("00,00")))
        << "too narrow for " << shown.toStdString();

    // The second banknote covers the total, which moves the engine from payment to change.
    press(*form, TTouchArea::Control, 51); // 20€
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_payment_20.png"));
    EXPECT_EQ(form->Engine().State(), S::Change);
    EXPECT_EQ(TypedCellText().toStdString(), "");
    EXPECT_EQ(form->LabelPayTotal->text(), QStringLiteral("25,00"));
    EXPECT_EQ(form->LabelMoneyRefund->text(), QStringLiteral("4,01"));
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    // Trimmed because an empty row after the payments would leave a space at the end of the joined
    // text.
    EXPECT_EQ(values.join(u' ').trimmed().toStdString(), "5,00 20,00");
}

// A receipt of lines, then ΜΕΡΙΚΟ ΣΥΝΟΛΟ and the 5 € key at 1024 by 768: the
// payment panel takes room from the sales grid, whose lines then outgrow it and
// whose scroll bar shows; the line amounts stay whole, and every title of the
// payment grid can be read, on two lines where one is too narrow.
TEST_F(TouchPaymentTest, TheAmountsAndThePaymentTitlesStayWholeBesideThePaymentPanel)
{
    // Short codes keep the number of touches low: 14 and 70 can be typed with two digits each.
    AddRetailItem(3, QStringLiteral("14"), 1.40);
    AddRetailItem(4, QStringLiteral("70"), 7.00);
    auto form = openWindow();
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QCoreApplication::processEvents();
    // Two rounds of two items give four lines and a total of 2 x 8.40 = 16.80, so the 5 € below
    // leaves an amount open and the payment panel stays.
    for (int line = 0; line < 2; ++line) {
        press(*form, TTouchArea::Keypad, 9); // 1
        press(*form, TTouchArea::Keypad, 5); // 4
        press(*form, TTouchArea::Control, 35); // ENTER
        press(*form, TTouchArea::Keypad, 1); // 7
        press(*form, TTouchArea::Keypad, 13); // 0
        press(*form, TTouchArea::Control, 35);
    }
    ASSERT_EQ(ShownLineCodes(*form).size(), 4);
    press(*form, TTouchArea::Control, 47); // ΜΕΡΙΚΟ ΣΥΝΟΛΟ
    press(*form, TTouchArea::Control, 52); // 5€
    ASSERT_EQ(form->Engine().State(), S::Payment);
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_payment_lines.png"));

    TFDBGrid *sales = form->GridSales();
    // This is the situation under test: a visible scroll bar narrows the viewport, so without it
    // the checks below would prove less.
    ASSERT_TRUE(sales->verticalScrollBar()->isVisible()) << "the lines outgrow the grid beside the payments";
    // Finds a column by field name and gives -1 when there is none. The field pointer is tested
    // first because a column may have no field.
    const auto columnOf = [](TFDBGrid *grid, const char *name) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->Model().FieldAt(c) && grid->Model().FieldAt(c)->FieldName() == QLatin1String(name))
                return c;
        return -1;
    };
    for (const char *name : { "IS_QUANT", "IP_PRICE", "IS_VALUE" }) {
        const int column = columnOf(sales, name);
        ASSERT_GE(column, 0) << name;
        EXPECT_LE(sales->columnViewportPosition(column) + sales->columnWidth(column), sales->viewport()->width())
            << name << " lies beyond the grid's right edge";
        // All four lines are measured, since the widths needed differ from row to row.
        for (int row = 0; row < 4; ++row) {
            const QString shown = sales->model()->index(row, column).data().toString();
            EXPECT_GE(sales->columnWidth(column), sales->fontMetrics().horizontalAdvance(shown))
                << name << " cuts " << shown.toStdString();
        }
    }

    TFDBGrid *payments = form->GridPayments();
    const int last = columnOf(payments, "PT_VALUE");
    ASSERT_GE(last, 0);
    // The titles are measured in bold, the wider form, so a title that passes here is not cut when
    // it is drawn bold.
    QFont bold = payments->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    // The number of full text lines that fit in the header's height; the integer division drops a
    // partly visible one.
    const int lines = payments->horizontalHeader()->height() / title.lineSpacing();
    for (int column = 0; column <= last; ++column) {
        if (payments->isColumnHidden(column))
            continue;
        const QString caption = payments->model()->headerData(column, Qt::Horizontal).toString();
        const QStringList words = caption.split(u' ', Qt::SkipEmptyParts);
        // The widest single word is the least width a wrapped title needs, because a word cannot
        // be broken.
        int widest = 0;
        for (const QString &word : words)
            widest = std::max(widest, title.horizontalAdvance(word));
        const int width = payments->columnWidth(column);
        EXPECT_LE(payments->columnViewportPosition(column) + width, payments->viewport()->width())
            << caption.toStdString() << " lies beyond the grid's right edge";
        // A title passes if it fits on one line. Otherwise its widest word must fit and the header
        // must have a line for each word, which covers the worst way of wrapping. A title of two
        // words thus needs at least two lines.
        EXPECT_TRUE(width >= title.horizontalAdvance(caption) || (width >= widest && lines >= words.size()))
            << caption.toStdString() << " is cut: " << width << " wide, " << lines << " lines";
    }
}

// ΕΠΙΛΟΓΕΣ types the page it shows ("1[CONTROL]", "0[CONTROL]"): the page's
// number is the command's, not the start of the next item code.
TEST_F(TouchPaymentTest, TheOptionsKeyLeavesNothingInTheCodeCell)
{
    // Goes to the options page and back, looking at the cell editor after each press, then sells
    // an item to show that no digit was left in front of its code.
    auto form = openWindow();
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QCoreApplication::processEvents();
    press(*form, TTouchArea::Control, 45); // ΕΠΙΛΟΓΕΣ: page 1
    // The key at place 33 is checked by its caption, which shows that the page really changed
    // before the cell is looked at.
    ASSERT_NE(key(*form, TTouchArea::Control, 33), nullptr);
    EXPECT_EQ(key(*form, TTouchArea::Control, 33)->text(), QStringLiteral("ΠΑΡΑΓΓΕΛΙΑ"));
    EXPECT_EQ(TypedCellText().toStdString(), "") << "page 1";
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_options_page1.png"));
    press(*form, TTouchArea::Control, 45); // back to page 0
    EXPECT_EQ(TypedCellText().toStdString(), "") << "page 0";
    // A leftover 0 or 1 from the options key would make this code something other than 1001, and
    // the sale at the end would fail.
    for (const int no : { 9, 13, 13, 9 }) // 1 0 0 1
        press(*form, TTouchArea::Keypad, no);
    press(*form, TTouchArea::Control, 35); // ENTER
    EXPECT_EQ(ShownLineCodes(*form), QStringList { QStringLiteral("1001") });
}

// ΕΠΙΛΟΓΕΣ, then ΤΙΜΟΛΟΓΙΟ or ΠΑΡΑΓΓΕΛΙΑ ("2[TRANSACTION]", "3[TRANSACTION]"): the
// number typed by the key is the transaction's, and leaves the code cell empty.
class TouchTransactionKeys : public TouchPaymentTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TouchTransactionKeys, TheTypesNumberLeavesNothingInTheCodeCell)
{
    // Types 2 and 3 are added before the window opens. Both write to series 50, so they differ
    // here in number, name and fiscal flag.
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                        "VALUES (2, 2, 'Τιμολόγιο', 'T', 50, 0, 'F', 0, 'F', 1)"));
    Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                        "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                        "VALUES (3, 3, 'Παραγγελία', 'F', 50, 0, 'F', 0, 'F', 1)"));
    // The parameter is the place of the key on the options page, which also tells the type
    // expected: 32 selects 2 and 33 selects 3.
    const int place = GetParam();
    auto form = openWindow();
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    // Active, as the program's window is: the grid's cell editor then has the focus, and what it
    // holds is what the cashier reads in the code cell.
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    press(*form, TTouchArea::Control, 45); // ΕΠΙΛΟΓΕΣ: page 1
    ASSERT_NE(key(*form, TTouchArea::Control, place), nullptr);
    press(*form, TTouchArea::Control, place);
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_transaction_%1.png").arg(place));
    EXPECT_EQ(form->Engine().Receipt.Header().TransType, place == 32 ? 2 : 3);
    // An empty text from TypedCellText could also mean that nothing has the focus, so the focus is
    // checked first.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(TypedCellText().toStdString(), "") << "the type's number stays in the code cell";
    EXPECT_EQ(ShownLineCodes(*form).join(u'|').toStdString(), "") << "the type's number stays in a row";
    // Types an item code straight after the transaction key; a number left behind would become
    // part of it.
    for (const int no : { 9, 13, 13, 9 }) // 1 0 0 1
        press(*form, TTouchArea::Keypad, no);
    press(*form, TTouchArea::Control, 35); // ENTER
    EXPECT_EQ(ShownLineCodes(*form), QStringList { QStringLiteral("1001") });
}

// 32 ΤΙΜΟΛΟΓΙΟ, 33 ΠΑΡΑΓΓΕΛΙΑ.
INSTANTIATE_TEST_SUITE_P(OptionsPage, TouchTransactionKeys, ::testing::Values(32, 33));

// ΕΠΙΛΟΓΕΣ, then ΤΙΜΟΛΟΓΙΟ or ΠΑΡΑΓΓΕΛΙΑ where the type is not taken: the question
// "Συναλλαγή: ...;" answered No, or a station without such a type. The number typed by the
// key was the command's all the same, and leaves neither the code cell nor a row.
struct TUntakenType
{
    // Becomes part of the test's name, so it holds letters only and differs from case to case.
    const char *Name;
    int Place;
    // False leaves the type out of the database, so the key meets a number the station does not
    // know.
    bool TypeExists;
};

class TouchUntakenTransactionKeys : public TouchPaymentTest, public ::testing::WithParamInterface<TUntakenType>
{
};

TEST_P(TouchUntakenTransactionKeys, TheTypesNumberLeavesNothingInTheCodeCell)
{
    const TUntakenType &untaken = GetParam();
    // The type is stored only for the cases that answer its question. Both uses of %1 are filled
    // by one call to arg, so id and code are equal.
    if (untaken.TypeExists) {
        Exec(QStringLiteral("INSERT INTO POSTRANSACTION (PTR_ID, PTR_CODE, PTR_DESC, PTR_FISCAL, DS_ID, PTR_REQCODE, "
                            "PTR_REQDISC, PTR_OPERATION, PTR_ENABLEINVOICE, REC_VERSION) "
                            "VALUES (%1, %1, 'Τύπος', 'T', 50, 0, 'F', 0, 'F', 1)")
                 .arg(untaken.Place == 32 ? 2 : 3));
    }
    QStringList asked;
    // Says No wherever Yes is offered and OK otherwise, and keeps the texts in a list local to
    // this test.
    MessageAnswerer no([&asked](const MessageRequest &request) {
        asked << request.text;
        return request.buttons.contains(mrYes) ? int(mrNo) : int(mrOk);
    });
    auto form = openWindow();
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    // Taken after the activation, so it is the type the station starts with, whatever its number.
    const auto typeBefore = form->Engine().Receipt.Header().TransType;
    press(*form, TTouchArea::Control, 45); // ΕΠΙΛΟΓΕΣ: page 1
    press(*form, TTouchArea::Control, untaken.Place);
    // One box is expected in either case, be it the question answered No or the message confirmed
    // with OK.
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_EQ(form->Engine().Receipt.Header().TransType, typeBefore) << "the type stays";
    EXPECT_EQ(TypedCellText().toStdString(), "") << "the type's number stays in the code cell";
    EXPECT_EQ(ShownLineCodes(*form).join(u'|').toStdString(), "") << "the type's number stays in a row";
}

const TUntakenType UntakenTypes[] = {
    {"InvoiceAnsweredNo", 32, true},
    {"OrderAnsweredNo", 33, true},
    {"NoSuchType", 33, false},
};

// Names the cases after their table entries, so a failure reads as a situation instead of an
// index.
INSTANTIATE_TEST_SUITE_P(OptionsPage, TouchUntakenTransactionKeys, ::testing::ValuesIn(UntakenTypes),
    [](const ::testing::TestParamInfo<TUntakenType> &info) { return std::string(info.param.Name); });

// On the station without a fiscal device, a function's code on the keypad and
// FUNCTION (008: the Z report, read and closed): the code was the function's, and
// no row of the sales grid keeps it once the report window has been shown.
TEST_F(TouchPaymentTest, AFunctionsCodeLeavesNoPendingRowBehindTheReportWindow)
{
    // Declared before the window, so the window, which uses this device, is destroyed first. It
    // gets the rates and departments that the database holds.
    TNonePosDM demo;
    demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
    demo.SetDepartments(ReadDatabaseDepartments(DataMod->IBTransaction));
    auto form = openWindow();
    // Replaces the connection set by openWindow. It has to happen before Activate, which is when
    // the till connects.
    form->ConnectRetailClient = [&demo] { return &demo; };
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(form->Activate());
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    QStringList reports;
    QList<int> rowsBehind;
    // The report opens in a modal window whose own event loop keeps the key press from returning.
    // The timer fires within that loop, notes what it finds and closes the window.
    QTimer close;
    close.setInterval(10);
    QObject::connect(&close, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            reports << modal->windowTitle();
            // Counted while the report is still open, since a pending row might be seen behind it
            // even if it were removed afterwards.
            rowsBehind << form->Lines().SalesMDS().RecordCount();
            modal->close();
        }
    });
    close.start();
    // The keypad places 13, 13 and 2 type 0, 0 and 8. The assertion that follows makes sure the
    // code stands in the cell, so finding it empty later means something.
    for (const int no : { 13, 13, 2 }) // 0 0 8
        press(*form, TTouchArea::Keypad, no);
    ASSERT_EQ(TypedCellText().toStdString(), "008");
    press(*form, TTouchArea::Control, 43); // FUNCTION
    QCoreApplication::processEvents();
    close.stop();
    form->grab().save(ProgramFolder() + QStringLiteral("/touch_function_z.png"));
    EXPECT_EQ(reports, QStringList { QStringLiteral("Z-Report") });
    EXPECT_EQ(rowsBehind, QList<int> { 0 }) << "an empty row stands behind the report window";
    EXPECT_EQ(form->Lines().SalesMDS().RecordCount(), 0) << "an empty row stays after the report";
    EXPECT_EQ(ShownLineCodes(*form).join(u'|').toStdString(), "") << "the code stays in a pending row";
    EXPECT_EQ(TypedCellText().toStdString(), "");
    // The same code and the keyboard's F12.
    close.start();
    for (const int no : { 13, 13, 2 }) // 0 0 8
        press(*form, TTouchArea::Keypad, no);
    // The key goes to the window itself and takes the same way as the touch key: it is queued,
    // then run by the feed.
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    QCoreApplication::processEvents();
    close.stop();
    // The list was not cleared, so the second report brings it to two.
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(ShownLineCodes(*form).join(u'|').toStdString(), "") << "F12: the code stays in a pending row";
    // The next code sells as typed.
    for (const int no : { 9, 13, 13, 9 }) // 1 0 0 1
        press(*form, TTouchArea::Keypad, no);
    press(*form, TTouchArea::Control, 35); // ENTER
    EXPECT_EQ(ShownLineCodes(*form), QStringList { QStringLiteral("1001") });
}

} // namespace
