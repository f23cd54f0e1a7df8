// The maker's screen displays: the settings text, the two windows' layout and
// what each shows of the lines and receipt events it is given.
#include "../CDOrvanta2Frm.h"
#include "../CDOrvantaFrm.h"
#include "../OrvantaCDisplay.h"

#include <core/appfolder.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/text/codepages.h>
#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/peripherals/PeripheralRegistry.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// It ends every field instead of standing between fields, so the last field needs one too; without
// it the field is not counted, as the unended case below shows.
constexpr char16_t RS = 30;

// The settings text of the given fields, each ended by the record separator, as the driver gets it.
QByteArray SettingsBytes(const QStringList &fields)
{
    QString text;
    for (const QString &field : fields)
        text += field + QChar(RS);
    // Connect takes bytes in the Windows Greek code page, while TOrvantaDisplaySettings::Read
    // takes text, so the test of Read below builds its own string and skips this step.
    return ConvertCodePage(text, CodePageWindowsGreek);
}

// An amount as the windows write it: the currency decimals and the program's separator.
QString Amount(const QString &pointText)
{
    // With a comma as the program's separator "2.40" becomes "2,40". Expectations built this way
    // follow the format settings and hold with either separator.
    return QString(pointText).replace(u'.', ProgramFormatSettings().decimalSeparator);
}

// Leaves a picture of the window in the program folder for a person to look at. The result of save
// is not tested, so a folder that cannot be written fails no test.
void Grab(QWidget &window, const QString &name)
{
    // Resizes and repaints still waiting in the event queue must run first, or the picture could
    // show the window before its last change.
    QApplication::processEvents();
    window.grab().save(QDir(ProgramFolder()).filePath(name));
}

// ---- The settings text --------------------------------------------------------

TEST(OrvantaDisplaySettings, FieldsAreReadInOrderUntilTheFirstThatIsNoNumber)
{
    // Ends each field properly and passes on maxField, the number of fields that may be read: 6
    // for model 1 and 8 for model 2.
    const auto read = [](const QStringList &fields, int maxField) {
        QString text;
        for (const QString &field : fields)
            text += field + QChar(RS);
        return TOrvantaDisplaySettings::Read(text, maxField);
    };
    // Windows colours: red in the low byte.
    TOrvantaDisplaySettings full = read({"2", "255", "16711680", "10", "20", "1024", "768", "/x/logo.png"}, 8);
    EXPECT_EQ(full.Model, 2);
    EXPECT_EQ(full.TextColor, QColor(255, 0, 0));
    EXPECT_EQ(full.BackgroundColor, QColor(0, 0, 255));
    EXPECT_EQ(QRect(full.Left, full.Top, full.Width, full.Height), QRect(10, 20, 1024, 768));
    EXPECT_EQ(full.PictureFile, QStringLiteral("/x/logo.png"));

    // Eight fields are given but the limit is six, so the reading ends after the width 480. The
    // 300 and the picture path are there to prove that they are not taken.
    const TOrvantaDisplaySettings model1 = read({"1", "65280", "0", "5", "6", "480", "300", "/x/logo.png"}, 6);
    EXPECT_EQ(model1.Width, 480);
    EXPECT_EQ(model1.Height, 0) << "model 1 has no height";
    EXPECT_TRUE(model1.PictureFile.isEmpty());

    // The third field breaks the reading. Left, top, width and height are good numbers but come
    // later, so they keep their zeros, while the text colour read before the break stays.
    const TOrvantaDisplaySettings stopped = read({"2", "255", "x", "10", "20", "1024", "768", "/x/logo.png"}, 8);
    EXPECT_EQ(stopped.TextColor, QColor(255, 0, 0));
    EXPECT_FALSE(stopped.BackgroundColor.isValid()) << "the window design's colour";
    EXPECT_EQ(QRect(stopped.Left, stopped.Top, stopped.Width, stopped.Height), QRect(0, 0, 0, 0));
    EXPECT_TRUE(stopped.PictureFile.isEmpty()) << "nothing after the field that is no number";

    // As 32 bits the number is FF00000F in hex. Its high byte is set, which marks a system colour
    // and not a mix of red, green and blue, so the colour is left invalid on purpose.
    const TOrvantaDisplaySettings systemColour = read({"1", "-16777201", "0", "1", "2", "300"}, 6);
    EXPECT_FALSE(systemColour.TextColor.isValid()) << "a system colour keeps the design's";
    EXPECT_EQ(systemColour.Width, 300) << "it is still a number: the reading goes on";

    const TOrvantaDisplaySettings unended = TOrvantaDisplaySettings::Read(QStringLiteral("1"), 6);
    EXPECT_EQ(unended.Model, 0) << "a field without its separator is no field";
}

// ---- Model 1 --------------------------------------------------------------------

struct FontCase
{
    int width;
    // The "a" of the sums below. L is the width less 20 and D is L less 20 times this factor: for
    // 480 that is 460 - 20 x 1.5 = 430.
    double factor;
    int fontSize;
};

// Holds no state of its own: it only gives the width cases below a test name, and both functions
// under test are static, so no window is needed.
class OrvantaLineFont : public ::testing::TestWithParam<FontCase>
{
};

// The widths stand on both sides of the band edges, 400 and 401, 750 and 751, because the factor
// jumps there and the font can even shrink, from 47 to 45. Width 30 gives L 10 and D 10 - 20 =
// -10, and the size must still be 1, never zero or negative; a negative width takes the widest
// band's factor and the same smallest size.
TEST_P(OrvantaLineFont, FactorAndFontSizeFollowTheWidth)
{
    const FontCase &c = GetParam();
    EXPECT_DOUBLE_EQ(TCDOrvantaForm::WidthFactor(c.width), c.factor);
    EXPECT_EQ(TCDOrvantaForm::LineFontSize(c.width, 20), c.fontSize);
}

// 480: L 460, D 460 - 30 = 430, 21.5 rounds to 22 (even), 22 x 8 / 6 = 29.3 gives 29.
// 400: D 380 - 20 = 360, 18, 24. 401: D 381 - 30 = 351, 17.55 gives 18, 24.
// 420: D 400 - 30 = 370, 18.5 gives 18 (even), 24. 750: D 700, 35, 46.7 gives 47.
// 751: a 3, D 731 - 60 = 671, 33.55 gives 34, 45.3 gives 45. 1000: a 3, D 980 - 60 = 920, 46, 61.3 gives 61. 1300: a 4.5, D 1280 - 90, 59.5 gives 60, 80.
// 2000: a 6, D 1980 - 120, 93, 124. 3200: a 7, D 3180 - 140, 152, 202.7 gives 203.
INSTANTIATE_TEST_SUITE_P(Widths, OrvantaLineFont,
                         ::testing::Values(FontCase{480, 1.5, 29}, FontCase{400, 1.0, 24}, FontCase{401, 1.5, 24},
                                           FontCase{420, 1.5, 24}, FontCase{750, 1.5, 47}, FontCase{751, 3.0, 45},
                                           FontCase{1000, 3.0, 61}, FontCase{1300, 4.5, 80},
                                           FontCase{2000, 6.0, 124}, FontCase{3200, 7.0, 203},
                                           FontCase{-5, 7.0, 1}, FontCase{30, 1.0, 1}));

TEST(OrvantaCDisplay, TheLinesGoIntoTheWindowSizedFromTheSettings)
{
    TOrvantaCDisplayDM display;
    // No parent is needed to open the window. The fields are model 1, red text, white background
    // (16777215 is FFFFFF in hex), left 30, top 40 and width 480; the height is not among them and
    // follows from the lines.
    ASSERT_TRUE(display.Connect(nullptr, SettingsBytes({"1", "255", "16777215", "30", "40", "480"})));
    EXPECT_EQ(display.State, 1);
    TCDOrvantaForm *form = display.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The same 29 that the width table gives for 480, so the form really uses LineFontSize for its
    // lines.
    EXPECT_EQ(form->DLine1->font().pointSize(), 29);
    EXPECT_TRUE(form->DLine1->font().bold());
    EXPECT_EQ(form->width(), 480);
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    // A margin of 10 on each side leaves 480 - 20 = 460 for the line. The line's height depends on
    // the font of the computer, so it is read back and not written as a number.
    EXPECT_EQ(form->DLine1->geometry(), QRect(10, 10, 460, form->DLine1->height()));
    // The top margin of 10, the first line and a gap of 5 put the second line at its height plus
    // 15.
    EXPECT_EQ(form->DLine2->geometry().topLeft(), QPoint(10, form->DLine1->height() + 15));
    // The 25 is 10 above, 5 between the lines and 10 below. A change to one of these gaps has to
    // change this sum and the second line's position together.
    EXPECT_EQ(form->height(), form->DLine1->height() + form->DLine2->height() + 25);
    EXPECT_EQ(form->DLine1->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(form->DLine1->palette().color(QPalette::Base), QColor(255, 255, 255));

    // The first text is longer than 20 characters and loses its end; the second has 4 and is
    // filled with 16 blanks. Both lines therefore hold exactly 20 characters.
    EXPECT_TRUE(display.ShowTwoLines(QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ ΠΛΗΡΕΣ 1 ΛΙΤΡΟ"), QStringLiteral("1,20"), 0));
    EXPECT_EQ(form->DLine1->text(), QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ ΠΛΗΡΕΣ 1")) << "cut to the display's 20";
    EXPECT_EQ(form->DLine2->text(), QStringLiteral("1,20                "));
    EXPECT_EQ(display.LineText(1), form->DLine1->text());
    Grab(*form, QStringLiteral("orvanta-display-1.png"));

    // The form pointer taken above must not be used from here on, so the check asks the display
    // again instead.
    EXPECT_TRUE(display.CloseDisplay());
    EXPECT_EQ(display.Form(), nullptr) << "the window is freed";
    EXPECT_TRUE(display.ShowLine(1, QStringLiteral("ΜΕΤΑ"), 0)) << "a line without a window harms nothing";
}

// No field can be read here, so the width stays 0 and both colours stay invalid. Each falls back
// by itself: the width to DesignWidth, the colours to the design's green on black.
TEST(OrvantaCDisplay, AnEmptySettingsTextStillOpensAReadableWindowInTheDesignColours)
{
    TOrvantaCDisplayDM display;
    ASSERT_TRUE(display.Connect(nullptr, QByteArray()));
    TCDOrvantaForm *form = display.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->width(), TCDOrvantaForm::DesignWidth) << "no configured width";
    EXPECT_EQ(form->DLine1->font().pointSize(), 24);
    EXPECT_EQ(form->DLine1->palette().color(QPalette::Text), QColor(Qt::green));
    EXPECT_EQ(form->DLine1->palette().color(QPalette::Base), QColor(Qt::black));
    // 22 letters, so the last two must go. The cut has to count characters and not bytes, which
    // Greek text would reveal in a multi-byte encoding.
    QString text = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧ");
    display.WriteLine(2, text, 0);
    EXPECT_EQ(form->DLine2->text(), QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥ"));
    EXPECT_EQ(form->DLine2->cursorPosition(), 0) << "shown from its first letter";
    // 20 times W is measured against the edit's width less 4 pixels. If the font formula grew too
    // large, the end of a full line would be hidden in the window.
    EXPECT_LE(QFontMetricsF(form->DLine2->font()).horizontalAdvance(QString(20, u'W')), form->DLine2->width() - 4)
        << "a whole line of the widest letters shows";
    Grab(*form, QStringLiteral("orvanta-display-1-design.png"));
}

// ---- Model 2 --------------------------------------------------------------------

struct Layout2Case
{
    // The width is the input and the rest is what must come out. The level numbers the width bands
    // from 1 for the narrowest to 4 for the widest tested.
    int width, size, level, priceWidth, totalWidth, barHeight;
};

class Orvanta2Layout : public ::testing::TestWithParam<Layout2Case>
{
};

// The three fonts are not in the table because they follow from the size alone; the other values
// are tied to the band.
TEST_P(Orvanta2Layout, SizesFollowTheWidthsBand)
{
    const Layout2Case &c = GetParam();
    const TCDOrvanta2Layout layout = TCDOrvanta2Layout::ForWidth(c.width);
    EXPECT_EQ(layout.Size, c.size);
    EXPECT_EQ(layout.Level, c.level);
    EXPECT_EQ(layout.PriceWidth, c.priceWidth);
    EXPECT_EQ(layout.TotalWidth, c.totalWidth);
    EXPECT_EQ(layout.BarHeight, c.barHeight);
    // Whole-number division drops the rest: size 17 gives 357 / 10 = 35 for amounts, 221 / 10 = 22
    // for captions and 51 for the price. Multiplying first matters, since 21 / 10 alone would
    // already be 2.
    EXPECT_EQ(layout.AmountFont, c.size * 21 / 10);
    EXPECT_EQ(layout.CaptionFont, c.size * 13 / 10);
    EXPECT_EQ(layout.PriceFont, c.size * 3);
}

// 799 still belongs to level 1 and 800 to level 2, 1023 to level 2 and 1024 to level 3, so the
// lower edge of a band belongs to the band.
INSTANTIATE_TEST_SUITE_P(Widths, Orvanta2Layout,
                         ::testing::Values(Layout2Case{799, 11, 1, 275, 176, 42}, Layout2Case{800, 14, 2, 300, 192, 54},
                                           Layout2Case{1023, 14, 2, 300, 192, 54},
                                           Layout2Case{1024, 17, 3, 325, 208, 66},
                                           Layout2Case{1280, 20, 4, 350, 224, 78}));

// The rows of the window's line list: aa, code column, description, quantity, price, value, kind.
QStringList Rows(TCDOrvanta2Form &form)
{
    // Reads the records straight from the memory dataset and not from the grid, so column widths
    // and display formats play no part. Numbers therefore come out plain, 2.4 and not 2.40, and an
    // empty dataset gives an empty list.
    TdxMemData &lines = *form.SalesMDS;
    QStringList rows;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        QStringList cells;
        for (const char *name : {"aa", "IT_BARCODE", "IT_DESC2", "IS_QUANT", "IP_PRICE", "IS_VALUE", "IS_KIND"})
            cells << lines.ValueAt(row, lines.FieldByName(QString::fromLatin1(name))).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Gives each test its own open model 2 window, 1024 wide, so no receipt lines carry over from one
// test to the next.
class OrvantaCDisplay2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 32768 is 8000 in hex, 128 in the green byte, and 16777215 is white. The eighth field is
        // left out, so no picture is asked for. A failed ASSERT here keeps the test body from
        // running with a null form.
        ASSERT_TRUE(display.Connect(nullptr, SettingsBytes({"2", "16777215", "32768", "0", "0", "1024", "600"})));
        form = display.Form();
        ASSERT_NE(form, nullptr);
    }

    TCDOrvanta2Form::TPanel shown() const { return form->ShownPanel(); }

    TOrvantaCDisplay2DM display;
    // Borrowed from the display, which frees the window in CloseDisplay; after that call the tests
    // must go through display.Form().
    TCDOrvanta2Form *form = nullptr;
};

// Width 1024 is the first of level 3, so the numbers here are that row of the layout table: 325,
// 208, 66 and size 17, with the amount font 35 worked out from it.
TEST_F(OrvantaCDisplay2, OpensOnTopAtTheConfiguredSizeWithTheLayoutOfItsWidth)
{
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->parentWidget(), nullptr) << "a top-level window of its own";
    EXPECT_EQ(form->size(), QSize(1024, 600));
    // The window opens on the sale panel although there is no line yet; the logo only comes with
    // the event that starts a receipt.
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Sale);
    EXPECT_EQ(form->Panel2->width(), 325);
    EXPECT_EQ(form->Panel4->width(), 208);
    EXPECT_EQ(form->Panel6->height(), 66);
    EXPECT_EQ(form->GridSales->font().pointSize(), 17);
    EXPECT_EQ(form->Panel4->font().pointSize(), 35);
    EXPECT_EQ(form->Panel6->text(), QStringLiteral(" Απόδειξη Λιανικής"));
    // Text colour white, background green: the bars take both, the price box the other way round.
    EXPECT_EQ(form->Panel4->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(form->Panel3->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_EQ(form->Panel2->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->Panel2->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The description column takes what the others leave, less 30.
    int sum = 0;
    for (const TDBGrid::TColumn &column : form->GridSales->Columns())
        sum += column.Width;
    // The sum must be 994 whatever the single columns take, so the check stays valid when one
    // fixed column is changed.
    EXPECT_EQ(sum, 1024 - 30);
}

// The first argument steers the window: 0 starts a receipt, a positive number is a line, -1 shows
// a price, -2 goes back, and another negative number adds a row only. The steps build on each
// other, so their order matters.
TEST_F(OrvantaCDisplay2, AReceiptFillsTheGridAndTheTotalAndAPriceCheckComesAndGoes)
{
    QString ignored = QStringLiteral("ΓΡΑΜΜΗ");
    EXPECT_TRUE(display.WriteLine(1, ignored, 0));
    EXPECT_TRUE(display.LineText(1).isEmpty()) << "model 2 shows nothing of WriteLine";

    display.ShowSaleLine(0, 0, {}, {}, {}, 0, 0, 0, 0);
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Logo) << "a new receipt shows the logo";
    EXPECT_EQ(form->Panel4->text(), QStringLiteral("0,00"));
    Grab(*form, QStringLiteral("orvanta-display-2-logo.png"));

    // After the texts come the receipt total, the line's value, the unit price and the quantity: 2
    // x 1.2 = 2.4, which is also the total as this is the first line.
    display.ShowSaleLine(1, 0, QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ"), QStringLiteral("5201234567890"), QStringLiteral("Λιανική"),
                         2.4, 2.4, 1.2, 2);
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Sale) << "the first line switches to the grid";
    EXPECT_EQ(form->Panel4->text(), Amount(QStringLiteral("2.40")));
    EXPECT_EQ(form->Panel6->text(), QStringLiteral(" Λιανική"));
    // Kind 1 puts a word in the code column in place of the barcode. The value -1.2 is the line's
    // own, while the total shown is the 1.2 passed in: the window does not add up lines itself.
    display.ShowSaleLine(2, 1, QStringLiteral("ΓΑΛΑ ΦΡΕΣΚΟ"), QStringLiteral("5201234567890"), QStringLiteral("Λιανική"),
                         1.2, -1.2, 1.2, -1);
    display.ShowSaleLine(3, 2, QStringLiteral("ΕΚΠΤΩΣΗ 10%"), QStringLiteral("x"), QStringLiteral("Λιανική"), 1.08,
                         -0.12, 0, 1);
    // The total of 99 is deliberately absurd: if the window took it, the 1.08 expected below would
    // be gone.
    display.ShowSaleLine(-3, 9, QStringLiteral("ΠΡΟΣΦΟΡΑ"), QStringLiteral("y"), QStringLiteral("Λιανική"), 99, -0.5,
                         0, 1);
    EXPECT_EQ(Rows(*form), (QStringList{QStringLiteral("1|5201234567890|ΓΑΛΑ ΦΡΕΣΚΟ|2|1.2|2.4|0"),
                                        QStringLiteral("2|ΑΚΥΡΩΣΗ|ΓΑΛΑ ΦΡΕΣΚΟ|-1|1.2|-1.2|1"),
                                        QStringLiteral("3|ΕΚΠΤΩΣΗ|ΕΚΠΤΩΣΗ 10%|1|0|-0.12|2"),
                                        QStringLiteral("-3|ΕΚΠΤΩΣΗ-M&M|ΠΡΟΣΦΟΡΑ|1|0|-0.5|9")}));
    EXPECT_EQ(form->Panel4->text(), Amount(QStringLiteral("1.08"))) << "a line of another negative number is only added";
    Grab(*form, QStringLiteral("orvanta-display-2-sale.png"));

    // Here the amount comes from the unit price, the eighth argument, since total and value are 0.
    // The rows of the receipt stay in the dataset behind the price panel.
    display.ShowSaleLine(-1, 0, QStringLiteral("ΨΩΜΙ ΧΩΡΙΑΤΙΚΟ"), QStringLiteral("2000"), {}, 0, 0, 3.5, 0);
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Price);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("ΨΩΜΙ ΧΩΡΙΑΤΙΚΟ"));
    EXPECT_EQ(form->Panel2->text(), Amount(QStringLiteral("3.50")) + QStringLiteral(" €"));
    EXPECT_EQ(form->Panel2->height(), form->Panel14->height());
    // Both halves are whole-number divisions, so the expected position must be worked out the same
    // way or it can differ by one pixel.
    EXPECT_EQ(form->Panel2->x(), form->Panel14->width() / 2 - form->Panel2->width() / 2) << "centred";
    Grab(*form, QStringLiteral("orvanta-display-2-price.png"));
    display.ShowSaleLine(-1, 0, QStringLiteral("ΨΩΜΙ"), QString(), {}, 0, 0, 3.5, 0);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("-")) << "an empty code shows no item";
    EXPECT_EQ(form->Panel2->text(), QStringLiteral("0.00 €")) << "with a point, whatever the amount";

    // Going back chooses the panel by the receipt's state: with four rows it is the grid, while
    // further down, with none, it is the logo.
    display.ShowSaleLine(-2, 0, {}, {}, {}, 0, 0, 0, 0);
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Sale) << "back to the lines";
    EXPECT_EQ(Rows(*form).size(), 4);
    display.ShowSaleLine(-2, 0, {}, {}, {}, 0, 0, 0, 0);
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Sale) << "a refresh outside a price check changes nothing";

    // A new receipt must empty the dataset too; otherwise the price check that follows would
    // return to the grid and not to the logo.
    display.ShowSaleLine(0, 0, {}, {}, {}, 0, 0, 0, 0);
    EXPECT_TRUE(Rows(*form).isEmpty());
    display.ShowSaleLine(-1, 0, QStringLiteral("ΨΩΜΙ"), QStringLiteral("2000"), {}, 0, 0, 3.5, 0);
    display.ShowSaleLine(-2, 0, {}, {}, {}, 0, 0, 0, 0);
    EXPECT_EQ(shown(), TCDOrvanta2Form::TPanel::Logo) << "a price check on an empty receipt goes back to the logo";

    display.CloseDisplay();
    EXPECT_EQ(display.Form(), nullptr);
    // No result to compare: the test is that a receipt event arriving after the window is gone
    // returns without touching it.
    display.ShowSaleLine(1, 0, QStringLiteral("ΜΕΤΑ"), QStringLiteral("1"), {}, 1, 1, 1, 1);
}

TEST(OrvantaCDisplay2Logo, ThePictureIsLoadedOnlyWhenItsFileExists)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("logo.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // The second path lies in the same existing folder but was never written, so the two rounds
    // differ only in whether the file is there. The window must open at 640 x 480 in both.
    for (const auto &[file, loaded] : {std::pair{picture, true}, std::pair{folder.filePath(QStringLiteral("no.png")), false}}) {
        TOrvantaCDisplay2DM display;
        ASSERT_TRUE(display.Connect(nullptr, SettingsBytes({"2", "0", "16777215", "0", "0", "640", "480", file})));
        EXPECT_EQ(!display.Form()->Image1->pixmap().isNull(), loaded) << file.toStdString();
        EXPECT_EQ(display.Form()->size(), QSize(640, 480));
    }
}

// ---- Through the POS driver -------------------------------------------------------

TEST(OrvantaScreenDisplays, TheDisplayTextsModelAttachesItsWindowAndTheDriversLinesReachIt)
{
    const TScopedHook registry(PeripheralRegistry().ScreenDisplays);
    RegisterScreenDisplays(PeripheralRegistry());
    T_PointOfSalesDM driver;
    // The first field of the text chooses the class: "1" gives TOrvantaCDisplayDM here and "2"
    // gives TOrvantaCDisplay2DM below, both under the same number 4.
    driver.AttachDisplay(4, true, SettingsBytes({"1", "65280", "0", "0", "0", "480"}));
    ASSERT_NE(dynamic_cast<TOrvantaCDisplayDM *>(driver.GetDisplay(4)), nullptr);
    EXPECT_TRUE(driver.ShowLineOnScreenDisplay(1, 0, QStringLiteral("ΓΑΛΑ"), QStringLiteral("1"), {}, 1, 1, 1, 1))
        << "model 1 takes no receipt events";

    // Attaching again under a number in use replaces the display, so the model 1 pointer must not
    // be kept across this call.
    driver.AttachDisplay(4, true, SettingsBytes({"2", "65280", "0", "0", "0", "800", "600"}));
    auto *second = dynamic_cast<TOrvantaCDisplay2DM *>(driver.GetDisplay(4));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Form(), nullptr);
    EXPECT_TRUE(driver.ShowLineOnScreenDisplay(1, 0, QStringLiteral("ΓΑΛΑ"), QStringLiteral("520"),
                                               QStringLiteral("Λιανική"), 1.2, 1.2, 1.2, 1));
    EXPECT_EQ(Rows(*second->Form()), QStringList{QStringLiteral("1|520|ΓΑΛΑ|1|1.2|1.2|0")});
    EXPECT_EQ(second->Form()->Panel4->text(), Amount(QStringLiteral("1.20")));
    // An empty text means no display to the driver, so nothing is attached. This differs from
    // calling Connect with an empty text, which opens a window in the design's colours.
    driver.AttachDisplay(4, true, QByteArray());
    EXPECT_EQ(driver.GetDisplay(4), nullptr);
}

} // namespace
