#include "LogoForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int TitlePoints = 28;
constexpr int MinimumTitlePoints = 10;
constexpr int TitleMargin = 16;

} // namespace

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
    qApp->installEventFilter(this);
}

TLogoForm::~TLogoForm() = default;

void TLogoForm::StartCloseTimer()
{
    FallBehind();
    Timer1->start();
}

void TLogoForm::FallBehind()
{
    qApp->removeEventFilter(this);
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        show();
}

bool TLogoForm::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog's show comes before it is mapped: shown again now, the splash
    // lies under it.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && (window->isModal() || qobject_cast<const QDialog *>(window)))
            FallBehind();
    }
    return QWidget::eventFilter(watched, event);
}

QRect TLogoForm::TitleRect() const
{
    return rect().adjusted(TitleMargin, 0, -TitleMargin, -60);
}

QFont TLogoForm::TitleFont() const
{
    const QString caption = QApplication::applicationDisplayName();
    const int room = TitleRect().width();
    QFont title = font();
    title.setBold(true);
    int points = TitlePoints;
    do {
        title.setPointSize(points);
    } while (QFontMetrics(title).horizontalAdvance(caption) > room && --points >= MinimumTitlePoints);
    return title;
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
    painter.setFont(TitleFont());
    painter.drawText(TitleRect(), Qt::AlignCenter | Qt::TextWordWrap, QApplication::applicationDisplayName());
    QFont small = font();
    small.setPointSize(10);
    painter.setFont(small);
    painter.drawText(area.adjusted(0, 0, -16, -16), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Ver: ") + QApplication::applicationVersion());
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}
