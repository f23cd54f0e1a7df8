/*
 * Provides the shared building blocks for windows that show XML. CreateXmlEditor makes the editor,
 * FollowCaret ties it to a label in the status bar, and the last two functions save bytes and open
 * a web address. They keep no state between calls, and their failures are reported to the user
 * here.
 */
#include "MyDataXmlView.h"

#include "XmlHighlighter.h"

#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>

QPlainTextEdit *CreateXmlEditor(QWidget *parent, bool readOnly)
{
    auto *editor = new QPlainTextEdit(parent);
    editor->setReadOnly(readOnly);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new TXmlHighlighter(editor->document());
    return editor;
}

QString CaretPositionText(int line, int column)
{
    // The width 4 pads with spaces and never cuts: 7 becomes three spaces and a 7, while 12345
    // keeps all its digits.
    return QCoreApplication::translate("MyDataXmlView", " Σειρά:%1  Στήλη:%2").arg(line, 4).arg(column, 4);
}

void FollowCaret(QPlainTextEdit *editor, QStatusBar *status)
{
    auto *panel = new QLabel(CaretPositionText(1, 1), status);
    panel->setObjectName(QStringLiteral("CaretPanel"));
    status->addWidget(panel);
    // The panel is the connection's context, so the lambda is dropped with the label. Block and
    // position count from 0, hence the + 1.
    QObject::connect(editor, &QPlainTextEdit::cursorPositionChanged, panel, [editor, panel] {
        const QTextCursor cursor = editor->textCursor();
        panel->setText(CaretPositionText(cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
    });
}

bool SaveBytesAs(QWidget *parent, const QString &proposedName, const QString &filter, const QByteArray &bytes)
{
    const QString name = QFileDialog::getSaveFileName(parent, QString(), proposedName, filter);
    if (name.isEmpty())
        return false;
    QFile file(name);
    // A short write counts as failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ShowMessageKind(file.errorString(), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void OpenConfirmationAddress(const QString &qrUrl)
{
    QString address = qrUrl.trimmed();
    // StrictMode rejects a raw quote, so it is percent-encoded before parsing.
    address.replace(QLatin1Char('"'), QLatin1String("%22"));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        ShowMessageKind(QCoreApplication::translate("MyDataXmlView", "Η διεύθυνση δεν είναι διεύθυνση ιστού:")
                            + u"\r\n" + qrUrl,
                        QString(), MessageIcon::Warning);
        return;
    }
    QDesktopServices::openUrl(url);
}
