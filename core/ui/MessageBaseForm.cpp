/*
 * Holds what the message forms share: four icons stacked in one spot and a text label inside a
 * panel. A derived form lays out the label first, then calls fitMessagePanel, which sizes panel
 * and form from the label, and centres last, when the size is final. showIcon picks the picture
 * independently of that order.
 */
#include "MessageBaseForm.h"

#include "Dlgs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace {
constexpr int IconSize = 32;
constexpr int IconMargin = 8;
constexpr int PanMsgLeft = 48;
constexpr int PanMsgTop = 0;
constexpr int LabelLeft = 8;
constexpr int LabelTop = 16;

QLabel *makeIcon(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap)
{
    auto *icon = new QLabel(parent);
    icon->setObjectName(QLatin1String(name));
    icon->setGeometry(IconMargin, IconMargin, IconSize, IconSize);
    icon->setPixmap(parent->style()->standardIcon(pixmap).pixmap(IconSize, IconSize));
    icon->hide();
    return icon;
}

// Gives the first visible QMainWindow other than except, or null when there is none, in which case
// the caller centres on the screen.
QWidget *mainWindow(const QWidget *except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != except && window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}
} // namespace

T_MessageBaseForm::T_MessageBaseForm(QWidget *parent)
    : QDialog(parent)
    , Image1(makeIcon(this, "Image1", QStyle::SP_MessageBoxQuestion))
    , Image2(makeIcon(this, "Image2", QStyle::SP_MessageBoxInformation))
    , Image3(makeIcon(this, "Image3", QStyle::SP_MessageBoxWarning))
    , Image4(makeIcon(this, "Image4", QStyle::SP_MessageBoxCritical))
    , PanMsg(new QWidget(this))
    , LblMessage(new QLabel(PanMsg))
{
    // Set on the form so that the label inherits it; the layout methods measure with the label's
    // own metrics.
    setFont(DialogFont());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, DialogFontColor());
    setPalette(colours);

    PanMsg->setObjectName(QStringLiteral("PanMsg"));
    PanMsg->move(PanMsgLeft, PanMsgTop);
    LblMessage->setObjectName(QStringLiteral("LblMessage"));
    // Plain text shows characters such as < as they are written, in keeping with the measuring
    // below, which also takes the text literally.
    LblMessage->setTextFormat(Qt::PlainText);
    LblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblMessage->move(LabelLeft, LabelTop);
}

void T_MessageBaseForm::showIcon(MessageIcon icon)
{
    // Hiding all four first leaves at most one visible after repeated calls, and none for
    // MessageIcon::None.
    for (QLabel *image : {Image1, Image2, Image3, Image4})
        image->hide();
    switch (icon) {
    case MessageIcon::Question:
        Image1->show();
        break;
    case MessageIcon::Information:
        Image2->show();
        break;
    case MessageIcon::Warning:
        Image3->show();
        break;
    case MessageIcon::Error:
        Image4->show();
        break;
    case MessageIcon::None:
        break;
    }
}

QSize T_MessageBaseForm::naturalLabelSize(const QString &text) const
{
    // Line breaks in the text count, so this is the width of its longest line and the height of
    // all its lines.
    return LblMessage->fontMetrics().size(0, text);
}

int T_MessageBaseForm::wrappedLabelHeight(const QString &text, int width) const
{
    // The height limit is as good as none, so the width alone decides where lines wrap.
    return LblMessage->fontMetrics().boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text).height();
}

// Gives the label one of two widths whatever the text: WrapWidth when its longest line is wider
// than that, otherwise NarrowLabelWidth, also for a line of exactly WrapWidth. Both cases wrap.
void T_MessageBaseForm::layoutLabelFixedWidth(const QString &text)
{
    const QSize natural = naturalLabelSize(text);
    if (natural.width() > WrapWidth)
        placeLabel(text, WrapWidth, wrappedLabelHeight(text, WrapWidth), true);
    else
        placeLabel(text, NarrowLabelWidth, wrappedLabelHeight(text, NarrowLabelWidth), true);
}

// Lets the label follow its text, down to MinLabelWidth, and wraps only when the longest line
// exceeds WrapWidth.
void T_MessageBaseForm::layoutLabelNaturalWidth(const QString &text)
{
    const QSize natural = naturalLabelSize(text);
    if (natural.width() > WrapWidth)
        placeLabel(text, WrapWidth, wrappedLabelHeight(text, WrapWidth), true);
    else
        placeLabel(text, std::max(natural.width(), MinLabelWidth), natural.height(), false);
}

void T_MessageBaseForm::placeLabel(const QString &text, int width, int height, bool wordWrap)
{
    // Wrapping and text must be set before heightForWidth() is asked, as it answers for what the
    // label holds at that moment.
    LblMessage->setWordWrap(wordWrap);
    LblMessage->setText(text);
    // A wrapped text is as high as the label's own wrapping makes it, so no last word is cut.
    if (wordWrap)
        height = std::max(height, LblMessage->heightForWidth(width));
    LblMessage->resize(width, std::max(height, MinLabelHeight));
}

void T_MessageBaseForm::fitMessagePanel()
{
    // A label of 300 by 60 gives a panel of 316 by 76 and a form 372 wide. The panel starts at 48
    // and ends at 364, which leaves 8 pixels on its right.
    PanMsg->resize(LblMessage->width() + 2 * LabelLeft, LblMessage->height() + LabelTop);
    setFixedWidth(PanMsg->width() + 2 * PanMsgLeft - 40);
}

int T_MessageBaseForm::messagePanelBottom() const
{
    // The height at which T_Dialog1Form::Execute puts its button panel; valid only after
    // fitMessagePanel().
    return PanMsg->height() + 2 * PanMsgTop;
}

void T_MessageBaseForm::showEvent(QShowEvent *event)
{
    // A form centred before is centred again as it appears, with the frame size known by then; one
    // never centred keeps its position.
    if (m_centred)
        centreOverMainWindow();
    QDialog::showEvent(event);
}

void T_MessageBaseForm::centreOverMainWindow()
{
    m_centred = true;
    const QSize box = frameGeometry().size();
    if (const QWidget *main = mainWindow(this)) {
        const QRect bounds = main->frameGeometry();
        // A box 400 wide over a main window 800 wide at 100 goes to 300. A box wider than the main
        // window gets a negative offset and sticks out evenly on both sides.
        move(bounds.left() + (bounds.width() - box.width()) / 2, bounds.top() + (bounds.height() - box.height()) / 2);
        return;
    }
    // Without a main window the box goes to the middle of the primary screen's available area;
    // without a screen it stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - box.width()) / 2, area.top() + (area.height() - box.height()) / 2);
    }
}
