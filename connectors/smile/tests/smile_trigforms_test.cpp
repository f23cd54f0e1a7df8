/*
 * Drives the two Smile triangle windows as a user would and checks what they leave behind. The
 * parameter form is tested on the program's own database alone: it loads suppliers and series
 * rows, is edited, and must store them back as text. The export window needs two databases at
 * once, the PostgreSQL peer for the documents and the program's own for the series map and the
 * counter. Its message and save-file dialogs are replaced by functions of the test, so that the
 * clicks run through without a user.
 */
#include "smilepeer.h"

#include <connectors/smile/Smile01.h>
#include <connectors/smile/TrigConv.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>

namespace {

class SmileTrigPrmFormTest : public DataModTest
{
protected:
    void exec(const QString &sql)
    {
        // Runs in the data module's shared transaction, the one used throughout the program's
        // database work here, so the SQL needs no transaction of its own.
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
    }
};

TEST_F(SmileTrigPrmFormTest, KeepsTheCheckedSuppliersAndTheCompleteSeriesRows)
{
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) VALUES "
                        "(9001, '401', 'Προμηθευτής Α', 1, 0)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) VALUES "
                        "(9002, '402', 'Προμηθευτής Β', 1, 0)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) VALUES "
                        "(9003, '0999', 'Εσωτερικός', 1, 0)"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, REC_VERSION) VALUES "
                        "(9004, '501', 'Πελάτης', 2, 0)"));
    // One supplier code per line, each closed by CR LF; the series rows use the same layout with a
    // comma between series and type.
    SetAppInfoData(QStringLiteral("TRIG_SUPPLIER"), QStringLiteral("402\r\n"));
    SetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), QStringLiteral("ΔΑΠ,TP01\r\n"));
    // Must outlive the clicks below, so that a question from the form finds its Yes instead of
    // waiting for a user.
    TScriptedAnswers answers{mrYes};
    // The QPointer turns null if the form is destroyed on closing, which makes the delete at the
    // end harmless either way.
    QPointer<TSmileTrigPrmForm> form = new TSmileTrigPrmForm;
    form->show();

    // Account 501 has type 2 and is left out. So is 0999, although it has type 1 like the two
    // listed, so the type alone does not decide.
    ASSERT_EQ(form->ChkListSupplier->count(), 2);
    EXPECT_EQ(form->ChkListSupplier->item(0)->text(), QStringLiteral("401 Προμηθευτής Α"));
    EXPECT_EQ(form->ChkListSupplier->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->ChkListSupplier->item(1)->checkState(), Qt::Checked);
    ASSERT_EQ(form->DocSerMDS->RecordCount(), 1);
    // Ticking the stored suppliers while loading must not count as an edit.
    EXPECT_FALSE(form->IsModified());

    form->ChkListSupplier->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form->IsModified());
    form->MenuNewDetailClick();
    form->DocSerMDS->FieldByName(QStringLiteral("DocSer1")).SetAsString(QStringLiteral("ΤΙΜ"));
    form->DocSerMDS->FieldByName(QStringLiteral("DocSer2")).SetAsString(QStringLiteral("TP02"));
    form->DocSerMDS->Post();
    // This row gets a series but no second field, to see that saving passes over it.
    form->MenuNewDetailClick();
    form->DocSerMDS->FieldByName(QStringLiteral("DocSer1")).SetAsString(QStringLiteral("ΑΑΑ"));
    form->DocSerMDS->Post();
    form->grab().save(ProgramFolder() + QStringLiteral("/smile_trigprm.png"));
    form->ParamOKClick();

    // 401 comes first although it was ticked last: the codes are stored in the order of the list.
    EXPECT_EQ(GetAppInfoData(QStringLiteral("TRIG_SUPPLIER"), QString()), QStringLiteral("401\r\n402\r\n"));
    EXPECT_EQ(GetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), QString()),
              QStringLiteral("ΔΑΠ,TP01\r\nΤΙΜ,TP02\r\n")) << "a row without a type is not kept";
    delete form.data();
}

// The export window over the Smile peer, with the program's database for its parameters.
class TrigConvFormTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        if (IsSkipped())
            return;
        // The data module opens the database by its path, so the database is made first and, in
        // TearDown, removed last.
        database = std::make_unique<TestDatabase>();
        dataMod = std::make_unique<ScopedDataMod>(database->path());
        DataMod->IBTransaction.start();
        // The map names the series with a Latin A: still the Greek series.
        SetAppInfoData(QStringLiteral("TRIG_DOCSERIES"), QStringLiteral("ΔAΠ,TP01\r\n"));
        // The flags travel in the bits of a double. The smallest positive double is about
        // 4.94e-324 and has the pattern 1; ten times that has 0x0A, which is 8 + 2. Passed as a
        // parameter, the value does not depend on how SQL text is parsed.
        run(QStringLiteral("INSERT INTO StorTrnDesc VALUES (1, 'Παραγγελίες', 0), (2, 'Τιμολόγια', ?)"),
            {4.94065645841247e-323}); // the pattern 0x0A: flag 2 set
        run(QStringLiteral("INSERT INTO PurchDesc (PurDFileId, PurDskind) VALUES (1, 1), (2, 2)"));
        // ΔΑΠ and ΤΙΜ share kind 2 and so the same description and flag; only the series map sets
        // them apart.
        run(QStringLiteral("INSERT INTO Trnums (trnCode, trnKind, trnFile) VALUES ('ΠΑΡ', 1, 2), ('ΔΑΠ', 2, 2), "
                           "('ΤΙΜ', 2, 2)"));
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode) VALUES (1, '00401')"));
        // Both documents have the same day and supplier, so nothing but the series can keep the
        // ΤΙΜ one out of the export.
        run(QStringLiteral("INSERT INTO PurchDocs (pdDocum, pdDate, pdInsDate, pFileId, pdStatus, pdNetValue) VALUES "
                           "('ΔΑΠ000001', '2024-03-05', '2024-03-05', 1, '-', 10), "
                           "('ΤΙΜ000001', '2024-03-05', '2024-03-05', 1, '-', 20)"));
        connection.Open(link());
        // Made without a parent, so TearDown has to delete it.
        form = new TTrigConvForm(nullptr, &connection);
        form->ShowError = [this](const QString &text) { errors << text; };
        form->show();
        form->EnsureCreated();
        // Both ends of the period are the documents' own day, which therefore has to be included.
        form->Date1->setDate(QDate(2024, 3, 5));
        form->Date2->setDate(QDate(2024, 3, 5));
    }
    void TearDown() override
    {
        // The form goes first because it works with the connection and the data module. After a
        // skipped SetUp the pointers are still null and these steps do nothing.
        delete form.data();
        dataMod.reset();
        database.reset();
        SmilePeerTest::TearDown();
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<ScopedDataMod> dataMod;
    odbc::Connection connection;
    QPointer<TTrigConvForm> form;
    QStringList errors;
    QTemporaryDir dir;
};

TEST_F(TrigConvFormTest, OffersTheMappedSeriesAndWritesTheFileWithANewCounter)
{
    ASSERT_EQ(form->DocListBox->count(), 1);
    EXPECT_EQ(form->DocListBox->item(0)->text(), QStringLiteral("ΔΑΠ Τιμολόγια"));
    form->grab().save(ProgramFolder() + QStringLiteral("/smile_trigconv.png"));
    QString proposed;
    // Stands in for the save dialog: notes the proposed name and answers with a path in the
    // temporary folder.
    form->ChooseSaveFile = [&](QWidget *, const QString &, const QString &name) {
        proposed = name;
        return dir.filePath(name);
    };
    form->BtnOKClick();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The name carries today's date, not the period chosen in the window.
    EXPECT_EQ(proposed, QStringLiteral("TR") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
                            + QStringLiteral(".599"));
    QFile file(dir.filePath(proposed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The type is read through the Greek look-alikes too: "TP01" is written as Greek ΤΡ01 (Windows Greek).
    EXPECT_EQ(text.left(25), QByteArray("011599599\xD4\xD1" "0100401       "));
    // Offset 34 is position 35, so the new counter 000001 fills positions 39 to 44.
    EXPECT_EQ(text.mid(34, 10), QByteArray("000-000001"));
    // The exported document now holds its counter; the ΤΙΜ one still has no comment, shown here as
    // a dash.
    EXPECT_EQ(rows(QStringLiteral("SELECT pdDocum, COALESCE(pdComment, '-') FROM PurchDocs ORDER BY 1")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ000001"), QStringLiteral("<000001>")},
                                   {QStringLiteral("ΤΙΜ000001"), QStringLiteral("-")}}));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("TRIANGLE_PURCHASES_COUNTER"), 0), 1);
    // A finished export closes the window, which may also have destroyed it, hence the test of the
    // pointer.
    EXPECT_FALSE(form && form->isVisible());
}

TEST_F(TrigConvFormTest, ARefusedCommentOrAnUnwritableFolderKeepsTheWindowAndWritesNoFile)
{
    // The existing rows have no comment, and a CHECK lets NULL pass, so the constraint can be
    // added. It then refuses the first counter given out.
    run(QStringLiteral("ALTER TABLE PurchDocs ADD CONSTRAINT keep_comment CHECK (pdComment <> '<000001>')"));
    bool asked = false;
    form->ChooseSaveFile = [&](QWidget *, const QString &, const QString &name) {
        asked = true;
        return dir.filePath(name);
    };
    form->BtnOKClick();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(asked) << "no file for an export that could not keep its counter";
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(form->isVisible());

    // With the comment accepted again, the second click gets as far as writing the file.
    run(QStringLiteral("ALTER TABLE PurchDocs DROP CONSTRAINT keep_comment"));
    errors.clear();
    // A plain file where the path needs a folder makes the creation fail whatever rights the user
    // has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form->ChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("file/TR.599"));
    };
    form->BtnOKClick();
    // The error names the file and says why in words.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Σφάλμα κατά τη δημιουργία του αρχείου \r\n")
                                  + QStringLiteral("Αδύνατη η δημιουργία του αρχείου %1: Not a directory")
                                        .arg(dir.filePath(QStringLiteral("file/TR.599")))});
    EXPECT_TRUE(form->isVisible());
}

} // namespace
