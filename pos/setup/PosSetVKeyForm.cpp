/*
 * Builds a modal editor for one record and binds three edits and a memo to the data source its
 * caller supplies. The constructor only lays out the controls; they have no data until
 * SetDataSource runs, directly or through the dataSource property. While the memo has the focus,
 * CMChildKey turns F2 and F3 into InsertHelp, which asks HelpList for a name and types it into the
 * memo. Nothing here posts the record.
 */
#include "PosSetVKeyForm.h"

#include <core/data/datasource.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbmemo.h>

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>

TPosSetVKeyForm::TPosSetVKeyForm(QWidget *parent)
    : T_ModalForm(parent)
    , EdId(new TDBEdit(PanClient))
    , EdKey(new TDBEdit(PanClient))
    , EdDesc(new TDBEdit(PanClient))
    , MemoData(new TDBMemo(PanClient))
    , LblHint(new QLabel(tr("(F2: Διαθ.Συναρτήσεις F3: Διαθ. Εντολές)"), PanClient))
{
    setObjectName(QStringLiteral("PosSetVKeyForm"));
    setWindowTitle(tr("Virtual Key"));
    EdId->setObjectName(QStringLiteral("EdId"));
    EdKey->setObjectName(QStringLiteral("EdKey"));
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    MemoData->setObjectName(QStringLiteral("MemoData"));
    LblHint->setObjectName(QStringLiteral("LblHint"));
    EdId->SetReadOnly(true);
    EdKey->SetReadOnly(true);
    EdId->setMaximumWidth(90);
    MemoData->setMinimumSize(420, 160);
    QFont italic = LblHint->font();
    italic.setItalic(true);
    LblHint->setFont(italic);

    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(EdId);
    keyRow->addWidget(EdKey, 1);
    auto *form = new QFormLayout;
    form->addRow(tr("Virtual Key"), keyRow);
    form->addRow(tr("Λειτουργία"), EdDesc);
    form->addRow(tr("Συνάρτηση"), MemoData);
    form->addRow(QString(), LblHint);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(form);
}

TPosSetVKeyForm::~TPosSetVKeyForm() = default;

void TPosSetVKeyForm::SetDataSource(TDataSource *source)
{
    m_source = source;
    EdId->SetDataSource(source);
    EdId->SetDataField(QStringLiteral("VK_ID"));
    EdKey->SetDataSource(source);
    EdKey->SetDataField(QStringLiteral("VK_KEY"));
    EdDesc->SetDataSource(source);
    EdDesc->SetDataField(QStringLiteral("VK_DESC"));
    MemoData->SetDataSource(source);
    MemoData->SetDataField(QStringLiteral("VK_DATA"));
}

QObject *TPosSetVKeyForm::DataSourceObject() const
{
    return m_source;
}

void TPosSetVKeyForm::SetDataSourceObject(QObject *source)
{
    // A null or an object of another class turns into a null source here, and SetDataSource hands
    // that on to all four controls.
    SetDataSource(qobject_cast<TDataSource *>(source));
}

bool TPosSetVKeyForm::InsertHelp(TPosHelpKind kind)
{
    const std::optional<QString> chosen = HelpList.Choose(this, kind);
    if (!chosen)
        return false;
    // The text goes in where the caret stands, through the memo's own editing.
    TFieldDataLink &link = MemoData->DataLink();
    // Edit() is asked only when the link holds no change yet. If it refuses, the result is false
    // and the memo keeps its text although a name was chosen.
    if (!link.Modified() && !link.Edit())
        return false;
    // textCursor() returns a copy, so the memo's own caret moves past the new text only once the
    // cursor is set back. A selection in the memo is replaced by the inserted name.
    QTextCursor cursor = MemoData->textCursor();
    cursor.insertText(*chosen);
    MemoData->setTextCursor(cursor);
    return true;
}

bool TPosSetVKeyForm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    if (focused == MemoData && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3)) {
        InsertHelp(event->key() == Qt::Key_F2 ? TPosHelpKind::Functions : TPosHelpKind::Commands);
        // The key counts as handled even when the list was cancelled; F2 or F3 with a modifier, or
        // in another control, goes to the base class.
        return true;
    }
    return T_ModalForm::CMChildKey(event, focused);
}
