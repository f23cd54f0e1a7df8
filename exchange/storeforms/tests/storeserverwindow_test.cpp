// The settings window as the running store server's log and approval window,
// over loopback HTTPS.
#include <exchange/storeforms/StoreServerParamForm.h>

#include <testsupport/storeserver/storeserver_fixture.h>

#include <testsupport/scriptedanswers.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ModalResult.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST_F(StoreServerTest, TheOpenSettingsWindowApprovesDevicesAndShowsTheLog)
{
    TScriptedAnswers answers{mrYes};
    QPointer<TStoreServerParamForm> form = new TStoreServerParamForm;
    form->AskDeviceName = [](QWidget *) { return std::optional<QString>(QStringLiteral("Shelf 9")); };
    form->show();
    drainEvents();
    EXPECT_TRUE(form->LogMemo->toPlainText().contains(QStringLiteral(" : Server started.")));

    // Not yet approved, the device is refused at once; the operator is asked,
    // and the device is served at its next request.
    TClientRequest request = authorised("GET", "users");
    request.DeviceId = "HH-9";
    EXPECT_EQ(fetch(request).Status, 403);
    drainEvents();
    EXPECT_EQ(answers.Texts(),
              QStringList { QStringLiteral("Να προστεθεί το τερματικό;\n\nΚωδικός τερματικού: HH-9\nΔιεύθυνση: 127.0.0.1") });
    EXPECT_TRUE(form->TerminalsFDS->Locate(QStringLiteral("ST_NAME"), QStringLiteral("Shelf 9")));
    EXPECT_TRUE(form->LogMemo->toPlainText().contains(QStringLiteral(" : Device added")));
    EXPECT_EQ(fetch(request).Status, 200);

    // Closed, the window approves nothing more: an unlisted device is refused.
    delete form.data();
    request.DeviceId = "HH-10";
    EXPECT_EQ(fetch(request).Status, 403);
}

TEST_F(StoreServerTest, TheLogIsSavedToTheFileTheUserChooses)
{
    TScriptedAnswers answers { mrOk };
    TStoreServerParamForm form;
    QString chosen;
    form.AskLogFileName = [&](QWidget *) { return chosen; };
    form.show();
    EXPECT_EQ(fetch(authorised("GET", "users")).Status, 200);
    drainEvents();
    const QString log = form.LogMemo->toPlainText();
    ASSERT_TRUE(log.contains(QStringLiteral(" : ReqNo: 1")));

    // Cancelled: nothing is written.
    const QString fileName = db.folder() + QStringLiteral("/logs/server.log");
    EXPECT_FALSE(form.SaveLogClick());
    EXPECT_FALSE(QFile::exists(fileName));

    chosen = fileName;
    form.BtnSaveLog->click();
    QFile saved(fileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), log + u'\n');
    EXPECT_EQ(
        saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(answers.Texts().isEmpty());

    // A file that cannot be written is said so, not taken for saved.
    chosen = db.folder();
    EXPECT_FALSE(form.SaveLogClick());
    EXPECT_EQ(answers.Texts(), QStringList { QStringLiteral("Σφάλμα κατά την εγγραφή του αρχείου") });
    EXPECT_EQ(form.BtnSaveLog->text(), QStringLiteral("Αποθήκευση log αρχείου "));
}

} // namespace

// A server that could not start (its port held by another program) says so, and
// why, when the settings window opens: at the program's start no log window was
// there to show it.
TEST_F(StoreServerTest, TheSettingsWindowShowsWhyTheServerDidNotStart)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(::listen(holder, 4), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    server.reset();
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = port;
    settings.CertificateFile = pemFile;
    server = std::make_unique<TStoreServer>(settings);
    server->StartServer();
    ASSERT_FALSE(server->IsActive());

    TStoreServerParamForm form;
    form.show();
    drainEvents();
    const QString log = form.LogMemo->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(" : Server stopped.\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" : Could not bind socket on port %1: ").arg(port))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(process %1)").arg(::getpid()))) << log.toStdString();
    ::close(holder);
}
