/*
 * Shows coloured notice lines in a frameless window that stays on top without blocking the
 * program. ShowNotice appends to the text box, and the timer empties it, so lines gather between
 * two timeouts.
 */
#include "CurrUser.h"

#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

TCurrUserForm::TCurrUserForm(QWidget *parent)
    : T_ModalForm(parent)
    , RichEdit1(new QTextEdit(this))
    , Timer1(new QTimer(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    PanBottom->hide();
    TopBevel->hide();
    RichEdit1->setReadOnly(true);
    RichEdit1->setStyleSheet(QStringLiteral("QTextEdit { background: black; }"));
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);
    resize(340, 180);
    Timer1->setInterval(10000);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &TCurrUserForm::Timer1Timer);
}

void TCurrUserForm::ShowNotice(const QString &text, bool connected)
{
    hide();
    if (QWidget *owner = parentWidget()) {
        // At the initial 340 by 180 size the window's corner lands 690 left of and 370 above the
        // owner's bottom right corner.
        const QRect area = owner->geometry();
        move(area.right() - 350 - width(), area.bottom() - 190 - height());
    }
    // A running timer is not restarted: a notice arriving 9 seconds after the first shows for
    // about 1 second.
    if (!Timer1->isActive())
        Timer1->start();
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    RichEdit1->moveCursor(QTextCursor::End);
    RichEdit1->setTextColor(connected ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00));
    RichEdit1->insertPlainText(line);
    show();
}

void TCurrUserForm::Timer1Timer()
{
    RichEdit1->clear();
    Timer1->stop();
    hide();
}
