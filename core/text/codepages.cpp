/*
 * Converts text to and from the one-byte Greek alphabets of printers, displays and scales. For
 * each alphabet a table is built once, with one byte per letter at that letter's place in
 * GreekLetters::All, so the place links a letter and its byte in both directions. Characters that
 * aren't in the table go through the standard code page named by baseCodec. Several alphabets give
 * the same byte to different letters, so converting there and back can lose case and accents.
 */
#include "codepages.h"

#include "greekletters.h"
#include "singlebytecodec.h"

#include <array>

namespace {

using GreekLetters::All;
using GreekLetters::Count;
using GreekLetters::PlainCapital;

// Size of the table array and upper bound for ids; an id of 20 or more counts as having no table.
constexpr int IdCount = 20;

// The fourteen capitals that have a Latin look-alike, and those letters.
constexpr std::u16string_view LookAlikeGreek = u"ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ";
constexpr std::string_view LookAlikeLatin = "ABEZHIKMNOPTYX";
// The ten capitals without one, in the order the device tables list them.
constexpr std::u16string_view OtherCapitals = u"ΓΔΘΛΞΠΣΦΨΩ";

// The two strings above run in parallel: Ρ stands at index 10 and so does P. Returns '\0' when
// there is no look-alike, which callers use as "false".
char latinLookAlike(QChar capital)
{
    const auto at = LookAlikeGreek.find(capital.unicode());
    return at == std::u16string_view::npos ? '\0' : LookAlikeLatin[at];
}

char byteIn(const SingleByteCodec &codec, QChar c)
{
    return codec.encode(c.unicode()).value_or('?');
}

// The DOS tables print ΐ and ΰ as ϊ and ϋ (737 has no code for them).
QChar withoutTonosOnDialytika(QChar letter)
{
    if (letter == u'ΐ')
        return u'ϊ';
    if (letter == u'ΰ')
        return u'ϋ';
    return letter;
}

// Expects a plain Greek capital. Any other character would give -1, and tableByte uses the result
// to index its 24-letter strings.
qsizetype capitalIndex(QChar capital)
{
    return qsizetype(GreekLetters::Capitals.find(capital.unicode()));
}

// One of the 69 letters (by table place) in the alphabet of the id.
char tableByte(int id, qsizetype place)
{
    const SingleByteCodec &cp737 = SingleByteCodec::cp737();
    const SingleByteCodec &cp869 = SingleByteCodec::cp869();
    const SingleByteCodec &cp1253 = SingleByteCodec::cp1253();
    const QChar letter(All[place]);
    const QChar capital = PlainCapital(letter);
    // An id with a table needs its own case here, or the default fills that table with zero bytes.
    switch (id) {
    case CodePageDosGreek:
        return byteIn(cp737, withoutTonosOnDialytika(letter));
    case CodePageDosCapitals:
        return byteIn(cp737, capital);
    case CodePageWindowsGreek:
        return byteIn(cp1253, letter);
    case CodePageWindowsCapitals:
        return byteIn(cp1253, GreekLetters::AccentedCapital(letter));
    case CodePageDisplayCd5220:
        if (const char latin = latinLookAlike(capital))
            return latin;
        return byteIn(cp1253, capital);
    case CodePageDisplaySdl216:
        return byteIn(cp1253, capital);
    case CodePageDosGreek2:
    case CodePageDosGreek2Alt:
        return byteIn(cp869, withoutTonosOnDialytika(letter));
    case CodePageDosGreek2Capitals:
    case CodePageDosGreek2CapitalsAlt:
        return byteIn(cp869, capital);
    case CodePageDisplayLd220:
    case CodePageDisplayLd220Alt:
        // Just these three letters take their Latin byte; the other capitals keep the 737 one.
        if (capital == u'Α' || capital == u'Β' || capital == u'Χ')
            return latinLookAlike(capital);
        return byteIn(cp737, capital);
    case CodePageLatinAlphabet:
        return "ABCDEFGHIJKLMNOPQRSTUVWX"[capitalIndex(capital)];
    case CodePageScaleDp500:
        if (const char latin = latinLookAlike(capital))
            return latin;
        // The ten capitals take consecutive codes in the order of OtherCapitals: Γ is 0x92 and Ω,
        // at index 9, is 0x9B.
        return char(0x92 + OtherCapitals.find(capital.unicode()));
    case CodePageDisplayMustek: {
        // Runs parallel to OtherCapitals, so Γ gets 0xDB and Δ 0xB3.
        static constexpr std::array<uchar, 10> codes = {0xDB, 0xB3, 0xB6, 0xE1, 0xF6, 0xE2, 0xBF, 0xBD, 0x9D, 0xBE};
        if (const char latin = latinLookAlike(capital))
            return latin;
        return char(codes[OtherCapitals.find(capital.unicode())]);
    }
    case CodePageDisplayPartner: {
        // Accented and dialytika letters show without their marks, in their case.
        const QChar plain = GreekLetters::WithoutAccent(letter);
        if (plain == u'Α' || plain == u'Β' || plain == u'Χ')
            return latinLookAlike(plain);
        return byteIn(cp737, plain);
    }
    case CodePageDisplayPosiflex: {
        static constexpr std::array<uchar, 10> codes = {0xD4, 0x20, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDC, 0xDD, 0xDE};
        const QChar plain = GreekLetters::WithoutAccent(letter);
        const qsizetype plainPlace = GreekLetters::IndexOf(plain);
        // Places from 24 up are handled as small letters with consecutive codes: place 24 gives
        // 0xE1, place 25 gives 0xE2. Lower places are capitals and go through the look-alikes and
        // the list above.
        if (plainPlace >= 24)
            return char(0xE1 + (plainPlace - 24));
        if (const char latin = latinLookAlike(plain))
            return latin;
        return char(codes[OtherCapitals.find(plain.unicode())]);
    }
    case CodePageTransliteration:
        return "ABGDEZH8IKLMNXOPRSTYFXYW"[capitalIndex(capital)];
    case CodePageGreekKeyboard:
        return "ABGDEZHUIKLMNJOPRSTYFXCV"[capitalIndex(capital)];
    default:
        return '\0';
    }
}

bool hasTable(int id)
{
    return id >= 0 && id < IdCount && id != CodePageNone;
}

const std::array<QByteArray, IdCount> &allTables()
{
    // The lambda runs on the first call only. Ids without a table keep an empty array, which the
    // conversions take as a sign to use the codec alone.
    static const std::array<QByteArray, IdCount> tables = [] {
        std::array<QByteArray, IdCount> built;
        for (int id = 0; id < IdCount; ++id) {
            if (!hasTable(id))
                continue;
            for (qsizetype place = 0; place < Count; ++place)
                built[id] += tableByte(id, place);
        }
        return built;
    }();
    return tables;
}

// The standard code page a table rests on, for the characters that are not letters.
const SingleByteCodec &baseCodec(int id)
{
    switch (id) {
    case CodePageDosGreek:
    case CodePageDosCapitals:
    case CodePageDisplayLd220:
    case CodePageDisplayPartner:
    case CodePageDisplayLd220Alt:
        return SingleByteCodec::cp737();
    case CodePageDosGreek2:
    case CodePageDosGreek2Capitals:
    case CodePageDosGreek2Alt:
    case CodePageDosGreek2CapitalsAlt:
        return SingleByteCodec::cp869();
    // Also serves ids that have no table.
    default:
        return SingleByteCodec::cp1253();
    }
}

} // namespace

QByteArray CodePageTable(int codePageId)
{
    // The id is checked before it is used as an index, so any int may be passed.
    return hasTable(codePageId) ? allTables()[codePageId] : QByteArray();
}

QByteArray ConvertCodePage(const QString &text, int targetId)
{
    const QByteArray table = CodePageTable(targetId);
    const SingleByteCodec &codec = baseCodec(targetId);
    QByteArray bytes;
    bytes.reserve(text.size());
    // Whole code points are walked, so a character stored as a surrogate pair gives one output
    // byte and not two.
    for (const char32_t codePoint : text.toUcs4()) {
        // Without the range check the cast would cut off high bits and could hit a Greek letter:
        // 0x10391 would become 0x0391, Α.
        const qsizetype place = codePoint <= 0xFFFF ? GreekLetters::IndexOf(QChar(char16_t(codePoint))) : -1;
        if (place >= 0 && !table.isEmpty())
            bytes += table.at(place);
        else
            bytes += codec.encode(codePoint).value_or('?');
    }
    return bytes;
}

QString ConvertCodePage(const QByteArray &bytes, int sourceId)
{
    const QByteArray table = CodePageTable(sourceId);
    const SingleByteCodec &codec = baseCodec(sourceId);
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // A blank is always a blank, also where a display table uses it for a letter.
        const qsizetype place = byte == ' ' ? -1 : table.indexOf(byte);
        text += place >= 0 ? QChar(All[place]) : codec.decode(byte);
    }
    return text;
}
