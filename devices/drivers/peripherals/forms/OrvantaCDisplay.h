#pragma once

#include <devices/peripherals/SaleLineDisplay.h>
#include <devices/peripherals/T_CustomerDisplayDM.h>

#include <QColor>
#include <QPointer>
#include <QString>

class QWidget;
class TCDOrvantaForm;
class TCDOrvanta2Form;
struct TPeripheralRegistry;

// The settings text of the maker's screen displays: fields each ended by the
// record separator (30), read in order (model, text colour, background colour,
// left, top, width, then for model 2 height and the logo's picture file). The
// first field that is not a number ends the reading; what was not read keeps
// its value here (the window design's colours, position and size 0).
struct TOrvantaDisplaySettings
{
    int Model = 0;
    QColor TextColor;       // invalid: the window design's
    QColor BackgroundColor; // invalid: the window design's
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString PictureFile;

    // maxField: 6 for model 1, 8 for model 2.
    static TOrvantaDisplaySettings Read(const QString &text, int maxField);
};

// Puts a frameless screen display where its settings say: left and top count
// on the whole desktop, the window goes to the screen that holds that point.
void PlaceScreenDisplay(QWidget &window, int left, int top);

// Model 1: a two-line pole display drawn in large letters on a window of its
// own (TCDOrvantaForm); the lines come through WriteLine like every display's.
class TOrvantaCDisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TOrvantaCDisplayDM(QObject *parent = nullptr);
    ~TOrvantaCDisplayDM() override;

    bool WriteLine(int line, QString &text, int mode) override;
    bool OpenDisplay() override;
    bool CloseDisplay() override;

    // The window while the display is open.
    TCDOrvantaForm *Form() const;

private:
    QPointer<TCDOrvantaForm> m_form;
};

// Model 2: the whole receipt on a window of its own (TCDOrvanta2Form), fed by
// the POS driver's ShowLineOnScreenDisplay; WriteLine shows nothing.
class TOrvantaCDisplay2DM final : public T_CustomerDisplayDM, public TSaleLineDisplay
{
    Q_OBJECT
public:
    explicit TOrvantaCDisplay2DM(QObject *parent = nullptr);
    ~TOrvantaCDisplay2DM() override;

    bool WriteLine(int line, QString &text, int mode) override;
    bool OpenDisplay() override;
    bool CloseDisplay() override;
    void ShowSaleLine(qint32 line, qint32 kind, const QString &description, const QString &code,
                      const QString &header, double total, double value, double price, double quantity) override;

    TCDOrvanta2Form *Form() const;

private:
    QPointer<TCDOrvanta2Form> m_form;
};

// Fills PeripheralRegistry().ScreenDisplays models 1 and 2.
void RegisterScreenDisplays(TPeripheralRegistry &registry);
