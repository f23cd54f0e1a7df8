#pragma once

#include "SettingsFields.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTabWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The settings of the advertising screen on three pages, "Εικόνα" (pictures),
// "Κείμενο" (message) and "Widget", shared by the station set-up form and the
// advertiser terminal's dialog. Fields() are the first 33 fields of the
// advertiser's settings text; the dialog adds the advertiser type as the 34th.
class TAdvertiserPanel final : public QTabWidget
{
    Q_OBJECT
public:
    explicit TAdvertiserPanel(QWidget *parent = nullptr);

    std::vector<TSettingsField> Fields();
    // The browse button for a local folder, the FTP settings for FTP, the
    // window area without full screen.
    void UpdatePictureSource();
    // The chosen monitor's size.
    void UpdateResolution();
    // Connects to the FTP server with the typed settings and says how it went.
    void FtpTest();
    // The current temperature of the city through the weather module.
    void WeatherTest();
    void SetPanelColour(QLabel *panel, int colour, bool background);

    // The dialogs the pickers open.
    std::function<QColor(const QColor &initial)> ChooseColor;
    std::function<bool(QFont &font)> ChooseFont;
    std::function<QString(const QString &current)> ChooseFolder;

    QComboBox *FolderCBox;
    QLineEdit *FolderEdit;
    QPushButton *FolderBtn;
    QWidget *FtpPanel;
    QLineEdit *FTPUserEdit;
    QLineEdit *FTPPasswordEdit;
    QLineEdit *FTPIpEdit;
    QLineEdit *FTPPortEdit;
    QSpinBox *IntervalSEdit;
    QComboBox *AspectRatioCBox;
    QCheckBox *TwoPagesCBox;
    QComboBox *MonitorCBox;
    QLabel *ResolutionLabel;
    QRadioButton *OrientationLandscape;
    QRadioButton *OrientationPortrait;
    QCheckBox *FullScreenCBox;
    QWidget *AreaPanel;
    QSpinBox *xSEdit;
    QSpinBox *ySEdit;
    QSpinBox *WidthSEdit;
    QSpinBox *HeightSEdit;
    QLineEdit *AdvMessage1Edit;
    QLineEdit *AdvMessage2Edit;
    QLabel *TestPanel;
    QComboBox *MessagePositionCBox;
    QCheckBox *MsgStaticCBox;
    QCheckBox *ScrollingCBox;
    QCheckBox *BlinkingCBox;
    QSlider *ScrollTrackBar;
    QSlider *BlinkTrackBar;
    QLabel *BlinkLabel;
    QCheckBox *WeatherCBox;
    QCheckBox *DateCBox;
    QCheckBox *EortologioCBox;
    QLineEdit *CityEdit;

private:
    QFont m_previewFont;
};
