// The station set-up form's visibility rules: which controls and tabs follow
// which choices.
#include "Cash2Form.h"

#include "AdvertiserPanel.h"

#include "StationSettings.h"

#include <core/ui/ColorNumber.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

using namespace StationSettings;

namespace {

// The model of a customer display that has a back-light colour.
constexpr int BacklightModel = 17;
// Like the other models here, a position in its type list, compared with currentIndex; inserting
// an entry before it would move the rules to another model.
constexpr int DatalogicScanner = 2;
constexpr int FritzModem = 2;

} // namespace

// -- Visibility rules ------------------------------------------------------------

void T_Cash2Form::setPanelColour(QLabel *panel, int colour, bool background)
{
    // The palette is copied, changed in one role and set back, so the panel's other colours
    // survive.
    QPalette palette = panel->palette();
    palette.setColor(background ? QPalette::Window : QPalette::WindowText, ColorFromNumber(colour));
    panel->setPalette(palette);
    // The two application display panels also keep the colour as a number, in the form it was
    // given; other panels are only painted.
    if (panel == LabelColorPnl)
        m_labelColour = colour;
    else if (panel == BackColorPnl)
        m_backColour = colour;
}

void T_Cash2Form::setTabShown(QWidget *tab, bool shown)
{
    // indexOf gives -1 for a page outside PageControl, which is then ignored. Hiding keeps the
    // page in place, so the positions of the other tabs do not shift.
    const int index = PageControl->indexOf(tab);
    if (index >= 0)
        PageControl->setTabVisible(index, shown);
}

void T_Cash2Form::UpdateDisplayColours()
{
    // Both displays are worked out on each call, because a change in either list leads here.
    const bool first = DisplayType->currentIndex() == BacklightModel;
    Color1->setVisible(first);
    Color1Label->setVisible(first);
    const bool second = Display2Type->currentIndex() == BacklightModel;
    Color2->setVisible(second);
    Color2Label->setVisible(second);
}

void T_Cash2Form::UpdateAppDisplay()
{
    const bool second = Display3Type->currentIndex() == 2;
    for (QWidget *widget : std::initializer_list<QWidget *>{SpinEdit4, SpinEdit4Label, LogoEdit, LogoLabel, LogoBtn})
        widget->setVisible(second);
}

void T_Cash2Form::ScanerTypeChanged()
{
    const bool magellan = ScanerType->currentIndex() == DatalogicScanner;
    // The scanner-scale does the weighing itself, so choosing it clears the separate scale. While
    // m_loading is set this is skipped, or filling in the form would wipe the scale type.
    if (magellan && !m_loading)
        ScaleType->setCurrentIndex(0);
    for (QWidget *widget : std::initializer_list<QWidget *>{ScanerTerm, ScanerTermLabel, ScanerPrefix})
        widget->setVisible(!magellan);
    BtnWeightTest->setVisible(magellan);
    if (magellan) {
        ScanerTicks->hide();
        ScanerTicksLabel->hide();
    } else {
        // For the other models the timeout controls depend on the termination as well, so they are
        // not simply shown.
        UpdateScanerTimeout();
    }
    showTabsForHolder();
}

void T_Cash2Form::ScanerSettingChanged()
{
    // A running test scanner still works with the old settings, so a change ends the test; the
    // user starts it again to try the new ones.
    releaseTestScanner();
    ScanerTestBox->hide();
    UpdateScanerTimeout();
}

void T_Cash2Form::UpdateScanerTimeout()
{
    // Both conditions are needed: the termination list keeps its choice while hidden for the
    // scanner-scale, and would otherwise bring the timeout controls back.
    const bool timeout = ScanerTerm->currentIndex() == TimeoutTermination
                         && ScanerType->currentIndex() != DatalogicScanner;
    ScanerTicks->setVisible(timeout);
    ScanerTicksLabel->setVisible(timeout);
}

void T_Cash2Form::UpdateModemPorts()
{
    // This modem model is set up without a serial port, so the whole port panel goes.
    ModemPort.Panel->setVisible(ModemType->currentIndex() != FritzModem);
}

void T_Cash2Form::UpdatePictureSource()
{
    Advertiser->UpdatePictureSource();
}

void T_Cash2Form::UpdateResolution()
{
    Advertiser->UpdateResolution();
}

void T_Cash2Form::connectRules()
{
    // currentIndexChanged also fires when code changes a list, so these rules run on defaults as
    // well as on user choices. Code that must not set them off has to block the signal, as
    // ScannerReceived does.
    connect(DisplayType, &QComboBox::currentIndexChanged, this, &T_Cash2Form::UpdateDisplayColours);
    connect(Display2Type, &QComboBox::currentIndexChanged, this, &T_Cash2Form::UpdateDisplayColours);
    connect(Display3Type, &QComboBox::currentIndexChanged, this, &T_Cash2Form::UpdateAppDisplay);
    connect(ScanerType, &QComboBox::currentIndexChanged, this, &T_Cash2Form::ScanerTypeChanged);
    for (QComboBox *list : ScanerPort.Lists())
        connect(list, &QComboBox::currentIndexChanged, this, &T_Cash2Form::ScanerSettingChanged);
    connect(ScanerTerm, &QComboBox::currentIndexChanged, this, &T_Cash2Form::ScanerSettingChanged);
    connect(ScanerTicks, &QComboBox::currentIndexChanged, this, &T_Cash2Form::ScanerSettingChanged);
    connect(ScanerPrefix, &QCheckBox::toggled, this, &T_Cash2Form::ScanerSettingChanged);
    connect(Scaner2Prefix, &QCheckBox::toggled, Scaner2PrefixB, &QWidget::setEnabled);
    connect(ModemType, &QComboBox::currentIndexChanged, this, &T_Cash2Form::UpdateModemPorts);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // With no current page the index is -1 and widget returns null, which matches neither tab.
        QWidget *page = PageControl->widget(index);
        if (page == TabScaner && ScanerType->currentIndex() == DatalogicScanner) {
            for (QWidget *widget :
                 std::initializer_list<QWidget *>{ScanerTerm, ScanerTermLabel, ScanerPrefix, ScanerTicks, ScanerTicksLabel})
                widget->hide();
            BtnWeightTest->show();
            setTabShown(TabScale, false);
        } else if (page == TabCashTerminal) {
            // The cash machine is attached and asked for its details each time its tab is opened.
            CashTerminalShown();
        }
    });
    connect(LogoBtn, &QPushButton::clicked, this, [this] {
        const QString file = m_dialogs.ChooseImageFile();
        // An empty name means no file was chosen, and the present logo stays.
        if (!file.isEmpty())
            LogoEdit->setText(file);
    });
}
