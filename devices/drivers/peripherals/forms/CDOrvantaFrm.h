#pragma once

#include <QWidget>

class QFrame;
class QLineEdit;
struct TOrvantaDisplaySettings;

// The window of the maker's first screen display: two read-only lines in large
// bold letters (green on black by design), frameless and on top, sized from
// the configured width so that a line of CharsPerLine characters fills it.
class TCDOrvantaForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TCDOrvantaForm(QWidget *parent = nullptr);

    // The width used when the settings give none.
    static constexpr int DesignWidth = 400;

    // The factor a of a configured width: up to 400 1, 401-750 1.5, 751-1200 3,
    // 1201-1500 4.5, 1501-3000 6, anything else 7.
    static double WidthFactor(int width);
    // The point size of both lines for a window width and characters per line.
    static int LineFontSize(int width, int charsPerLine);

    // Colours, position and width from the settings, then the layout (FormShow).
    void ApplySettings(const TOrvantaDisplaySettings &settings);
    void SetLine(int line, const QString &text);

    QFrame *Panel1;
    QLineEdit *DLine1;
    QLineEdit *DLine2;
    int CharsPerLine = 20;
    int ConfiguredWidth = 0;
    int ConfiguredLeft = 0;
    int ConfiguredTop = 0;

private:
    void LayOut();
};
