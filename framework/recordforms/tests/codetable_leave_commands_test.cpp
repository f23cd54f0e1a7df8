// A code table (the VAT categories) with a stored row's rate typed over, its cell still open and
// nothing else changed, then a command that leaves the row: the list (F5), the search (F3), a new
// row, the previous or next record (buttons and keys). The value typed is a change like any
// other: the command takes it, and Αποδοχή asks for the changes and stores it.
#include <framework/recordforms/VatForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>
#include <testsupport/pacedinput.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TCodeLeaveCase
{
    const char *Name;
    enum { F5, F3, NewButton, PrevButton, NextButton, PageUp, PageDown } Command;
};

void PrintTo(const TCodeLeaveCase &c, std::ostream *out)
{
    *out << c.Name;
}

const TCodeLeaveCase CodeLeaveCases[] = {
    { "F5", TCodeLeaveCase::F5 },
    { "F3", TCodeLeaveCase::F3 },
    { "NewButton", TCodeLeaveCase::NewButton },
    { "PrevButton", TCodeLeaveCase::PrevButton },
    { "NextButton", TCodeLeaveCase::NextButton },
    { "PageUp", TCodeLeaveCase::PageUp },
    { "PageDown", TCodeLeaveCase::PageDown },
};

class CodeTableLeaveCommands : public DataModTest, public testing::WithParamInterface<TCodeLeaveCase>
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        for (const char *row : { "'1', 24, 17", "'2', 13, 9", "'3', 6, 4" })
            fb::ExecuteWrite(DataMod->IBTransaction,
                QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (GEN_ID(VAT_SEQ, 1), %1)")
                    .arg(QLatin1String(row)));
        DataMod->IBTransaction.commitRetaining();
    }

    void TearDown() override
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        DataModTest::TearDown();
    }

    // The window opened, keys typed into the rate of its second row (code 2): the cell is left open.
    TVatForm &typedRate(const QString &keys)
    {
        window = new TVatForm;
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        TDBGrid &grid = *window->MasterGrid;
        TPacedInput type;
        type.Click(grid.viewport(), grid.visualRect(grid.model()->index(1, rateColumn())).center()).Keys(keys).Play();
        return *window;
    }

    int rateColumn() const
    {
        const TDBGrid &grid = *window->MasterGrid;
        int rate = 0;
        while (rate < grid.model()->columnCount() && grid.Model().FieldAt(rate)->FieldName() != u"VAT_DATA")
            ++rate;
        return rate;
    }

    QPointer<TVatForm> window;
    TScriptedAnswers answers { mrYes };
};

TEST_P(CodeTableLeaveCommands, TheValueTypedIsKeptAndStored)
{
    TVatForm &form = typedRate(QStringLiteral("30"));
    TDBGrid &grid = *form.MasterGrid;
    ASSERT_NE(grid.indexWidget(grid.currentIndex()), nullptr) << "the cell is still open";

    TPacedInput leave;
    switch (GetParam().Command) {
    case TCodeLeaveCase::F5:
        leave.Key(Qt::Key_F5);
        break;
    case TCodeLeaveCase::F3:
        leave.Key(Qt::Key_F3);
        break;
    case TCodeLeaveCase::NewButton:
        leave.Click(form.ToolNew);
        break;
    case TCodeLeaveCase::PrevButton:
        leave.Click(form.BtnPrev);
        break;
    case TCodeLeaveCase::NextButton:
        leave.Click(form.BtnNext);
        break;
    case TCodeLeaveCase::PageUp:
        leave.Key(Qt::Key_PageUp);
        break;
    case TCodeLeaveCase::PageDown:
        leave.Key(Qt::Key_PageDown);
        break;
    }
    {
        // The search's dialog is closed unused.
        ModalDialogAnswerer dialogs([](QWidget *dialog) { dialog->close(); });
        leave.Play();
        EXPECT_EQ(dialogs.Answered.size(), GetParam().Command == TCodeLeaveCase::F3 ? 1 : 0) << "the command goes on";
    }
    EXPECT_EQ(answers.Texts(), QStringList()) << "a grid keeps its changes for Αποδοχή";
    TPacedInput ok;
    ok.Click(form.BtnOK).Play();
    EXPECT_EQ(answers.Texts(), QStringList { QStringLiteral("Να καταχωρηθούν οι μεταβολές;") });
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(VAT_CODE || '/' || CAST(VAT_DATA AS INTEGER), ' ') FROM VAT")).toString(),
        QStringLiteral("1/24 2/30 3/6"));
}

INSTANTIATE_TEST_SUITE_P(Commands, CodeTableLeaveCommands, testing::ValuesIn(CodeLeaveCases),
    [](const testing::TestParamInfo<TCodeLeaveCase> &info) { return std::string(info.param.Name); });

// A value the cell refuses stops the command: one message, the cursor kept in the cell, no search.
TEST_F(CodeTableLeaveCommands, ARefusedValueStopsTheCommand)
{
    TDBGrid &grid = *typedRate(QStringLiteral("x")).MasterGrid;
    ModalDialogAnswerer dialogs([](QWidget *dialog) { dialog->close(); });
    TPacedInput search;
    search.Key(Qt::Key_F3).Play();
    EXPECT_EQ(answers.Texts().size(), 1) << answers.Texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.Answered.isEmpty()) << "no search";
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentIndex().column(), rateColumn());
    EXPECT_NE(grid.indexWidget(grid.currentIndex()), nullptr) << "the cell is still open";
}

} // namespace
