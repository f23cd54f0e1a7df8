#include "devices/fiscal/TNonePosDM.h"
#include <testsupport/devices/possettings.h>
#include "devices/holders/DatabaseDeviceTables.h"
#include "pos/engine/T_Retail.h"
#include "pos/services/RetDRep.h"
#include "pos/services/RetRep.h"
#include "pos/window/RetailDialogs.h"
#include "pos/window/TRetailGridForm.h"
#include "poswindowfixture.h"

#include <core/appfolder.h>
#include <core/settings/MainState.h>

#include <QApplication>
#include <QScopeGuard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The grid window of the delivered set-up on the station without a fiscal
// device (the demo driver), the station's X and Z reports caught as they are shown.
class StationDayReportTest : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        demo.SetVatRates(ReadDatabaseVatRates(DataMod->IBTransaction));
        demo.SetDepartments(ReadDatabaseDepartments(DataMod->IBTransaction));
        form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        form->ConnectRetailClient = [this] { return &demo; };
        form->ShowStationReport = [this](const QString &caption, const TReportLines &lines) {
            QStringList texts;
            for (const TReportLine &line : lines)
                texts << line.Text.simplified();
            shown.append(caption + u'|' + texts.join(u'|'));
        };
        ASSERT_TRUE(form->Activate());
    }

    void TearDown() override
    {
        form.reset();
        PosWindowTest::TearDown();
    }

    void sell(const QString &code, const QString &cash)
    {
        type(*form, code + u'\n');
        form->QueueCommand(QStringLiteral("[SUBTOTAL]") + cash + QStringLiteral("[CASH]"));
        form->FeedQueue();
        ASSERT_EQ(form->Engine().State(), S::Change);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        form->FeedQueue();
        ASSERT_EQ(form->Engine().State(), S::Free) << "back to a free till";
    }

    // F12 as the cashier presses it: the codes the list offers; the one given is
    // typed into the list and taken.
    QStringList pressF12AndChoose(const QString &code)
    {
        QStringList offered;
        QTimer::singleShot(0, [this, &offered, code] {
            auto *list = qobject_cast<TRetailFunction *>(QApplication::activeModalWidget());
            if (!list) {
                ADD_FAILURE() << "F12 shows no list";
                return;
            }
            for (int row = 0; row < list->Grid()->rowCount(); ++row)
                offered << list->Grid()->item(row, 1)->text();
            titles.clear();
            for (int column = 0; column < list->Grid()->columnCount(); ++column)
                titles << list->Grid()->horizontalHeaderItem(column)->text();
            list->CodeEdit()->setText(code);
            form->Engine().Request(RetailRequest::Function);
        });
        QTest::keyClick(form.get(), Qt::Key_F12);
        form->FeedQueue();
        return offered;
    }

    // What the report shows, one line each, with its label.
    QString shownLine(int report, const QString &label) const
    {
        for (const QString &line : shown.value(report).split(u'|')) {
            if (line.startsWith(label))
                return line;
        }
        return QString();
    }

    TNonePosDM demo;
    std::unique_ptr<TRetailGridForm> form;
    QStringList shown;
    // The column titles of the list F12 showed last.
    QStringList titles;
};

TEST_F(StationDayReportTest, F12OffersXAndZOnAFreeTillAndTheyGiveTheStationsOwnTotals)
{
    sell(QStringLiteral("1001"), QStringLiteral("2,50"));
    sell(QStringLiteral("1002"), QStringLiteral("4"));

    const QStringList offered = pressF12AndChoose(QStringLiteral("007"));
    EXPECT_TRUE(offered.contains(QStringLiteral("007"))) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("008"))) << offered.join(u',').toStdString();
    // Nothing to void or close on a free till.
    for (const char *receiptOnly : { "005", "006", "018" })
        EXPECT_FALSE(offered.contains(QLatin1String(receiptOnly))) << receiptOnly;
    EXPECT_FALSE(offered.contains(QStringLiteral("029"))) << "the log-in is for a till without operator";
    EXPECT_EQ(titles.join(u'|').toStdString(), "α/α|Κωδικός|Εργασία");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("X-Report|"))) << shown[0].toStdString();
    EXPECT_EQ(shownLine(0, QStringLiteral("ΑΠΟΔΕΙΞΕΙΣ:")), QStringLiteral("ΑΠΟΔΕΙΞΕΙΣ: 2"));
    EXPECT_EQ(shownLine(0, QStringLiteral("ΣΥΝΟΛΟ:")), QStringLiteral("ΣΥΝΟΛΟ: 6,50"));
    EXPECT_EQ(shownLine(0, QStringLiteral("Z:")), QStringLiteral("Z: 1"));
    EXPECT_EQ(Count(QStringLiteral("ZREPORT")), 0) << "an X report closes nothing";

    // The typed code and FUNCTION reach the Z report as well.
    type(*form, QStringLiteral("008"));
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Z-Report|"))) << shown[1].toStdString();
    EXPECT_EQ(shownLine(1, QStringLiteral("ΣΥΝΟΛΟ:")), QStringLiteral("ΣΥΝΟΛΟ: 6,50"));
    ASSERT_EQ(Count(QStringLiteral("ZREPORT")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT ZR_POS || '/' || ZR_NO FROM ZREPORT")).toString(),
        QStringLiteral("1/1"));
    EXPECT_NEAR(Value(QStringLiteral("SELECT ZR_TV1 + ZR_FV1 FROM ZREPORT")).toDouble(), 6.5, 0.0005);
    EXPECT_NEAR(Value(QStringLiteral("SELECT ZR_FV1 FROM ZREPORT")).toDouble(),
        Value(QStringLiteral("SELECT SUM(RC_TOTFV1) FROM RECEIPT")).toDouble(), 0.0005);

    // The next day starts from nothing: only what was sold after the Z report counts.
    sell(QStringLiteral("1001"), QStringLiteral("5"));
    pressF12AndChoose(QStringLiteral("007"));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shownLine(2, QStringLiteral("ΑΠΟΔΕΙΞΕΙΣ:")), QStringLiteral("ΑΠΟΔΕΙΞΕΙΣ: 1"));
    EXPECT_EQ(shownLine(2, QStringLiteral("ΣΥΝΟΛΟ:")), QStringLiteral("ΣΥΝΟΛΟ: 2,50"));
    EXPECT_EQ(shownLine(2, QStringLiteral("Z:")), QStringLiteral("Z: 2"));
    EXPECT_EQ(Count(QStringLiteral("ZREPORT")), 1);
}

// The working date moved back a day between two Z reports: the next Z report
// after the empty one counts only what was sold after it, whatever the times say.
TEST_F(StationDayReportTest, AZReportAfterTheWorkingDateMovedBackCountsOnlyWhatIsNew)
{
    const auto restore = qScopeGuard([offset = MainState().DateOffset] { MainState().DateOffset = offset; });
    const auto takeZ = [this]() -> QString {
        type(*form, QStringLiteral("008"));
        QTest::keyClick(form.get(), Qt::Key_F12);
        form->FeedQueue();
        return shownLine(int(shown.size()) - 1, QStringLiteral("Z:")) + u'/'
            + shownLine(int(shown.size()) - 1, QStringLiteral("ΣΥΝΟΛΟ:"));
    };
    sell(QStringLiteral("1001"), QStringLiteral("2,50"));
    EXPECT_EQ(takeZ().toStdString(), "Z: 1/ΣΥΝΟΛΟ: 2,50");
    ASSERT_TRUE(SetWorkingDate(GetWorkingDate().date().addDays(-1)));
    EXPECT_EQ(takeZ().toStdString(), "Z: 2/ΣΥΝΟΛΟ: 0,00");
    sell(QStringLiteral("1002"), QStringLiteral("4"));
    EXPECT_EQ(takeZ().toStdString(), "Z: 3/ΣΥΝΟΛΟ: 4,00");
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(ZR_NO || '=' || CAST(ZR_TV1 + ZR_FV1 AS NUMERIC(18,2)), ' ') FROM "
                                   "(SELECT ZR_NO, ZR_TV1, ZR_FV1 FROM ZREPORT ORDER BY ZR_NO)"))
                  .toString()
                  .toStdString(),
        "1=2.50 2=0.00 3=4.00");
}

// The X and Z reports of the station without a device open in the report
// window: every line, its figure at the right end included, is in view at the
// window's opening size, without scrolling sideways.
TEST_F(StationDayReportTest, TheReportWindowOpensWithEveryFigureInView)
{
    sell(QStringLiteral("1001"), QStringLiteral("2,50"));
    form->ShowStationReport = nullptr;
    for (const char *code : { "007", "008" }) {
        QStringList cut;
        QSize opened;
        QString caption;
        // The report window is looked at once it is open, then closed.
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *report = qobject_cast<TRetailReportForm *>(QApplication::activeModalWidget());
            if (!report || !report->isVisible())
                return;
            look.stop();
            caption = report->windowTitle();
            opened = report->size();
            QTextEdit *edit = report->RichEdit;
            for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
                QTextCursor end(block);
                end.movePosition(QTextCursor::EndOfBlock);
                if (edit->cursorRect(end).right() > edit->viewport()->width())
                    cut << block.text().simplified();
            }
            if (edit->horizontalScrollBar()->maximum() > 0)
                cut << QStringLiteral("(scrolls sideways)");
            report->grab().save(ProgramFolder() + QStringLiteral("/station_report_%1.png").arg(QLatin1String(code)));
            report->reject();
        });
        look.start();
        type(*form, QLatin1String(code));
        QTest::keyClick(form.get(), Qt::Key_F12);
        form->FeedQueue();
        look.stop();
        ASSERT_FALSE(caption.isEmpty()) << code << ": no report window";
        EXPECT_EQ(caption, QLatin1String(code) == u"007" ? QStringLiteral("X-Report") : QStringLiteral("Z-Report"));
        EXPECT_TRUE(cut.isEmpty()) << code << ": cut at the right edge: " << cut.join(u" / ").toStdString();
        EXPECT_LE(opened.width(), 1024) << code;
        EXPECT_LE(opened.height(), 768) << code;
    }
}

// A station with its fiscal device leaves the reports to the device.
TEST_F(PosWindowTest, AStationWithADeviceKeepsNoTotalsOfItsOwn)
{
    auto form = openWindow<TRetailGridForm>(QStringLiteral("1"));
    int shownReports = 0;
    form->ShowStationReport = [&shownReports](const QString &, const TReportLines &) { ++shownReports; };
    ASSERT_TRUE(form->Activate());
    type(*form, QStringLiteral("008"));
    QTest::keyClick(form.get(), Qt::Key_F12);
    form->FeedQueue();
    EXPECT_EQ(shownReports, 0);
    EXPECT_EQ(Count(QStringLiteral("ZREPORT")), 0);
}

// A station whose POS number has no cash desk says so as the window opens, once.
TEST_F(PosWindowTest, TheTillSaysWhenItsStationHasNoCashDesk)
{
    const auto warnings = [this] {
        QStringList texts;
        for (const MessageRequest &box : boxes)
            texts << box.text;
        return texts;
    };
    {
        auto form = openWindow(QStringLiteral("1"));
        ASSERT_TRUE(form->Activate());
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    }
    Exec(QStringLiteral("UPDATE CASH SET CA_POS = 2"));
    auto form = openWindow(QStringLiteral("1"));
    ASSERT_TRUE(form->Activate());
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().at(0).contains(QStringLiteral("POS 1"))) << warnings().at(0).toStdString();
    EXPECT_TRUE(warnings().at(0).startsWith(QStringLiteral("Δεν υπάρχει ταμείο")));
    type(*form, QStringLiteral("1001\n"));
    form->QueueCommand(QStringLiteral("[SUBTOTAL]2,50[CASH]"));
    form->FeedQueue();
    EXPECT_EQ(warnings().size(), 1) << "said once, the sale goes on";
    EXPECT_EQ(Count(QStringLiteral("RECEIPT")), 1);
}

} // namespace
