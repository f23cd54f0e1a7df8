#include "CDOrvantaFrm.h"

#include "OrvantaCDisplay.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace cdorvantafrm {

// The blank a line edit keeps at each side of its text.
constexpr int LineEditMargin = 2;

QPalette LinePalette(const QPalette &base, const QColor &text, const QColor &background)
{
    QPalette palette = base;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Window, background);
    }
    return palette;
}

} // namespace cdorvantafrm

TCDOrvantaForm::TCDOrvantaForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("CDOrvantaForm"));
    setWindowTitle(QStringLiteral("Orvanta Customer Display"));
    // The customer's window never takes the keyboard from the sales window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(panelPalette);
    const auto makeLine = [this](const char *name) {
        auto *line = new QLineEdit(Panel1);
        line->setObjectName(QString::fromLatin1(name));
        line->setReadOnly(true);
        line->setFocusPolicy(Qt::NoFocus);
        // The whole width for the letters: the font fills the line by its width.
        line->setFrame(false);
        line->setTextMargins(0, 0, 0, 0);
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setBold(true);
        line->setFont(font);
        line->setPalette(cdorvantafrm::LinePalette(line->palette(), Qt::green, Qt::black));
        return line;
    };
    DLine1 = makeLine("DLine1");
    DLine2 = makeLine("DLine2");
    LayOut();
}

double TCDOrvantaForm::WidthFactor(int width)
{
    if (width >= 0 && width <= 400)
        return 1.0;
    if (width >= 401 && width <= 750)
        return 1.5;
    if (width >= 751 && width <= 1200)
        return 3.0;
    if (width >= 1201 && width <= 1500)
        return 4.5;
    if (width >= 1501 && width <= 3000)
        return 6.0;
    return 7.0;
}

int TCDOrvantaForm::LineFontSize(int width, int charsPerLine)
{
    if (charsPerLine <= 0)
        return 1;
    // Whole numbers by the nearest, halves to the even one (the default rounding mode).
    const double lineWidth = width - 20;
    const double d = lineWidth - std::nearbyint(charsPerLine * WidthFactor(width));
    const double perCharacter = std::nearbyint(d / charsPerLine);
    // A window too narrow for any letter still gets readable ones of the smallest size.
    return std::max(1, int(std::nearbyint(perCharacter * 8.0 / 6.0)));
}

void TCDOrvantaForm::ApplySettings(const TOrvantaDisplaySettings &settings)
{
    const QColor text = settings.TextColor.isValid() ? settings.TextColor : QColor(Qt::green);
    const QColor background = settings.BackgroundColor.isValid() ? settings.BackgroundColor : QColor(Qt::black);
    for (QLineEdit *line : {DLine1, DLine2})
        line->setPalette(cdorvantafrm::LinePalette(line->palette(), text, background));
    ConfiguredLeft = settings.Left;
    ConfiguredTop = settings.Top;
    ConfiguredWidth = settings.Width;
    LayOut();
}

void TCDOrvantaForm::SetLine(int line, const QString &text)
{
    QLineEdit *edit = line == 1 ? DLine1 : line == 2 ? DLine2 : nullptr;
    if (!edit)
        return;
    edit->setText(text);
    // From its first letter, as a display shows it.
    edit->setCursorPosition(0);
}

void TCDOrvantaForm::LayOut()
{
    // A display without a configured width would be no window at all.
    const int width = ConfiguredWidth > 0 ? ConfiguredWidth : DesignWidth;
    const int lineWidth = std::max(1, width - 20);
    const int size = LineFontSize(width, CharsPerLine);
    QFont font = DLine1->font();
    font.setPointSize(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
    // The size is reckoned for the letter widths of "Courier New"; a stand-in font
    // whose letters come out wider closes them up so that a whole line shows.
    const double natural = QFontMetricsF(font).horizontalAdvance(QString(CharsPerLine, u'W'));
    const double room = lineWidth - 2 * cdorvantafrm::LineEditMargin;
    if (CharsPerLine > 0 && natural > room)
        font.setLetterSpacing(QFont::AbsoluteSpacing, -std::ceil((natural - room) * 4 / CharsPerLine) / 4);
    DLine1->setFont(font);
    DLine2->setFont(font);
    const int height1 = DLine1->sizeHint().height();
    const int height2 = DLine2->sizeHint().height();
    DLine1->setGeometry(10, 10, lineWidth, height1);
    DLine2->setGeometry(10, height1 + 15, lineWidth, height2);
    const int height = height1 + height2 + 25;
    Panel1->setGeometry(0, 0, width, height);
    setFixedSize(width, height);
    PlaceScreenDisplay(*this, ConfiguredLeft, ConfiguredTop);
}
