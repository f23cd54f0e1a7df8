#include "TouchKeyButton.h"

#include <core/ui/ColorNumber.h>

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <algorithm>

namespace {

// The bevel of the sales window's keys.
constexpr int BevelGrey = 8421504;

// A Windows colour number with its red, green and blue bytes lowered, none below 0.
int Lowered(int color, int red, int green, int blue)
{
    const int r = std::max(0, (color & 0xFF) - red);
    const int g = std::max(0, ((color >> 8) & 0xFF) - green);
    const int b = std::max(0, ((color >> 16) & 0xFF) - blue);
    return r | (g << 8) | (b << 16);
}

} // namespace

TTouchKeyLook TouchKeyLook(int placeId, double fx, double fy, int fontSize)
{
    TTouchKeyLook look;
    QSize base(60, 60);
    look.FontFamily = QStringLiteral("Tahoma");
    if (placeId > 200) {
        base = QSize(100, 96);
        look.FontHeight = static_cast<int>(14 * fx);
        look.PictureAbove = true;
    } else if (placeId > 100) {
        base = QSize(60, 50);
        look.FontFamily = QStringLiteral("Arial");
        look.Arrows = true;
    }
    look.Size = QSize(static_cast<int>(base.width() * fx), static_cast<int>(base.height() * fy));
    look.FontSize = static_cast<int>(fontSize * fx);
    return look;
}

int TouchKeyPressedColor(int color)
{
    return Lowered(color, 24, 24, 16);
}

int TouchKeyFrameColor(int color)
{
    return Lowered(color, 48, 48, 48);
}

TTouchKeyButton::TTouchKeyButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TTouchKeyButton::~TTouchKeyButton() = default;

void TTouchKeyButton::SetKeyColor(int color)
{
    m_color = color;
    update();
}

void TTouchKeyButton::SetFontColor(int color)
{
    m_fontColor = color;
    update();
}

void TTouchKeyButton::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TTouchKeyButton::SetArrows(bool on)
{
    m_arrows = on;
    update();
}

void TTouchKeyButton::SetPictureAbove(bool on)
{
    m_pictureAbove = on;
    update();
}

void TTouchKeyButton::SetCornerPercent(int percent)
{
    m_corner = percent;
    update();
}

void TTouchKeyButton::SetDistinctPress(bool on)
{
    m_distinctPress = on;
    update();
}

void TTouchKeyButton::ApplyLook(const TTouchKeyLook &look)
{
    QFont font(look.FontFamily);
    font.setBold(true);
    if (look.FontHeight > 0)
        font.setPixelSize(std::max(1, look.FontHeight));
    if (look.FontSize > 0)
        font.setPointSize(look.FontSize);
    setFont(font);
    SetArrows(look.Arrows);
    SetPictureAbove(look.PictureAbove);
    SetCornerPercent(look.PictureAbove ? 15 : 8);
    setFixedSize(look.Size);
}

QSize TTouchKeyButton::sizeHint() const
{
    return size().isValid() && !size().isEmpty() ? size() : QSize(60, 60);
}

void TTouchKeyButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = std::min(frame.width(), frame.height()) * m_corner / 100.0;
    const bool down = isDown() || underMouse();
    int face = down ? TouchKeyPressedColor(m_color) : m_color;
    int bevel = TouchKeyFrameColor(m_color);
    if (m_distinctPress) {
        if (isDown())
            face = TouchKeyFrameColor(m_color);
        bevel = BevelGrey;
    }
    painter.setPen(QPen(ColorFromNumber(bevel), 3));
    painter.setBrush(ColorFromNumber(face));
    painter.drawRoundedRect(frame, radius, radius);

    QRect textRect = rect().adjusted(4, 4, -4, -4);
    if (m_pictureAbove && !m_picture.isNull()) {
        const QSize room(textRect.width(), textRect.height() * 3 / 5);
        const QImage picture = m_picture.size().boundedTo(room) == m_picture.size()
            ? m_picture
            : m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint(textRect.center().x() - picture.width() / 2, textRect.top()), picture);
        textRect.setTop(textRect.top() + picture.height() + 2);
    }
    QString caption = text();
    if (m_arrows && (caption == u"UP" || caption == u"DOWN")) {
        // The up and down arrows in the caption's own font: a symbol-encoded
        // font would draw nothing for them.
        caption = caption == u"UP" ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
    }
    painter.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (HasShadow()) {
        painter.setPen(ColorFromNumber(TouchKeyFrameColor(m_color)));
        painter.drawText(textRect.translated(1, 1), flags, caption);
    }
    painter.setPen(ColorFromNumber(m_fontColor));
    painter.drawText(textRect, flags, caption);
}
