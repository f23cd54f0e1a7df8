/*
 * Paints a tool button with the longest form of its caption that fits the present width.
 * minimumSizeHint() tells the layout how far the button may shrink, and ShownCaption() then picks
 * from the same list of forms. Both take the space for frame and icon to be sizeHint() less the
 * width of the whole caption.
 */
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

namespace {

// The caption's shorter forms, longest first: whole, without its key in brackets
// ("Αναζήτηση (F3)" gives "Αναζήτηση"), its first word.
QStringList shorterForms(const QString &caption)
{
    QStringList forms{caption};
    const int bracket = caption.indexOf(u'(');
    if (bracket > 0 && caption.endsWith(u')'))
        forms << caption.left(bracket).trimmed();
    const QString firstWord = forms.last().section(u' ', 0, 0);
    if (!firstWord.isEmpty() && firstWord != forms.last())
        forms << firstWord;
    return forms;
}

} // namespace

QSize TCaptionToolButton::minimumSizeHint() const
{
    QSize hint = sizeHint();
    if (!showsCaption())
        return hint;
    const int caption = fontMetrics().horizontalAdvance(text());
    const int shortest = fontMetrics().horizontalAdvance(shorterForms(text()).last());
    // Swaps the whole caption's width for that of the shortest form: a hint of 130 with a caption
    // of 100 and a first word of 60 gives 90.
    hint.setWidth(hint.width() - caption + std::min(caption, shortest));
    return hint;
}

QString TCaptionToolButton::ShownCaption() const
{
    if (!showsCaption())
        return text();
    const int caption = fontMetrics().horizontalAdvance(text());
    // What is left for text at the present width; it can be negative in a very narrow button,
    // hence the max() below.
    const int room = width() - (sizeHint().width() - caption);
    const QStringList forms = shorterForms(text());
    for (const QString &form : forms)
        if (fontMetrics().horizontalAdvance(form) <= room)
            return form;
    return fontMetrics().elidedText(forms.last(), Qt::ElideRight, std::max(room, 0));
}

void TCaptionToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = ShownCaption();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
