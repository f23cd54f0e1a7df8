/*
 * Runs fixed-width delivery files through TSmileImportDoc and reads back with SQL what lands in
 * the purchase, stock and supplier-account tables. FileLine turns a DeliveryLine into one record,
 * writeFile stores the records in a temporary folder, and choose enters the file and a document
 * series in the window. The first BtnOKClick after that previews the documents and the next one
 * posts them. The fixture fills the Smile tables before the window opens, and the window's errors
 * collect in a list instead of appearing on screen. The first two tests do without the fixture:
 * one covers the document code, the other who owns the reader.
 */
#include "smilepeer.h"

#include <connectors/smile/SmileDoc.h>

#include <connectors/erp/ErpConnectorHolder.h>
#include <connectors/files/SmileDM.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The code is the series followed by the number, and only leading zeros can go: 00012345 loses two
// and becomes 012345. 00000123 keeps three of its five zeros, so trimming them all would give a
// different code, and a number without leading zeros stays whole.
TEST(SmileDeliveryDocCode, DropsAtMostTwoLeadingZeros)
{
    EXPECT_EQ(SmileDeliveryDocCode(QStringLiteral("ΔΑΠ"), QStringLiteral("00012345")), QStringLiteral("ΔΑΠ012345"));
    EXPECT_EQ(SmileDeliveryDocCode(QStringLiteral("ΔΑΠ"), QStringLiteral("00000123")), QStringLiteral("ΔΑΠ000123"));
    EXPECT_EQ(SmileDeliveryDocCode(QStringLiteral("ΔΑΠ"), QStringLiteral("12345")), QStringLiteral("ΔΑΠ12345"));
}

// The window takes the main window's Smile reader; whichever way it closes (here at
// once, for want of the ERP link), the reader goes with it.
TEST(SmileImportDocWindow, ClosingFreesTheSmileReaderItTook)
{
    // A copy of the factory table, so that the entry replaced below can be put back for the tests
    // that follow in the same process.
    const auto saved = ErpConnectorFactory();
    ErpConnectorFactory()[SmileConnectorKind] = [](int kind) { return std::make_unique<TSmileDBaseDM>(kind); };
    TErpConnectorHolder holder;
    SetErpConnectors(&holder);
    // Asking for the reader here makes the holder create it before the window exists. The QPointer
    // does not own it; it turns null when the reader is destroyed, which is what the test watches.
    const QPointer<TRemoteDbaseDM> reader(holder.Smile());
    ASSERT_FALSE(reader.isNull());
    QPointer<TSmileImportDoc> form = new TSmileImportDoc;
    form->show();
    form->EnsureCreated();
    // The window goes away through the event loop and not inside show(), so it gets up to five
    // rounds; the loop stops early once the form is gone.
    for (int i = 0; i < 5 && form; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(form.isNull()) << "without the ERP link the window does not open";
    EXPECT_TRUE(reader.isNull()) << "the reader it took is freed";
    EXPECT_NE(holder.Smile(), nullptr) << "the next window gets one made anew";
    // Does nothing when the window has already deleted itself, since the QPointer is then null; it
    // matters only if the expectation above failed.
    delete form.data();
    // The holder lives on this function's stack, so the global pointer to it is cleared before it
    // goes out of scope.
    SetErpConnectors(nullptr);
    ErpConnectorFactory() = saved;
}

// One line of the partner chain's delivery file "bl.dat".
struct DeliveryLine
{
    // The text fields go into the record as they are, without padding, so they must be given at
    // full width: 5 characters here, 8 for the number and 7 for the item.
    QString supplier;
    QString number;
    QString item;
    // The amounts are whole numbers with implied decimals, as the record holds them: 24000 is a
    // quantity of 24, a discount of 1000 is 10%, a price of 1000 is 10.00.
    int quantityThousandths;
    int discountHundredths;
    int priceCents;
};

// Builds one record by writing values over a line of blanks, so columns that get no value stay
// blank. Both dates are fixed, 6 and 7 March 2024, and come back as pdDate and pdDueDate.
QByteArray FileLine(const DeliveryLine &line)
{
    // The last value starts at column 66 and is 8 characters long, which ends the record at column
    // 73.
    QString text(73, u' ');
    // Columns count from 1 and string positions from 0, hence the minus one. As many characters
    // are replaced as the value has, so the later columns do not shift; a value that is too long
    // would run into the next field.
    const auto put = [&text](int column, const QString &value) { text.replace(column - 1, value.size(), value); };
    put(1, line.supplier);
    put(7, QStringLiteral("A"));
    put(9, line.number);
    put(17, QStringLiteral("240306"));
    put(23, QStringLiteral("240307"));
    put(37, line.item);
    // Zero-padded on the left to the full field: 24000 becomes 00024000 in columns 44 to 51.
    // rightJustified does not cut a longer number, so the values must fit their widths.
    put(44, QString::number(line.quantityThousandths).rightJustified(8, u'0'));
    put(52, QString::number(line.discountHundredths).rightJustified(5, u'0'));
    put(57, QString::number(line.priceCents).rightJustified(9, u'0'));
    put(66, QStringLiteral("00000000"));
    return text.toLatin1() + "\r\n";
}

// Owns what the window works on: the connection, the file reader and the folder with the delivery
// files. The window gets plain pointers to the first two, so they have to outlive it.
class SmileImportDocTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the statements
        // below would run without a peer to run on.
        if (IsSkipped())
            return;
        // The flags travel as the bits of a double, so the value is written as the tiny number
        // with that bit pattern, ten times the smallest double; a plain 10 would have quite
        // different bits. Kind 1 has no flag, which keeps the series ΠΑΡ out of the window's list.
        run(QStringLiteral("INSERT INTO StorTrnDesc VALUES (1, 'Παραγγελίες', 0), (2, 'Τιμολόγια', ?)"),
            {4.94065645841247e-323}); // the pattern 0x0A: flag 2 set
        // The second row shows up again in the supplier account: the posted rows carry its 12 as
        // ptTransKind and its text as ptComment.
        run(QStringLiteral("INSERT INTO PurchDesc VALUES (1, 1, 11, 'Παραγγελία'), (2, 2, 12, 'Δελτίο αποστολής')"));
        run(QStringLiteral("INSERT INTO Trnums (trnFileId, trnCode, trnKind, trnFile) VALUES "
                           "(1, 'ΠΑΡ', 1, 2), (2, 'ΔΑΠ', 2, 2)"));
        // The only supplier has neither of the codes used in the delivery files. Documents are
        // posted to this one, pFileId 9, and the code from the file is kept as text in pdComment
        // and stCustSuppl.
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode, pName) VALUES (9, '10000', 'CARREFOUR')"));
        run(QStringLiteral("INSERT INTO VAT VALUES (1, '1', 24), (2, '2', 13)"));
        // The units per pack differ on purpose: 12 gives a second quantity by division, 0 tests
        // the case where division is impossible, and 1 leaves both quantities equal.
        run(QStringLiteral("INSERT INTO StockItem (sFileId, sCode, sVATCode, sUnitsRel) VALUES "
                           "(101, '1000001', '1', 12), (102, '1000002', '2', 0), (103, '1000003', '1', 1), "
                           "(104, '1000004', '1', 1), (105, '1000005', '1', 1)"));
        connection.Open(link());
    }
    void TearDown() override
    {
        // The window goes first because it uses the connection, which is a member of the fixture,
        // and the tables of the peer. If it has closed and deleted itself the pointer is null and
        // nothing happens.
        delete form.data();
        SmilePeerTest::TearDown();
    }

    // Slots per purchase document: the window reads them from the documents already there.
    void existingDocumentWithSlots(int slots)
    {
        // The row inserted here takes pdFileId 1, which is why the tests ask for pdFileId > 1 when
        // they want only the posted documents.
        run(QStringLiteral("UPDATE FixtureSlots SET n = ?"), {slots});
        run(QStringLiteral("INSERT INTO PurchDocs (pdDocum) VALUES ('ΠΑΡ000001')"));
    }

    void openForm()
    {
        // ShowError is replaced before the window is shown, so an error raised while it opens
        // lands in the list too.
        form = new TSmileImportDoc(nullptr, &connection, &files);
        form->ShowError = [this](const QString &text) { errors << text; };
        form->show();
        form->EnsureCreated();
    }

    QString writeFile(const QString &name, const QList<DeliveryLine> &lines)
    {
        // WriteOnly empties an existing file, so a second call with the same name replaces the
        // records instead of adding to them.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const DeliveryLine &line : lines)
            file.write(FileLine(line));
        return file.fileName();
    }

    void choose(const QString &file, const QString &series)
    {
        form->FnEdit->setText(file);
        // findText gives -1 for a series the window does not offer, which leaves the combo without
        // a selection.
        form->TrnCombo->setCurrentIndex(form->TrnCombo->findText(series));
    }

    odbc::Connection connection;
    TSmileDBaseDM files;
    QTemporaryDir dir;
    QPointer<TSmileImportDoc> form;
    QStringList errors;
};

// Follows one file with two documents from preview to posting. The first has two lines at
// different VAT rates and a discount, the second a single line, so sums, VAT groups and line
// numbers can be told apart.
TEST_F(SmileImportDocTest, PreviewsPerDocumentThenPostsHeaderLinesAccountAndSlotLinks)
{
    existingDocumentWithSlots(4);
    openForm();
    EXPECT_EQ(form->TrnCombo->count(), 1) << "only document series (flag 2)";
    EXPECT_EQ(form->LineCap(), 4);
    // The button becomes available only after choose has given a file and a series.
    EXPECT_FALSE(form->BtnOK->isEnabled());
    choose(writeFile(QStringLiteral("bl.dat"),
                     {{QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000001"), 24000, 1000, 1000},
                      {QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000002"), 2000, 0, 250},
                      {QStringLiteral("00802"), QStringLiteral("00000777"), QStringLiteral("1000003"), 1000, 0, 100}}),
           QStringLiteral("ΔΑΠ"));
    ASSERT_TRUE(form->BtnOK->isEnabled());

    form->BtnOKClick();
    ASSERT_TRUE(form->Previewed());
    ASSERT_EQ(form->DocMDS->RecordCount(), 2);
    // The preview has its own order: 00000777 is the last document of the file but the first
    // record here.
    form->DocMDS->First();
    EXPECT_EQ(form->DocMDS->FieldByName(QStringLiteral("DocNumber")).AsString(), QStringLiteral("00000777"));
    form->DocMDS->Next();
    EXPECT_EQ(form->DocMDS->FieldByName(QStringLiteral("DocLines")).AsInteger(), 2);
    // 24 x 10 less 10% and 2 x 2.50: the preview takes the discount off.
    EXPECT_DOUBLE_EQ(form->DocMDS->FieldByName(QStringLiteral("DocValue")).AsFloat(), 221.0);
    EXPECT_EQ(form->DocMDS->FieldByName(QStringLiteral("TrnCode")).AsString(), QStringLiteral("ΔΑΠ"));
    // The preview stays in memory; nothing has reached the stock table yet.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM StockTrans")), (QList<QVariantList>{{0}}));
    form->resize(1000, 520);
    form->grab().save(ProgramFolder() + QStringLiteral("/smile_importdoc.png"));

    // The second press posts, because neither file nor series has changed since the preview.
    form->BtnOKClick();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Without the discount the first document is 24 x 10 + 2 x 2.50 = 245. VAT is worked out per
    // rate: 24% of 240 is 57.60 and 13% of 5 is 0.65, so the total is 303.25. The columns ending
    // in 01 and 02 hold the net value of the two rates.
    EXPECT_EQ(rows(QStringLiteral("SELECT pdDocum, pFileId, pdSentToId, pdTransKind, pdStatus, pdComment, pdDate, "
                                  "pdDueDate, pdNetValue, pdTotVal, pdVlPrVAT01, pdVlPrVAT02, pdVATVl01 "
                                  "FROM PurchDocs WHERE pdFileId > 1 ORDER BY pdDocum")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ000777"), 9, 9, 2, QStringLiteral("-"), QStringLiteral("00802"),
                                    QDate(2024, 3, 6), QDate(2024, 3, 7), 1.0, 1.24, 1.0, 0.0, 0.24},
                                   {QStringLiteral("ΔΑΠ012345"), 9, 9, 2, QStringLiteral("-"), QStringLiteral("00173"),
                                    QDate(2024, 3, 6), QDate(2024, 3, 7), 245.0, 245.0 + 57.6 + 0.65, 240.0, 5.0,
                                    57.6}}));
    // The discount is not posted; the second unit divides by sUnitsRel, or stays the quantity without one.
    EXPECT_EQ(rows(QStringLiteral("SELECT stDoc, sFileId, stQuant, stQuant2, stPrice, stDiscount, stValue, stVATid, "
                                  "stTransKind, stCustSuppl, stComment FROM StockTrans ORDER BY stFileId")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ012345"), 101, 24.0, 2.0, 10.0, 0.0, 240.0, 1, 2,
                                    QStringLiteral("00173"), QStringLiteral("CARREFOUR/")},
                                   {QStringLiteral("ΔΑΠ012345"), 102, 2.0, 2.0, 2.5, 0.0, 5.0, 2, 2,
                                    QStringLiteral("00173"), QStringLiteral("CARREFOUR/")},
                                   {QStringLiteral("ΔΑΠ000777"), 103, 1.0, 1.0, 1.0, 0.0, 1.0, 1, 2,
                                    QStringLiteral("00802"), QStringLiteral("CARREFOUR/")}}));
    // Document and account row point at each other: ptDocOrigin holds the document's id and
    // pdPayIds01 the account row's. VAT is a single sum here, 57.60 + 0.65 = 58.25.
    EXPECT_EQ(rows(QStringLiteral("SELECT st.ptDoc, st.ptNetValue, st.ptVATValue, st.ptTransKind, st.ptComment, "
                                  "pd.pdPayIds01 = st.ptFileId FROM SupplTrans st JOIN PurchDocs pd "
                                  "ON pd.pdFileId = st.ptDocOrigin ORDER BY st.ptDoc")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ000777"), 1.0, 0.24, 12, QStringLiteral("Δελτίο αποστολής"), true},
                                   {QStringLiteral("ΔΑΠ012345"), 245.0, 58.25, 12, QStringLiteral("Δελτίο αποστολής"),
                                    true}}));
    // plNum starts again at 1 in each document, and the join through stFileID shows which stock
    // line sits in which slot.
    EXPECT_EQ(rows(QStringLiteral("SELECT pd.pdDocum, pt.plNum, st.sFileId FROM PurchTrans pt JOIN PurchDocs pd "
                                  "ON pd.pdFileId = pt.pdFileId JOIN StockTrans st ON st.stFileId = pt.stFileID "
                                  "ORDER BY 1, 2")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ000777"), 1, 103},
                                   {QStringLiteral("ΔΑΠ012345"), 1, 101},
                                   {QStringLiteral("ΔΑΠ012345"), 2, 102}}));
}

// Five lines with two slots per document need three headers, holding two, two and one line. They
// share the code because in the delivery file they are a single document.
TEST_F(SmileImportDocTest, ADocumentLongerThanTheSlotsBecomesConsecutiveHeadersOfOneCode)
{
    existingDocumentWithSlots(2);
    openForm();
    QList<DeliveryLine> lines;
    // Quantities of 1 to 5 at a price of 1.00 make each line's value its own number, so the header
    // sums 1+2, 3+4 and 5 show which lines went where.
    for (int item = 1; item <= 5; ++item)
        lines << DeliveryLine{QStringLiteral("00173"), QStringLiteral("00000042"),
                              QStringLiteral("100000") + QString::number(item), 1000 * item, 0, 100};
    choose(writeFile(QStringLiteral("bl.dat"), lines), QStringLiteral("ΔΑΠ"));
    form->BtnOKClick();
    form->BtnOKClick();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT pdDocum, pdNetValue FROM PurchDocs WHERE pdFileId > 1 ORDER BY pdFileId")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ000042"), 3.0},
                                   {QStringLiteral("ΔΑΠ000042"), 7.0},
                                   {QStringLiteral("ΔΑΠ000042"), 5.0}}));
    // Every line sits in a slot of the header it was written into, in file order.
    EXPECT_EQ(rows(QStringLiteral("SELECT pt.pdFileId, pt.plNum, st.stQuant FROM PurchTrans pt JOIN StockTrans st "
                                  "ON st.stFileId = pt.stFileID AND st.stDocOrigin = pt.pdFileId ORDER BY 1, 2")),
              (QList<QVariantList>{{2, 1, 1.0}, {2, 2, 2.0}, {3, 1, 3.0}, {3, 2, 4.0}, {4, 1, 5.0}}));
}

// Three things go wrong in one document: there is no supplier, the second item is unknown, and the
// third line breaks the check added to the table. The first and fourth lines must still arrive.
TEST_F(SmileImportDocTest, UnknownItemsRefusedLinesAndAMissingSupplierAreShownAndTheRestPosts)
{
    existingDocumentWithSlots(4);
    run(QStringLiteral("DELETE FROM Supplier"));
    // Stands for a refusal by the database itself: 500000 thousandths is a quantity of 500, over
    // the limit, while the other lines stay below it.
    run(QStringLiteral("ALTER TABLE StockTrans ADD CHECK (stQuant < 100)"));
    openForm();
    choose(writeFile(QStringLiteral("bl.dat"),
                     {{QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000001"), 1000, 0, 100},
                      {QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("9999999"), 1000, 0, 100},
                      {QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000003"), 500000, 0, 100},
                      {QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000004"), 2000, 0, 100}}),
           QStringLiteral("ΔΑΠ"));
    form->BtnOKClick();
    form->BtnOKClick();
    // The supplier is reported first and once, then the lines in file order. An unknown item is
    // named by its code alone, a refused line by document and item.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Σφάλμα στην καταχώρηση του προμηθευτή:00173"),
                                   QStringLiteral("Δεν βρέθηκε το είδος:9999999"),
                                   QStringLiteral("Σφάλμα στην καταχώρηση παραστατικού:ΔΑΠ012345 1000003")}));
    // Only the posted lines count, 1 x 1.00 + 2 x 1.00 = 3, and the supplier id is 0 where none
    // was found.
    EXPECT_EQ(rows(QStringLiteral("SELECT pFileId, pdNetValue FROM PurchDocs WHERE pdFileId > 1")),
              (QList<QVariantList>{{0, 3.0}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT sFileId FROM StockTrans ORDER BY stFileId")),
              (QList<QVariantList>{{101}, {104}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Supplier")), (QList<QVariantList>{{0}}))
        << "no supplier is created in the ERP";
}

// The delivery file posted a second time: Smile holds its documents already, so
// they are passed by and listed, and the supplier is charged once.
TEST_F(SmileImportDocTest, TheFilePostedTwiceChargesTheSupplierOnce)
{
    existingDocumentWithSlots(4);
    const QList<DeliveryLine> file{
        {QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000001"), 24000, 0, 1000},
        {QStringLiteral("00802"), QStringLiteral("00000777"), QStringLiteral("1000003"), 1000, 0, 100}};
    const QString posted = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM PurchDocs WHERE pdFileId > 1), (SELECT COUNT(*) FROM StockTrans), "
        "(SELECT SUM(ptNetValue) FROM SupplTrans), (SELECT COUNT(*) FROM SupplTrans)");
    // Inside the loop the name run is the counter and hides the fixture's run(), so statements
    // have to be executed before it.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Emptied for each pass, so the check after the loop sees only what the second posting
        // reported.
        errors.clear();
        openForm();
        choose(writeFile(QStringLiteral("bl.dat"), file), QStringLiteral("ΔΑΠ"));
        form->BtnOKClick();
        form->BtnOKClick();
        // The same figures must hold after both passes: two documents, two stock lines, and 24 x
        // 10 + 1 = 241 charged in two account rows.
        EXPECT_EQ(rows(posted), (QList<QVariantList>{{2, 2, 241.0, 2}}));
    }
    EXPECT_EQ(errors, QStringList{QStringLiteral("Τα παραστατικά υπάρχουν ήδη στο Smile και δεν καταχωρήθηκαν ξανά:\r\n"
                                                 "ΔΑΠ012345\r\nΔΑΠ000777")});
}

// Finishing a document fails (Smile refuses its supplier-account row, as a run that
// dies there would leave it): the document goes back whole, header and lines, and
// the other documents of the file are posted whole.
TEST_F(SmileImportDocTest, ADocumentThatCannotBeFinishedLeavesNothingOfItself)
{
    existingDocumentWithSlots(4);
    run(QStringLiteral("CREATE FUNCTION %1.refuse_account() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                       "END $$ LANGUAGE plpgsql")
            .arg(schema));
    // Only the account row of ΔΑΠ000777 is refused, after its header and lines have been written.
    // It comes first in the file, so the test also shows that posting goes on with the next
    // document.
    run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SupplTrans FOR EACH ROW WHEN (NEW.ptDoc = 'ΔΑΠ000777') "
                       "EXECUTE FUNCTION %1.refuse_account()")
            .arg(schema));
    openForm();
    choose(writeFile(QStringLiteral("bl.dat"),
                     {{QStringLiteral("00802"), QStringLiteral("00000777"), QStringLiteral("1000003"), 1000, 0, 100},
                      {QStringLiteral("00802"), QStringLiteral("00000777"), QStringLiteral("1000004"), 1000, 0, 100},
                      {QStringLiteral("00173"), QStringLiteral("00012345"), QStringLiteral("1000001"), 24000, 0, 1000}}),
           QStringLiteral("ΔΑΠ"));
    form->BtnOKClick();
    form->BtnOKClick();
    // An assertion and not an expectation, since the next line reads the first entry and must not
    // run on an empty list.
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared, because the text of the refusal follows the document code.
    EXPECT_TRUE(errors.at(0).startsWith(QStringLiteral("Σφάλμα στην καταχώρηση παραστατικού:ΔΑΠ000777 ")))
        << errors.at(0).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT pdDocum, pdNetValue FROM PurchDocs WHERE pdFileId > 1")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ012345"), 240.0}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT stDoc, COUNT(*) FROM StockTrans GROUP BY stDoc")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ012345"), 1}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ptDoc, ptNetValue FROM SupplTrans")),
              (QList<QVariantList>{{QStringLiteral("ΔΑΠ012345"), 240.0}}));
}

TEST_F(SmileImportDocTest, AnotherFileAfterThePreviewIsPreviewedNotPosted)
{
    existingDocumentWithSlots(4);
    openForm();
    choose(writeFile(QStringLiteral("bl.dat"),
                     {{QStringLiteral("00173"), QStringLiteral("00000001"), QStringLiteral("1000001"), 1000, 0, 100}}),
           QStringLiteral("ΔΑΠ"));
    form->BtnOKClick();
    ASSERT_TRUE(form->Previewed());
    form->FnEdit->setText(writeFile(
        QStringLiteral("other.dat"),
        {{QStringLiteral("00173"), QStringLiteral("00000002"), QStringLiteral("1000001"), 1000, 0, 100},
         {QStringLiteral("00173"), QStringLiteral("00000003"), QStringLiteral("1000001"), 1000, 0, 100}}));
    // Changing the file name drops the preview at once, before any button is pressed, so the next
    // press cannot post documents nobody has seen.
    EXPECT_FALSE(form->Previewed());
    form->BtnOKClick();
    EXPECT_TRUE(form->Previewed());
    EXPECT_EQ(form->DocMDS->RecordCount(), 2);
    // The one row is the document inserted by the fixture; the second press has posted nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PurchDocs")), (QList<QVariantList>{{1}}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SmileImportDocTest, AnotherProposedSeriesAfterThePreviewMovesEveryDocument)
{
    // Added before the window opens, so that the series is among those it offers.
    run(QStringLiteral("INSERT INTO Trnums (trnFileId, trnCode, trnKind, trnFile) VALUES (3, 'ΤΔΑ', 2, 2)"));
    existingDocumentWithSlots(4);
    openForm();
    choose(writeFile(QStringLiteral("bl.dat"),
                     {{QStringLiteral("00173"), QStringLiteral("00000001"), QStringLiteral("1000001"), 1000, 0, 100},
                      {QStringLiteral("00173"), QStringLiteral("00000002"), QStringLiteral("1000001"), 1000, 0, 100}}),
           QStringLiteral("ΔΑΠ"));
    form->BtnOKClick();
    // Unlike another file, another series keeps the preview: the next press posts, and both
    // documents take the new code, ΤΔΑ with 00000001 shortened to 000001.
    form->TrnCombo->setCurrentIndex(form->TrnCombo->findText(QStringLiteral("ΤΔΑ")));
    form->BtnOKClick();
    EXPECT_EQ(rows(QStringLiteral("SELECT pdDocum FROM PurchDocs WHERE pdFileId > 1 ORDER BY 1")),
              (QList<QVariantList>{{QStringLiteral("ΤΔΑ000001")}, {QStringLiteral("ΤΔΑ000002")}}));
}

} // namespace
