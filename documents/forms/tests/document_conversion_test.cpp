/*
 * Drives real document windows over the test database and checks what ends up in RECEIPT and
 * ITEMSALE when a document is transformed, mass-transformed, exported, imported, deleted or
 * mailed. A test usually stores a source document through a window, puts the window on it with a
 * filter, calls the conversion or file object found among the window's children, and then reads
 * the stored rows back. Dialogs are replaced by callbacks on those objects, while questions and
 * messages go through the fixture's answers and texts(). Order matters: a window must stand on a
 * stored document before it is transformed, and a source is marked at the target's save, not
 * earlier.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/DocumentConversion.h>
#include <documents/forms/DocumentFiles.h>
#include <documents/forms/DocumentForm.h>
#include <documents/model/DocumentClaim.h>
#include <documents/model/DocumentFile.h>
#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentSave.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLocale>

#include <testsupport/heldinserts.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Item 1 of barcode B11 (retail 12.40, wholesale 10.00, suggested retail 15.00),
// customer C001, the sales series 10 "ΤΔ" priced at retail and numbered from 41, and
// 11 "ΔΑ" priced at wholesale and numbered from 7.
class DocumentConversionTest : public DocFormsTest
{
protected:
    // The base fixture and the session come first, because the item, customer and series rows go
    // into the database they prepare. The customer and the invoice series both have id 10; they
    // are keys of different tables and unrelated.
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("UPDATE ITEM SET IT_SUGGPRICE = 15 WHERE IT_ID = 1"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (10, 2, 'C001', 'Πελάτης', 1)"));
        series(10, "ΤΔ", 41, SeriesFlag::RetailWithVat);
        series(11, "ΔΑ", 7, SeriesFlag::WholesalePrice);
        SetAppInfoInt(QStringLiteral("COST_MODE"), 2);
    }

    // DS_NUMBER holds the last number used, not the next one: a series stored with 7 gives its
    // first document 000008, and one stored with 41 gives 000042. The expected numbers in the
    // tests follow from this.
    void series(int id, const char *code, int number, int flags)
    {
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (%1, '%2', 'Σειρά', 43, %3, 'T', %4, 4, 4, 0)")
                    .arg(id)
                    .arg(QString::fromUtf8(code))
                    .arg(number)
                    .arg(flags));
    }

    // A new window: a new document begun (or, browsing, none).
    TDocumentForm &window(int series, bool browsing = false)
    {
        // The window goes into the fixture's list as soon as it is made. The series and the open
        // mode are set before show(), since showing is what begins the new document or leaves the
        // window browsing.
        auto *form = new TDocumentForm(2);
        windows.append(form);
        form->DefaultSeries = series;
        if (browsing)
            form->SetFormOpenMode(1);
        form->show();
        QApplication::processEvents();
        form->SkipPaymentDialog = true;
        form->NoBalanceNotice = true;
        return *form;
    }

    // The barcode is set first and its events are run before quantity and price, so that the
    // values given here replace what the barcode brings in. For example, source(doc, 3, 12) stores
    // a price of 12 although the wholesale price of B11 is 10.
    static void line(TDocumentForm &doc, double quantity, double price)
    {
        doc.LinesDataSet().Append();
        doc.LinesDataSet().FieldByName(QStringLiteral("IT_BARCODE")).SetText(QStringLiteral("B11"));
        QApplication::processEvents();
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        doc.LinesDataSet().FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(price);
        doc.LinesDataSet().Post();
    }

    // A saved document of series 11 holding B11; its RC_ID. The window stays on it.
    int source(TDocumentForm &doc, double quantity, double price)
    {
        // window() normally leaves a new document already begun; a further one is started only if
        // the window is in another state, so a document in progress is not begun twice.
        if (doc.GetState() != T_GenBase::fsInsert)
            doc.GoInsert();
        doc.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("C001"));
        QApplication::processEvents();
        line(doc, quantity, price);
        doc.SetUnattended(true);
        EXPECT_TRUE(doc.SaveRecord()) << doc.LastRefusal().toStdString();
        doc.SetUnattended(false);
        // The highest RC_ID is the document just saved, which holds because nothing else stores
        // documents while this helper runs.
        const int id = committed(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
        show(doc, id);
        return id;
    }

    // The window on the stored document.
    static void show(TDocumentForm &doc, int id)
    {
        // A document still being entered is dropped before the filter moves the window, so an
        // unsaved transformation is lost when a test calls this.
        if (doc.GetState() == T_GenBase::fsInsert)
            doc.GoCancel();
        doc.Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(id));
    }

    // Unattended mode is on just for the save and is switched off again whatever the result. The
    // result is returned rather than asserted, so the caller can print LastRefusal() with its own
    // check.
    static bool save(TDocumentForm &doc)
    {
        doc.SetUnattended(true);
        const bool saved = doc.SaveRecord();
        doc.SetUnattended(false);
        return saved;
    }

    // The conversion object is looked up among the window's children, so a test works on the one
    // belonging to that window, with its own callbacks and picking window.
    static TDocumentConversion &conversion(TDocumentForm &doc)
    {
        auto *found = doc.findChild<TDocumentConversion *>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    static TDocumentFiles &files(TDocumentForm &doc)
    {
        auto *found = doc.findChild<TDocumentFiles *>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Joins the transformed flag and the target list into one text: "F|" for an untouched source,
    // "T|@ ΤΔ000042" after one saved transformation. COALESCE is needed because in SQL a null
    // operand makes the whole concatenation null, which would hide the flag too.
    QString sourceMark(int rcId)
    {
        return committed(QStringLiteral("SELECT RC_TRANSD || '|' || COALESCE(RC_REFDOC, '') FROM RECEIPT WHERE RC_ID = %1")
                             .arg(rcId))
            .toString();
    }
};

// Follows one source, ΔΑ000008, through a cancelled and two saved transformations. The cancelled
// one uses up no number: the first saved target is still ΤΔ000042, the one after 41.
TEST_F(DocumentConversionTest, EachSavedTransformationNamesItsTargetInTheSourceAndACancelledOneNothing)
{
    TDocumentForm &doc = window(11);
    const int id = source(doc, 2, 10);
    ASSERT_GT(id, 0);

    // Transform leaves the window on a new, unsaved document of series 10 that already refers back
    // to the source. The source row changes only when that document is saved.
    ASSERT_TRUE(conversion(doc).Transform(10, TTransformRule::DocumentPrice));
    EXPECT_EQ(doc.DocField(QStringLiteral("RC_REFDOC")).AsString(), QStringLiteral("ΔΑ000008"));
    EXPECT_EQ(sourceMark(id), QStringLiteral("F|")) << "nothing is marked before the save";
    doc.GoCancel();
    EXPECT_EQ(sourceMark(id), QStringLiteral("F|")) << "a cancelled transformation marks nothing";

    show(doc, id);
    ASSERT_TRUE(conversion(doc).Transform(10, TTransformRule::DocumentPrice));
    ASSERT_TRUE(save(doc)) << doc.LastRefusal().toStdString();
    EXPECT_EQ(sourceMark(id), QStringLiteral("T|@ ΤΔ000042"));

    // The window is brought back to the source before the second transformation. Transform, called
    // directly, accepts a source already marked T; the question about repeating it belongs to the
    // menu click. The new target is appended to the mark after a comma.
    show(doc, id);
    ASSERT_EQ(doc.DocField(QStringLiteral("RC_TRANSD")).AsString(), QStringLiteral("T"));
    ASSERT_TRUE(conversion(doc).Transform(10, TTransformRule::DocumentPrice));
    ASSERT_TRUE(save(doc)) << doc.LastRefusal().toStdString();
    EXPECT_EQ(sourceMark(id), QStringLiteral("T|@ ΤΔ000042, @ ΤΔ000043"));
    // Both targets refer to the same source, so the two listed values are equal and the order in
    // which LIST returns them does not matter.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(RC_REFDOC) FROM RECEIPT WHERE DS_ID = 10")).toString(),
              QStringLiteral("ΔΑ000008,ΔΑ000008"));
    // A line counts when it matches its header in both RC_ID and position and still has the
    // source's quantity of 2; one such line for each of the two targets makes 2.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE S JOIN RECEIPT R ON R.RC_ID = S.RC_ID "
                                       "AND R.RC_POS = S.IS_POS WHERE R.DS_ID = 10 AND S.IS_QUANT = 2"))
                  .toInt(),
              2);
}

// Runs the menu click twice on the same document, unmarked and then marked, and uses the listed
// counter to see whether the series list was reached.
TEST_F(DocumentConversionTest, ATransformedDocumentIsAskedAboutFirstAndANewOneGoesStraightToTheSeriesList)
{
    TDocumentForm &doc = window(11);
    const int id = source(doc, 1, 10);
    TDocumentConversion &jobs = conversion(doc);
    int listed = 0;
    // Returning -1 stands for leaving the series list without a choice, so the click gets as far
    // as the list and starts no transformation.
    jobs.ChooseSeries = [&] {
        ++listed;
        return -1;
    };
    jobs.ChooseRule = [] { return 0; };
    jobs.MenuTransformClick();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(texts().filter(QStringLiteral("μετασχηματιστεί")).isEmpty());

    // The mark is written straight into the row, so no target document has to exist. The window is
    // then put on the document again to read the new flag and text, which the question quotes.
    execute(QStringLiteral("UPDATE RECEIPT SET RC_TRANSD = 'T', RC_REFDOC = '@ ΤΔ000041' WHERE RC_ID = %1").arg(id));
    show(doc, id);
    // The answer is queued before the click, because the question is asked and answered inside the
    // call.
    answers << mrNo;
    jobs.MenuTransformClick();
    EXPECT_EQ(listed, 1) << "answered No: no series list";
    EXPECT_TRUE(texts().contains(
        QStringLiteral("Το παραστατικό έχει μετασχηματιστεί στο @ ΤΔ000041\r\nΘέλετε να κάνετε νέο μετασχηματισμό;")));
    EXPECT_FALSE(doc.Source.IsSet()) << "no transformation was started";
}

// Transforms the same source once per rule and cancels each time, so the source stays unmarked and
// every pass begins from the same data. The expected prices come from the item: 12.40 retail, 15
// suggested retail, 10 wholesale, and 10 typed in the source.
TEST_F(DocumentConversionTest, TheNewLinePriceFollowsTheChosenRule)
{
    TDocumentForm &doc = window(11);
    const int id = source(doc, 2, 10);
    struct Case
    {
        TTransformRule rule;
        double price;
    };
    // Cost mode 2 reads IT_SUGGCOST, empty here: a cost of 0 keeps the series' price.
    for (const Case &c : {Case{TTransformRule::DocumentPrice, 10}, Case{TTransformRule::SeriesPrice, 12.4},
                          Case{TTransformRule::CurrentCost, 12.4}, Case{TTransformRule::SuggestedRetail, 15},
                          Case{TTransformRule::WholesalePrice, 10}}) {
        show(doc, id);
        ASSERT_TRUE(conversion(doc).Transform(10, c.rule));
        doc.LinesDataSet().First();
        // The price is compared with a tolerance because 12.4 has no exact binary form, while the
        // quantity 2 does. The rule's number is printed to show which pass failed.
        EXPECT_NEAR(doc.LinesDataSet().FieldByName(QStringLiteral("IS_PRICE")).AsFloat(), c.price, 0.001) << int(c.rule);
        EXPECT_DOUBLE_EQ(doc.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), 2) << int(c.rule);
        doc.GoCancel();
    }
}

// The mark has 43 characters, so the stored reference keeps the first 39 and loses the final 5678.
TEST_F(DocumentConversionTest, ALongTaxPlatformMarkIsCutTo39Characters)
{
    TDocumentForm &doc = window(11);
    const int id = source(doc, 1, 10);
    const QString mark = QStringLiteral("4000012345678901234567890123456789012345678");
    execute(QStringLiteral("INSERT INTO MYDATA (MY_ID, MY_DATE, MY_TIME, RC_ID, RC_POS, MY_MARK) "
                           "VALUES (1, CURRENT_DATE, CURRENT_TIME, %1, 1, '%2')")
                .arg(id)
                .arg(mark));
    show(doc, id);
    ASSERT_TRUE(conversion(doc).Transform(10, TTransformRule::DocumentPrice));
    EXPECT_EQ(doc.DocField(QStringLiteral("RC_REFMARK")).AsString(), mark.left(39));
}

// Two sources, 2 pieces at 10 and 3 at 12, become one line of 5 pieces. The price is the weighted
// mean, (2 x 10 + 3 x 12) / 5 = 11.2, which keeps the total of 56. Their own numbers are ΔΑ000008
// and ΔΑ000009.
TEST_F(DocumentConversionTest, MassTransformationMergesByBarcodeAndMarksTheSourcesOnlyAtSaveWithTheFinalNumber)
{
    const int first = source(window(11), 2, 10);
    const int second = source(window(11), 3, 12);

    TDocumentForm &target = window(10);
    ASSERT_EQ(target.GetState(), T_GenBase::fsInsert);
    target.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("C001"));
    QApplication::processEvents();
    TDocumentConversion &mass = conversion(target);
    // Takes the place of the clerk's selection: the picking window is filtered to the two sources,
    // and AddDocuments below reads them from it.
    mass.StartPicking = [&](TDocumentForm &picking) {
        picking.Controller()->SetDetailsDetached(false);
        picking.Controller()->SetFilter(QStringLiteral("DOC.RC_ID IN (%1, %2)").arg(first).arg(second));
    };
    mass.MTransClick();
    ASSERT_NE(mass.Picking(), nullptr);
    windows.append(mass.Picking());
    // Checked before adding, so that a filter that found too few documents fails here and not as a
    // wrong quantity in the merged line.
    ASSERT_EQ(mass.Picking()->DocumentFDS->RecordCount(), 2);
    mass.AddDocuments(*mass.Picking(), true);

    ASSERT_EQ(target.LinesDataSet().RecordCount(), 1);
    target.LinesDataSet().First();
    EXPECT_DOUBLE_EQ(target.LinesDataSet().FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), 5);
    EXPECT_NEAR(target.LinesDataSet().FieldByName(QStringLiteral("IS_PRICE")).AsFloat(), 11.2, 0.0001);
    EXPECT_EQ(target.LinesDataSet().FieldByName(QStringLiteral("LINEVAL")).DisplayText(), QStringLiteral("56,00"));
    EXPECT_EQ(target.LinesDataSet().FieldByName(QStringLiteral("IS_REFDOC")).AsString(), QStringLiteral("ΔΑ000008,ΔΑ000009"));
    EXPECT_EQ(target.DocField(QStringLiteral("RC_REFDOC")).AsString(), QStringLiteral("ΔΑ000008,ΔΑ000009"));
    // The lines are already in the target, yet both sources are still unmarked, as the target has
    // no final number until it is saved.
    EXPECT_EQ(sourceMark(first), QStringLiteral("F|"));
    EXPECT_EQ(sourceMark(second), QStringLiteral("F|"));

    // Another document takes the number the target proposes; the target saves with the next one.
    TDocumentForm &other = window(10);
    // This document is saved first and takes ΤΔ000042. The target, begun earlier, then gets
    // 000043, and the marks in the sources must carry that number and not the one proposed at the
    // start.
    other.DocField(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("C001"));
    QApplication::processEvents();
    line(other, 1, 12.4);
    ASSERT_TRUE(save(other)) << other.LastRefusal().toStdString();

    ASSERT_TRUE(save(target)) << target.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(sourceMark(first), QStringLiteral("T|@ ΤΔ000043"));
    EXPECT_EQ(sourceMark(second), QStringLiteral("T|@ ΤΔ000043"));
}

// The mass transformation adds to the document being entered: with none it says so
// and starts nothing; the picking window opens as a child of the main window.
TEST_F(DocumentConversionTest, MassTransformationNeedsADocumentBeingEntered)
{
    const int first = source(window(11), 2, 10);
    const QString refusal = QStringLiteral("Δεν καταχωρείται παραστατικό.\r\nΞεκινήστε νέο παραστατικό ή τη "
                                           "διόρθωση ενός παραστατικού και επαναλάβετε τον μαζικό μετασχηματισμό.");
    // A browsing window has no document in entry, so the click must leave Picking() null and the
    // window still browsing.
    TDocumentForm &browsing = window(10, true);
    ASSERT_EQ(browsing.GetState(), T_GenBase::fsBrowse);
    TDocumentConversion &idle = conversion(browsing);
    idle.MTransClick();
    EXPECT_EQ(idle.Picking(), nullptr);
    EXPECT_EQ(browsing.GetState(), T_GenBase::fsBrowse);
    EXPECT_TRUE(texts().contains(refusal));

    QList<QWidget *> children;
    // Collects the windows shown through the registry. The helper that opens test windows calls
    // show() directly, so the target is not collected and the list should hold the picking window
    // alone.
    FormRegistry().SetChildShower([&children](QWidget *form, int) {
        children.append(form);
        form->show();
        return form;
    });
    // The callback refers to the local list, while the registry is used by other tests too. The
    // guard puts the empty shower back when the test ends, also when an ASSERT returns early.
    const auto restore = qScopeGuard([] { FormRegistry().SetChildShower({}); });
    TDocumentForm &target = window(10);
    ASSERT_EQ(target.GetState(), T_GenBase::fsInsert);
    TDocumentConversion &mass = conversion(target);
    mass.StartPicking = [&](TDocumentForm &picking) {
        picking.Controller()->SetDetailsDetached(false);
        picking.Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(first));
    };
    mass.MTransClick();
    ASSERT_NE(mass.Picking(), nullptr);
    windows.append(mass.Picking());
    EXPECT_EQ(children, QList<QWidget *>{mass.Picking()});

    // The first window left for its list meanwhile: nothing is added, no document started.
    target.GoList();
    ASSERT_NE(target.GetState(), T_GenBase::fsInsert);
    // The same refusal was already told once by the browsing window, so the check is for one more
    // than the count so far and not for its mere presence.
    const qsizetype told = texts().count(refusal);
    EXPECT_FALSE(mass.AddDocuments(*mass.Picking(), false));
    EXPECT_NE(target.GetState(), T_GenBase::fsInsert);
    EXPECT_EQ(texts().count(refusal), told + 1);
}

// With two documents of one line each, the list export gives four lines: document, empty,
// document, empty. Exporting the current document alone gives a single line.
TEST_F(DocumentConversionTest, TheListExportEndsEveryDocumentWithAnEmptyLineAndOneDocumentHasNone)
{
    const int first = source(window(11), 2, 10);
    TDocumentForm &doc = window(11);
    const int second = source(doc, 3, 12);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("docs.txt"));
    TDocumentFiles &jobs = files(doc);
    jobs.ChooseSaveFile = [&] { return path; };
    // Opens the file afresh at each call, so it sees the latest export. The later count of 1 also
    // shows that the second export replaced the file's content and did not add to it.
    const auto read = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };

    doc.Controller()->SetFilter(QStringLiteral("DOC.RC_ID IN (%1, %2)").arg(first).arg(second));
    ASSERT_TRUE(jobs.ExportDocuments(true));
    const QByteArray all = read();
    EXPECT_TRUE(all.endsWith("\r\n\r\n"));
    const QStringList lines = DecodeDocumentFile(all);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(1).isEmpty());
    EXPECT_TRUE(lines.at(3).isEmpty());
    // Index 2 is the second document, past the first one's line and its empty line. Amounts are
    // written with a decimal comma and three decimals, so 3 is read back as 3,000, meaning three
    // and not three thousand.
    const TDocumentFileRecord record = ReadDocumentFileLine(lines.at(2));
    EXPECT_EQ(record.SeriesCode, QStringLiteral("ΔΑ"));
    EXPECT_EQ(record.Number, QStringLiteral("000009"));
    EXPECT_EQ(record.AccountCode, QStringLiteral("C001"));
    EXPECT_EQ(record.Barcode, QStringLiteral("B11"));
    EXPECT_EQ(record.Quantity, QStringLiteral("3,000"));
    EXPECT_EQ(record.Price, QStringLiteral("12,000"));
    EXPECT_EQ(ParseDocumentFileDate(record.Date), today);

    ASSERT_TRUE(jobs.ExportDocuments(false));
    EXPECT_EQ(DecodeDocumentFile(read()).size(), 1) << "one document: no empty line";

    // The folder in this path does not exist, so the file cannot be created; the export must
    // return false and tell the error.
    jobs.ChooseSaveFile = [&] { return folder.filePath(QStringLiteral("missing/docs.txt")); };
    EXPECT_FALSE(jobs.ExportDocuments(false));
    EXPECT_TRUE(texts().contains(QStringLiteral("Σφάλμα κατά την εγγραφή του αρχείου")));
}

// Covers the two steps of an import: the check, which refuses a whole file for one bad line, and
// the storing, which cuts the file into documents at its empty lines.
TEST_F(DocumentConversionTest, AFileIsImportedDocumentByDocumentAfterItsCheckPass)
{
    TDocumentForm &doc = window(11);
    TDocumentFiles &jobs = files(doc);
    jobs.ChooseImportParams = [](TDocumentFiles &) { return true; };
    QStringList titles;
    jobs.ShowErrorList = [&](const QString &title, const QStringList &) { titles << title; };
    TDocumentFileLine line;
    line.Date = today;
    line.SeriesCode = QStringLiteral("ΔΑ");
    line.AccountCode = QStringLiteral("C001");
    line.Barcode = QStringLiteral("B11");
    line.Quantity = 2;
    line.Price = 10;
    // An invalid QDate leaves the date of the line blank. Placed after a dated line of the same
    // document, it must join that document and not start one of its own.
    TDocumentFileLine undated = line;
    undated.Date = QDate();
    undated.Quantity = 4;
    TDocumentFileLine unknown = line;
    unknown.SeriesCode = QStringLiteral("ΖΖ");
    // The first document is valid and the second names a series that does not exist. One error
    // list is shown and nothing is stored, not even the valid document.
    const QStringList faulty{FormatDocumentFileLine(line), QString(), FormatDocumentFileLine(unknown)};
    EXPECT_FALSE(jobs.CheckDocumentsFile(faulty));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Εισαγωγή παραστατικών - Κατάσταση λαθών")});
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);

    const QStringList good{FormatDocumentFileLine(line), FormatDocumentFileLine(undated), QString(),
                           FormatDocumentFileLine(line)};
    ASSERT_TRUE(jobs.CheckDocumentsFile(good));
    jobs.ImportDocumentsFile(good);
    EXPECT_TRUE(jobs.LeftOut.isEmpty()) << jobs.LeftOut.join(u'|').toStdString();
    // Lists each stored document as date and total quantity, in order of storing. The first has 2
    // + 4 = 6 from its dated and undated lines, the second has 2, and both carry today's date.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(R.RC_DATE || ':' || Q, ' ') FROM (SELECT R.RC_ID, R.RC_DATE, "
                                       "(SELECT SUM(S.IS_QUANT) FROM ITEMSALE S WHERE S.RC_ID = R.RC_ID) AS Q "
                                       "FROM RECEIPT R WHERE R.DS_ID = 11 ORDER BY R.RC_ID) R"))
                  .toString(),
              QStringLiteral("%1:6.000 %1:2.000").arg(today.toString(Qt::ISODate)));
}

// Another station stores a document of the file at the moment the window's import
// saves it (that station stands inside the insert of the document's header, not
// committed). The window's save waits for it, then finds the document stored and
// lists it: the document is there once.
TEST_F(DocumentConversionTest, AFileDocumentAnotherStationIsStoringIsStoredOnce)
{
    // The series does not number its documents itself, so the number comes from the file. That
    // lets two stations try to store the very same 000777.
    series(12, "ΧΕ", 0, SeriesFlag::WholesalePrice);
    execute(QStringLiteral("UPDATE DOCSERIES SET DS_AUTO = 'F' WHERE DS_ID = 12"));
    TDocumentForm &doc = window(12);
    TDocumentFiles &jobs = files(doc);
    jobs.ChooseImportParams = [](TDocumentFiles &) { return true; };
    TDocumentFileLine line;
    line.Date = today;
    line.SeriesCode = QStringLiteral("ΧΕ");
    line.Number = QStringLiteral("000777");
    line.AccountCode = QStringLiteral("C001");
    line.Barcode = QStringLiteral("B11");
    line.Quantity = 2;
    line.Price = 10;
    const QStringList file{FormatDocumentFileLine(line)};
    // The check passes because the document is not stored yet, so the duplicate can only be found
    // later, during the save.
    ASSERT_TRUE(jobs.CheckDocumentsFile(file));

    // The other station: the same document, saved through the documents' save on a connection of its own.
    const QString path = DataMod->IBase.databaseName();
    const QStringList params = DataMod->IBase.params();
    THeldInserts held(path, params, QStringLiteral("RECEIPT"));
    // A connection of its own is what makes this a second station: its uncommitted insert is kept
    // apart from the window's transaction, as on another computer. The parameters are those of the
    // window's connection and transaction.
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.setParams(params);
    connection.open();
    fb::Transaction transaction(&connection);
    transaction.setParams(DataMod->IBTransaction.params());
    TDocumentDataSets sets(transaction);
    sets.OpenNew();
    TDocumentSave other(sets.Sets(), transaction);
    // The claim names the customer, the series, the number and the date, the same values as in the
    // file line, so both saves contend for one document.
    other.Options().Claim = PartyNumberClaim(10, 12, QStringLiteral("000777"), today);
    TFIBDataSet &header = *sets.Sets().Header;
    header.Append();
    const std::pair<const char *, QVariant> headerValues[] = {
        {"RC_POS", 1}, {"RC_DATE", today}, {"RC_TIME", QTime(10, 0)}, {"RC_KIND", 43}, {"DS_ID", 12}, {"ACC_ID", 10},
        {"RC_NO", QStringLiteral("000777")}, {"RC_STATE", 0}, {"RC_VALUE", 24.8}, {"RC_VATFLAG", 1}, {"PA_ID", 0},
        {"RC_PRINTED", QStringLiteral("F")}};
    for (const auto &[column, value] : headerValues)
        header.FieldByName(QLatin1String(column)).SetValue(value);
    header.Post();
    TFIBDataSet &lines = *sets.Sets().Lines;
    lines.Append();
    // The amounts agree with the header: 2 pieces at 10 make 20 net, and 24.8 with the tax.
    const std::pair<const char *, QVariant> lineValues[] = {
        {"IS_KIND", 43}, {"IP_ID", 11}, {"IT_BARCODE", QStringLiteral("B11")}, {"IS_QUANT", 2}, {"IS_PRICE", 10},
        {"IS_VALUE", 24.8}, {"IS_NETVALUE", 20}, {"IS_DATE", today}, {"IS_TIME", QTime(10, 0)}, {"ACC_ID", 10}};
    for (const auto &[column, value] : lineValues)
        lines.FieldByName(QLatin1String(column)).SetValue(value);
    lines.Post();

    const qint64 otherAttachment = AttachmentOf(transaction);
    const qint64 windowAttachment = AttachmentOf(DataMod->IBTransaction);
    // The hold applies to the other station's attachment alone. The window's own save is not
    // stopped by it and waits just because the other save is unfinished.
    held.Hold(otherAttachment);
    // Atomic because the test's thread sets it while the watcher thread reads it.
    std::atomic<bool> imported{false};
    TDocumentSaveResult otherSaved;
    // Saved on a separate thread, since the call stands still in the header's insert until the
    // hold is released, and this thread has to run the import meanwhile.
    TStationThread first([&] { otherSaved = other.Save(); });
    // Waits until the insert is seen running. The Done() test ends the wait if the save finishes
    // early, and the thread is joined before FAIL returns, because it uses local variables of this
    // test.
    if (!WaitUntilRunning(path, params, otherAttachment, {QStringLiteral("INSERT INTO RECEIPT")},
                          [&first] { return first.Done(); })) {
        first.Join();
        FAIL() << "the other station's save ended before it stood in its header's insert: "
               << otherSaved.Message.toStdString();
    }
    // Once the window's save waits (or has ended without waiting), the other station goes on.
    bool waited = false;
    // The import blocks this thread, so another one has to watch for the wait and release the
    // hold. It releases in either case; otherwise the other station would never finish and the
    // window would wait for it without end.
    TStationThread watcher([&] {
        waited = WaitUntilRunning(path, params, windowAttachment, {QStringLiteral("DOCCLAIM"), QStringLiteral("TOTAL")},
                                  [&imported] { return imported.load(); });
        held.Release();
    });
    jobs.ImportDocumentsFile(file);
    // Set once the import returns, so that the watcher stops looking if the window's save never
    // waited. The watcher is joined first because its release is what lets the other save finish;
    // waited and otherSaved are read after both joins.
    imported = true;
    watcher.Join();
    first.Join();
    EXPECT_TRUE(waited) << "the window's save waits for the other station";
    EXPECT_TRUE(otherSaved.Saved) << otherSaved.Message.toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT WHERE DS_ID = 12 AND RC_NO = '000777'")).toInt(), 1);
    // The 1 is the document's place in the file. The import reports the duplicate in LeftOut, and
    // the single stored row is the other station's.
    EXPECT_EQ(jobs.LeftOut, QStringList{QStringLiteral("Το παραστατικό 1 δεν καταχωρήθηκε: Το παραστατικό είναι ήδη "
                                                       "καταχωρημένο.")})
        << jobs.LeftOut.join(u'|').toStdString();
}

// The lock date is five days ago and the file is dated ten days ago. The check still accepts the
// file; the import refuses it, with one message for its two documents.
TEST_F(DocumentConversionTest, AFileDatedWhollyBeforeTheLockDateTellsSoOnceAndImportsNothing)
{
    // UPDATE OR INSERT with MATCHING sets the lock date whether or not the parameter row is there
    // already.
    execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_DATE) VALUES ('LOCK_DATE', '%1') "
                           "MATCHING (PRM_NAME)")
                .arg(today.addDays(-5).toString(Qt::ISODate)));
    TDocumentForm &doc = window(11);
    TDocumentFiles &jobs = files(doc);
    jobs.ChooseImportParams = [](TDocumentFiles &) { return true; };
    TDocumentFileLine line;
    line.Date = today.addDays(-10);
    line.SeriesCode = QStringLiteral("ΔΑ");
    line.AccountCode = QStringLiteral("C001");
    line.Barcode = QStringLiteral("B11");
    line.Quantity = 1;
    const QStringList file{FormatDocumentFileLine(line), FormatDocumentFileLine(line), QString(),
                           FormatDocumentFileLine(line)};
    ASSERT_TRUE(jobs.CheckDocumentsFile(file));
    jobs.ImportDocumentsFile(file);
    EXPECT_EQ(texts().count(QStringLiteral("Η ημερομηνία είναι μικρότερη της φραγής\r\nΤα παραστατικά δεν θα εισαχθούν.")), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt(), 0);
}

// The locked document is the middle one of three, so the deletion has to go on past it to reach
// the last.
TEST_F(DocumentConversionTest, MassDeletionPassesOverALockedDocumentAndDeletesTheOthers)
{
    const int first = source(window(11), 1, 10);
    const int locked = source(window(11), 2, 10);
    const int last = source(window(11), 3, 10);
    // The documents are stored with today's date first; this one is then moved back ten days, and
    // the lock is set last, so the lock does not stand in the way of storing them.
    execute(QStringLiteral("UPDATE RECEIPT SET RC_DATE = '%1' WHERE RC_ID = %2")
                .arg(today.addDays(-10).toString(Qt::ISODate))
                .arg(locked));
    execute(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_DATE) VALUES ('LOCK_DATE', '%1') "
                           "MATCHING (PRM_NAME)")
                .arg(today.addDays(-5).toString(Qt::ISODate)));
    TDocumentForm &doc = window(11, true);
    doc.Controller()->SetFilter(QStringLiteral("DOC.RC_ID IN (%1, %2, %3)").arg(first).arg(locked).arg(last));
    files(doc).DeleteListed();
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(RC_ID) FROM RECEIPT")).toString(), QString::number(locked))
        << texts().join(u'|').toStdString() << doc.LastRefusal().toStdString() << doc.DocumentFDS->RecordCount();
    // One line remains, that of the locked document, so the lines of the deleted documents went
    // with their headers.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMSALE")).toInt(), 1);
    EXPECT_EQ(texts().count(QStringLiteral("Η ημερομηνία είναι μικρότερη της φραγής\r\nΤα παραστατικά δεν θα διαγραφούν.")), 1);
}

TEST_F(DocumentConversionTest, TheRecordPageMailsTheDocumentToItsPartyAndAFailedSendIsTold)
{
    execute(QStringLiteral("UPDATE ACCOUNT SET ACC_EMAIL = 'pelatis@example.org' WHERE ACC_ID = 10"));
    TDocumentForm &doc = window(11);
    const int id = source(doc, 1, 10);
    show(doc, id);
    doc.Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
    QTemporaryDir folder;
    TDocumentFiles &jobs = files(doc);
    jobs.ChooseSaveFile = [&] { return folder.filePath(QStringLiteral("mail.txt")); };
    QStringList sent;
    // Stands in for the mail program: it notes whether the file exists at the moment of sending,
    // whether a list is sent, and to whom. Returning false plays a failed send, which the window
    // must then tell.
    jobs.SendMail = [&](const QString &fileName, bool list, const QString &recipient) {
        sent << QStringLiteral("%1|%2|%3").arg(QFile::exists(fileName)).arg(list).arg(recipient);
        return false;
    };
    jobs.Email1Click();
    // The 1 says that the file had been written before the send, the 0 that a single document and
    // not a list was sent. One entry means one attempt, with no retry after the failure.
    EXPECT_EQ(sent, QStringList{QStringLiteral("1|0|pelatis@example.org")});
    EXPECT_TRUE(texts().contains(QStringLiteral("Η αποστολή του μηνύματος απέτυχε.")));
    EXPECT_TRUE(jobs.FileName.isEmpty());
}

} // namespace
