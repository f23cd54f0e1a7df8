/*
 * Tests the advertiser form through its public widgets, timers and indexes. A test builds a
 * settings text by field number, passes it to LoadParams, shows the form and then checks what it
 * displays. Timer steps are called directly, so no test waits for real time. The weather look-up
 * and the FTP download are replaced by lambdas, which keeps the network out. The fixture moves the
 * program folder to a temporary place, because the form creates folders and deletes pictures
 * there.
 */
#include "devices/drivers/peripherals/advertiser/AdvertiserForm.h"

#include <core/appfolder.h>

#include <QCalendarWidget>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A settings text of 34 fields from the fields given by number; the others empty.
QString SettingsText(const std::map<int, QString> &fields)
{
    QString text;
    // Missing fields are written as empty ones, so every field keeps its number. With only field 2
    // set to "x" the text is a separator, "x" and then 33 separators.
    for (int n = 1; n <= 34; ++n) {
        const auto field = fields.find(n);
        text += (field == fields.end() ? QString() : field->second) + QChar(30);
    }
    return text;
}

// ASSERT_TRUE leaves only this helper when saving fails, and the calling test goes on.
void WriteJpg(const QString &file, const QColor &colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(file, "JPG"));
}

// Reads the pixmap itself and not the label on the screen, so the label's size and alignment do
// not matter.
QColor CentreColour(const QLabel *label)
{
    const QImage image = label->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// JPEG changes colours slightly, so each channel may differ by up to 23.
bool Near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// Sets the program folder before a test builds its form and puts the old one back afterwards, also
// when the test has failed.
class AdvertiserFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = ProgramFolder();
        SetProgramFolder(program.path());
    }
    void TearDown() override { SetProgramFolder(previous); }

    QTemporaryDir program;
    QTemporaryDir pictures;
    QString previous;
};

TEST_F(AdvertiserFormTest, CreationMakesTheFoldersAndSpaceHides)
{
    TAdvertiserForm form;
    EXPECT_TRUE(QDir(program.filePath(QStringLiteral("Adv$Images"))).exists());
    EXPECT_TRUE(QDir(program.filePath(QStringLiteral("Adv$Logo"))).exists());
    // The form has to be visible first, otherwise the check after the key press would prove
    // nothing.
    form.show();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent delivers the key at once, so the result can be checked without running the event
    // loop.
    QCoreApplication::sendEvent(&form, &space);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AdvertiserFormTest, EmptiedImagesFolderShowsTheLogoCentred)
{
    // The form is built before the files are written because its constructor creates the folders
    // they go into.
    TAdvertiserForm form;
    WriteJpg(TAdvertiserForm::LogoFile(), QColor(200, 20, 20));
    WriteJpg(TAdvertiserForm::ImagesFolder() + QStringLiteral("old.jpg"), Qt::green);
    // Source 2 empties the images folder, so "old.jpg" must be gone after loading and no picture
    // is left to show.
    form.LoadParams(SettingsText({{1, QStringLiteral("2")}, {7, QStringLiteral("5")}, {15, QStringLiteral("640")},
                                  {16, QStringLiteral("480")}}));
    form.show();
    EXPECT_FALSE(QFile::exists(TAdvertiserForm::ImagesFolder() + QStringLiteral("old.jpg")));
    EXPECT_TRUE(form.Pictures.empty());
    // The interval of 5 seconds is set, but without pictures there is nothing to rotate and the
    // timer stays off.
    EXPECT_FALSE(form.ImageTimer.isActive());
    EXPECT_FALSE(form.Image2->isVisible());
    // The logo keeps its own size in the middle of a label that fills the whole panel.
    EXPECT_FALSE(form.Image1->hasScaledContents());
    EXPECT_EQ(form.Image1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(form.Image1->geometry(), form.ImagePanel->rect());
    EXPECT_TRUE(Near(CentreColour(form.Image1), QColor(200, 20, 20)));
}

TEST_F(AdvertiserFormTest, ThreePicturesInPairsRotate)
{
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220)};
    for (int i = 0; i < 3; ++i)
        WriteJpg(pictures.filePath(QStringLiteral("p%1.jpg").arg(i + 1)), colours[i]);
    // Creates a file of zero bytes with a picture's name.
    QFile(pictures.filePath(QStringLiteral("broken.jpg"))).open(QIODevice::WriteOnly);
    TAdvertiserForm form;
    // Source 0 reads the folder in field 2, field 7 asks for a change every 4 seconds, and fields
    // 9 and 11 ask for two pictures at the left.
    form.LoadParams(SettingsText({{1, QStringLiteral("0")}, {2, pictures.path()}, {7, QStringLiteral("4")},
                                  {8, QStringLiteral("0")}, {9, QStringLiteral("1")}, {11, QStringLiteral("1")},
                                  {15, QStringLiteral("800")}, {16, QStringLiteral("400")}}));
    form.show();
    ASSERT_EQ(form.Pictures.size(), 3u); // the unreadable file is skipped
    EXPECT_TRUE(form.ImageTimer.isActive());
    EXPECT_EQ(form.ImageTimer.interval(), 4000);
    EXPECT_TRUE(form.Image2->isVisible());
    std::vector<std::pair<int, int>> shown{{form.ImageIndex, form.SecondImageIndex}};
    // Three steps through three pictures must lead back to the first pair.
    for (int step = 0; step < 3; ++step) {
        form.ShowNextImage();
        shown.emplace_back(form.ImageIndex, form.SecondImageIndex);
    }
    // The indexes count from 1 and a step moves the pair by one picture, not by two. The second
    // index wraps on its own, which gives the pair of 3 and 1.
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 1}, {1, 2}}));
    // The pair is 1 and 2 again, so the labels must hold the red and the green picture.
    EXPECT_TRUE(Near(CentreColour(form.Image1), colours[0]));
    EXPECT_TRUE(Near(CentreColour(form.Image2), colours[1]));
    // Pictures at the left, as wide as the height by the ratio 1.0.
    EXPECT_EQ(form.Image1->width(), form.ImagePanel->height());
    // The second picture starts where the first one ends.
    EXPECT_EQ(form.Image2->x(), form.Image1->width());
    // The image goes into the temporary program folder and is removed with it.
    form.grab().save(ProgramFolder() + QStringLiteral("/advertiser-pictures.png"));
}

TEST_F(AdvertiserFormTest, PictureAboveKeepsOnePictureAndClampsTheRatio)
{
    WriteJpg(pictures.filePath(QStringLiteral("a.jpg")), Qt::red);
    TAdvertiserForm form;
    // Ratio index 9 has no entry: the last one (3.0) serves.
    form.LoadParams(SettingsText({{2, pictures.path()}, {8, QStringLiteral("9")}, {9, QStringLiteral("1")},
                                  {11, QStringLiteral("0")}, {15, QStringLiteral("600")},
                                  {16, QStringLiteral("400")}}));
    EXPECT_EQ(form.Settings.AspectRatio, 7);
    form.show();
    // Field 9 asks for two pictures, but with the picture above the message there is just one.
    EXPECT_FALSE(form.Image2->isVisible());
    EXPECT_EQ(form.Image1->width(), form.ImagePanel->width());
    // The picture takes the full width and its height follows from the ratio: a panel 600 wide
    // would give 200.
    EXPECT_EQ(form.Image1->height(), qRound(form.ImagePanel->width() / 3.0));
}

TEST_F(AdvertiserFormTest, MessagesScrollAndBlink)
{
    TAdvertiserForm form;
    // Field 28 counts tenths of a second, so 3 gives 300 ms. Field 29 counts half seconds, so 2
    // gives 1000 ms.
    form.LoadParams(SettingsText({{17, QStringLiteral("A")}, {18, QStringLiteral("B")}, {23, QStringLiteral("bi")},
                                  {26, QStringLiteral("1")}, {27, QStringLiteral("1")}, {28, QStringLiteral("3")},
                                  {29, QStringLiteral("2")}, {15, QStringLiteral("600")},
                                  {16, QStringLiteral("400")}}));
    form.show();
    const QString ten(10, u' ');
    // Each message is followed by ten blanks, which keep the two apart when the text runs round.
    EXPECT_EQ(form.ScrollText, u'A' + ten + u'B' + ten);
    EXPECT_EQ(form.MessagePanel->text(), QStringLiteral("A"));
    // The panel must show although field 25 is not set.
    EXPECT_TRUE(form.MessagePanel->isVisible());
    EXPECT_EQ(form.ScrollingTimer.interval(), 300);
    form.ScrollMessage();
    // One step moves the first character to the end, here the "A".
    EXPECT_EQ(form.MessagePanel->text(), ten + u'B' + ten + u'A');
    EXPECT_TRUE(form.MessagePanel->font().bold());
    EXPECT_TRUE(form.MessagePanel->font().italic());

    // Stopped so that a scroll step cannot change the text between the blinks.
    form.ScrollingTimer.stop();
    EXPECT_EQ(form.BlinkingTimer.interval(), 1000);
    QStringList texts;
    std::vector<int> intervals;
    for (int step = 0; step < 4; ++step) {
        form.BlinkMessage();
        texts << form.MessagePanel->text();
        intervals.push_back(form.BlinkingTimer.interval());
    }
    // Blinking starts with an empty panel and then changes to the other message, so A and B take
    // turns with a gap between them.
    EXPECT_EQ(texts, (QStringList{QString(), QStringLiteral("B"), QString(), QStringLiteral("A")}));
    // The gap lasts 400 ms, whatever the period is, and a message stays for the full 1000 ms set
    // above.
    EXPECT_EQ(intervals, (std::vector<int>{400, 1000, 400, 1000}));
}

TEST_F(AdvertiserFormTest, FontStyleIsCaseSensitive)
{
    TAdvertiserForm form;
    // A capital "B" is not one of the known styles, so the font stays plain.
    form.LoadParams(SettingsText({{17, QStringLiteral("x")}, {23, QStringLiteral("B")}, {25, QStringLiteral("1")}}));
    form.show();
    EXPECT_FALSE(form.MessagePanel->font().bold());
    EXPECT_FALSE(form.MessagePanel->font().italic());
}

TEST_F(AdvertiserFormTest, WeatherShowsTemperatureColourAndIcon)
{
    TAdvertiserForm form;
    int asked = 0;
    form.GetWeather = [&asked](const QString &city, TWeatherRec &weather) {
        ++asked;
        EXPECT_EQ(city, QStringLiteral("Αθήνα"));
        TOpenWeatherDModule::ParseWeatherXml(
            R"(<current><city name="Αθήνα"/><temperature value="20.6"/><humidity value="54"/>)"
            R"(<weather number="500" value="ελαφρά βροχή" icon="10d"/></current>)",
            weather);
    };
    form.LoadParams(SettingsText({{30, QStringLiteral("1")}, {31, QStringLiteral("1")}, {33, QStringLiteral("Αθήνα")},
                                  {15, QStringLiteral("800")}, {16, QStringLiteral("600")}}));
    form.show();
    // The weather is asked for once at the start, without waiting for the first tick 15 minutes
    // later.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.WeatherTimer.isActive());
    EXPECT_EQ(form.WeatherTimer.interval(), 900000);
    EXPECT_TRUE(form.ToolPanel->isVisible());
    // The 20.6 degrees are rounded to 21, which falls into the band up to 25 and gives the colour
    // checked next.
    EXPECT_EQ(form.TempLabel->text(), QStringLiteral(" 21°C"));
    EXPECT_EQ(form.TempLabel->palette().color(QPalette::WindowText), QColor(113, 188, 29));
    EXPECT_EQ(form.CityLabel->text(), QStringLiteral("  Αθήνα"));
    EXPECT_EQ(form.WeatherLabel->text(), QStringLiteral("Ελαφρά βροχή"));
    EXPECT_EQ(form.HumidityLabel->text(), QStringLiteral("  Υγρ.54%"));
    // The number is taken from the icon text "10d" without its letter.
    EXPECT_EQ(form.WeatherIcon, 10);
    EXPECT_EQ(form.Image12->pixmap().toImage(), form.WeatherIcons.at(10).toImage());
    EXPECT_TRUE(form.DateTimer.isActive());
    EXPECT_EQ(form.MonthCalendar13->selectedDate(), QDate::currentDate());
    form.grab().save(ProgramFolder() + QStringLiteral("/advertiser-weather.png"));

    // A failed look-up keeps the last texts.
    form.GetWeather = [](const QString &, TWeatherRec &) { throw EWeatherXmlError(QStringLiteral("XML Load error:x")); };
    // The exception must be caught inside ShowWeather, or it would end this test.
    form.ShowWeather();
    // A look-up that leaves the record empty is what a failed request looks like. It must not
    // blank the labels either.
    form.GetWeather = [](const QString &, TWeatherRec &) {};
    form.ShowWeather();
    EXPECT_EQ(form.TempLabel->text(), QStringLiteral(" 21°C"));
}

TEST_F(AdvertiserFormTest, FtpSourceDownloadsIntoTheImagesFolder)
{
    TAdvertiserForm form;
    QString downloadedTo;
    form.DownloadPictures = [&downloadedTo](const QString &folder, const TAdvertiserSettings &settings) {
        downloadedTo = folder;
        EXPECT_EQ(settings.FtpHost, QStringLiteral("ftp.example"));
        WriteJpg(folder + QStringLiteral("new.jpg"), Qt::blue);
        return true;
    };
    // With source 1, field 2 names the folder on the server, so the pictures must arrive in the
    // local images folder instead.
    form.LoadParams(SettingsText({{1, QStringLiteral("1")}, {2, QStringLiteral("ads")}, {5, QStringLiteral("ftp.example")},
                                  {15, QStringLiteral("600")}, {16, QStringLiteral("400")}}));
    form.show();
    EXPECT_EQ(downloadedTo, TAdvertiserForm::ImagesFolder());
    EXPECT_EQ(form.Pictures.size(), 1u);
}

} // namespace
