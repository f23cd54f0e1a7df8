#pragma once

#include <QByteArray>
#include <QImage>

// One graphic as a picture blob holds it: its kind, the decoded image and the
// bytes it is saved as (the file bytes it was read from, or its own encoding).
class TPicture final
{
public:
    enum class Kind { None, Jpeg, Bitmap, Icon, Metafile };

    TPicture() = default;
    // A picture of the kind showing the image; bytes, when given, are its saved form.
    TPicture(Kind kind, const QImage &image, const QByteArray &bytes = QByteArray());

    // The bytes decoded strictly as the kind (no guessing from the content); an
    // empty picture when they are not such a graphic. Metafiles cannot be read.
    static TPicture FromBytes(Kind kind, const QByteArray &bytes);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::None || m_image.isNull(); }
    const QImage &image() const { return m_image; }

    // The saved form: the bytes the picture came from, else the image encoded as
    // its kind (JPEG with the settings of BitmapToJpeg, BMP, ICO); empty when the
    // picture is empty or cannot be encoded.
    QByteArray SaveToBytes() const;

    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }

private:
    Kind m_kind = Kind::None;
    QImage m_image;
    QByteArray m_bytes;
    bool m_transparent = false;
};
