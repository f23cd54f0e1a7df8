// The station set-up form's pages of the device's own port and of the displays: the bytes of the
// configuration string and the text each edits, their rules, defaults and tests.
#include "StationPages.h"

#include "Cash2FormWidgets_p.h"
#include "StationSettings.h"

#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/jobs/T_FiscalPrinterDM.h>

#include <core/ui/ColorNumber.h>

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>

using namespace Cash2FormWidgets;
using namespace StationSettings;

namespace {

// The model of a customer display that has a back-light colour.
constexpr int BacklightModel = 17;

} // namespace

// -- Ports and bytes -----------------------------------------------------------------------

void LoadByte(QComboBox *list, const QByteArray &params, int position)
{
    // A configuration string too short to hold this position leaves the list as it is. The cast to
    // quint8 keeps bytes above 127 from turning negative where char is signed.
    if (params.size() > position)
        list->setCurrentIndex(ChoiceOfByte(quint8(params.at(position)), list->count()));
}

// Reads one byte per list from consecutive positions beginning at first. The order of Lists() is
// therefore part of the stored format, and Store() walks the same order.
void TPortControls::Load(const QByteArray &params, int first) const
{
    const QList<QComboBox *> lists = Lists();
    for (int i = 0; i < lists.size(); ++i)
        LoadByte(lists.at(i), params, first + i);
}

void TPortControls::Store(QByteArray &params, int first) const
{
    const QList<QComboBox *> lists = Lists();
    // Unlike Load(), this does not skip missing positions: params must already reach past first +
    // i, since in Qt 6 operator[] does not lengthen the array.
    for (int i = 0; i < lists.size(); ++i)
        params[first + i] = char(ByteOfChoice(lists.at(i)->currentIndex()));
}

// Builds a separate byte string from the current choices, without touching the configuration
// string: the port lists in the order of Lists(), then the model, then the caller's options
// unchanged.
QByteArray TPortControls::Descriptor(QComboBox *model, const QByteArray &options) const
{
    QByteArray descriptor;
    for (QComboBox *list : Lists())
        descriptor.append(char(ByteOfChoice(list->currentIndex())));
    descriptor.append(char(ByteOfChoice(model->currentIndex())));
    descriptor.append(options);
    return descriptor;
}

// -- The device's port ----------------------------------------------------------------------

TDevicePortPage::TDevicePortPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("DevicePortPage"), QString())
    , m_port(MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("POSComport"), QStringLiteral("POSBaud"), QStringLiteral("Parity"),
                       QStringLiteral("Data"), QStringLiteral("Stop")},
                      TPortStyle::Device, false))
    , m_timer(new QDoubleSpinBox)
    , m_timerLabel(new QLabel(Tr("Timout")))
{
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setDecimals(1);
    // A device without a stored time-out (the station, a cash register) shows 0.
    m_timer->setRange(0.0, 25.0);
    // Shown until Load() puts in the stored time-out.
    m_timer->setValue(2.0);
    auto *timerRow = new QHBoxLayout;
    timerRow->addWidget(m_timerLabel);
    timerRow->addWidget(m_timer);
    timerRow->addStretch(1);
    // Hidden from the start; Showing() reveals the time-out once it knows that the holder is a
    // fiscal printer.
    m_timerLabel->hide();
    m_timer->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_port.Panel);
    layout->addLayout(timerRow);
}

void TDevicePortPage::Load(const TStationSettings &settings)
{
    m_port.Load(settings.Params, 0);
    // Stored in milliseconds, shown in seconds: 2500 appears as 2.5. The box rounds to one decimal
    // and clamps to its range, so 30000 would appear as 25.0 and be stored as 25000 by the next
    // Store().
    m_timer->setValue(settings.TimerInterval / 1000.0);
}

void TDevicePortPage::Store(TStationSettings &settings) const
{
    // The device's port takes the start of the configuration string; the customer displays begin
    // at positions 20 and 30.
    m_port.Store(settings.Params, 0);
    // Whole milliseconds of the one-decimal time-out.
    settings.TimerInterval = qint32(qRound64(m_timer->value() * 1000.0));
}

void TDevicePortPage::Showing()
{
    // qobject_cast gives null for a null holder too, so without a device the time-out stays
    // hidden. The test below asks isHidden() and not isVisible(), because a panel inside a tab
    // that isn't on screen is not visible even when nobody has hidden it.
    const bool printer = qobject_cast<T_FiscalPrinterDM *>(Host.Holder()) != nullptr;
    m_timer->setVisible(printer);
    m_timerLabel->setVisible(printer);
    // A section with nothing shown takes no room on the tab.
    setVisible(!m_port.Panel->isHidden() || printer);
}

void TDevicePortPage::HidePort()
{
    m_port.Panel->hide();
    // Depends on whether the time-out is hidden at this moment. Showing() makes the same decision
    // again later, so the two can be called in either order.
    setVisible(!m_timer->isHidden());
}

void TDevicePortPage::HideLists(const QList<QComboBox *> &lists)
{
    // The cast relies on MakePort() having given the panel a form layout. Hiding the row takes the
    // label away together with the list, which hiding the list alone would not.
    auto *form = static_cast<QFormLayout *>(m_port.Panel->layout());
    for (QComboBox *list : lists)
        form->setRowVisible(list, false);
}

// -- Customer displays ------------------------------------------------------------------------

TCustomerDisplayPage::TCustomerDisplayPage(TStationPageHost &host, int number)
    : TStationPage(host, QStringLiteral("TabDisplay%1").arg(number),
                   number == 1 ? Tr("Customer Display") : Tr("Customer Display 2"))
    , m_number(number)
{
    // The choice is stored by its position, so the order is part of the stored format: a new model
    // belongs at the end. Counting from 0, position 17 is CASIO QT-6060D, the entry BacklightModel
    // refers to.
    const QStringList displayModels{
        Tr("Όχι"), QStringLiteral("POSIFLEX 2100 / 2110 / 2600"), QStringLiteral("PARTNER 7220"),
        QStringLiteral("POSIFLEX PP303"), QStringLiteral("PROLINE SDL216"), QStringLiteral("IBM SureOne Display"),
        QStringLiteral("IBM VFD Display"), QStringLiteral("ICD 2002 (CD5220)"), QStringLiteral("DIGI Web Prime-S Display"),
        QStringLiteral("DSP-800"), QStringLiteral("DSP-800F"), QStringLiteral("DSP-800F (Epson Pos D101)"),
        QStringLiteral("DSP-800F (UTC/Standard)"), QStringLiteral("DSP-800F (UTC/P)"), QStringLiteral("DSP-800F (AEDEX)"),
        QStringLiteral("DSP-800F (ADM788)"), QStringLiteral("DSP-800F (CD5220)"), QStringLiteral("CASIO QT-6060D"),
        QStringLiteral("EPSON STYLE (437)"), QStringLiteral("PROLINE VFD"), QStringLiteral("POSIFLEX PD-6207"),
        QStringLiteral("ICS SDL-216"), QStringLiteral("EPSON LD220-SP")};
    const QStringList colours{Tr("Απαλό πράσινο"), Tr("Απαλό κόκκινο"), Tr("Άσπρο"), Tr("Πράσινο"),
                              Tr("Κόκκινο"), Tr("Κίτρινο"), QString()};
    QWidget *page = ScrollingContent();
    const QString suffix = QString::number(number);
    m_port = MakePort(Tr("Θύρα Επικοινωνίας"),
                      {QStringLiteral("ComPort") + suffix, QStringLiteral("Baud") + suffix,
                       QStringLiteral("Parity") + suffix, QStringLiteral("Data") + suffix,
                       QStringLiteral("Stop") + suffix},
                      TPortStyle::Peripheral, true);
    m_type = List(displayModels, number == 1 ? QStringLiteral("DisplayType") : QStringLiteral("Display2Type"));
    m_colour = List(colours, QStringLiteral("Color") + suffix);
    m_colourLabel = new QLabel(Tr("Χρώμα Οθόνης (Back Light)"));
    auto *properties = new QGroupBox(Tr("Ιδιότητες Customer Display"));
    BoldHeading(properties);
    auto *form = new QFormLayout(properties);
    form->addRow(Tr("Τύπος"), m_type);
    form->addRow(m_colourLabel, m_colour);
    auto *test = Button(Tr("Δοκιμή"), QStringLiteral("BtnDisplay%1Test").arg(number));
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDisplay%1Default").arg(number));
    connect(test, &QPushButton::clicked, this, &TCustomerDisplayPage::Test);
    connect(defaults, &QPushButton::clicked, this, &TCustomerDisplayPage::SetDefaults);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(properties);
    layout->addWidget(m_port.Panel);
    ButtonRow(layout, {test, defaults});
    layout->addStretch(1);
    // Connected last, so filling the lists above doesn't call UpdateColour() on a half-built page.
    connect(m_type, &QComboBox::currentIndexChanged, this, &TCustomerDisplayPage::UpdateColour);
}

void TCustomerDisplayPage::Load(const TStationSettings &settings)
{
    // Each display has its own block: the first keeps its port from 20, model at 25 and colour at
    // 26; the second has 30, 35 and 36. Store() must use the same numbers.
    const int first = m_number == 1 ? 20 : 30;
    m_port.Load(settings.Params, first);
    LoadByte(m_type, settings.Params, first + 5);
    LoadByte(m_colour, settings.Params, first + 6);
    // Called explicitly because the list sends no signal when the loaded model is the one already
    // selected.
    UpdateColour();
}

void TCustomerDisplayPage::Store(TStationSettings &settings) const
{
    const int first = m_number == 1 ? 20 : 30;
    m_port.Store(settings.Params, first);
    // The port's lists must fill no more than the five bytes before this one. For the second
    // display the string has to be at least 37 bytes long, as position 36 is written next.
    settings.Params[first + 5] = char(ByteOfChoice(m_type->currentIndex()));
    settings.Params[first + 6] = char(ByteOfChoice(m_colour->currentIndex()));
}

void TCustomerDisplayPage::Showing()
{
    UpdateColour();
}

void TCustomerDisplayPage::SetDefaults()
{
    // The numbers are positions in the lists, not port numbers or speeds, so they must follow any
    // change to the lists' order. The display type is left alone, and only the controls change
    // until Store() runs.
    m_port.Port->setCurrentIndex(1);
    m_port.Baud->setCurrentIndex(6);
    m_port.Stop->setCurrentIndex(1);
    m_port.Parity->setCurrentIndex(0);
    m_port.Data->setCurrentIndex(1);
    m_colour->setCurrentIndex(0);
}

void TCustomerDisplayPage::Test()
{
    if (!Host.Driver())
        return;
    // Both lines are exactly 20 characters long, and together they run through the Greek capitals
    // into the small letters.
    const QString line1 = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥ");
    const QString line2 = QStringLiteral("ΦΧΨΩαβγδεζηθικλμνξοπ");
    // Sends the same text twice, first with 0 and then with this display's own number. Only the
    // text and that number are passed, none of the choices on the page.
    Host.Holder()->ShowOnCustomerDisplays(line1, line2, 0);
    Host.Holder()->ShowOnCustomerDisplays(line1, line2, m_number == 1 ? 1 : 2);
}

void TCustomerDisplayPage::UpdateColour()
{
    // The colour only disappears from view: its choice is kept, and Store() writes it for every
    // model.
    const bool shown = m_type->currentIndex() == BacklightModel;
    m_colour->setVisible(shown);
    m_colourLabel->setVisible(shown);
}

// -- The application display -------------------------------------------------------------------

TAppDisplayPage::TAppDisplayPage(TStationPageHost &host)
    : TStationPage(host, QStringLiteral("TabDisplay3"), Tr("Display Εφαρμογής"))
{
    QWidget *page = ScrollingContent();
    m_type = List({Tr("Όχι"), QStringLiteral("Orvanta Display"), QStringLiteral("Orvanta Display-2")},
                  QStringLiteral("Display3Type"));
    m_textColour = new QLabel;
    m_textColour->setObjectName(QStringLiteral("LabelColorPnl"));
    m_backColour = new QLabel;
    m_backColour->setObjectName(QStringLiteral("BackColorPnl"));
    for (QLabel *panel : {m_textColour, m_backColour}) {
        panel->setMinimumSize(60, 20);
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Box);
        // A label has no double-click signal, so the page watches both panels' events itself;
        // eventFilter() opens the colour choice.
        panel->installEventFilter(this);
    }
    m_x = Spin(QStringLiteral("SpinEdit1"), 0, 10000);
    m_y = Spin(QStringLiteral("SpinEdit2"), 0, 10000);
    m_width = Spin(QStringLiteral("SpinEdit3"), 0, 10000);
    m_height = Spin(QStringLiteral("SpinEdit4"), 0, 10000);
    m_heightLabel = new QLabel(Tr("Ύψος οθόνης"));
    m_logo = Edit(QStringLiteral("LogoEdit"));
    m_logoLabel = new QLabel(Tr("Logo"));
    m_logoButton = Button(QStringLiteral("..."), QStringLiteral("LogoBtn"));
    // The sizes are read once, while the page is being built; the two labels don't follow a later
    // change of resolution.
    const QSize first = MonitorSize(0);
    const QSize second = MonitorSize(1);
    auto *resolution1 =
        new QLabel(Tr("Ανάλυση οθόνης 1 : ") + QStringLiteral("%1 x %2").arg(first.width()).arg(first.height()));
    auto *resolution2 =
        new QLabel(Tr("Ανάλυση οθόνης 2 : ") + QStringLiteral("%1 x %2").arg(second.width()).arg(second.height()));
    auto *panel = new QGroupBox(Tr("Παράμετροι Display"));
    BoldHeading(panel);
    auto *form = new QFormLayout(panel);
    form->addRow(Tr("Τύπος"), m_type);
    form->addRow(Tr("Χρώμα Κειμένου"), m_textColour);
    form->addRow(Tr("Χρώμα Φόντου"), m_backColour);
    form->addRow(Tr("Θέση Χ"), m_x);
    form->addRow(Tr("Θέση Υ"), m_y);
    form->addRow(Tr("Πλάτος οθόνης"), m_width);
    form->addRow(m_heightLabel, m_height);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_logo, 1);
    logoRow->addWidget(m_logoButton);
    form->addRow(m_logoLabel, logoRow);
    auto *defaults = Button(Tr("Αρχικές Ρυθμίσεις"), QStringLiteral("BtnDisplay3Default"));
    connect(defaults, &QPushButton::clicked, this, &TAppDisplayPage::SetDefaults);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(panel);
    layout->addWidget(resolution1);
    layout->addWidget(resolution2);
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_type, &QComboBox::currentIndexChanged, this, &TAppDisplayPage::UpdateModel);
    connect(m_logoButton, &QPushButton::clicked, this, [this] {
        const QString file = Host.PageDialogs().ChooseImageFile();
        // An empty name leaves the current logo in place.
        if (!file.isEmpty())
            m_logo->setText(file);
    });
}

std::vector<TSettingsField> TAppDisplayPage::fields()
{
    // The order is the format of the stored text: type, text colour, background colour, X, Y,
    // width, height, logo. Load() and Store() both use this list, so inserting a field in the
    // middle would shift those after it in texts already saved. The colours go through
    // setColour(), which updates the panel as well as the number.
    return {ListField(m_type),
            NumberField([this] { return m_textColourValue; },
                        [this](qint64 value) { setColour(m_textColour, int(value)); }),
            NumberField([this] { return m_backColourValue; },
                        [this](qint64 value) { setColour(m_backColour, int(value)); }),
            SpinField(m_x),
            SpinField(m_y),
            SpinField(m_width),
            SpinField(m_height),
            TextField(m_logo)};
}

void TAppDisplayPage::Load(const TStationSettings &settings)
{
    LoadSettingsText(settings.DisplayParams, fields());
    // Needed even after loading, because the type list sends no signal if its position did not
    // change, and an empty text changes no control.
    UpdateModel();
}

void TAppDisplayPage::Store(TStationSettings &settings) const
{
    // fields() isn't const because its setters change the controls. Only the getters run here, so
    // the page is not altered despite the cast.
    settings.DisplayParams = BuildSettingsText(const_cast<TAppDisplayPage *>(this)->fields());
}

void TAppDisplayPage::setColour(QLabel *panel, int colour)
{
    // Works on a copy of the palette, which must be set back for the panel to show the colour. The
    // number is kept beside it for fields(); setting the palette elsewhere would leave the stored
    // value behind what is shown. Any panel other than the text one counts as the background.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ColorFromNumber(colour));
    panel->setPalette(palette);
    (panel == m_textColour ? m_textColourValue : m_backColourValue) = colour;
}

bool TAppDisplayPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only double-clicks on the two colour panels are handled and consumed; other events go on to
    // the base class. The choice starts from the panel's present colour, and an invalid answer
    // leaves it unchanged.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_textColour || watched == m_backColour)) {
        auto *panel = static_cast<QLabel *>(watched);
        const QColor colour = Host.PageDialogs().ChooseColor(panel->palette().color(QPalette::Window));
        if (colour.isValid())
            setColour(panel, ColorToNumber(colour));
        return true;
    }
    return TStationPage::eventFilter(watched, event);
}

void TAppDisplayPage::SetDefaults()
{
    // Fills in values for the selected model; with no display selected nothing changes. Model 1
    // leaves the height alone, since UpdateModel() hides that field for it, and the logo is not
    // reset for either model.
    switch (m_type->currentIndex()) {
    case 1:
        setColour(m_textColour, 0x008000);
        setColour(m_backColour, 0x000000);
        m_x->setValue(1);
        m_y->setValue(1);
        m_width->setValue(800);
        break;
    case 2:
        setColour(m_textColour, 0xFFFFFF);
        setColour(m_backColour, 0xC08000);
        m_x->setValue(1);
        m_y->setValue(1);
        m_width->setValue(800);
        m_height->setValue(600);
        break;
    default:
        break;
    }
}

void TAppDisplayPage::UpdateModel()
{
    // Height and logo belong to the second model alone. Hiding them doesn't clear them: fields()
    // still writes their values, so they return when that model is selected again.
    const bool second = m_type->currentIndex() == 2;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_height, m_heightLabel, m_logo, m_logoLabel, m_logoButton})
        widget->setVisible(second);
}
