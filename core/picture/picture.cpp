/*
 * Decodes graphic bytes into an image and encodes an image back, both by the same Qt format names.
 * Bytes that were read in are kept and given back unchanged on saving, so a loaded picture loses
 * no quality on a round trip; only a picture built from an image alone is encoded.
 */
#include "picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {

const char *formatOf(TPicture::Kind kind)
{
    switch (kind) {
    case TPicture::Kind::Jpeg:
        return "jpeg";
    case TPicture::Kind::Bitmap:
        return "bmp";
    case TPicture::Kind::Icon:
        return "ico";
    case TPicture::Kind::None:
    case TPicture::Kind::Metafile:
        break;
    }
    // Null marks a kind that can be neither read nor written; both callers test for it.
    return nullptr;
}

} // namespace

// A null image forces the kind to None, so a picture never claims a kind it cannot show.
TPicture::TPicture(Kind kind, const QImage &image, const QByteArray &bytes)
    : m_kind(image.isNull() ? Kind::None : kind)
    , m_image(image)
    , m_bytes(bytes)
{
}

TPicture TPicture::FromBytes(Kind kind, const QByteArray &bytes)
{
    const char *format = formatOf(kind);
    if (!format || bytes.isEmpty())
        return TPicture();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With detection on, Qt would try other decoders by content, and a PNG named .bmp could pass
    // as a bitmap.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return TPicture();
    return TPicture(kind, image, bytes);
}

QByteArray TPicture::SaveToBytes() const
{
    if (isEmpty())
        return QByteArray();
    if (!m_bytes.isEmpty())
        return m_bytes;
    // The encoded result is not kept in the picture, so each call for such a picture encodes
    // again.
    const char *format = formatOf(m_kind);
    if (!format)
        return QByteArray();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    QImage image = m_image;
    if (m_kind == Kind::Jpeg) {
        image = image.convertToFormat(QImage::Format_RGB888);
        writer.setQuality(100);
        writer.setProgressiveScanWrite(true);
        writer.setOptimizedWrite(true);
    }
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}
