/*
 * Puts items or users into the test database, opens a terminal window through the fixture, and
 * checks the labels, returned text or recorded questions that follow. The choices a user would
 * make come from function members such as ChooseItem and ChooseAddressees, which a test has to set
 * before the call that asks for them. The registry test needs no rows and looks windows up by
 * their names as strings.
 */
#include "terminals_fixture.h"

#include <devices/terminals/PriceCheckForm.h>
#include <devices/terminals/TerminalMessageForm.h>
#include <devices/terminals/TerminalsRegistration.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using TerminalWindowsTest = TerminalsTest;

TEST_F(TerminalWindowsTest, EveryMenuWindowIsRegisteredUnderItsClassName)
{
    TFormRegistry registry;
    RegisterTerminalsForms(registry);
    for (const char *name : {"TStoreTerminals", "TOrderTerminals", "TESLTerminals", "TNetModTerminal", "TPriceCheckers",
                             "TStoreUpdForm", "TOrderTermUpdForm", "TStoreImpForm", "TPriceCheckForm", "TWaiterTermMsg"})
        EXPECT_TRUE(registry.IsRegistered(QString::fromLatin1(name))) << name;
}

TEST_F(TerminalWindowsTest, ThePriceCheckShowsTheCurrentPriceOfACodeOrDescription)
{
    AddItem(1, QStringLiteral("I1"), QStringLiteral("520001"), 1.5, QStringLiteral("ΓΑΛΑ"));
    AddItem(2, QStringLiteral("I2"), QStringLiteral("520002"), 12.25, QStringLiteral("ΓΑΛΟΠΟΥΛΑ"));
    auto *form = Open<TPriceCheckForm>();
    ASSERT_TRUE(form->LookupBarcode(QStringLiteral("520002")));
    EXPECT_EQ(form->LblPrice->text(), QStringLiteral("12,25"));
    EXPECT_EQ(form->LblDesc->text(), QStringLiteral("ΓΑΛΟΠΟΥΛΑ"));
    EXPECT_FALSE(form->LookupBarcode(QStringLiteral("5200' OR 1=1")));
    // The miss clears the price left by the item found before. Prices here fill five characters,
    // so 0,00 gets a leading blank where 12,25 needs none.
    EXPECT_EQ(form->LblPrice->text(), QStringLiteral(" 0,00"));

    QStringList offered;
    form->ChooseItem = [&offered](const QStringList &lines) {
        offered = lines;
        // Answers with the first offered line, which is why item 520001 and its price of 1,50 are
        // shown next.
        return 0;
    };
    ASSERT_TRUE(form->LookupDescription(QStringLiteral("ΓΑΛ")));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("520001-ΓΑΛΑ"), QStringLiteral("520002-ΓΑΛΟΠΟΥΛΑ")}));
    EXPECT_EQ(form->LblPrice->text(), QStringLiteral(" 1,50"));
    EXPECT_EQ(form->Shown().Barcode, QStringLiteral("520001"));
    // Still the two prices of the two added items: looking up adds no rows.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ITEMPRICE")).toInt(), 2);
}

TEST_F(TerminalWindowsTest, AMessageToWaiterHandHeldsReportsEveryChosenUserAsNotReached)
{
    // Makes room for ids 2 to 11, which are inserted next; user 1 stays.
    Execute(QStringLiteral("DELETE FROM USERS WHERE USER_ID > 1"));
    for (int id = 2; id <= 11; ++id)
        Execute(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, REC_VERSION) VALUES (%1, '%1', 'Σερβιτόρος %1', 2, 0)")
                    .arg(id));
    auto *form = Open<TWaiterTermMsg>();
    // Key 1 is part of 11, yet only whole keys are chosen.
    const QString failures = form->SendToSelection(QStringLiteral("Τραπέζι 4"), QStringLiteral("11,3"));
    // The selection named 11 before 3, yet 3 is reported first, so the order of the report is not
    // that of the selection.
    EXPECT_EQ(failures, QStringLiteral("Αποτυχία αποστολής στον Σερβιτόρος 3\r\nΑποτυχία αποστολής στον Σερβιτόρος 11\r\n"));

    form->Memo->setPlainText(QStringLiteral("Τραπέζι 4"));
    form->ChooseAddressees = [] { return QString(); };
    form->BtnOKClick();
    // An empty choice ends the click without a send, so there is no failure to show.
    EXPECT_TRUE(Answers.Asked.isEmpty());
    form->ChooseAddressees = [] { return QStringLiteral("2"); };
    form->BtnOKClick();
    ASSERT_EQ(Answers.Asked.size(), 1);
    EXPECT_EQ(Answers.Asked.front().text, QStringLiteral("Αποτυχία αποστολής στον Σερβιτόρος 2\r\n"));
}

} // namespace
