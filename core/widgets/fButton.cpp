/*
 * Draws a push button in a freely chosen colour, with a bevel, a caption and an optional strip of
 * pictures, one per state. The setters store a value, rebuild what is derived from it and ask for
 * a repaint: the colour gives the two bevel shades, and the strip with its picture count gives
 * m_images. Painting starts from State(), takes the matching picture from stateImage() and centres
 * picture and caption as one block. While m_parentColor is on, palette and parent changes fetch
 * the parent's colour again.
 */
#include "fButton.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

constexpr int DefaultWidth = 75;
constexpr int DefaultHeight = 25;
constexpr int MaxGlyphs = 4;
constexpr int BevelWidth = 2;

} // namespace

TFClrBtn::TFClrBtn(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(DefaultWidth, DefaultHeight);
    SetColor(palette().color(QPalette::Button));
}

TFClrBtn::~TFClrBtn() = default;

// Moves each channel halfway to white, rounding down: 192 becomes 192 + 63 / 2 = 223. Alpha is not
// carried over.
QColor TFClrBtn::HighlightOf(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QColor(rgb.red() + (255 - rgb.red()) / 2, rgb.green() + (255 - rgb.green()) / 2,
                  rgb.blue() + (255 - rgb.blue()) / 2);
}

// Halves each channel, so 192 becomes 96; black stays black and then shows no difference between
// face and shadow.
QColor TFClrBtn::ShadowOf(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QColor(rgb.red() / 2, rgb.green() / 2, rgb.blue() / 2);
}

void TFClrBtn::SetCaption(const QString &caption)
{
    setText(caption);
}

void TFClrBtn::SetColor(const QColor &color)
{
    // An equal colour is skipped only once the shades have been worked out, so the constructor's
    // call can still fill them in.
    if (color == m_color && m_highlight.isValid())
        return;
    m_color = color.toRgb();
    m_highlight = HighlightOf(m_color);
    m_shadow = ShadowOf(m_color);
    rebuildImages();
    update();
}

// Switching this off keeps the colour last taken from the parent.
void TFClrBtn::SetParentColor(bool on)
{
    m_parentColor = on;
    if (on)
        takeParentColor();
}

void TFClrBtn::takeParentColor()
{
    // Without a parent the present colour stays. A colour set directly while m_parentColor is on
    // lasts until the next palette or parent change.
    if (m_parentColor && parentWidget())
        SetColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
}

void TFClrBtn::SetLayout(TButtonLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TFClrBtn::SetNumGlyphs(int count)
{
    // The lower bound also protects rebuildImages(), which divides by this count.
    count = qBound(1, count, MaxGlyphs);
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    rebuildImages();
    update();
}

void TFClrBtn::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    rebuildImages();
    update();
}

TFClrBtn::TButtonState TFClrBtn::State() const
{
    if (!isEnabled())
        return bsDisabled;
    return isDown() ? bsDown : bsUp;
}

void TFClrBtn::rebuildImages()
{
    m_images.clear();
    if (m_glyph.isNull())
        return;
    const QImage whole = m_glyph.toImage();
    // The bottom-left pixel of the whole strip names the transparent colour for each of its
    // pictures.
    const QColor transparent = whole.pixelColor(0, whole.height() - 1);
    // Pictures are equally wide: 64 pixels with 4 pictures give 16 each. Columns left over by the
    // division are not used.
    const int width = whole.width() / m_numGlyphs;
    for (int i = 0; i < m_numGlyphs; ++i) {
        QPixmap image = QPixmap::fromImage(whole.copy(i * width, 0, width, whole.height()));
        image.setMask(image.createMaskFromColor(transparent, Qt::MaskInColor));
        m_images.append(image);
    }
}

// The strip is ordered up, disabled, down. A strip too short for the state falls back to the first
// picture, and with no strip the result is a null pixmap, which paintEvent() tests for.
QPixmap TFClrBtn::stateImage() const
{
    if (m_images.isEmpty())
        return {};
    switch (State()) {
    case bsDisabled:
        if (m_images.size() > 1)
            return m_images.at(1);
        {
            // With no disabled picture in the strip, the style makes one from the up picture.
            QStyleOption option;
            option.initFrom(this);
            return style()->generatedIconPixmap(QIcon::Disabled, m_images.at(0), &option);
        }
    case bsDown:
        return m_images.size() > 2 ? m_images.at(2) : m_images.at(0);
    case bsUp:
        break;
    }
    return m_images.at(0);
}

QSize TFClrBtn::sizeHint() const
{
    return QSize(DefaultWidth, DefaultHeight);
}

void TFClrBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, m_color);

    const bool down = State() == bsDown;
    const QPixmap image = stateImage();
    const QFontMetrics metrics(font());
    const QString caption = text();
    // Measured with the same mnemonic flag as drawText() below, so an "&" that is not drawn takes
    // no width.
    const QSize textSize = caption.isEmpty()
        ? QSize()
        : metrics.size(Qt::TextShowMnemonic, caption);
    const QSize glyphSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    const bool horizontal = m_layout == blGlyphLeft || m_layout == blGlyphRight;
    const int gap = (!image.isNull() && !caption.isEmpty()) ? Spacing : 0;
    // Side by side, a 16x16 glyph and a 40x13 caption need 56 plus the gap by 16; stacked they
    // need 40 by 29 plus the gap.
    const QSize total = horizontal
        ? QSize(glyphSize.width() + gap + textSize.width(), qMax(glyphSize.height(), textSize.height()))
        : QSize(qMax(glyphSize.width(), textSize.width()), glyphSize.height() + gap + textSize.height());
    QPoint origin((client.width() - total.width()) / 2, (client.height() - total.height()) / 2);
    // The content moves one pixel right and down while pressed; the bevel stays in place.
    if (down)
        origin += QPoint(1, 1);

    QRect glyphRect;
    QRect textRect;
    switch (m_layout) {
    case blGlyphLeft:
        glyphRect = QRect(origin + QPoint(0, (total.height() - glyphSize.height()) / 2), glyphSize);
        textRect = QRect(origin + QPoint(glyphSize.width() + gap, (total.height() - textSize.height()) / 2), textSize);
        break;
    case blGlyphRight:
        textRect = QRect(origin + QPoint(0, (total.height() - textSize.height()) / 2), textSize);
        glyphRect = QRect(origin + QPoint(textSize.width() + gap, (total.height() - glyphSize.height()) / 2), glyphSize);
        break;
    case blGlyphTop:
        glyphRect = QRect(origin + QPoint((total.width() - glyphSize.width()) / 2, 0), glyphSize);
        textRect = QRect(origin + QPoint((total.width() - textSize.width()) / 2, glyphSize.height() + gap), textSize);
        break;
    case blGlyphBottom:
        textRect = QRect(origin + QPoint((total.width() - textSize.width()) / 2, 0), textSize);
        glyphRect = QRect(origin + QPoint((total.width() - glyphSize.width()) / 2, textSize.height() + gap), glyphSize);
        break;
    }
    if (!image.isNull())
        painter.drawPixmap(glyphRect.topLeft(), image);
    if (!caption.isEmpty()) {
        // Only enabled or disabled matters, so the caption keeps its colour when the window is
        // inactive.
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.setPen(palette().color(group, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, caption);
    }

    // Pressed, all four edges take the shadow colour, which makes the button look sunken.
    const QColor topLeft = down ? m_shadow : m_highlight;
    for (int i = 0; i < BevelWidth; ++i) {
        // Each pass draws a one-pixel frame further in. The shadow lines come second and so own
        // the shared top-right and bottom-left corners.
        const QRect edge = client.adjusted(i, i, -i, -i);
        painter.setPen(topLeft);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(m_shadow);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setBrush(Qt::NoBrush);
        // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the extra pixel on the right and bottom. At 75 by 25 the outline runs from
        // 3 to 71 across, leaving 3 pixels on both sides.
        painter.drawRect(client.adjusted(BevelWidth + 1, BevelWidth + 1, -BevelWidth - 2, -BevelWidth - 2));
    }
}

void TFClrBtn::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // A button disabled while held is released here, so it does not come back pressed when
        // enabled again.
        if (!isEnabled())
            setDown(false);
        repaint();
        break;
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
        // SetColor() changes only this class's own fields and not the palette, so handling a
        // palette change here does not set off another.
        takeParentColor();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

void TFClrBtn::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // The focus outline is drawn by paintEvent() from hasFocus(), so gaining or losing the focus
    // needs a repaint.
    update();
}

void TFClrBtn::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}
