/*
 * Drives the scale list, its parameter dialogs and the update window against a test database. Rows
 * are inserted by SQL before a form opens; the test then acts through the form's datasets and
 * controls and checks what was shown, kept pending or stored. Modal windows would block a test, so
 * callbacks take their place: ExecDialog receives each parameter dialog, RunScaleChooser supplies
 * the chosen scales, and the functions in Host answer the questions of the update run.
 */
#include <devices/scales/ScaleForm.h>
#include <devices/scales/ScaleLoader.h>
#include <devices/scales/ScaleParamBlock.h>
#include <devices/scales/ScaleParamForms.h>
#include <devices/scales/ScaleUpdForm.h>
#include <devices/scales/T_ScaleDeviceDM.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>
#include <testsupport/datamodfixture.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ScaleFormsTest : public DataModTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the database module exists
        // for as long as the test's own setup does.
        DataModTest::SetUp();
        qputenv("HESTOVA_SCALES_FOLDER", "/srv/scales");
    }
    void TearDown() override
    {
        qunsetenv("HESTOVA_SCALES_FOLDER");
        DataModTest::TearDown();
    }
    // Runs a statement and makes sure a transaction is active afterwards, since value and the
    // forms read through that same transaction.
    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }
    static QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }
};

TEST_F(ScaleFormsTest, NewBizerbaScaleGetsItsDefaultsAndIsSavedByTheDialogsOk)
{
    TScaleForm form;
    form.show();
    form.DataTable->Append();
    form.DataTable->FieldByName(QStringLiteral("SC_DESC")).SetAsString(QStringLiteral("Τυριά"));
    form.DataTable->FieldByName(QStringLiteral("SCT_ID")).SetAsInteger(2);
    // The test never sets this field, so the T must come from the defaults of a new row.
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("SC_ENABLE")).AsString(), QStringLiteral("T"));
    QString shownPath;
    // Starts as true so that the later check for false passes only if the dialog was really read.
    bool shownChecked = true;
    form.ExecDialog = [&](T_ModalForm &dialog) {
        auto *bizerba = dynamic_cast<TBizerbaScaleForm *>(&dialog);
        // EXPECT is used because ASSERT returns without a value and cannot be used in a lambda
        // that returns int. The null check below then guards the accesses.
        EXPECT_NE(bizerba, nullptr);
        // The dialog must be shown before its picture is taken and its label widths are measured,
        // because the layout is settled only then.
        dialog.show();
        if (bizerba) {
            shownPath = bizerba->ParamFile->text();
            shownChecked = bizerba->ShowTransfer->isChecked();
            dialog.grab().save(ProgramFolder() + QStringLiteral("/hestova-scale-bizerba.png"));
            // A caption squeezed by the layout would be narrower than 60 pixels.
            for (const QLabel *caption : dialog.findChildren<QLabel *>())
                EXPECT_GT(caption->width(), 60) << caption->text().toStdString();
        }
        // Closing the dialog runs its own handling of OK, and the returned value tells the list
        // form the same result. Both are needed to imitate a real modal run.
        dialog.done(mrOk);
        return int(mrOk);
    };
    form.ParamsClick();
    EXPECT_EQ(shownPath, QStringLiteral("/srv/scales/BIZERBA/BIZER_SW.INI"));
    EXPECT_FALSE(shownChecked);
    // Read from the table and not from the form, which proves that OK saved the new row along with
    // its block.
    const TScaleParamBlock stored(ScaleBlockSize::LoaderFile,
                                  value(QStringLiteral("SELECT SC_TABLE FROM SCALE WHERE SC_DESC = 'Τυριά'")).toByteArray());
    EXPECT_EQ(stored.StringAt(0, 127), QStringLiteral("/srv/scales/BIZERBA/BIZER_SW.INI"));
    EXPECT_EQ(stored.ByteAt(128), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT SC_ENABLE FROM SCALE WHERE SC_DESC = 'Τυριά'")).toString(),
              QStringLiteral("T"));
    form.grab().save(ProgramFolder() + QStringLiteral("/hestova-scale-list.png"));
}

TEST_F(ScaleFormsTest, ModelChangeEmptiesTheBlockAndCancelStillWritesIt)
{
    TScaleParamBlock block(ScaleBlockSize::Dsp500);
    block.SetStringAt(0, 2, QStringLiteral("5"));
    // The statement text cannot carry the binary block, so the row goes in without it and the
    // block follows as a bound parameter.
    exec(QStringLiteral("INSERT INTO SCALE (SC_ID, SCT_ID, SC_DESC, SC_ENABLE, SC_PORTNO, SC_BAUD, SC_STOPBIT, "
                        "SC_PARITY, SC_DATA) VALUES (1, 8, 'DSP', 'T', 0, 6, 1, 0, 1)"));
    {
        fb::Query update(&DataMod->IBTransaction, QStringLiteral("UPDATE SCALE SET SC_TABLE = :T WHERE SC_ID = 1"));
        update.setParam(QStringLiteral("T"), block.Bytes());
        update.execute();
        // Commits the block but keeps the transaction open for the form created next.
        DataMod->IBTransaction.commitRetaining();
    }
    TScaleForm form;
    form.show();
    ASSERT_FALSE(form.DataTable->IsEmpty());
    QString label;
    form.ExecDialog = [&](T_ModalForm &dialog) {
        auto *dsp = dynamic_cast<TDsp500Prm *>(&dialog);
        EXPECT_NE(dsp, nullptr);
        dialog.show();
        if (dsp) {
            // Taken before the edits below, so it shows what the dialog loaded from the stored
            // block.
            label = dsp->Label->text();
            EXPECT_EQ(dsp->ModelText->text(), QStringLiteral("DATA PROCESS DSP500"));
            // Both entries are changed on the way into the block: the label field holds two
            // characters, so 123 is kept as 12, and the prefix loses its spaces, so 2 7 1 becomes
            // 271.
            dsp->Label->setText(QStringLiteral("123"));
            dsp->Prefix->setText(QStringLiteral("2 7 1"));
            dialog.grab().save(ProgramFolder() + QStringLiteral("/hestova-scale-dsp500.png"));
        }
        // Cancelling does not discard the entries; the block is rebuilt all the same.
        dialog.done(mrCancel);
        return int(mrCancel);
    };
    form.ParamsClick();
    EXPECT_EQ(label, QStringLiteral("5"));
    // Cancel leaves the rebuilt block among the window's pending changes.
    const TScaleParamBlock pending(ScaleBlockSize::Dsp500, form.DataTable->FieldByName(QStringLiteral("SC_TABLE")).AsBytes());
    EXPECT_EQ(pending.StringAt(0, 2), QStringLiteral("12"));
    EXPECT_EQ(pending.StringAt(3, 7), QStringLiteral("271"));

    form.DataTable->Edit();
    // The layout of the block depends on the model, so the bytes written for model 8 must not
    // survive the change to model 7.
    form.DataTable->FieldByName(QStringLiteral("SCT_ID")).SetAsInteger(7);
    EXPECT_TRUE(form.DataTable->FieldByName(QStringLiteral("SC_TABLE")).IsNull());
}

TEST_F(ScaleFormsTest, AthenaDialogShowsAndStoresAddressAndWidth)
{
    TScaleParamBlock block(ScaleBlockSize::Athena);
    // Two 32-bit integers in a row: the address at offset 0 and the width at offset 4.
    block.SetInt32At(0, 3);
    block.SetInt32At(4, 30);
    exec(QStringLiteral("INSERT INTO SCALE (SC_ID, SCT_ID, SC_DESC, SC_ENABLE) VALUES (1, 4, 'Leon', 'T')"));
    {
        fb::Query update(&DataMod->IBTransaction, QStringLiteral("UPDATE SCALE SET SC_TABLE = :T WHERE SC_ID = 1"));
        update.setParam(QStringLiteral("T"), block.Bytes());
        update.execute();
        DataMod->IBTransaction.commitRetaining();
    }
    TScaleForm form;
    form.show();
    form.ExecDialog = [&](T_ModalForm &dialog) {
        auto *athena = dynamic_cast<TProLineScaleForm *>(&dialog);
        EXPECT_NE(athena, nullptr);
        dialog.show();
        if (athena) {
            EXPECT_EQ(athena->AddressBox->currentIndex(), 3);
            EXPECT_EQ(athena->WidthEdit->text(), QStringLiteral("30"));
            // Setting the index from code would not emit activated, which stands for a choice by
            // the user. Emitting it leaves the box's own index alone, so the 5 stored later can
            // only come from the handler of the signal.
            Q_EMIT athena->AddressBox->activated(5);
            // Selecting the old 30 makes the typed digits replace it. Key clicks also raise the
            // edit signals that setText does not.
            athena->WidthEdit->selectAll();
            QTest::keyClicks(athena->WidthEdit, QStringLiteral("20"));
        }
        dialog.done(mrOk);
        return int(mrOk);
    };
    form.ParamsClick();
    const TScaleParamBlock stored(ScaleBlockSize::Athena,
                                  value(QStringLiteral("SELECT SC_TABLE FROM SCALE WHERE SC_ID = 1")).toByteArray());
    EXPECT_EQ(stored.Int32At(0), 5);
    EXPECT_EQ(stored.Int32At(4), 20);
}

TEST_F(ScaleFormsTest, DigiRM40DialogStoresTheFontSize)
{
    exec(QStringLiteral("INSERT INTO SCALE (SC_ID, SCT_ID, SC_DESC, SC_ENABLE) VALUES (1, 6, 'RM', 'T')"));
    TScaleForm form;
    form.show();
    form.ExecDialog = [&](T_ModalForm &dialog) {
        auto *digi = dynamic_cast<TDigiRM40Form *>(&dialog);
        EXPECT_NE(digi, nullptr);
        if (digi) {
            // Nothing has been stored yet, so the dialog shows the default of 8.
            EXPECT_EQ(digi->FontSize->text(), QStringLiteral("8"));
            digi->FontSize->setText(QStringLiteral("11"));
        }
        dialog.done(mrOk);
        return int(mrOk);
    };
    form.ParamsClick();
    // The font size is kept as an application setting. Since 11 differs from the fallback 8 passed
    // here, the check cannot pass without a stored value.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("DIGIRM40_FONTSIZE"), 8), 11);
}

class ScaleUpdFormTest : public ScaleFormsTest
{
protected:
    void SetUp() override
    {
        ScaleFormsTest::SetUp();
        // The VAT row may already exist in the test database, so it is updated or inserted; the
        // items below refer to it.
        exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                            "VALUES (1, '1', 24, 24, 1) MATCHING (VAT_ID)"));
        exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '21', 1, 1)"));
        // The four items cover the outcomes of the validity rule. A1 has memory number 3 and
        // starts with rule prefix 21, so it is valid with digits 3 to 7, 12345, as its code. B2
        // matches the prefix but has memory number 0. C3 has five digits and barcode type 1, so it
        // is valid without a rule. D4 has a memory number, but no rule covers 52.
        addItem(1, QStringLiteral("A1"), 3, QStringLiteral("NULL"), QStringLiteral("2112345015007"), 4.5);
        addItem(2, QStringLiteral("B2"), 0, QStringLiteral("NULL"), QStringLiteral("2154321000001"), 2.0);
        addItem(3, QStringLiteral("C3"), 7, QStringLiteral("1"), QStringLiteral("55555"), 9.0);
        addItem(4, QStringLiteral("D4"), 9, QStringLiteral("NULL"), QStringLiteral("5200000000000"), 1.0);
        // Twelve scales named S01 to S12, so that sorting by name agrees with the number. S05 is
        // disabled, which shifts the list position of every later scale down by one.
        for (int n = 1; n <= 12; ++n)
            exec(QStringLiteral("INSERT INTO SCALE (SC_ID, SCT_ID, SC_DESC, SC_ENABLE) VALUES (%1, 13, 'S%2', "
                                "'%3')")
                     .arg(n)
                     .arg(n, 2, 10, QLatin1Char('0'))
                     .arg(n == 5 ? QStringLiteral("F") : QStringLiteral("T")));
    }
    // Adds an item and one active price line under the same id. The barcode type is inserted
    // without quotes so that NULL can be passed, while the code and the barcode stand inside
    // quotes.
    static void addItem(int id, const QString &code, int memory, const QString &barcodeType, const QString &barcode,
                        double price)
    {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_WGTM, BT_ID) "
                            "VALUES (%1, '%2', 'Είδος %2', 'Είδος %2', 1, CURRENT_DATE, %3, %4)")
                 .arg(id)
                 .arg(code)
                 .arg(memory)
                 .arg(barcodeType));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC2, IP_PRICE, IP_DATEVALID1, "
                            "IP_ACTIVE) VALUES (%1, %1, '%2', 'Σύντομη %1', %3, CURRENT_DATE, 'A')")
                 .arg(id)
                 .arg(barcode)
                 .arg(price));
    }
};

TEST_F(ScaleUpdFormTest, ItemsAreMarkedAndTheChosenScalesUpdated)
{
    TScaleUpdForm form;
    form.show();
    // These are positions in the list, not ids: twelve scales less the disabled one leave eleven.
    EXPECT_EQ(form.ScalesText->text(), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"));
    form.SelectItems();
    std::map<QString, QString> valid;
    std::map<QString, QString> code;
    // The results are keyed by barcode, so the check does not depend on the order of the rows.
    for (form.CurrPriceFDS->First(); !form.CurrPriceFDS->Eof(); form.CurrPriceFDS->Next()) {
        const QString barcode = form.CurrPriceFDS->FieldByName(QStringLiteral("IT_BARCODE")).AsString();
        valid[barcode] = form.CurrPriceFDS->FieldByName(QStringLiteral("VALID")).AsString();
        code[barcode] = form.CurrPriceFDS->FieldByName(QStringLiteral("CODE")).AsString();
    }
    EXPECT_EQ(valid, (std::map<QString, QString> { { QStringLiteral("2112345015007"), QStringLiteral("T") },
                                                   { QStringLiteral("2154321000001"), QStringLiteral("F") },
                                                   { QStringLiteral("55555"), QStringLiteral("T") },
                                                   { QStringLiteral("5200000000000"), QStringLiteral("F") } }));
    EXPECT_EQ(code[QStringLiteral("2112345015007")], QStringLiteral("12345"));
    form.grab().save(ProgramFolder() + QStringLiteral("/hestova-scale-update.png"));

    // With only five-digit barcodes accepted, the 13-digit one loses its validity although prefix
    // 21 still matches.
    form.FiveDigits->setChecked(true);
    form.SelectItems();
    ASSERT_TRUE(form.CurrPriceFDS->Locate(QStringLiteral("IT_BARCODE"), QStringLiteral("2112345015007")));
    EXPECT_EQ(form.CurrPriceFDS->FieldByName(QStringLiteral("VALID")).AsString(), QStringLiteral("F"));
    form.FiveDigits->setChecked(false);

    // Scales 1 and 11 chosen (the disabled S05 is not listed): model 13 fails each with code 1.
    form.RunScaleChooser = [](QString &chosen) {
        chosen = QStringLiteral("1,11");
        return true;
    };
    form.ChooseScales();
    EXPECT_FALSE(form.AllScales);
    std::vector<QString> asked;
    std::vector<QString> captions;
    std::vector<int> sent;
    form.Host.Ask = [&](const QString &text, int) {
        asked.push_back(text);
        // Yes goes only to the opening confirmation. No to the other questions means neither
        // repeating a failed scale nor stopping the run, so the second scale still gets its turn.
        return int(text.startsWith(QStringLiteral("Επιβεβαίωση")) ? mrYes : mrNo);
    };
    form.Host.Warn = [&](const QString &) {};
    form.Host.SetCaption = [&](const QString &caption) { captions.push_back(caption); };
    // An empty pointer stands for a model without a driver, so each chosen scale fails at once and
    // no connection is attempted.
    form.Host.CreateDriver = [](int) { return std::unique_ptr<T_ScaleDeviceDM>(); };
    form.BtnOKClick();
    // Position 11 is S12 because S05 is not counted. Entry 1 selects only S01, since the list is
    // compared by whole entries and not by leading digits.
    EXPECT_EQ(captions, (std::vector<QString> { QStringLiteral("Ενημέρωση Ζυγιστικής - S01"),
                                                QStringLiteral("Ενημέρωση Ζυγιστικής - S12") }));
    EXPECT_EQ(asked.front(), QStringLiteral("Επιβεβαίωση ενημέρωσης"));
    // One confirmation, then for each of the two failing scales a retry question and a stop
    // question: 1 + 2 * 2 = 5.
    EXPECT_EQ(asked.size(), 5u);
}

TEST_F(ScaleUpdFormTest, RulePrefixesSelectItemsWithoutEnteringTheStatement)
{
    // The doubled quote stores the prefix as 52 followed by one quote. Pasted into the select
    // statement it would end the string early; as a parameter it is plain data, and SelectItems
    // has to run with it present.
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (2, '52''', 2, 1)"));
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (3, '52', 2, 1)"));
    // Without a memory number only the rule 52 can bring this item into the set.
    exec(QStringLiteral("UPDATE ITEM SET IT_WGTM = 0 WHERE IT_ID = 4"));
    TScaleUpdForm form;
    form.show();
    form.SelectItems();
    EXPECT_TRUE(form.CurrPriceFDS->Locate(QStringLiteral("IT_BARCODE"), QStringLiteral("5200000000000")))
        << "taken in by the rule 52 although nothing else marks it a scale item";
    // Being selected and being valid are separate: the prefix brings the row in, but memory number
    // 0 keeps it from being sent.
    EXPECT_EQ(form.CurrPriceFDS->FieldByName(QStringLiteral("VALID")).AsString(), QStringLiteral("F"));
}

} // namespace
