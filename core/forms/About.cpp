/*
 * Builds the about dialog in code, fills its labels from the program's version items and places it
 * over the main form. The constructor does all the work, and its order matters: texts first, then
 * size, then position.
 */
#include "About.h"

#include "GlobFrm.h"
#include "ModlFrm.h"

#include <core/text/environment.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

T_AboutBox::T_AboutBox(QWidget *parent)
    : QDialog(parent)
    , Image0(new QLabel(this))
    , Product(new QLabel(tr("Εφαρμογή"), this))
    , Version(new QLabel(tr("Έκδοση :"), this))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("Ταυτότητα εφαρμογής"));
    CopyGlobalFont(this);
    Image0->setObjectName(QStringLiteral("Image0"));
    Product->setObjectName(QStringLiteral("Product"));
    Version->setObjectName(QStringLiteral("Version"));
    const QIcon icon = QApplication::windowIcon();
    // Without a window icon the label stays empty but keeps its place in the grid.
    if (!icon.isNull())
        Image0->setPixmap(icon.pixmap(32, 32));

    auto *maker = new QLabel(QStringLiteral("ORVANTA"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Image0, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(Product, 0, 1);
    layout->addWidget(Version, 1, 1);
    layout->addWidget(maker, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);

    // The final texts must be set before adjustSize() measures them, and centring needs the final
    // size. With no main form the position is left to the default.
    ReadVersionInfo();
    adjustSize();
    if (QWidget *main = ApplicationMainForm())
        CenterOnRect(main->frameGeometry());
}

T_AboutBox::~T_AboutBox() = default;

void T_AboutBox::ReadVersionInfo()
{
    const QString product = GetVersionInfoString(QStringLiteral("ProductName"));
    const QString version = GetVersionInfoString(QStringLiteral("FileVersion"));
    // Only when both items are missing do the designed labels stay. If one is present both labels
    // are rewritten, and the missing one shows an empty value.
    if (product.isEmpty() && version.isEmpty())
        return;
    Product->setText(product);
    Version->setText(tr("Έκδοση :") + version);
}

void T_AboutBox::CenterOnRect(const QRect &rect)
{
    CenterWindowOnRect(this, rect);
}
