#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The touch keys of a POS group (POSTOUCHKEY) without the icon: the default
// layouts of the two parts and the ".ftk" file, one line per key of nine
// fields each ended by the byte 0x1E, texts in code page 1253.
namespace TouchKeys {

// Pad keys 1 to 16 (always level 0), control keys 31 to 60, menu keys
// 201 + 28p to 228 + 28p on menu page p.
inline constexpr int PadFirst = 1;
inline constexpr int PadLast = 16;
inline constexpr int ControlFirst = 31;
inline constexpr int ControlLast = 60;
inline constexpr int MenuFirst = 201;
inline constexpr int MenuKeysPerPage = 28;
// The left part (pad and control keys) holds the ids up to this one.
inline constexpr int LeftPartLast = 60;

// The colour a new key gets (0xA0A0A0).
inline constexpr int NewKeyColor = 0xA0A0A0;

struct TTouchKey
{
    int Id = 0;
    int Level = 0;
    QString Desc;
    QString Data;
    int Color = NewKeyColor;
    int FontColor = 0;
    int FontSize = 8;
    QDate Date1;
    QDate Date2;
};

// A file line read field by field: a field that was missing, blank or did not
// convert stays unset.
struct TTouchKeyLine
{
    std::optional<int> Id;
    std::optional<QString> Desc;
    std::optional<QString> Data;
    std::optional<int> Color;
    std::optional<int> FontColor;
    std::optional<int> FontSize;
    std::optional<int> Level;
    std::optional<QDate> Date1;
    std::optional<QDate> Date2;
};

// The default keys of the left part (pad and control keys) or of the right part (menu keys).
QList<TTouchKey> DefaultKeys(bool leftPart);
// Does a key id belong to a part as the file loads it: left up to 60, right above 60.
bool InPart(int id, bool leftPart);

// The system's short date format, which the file's dates follow.
QString FileDateFormat();
// One line of the file with its CR LF. A text holding the byte 0x1E or a line
// break would break the line: such characters are written as blanks and
// changed is set.
QByteArray WriteLine(const TTouchKey &key, const QString &dateFormat, bool *changed = nullptr);
// One line as read from the file (without its line end).
TTouchKeyLine ReadLine(const QByteArray &line, const QString &dateFormat);

} // namespace TouchKeys
