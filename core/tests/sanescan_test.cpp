/*
 * Runs the SANE scanning source against a test scanner described by configuration files and checks
 * the pictures, the choice of device and the fallback to a file picker. The fixture points two
 * environment variables at the private setup, and each test writes its configuration before it
 * scans. The parameterised cases call AcquireFrom with a device name, while the tests of Acquire
 * also cover listing and choosing.
 */
#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/picture/sanescansource.h>

#include <testsupport/modaldialoganswerer.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The scanning source against a scanner of the tests' own (testsupport/sane), which SANE's
// loader finds through LD_LIBRARY_PATH when the dll.conf of a private SANE_CONFIG_DIR names
// it; its settings file fixes the frames, the depth, the size and the picture it sends.

namespace {

// A source that stands for the file picker and counts its calls.
class FilePickerStandIn final : public TScanSource
{
public:
    std::optional<QImage> Acquire(QWidget *) override
    {
        ++calls;
        // A size that no scan in these tests has, so the result shows which source produced it.
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    int calls = 0;
};

// SANE reads where its configuration lies once per process, so every test
// writes its own files into the same folder.
const QTemporaryDir &saneConfigDir()
{
    static const QTemporaryDir dir;
    return dir;
}

// An environment variable set for one test and put back after it.
class ScopedVariable final
{
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_previous(qgetenv(name))
        , m_hadPrevious(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        // An unset variable and an empty one are different states, so presence is kept apart from
        // the value.
        if (m_hadPrevious)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_hadPrevious;
};

QByteArray withScannerDir(const QByteArray &path)
{
    const QByteArray dir = HESTOVA_SANE_SCANNER_DIR;
    // An empty path must not leave a trailing colon, because an empty entry in a library path
    // means the current directory.
    return path.isEmpty() ? dir : dir + ':' + path;
}

class SaneScanTest : public testing::Test
{
protected:
    SaneScanTest()
    {
        // The two ScopedVariable members are already set when this body runs. Emptying the folder
        // drops the last test's files, and it is made again under the same path that SANE has
        // remembered.
        QDir(saneConfigDir().path()).removeRecursively();
        QDir().mkpath(saneConfigDir().path());
    }

    void write(const QString &name, const QByteArray &text)
    {
        QFile file(QDir(saneConfigDir().path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Lists the tests' scanner with the given settings (lines of its hestovatest.conf).
    void configureTestBackend(const QByteArray &settings, int devices = 1)
    {
        write(QStringLiteral("dll.conf"), "hestovatest\n");
        // For 2 devices and no settings the file holds the single line "devices 2"; the scanners
        // are then named hestovatest:0 and hestovatest:1.
        write(QStringLiteral("hestovatest.conf"), "devices " + QByteArray::number(devices) + '\n' + settings);
    }

    ScopedVariable m_configDir { "SANE_CONFIG_DIR", QFile::encodeName(saneConfigDir().path()) };
    ScopedVariable m_libraryPath { "LD_LIBRARY_PATH", withScannerDir(qgetenv("LD_LIBRARY_PATH")) };
};

struct ScanCase
{
    const char *name;
    QByteArray settings;
    QSize size;
    QRgb colour;
};

// gtest finds this by its name and namespace and uses it to print a failing case; otherwise it
// would dump the bytes of the struct.
void PrintTo(const ScanCase &c, std::ostream *out)
{
    *out << c.name;
}

class SaneScanCases : public SaneScanTest, public testing::WithParamInterface<ScanCase>
{
};

TEST_P(SaneScanCases, ImageHasTheAskedSizeAndPicture)
{
    const ScanCase &c = GetParam();
    configureTestBackend(c.settings);

    QString error;
    const QImage image = TSaneScanSource::AcquireFrom(QStringLiteral("hestovatest:0"), &error);

    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), c.size);
    // Two opposite corners and an inner point are probed: for 400 by 300 these are (0,0),
    // (399,299) and (200,100). The last pixel reveals missing rows and wrong handling of the line
    // end.
    for (const QPoint point : { QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1),
             QPoint(c.size.width() / 2, c.size.height() / 3) })
        EXPECT_EQ(image.pixel(point), c.colour) << point.x() << "," << point.y();
}

const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);

// Some chunks are no multiple of a line, so that reads can end in mid-line: 999 against 400 bytes,
// 1001 against 900, 1000 against 110. A line of 323 one-bit pixels needs 41 bytes with three bits
// used in the last, and SANE codes black as 1 there, unlike in deeper greys. Three-pass frames
// arrive colour by colour and must be merged, and with unknown lines the height follows from the
// data. gtest accepts only letters, digits and underscores in the case names.
INSTANTIATE_TEST_SUITE_P(Modes, SaneScanCases,
    testing::Values(
        ScanCase { "Grey8_white", "frame gray\ndepth 8\npixels 400\nlines 300\nfill white\n", QSize(400, 300), white },
        ScanCase { "Grey8_black_split_reads", "frame gray\ndepth 8\npixels 400\nlines 500\nfill black\nchunk 999\n",
            QSize(400, 500), black },
        ScanCase { "Lineart_white", "frame gray\ndepth 1\npixels 320\nlines 200\nfill white\n", QSize(320, 200), white },
        ScanCase { "Lineart_black", "frame gray\ndepth 1\npixels 323\nlines 200\nfill black\n", QSize(323, 200), black },
        ScanCase { "Grey16", "frame gray\ndepth 16\npixels 200\nlines 100\nfill white\n", QSize(200, 100), white },
        ScanCase { "Colour8", "frame rgb\ndepth 8\npixels 300\nlines 400\ncolour 200 100 50\nchunk 1001\n",
            QSize(300, 400), qRgb(200, 100, 50) },
        ScanCase { "Colour16", "frame rgb\ndepth 16\npixels 300\nlines 400\ncolour 10 20 30\n", QSize(300, 400),
            qRgb(10, 20, 30) },
        ScanCase { "Colour16_black", "frame rgb\ndepth 16\npixels 30\nlines 40\nfill black\n", QSize(30, 40), black },
        ScanCase { "ColourThreePass", "frame three-pass\ndepth 8\npixels 300\nlines 200\ncolour 1 2 3\n",
            QSize(300, 200), qRgb(1, 2, 3) },
        ScanCase { "ColourThreePass16", "frame three-pass\ndepth 16\npixels 30\nlines 20\ncolour 250 0 128\n",
            QSize(30, 20), qRgb(250, 0, 128) },
        ScanCase { "HandScannerLinesUnknown",
            "frame gray\ndepth 8\npixels 110\nlines 170\nlines-unknown true\nfill white\nchunk 1000\n",
            QSize(110, 170), white }),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST_F(SaneScanTest, TheUserChoosesFromSanesListAndThatDeviceIsScanned)
{
    configureTestBackend("frame rgb\npixels 400\nlines 300\n", 2);
    FilePickerStandIn picker;
    QStringList offered;
    TSaneScanSource source(
        picker, [&](const QList<TSaneDevice> &devices, QWidget *) -> std::optional<QString> {
            for (const TSaneDevice &device : devices)
                offered.append(device.name);
            return devices.last().name;
        });

    const std::optional<QImage> image = source.Acquire(nullptr);

    EXPECT_EQ(offered, QStringList({ QStringLiteral("hestovatest:0"), QStringLiteral("hestovatest:1") }));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(400, 300));
    EXPECT_EQ(picker.calls, 0);
}

TEST_F(SaneScanTest, OneScannerIsTakenWithoutAskingAndTwoAreOfferedInAList)
{
    FilePickerStandIn picker;
    // No chooser is passed, so the source uses its own: a single device is taken at once, several
    // are shown in a dialog.
    TSaneScanSource source(picker);
    QStringList shown;
    ModalDialogAnswerer answerer([&shown](QWidget *dialog) {
        if (auto *list = dialog->findChild<QComboBox *>())
            for (int i = 0; i < list->count(); ++i)
                shown.append(list->itemText(i));
        dialog->close();
    });

    configureTestBackend("pixels 200\nlines 100\n");
    const std::optional<QImage> single = source.Acquire(nullptr);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->size(), QSize(200, 100));
    EXPECT_TRUE(answerer.Answered.isEmpty()) << answerer.Answered.join(u',').toStdString();

    // The same source now finds two scanners, so it must look up the devices again on a later
    // Acquire.
    configureTestBackend("", 2);
    EXPECT_FALSE(source.Acquire(nullptr).has_value()) << "the list was closed without a choice";
    ASSERT_EQ(answerer.Answered.size(), 1);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).endsWith(QStringLiteral("(hestovatest:0)"))) << shown.at(0).toStdString();
    EXPECT_TRUE(shown.at(1).endsWith(QStringLiteral("(hestovatest:1)"))) << shown.at(1).toStdString();
    EXPECT_EQ(picker.calls, 0);
}

TEST_F(SaneScanTest, CancellingTheChoiceAcquiresNothing)
{
    // The chooser's empty answer ends the call even with a single scanner, and it does not lead to
    // the file picker.
    configureTestBackend("");
    FilePickerStandIn picker;
    TSaneScanSource source(
        picker, [](const QList<TSaneDevice> &, QWidget *) { return std::optional<QString>(); });

    EXPECT_FALSE(source.Acquire(nullptr).has_value());
    EXPECT_EQ(picker.calls, 0);
}

TEST_F(SaneScanTest, WithoutAScannerTheFilePickerAcquires)
{
    // With no backend listed SANE finds no device; then the picker supplies the image and the
    // chooser is skipped.
    write(QStringLiteral("dll.conf"), "");
    FilePickerStandIn picker;
    bool chooserAsked = false;
    TSaneScanSource source(picker, [&](const QList<TSaneDevice> &, QWidget *) {
        chooserAsked = true;
        return std::optional<QString>();
    });

    EXPECT_TRUE(TSaneScanSource::Devices().isEmpty());
    const std::optional<QImage> image = source.Acquire(nullptr);

    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(7, 5));
    EXPECT_EQ(picker.calls, 1);
    EXPECT_FALSE(chooserAsked);
}

TEST_F(SaneScanTest, AFailingDeviceGivesANullImageAndItsReason)
{
    configureTestBackend("", 2);

    QString error;
    // Two devices are numbered 0 and 1, so number 9 cannot be opened.
    EXPECT_TRUE(TSaneScanSource::AcquireFrom(QStringLiteral("hestovatest:9"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SaneScanTest, ScanPictureKeepsTheScanAsJpegOfItsSize)
{
    configureTestBackend("frame rgb\npixels 400\nlines 300\nfill white\n");
    FilePickerStandIn picker;
    TSaneScanSource source(picker);
    TImage control;

    ASSERT_TRUE(ScanPicture(control, &source));

    EXPECT_EQ(control.Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_EQ(control.Picture().image().size(), QSize(400, 300));
    // The saved bytes must be recognisable again, and PictureKindOfBytes does not take a JPEG
    // without its JFIF header for one.
    EXPECT_EQ(PictureKindOfBytes(control.Picture().SaveToBytes()), TPicture::Kind::Jpeg);
}

} // namespace
