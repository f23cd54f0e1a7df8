/*
 * Draws pages through DrawA4Page into an image in memory and judges them by their pixels. The
 * helper drawn makes a white page, has it printed and returns it; inkBox then gives the box around
 * the pixels that a colour test accepts, while decoded hands the page to zbarimg to read a code
 * back. Expected places come from the page's own size and resolution or from font metrics measured
 * on it, because the fonts installed can differ between machines. The tests that scan a code need
 * zbarimg on the search path.
 */
#include <framework/printing/a4/A4Page.h>

#include <core/ui/MessageAnswerer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An A4 page of white pixels at dpi dots per inch.
QImage whitePage(int dpi)
{
    // The casts cut the fraction off: at 150 dpi the page is 1240 by 1753 pixels.
    QImage page(int(210 * dpi / 25.4), int(297 * dpi / 25.4), QImage::Format_RGB32);
    // 150 dpi gives 5906 dots per metre. Without it widthMM and heightMM, from which the tests
    // work out their positions, would not describe an A4 page.
    page.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    page.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    page.fill(Qt::white);
    return page;
}

// The lines are taken by value because DrawA4Page may change the list it is given, as the QR test
// shows; the caller's list stays as it was.
QImage drawn(const QString &layout, QStringList lines, const QString &barcode = QString(), const QString &qr = QString(),
             int pageColor = -1, int dpi = 150)
{
    QImage page = whitePage(dpi);
    DrawA4Page(page, 0, 40, qr, barcode, QByteArray(), layout, lines, 300, pageColor, 40);
    return page;
}

// The bounding box of the pixels matching test.
template<typename Test>
QRect inkBox(const QImage &page, Test test)
{
    // Stays null when no pixel matches, which the tests take as the sign of an empty page. Reading
    // rows as QRgb needs a 32-bit image, such as whitePage makes.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (test(row[x]))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool isInk(QRgb pixel)
{
    return pixel != qRgb(255, 255, 255);
}

bool isRed(QRgb pixel)
{
    // Limits instead of an exact colour let the darker blended pixels at the edge of smoothed
    // letters count as well.
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 150 && qRed(pixel) < 100 && qGreen(pixel) < 100;
}

// What zbarimg reads from page; fails the test when the tool is missing.
QString decoded(const QImage &page)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // An EXPECT with an early return, since the ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(zbarimg.isEmpty()) << "zbarimg (zbar-tools) is needed";
    if (zbarimg.isEmpty())
        return QString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    EXPECT_TRUE(page.save(file));
    QProcess process;
    // With --raw the name of the code type is left out before the data; the trimming below drops
    // the line break at the end.
    process.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A layout with area 0 only and the given page settings and pictures.
QString layoutWith(const QString &settings, const QString &pictures = QStringLiteral("**$$"))
{
    // One area takes one pair of positions; -1 in both leaves the text at the running position.
    return QStringLiteral("  8         0  16777215001  0  0  0  0Courier New##") + settings + QStringLiteral("  -1  -1")
           + pictures;
}

TEST(A4PageTest, BarcodeLineDrawsACode128ThatScansWithItsTextUnder)
{
    const QImage page = drawn(QString(), {QStringLiteral("Δελτίο 15"), QStringLiteral("  $BARCODE$ ")},
                              QStringLiteral("4006381333931"));
    EXPECT_EQ(decoded(page), QStringLiteral("4006381333931"));
    // Alone on the page: 450 x 80 pixels at 150 dpi, at the top margin, centred 10 pixels left of the middle.
    const QImage alone = drawn(QString(), {QStringLiteral("$BARCODE$")}, QStringLiteral("4006381333931"));
    const QRect box = inkBox(alone, isInk);
    // On the 1240-pixel page the left edge is (1240 - 450) / 2 - 10 = 385. The bars need only lie
    // inside this box, so the two checks after it make sure that they fill most of it.
    const QRect code((alone.width() - 450) / 2 - 10, 40, 450, 80);
    EXPECT_TRUE(code.contains(box)) << box.x() << ' ' << box.y() << ' ' << box.width() << ' ' << box.height();
    EXPECT_GT(box.width(), 300);
    EXPECT_GT(box.height(), 70);
}

TEST(A4PageTest, BarcodeThatCannotBeEncodedLeavesTheLineEmpty)
{
    // The barcode text is empty here. The placeholder must not be printed in its place either.
    const QImage page = drawn(QString(), {QStringLiteral("$BARCODE$")}, QString());
    EXPECT_TRUE(inkBox(page, isInk).isNull());
}

TEST(A4PageTest, QrLineDrawsTheCodeAtTheWidthOfTheTextBeforeIt)
{
    QStringList lines{QStringLiteral("Πληρωμή"), QStringLiteral("            $QRURL$")};
    QImage page = whitePage(150);
    const QString url = QStringLiteral("https://example.gr/p?id=42&σ=1");
    DrawA4Page(page, 0, 40, url, QString(), QByteArray(), QString(), lines, 300, -1, 40);
    EXPECT_EQ(decoded(page), url);
    // The placeholder is cut out of the caller's own list, and the blanks before it remain.
    EXPECT_EQ(lines.at(1), QStringLiteral("            "));
    // Alone: a 300-pixel square at the top margin, left at the width of the blanks before the placeholder.
    QStringList alone{QStringLiteral("            $QRURL$")};
    QImage square = whitePage(150);
    DrawA4Page(square, 0, 40, url, QString(), QByteArray(), QString(), alone, 300, -1, 40);
    // Measured with the page as the device, so that 8 points are converted at its 150 dpi and not
    // at the screen's resolution.
    const int left = QFontMetrics(QFont(QStringLiteral("Courier New"), 8), &square).horizontalAdvance(QString(12, u' '));
    EXPECT_EQ(inkBox(square, isInk), QRect(left, 40, 300, 300));

    // Without a QR text nothing is printed and the placeholder stays.
    QStringList empty{QStringLiteral("Κωδικός $QRURL$")};
    QImage blank = whitePage(150);
    DrawA4Page(blank, 0, 40, QString(), QString(), QByteArray(), QString(), empty, 300, -1, 40);
    EXPECT_TRUE(inkBox(blank, isInk).isNull());
    EXPECT_EQ(empty.at(0), QStringLiteral("Κωδικός $QRURL$"));
}

TEST(A4PageTest, LayoutBeginningWithSettingsDrawsNoLineButItsPictures)
{
    // With no area there is no font to print the text in, so the line is passed over.
    EXPECT_TRUE(inkBox(drawn(QStringLiteral("##  5 10 10        -1**$$"), {QStringLiteral("ΑΒΓΔ 1234")}), isInk).isNull());

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("page.bmp"));
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture, "BMP"));
    const QImage page = drawn(QStringLiteral("##  5 10 10        -1**") + picture + QStringLiteral("$$"),
                              {QStringLiteral("ΑΒΓΔ 1234")});
    // The picture is only 20 pixels square, so drawing it unscaled in a corner would leave this
    // middle pixel white.
    EXPECT_TRUE(isRed(page.pixel(page.width() / 2, page.height() / 2)));
}

TEST(A4PageTest, MissingPicturesAreSkipped)
{
    QStringList messages;
    // Collects the messages and answers OK, so that no message box waits for a user during the
    // test.
    const MessageAnswerer answerer([&messages](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    });
    QTemporaryDir dir;
    const QStringList lines{QStringLiteral("Γραμμή κειμένου")};
    const QImage plain = drawn(layoutWith(QStringLiteral("  5 10 10        -1")), lines);
    const QImage missing = drawn(layoutWith(QStringLiteral("  5 10 10        -1"),
                                            QStringLiteral("**") + dir.filePath(QStringLiteral("none.jpg"))
                                                + QStringLiteral("$$") + dir.filePath(QStringLiteral("none.bmp"))),
                                 lines);
    EXPECT_FALSE(inkBox(plain, isInk).isNull());
    // A path that leads to no file must leave the page the same pixel for pixel, and no message
    // may appear.
    EXPECT_EQ(missing, plain);
    EXPECT_TRUE(messages.isEmpty());

    // A picture that cannot be read is told, and the page goes on.
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QImage unreadable
        = drawn(layoutWith(QStringLiteral("  5 10 10        -1"), QStringLiteral("**") + broken + QStringLiteral("$$")), lines);
    EXPECT_EQ(unreadable, plain);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("Σφάλμα κατά την εισαγωγή εικόνας:\r\n")));

    // A logo that exists is drawn centred at the top, at its size times dpi div 96.
    const QString logoFile = dir.filePath(QStringLiteral("logo.bmp"));
    QImage logo(40, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(logoFile, "BMP"));
    const QImage withLogo = drawn(layoutWith(QStringLiteral("  5 30 10        -1"), QStringLiteral("**$$") + logoFile), lines);
    // 150 div 96 is 1, so the logo keeps its 40 by 10 pixels and starts at (1240 - 40) / 2 = 600.
    EXPECT_EQ(inkBox(withLogo, isBlue), QRect((withLogo.width() - 40) / 2, 0, 40, 10));
}

TEST(A4PageTest, PageColourFillsThePageOnlyWhenNotMinusOne)
{
    // Colour 0 is black, a real colour to be filled in; it must not be taken for "no colour",
    // which is -1.
    const QImage black = drawn(QString(), {QStringLiteral("x")}, QString(), QString(), 0);
    EXPECT_EQ(black.pixel(black.width() / 2, black.height() / 2), qRgb(0, 0, 0));
    const QImage blank = drawn(QString(), {QStringLiteral("x")}, QString(), QString(), -1);
    EXPECT_EQ(blank.pixel(blank.width() / 2, blank.height() / 2), qRgb(255, 255, 255));
}

TEST(A4PageTest, AreaPlacedByMillimetresAndTheRestAtTheRunningPosition)
{
    // Area 1: line 3, columns 10-20, Arial 14 in red, 100 mm from the left edge.
    const QString layout = QStringLiteral("  8         0  16777215001  0  0  0  0Courier New\r\n"
                                          " 14       255  16777215001  3 10  3 20Arial"
                                          "##  5 10 10        -1  -1  -1 100  -1**$$");
    // The third line holds nine A for columns 1-9, eleven B for columns 10-20 and four C for
    // columns 21-24, so just the B fall into area 1.
    const QImage page = drawn(layout, {QString(), QString(), QStringLiteral("AAAAAAAAABBBBBBBBBBBCCCC")});
    const QRect red = inkBox(page, isRed);
    ASSERT_FALSE(red.isNull());
    // The page is 210 mm and 1240 pixels wide, about 16.94 hundredths of a millimetre to a pixel,
    // so 100 mm comes to pixel 590.
    const int hundredMm = int(100 * 100 / (page.widthMM() * 100.0 / page.width()));
    EXPECT_GE(red.left(), hundredMm);
    EXPECT_LE(red.left(), hundredMm + 10);
    // Pure red has a qGray of 255 * 11 / 32 = 87, below the limit of 100, so red has to be ruled
    // out separately.
    const QRect black = inkBox(page, [](QRgb pixel) { return qGray(pixel) < 100 && !isRed(pixel); });
    // Columns 1-9 start at the 10 mm margin; columns 21-24 follow the running position.
    const int tenMm = int(10 * 100 / (page.widthMM() * 100.0 / page.width()));
    EXPECT_GE(black.left(), tenMm);
    EXPECT_LE(black.left(), tenMm + 5);
    // Had the C followed on from the red text, they would lie to the right of 100 mm.
    EXPECT_LT(black.right(), hundredMm);
    // Line 3 at 10 mm + two lines of 5 mm.
    const int twentyMm = int(20 * 100 / (page.heightMM() * 100.0 / page.height()));
    EXPECT_GE(red.top(), twentyMm);
    EXPECT_LT(red.top(), twentyMm + 30);
}

TEST(A4PageTest, ColumnCoveredByTwoAreasTakesTheOneStartingLater)
{
    const QString layout = QStringLiteral("  8         0  16777215001  0  0  0  0Courier New\r\n"
                                          " 12       255  16777215001  1 10  1 20Arial\r\n"
                                          " 12  16711680  16777215001  1 12  1 16Arial"
                                          "##  5 10 10        -1  -1  -1  -1  -1  -1  -1**$$");
    // The W stands in column 15, inside both 10-20 and 12-16. Colours keep red in the low byte:
    // 255 is red and 16711680, or 255 * 65536, is blue, so blue ink means that the area starting
    // at 12 won.
    const QImage page = drawn(layout, {QString(14, u' ') + u'W'});
    EXPECT_FALSE(inkBox(page, isBlue).isNull());
    EXPECT_TRUE(inkBox(page, isRed).isNull());
}

TEST(A4PageTest, WithoutLineSizeEachLineAdvancesByItsOwnHeight)
{
    // Line 2 is empty: it advances by the height of area 0's font, so line 3
    // starts two 14-point lines down.
    const QString layout = QStringLiteral(" 14         0  16777215001  0  0  0  0Courier New##  0  0  0        -1  -1  -1**$$");
    const QImage one = drawn(layout, {QStringLiteral("X")});
    const QImage three = drawn(layout, {QStringLiteral("X"), QString(), QStringLiteral("X")});
    const QRect first = inkBox(one, isInk);
    const QRect both = inkBox(three, isInk);
    const int lineHeight = QFontMetrics(QFont(QStringLiteral("Courier New"), 14), &one).height();
    // Comparing the bottoms of the same letter cancels out its own place within the line, leaving
    // just the two advances.
    EXPECT_EQ(both.bottom() - first.bottom(), 2 * lineHeight);
}

} // namespace
