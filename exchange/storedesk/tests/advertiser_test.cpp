/*
 * Checks the advertiser screens window against a real database and a terminal registry. The tests
 * open the window through the fixture, drive it by record actions or its own controls, then
 * compare the committed TERMINAL rows with the holders in the registry. Rows put in by AddTerminal
 * reach the registry only when something loads it, and the tests use that gap to tell stored
 * screens from loaded ones.
 */
#include "storedesk_fixture.h"

#include <exchange/storedesk/AdvertiserForm.h>

#include <devices/holders/ParamForms.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/forms/ModlFrm.h>
#include <core/text/environment.h>

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

class AdvertiserTest : public StoreDeskTest
{
protected:
    // Runs a record action on the open window without its save question. Window must hold a
    // TAdvertiserDualParamForm, since the cast result is used unchecked; pending events are
    // handled before returning so the controls have caught up.
    bool Act(T_GenBase::TAction action)
    {
        auto *form = qobject_cast<TAdvertiserDualParamForm *>(Window.data());
        form->SetSaveWithoutQuestion(true);
        const bool done = form->Controller()->RunAction(action, T_GenBase::pgRecord);
        QApplication::processEvents();
        return done;
    }
};

TEST_F(AdvertiserTest, ANewScreenIsAnAdvertiserOfThisComputer)
{
    auto *form = Open<TAdvertiserDualParamForm>();
    ASSERT_NE(form->Controller(), nullptr);
    EXPECT_EQ(form->windowTitle(), u"Kestrano Advertiser"_s);
    ASSERT_TRUE(Act(T_GenBase::acNew));
    EXPECT_TRUE(form->ChkBoxEnable->isChecked());
    EXPECT_TRUE(form->ChkBoxCurrentPC->isChecked());
    // Only the description is typed; kind, type, enabled flag and computer name checked below must
    // come from the window itself.
    form->TerminalFDS->FieldByName(u"TR_DESC"_s).SetAsString(u"Βιτρίνα"_s);
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(committed(u"SELECT TR_KIND FROM TERMINAL WHERE TR_DESC = 'Βιτρίνα'"_s).toInt(), 7);
    EXPECT_EQ(committed(u"SELECT TR_TYPE FROM TERMINAL WHERE TR_DESC = 'Βιτρίνα'"_s).toInt(), 1701);
    EXPECT_EQ(committed(u"SELECT TR_ENABLE FROM TERMINAL WHERE TR_DESC = 'Βιτρίνα'"_s).toString(), u"T"_s);
    EXPECT_EQ(committed(u"SELECT TR_PCNAME FROM TERMINAL WHERE TR_DESC = 'Βιτρίνα'"_s).toString(), GetPCName());
    // Saving loads the new screen into the registry at once.
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    EXPECT_EQ(Registry->GetTerminal(0)->Kind, 7);
    Shot(u"advertisers"_s);
}

TEST_F(AdvertiserTest, ClearingTheActiveBoxStoresFAndReloadsTheScreens)
{
    const qint32 id = AddTerminal(7, 1701, u"Είσοδος"_s);
    auto *form = Open<TAdvertiserDualParamForm>();
    ASSERT_NE(form->Controller(), nullptr);
    // The row is in the table but nothing has loaded it yet, so the count of 1 after the save
    // shows that saving did the loading.
    ASSERT_EQ(Registry->GetTerminalCount(), 0);
    ASSERT_TRUE(Act(T_GenBase::acEdit));
    form->ChkBoxEnable->click();
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(committed(u"SELECT TR_ENABLE FROM TERMINAL WHERE TR_ID = %1"_s.arg(id)).toString(), u"F"_s);
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    EXPECT_EQ(Registry->GetTerminal(0)->RowId, id);
    EXPECT_EQ(Registry->GetTerminal(0)->Kind, 7);
}

TEST_F(AdvertiserTest, TheParametersOpenOnlyTheRowsOwnScreen)
{
    const qint32 loaded = AddTerminal(7, 1701, u"Ταμεία"_s);
    // Loading between the two inserts gives the first screen a holder and leaves the second with a
    // row only.
    LoadHolders(7, {});
    const qint32 other = AddTerminal(7, 1701, u"Είσοδος"_s);
    ASSERT_EQ(Registry->GetTerminalCount(), 1);
    std::vector<qint32> opened;
    const TScopedHook<TParamFormRegistry> dialogs{TerminalParamForms()};
    // Each kind from 0 to 6 gets a factory that notes the holder's row and returns no dialog, so
    // nothing modal can block the test.
    for (int kind = 0; kind <= 6; ++kind)
        TerminalParamForms().Register(kind, [&opened](T_TerminalDeviceDM &holder) {
            opened.push_back(holder.RowId);
            return std::unique_ptr<T_ModalForm>();
        });
    auto *form = Open<TAdvertiserDualParamForm>();
    ASSERT_NE(form->Controller(), nullptr);
    ASSERT_TRUE(form->TerminalFDS->Locate(u"TR_ID"_s, other));
    QApplication::processEvents();
    form->ButtonPrmClick();
    // The current row has no holder, and the other screen's holder must not be used in its place.
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(form->TerminalFDS->Locate(u"TR_ID"_s, loaded));
    QApplication::processEvents();
    form->ButtonPrmClick();
    EXPECT_EQ(opened, std::vector<qint32>{loaded});
}

} // namespace
