// A stored sales document opened from the list, one line's quantity typed over (its cell still
// open, nothing else changed), then a command that leaves the document: the list, the search, a
// new document, or the next record. The value typed counts as a change: the command asks to save
// it, Yes stores it and No keeps what was stored; the next record is off while the document is
// edited, and Αποδοχή stores the value still typed.
#include <testsupport/docforms/documenttyping.h>
#include <testsupport/docforms/gridscript.h>

#include <documents/forms/DocumentForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/ModalResult.h>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TLeaveCase
{
    const char *Name;
    // The command, as the clerk gives it.
    enum { F5, F3, NewButton, NextButton } Command;
    // The answer to the save question, and the quantity stored afterwards.
    int Answer;
    const char *Stored;
    // The command leaves the document (prev and next are off while it is being edited).
    bool Leaves = true;
};

void PrintTo(const TLeaveCase &c, std::ostream *out)
{
    *out << c.Name;
}

// The list and the search by key and by button run the same actions: one of each is kept.
const TLeaveCase LeaveCases[] = {
    { "F3", TLeaveCase::F3, mrYes, "7.000" },
    { "F5AnsweredNo", TLeaveCase::F5, mrNo, "2.000" },
    { "NewButton", TLeaveCase::NewButton, mrYes, "7.000" },
    { "NextButton", TLeaveCase::NextButton, mrYes, "7.000", false },
};

class DocumentLeaveCommands : public DocumentTypingTest, public testing::WithParamInterface<TLeaveCase>
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        addSalesSeries(10, QStringLiteral("ΤΔ"), QStringLiteral("Τιμολόγιο"), 43, 41);
        useSalesSeries(10);
    }

    QString StoredQuantities()
    {
        return committed(QStringLiteral("SELECT LIST(IS_QUANT) FROM ITEMSALE")).toString();
    }
};

TEST_P(DocumentLeaveCommands, TheValueTypedIsAskedForAndStored)
{
    const TLeaveCase &c = GetParam();
    TDocumentForm &doc = openedSales(10);
    doc.SkipPaymentDialog = true;
    TFDBGrid &grid = *doc.DetailGrid;
    // A document of one line, 2 pieces, stored; the window goes on to a new one.
    StartDocumentLines(doc);
    PlayGridScript(grid, QStringLiteral("B11{Enter}2{Enter}3,72{Enter}"));
    TPacedInput save;
    save.Click(doc.BtnOK).Play();
    ASSERT_EQ(StoredQuantities(), QStringLiteral("2.000")) << texts().join(u'|').toStdString();
    // The list, and the stored document opened from it.
    TPacedInput open;
    open.Key(Qt::Key_F5).Keys(QStringLiteral("{Enter}")).Play();
    ASSERT_EQ(doc.GetView(), T_GenBase::pgRecord);
    ASSERT_EQ(doc.LinesDataSet().RecordCount(), 1);
    answers.Asked.clear();
    answers = { c.Answer };
    PlayGridScript(grid, QStringLiteral("{@0.IS_QUANT}7"));
    ASSERT_EQ(int(doc.GetState()), int(T_GenBase::fsEdit));

    TPacedInput leave;
    switch (c.Command) {
    case TLeaveCase::F5:
        leave.Key(Qt::Key_F5);
        break;
    case TLeaveCase::F3:
        leave.Key(Qt::Key_F3);
        break;
    case TLeaveCase::NewButton:
        leave.Click(doc.ToolNew);
        break;
    case TLeaveCase::NextButton:
        leave.Click(doc.BtnNext);
        break;
    }
    {
        // The search opens its dialog once the document is settled: closed unused.
        ModalDialogAnswerer dialogs([](QWidget *dialog) { dialog->close(); });
        leave.Play();
    }
    if (c.Leaves) {
        EXPECT_EQ(texts(), QStringList { QStringLiteral("Να καταχωρηθούν οι μεταβολές;") });
        EXPECT_NE(int(doc.GetState()), int(T_GenBase::fsEdit)) << "the document is left";
    } else {
        // Off while the document is edited: nothing asked, the value still typed, and Αποδοχή saves it.
        EXPECT_FALSE(doc.BtnPrev->isEnabled());
        EXPECT_FALSE(doc.BtnNext->isEnabled());
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(int(doc.GetState()), int(T_GenBase::fsEdit));
        TPacedInput ok;
        ok.Click(doc.BtnOK).Play();
    }
    EXPECT_EQ(StoredQuantities().toStdString(), c.Stored) << texts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, DocumentLeaveCommands, testing::ValuesIn(LeaveCases),
    [](const testing::TestParamInfo<TLeaveCase> &info) { return std::string(info.param.Name); });

} // namespace
