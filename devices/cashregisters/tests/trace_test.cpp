/*
 * Covers the trace log from three sides: the purge by age, the text of the two display lines, and
 * the monitor window that shows a register's rows. The purge and monitor tests write their rows
 * with AddTrace into the fixture's database, while the display test calls UpdateTraceLines
 * directly and needs none.
 */
#include "registers_fixture.h"

#include <devices/cashregisters/TraceForms.h>
#include <devices/cashregisters/TraceLog.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/AppSettings.h>

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TraceLogTest : public RegistersTest
{
protected:
    void AddTrace(qint32 pos, const QDateTime &at, qint32 code, const QString &comment, double quantity, double value)
    {
        // The insert names no columns, so the values must stand in the table's own order: quantity
        // and value come before the comment, unlike in the parameter list.
        Execute(u"INSERT INTO TRACELOG VALUES (:P, :D, :C, :Q, :V, :T)"_s,
                {{u"P"_s, QVariant(pos)},
                 {u"D"_s, QVariant(at)},
                 {u"C"_s, QVariant(code)},
                 {u"Q"_s, QVariant(quantity)},
                 {u"V"_s, QVariant(value)},
                 {u"T"_s, QVariant(comment)}});
    }
};

TEST_F(TraceLogTest, ThePurgeDeletesTheRowsOlderThanTheDaysCountedToTheMoment)
{
    const QDateTime now = QDateTime::currentDateTime();
    // OLD is one minute past seven days and KEPT one hour short of them. The purge has to count
    // back from the present time, as a cut at midnight would usually keep OLD.
    AddTrace(1001, now.addDays(-7).addSecs(-60), 0, u"OLD"_s, 1, 1);
    AddTrace(1001, now.addDays(-7).addSecs(3600), 0, u"KEPT"_s, 1, 1);
    SetAppInfoInt(u"TRACELOG_DAYS"_s, 7);
    DataMod->IBTransaction.commitRetaining();
    TAutoRepairForm notice;
    EXPECT_TRUE(notice.PurgeTraceLog());
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM TRACELOG WHERE TR_COMM = 'OLD'"_s).toInt(), 0);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM TRACELOG WHERE TR_COMM = 'KEPT'"_s).toInt(), 1);
}

TEST(TraceLines, ASaleLineShowsItsDescriptionQuantityAndValue)
{
    TTraceLines lines;
    // The code before the first blank is dropped. The quantity and value fill 20 characters, and
    // with a quantity of 1 the value stands alone.
    UpdateTraceLines(lines, 0, u"5201234 ΓΑΛΑ ΦΡΕΣΚΟ"_s, 2.0, 3.10);
    EXPECT_EQ(lines.Line1, u"ΓΑΛΑ ΦΡΕΣΚΟ"_s.leftJustified(20));
    EXPECT_EQ(lines.Line2, u"    2,00 x      3,10"_s);
    UpdateTraceLines(lines, 0, u"5201234 ΓΑΛΑ"_s, 1.0, 1.55);
    EXPECT_EQ(lines.Line2, u"1,55"_s.rightJustified(20));
    UpdateTraceLines(lines, 91, u"0042"_s, 0.0, 12.5);
    EXPECT_EQ(lines.Line1, u"ΣΥΝΟΛΟ   :"_s + u"12,50"_s.rightJustified(10));
    EXPECT_TRUE(lines.Line2.isEmpty());
    // Codes 90 and 99 must leave the shown total as it is.
    const TTraceLines before = lines;
    UpdateTraceLines(lines, 90, QString(), 0.0, 0.0);
    UpdateTraceLines(lines, 99, u"NACK"_s, 0.0, 0.0);
    EXPECT_EQ(lines.Line1, before.Line1);
    EXPECT_EQ(lines.Line2, before.Line2);
}

TEST_F(TraceLogTest, TheMonitorShowsTheRegistersRowsAndMirrorsTheLatest)
{
    const QDateTime now = QDateTime::currentDateTime();
    AddTrace(1001, now.addSecs(-20), 90, QString(), 0, 0);
    AddTrace(1001, now.addSecs(-10), 0, u"A ΨΩΜΙ"_s, 2, 1.80);
    // The newest row belongs to another register, so the monitor for 1001 must settle on the row
    // before it.
    AddTrace(1002, now.addSecs(-5), 91, u"1"_s, 0, 7);
    QPointer<TTraceForm> form = OpenTraceMonitor(1001, u"ΤΑΜΕΙΟ 1"_s);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), u"Monitor:ΤΑΜΕΙΟ 1"_s);
    // Called directly, so the test does not wait for the timer to fire.
    form->TimerTimer();
    EXPECT_EQ(form->TraceFDS->FieldByName(u"TR_COMM"_s).AsString(), u"A ΨΩΜΙ"_s);
    EXPECT_EQ(form->Line1->text(), u"ΨΩΜΙ"_s.leftJustified(20));
    EXPECT_TRUE(form->Line2->text().endsWith(u"1,80"_s));
    form->grab().save(ProgramFolder() + u"/hestova-trace-monitor.png"_s);
    delete form.data();
}

} // namespace
