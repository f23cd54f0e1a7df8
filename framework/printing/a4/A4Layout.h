#pragma once

#include <QList>
#include <QString>

// One area of an A4 page: a rectangle of lines and columns of the text page with
// its own font, colours and, if wanted, a position on the page in millimetres.
// Area 0 holds the page's default text settings and the two picture names; its
// rows and columns are 0, so it never matches a line as an area. Colours are
// numbers 0x00BBGGRR.
struct A4Area
{
    QString FontName = QStringLiteral("Courier New");
    int PointSize = 8;
    int TextColor = 0;
    int BackColor = 16777215;
    bool Bold = false;
    bool Italic = false;
    // Drawn without background (BackColor then has no effect).
    bool Transparent = true;
    // First and last line and column of the area, 1-based.
    int RowFrom = 0;
    int ColFrom = 0;
    int RowTo = 0;
    int ColTo = 0;
    // Left and top on the page in millimetres; -1 = where the text falls.
    int PosXmm = -1;
    int PosYmm = -1;
    // Picture stretched over the page and picture centred at its top (area 0 only).
    QString PageImage;
    QString LogoImage;
    // Written by the print-form designer; not part of the layout text.
    int Orientation = 0;

    bool operator==(const A4Area &) const = default;
};

// A layout: its areas and page settings.
struct TA4Layout
{
    QList<A4Area> Areas;
    // Line pitch in millimetres; 0 = each line advances by its own height.
    int LineSize = 0;
    // Millimetres; -1 = the printer's physical offset of the printable area.
    int TopMargin = 0;
    int LeftMargin = 0;
    // Colour of the whole page; -1 = no fill.
    int PageColor = -1;
    // The picture files the text names; a text beginning with "##" names them
    // without any area. Written from area 0's names when there is an area 0.
    QString PageImage;
    QString LogoImage;
};

// The layout text A4LayoutText: one line per area (CR LF between them), each
// "%3d%10d%10d%1d%1d%1d%3d%3d%3d%3d" (size, text colour, background, bold, italic,
// transparent, rows and columns) and the font name; then "##" with "%3d%3d%3d%10d"
// (line size, top and left margin, page colour), "%4d%4d" (position) for every
// area, "**" and area 0's page picture, "$$" and its logo. A number wider than its
// columns moves the columns after it.

// Reads text into layout and tells whether it had a "##" part (page settings).
// An empty text gives one default area; a text beginning with "##" gives none.
bool ParseA4Layout(const QString &text, TA4Layout &layout);
// The layout text of layout.
QString FormatA4Layout(const TA4Layout &layout);
