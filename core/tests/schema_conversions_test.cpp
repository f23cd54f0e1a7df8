/*
 * Upgrades copies of an old database with the conversion script and checks the versions reached,
 * the tables created and the rows that code conversions add at certain checkpoints. A
 * RecordingConvForm runs the script and records checkpoints and messages; the tests then query the
 * database through the global DataMod. Rows that a conversion should pick up have to be inserted
 * before RunConversion. The fixture also replaces the global site number and puts it back, since
 * card totals are stored under it.
 */
#include "schema_recordingform.h"

#include <core/settings/MainState.h>

#include <testsupport/datamodfixture.h>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int Site = 7;

// A database of the base schema (1.218) with DataMod connected to it.
class SchemaConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = db.folder() + QStringLiteral("/BASE.FDB");
        ASSERT_TRUE(QFile::copy(TestDatabase::baseTemplatePath(), m_path));
        // The copy inherits the template's permissions, which may be read-only, and the upgrade
        // has to write.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        // Whole upgrades commit hundreds of times: asynchronous writes keep them quick.
        QProcess::execute(QStringLiteral("gfix"),
                          {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                           QStringLiteral("async"), m_path});
        m_dataMod = std::make_unique<ScopedDataMod>(m_path);
        ASSERT_TRUE(DataMod->GetConnected());
        m_previousSite = MainState().SiteNumber;
        MainState().SiteNumber = Site;
    }
    void TearDown() override
    {
        MainState().SiteNumber = m_previousSite;
        // The connection closes before db is destroyed, whose folder holds the file.
        m_dataMod.reset();
    }

    void exec(const QString &sql) { DataMod->ExecSQL(sql, true); }

    void addCard(const QString &code, int credit)
    {
        exec(QStringLiteral("INSERT INTO CARD (CD_CODE, CD_DATE, CD_DEBIT, CD_CREDIT, CD_DEBIT2, CD_CREDIT2) "
                            "VALUES ('") +
             code + QStringLiteral("', '2020-01-01', 0, ") + QString::number(credit) + QStringLiteral(", 0, 0)"));
    }
    // Besides the key, the tests vary card, date, time and credit; the other columns get fixed
    // values, with the debits at 0.
    void addReceipt(int id, const QString &card, const QString &date, const QString &time, int credit)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                            "RC_VATFLAG, RC_PRINTED, PA_ID, RC_CARDNO, RC_PTDEB, RC_PTDEB2, RC_PTCRED, RC_PTCRED2) "
                            "VALUES (") +
             QString::number(id) + QStringLiteral(", 1, '") + date + QStringLiteral("', '") + time +
             QStringLiteral("', 0, 1, 1, 0, 0, 'F', 0, '") + card + QStringLiteral("', 0, 0, ") +
             QString::number(credit) + QStringLiteral(", 0)"));
    }

    TestDatabase db;
    QString m_path;
    std::unique_ptr<ScopedDataMod> m_dataMod;
    int m_previousSite = 0;
};

QVariant cardTotal(const QString &column, const QString &card, int site)
{
    // A column name cannot be a parameter and is joined into the text; the card and the site are
    // bound. A missing row gives an invalid QVariant, which the check for C2 relies on.
    return SelectOne(QStringLiteral("SELECT ") + column +
                         QStringLiteral(" FROM CARDTOTAL WHERE CD_CODE = :C AND CD_POS = :P"),
                     {{QStringLiteral("C"), card}, {QStringLiteral("P"), site}});
}

// The base database goes to 1.900 with one script, then the program's script takes it
// from there to the last checkpoint, running only the sections after 1.900.
TEST_F(SchemaConversionTest, UpgradesInTwoRunsAndResumesAfterTheStoredCheckpoint)
{
    {
        // The first form lives in its own block, so the second run starts with a new one and has
        // to take its starting point from the stored version.
        RecordingConvForm first;
        first.Script = ScriptUpTo(QStringLiteral("1.900"));
        ASSERT_TRUE(first.RunConversion());
        EXPECT_EQ(first.Reached.first(), QStringLiteral("1.219"));
        EXPECT_EQ(first.Reached.last(), QStringLiteral("1.900"));
    }
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.900"));
    // Shows that the table is still absent here, so finding it later proves that the second run
    // created it.
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CPVCODES'"))
                  .toInt(),
              0);

    RecordingConvForm form;
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.Reached.first(), QStringLiteral("1.901"));
    // Equality of the whole list rules out a section that is skipped, repeated or out of order.
    EXPECT_EQ(form.Reached, ScriptVersionsAfter(QStringLiteral("1.900")));
    EXPECT_EQ(form.AfterConversionCalls, 1);
    EXPECT_EQ(StoredDbVersion(), LastScriptVersion());
    for (const QString &table : {QStringLiteral("CPVCODES"), QStringLiteral("PROSPECTUSEXCEL")}) {
        EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                            {{QStringLiteral("T"), table}})
                      .toInt(),
                  1)
            << table.toStdString();
    }
}

// Card points of 1.218 move into per-site totals at 1.493, and the rows the code
// conversions add survive a row that already exists.
TEST_F(SchemaConversionTest, CheckpointConversionsFillCardTotalsAndDefaultRows)
{
    // C1 has 100 points, of which its receipts explain 30 + 20 + 20 + 10 = 80; the other 20 go to
    // the row numbered 1009999999. Receipts 3 and 4 share date and time, and the expected counter
    // is 3 for the four receipts. C2 has 5 points and one receipt of 5, so nothing remains and no
    // second row is made.
    addCard(QStringLiteral("C1"), 100);
    addReceipt(1, QStringLiteral("C1"), QStringLiteral("2020-02-01"), QStringLiteral("10:00:00"), 30);
    addReceipt(2, QStringLiteral("C1"), QStringLiteral("2020-02-02"), QStringLiteral("10:00:00"), 20);
    addReceipt(3, QStringLiteral("C1"), QStringLiteral("2020-02-03"), QStringLiteral("11:00:00"), 20);
    addReceipt(4, QStringLiteral("C1"), QStringLiteral("2020-02-03"), QStringLiteral("11:00:00"), 10);
    addCard(QStringLiteral("C2"), 5);
    addReceipt(5, QStringLiteral("C2"), QStringLiteral("2020-02-01"), QStringLiteral("09:00:00"), 5);
    // Takes the key of a default row in advance; the conversion must leave this text as it is.
    exec(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (0, 0, 'Ήδη')"));
    // The sequence must take existing keys into account: with 41 present it has to stand at 41
    // after the upgrade.
    exec(QStringLiteral("INSERT INTO VATREF (VR_ID) VALUES (41)"));

    RecordingConvForm form;
    form.Script = ScriptUpTo(QStringLiteral("1.700"));
    ASSERT_TRUE(form.RunConversion());
    EXPECT_TRUE(form.Messages.isEmpty()) << form.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StoredDbVersion(), QStringLiteral("1.700"));

    EXPECT_EQ(cardTotal(QStringLiteral("CTL_COUNTER"), QStringLiteral("C1"), Site).toInt(), 3);
    EXPECT_DOUBLE_EQ(cardTotal(QStringLiteral("CTL_CREDIT1"), QStringLiteral("C1"), Site).toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(cardTotal(QStringLiteral("CTL_CREDIT1"), QStringLiteral("C1"), 1009999999).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(cardTotal(QStringLiteral("CTL_DEBIT1"), QStringLiteral("C1"), 1009999999).toDouble(), 0.0);
    EXPECT_EQ(cardTotal(QStringLiteral("CTL_COUNTER"), QStringLiteral("C2"), Site).toInt(), 1);
    EXPECT_FALSE(cardTotal(QStringLiteral("CTL_CREDIT1"), QStringLiteral("C2"), 1009999999).isValid());

    EXPECT_EQ(SelectOne(QStringLiteral("SELECT PA_DESC FROM PAYTYPE WHERE PA_ID = 0")).toString(),
              QStringLiteral("Ήδη"));
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM ITEMVOLUMERATIO")).toInt(), 8);
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT DK_DESC FROM DOCKIND WHERE DK_ID = 53")).toString(),
              QStringLiteral("Δελτίο Αρν. Εξαγωγής (Ποσ-Αξ)"));
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT PK_DESC FROM PAYKIND WHERE PK_ID = 27")).toString(),
              QStringLiteral("Επιστροφή Μετρητών από Προμηθευτή"));
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT DS_CODE FROM DOCSERIES WHERE DK_ID = 210")).toString(),
              QStringLiteral("ΠΠΚ"));
    // GEN_ID with a step of 0 reads the sequence without moving it.
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT GEN_ID(VATREF_SEQ, 0) FROM RDB$DATABASE")).toInt(), 41);
}

// A run killed after a conversion committed its rows and before its checkpoint was
// committed does the conversion again: no conversion adds its rows a second time,
// and no series number moves.
TEST_F(SchemaConversionTest, ConversionsDoneAgainAfterAKillAddNothing)
{
    RecordingConvForm form;
    form.Script = ScriptUpTo(QStringLiteral("1.700"));
    ASSERT_TRUE(form.RunConversion());
    // Joins six row counts and the sum of the series numbers into one comparable text. The slashes
    // keep neighbouring numbers apart, and COALESCE is needed because the sum of no rows is NULL
    // and would make the whole text NULL.
    const QString rows = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM DOCSERIES) || '/' || (SELECT COUNT(*) FROM ITEMVOLUMERATIO) || '/' || "
        "(SELECT COUNT(*) FROM PAYTYPE) || '/' || (SELECT COUNT(*) FROM PAYKIND) || '/' || "
        "(SELECT COUNT(*) FROM DOCKIND) || '/' || (SELECT COUNT(*) FROM CARDTOTAL) || '/' || "
        "(SELECT COALESCE(SUM(DS_NUMBER), 0) FROM DOCSERIES) FROM RDB$DATABASE");
    const QString before = SelectOne(rows).toString();
    // Ends the transaction used for reading, so the conversions start in a new one.
    DataMod->IBTransaction.commit();
    const QStringList converted{QStringLiteral("1.253"), QStringLiteral("1.266"), QStringLiteral("1.288"),
                                QStringLiteral("1.306"), QStringLiteral("1.315"), QStringLiteral("1.324"),
                                QStringLiteral("1.325"), QStringLiteral("1.334"), QStringLiteral("1.336"),
                                QStringLiteral("1.461"), QStringLiteral("1.493"), QStringLiteral("1.679"),
                                QStringLiteral("1.681")};
    // Calls the checkpoint handler directly, without the script's SQL, so that each conversion
    // meets the rows it added in the full run.
    for (const QString &version : converted)
        form.VersionReached(version);
    EXPECT_EQ(SelectOne(rows).toString(), before);
    EXPECT_EQ(SelectOne(QStringLiteral("SELECT COUNT(*) FROM DOCSERIES WHERE DK_ID = 210")).toInt(), 1);
}

} // namespace
