/*
 * Shows the modules as a vertical list of pictures with captions and reports clicks on them. The
 * fixed table gives each module's right id, caption and picture index; the bar itself starts empty
 * and is filled through AddItem, which keeps the right id in the item's user data. A click only
 * raises ItemClicked without saying which item, so the receiver asks SelectedIndex and then
 * ItemTag. Cell size and bar width are worked out once, in the constructor, from the captions of
 * the whole table.
 */
#include "ModuleBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int CellMargin = 6;

// Two rows share the same caption and picture and differ only in their right id, so a module must
// be identified by that id, never by its text.
const TModuleDef Modules[] = {
    {10000, QT_TRANSLATE_NOOP("MainMenus", "Αποθήκη"), 1},
    {40000, QT_TRANSLATE_NOOP("MainMenus", "Πωλήσεις"), 2},
    {110000, QT_TRANSLATE_NOOP("MainMenus", "Κάρτες Πιστότητας"), 25},
    {50000, QT_TRANSLATE_NOOP("MainMenus", "Αγορές"), 5},
    {20000, QT_TRANSLATE_NOOP("MainMenus", "Πελάτες"), 3},
    {30000, QT_TRANSLATE_NOOP("MainMenus", "Προμηθευτές"), 4},
    {80000, QT_TRANSLATE_NOOP("MainMenus", "Λογαριασμοί"), 22},
    {60000, QT_TRANSLATE_NOOP("MainMenus", "Ταμεία"), 6},
    {70000, QT_TRANSLATE_NOOP("MainMenus", "Καταστήματα"), 7},
    {760000, QT_TRANSLATE_NOOP("MainMenus", "Εστίαση"), 23},
    {210000, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), 30},
    {270000, QT_TRANSLATE_NOOP("MainMenus", "Ηλεκτρονικά βιβλία"), 30},
    {990000, QT_TRANSLATE_NOOP("MainMenus", "Βοηθητικά"), 17},
};

} // namespace

std::span<const TModuleDef> ModuleTable()
{
    return Modules;
}

QIcon ModuleImage(int index)
{
    // The program has no picture set of its own yet; the desktop style gives one per module.
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_DirIcon,           QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogSaveButton,
        QStyle::SP_DirHomeIcon,       QStyle::SP_DriveNetIcon,           QStyle::SP_FileDialogContentsView,
        QStyle::SP_ComputerIcon,      QStyle::SP_DirLinkIcon,            QStyle::SP_DesktopIcon,
        QStyle::SP_FileDialogListView, QStyle::SP_DriveHDIcon,           QStyle::SP_TrashIcon,
    };
    const int count = int(std::size(pictures));
    // Wraps an index of any size or sign into the 12 pictures: 25 gives 1, 12 gives 0 and -1 gives
    // 11. Modules whose indexes differ by a multiple of 12 share a picture.
    const QIcon icon = QApplication::style()->standardIcon(pictures[((index % count) + count) % count]);
    // Every picture at the one size of the list, whatever sizes the style has.
    const QSize size(ModuleImageSize, ModuleImageSize);
    QPixmap picture = icon.pixmap(size);
    // The style may return a smaller picture than asked for; it is then scaled up.
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(picture);
}

TModuleBar::TModuleBar(QWidget *parent)
    : QWidget(parent)
    , m_folder(new QLabel(tr("Ενότητες"), this))
    , m_items(new QListWidget(this))
{
    setObjectName(QStringLiteral("UnitBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_folder->setAlignment(Qt::AlignCenter);
    m_folder->setFrameShape(QFrame::Panel);
    layout->addWidget(m_folder);
    layout->addWidget(m_items, 1);

    m_items->setViewMode(QListView::IconMode);
    m_items->setFlow(QListView::TopToBottom);
    m_items->setWrapping(false);
    m_items->setIconSize(QSize(ModuleImageSize, ModuleImageSize));
    m_items->setMovement(QListView::Snap);
    m_items->setDragDropMode(QAbstractItemView::InternalMove);
    m_items->setStyleSheet(QStringLiteral("QListWidget { background: grey; color: white; font-size: 11px; }"));
    // Applies the style sheet now, so that the metrics below measure its 11-pixel font and not the
    // default one.
    m_items->ensurePolished();
    // One cell per module, wide enough for the longest caption of the table.
    const QFontMetrics metrics = m_items->fontMetrics();
    // Starting from the picture's side keeps a cell from being narrower than its picture.
    int textWidth = ModuleImageSize;
    for (const TModuleDef &module : ModuleTable())
        textWidth = std::max(textWidth, metrics.horizontalAdvance(QCoreApplication::translate("MainMenus", module.Text)));
    // With a longest caption of 80 pixels and a font height of 14, a cell is 92 wide and 58 high.
    m_items->setGridSize(QSize(textWidth + 2 * CellMargin, ModuleImageSize + metrics.height() + 2 * CellMargin));
    m_items->setTextElideMode(Qt::ElideRight);
    // Leaves room for both frame edges and the vertical scroll bar beside a full cell.
    m_width = textWidth + 2 * CellMargin + m_items->frameWidth() * 2
              + m_items->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Raised by the user's clicks, also on the item already selected, but not by SetSelectedIndex.
    connect(m_items, &QListWidget::itemClicked, this, [this] { Q_EMIT ItemClicked(); });
}

QSize TModuleBar::sizeHint() const
{
    return QSize(m_width, QWidget::sizeHint().height());
}

void TModuleBar::Clear()
{
    m_items->clear();
}

void TModuleBar::AddItem(const QString &text, int image, int tag)
{
    // Passing the list as parent both appends the item and gives the list its ownership.
    auto *item = new QListWidgetItem(ModuleImage(image), text, m_items);
    item->setData(Qt::UserRole, tag);
    item->setToolTip(text);
    item->setTextAlignment(Qt::AlignHCenter);
}

int TModuleBar::ItemCount() const
{
    return m_items->count();
}

QString TModuleBar::ItemText(int index) const
{
    const QListWidgetItem *item = m_items->item(index);
    return item ? item->text() : QString();
}

// An index outside the list, including the -1 of SelectedIndex, gives 0.
int TModuleBar::ItemTag(int index) const
{
    const QListWidgetItem *item = m_items->item(index);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int TModuleBar::SelectedIndex() const
{
    const QList<QListWidgetItem *> selected = m_items->selectedItems();
    return selected.isEmpty() ? -1 : m_items->row(selected.first());
}

void TModuleBar::SetSelectedIndex(int index)
{
    m_items->setCurrentRow(index);
}
