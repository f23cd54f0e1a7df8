#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The schedule record of the ERP update (REMOTE row -1, 120 bytes): the
// connector kind, the update mode, the computer that runs it, the weekdays, the
// fixed times or the periodic window and period, and the moment of the last run.
// Times are fractions of a day, -1 when not set; the last run counts days since
// 1899-12-30, 0 for never.
struct TRemoteScheduleRecord
{
    static constexpr int Size = 120;
    static constexpr int TimeCount = 4;
    enum Mode { Manual = 0, FixedTimes = 1, Periodic = 2 };

    int BackOfficeKind = 0;
    int UpdateMode = Manual;
    QString PcName;
    int Weekdays = 0; // bit 0 Sunday .. bit 6 Saturday
    double Times[TimeCount] = {-1, -1, -1, -1};
    double WindowFrom = -1;
    double WindowTo = -1;
    int PeriodMinutes = 0;
    double LastRun = 0;

    // The defaults overlaid by the stored bytes (at most 120).
    static TRemoteScheduleRecord FromBytes(const QByteArray &stored);
    // This record with the stored bytes (at most 120) laid over its start.
    TRemoteScheduleRecord Overlaid(const QByteArray &stored) const;
    // The whole record; the padding and the bytes after the PC name are those
    // it was read from.
    QByteArray ToBytes() const;

private:
    QByteArray m_raw;
};

// Days since 1899-12-30 with the time as fraction, and back.
double DateTimeToDays(const QDateTime &moment);
QDateTime DaysToDateTime(double days);

// Whether a tick at now runs the update: the weekday of now is in the set and
// the last run lies before the due moment of the record's mode.
bool IsRemoteUpdateDue(const TRemoteScheduleRecord &record, const QDateTime &now);
