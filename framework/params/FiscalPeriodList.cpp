/*
 * Keeps one list of periods gapless and numbered by walking its dataset from first row to last.
 * Generate fits the rows to a year in three passes: drop, fill, chain. Renumber repeats only the
 * chaining, leaving the ends as they are. Both record the count and the next free start, which
 * SetDefaults later reads, so one of them has to run before a period is added by hand. While
 * either runs, m_busy tells the dataset's handlers to stand back.
 */
#include "FiscalPeriodList.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QLocale>

namespace {

const QString FieldType = QStringLiteral("FP_TYPE");
const QString FieldNo = QStringLiteral("FP_NO");
const QString FieldName = QStringLiteral("FP_NAME");
const QString FieldDate1 = QStringLiteral("FP_DATE1");
const QString FieldDate2 = QStringLiteral("FP_DATE2");

QDate dateOf(const TDataSet &periods, const QString &field)
{
    const QVariant value = periods.FieldByName(field).Value();
    return value.isNull() ? QDate() : value.toDate();
}

// Sets a field from code; a field the user may not edit (read-only in the grids)
// is still kept by the list.
void assign(TDataSet &periods, const QString &name, const QVariant &value)
{
    periods.FieldByName(name).SetComputedValue(value);
}

QDate lastDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

// Sets a flag for the lifetime of the object.
class BusyScope
{
public:
    explicit BusyScope(bool &flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    // Restores the earlier value, also when an exception leaves the scope, so an inner scope does
    // not clear an outer one's flag.
    ~BusyScope() { m_flag = m_before; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
    bool m_before;
};

} // namespace

TFiscalPeriodList::TFiscalPeriodList(TDataSet &periods, int type) : m_periods(periods), m_type(type) {}

QString TFiscalPeriodList::MonthName(int month)
{
    // The standalone form is the name as it stands alone; in Greek it differs from the form used
    // within a date.
    return QLocale().standaloneMonthName(month, QLocale::LongFormat);
}

QDate TFiscalPeriodList::SundayOnOrBefore(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder is the number of days since Sunday,
    // 0 on Sunday itself. Wednesday 1 January 2025 goes back 3 days to 29 December 2024.
    return date.addDays(-(date.dayOfWeek() % 7));
}

QDate TFiscalPeriodList::SaturdayOnOrAfter(const QDate &date)
{
    // Adding 7 keeps the remainder from going negative on a Sunday: 6 - 7 + 7 gives 6 days.
    // Wednesday 1 January 2025 gives 3 days, so 4 January.
    return date.addDays((Qt::Saturday - date.dayOfWeek() + 7) % 7);
}

bool TFiscalPeriodList::FindPeriodContaining(const QDate &date)
{
    m_periods.First();
    while (!m_periods.Eof()) {
        const QDate start = dateOf(m_periods, FieldDate1);
        const QDate end = dateOf(m_periods, FieldDate2);
        if (start.isValid() && end.isValid() && start <= date && end >= date)
            return true;
        m_periods.Next();
    }
    return false;
}

void TFiscalPeriodList::InsertPeriod(const QDate &date1, const QDate &date2, const QString &name)
{
    m_periods.First();
    // Stops at the first period that starts later, and the new row goes before it; a row with the
    // same start stays ahead of the new one.
    while (!m_periods.Eof() && !(dateOf(m_periods, FieldDate1) > date1))
        m_periods.Next();
    if (m_periods.Eof())
        m_periods.Append();
    else
        m_periods.Insert();
    // FP_NO is not settled here, as the last pass of Generate numbers the whole list.
    assign(m_periods, FieldType, m_type);
    assign(m_periods, FieldDate1, date1);
    assign(m_periods, FieldDate2, date2);
    assign(m_periods, FieldName, name);
    m_periods.Post();
}

void TFiscalPeriodList::Generate(const QDate &date1, const QDate &date2)
{
    if (!date1.isValid() || !date2.isValid())
        return;
    BusyScope busy(m_busy);
    // The busy flag is already up, so if this posts a pending row, the form's handlers do not
    // start a Renumber in the middle.
    m_periods.CheckBrowseMode();

    m_periods.First();
    while (!m_periods.Eof()) {
        const QDate start = dateOf(m_periods, FieldDate1);
        const QDate end = dateOf(m_periods, FieldDate2);
        // Keeps a period that shares at least one day with the year; one lacking a date is
        // dropped. Delete brings the following row into place, so Next is called only for a kept
        // row.
        if (end.isValid() && start.isValid() && end >= date1 && start <= date2)
            m_periods.Next();
        else
            m_periods.Delete();
    }

    QDate current = date1;
    while (current <= date2) {
        if (FindPeriodContaining(current)) {
            // FindPeriodContaining has left the dataset on the period it found, so its end is read
            // from the current row.
            current = dateOf(m_periods, FieldDate2);
        } else if (m_type == Accounting) {
            InsertPeriod(QDate(current.year(), current.month(), 1), lastDayOfMonth(current),
                         MonthName(current.month()));
        } else {
            const QDate sunday = SundayOnOrBefore(current);
            InsertPeriod(sunday, sunday.addDays(6), QCoreApplication::translate("TFiscalYearForm", "Εβδομάδα"));
        }
        // Moves on to the next whole month or week. After a kept period ending on 15 March the
        // walk resumes on 1 April, and the last pass stretches the next period back to 16 March.
        current = (m_type == Accounting ? lastDayOfMonth(current) : SaturdayOnOrAfter(current)).addDays(1);
    }

    int number = 1;
    current = date1;
    m_periods.First();
    while (!m_periods.Eof()) {
        const bool numberDiffers = m_periods.FieldByName(FieldNo).IsNull()
                                   || m_periods.FieldByName(FieldNo).AsInteger() != number;
        QDate start = dateOf(m_periods, FieldDate1);
        QDate end = dateOf(m_periods, FieldDate2);
        const bool startDiffers = start != current;
        if (startDiffers)
            start = current;
        // For 2025 the last week, 28 December to 3 January, is cut to 31 December. An end that is
        // missing or falls before the start then becomes the start, giving a one-day period.
        if (end > date2)
            end = date2;
        if (!end.isValid() || end < current)
            end = current;
        if (numberDiffers || startDiffers || end != dateOf(m_periods, FieldDate2)) {
            m_periods.Edit();
            assign(m_periods, FieldNo, number);
            assign(m_periods, FieldDate1, start);
            assign(m_periods, FieldDate2, end);
            m_periods.Post();
        }
        current = end.addDays(1);
        ++number;
        m_periods.Next();
    }
    m_count = number - 1;
    m_nextStart = current;
}

void TFiscalPeriodList::Renumber(const QDate &yearStart)
{
    if (m_busy)
        return;
    BusyScope busy(m_busy);
    m_periods.CheckBrowseMode();
    m_periods.DisableControls();
    // Taken after the pending edit is settled and before the walk moves the cursor, so that the
    // same position can be restored.
    const int row = m_periods.RecNo();
    int number = 0;
    QDate start = yearStart;
    m_periods.First();
    while (!m_periods.Eof()) {
        ++number;
        const bool numberDiffers = m_periods.FieldByName(FieldNo).IsNull()
                                   || m_periods.FieldByName(FieldNo).AsInteger() != number;
        const bool startDiffers = dateOf(m_periods, FieldDate1) != start;
        // Only rows that differ are edited, so an orderly list causes no updates.
        if (numberDiffers || startDiffers) {
            m_periods.Edit();
            if (numberDiffers)
                assign(m_periods, FieldNo, number);
            if (startDiffers)
                assign(m_periods, FieldDate1, start);
            m_periods.Post();
        }
        // Ends are taken as given and starts follow them: moving January's end to 2 February makes
        // the next period start on 3 February.
        start = dateOf(m_periods, FieldDate2).addDays(1);
        m_periods.Next();
    }
    if (row > 0 && row <= m_periods.RecordCount())
        m_periods.SetRecNo(row);
    m_periods.EnableControls();
    m_count = number;
    m_nextStart = start;
}

void TFiscalPeriodList::SetDefaults()
{
    assign(m_periods, FieldType, m_type);
    // With three months ending on 31 March the new row gets number 4 and runs from 1 to 30 April.
    // Without a known next start, only type and number are filled.
    assign(m_periods, FieldNo, m_count + 1);
    const QDate start = m_nextStart;
    if (!start.isValid())
        return;
    assign(m_periods, FieldDate1, start);
    if (m_type == Accounting) {
        assign(m_periods, FieldDate2, lastDayOfMonth(start));
        assign(m_periods, FieldName, MonthName(start.month()));
    } else {
        assign(m_periods, FieldDate2, start.addDays(6));
    }
}

void TFiscalPeriodList::CheckPeriodDates(TDataSet &periods)
{
    const QDate start = dateOf(periods, FieldDate1);
    const QDate end = dateOf(periods, FieldDate2);
    if (!end.isValid())
        return;
    if (start.isValid() && end < start)
        ShowErrorAbort(QCoreApplication::translate("TFiscalYearForm",
                                                   "Η ημερομηνία λήξης της περιόδου είναι πριν από την έναρξή της"));
    const QVariant nextEnd = periods.ValueAt(periods.ActiveRow() + 1, periods.FieldByName(FieldDate2));
    // Only an edited row is compared with its successor. If the next period ends on 31 March, this
    // one may end on 30 March at the latest, which leaves the next a single day.
    if (periods.State() == dsEdit && !nextEnd.isNull() && nextEnd.toDate().isValid() && end >= nextEnd.toDate())
        ShowErrorAbort(QCoreApplication::translate(
            "TFiscalYearForm", "Η ημερομηνία λήξης της περιόδου φτάνει τη λήξη της επόμενης περιόδου"));
}
