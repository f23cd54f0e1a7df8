#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/picture/sanescansource.h>

#include <testsupport/modaldialoganswerer.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The scanning source against SANE's own "test" backend, configured through a
// private SANE_CONFIG_DIR: the backend's settings file fixes the scan area, the
// resolution, the mode and the picture it sends.

namespace {

// A source that stands for the file picker and counts its calls.
class FilePickerStandIn final : public TScanSource
{
public:
    std::optional<QImage> Acquire(QWidget *) override
    {
        ++calls;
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

class SaneScanTest : public testing::Test
{
protected:
    SaneScanTest()
        : m_previous(qgetenv("SANE_CONFIG_DIR"))
        , m_hadPrevious(qEnvironmentVariableIsSet("SANE_CONFIG_DIR"))
    {
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(saneConfigDir().path()));
        QDir(saneConfigDir().path()).removeRecursively();
        QDir().mkpath(saneConfigDir().path());
    }
    ~SaneScanTest() override
    {
        if (m_hadPrevious)
            qputenv("SANE_CONFIG_DIR", m_previous);
        else
            qunsetenv("SANE_CONFIG_DIR");
    }

    void write(const QString &name, const QByteArray &text)
    {
        QFile file(QDir(saneConfigDir().path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Enables the test backend with the given settings (lines of its test.conf).
    void configureTestBackend(const QByteArray &settings, int devices = 1)
    {
        write(QStringLiteral("dll.conf"), "test\n");
        write(QStringLiteral("test.conf"),
            "number_of_devices " + QByteArray::number(devices) + '\n' + settings);
    }

    QByteArray m_previous;
    bool m_hadPrevious;
};

struct ScanCase
{
    const char *name;
    QByteArray settings;
    QSize size;
    QRgb colour;
};

class SaneScanCases : public SaneScanTest, public testing::WithParamInterface<ScanCase>
{
};

TEST_P(SaneScanCases, ImageHasTheAskedSizeAndPicture)
{
    const ScanCase &c = GetParam();
    configureTestBackend(c.settings);

    QString error;
    const QImage image = TSaneScanSource::AcquireFrom(QStringLiteral("test:0"), &error);

    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), c.size);
    for (const QPoint point : { QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1),
             QPoint(c.size.width() / 2, c.size.height() / 3) })
        EXPECT_EQ(image.pixel(point), c.colour) << point.x() << "," << point.y();
}

const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(Modes, SaneScanCases,
    testing::Values(
        ScanCase { "Grey8_254dpi",
            "mode Gray\ndepth 8\nresolution 254\nbr_x 40\nbr_y 30\ntest-picture \"Solid white\"\n",
            QSize(400, 300), white },
        ScanCase { "Grey8_127dpi",
            "mode Gray\ndepth 8\nresolution 127\nbr_x 80\nbr_y 100\ntest-picture \"Solid black\"\n",
            QSize(400, 500), black },
        ScanCase { "Lineart_white",
            "mode Gray\ndepth 1\nresolution 254\nbr_x 32\nbr_y 20\ntest-picture \"Solid white\"\n",
            QSize(320, 200), white },
        ScanCase { "Lineart_black",
            "mode Gray\ndepth 1\nresolution 254\nbr_x 32\nbr_y 20\ntest-picture \"Solid black\"\n",
            QSize(320, 200), black },
        ScanCase { "Grey16",
            "mode Gray\ndepth 16\nresolution 254\nbr_x 20\nbr_y 10\ntest-picture \"Solid white\"\n",
            QSize(200, 100), white },
        ScanCase { "Colour8",
            "mode Color\ndepth 8\nresolution 254\nbr_x 30\nbr_y 40\ntest-picture \"Solid white\"\n",
            QSize(300, 400), white },
        ScanCase { "Colour16",
            "mode Color\ndepth 16\nresolution 254\nbr_x 30\nbr_y 40\ntest-picture \"Solid black\"\n",
            QSize(300, 400), black },
        ScanCase { "ColourThreePass",
            "mode Color\ndepth 8\nthree-pass true\nresolution 254\nbr_x 30\nbr_y 20\ntest-picture \"Solid "
            "white\"\n",
            QSize(300, 200), white }),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST_F(SaneScanTest, TheUserChoosesFromSanesListAndThatDeviceIsScanned)
{
    configureTestBackend("mode Color\nresolution 254\nbr_x 40\nbr_y 30\n", 2);
    FilePickerStandIn picker;
    QStringList offered;
    TSaneScanSource source(
        picker, [&](const QList<TSaneDevice> &devices, QWidget *) -> std::optional<QString> {
            for (const TSaneDevice &device : devices)
                offered.append(device.name);
            return devices.last().name;
        });

    const std::optional<QImage> image = source.Acquire(nullptr);

    EXPECT_EQ(offered, QStringList({ QStringLiteral("test:0"), QStringLiteral("test:1") }));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(400, 300));
    EXPECT_EQ(picker.calls, 0);
}

TEST_F(SaneScanTest, OneScannerIsTakenWithoutAskingAndTwoAreOfferedInAList)
{
    FilePickerStandIn picker;
    TSaneScanSource source(picker);
    QStringList shown;
    ModalDialogAnswerer answerer([&shown](QWidget *dialog) {
        if (auto *list = dialog->findChild<QComboBox *>())
            for (int i = 0; i < list->count(); ++i)
                shown.append(list->itemText(i));
        dialog->close();
    });

    configureTestBackend("mode Gray\nresolution 127\nbr_x 40\nbr_y 20\n");
    const std::optional<QImage> single = source.Acquire(nullptr);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->size(), QSize(200, 100));
    EXPECT_TRUE(answerer.Answered.isEmpty()) << answerer.Answered.join(u',').toStdString();

    configureTestBackend("mode Gray\nresolution 127\n", 2);
    EXPECT_FALSE(source.Acquire(nullptr).has_value()) << "the list was closed without a choice";
    ASSERT_EQ(answerer.Answered.size(), 1);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(0).endsWith(QStringLiteral("(test:0)"))) << shown.at(0).toStdString();
    EXPECT_TRUE(shown.at(1).endsWith(QStringLiteral("(test:1)"))) << shown.at(1).toStdString();
    EXPECT_EQ(picker.calls, 0);
}

TEST_F(SaneScanTest, CancellingTheChoiceAcquiresNothing)
{
    configureTestBackend("resolution 254\n");
    FilePickerStandIn picker;
    TSaneScanSource source(
        picker, [](const QList<TSaneDevice> &, QWidget *) { return std::optional<QString>(); });

    EXPECT_FALSE(source.Acquire(nullptr).has_value());
    EXPECT_EQ(picker.calls, 0);
}

TEST_F(SaneScanTest, WithoutAScannerTheFilePickerAcquires)
{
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
    configureTestBackend("resolution 254\n");

    QString error;
    EXPECT_TRUE(TSaneScanSource::AcquireFrom(QStringLiteral("test:9"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SaneScanTest, ScanPictureKeepsTheScanAsJpegOfItsSize)
{
    configureTestBackend("mode Color\nresolution 254\nbr_x 40\nbr_y 30\ntest-picture \"Color pattern\"\n");
    FilePickerStandIn picker;
    TSaneScanSource source(picker);
    TImage control;

    ASSERT_TRUE(ScanPicture(control, &source));

    EXPECT_EQ(control.Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_EQ(control.Picture().image().size(), QSize(400, 300));
    EXPECT_EQ(PictureKindOfBytes(control.Picture().SaveToBytes()), TPicture::Kind::Jpeg);
}

} // namespace
