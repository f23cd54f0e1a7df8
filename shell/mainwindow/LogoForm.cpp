/*
 * Paints the start-up splash and settles when it makes way for other windows. From construction
 * on, an event filter on the application watches modal windows and dialogs being shown and hidden;
 * the open ones are kept in a list, and the splash stays hidden until that list is empty again.
 * StartCloseTimer ends this watch, drops the stay-on-top flag and starts the countdown that closes
 * the window.
 */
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
        // Queued, so the timer's handler has returned before the window closes.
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
    // Read before the flag changes, because Qt hides a window when its flags are set. A splash
    // hidden only because of open dialogs counts as visible and comes back now.
    const bool visible = isVisible() || (!m_dialogs.isEmpty() && m_shownUnderDialogs);
    m_dialogs.clear();
    m_shownUnderDialogs = false;
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        show();
}

void TLogoForm::DialogShown(QObject *dialog)
{
    if (m_dialogs.contains(dialog))
        return;
    // Only the first dialog records this; a second one would find the splash already hidden.
    if (m_dialogs.isEmpty())
        m_shownUnderDialogs = isVisible();
    m_dialogs.append(dialog);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { DialogGone(dialog); });
    hide();
}

void TLogoForm::DialogGone(QObject *dialog)
{
    // Also ends the destroyed signal of a dialog that FallBehind has already dropped from the
    // list.
    if (!m_dialogs.removeOne(dialog))
        return;
    disconnect(dialog, &QObject::destroyed, this, nullptr);
    if (m_dialogs.isEmpty() && m_shownUnderDialogs)
        show();
}

bool TLogoForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched != this && watched->isWidgetType()) {
        const auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && (window->isModal() || qobject_cast<const QDialog *>(window))) {
            if (event->type() == QEvent::Show)
                DialogShown(watched);
            else
                DialogGone(watched);
        }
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
        // Tries 28 points, then one less each time. At 10 a caption that is still too wide takes
        // points to 9, which ends the loop with the font left at 10.
        title.setPointSize(points);
    } while (QFontMetrics(title).horizontalAdvance(caption) > room && --points >= MinimumTitlePoints);
    return title;
}

void TLogoForm::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    // Keeps a dialog that closes later from bringing a closed splash back.
    m_shownUnderDialogs = false;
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
