/*
 * Keeps the picture and a pixmap built from it once in SetPicture, so that painting and the size
 * hint do no conversion.
 */
#include "image.h"

#include <QBitmap>
#include <QPainter>

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
}

void TImage::SetPicture(const TPicture &picture)
{
    m_picture = picture;
    m_pixmap = QPixmap();
    const QImage &image = picture.image();
    if (!image.isNull()) {
        m_pixmap = QPixmap::fromImage(image);
        // An image with an alpha channel already says what is transparent, so only one without it
        // gets the colour mask.
        if (picture.transparent() && picture.kind() == TPicture::Kind::Bitmap && !image.hasAlphaChannel())
            m_pixmap.setMask(m_pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    }
    // The size hint depends on the pixmap, so the layout must be told as well as the repaint
    // requested.
    updateGeometry();
    update();
}

void TImage::ClearPicture()
{
    SetPicture(TPicture());
}

QSize TImage::sizeHint() const
{
    return m_pixmap.isNull() ? QWidget::sizeHint() : m_pixmap.size();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
