#include <tax/forms/MyfForm.h>
#include <tax/forms/MyfParamForm.h>
#include <tax/mydata/MyfStatement.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>
#include <framework/recordforms/PForm.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString MyfFormSchema()
{
    // The macro has to expand to a quoted string literal, because it is joined to the file name at
    // compile time.
    return QStringLiteral(HESTOVA_TAX_FORMS_MYDATA_DATA "/myf/packages.xsd");
}

} // namespace

// March 2026 of a shop with sales, purchases, receipts and other expenses in
// series marked for the statement.
class MyfFormTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (1, '2026', 'Χρήση 2026', '2026-01-01', '2026-12-31')"));
        exec(QStringLiteral("INSERT INTO FISCALYEAR (FY_ID, FY_CODE, FY_NAME, FY_DATE1, FY_DATE2) "
                            "VALUES (2, '2025', 'Χρήση 2025', '2025-01-01', '2025-12-31')"));
        // kind, its sign, series
        const int kinds[][3] = {{42, 1, 901}, {44, -1, 902}, {143, -1, 903}, {22, 1, 904},
                                {24, -1, 905}, {46, 1, 906}, {71, 1, 907}};
        // Each round makes one document kind and one series that belongs to it, so a document's
        // series decides its kind and, through DK_CANC_F, its sign. Series 905 leads to kind 24
        // with sign -1, which is why a stored net of 40 is expected as -40.00 in the statement.
        for (const auto &kind : kinds) {
            // MATCHING updates a kind that is already in the database instead of failing on its
            // key. The series below use a plain INSERT, so their ids must still be free.
            exec(QStringLiteral("UPDATE OR INSERT INTO DOCKIND (DK_ID, DK_DESC, DK_TYPE, DK_CANC_F) "
                                "VALUES (%1, 'Είδος %1', 1, %2) MATCHING (DK_ID)")
                     .arg(kind[0])
                     .arg(kind[1]));
            exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_KEPYO) "
                                "VALUES (%1, 'S%1', 'Σειρά %1', %2, 'T')")
                     .arg(kind[2])
                     .arg(kind[0]));
        }
        // Same kind as series 901 but with DS_KEPYO 'F', so only that flag can keep its documents
        // out of the totals.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_KEPYO) "
                            "VALUES (908, 'XX', 'Εκτός ΜΥΦ', 42, 'F')"));
        addAccount(501, 2, QStringLiteral("800000001"), QStringLiteral("T"));
        addAccount(502, 2, QStringLiteral("800000002"), QStringLiteral("T"));
        addAccount(503, 2, QStringLiteral("800000003"), QStringLiteral("T"));
        // The only account added with ACC_OBLIGED 'F'; the exported expense for it is expected to
        // carry nonObl 1.
        addAccount(601, 1, QStringLiteral("900000001"), QStringLiteral("F"));
        // Documents refer to a register by CA_POS, here 7, and not by CA_ID, here 1. A document
        // with position 7 is exported under ABC12345678, while position 99 matches no row and
        // gives an empty cashreg_id.
        exec(QStringLiteral("INSERT INTO CASH (CA_ID, CA_NO, CA_DESC, CA_POS, CA_FISCNO) "
                            "VALUES (1, 1, 'Ταμείο 1', 7, 'ABC12345678')"));
        SetAppInfoValue(QStringLiteral("MYF_AFM"), QStringLiteral("094000000"));
        SetAppInfoData(QStringLiteral("MYF_XSD_FILE"), MyfFormSchema());
    }

    static void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        // Commits the statement but keeps the transaction context open, so the next exec can run
        // without starting one.
        DataMod->IBTransaction.commitRetaining();
    }

    static void addAccount(int id, int type, const QString &afm, const QString &obliged)
    {
        // The last two values go in through one arg call, which fills %3 and %4 in a single pass,
        // so a percent sign inside either would not be taken for a placeholder.
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_OBLIGED, REC_VERSION) "
                            "VALUES (%1, 'A%1', 'Συναλλασσόμενος %1', %2, '%3', '%4', 0)")
                 .arg(id)
                 .arg(type)
                 .arg(afm, obliged));
    }

    // A document of the series on the day with net and VAT in slot 1, and in slot 5 (0%) when given.
    void addDocument(int series, int account, const QString &date, double net, double vat, double zeroRated = 0,
                     int cashRegister = 0)
    {
        // The counter supplies both RC_ID and RC_NO. It starts at 0 for each test, since every
        // test gets a new fixture object, so the first document is number 1.
        ++m_documents;
        // Amounts are stored positive even for credit notes; the kind supplies the sign. arg
        // writes a double with a point whatever the locale, but with six significant digits by
        // default: 1234.5 survives, while 12345.67 would be stored as 12345.7. A cashRegister of 0
        // becomes NULL.
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_TOTNV1, RC_TOTFV1, RC_TOTNV5, CA_POS) "
                            "VALUES (%1, 1, '%2', CURRENT_TIME, 0, %3, '%1', %4, 0, 1, 'F', 0, %5, %6, %7, %8)")
                 .arg(m_documents)
                 .arg(date)
                 .arg(series)
                 .arg(account)
                 .arg(net)
                 .arg(vat)
                 .arg(zeroRated)
                 .arg(cashRegister ? QString::number(cashRegister) : QStringLiteral("NULL")));
    }

    void addMarch()
    {
        addDocument(901, 501, QStringLiteral("2026-03-02"), 1000, 240);
        addDocument(901, 501, QStringLiteral("2026-03-09"), 234.5, 56.28, 100);
        addDocument(902, 502, QStringLiteral("2026-03-10"), 50, 12);    // a credit note alone: -1 invoices
        addDocument(901, 503, QStringLiteral("2026-03-11"), 80, 19.2);  // an invoice and its reversal:
        addDocument(903, 503, QStringLiteral("2026-03-12"), 80, 19.2);  // 0 invoices
        addDocument(908, 501, QStringLiteral("2026-03-12"), 999, 99);   // series not marked for the statement
        addDocument(901, 501, QStringLiteral("2026-04-01"), 999, 99);   // after the period
        addDocument(905, 601, QStringLiteral("2026-03-05"), 40, 9.6);   // a purchase credit note: -1 invoices
        // Net 10 plus 5 at zero rate: exported as 15.00 with tax 2.40, and as the second register
        // entry, after the one with no register number.
        addDocument(906, 501, QStringLiteral("2026-03-06"), 10, 2.4, 5, 7);
        addDocument(906, 501, QStringLiteral("2026-03-07"), 20, 4.8, 0, 99);  // unknown cash register
        // Other expenses are expected as one entry per day: 7 on the 13th, and 8 + 1 = 9 with tax
        // 1.92 + 0.24 = 2.16 on the 14th.
        addDocument(907, 601, QStringLiteral("2026-03-13"), 7, 1.68);
        addDocument(907, 601, QStringLiteral("2026-03-14"), 8, 1.92);
        addDocument(907, 601, QStringLiteral("2026-03-14"), 1, 0.24);
    }

    void open()
    {
        form = new TMYFForm;
        form->show();
        // Replaces the file dialog, which would otherwise wait for a user; an empty string
        // returned here counts as cancelling.
        form->ChooseFile = [this](QWidget *) { return m_file; };
        form->DateEdit1->setDate(QDate(2026, 3, 1));
        form->DateEdit2->setDate(QDate(2026, 3, 31));
    }

    void TearDown() override
    {
        // The form goes before the base fixture is taken down. QPointer turns null if the form has
        // already been destroyed, and deleting null does nothing, so this also holds for a test
        // that never opened one.
        delete form;
        DataModTest::TearDown();
    }

    // Exports to the test's file; the warning box's text.
    QString exportFile()
    {
        // Drops boxes from earlier steps, so the first text below belongs to this export.
        answers.Asked.clear();
        form->BtnOKClick();
        const QStringList texts = answers.Texts();
        // An empty text and no box at all are different results: after an export that validates, a
        // box with empty text is expected, while "<no box>" shows that the export stopped early.
        return texts.isEmpty() ? QStringLiteral("<no box>") : texts.first();
    }

    QByteArray written() const
    {
        QFile file(m_file);
        // A file that can't be opened reads as empty, which would satisfy a check that something
        // is absent. The tests that look for a missing section therefore also look for one that
        // must be there.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QPointer<TMYFForm> form;
    TScriptedAnswers answers{mrOk};
    QTemporaryDir m_folder;
    // Built from m_folder, so it must stay declared after it: members are initialised in
    // declaration order.
    QString m_file = m_folder.filePath(QStringLiteral("myf.xml"));
    int m_documents = 0;
};

TEST_F(MyfFormTest, OpensWithTheFiscalYearsAllSectionsTickedAndTheStoredSettings)
{
    open();
    ASSERT_EQ(form->ComboBox1->count(), 2);
    EXPECT_EQ(form->ComboBox1->itemText(0), QStringLiteral("Χρήση 2026"));
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(form->RevenuesCBox->isChecked() && form->CashRegistersCBox->isChecked()
                && form->ExpensesCBox->isChecked() && form->OtherExpensesCBox->isChecked());
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->ActorAfm, QStringLiteral("094000000"));
    EXPECT_EQ(form->XsdFile, MyfFormSchema());
    // The year is picked by index and the handler then called directly; the dates must move from
    // the March period set by open() to the whole of 2025.
    form->ComboBox1->setCurrentIndex(1);
    form->ComboBox1Change();
    EXPECT_EQ(form->DateEdit1->date(), QDate(2025, 1, 1));
    EXPECT_EQ(form->DateEdit2->date(), QDate(2025, 12, 31));
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("myf-form.png")));
}

TEST_F(MyfFormTest, AnEmptySchemaSettingMeansThePublishedAddress)
{
    SetAppInfoData(QStringLiteral("MYF_XSD_FILE"), QString());
    open();
    EXPECT_EQ(form->XsdFile, QString::fromLatin1(MyfDefaultSchemaUrl));
}

TEST_F(MyfFormTest, AnExportBeforeAnyViewHoldsTheBarePackage)
{
    addMarch();
    open();
    // Documents exist and all sections are ticked, yet without Button1Click the package has no
    // sections and its month and year stay empty.
    EXPECT_EQ(exportFile(), QString());
    EXPECT_EQ(written(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<packages><package actor_afm=\"094000000\" month=\"\" year=\"\" branch=\"\"/></packages>\n");
}

TEST_F(MyfFormTest, TheViewSumsThePeriodAndTheExportWritesItValidated)
{
    addMarch();
    open();
    form->Button1Click();
    EXPECT_EQ(exportFile(), QString());
    // Account 501 gives 1000 + 234.5 + 100 = 1334.50 with tax 240 + 56.28 = 296.28, two invoices
    // and the later date, 9 March. Accounts 502 and 503 have no revenue entry, nor do the unmarked
    // series and the April document add anything.
    EXPECT_EQ(written(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<packages><package actor_afm=\"094000000\" month=\"3\" year=\"2026\" branch=\"\">"
              "<groupedRevenues action=\"replace\"><revenue><afm>800000001</afm><amount>1334.50</amount>"
              "<tax>296.28</tax><invoices>2</invoices><note>normal</note><date>2026-03-09</date></revenue>"
              "</groupedRevenues>"
              "<groupedCashRegisters action=\"replace\">"
              "<cashregister><cashreg_id/><amount>20.00</amount><tax>4.80</tax><date>2026-03-07</date></cashregister>"
              "<cashregister><cashreg_id>ABC12345678</cashreg_id><amount>15.00</amount><tax>2.40</tax>"
              "<date>2026-03-06</date></cashregister></groupedCashRegisters>"
              "<groupedExpenses action=\"replace\"><expense><afm>900000001</afm><amount>-40.00</amount>"
              "<tax>-9.60</tax><invoices>-1</invoices><note>credit</note><nonObl>1</nonObl>"
              "<date>2026-03-05</date></expense></groupedExpenses>"
              "<otherExpenses><amount>7.00</amount><tax>1.68</tax><date>2026-03-13</date></otherExpenses>"
              "<otherExpenses><amount>9.00</amount><tax>2.16</tax><date>2026-03-14</date></otherExpenses>"
              "</package></packages>\n");
}

TEST_F(MyfFormTest, AmountsKeepThePointUnderAGreekLocale)
{
    addDocument(901, 501, QStringLiteral("2026-03-02"), 1234.5, 0);
    const QLocale before;
    // Greek writes decimals with a comma, so an amount formatted through the default locale would
    // come out as 1234,50. The default is switched before open() so that the form is built under
    // it, and put back before the last check because it is shared by the whole process.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    open();
    form->Button1Click();
    EXPECT_EQ(exportFile(), QString());
    QLocale::setDefault(before);
    EXPECT_TRUE(written().contains("<amount>1234.50</amount><tax>0.00</tax>")) << written().toStdString();
}

TEST_F(MyfFormTest, TheZeroRateChoiceSwitchesToTheOtherQueriesAsTheyWereLeft)
{
    addMarch();
    open();
    form->CheckBox1->click();
    form->Button1Click();
    TDataSet *revenues = form->RevenuesSource->DataSet();
    ASSERT_EQ(revenues, form->RevenuesQry1);
    // 1000 + 234.5, without the 100 at zero rate that the plain query adds. The register query is
    // likewise on its first row, the 20 with the unknown register.
    EXPECT_DOUBLE_EQ(revenues->FieldByName(QStringLiteral("AMOUNT")).AsFloat(), 1234.5);
    EXPECT_DOUBLE_EQ(form->CashRegisterQry1->FieldByName(QStringLiteral("AMOUNT")).AsFloat(), 20);

    // Cleared after the view: the plain queries were never run, so both sections are left out.
    form->CheckBox1->click();
    EXPECT_EQ(form->RevenuesSource->DataSet(), form->RevenuesQry);
    EXPECT_EQ(exportFile(), QString());
    EXPECT_FALSE(written().contains("groupedRevenues"));
    EXPECT_FALSE(written().contains("groupedCashRegisters"));
    EXPECT_TRUE(written().contains("groupedExpenses"));
}

TEST_F(MyfFormTest, UntickedSectionsGiveNothingEvenWithRowsShown)
{
    addMarch();
    open();
    form->Button1Click();
    // The ticks are changed after the view, so the export must follow their state at that moment
    // and not the rows already loaded.
    form->RevenuesCBox->setChecked(false);
    form->OtherExpensesCBox->setChecked(false);
    EXPECT_EQ(exportFile(), QString());
    EXPECT_FALSE(written().contains("groupedRevenues"));
    EXPECT_FALSE(written().contains("otherExpenses"));
    EXPECT_TRUE(written().contains("groupedCashRegisters"));
}

TEST_F(MyfFormTest, AValidationFailureIsShownAndTheFileIsStillWritten)
{
    addMarch();
    // Points at a file that doesn't exist in the temporary folder, and is stored before open()
    // because the form takes the setting from there.
    SetAppInfoData(QStringLiteral("MYF_XSD_FILE"), m_folder.filePath(QStringLiteral("none.xsd")));
    open();
    form->Button1Click();
    EXPECT_EQ(exportFile(), QStringLiteral("XSD File not found."));
    EXPECT_EQ(answers.Asked.first().icon, MessageIcon::Warning);
    EXPECT_TRUE(written().contains("<groupedRevenues"));

    // Cancelling the save dialog does nothing.
    QFile::remove(m_file);
    form->ChooseFile = [](QWidget *) { return QString(); };
    EXPECT_EQ(exportFile(), QStringLiteral("<no box>"));
    EXPECT_FALSE(QFile::exists(m_file));
}

TEST_F(MyfFormTest, PrintingGoesToTheActiveTabsRowsOnly)
{
    addMarch();
    open();
    QList<QPair<TDataSet *, QString>> printed;
    form->PrintDataSet = [&](TDataSet &data, const QString &title) { printed.append({&data, title}); };
    // Tab 2 belongs to the purchase invoices, so the later print must hand over ExpensesQry with
    // that tab's title.
    form->PageControl1->setCurrentIndex(2);
    form->Button2Click();   // not run yet: nothing
    EXPECT_TRUE(printed.isEmpty());
    form->Button1Click();
    form->Button2Click();
    // Stops the test here unless exactly one print was made, since the lines below index the first
    // entry.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].first, form->ExpensesQry);
    EXPECT_EQ(printed[0].second, QStringLiteral("Τιμολόγια αγορών"));
}

class MyfParamFormTest : public DataModTest
{
protected:
    void TearDown() override
    {
        // Same order as in the fixture above: the form first, then the base.
        delete form;
        DataModTest::TearDown();
    }
    QPointer<TMYFParamForm> form;
    TScriptedAnswers answers{mrYes};
};

TEST_F(MyfParamFormTest, LoadsAndSavesTheTwoSettings)
{
    SetAppInfoValue(QStringLiteral("MYF_AFM"), QStringLiteral("094000000"));
    form = new TMYFParamForm;
    form->show();
    EXPECT_EQ(form->PrmFDS->FieldByName(QStringLiteral("AFM")).AsString(), QStringLiteral("094000000"));
    // Nothing was stored for the schema in this test, so the field starts empty.
    EXPECT_EQ(form->PrmFDS->FieldByName(QStringLiteral("XSDFILE")).AsString(), QString());
    form->ChooseFile = [](QWidget *) { return QStringLiteral("/srv/myf/packages.xsd"); };
    form->OpenSBtnClick();
    // The edit goes straight into the data set with no separate post here, so ParamOKClick has to
    // pick it up and store it.
    form->PrmFDS->FieldByName(QStringLiteral("AFM")).SetAsString(QStringLiteral("123456789"));
    form->grab().save(ProgramFolder() + QStringLiteral("/h76b-myf-params.png"));
    form->ParamOKClick();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("MYF_AFM"), QString()), QStringLiteral("123456789"));
    EXPECT_EQ(GetAppInfoData(QStringLiteral("MYF_XSD_FILE"), QString()), QStringLiteral("/srv/myf/packages.xsd"));
}
