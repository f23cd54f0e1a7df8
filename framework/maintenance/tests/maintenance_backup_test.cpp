/*
 * Tests the backup job and its dialog, the shutdown command and the splash window. The dialog
 * tests work on a real test database from DataModTest, with a fixed clock and program name so that
 * the backup's file name is known in advance. MessageLog stands in for the user: it answers each
 * message box and keeps the request, so a test can count the messages and read their texts.
 * Harmless commands such as false, true and sh take the place of the real shutdown.
 */
#include <framework/maintenance/BackUpFrm.h>
#include <framework/maintenance/BackupJob.h>
#include <framework/maintenance/SplashFrm.h>
#include <framework/maintenance/SystemShutdown.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/DbServices.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ui/MessageRequest.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The 31 seconds are there to show that the file name stops at the minutes.
const QDateTime BackupMoment(QDate(2024, 3, 5), QTime(14, 7, 31));

TBackupJob fixedJob()
{
    // With this clock and name the backup is called hestova_05032024_1407.gbk, the name the tests
    // below look for.
    return TBackupJob([] { return BackupMoment; }, QStringLiteral("hestova.bin"));
}

// Records every message box, answering each with answer.
class MessageLog
{
public:
    explicit MessageLog(int answer = mrOk)
        : m_answerer([this, answer](const MessageRequest &request) {
              requests.append(request);
              return answer;
          })
    {
    }
    // Declared before m_answerer, so it exists before the answerer can append to it and is
    // destroyed after it.
    QList<MessageRequest> requests;

private:
    MessageAnswerer m_answerer;
};

TEST(BackupFileNameTest, ProgramNameBeforeItsFirstDotThenDateAndTime)
{
    EXPECT_EQ(TBackupJob::BackupFileName(QStringLiteral("HESTOVA.EXE"), BackupMoment),
              QStringLiteral("HESTOVA_05032024_1407.gbk"));
    EXPECT_EQ(TBackupJob::BackupFileName(QStringLiteral("hestova"), BackupMoment),
              QStringLiteral("hestova_05032024_1407.gbk"));
    // Only the part before the first dot counts, so "a.b.c" gives "a", and an hour of 9 and a
    // minute of 5 are padded to 0905.
    EXPECT_EQ(TBackupJob::BackupFileName(QStringLiteral("a.b.c"), QDateTime(QDate(2025, 12, 31), QTime(9, 5))),
              QStringLiteral("a_31122025_0905.gbk"));
}

// A backup is taken of a database with the program's own synchronous writes.
class BackupDialogTest : public DataModTest
{
protected:
    BackupDialogTest() : DataModTest(TestDatabase::Synchronous) {}

    QString marker()
    {
        // Reads through DataMod's own transaction, which is why the restore test starts it again
        // before calling this.
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'MARK'"))
            .toString();
    }
};

// Writes "Πριν", backs up, overwrites it with "Μετά" and restores. Reading "Πριν" at the end shows
// that the file held the data of the moment of the backup and that the restore replaced the later
// value.
TEST_F(BackupDialogTest, BackupIsNamedByTheClockThenRestoresAndOpens)
{
    SetAppInfoValue(QStringLiteral("MARK"), QStringLiteral("Πριν"));
    MessageLog messages;
    TBackUpForm form(nullptr, fixedJob(), TSystemShutdown(QStringLiteral("false")));
    form.EdFolder->setText(db.folder());
    form.BtnOkClick();
    const QString file = QDir(db.folder()).filePath(QStringLiteral("hestova_05032024_1407.gbk"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_GT(form.Counter, 0);
    // Success is told, naming the file, and closes the dialog.
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages.requests[0].text, QStringLiteral("Το αντίγραφο ασφαλείας δημιουργήθηκε:\r\n")
                                             + QDir::toNativeSeparators(file));
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(TBackupJob::StoredFolder(), db.folder());

    SetAppInfoValue(QStringLiteral("MARK"), QStringLiteral("Μετά"));
    TServiceMessages restoreMessages;
    RestoreDatabase(*DataMod, file, {}, restoreMessages);
    EXPECT_TRUE(restoreMessages.isEmpty());
    ASSERT_TRUE(DataMod->GetConnected());
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
    EXPECT_EQ(marker(), QStringLiteral("Πριν"));
}

// Calls the job without the dialog. The folder does not exist, so the backup fails, yet
// StoredFolder returns it afterwards.
TEST_F(BackupDialogTest, FolderIsRememberedEvenWhenTheBackupFails)
{
    MessageLog messages;
    TBackupJob job = fixedJob();
    const QString missing = db.folder() + QStringLiteral("/missing");
    EXPECT_FALSE(job.RunBackup(missing, {}));
    EXPECT_FALSE(messages.requests.isEmpty());
    EXPECT_EQ(TBackupJob::StoredFolder(), missing);
}

TEST_F(BackupDialogTest, AnotherConnectionRefusesTheBackupAndWritesNothing)
{
    // This second connection stays open until the test ends, so the database has another user when
    // the backup is asked for. Besides the message, the test expects no .gbk file in the folder
    // and an enabled OK button.
    fb::Connection other;
    other.setDatabaseName(db.path());
    other.setParams(DataMod->IBase.params());
    other.open();
    MessageLog messages;
    TBackUpForm form(nullptr, fixedJob());
    form.EdFolder->setText(db.folder());
    form.BtnOkClick();
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests[0].text, QStringLiteral("Υπάρχουν περισσότεροι από ένας χρήστες συνδεδεμένοι"));
    EXPECT_TRUE(QDir(db.folder()).entryList({QStringLiteral("*.gbk")}).isEmpty());
    EXPECT_TRUE(form.BtnOk->isEnabled());
}

TEST_F(BackupDialogTest, RefusedShutdownIsReported)
{
    MessageLog messages;
    // The shell command prints a reason and exits with 1, the way a system would refuse, without
    // touching the computer's power.
    TBackUpForm form(nullptr, fixedJob(),
                     TSystemShutdown(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo denied; exit 1")}));
    form.EdFolder->setText(db.folder());
    form.ChkShutdown->setChecked(true);
    // The backup itself succeeded, so the result is true; the refusal arrives as a second message
    // after the one about the backup.
    EXPECT_TRUE(form.RunBackup());
    ASSERT_EQ(messages.requests.size(), 2);
    EXPECT_TRUE(messages.requests[1].text.contains(QStringLiteral("denied")));
}

TEST_F(BackupDialogTest, FailedBackupIsToldInGreekAndLeavesTheDialogUsable)
{
    MessageLog messages;
    TBackUpForm form(nullptr, fixedJob(), TSystemShutdown(QStringLiteral("false")));
    // The form has to be visible first, otherwise the later check that it stayed open after the
    // failure would prove nothing.
    form.show();
    form.EdFolder->setText(db.folder() + QStringLiteral("/missing"));
    form.BtnOkClick();
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.requests[0].text.startsWith(QStringLiteral("Το αντίγραφο ασφαλείας δεν δημιουργήθηκε:")))
        << messages.requests[0].text.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_TRUE(form.BtnCancel->isEnabled());

    // OK tries again, into a folder that exists now.
    form.EdFolder->setText(db.folder());
    // Goes through the button and not BtnOkClick, so it also covers the signal connection; click
    // does nothing on a disabled button.
    form.BtnOk->click();
    EXPECT_TRUE(QFileInfo::exists(QDir(db.folder()).filePath(QStringLiteral("hestova_05032024_1407.gbk"))));
    EXPECT_FALSE(form.isVisible());
}

TEST(SystemShutdownTest, AcceptedAndRefusedCommands)
{
    QString error;
    EXPECT_TRUE(TSystemShutdown(QStringLiteral("true"), {}).Start(error));
    EXPECT_TRUE(error.isEmpty());
    // The reason goes to standard error and echo ends it with a line break; the exact match below
    // shows that error output is captured and trimmed.
    EXPECT_FALSE(TSystemShutdown(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo no right >&2; exit 1")})
                     .Start(error));
    EXPECT_EQ(error, QStringLiteral("no right"));
    // A program that does not exist fails at the start, before there is an exit code, and the
    // reason comes from QProcess.
    EXPECT_FALSE(TSystemShutdown(QStringLiteral("/no/such/shutdown"), {}).Start(error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SplashFormTest, ShowAndCloseTheOneSplashWindow)
{
    EXPECT_FALSE(CloseSplashForm());
    // Allocated with new and without a parent because CloseSplashForm deletes it.
    SplashForm = new TSplashForm;
    EXPECT_EQ(SplashForm->size(), QSize(492, 66));
    ShowSplashForm(SplashForm);
    EXPECT_TRUE(SplashForm->isVisible());
    EXPECT_TRUE(CloseSplashForm());
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_FALSE(CloseSplashForm());
}

} // namespace
