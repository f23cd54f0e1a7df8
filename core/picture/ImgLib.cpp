/*
 * Moves pictures between files, scanners, stored bytes and image controls. The loading functions
 * decode into a TPicture first and hand it to the control only when it is not empty; a graphic
 * that cannot be decoded goes through one error path that clears the control and shows the box.
 * Large bitmaps and scans become JPEG on the way in, so the control already holds the bytes that
 * PictureToString later gives out.
 */
#include "ImgLib.h"

#include "filescansource.h"
#include "image.h"
#include "sanescansource.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

// A bitmap whose saved form is larger than this is stored as JPEG.
constexpr qsizetype bitmapJpegThreshold = 10000;

void showFormatError()
{
    ShowMessageKind(QCoreApplication::translate("ImgLib", "Λανθασμένο format Εικόνας"), QString(), MessageIcon::Error);
}

// The one failure path: the control is left empty and the error box shown.
bool showPictureError(TImage &image)
{
    image.ClearPicture();
    showFormatError();
    return false;
}

TPicture::Kind kindOfExtension(const QString &fileName)
{
    // Only the part after the last dot counts, in lower case: "scan.old.JPG" gives "jpg".
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == u"jpg" || extension == u"jpeg")
        return TPicture::Kind::Jpeg;
    if (extension == u"bmp")
        return TPicture::Kind::Bitmap;
    if (extension == u"ico")
        return TPicture::Kind::Icon;
    // Metafiles get a kind of their own, but TPicture has no decoder for it, so loading one ends
    // in the error box just as an unknown extension does.
    if (extension == u"wmf" || extension == u"emf")
        return TPicture::Kind::Metafile;
    return TPicture::Kind::None;
}

} // namespace

TPicture::Kind PictureKindOfBytes(const QByteArray &bytes)
{
    // Offsets count from 0 here. Bytes too short to reach the marker give a shorter piece that
    // cannot match, so no length check is needed.
    if (bytes.mid(6, 4) == "JFIF")
        return TPicture::Kind::Jpeg;
    if (bytes.startsWith("BM"))
        return TPicture::Kind::Bitmap;
    // Nothing is verified here: bytes that are no icon either are found out only when FromBytes
    // decodes them.
    return TPicture::Kind::Icon;
}

TPicture BitmapToJpeg(const QImage &bitmap)
{
    // Encoded and decoded again, so that the result shows the compressed pixels and carries the
    // very bytes to be stored. A null image encodes to nothing and comes back as an empty picture.
    const QByteArray bytes = TPicture(TPicture::Kind::Jpeg, bitmap).SaveToBytes();
    return TPicture::FromBytes(TPicture::Kind::Jpeg, bytes);
}

bool LoadPictureFile(TImage &image, const QString &fileName)
{
    image.ClearPicture();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return showPictureError(image);
    TPicture picture = TPicture::FromBytes(kindOfExtension(fileName), file.readAll());
    if (picture.isEmpty())
        return showPictureError(image);
    // SaveToBytes gives back the bytes read from the file, so the file size is compared: a bitmap
    // of 10,000 bytes stays as it is, one of 10,001 becomes a JPEG.
    if (picture.kind() == TPicture::Kind::Bitmap && picture.SaveToBytes().size() > bitmapJpegThreshold) {
        picture = BitmapToJpeg(picture.image());
        if (picture.isEmpty())
            return showPictureError(image);
    }
    image.SetPicture(picture);
    return true;
}

bool ScanPicture(TImage &image, TScanSource *source)
{
    TFileScanSource filePicker;
    // The fallback is held by reference, so filePicker must be declared first and outlive this
    // object. Constructing either one contacts no scanner, even when the caller's own source is
    // used.
    TSaneScanSource platformSource(filePicker);
    const std::optional<QImage> scanned = (source ? source : &platformSource)->Acquire(&image);
    // A cancelled scan leaves the control's present picture alone and shows no message; a null
    // image takes the error path below.
    if (!scanned)
        return false;
    const TPicture picture = scanned->isNull() ? TPicture() : BitmapToJpeg(*scanned);
    if (picture.isEmpty())
        return showPictureError(image);
    image.SetPicture(picture);
    return true;
}

bool AssignPicture(TImage &image, const TPicture *picture)
{
    if (!picture || picture->isEmpty())
        return false;
    switch (picture->kind()) {
    case TPicture::Kind::Jpeg:
    case TPicture::Kind::Bitmap:
    case TPicture::Kind::Icon:
        image.SetPicture(*picture);
        return true;
    // None was already caught by isEmpty above, so in practice only a metafile reaches the error
    // path.
    case TPicture::Kind::None:
    case TPicture::Kind::Metafile:
        break;
    }
    return showPictureError(image);
}

bool StringToPicture(TImage &image, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    TPicture picture = TPicture::FromBytes(PictureKindOfBytes(bytes), bytes);
    if (picture.isEmpty())
        return showPictureError(image);
    // Set before SetPicture, which copies the flag and builds the mask from it.
    picture.setTransparent(true);
    image.SetPicture(picture);
    return true;
}

bool PictureToString(const TImage &image, QByteArray &bytes)
{
    bytes.clear();
    const TPicture &picture = image.Picture();
    if (picture.isEmpty())
        return true;
    bytes = picture.SaveToBytes();
    if (!bytes.isEmpty())
        return true;
    // Only the box is shown: the control is const here and keeps its picture.
    showFormatError();
    return false;
}

bool CopyPictureToBitmap(TImage &target, const TImage &source)
{
    if (target.Picture().kind() != TPicture::Kind::Bitmap)
        return false;
    const TPicture &picture = source.Picture();
    if (picture.kind() == TPicture::Kind::Bitmap) {
        target.SetPicture(picture);
    } else if (picture.kind() == TPicture::Kind::Icon) {
        const QImage &icon = picture.image();
        // The copy keeps the target's pixels but takes the icon's size: a 16x16 bitmap under a
        // 32x32 icon becomes 32x32, the added area filled with zero pixels.
        QImage bitmap = target.Picture().image().copy(0, 0, icon.width(), icon.height());
        // QPainter cannot draw on indexed formats, which small bitmaps often have.
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
        {
            // The inner block ends the painting before the bitmap is passed on.
            QPainter painter(&bitmap);
            painter.drawImage(0, 0, icon);
        }
        TPicture glyph(TPicture::Kind::Bitmap, bitmap);
        glyph.setTransparent(target.Picture().transparent());
        target.SetPicture(glyph);
    }
    return false;
}
