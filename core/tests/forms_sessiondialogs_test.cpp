/*
 * Drives the database location, working date, system information, connection count and display
 * option dialogs through their controls, then reads back widget text, stored application values
 * and global state. The location tests work on a form alone, while the date and information tests
 * build on DataModTest and go through DataMod. Where a dialog asks or warns, a scoped
 * MessageAnswerer records the text and returns the button to press. The display options test
 * changes MainState and the keyboard switches, which outlive a test, so it puts state back before
 * it ends.
 */
#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/forms/ActiveUserFrm.h>
#include <core/forms/DbaseNameForm.h>
#include <core/forms/FormOptions.h>
#include <core/forms/SysInfo.h>
#include <core/forms/SystemDateForm.h>
#include <core/forms/SystemInformation.h>
#include <core/forms/SystemParamForm.h>
#include <core/settings/MainState.h>
#include <core/text/codepages.h>
#include <core/text/environment.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>

#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the location test: the text the form is given and the state its controls must reach
// once it is shown.
struct LocationCase
{
    const char *shown;
    bool local;
    // Differs from shown when the place is local, because the form then rewrites the host part as
    // LocalHost.
    const char *path;
    // Index in ComboBoxProtocol; the local rows expect 3, the network rows 0 to 2 by the way host
    // and path are joined.
    int protocol;
};

class DatabaseLocationTest : public ::testing::TestWithParam<LocationCase>
{
};

// The text is set before show, because the radio buttons, protocol and server field are expected
// to be worked out from it by the time the form is visible.
TEST_P(DatabaseLocationTest, ThePathDecidesTheChoiceWhenShown)
{
    TDbaseNameForm form;
    form.EditDbName->setText(QString::fromUtf8(GetParam().shown));
    form.show();
    EXPECT_EQ(form.RadioLocal->isChecked(), GetParam().local);
    EXPECT_EQ(form.RadioNetWork->isChecked(), !GetParam().local);
    EXPECT_EQ(form.EditDbName->text(), QString::fromUtf8(GetParam().path));
    EXPECT_EQ(form.ComboBoxProtocol->currentIndex(), GetParam().protocol);
    EXPECT_EQ(form.EditServer->isEnabled(), !GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DatabaseLocationTest,
    ::testing::Values(LocationCase{"127.0.0.1:C:\\db\\a.fdb", true, "LocalHost:C:\\db\\a.fdb", 3},
                      LocationCase{"localhost:/srv/db/HESTOVA.FDB", true, "LocalHost:/srv/db/HESTOVA.FDB", 3},
                      LocationCase{"/srv/db/HESTOVA.FDB", true, "LocalHost:/srv/db/HESTOVA.FDB", 3},
                      LocationCase{"srv1:/data/shop.fdb", false, "srv1:/data/shop.fdb", 0},
                      LocationCase{"srv1@C:\\data\\shop.fdb", false, "srv1@C:\\data\\shop.fdb", 1},
                      LocationCase{"\\\\srv1\\C:\\data\\shop.fdb", false, "\\\\srv1\\C:\\data\\shop.fdb", 2}));

// The opposite direction to the parameterised test: the form is already shown and changing a
// choice must rewrite the path, keeping "/srv/db/a.fdb" throughout.
TEST(DatabaseLocation, TheChoicesRebuildThePath)
{
    TDbaseNameForm form;
    form.EditDbName->setText(QStringLiteral("LocalHost:/srv/db/a.fdb"));
    form.show();
    EXPECT_EQ(form.EditServer->text(), u"LocalHost");

    // Switching to network opens the server field for typing but keeps the host, so the path does
    // not change until another server is entered.
    form.RadioNetWork->click();
    EXPECT_EQ(form.ComboBoxProtocol->currentText(), u"TCP/IP");
    EXPECT_TRUE(form.EditServer->isEnabled());
    EXPECT_EQ(form.EditDbName->text(), u"LocalHost:/srv/db/a.fdb");

    form.EditServer->setText(QStringLiteral("srv2"));
    // QLineEdit::setText does not emit editingFinished, so the signal is raised by hand, as
    // leaving the field would do.
    Q_EMIT form.EditServer->editingFinished();
    EXPECT_EQ(form.EditDbName->text(), u"srv2:/srv/db/a.fdb");

    // Going back to local discards srv2 and locks the server field again.
    form.RadioLocal->click();
    EXPECT_EQ(form.EditServer->text(), u"LocalHost");
    EXPECT_FALSE(form.EditServer->isEnabled());
    EXPECT_EQ(form.ComboBoxProtocol->currentText(), u"Local");
    EXPECT_EQ(form.EditDbName->text(), u"LocalHost:/srv/db/a.fdb");

    // A computer named as this one is this one.
    form.EditDbName->setText(GetPCName().toLower() + QStringLiteral(":/srv/db/a.fdb"));
    // The form is already visible, so the parse is requested directly. The computer name was put
    // in lower case, so the comparison has to ignore case.
    form.SyncPathControls(true);
    EXPECT_TRUE(form.RadioLocal->isChecked());
    EXPECT_EQ(form.EditDbName->text(), u"LocalHost:/srv/db/a.fdb");
}

// Runs the working date dialog from a known last date. The stored value LAST_CLOSEDATE is both the
// input and the outcome, so confirm writes it first and reads it back after the click.
class WorkingDateDialogTest : public DataModTest
{
protected:
    // Shows the dialog with the last working date, picks date and presses OK;
    // the questions asked are answered with answer.
    int confirm(const QDate &last, const QDate &date, int answer, QDate &stored)
    {
        SetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), QDateTime(last, QTime(0, 0)));
        // Makes the count belong to this call alone; a test that calls confirm twice still expects
        // one question after the second.
        questions.clear();
        MessageAnswerer answerer([&](const MessageRequest &request) {
            questions.append(request.text);
            // The question must offer No as its default, so that a careless Enter does not accept
            // an unusual date.
            EXPECT_EQ(request.defaultButton, mrNo);
            return answer;
        });
        T_SystemDateForm form;
        form.show();
        // The dialog proposes today, not the last date, which it keeps apart in LastCloseDate.
        EXPECT_EQ(form.SelectedDate(), QDate::currentDate());
        EXPECT_EQ(form.LastCloseDate, last);
        form.SysDateEdit->setDate(date);
        form.BtnOk->click();
        // The fallback is an invalid QDateTime, so a missing value would fail the comparison
        // instead of looking like a date.
        stored = GetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), QDateTime()).date();
        // A refused question leaves the dialog open, reported here as mrNone; a closed dialog
        // reports its own result.
        return form.isVisible() ? mrNone : form.result();
    }

    QStringList questions;
};

// The answer is No in both calls, so a question asked by mistake would also show as mrNone and an
// unchanged date.
TEST_F(WorkingDateDialogTest, MovingAtMostOneDayAheadNeedsNoQuestion)
{
    const QDate last(2025, 3, 3);
    QDate stored;
    EXPECT_EQ(confirm(last, last, mrNo, stored), mrOk);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(stored, last);
    EXPECT_EQ(confirm(last, last.addDays(1), mrNo, stored), mrOk);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(stored, last.addDays(1));
}

// From 3 March, two days ahead is 5 March and is asked about; No keeps the dialog open and the old
// date stored. One day back is asked about too, and Yes stores 2 March.
TEST_F(WorkingDateDialogTest, GoingBackOrJumpingAheadIsAsked)
{
    const QDate last(2025, 3, 3);
    QDate stored;
    EXPECT_EQ(confirm(last, last.addDays(2), mrNo, stored), mrNone);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0), u"Tελευταία χρήση : 03/03/2025\r\nTρέχουσα  χρήση : 05/03/2025\r\nΣυνέχεια;");
    EXPECT_EQ(stored, last);

    EXPECT_EQ(confirm(last, last.addDays(-1), mrYes, stored), mrOk);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(stored, last.addDays(-1));
}

TEST_F(WorkingDateDialogTest, EscapeStoresNothing)
{
    // A date far in the past, so that storing the proposed current date would be noticed.
    SetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    T_SystemDateForm form;
    form.show();
    form.DoEscape();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(GetAppInfoDate(QStringLiteral("LAST_CLOSEDATE"), QDateTime()).date(), QDate(2020, 1, 1));
}

TEST(SystemReadings, ByteSizesAndFileVersionNames)
{
    struct SizeCase
    {
        qint64 count;
        const char *text;
    };
    // The unit changes only above 1024 of the smaller one: 1024 stays in bytes and 1048576 is
    // still "1024 KB". At most one decimal is shown, with a comma, and a zero decimal is dropped:
    // 1536 / 1024 gives "1,5 KB", 1025 / 1024 gives "1 KB" and 3460300 / 1048576 rounds to "3,3
    // MB".
    const SizeCase sizes[] = {{1024, "1024 bytes"}, {1025, "1 KB"},         {1536, "1,5 KB"},
                              {1048576, "1024 KB"}, {3460300, "3,3 MB"},    {5368709120LL, "5 GB"},
                              {7, "7 bytes"}};
    for (const SizeCase &c : sizes)
        EXPECT_EQ(FormatByteSize(c.count), QLatin1String(c.text)) << c.count;

    EXPECT_EQ(OdsVersionName(11, 0), u"Firebird 2.0");
    EXPECT_EQ(OdsVersionName(11, 1), u"Firebird 2.1");
    EXPECT_EQ(OdsVersionName(11, 2), u"Firebird 2.5");
    EXPECT_EQ(OdsVersionName(12, 0), u"Firebird 3");
    // A major number with no known release falls back to the bare product name.
    EXPECT_EQ(OdsVersionName(13, 0), u"Firebird");
}

TEST(SystemReadings, CopyTakesTheValueOfAnEntry)
{
    // The start of a listing: heading, rule of 86 dashes, one entry with its label padded to 25
    // characters and a space before the value, then a blank line.
    const QStringList lines = {
        QStringLiteral("DEMO - Δευ, 03/03/2025"),
        QString(86, u'-'),
        QStringLiteral("Εφαρμογή").leftJustified(25) + QStringLiteral(" Hestova"),
        QString(),
    };
    QStringList many = lines;
    // Fills the list up to index 39, where a line without a label stands for a printer.
    while (many.size() < 40)
        many.append(QStringLiteral("Γραμμή"));
    many[39] = QStringLiteral("HP LaserJet");
    EXPECT_TRUE(SystemInformationCopyText(many, 0).isEmpty());
    EXPECT_TRUE(SystemInformationCopyText(many, 1).isEmpty());
    // The value begins after the 25 label characters and the space, so just "Hestova" is copied.
    EXPECT_EQ(SystemInformationCopyText(many, 2), u"Hestova");
    EXPECT_TRUE(SystemInformationCopyText(many, 3).isEmpty());
    // This far down the whole line is the value, although it is shorter than a label column.
    EXPECT_EQ(SystemInformationCopyText(many, 39), u"HP LaserJet");
    // Index 40 equals the number of lines, one past the end, and must give an empty text.
    EXPECT_TRUE(SystemInformationCopyText(many, 40).isEmpty());
}

class SystemInformationTest : public DataModTest
{
};

// The size comes from two sources: pages times page size while connected, and the file on disk
// once the connection is closed.
TEST_F(SystemInformationTest, TheDatabaseSizeIsItsPagesTimesThePageSize)
{
    const qint64 pages = GetDatabasePageCount(*DataMod);
    const qint64 pageSize = GetDatabasePageSize(*DataMod);
    EXPECT_GT(pages, 0);
    EXPECT_EQ(pageSize, DataMod->IBase.pageSize());
    EXPECT_EQ(GetDatabaseFileSize(), pages * pageSize);
    EXPECT_EQ(GetDatabaseFileSizeText(), FormatByteSize(pages * pageSize));
    EXPECT_GT(GetDatabaseUserCount(*DataMod), 0);
    EXPECT_EQ(GetOdsVersionName(*DataMod), u"Firebird 3");

    // Not connected: the file by its full path, wherever the current folder is.
    DataMod->SetConnected(false);
    EXPECT_EQ(GetDatabaseFileSize(), QFileInfo(db.path()).size());
    EXPECT_GT(GetDatabaseFileSizeMB(), 0.0);

    // Starting at -1 makes a call that leaves the values untouched fail both lower bounds.
    qint64 total = -1;
    qint64 free = -1;
    GetDiskSpace(DataMod->DatabasePath, total, free);
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
}

TEST_F(SystemInformationTest, TheListingShowsTheDatabaseAndSavesIn1253)
{
    // Stored before the form is created, because the company name heads the listing and the saved
    // file.
    SetAppInfoValue(QStringLiteral("COMPANY_NAME"), QStringLiteral("Κατάστημα"));
    TSystemInformation form;
    form.show();
    QStringList lines;
    for (int i = 0; i < form.ListBox->count(); ++i)
        lines.append(form.ListBox->item(i)->text());
    // Stops the test here if the listing is too short, since the next checks index into it.
    ASSERT_GT(lines.size(), 20);
    EXPECT_TRUE(lines.at(0).startsWith(u"Κατάστημα - "));
    EXPECT_EQ(lines.at(1), QString(86, u'-'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Υπολογιστής").leftJustified(25) + u' ' + GetPCName()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Αρχείο βάσης").leftJustified(25) + u' ' + DataMod->DatabasePath));
    EXPECT_TRUE(lines.contains(QStringLiteral("Μέγεθος αρχείου βάσης").leftJustified(25) + u' '
                               + GetDatabaseFileSizeText()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Έκδοση αρχείου βάσης").leftJustified(25) + QStringLiteral(" Firebird 3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Διαχωριστής χιλιάδων").leftJustified(25) + QStringLiteral(" .")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Εκτυπωτές")));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KestranoInfo.txt"));
    ASSERT_TRUE(form.SaveToFile(file));
    QFile saved(file);
    // Opened without the Text flag, so the CRLF pairs checked below are not translated.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Compared as converted bytes, since Greek letters in UTF-8 would not match the single-byte
    // code page.
    EXPECT_TRUE(bytes.startsWith(ConvertCodePage(QStringLiteral("Κατάστημα - "), CodePageNone)));
    EXPECT_TRUE(bytes.contains(QByteArray(QByteArray("\r\n") + QByteArray(86, '-') + QByteArray("\r\n"))));

    QStringList warnings;
    MessageAnswerer answerer([&](const MessageRequest &request) {
        warnings.append(request.text);
        return mrOk;
    });
    // The folder part of this path is the regular file saved above, so creating a file inside it
    // has to fail. The user must then get one warning, and the caller false.
    EXPECT_FALSE(form.SaveToFile(dir.filePath(QStringLiteral("KestranoInfo.txt/inside.txt"))));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Πρόβλημα κατα την αποθήκευση του αρχείου!")});
}

TEST_F(SystemInformationTest, TheUsersDialogCountsTheConnections)
{
    TActiveUserFrm form;
    // The form is never shown, so the label must be filled during construction.
    EXPECT_EQ(form.LblUsers->text(), u"Αρ.Ενεργών Χρηστών: " + QString::number(GetDatabaseUserCount(*DataMod)));
}

TEST(DisplayOptions, OkAppliesTheEightSwitches)
{
    TPanelSwitches applied;
    int applications = 0;
    // The callback captures locals of this test by reference, so it must be removed from MainState
    // before the test returns.
    MainState().ApplyPanelSwitches = [&](const TPanelSwitches &switches) {
        applied = switches;
        ++applications;
    };
    KeyboardMap = true;
    NumSeperator = true;
    {
        auto *form = new T_SystemParamForm();
        form->show();
        EXPECT_TRUE(form->ChkShowBorder->isChecked());
        EXPECT_TRUE(form->ChkKeyboardMap->isChecked());
        form->ChkShowBorder->setChecked(false);
        form->ChkKeyboardMap->setChecked(false);
        form->ChkShowCalendar->setChecked(false);
        form->BtnCancel->click();
        // Deferred deletions normally wait for the event loop, which does not run here, so they
        // are sent by hand before the next form is made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Cancel drops the three cleared boxes: the callback has not run and the global switch is
    // still on.
    EXPECT_EQ(applications, 0);
    EXPECT_TRUE(KeyboardMap);

    auto *form = new T_SystemParamForm();
    form->show();
    form->ChkShowBorder->setChecked(false);
    form->ChkKeyboardMap->setChecked(false);
    form->ChkShowCalendar->setChecked(false);
    form->BtnOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // OK passes the panel switches on once, keeps them in MainState and writes the keyboard switch
    // to its global. Switches whose boxes were not touched stay as they were.
    EXPECT_EQ(applications, 1);
    EXPECT_FALSE(applied.ShowBorder);
    EXPECT_FALSE(applied.ShowCalendar);
    EXPECT_TRUE(applied.ShowToolBar);
    EXPECT_FALSE(MainState().PanelSwitches.ShowBorder);
    EXPECT_FALSE(KeyboardMap);
    EXPECT_TRUE(NumSeperator);

    // Drops the callback that refers to this test's locals, along with the changed panel switches.
    MainState() = TMainState();
    KeyboardMap = true;
}

} // namespace
