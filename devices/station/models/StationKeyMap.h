#pragma once

#include <QList>
#include <QString>

// The station's key map (RC_KEYS), without any widget. The map is 256
// characters: character k + 1 is the key code that key code k is mapped to,
// the character 255 a key not mapped.
namespace StationKeyMap {

inline constexpr int KeyCount = 256;
inline constexpr int NotMapped = 255;

// The key code of each key code 0 to 255 from a stored map; a missing
// character or the character 255 gives 0.
QList<int> KeysOfMap(const QString &map);
// The stored map of 256 key codes: a code of 0 becomes the character 255.
QString MapOfKeys(const QList<int> &keys);
// Every key mapped to itself (character k + 1 is code k).
QString IdentityMap();
// The default map of the IBM 4694 keyboard: 255 characters, no entry for key code 255.
QString Ibm4694DefaultMap();

} // namespace StationKeyMap
