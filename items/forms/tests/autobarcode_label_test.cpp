/*
 * These tests follow a label from the offer's print command through the modal prompt to the print
 * request. The print hook is replaced by a recorder, so a test reads the outcome from a list of
 * requests. Print blocks while the prompt is open, so what the user does has to be queued before
 * the call. A choice marked as default is kept in the offer object and lets a later Print skip the
 * prompt. The last test fills and shows the prompt directly, without an offer.
 */
#include "autobarcode_fixture.h"

#include <items/forms/ItemsRegistration.h>
#include <items/forms/LabelPrompt.h>
#include <items/labels/ItemLabelOffer.h>
#include <items/labels/PrintVForm.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Printers 1 and 2, label forms 5 and 7 (kind 2) beside an invoice form 6; item
// A10 with its price row 1 (barcode 1001, 5.00). Every print request is recorded.
class LabelPromptTest : public AutoBarcodeTest
{
protected:
    void SetUp() override
    {
        AutoBarcodeTest::SetUp();
        // The tables have to exist before the deletes below, which clear rows left in them so that
        // the counts and ids the tests expect hold.
        ensureTable(QStringLiteral("PRINTER"), QStringLiteral("PR_ID INTEGER, PR_DESC VARCHAR(39)"));
        ensureTable(QStringLiteral("VFORM"), QStringLiteral("VF_ID INTEGER, VF_DESC VARCHAR(39), DK_ID INTEGER"));
        exec(QStringLiteral("DELETE FROM PRINTER"));
        exec(QStringLiteral("DELETE FROM VFORM"));
        exec(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC) VALUES (1, 'Laser')"));
        exec(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC) VALUES (2, 'Θερμικός')"));
        exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (5, 'Ετικέτα ραφιού', 2)"));
        exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (6, 'Τιμολόγιο', 1)"));
        exec(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_DESC, DK_ID) VALUES (7, 'Μικρή ετικέτα', 2)"));
        addItem(10, QStringLiteral("A10"));
        addPrice(1, 10, QStringLiteral("1001"), QString(), QString(), QStringLiteral("5"));
        // The recorder captures this and so must not outlive the test. The scoped hook in the base
        // fixture puts the earlier handler back. Returning true reports the print as done.
        PrintVFormHandler() = [this](const TPrintVFormRequest &request) {
            printed.append(request);
            return true;
        };
    }

    // Looks the table up in the system catalogue and creates it when it is absent. The name must
    // be given in upper case, because Firebird stores unquoted names that way and the comparison
    // is exact. An existing table is taken as it is, without comparing its columns.
    static void ensureTable(const QString &table, const QString &columns)
    {
        if (value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") + table
                  + QStringLiteral("'"))
                .toInt()
            == 0)
            exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + columns + u')');
    }

    // Runs what the user does in the next modal prompt.
    void whenPromptOpens(std::function<void(TPrinterItemForm &)> user)
    {
        // A zero timer fires when an event loop next runs, which here is the prompt's own modal
        // loop. Call this before the code that opens the prompt. If the active modal window is of
        // another type, the actions are skipped and promptSeen stays false, so the tests assert on
        // it before using the results.
        QTimer::singleShot(0, [this, user] {
            auto *prompt = qobject_cast<TPrinterItemForm *>(QApplication::activeModalWidget());
            promptSeen = prompt != nullptr;
            if (prompt)
                user(*prompt);
        });
    }

    QList<TPrintVFormRequest> printed;
    bool promptSeen = false;
};

TEST_F(LabelPromptTest, ThePromptPrintsTheCopiesAndTheChoiceBecomesTheDefault)
{
    TFormRegistry registry;
    RegisterItemsForms(registry);
    // Fills the label prompt hook, as the assertion below requires. Without a handler there the
    // offer would have no prompt to open.
    InstallItemsHooks();
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("TAutoItemBarcodePrm")));
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("TAutoCreateItemBarcode")));
    ASSERT_TRUE(bool(ItemLabelPromptHandler()));

    TItemLabelOffer offer;
    const TLabelPriceRow row{QStringLiteral("1001"), QStringLiteral("Είδος A10"), QStringLiteral("A10"), 5.0};
    QStringList texts;
    int forms = 0;
    whenPromptOpens([&](TPrinterItemForm &prompt) {
        texts = {prompt.windowTitle(), prompt.EdDescription->text(), prompt.EdCode->text(), prompt.EdBarcode->text()};
        forms = prompt.CbForm->count();
        EXPECT_FALSE(prompt.LblOffer->isVisible());
        // 0 stands for no printer chosen yet, since the offer starts without a default.
        EXPECT_EQ(prompt.PrinterId(), 0);
        prompt.SetPrinterId(2);
        prompt.SetFormId(7);
        prompt.EdCopies->setValue(3);
        prompt.ChkDefault->setChecked(true);
        prompt.BtnOk->click();
    });
    offer.Print(DataMod->IBTransaction, row);
    ASSERT_TRUE(promptSeen);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Εκτύπωση Φόρμας (Ετικέττας)"), QStringLiteral("Είδος A10"),
                                  QStringLiteral("A10"), QStringLiteral("1001")}));
    // Forms 5 and 7 are offered. Form 6 has DK_ID 1 instead of 2 and is left out.
    EXPECT_EQ(forms, 2);
    // Three copies arrive as three separate requests, not as one request with a count.
    ASSERT_EQ(printed.size(), 3);
    for (const TPrintVFormRequest &request : printed) {
        EXPECT_EQ(request.Kind, 2);
        // The row handed to Print carries a barcode, texts and a price but no id, so 1 is the
        // IP_ID found for it in ITEMPRICE.
        EXPECT_EQ(request.RecordId, 1);
        EXPECT_EQ(request.PrinterId, 2);
        EXPECT_EQ(request.FormId, 7);
        EXPECT_EQ(request.Title, QStringLiteral("Ετικέττα είδους"));
    }
    EXPECT_EQ(offer.LabelPrinterId, 2);
    EXPECT_EQ(offer.LabelFormId, 7);

    // From now on the print command prints at once with the remembered choice.
    promptSeen = false;
    // No user action is queued this time, because no prompt should open. One request is added to
    // the three before, 3 + 1 = 4, so the remembered choice does not include the number of copies.
    offer.Print(DataMod->IBTransaction, row);
    EXPECT_FALSE(promptSeen);
    ASSERT_EQ(printed.size(), 4);
    EXPECT_EQ(printed.last().FormId, 7);
    EXPECT_EQ(printed.last().PrinterId, 2);
}

TEST_F(LabelPromptTest, CancellingPrintsNothingAndKeepsNoDefault)
{
    // Sets the prompt hook alone, with no form registry, and restores it when the test ends.
    const TScopedHook prompts(ItemLabelPromptHandler(), RunItemLabelPrompt);
    TItemLabelOffer offer;
    whenPromptOpens([](TPrinterItemForm &prompt) {
        // A printer and a form are picked before Cancel, so the empty list of requests is not due
        // to a missing choice.
        prompt.SetPrinterId(1);
        prompt.SetFormId(5);
        prompt.BtnCancel->click();
    });
    offer.Print(DataMod->IBTransaction, {QStringLiteral("1001"), QStringLiteral("Είδος A10"), QStringLiteral("A10"), 5.0});
    ASSERT_TRUE(promptSeen);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(offer.LabelPrinterId, 0);
    EXPECT_EQ(offer.LabelFormId, 0);
}

TEST_F(LabelPromptTest, AnOfferPriceShowsInRedAndThePresetChoiceIsSelected)
{
    TItemLabelPrompt shownPrompt;
    shownPrompt.ItemPriceId = 1;
    shownPrompt.PriceText = QStringLiteral("4,50");
    shownPrompt.OfferPrice = true;
    shownPrompt.PrinterId = 1;
    shownPrompt.FormId = 5;
    // Shown without a modal loop, so the test can work on the form directly and needs no timer.
    TPrinterItemForm prompt;
    prompt.SetPrompt(shownPrompt);
    prompt.show();
    EXPECT_TRUE(prompt.LblOffer->isVisible());
    EXPECT_EQ(prompt.LblOffer->text(), QStringLiteral("Τιμή Προσφοράς"));
    EXPECT_EQ(prompt.LblOffer->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(prompt.EdPrice->text(), QStringLiteral("4,50"));
    EXPECT_EQ(prompt.CbPrinter->currentText(), QStringLiteral("Laser"));
    EXPECT_EQ(prompt.CbForm->currentText(), QStringLiteral("Ετικέτα ραφιού"));
    EXPECT_EQ(prompt.EdCopies->value(), 1);
    EXPECT_EQ(prompt.EdCopies->maximum(), 99);
    // The form sends the print request itself: no offer takes part here, yet one request with the
    // preset ids 1 and 5 is recorded.
    prompt.BtnOk->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().PrinterId, 1);
    EXPECT_EQ(printed.first().FormId, 5);
    EXPECT_EQ(prompt.result(), int(mrOk));
}

} // namespace
