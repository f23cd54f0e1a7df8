/*
 * Builds one row of labels in the status bar and reads and writes their text and colour by index.
 * The labels themselves hold both, so Text and Color return what is on the widget. An index
 * outside 0 to 7 makes std::array::at throw.
 */
#include "StatusPanels.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// Widths of the panels in pixels; the last one takes the rest.
constexpr std::array<int, TStatusPanels::PanelCount> PanelWidths{80, 120, 120, 150, 120, 150, 18, 50};

} // namespace

const QColor TStatusPanels::Maroon = QColor(0x80, 0, 0);

TStatusPanels::TStatusPanels(QStatusBar *bar)
    : QObject(bar)
{
    for (int i = 0; i < PanelCount; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(PanelWidths.at(i));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (i > 0)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(label, i == PanelCount - 1 ? 1 : 0);
        m_panels.at(i) = label;
    }
    SetColor(1, Qt::black);
    SetColor(3, Qt::black);
    SetColor(4, Qt::black);
}

void TStatusPanels::SetText(int panel, const QString &text)
{
    m_panels.at(panel)->setText(text);
}

QString TStatusPanels::Text(int panel) const
{
    return m_panels.at(panel)->text();
}

// The palette is copied, changed in its text colour alone and set again, so the other colour roles
// keep their values.
void TStatusPanels::SetColor(int panel, const QColor &color)
{
    QLabel *label = m_panels.at(panel);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor TStatusPanels::Color(int panel) const
{
    return m_panels.at(panel)->palette().color(QPalette::WindowText);
}
