/*
 * Holds the program's font, font colour and Ctrl3D in one global object that loads them from the
 * user's settings when built. Widgets receive copies through ApplyFont, so a font picked in
 * ChooseFont is saved but reaches existing widgets only when it is applied again.
 */
#include "GlobFrm.h"

#include <core/ui/ColorNumber.h>
#include <core/usersettings.h>

#include <QApplication>
#include <QFontDialog>
#include <QSettings>
#include <QWidget>

namespace {

constexpr int DesignFontSize = 8;

} // namespace

T_GlobalForm *GlobalForm = nullptr;

T_GlobalForm::T_GlobalForm(QObject *parent) : QObject(parent), Font(QApplication::font())
{
    // Set before loading, because LoadSettings uses the current size as its default: with no
    // stored FontSize the font has 8 points.
    Font.setPointSize(DesignFontSize);
    LoadSettings();
}

T_GlobalForm::~T_GlobalForm()
{
    // Only the registered object clears the pointer; destroying another instance leaves the global
    // one in use.
    if (GlobalForm == this)
        GlobalForm = nullptr;
}

void T_GlobalForm::LoadSettings()
{
    const auto settings = UserSettings();
    settings->beginGroup(QStringLiteral("Settings"));
    Font.setFamily(settings->value(QStringLiteral("FontName"), Font.family()).toString());
    const int size = settings->value(QStringLiteral("FontSize"), Font.pointSize()).toInt();
    // A stored value that is no number reads as 0, and the current size is kept.
    if (size > 0)
        Font.setPointSize(size);
    FontColor = ColorFromNumber(settings->value(QStringLiteral("FontColor"), ColorToNumber(FontColor)).toInt());
    Ctrl3D = settings->value(QStringLiteral("Ctrl3D"), Ctrl3D).toBool();
}

void T_GlobalForm::SaveSettings()
{
    const auto settings = UserSettings();
    settings->beginGroup(QStringLiteral("Settings"));
    settings->setValue(QStringLiteral("FontName"), Font.family());
    settings->setValue(QStringLiteral("FontSize"), Font.pointSize());
    settings->setValue(QStringLiteral("FontColor"), ColorToNumber(FontColor));
    settings->setValue(QStringLiteral("Ctrl3D"), Ctrl3D);
}

void T_GlobalForm::ChooseFont(QWidget *parent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, Font, parent);
    if (!ok)
        return;
    Font = chosen;
    SaveSettings();
}

void T_GlobalForm::ApplyFont(QWidget *widget) const
{
    widget->setFont(Font);
    QPalette colours = widget->palette();
    // Only the WindowText role changes; the widget's other colours stay.
    colours.setColor(QPalette::WindowText, FontColor);
    widget->setPalette(colours);
}

void CreateGlobalForm()
{
    if (!GlobalForm)
        GlobalForm = new T_GlobalForm();
}

void DestroyGlobalForm()
{
    delete GlobalForm;
    GlobalForm = nullptr;
}

void CopyGlobalFont(QWidget *widget)
{
    if (GlobalForm)
        GlobalForm->ApplyFont(widget);
}
