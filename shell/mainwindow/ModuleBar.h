#pragma once

#include <QWidget>

#include <span>

class QLabel;
class QListWidget;

// One module of the module bar: its right id (module × 10,000), its text and
// the index of its picture in the 32-pixel image list.
struct TModuleDef
{
    int RightId;
    const char *Text;
    int Image;
};

// The modules in module-bar order.
std::span<const TModuleDef> ModuleTable();

// The module bar: one folder "Ενότητες" of large-icon items, each carrying its
// module's right id as Tag; the user may rearrange the items.
class TModuleBar final : public QWidget
{
    Q_OBJECT
public:
    explicit TModuleBar(QWidget *parent = nullptr);

    // As wide as the longest module caption.
    QSize sizeHint() const override;

    void Clear();
    void AddItem(const QString &text, int image, int tag);
    int ItemCount() const;
    QString ItemText(int index) const;
    int ItemTag(int index) const;
    // The selected item; -1 when none is.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

Q_SIGNALS:
    // An item was clicked (it is then the selected one).
    void ItemClicked();

private:
    QLabel *m_folder;
    QListWidget *m_items;
    int m_width = 0;
};

// The side of the pictures of the module bar and the tool bars.
inline constexpr int ModuleImageSize = 32;

// The picture of an index of the 32-pixel image list, always 32 x 32.
QIcon ModuleImage(int index);
