#include "LogoForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

TLogoForm::TLogoForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("LogoForm"));
    setFixedSize(739, 319);
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
}

TLogoForm::~TLogoForm() = default;

void TLogoForm::StartCloseTimer()
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        show();
    Timer1->start();
}

void TLogoForm::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    QWidget::closeEvent(event);
}

void TLogoForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLogoForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Window));
    QFont title = font();
    title.setPointSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(area.adjusted(0, 0, 0, -60), Qt::AlignCenter, QApplication::applicationDisplayName());
    QFont small = font();
    small.setPointSize(10);
    painter.setFont(small);
    painter.drawText(area.adjusted(0, 0, -16, -16), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Ver: ") + QApplication::applicationVersion());
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}
