/*
 * The tests select a table on the fixture's engine, build its steps and compare the generated SQL,
 * text for text or by fragments, with what the dictionary should give. The main step holds the
 * statements of the selected table, its RefSteps those of the tables it refers to, and Details
 * those of the rows that go with it. Filters and the branch code end up in the SQL text itself, so
 * two tests also check that the shared dictionary keeps its declared text. The last two provoke
 * failures and compare the messages sent.
 */
#include "transferfixture.h"

#include <exchange/replication/ImpRec.h>

// The statements the engine builds from the dictionary, as prepared against a
// site database.
class TransferStatements : public TransferTest
{
protected:
    // The reference steps of a step and theirs, depth first.
    static void CollectSteps(TImpRec &step, std::vector<TImpRec *> &steps)
    {
        // A step goes in before its references, so the first entry is the root. The entries are
        // bare pointers into the engine's tree and must not be used once the steps are freed.
        steps.push_back(&step);
        for (const auto &child : step.RefSteps)
            CollectSteps(*child, steps);
    }
};

TEST_F(TransferStatements, DailyBarcodeStatementsAreBuiltFromTheDictionary)
{
    // Version 41 becomes the condition REC_VERSION>41, which the source statement shows again with
    // the alias T0 in front.
    Select(QStringLiteral("DAILYBARCODE"), 41);
    engine->CreateSteps();
    const TImpRec &step = *engine->MainStep;
    // The source and lookup statements share this list. Its column aliases, such as T0_DB_DATE,
    // are also the parameter names of the insert and the lookup.
    const QString list = QStringLiteral(
        "T0.REC_VERSION,T0.DB_ID T0_DB_ID,T0.DB_DATE T0_DB_DATE,T0.DB_POS T0_DB_POS,T0.DB_BARCODE T0_DB_BARCODE,"
        "T0.DB_QUANT T0_DB_QUANT,T0.DB_VALUE T0_DB_VALUE,T0.DB_NETVALUE T0_DB_NETVALUE,T0.DB_FPA T0_DB_FPA,"
        "T0.DB_VAT T0_DB_VAT");
    EXPECT_EQ(step.SourceSql,
        QStringLiteral("SELECT /*S*/") + list
            + QStringLiteral(" FROM DAILYBARCODE T0 /*J*/  WHERE \nT0.REC_VERSION>41\n ORDER BY T0.REC_VERSION"));
    // DB_ID comes from the sequence, so the source's own key has no parameter here.
    EXPECT_EQ(step.InsertSql,
        QStringLiteral("INSERT INTO DAILYBARCODE (DB_ID,DB_DATE,DB_POS,DB_BARCODE,DB_QUANT,DB_VALUE,DB_NETVALUE,DB_FPA,"
                       "DB_VAT) VALUES(GEN_ID(DAILYBARCODE_SEQ,1),:T0_DB_DATE,:T0_DB_POS,:T0_DB_BARCODE,:T0_DB_QUANT,"
                       ":T0_DB_VALUE,:T0_DB_NETVALUE,:T0_DB_FPA,:T0_DB_VAT)"));
    // The update names its parameters after the plain fields, without the T0_ prefix, and uses the
    // key only to find the row.
    EXPECT_EQ(step.UpdateSql,
        QStringLiteral("UPDATE DAILYBARCODE T0 SET DB_DATE=:DB_DATE,DB_POS=:DB_POS,DB_BARCODE=:DB_BARCODE,"
                       "DB_QUANT=:DB_QUANT,DB_VALUE=:DB_VALUE,DB_NETVALUE=:DB_NETVALUE,DB_FPA=:DB_FPA,DB_VAT=:DB_VAT "
                       "WHERE T0.DB_ID=:DB_ID"));
    // Since DB_ID is generated on insert, a row is matched by date, position and barcode instead.
    // The blank at the end belongs to the expected text.
    EXPECT_EQ(step.LookupSql,
        QStringLiteral("SELECT ") + list
            + QStringLiteral(" FROM DAILYBARCODE T0 WHERE T0.DB_DATE=:T0_DB_DATE AND T0.DB_POS=:T0_DB_POS AND "
                             "T0.DB_BARCODE=:T0_DB_BARCODE "));
    EXPECT_TRUE(engine->Details.empty());
}

TEST_F(TransferStatements, SalesDocumentsReachTheKindThroughTheirSeries)
{
    Select(QStringLiteral("RECEIPT,2"), 41);
    engine->CreateSteps();
    const TImpRec &main = *engine->MainStep;
    // The 2 of the key "RECEIPT,2" turns into T2.DK_TYPE=2. The line breaks in the fragment pin
    // both conditions and the ordering next to each other.
    EXPECT_TRUE(main.SourceSql.contains(QLatin1String("\nT0.REC_VERSION>41\n AND T2.DK_TYPE=2\n ORDER BY T0.REC_VERSION")))
        << main.SourceSql.toStdString();
    // The joins form a chain: DS_ID leads from the document to its series, DK_ID from the series
    // to the kind. A document without a series survives the outer joins but has a null DK_TYPE, so
    // the filter drops it.
    EXPECT_TRUE(main.SourceSql.contains(QLatin1String("LEFT OUTER JOIN DOCSERIES T1 ON T0.DS_ID=T1.DS_ID")));
    EXPECT_TRUE(main.SourceSql.contains(QLatin1String("LEFT OUTER JOIN DOCKIND T2 ON T1.DK_ID=T2.DK_ID")));
    // The kind's filter is no condition on the document itself: the lookup has none.
    EXPECT_FALSE(main.LookupSql.contains(QLatin1String("DK_TYPE")));
    // Unlike DAILYBARCODE, a document keeps the key it has in the source.
    EXPECT_TRUE(main.InsertSql.contains(QLatin1String("VALUES(:T0_RC_ID,")));

    // Lines and payments travel with the document, linked by its key.
    ASSERT_EQ(engine->Details.size(), 2u);
    // The type of the document is carried over into the keys of its details.
    EXPECT_EQ(engine->Details[0]->Table->Key, QStringLiteral("ITEMSALE,2"));
    EXPECT_EQ(engine->Details[1]->Table->Key, QStringLiteral("PAYMENT,2"));
    const TDetailRec &lines = *engine->Details[0];
    // The alias is read from the step, as the test does not fix its number. The parameters bear
    // the document's field names, so IS_POS is compared with RC_POS.
    EXPECT_TRUE(lines.SourceSql.contains(QStringLiteral("WHERE \n%1.RC_ID=:RC_ID AND %1.IS_POS=:RC_POS").arg(lines.Alias)))
        << lines.SourceSql.toStdString();
    // Here the parameters are named after the detail's own columns: an alias of T3, say, would
    // give T3.IS_POS=:T3_IS_POS.
    EXPECT_EQ(lines.DeleteSql,
        QStringLiteral("DELETE FROM ITEMSALE %1 WHERE %1.RC_ID=:%1_RC_ID AND %1.IS_POS=:%1_IS_POS").arg(lines.Alias));
    EXPECT_TRUE(lines.InsertSql.contains(QLatin1String("VALUES(GEN_ID(ITEMSALE_SEQ,1),")));

    // The customer and the recipient are both customers: each lookup keeps the filter.
    std::vector<TImpRec *> steps;
    CollectSteps(*engine->MainStep, steps);
    int customerSteps = 0;
    for (const TImpRec *step : steps) {
        if (step->Table->Key != QLatin1String("ACCOUNT,2"))
            continue;
        ++customerSteps;
        EXPECT_TRUE(step->LookupSql.endsWith(QStringLiteral(" AND %1.ACC_TYPE=2").arg(step->Alias)))
            << step->LookupSql.toStdString();
    }
    // Without this count the loop would also pass if no step had the key "ACCOUNT,2".
    EXPECT_EQ(customerSteps, 2);
}

TEST_F(TransferStatements, ALaterRunOnTheSameDictionaryStartsFromTheDeclaredFilter)
{
    Select(QStringLiteral("RECEIPT,1"));
    engine->CreateSteps();
    engine->FreeSteps();
    // The filter must still name ACCOUNT in full. An alias left over from the first build would be
    // wrong for the next one, where the same table is T0.
    EXPECT_EQ(engine->Dictionary->GetTable(4)->Filter, QStringLiteral("ACCOUNT.ACC_TYPE=1"));

    Select(QStringLiteral("ACCOUNT,1"));
    engine->CreateSteps();
    EXPECT_TRUE(engine->MainStep->SourceSql.contains(QLatin1String("\n AND T0.ACC_TYPE=1\n")))
        << engine->MainStep->SourceSql.toStdString();
    EXPECT_TRUE(engine->MainStep->LookupSql.endsWith(QLatin1String(" AND T0.ACC_TYPE=1")));
    // The steps built by hand are released before RunOk starts a whole run.
    engine->FreeSteps();

    // And the run selects the suppliers only.
    Exec(source, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (50, 'S1', 'Προμηθευτής', 1)"));
    Exec(source, QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (51, 'C1', 'Πελάτης', 2)"));
    EXPECT_TRUE(RunOk());
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE='S1' AND ACC_TYPE=1")), 1);
    EXPECT_EQ(Count(target, QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE='C1'")), 0);
}

TEST_F(TransferStatements, TheBranchCodeGoesInQuoted)
{
    Select(QStringLiteral("RECEIPT,0"));
    // The quote inside the code is the point of the test: Κ'1 has to appear as 'Κ''1' in the
    // statement. The code is set before CreateSteps because it is written into the text there.
    engine->CurrentBranchCode = QStringLiteral("Κ'1");
    engine->CreateSteps();
    EXPECT_TRUE(engine->MainStep->SourceSql.contains(QStringLiteral(".BR_CODE='Κ''1' AND T0.RC_STATE=4")))
        << engine->MainStep->SourceSql.toStdString();
    EXPECT_EQ(engine->Dictionary->GetTable(20)->Filter, QStringLiteral("BRANCH.BR_CODE=/*NO*/ AND RECEIPT.RC_STATE=4"));
}

TEST_F(TransferStatements, ATableWithoutMatchKeyFailsAtPreparation)
{
    Select(QStringLiteral("PAYKIND"));
    EXPECT_THROW(engine->Run(), ETransferError);
    // The message about the failed stage comes first, the general one after it.
    EXPECT_EQ(messages,
        QStringList({QStringLiteral("Σφάλμα (κωδ:009) - Προετοιμασία ανάγνωσης των δεδομένων (Κίνηση πληρωμής)"),
            QStringLiteral("Σφάλμα (κωδ:01) κατά το συνχρονισμό των δεδομένων")}))
        << Messages();
    EXPECT_EQ(levels, QStringList({QStringLiteral("0/3"), QStringLiteral("0/3")}));
    // A failed preparation leaves no main step behind.
    EXPECT_EQ(engine->MainStep, nullptr);
}

TEST_F(TransferStatements, AReferenceToNoTableIsADeclarationError)
{
    auto dictionary = std::make_unique<T_DataDef>();
    dictionary->AddTable(QStringLiteral("DAILYBARCODE"), QStringLiteral("Ημερήσια αναφορά Barcode"), 6, {}, {});
    dictionary->AddField(QStringLiteral("DAILYBARCODE"), QStringLiteral("DB_BARCODE"), {}, 1, 25, 0, 17, {}, {}, {});
    // DB_POS refers to NOSUCH, which no AddTable call here declares.
    dictionary->AddField(
        QStringLiteral("DAILYBARCODE"), QStringLiteral("DB_POS"), {}, 3, 0, 0, 5, {}, QStringLiteral("NOSUCH"), {});
    engine->Dictionary = std::move(dictionary);
    engine->Direction = 1;
    Select(QStringLiteral("DAILYBARCODE"));
    EXPECT_THROW(engine->Run(), ETransferError);
    // The check stops the test before the indexes below could run past the list; further messages
    // may follow these two.
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Σφάλμα στη δήλωση του Constraint:DB_POS"));
    EXPECT_EQ(messages[1], QStringLiteral("Σφάλμα (κωδ:109) - Αγνωστο λάθος (κωδ:21)"));
}
