#pragma once

#include <QDate>
#include <QString>

class TDataSet;

// One period list of a fiscal year (accounting months or commercial weeks) kept in a
// dataset with the fields FP_TYPE, FP_NO, FP_NAME, FP_DATE1 and FP_DATE2. The list
// stands in date order; generation inserts each new period at its place by dates.
// The caller gives new rows their key and year (the dataset's OnNewRecord).
class TFiscalPeriodList final
{
public:
    enum { Accounting = 1, Commercial = 2 };

    TFiscalPeriodList(TDataSet &periods, int type);

    int Type() const { return m_type; }
    TDataSet &Periods() const { return m_periods; }

    // Makes the list cover date1..date2: periods wholly outside are deleted, missing
    // months or Sunday-to-Saturday weeks are inserted, then the list is renumbered
    // from 1 and chained from date1 (each start the day after the previous end), with
    // ends clipped to the year. Nothing happens without both dates.
    void Generate(const QDate &date1, const QDate &date2);

    // Numbers the periods 1, 2, ... in list order and chains their starts from
    // yearStart; remembers the count and the next start. The current row is kept.
    void Renumber(const QDate &yearStart);

    // Moves to the first period that holds date; false when none does.
    bool FindPeriodContaining(const QDate &date);

    // Defaults of a period added by hand, on the dataset's new record: the list's
    // type, the next number and start, and an end at the month's last day
    // (accounting, with the month's name) or six days on (commercial).
    void SetDefaults();

    // True while Generate or Renumber runs: the caller's after-post reactions wait.
    bool Busy() const { return m_busy; }
    int Count() const { return m_count; }
    QDate NextStart() const { return m_nextStart; }

    // The current period, about to be posted, is refused with a message (throws
    // EAbort) when it ends before it starts, or ends on or after the end of the
    // period that follows it, which would then start after its own end.
    static void CheckPeriodDates(TDataSet &periods);

    // The month's long name in the program's language (the default locale).
    static QString MonthName(int month);
    static QDate SundayOnOrBefore(const QDate &date);
    static QDate SaturdayOnOrAfter(const QDate &date);

private:
    void InsertPeriod(const QDate &date1, const QDate &date2, const QString &name);

    TDataSet &m_periods;
    int m_type;
    bool m_busy = false;
    int m_count = 0;
    QDate m_nextStart;
};
