#pragma once

#include <core/forms/ModlFrm.h>

#include <QList>
#include <QPixmap>

class QToolButton;

// "Επιλογή Εικονιδίων": one picture out of an image list, shown as 40 x 40 tiles,
// 16 to a row. A click on a tile chooses its picture and closes the dialog with OK.
class TIconSelector final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TIconSelector(QWidget *parent = nullptr);
    ~TIconSelector() override;

    // The pictures offered; the tiles are laid out again.
    void SetImageList(const QList<QPixmap> &images);
    const QList<QPixmap> &ImageList() const { return m_images; }
    // The chosen picture (null until one is chosen) and its index (-1).
    QPixmap Picture() const { return m_picture; }
    int PictureIndex() const { return m_index; }
    // The tile of image i.
    QToolButton *Tile(int i) const { return m_tiles.value(i); }
    // Chooses image i and closes the dialog with OK.
    void ImageClick(int i);

    // Tiles per row and the side of a tile in pixels.
    static constexpr int TilesPerRow = 16;
    static constexpr int TileSize = 40;

private:
    QList<QPixmap> m_images;
    QList<QToolButton *> m_tiles;
    QPixmap m_picture;
    int m_index = -1;
};
