/*
 * Drives the look-up form with a real dataset over three items and checks what a typed code or
 * name leads to. Text set into a field is searched for once events are processed, or at once when
 * a test calls FindByCodeOrName itself, which ends in EAbort if nothing is chosen. One match loads
 * that row, several go to the PickRecord callback, and none gives a message and a new empty row.
 * The fixture replaces both the pick list and the message boxes with lambdas that record what they
 * were given, so no test waits for a user.
 */
#include <framework/params/SLookupFrm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/text/sqlconditions.h>
#include <core/data/EAbort.h>
#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Items to look up by code (compared as typed) and name (without regard to case).
class SearchLookUpTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        addItem(1, QStringLiteral("A100"), QStringLiteral("ΚΑΦΕΣ ΕΛΛΗΝΙΚΟΣ"));
        addItem(2, QStringLiteral("A200"), QStringLiteral("ΚΑΦΕΣ ΦΙΛΤΡΟΥ"));
        addItem(3, QStringLiteral("B300"), QStringLiteral("ΖΑΧΑΡΗ"));
        DataMod->IBTransaction.commitRetaining();

        items = new TFIBDataSet(&form);
        // The FLT1 marker is an SQL comment, so the statement also runs unfiltered, and it sits
        // before ORDER BY, where a WHERE clause belongs. The order by code decides which row the
        // pick callback lands on.
        items->SetSelectSQL(
            QStringLiteral("SELECT IT.IT_ID, IT.IT_CODE AS CODE, IT.IT_DESC2 AS NAME FROM ITEM IT /*FLT1*/ ORDER BY IT.IT_CODE"));
        items->AddField(QStringLiteral("IT_ID"), ftInteger);
        TField &code = items->AddField(QStringLiteral("CODE"), ftString, 25);
        // CODE is only an alias in the select list, which a WHERE clause cannot use, so the origin
        // supplies the real column.
        code.SetOrigin(QStringLiteral("IT.IT_CODE"));
        // The label is what messages show in brackets to name the searched field.
        code.SetDisplayLabel(QStringLiteral("Κωδικός"));
        TField &name = items->AddField(QStringLiteral("NAME"), ftString, 39);
        name.SetOrigin(QStringLiteral("IT.IT_DESC2"));
        name.SetDisplayLabel(QStringLiteral("Περιγραφή"));
        form.SetDataSet(items);
        // Plays the user at the pick list: notes how many rows were offered, moves to the last one
        // and accepts or leaves according to pickAnswer.
        form.PickRecord = [this](TDataSet &dataSet) {
            ++picks;
            offered = dataSet.RecordCount();
            dataSet.Last();
            return pickAnswer;
        };
        form.show();
    }

    void TearDown() override
    {
        // The form is hidden before the base fixture takes down what its dataset works on.
        form.hide();
        DataModTest::TearDown();
    }

    void addItem(int id, const QString &code, const QString &name)
    {
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC2, VAT_ID, REC_DATE) "
                                       "VALUES (:ID, :CODE, :NAME, 1, '2025-01-01')"));
        query.setParam(QStringLiteral("ID"), id);
        query.setParam(QStringLiteral("CODE"), code);
        query.setParam(QStringLiteral("NAME"), name);
        query.execute();
    }

    // Types text into the field as the edit would, and lets the search run.
    void type(const char *field, const QString &text)
    {
        items->FieldByName(QLatin1String(field)).SetAsString(text);
        // Setting the text does not search yet; the search runs from the event loop.
        QCoreApplication::processEvents();
    }

    // Whether the server accepts the condition the shared builder writes for a name.
    QString current(const char *field) const { return items->FieldByName(QLatin1String(field)).AsString(); }

    TSearchLookUpForm form;
    TFIBDataSet *items = nullptr;
    int picks = 0;
    int offered = 0;
    bool pickAnswer = true;
    QList<MessageRequest> shown;
    // Answers every message with OK and keeps it for checking. It is declared after the list it
    // fills, so it is destroyed first.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        shown.append(request);
        return int(mrOk);
    }};
};

TEST_F(SearchLookUpTest, TheDialogStartsOnAnEmptyNewRow)
{
    EXPECT_EQ(items->State(), dsInsert);
    EXPECT_TRUE(items->FieldByName(QStringLiteral("CODE")).IsNull());
}

// A single match is loaded without asking, hence no pick and no message.
TEST_F(SearchLookUpTest, ANameInSmallLettersFindsTheStoredCapitals)
{
    type("NAME", QStringLiteral("ζαχαρη"));
    EXPECT_EQ(items->State(), dsBrowse);
    EXPECT_EQ(current("CODE"), QStringLiteral("B300"));
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(shown.isEmpty());

    // The first search left the dataset browsing, so a new row is needed before typing again. The
    // pattern then fits the two coffee items.
    items->Append();
    type("NAME", QStringLiteral("καφε*"));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(offered, 2);
}

// A failed search leaves a new row behind, so the second code can be typed without an Append.
TEST_F(SearchLookUpTest, ACodeMustMatchExactly)
{
    type("CODE", QStringLiteral("a100"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές\n(Κωδικός)"));
    EXPECT_EQ(items->State(), dsInsert);

    type("CODE", QStringLiteral("A100"));
    EXPECT_EQ(items->State(), dsBrowse);
    EXPECT_EQ(current("NAME"), QStringLiteral("ΚΑΦΕΣ ΕΛΛΗΝΙΚΟΣ"));
}

TEST_F(SearchLookUpTest, AWildcardOffersSeveralRowsInThePickList)
{
    type("CODE", QStringLiteral("A*"));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(offered, 2);
    // Of A100 and A200 the callback chose the last, and that row must stay current.
    EXPECT_EQ(current("CODE"), QStringLiteral("A200"));
    EXPECT_TRUE(shown.isEmpty());
}

// A lone asterisk fits all three items. Declining the list is the user's own choice, so it aborts
// silently, unlike a search without matches.
TEST_F(SearchLookUpTest, LeavingThePickListStartsAnewWithoutAMessage)
{
    pickAnswer = false;
    // Events are not processed here, so the direct call below is the search being tested and its
    // exception reaches the test.
    items->FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("*"));
    EXPECT_THROW(form.FindByCodeOrName(items->FieldByName(QStringLiteral("CODE"))), EAbort);
    EXPECT_EQ(offered, 3);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(items->State(), dsInsert);
    EXPECT_TRUE(items->FieldByName(QStringLiteral("CODE")).IsNull());
    // Lets anything still pending from the typed text run while the form and the answerer exist.
    QCoreApplication::processEvents();
}

// A name the database cannot hold is refused before the search: the row being typed
// stays as it is, where a search would have reloaded the list and started a new row.
TEST_F(SearchLookUpTest, ANameTheDatabaseCannotHoldSaysSoAndRunsNoSearch)
{
    // The second text takes four bytes in UTF-8 and two units in a QString, so characters outside
    // the 16-bit range are covered as well.
    for (const QString &typed : {QStringLiteral("漢字"), QString::fromUtf8("\xF0\x9F\x98\x80")}) {
        // Cleared on each pass, so the count of one below holds for each text separately.
        shown.clear();
        TField &name = items->FieldByName(QStringLiteral("NAME"));
        name.SetAsString(typed);
        EXPECT_THROW(form.FindByCodeOrName(name), EAbort);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().text,
                  QStringLiteral("Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση\r\n(Περιγραφή)"));
        EXPECT_EQ(items->State(), dsInsert);
        EXPECT_EQ(name.AsString(), typed);
    }
    QCoreApplication::processEvents();
}

TEST_F(SearchLookUpTest, NoMatchNamesTheFieldAndThrows)
{
    items->FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("C999"));
    EXPECT_THROW(form.FindByCodeOrName(items->FieldByName(QStringLiteral("CODE"))), EAbort);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές\n(Κωδικός)"));
    QCoreApplication::processEvents();
}

} // namespace
