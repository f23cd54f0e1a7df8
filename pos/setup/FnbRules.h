#pragma once

#include <devices/links/WaiterLinkDefaults.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The rules behind the food-and-beverage set-up windows, without windows.

// The menu keys of the waiter terminals: 15 on-screen keys numbered from 201, a
// key on page p (from 0) stored as its number + 15 x p; keys up to 200 are the
// group's fixed keys.
inline constexpr int WaiterFirstMenuKey = 201;
inline constexpr int WaiterKeysPerPage = 15;
inline constexpr int WaiterLastFixedKey = 200;
// Keys a loaded touch-key file may store: those above 60.
inline constexpr int WaiterLowestLoadedKey = 61;
// Colour (0x00BBGGRR), text colour and font size of a new key.
inline constexpr int WaiterKeyColor = 10526880;
inline constexpr int WaiterKeyFontColor = 0;
inline constexpr int WaiterKeyFontSize = 8;

// PK_ID of on-screen key button (0 to 14) on a page.
int WaiterKeyId(int button, int page);
// "Keys %d-%d" of a page: 15 x page + 1 and 15 x (page + 1).
QString WaiterKeysLabel(int page);

// One key of a waiter touch-key file: the seven fields in the file's order; a
// field left empty or that cannot be read is unset.
struct TWaiterTouchKey
{
    std::optional<int> Id;
    std::optional<QString> Desc;
    std::optional<QString> Data;
    std::optional<int> Color;
    std::optional<int> FontColor;
    std::optional<int> FontSize;
    std::optional<int> Level;

    bool operator==(const TWaiterTouchKey &) const = default;
};

// One line of the file: the seven fields each followed by character 30, texts
// as code page 1253 bytes, numbers in decimal, ended by CR LF.
QByteArray WaiterTouchKeyLine(const TWaiterTouchKey &key);
// Reads one line (without or with its line end): the first seven fields ended by
// character 30; fields after them (the dates of a station set-up file) are ignored.
TWaiterTouchKey ParseWaiterTouchKeyLine(const QByteArray &line);

// The little-endian 32-bit integer at index (0, 1, ...) of an IF_DATA blob;
// missing bytes read as 0.
qint32 FeatureDataInt(const QByteArray &data, int index);
// The blob with its first integers replaced by values: a shorter blob is first
// lengthened with zeros; bytes after them are kept.
QByteArray SetFeatureDataInts(QByteArray data, const QList<qint32> &values);

// An add-on category code: digits only.
bool IsAddOnCategoryCode(const QString &code);
