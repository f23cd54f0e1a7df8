#pragma once

#include <QString>

// The advertiser screen's settings text: 34 fields, each ended by the record
// separator (character 30). Numbers are decimal texts; a field that is not one
// counts 0.
struct TAdvertiserSettings
{
    static constexpr int RatioCount = 8;

    int PictureSource = 0;    // 1 FTP into "Adv$Images", 2 "Adv$Images" (emptied), else Folder
    QString Folder;           // the picture folder, or the remote FTP folder
    QString FtpUser;
    QString FtpPassword;      // read back from its stored (scrambled, hexadecimal) form
    QString FtpHost;
    int FtpPort = 0;
    int SecondsPerPicture = 0;
    int AspectRatio = 0;      // 0-7; an index outside is clamped into the table
    bool TwoPictures = false;
    int Monitor = 0;
    int Layout = 0;           // 0 picture above, otherwise at the left
    bool FullScreen = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString Message1;
    QString Message2;
    int MessageBackground = 0; // a Windows colour (0x00BBGGRR)
    int MessageColour = 0;
    QString FontName;
    int FontSize = 0;
    QString FontStyle;         // "b", "i", "bi", anything else plain
    bool MessageAtTop = false;
    bool ShowMessage = false;
    bool ScrollMessage = false;
    bool BlinkMessage = false;
    int ScrollStep = 0;        // tenths of a second
    int BlinkPeriod = 0;       // half seconds
    bool ShowWeather = false;
    bool ShowClock = false;
    bool Flag32 = false;       // kept, not used
    QString City;

    // Fields 1 to 33 of a settings text (34 belongs to the device layer).
    static TAdvertiserSettings Read(const QString &text);
    // The picture width-to-height ratio of AspectRatio.
    double Ratio() const;
};
