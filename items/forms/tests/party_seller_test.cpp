/*
 * Checks the seller window and the seller commission window against a small known set of rows. The
 * fixture seeds sellers and feature values, and the helpers show one window at a time and run
 * controller actions on it; the results are then read back with SQL. These windows are not account
 * windows, so they are held in a pointer of their own beside the inherited one, which stays null
 * here.
 */
#include "party_fixture.h"

#include <items/forms/SellerCommitionForm.h>
#include <items/forms/SellerForm.h>

#include <framework/recordforms/AForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Three sellers and five values of item feature table 1.
class PartySellerTest : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        // Commission rows carry the SL_ID of a seller, so they are removed before the sellers.
        exec(QStringLiteral("DELETE FROM SALESCOMMITION"));
        exec(QStringLiteral("DELETE FROM SELLER"));
        for (int id = 1; id <= 3; ++id)
            exec(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, SL_ACTIVE, REC_VERSION) "
                                "VALUES (%1, 'S%1', 'Πωλητής %1', 1, 'T', 0)")
                     .arg(id));
        // Only feature table 1 is replaced. The new rows get the ids 9001 to 9005, which the
        // commission test relies on.
        exec(QStringLiteral("DELETE FROM ITEMFEATURE WHERE IF_TBNO = 1"));
        for (int n = 1; n <= 5; ++n)
            exec(QStringLiteral("INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC, REC_VERSION) "
                                "VALUES (%1, 1, 'G%1', 'Ομάδα %1', 0)")
                     .arg(9000 + n));
    }

    void TearDown() override
    {
        // The window has to go before the base tear-down, which ends the database set-up it works
        // on.
        delete window.data();
        PartyFormTest::TearDown();
    }

    template <typename Form> Form *show(Form *form)
    {
        // The new window is already constructed when the old one is deleted, so a pointer from an
        // earlier show call must not be used afterwards.
        delete window.data();
        window = form;
        form->show();
        QApplication::processEvents();
        return form;
    }

    bool act(T_GenForm *form, T_GenBase::TAction action)
    {
        form->SetSaveWithoutQuestion(true);
        const bool done = form->Controller()->RunAction(action, T_GenBase::pgRecord);
        QApplication::processEvents();
        return done;
    }

    QPointer<T_GenForm> window;
};

TEST_F(PartySellerTest, ANewSellerIsActive)
{
    // The seeded sellers are removed, so acNew starts from an empty list.
    exec(QStringLiteral("DELETE FROM SELLER"));
    auto *sellers = show(new TSellerForm);
    ASSERT_NE(sellers->Controller(), nullptr);
    ASSERT_TRUE(sellers->Controller()->RunAction(T_GenBase::acNew, T_GenBase::pgList));
    ASSERT_EQ(sellers->DataTable->State(), dsInsert);
    TField &active = sellers->DataTable->FieldByName(QStringLiteral("SL_ACTIVE"));
    EXPECT_EQ(active.AsString(), QStringLiteral("T"));
    EXPECT_EQ(active.DisplayText(), QStringLiteral("Ναι"));
    sellers->DataTable->FieldByName(QStringLiteral("SL_CODE")).SetAsString(QStringLiteral("S9"));
    // SetText takes the displayed wording, not the stored one: "Όχι" has to come out as "F" in the
    // table, just as the default "T" is displayed as "Ναι".
    active.SetText(QStringLiteral("Όχι"));
    sellers->AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("SELECT SL_ACTIVE FROM SELLER WHERE SL_CODE = 'S9'")).toString(), QStringLiteral("F"));
}

TEST_F(PartySellerTest, OpeningCreatesTheMissingRowsAndSavesAGroupCommission)
{
    auto *commitions = show(new TSalesCommitionFrm);
    ASSERT_NE(commitions->Controller(), nullptr);
    // SetUp left the table empty, so opening the window made one row per seller and feature value:
    // 3 x 5 = 15. The dataset below holds 5 of them, those of the current seller.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SALESCOMMITION")).toInt(), 15);
    ASSERT_TRUE(commitions->CommitionFDS->Active());
    EXPECT_EQ(commitions->CommitionFDS->RecordCount(), 5);
    ASSERT_TRUE(act(commitions, T_GenBase::acEdit));
    commitions->SellerFDS->FieldByName(QStringLiteral("SL_COMMITION")).SetAsFloat(2.5);
    // The first row is expected to be feature value 9001 of seller 1, which the last query of the
    // save check looks up.
    commitions->CommitionFDS->First();
    commitions->CommitionFDS->Edit();
    commitions->CommitionFDS->FieldByName(QStringLiteral("SC_COMMITION")).SetAsFloat(7);
    commitions->CommitionFDS->Post();
    commitions->Controller()->ApplyFlag = true;
    ASSERT_TRUE(act(commitions, T_GenBase::acSave)) << texts().join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SL_COMMITION FROM SELLER WHERE SL_ID = 1")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SC_COMMITION FROM SALESCOMMITION WHERE SL_ID = 1 AND IF_ID = 9001")).toDouble(), 7);

    // A second opening finds the full set and must add nothing, so the count stays at 15.
    show(new TSalesCommitionFrm);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SALESCOMMITION")).toInt(), 15);
}

} // namespace
