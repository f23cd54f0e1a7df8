#include "StationKeyMap.h"

#include <QByteArray>

namespace StationKeyMap {

QStringList KeyListLines()
{
    QStringList texts;
    texts.reserve(KeyCount);
    for (int code = 0; code < KeyCount; ++code)
        texts << QStringLiteral("key (%1)").arg(code, 3, 10, QLatin1Char('0'));
    const auto name = [&texts](int code, const QString &text) { texts[code] = text; };
    name(8, QStringLiteral("Backspace"));
    name(9, QStringLiteral("Tab"));
    name(13, QStringLiteral("Enter"));
    name(17, QStringLiteral("Ctrl"));
    name(18, QStringLiteral("Alt"));
    name(19, QStringLiteral("Pause"));
    name(20, QStringLiteral("CapsLock"));
    name(27, QStringLiteral("Escape"));
    name(32, QStringLiteral("Spacebar"));
    name(33, QStringLiteral("PgUp"));
    name(34, QStringLiteral("PgDn"));
    name(35, QStringLiteral("End"));
    name(36, QStringLiteral("Home"));
    name(37, QStringLiteral("Cursor Left"));
    name(38, QStringLiteral("Cursor Up"));
    name(39, QStringLiteral("Cursor Right"));
    name(40, QStringLiteral("Cursor Down"));
    name(45, QStringLiteral("Insert"));
    name(46, QStringLiteral("Delete"));
    for (int code = 48; code <= 57; ++code)
        name(code, QString(QChar(code)));
    for (int code = 65; code <= 90; ++code)
        name(code, QString(QChar(code)));
    for (int digit = 0; digit <= 9; ++digit)
        name(96 + digit, QStringLiteral("(numeric pad) %1 ").arg(digit));
    name(106, QStringLiteral("(numeric pad) *"));
    name(107, QStringLiteral("(numeric pad) +"));
    name(109, QStringLiteral("(numeric pad) -"));
    name(110, QStringLiteral("(numeric pad) ."));
    name(111, QStringLiteral("(numeric pad) /"));
    for (int f = 1; f <= 12; ++f)
        name(111 + f, QStringLiteral("F%1").arg(f));
    name(144, QStringLiteral("NumLock"));
    name(145, QStringLiteral("ScrollLock"));
    const QString punctuation = QStringLiteral(";=,-./`");
    for (int i = 0; i < punctuation.size(); ++i)
        name(186 + i, QString(punctuation.at(i)));
    const QString brackets = QStringLiteral("[\\]'");
    for (int i = 0; i < brackets.size(); ++i)
        name(219 + i, QString(brackets.at(i)));
    QStringList lines;
    lines.reserve(KeyCount);
    for (int code = 0; code < KeyCount; ++code)
        lines << QStringLiteral("%1=").arg(code, 3, 10, QLatin1Char('0')) + texts.at(code);
    return lines;
}

QList<int> KeysOfMap(const QString &map)
{
    QList<int> keys;
    keys.reserve(KeyCount);
    for (int code = 0; code < KeyCount; ++code) {
        const int key = code < map.size() ? map.at(code).unicode() : NotMapped;
        keys << (key == NotMapped ? 0 : key);
    }
    return keys;
}

QString MapOfKeys(const QList<int> &keys)
{
    QString map;
    map.reserve(KeyCount);
    for (int code = 0; code < KeyCount; ++code) {
        const int key = code < keys.size() ? keys.at(code) : 0;
        map += QChar(key == 0 ? NotMapped : key);
    }
    return map;
}

QString IdentityMap()
{
    QString map;
    for (int code = 0; code < KeyCount; ++code)
        map += QChar(code);
    return map;
}

QString Ibm4694DefaultMap()
{
    static const QByteArray table = QByteArray::fromHex(
        "ffffffffffffffff0809ffff380d3235"
        "ffffff13ffffffffffffff1b396e3336"
        "202122232425262728ffffffff2d2eff"
        "30313233343536373839ff42454e4b48"
        "ff4142434445464748494a41444d4a47"
        "ff5152535455565758595affffffffff"
        "606162636465666768696a43464f4c49"
        "707172737475767778797a6a37303134"
        "ffffffffffffffffffffff5053255956"
        "ffffffffffffffffffffff5854282657"
        "ffffffffffffffffffffff6f55275a51"
        "ffffffffffffffffffffba6b6d090952"
        "c0ffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffdbdcdddeff"
        "ffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffffff");
    QString map;
    for (const char byte : table)
        map += QChar(quint8(byte));
    return map;
}

} // namespace StationKeyMap
