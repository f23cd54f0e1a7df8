#pragma once

#include "picture.h"

#include <QByteArray>
#include <QString>

class TImage;
class TScanSource;

// The picture operations every form needs around an image control. Picture
// blobs hold the file bytes of one graphic, recognised by the bytes themselves:
// "JFIF" at position 7 is a JPEG, "BM" at position 1 a bitmap, anything else an
// icon. Every failure shows the error box "Λανθασμένο format Εικόνας", leaves
// the control empty and gives false.

// The kind of graphic picture bytes hold, by the rule above.
TPicture::Kind PictureKindOfBytes(const QByteArray &bytes);

// A JPEG made from a bitmap: 24-bit pixels, progressive, quality 100.
TPicture BitmapToJpeg(const QImage &bitmap);

// Loads a picture file by its extension (.jpg, .jpeg, .bmp, .ico); a bitmap
// whose saved form is larger than 10,000 bytes is kept as BitmapToJpeg of it.
bool LoadPictureFile(TImage &image, const QString &fileName);

// Lets the user choose a scanning source and acquires one image, kept as a
// JPEG; false when the user cancels. Without a source the platform's own is
// used: a scanner from SANE's device list, or a picture file when none answers.
bool ScanPicture(TImage &image, TScanSource *source = nullptr);

// The control gets a copy of the picture; false for a missing or empty source,
// and the error path for a graphic other than JPEG, bitmap or icon.
bool AssignPicture(TImage &image, const TPicture *picture);

// Fills the control from picture bytes, made transparent; false without a
// message for empty bytes.
bool StringToPicture(TImage &image, const QByteArray &bytes);

// The saved bytes of the control's picture; empty without a picture.
bool PictureToString(const TImage &image, QByteArray &bytes);

// Copies a bitmap into the target's bitmap, or draws an icon on it at 0,0 after
// giving the bitmap the icon's size (button glyphs); nothing when the target
// does not hold a bitmap. Always false.
bool CopyPictureToBitmap(TImage &target, const TImage &source);
