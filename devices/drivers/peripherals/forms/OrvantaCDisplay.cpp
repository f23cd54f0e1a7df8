/*
 * Implements two customer displays as windows on the screen. OpenDisplay decodes Params from the
 * Greek code page, reads the fields its model uses and shows a new window; content then arrives
 * through WriteLine for model 1 and through ShowSaleLine for model 2. Calls that come while no
 * window is open draw nothing. m_form is a QPointer, so it turns null when the window is deleted.
 */
#include "OrvantaCDisplay.h"

#include "CDOrvanta2Frm.h"
#include "CDOrvantaFrm.h"

#include <devices/peripherals/PeripheralRegistry.h>

#include <core/numbers/TextHelpers.h>
#include <core/text/codepages.h>
#include <core/ui/ColorNumber.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <exception>
#include <optional>

namespace orvantacdisplay {

// A decimal field of the settings text; nothing when it is no number.
std::optional<qint64> Number(const QString &text, int field)
{
    // An empty field is no number either, so it ends the reading in Read.
    bool ok = false;
    const qint64 value = ExtractRSField(text, field).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A Windows colour number; a system colour (negative, or beyond 0xFFFFFF) keeps the design's.
QColor Colour(qint64 number)
{
    return ColorFromNumber(number, QColor());
}

QString SettingsText(const QByteArray &params)
{
    return ConvertCodePage(params, CodePageWindowsGreek);
}

} // namespace orvantacdisplay

// Fields "1", "255", "abc", "10" set Model to 1 and TextColor from 255, then stop: Left stays 0
// although its own field is a number.
TOrvantaDisplaySettings TOrvantaDisplaySettings::Read(const QString &text, int maxField)
{
    using orvantacdisplay::Number;
    TOrvantaDisplaySettings settings;
    for (int field = 1; field <= maxField; ++field) {
        // Taken before the number test, which a file name would fail.
        if (field == 8) {
            settings.PictureFile = ExtractRSField(text, field);
            break;
        }
        const std::optional<qint64> value = Number(text, field);
        if (!value)
            break;
        // Only model, position and size use the narrowed number. Colours take the 64-bit one,
        // since 4294967551 would shrink to 255 and pass for a valid colour.
        const int number = int(*value);
        switch (field) {
        case 1: settings.Model = number; break;
        case 2: settings.TextColor = orvantacdisplay::Colour(*value); break;
        case 3: settings.BackgroundColor = orvantacdisplay::Colour(*value); break;
        case 4: settings.Left = number; break;
        case 5: settings.Top = number; break;
        case 6: settings.Width = number; break;
        case 7: settings.Height = number; break;
        default: break;
        }
    }
    return settings;
}

void PlaceScreenDisplay(QWidget &window, int left, int top)
{
    const QPoint corner(left, top);
    // A corner that lies on no screen gives null; the window then keeps its screen and is still
    // moved.
    if (QScreen *screen = QGuiApplication::screenAt(corner))
        window.setScreen(screen);
    window.move(corner);
}

TOrvantaCDisplayDM::TOrvantaCDisplayDM(QObject *parent) : T_CustomerDisplayDM(parent) { }

TOrvantaCDisplayDM::~TOrvantaCDisplayDM()
{
    // OpenDisplay gives the window no parent, so this object deletes it; a null pointer is
    // ignored.
    delete m_form;
}

TCDOrvantaForm *TOrvantaCDisplayDM::Form() const
{
    return m_form;
}

bool TOrvantaCDisplayDM::WriteLine(int line, QString &text, int mode)
{
    // The base class runs first and gets the text by reference, so the window shows the text as
    // that call leaves it.
    T_CustomerDisplayDM::WriteLine(line, text, mode);
    if (m_form)
        m_form->SetLine(line, text);
    return true;
}

bool TOrvantaCDisplayDM::OpenDisplay()
{
    try {
        // Reopening replaces the window, so new settings take effect and two windows do not stand
        // side by side.
        delete m_form;
        m_form = new TCDOrvantaForm;
        m_form->CharsPerLine = Width;
        m_form->ApplySettings(TOrvantaDisplaySettings::Read(orvantacdisplay::SettingsText(Params), 6));
        m_form->show();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TOrvantaCDisplayDM::CloseDisplay()
{
    delete m_form;
    return true;
}

TOrvantaCDisplay2DM::TOrvantaCDisplay2DM(QObject *parent) : T_CustomerDisplayDM(parent) { }

TOrvantaCDisplay2DM::~TOrvantaCDisplay2DM()
{
    delete m_form;
}

TCDOrvanta2Form *TOrvantaCDisplay2DM::Form() const
{
    return m_form;
}

bool TOrvantaCDisplay2DM::WriteLine(int, QString &, int)
{
    return true;
}

bool TOrvantaCDisplay2DM::OpenDisplay()
{
    try {
        delete m_form;
        m_form = new TCDOrvanta2Form;
        m_form->ApplySettings(TOrvantaDisplaySettings::Read(orvantacdisplay::SettingsText(Params), 8));
        // Set before show(), because changing the flags of a visible window hides it.
        m_form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_form->show();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TOrvantaCDisplay2DM::CloseDisplay()
{
    delete m_form;
    return true;
}

void TOrvantaCDisplay2DM::ShowSaleLine(qint32 line, qint32 kind, const QString &description, const QString &code,
                                       const QString &header, double total, double value, double price,
                                       double quantity)
{
    if (m_form)
        m_form->ShowSaleLine(line, kind, description, code, header, total, value, price, quantity);
}

// Each factory call makes a new display that belongs to the caller; the point of sale passed in is
// not used.
void RegisterScreenDisplays(TPeripheralRegistry &registry)
{
    registry.ScreenDisplays[1] = [](T_PointOfSalesDM &) { return std::make_unique<TOrvantaCDisplayDM>(); };
    registry.ScreenDisplays[2] = [](T_PointOfSalesDM &) { return std::make_unique<TOrvantaCDisplay2DM>(); };
}
