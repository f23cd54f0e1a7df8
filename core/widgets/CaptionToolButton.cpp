#include "CaptionToolButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

TCaptionToolButton::TCaptionToolButton(QWidget *parent) : QToolButton(parent)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

bool TCaptionToolButton::showsCaption() const
{
    return arrowType() == Qt::NoArrow && !text().isEmpty()
           && (toolButtonStyle() != Qt::ToolButtonIconOnly || icon().isNull());
}

QSize TCaptionToolButton::minimumSizeHint() const
{
    QSize hint = sizeHint();
    if (!showsCaption())
        return hint;
    const int caption = fontMetrics().horizontalAdvance(text());
    const int shortest = fontMetrics().horizontalAdvance(text().left(1) + u'…');
    hint.setWidth(hint.width() - caption + std::min(caption, shortest));
    return hint;
}

QString TCaptionToolButton::ShownCaption() const
{
    if (!showsCaption())
        return text();
    const int caption = fontMetrics().horizontalAdvance(text());
    const int room = width() - (sizeHint().width() - caption);
    return room >= caption ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void TCaptionToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = ShownCaption();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
