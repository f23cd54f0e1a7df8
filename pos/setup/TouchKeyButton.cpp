/*
 * Works out the size, font and colours of a touch key and paints it. TouchKeyLook turns a place
 * number into a look, ApplyLook puts that look on a button, and the setters store a property and
 * ask for a repaint. Painting goes from back to front: face and frame, then the picture, then the
 * caption in the room the picture leaves. The fitted picture, caption area, font and wrap flags
 * are computed anew from the current size and text, so a setter has no cached layout to discard.
 */
#include "TouchKeyButton.h"

#include <core/ui/ColorNumber.h>

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <algorithm>

namespace {

// The bevel of the sales window's keys.
constexpr int BevelGrey = 8421504;
// The caption keeps clear of the bevel; it is never written smaller than this.
constexpr int CaptionMargin = 3;
constexpr int MinimumCaptionPixels = 6;
constexpr int CaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;
// A word still too long at the smallest size is broken where the key ends.
constexpr int BrokenCaptionFlags = Qt::AlignCenter | Qt::TextWrapAnywhere;

// A Windows colour number with its red, green and blue bytes lowered, none below 0.
int Lowered(int color, int red, int green, int blue)
{
    // Red is the lowest byte. Each byte stops at 0 by itself, so it cannot borrow from its
    // neighbour: 0xA0A0A0 lowered by 48 throughout gives 0x707070.
    const int r = std::max(0, (color & 0xFF) - red);
    const int g = std::max(0, ((color >> 8) & 0xFF) - green);
    const int b = std::max(0, ((color >> 16) & 0xFF) - blue);
    return r | (g << 8) | (b << 16);
}

bool CaptionFits(const QFont &font, const QRect &area, const QString &caption, int flags)
{
    // The wrapped text's rectangle outgrows the area when one word is too wide or the lines are
    // too tall, so both sides are compared.
    const QRect needed = QFontMetrics(font).boundingRect(area, flags, caption);
    return needed.width() <= area.width() && needed.height() <= area.height();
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
    // The casts drop the fraction: at factors of 1.25, place 150 becomes 75 x 62, the height
    // coming from 62.5.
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
    // A tapped key leaves the keyboard focus where it was, for example in an edit being filled.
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
    // QFont keeps either a pixel or a point size and the last one set wins, so FontHeight takes
    // effect only when FontSize is not above 0.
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

QImage TTouchKeyButton::ShownPicture() const
{
    if (!m_pictureAbove || m_picture.isNull())
        return {};
    const QRect inner = rect().adjusted(CaptionMargin, CaptionMargin, -CaptionMargin, -CaptionMargin);
    // The picture may take three fifths of the inner height and is shrunk but never enlarged. A
    // 100 x 96 key has an inner area of 94 x 90, which leaves the picture 94 x 54.
    const QSize room(inner.width(), inner.height() * 3 / 5);
    if (m_picture.size().boundedTo(room) == m_picture.size())
        return m_picture;
    return m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QRect TTouchKeyButton::CaptionRect() const
{
    QRect area = rect().adjusted(CaptionMargin, CaptionMargin, -CaptionMargin, -CaptionMargin);
    const QImage picture = ShownPicture();
    if (!picture.isNull())
        area.setTop(area.top() + picture.height() + 2);
    return area;
}

QString TTouchKeyButton::ShownCaption() const
{
    const QString caption = text();
    // The up and down arrows in the caption's own font: a symbol-encoded font
    // would draw nothing for them.
    if (m_arrows && caption == u"UP")
        return QStringLiteral("\u2191");
    if (m_arrows && caption == u"DOWN")
        return QStringLiteral("\u2193");
    return caption;
}

QFont TTouchKeyButton::CaptionFont() const
{
    const QRect area = CaptionRect();
    const QString caption = ShownCaption();
    QFont fitted = font();
    if (caption.isEmpty() || area.isEmpty())
        return fitted;
    // QFontInfo gives pixels even for a font set in points. The loop then takes off one pixel at a
    // time until the caption fits or the minimum is reached.
    int pixels = QFontInfo(fitted).pixelSize();
    while (!CaptionFits(fitted, area, caption, CaptionFlags) && pixels > MinimumCaptionPixels)
        fitted.setPixelSize(--pixels);
    return fitted;
}

int TTouchKeyButton::CaptionDrawFlags() const
{
    // CaptionFont stops at the minimum whether or not the caption fits, so the fit is tested once
    // more to choose the wrapping.
    return CaptionFits(CaptionFont(), CaptionRect(), ShownCaption(), CaptionFlags) ? CaptionFlags : BrokenCaptionFlags;
}

void TTouchKeyButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 3 pixel pen falls outside the path; the inset of 1.5 keeps the whole frame
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = std::min(frame.width(), frame.height()) * m_corner / 100.0;
    // The mouse over a key is enough for the pressed colour: 0xA0A0A0 becomes 0x908888. With
    // m_distinctPress, holding the key down gives 0x707070 instead.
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

    const QImage picture = ShownPicture();
    if (!picture.isNull()) {
        const QRect inner = rect().adjusted(CaptionMargin, CaptionMargin, -CaptionMargin, -CaptionMargin);
        painter.drawImage(QPoint(inner.center().x() - picture.width() / 2, inner.top()), picture);
    }
    const QRect textRect = CaptionRect();
    const QString caption = ShownCaption();
    const int flags = CaptionDrawFlags();
    painter.setFont(CaptionFont());
    // The shadow is drawn first, one pixel right and down, so that the caption covers it.
    if (HasShadow()) {
        painter.setPen(ColorFromNumber(TouchKeyFrameColor(m_color)));
        painter.drawText(textRect.translated(1, 1), flags, caption);
    }
    painter.setPen(ColorFromNumber(m_fontColor));
    painter.drawText(textRect, flags, caption);
}
