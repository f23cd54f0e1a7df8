/*
 * Carries out the upgrade steps that need code besides the script's own statements. VersionReached
 * picks the steps for one version; they add rows, compute card totals or change keys through
 * runQuery, selectRows and RunStatement. The queries share the one transaction of DataMod, so rows
 * are read into memory before any write commits it. The database work of every step runs inside
 * trapped, so a step that throws is given up and the conversion continues with the next one.
 */
#include "TConvForm.h"

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>

#include <array>
#include <cmath>
#include <exception>

namespace {

// Written to CD_POS in place of a site number, for card points that the receipts do not account
// for; buildCardTotals adds these rows.
constexpr int UnexplainedPointsSite = 1009999999;

// Called while another exception is being handled: a failing rollback must not escape, or it would
// replace the error that runQuery is about to rethrow.
void rollbackQuietly()
{
    try {
        if (DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.rollback();
    } catch (const std::exception &) {
        // The statement's failure is skipped anyway.
    }
}

} // namespace

TConvForm::TConvForm() = default;

bool TConvForm::CanConvert()
{
    // The answer is settled before the two steps below, so they do not alter what the caller gets.
    const bool result = T_ConvForm::CanConvert();
    if (GetDbVersion() == QLatin1String("400"))
        ApplyVersion(QStringLiteral("0.400"));
    // The version is asked for again, so a change made by the step above is seen here.
    if (GetDbVersion() == QLatin1String("401"))
        ApplyVersion(QStringLiteral("0.401"));
    return result;
}

void TConvForm::RunStatement(const QString &sql)
{
    // A blank statement is dropped before it reaches the trace or the database.
    if (sql.trimmed().isEmpty())
        return;
    TraceStatement(sql);
    DataMod->ExecSQL(sql, true);
}

// Runs a step and swallows its exception, if it derives from std::exception. The rest of that step
// is skipped, so statements that must not depend on one another each need a trapped call of their
// own.
void TConvForm::trapped(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &) {
        // Most often the row exists already: the conversion goes on.
    }
}

// Executes one statement with named parameters and commits it at once. It joins the shared
// transaction if that is already active, so work left open there is committed, or on failure
// rolled back, together with it.
void TConvForm::runQuery(const QString &sql, const QVariantMap &params)
{
    TraceStatement(sql);
    fb::Transaction &transaction = DataMod->IBTransaction;
    try {
        if (!transaction.isActive())
            transaction.start();
        fb::Query query(&transaction, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.execute();
        // The query is closed before the commit ends the transaction it runs in.
        query.close();
        transaction.commit();
    } catch (...) {
        // The rollback lets the next step start a fresh transaction; the rethrow leaves it to the
        // caller's trapped to end the step.
        rollbackQuietly();
        throw;
    }
}

// Copies the whole result into memory before returning. Callers loop over the rows while runQuery
// commits the shared transaction, which would close a cursor still open on it. Values stand in the
// order of the selected columns and are read by index.
QList<QVariantList> TConvForm::selectRows(const QString &sql, const QVariantMap &params)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    const std::unique_ptr<fb::Query> statement = fb::SelectRows(transaction, sql, params);
    fb::Query &query = *statement;
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.columnCount(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

// Compares the version text exactly and runs at most one branch; a version without a branch needs
// nothing beyond the script.
void TConvForm::VersionReached(const QString &version)
{
    if (version == QLatin1String("1.253")) {
        copyRetailParameters();
    } else if (version == QLatin1String("1.266")) {
        trapped([this] {
            // Running it again changes nothing, since no row with the old text is left.
            runQuery(QStringLiteral("UPDATE SYNCHRO SET TB_DESC=:TBDESC WHERE TB_DESC=:OLD_DESC"),
                     {{QStringLiteral("TBDESC"), QStringLiteral("ITEMPRICE,1")},
                      {QStringLiteral("OLD_DESC"), QStringLiteral("ITEMPRICE")}});
        });
    } else if (version == QLatin1String("1.288")) {
        // The row is committed before the checkpoint is: a run killed in between does
        // this step again, which must not add the series a second time.
        trapped([this] {
            // RDB$DATABASE holds exactly one row, so the SELECT yields one new series, or none
            // when the NOT EXISTS test fails.
            RunStatement(QStringLiteral(
                "INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DS_NUMBER, DS_PRINTMODE, DK_ID, DS_AUTO, DS_FLAG, "
                "WH_ID, DS_GLDAILY) SELECT GEN_ID(DOCSERIES_SEQ, 1), 'ΠΠΚ', 'Παραστατικό Πόντων Κάρτας', 0, 4, 210, "
                "'T', 327680, 1, 'F' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM DOCSERIES "
                "WHERE DK_ID = 210 AND DS_CODE = 'ΠΠΚ')"));
        });
    } else if (version == QLatin1String("1.306")) {
        insertVolumeRatios();
    } else if (version == QLatin1String("1.315")) {
        trapped([this] {
            RunStatement(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC) VALUES (0, 0, 'Χωρίς Πρόταση')"));
        });
    } else if (version == QLatin1String("1.324")) {
        // The numbers after the text are type, debit, credit and cash: the payment is type 1 with
        // debit 1, the collection type 2 with credit 1, and neither moves cash.
        insertPayKind(24, QStringLiteral("Πληρωμή με κατάθεση σε λογαριασμό"), 1, 1, 0, 0);
        insertPayKind(49, QStringLiteral("Είσπραξη με κατάθεση σε λογαριασμό"), 2, 0, 1, 0);
    } else if (version == QLatin1String("1.325")) {
        // After the type come value in, value out, quantity in, quantity out and cancel. Kind 111
        // counts 1 for both value and quantity in, and its reverse, 112, counts -1 for both.
        insertDocKind(111, QStringLiteral("Δελτίο Εισαγωγής (Ποσ-Αξ)"), 1, 1, 0, 1, 0, 0);
        insertDocKind(112, QStringLiteral("Δελτίο Αρν. Εισαγωγής (Ποσ-Αξ)"), 1, -1, 0, -1, 0, 0);
    } else if (version == QLatin1String("1.334")) {
        // The reverse of a cash payment: type 1 again, with -1 for debit and cash.
        insertPayKind(27, QStringLiteral("Επιστροφή Μετρητών από Προμηθευτή"), 1, -1, 0, -1);
    } else if (version == QLatin1String("1.336")) {
        // Here the out columns carry the factors, 1 for kind 52 and -1 for its reverse, 53; both
        // have cancel set to 1.
        insertDocKind(52, QStringLiteral("Δελτίο Εξαγωγής (Ποσ-Αξ)"), 2, 0, 1, 0, 1, 1);
        insertDocKind(53, QStringLiteral("Δελτίο Αρν. Εξαγωγής (Ποσ-Αξ)"), 2, 0, -1, 0, -1, 1);
        trapped([this] {
            // The 1.325 step above inserts kind 112 with this same text, so the update matters
            // only for a row that holds another one.
            RunStatement(QStringLiteral("UPDATE DOCKIND SET DK_DESC='Δελτίο Αρν. Εισαγωγής (Ποσ-Αξ)' WHERE DK_ID=112"));
        });
    } else if (version == QLatin1String("1.461")) {
        countCardVisits();
    } else if (version == QLatin1String("1.493")) {
        buildCardTotals();
    } else if (version == QLatin1String("1.679")) {
        trapped([this] {
            // Only local branch rows still numbered 1 take the site number. The quote closes the
            // literal, so WHERE may follow it without a blank.
            RunStatement(QStringLiteral("UPDATE BRANCH SET BR_SN = '") + QString::number(MainState().SiteNumber) +
                         QStringLiteral("'WHERE BR_LOCAL = 'T' AND BR_SN = 1"));
        });
    } else if (version == QLatin1String("1.681")) {
        setVatRefGenerator();
    } else if (version == QLatin1String("1.814")) {
        dropClassificationTypeKey();
    } else if (version == QLatin1String("1.957")) {
        // An item code is unique by itself, an account code only within its ACC_TYPE.
        addUniqueCodeKey(QStringLiteral("ITEM"), QStringLiteral("UNQ_ITEM_CODE"), QStringLiteral("IT_CODE"));
        addUniqueCodeKey(QStringLiteral("ACCOUNT"), QStringLiteral("UNQ_ACCOUNT_CODE"),
                         QStringLiteral("ACC_TYPE, ACC_CODE"));
        // An item's price rows go with it, so that no deleted item keeps its barcode taken.
        trapped([this] {
            // CREATE OR ALTER lets the step run again over an existing trigger.
            RunStatement(QStringLiteral("CREATE OR ALTER TRIGGER ITEM_AFTER_DELETE FOR ITEM ACTIVE AFTER DELETE "
                                        "POSITION 0 AS BEGIN DELETE FROM ITEMPRICE WHERE IT_ID = OLD.IT_ID; END"));
        });
    } else if (version == QLatin1String("1.958")) {
        // The script merged the stock total rows stored twice (and moved the rows without
        // warehouse to the local one): one statement now adds to a row or inserts it.
        addUniqueCodeKey(QStringLiteral("ITEMPTOTAL"), QStringLiteral("UNQ_ITEMPTOTAL"),
                         QStringLiteral("IP_ID, ITL_TYPE, WH_ID, FP_ID"));
        // A unique constraint in Firebird brings an index of its own, so the key is tried before
        // the older index goes.
        trapped([this] { RunStatement(QStringLiteral("DROP INDEX ITEMPTOTAL_INDX_KEY")); });
    } else if (version == QLatin1String("1.960")) {
        // The open documents of a series (the pending orders of the touch till) are read
        // through this index; a database made from the base schema has it already.
        trapped([this] {
            // Firebird stores unquoted names in capitals, so the name in this literal has to be in
            // capitals to be found.
            if (selectRows(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'RECEIPT_INDX_STATE'"))
                    .isEmpty())
                RunStatement(QStringLiteral("CREATE INDEX RECEIPT_INDX_STATE ON RECEIPT (DS_ID, RC_STATE)"));
        });
    } else if (version == QLatin1String("2.029")) {
        // A platform mark belongs to one document: the script wrote the blank marks as
        // none, so that only the rows holding a mark take part.
        addUniqueCodeKey(QStringLiteral("MYDATA"), QStringLiteral("UNQ_MYDATA_MARK"), QStringLiteral("MY_MARK"));
    }
}

void TConvForm::copyRetailParameters()
{
    // The two parameters are trapped separately: a failure with the customer still lets the
    // document series be copied.
    trapped([] { SetAppInfoInt(QStringLiteral("CR_CUSTOMER"), GetAppInfoInt(QStringLiteral("RETAIL_CUSTOMER"), 0)); });
    trapped(
        [] { SetAppInfoInt(QStringLiteral("CR_DOCSERIES"), GetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES"), 0)); });
}

void TConvForm::insertVolumeRatios()
{
    struct Ratio
    {
        // UTF-16 literals keep the table constexpr; they become QString only when a row is
        // inserted.
        const char16_t *code;
        const char16_t *description;
        int volume;
        int ratio;
    };
    // Units with the same volume number convert into each other, and the ratio tells how many of
    // the unit make the one with ratio 1: 1000 ml to a litre, 1000 grams to a kilo, 100
    // centimetres to a metre.
    static constexpr std::array<Ratio, 8> ratios{{
        {u"01", u"ΛΙΤΡΑ", 1, 1},
        {u"02", u"ΚΥΒ.ΕΚΑΤΟΣΤΑ (ml)", 1, 1000},
        {u"03", u"ΚΥΒ.ΜΕΤΡΑ", 2, 1},
        {u"04", u"ΚΙΛΑ", 3, 1},
        {u"05", u"ΓΡΑΜΜΑΡΙΑ", 3, 1000},
        {u"06", u"ΤΕΤΡΑΓΩΝΙΚΑ ΜΕΤΡΑ", 4, 1},
        {u"07", u"ΜΕΤΡΑ", 5, 1},
        {u"08", u"ΕΚΑΤΟΣΤΑ", 5, 100},
    }};
    for (const Ratio &row : ratios) {
        // Each row has its own trap and commit, so one refused row does not cost the others.
        trapped([this, &row] {
            runQuery(QStringLiteral("INSERT INTO ITEMVOLUMERATIO (IVR_ID, IVR_CODE, IVR_DESC, IVR_VOL, IVR_RATIO) "
                                    "VALUES (GEN_ID(ITEMVOLUMERATIO_SEQ, 1), :CODE, :DESCR, :VOL, :RATIO)"),
                     {{QStringLiteral("CODE"), QString::fromUtf16(row.code)},
                      {QStringLiteral("DESCR"), QString::fromUtf16(row.description)},
                      {QStringLiteral("VOL"), row.volume},
                      {QStringLiteral("RATIO"), row.ratio}});
        });
    }
}

// The id is fixed by the caller, not drawn from a generator. Debit, credit and cash are factors of
// 1, 0 or -1 in the calls above; PK_CC_F and PK_CHK_F are written as 0 for every kind added here.
void TConvForm::insertPayKind(int id, const QString &description, int type, int debit, int credit, int cash)
{
    trapped([&] {
        runQuery(QStringLiteral("INSERT INTO PAYKIND (PK_ID, PK_DESC, PK_TYPE, PK_AC_DF, PK_AC_CF, PK_CASH_F, "
                                "PK_CC_F, PK_CHK_F) VALUES (:ID, :DESCR, :TYPE, :DF, :CF, :CASH, 0, 0)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("DESCR"), description},
                  {QStringLiteral("TYPE"), type},
                  {QStringLiteral("DF"), debit},
                  {QStringLiteral("CF"), credit},
                  {QStringLiteral("CASH"), cash}});
    });
}

// The value factors go to DK_ST_IVF and DK_ST_OVF, the quantity factors to DK_ST_IQF and
// DK_ST_OQF. Columns without a parameter, the two DK_AC ones among them, are written as 0, so a
// kind that needs them cannot be added through this method as it stands.
void TConvForm::insertDocKind(int id, const QString &description, int type, int inValue, int outValue,
                              int inQuantity, int outQuantity, int cancel)
{
    trapped([&] {
        runQuery(QStringLiteral("INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_AC_DF, DK_AC_CF, DK_ST_IVF, "
                                "DK_ST_OVF, DK_ST_IQF, DK_ST_OQF, DK_ST_RPF, DK_ST_VTF, DK_OR_AWF, DK_OR_RSF, "
                                "DK_CANC_F, DK_ST_NVIF, DK_ST_NVOF) VALUES (:ID, :DESCR, :TYPE, 0, 0, :IVF, :OVF, "
                                ":IQF, :OQF, 0, 0, 0, 0, :CANC, 0, 0)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("DESCR"), description},
                  {QStringLiteral("TYPE"), type},
                  {QStringLiteral("IVF"), inValue},
                  {QStringLiteral("OVF"), outValue},
                  {QStringLiteral("IQF"), inQuantity},
                  {QStringLiteral("OQF"), outQuantity},
                  {QStringLiteral("CANC"), cancel}});
    });
}

// Counts the receipts of each card whose document kind has type 2 and stores the number in the
// card. A card without such receipts is not in the result and keeps its counter; receipts with a
// card number unknown to CARD drop out through the join.
void TConvForm::countCardVisits()
{
    // Declared outside the trap: if the SELECT throws, the list stays empty and the loop does
    // nothing.
    QList<QVariantList> counts;
    trapped([&] {
        counts = selectRows(QStringLiteral(
            " SELECT R.RC_CARDNO,COUNT(R.RC_ID) AS CNT FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
            "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID JOIN CARD C ON C.CD_CODE = R.RC_CARDNO WHERE DK.DK_TYPE=2 "
            "GROUP BY R.RC_CARDNO"));
    });
    for (const QVariantList &row : std::as_const(counts)) {
        trapped([&] {
            runQuery(QStringLiteral("UPDATE CARD SET CD_COUNTER=:COUNTER WHERE CD_CODE= :CODE"),
                     {{QStringLiteral("COUNTER"), row.at(1)}, {QStringLiteral("CODE"), row.at(0)}});
        });
    }
}

// Builds CARDTOTAL in two passes. The first inserts a row per card for this site with its visits
// and zero points; the second sets the points from the receipts and puts what the card holds
// beyond them into a separate row. The order matters, because the UPDATE of the second pass only
// finds rows that the first has inserted.
void TConvForm::buildCardTotals()
{
    const int site = MainState().SiteNumber;
    trapped([] { GetAppInfoInt(QStringLiteral("LOYALTYCARDS_TIMERANGE"), 0); });
    const QVariantMap noCard{{QStringLiteral("CD_CODE"), QString()}};

    QList<QVariantList> cards;
    trapped([&] {
        cards = selectRows(QStringLiteral("SELECT C.CD_CODE FROM CARD C WHERE C.CD_CODE <>:CD_CODE"), noCard);
    });
    for (const QVariantList &card : std::as_const(cards)) {
        trapped([&] {
            // The grouping makes receipts of one card with the same date and time a single visit:
            // two at 10:15:00 and one at 12:00:00 count as 2. The number of rows is the result;
            // their contents are not used.
            const qsizetype visits =
                selectRows(QStringLiteral("SELECT R.RC_CARDNO, R.RC_DATE, R.RC_TIME FROM RECEIPT R WHERE "
                                          "R.RC_CARDNO=:CDCODE AND R.RC_ID>0 AND R.RC_POS>0 GROUP BY R.RC_CARDNO, "
                                          "R.RC_DATE, R.RC_TIME ORDER BY R.RC_DATE, R.RC_CARDNO, R.RC_TIME"),
                           {{QStringLiteral("CDCODE"), card.at(0)}})
                    .size();
            runQuery(QStringLiteral("INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_COUNTER, CTL_DEBIT1, CTL_DEBIT2, "
                                    "CTL_CREDIT1, CTL_CREDIT2, CTL_PRESENTS) VALUES (:CODE, :POS, :COUNTER, 0, 0, 0, "
                                    "0, 0)"),
                     {{QStringLiteral("CODE"), card.at(0)},
                      {QStringLiteral("POS"), site},
                      {QStringLiteral("COUNTER"), qint64(visits)}});
        });
    }

    QList<QVariantList> sums;
    trapped([&] {
        // Sums the points of all receipts of a card, without the RC_ID and RC_POS conditions of
        // the visit count.
        sums = selectRows(QStringLiteral("SELECT R.RC_CARDNO, SUM(RC_PTDEB) CD_DEBIT, SUM(RC_PTDEB2) CD_DEBIT2, "
                                         "SUM(RC_PTCRED) CD_CREDIT, SUM(RC_PTCRED2) CD_CREDIT2 FROM RECEIPT R WHERE "
                                         "R.RC_CARDNO <>:CD_CODE GROUP BY  R.RC_CARDNO"),
                          noCard);
    });
    for (const QVariantList &sum : std::as_const(sums)) {
        const QVariant code = sum.at(0);
        trapped([&] {
            // A card without receipts has no sum here and keeps the zeros from its insert.
            runQuery(QStringLiteral("UPDATE CARDTOTAL SET CTL_DEBIT1 = :D1, CTL_DEBIT2 = :D2, CTL_CREDIT1 = :C1, "
                                    "CTL_CREDIT2 = :C2, CTL_PRESENTS = 0 WHERE CD_CODE = :CODE AND CD_POS = :POS"),
                     {{QStringLiteral("D1"), sum.at(1).toDouble()},
                      {QStringLiteral("D2"), sum.at(2).toDouble()},
                      {QStringLiteral("C1"), sum.at(3).toDouble()},
                      {QStringLiteral("C2"), sum.at(4).toDouble()},
                      {QStringLiteral("CODE"), code},
                      {QStringLiteral("POS"), site}});
        });
        // A trap of its own, so the comparison still runs when the update above has failed.
        trapped([&] {
            const QList<QVariantList> own =
                selectRows(QStringLiteral("SELECT C.CD_DEBIT, C.CD_DEBIT2, C.CD_CREDIT, C.CD_CREDIT2 FROM CARD C "
                                          "WHERE C.CD_CODE =:CD_CODE"),
                           {{QStringLiteral("CD_CODE"), code}});
            // A receipt can carry a number that has no row in CARD; there is nothing to compare
            // then.
            if (own.isEmpty())
                return;
            std::array<double, 4> excess{};
            bool any = false;
            // Column i of the card matches column i + 1 of the sums, whose column 0 is the card
            // number. A card with 120.5 points and receipts of 100.25 leaves 20.25; one with 90
            // against 100 gives -10, which is stored as 0. The rounding also removes tiny
            // floating-point remainders that would otherwise count as an excess.
            for (int i = 0; i < 4; ++i) {
                // Points carry three decimals: the difference is rounded to them.
                const double difference =
                    std::round((own.first().at(i).toDouble() - sum.at(i + 1).toDouble()) * 1000.0) / 1000.0;
                excess[i] = difference > 0 ? difference : 0.0;
                any = any || excess[i] > 0;
            }
            // No row is added when the receipts explain all four amounts.
            if (!any)
                return;
            runQuery(QStringLiteral("INSERT INTO CARDTOTAL (CD_CODE, CD_POS, CTL_DEBIT1, CTL_DEBIT2, CTL_CREDIT1, "
                                    "CTL_CREDIT2, CTL_COUNTER, CTL_PRESENTS) VALUES (:CODE, :POS, :D1, :D2, :C1, :C2, "
                                    "0, 0)"),
                     {{QStringLiteral("CODE"), code},
                      {QStringLiteral("POS"), UnexplainedPointsSite},
                      {QStringLiteral("D1"), excess[0]},
                      {QStringLiteral("D2"), excess[1]},
                      {QStringLiteral("C1"), excess[2]},
                      {QStringLiteral("C2"), excess[3]}});
        });
    }
}

// Moves the generator to the highest id in use, so that the next step of 1 gives a free one: 57
// leads to 58.
void TConvForm::setVatRefGenerator()
{
    trapped([this] {
        const QList<QVariantList> rows = selectRows(QStringLiteral("SELECT MAX(VR_ID) AS V1 FROM VATREF "));
        // MAX over an empty table returns one row with NULL, which converts to 0, so numbering
        // then starts at 1.
        const qint64 highest = rows.isEmpty() ? 0 : rows.first().at(0).toLongLong();
        // SET GENERATOR takes no parameters, so the number is written into the text.
        RunStatement(QStringLiteral("SET GENERATOR VATREF_SEQ TO ") + QString::number(highest));
    });
}

void TConvForm::dropClassificationTypeKey()
{
    // The key's name is looked up because Firebird makes one up when the table was created without
    // naming it. The join with the index segments gives one row per key column, all with the same
    // name, so the first is enough.
    trapped([this] {
        const QList<QVariantList> rows = selectRows(QStringLiteral(
            "SELECT RC.RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS RC "
            "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "WHERE RC.RDB$RELATION_NAME = 'MYDATA_CLASSIFICATIONTYPE' AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
        // Without a primary key there is nothing to drop, as when the step runs a second time.
        if (rows.isEmpty())
            return;
        // System tables pad names with blanks, hence the trimmed.
        RunStatement(QStringLiteral("ALTER TABLE MYDATA_CLASSIFICATIONTYPE DROP CONSTRAINT  ") +
                     rows.first().at(0).toString().trimmed());
    });
}

// A database that already holds a code twice keeps its rows as they are and goes on
// without the key: the saves of the item and account windows still check the code
// in their transaction. Removing the duplicates is the users' decision.
void TConvForm::addUniqueCodeKey(const QString &table, const QString &constraint, const QString &columns)
{
    trapped([&] {
        // Looked up first so that a repeated run, or a database that already has the key, adds
        // nothing.
        const bool present = !selectRows(QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
                                                        "WHERE RDB$CONSTRAINT_NAME = :NAME"),
                                         {{QStringLiteral("NAME"), constraint}})
                                  .isEmpty();
        if (present)
            return;
        // Builds the filter from the column list: "ACC_TYPE, ACC_CODE" gives " WHERE ACC_TYPE IS
        // NOT NULL AND ACC_CODE IS NOT NULL". The list must be separated by a comma and one blank,
        // as the split expects. Repeated NULLs do not break a one-column unique key in Firebird,
        // so they must not count as duplicates.
        QString stored;
        for (const QString &column : columns.split(QStringLiteral(", ")))
            stored += (stored.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + column
                      + QStringLiteral(" IS NOT NULL");
        // One group with more than one row settles the question, so FIRST 1 fetches no further
        // ones.
        const bool duplicates = !selectRows(QStringLiteral("SELECT FIRST 1 1 FROM ") + table + stored
                                            + QStringLiteral(" GROUP BY ") + columns
                                            + QStringLiteral(" HAVING COUNT(*) > 1"))
                                     .isEmpty();
        if (duplicates)
            return;
        // Table, constraint and column names cannot be query parameters, so they are joined into
        // the text; the calls in VersionReached pass only fixed names.
        RunStatement(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") + constraint
                     + QStringLiteral(" UNIQUE (") + columns + u')');
    });
}
