/*
 * Runs the record cycle against small forms to check two things: a delete that becomes an update,
 * and a typed code that is resolved in a second dataset. The look-up tests type into RG_CODE with
 * SetText, which makes the cycle search the groups and then fill RG_ID and RG_NAME or throw
 * EAbort. Their fixture leaves document 1 in edit on group G1, so a refused text can be recognised
 * by the G1 values still being there. The form's PickRecord plays the user's choice among several
 * matches.
 */
#include "recordcyclefixture.h"

#include <core/data/field.h>
#include <core/data/EAbort.h>

#include <gtest/gtest.h>

namespace {

// A list of price rows, each kept with its validity date.
class PriceRowForm final : public TGenFormHost
{
public:
    PriceRowForm()
    {
        Master.SetSelectSQL(QStringLiteral("SELECT * FROM RCPRICE WHERE /*FLT1*/ 1=1 ORDER BY RP_ID"));
        // Counts its own runs in RP_CHANGES, so the test can tell one update from none or two.
        Master.SetModifySQL(QStringLiteral("UPDATE RCPRICE SET RP_PRICE = :RP_PRICE, RP_CHANGES = RP_CHANGES + 1"
                                           " WHERE RP_ID = :OLD_RP_ID"));
        Master.SetDeleteSQL(QStringLiteral("DELETE FROM RCPRICE WHERE RP_ID = :OLD_RP_ID"));
        Source.SetDataSet(&Master);
    }
    TDataSource &MasterSource() override { return Source; }
    TFormAction &FormAction() override { return Action; }
    QList<QObject *> Components() override { return {&Master}; }

    TDataSource Source;
    TFormAction Action;
    TFIBDataSet Master;
};

// Deleting a price row runs its update statement: the row stays.
TEST_F(RecordCycleTest, DeletingAPriceRowUpdatesItInstead)
{
    exec(QStringLiteral("CREATE TABLE RCPRICE (RP_ID INTEGER NOT NULL PRIMARY KEY, RP_PRICE NUMERIC(15,2),"
                        " IP_DATEVALID1 DATE, RP_CHANGES INTEGER)"));
    exec(QStringLiteral("INSERT INTO RCPRICE VALUES (1, 2.5, '2026-01-01', 0)"));
    PriceRowForm prices;
    T_GenBase gb(prices);
    gb.SetLayout(fmRec);
    ASSERT_TRUE(gb.RunAction(T_GenBase::acBrowse, T_GenBase::pgList));
    answers = {mrYes};
    ASSERT_TRUE(gb.RunAction(T_GenBase::acDelete, T_GenBase::pgKeep));
    // The price is written back unchanged and the counter goes from 0 to 1, so the update ran
    // once. Had the delete statement run, there would be no row to read.
    EXPECT_EQ(committed(QStringLiteral("SELECT RP_PRICE || '/' || RP_CHANGES FROM RCPRICE WHERE RP_ID = 1")).toString(),
              QStringLiteral("2.50/1"));
}

} // namespace

namespace {

// Documents with a group typed by its code and resolved in the groups table.
class GroupLookupForm final : public TGenFormHost
{
public:
    GroupLookupForm()
    {
        Groups.SetSelectSQL(QStringLiteral("SELECT RG_ID, RG_CODE, RG_NAME FROM RCGROUP WHERE /*FLT1*/ 1=1 ORDER BY RG_CODE"));
        // The left join keeps a document in the list when it has no group.
        Master.SetSelectSQL(QStringLiteral("SELECT D.RD_ID, D.RG_ID, G.RG_CODE, G.RG_NAME FROM RCDOC D"
                                           " LEFT JOIN RCGROUP G ON G.RG_ID = D.RG_ID WHERE /*FLT1*/ 1=1 ORDER BY D.RD_ID"));
        // Only RG_ID is stored; the code and name come from the join and are there to be typed
        // into and shown.
        Master.SetModifySQL(QStringLiteral("UPDATE RCDOC SET RG_ID = :RG_ID WHERE RD_ID = :OLD_RD_ID"));
        TField &code = Master.AddField(QStringLiteral("RG_CODE"), ftString, 10, fkInternalCalc);
        code.SetOrigin(QStringLiteral("RG_CODE"));
        code.SetDisplayLabel(QStringLiteral("Ομάδα"));
        // This link makes a text typed into RG_CODE a search in Groups.
        code.SetLookupDataSet(&Groups);
        Master.AddField(QStringLiteral("RG_NAME"), ftString, 30, fkInternalCalc);
        Groups.AddField(QStringLiteral("RG_CODE"), ftString, 10);
        Groups.AddField(QStringLiteral("RG_NAME"), ftString, 30);
        Groups.AddField(QStringLiteral("RG_ID"), ftInteger);
        Source.SetDataSet(&Master);
    }
    TDataSource &MasterSource() override { return Source; }
    TFormAction &FormAction() override { return Action; }
    QList<QObject *> Components() override { return {&Master, &Groups}; }
    bool PickRecord(TDataSet &dataSet) override
    {
        ++Picks;
        // Stands on the last match so that the chosen row differs from the first: G* matches G1
        // and G2, and accepting it must give G2.
        dataSet.Last();
        return PickAnswer;
    }

    TDataSource Source;
    TFormAction Action;
    TFIBDataSet Master;
    TFIBDataSet Groups;
    int Picks = 0;
    bool PickAnswer = true;
};

// Three groups, two of them sharing the prefix G, and one document that belongs to group 1. Each
// test starts with that document in edit.
class RecordCycleLookupTest : public RecordCycleTest
{
protected:
    void SetUp() override
    {
        RecordCycleTest::SetUp();
        exec(QStringLiteral("CREATE TABLE RCGROUP (RG_ID INTEGER NOT NULL PRIMARY KEY, RG_CODE VARCHAR(10), RG_NAME VARCHAR(30))"));
        exec(QStringLiteral("CREATE TABLE RCDOC (RD_ID INTEGER NOT NULL PRIMARY KEY, RG_ID INTEGER)"));
        exec(QStringLiteral("INSERT INTO RCGROUP VALUES (1, 'G1', 'Ομάδα 1')"));
        exec(QStringLiteral("INSERT INTO RCGROUP VALUES (2, 'G2', 'Ομάδα 2')"));
        exec(QStringLiteral("INSERT INTO RCGROUP VALUES (3, 'H1', 'Άλλη')"));
        exec(QStringLiteral("INSERT INTO RCDOC VALUES (1, 1)"));
        // The rows are in place before the form and its cycle open the list.
        docs = std::make_unique<GroupLookupForm>();
        gb = std::make_unique<T_GenBase>(*docs);
        gb->SetLayout(fmRec);
        gb->RunAction(T_GenBase::acBrowse, T_GenBase::pgList);
        gb->RunAction(T_GenBase::acEdit, T_GenBase::pgRecord);
    }
    void TearDown() override
    {
        // The cycle was built on the form, so it goes first, and both go before the base fixture's
        // own teardown.
        gb.reset();
        docs.reset();
        RecordCycleTest::TearDown();
    }
    QString value(const char *name) { return docs->Master.FieldByName(QString::fromLatin1(name)).AsString(); }

    std::unique_ptr<GroupLookupForm> docs;
    std::unique_ptr<T_GenBase> gb;
};

struct LookupCase
{
    QString typed;
    bool pick;        // the pick list's answer when several rows match
    int picks;        // times the pick list was shown
    QString id;       // RG_ID afterwards
    QString name;     // RG_NAME afterwards
    QString message;  // the error shown, empty for none
};

// Adds the case parameter to the look-up fixture, so every case starts from a fresh document on
// G1.
class RecordCycleLookupCaseTest : public RecordCycleLookupTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(RecordCycleLookupCaseTest, TypedCodeIsResolvedInTheLookupDataSet)
{
    const LookupCase &c = GetParam();
    docs->PickAnswer = c.pick;
    // A text is refused either with a message or, silently, when the user declines the pick list.
    // The declined G* has one pick and no message, yet it counts as rejected.
    const bool rejected = !c.message.isEmpty() || (c.picks && !c.pick);
    if (rejected)
        EXPECT_THROW(docs->Master.FieldByName(QStringLiteral("RG_CODE")).SetText(c.typed), EAbort);
    else
        docs->Master.FieldByName(QStringLiteral("RG_CODE")).SetText(c.typed);
    EXPECT_EQ(docs->Picks, c.picks);
    EXPECT_EQ(value("RG_ID"), c.id);
    EXPECT_EQ(value("RG_NAME"), c.name);
    // A refused text gives way to the old G1, a pattern is replaced by the picked row's code, and
    // a whole code stays as typed.
    EXPECT_EQ(value("RG_CODE"), rejected ? QStringLiteral("G1") : c.typed.endsWith(u'*') ? QStringLiteral("G2") : c.typed);
    EXPECT_EQ(texts(answers.Asked), c.message.isEmpty() ? QStringList() : QStringList{c.message});
}

// The cases are a whole code with one match, which needs no pick list, a pattern whose pick is
// accepted, the same pattern declined, and a code that matches nothing. The last two must leave
// group 1 in the record.
INSTANTIATE_TEST_SUITE_P(
    Codes, RecordCycleLookupCaseTest,
    ::testing::Values(LookupCase{QStringLiteral("G2"), true, 0, QStringLiteral("2"), QStringLiteral("Ομάδα 2"), QString()},
                      LookupCase{QStringLiteral("G*"), true, 1, QStringLiteral("2"), QStringLiteral("Ομάδα 2"), QString()},
                      LookupCase{QStringLiteral("G*"), false, 1, QStringLiteral("1"), QStringLiteral("Ομάδα 1"), QString()},
                      LookupCase{QStringLiteral("ZZ"), true, 0, QStringLiteral("1"), QStringLiteral("Ομάδα 1"),
                                 QStringLiteral("Δεν βρέθηκαν σχετικές εγγραφές\r\n(Ομάδα)")}));

// A typed text the database cannot hold is refused before the look-up runs: its
// statement, which would fail, is never sent.
TEST_F(RecordCycleLookupTest, TextTheDatabaseCannotHoldIsRefusedWithoutASearch)
{
    docs->Groups.SetSelectSQL(QStringLiteral("SELECT RG_ID, RG_CODE, RG_NAME FROM NO_SUCH_TABLE /*FLT1*/"));
    // The second text is a four-byte UTF-8 character, which QString holds as a surrogate pair, so
    // characters inside and outside the basic plane are both tried.
    for (const QString &typed : {QStringLiteral("漢字"), QString::fromUtf8("\xF0\x9F\x98\x80")}) {
        // Each text is compared with a list of exactly one message, so the first text's message
        // must not remain.
        answers.Asked.clear();
        EXPECT_THROW(docs->Master.FieldByName(QStringLiteral("RG_CODE")).SetText(typed), EAbort);
        EXPECT_EQ(texts(answers.Asked),
                  QStringList{QStringLiteral("Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση\r\n(Ομάδα)")});
        EXPECT_EQ(value("RG_CODE"), QStringLiteral("G1"));
        EXPECT_EQ(value("RG_ID"), QStringLiteral("1"));
        // The groups dataset is still closed, which shows that the refusal came before the search.
        EXPECT_FALSE(docs->Groups.Active());
    }
}

TEST_F(RecordCycleLookupTest, SilentLookupRejectsWithoutAMessageAndEmptyCodeClearsTheLookedUpFields)
{
    // Silences the message only: the refusal still arrives as EAbort, and the old code comes back
    // as it does with a message.
    gb->SilentLookup = true;
    EXPECT_THROW(docs->Master.FieldByName(QStringLiteral("RG_CODE")).SetText(QStringLiteral("ZZ")), EAbort);
    EXPECT_TRUE(answers.Asked.isEmpty());
    EXPECT_EQ(value("RG_CODE"), QStringLiteral("G1"));

    // An empty text is no failed search: it is accepted without a throw and leaves the document
    // without a group, its id and name null rather than those of G1.
    docs->Master.FieldByName(QStringLiteral("RG_CODE")).SetText(QString());
    EXPECT_TRUE(docs->Master.FieldByName(QStringLiteral("RG_ID")).IsNull());
    EXPECT_TRUE(docs->Master.FieldByName(QStringLiteral("RG_NAME")).IsNull());
}

} // namespace
