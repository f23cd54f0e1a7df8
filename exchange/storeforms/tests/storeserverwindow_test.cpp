// The settings window as the running store server's log and approval window,
// over loopback HTTPS.
#include <exchange/storeforms/StoreServerParamForm.h>

#include <testsupport/storeserver/storeserver_fixture.h>

#include <testsupport/scriptedanswers.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ui/ModalResult.h>

#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST_F(StoreServerTest, TheOpenSettingsWindowApprovesDevicesAndShowsTheLog)
{
    TScriptedAnswers answers{mrYes};
    QPointer<TStoreServerParamForm> form = new TStoreServerParamForm;
    form->AskDeviceName = [](QWidget *) { return std::optional<QString>(QStringLiteral("Shelf 9")); };
    form->show();
    drainEvents();
    EXPECT_TRUE(form->LogMemo->toPlainText().contains(QStringLiteral(" : Server started.")));

    TClientRequest request = authorised("GET", "users");
    request.DeviceId = "HH-9";
    EXPECT_EQ(fetch(request).Status, 200);
    drainEvents();
    EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Να προστεθεί το τερματικό;")));
    EXPECT_TRUE(form->TerminalsFDS->Locate(QStringLiteral("ST_NAME"), QStringLiteral("Shelf 9")));
    EXPECT_TRUE(form->LogMemo->toPlainText().contains(QStringLiteral(" : Device added")));

    // Closed, the window approves nothing more: an unlisted device is refused.
    delete form.data();
    request.DeviceId = "HH-10";
    EXPECT_EQ(fetch(request).Status, 403);
}

} // namespace
