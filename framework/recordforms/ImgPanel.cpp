/*
 * Draws both panels through PaintTiled, while the setters only store the picture source and ask
 * for a repaint.
 */
#include "ImgPanel.h"

#include <QLabel>
#include <QPainter>

void PaintTiled(QPainter &painter, const QRect &rect, const QPixmap &picture, const QColor &colour)
{
    if (picture.isNull())
        painter.fillRect(rect, colour);
    else
        painter.drawTiledPixmap(rect, picture, QPoint(0, 0));
}

TImgPanel::TImgPanel(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImgPanel::SetImage(const QPixmap &image)
{
    if (image.cacheKey() != m_image.cacheKey())
        m_image = image;
    update();
}

void TImgPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintTiled(painter, rect(), m_image, palette().color(backgroundRole()));
}

TSImgPanel::TSImgPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSImgPanel::SetImage(QLabel *image)
{
    m_image = image;
    update();
}

void TSImgPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The pointer turns null when the label is destroyed, and the panel then falls back to its
    // colour.
    const QPixmap picture = m_image ? m_image->pixmap() : QPixmap();
    PaintTiled(painter, rect(), picture, palette().color(backgroundRole()));
}
