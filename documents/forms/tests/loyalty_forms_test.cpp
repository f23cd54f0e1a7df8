/*
 * Drives the loyalty card windows against a test database: categories, the rebuild of totals, the
 * zeroing run, points documents, the card form and the card picker. The tests start from the cards
 * C1, C2 and C3, add sales by plain SQL where they need points, act on a form and read back what
 * was committed, often as the one-line summary of a card's CARDTOTAL row. Function members on the
 * forms stand in for dialogs and document windows, so a test can either record a request or pass
 * it to RunPointsDocument, which saves it unattended. Messages meant for the user are collected
 * and compared through texts().
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/CardForm.h>
#include <documents/forms/DocPresentListForm.h>
#include <documents/forms/DocumentLoyaltyPoint.h>
#include <documents/forms/LoyaltyForms.h>

#include <items/parties/PartyLookupHooks.h>

#include <framework/recordforms/AuxForm.h>

#include <core/datacontrols/dbgrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/MainState.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <testsupport/modaldialoganswerer.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Puts the program on site 1 with a fiscal year around the working date and three cards that have
// no documents yet.
class LoyaltyFormsTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        // MainState outlives the test, so the site number found here is kept for TearDown to put
        // back.
        m_site = MainState().SiteNumber;
        MainState().SiteNumber = 1;
        // MATCHING on the name overwrites a SERIALID row that is already there instead of adding a
        // second one.
        execute(u"UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('SERIALID', 1) MATCHING (PRM_NAME)"_s);
        // The year follows the working date, so the tests do not age: a working date in 2025 gives
        // 2025-01-01 to 2025-12-31.
        const QDate today = GetWorkingDate().date();
        execute(u"INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                "VALUES (1, '%1', 'Χρήση', '%1-01-01', '%1-12-31')"_s.arg(today.year()));
        // Both marks take the code, so C2 is named "Μέλος C2", the name the picker test expects.
        for (const char *code : {"C1", "C2", "C3"})
            execute(u"INSERT INTO CARD (CD_CODE, CD_NAME, CD_DATE) VALUES ('%1', 'Μέλος %1', CURRENT_DATE)"_s.arg(
                QLatin1String(code)));
    }
    void TearDown() override
    {
        MainState().SiteNumber = m_site;
        DocFormsTest::TearDown();
    }
    // A sales document of kind 1 carrying the card and points.
    void addSale(int id, const QString &card, double points)
    {
        // Only the receipt is written here; the CARDTOTAL row follows in the database, so a sale
        // of 10 on C1 reads "10 0 0 0 1" in total(). The card is pasted into the statement and
        // must hold no quote.
        execute(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
                "RC_PRINTED, PA_ID, RC_CARDNO, RC_PTDEB) VALUES (%1, 1, CURRENT_DATE, '10:00', 1, 1, 1, 0, 0, 'F', 1, "
                "'%2', %3)"_s.arg(id)
                    .arg(card)
                    .arg(points));
    }
    // "D1 D2 C1 C2 CNT" of the card's row of this site.
    QString total(const QString &card)
    {
        // The casts drop small fractions, so 0.0001 points read as 0. A null in one column makes
        // the whole joined text null, which matches no expected summary. CD_POS = 1 is the site
        // set in SetUp.
        return committed(u"SELECT CAST(CTL_DEBIT1 AS INTEGER) || ' ' || CAST(CTL_DEBIT2 AS INTEGER) || ' ' || "
                         "CAST(CTL_CREDIT1 AS INTEGER) || ' ' || CAST(CTL_CREDIT2 AS INTEGER) || ' ' || CTL_COUNTER "
                         "FROM CARDTOTAL WHERE CD_POS = 1 AND CD_CODE = '%1'"_s.arg(card))
            .toString();
    }

private:
    int m_site = 0;
};

// A Windows colour number holds blue in the high byte and red in the low one, the reverse of the
// usual RRGGBB. Red 0x12, green 0x34 and blue 0x56 are therefore stored as 0x563412.
TEST_F(LoyaltyFormsTest, CategoriesTakeTheChosenColourAsAWindowsColourNumber)
{
    auto &form = dynamic_cast<TCardModeForm &>(open("TCardModeForm"));
    EXPECT_EQ(form.windowTitle(), u"Κατηγορίες Καρτών"_s);
    ASSERT_EQ(form.DataTable->RecordCount(), 4);
    form.DataTable->First();
    QColor offered;
    // Stands in for the colour dialog: it notes the colour the form starts from and answers with
    // one whose three parts differ, so swapped channels would show.
    form.ChooseColor = [&offered](const QColor &current) {
        offered = current;
        return QColor(0x12, 0x34, 0x56);
    };
    form.ColorDblClick();
    EXPECT_EQ(offered, QColor(0xC1, 0x61, 0x00)) << "25025 is 0x0061C1 read as BBGGRR";
    EXPECT_EQ(form.DataTable->FieldByName(u"CM_COLOR"_s).AsInteger(), 0x563412);
    // The check above reads the form's dataset; the one after OK reads the table, once events have
    // run.
    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(u"SELECT CM_COLOR FROM CARDMODE WHERE CM_CODE = '1'"_s).toInt(), 0x563412);
    // A cancelled dialog changes nothing.
    form.ChooseColor = [](const QColor &) { return QColor(); };
    // A default QColor is invalid, which is also how Qt's colour dialog reports a cancel.
    form.ColorDblClick();
    EXPECT_EQ(form.DataTable->FieldByName(u"CM_COLOR"_s).AsInteger(), 0x563412);
}

TEST_F(LoyaltyFormsTest, TheRebuildBringsEditedDocumentsIntoTheTotals)
{
    addSale(501, u"C1"_s, 10);
    execute(u"UPDATE RECEIPT SET RC_PTDEB = 25 WHERE RC_ID = 501"_s);
    // The later edit of the receipt has not reached the totals, which still hold the 10 of the
    // insert. This gap is what the rebuild has to close.
    EXPECT_EQ(total(u"C1"_s), u"10 0 0 0 1"_s);
    TReUpdateCardForm dialog;
    EXPECT_TRUE(dialog.Run());
    EXPECT_EQ(dialog.result(), 1);
    // The sum is made anew from the documents: 25 replaces 10 instead of being added to it, and
    // the one sale still counts once.
    EXPECT_EQ(total(u"C1"_s), u"25 0 0 0 1"_s);
    // Asked for from the menu, the rebuild says it has finished.
    EXPECT_EQ(texts(), QStringList { u"Η επανενημέρωση ολοκληρώθηκε."_s });
}

TEST_F(LoyaltyFormsTest, AFailedRebuildKeepsTheTotalsAndShowsWhy)
{
    addSale(501, u"C1"_s, 10);
    // 2500 is above the 1000 the trigger below allows, while the 10 already in the totals is under
    // it, so the refusal comes only when the rebuild writes the new sum.
    execute(u"UPDATE RECEIPT SET RC_PTDEB = 2500 WHERE RC_ID = 501"_s);
    execute(u"CREATE EXCEPTION TEST_REFUSED 'Το σύνολο απορρίφθηκε'"_s);
    execute(u"CREATE TRIGGER TEST_CARDTOTAL_REFUSE FOR CARDTOTAL ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN "
            "IF (NEW.CTL_DEBIT1 > 1000) THEN EXCEPTION TEST_REFUSED; END"_s);
    TReUpdateCardForm dialog;
    EXPECT_FALSE(dialog.Run());
    // The old total must survive whole: neither the refused 2500 nor a zero left by a rebuild
    // stopped halfway.
    EXPECT_EQ(total(u"C1"_s), u"10 0 0 0 1"_s);
    // Only the failure is told.
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().contains(u"Το σύνολο απορρίφθηκε"_s)) << texts().first().toStdString();
    // A failed run must not leave its window on the screen either.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LoyaltyFormsTest, ZeroingRunsOverTheRangeInCodeOrder)
{
    addSale(501, u"C1"_s, 10);
    addSale(502, u"C2"_s, 4);
    TZeroPointForm form;
    QList<TPointsDocumentRequest> asked;
    // Records the requests without saving anything. With each one answered true, Run() returns the
    // number of cards it asked for.
    form.OpenDocument = [&asked](const TPointsDocumentRequest &request) {
        asked.append(request);
        return true;
    };
    // Without a box ticked nothing happens.
    EXPECT_EQ(form.Run(), 0);
    EXPECT_TRUE(asked.isEmpty());

    form.ChkCollection1->setChecked(true);
    // Only the lower end is set, so the range runs from C2 to the last card and leaves out C1 with
    // its 10 points.
    form.EdFrom->setText(u"C2"_s);
    EXPECT_EQ(form.Run(), 2);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].CardCode, u"C2"_s);
    // Points are zeroed by the opposite debit, not by a credit: the 4 points of C2 ask for a first
    // amount of -4. The other amounts stay 0, as only the first box is ticked.
    EXPECT_EQ(asked[0].Presets, (TPointAmounts{-4, 0, 0, 0}));
    EXPECT_EQ(asked[0].Comment, u"Μηδενισμός Πόντων"_s);
    EXPECT_EQ(asked[1].CardCode, u"C3"_s) << "a card without points still gets its document";
    EXPECT_EQ(asked[1].Presets, (TPointAmounts{}));

    // An empty range takes every card; a quote in the range stays a value.
    asked.clear();
    form.EdFrom->clear();
    EXPECT_EQ(form.Run(), 3);
    asked.clear();
    // Both ends hold the same text, so only a card with exactly that code could match, and there
    // is none. Pasted into the SQL as it stands, the OR would have let every card through.
    form.EdFrom->setText(u"C1' OR '1'='1"_s);
    form.EdTo->setText(u"C1' OR '1'='1"_s);
    EXPECT_EQ(form.Run(), 0);
}

TEST_F(LoyaltyFormsTest, APointsDocumentSavedUnattendedMovesThePointsButNotTheCounter)
{
    addSale(501, u"C1"_s, 10);
    // The -10 is added to the debit of 10 and leaves 0. The counter stays at the 1 of the sale,
    // because a points document does not count as one.
    ASSERT_TRUE(RunPointsDocument({u"C1"_s, {-10, 0, 0.0001, 0}, u"Μηδενισμός Πόντων"_s}, true, nullptr))
        << texts().join(u'|').toStdString();
    EXPECT_EQ(total(u"C1"_s), u"0 0 0 0 1"_s);
    // The document gets its number from the program, so it is found as the receipt that is not
    // 501. Its tiny credit of 0.0001 reads as 0 after the cast.
    EXPECT_EQ(committed(u"SELECT RC_KIND || ' ' || RC_COMMENT || ' ' || CAST(RC_PTCRED AS INTEGER) FROM RECEIPT "
                        "WHERE RC_ID <> 501"_s)
                  .toString(),
              u"210 Μηδενισμός Πόντων 0"_s);
    // The limits: 100000000 is accepted, beyond it is refused.
    ASSERT_TRUE(RunPointsDocument({u"C2"_s, {100000000, -100000000, 0, 0}, QString()}, true, nullptr));
    // The second amount of a request lands in CTL_DEBIT2, and the limit is the same below zero.
    // The counter is 0 because C2 has no sale.
    EXPECT_EQ(total(u"C2"_s), u"100000000 -100000000 0 0 0"_s);
    // Half a point over the limit is enough for a refusal, and no receipt may be left behind.
    EXPECT_FALSE(RunPointsDocument({u"C3"_s, {100000000.5, 0, 0, 0}, QString()}, true, nullptr));
    EXPECT_TRUE(texts().contains(u"Τιμή εκτός ορίου. "_s)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE RC_CARDNO = 'C3'"_s).toInt(), 0);
    // A save the database refuses ends with its message.
    execute(u"CREATE EXCEPTION TEST_REFUSED 'Η κάρτα απορρίφθηκε'"_s);
    // The trigger fires on updates only, so the refusal also shows that saving a document updates
    // the totals row of C3, a card without earlier sales.
    execute(u"CREATE TRIGGER TEST_CARDTOTAL_REFUSE FOR CARDTOTAL ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN "
            "IF (NEW.CD_CODE = 'C3') THEN EXCEPTION TEST_REFUSED; END"_s);
    EXPECT_FALSE(RunPointsDocument({u"C3"_s, {5, 0, 0, 0}, QString()}, true, nullptr));
    EXPECT_TRUE(texts().join(u'|').contains(u"Η κάρτα απορρίφθηκε"_s)) << texts().join(u'|').toStdString();
    // The receipt and the total stand or fall together: when the trigger refuses the total, the
    // receipt is gone too.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE RC_CARDNO = 'C3'"_s).toInt(), 0);
}

TEST_F(LoyaltyFormsTest, ACardADocumentCarriesIsNotDeleted)
{
    addSale(501, u"C1"_s, 10);
    auto &form = dynamic_cast<TCardForm &>(open("TCardForm"));
    ASSERT_TRUE(form.CardFDS->Locate(u"CD_CODE"_s, u"C1"_s));
    // The form shows the balance that comes from the sale, not a figure typed into the card.
    EXPECT_EQ(form.CardFDS->FieldByName(u"CD_TPOINT1"_s).AsInteger(), 10);
    // Receipt 501 names C1, so the delete must end in the message and leave the row in CARD.
    form.GoDelete();
    QApplication::processEvents();
    EXPECT_TRUE(texts().contains(u"Η κάρτα έχει κινηθεί. Δεν διαγράφεται"_s)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM CARD WHERE CD_CODE = 'C1'"_s).toInt(), 1);
}

// The map button comes on with the address search and stores the chosen place.
TEST_F(LoyaltyFormsTest, TheMapButtonStoresTheChosenPlaceOfTheCard)
{
    // Takes the place the form hands to the map, which is empty for a card without one. The hook
    // below captures it by reference, so it is declared first and outlives the hook.
    TMapLocation given;
    // Stands in for the map window: it fills in a new place, and true reports that one was chosen.
    const TScopedHook dialog(PartyLookupHooks().PickMapLocation, [&](QWidget *, TMapLocation &location) {
        given = location;
        location.Latitude = u"37.975"_s;
        location.Longitude = u"23.735"_s;
        location.Picture = QByteArray("JPEG");
        return true;
    });
    auto &form = dynamic_cast<TCardForm &>(open("TCardForm"));
    ASSERT_TRUE(form.BtnMap->isEnabled());
    ASSERT_TRUE(form.CardFDS->Locate(u"CD_CODE"_s, u"C1"_s));
    form.BtnMapClick();
    EXPECT_EQ(given.Latitude, QString());
    // The checks below read the table, so the record has to be saved first.
    ASSERT_TRUE(form.SaveRecord());
    EXPECT_EQ(committed(u"SELECT CD_LATITUDE FROM CARD WHERE CD_CODE = 'C1'"_s).toString(), u"37.975"_s);
    EXPECT_EQ(committed(u"SELECT CD_MAP FROM CARD WHERE CD_CODE = 'C1'"_s).toByteArray(), QByteArray("JPEG"));
}

TEST_F(LoyaltyFormsTest, ATransferFromTheCardFormMakesTwoDocumentsInTurn)
{
    addSale(501, u"C1"_s, 10);
    auto &form = dynamic_cast<TCardForm &>(open("TCardForm"));
    ASSERT_TRUE(form.CardFDS->Locate(u"CD_CODE"_s, u"C1"_s));
    // The code comes with blanks around it, and the comment "Μεταφορά σε κάρτα C2" below shows
    // they are trimmed. The totals are left at zero, since in this direction the points moved are
    // those of the current card.
    form.PickCard = [] { return std::optional(TPickedCard{u" C2 "_s, {}, 0, 0}); };
    // The requests are really saved, so the totals below come from the database and not from the
    // form.
    form.OpenDocument = [](const TPointsDocumentRequest &request) {
        return RunPointsDocument(request, true, nullptr);
    };
    form.TransferToCard();
    // One document takes 10 from C1 and the other gives 10 to C2. Neither touches a counter: C1
    // keeps the 1 of its sale and C2 stays at 0.
    EXPECT_EQ(total(u"C1"_s), u"0 0 0 0 1"_s);
    EXPECT_EQ(total(u"C2"_s), u"10 0 0 0 0"_s);
    // The inner ORDER BY puts the comments in the order the documents were saved: first out of C1,
    // then into C2.
    EXPECT_EQ(committed(u"SELECT LIST(RC_COMMENT, '|') FROM (SELECT RC_COMMENT FROM RECEIPT WHERE RC_KIND = 210 "
                        "ORDER BY RC_ID)"_s)
                  .toString(),
              u"Μεταφορά σε κάρτα C2|Μεταφορά απο κάρτα C1"_s);
    // Its documents open in their windows: the points documents in the points document window.
    ASSERT_TRUE(form.CardFDS->Locate(u"CD_CODE"_s, u"C2"_s));
    // The only document of C2 is the one that brought the points in.
    ASSERT_EQ(form.DocumentsFDS->RecordCount(), 1);
    QStringList opened;
    form.OpenDocumentWindow = [&opened](const QString &className, const QString &condition, int rightId) {
        opened.append(className + u' ' + condition + u' ' + QString::number(rightId));
        return true;
    };
    form.OpenCurrentDocument();
    ASSERT_EQ(opened.size(), 1);
    // The condition ends in a number given by the program, so only the text before it is compared.
    EXPECT_TRUE(opened.first().startsWith(u"TDocumentLoyaltyPoint DOC.RC_POS=1 AND DOC.RC_ID="_s)) << opened.first().toStdString();
    EXPECT_TRUE(opened.first().endsWith(u" 40001"_s));
    // A cancelled picker does nothing.
    form.PickCard = [] { return std::optional<TPickedCard>(); };
    form.TransferFromCard();
    // Still the two documents of the first transfer.
    EXPECT_EQ(committed(u"SELECT COUNT(*) FROM RECEIPT WHERE RC_KIND = 210"_s).toInt(), 2);
}

// "Επιλογή κάρτας" lists every card with its points over all sites; OK gives the current
// card and its totals, which a transfer from that card takes as they were shown.
TEST_F(LoyaltyFormsTest, TheCardPickerShowsThePointsAndGivesTheChosenCardsTotals)
{
    addSale(501, u"C2"_s, 10);
    // addSale fills the first debit only; this receipt adds a first credit of 4 and a second debit
    // of 3. Together C2 stands at 10 - 4 = 6 and 3 - 0 = 3.
    execute(u"INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, RC_VATFLAG, "
            "RC_PRINTED, PA_ID, RC_CARDNO, RC_PTCRED, RC_PTDEB2) VALUES (502, 1, CURRENT_DATE, '11:00', 1, 1, 1, 0, 0, "
            "'F', 1, 'C2', 4, 3)"_s);
    struct Case
    {
        const char *name;
        bool accept;
        QString code;
        QStringList shown; // code, name and the six totals of the chosen row
    };
    const Case cases[] = {
        {"OK", true, u"C2"_s, {u"C2"_s, u"Μέλος C2"_s, u"10"_s, u"4"_s, u"6"_s, u"3"_s, u"0"_s, u"3"_s}},
        {"cancel", false, QString(), {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QStringList shown;
        QStringList titles;
        // PickCard does not return while its window is open, so the answer is given from this
        // callback. A window of another class is closed, and the check of Answered then fails
        // instead of the test hanging.
        ModalDialogAnswerer answerer([&](QWidget *window) {
            auto *picker = qobject_cast<TSelectCardFrm *>(window);
            if (!picker) {
                window->close();
                return;
            }
            for (const TDBGrid::TColumn &column : picker->MasterGrid->Columns())
                titles << column.Title;
            if (!each.accept) {
                picker->BtnCancel->click();
                return;
            }
            // Even when the card is missing the picker has to be closed, or PickCard would never
            // return.
            if (!picker->CardFDS->Locate(u"CD_CODE"_s, u"C2"_s)) {
                ADD_FAILURE() << "C2 is not listed";
                picker->BtnCancel->click();
                return;
            }
            for (const char *name : {"CD_CODE", "CD_NAME", "CD_DEBIT1", "CD_CREDIT1", "CD_TPOINT1", "CD_DEBIT2",
                                     "CD_CREDIT2", "CD_TPOINT2"})
                shown << picker->CardFDS->FieldByName(QLatin1String(name)).AsString().trimmed();
            picker->BtnOK->click();
        });
        const std::optional<TPickedCard> card = PickCard(nullptr);
        EXPECT_EQ(answerer.Answered, QStringList{u"TSelectCardFrm"_s});
        EXPECT_EQ(titles, (QStringList{u"Κωδικός"_s, u"Ονοματεπώνυμο"_s, u"Σύν. Αγορών"_s, u"Σύν. Δώρων"_s,
                                       u"ΥΠΟΛΟΙΠΟ"_s, u"Σύν. Αγορών"_s, u"Σύν. Δώρων"_s, u"ΥΠΟΛΟΙΠΟ"_s}));
        EXPECT_EQ(shown, each.shown);
        // An assertion, because the lines after the cancel case read the card through the
        // optional.
        ASSERT_EQ(card.has_value(), each.accept);
        if (!card)
            continue;
        EXPECT_EQ(card->Code.trimmed(), each.code);
        EXPECT_DOUBLE_EQ(card->Totals.Debit1, 10);
        EXPECT_DOUBLE_EQ(card->Totals.Credit1, 4);
        EXPECT_DOUBLE_EQ(card->Totals.Debit2, 3);
        EXPECT_DOUBLE_EQ(card->Totals.Credit2, 0);
        EXPECT_DOUBLE_EQ(card->Balance1, 6);
        EXPECT_DOUBLE_EQ(card->Balance2, 3);
    }

    // "Μεταφορά απο Κάρτα" moves what the picker showed of the source.
    auto &form = dynamic_cast<TCardForm &>(open("TCardForm"));
    ASSERT_TRUE(form.CardFDS->Locate(u"CD_CODE"_s, u"C3"_s));
    // Picked totals come in pairs, unlike the amounts of a request: debit 10 and credit 4, then
    // debit 3 and credit 0, with the balances 6 and 3. In total(), which puts both debits first,
    // C3 therefore ends at "10 3 4 0". C2 is brought to zero and keeps the count of its two sales.
    form.PickCard = [] { return std::optional(TPickedCard{u"C2"_s, {10, 4, 3, 0}, 6, 3}); };
    form.OpenDocument = [](const TPointsDocumentRequest &request) { return RunPointsDocument(request, true, nullptr); };
    form.TransferFromCard();
    EXPECT_EQ(total(u"C2"_s), u"0 0 0 0 2"_s);
    EXPECT_EQ(total(u"C3"_s), u"10 3 4 0 0"_s);
}

// The card picker and the present list open by class name, as every loyalty window does.
TEST_F(LoyaltyFormsTest, TheCardPickerAndThePresentListAreRegistered)
{
    for (const char *className : {"TSelectCardFrm", "TDocPresentListForm"}) {
        SCOPED_TRACE(className);
        // Made without a parent, so the pointer owns the window. The class name is compared as
        // well, since a name registered for a different class would also give a window.
        std::unique_ptr<QWidget> window(registry->Create(QLatin1String(className)));
        ASSERT_TRUE(window);
        EXPECT_EQ(QLatin1String(window->metaObject()->className()), QLatin1String(className));
    }
}

} // namespace
