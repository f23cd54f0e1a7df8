/*
 * Drives the terminal list windows against a test database. A test puts rows in TERMINAL, opens
 * one window with Open, starts a new row or an edit through the window's controller, changes
 * widgets or dataset fields, saves, and reads the stored row back with SQL. The helpers act and
 * save work on Window, which Open fills, so a window has to be open before either is used.
 * Registry is checked as well where saving is expected to reload the holders of the terminals.
 */
#include "terminals_fixture.h"

#include <devices/holders/ParamForms.h>
#include <devices/terminals/TerminalListForms.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/forms/ModlFrm.h>
#include <core/text/environment.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class TerminalListTest : public TerminalsTest
{
protected:
    // Window must already hold a TTerminalListForm, since the result of the cast is used directly.
    // The return value is what the controller reports for the action, so tests assert on it before
    // they look at any field.
    bool act(T_GenBase::TAction action)
    {
        auto *form = qobject_cast<TTerminalListForm *>(Window.data());
        form->SetSaveWithoutQuestion(true);
        const bool done = form->Controller()->RunAction(action, T_GenBase::pgRecord);
        // Events still in the queue are handled here, so the widgets have caught up with the
        // action when the test reads them.
        QApplication::processEvents();
        return done;
    }

    // Saving goes through act like the other actions, but ApplyFlag has to be set on the
    // controller before the action runs.
    bool save()
    {
        qobject_cast<TTerminalListForm *>(Window.data())->Controller()->ApplyFlag = true;
        return act(T_GenBase::acSave);
    }
};

TEST_F(TerminalListTest, ANewStoreTerminalGetsItsDefaults)
{
    TStoreTerminals *list = Open<TStoreTerminals>();
    ASSERT_NE(list->Controller(), nullptr);
    ASSERT_TRUE(act(T_GenBase::acNew));
    EXPECT_EQ(list->StAddr->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(list->StPort->text(), QStringLiteral("5088"));
    EXPECT_TRUE(list->ChkBoxEnable->isChecked());
    EXPECT_TRUE(list->ChkBoxCurrentPC->isChecked());
    list->TerminalFDS->FieldByName(QStringLiteral("TR_DESC")).SetAsString(QStringLiteral("Αποθήκη 1"));
    // When the save fails, the texts of the recorded message boxes are printed, which usually
    // tells why.
    ASSERT_TRUE(save()) << Texts().join(u'\n').toStdString();
    // The queries have no WHERE, so they count on the new row being the only one in TERMINAL.
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_KIND FROM TERMINAL")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_TYPE FROM TERMINAL")).toInt(), 1001);
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_ENABLE FROM TERMINAL")).toString(), QStringLiteral("T"));
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_PCNAME FROM TERMINAL")).toString(), GetPCName());
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DATA FROM TERMINAL")).toByteArray(), QByteArray::fromHex("0100007FE0130000"));
    // Saving reloads the store terminals of the registry.
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    EXPECT_EQ(Registry->GetTerminal(0)->Kind, 2);
}

TEST_F(TerminalListTest, AnAddressPartAbove255KeepsItsLowByteAndABadPortKeepsTheOldOne)
{
    AddTerminal(2, 1001, QStringLiteral("Αποθήκη"), true, QByteArray::fromHex("0100007FE0130000"));
    TStoreTerminals *list = Open<TStoreTerminals>();
    ASSERT_NE(list->Controller(), nullptr);
    ASSERT_TRUE(act(T_GenBase::acEdit));
    // 300 is 0x12C, of which only the low byte 0x2C, or 44, is kept. The address is stored last
    // part first, so the row gets 01 01 01 2C and reads back as 44.1.1.1.
    list->StAddr->setText(QStringLiteral("300.1.1.1"));
    // This text is not a number, so the port bytes E0 13 00 00 of the existing row have to survive
    // the save.
    list->StPort->setText(QStringLiteral("πόρτα"));
    list->StAddrExit();
    ASSERT_TRUE(save()) << Texts().join(u'\n').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DATA FROM TERMINAL")).toByteArray(), QByteArray::fromHex("0101012CE0130000"));
    list->LoadParams();
    EXPECT_EQ(list->StAddr->text(), QStringLiteral("44.1.1.1"));
    EXPECT_EQ(list->StPort->text(), QStringLiteral("5088"));
}

TEST_F(TerminalListTest, ShortSettingsShowEmptyAddressAndPort)
{
    // Two bytes are too few for the eight that an address and a port take, so both boxes must stay
    // empty instead of showing a partly read value.
    AddTerminal(2, 1001, QStringLiteral("Αποθήκη"), true, QByteArray::fromHex("0100"));
    TStoreTerminals *list = Open<TStoreTerminals>();
    ASSERT_NE(list->Controller(), nullptr);
    list->LoadParams();
    EXPECT_TRUE(list->StAddr->text().isEmpty());
    EXPECT_TRUE(list->StPort->text().isEmpty());
}

TEST_F(TerminalListTest, SavingAnOrderTerminalLeavesItsSettingsAlone)
{
    // The three bytes do not have the eight-byte layout of the store terminals, so a save that
    // rewrote the settings would show up in the last check.
    const qint32 id = AddTerminal(3, 1101, QStringLiteral("Ζυγαριά"), true, QByteArray("\x01\x02\x03", 3));
    TOrderTerminals *list = Open<TOrderTerminals>();
    ASSERT_NE(list->Controller(), nullptr);
    EXPECT_FALSE(list->ButtonPrm->isVisible());
    ASSERT_TRUE(act(T_GenBase::acEdit));
    list->TerminalFDS->FieldByName(QStringLiteral("TR_DESC")).SetAsString(QStringLiteral("Παραγγελίες"));
    // The row was added enabled, so one click takes TR_ENABLE from T to F.
    list->ChkBoxEnable->click();
    ASSERT_TRUE(save()) << Texts().join(u'\n').toStdString();
    const QString where = QStringLiteral(" FROM TERMINAL WHERE TR_ID = %1").arg(id);
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DESC") + where).toString(), QStringLiteral("Παραγγελίες"));
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_ENABLE") + where).toString(), QStringLiteral("F"));
    EXPECT_EQ(Value(QStringLiteral("SELECT TR_DATA") + where).toByteArray(), QByteArray("\x01\x02\x03", 3));
}

TEST_F(TerminalListTest, TheComputerBoxFollowsTheComputerName)
{
    AddTerminal(5, 1011, QStringLiteral("Modem"));
    TNetModTerminal *list = Open<TNetModTerminal>();
    ASSERT_NE(list->Controller(), nullptr);
    // AddTerminal writes this computer's name into TR_PCNAME, so the box starts checked.
    EXPECT_TRUE(list->ChkBoxCurrentPC->isChecked());
    ASSERT_TRUE(act(T_GenBase::acEdit));
    // The link is tested both ways: a click that unchecks the box empties the field, and writing
    // the name back into the field checks the box with no further call.
    list->ChkBoxCurrentPC->click();
    EXPECT_TRUE(list->TerminalFDS->FieldByName(QStringLiteral("TR_PCNAME")).AsString().isEmpty());
    list->TerminalFDS->FieldByName(QStringLiteral("TR_PCNAME")).SetAsString(GetPCName());
    EXPECT_TRUE(list->ChkBoxCurrentPC->isChecked());
}

TEST_F(TerminalListTest, TheParameterButtonRefusesARowWithoutHolder)
{
    // The first antenna is loaded; the second row came later and has no holder.
    const qint32 first = AddTerminal(4, 1110, QStringLiteral("Πρώτη"));
    // The holders are loaded while the first row is the only one, which is why the registry count
    // stays at 1 after the second insert.
    LoadHolders(4, {1110});
    const qint32 second = AddTerminal(4, 1110, QStringLiteral("Δεύτερη"));
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    std::vector<T_TerminalDeviceDM *> opened;
    const TScopedHook<TParamFormRegistry> dialogs{TerminalParamForms()};
    // The callback notes the holder it is given and returns no form, so the test can see which
    // holder was chosen without a modal dialog waiting for input.
    TerminalParamForms().Register(0, [&opened](T_TerminalDeviceDM &holder) {
        opened.push_back(&holder);
        return std::unique_ptr<T_ModalForm>();
    });
    TESLTerminals *list = Open<TESLTerminals>();
    ASSERT_NE(list->Controller(), nullptr);
    // isHidden is false unless the button itself was hidden, whereas isVisible also depends on its
    // parents being shown.
    EXPECT_FALSE(list->ButtonPrm->isHidden());
    ASSERT_TRUE(list->TerminalFDS->Locate(QStringLiteral("TR_ID"), second));
    QApplication::processEvents();
    list->ButtonPrmClick();
    EXPECT_TRUE(opened.empty());
    ASSERT_FALSE(Answers.Asked.isEmpty());
    EXPECT_EQ(Answers.Asked.last().icon, MessageIcon::Warning);

    // The same button on the row that has a holder must reach the callback, which shows that the
    // refusal came from the row and not from the button.
    ASSERT_TRUE(list->TerminalFDS->Locate(QStringLiteral("TR_ID"), first));
    QApplication::processEvents();
    list->ButtonPrmClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front()->RowId, first);
}

TEST_F(TerminalListTest, SavingAPriceCheckerReloadsThePriceCheckers)
{
    AddTerminal(6, 1401, QStringLiteral("Είσοδος"));
    TPriceCheckers *list = Open<TPriceCheckers>();
    ASSERT_NE(list->Controller(), nullptr);
    // No holders were loaded, so the terminal counted after the save can only come from the
    // reload, and its new description shows that it was read after the row was stored.
    ASSERT_EQ(Registry->GetTerminalCount(), 0);
    ASSERT_TRUE(act(T_GenBase::acEdit));
    list->TerminalFDS->FieldByName(QStringLiteral("TR_DESC")).SetAsString(QStringLiteral("Έξοδος"));
    ASSERT_TRUE(save()) << Texts().join(u'\n').toStdString();
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    EXPECT_EQ(Registry->GetTerminal(0)->Kind, 6);
    EXPECT_EQ(Registry->GetTerminal(0)->Description, QStringLiteral("Έξοδος"));
}

} // namespace
