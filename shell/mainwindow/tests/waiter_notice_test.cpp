/*
 * Shows two notices in one window, checks that both texts and both colours are there and that the
 * timer runs, then has the timer's handler hide and empty the window.
 */
#include "../CurrUser.h"

#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WaiterNoticeWindow, NoticesPileUpInTheirColoursUntilTheTimerClearsThem)
{
    QWidget owner;
    owner.resize(1024, 768);
    TCurrUserForm form(&owner);
    form.ShowNotice(QStringLiteral("\r\n   Το τερματικό με ip: 10.0.0.7  συνδέθηκε"), true);
    form.ShowNotice(QStringLiteral("\r\n   Ο χρήστης Νίκος  αποσυνδέθηκε"), false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 10000);
    const QString text = form.RichEdit1->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Το τερματικό με ip: 10.0.0.7  συνδέθηκε")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ο χρήστης Νίκος  αποσυνδέθηκε")));
    // Only the presence of both colours is asked, not which notice has which.
    EXPECT_TRUE(form.RichEdit1->toHtml().contains(QStringLiteral("#00ff00")));
    EXPECT_TRUE(form.RichEdit1->toHtml().contains(QStringLiteral("#ff0000")));
    const QTemporaryDir shots;
    form.grab().save(shots.filePath(QStringLiteral("waiter_notice.png")));

    // The handler is called directly, which spares the test the ten seconds of the interval.
    form.Timer1Timer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.RichEdit1->toPlainText().isEmpty());
}
