/*
 * Builds a three-tab settings page for a picture and message display: the picture source and
 * screen area, the message with its look, and the weather and calendar options. The constructor
 * creates and wires the controls, and Fields then hands out an ordered list of getter and setter
 * pairs through which the settings are loaded and stored. TestPanel is both the preview and the
 * place where the two colours are kept, while m_previewFont holds the font. The two Update methods
 * follow the choices made on the picture tab, and the two test methods try the values as they
 * stand in the controls.
 */
#include "AdvertiserPanel.h"

#include "Cash2FormWidgets_p.h"
#include "StationHooks.h"

#include <framework/output/FtpDM.h>

#include <core/ui/ColorNumber.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Cash2FormWidgets;
using StationSettings::TFieldReader;

TAdvertiserPanel::TAdvertiserPanel(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("AdvertiserPages"));
    // The click handlers call the choosers through these members at the time of the click, so a
    // chooser replaced later is the one that gets used.
    ChooseColor = ColorChooser(this);
    ChooseFont = FontChooser(this);
    ChooseFolder = FolderChooser(this, tr("Φάκελος εικόνων"));
    auto *pages = this;
    // The pages are created without a parent because addTab takes them over. The controls below
    // likewise pass to a page once a layout holding them is installed there.
    auto *picture = new QWidget;
    auto *text = new QWidget;
    auto *widget = new QWidget;
    pages->addTab(picture, tr("Εικόνα"));
    pages->addTab(text, tr("Κείμενο"));
    pages->addTab(widget, tr("Widget"));

    // The order matters: UpdatePictureSource takes index 1 to mean FTP.
    FolderCBox = List({tr("Τοπικά"), QStringLiteral("FTP")}, QStringLiteral("FolderCBox"));
    FolderEdit = Edit(QStringLiteral("FolderEdit"));
    FolderBtn = Button(QStringLiteral("..."), QStringLiteral("FolderBtn"));
    // The FTP rows sit in a widget of their own, so that one setVisible call hides the fields
    // together with their labels. AreaPanel is built the same way for the position and size.
    FtpPanel = new QWidget;
    FtpPanel->setObjectName(QStringLiteral("FtpPanel"));
    FTPUserEdit = Edit(QStringLiteral("FTPUserEdit"));
    FTPPasswordEdit = Edit(QStringLiteral("FTPPasswordEdit"), true);
    FTPIpEdit = Edit(QStringLiteral("FTPIpEdit"));
    FTPPortEdit = Edit(QStringLiteral("FTPPortEdit"));
    auto *ftpTest = Button(tr("Δοκιμή σύνδεσης"), QStringLiteral("BtnFtpTest"));
    auto *ftpForm = new QFormLayout(FtpPanel);
    ftpForm->setContentsMargins(0, 0, 0, 0);
    ftpForm->addRow(tr("Χρήστης"), FTPUserEdit);
    ftpForm->addRow(tr("Κωδικός"), FTPPasswordEdit);
    ftpForm->addRow(tr("IP"), FTPIpEdit);
    ftpForm->addRow(tr("Πόρτα"), FTPPortEdit);
    ftpForm->addRow(QString(), ftpTest);
    IntervalSEdit = Spin(QStringLiteral("IntervalSEdit"), 1, 3600, 10);
    AspectRatioCBox = List({QStringLiteral("1:1 "), QStringLiteral("5:4"), QStringLiteral("4:3"), QStringLiteral("7:5"),
                            QStringLiteral("3:2"), QStringLiteral("8:5"), QStringLiteral("16:9"), QStringLiteral("3:1")},
                           QStringLiteral("AspectRatioCBox"));
    TwoPagesCBox = Check(tr("2 Εικόνες"), QStringLiteral("TwoPagesCBox"));
    MonitorCBox = List({}, QStringLiteral("MonitorCBox"));
    // Entry n stands at index n - 1, the index UpdateResolution uses in the screen list. The
    // entries are made once here, so the list does not follow screens that are plugged in or
    // removed later.
    for (int n = 1; n <= QGuiApplication::screens().size(); ++n)
        MonitorCBox->addItem(tr("Οθόνη-") + QString::number(n));
    if (MonitorCBox->count() == 1)
        MonitorCBox->setCurrentIndex(0);
    ResolutionLabel = new QLabel;
    ResolutionLabel->setObjectName(QStringLiteral("ResolutionLabel"));
    // Both buttons end up in the same group box, which makes them exclusive under Qt's default for
    // radio buttons. Neither is checked at first, and the getter in Fields reports that as -1.
    OrientationLandscape = new QRadioButton(QStringLiteral("Landscape"));
    OrientationLandscape->setObjectName(QStringLiteral("OrientationLandscape"));
    OrientationPortrait = new QRadioButton(QStringLiteral("Portrait"));
    OrientationPortrait->setObjectName(QStringLiteral("OrientationPortrait"));
    auto *orientation = new QGroupBox(tr("Προσανατολισμός εικόνας"));
    orientation->setObjectName(QStringLiteral("OrientationGBox"));
    auto *orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(OrientationLandscape);
    orientationLayout->addWidget(OrientationPortrait);
    FullScreenCBox = Check(tr("Πλήρης οθόνη"), QStringLiteral("FullScreenCBox"));
    AreaPanel = new QWidget;
    AreaPanel->setObjectName(QStringLiteral("AreaPanel"));
    xSEdit = Spin(QStringLiteral("xSEdit"), 0, 10000);
    ySEdit = Spin(QStringLiteral("ySEdit"), 0, 10000);
    WidthSEdit = Spin(QStringLiteral("WidthSEdit"), 0, 10000);
    HeightSEdit = Spin(QStringLiteral("HeightSEdit"), 0, 10000);
    auto *area = new QFormLayout(AreaPanel);
    area->setContentsMargins(0, 0, 0, 0);
    area->addRow(QStringLiteral("x"), xSEdit);
    area->addRow(QStringLiteral("y"), ySEdit);
    area->addRow(tr("Πλάτος"), WidthSEdit);
    area->addRow(tr("Υψος"), HeightSEdit);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(FolderBtn);
    auto *pictureForm = new QFormLayout(picture);
    pictureForm->addRow(tr("Πηγή"), FolderCBox);
    pictureForm->addRow(tr("Φάκελος"), folderRow);
    pictureForm->addRow(FtpPanel);
    pictureForm->addRow(tr("Χρόνος"), IntervalSEdit);
    pictureForm->addRow(tr("Αναλογία εικόνας"), AspectRatioCBox);
    pictureForm->addRow(QString(), TwoPagesCBox);
    pictureForm->addRow(tr("Οθόνη"), MonitorCBox);
    pictureForm->addRow(QString(), ResolutionLabel);
    pictureForm->addRow(orientation);
    pictureForm->addRow(QString(), FullScreenCBox);
    pictureForm->addRow(AreaPanel);

    AdvMessage1Edit = Edit(QStringLiteral("AdvMessage1Edit"));
    AdvMessage2Edit = Edit(QStringLiteral("AdvMessage2Edit"));
    TestPanel = new QLabel;
    TestPanel->setObjectName(QStringLiteral("TestPanel"));
    // A QLabel does not normally paint its own Window colour; without this the chosen background
    // would not show.
    TestPanel->setAutoFillBackground(true);
    TestPanel->setMinimumHeight(40);
    // The font is kept whole next to the label, so that the name, size and style setters in Fields
    // can each change one part and apply the result.
    m_previewFont = TestPanel->font();
    auto *background = Button(tr("Φόντο"), QStringLiteral("BtnBackground"));
    auto *foreground = Button(tr("Κείμενο"), QStringLiteral("BtnForeground"));
    auto *fontButton = Button(tr("Γραμ/ρά"), QStringLiteral("BtnFont"));
    MessagePositionCBox = List({tr("Κάτω μέρος"), tr("Πάνω μέρος")}, QStringLiteral("MessagePositionCBox"));
    MsgStaticCBox = Check(tr("Σταθερό"), QStringLiteral("MsgStaticCBox"));
    ScrollingCBox = Check(tr("Κύλιση"), QStringLiteral("ScrollingCBox"));
    BlinkingCBox = Check(tr("Αναβόσβημα"), QStringLiteral("BlinkingCBox"));
    ScrollTrackBar = new QSlider(Qt::Horizontal);
    ScrollTrackBar->setObjectName(QStringLiteral("ScrollTrackBar"));
    ScrollTrackBar->setRange(1, 10);
    BlinkTrackBar = new QSlider(Qt::Horizontal);
    BlinkTrackBar->setObjectName(QStringLiteral("BlinkTrackBar"));
    BlinkTrackBar->setRange(1, 7);
    BlinkLabel = new QLabel;
    BlinkLabel->setObjectName(QStringLiteral("BlinkLabel"));
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(background);
    colourRow->addWidget(foreground);
    colourRow->addWidget(fontButton);
    colourRow->addStretch(1);
    auto *modes = new QHBoxLayout;
    modes->addWidget(MsgStaticCBox);
    modes->addWidget(ScrollingCBox);
    modes->addWidget(BlinkingCBox);
    modes->addStretch(1);
    auto *blinkRow = new QHBoxLayout;
    blinkRow->addWidget(BlinkTrackBar, 1);
    blinkRow->addWidget(BlinkLabel);
    auto *textForm = new QFormLayout(text);
    textForm->addRow(tr("Κείμενο-1"), AdvMessage1Edit);
    textForm->addRow(tr("Κείμενο-2"), AdvMessage2Edit);
    textForm->addRow(TestPanel);
    textForm->addRow(colourRow);
    textForm->addRow(tr("Θέση"), MessagePositionCBox);
    textForm->addRow(modes);
    textForm->addRow(tr("Κύλιση"), ScrollTrackBar);
    textForm->addRow(tr("Αναβόσβημα"), blinkRow);

    WeatherCBox = Check(tr("Καιρός"), QStringLiteral("WeatherCBox"));
    DateCBox = Check(tr("Ημερολόγιο - ρολόι"), QStringLiteral("DateCBox"));
    EortologioCBox = Check(tr("Εορτολόγιο"), QStringLiteral("EortologioCBox"));
    // Hidden explicitly, so it stays out of sight when the page is shown. It must still exist,
    // because Fields includes it and the entry after it depends on that place being taken.
    EortologioCBox->hide();
    CityEdit = Edit(QStringLiteral("CityEdit"));
    auto *weatherBtn = Button(QStringLiteral("..."), QStringLiteral("BtnWeather"));
    auto *cityRow = new QHBoxLayout;
    cityRow->addWidget(CityEdit, 1);
    cityRow->addWidget(weatherBtn);
    auto *widgetForm = new QFormLayout(widget);
    widgetForm->addRow(QString(), WeatherCBox);
    widgetForm->addRow(tr("Πόλη"), cityRow);
    widgetForm->addRow(QString(), DateCBox);
    widgetForm->addRow(QString(), EortologioCBox);

    connect(ftpTest, &QPushButton::clicked, this, &TAdvertiserPanel::FtpTest);
    connect(weatherBtn, &QPushButton::clicked, this, &TAdvertiserPanel::WeatherTest);
    connect(FolderBtn, &QPushButton::clicked, this, [this] {
        // An empty answer leaves the folder alone. Otherwise the path is made to end in a slash:
        // /home/pictures becomes /home/pictures/, and a path that already ends in one is kept.
        const QString folder = ChooseFolder(FolderEdit->text());
        if (!folder.isEmpty())
            FolderEdit->setText(folder.endsWith(u'/') ? folder : folder + u'/');
    });
    connect(background, &QPushButton::clicked, this, [this] {
        // The dialog starts from the colour in the palette, the only place it is kept. An invalid
        // colour as the answer changes nothing.
        const QColor colour = ChooseColor(TestPanel->palette().color(QPalette::Window));
        if (colour.isValid())
            SetPanelColour(TestPanel, ColorToNumber(colour), true);
    });
    connect(foreground, &QPushButton::clicked, this, [this] {
        const QColor colour = ChooseColor(TestPanel->palette().color(QPalette::WindowText));
        if (colour.isValid())
            SetPanelColour(TestPanel, ColorToNumber(colour), false);
    });
    connect(fontButton, &QPushButton::clicked, this, [this] {
        // The chooser works on a copy, so a refused dialog leaves both m_previewFont and the
        // preview as they were.
        QFont font = m_previewFont;
        if (ChooseFont(font)) {
            m_previewFont = font;
            TestPanel->setFont(font);
        }
    });

    // Connecting does not run the slot. Until one of these two controls changes or
    // UpdatePictureSource is called directly, FtpPanel and AreaPanel keep the visibility they were
    // built with.
    connect(FolderCBox, &QComboBox::currentIndexChanged, this, &TAdvertiserPanel::UpdatePictureSource);
    connect(FullScreenCBox, &QCheckBox::toggled, this, &TAdvertiserPanel::UpdatePictureSource);
    // Connected after the list is filled, so filling it does not write the label; ResolutionLabel
    // stays empty until the choice changes or UpdateResolution is called.
    connect(MonitorCBox, &QComboBox::currentIndexChanged, this, &TAdvertiserPanel::UpdateResolution);
    // At most one effect can be on, but unlike with radio buttons all three may be off. Each
    // handler holds its own copy of the list, since the local one is gone by the time a box is
    // clicked.
    const QList<QCheckBox *> effects{MsgStaticCBox, ScrollingCBox, BlinkingCBox};
    for (QCheckBox *mode : effects) {
        connect(mode, &QCheckBox::toggled, this, [mode, effects](bool checked) {
            if (!checked)
                return;
            // Unchecking the others raises toggled again with false, which returns at once above,
            // so the handlers do not keep calling each other.
            for (QCheckBox *other : effects) {
                if (other != mode)
                    other->setChecked(false);
            }
        });
    }
    connect(AdvMessage1Edit, &QLineEdit::textChanged, TestPanel, &QLabel::setText);
    connect(BlinkTrackBar, &QSlider::valueChanged, this, [this](int value) {
        // One step is half a second: 1 shows 0.5, 3 shows 1.5 and the top value 7 shows 3.5. The
        // division by 10.0 keeps the fraction.
        BlinkLabel->setText(QString::number(value * 5 / 10.0, 'g', 3) + tr("δευτ."));
    });
}

// Pairs each setting with a way to read it from the panel and a way to put it back. Settings
// without a matching single control, such as the colours and the font parts, get their own lambdas
// first. These capture the panel, so the list must not be used after the panel is destroyed.
std::vector<TSettingsField> TAdvertiserPanel::Fields()
{
    const TSettingsField orientation = NumberField(
        [this] { return OrientationPortrait->isChecked() ? 1 : (OrientationLandscape->isChecked() ? 0 : -1); },
        [this](qint64 value) {
            // Qt ignores setChecked(false) on the checked button of an exclusive group, so the
            // change comes from the call with true: for 1 with Landscape checked, the first call
            // does nothing and checking Portrait then clears Landscape. A value other than 0 or 1
            // leaves an earlier choice standing.
            OrientationLandscape->setChecked(value == 0);
            OrientationPortrait->setChecked(value == 1);
        });
    const TSettingsField background = NumberField(
        [this] { return ColorToNumber(TestPanel->palette().color(QPalette::Window)); },
        [this](qint64 value) { SetPanelColour(TestPanel, int(value), true); });
    const TSettingsField foreground = NumberField(
        [this] { return ColorToNumber(TestPanel->palette().color(QPalette::WindowText)); },
        [this](qint64 value) { SetPanelColour(TestPanel, int(value), false); });
    const TSettingsField fontName{[this] { return m_previewFont.family(); },
                                  [this](TFieldReader &reader, int n) {
                                      const auto value = reader.Text(n);
                                      // Without a value the font stays as it is, and the false
                                      // returned below tells the caller so.
                                      if (value) {
                                          m_previewFont.setFamily(*value);
                                          TestPanel->setFont(m_previewFont);
                                      }
                                      return bool(value);
                                  }};
    const TSettingsField fontSize = NumberField(
        [this] { return m_previewFont.pointSize(); },
        [this](qint64 value) {
            // pointSize() gives -1 for a font sized in pixels, and Qt rejects sizes of 0 or less.
            // Such a stored number therefore keeps the current size.
            if (value > 0)
                m_previewFont.setPointSize(int(value));
            TestPanel->setFont(m_previewFont);
        });
    const TSettingsField fontStyle{[this] {
                                       // The combination is tested first, because a font that is
                                       // both bold and italic would otherwise match the test for
                                       // bold alone. A plain font gives an empty text.
                                       if (m_previewFont.bold() && m_previewFont.italic())
                                           return QStringLiteral("bi");
                                       if (m_previewFont.bold() && !m_previewFont.underline() && !m_previewFont.strikeOut())
                                           return QStringLiteral("b");
                                       if (m_previewFont.italic() && !m_previewFont.underline() && !m_previewFont.strikeOut())
                                           return QStringLiteral("i");
                                       return QString();
                                   },
                                   [this](TFieldReader &reader, int n) {
                                       const auto value = reader.Text(n);
                                       if (value) {
                                           // Each letter is looked for on its own, so "bi" and
                                           // "ib" mean the same, and an empty text clears both.
                                           // Both are set from the one value, so a style left from
                                           // before does not linger.
                                           m_previewFont.setBold(value->contains(u'b'));
                                           m_previewFont.setItalic(value->contains(u'i'));
                                           TestPanel->setFont(m_previewFont);
                                       }
                                       return bool(value);
                                   }};
    // The entries carry no name, and a setter is told only the number n of the field to read, so
    // the order of this list is part of the stored format. Moving or removing an entry would shift
    // the ones after it onto other settings.
    return {ListField(FolderCBox),       TextField(FolderEdit),      TextField(FTPUserEdit),
            SecretField(FTPPasswordEdit), TextField(FTPIpEdit),      TextField(FTPPortEdit),
            SpinField(IntervalSEdit),    ListField(AspectRatioCBox), CheckField(TwoPagesCBox),
            ListField(MonitorCBox),      orientation,                CheckField(FullScreenCBox),
            SpinField(xSEdit),           SpinField(ySEdit),          SpinField(WidthSEdit),
            SpinField(HeightSEdit),      TextField(AdvMessage1Edit), TextField(AdvMessage2Edit),
            background,                  foreground,                 fontName,
            fontSize,                    fontStyle,                  ListField(MessagePositionCBox),
            CheckField(MsgStaticCBox),   CheckField(ScrollingCBox),  CheckField(BlinkingCBox),
            SliderField(ScrollTrackBar), SliderField(BlinkTrackBar), CheckField(WeatherCBox),
            CheckField(DateCBox),        CheckField(EortologioCBox), TextField(CityEdit)};
}

void TAdvertiserPanel::SetPanelColour(QLabel *panel, int colour, bool background)
{
    // The palette is copied, changed in one role and set again, so changing the background keeps
    // the text colour and the other way round.
    QPalette palette = panel->palette();
    palette.setColor(background ? QPalette::Window : QPalette::WindowText, ColorFromNumber(colour));
    panel->setPalette(palette);
}

void TAdvertiserPanel::UpdatePictureSource()
{
    // No selection, index -1, counts as local. FolderEdit stays visible for both sources; only the
    // button that browses for a folder goes away with FTP.
    const bool ftp = FolderCBox->currentIndex() == 1;
    FolderBtn->setVisible(!ftp);
    FtpPanel->setVisible(ftp);
    AreaPanel->setVisible(!FullScreenCBox->isChecked());
}

void TAdvertiserPanel::UpdateResolution()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = MonitorCBox->currentIndex();
    // The index is -1 when nothing is selected, and it can pass the end when a screen was removed
    // after the list was filled.
    if (index < 0 || index >= screens.size()) {
        ResolutionLabel->clear();
        return;
    }
    // Qt gives the geometry in device-independent pixels: a 3840 x 2160 screen at a scale factor
    // of 2 shows as 1920 x 1080.
    const QSize size = screens.at(index)->geometry().size();
    ResolutionLabel->setText(QStringLiteral("%1 x %2 pixel").arg(size.width()).arg(size.height()));
}

void TAdvertiserPanel::FtpTest()
{
    TCursorGuard busy;
    bool connected = false;
    try {
        // A module of its own for the test, filled from the edit fields whether or not they have
        // been saved. It is destroyed at the end of the try block, before the result is shown.
        TFtpDataModule ftp;
        bool portOk = false;
        const int port = FTPPortEdit->text().trimmed().toInt(&portOk);
        // A port text that is not a number is passed as 0: " 2121 " gives 2121, while an empty
        // field or "abc" gives 0.
        ftp.SetConnection(FTPIpEdit->text(), FTPUserEdit->text(), FTPPasswordEdit->text(), portOk ? port : 0, false);
        connected = ftp.Connect();
        if (connected)
            ftp.Disconnect();
    } catch (const std::exception &) {
        // Also needed when Disconnect throws after a successful Connect, as connected is already
        // true by then; the test then counts as failed.
        connected = false;
    }
    // Restored by hand, because the guard itself would give the cursor back only at the end of the
    // method, after the message.
    busy.Restore();
    if (connected)
        ShowMessageKind(tr("Η σύνδεση ήταν επιτυχής"), QString(), MessageIcon::Information);
    else
        ShowMessageKind(tr("Αποτυχία σύνδεσης"), QString(), MessageIcon::Error);
}

void TAdvertiserPanel::WeatherTest()
{
    // The temperature lookup is a hook that may not be set, so it is checked before the call
    // further down.
    if (!StationHooks().CurrentTemperature) {
        // The text is looked up under the context T_Cash2Form; tr() would search under this class
        // and miss a translation kept there.
        ShowMessageKind(QCoreApplication::translate("T_Cash2Form", "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση"),
                        QString(), MessageIcon::Warning);
        return;
    }
    QString temperature;
    QString error;
    // The hook reports failure by returning false and gives the reason in error; without a reason
    // no message appears.
    if (StationHooks().CurrentTemperature(CityEdit->text(), temperature, error))
        ShowMessageKind(tr("θερμοκρασία ") + temperature + QStringLiteral("°C"), QString(), MessageIcon::Information);
    else if (!error.isEmpty())
        ShowMessageKind(error, QString(), MessageIcon::Warning);
}
