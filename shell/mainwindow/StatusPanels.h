#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <array>

class QLabel;
class QStatusBar;

// The eight panels of the main window's status bar: 0 version, 1 site number,
// 2 operator, 3 working date, 4 fiscal year, 5 unused, 6 station slot, 7
// progress text. Panels 1, 3 and 4 are drawn in a colour of their own (black,
// or maroon for a working date or fiscal year that needs attention).
class TStatusPanels final : public QObject
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 8;
    // Maroon: the colour value 128.
    static const QColor Maroon;

    explicit TStatusPanels(QStatusBar *bar);

    void SetText(int panel, const QString &text);
    QString Text(int panel) const;
    void SetColor(int panel, const QColor &color);
    QColor Color(int panel) const;
    QLabel *Panel(int panel) const { return m_panels.at(panel); }

private:
    std::array<QLabel *, PanelCount> m_panels{};
};
