#pragma once

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The printed contents of a list report, free of widgets: pages of positioned
// text cells, lines and frames. The graphic engine measures in report pixels (96
// to the inch), the text engine in characters (x) and lines (y). Positions are
// taken from the top left corner of the printable area.

// One text as printed: its box, alignment and style; Row numbers the printed line
// it belongs to, report-wide from 0, so that exports can make a grid of lines.
struct TPageCell
{
    QRectF Rect;
    QString Text;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool WordWrap = false;
    qreal PointSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Row = 0;
};

struct TPageLine
{
    QLineF Line;
    qreal Width = 1;
};

// A band's or a cell's border: a rule along the top and/or the bottom of the box.
struct TPageFrame
{
    QRectF Rect;
    bool Top = false;
    bool Bottom = false;
};

struct TReportPage
{
    int Number = 1;
    QList<TPageCell> Cells;
    QList<TPageLine> Lines;
    QList<TPageFrame> Frames;
};

// The paper: its size, margins (the printable area lies inside them) and whether it
// is turned; for text reports the size is characters by lines.
struct TPageGeometry
{
    QSizeF Paper;
    QMarginsF Margins;
    bool Landscape = false;
    // Paper that runs on without page breaks (text reports into an ASCII file).
    bool Continuous = false;

    QSizeF PrintableSize() const
    {
        return {Paper.width() - Margins.left() - Margins.right(), Paper.height() - Margins.top() - Margins.bottom()};
    }
};

// Where laid-out pages go, one at a time, so that a long report never holds all of
// its pages unless the sink keeps them.
class TPageSink
{
public:
    virtual ~TPageSink() = default;
    virtual void BeginDocument(const TPageGeometry &geometry) { (void)geometry; }
    virtual void AddPage(const TReportPage &page) = 0;
    virtual void EndDocument() {}
};

// Keeps every page: previews draw from it, tests read it.
class TPageCollector final : public TPageSink
{
public:
    void BeginDocument(const TPageGeometry &geometry) override;
    void AddPage(const TReportPage &page) override;

    TPageGeometry Geometry;
    QList<TReportPage> Pages;

    // The texts of all pages in printing order.
    QStringList Texts() const;
};
