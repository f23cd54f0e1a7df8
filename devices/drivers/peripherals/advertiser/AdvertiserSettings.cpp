/*
 * Turns the settings text into a TAdvertiserSettings by field number, counting from 1. Read takes
 * the fields one by one through Number and Flag, which give 0 or false for unusable text, so a
 * damaged field does not stop the others. Ratio later turns the stored index into the number used
 * for the picture size.
 */
#include "AdvertiserSettings.h"

#include <core/numbers/TextHelpers.h>
#include <core/security/SLib.h>

#include <array>
#include <exception>

namespace AdvertiserFields {

// Blanks around the number are dropped first, so " 5 " reads as 5.
int Number(const QString &text, int n)
{
    return ExtractRSField(text, n).trimmed().toInt();
}

// The field is compared untrimmed with "1", so " 1", "01" and "2" all count as false.
bool Flag(const QString &text, int n)
{
    return ExtractRSField(text, n) == QStringLiteral("1");
}

} // namespace AdvertiserFields

TAdvertiserSettings TAdvertiserSettings::Read(const QString &text)
{
    using AdvertiserFields::Flag;
    using AdvertiserFields::Number;
    TAdvertiserSettings s;
    s.PictureSource = Number(text, 1);
    s.Folder = ExtractRSField(text, 2);
    s.FtpUser = ExtractRSField(text, 3);
    try {
        s.FtpPassword = PasswordFromScrambledText(ExtractRSField(text, 4));
    } catch (const std::exception &) {
        // A password that cannot be unscrambled becomes empty, and the remaining fields are still
        // read.
        s.FtpPassword.clear();
    }
    s.FtpHost = ExtractRSField(text, 5);
    s.FtpPort = Number(text, 6);
    s.SecondsPerPicture = Number(text, 7);
    // Valid indexes are 0 to 7, so 9 becomes 7 and -2 becomes 0.
    s.AspectRatio = qBound(0, Number(text, 8), RatioCount - 1);
    s.TwoPictures = Flag(text, 9);
    s.Monitor = Number(text, 10);
    s.Layout = Number(text, 11);
    s.FullScreen = Flag(text, 12);
    s.Left = Number(text, 13);
    s.Top = Number(text, 14);
    s.Width = Number(text, 15);
    s.Height = Number(text, 16);
    s.Message1 = ExtractRSField(text, 17);
    s.Message2 = ExtractRSField(text, 18);
    s.MessageBackground = Number(text, 19);
    s.MessageColour = Number(text, 20);
    s.FontName = ExtractRSField(text, 21);
    s.FontSize = Number(text, 22);
    s.FontStyle = ExtractRSField(text, 23);
    // Read as a number and not through Flag, so " 1" and "01" count as true here.
    s.MessageAtTop = Number(text, 24) == 1;
    s.ShowMessage = Flag(text, 25);
    s.ScrollMessage = Flag(text, 26);
    s.BlinkMessage = Flag(text, 27);
    s.ScrollStep = Number(text, 28);
    s.BlinkPeriod = Number(text, 29);
    s.ShowWeather = Flag(text, 30);
    s.ShowClock = Flag(text, 31);
    s.Flag32 = Flag(text, 32);
    s.City = ExtractRSField(text, 33);
    return s;
}

double TAdvertiserSettings::Ratio() const
{
    // One entry for each index, so RatioCount must change together with this table. Index 0 gives
    // 1.0 and index 7 gives 3.0. The index is clamped again because AspectRatio is a public member
    // and can be set without Read.
    static constexpr std::array<double, RatioCount> ratios{1.0, 1.25, 1.33, 1.4, 1.5, 1.6, 1.78, 3.0};
    return ratios[size_t(qBound(0, AspectRatio, RatioCount - 1))];
}
