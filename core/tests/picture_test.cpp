/*
 * Drives the picture functions through a TImage control and checks what the control holds, which
 * bytes come back out and which messages appear. Sample images are drawn in memory, encoded by Qt
 * and passed in as raw bytes or as files in a temporary folder. The fixture answers message
 * requests itself and collects their texts, so a test can tell a silent refusal from a reported
 * format error.
 */
#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/picture/scansource.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace {

const QString formatError = QStringLiteral("Λανθασμένο format Εικόνας");

// Red grows with x and green with y, so a shifted, mirrored or cropped picture differs from the
// source. The integer division stays below 255: at width 300 the last column gives 299 * 255 / 300
// = 254.
QImage testImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 128));
    }
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG whose JFIF segment (APP0) was taken out, as an Exif camera file has none.
QByteArray jpegWithoutJfif(const QImage &image)
{
    const QByteArray jpeg = encoded(image, "JPEG");
    // The two length bytes are big-endian and count themselves but not the marker before them.
    // With a length of 16 the copy resumes at 4 + 16 = 20, which drops bytes 2 to 19. The casts
    // stop a signed char from spoiling values above 127.
    const int segmentLength = (quint8(jpeg.at(4)) << 8) | quint8(jpeg.at(5));
    return jpeg.left(2) + jpeg.mid(4 + segmentLength);
}

// Stands for a scan with a fixed outcome: nullopt for a cancelled one, a null QImage for a failed
// one, otherwise the picture.
class FakeScanner final : public TScanSource
{
public:
    explicit FakeScanner(std::optional<QImage> result)
        : m_result(std::move(result))
    {
    }
    std::optional<QImage> Acquire(QWidget *) override { return m_result; }

private:
    std::optional<QImage> m_result;
};

class PictureTest : public testing::Test
{
protected:
    PictureTest()
        : m_answerer([this](const MessageRequest &request) {
            m_messages.append(request.text);
            return int(mrOk);
        })
    {
    }

    // The name sets the extension the loader sees, and the bytes need not agree with it. The file
    // closes on return, so its content is flushed before a test opens it.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Puts a small bitmap into the control so that a failure can be seen to clear it.
    void fillControl()
    {
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(StringToPicture(m_image, encoded(testImage(4, 4), "BMP")));
        ASSERT_FALSE(m_image.Picture().isEmpty());
    }

    QTemporaryDir m_dir;
    // Declared before m_answerer because its callback appends here; members are destroyed in
    // reverse order, so the list outlives the callback.
    QStringList m_messages;
    MessageAnswerer m_answerer;
    TImage m_image;
};

TEST_F(PictureTest, LargeBitmapFilesAreKeptAsJpeg)
{
    const QByteArray large = encoded(testImage(300, 200), "BMP");
    // At three bytes a pixel this sample takes 300 * 200 * 3 = 180,000 bytes. The size checks keep
    // the two samples far apart, so size is what separates JPEG from bitmap here.
    ASSERT_GT(large.size(), 170000);
    ASSERT_TRUE(LoadPictureFile(m_image, writeFile(QStringLiteral("large.BMP"), large)));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_EQ(m_image.Picture().image().size(), QSize(300, 200));

    QByteArray stored;
    ASSERT_TRUE(PictureToString(m_image, stored));
    // The identifier follows the start marker, the segment marker and the length, two bytes
    // apiece, hence offset 6.
    EXPECT_EQ(stored.mid(6, 4), QByteArray("JFIF"));
    EXPECT_LT(stored.size(), large.size());

    const QByteArray small = encoded(testImage(20, 20), "BMP");
    ASSERT_LT(small.size(), 10000);
    ASSERT_TRUE(LoadPictureFile(m_image, writeFile(QStringLiteral("small.bmp"), small)));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Bitmap);
    ASSERT_TRUE(PictureToString(m_image, stored));
    EXPECT_EQ(stored, small);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(PictureTest, FilesLoadByTheirExtension)
{
    const QImage icon = testImage(16, 16, QImage::Format_ARGB32);
    ASSERT_TRUE(LoadPictureFile(m_image, writeFile(QStringLiteral("logo.ico"), encoded(icon, "ICO"))));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Icon);
    ASSERT_TRUE(LoadPictureFile(m_image, writeFile(QStringLiteral("photo.jpeg"), encoded(testImage(30, 30), "JPEG"))));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_TRUE(m_messages.isEmpty());

    // Four ways to fail: an extension that is not accepted despite readable content, content that
    // contradicts its extension, a metafile of four bytes, and a path where nothing was written.
    const QString failures[] = {
        writeFile(QStringLiteral("photo.png"), encoded(testImage(30, 30), "PNG")),
        writeFile(QStringLiteral("bitmap.jpg"), encoded(testImage(30, 30), "BMP")),
        writeFile(QStringLiteral("drawing.wmf"), QByteArray("\xD7\xCD\xC6\x9A", 4)),
        QDir(m_dir.path()).filePath(QStringLiteral("missing.jpg")),
    };
    for (const QString &path : failures) {
        m_messages.clear();
        // Refilled for each path, because the previous failure emptied the control and the check
        // for clearing would then pass by itself.
        fillControl();
        EXPECT_FALSE(LoadPictureFile(m_image, path)) << qPrintable(path);
        EXPECT_TRUE(m_image.Picture().isEmpty()) << qPrintable(path);
        EXPECT_EQ(m_messages, QStringList{formatError}) << qPrintable(path);
    }
}

TEST_F(PictureTest, StoredBytesComeBackAsTheSamePicture)
{
    const std::pair<QByteArray, TPicture::Kind> cases[] = {
        {encoded(testImage(24, 12), "BMP"), TPicture::Kind::Bitmap},
        {encoded(testImage(24, 12), "JPEG"), TPicture::Kind::Jpeg},
        {encoded(testImage(16, 16, QImage::Format_ARGB32), "ICO"), TPicture::Kind::Icon},
    };
    for (const auto &[bytes, kind] : cases) {
        ASSERT_TRUE(StringToPicture(m_image, bytes));
        EXPECT_EQ(m_image.Picture().kind(), kind);
        EXPECT_TRUE(m_image.Picture().transparent());
        // The reference is the decoded picture, not the drawn one, since JPEG has already altered
        // the pixels. Exact equality after the second load means that storing did not lose quality
        // again.
        const QImage shown = m_image.Picture().image();

        QByteArray stored;
        ASSERT_TRUE(PictureToString(m_image, stored));
        TImage other;
        ASSERT_TRUE(StringToPicture(other, stored));
        EXPECT_EQ(other.Picture().kind(), kind);
        EXPECT_EQ(other.Picture().image(), shown);
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(PictureTest, BytesAreRecognisedByContentNotGuessed)
{
    EXPECT_FALSE(StringToPicture(m_image, QByteArray()));
    EXPECT_TRUE(m_messages.isEmpty());

    const QByteArray exif = jpegWithoutJfif(testImage(30, 20));
    // Qt can read this JPEG, so its refusal below comes from the recognition step and not from
    // damaged data.
    ASSERT_FALSE(QImage::fromData(exif, "JPEG").isNull());
    EXPECT_EQ(PictureKindOfBytes(exif), TPicture::Kind::Icon);

    // The last sample starts with the letters BM, so a matching start alone is not enough to be
    // accepted.
    const QByteArray failures[] = {exif, encoded(testImage(8, 8), "PNG"), QByteArray("BM-not-a-bitmap")};
    for (const QByteArray &bytes : failures) {
        m_messages.clear();
        fillControl();
        EXPECT_FALSE(StringToPicture(m_image, bytes));
        EXPECT_TRUE(m_image.Picture().isEmpty());
        EXPECT_EQ(m_messages, QStringList{formatError});
    }

    // The last failure left the control empty. Storing an empty control succeeds and clears the
    // caller's old bytes.
    QByteArray stored("junk");
    EXPECT_TRUE(PictureToString(m_image, stored));
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(PictureTest, AssignPictureCopiesKnownGraphicsOnly)
{
    EXPECT_FALSE(AssignPicture(m_image, nullptr));
    const TPicture empty;
    EXPECT_FALSE(AssignPicture(m_image, &empty));
    EXPECT_TRUE(m_messages.isEmpty());

    const TPicture bitmap(TPicture::Kind::Bitmap, testImage(10, 10));
    ASSERT_TRUE(AssignPicture(m_image, &bitmap));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Bitmap);
    EXPECT_EQ(m_image.Picture().image(), bitmap.image());

    // An unsupported kind is reported and also removes the bitmap assigned just before, while the
    // null and empty sources above are refused in silence.
    const TPicture metafile(TPicture::Kind::Metafile, testImage(10, 10));
    EXPECT_FALSE(AssignPicture(m_image, &metafile));
    EXPECT_TRUE(m_image.Picture().isEmpty());
    EXPECT_EQ(m_messages, QStringList{formatError});
}

TEST_F(PictureTest, BitmapToJpegMakesAProgressiveFullQualityJpeg)
{
    const QImage bitmap = testImage(64, 48);
    const TPicture jpeg = BitmapToJpeg(bitmap);
    ASSERT_EQ(jpeg.kind(), TPicture::Kind::Jpeg);
    EXPECT_EQ(jpeg.image().size(), bitmap.size());
    const QByteArray bytes = jpeg.SaveToBytes();
    EXPECT_EQ(bytes.mid(6, 4), QByteArray("JFIF"));
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC2", 2))) << "progressive frame marker";
    // At (40, 30) red is 40 * 255 / 64 = 159 and green 30 * 255 / 48 = 159, with blue at 128. JPEG
    // loss may move a channel by up to 4.
    const QColor original = bitmap.pixelColor(40, 30);
    const QColor kept = jpeg.image().pixelColor(40, 30);
    EXPECT_NEAR(kept.red(), original.red(), 4);
    EXPECT_NEAR(kept.green(), original.green(), 4);
    EXPECT_NEAR(kept.blue(), original.blue(), 4);
}

TEST_F(PictureTest, ScanPictureKeepsTheAcquiredImageAsJpeg)
{
    // Cancelling must leave this bitmap in place, while a null image later clears the control and
    // reports the error.
    fillControl();
    FakeScanner cancelled{std::nullopt};
    EXPECT_FALSE(ScanPicture(m_image, &cancelled));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Bitmap);
    EXPECT_TRUE(m_messages.isEmpty());

    FakeScanner scanner{testImage(120, 80)};
    ASSERT_TRUE(ScanPicture(m_image, &scanner));
    EXPECT_EQ(m_image.Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_EQ(m_image.Picture().image().size(), QSize(120, 80));

    FakeScanner broken{QImage()};
    EXPECT_FALSE(ScanPicture(m_image, &broken));
    EXPECT_TRUE(m_image.Picture().isEmpty());
    EXPECT_EQ(m_messages, QStringList{formatError});
}

TEST_F(PictureTest, CopyPictureToBitmapMakesButtonGlyphs)
{
    TImage glyph;
    glyph.SetPicture(TPicture(TPicture::Kind::Bitmap, QImage(32, 32, QImage::Format_RGB32)));

    QImage iconImage(16, 16, QImage::Format_ARGB32);
    iconImage.fill(QColor(200, 10, 10));
    TImage icon;
    icon.SetPicture(TPicture(TPicture::Kind::Icon, iconImage));

    // The result is false even though the glyph changes, so the copy has to be judged by the
    // target's picture.
    EXPECT_FALSE(CopyPictureToBitmap(glyph, icon));
    EXPECT_EQ(glyph.Picture().kind(), TPicture::Kind::Bitmap);
    EXPECT_EQ(glyph.Picture().image().size(), QSize(16, 16));
    EXPECT_EQ(glyph.Picture().image().pixelColor(8, 8), QColor(200, 10, 10));

    TImage bitmap;
    bitmap.SetPicture(TPicture(TPicture::Kind::Bitmap, testImage(5, 7)));
    EXPECT_FALSE(CopyPictureToBitmap(glyph, bitmap));
    EXPECT_EQ(glyph.Picture().image(), bitmap.Picture().image());

    // A target holding a JPEG keeps its kind and its size of 8 by 8; the icon is not copied in.
    TImage jpegTarget;
    jpegTarget.SetPicture(BitmapToJpeg(testImage(8, 8)));
    EXPECT_FALSE(CopyPictureToBitmap(jpegTarget, icon));
    EXPECT_EQ(jpegTarget.Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_EQ(jpegTarget.Picture().image().size(), QSize(8, 8));
}

} // namespace
