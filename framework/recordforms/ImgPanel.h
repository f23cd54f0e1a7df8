#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// A panel whose background is its own picture tiled from the top-left corner;
// without a picture it is filled with its colour. The main window's frame uses it.
class TImgPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit TImgPanel(QWidget *parent = nullptr);

    const QPixmap &Image() const { return m_image; }
    // Takes a copy of the picture and repaints.
    void SetImage(const QPixmap &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
};

// As TImgPanel, but the picture is the one an image control shows, read at every paint.
class TSImgPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit TSImgPanel(QWidget *parent = nullptr);

    QLabel *Image() const { return m_image; }
    // Keeps a reference to the image control (not owned) and repaints.
    void SetImage(QLabel *image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QLabel> m_image;
};

// Tiles picture over rect from its top-left corner, or fills rect with colour
// when there is no picture.
void PaintTiled(QPainter &painter, const QRect &rect, const QPixmap &picture, const QColor &colour);
