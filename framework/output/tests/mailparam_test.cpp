/*
 * Checks the mail parameters window from stored settings to screen and back, then its SMTP login
 * test. SetUp fills a private database first and builds the window on top of it, so PrmFDS starts
 * from known values. The tests change values through field() after edit(), and call the window's
 * own handlers directly instead of moving focus or clicking. Message boxes are collected in
 * messages and answered with mrOk, and the login test talks to an SmtpResponder object on the
 * local machine.
 */
#include "smtpresponder.h"

#include <framework/output/MailParamForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/AppInfo.h>
#include <core/security/SLib.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>

#include <QCheckBox>
#include <QGroupBox>

#include <gtest/gtest.h>

namespace {

// The mail parameters window over a private database with stored SMTP settings.
class MailParamFormTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The settings go in before the window is created, since the load test reads them straight
        // after SetUp.
        SetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), QStringLiteral("127.0.0.1"));
        SetAppInfoValue(QStringLiteral("MAIL_SENDERNAME"), QStringLiteral("Κατάστημα"));
        SetAppInfoValue(QStringLiteral("MAIL_ACCOUNT1"), QStringLiteral("shop@example.com"));
        SetAppInfoInt(QStringLiteral("MAIL_PORT"), 587);
        SetAppInfoValue(QStringLiteral("MAIL_PASSWORD"), ScrambledPasswordText(QStringLiteral("pw!1")));
        // With F the window must check SmtpClientCBox; the save test turns the same setting to T.
        SetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), QStringLiteral("F"));
        form = new TMailPararmFrm;
        // TearDown deletes the window, so it must not also delete itself when closed.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // isVisible() is false for children of a hidden window, so the visibility checks need it
        // shown.
        form->show();
    }

    void TearDown() override
    {
        delete form;
        DataModTest::TearDown();
    }

    TField &field(const char *name) { return form->PrmFDS->FieldByName(QString::fromLatin1(name)); }

    void edit()
    {
        if (form->PrmFDS->State() != dsEdit)
            form->PrmFDS->Edit();
    }

    TMailPararmFrm *form = nullptr;
    QStringList messages;
    // The callback uses messages, which is declared first and so outlives the answerer.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(MailParamFormTest, LoadsStoredValuesWithPasswordHidden)
{
    EXPECT_EQ(field("SERVERNAME").AsString(), u"127.0.0.1");
    EXPECT_EQ(field("SENDERNAME").AsString(), u"Κατάστημα");
    EXPECT_EQ(field("PORT").AsInteger(), 587);
    EXPECT_EQ(field("PASSWRD").AsString(), u"pw!1");
    EXPECT_EQ(form->PasswordEdt->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form->SmtpClientCBox->isChecked());
    EXPECT_FALSE(form->DefaultClientCBox->isChecked());
    EXPECT_TRUE(form->SmtpGroup->isVisible());
    EXPECT_FALSE(form->MapiPreviewfCBox->isVisible());
}

TEST_F(MailParamFormTest, SavesScrambledPasswordAndClientChoice)
{
    edit();
    field("PASSWRD").SetAsString(QStringLiteral("νέος-κωδικός"));
    form->BtnClick(form->DefaultClientCBox);
    EXPECT_FALSE(form->SmtpClientCBox->isChecked());
    EXPECT_FALSE(form->SmtpGroup->isVisible());
    EXPECT_TRUE(form->MapiPreviewfCBox->isVisible());
    form->MapiPreviewfCBox->setChecked(true);
    form->SaveParams();

    const QString stored = GetAppInfoValue(QStringLiteral("MAIL_PASSWORD"), QString());
    EXPECT_FALSE(stored.contains(u"κωδικός"));
    EXPECT_EQ(PasswordFromScrambledText(stored), u"νέος-κωδικός");
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), QString()), u"T");
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), QString()), u"T");
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("MAIL_PORT"), 0), 587);
}

TEST_F(MailParamFormTest, PortOutsideRangeBecomes25)
{
    const struct
    {
        int typed;
        int kept;
    } cases[] = {{0, 25}, {70000, 25}, {-1, 25}, {1, 1}, {65535, 65535}};
    for (const auto &c : cases) {
        messages.clear();
        edit();
        field("PORT").SetAsInteger(c.typed);
        form->PortEdtExit();
        EXPECT_EQ(field("PORT").AsInteger(), c.kept) << c.typed;
        // Equal typed and kept values mean no message: 70000 becomes 25 with one message, 65535
        // stays without any.
        EXPECT_EQ(messages, c.typed == c.kept ? QStringList() : QStringList{QStringLiteral("Λάθος Θύρα")}) << c.typed;
    }
}

TEST_F(MailParamFormTest, ConnectionTestLogsInWithoutSending)
{
    SmtpResponder server;
    edit();
    field("PORT").SetAsInteger(server.port());
    // TestSmtp returns the error text, so an empty string is success.
    EXPECT_FALSE(form->TestSmtp().isEmpty()) << "a server without STARTTLS must fail the test";

    form->SetStartTlsRequired(false);
    EXPECT_EQ(form->TestSmtp(), QString());
    const QList<SmtpResponder::Session> sessions = server.sessions(2);
    ASSERT_FALSE(sessions.isEmpty());
    const SmtpResponder::Session &last = sessions.last();
    // Login data without a sender or message body shows that the session ended without a mail
    // being handed over.
    EXPECT_FALSE(last.authPlain.isEmpty());
    EXPECT_TRUE(last.mailFrom.isEmpty());
    EXPECT_TRUE(last.data.isEmpty());
}

} // namespace
