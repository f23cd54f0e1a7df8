#include "ModuleBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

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
    return QApplication::style()->standardIcon(pictures[((index % count) + count) % count]);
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
    m_items->setIconSize(QSize(32, 32));
    m_items->setMovement(QListView::Snap);
    m_items->setDragDropMode(QAbstractItemView::InternalMove);
    m_items->setStyleSheet(QStringLiteral("QListWidget { background: grey; color: white; font-size: 11px; }"));
    connect(m_items, &QListWidget::itemClicked, this, [this] { Q_EMIT ItemClicked(); });
}

void TModuleBar::Clear()
{
    m_items->clear();
}

void TModuleBar::AddItem(const QString &text, int image, int tag)
{
    auto *item = new QListWidgetItem(ModuleImage(image), text, m_items);
    item->setData(Qt::UserRole, tag);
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
