/*
 * Numbers and labels the waiter terminals' menu keys, writes and reads their touch-key lines,
 * handles integers inside a binary blob and checks category codes, without keeping any state
 * between calls.
 */
#include "FnbRules.h"

#include <devices/station/TouchKeyFile.h>

#include <core/text/codepages.h>

#include <QtEndian>

namespace {

constexpr char FieldEnd = 30;

// An unset value still writes its terminator, so later fields keep their places: Id 201 without a
// Desc gives "201" and two terminators.
void AddNumber(QByteArray &line, const std::optional<int> &value)
{
    if (value)
        line += QByteArray::number(*value);
    line += FieldEnd;
}

void AddText(QByteArray &line, const std::optional<QString> &value)
{
    if (value)
        line += ConvertCodePage(*value, CodePageWindowsGreek);
    line += FieldEnd;
}

} // namespace

int WaiterKeyId(int button, int page)
{
    // Button 3 on page 2 gives 201 + 3 + 15 x 2 = 234.
    return WaiterFirstMenuKey + button + WaiterKeysPerPage * page;
}

QString WaiterKeysLabel(int page)
{
    return QStringLiteral("Keys %1-%2").arg(WaiterKeysPerPage * page + 1).arg(WaiterKeysPerPage * (page + 1));
}

QByteArray WaiterTouchKeyLine(const TWaiterTouchKey &key)
{
    QByteArray line;
    AddNumber(line, key.Id);
    AddText(line, key.Desc);
    AddText(line, key.Data);
    AddNumber(line, key.Color);
    AddNumber(line, key.FontColor);
    AddNumber(line, key.FontSize);
    AddNumber(line, key.Level);
    return line + "\r\n";
}

TWaiterTouchKey ParseWaiterTouchKeyLine(const QByteArray &line)
{
    // The station's touch-key line without its two dates.
    const TouchKeys::TTouchKeyLine read = TouchKeys::ReadLine(line, QString());
    return {read.Id, read.Desc, read.Data, read.Color, read.FontColor, read.FontSize, read.Level};
}

qint32 FeatureDataInt(const QByteArray &data, int index)
{
    char bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // In a 6-byte blob, index 1 covers positions 4 to 7: 4 and 5 are read, 6 and 7 stay 0.
        const qsizetype at = qsizetype(index) * 4 + i;
        if (at < data.size())
            bytes[i] = data.at(at);
    }
    return qFromLittleEndian<qint32>(bytes);
}

QByteArray SetFeatureDataInts(QByteArray data, const QList<qint32> &values)
{
    const qsizetype needed = values.size() * 4;
    // Two values need 8 bytes: a 6-byte blob gains two, a 12-byte one keeps its last four.
    if (data.size() < needed)
        data.append(QByteArray(needed - data.size(), '\0'));
    for (qsizetype i = 0; i < values.size(); ++i)
        qToLittleEndian<qint32>(values.at(i), data.data() + i * 4);
    return data;
}

bool IsAddOnCategoryCode(const QString &code)
{
    if (code.isEmpty())
        return false;
    // Accepts ASCII digits only; QChar::isDigit would also take those of other scripts.
    for (const QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
