/*
 * Converts an A4 layout between its struct and one text. The text has a fixed-column line for each
 * area, then ## with the page settings and the positions in millimetres, then ** with the page
 * image and $$ with the logo. Parsing and formatting must agree on each column width, because the
 * numbers have no separators between them.
 */
#include "A4Layout.h"

#include <QStringList>

namespace {

constexpr int MaxFontName = 63;
constexpr int MaxPictureName = 255;
// The sum of the widths before it: 3 + 10 + 10 for size and colours, 3 flags of one character and
// 4 cell numbers of 3.
constexpr int FontColumn = 38;
// "##" and the 19 characters of the page settings.
constexpr int PositionsOffset = 21;

// A field of the layout text: trimmed; blank (or not a number) reads as 0.
int number(const QString &text, qsizetype from, qsizetype width)
{
    return text.mid(from, width).trimmed().toInt();
}

// Pads but never cuts, so a number wider than its field would push all later columns to the right.
// A field of 3 holds -99 to 999.
QString field(int value, int width)
{
    return QString::number(value).rightJustified(width, u' ');
}

A4Area areaOfLine(const QString &line)
{
    A4Area area;
    area.PointSize = number(line, 0, 3);
    area.TextColor = number(line, 3, 10);
    area.BackColor = number(line, 13, 10);
    area.Bold = line.mid(23, 1) == u"1";
    area.Italic = line.mid(24, 1) == u"1";
    area.Transparent = line.mid(25, 1) == u"1";
    area.RowFrom = number(line, 26, 3);
    area.ColFrom = number(line, 29, 3);
    area.RowTo = number(line, 32, 3);
    area.ColTo = number(line, 35, 3);
    area.FontName = line.mid(FontColumn, MaxFontName);
    return area;
}

// A position field of the list; -1 when the list does not reach it or it is not a number.
int position(const QString &positions, qsizetype from)
{
    if (from >= positions.size())
        return -1;
    bool ok = false;
    const int value = positions.mid(from, 4).trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

bool ParseA4Layout(const QString &text, TA4Layout &layout)
{
    layout = TA4Layout();
    if (text.trimmed().isEmpty()) {
        // Blank text still yields one default area, so the list is not empty even though the
        // result is false.
        layout.Areas.append(A4Area());
        return false;
    }
    QString lines = text;
    QString positions;
    const qsizetype settings = text.indexOf(u"##");
    const bool hasSettings = settings >= 0;
    if (hasSettings) {
        layout.LineSize = number(text, settings + 2, 3);
        layout.TopMargin = number(text, settings + 5, 3);
        layout.LeftMargin = number(text, settings + 8, 3);
        layout.PageColor = number(text, settings + 11, 10);
        const qsizetype page = text.indexOf(u"**", settings + 2);
        const qsizetype logo = page >= 0 ? text.indexOf(u"$$", page + 2) : text.indexOf(u"$$", settings + 2);
        // The positions end at the first marker present, or at the end of the text when there is
        // neither image.
        const qsizetype positionsEnd = page >= 0 ? page : logo >= 0 ? logo : text.size();
        // The length is held at 0 for settings that are cut short, because mid() takes a negative
        // length as "all the rest".
        positions = text.mid(settings + PositionsOffset, qMax<qsizetype>(0, positionsEnd - settings - PositionsOffset));
        if (page >= 0)
            layout.PageImage = text.mid(page + 2, (logo >= 0 ? logo : text.size()) - page - 2).left(MaxPictureName);
        if (logo >= 0)
            layout.LogoImage = text.mid(logo + 2).left(MaxPictureName);
        lines = text.left(settings);
    }
    const QStringList rows = lines.split(QStringLiteral("\r\n"));
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (rows.at(k).isEmpty())
            continue;
        A4Area area = areaOfLine(rows.at(k));
        // Counted by row and not by area, so an empty row still uses up its eight characters. The
        // third row reads its X at 16 and its Y at 20.
        area.PosXmm = position(positions, 8 * k);
        area.PosYmm = position(positions, 8 * k + 4);
        if (layout.Areas.isEmpty()) {
            // The first area carries the two image names as well, and formatting takes them from
            // there.
            area.PageImage = layout.PageImage;
            area.LogoImage = layout.LogoImage;
        }
        layout.Areas.append(area);
    }
    // False means only that there were no page settings; the areas read from the lines are in the
    // layout all the same.
    return hasSettings;
}

QString FormatA4Layout(const TA4Layout &layout)
{
    QStringList lines;
    QString positions;
    for (const A4Area &area : layout.Areas) {
        lines.append(field(area.PointSize, 3) + field(area.TextColor, 10) + field(area.BackColor, 10)
                     + QChar(area.Bold ? u'1' : u'0') + QChar(area.Italic ? u'1' : u'0')
                     + QChar(area.Transparent ? u'1' : u'0') + field(area.RowFrom, 3) + field(area.ColFrom, 3)
                     + field(area.RowTo, 3) + field(area.ColTo, 3) + area.FontName);
        // A missing position of -1 is written as such and reads back as -1.
        positions += field(area.PosXmm, 4) + field(area.PosYmm, 4);
    }
    // Once there is an area, the first one's image names count and those of the layout itself are
    // ignored, so a changed name has to be set on that area.
    const QString pageImage = layout.Areas.isEmpty() ? layout.PageImage : layout.Areas.first().PageImage;
    const QString logoImage = layout.Areas.isEmpty() ? layout.LogoImage : layout.Areas.first().LogoImage;
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("##") + field(layout.LineSize, 3)
           + field(layout.TopMargin, 3) + field(layout.LeftMargin, 3) + field(layout.PageColor, 10) + positions
           + QStringLiteral("**") + pageImage + QStringLiteral("$$") + logoImage;
}
