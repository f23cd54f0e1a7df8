/*
 * Checks that text the database cannot hold is refused before it reaches an SQL statement.
 * TextFault sorts a text into none, wrong characters or too long, and UnstorableTextMessage and
 * CheckStorableText turn that into a message or an exception naming the field. The remaining tests
 * go up through the callers: the condition builders must throw and leave the condition unchanged,
 * and the lookup helpers must decide before they use the connection. The same few bad texts serve
 * throughout, so a fault found at the bottom can be followed up to the helpers.
 */
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbconnection.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/text/storabletext.h>

#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Han = u"漢字"_s;
// A code point beyond 16 bits, which QString keeps as two surrogates; a check that looks at single
// QChars meets two halves.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
// QString keeps the NUL as an ordinary character, so the text is four characters long and the C
// after it still counts.
const QString WithNul = u"AB"_s + QChar(0) + u"C"_s;

struct FaultCase
{
    const char *name;
    QString text;
    // A negative value switches the length check off, as the NoLimit case shows with 40000
    // characters.
    qsizetype maxLength;
    TTextFault expected;
};

// GoogleTest finds this by the type of its argument and prints the name in messages instead of the
// raw bytes of the struct. It has to stay in the namespace of FaultCase.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFaultTest : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(TextFaultTest, TellsWhatTheDatabaseCannotHold)
{
    EXPECT_EQ(TextFault(GetParam().text, GetParam().maxLength), GetParam().expected);
}

// Exactly MaxStatementText characters pass and one more is too long. The case at the limit uses a
// Greek letter, so the limit counts characters and not UTF-8 bytes, which would be twice as many.
// Greek, Latin and the euro sign can be stored; a lone surrogate and Cyrillic cannot.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFaultTest,
    ::testing::Values(FaultCase{"GreekLatinAndSigns", u"Καφές ΆΈΉ ϊΰ Coffee 1,5€ «»"_s, MaxStatementText, TTextFault::None},
                      FaultCase{"Empty", QString(), MaxStatementText, TTextFault::None},
                      FaultCase{"Chinese", u"ΑΒ"_s + Han, MaxStatementText, TTextFault::Characters},
                      FaultCase{"Emoji", u"x"_s + Emoji, MaxStatementText, TTextFault::Characters},
                      FaultCase{"LoneSurrogate", QString(QChar(0xD83D)), MaxStatementText, TTextFault::Characters},
                      FaultCase{"Cyrillic", u"Жук"_s, MaxStatementText, TTextFault::Characters},
                      FaultCase{"EmbeddedNul", WithNul, MaxStatementText, TTextFault::Characters},
                      FaultCase{"AtTheLimit", QString(MaxStatementText, u'Α'), MaxStatementText, TTextFault::None},
                      FaultCase{"OverTheLimit", QString(MaxStatementText + 1, u'A'), MaxStatementText,
                                TTextFault::TooLong},
                      FaultCase{"NoLimit", QString(40000, u'A'), -1, TTextFault::None}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StorableText, TheMessageNamesTheFieldAndTheErrorCarriesIt)
{
    // An empty message means the text can be stored.
    EXPECT_TRUE(UnstorableTextMessage(u"Καφές"_s, u"Περιγραφή"_s).isEmpty());
    EXPECT_EQ(UnstorableTextMessage(Han, u"Περιγραφή"_s),
              u"Το κείμενο περιέχει χαρακτήρες που δεν αποθηκεύονται στη βάση\r\n(Περιγραφή)"_s);
    EXPECT_EQ(UnstorableTextMessage(QString(9000, u'A'), u"Κωδικός"_s),
              u"Το κείμενο είναι πολύ μεγάλο για τη βάση\r\n(Κωδικός)"_s);
    // Caught as DataSetError to show that handlers of the base class receive it too; the cast then
    // confirms the actual type. EXPECT_THROW would not give access to the message.
    try {
        CheckStorableText(Emoji, u"Επωνυμία"_s);
        FAIL() << "no error";
    } catch (const DataSetError &error) {
        EXPECT_TRUE(dynamic_cast<const UnstorableTextError *>(&error));
        EXPECT_EQ(error.message(), UnstorableTextMessage(Emoji, u"Επωνυμία"_s));
    }
    EXPECT_NO_THROW(CheckStorableText(u"Επωνυμία Α.Ε."_s, u"Επωνυμία"_s));
}

// Every condition builder refuses such a value before anything reaches the condition.
struct BuilderCase
{
    const char *name;
    // Takes the condition and the value to be refused; the other arguments are fixed by the case.
    std::function<void(QString &, const QString &)> build;
};

void PrintTo(const BuilderCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnstorableConditionTest : public ::testing::TestWithParam<std::tuple<BuilderCase, QString>>
{
};

TEST_P(UnstorableConditionTest, IsRefusedAndLeavesTheConditionAsItWas)
{
    const auto &[builder, value] = GetParam();
    // Starts with a condition already in place, so a half-finished append would show. In the
    // RangeTo case the lower value 1 is fine, and it still must not be added before the upper one
    // has been checked.
    QString condition = u"X=1 "_s;
    EXPECT_THROW(builder.build(condition, value), UnstorableTextError);
    EXPECT_EQ(condition, u"X=1 "_s);
}

// Five builders with four values give twenty tests. In the Quoted case SqlQuoted throws while the
// argument is being put together, so AddCondition is not even called.
INSTANTIATE_TEST_SUITE_P(
    Builders, UnstorableConditionTest,
    ::testing::Combine(
        ::testing::Values(
            BuilderCase{"LikeOnAName", [](QString &c, const QString &v) { BuildLikeCondition(c, u"ACC_NAME"_s, u"="_s, v); }},
            BuilderCase{"LikeOnACode", [](QString &c, const QString &v) { BuildLikeCondition(c, u"IT_CODE"_s, u"="_s, v); }},
            BuilderCase{"RangeFrom", [](QString &c, const QString &v) { AddRangeCondition(c, v, u"9"_s, u"IT_CODE"_s); }},
            BuilderCase{"RangeTo", [](QString &c, const QString &v) { AddRangeCondition(c, u"1"_s, v, u"IT_CODE"_s); }},
            BuilderCase{"Quoted", [](QString &c, const QString &v) { AddCondition(c, u"A="_s + SqlQuoted(v)); }}),
        ::testing::Values(Han, Emoji, WithNul, QString(40000, u'A'))));

TEST(StorableText, TheBuildersNameTheFieldTheyCompare)
{
    QString condition;
    try {
        // The * sends the value down the LIKE path, which has to report the field just as a plain
        // comparison would.
        BuildLikeCondition(condition, u"ACC_NAME"_s, u"="_s, Han + u"*"_s);
        FAIL() << "no error";
    } catch (const UnstorableTextError &error) {
        EXPECT_TRUE(error.message().endsWith(u"(ACC_NAME)"_s)) << error.message().toStdString();
    }
}

// The database helpers check their key before any statement: with the connection
// closed, a statement would fail with a database error instead.
class StorableKeyTest : public DataModTest
{
protected:
    void SetUp() override
    {
        // The base class opens the database first. The running transaction is then ended before
        // the connection under it is closed.
        DataModTest::SetUp();
        DataMod->IBTransaction.commit();
        DataMod->IBase.close();
    }
    void TearDown() override
    {
        // Restores the open connection and the running transaction, in that order, before the base
        // class cleans up.
        DataMod->IBase.open();
        DataMod->IBTransaction.start();
        DataModTest::TearDown();
    }
};

TEST_F(StorableKeyTest, LookupValueRefusesUnstorableKeysAndFindsNoOverLongKey)
{
    // Filled beforehand so that a failed lookup visibly resets it to an empty string.
    QVariant value = u"παλιά"_s;
    // An over-long key is no error: it is simply not found, and false comes back without a
    // statement.
    EXPECT_FALSE(LookupValue(u"PRM_VALUE"_s, u"APPINFO"_s, u"PRM_NAME"_s, QString(40000, u'K'), value));
    EXPECT_EQ(value, QVariant(QString()));
    // Characters that cannot be stored do raise an error, and it names the key column and not the
    // column being read.
    for (const QString &key : {Han, Emoji, WithNul}) {
        try {
            LookupValue(u"PRM_VALUE"_s, u"APPINFO"_s, u"PRM_NAME"_s, key, value);
            ADD_FAILURE() << "no error";
        } catch (const UnstorableTextError &error) {
            EXPECT_EQ(error.message(), UnstorableTextMessage(key, u"PRM_NAME"_s));
        }
    }
    // UpdateFieldValue reports the refusal by returning false instead of throwing, whether the bad
    // text is its fourth or its fifth argument.
    EXPECT_FALSE(UpdateFieldValue(u"PRM_VALUE"_s, u"APPINFO"_s, u"PRM_NAME"_s, u"x"_s, Emoji));
    EXPECT_FALSE(UpdateFieldValue(u"PRM_VALUE"_s, u"APPINFO"_s, u"PRM_NAME"_s, Han, u"DBVERSION"_s));
    // NextCode lets the error through, for a character outside the code page as well as for a NUL
    // in the middle of the pattern.
    EXPECT_THROW(NextCode(Han + u"*"_s, u"IT_CODE"_s, u"ITEM"_s, {}, 15), UnstorableTextError);
    EXPECT_THROW(NextCode(u"A"_s + QChar(0) + u"*"_s, u"IT_CODE"_s, u"ITEM"_s, {}, 15), UnstorableTextError);
}

} // namespace
