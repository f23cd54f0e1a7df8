/*
 * Gives the import dialogs their shared window and flow: a button asks the dialog's question and,
 * on Yes, calls the virtual import of the derived class. The derived class adds its widgets to
 * ExtraPanel and reports through AddLog, whose lines LogLines can read back. The base form's Yes
 * and No buttons are reused as the two import sources.
 */
#include "OKImportDialog.h"

#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TOKImportDialog::TOKImportDialog(const QString &caption, const QString &heading, const QString &question,
                                 QWidget *parent)
    : T_ModalForm(parent)
    , Heading(new QLabel(heading, PanClient))
    , Memo1(new QPlainTextEdit(PanClient))
    , ExtraPanel(new QWidget(PanClient))
    , m_question(question)
{
    setWindowTitle(caption);
    Heading->setObjectName(QStringLiteral("Heading"));
    QFont bold = Heading->font();
    bold.setBold(true);
    Heading->setFont(bold);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumSize(480, 260);
    ExtraPanel->setObjectName(QStringLiteral("ExtraPanel"));
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(Heading);
    layout->addWidget(Memo1, 1);
    layout->addWidget(ExtraPanel);

    BtnYes->setText(tr("Ανανέωση"));
    BtnNo->setText(tr("Εισαγωγή από Αρχείο"));
    BtnCancel->setText(tr("Κλείσιμο"));
    BtnOk->setEnabled(false);
    // The base form's connections to these buttons are cut first, so that a click only starts an
    // import. The order matters: a disconnect after the connects below would remove those as well.
    disconnect(BtnYes, &QPushButton::clicked, this, nullptr);
    disconnect(BtnNo, &QPushButton::clicked, this, nullptr);
    BtnYes->show();
    BtnNo->show();
    connect(BtnYes, &QPushButton::clicked, this, [this] { FtpButtonClick(); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { FileButtonClick(); });

    // The file dialog sits behind a replaceable function, so a caller can supply a name without
    // opening a window.
    ChooseOpenFile = [this](const QString &filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
}

void TOKImportDialog::AddLog(const QString &text)
{
    Memo1->appendPlainText(text);
    Memo1->repaint();
    // Pending paint events are handled so the log stays current during a long import. User input
    // is held back, so no button can start a second import in the middle of one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QStringList TOKImportDialog::LogLines() const
{
    const QString text = Memo1->toPlainText();
    // Splitting an empty text would give one empty line, so an empty log is returned as an empty
    // list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

bool TOKImportDialog::confirmed()
{
    // No is the default, and any answer other than Yes cancels.
    return AskQuestion(m_question, QString(), mrNo) == mrYes;
}

void TOKImportDialog::FtpButtonClick()
{
    if (confirmed())
        ImportFromFtp();
}

void TOKImportDialog::FileButtonClick()
{
    if (confirmed())
        ImportFromFile();
}

QString TOKImportDialog::ChooseImportFile(const QString &filter)
{
    const QString fileName = ChooseOpenFile(filter);
    // A cancelled dialog leaves no trace in the log.
    if (!fileName.isEmpty())
        AddLog(tr("Εισαγωγή αρχείου: ") + fileName);
    return fileName;
}
