#pragma once

#include "LabelSheet.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;
class QPagedPaintDevice;

// A run of labels ready to draw: the design, the column count the page is laid
// out with, the blank positions first and the labels after them.
struct TLabelRun
{
    TLabelDesign Design;
    int Columns = 1;
    int Blanks = 0;
    QList<TLabelRecord> Records;
};

// The colour of a 0x00BBGGRR number, and back.
QColor LabelColor(int value);
int LabelColorValue(const QColor &color);

// The device's page: pwidth x plength millimetres as placed, no margins of its own.
void SetLabelPageLayout(QPagedPaintDevice &device, const TLabelPage &page);
int LabelPageCount(const TLabelRun &run);

// Draws the run on the painter, starting a new page of the device after each
// full page. The painter is active on the device.
void PaintLabels(QPainter &painter, QPagedPaintDevice &device, const TLabelRun &run);

// Draws one label with its top left corner at the painter's origin, in design
// pixels (96 per inch); record is null for a label drawn with sample data (the
// designer).
void PaintLabel(QPainter &painter, const TLabelDesign &design, const TLabelRecord *record, double widthPixels,
                double heightPixels, bool frame);

// Draws a bar code scaled into rect; false, with nothing drawn but the
// background, when the code is refused for its type.
bool PaintLabelBarcode(QPainter &painter, const QRectF &rect, const TLabelObject &object, const QString &code);

// The placeholder of a picture that is missing or cannot be shown.
void PaintPicturePlaceholder(QPainter &painter, const QRectF &rect);

// The picture of a file as a label shows it: empty for a missing file, a metafile
// (.emf, .wmf) or anything that does not read as a picture.
QImage LabelPictureFile(const QString &fileName);

// Millimetres and design pixels.
constexpr double LabelPixelsPerMm = 96.0 / 25.4;
