/*
 * Converts between the stored text of a key map and a list of key codes, and builds two ready
 * maps. KeysOfMap and MapOfKeys swap the two marks for an unmapped key, 255 in the text and 0 in
 * the list, and both give KeyCount entries whatever the length of the input.
 */
#include "StationKeyMap.h"

#include <QByteArray>

namespace StationKeyMap {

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
        // A 0 or a 255 in the list is stored as 255 and comes back from KeysOfMap as 0.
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
    // The cast keeps each byte in 0 to 255, so ff becomes character 255, the NotMapped mark.
    for (const char byte : table)
        map += QChar(quint8(byte));
    return map;
}

} // namespace StationKeyMap
