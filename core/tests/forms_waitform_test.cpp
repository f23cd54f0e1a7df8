/*
 * Follows the single shared wait window from creation to release. It starts hidden, a message
 * makes it visible, and it remains the same object until FreeWaitForm1 leaves WaitForm1 returning
 * null.
 */
#include <core/appfolder.h>
#include <core/forms/WaitForm.h>

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(WaitForm, OneWindowShowsTwoLinesTheSecondBelowTheFirst)
{
    CreateWaitForm1();
    TWaitForm1 *form = WaitForm1();
    ASSERT_NE(form, nullptr);
    CreateWaitForm1();
    EXPECT_EQ(WaitForm1(), form) << "created once";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Παρακαλώ περιμένετε..."));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->isVisible());

    // Either message call can open the window, even the second line with no first line set.
    form->ShowMessage2(QStringLiteral("πρώτη γραμμή μόνη"));
    EXPECT_TRUE(form->isVisible());
    // Long enough to wrap at the fixed label width of 310, so the label must grow in height.
    form->ShowMessage1(QStringLiteral("Ενημέρωση αποθήκης: ένα κείμενο αρκετά μακρύ ώστε να αναδιπλωθεί σε "
                                      "περισσότερες από μία γραμμές μέσα στο πλάτος του"));
    EXPECT_TRUE(form->Message2Lbl->text().isEmpty()) << "a new first line clears the second";
    EXPECT_EQ(form->Message1Lbl->width(), 310);
    EXPECT_GT(form->Message1Lbl->height(), form->Message1Lbl->fontMetrics().height()) << "wrapped";
    // The second line follows the wrapped height with a gap of 5 pixels, so the two never overlap.
    EXPECT_EQ(form->Message2Lbl->y(), form->Message1Lbl->y() + form->Message1Lbl->height() + 5);
    form->ShowMessage2(QStringLiteral("Είδος 5 από 10"));
    EXPECT_EQ(form->Message2Lbl->text(), QStringLiteral("Είδος 5 από 10"));
    EXPECT_LE(form->Message2Lbl->geometry().bottom(), form->height());
    form->grab().save(ProgramFolder() + QStringLiteral("/h69a-waitform.png"));
    form->HideForm();
    EXPECT_FALSE(form->isVisible());
    FreeWaitForm1();
    EXPECT_EQ(WaitForm1(), nullptr);
}

} // namespace
