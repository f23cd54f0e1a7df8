/*
 * Builds and runs a borderless advertising window. Showing it calls ShowAdvertising, which uses
 * Settings to load the pictures, prepare the message line, start or stop the timers and place the
 * window. From then on the timers drive the slide show, the message, the clock and the weather.
 * LoadParams only stores the settings, so it has to run before the window is shown for all of them
 * to apply. Pictures and its two indexes, which count from 1, link loading, showing and arranging.
 */
#include "AdvertiserForm.h"

#include "WeatherIcons.h"

#include <framework/output/FtpDM.h>

#include <core/appfolder.h>
#include <core/ui/ColorNumber.h>

#include <QCalendarWidget>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace AdvertiserWindow {

constexpr int ToolPanelWidth = 220;
constexpr int DateInterval = 1000;
// 15 minutes, in milliseconds.
constexpr int WeatherInterval = 900000;
// Length of the empty phases between two blinking texts.
constexpr int BlankMs = 400;
const QString TenBlanks(10, u' ');

QLabel *Label(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QFont BiggerFont(const QWidget *widget, int pointSize, bool bold)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace AdvertiserWindow

// Members are initialised in the order the header declares them, so a panel has to be declared
// before the labels that take it as their parent.
TAdvertiserForm::TAdvertiserForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , ImagePanel(new QWidget(this))
    , Image1(AdvertiserWindow::Label(QStringLiteral("Image1"), ImagePanel))
    , Image2(AdvertiserWindow::Label(QStringLiteral("Image2"), ImagePanel))
    , ToolPanel(new QWidget(this))
    , WeatherPanel(new QWidget(ToolPanel))
    , Image12(AdvertiserWindow::Label(QStringLiteral("Image12"), WeatherPanel))
    , CityLabel(AdvertiserWindow::Label(QStringLiteral("CityLabel"), WeatherPanel))
    , TempLabel(AdvertiserWindow::Label(QStringLiteral("TempLabel"), WeatherPanel))
    , HumidityLabel(AdvertiserWindow::Label(QStringLiteral("HumidityLabel"), WeatherPanel))
    , WeatherLabel(AdvertiserWindow::Label(QStringLiteral("WeatherLabel"), WeatherPanel))
    , DatePanel(new QWidget(ToolPanel))
    , HourPanel(AdvertiserWindow::Label(QStringLiteral("HourPanel"), DatePanel))
    , DatePanel2(AdvertiserWindow::Label(QStringLiteral("DatePanel2"), DatePanel))
    , MonthCalendar13(new QCalendarWidget(DatePanel))
    , MessagePanel(AdvertiserWindow::Label(QStringLiteral("MessagePanel"), this))
    , WeatherIcons(MakeWeatherIcons())
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("TAdvertiserForm"));
    setWindowTitle(QStringLiteral("Kestrano Advertiser"));
    // Closing only hides the window, so pointers to it stay valid and it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    ImagePanel->setAutoFillBackground(true);
    ImagePanel->setPalette(QPalette(Qt::black));
    ImagePanel->setMinimumSize(160, 120);
    // The two image labels are in no layout; eventFilter watches the panel's size and has them
    // placed again.
    ImagePanel->installEventFilter(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    ToolPanel->setFixedWidth(AdvertiserWindow::ToolPanelWidth);
    WeatherPanel->setObjectName(QStringLiteral("WeatherPanel"));
    DatePanel->setObjectName(QStringLiteral("DatePanel"));
    MonthCalendar13->setObjectName(QStringLiteral("MonthCalendar13"));
    MonthCalendar13->setLocale(QLocale(QLocale::Greek, QLocale::Greece));
    MonthCalendar13->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar13->setNavigationBarVisible(false);
    MonthCalendar13->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    MonthCalendar13->setSelectionMode(QCalendarWidget::NoSelection);

    auto *weather = new QVBoxLayout(WeatherPanel);
    auto *iconRow = new QHBoxLayout;
    iconRow->addWidget(Image12);
    iconRow->addWidget(TempLabel, 1);
    weather->addWidget(CityLabel);
    weather->addLayout(iconRow);
    weather->addWidget(HumidityLabel);
    weather->addWidget(WeatherLabel);
    CityLabel->setFont(AdvertiserWindow::BiggerFont(this, 14, true));
    TempLabel->setFont(AdvertiserWindow::BiggerFont(this, 28, true));
    WeatherLabel->setWordWrap(true);
    Image12->setFixedSize(64, 64);

    auto *date = new QVBoxLayout(DatePanel);
    HourPanel->setAlignment(Qt::AlignCenter);
    HourPanel->setFont(AdvertiserWindow::BiggerFont(this, 28, true));
    DatePanel2->setAlignment(Qt::AlignCenter);
    DatePanel2->setWordWrap(true);
    date->addWidget(HourPanel);
    date->addWidget(DatePanel2);
    date->addWidget(MonthCalendar13);

    auto *tools = new QVBoxLayout(ToolPanel);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->addWidget(WeatherPanel);
    tools->addStretch(1);
    tools->addWidget(DatePanel);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(ImagePanel, 1);
    middle->addWidget(ToolPanel);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addLayout(middle, 1);
    m_layout->addWidget(MessagePanel);
    MessagePanel->setAutoFillBackground(true);
    // Message texts appear as typed; by default QLabel would interpret anything that looks like
    // rich text.
    MessagePanel->setTextFormat(Qt::PlainText);
    MessagePanel->setMinimumHeight(32);
    MessagePanel->hide();
    Image1->setAlignment(Qt::AlignCenter);
    Image2->setScaledContents(true);
    Image2->hide();

    DateTimer.setInterval(AdvertiserWindow::DateInterval);
    WeatherTimer.setInterval(AdvertiserWindow::WeatherInterval);
    connect(&ImageTimer, &QTimer::timeout, this, &TAdvertiserForm::ShowNextImage);
    connect(&ScrollingTimer, &QTimer::timeout, this, &TAdvertiserForm::ScrollMessage);
    connect(&BlinkingTimer, &QTimer::timeout, this, &TAdvertiserForm::BlinkMessage);
    connect(&DateTimer, &QTimer::timeout, this, &TAdvertiserForm::RefreshClock);
    connect(&WeatherTimer, &QTimer::timeout, this, &TAdvertiserForm::ShowWeather);

    // Each look-up uses a temporary module that is gone when the call returns.
    GetWeather = [](const QString &city, TWeatherRec &weather) { TOpenWeatherDModule().GetWeather(city, weather); };
    DownloadPictures = [](const QString &localFolder, const TAdvertiserSettings &settings) {
        return FtpDownloadJpgFiles(localFolder, settings.Folder, settings.FtpHost, settings.FtpUser,
                                   settings.FtpPassword, settings.FtpPort, false);
    };

    // ShowAdvertising downloads into the pictures folder, so it is created before the window can
    // be shown.
    QDir().mkpath(ImagesFolder());
    QDir().mkpath(QFileInfo(LogoFile()).absolutePath());
    resize(800, 600);
}

TAdvertiserForm::~TAdvertiserForm() = default;

QString TAdvertiserForm::ImagesFolder()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Adv$Images")) + u'/';
}

QString TAdvertiserForm::LogoFile()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Adv$Logo/logo.jpg"));
}

void TAdvertiserForm::LoadParams(const QString &settings)
{
    Settings = TAdvertiserSettings::Read(settings);
}

bool TAdvertiserForm::twoPictures() const
{
    // Layout 0 gives one picture the full width, so the setting for two counts only in the other
    // layouts.
    return Settings.TwoPictures && Settings.Layout != 0;
}

void TAdvertiserForm::LoadImages(const QString &folder)
{
    Pictures.clear();
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QPixmap picture;
        if (picture.load(dir.filePath(name)))
            Pictures.push_back(picture);
    }
}

void TAdvertiserForm::ShowAdvertising()
{
    QString folder = Settings.Folder;
    // Sources 1 and 2 both empty the program's own picture folder, so files of an earlier run do
    // not mix with new ones, and only source 1 fills it again. With other values the pictures come
    // from Settings.Folder and nothing is deleted.
    if (Settings.PictureSource == 1 || Settings.PictureSource == 2) {
        folder = ImagesFolder();
        QDir images(folder);
        for (const QString &name : images.entryList({QStringLiteral("*.jpg")}, QDir::Files))
            images.remove(name);
        if (Settings.PictureSource == 1 && DownloadPictures) {
            try {
                // The result is not looked at: whatever has reached the folder is loaded below.
                DownloadPictures(folder, Settings);
            } catch (const std::exception &) {
                // The slide show falls back to what is there (the logo).
            }
        }
    }
    LoadImages(folder);
    showPictures();

    // With a second message, ten blanks follow each text, so the end does not run into the
    // beginning when the line wraps round. A single message scrolls without a gap.
    ScrollText = Settings.Message1;
    if (!Settings.Message2.isEmpty())
        ScrollText += AdvertiserWindow::TenBlanks + Settings.Message2 + AdvertiserWindow::TenBlanks;
    applyMessageLook();
    // ScrollStep counts tenths of a second: 3 gives 300 ms. The lower bound of 1 matters because a
    // QTimer with interval 0 fires on every pass of the event loop.
    ScrollingTimer.setInterval(qMax(1, Settings.ScrollStep * 100));
    if (Settings.ScrollMessage)
        ScrollingTimer.start();
    else
        ScrollingTimer.stop();
    // Step 0 stands for the first message, which is put on the panel below, so the first tick goes
    // on to a blank. BlinkPeriod counts half seconds: 2 gives 1000 ms.
    BlinkStep = 0;
    BlinkingTimer.setInterval(qMax(1, Settings.BlinkPeriod * 500));
    if (Settings.BlinkMessage)
        BlinkingTimer.start();
    else
        BlinkingTimer.stop();
    MessagePanel->setVisible(Settings.ShowMessage || Settings.ScrollMessage || Settings.BlinkMessage);
    MessagePanel->setText(Settings.Message1);

    WeatherPanel->setVisible(Settings.ShowWeather);
    CityLabel->setText(QStringLiteral("  ") + Settings.City);
    if (Settings.ShowWeather) {
        WeatherTimer.start();
        // The first look-up is made at once; the timer alone would leave the panel without values
        // for a whole interval.
        ShowWeather();
    } else {
        WeatherTimer.stop();
    }

    DatePanel->setVisible(Settings.ShowClock);
    if (Settings.ShowClock)
        DateTimer.start();
    else
        DateTimer.stop();
    ToolPanel->setVisible(Settings.ShowWeather || Settings.ShowClock);
    // Needed even when the window keeps its size. If PlaceOnMonitor changes it, eventFilter
    // arranges the images again.
    ArrangeImages();
    RefreshClock();
    PlaceOnMonitor();
}

void TAdvertiserForm::showPictures()
{
    ImageTimer.setInterval(qMax(1, Settings.SecondsPerPicture * 1000));
    ImageIndex = 0;
    SecondImageIndex = 0;
    // The logo keeps its own size, centred in the panel, so scaling is switched off here and on
    // again once there are pictures. Clearing the second label removes a picture left from an
    // earlier show.
    if (Pictures.empty()) {
        ImageTimer.stop();
        Image2->hide();
        Image2->clear();
        Image1->setScaledContents(false);
        Image1->setAlignment(Qt::AlignCenter);
        Image1->setGeometry(ImagePanel->rect());
        QPixmap logo;
        if (logo.load(LogoFile()))
            Image1->setPixmap(logo);
        else
            Image1->clear();
        return;
    }
    Image1->setScaledContents(true);
    Image2->setVisible(twoPictures());
    ImageIndex = int(Pictures.size()); // the next picture is the first
    ShowNextImage();
    ImageTimer.start();
}

void TAdvertiserForm::ShowNextImage()
{
    if (Pictures.empty())
        return;
    const int count = int(Pictures.size());
    // The index runs from 1 to count and wraps: three pictures give 1, 2, 3, 1. An index already
    // at or past count leads to 1, which showPictures relies on to begin with the first picture.
    ImageIndex = ImageIndex >= count ? 1 : ImageIndex + 1;
    Image1->setPixmap(Pictures[size_t(ImageIndex - 1)]);
    if (twoPictures()) {
        // The second label shows the following picture, so with three pictures the pairs are 1 and
        // 2, 2 and 3, 3 and 1. Each tick moves on by one, not by two. A single picture appears in
        // both places.
        SecondImageIndex = ImageIndex >= count ? 1 : ImageIndex + 1;
        Image2->setPixmap(Pictures[size_t(SecondImageIndex - 1)]);
    }
}

void TAdvertiserForm::ArrangeImages()
{
    if (Pictures.empty()) {
        Image1->setGeometry(ImagePanel->rect());
        return;
    }
    const QRect area = ImagePanel->rect();
    const double ratio = Settings.Ratio();
    if (Settings.Layout == 0) {
        // The width is fixed and the height follows from the ratio: 800 wide at a ratio of 1.6
        // gives 500 high.
        Image1->setGeometry(0, 0, area.width(), int(std::lround(area.width() / ratio)));
        Image2->hide();
        return;
    }
    // Here the height is fixed and the ratio gives the width: 600 high at 1.5 makes each picture
    // 400 wide, and the second starts at x = 400. The place for the second is set even while it is
    // hidden.
    const int width = int(std::lround(area.height() / ratio));
    Image1->setGeometry(0, 0, width, area.height());
    Image2->setGeometry(width, 0, width, area.height());
    Image2->setVisible(twoPictures());
}

void TAdvertiserForm::PlaceOnMonitor()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // A monitor number that is negative or beyond the connected screens falls back to the primary
    // screen.
    QScreen *screen = Settings.Monitor >= 0 && Settings.Monitor < screens.size() ? screens.at(Settings.Monitor)
                                                                                 : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect monitor = screen->geometry();
    if (Settings.FullScreen) {
        setGeometry(monitor);
        return;
    }
    // Left and top count from the chosen monitor's corner.
    const QPoint origin = Settings.Monitor > 0 ? monitor.topLeft() : QPoint();
    // With monitor 1 starting at x = 1920, a Left of 10 puts the window at 1930; for monitor 0 the
    // values are used as desktop coordinates. Width and height are kept at 1 or more.
    setGeometry(Settings.Left + origin.x(), Settings.Top + origin.y(), qMax(1, Settings.Width),
                qMax(1, Settings.Height));
}

void TAdvertiserForm::ShowWeather()
{
    TWeatherRec weather;
    try {
        if (GetWeather)
            GetWeather(Settings.City, weather);
    } catch (const std::exception &) {
        // A failed look-up leaves the last values on the panel, and the timer tries again later.
        return;
    }
    // An empty temperature is taken as no answer and also keeps the old values.
    if (weather.Temperature.isEmpty())
        return;
    TempLabel->setText(u' ' + weather.Temperature + QStringLiteral("°C"));
    CityLabel->setText(QStringLiteral("  ") + Settings.City);
    WeatherLabel->setText(weather.Description);
    HumidityLabel->setText(QStringLiteral("  Υγρ.") + weather.Humidity + u'%');
    // The first two characters hold the number: "10d" gives 10 and "01n" gives 1. Text that is no
    // number gives 0. When the map has no such icon, the previous picture stays.
    WeatherIcon = weather.Icon.left(2).toInt();
    const auto icon = WeatherIcons.find(WeatherIcon);
    if (icon != WeatherIcons.end())
        Image12->setPixmap(icon->second);
    QPalette palette = TempLabel->palette();
    palette.setColor(QPalette::WindowText, TemperatureColour(weather.Temperature));
    TempLabel->setPalette(palette);
}

void TAdvertiserForm::applyMessageLook()
{
    // Starts from the panel's current font, so an empty name or a size of 0 keeps what is there,
    // including values from an earlier call.
    QFont font = MessagePanel->font();
    if (!Settings.FontName.isEmpty())
        font.setFamily(Settings.FontName);
    if (Settings.FontSize > 0)
        font.setPointSize(Settings.FontSize);
    font.setBold(Settings.FontStyle == QStringLiteral("b") || Settings.FontStyle == QStringLiteral("bi"));
    font.setItalic(Settings.FontStyle == QStringLiteral("i") || Settings.FontStyle == QStringLiteral("bi"));
    MessagePanel->setFont(font);
    QPalette palette = MessagePanel->palette();
    palette.setColor(QPalette::Window, ColorFromNumber(Settings.MessageBackground));
    palette.setColor(QPalette::WindowText, ColorFromNumber(Settings.MessageColour));
    MessagePanel->setPalette(palette);
    const int position = m_layout->indexOf(MessagePanel);
    // The layout holds the picture row and the message panel. While the panel is still in it, the
    // last position is count() - 1; once it is removed, count() is the end, which is why the
    // insertion works out the index anew.
    const int wanted = Settings.MessageAtTop ? 0 : m_layout->count() - 1;
    if (position != wanted) {
        m_layout->removeWidget(MessagePanel);
        m_layout->insertWidget(Settings.MessageAtTop ? 0 : m_layout->count(), MessagePanel);
    }
}

void TAdvertiserForm::ScrollMessage()
{
    // at(0) below needs at least one character.
    if (ScrollText.isEmpty())
        return;
    // Moves the first character to the end: "ABC" becomes "BCA". After as many ticks as the text
    // has characters it is back at the start.
    ScrollText = ScrollText.mid(1) + ScrollText.at(0);
    MessagePanel->setText(ScrollText);
}

void TAdvertiserForm::setBlinkText(const QString &text, int milliseconds)
{
    MessagePanel->setText(text);
    // Changing the interval of a running QTimer restarts it, so the new phase gets its full length
    // from this moment.
    BlinkingTimer.setInterval(qMax(1, milliseconds));
}

void TAdvertiserForm::BlinkMessage()
{
    // Four steps make a cycle. With a BlinkPeriod of 2 that is the first message for 1000 ms,
    // blank for 400, the second message for 1000 and blank for 400. Without a second message the
    // first one takes both turns.
    BlinkStep = (BlinkStep + 1) % 4;
    const int shown = Settings.BlinkPeriod * 500;
    switch (BlinkStep) {
    case 0:
        setBlinkText(Settings.Message1, shown);
        break;
    case 2:
        setBlinkText(Settings.Message2.isEmpty() ? Settings.Message1 : Settings.Message2, shown);
        break;
    default:
        setBlinkText(QString(), AdvertiserWindow::BlankMs);
        break;
    }
}

void TAdvertiserForm::RefreshClock()
{
    // An explicit locale keeps the day and month names Greek whatever the system language is.
    const QLocale greek(QLocale::Greek, QLocale::Greece);
    const QDateTime now = QDateTime::currentDateTime();
    HourPanel->setText(now.toString(QStringLiteral("hh:mm")));
    DatePanel2->setText(greek.toString(now.date(), QStringLiteral("dddd, dd MMM yyyy")));
    MonthCalendar13->setSelectedDate(now.date());
    // Keeps the visible page on the current month, so it turns by itself when the month changes
    // while the window is open.
    MonthCalendar13->setCurrentPage(now.date().year(), now.date().month());
}

void TAdvertiserForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not empty the folder, download and restart the slide show again.
    if (!event->spontaneous())
        ShowAdvertising();
}

bool TAdvertiserForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still passed on, so the panel handles its own resize as
    // usual.
    if (watched == ImagePanel && event->type() == QEvent::Resize)
        ArrangeImages();
    return QWidget::eventFilter(watched, event);
}

void TAdvertiserForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TAdvertiserForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event arrives on gaining and on losing activation; only the gain puts the window back in
    // its configured place.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        PlaceOnMonitor();
}
