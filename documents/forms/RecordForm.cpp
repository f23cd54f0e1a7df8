/*
 * Builds the common frame of a record window, a toolbar above a group box for the record's fields,
 * and routes the toolbar's cut, copy and paste to whichever text editor has the focus.
 */
#include "RecordForm.h"

#include <core/data/datasource.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

T_RecordForm::T_RecordForm(QWidget *parent)
    : T_ModalForm(parent)
    , DataSource(new TDataSource(this))
    , ToolBar(new QToolBar(PanClient))
    , PanData(new QGroupBox(tr("Στοιχεία Εγγραφής"), PanClient))
{
    setObjectName(QStringLiteral("_RecordForm"));
    DataSource->setObjectName(QStringLiteral("DataSource"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    PanData->setObjectName(QStringLiteral("PanData"));
    ToolLineDel = ToolBar->addAction(tr("Διαγραφή Γραμμής"));
    ToolLineDel->setObjectName(QStringLiteral("ToolLineDel"));
    ToolLineDel->setVisible(false);
    ToolCut = ToolBar->addAction(tr("Αποκοπή"), this, [this] { EditCommand("cut"); });
    ToolCut->setObjectName(QStringLiteral("ToolCut"));
    ToolCopy = ToolBar->addAction(tr("Αντιγραφή"), this, [this] { EditCommand("copy"); });
    ToolCopy->setObjectName(QStringLiteral("ToolCopy"));
    ToolPaste = ToolBar->addAction(tr("Επικόληση"), this, [this] { EditCommand("paste"); });
    ToolPaste->setObjectName(QStringLiteral("ToolPaste"));
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(ToolBar);
    // Stretch 1 gives the group box the spare height; the toolbar keeps its own.
    layout->addWidget(PanData, 1);
}

T_RecordForm::~T_RecordForm() = default;

void T_RecordForm::DoEscape()
{
    // The base handles Escape first; the window is closed here only if that left it showing.
    T_ModalForm::DoEscape();
    if (isVisible())
        close();
}

void T_RecordForm::EditCommand(const char *slot)
{
    QWidget *focused = QApplication::focusWidget();
    // The three editor classes share no base with these slots, so the slot is invoked by name.
    // With no focused widget the casts give null and nothing happens.
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused)
        || qobject_cast<QTextEdit *>(focused))
        QMetaObject::invokeMethod(focused, slot);
}
