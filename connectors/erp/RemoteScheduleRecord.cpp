/*
 * Converts the schedule between its fixed binary layout and fields, and decides whether an update
 * is due. Times are held as days since a fixed epoch with the time of day as the fraction, so the
 * due rule is plain arithmetic on doubles. The raw bytes travel with the record from Overlaid to
 * ToBytes.
 */
#include "RemoteScheduleRecord.h"

#include "BinaryRecord.h"

#include <cmath>

namespace {
constexpr int KindOffset = 0;
constexpr int ModeOffset = 4;
constexpr int PcNameOffset = 8;
constexpr int PcNameCapacity = 39;
constexpr int WeekdaysOffset = 48;
// The 32 bytes up to the next offset hold four doubles of 8 bytes; more times would run into the
// window fields.
constexpr int TimesOffset = 56;
constexpr int WindowFromOffset = 88;
constexpr int WindowToOffset = 96;
constexpr int PeriodOffset = 104;
constexpr int LastRunOffset = 112;
constexpr qint64 MillisecondsPerDay = 86400000;

QDateTime Epoch()
{
    // Day zero of the Delphi and OLE date format; 1 January 1900 at noon counts as 2.5.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

double TimeOfDay(const QDateTime &moment)
{
    return static_cast<double>(moment.time().msecsSinceStartOfDay()) / MillisecondsPerDay;
}
} // namespace

TRemoteScheduleRecord TRemoteScheduleRecord::FromBytes(const QByteArray &stored)
{
    return TRemoteScheduleRecord().Overlaid(stored);
}

TRemoteScheduleRecord TRemoteScheduleRecord::Overlaid(const QByteArray &stored) const
{
    TBinaryRecord bytes(Size);
    bytes.Overlay(ToBytes());
    // The stored bytes go on last so that they prevail over this record's own values.
    bytes.Overlay(stored);
    TRemoteScheduleRecord record;
    record.m_raw = bytes.Bytes();
    record.BackOfficeKind = bytes.Int32At(KindOffset);
    record.UpdateMode = bytes.Int32At(ModeOffset);
    record.PcName = bytes.TextAt(PcNameOffset, PcNameCapacity);
    record.Weekdays = bytes.Int32At(WeekdaysOffset);
    for (int i = 0; i < TimeCount; ++i)
        record.Times[i] = bytes.DoubleAt(TimesOffset + 8 * i);
    record.WindowFrom = bytes.DoubleAt(WindowFromOffset);
    record.WindowTo = bytes.DoubleAt(WindowToOffset);
    record.PeriodMinutes = bytes.Int32At(PeriodOffset);
    record.LastRun = bytes.DoubleAt(LastRunOffset);
    return record;
}

QByteArray TRemoteScheduleRecord::ToBytes() const
{
    TBinaryRecord bytes(Size);
    // Starting from the raw bytes preserves those no field covers, such as 108 to 111, when a
    // loaded record is stored again.
    bytes.Overlay(m_raw);
    bytes.SetInt32(KindOffset, BackOfficeKind);
    bytes.SetInt32(ModeOffset, UpdateMode);
    bytes.SetText(PcNameOffset, PcNameCapacity, PcName);
    bytes.SetInt32(WeekdaysOffset, Weekdays);
    for (int i = 0; i < TimeCount; ++i)
        bytes.SetDouble(TimesOffset + 8 * i, Times[i]);
    bytes.SetDouble(WindowFromOffset, WindowFrom);
    bytes.SetDouble(WindowToOffset, WindowTo);
    bytes.SetInt32(PeriodOffset, PeriodMinutes);
    bytes.SetDouble(LastRunOffset, LastRun);
    return bytes.Bytes();
}

double DateTimeToDays(const QDateTime &moment)
{
    const QDateTime epoch = Epoch();
    return static_cast<double>(epoch.msecsTo(QDateTime(moment.date(), moment.time()))) / MillisecondsPerDay;
}

QDateTime DaysToDateTime(double days)
{
    // Rounding to the nearest millisecond keeps a fraction that a double cannot hold exactly from
    // losing one.
    return Epoch().addMSecs(std::llround(days * MillisecondsPerDay));
}

bool IsRemoteUpdateDue(const TRemoteScheduleRecord &record, const QDateTime &now)
{
    const int weekdayBit = now.date().dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    // Wednesday is bit 3, mask value 8. With Weekdays 0 no day is ever due.
    if ((record.Weekdays & (1 << weekdayBit)) == 0)
        return false;
    const double today = DateTimeToDays(QDateTime(now.date(), QTime(0, 0)));
    const double time = TimeOfDay(now);
    // In a mode handled by neither branch this stays midnight, so one run a day satisfies the
    // rule.
    double due = today;
    if (record.UpdateMode == TRemoteScheduleRecord::FixedTimes) {
        double best = 0;
        // Finds the latest time already passed. With 0.25 and 0.5 set and now at 0.6, due is today
        // + 0.5: a last run at 0.3 is too old, one at 0.52 is not. Several missed times lead to a
        // single run.
        for (double t : record.Times)
            if (t >= 0 && t <= time && t > best)
                best = t;
        due = today + best;
    } else if (record.UpdateMode == TRemoteScheduleRecord::Periodic) {
        if (record.WindowFrom < 0 || record.WindowTo < 0 || record.PeriodMinutes <= 0)
            return false;
        // 1440 minutes make a day, so a period of 36 gives 0.025: the last run must lie more than
        // 36 minutes back.
        due = DateTimeToDays(now) - record.PeriodMinutes / 1440.0;
    }
    return record.LastRun < due;
}
