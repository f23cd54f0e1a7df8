/*
 * Drives the document series window through its datasets, boxes and buttons, and checks the
 * outcome by querying DOCSERIES. A typical test stores a row by SQL, opens the window, moves to
 * the row, changes something and saves; the row goes in before the window opens so that it can be
 * found in the list. DS_FLAG is a set of bits, and the box under key n in FlagBoxes stands for 1
 * << n. A derived fixture adds a second writer that moves the number under the open window, and
 * plays the clerk's part as paced keys and clicks.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocSeriesForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/AuxForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>

#include <testsupport/pacedinput.h>
#include <testsupport/realdisplay.h>

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocSeriesTest : public DocFormsTest
{
protected:
    // Throws rather than returning null, so the callers can use the reference without a check of
    // their own.
    TDocSeriesForm &series()
    {
        auto *form = qobject_cast<TDocSeriesForm *>(&open("TDocSeriesForm"));
        if (!form)
            throw std::runtime_error("not the series window");
        return *form;
    }

    // A stored automatic series of kind 42 (sales invoice) with the given flags,
    // sharing the counter of partner when given.
    void storeSeries(int id, const char *code, int flags, int partner = 0)
    {
        // A partner of 0 is written as an unquoted NULL, which is why %4 has no quotes in the
        // statement; %2 serves both the code and the description.
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_AUTO, DS2_ID) "
                               "VALUES (%1, '%2', 'Σειρά %2', 42, %3, 'T', %4)")
                    .arg(id)
                    .arg(QString::fromUtf8(code))
                    .arg(flags)
                    .arg(partner > 0 ? QString::number(partner) : QStringLiteral("NULL")));
    }

    TDocSeriesForm &at(TDocSeriesForm &form, int id)
    {
        // Locating the row makes it the current one; the events are run so that anything the move
        // has queued is done before a test looks at the boxes.
        if (!form.SeriesFDS->Locate(QStringLiteral("DS_ID"), id))
            throw std::runtime_error("series not listed");
        QApplication::processEvents();
        return form;
    }

    bool save(TDocSeriesForm &form)
    {
        // The record is marked modified by hand because a test may save a row just as it was
        // loaded, as the one with stored wholesale and last purchase price does.
        form.SetModified(true);
        const bool saved = form.SaveRecord();
        QApplication::processEvents();
        return saved;
    }

    int storedFlags(int id)
    {
        return committed(QStringLiteral("SELECT DS_FLAG FROM DOCSERIES WHERE DS_ID = %1").arg(id)).toInt();
    }
};

TEST_F(DocSeriesTest, BoxOfWholesalePriceShowsOnlyWithoutLastPurchasePrice)
{
    // 256 is bit 8 and 512 is bit 9. With both set, box 8 reads as unticked and box 9 as ticked; 4
    // is bit 2, so it leaves box 16 unticked.
    EXPECT_TRUE(SeriesFlagBoxTicked(256, 8));
    EXPECT_FALSE(SeriesFlagBoxTicked(256 | 512, 8));
    EXPECT_TRUE(SeriesFlagBoxTicked(256 | 512, 9));
    EXPECT_FALSE(SeriesFlagBoxTicked(4, 16));
    EXPECT_TRUE(SeriesFlagBoxTicked(1 << 26, 26));
}

TEST_F(DocSeriesTest, NewUntouchedSeriesStoresItsDefaults)
{
    TDocSeriesForm &form = series();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Σειρές Παραστατικών"));
    form.GoInsert();
    ASSERT_EQ(form.SeriesFDS->State(), dsInsert);
    form.SeriesFDS->FieldByName(QStringLiteral("DS_CODE")).SetAsString(QStringLiteral("ΤΔ"));
    form.SeriesFDS->FieldByName(QStringLiteral("DK_ID")).SetAsInteger(42);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    const QString where = QStringLiteral(" FROM DOCSERIES WHERE DS_CODE = 'ΤΔ'");
    // 327684 is 262144 + 65536 + 4, that is bits 18, 16 and 2.
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_FLAG") + where).toInt(), 327684);
    // The string reads T, 0, 1, 4, EUR, 0, 0, 1 in column order. In SQL a null in any of them
    // would make the whole result null, so this also shows that each column is filled.
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_AUTO || DS_NUMBER || DS_PRINTMODE || DS_SENDMODE || DS_CURRENCY "
                                       "|| RS_FLAG || DS_BRANCHNO || WH_ID")
                        + where)
                  .toString(),
              QStringLiteral("T014EUR001"));
    EXPECT_TRUE(committed(QStringLiteral("SELECT DS2_ID") + where).isNull());
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_KEPYO || DS_AFM || DS_GLDAILY") + where).toString(),
              QStringLiteral("FFF"))
        << "every box column is stored for a new series";
    EXPECT_GT(committed(QStringLiteral("SELECT DS_ID") + where).toInt(), 0);
    // A new site's series print through its PDF writer and name no form: the print
    // takes the delivered form of the series' kind.
    EXPECT_EQ(committed(QStringLiteral("SELECT PR_PATH FROM PRINTER WHERE PR_ID = (SELECT PR_ID") + where + u')')
                  .toString(),
              QStringLiteral("Kestrano Print to PDF"));
    EXPECT_TRUE(committed(QStringLiteral("SELECT VF_ID") + where).isNull());
}

TEST_F(DocSeriesTest, StoredWholesaleAndLastPurchasePriceSaveAsLastPurchasePriceAlone)
{
    // The row starts as 772 and is saved as 516. Box 8 already shows unticked beside bit 9, and
    // the save follows the boxes, so 256 drops out although nobody clicked anything.
    storeSeries(501, "ΤΠ", 256 | 512 | 4);
    TDocSeriesForm &form = at(series(), 501);
    EXPECT_FALSE(form.FlagBoxes.value(8)->isChecked());
    EXPECT_TRUE(form.FlagBoxes.value(9)->isChecked());
    EXPECT_TRUE(form.FlagBoxes.value(2)->isChecked());
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(storedFlags(501), 512 | 4);
}

TEST_F(DocSeriesTest, DefaultPriceBoxesExcludeEachOther)
{
    storeSeries(502, "ΤΠ", 1 << 22);
    TDocSeriesForm &form = at(series(), 502);
    ASSERT_TRUE(form.FlagBoxes.value(22)->isChecked());
    // Ticking 15 clears 22. The second click on 15 unticks it and must not bring 22 back, hence
    // the stored 0.
    form.FlagBoxes.value(15)->click();
    EXPECT_TRUE(form.FlagBoxes.value(15)->isChecked());
    EXPECT_FALSE(form.FlagBoxes.value(22)->isChecked());
    form.FlagBoxes.value(15)->click();
    ASSERT_TRUE(save(form));
    EXPECT_EQ(storedFlags(502), 0) << "none ticked is allowed";
}

TEST_F(DocSeriesTest, PartnerSeriesFollowsTheNumberingBoxes)
{
    // 504 starts automatic and, through flag 1 (bit 0), shared, with 503 as its partner. One box
    // is unticked before each save: after the first, box 0 is still ticked and the partner stays;
    // after the second, neither is and the partner becomes null.
    storeSeries(503, "ΚΝ", 0);
    storeSeries(504, "ΤΚ", 1, 503);
    TDocSeriesForm &form = at(series(), 504);
    QCheckBox *automatic = form.findChild<QCheckBox *>(QStringLiteral("BoxDS_AUTO"));
    ASSERT_NE(automatic, nullptr);
    ASSERT_TRUE(automatic->isChecked());
    ASSERT_TRUE(form.FlagBoxes.value(0)->isChecked());
    EXPECT_TRUE(form.PartnerCode->isEnabled());

    automatic->click();
    EXPECT_FALSE(form.PartnerCode->isEnabled()) << "shared but not automatic: the partner is disabled";
    ASSERT_TRUE(save(form));
    EXPECT_EQ(committed(QStringLiteral("SELECT DS2_ID FROM DOCSERIES WHERE DS_ID = 504")).toInt(), 503)
        << "and keeps its value";

    // Goes back to 504 after the save, so that the next click does not depend on where saving left
    // the list.
    at(form, 504);
    form.FlagBoxes.value(0)->click();
    ASSERT_TRUE(save(form));
    EXPECT_TRUE(committed(QStringLiteral("SELECT DS2_ID FROM DOCSERIES WHERE DS_ID = 504")).isNull())
        << "neither automatic nor shared empties the partner";
    EXPECT_EQ(storedFlags(504), 0);
}

TEST_F(DocSeriesTest, KindDecidesThePagesAtOnceAndPrintModeFourDisablesThePrinter)
{
    storeSeries(505, "ΤΠ", 0);
    TDocSeriesForm &form = at(series(), 505);
    // Asks the tab widget anew on each call, so the same lambda serves before and after the kind
    // changes.
    const auto shown = [&form](QWidget *page) { return form.Pages->isTabVisible(form.Pages->indexOf(page)); };
    EXPECT_TRUE(shown(form.PagePrice));
    EXPECT_FALSE(shown(form.PageExpenses));
    // No save follows: setting the kind alone has to fill DK_TYPE with 7, swap the two pages and
    // tick the credit box, while the database still holds 42.
    form.SeriesFDS->FieldByName(QStringLiteral("DK_ID")).SetAsInteger(71);
    EXPECT_EQ(form.SeriesFDS->FieldByName(QStringLiteral("DK_TYPE")).AsInteger(), 7);
    EXPECT_FALSE(shown(form.PagePrice));
    EXPECT_TRUE(shown(form.PageExpenses));
    auto *credit = form.findChild<QCheckBox *>(QStringLiteral("DK_AC_CF+"));
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->isChecked()) << "the expense kind credits the account";
    EXPECT_EQ(committed(QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_ID = 505")).toInt(), 42) << "unsaved";

    // Mode 4 turns off both the printer and the form box; going to 3 has to turn the printer box
    // on again, so the state follows the field both ways.
    form.SeriesFDS->FieldByName(QStringLiteral("DS_PRINTMODE")).SetAsInteger(4);
    EXPECT_FALSE(form.PrinterBox->isEnabled());
    EXPECT_FALSE(form.VFormBox->isEnabled());
    form.SeriesFDS->FieldByName(QStringLiteral("DS_PRINTMODE")).SetAsInteger(3);
    EXPECT_TRUE(form.PrinterBox->isEnabled());
}

TEST_F(DocSeriesTest, PrintRowsAreStoredWithTheirSeriesAndGoWithIt)
{
    storeSeries(506, "ΤΠ", 0);
    TDocSeriesForm &form = at(series(), 506);
    ASSERT_TRUE(form.PrintFDS->Active());
    // The two defaults are read straight after Append, before anything is entered. The test does
    // not set DS_ID on the row, so finding it later under 506 shows that it was tied to its
    // series.
    form.PrintFDS->Append();
    EXPECT_EQ(form.PrintFDS->FieldByName(QStringLiteral("DSP_PRINTMODE")).AsInteger(), 1);
    EXPECT_EQ(form.PrintFDS->FieldByName(QStringLiteral("DSP_COPIES")).AsInteger(), 1);
    form.PrintFDS->FieldByName(QStringLiteral("DSP_NO")).SetAsInteger(1);
    form.PrintFDS->FieldByName(QStringLiteral("DSP_DESC")).SetAsString(QStringLiteral("Αντίγραφο"));
    form.PrintFDS->Post();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT DSP_DESC FROM DOCSERIESPRINT WHERE DS_ID = 506")).toString(),
              QStringLiteral("Αντίγραφο"));

    at(form, 506);
    // Deleting takes two steps, GoDelete and then the OK button. Both tables are counted
    // afterwards, since print rows left behind would belong to no series.
    form.GoDelete();
    QApplication::processEvents();
    form.BtnOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DOCSERIES WHERE DS_ID = 506")).toInt(), 0)
        << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM DOCSERIESPRINT WHERE DS_ID = 506")).toInt(), 0);
}

TEST_F(DocSeriesTest, OutsideCodesAreEditedButNoSeriesIsAddedOrDeleted)
{
    storeSeries(507, "ΤΠ", 0);
    T_AuxForm &form = aux(open("TDocSeriesRefForm"));
    EXPECT_FALSE(form.ToolDelete->isVisible());
    // The count taken here is compared after GoInsert: neither the dataset's state nor its number
    // of rows may show a new row.
    const int rows = form.DataTable->RecordCount();
    form.GoInsert();
    EXPECT_NE(form.DataTable->State(), dsInsert);
    EXPECT_EQ(form.DataTable->RecordCount(), rows);
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("DS_ID"), 507));
    EXPECT_TRUE(form.DataTable->FieldByName(QStringLiteral("DS_CODE")).ReadOnly());
    form.DataTable->Edit();
    form.DataTable->FieldByName(QStringLiteral("DS_REFCODE")).SetAsString(QStringLiteral("ΑΒ"));
    form.DataTable->FieldByName(QStringLiteral("DS_REFKIND")).SetAsInteger(3);
    form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT DS_REFCODE || DS_REFKIND FROM DOCSERIES WHERE DS_ID = 507")).toString(),
              QStringLiteral("ΑΒ3"));
}

} // namespace

namespace {

// A series typed as a user types it: its code, then 42 typed into the Κίνηση code box
// (not picked from its list); the typed code counts, and what is missing is named by its
// caption.
TEST_F(DocSeriesTest, AKindCodeTypedIntoItsBoxIsTakenAndRefusalsNameCaptions)
{
    TDocSeriesForm &form = series();
    form.activateWindow();
    // The keys played further down go to the focused widget, so the window has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.GoInsert();
    ASSERT_EQ(form.SeriesFDS->State(), dsInsert);
    auto *kindCode = form.findChild<QComboBox *>(QStringLiteral("CbDK_ID_DK_ID"));
    ASSERT_NE(kindCode, nullptr);

    // Empties the log of messages, so that the text looked for can only come from the save that
    // follows. The same is done before each later save.
    answers.Asked.clear();
    ASSERT_FALSE(save(form)) << "a series without a code";
    EXPECT_TRUE(texts().contains(QStringLiteral("Ανεπαρκή στοιχεία: Σειρά"))) << texts().join(u'|').toStdString();
    form.SeriesFDS->FieldByName(QStringLiteral("DS_CODE")).SetAsString(QStringLiteral("ΤΔ"));
    answers.Asked.clear();
    ASSERT_FALSE(save(form)) << "a series without a kind";
    EXPECT_TRUE(texts().contains(QStringLiteral("Ανεπαρκή στοιχεία: Κίνηση"))) << texts().join(u'|').toStdString();

    kindCode->setFocus();
    QApplication::processEvents();
    // Tab leaves the box, and DK_ID is read from the dataset right after it: the typed 42 has to
    // arrive without a save.
    TPacedInput().Keys(QStringLiteral("42{Tab}")).Play();
    EXPECT_EQ(form.SeriesFDS->FieldByName(QStringLiteral("DK_ID")).AsInteger(), 42);
    answers.Asked.clear();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_CODE = 'ΤΔ'")).toInt(), 42);
}

// A till numbering receipts on the series while its window is open: the clerk's change of the
// description stores at the first Αποδοχή and leaves the number where the till took it; the
// number typed by the clerk over one the till moved meanwhile is refused naming both, and stores
// at the second Αποδοχή. Played as the clerk's keys and clicks.
class DocSeriesTillTest : public DocSeriesTest
{
protected:
    // The edit of the series bound to field, where a clerk clicks it.
    static QWidget *edit(TDocSeriesForm &form, const char *field)
    {
        // Returns the first edit bound to the field. A field without one is recorded as a test
        // failure, and the caller gets null.
        const QList<TDBEdit *> edits = form.findChildren<TDBEdit *>();
        for (TDBEdit *each : edits)
            if (each->DataField() == QLatin1String(field))
                return each;
        ADD_FAILURE() << "no edit of " << field;
        return nullptr;
    }

    // The series window as the menu opens it: on a real display in the program's frame.
    TDocSeriesForm &shown()
    {
        TDocSeriesForm &form = series();
        // walk() asks for the window twice; the frame is made the first time and used again the
        // second.
        if (RealInput()) {
            if (!m_frame)
                m_frame = std::make_unique<TProgramFrame>();
            m_frame->Show(&form);
        }
        return at(form, 101);
    }

    // Stays null when there is no real input, as the window is then used without a frame.
    std::unique_ptr<TProgramFrame> m_frame;

    void tillNumbers()
    {
        // Adds 1 in the database itself, so the open window goes on holding the number it read
        // before.
        execute(QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = DS_NUMBER + 1 WHERE DS_ID = 101"));
    }

    void walk(int interval)
    {
        SCOPED_TRACE(testing::Message() << "at " << interval << " ms");
        answers.InFront = RealInput();
        storeSeries(101, "ΑΛ", 0);
        // storeSeries leaves DS_NUMBER out, so the starting number is set here. From 5, the till
        // moves it to 6 and the first OK must store the description and keep 6. The clerk then
        // types 20 over 6 while the till moves it to 7: the next OK is refused, and the one after
        // that stores 20.
        execute(QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = 5 WHERE DS_ID = 101"));
        TDocSeriesForm &form = shown();
        TPacedInput(interval).Click(edit(form, "DS_DESC")).Keys(QStringLiteral("{End} Retail")).Play();
        tillNumbers();
        answers.Asked.clear();
        TPacedInput(interval).Click(form.BtnOK).Play();
        EXPECT_EQ(committed(QStringLiteral("SELECT DS_DESC || '/' || DS_NUMBER FROM DOCSERIES WHERE DS_ID = 101"))
                      .toString()
                      .toStdString(),
                  "Σειρά ΑΛ Retail/6")
            << texts().join(u'|').toStdString();

        TDocSeriesForm &again = shown();
        // Two backspaces clear enough whether the edit shows 6 or 000006: what remains plus 20
        // reads 20 or 000020, the same number.
        TPacedInput(interval).Click(edit(again, "DS_NUMBER")).Keys(QStringLiteral("{End}{Bksp}{Bksp}20")).Play();
        tillNumbers();
        answers.Asked.clear();
        TPacedInput(interval).Click(again.BtnOK).Play();
        QStringList told;
        // The second line of the refusal names the field with both numbers. mid(1, 1) yields an
        // empty list when there is no such line, so the comparison fails instead of reading past
        // the end.
        for (const QString &text : texts())
            if (text.startsWith(u"Η εγγραφή άλλαξε"))
                told << text.split(u'\n').mid(1, 1);
        EXPECT_EQ(told, QStringList { QStringLiteral("Αρίθμηση: «000006» → «000007»") }) << texts().join(u'|').toStdString();
        // Nothing is typed in between: the same entry is accepted once the clerk has been told of
        // the change.
        TPacedInput(interval).Click(again.BtnOK).Play();
        EXPECT_EQ(committed(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = 101")).toInt(), 20);
    }
};

TEST_F(DocSeriesTillTest, TheWindowWritesTheNumberOnlyWhenTheClerkChangedIt)
{
    walk(5);
}

TEST_F(DocSeriesTillTest, DISABLED_OnTheDisplay)
{
    // Each round needs a fresh start: walk() inserts series 101 again, so the row is deleted, and
    // the windows are destroyed and dropped from the list so that none is used twice.
    for (const int interval : { 30, 300 }) {
        walk(interval);
        execute(QStringLiteral("DELETE FROM DOCSERIES WHERE DS_ID = 101"));
        qDeleteAll(windows);
        windows.clear();
    }
}

TEST(DocSeriesTillOnDisplay, AtAQuickAndAPersonsPace)
{
    // Refers to the disabled test by its full name, which gtest skips in an ordinary run; renaming
    // that test or its fixture means changing this string too.
    RunOnRealDisplay("DocSeriesTillTest.DISABLED_OnTheDisplay", 600);
}

} // namespace
