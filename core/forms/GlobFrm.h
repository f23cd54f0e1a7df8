#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

class QWidget;

// The global settings form: the program's font, which every window copies, kept
// per user in the "Settings" section (FontName, FontSize, FontColor, Ctrl3D).
class T_GlobalForm final : public QObject
{
    Q_OBJECT
public:
    explicit T_GlobalForm(QObject *parent = nullptr);
    ~T_GlobalForm() override;

    // Reads the font (each value defaulting to the current one) and Ctrl3D.
    void LoadSettings();
    void SaveSettings();
    // The font dialog on the global font; OK takes the font and saves it.
    void ChooseFont(QWidget *parent = nullptr);
    // Gives widget the global font and its colour.
    void ApplyFont(QWidget *widget) const;

    QFont Font;
    QColor FontColor = Qt::black;
    // The 3-D look of the controls; kept for the settings file, Qt draws its own style.
    bool Ctrl3D = true;
};

// The one global settings form, created at start-up; null before.
extern T_GlobalForm *GlobalForm;

void CreateGlobalForm();
void DestroyGlobalForm();

// Gives widget the global font when the global settings form exists.
void CopyGlobalFont(QWidget *widget);
