/*
 * Calculates object placement and page sizes for a label, keeping no state but one constant paper
 * table. GripZoneAt yields the set of bits that DragObject takes together with the pointer's
 * movement. The page functions change the given TLabelPage in millimetres, and LabelAreaSize turns
 * its values into pixels.
 */
#include "LabelGeometry.h"

#include <cmath>

int GripZoneAt(const QPoint &point, const QSize &size, int borders)
{
    int zones = GripNone;
    const int x = point.x();
    const int y = point.y();
    // Top and left are tested first, so they win where the strips of a small object overlap. With
    // height 20 and borders 3, rows 0 to 3 are top and 17 to 19 bottom.
    if (y >= 0 && y <= borders)
        zones |= GripTop;
    else if (y >= size.height() - borders && y < size.height())
        zones |= GripBottom;
    if (x >= 0 && x <= borders)
        zones |= GripLeft;
    else if (x >= size.width() - borders && x < size.width())
        zones |= GripRight;
    return zones;
}

QRect DragObject(const QRect &rect, int zones, const QPoint &delta, int minWidth, int minHeight)
{
    if (zones == GripNone)
        return rect.translated(delta);
    int left = rect.left();
    int top = rect.top();
    int width = rect.width();
    int height = rect.height();
    if (zones & GripTop) {
        // The fixed edge is top + height, since QRect::bottom() is one pixel less. Top 10, height
        // 20, minimum 8 and a move of 15 down give height 8 and top 22, so the edge stays at 30.
        const int bottom = top + height;
        height = qMax(minHeight, height - delta.y());
        top = bottom - height;
    } else if (zones & GripBottom) {
        height = qMax(minHeight, height + delta.y());
    }
    if (zones & GripLeft) {
        const int right = left + width;
        width = qMax(minWidth, width - delta.x());
        left = right - width;
    } else if (zones & GripRight) {
        width = qMax(minWidth, width + delta.x());
    }
    return QRect(left, top, width, height);
}

QPoint SnapToGrid(const QPoint &topLeft)
{
    // Integer division cuts towards zero: 17 becomes 12 and -5 becomes 0.
    return QPoint(topLeft.x() / 6 * 6, topLeft.y() / 6 * 6);
}

const QList<TLabelPaper> &LabelPapers()
{
    // The position in this list is the PaperType number, so the order must stay.
    static const QList<TLabelPaper> papers = {
        {QStringLiteral("Α3 297mm x 420mm"), 297, 420, false},
        {QStringLiteral("A4 210mm x 297mm"), 210, 297, false},
        {QStringLiteral("A5 148mm x 210mm"), 148, 210, false},
        {QStringLiteral("B4 250mm x 354mm"), 250, 354, false},
        {QStringLiteral("B5 182mm x 275mm"), 182, 275, false},
        {QStringLiteral("Envelope A 115mm x 229mm"), 229, 115, true},
        {QStringLiteral("Envelope B 160mm x 223mm"), 223, 160, true},
        {QStringLiteral("Envelope C 230mm x 320mm"), 320, 230, true},
    };
    return papers;
}

void ChooseLabelPaper(TLabelPage &page, int paper)
{
    if (paper < 0 || paper >= LabelPapers().size())
        return;
    const TLabelPaper &choice = LabelPapers()[paper];
    page.PaperType = paper;
    page.Width = choice.Width;
    page.Length = choice.Length;
    if (!choice.Envelope)
        return;
    page.Columns = 1;
    page.TopMargin = page.BottomMargin = page.LeftMargin = page.RightMargin = 1;
    page.ColumnGap = 0;
    page.LabelHeight = (page.Orientation == 1 ? page.Width : page.Length) - 2;
}

void TurnLabelPage(TLabelPage &page)
{
    std::swap(page.Width, page.Length);
    // The copy keeps the old margins readable while they are overwritten. Top, bottom, left, right
    // of 1, 2, 3, 4 become 3, 4, 2, 1; a second turn gives 2, 1, 4, 3, and only four turns restore
    // them.
    const TLabelPage old = page;
    page.TopMargin = old.LeftMargin;
    page.BottomMargin = old.RightMargin;
    page.LeftMargin = old.BottomMargin;
    page.RightMargin = old.TopMargin;
}

void NewLabelPage(TLabelPage &page)
{
    page.Orientation = 0;
    page.PaperType = 1;
    page.Width = 210;
    page.Length = 297;
    page.TopMargin = page.BottomMargin = page.LeftMargin = page.RightMargin = 1;
    page.Columns = 1;
    page.ColumnGap = 0;
    page.LabelHeight = page.Length - 2;
}

QSize LabelAreaSize(const TLabelPage &page)
{
    const double columns = std::trunc(page.Columns);
    // Width 210, side margins 1, three columns and a gap of 2 give (210 - 2 - 4) / 3 = 68 mm,
    // which is 257 pixels.
    const double width = columns > 0 ? (page.Width - page.LeftMargin - page.RightMargin
                                        - std::trunc(columns - 1) * page.ColumnGap) / columns
                                     : 0;
    const auto pixels = [](double mm) {
        const double value = std::trunc(96 * mm / 25.4);
        // Limited before the cast, because converting a double outside int's range is undefined.
        return std::isfinite(value) ? int(qBound(0.0, value, 100000.0)) : 0;
    };
    return QSize(pixels(width), pixels(page.LabelHeight));
}

QString PixelsAsMillimetres(int pixels)
{
    return QString::number(int(std::trunc(pixels * 25.4 / 96))) + QStringLiteral("mm");
}
