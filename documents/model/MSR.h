#pragma once

#include <QDate>
#include <QString>

// TMSR: the text a magnetic-card reader types in keyboard mode, read into its
// tracks, card number, holder and expiry. The text is kept only while the
// object lives; nothing of it is written anywhere.
class TMSR final
{
public:
    // Keeps the text and reads its tracks: '%' starts track 1, ';' track 2, '?'
    // ends the track being read; characters outside a track are dropped.
    void SetTrackData(const QString &text);

    // From track 1 the text before the first '^' without its format code, else
    // from track 2 the text before the '='; empty when neither holds one.
    QString GetCardNumber() const;
    // Track 1 between the first and the second '^', typed back from the Greek
    // keyboard layout into Latin letters and upper-cased.
    QString GetCardHolder() const;
    // The last day of the YYMM month that follows the holder in track 1 (or the
    // '=' in track 2); a null date when none can be read. YY below 80 is 20YY.
    QDate GetExpiryDate() const;
    bool HasExpiryDate() const;

    const QString &Track1() const { return m_track1; }
    const QString &Track2() const { return m_track2; }

private:
    QString m_text;
    QString m_track1;
    QString m_track2;
};

// The last day of a card's expiry month; a year below 100 is 19YY from 80 on,
// else 20YY. Null unless both are digits and the month is 1 to 12.
QDate CardExpiryMonthEnd(QStringView month, QStringView year);

// A text typed under the Greek keyboard layout made the Latin text of the same keys.
QString GreekLayoutToLatin(const QString &text);
