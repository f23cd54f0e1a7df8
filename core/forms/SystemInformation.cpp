/*
 * Displays the system information listing and lets the user copy one value or save the whole text.
 * The listing is rebuilt at every show and kept in m_lines, which fills the list box and feeds
 * both copying and saving. List rows and m_lines must stay in step, because copying uses the row
 * number as the index.
 */
#include "SystemInformation.h"

#include "SysInfo.h"

#include <core/text/codepages.h>
#include <core/text/textfiles.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TSystemInformation::TSystemInformation(QWidget *parent)
    : T_ModalForm(parent), ListBox(new QListWidget(PanClient)), BtnSave(new QToolButton(PanClient))
{
    setObjectName(QStringLiteral("SystemInformation"));
    setWindowTitle(tr("Πληροφορίες Συστήματος"));
    resize(660, 525);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // The listing aligns its values with blanks, which needs a fixed-pitch font; the style hint
    // asks for a similar one where "Monospace" is not installed.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    ListBox->setFont(fixed);
    // Qt builds the context menu from the actions added to the list, so no menu code is needed.
    ListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(tr("Αντιγραφή"), ListBox);
    copy->setObjectName(QStringLiteral("MenuCopy"));
    ListBox->addAction(copy);
    connect(copy, &QAction::triggered, this, &TSystemInformation::CopySelected);

    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BtnSave->setToolTip(tr("Αποθήκευση αρχείου (Ctrl + S)"));
    BtnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(BtnSave, &QToolButton::clicked, this, &TSystemInformation::save);
    BtnCancel->hide();

    auto *tools = new QHBoxLayout();
    tools->addWidget(BtnSave);
    tools->addStretch(1);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(tools);
    layout->addWidget(ListBox, 1);
}

TSystemInformation::~TSystemInformation() = default;

void TSystemInformation::FormShow()
{
    T_ModalForm::FormShow();
    m_lines = BuildSystemInformation();
    ListBox->clear();
    ListBox->addItems(m_lines);
}

bool TSystemInformation::SaveToFile(const QString &fileName)
{
    // Every line, the last included, ends with CR LF.
    const QString text = m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // WriteTextFile answers 0 for success; other results lead to the warning.
    if (WriteTextFile(fileName, ConvertCodePage(text, CodePageNone), false) == 0)
        return true;
    ShowMessageKind(tr("Πρόβλημα κατα την αποθήκευση του αρχείου!"), QString(), MessageIcon::Warning);
    return false;
}

void TSystemInformation::save()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QStringLiteral("KestranoInfo"));
    dialog.setNameFilters({tr("Αρχεία κειμένου") + QStringLiteral(" (*.txt)"), tr("Όλα τα αρχεία") + QStringLiteral(" (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveToFile(dialog.selectedFiles().constFirst());
}

void TSystemInformation::CopySelected()
{
    // With no current row the index is -1 and the text comes back empty. The clipboard then keeps
    // its content, as it does for headings and separators.
    const QString text = SystemInformationCopyText(m_lines, ListBox->currentRow());
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
