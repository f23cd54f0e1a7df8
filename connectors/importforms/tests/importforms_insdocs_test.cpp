/*
 * Tests two windows that bring ERP documents into RECEIPT and ITEMSALE. TInsDocs turns a stored
 * temporary document into a final one after a question, and TDocImport writes documents from the
 * lines that an ERP source gives and then runs the transfer copy. Both rely on the customer,
 * series and barcode seeded before each test, and the results are read back with SQL. The import
 * gets a scripted source and a counting function as its transfer copy, so no ERP is contacted.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <connectors/importforms/ImpInsDocsFrm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>

#include <testsupport/namedchild.h>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A temporary document (state 4) of series 10 "ΤΔ" (kind 43) for customer C001
// with two pieces of B11, stored as the transfer copy leaves it: kind 0, position 9.
class InsDocsTest : public DocFormsTest
{
protected:
    // The order follows the references: customer 10 and series 10 come before receipt 9001, which
    // names both, and the line comes last, as it names the receipt and the item added by
    // addBarcodeItem.
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (10, 'ΤΔ', 'Τιμολόγιο', 43, 41, 'T', 0, 4, 4, 0)"));
        execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                               "RC_STATE, CA_POS, RC_VALUE, RC_TOTNV1, RC_VATFLAG, PA_ID) VALUES (9001, 9, '%1', "
                               "'10:00', 0, 10, 'ERP-7', 10, 4, 9, 24.8, 20, 1, 0)")
                    .arg(today.toString(Qt::ISODate)));
        // The line repeats the receipt's position 9, its kind 0 and its amounts, 24.8 with 20 net,
        // so the document agrees with itself before it is turned into a final one.
        execute(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IT_BARCODE, IS_QUANT, "
                               "IS_VALUE, IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) VALUES (9001, 9001, 9, 0, 11, 'B11', 2, "
                               "24.8, 20, '%1', '10:00', 10)")
                    .arg(today.toString(Qt::ISODate)));
    }
    // Commits the shared transaction but keeps it open, then reads in it. Each check therefore
    // also makes permanent whatever was pending, and a test cannot roll back past a call.
    QVariant value(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }
};

TEST_F(InsDocsTest, MetatropiFinalisesTheShownTemporaryDocumentOnlyOnYes)
{
    auto *window = new TInsDocs;
    windows.append(window);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Εκκρεμή Παραστατικά"));
    EXPECT_EQ(window->DocumentFDS->RecordCount(), 1) << "the list holds the temporary documents";
    window->grab().save(ProgramFolder() + QStringLiteral("/insdocs_list.png"));
    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    QApplication::processEvents();
    EXPECT_TRUE(NamedChild<QPushButton>(*window, QStringLiteral("TransformBtn"))->isEnabled()) << "enabled on the record page";
    window->grab().save(ProgramFolder() + QStringLiteral("/insdocs_record.png"));

    // The refusal is tried first, as a yes removes the temporary document and leaves nothing to
    // refuse.
    answers = {mrNo};
    EXPECT_FALSE(window->TransformBtnClick());
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE FROM RECEIPT WHERE RC_ID = 9001")).toInt(), 4);

    // The record page is asked for again, so the second try does not depend on where the refusal
    // left the window.
    window->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    answers = {mrYes};
    ASSERT_TRUE(window->TransformBtnClick()) << texts().join(u'|').toStdString();
    // The question is the last text given, so no error message followed the yes.
    EXPECT_EQ(texts().last(), QStringLiteral("Επιβεβαίωση τελικής μετατροπής παραστατικού"));
    // The final document gets another id, so it is looked up by its number ERP-7. State 4 has
    // become 0, and the kind has changed from 0 to 43, that of the series.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE RC_ID = 9001")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE || '|' || RC_KIND || '|' || RC_NO || '|' || DS_ID FROM RECEIPT "
                                   "WHERE RC_NO = 'ERP-7'")).toString(),
              QStringLiteral("0|43|ERP-7|10"));
    // The line, unlike the receipt, keeps its id 9001, and its kind follows the document from 0 to
    // 43.
    EXPECT_EQ(value(QStringLiteral("SELECT IS_KIND FROM ITEMSALE WHERE IS_ID = 9001")).toInt(), 43);
}

} // namespace

#include <connectors/importforms/ImpDocImportFrm.h>

#include <QDateEdit>
#include <QLabel>

namespace {

// Two ERP documents: "01ΤΔ0001" of series "ΤΔ001" is the sales series 10, "01XX0002" has none.
class ScriptedDocuments final : public TErpDocumentSource
{
public:
    QStringList List{QStringLiteral("01XX0002"), QStringLiteral("01ΤΔ0001")};
    QList<QVariantMap> Lines;
    // Keeps the two days asked for, so the test can check the period, and gives the whole list
    // whatever they are.
    int OpenDocumentList(int day1, int day2) override
    {
        Days = {day1, day2};
        return int(List.size());
    }
    QStringList Documents() const override { return List; }
    // The same lines are given for either document, so it is the series alone that decides which
    // of the two is written.
    int OpenDocument(const QString &) override { return int(Lines.size()); }
    QList<QVariantMap> Rows() const override { return Lines; }
    // Takes five characters from index 2: "01ΤΔ0001" gives "ΤΔ000" and so series 10, while
    // "01XX0002" gives "XX000" and so -1, no series.
    int FindDocSeries(const QString &tradeCode) override { return tradeCode.mid(2, 5) == u"ΤΔ000" ? 10 : -1; }
    int GetDocSeriesType(int dsId) override { return dsId == 10 ? 2 : 0; }
    int DateOffset() const override { return 5; }
    QList<int> Days;
};

TEST_F(InsDocsTest, TheErpImportWritesStateFiveDocumentsAndRunsTheTransferCopy)
{
    auto *window = new TDocImport;
    windows.append(window);
    auto source = std::make_unique<ScriptedDocuments>();
    // The plain pointer is taken before the source moves into the window, as the days it recorded
    // are read after the run.
    ScriptedDocuments *documents = source.get();
    // Days are counted from 30 December 1899 as day 0. The source's count is 5 ahead, so FTRDATE
    // less DateOffset() gives the working day again.
    const int ftrDate = int(QDate(1899, 12, 30).daysTo(today)) + 5;
    // Only the first line carries the document's number, customer and date; the second has just a
    // barcode, which is unknown, and a quantity.
    documents->Lines = {{{QStringLiteral("DSRNUMBER"), QStringLiteral("000777")}, {QStringLiteral("CUSCODE"), QStringLiteral("C001")},
                         {QStringLiteral("FTRDATE"), ftrDate}, {QStringLiteral("EANBARCODE"), QStringLiteral("B11")},
                         {QStringLiteral("QTY"), 3}, {QStringLiteral("PRICE"), 12.4}, {QStringLiteral("DISCL"), 0}},
                        {{QStringLiteral("EANBARCODE"), QStringLiteral("NOSUCH")}, {QStringLiteral("QTY"), 1}}};
    // Hands the source over on the first call. A second call would give null, which the window
    // takes as no connection.
    window->MakeSource = [&source]() -> std::unique_ptr<TErpDocumentSource> { return std::move(source); };
    int copies = 0;
    window->TransferCopy = [&copies](QWidget *) { ++copies; };
    window->show();
    QApplication::processEvents();
    window->grab().save(ProgramFolder() + QStringLiteral("/docimport_form.png"));
    ASSERT_TRUE(window->BtnOK->isEnabled());
    window->BtnOKClick();
    // Two documents were listed but one was saved, as "01XX0002" belongs to no series here.
    EXPECT_EQ(window->Saved, 1) << texts().join(u'|').toStdString();
    EXPECT_EQ(documents->Days, (QList<int>{ftrDate - 5, ftrDate - 5})) << "the working day, as this system counts";
    EXPECT_EQ(copies, 1);
    // The receipt's number comes from DSRNUMBER, while the source's own code for the document,
    // 01ΤΔ0001, is kept in the comment.
    EXPECT_EQ(value(QStringLiteral("SELECT RC_STATE || '|' || DS_ID || '|' || RC_COMMENT || '|' || RC_DATE FROM RECEIPT "
                                   "WHERE RC_NO = '000777'")).toString(),
              QStringLiteral("5|10|01ΤΔ0001|") + today.toString(Qt::ISODate));
    // A line belongs to its receipt by id and position together, so the join needs both.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE I JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = "
                                   "I.IS_POS WHERE R.RC_NO = '000777'")).toInt(), 1)
        << "the unknown barcode's line is skipped";
}

TEST_F(InsDocsTest, TheErpImportWithoutTheDocumentViewsCannotStart)
{
    auto *window = new TDocImport;
    windows.append(window);
    // A null source means that the ERP has no document views to read; the window then opens with
    // OK disabled and gives the reason in its status line.
    window->MakeSource = [] { return std::unique_ptr<TErpDocumentSource>(); };
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(window->BtnOK->isEnabled());
    EXPECT_EQ(window->StatusLbl->text(), QStringLiteral("Αποτυχία σύνδεσης με το κεντρικό σύστημα"));
}

} // namespace
