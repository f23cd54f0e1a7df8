/*
 * Tests the progress window against a clock that moves only when a test says so, which makes
 * elapsed and remaining times exact. ClockedForm holds the form and its time; a test advances the
 * time, calls ShowProgress and reads the labels. The estimates run as a table of cases, while the
 * other tests cover the count, the time spent, and the size of the window shown alone or docked.
 */
#include <exchange/forms/ReplicateForm.h>

#include <core/appfolder.h>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window whose clock the test moves.
struct ClockedForm
{
    // The clock captures this, so a ClockedForm must stay where it was built and not be copied.
    ClockedForm()
    {
        form.Clock = [this] { return now; };
        // The form's constructor has already read the system clock, so the start is set again to
        // the test's time.
        form.StartTime = now;
    }
    void advance(int seconds) { now = now.addSecs(seconds); }

    // Declared before form, so it exists before the form and outlives it.
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    T_ReplicateForm form;
};

struct RemainingCase
{
    // Passed both as the position and as the count of rows.
    int value;
    int elapsedSeconds;
    const char *expected;
};

class ReplicateFormRemaining : public ::testing::TestWithParam<RemainingCase>
{
};

TEST_P(ReplicateFormRemaining, EstimatesTheTimeLeft)
{
    const RemainingCase &c = GetParam();
    ClockedForm clocked;
    clocked.form.ShowRemaining = true;
    // A text the form never writes itself: it tells a label left alone from one that was emptied.
    clocked.form.LabelRestTime->setText(QStringLiteral("before"));
    clocked.advance(c.elapsedSeconds);
    clocked.form.ShowProgress(c.value, c.value);
    EXPECT_EQ(clocked.form.LabelRestTime->text().toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplicateFormRemaining,
    ::testing::Values(
        // 99 x 10 s = 990 s: sixteen minutes and a half, shown by its minutes.
        RemainingCase{1, 10, "Απομένουν 16 λεπτά"},
        // 50 x 30 / 50 = 30 s.
        RemainingCase{50, 30, "Απομένουν 30 δεπτερόλεπτα"},
        // One second or less keeps the text the label had.
        RemainingCase{99, 1, "before"},
        // The end of the bar or past it: nothing left, never a negative time.
        RemainingCase{100, 20, "before"},
        RemainingCase{2500, 20, "before"},
        // No position yet: the label is emptied.
        RemainingCase{0, 20, ""}));

TEST(ReplicateForm, CountAndTimeSpent)
{
    ClockedForm clocked;
    clocked.advance(75);
    // Position and count are 0, yet the time spent is written: 75 seconds are 01:15.
    clocked.form.ShowProgress(0, 0);
    EXPECT_TRUE(clocked.form.LabelCount->text().isEmpty());
    EXPECT_EQ(clocked.form.LabelTime->text(), QStringLiteral("01:15"));
    EXPECT_FALSE(clocked.form.Animate->isHidden());

    clocked.form.ShowProgress(1, 1);
    EXPECT_EQ(clocked.form.LabelCount->text(), QStringLiteral("1 εγγραφές"));
    EXPECT_EQ(clocked.form.ProgressBar->value(), 1);
}

TEST(ReplicateForm, WithoutTheEstimateTheTimeLeftStaysEmpty)
{
    // ShowRemaining keeps its default, false.
    ClockedForm clocked;
    for (int row = 1; row <= 3; ++row) {
        clocked.advance(10);
        clocked.form.ShowProgress(row, row);
        EXPECT_TRUE(clocked.form.LabelRestTime->text().isEmpty());
    }
}

TEST(ReplicateForm, ShownAloneItTakesItsSizeAndRestartsTheClock)
{
    ClockedForm clocked;
    clocked.form.setWindowTitle(QStringLiteral("Εισαγωγή δεδομένων"));
    clocked.form.LabelFile->setText(QStringLiteral("Είδη/Τιμές Αποθήκης"));
    clocked.form.ShowRemaining = true;
    clocked.advance(30);
    clocked.form.show();
    // The 30 seconds before show() no longer count. An activation that follows changes nothing, as
    // the clock stands still.
    EXPECT_EQ(clocked.form.StartTime, clocked.now);
    EXPECT_EQ(clocked.form.size(), QSize(305, 180));
    clocked.advance(12);
    // 12 seconds for 40 of 100 leave 60 x 12 / 40 = 18; the count of 1200 plays no part in the
    // estimate.
    clocked.form.ShowProgress(40, 1200);
    EXPECT_EQ(clocked.form.LabelTime->text(), QStringLiteral("00:12"));
    EXPECT_EQ(clocked.form.LabelRestTime->text(), QStringLiteral("Απομένουν 18 δεπτερόλεπτα"));
    // Leaves a picture to look at; its content is not checked.
    clocked.form.grab().save(ProgramFolder() + QStringLiteral("/replicateform.png"));
}

TEST(ReplicateForm, DockedItKeepsTheSizeItsHostGivesIt)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *form = new T_ReplicateForm(&host);
    layout->addWidget(form);
    host.resize(600, 400);
    host.show();
    EXPECT_FALSE(form->isWindow());
    // Wider than the 305 the form would take as a window of its own, so the host's layout has set
    // the width.
    EXPECT_GT(form->width(), 305);
}

} // namespace
