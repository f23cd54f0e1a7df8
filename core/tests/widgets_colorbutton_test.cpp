/*
 * Checks a coloured push button by its getters, by the pixels it paints and by its reaction to
 * input. The painting tests render the button into an image without showing a window, while the
 * input tests share a fixture that puts it in an active window. State() is compared along the way,
 * because press, release and disabling must move it between bsUp, bsDown and bsDisabled together
 * with the clicks.
 */
#include <core/widgets/fButton.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ColourButton, BevelColoursAreDerivedFromTheFace)
{
    struct Case
    {
        QColor face;
        QColor highlight;
        QColor shadow;
    };
    // Each highlight channel lies halfway to 255 and each shadow channel is half the face, both
    // rounded down: 101 gives (101 + 255) / 2 = 178 and 101 / 2 = 50.
    const Case cases[] = {
        {QColor(255, 0, 0), QColor(255, 127, 127), QColor(127, 0, 0)},
        {QColor(0, 0, 0), QColor(127, 127, 127), QColor(0, 0, 0)},
        {QColor(200, 101, 1), QColor(227, 178, 128), QColor(100, 50, 0)},
    };
    for (const Case &c : cases) {
        TFClrBtn button;
        button.SetColor(c.face);
        EXPECT_EQ(button.HighlightColor(), c.highlight) << c.face.name().toStdString();
        EXPECT_EQ(button.ShadowColor(), c.shadow) << c.face.name().toStdString();
    }
}

TEST(ColourButton, PaintsItsFaceAndBevel)
{
    TFClrBtn button;
    button.SetColor(QColor(255, 0, 0));
    EXPECT_EQ(button.size(), QSize(75, 25));
    QImage image(button.size(), QImage::Format_RGB32);
    button.render(&image);
    // The bevel is two pixels wide: (0, 0) and (1, 1) are lit, while x = 74 and x = 73 are the
    // last two columns of a button 75 wide. The point (5, 12) already lies on the face.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 127, 127));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 127, 127));
    EXPECT_EQ(image.pixelColor(74, 24), QColor(127, 0, 0));
    EXPECT_EQ(image.pixelColor(73, 12), QColor(127, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 12), QColor(255, 0, 0));

    button.setDown(true);
    button.render(&image);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(127, 0, 0));
}

TEST(ColourButton, GlyphCountIsOneToFour)
{
    TFClrBtn button;
    button.SetNumGlyphs(6);
    EXPECT_EQ(button.NumGlyphs(), 4);
    button.SetNumGlyphs(0);
    EXPECT_EQ(button.NumGlyphs(), 1);

    // Two images side by side: up in blue, disabled in green; the lower-left colour is transparent.
    QImage glyph(32, 16, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    QPainter painter(&glyph);
    // Each image is 16 pixels wide, so x = 20 in the strip is x = 4 of the second image and both
    // squares cover the same place on the button.
    painter.fillRect(4, 4, 8, 8, Qt::blue);
    painter.fillRect(20, 4, 8, 8, Qt::green);
    painter.end();
    button.SetNumGlyphs(2);
    button.SetGlyph(QPixmap::fromImage(glyph));
    button.SetColor(QColor(255, 255, 0));
    button.resize(40, 30);
    QImage image(button.size(), QImage::Format_RGB32);
    button.render(&image);
    // Centred in 40 by 30, a 16 by 16 image starts at (12, 7). The point (20, 15) then falls in
    // the square, and (13, 8) in the white margin, where the face must show through.
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(13, 8), QColor(255, 255, 0));
    button.setEnabled(false);
    EXPECT_EQ(button.State(), TFClrBtn::bsDisabled);
    button.render(&image);
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::green));
}

// Focus and accelerators need an active window, so SetUp waits for activation and a failure there
// keeps the test body from running. The window is the button's parent and deletes it.
class ColourButtonInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        button = new TFClrBtn(&window);
        button->SetCaption(QStringLiteral("&Total"));
        button->move(10, 10);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    TFClrBtn *button = nullptr;
};

TEST_F(ColourButtonInput, AClickNeedsTheReleaseOverTheButton)
{
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->State(), TFClrBtn::bsDown);
    EXPECT_TRUE(button->hasFocus());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->State(), TFClrBtn::bsUp);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The point is relative to the button and lies outside it, so the button rises while the mouse
    // is still held and the release adds no click.
    QTest::mouseMove(button, QPoint(150, 80));
    EXPECT_EQ(button->State(), TFClrBtn::bsUp);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ColourButtonInput, SpaceAndTheAcceleratorClick)
{
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(button->State(), TFClrBtn::bsDown);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button->State(), TFClrBtn::bsUp);

    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    // The accelerator's click may arrive after the key event has returned, so the count is polled
    // for up to a second. Two includes the click made with Space.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 2; }, 1000));
}

TEST_F(ColourButtonInput, ADisabledButtonIgnoresMouseSpaceAndAccelerator)
{
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->setFocus();
    button->setEnabled(false);
    EXPECT_EQ(button->State(), TFClrBtn::bsDisabled);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    button->click();
    // Leaves time for a delayed click to arrive; without the wait a count of zero could simply be
    // too early.
    QTest::qWait(150);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button->State(), TFClrBtn::bsDisabled);
    button->setEnabled(true);
    EXPECT_EQ(button->State(), TFClrBtn::bsUp);
}

} // namespace
