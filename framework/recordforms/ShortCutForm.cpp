/*
 * Edits a shortcut's name, form and icon, holding the form id and icon index as plain numbers that
 * the caller sets before the dialog and reads after it. The combo box lists the forms in id order,
 * so a list position is always the id less one. Choosing a form also chooses the default icon of
 * its kind, while a click in the icon grid changes the icon alone. Both ways end in SetImageIndex,
 * which keeps the index and the preview in step.
 */
#include "ShortCutForm.h"

#include "ProjClss.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

const QList<QPixmap> &ShortcutList()
{
    // Built on the first call and shared afterwards. The pictures come from the application's
    // style, so the first call needs a running QApplication.
    static const QList<QPixmap> pictures = [] {
        // One picture per kind of the table of openable forms, then a spare one.
        const QStyle::StandardPixmap kinds[] = {
            QStyle::SP_FileIcon,            QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogContentsView,
            QStyle::SP_DirIcon,             QStyle::SP_ComputerIcon,           QStyle::SP_DriveNetIcon,
            QStyle::SP_DialogApplyButton,   QStyle::SP_FileDialogListView,     QStyle::SP_BrowserReload,
            QStyle::SP_MessageBoxInformation,
        };
        QList<QPixmap> list;
        for (QStyle::StandardPixmap kind : kinds)
            list.append(QApplication::style()->standardIcon(kind).pixmap(32, 32));
        return list;
    }();
    return pictures;
}

TShortCutForm::TShortCutForm(QWidget *parent)
    : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("ShortCutForm"));
    setWindowTitle(tr("Επεξεργασία Συντόμευσης"));
    resize(500, 230);

    auto *nameLabel = new QLabel(tr("Όνομα συντόμευσης"), PanClient);
    nameLabel->setGeometry(8, 8, 150, 16);
    ShortcutEdt = new QLineEdit(PanClient);
    ShortcutEdt->setObjectName(QStringLiteral("ShortcutEdt"));
    ShortcutEdt->setGeometry(8, 26, 250, 22);

    auto *formLabel = new QLabel(tr("Φόρμα"), PanClient);
    formLabel->setGeometry(270, 8, 150, 16);
    ListFormCBox = new QComboBox(PanClient);
    ListFormCBox->setObjectName(QStringLiteral("ListFormCBox"));
    ListFormCBox->setGeometry(270, 26, 220, 22);
    // An entry is added for each id, even if its caption is empty; skipping one would shift the
    // later entries against their ids.
    for (int id = 1; id <= FormClassCount; ++id)
        ListFormCBox->addItem(FormClassCaption(id));
    ListFormCBox->setEnabled(false);
    // activated is sent for the user's choice only, not for setCurrentIndex, so SetFormId leaves
    // the icon as the caller set it.
    connect(ListFormCBox, &QComboBox::activated, this, &TShortCutForm::formChosen);

    ShortcutImage = new QLabel(PanClient);
    ShortcutImage->setObjectName(QStringLiteral("ShortcutImage"));
    ShortcutImage->setGeometry(8, 56, 33, 33);
    ShortcutImage->setAlignment(Qt::AlignCenter);

    IconBox = new QScrollArea(PanClient);
    IconBox->setObjectName(QStringLiteral("IconBox"));
    IconBox->setGeometry(50, 56, 442, 100);
    IconBox->setWidget(new QWidget);

    m_images = ShortcutList();
}

void TShortCutForm::SetFormId(int id)
{
    // An unknown id is ignored and the form chosen before stays.
    if (!FindFormClassRec(id))
        return;
    m_formId = id;
    ListFormCBox->setCurrentIndex(id - 1);
}

void TShortCutForm::SetImageIndex(int index)
{
    // The index is kept even when no picture has it; the preview is then blank, and SetImageList
    // tries the same index again on the new list.
    m_imageIndex = index;
    const bool known = index >= 0 && index < m_images.size();
    ShortcutImage->setPixmap(known ? m_images.at(index) : QPixmap());
}

QString TShortCutForm::ShortcutName() const
{
    return ShortcutEdt->text();
}

void TShortCutForm::SetShortcutName(const QString &name)
{
    ShortcutEdt->setText(name);
}

void TShortCutForm::SetFormListEnabled(bool enabled)
{
    ListFormCBox->setEnabled(enabled);
}

void TShortCutForm::SetImageList(const QList<QPixmap> &images)
{
    // The grid buttons are made from m_images in FormCreate, so a list meant for the grid has to
    // be set before that.
    m_images = images;
    SetImageIndex(m_imageIndex);
}

void TShortCutForm::FormCreate()
{
    T_ModalForm::FormCreate();
    layoutIcons();
    SetImageIndex(m_imageIndex);
}

void TShortCutForm::layoutIcons()
{
    QWidget *box = IconBox->widget();
    constexpr int perRow = 11;
    constexpr int cell = 40;
    for (int i = 0; i < m_images.size(); ++i) {
        auto *icon = new QToolButton(box);
        icon->setAutoRaise(true);
        icon->setIcon(QIcon(m_images.at(i)));
        icon->setIconSize(QSize(32, 32));
        // Places the pictures row by row: number 13 falls in column 2 of row 1, at x = 2 * 40 + 8
        // = 88 and y = 48.
        icon->setGeometry((i % perRow) * cell + 8, (i / perRow) * cell + 8, cell, cell);
        icon->setProperty("ImageIndex", i);
        connect(icon, &QToolButton::clicked, this, [this, i] { SetImageIndex(i); });
    }
    // Rounds up to whole rows: 11 pictures need one row, 12 need two. The scroll area does not
    // resize its widget by default, so the box gets its size here.
    const int rows = (int(m_images.size()) + perRow - 1) / perRow;
    box->resize(perRow * cell + 16, rows * cell + 16);
}

void TShortCutForm::formChosen(int listIndex)
{
    m_formId = listIndex + 1;
    SetImageIndex(GetFormClassImageIndex(m_formId));
}
