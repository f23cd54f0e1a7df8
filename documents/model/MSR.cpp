/*
 * Splits the text of a card reader into two tracks and reads card number, holder and expiry out of
 * them on request. SetTrackData has to run first, since the getters search the stored tracks anew
 * at each call and keep no result. Expiry texts from either track end in CardExpiryMonthEnd, which
 * checks the digits and makes the date. Text that can't be read gives an empty string or a null
 * date.
 */
#include "MSR.h"

namespace {

// The character at position i of the first text is what the key of the character
// at position i of the second types under the Greek layout.
const QString &GreekKeys()
{
    // Must stay as long as the Latin list, position for position, because an index found here is
    // used there unchecked. Both cases are listed since the search is case-sensitive; ';' and 'ς'
    // pair with 'Q' and 'W'.
    static const QString keys = QStringLiteral("ερτυθιοπασδφγηξκλζχψωβνμ;ςΕΡΤΥΘΙΟΠΑΣΔΦΓΗΞΚΛΖΧΨΩΒΝΜ");
    return keys;
}

const QString &LatinKeys()
{
    static const QString keys = QStringLiteral("ertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM");
    return keys;
}

bool IsDigits(QStringView text)
{
    // Stricter than toInt(), which would let a sign or surrounding blanks through; an empty text
    // is refused too.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The expiry of a YYMM text.
QDate ExpiryFromYYMM(const QString &text)
{
    if (text.size() < 4)
        return {};
    // Year comes first in the text: "2802" passes month "02" and year "28". Anything after the
    // fourth character is ignored.
    return CardExpiryMonthEnd(QStringView(text).mid(2, 2), QStringView(text).mid(0, 2));
}

} // namespace

QDate CardExpiryMonthEnd(QStringView month, QStringView year)
{
    if (!IsDigits(month) || !IsDigits(year) || year.size() > 4 || month.size() > 2)
        return {};
    int fullYear = year.toInt();
    // "79" becomes 1979, falls below 1980 and ends as 2079; "80" stays 1980. Years from 100 up are
    // taken as written.
    if (fullYear < 100) {
        fullYear += 1900;
        if (fullYear < 1980)
            fullYear += 100;
    }
    const int monthNumber = month.toInt();
    if (monthNumber < 1 || monthNumber > 12)
        return {};
    // Going one month on and one day back finds the month's length, leap years included: 02 of
    // 2028 goes to 1 March, then 29 February 2028.
    return QDate(fullYear, monthNumber, 1).addMonths(1).addDays(-1);
}

QString GreekLayoutToLatin(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        // Characters missing from the Greek list, such as digits, blanks and Latin letters, stay
        // as they are.
        const qsizetype at = GreekKeys().indexOf(c);
        if (at >= 0)
            c = LatinKeys().at(at);
    }
    return result;
}

void TMSR::SetTrackData(const QString &text)
{
    m_text = text;
    // Cleared first because characters are appended below; otherwise a second card would be added
    // to the first. "%B12^ΔΟΕ^2802?;12=2802?" leaves "B12^ΔΟΕ^2802" and "12=2802".
    m_track1.clear();
    m_track2.clear();
    QString *reading = nullptr;
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            reading = &m_track1;
        else if (c == QLatin1Char(';'))
            reading = &m_track2;
        else if (c == QLatin1Char('?'))
            reading = nullptr;
        else if (reading)
            reading->append(c);
    }
}

QString TMSR::GetCardNumber() const
{
    const qsizetype caret = m_track1.indexOf(QLatin1Char('^'));
    // A '^' in track 1 settles the answer, so track 2 is read only when there is none. "B12^ΔΟΕ"
    // is cut to "B12", then to "12".
    if (caret >= 0)
        return m_track1.left(caret).mid(1);
    const qsizetype equals = m_track2.indexOf(QLatin1Char('='));
    if (equals >= 0)
        return m_track2.left(equals);
    return {};
}

QString TMSR::GetCardHolder() const
{
    const qsizetype first = m_track1.indexOf(QLatin1Char('^'));
    if (first < 0)
        return {};
    const qsizetype second = m_track1.indexOf(QLatin1Char('^'), first + 1);
    if (second < 0)
        return {};
    // With '^' at 3 and 7, the three characters from 4 on are taken: "ΔΟΕ", which becomes "DOE".
    return GreekLayoutToLatin(m_track1.mid(first + 1, second - first - 1)).toUpper();
}

QDate TMSR::GetExpiryDate() const
{
    const qsizetype first = m_track1.indexOf(QLatin1Char('^'));
    const qsizetype second = first < 0 ? -1 : m_track1.indexOf(QLatin1Char('^'), first + 1);
    if (second >= 0) {
        // A track 1 date counts only when valid; otherwise track 2 still gets its turn, unlike in
        // GetCardNumber.
        const QDate date = ExpiryFromYYMM(m_track1.mid(second + 1));
        if (date.isValid())
            return date;
    }
    const qsizetype equals = m_track2.indexOf(QLatin1Char('='));
    if (equals >= 0)
        return ExpiryFromYYMM(m_track2.mid(equals + 1));
    return {};
}

bool TMSR::HasExpiryDate() const
{
    return GetExpiryDate().isValid();
}
