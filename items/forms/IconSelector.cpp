/*
 * Lays out a list of pictures as clickable tiles and keeps the clicked one, with its index, for
 * the caller to read after the dialog closes.
 */
#include "IconSelector.h"

#include <core/ModalResult.h>

#include <QToolButton>

TIconSelector::TIconSelector(QWidget *parent)
    : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("IconSelector"));
    setWindowTitle(tr("Επιλογή Εικονιδίων"));
    resize(660, 380);
}

TIconSelector::~TIconSelector() = default;

void TIconSelector::SetImageList(const QList<QPixmap> &images)
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_images = images;
    for (int i = 0; i < m_images.size(); ++i) {
        auto *tile = new QToolButton(PanClient);
        tile->setObjectName(QStringLiteral("Image%1").arg(i));
        tile->setAutoRaise(true);
        tile->setIcon(QIcon(m_images[i]));
        tile->setIconSize(QSize(TileSize - 8, TileSize - 8));
        // Tiles fill row by row from an 8 pixel edge: image 17 falls in column 1 of row 1, at 48,
        // 48.
        tile->setGeometry(
            (i % TilesPerRow) * TileSize + 8, (i / TilesPerRow) * TileSize + 8, TileSize, TileSize);
        connect(tile, &QToolButton::clicked, this, [this, i] { ImageClick(i); });
        m_tiles.append(tile);
    }
}

// An index outside the list is ignored and leaves the dialog open.
void TIconSelector::ImageClick(int i)
{
    if (i < 0 || i >= m_images.size())
        return;
    m_index = i;
    m_picture = m_images[i];
    done(mrOk);
}
