#include <shell/WaiterServerStart.h>
#include <shell/mainwindow/CurrUser.h>

#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

// The waiter server runs unattended: an order that cannot be posted puts its reason
// among the notices and never opens a box that would hold the next orders. Only a
// server that cannot start listening shows its box.
TEST(ProgramWaiterServerHooks, APostingErrorJoinsTheNoticesAndOpensNoBox)
{
    QStringList boxes;
    const MessageAnswerer answerer{[&boxes](const MessageRequest &request) {
        boxes << request.text;
        return int(mrOk);
    }};
    QWidget owner;
    owner.resize(1024, 768);
    auto *notices = new TCurrUserForm(&owner);
    const TWaiterServerHooks hooks = ProgramWaiterServerHooks(notices);
    ASSERT_TRUE(hooks.PostingError);
    hooks.PostingError(QStringLiteral("Δεν υπάρχει πωλητής."));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(notices->isVisible());
    EXPECT_TRUE(notices->RichEdit1->toPlainText().contains(QStringLiteral("Δεν υπάρχει πωλητής.")));

    hooks.ErrorBox(QStringLiteral("Applications port is used."));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Applications port is used.")});
}
