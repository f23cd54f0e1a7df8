// "Τραπεζικές Κάρτες" opened twice, as two clerks (or one clerk with two windows) do:
// each window changes another field of one card and saves with Αποδοχή. The second
// save never undoes the first: it is refused in words naming what changed, the window
// shows the other's change beside its own, and a second Αποδοχή stores both.
#include "devices/station/PayModeForms.h"

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/pacedinput.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Each window is held by a QPointer because a save with Αποδοχή may destroy it, and the test and
// TearDown must see that as null instead of using a dead pointer.
class BankCardWindows : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Each literal fills CC_ID, CC_CODE and CC_DESC, and the statement adds mask, accept and
        // instalment 0. Card 2 therefore starts out as "VISA/0" in the terms of Stored().
        for (const char *row : {"1, 'AMEX', 'American Express'", "2, 'VISA', 'Visa'"})
            fb::ExecuteWrite(DataMod->IBTransaction,
                             u"INSERT INTO CREDITCARD (CC_ID, CC_CODE, CC_DESC, CC_MASK, CC_ACCEPT, CC_INSTALMENT) "
                             "VALUES (%1, '*', 'T', 0)"_s.arg(QLatin1String(row)));
        DataMod->IBTransaction.commitRetaining();
    }

    void TearDown() override
    {
        // The windows go before the data module they work on. A window that has already destroyed
        // itself leaves a null pointer, and deleting null does nothing.
        for (const QPointer<TCreditCardForm> &window : std::as_const(windows))
            delete window.data();
        // Objects given to deleteLater() wait for an event loop, and none runs here, so their
        // deletion is forced while the data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        DataModTest::TearDown();
    }

    TCreditCardForm *OpenWindow()
    {
        auto *window = new TCreditCardForm;
        windows << window;
        window->show();
        Activate(*window);
        return window;
    }

    static void Activate(TCreditCardForm &window)
    {
        window.activateWindow();
        window.raise();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A click on the VISA card's cell of a column, then the keys.
    static void Type(TCreditCardForm &window, const QString &field, const QString &keys)
    {
        Activate(window);
        TDBGrid &grid = *window.MasterGrid;
        int row = 0;
        TDataSet &cards = *window.DataTable;
        // The row is found by the code this window still holds, not by the stored one. A window
        // that already shows VISA3 has no such row, so Type must come before the window takes over
        // the other's change.
        while (row < cards.FetchedCount() && cards.ValueAt(row, cards.FieldByName(u"CC_CODE"_s)).toString() != u"VISA")
            ++row;
        int column = 0;
        // The column is looked up by field name, so the click lands on the right cell whatever the
        // order of the columns.
        while (column < grid.model()->columnCount() && grid.Model().FieldAt(column)->FieldName() != field)
            ++column;
        TPacedInput type;
        type.Click(grid.viewport(), grid.visualRect(grid.model()->index(row, column)).center()).Keys(keys).Play();
    }

    static void Accept(TCreditCardForm &window)
    {
        Activate(window);
        TPacedInput ok;
        ok.Click(window.BtnOK).Play();
    }

    QString Stored()
    {
        // Code and instalment are joined into one text, so a single comparison shows whether both
        // changes survived, as in "VISA3/7".
        return committed(u"SELECT CC_CODE || '/' || CC_INSTALMENT FROM CREDITCARD WHERE CC_ID = 2"_s).toString();
    }

    QList<QPointer<TCreditCardForm>> windows;
    TScriptedAnswers answers{mrYes};
};

TEST_F(BankCardWindows, TheSecondSaveTellsWhatTheFirstChangedAndKeepsIt)
{
    QPointer<TCreditCardForm> first = OpenWindow();
    // Both windows load the card before either saves, so the second still holds "VISA" when the
    // first stores "VISA3". The row goes from VISA/0 to VISA3/0, stays there through the refusal,
    // and ends as VISA3/7.
    QPointer<TCreditCardForm> second = OpenWindow();
    Type(*first, u"CC_CODE"_s, u"VISA3{Tab}"_s);
    Accept(*first);
    ASSERT_EQ(Stored(), u"VISA3/0"_s) << answers.Texts().join(u'|').toStdString();
    EXPECT_TRUE(first.isNull() || !first->isVisible()) << "Αποδοχή closed the first window";

    // Only the second window's messages may count below: the question at 0 and the refusal at 1.
    answers.Asked.clear();
    Type(*second, u"CC_INSTALMENT"_s, u"7{Tab}"_s);
    Accept(*second);
    ASSERT_EQ(answers.Asked.size(), 2) << answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(answers.Texts().at(0), u"Να καταχωρηθούν οι μεταβολές;"_s);
    const QString told = answers.Texts().at(1);
    EXPECT_TRUE(told.contains(u"Κωδικός: «VISA» → «VISA3»"_s)) << told.toStdString();
    EXPECT_EQ(Stored(), u"VISA3/0"_s) << "VISA3 is not undone";
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible()) << "the refused window stays open";
    TFIBDataSet &cards = *second->DataTable;
    EXPECT_EQ(cards.FieldByName(u"CC_CODE"_s).AsString(), u"VISA3"_s);
    EXPECT_EQ(cards.FieldByName(u"CC_INSTALMENT"_s).AsInteger(), 7);

    // The same window saves again with nothing retyped: the 7 was kept beside the VISA3 it took
    // over, so both are stored now.
    Accept(*second);
    EXPECT_EQ(Stored(), u"VISA3/7"_s) << answers.Texts().join(u'|').toStdString();
    EXPECT_TRUE(second.isNull() || !second->isVisible()) << "stored, the window closed";
}

} // namespace
