#pragma once

#include "AdvertiserSettings.h"
#include "WeatherModule.h"

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QCalendarWidget;
class QLabel;
class QVBoxLayout;

// The advertising window of a POS workstation ("Kestrano Advertiser"),
// borderless and on top, on the monitor its settings name: a slide show of
// the pictures of a folder (or downloaded by FTP), a scrolling or blinking
// message line, a clock with date and calendar, and the weather of a city.
// The pictures go to "Adv$Images", the logo shown without pictures is
// "Adv$Logo/logo.jpg", both in the program folder. Space or closing hides it.
class TAdvertiserForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TAdvertiserForm(QWidget *parent = nullptr);
    ~TAdvertiserForm() override;

    static QString ImagesFolder();
    static QString LogoFile();

    // Reads fields 1-33 of the settings text.
    void LoadParams(const QString &settings);
    // What showing the window does: pictures, message, weather, clock, place.
    void ShowAdvertising();
    // Loads every "*.jpg" of the folder in name order (unreadable ones skipped).
    void LoadImages(const QString &folder);
    void ShowNextImage();
    void ArrangeImages();
    void PlaceOnMonitor();
    void ShowWeather();
    void ScrollMessage();
    void BlinkMessage();
    void RefreshClock();

    TAdvertiserSettings Settings;
    QWidget *ImagePanel;
    QLabel *Image1;
    QLabel *Image2;
    QWidget *ToolPanel;
    QWidget *WeatherPanel;
    QLabel *Image12;
    QLabel *CityLabel;
    QLabel *TempLabel;
    QLabel *HumidityLabel;
    QLabel *WeatherLabel;
    QWidget *DatePanel;
    QLabel *HourPanel;
    QLabel *DatePanel2;
    QCalendarWidget *MonthCalendar13;
    QLabel *MessagePanel;
    QTimer ImageTimer;
    QTimer ScrollingTimer;
    QTimer BlinkingTimer;
    QTimer DateTimer;
    QTimer WeatherTimer;

    std::vector<QPixmap> Pictures;
    int ImageIndex = 0;       // the picture Image1 shows, from 1
    int SecondImageIndex = 0; // the picture Image2 shows, 0 none
    QString ScrollText;
    int BlinkStep = 0;        // 0 message 1, 1 blank, 2 message 2, 3 blank
    // The service's icons by number (1, 2, 3, 4, 9, 10, 11, 13, 50) and the one shown.
    std::map<int, QPixmap> WeatherIcons;
    int WeatherIcon = 0;
    // The weather look-up and the FTP download; tests put their own in place.
    std::function<void(const QString &city, TWeatherRec &weather)> GetWeather;
    std::function<bool(const QString &localFolder, const TAdvertiserSettings &settings)> DownloadPictures;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool twoPictures() const;
    void showPictures();
    void applyMessageLook();
    void setBlinkText(const QString &text, int milliseconds);

    QVBoxLayout *m_layout;
};
