#include "storedesk_fixture.h"

#include <exchange/storedesk/BarcodeImport.h>
#include <exchange/storedesk/GiftVoucherForm.h>

#include <documents/import/TerminalImport.h>
#include <framework/maintenance/PrintDestination.h>
#include <framework/recordforms/ImportFiles.h>

#include <pos/engine/TRetailHost.h>
#include <pos/services/TRetailGiftVouchers.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

struct TLineCase
{
    const char *Line;
    const char *Barcode;
};

class BarcodeOfLineTest : public ::testing::TestWithParam<TLineCase>
{
};

TEST_P(BarcodeOfLineTest, TakesTheFirstFieldUpToABlank)
{
    EXPECT_EQ(BarcodeOfLine(QString::fromUtf8(GetParam().Line)), QString::fromUtf8(GetParam().Barcode));
}

INSTANTIATE_TEST_SUITE_P(Lines, BarcodeOfLineTest,
                         ::testing::Values(TLineCase{"123 abc", "123"}, TLineCase{"  456  ", "456"},
                                           TLineCase{"\"7 8\" x", "7 8"}, TLineCase{"", ""},
                                           TLineCase{"A-1\t", "A-1"}));

TEST(VoucherTerminalLinesTest, ListTheTickedOrdersWithQuantitiesCutToHundredths)
{
    const QList<TTerminalOrder> orders{
        {1, QDate(2024, 5, 1), u"Πρώτη"_s, {{u"111"_s, {}, 1239, 0}, {u"   "_s, {}, 1000, 0}}},
        {3, QDate(2024, 5, 2), u"Απογραφή"_s, {{u"999"_s, {}, 1000, 0}}},
        {1, QDate(2024, 5, 3), u"Δεύτερη"_s, {{u"222"_s, {}, 5, 0}}}};
    const QList<TTerminalOrder> ofKind = OrdersOfKind(orders, 1);
    ASSERT_EQ(ofKind.size(), 2);
    EXPECT_EQ(AllNumbers(2), u"1,2"_s);
    EXPECT_EQ(VoucherTerminalLines(ofKind, u"1,2"_s), (QStringList{u"111                 1.23"_s, u"222                 0.00"_s}));
    EXPECT_EQ(VoucherTerminalLines(ofKind, u"2"_s), (QStringList{u"222                 0.00"_s}));
    EXPECT_TRUE(VoucherTerminalLines(ofKind, QString()).isEmpty());
}

TEST(ExportFileProposalTest, NeverNamesAnotherFolder)
{
    EXPECT_EQ(ExportFileProposal(u"Χριστούγεννα"_s), u"Χριστούγεννα.txt"_s);
    EXPECT_EQ(ExportFileProposal(u"../../etc/passwd"_s), u"....etcpasswd.txt"_s);
    EXPECT_EQ(ExportFileProposal(u"a\\b"_s), u"ab.txt"_s);
}

class GiftVoucherTest : public StoreDeskTest
{
protected:
    void SetUp() override
    {
        StoreDeskTest::SetUp();
        Voucher = AddVoucher(u"GV1"_s, u"Δώρο"_s, {u"EXIST"_s});
        Form = Open<TGiftVoucherForm>();
        ASSERT_NE(Form->Controller(), nullptr);
        ASSERT_TRUE(Form->GiftVoucherFDS->Locate(u"GV_ID"_s, Voucher));
        QApplication::processEvents();
        ASSERT_TRUE(Form->BarcodeFDS->Active());
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(ProgramFolder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The barcode rows the window holds, the open empty row left out.
    QStringList ShownBarcodes()
    {
        QStringList barcodes;
        TDataSet &rows = *Form->BarcodeFDS;
        rows.FetchAll();
        const TField &field = rows.FieldByName(u"GVB_BARCODE"_s);
        for (int row = 0; row < rows.FetchedCount(); ++row)
            if (!rows.ValueAt(row, field).toString().isEmpty())
                barcodes.append(rows.ValueAt(row, field).toString());
        return barcodes;
    }

    // The coupon EXIST held for 4.00 by a till of this station ("2 (TILL9)"), on a
    // transaction of its own as a sales window holds it; the till stops as Till resets.
    TGiftVoucherCheck HoldByTill()
    {
        TillTransaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
        TillTransaction->setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        Till.emplace(*TillTransaction);
        return Till->Hold(u"EXIST"_s, 4.0, u"TILL9#0001"_s, u"2 (TILL9)"_s);
    }

    void TearDown() override
    {
        Till.reset();
        TillTransaction.reset();
        StoreDeskTest::TearDown();
    }

    int Voucher = 0;
    TGiftVoucherForm *Form = nullptr;
    std::unique_ptr<fb::Transaction> TillTransaction;
    std::optional<TRetailGiftVouchers> Till;
};

TEST_F(GiftVoucherTest, ANewBarcodeRowIsFreeWithNoBalance)
{
    Form->NewBarcodeClick();
    TDataSet &rows = *Form->BarcodeFDS;
    ASSERT_EQ(rows.State(), dsInsert);
    EXPECT_EQ(rows.FieldByName(u"GVB_STATUS"_s).AsInteger(), 0);
    EXPECT_FALSE(rows.FieldByName(u"GVB_BALANCE"_s).IsNull());
    EXPECT_EQ(rows.FieldByName(u"GVB_BALANCE"_s).AsFloat(), 0.0);
    EXPECT_EQ(rows.FieldByName(u"STATUS_TEXT"_s).AsString(), u"Ελεύθερο"_s);
    rows.FieldByName(u"GVB_BARCODE"_s).SetAsString(u"NEW1"_s);
    rows.Post();
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredBarcodes(Voucher), (QStringList{u"EXIST"_s, u"NEW1"_s}));
    EXPECT_EQ(Value(u"SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_BARCODE = 'NEW1'"_s).toInt(), 0);
    EXPECT_EQ(Value(u"SELECT GVB_BALANCE FROM GIFT_VOUCHER_BARCODE WHERE GVB_BARCODE = 'NEW1'"_s).toDouble(), 0.0);
}

TEST_F(GiftVoucherTest, AFileImportListsTheRepeatedBarcodeAndImportsTheRest)
{
    Answers = {mrNo};
    const QString path = WriteFile(u"coupons.txt"_s, "111\r\nEXIST\r\n123 abc\r\n");
    const TScopedHook chooser(ImportFileChooser(), [path](QWidget *) { return path; });
    Form->ImportFileClick();
    EXPECT_EQ(Form->LastImportErrors(), (QStringList{u"EXIST - Μη αναμενόμενο σφάλμα"_s}));
    ASSERT_EQ(Answers.Asked.size(), 1);
    EXPECT_EQ(Answers.Texts().constFirst(), u"Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"_s);
    // After the last barcode an empty row stays open.
    EXPECT_EQ(Form->BarcodeFDS->State(), dsInsert);
    EXPECT_TRUE(Form->BarcodeFDS->FieldByName(u"GVB_BARCODE"_s).AsString().isEmpty());
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredBarcodes(Voucher), (QStringList{u"EXIST"_s, u"111"_s, u"123"_s}));
}

TEST_F(GiftVoucherTest, TheErrorsAreOfferedForPrintingUnderTheirTitle)
{
    QString title;
    QStringList comments;
    const TScopedHook printing(PrintDestinationDialog(), [&](TDataSet &data, const QString &text, QWidget *,
                                                             TPrintDestination) {
        title = text;
        for (data.First(); !data.Eof(); data.Next())
            comments.append(data.FieldByName(u"COMMENT"_s).AsString());
    });
    Form->ImportLines({u"EXIST"_s, u"  "_s});
    EXPECT_EQ(title, u"Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών"_s);
    EXPECT_EQ(comments, (QStringList{u"EXIST - Μη αναμενόμενο σφάλμα"_s, u"   - Μη αναμενόμενο σφάλμα"_s}));
}

TEST_F(GiftVoucherTest, ASheetWithAnEmptyCellImportsBothBarcodesAndListsTheEmptyRow)
{
    Answers = {mrNo};
    const QString path = QDir(ProgramFolder()).filePath(u"coupons.xlsx"_s);
    lxw_workbook *workbook = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "SHEET1", nullptr);
    worksheet_write_string(sheet, 2, 0, "SHEET3", nullptr);
    worksheet_write_string(sheet, 2, 1, "σχόλιο", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    Form->PickWorkbookFile = [path](QWidget *) { return path; };
    Form->ImportExcelClick();
    EXPECT_EQ(Form->LastImportErrors(), (QStringList{u" - Μη αναμενόμενο σφάλμα"_s}));
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredBarcodes(Voucher), (QStringList{u"EXIST"_s, u"SHEET1"_s, u"SHEET3"_s}));
}

TEST_F(GiftVoucherTest, AnUnreadableWorkbookIsToldAndLeavesTheVoucherAsItWas)
{
    const QString corrupt = WriteFile(u"broken.xlsx"_s, "PK\x03\x04 not a workbook at all");
    for (const QString &path : {corrupt, QDir(ProgramFolder()).filePath(u"missing.xlsx"_s)}) {
        Answers.Asked.clear();
        Form->PickWorkbookFile = [path](QWidget *) { return path; };
        Form->ImportExcelClick();
        ASSERT_EQ(Answers.Asked.size(), 1) << path.toStdString();
        EXPECT_EQ(Answers.Asked.constFirst().icon, MessageIcon::Error);
        EXPECT_TRUE(Answers.Texts().constFirst().startsWith(u"Σφάλμα κατά την ανάγνωση του αρχείου"_s));
        EXPECT_EQ(Form->BarcodeFDS->State(), dsBrowse);
        EXPECT_EQ(ShownBarcodes(), QStringList{u"EXIST"_s});
    }
}

TEST_F(GiftVoucherTest, ASearchMatchesTheExactBarcodeOnly)
{
    const int other = AddVoucher(u"GV2"_s, u"Κουπόνια"_s, {u"ABC"_s, u"XYZ"_s}, {u"XYZ"_s});
    Form->GiftVoucherFDS->Close();
    Form->GiftVoucherFDS->Open();
    ASSERT_TRUE(Form->GiftVoucherFDS->Locate(u"GV_ID"_s, other));
    QApplication::processEvents();
    ASSERT_TRUE(Form->BarcodeFDS->Locate(u"GVB_BARCODE"_s, u"XYZ"_s));
    // The redeemed coupon keeps its row and is drawn struck out.
    EXPECT_TRUE(Form->IsRedeemedRow(Form->BarcodeFDS->ActiveRow()));
    EXPECT_FALSE(Form->IsRedeemedRow(0));
    Form->EdSearch->setText(u"abc"_s);
    Form->SearchClick();
    ASSERT_EQ(Answers.Asked.size(), 1);
    EXPECT_EQ(Answers.Asked.constFirst().icon, MessageIcon::Warning);
    EXPECT_EQ(Answers.Texts().constFirst(), u"To barcode abc δεν βρέθηκε"_s);
    EXPECT_EQ(Form->BarcodeFDS->FieldByName(u"GVB_BARCODE"_s).AsString(), u"XYZ"_s);
    Form->EdSearch->setText(u"ABC"_s);
    Form->SearchClick();
    EXPECT_EQ(Answers.Asked.size(), 1);
    EXPECT_EQ(Form->BarcodeFDS->FieldByName(u"GVB_BARCODE"_s).AsString(), u"ABC"_s);
    Shot(u"vouchers"_s);
}

// Each status of a coupon shows its text, a coupon a till's open receipt holds too.
TEST_F(GiftVoucherTest, EachStatusShowsItsText)
{
    const int other = AddVoucher(u"GV2"_s, u"Κουπόνια"_s, {u"F"_s, u"U"_s, u"P"_s, u"H"_s}, {u"U"_s});
    Execute(u"UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = 2 WHERE GVB_BARCODE = 'P'"_s);
    Execute(u"UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = 3 WHERE GVB_BARCODE = 'H'"_s);
    Form->GiftVoucherFDS->Close();
    Form->GiftVoucherFDS->Open();
    ASSERT_TRUE(Form->GiftVoucherFDS->Locate(u"GV_ID"_s, other));
    QApplication::processEvents();
    QStringList shown;
    for (const QString &barcode : {u"F"_s, u"U"_s, u"P"_s, u"H"_s}) {
        ASSERT_TRUE(Form->BarcodeFDS->Locate(u"GVB_BARCODE"_s, barcode));
        shown << Form->BarcodeFDS->FieldByName(u"STATUS_TEXT"_s).AsString();
    }
    EXPECT_EQ(shown, (QStringList{u"Ελεύθερο"_s, u"Εξαργυρώθηκε"_s, u"Υπολείπεται"_s, u"Δεσμευμένο"_s}));
    Shot(u"vouchers_states"_s);
}

TEST_F(GiftVoucherTest, AStoreServerPriceListImportsItsBarcodes)
{
    QList<int> askedTypes;
    QChar askedSeparator;
    const TScopedHook picker(SelectStoreDocumentLines(),
                             [&](const QList<int> &types, QChar separator, QString &text, QString &) {
                                 askedTypes = types;
                                 askedSeparator = separator;
                                 text = u"520001 1,50\n520002 2,00\n"_s;
                                 return true;
                             });
    Form->ImportStoreServerClick();
    EXPECT_EQ(askedTypes, QList<int>{6});
    EXPECT_EQ(askedSeparator, u' ');
    EXPECT_TRUE(Form->LastImportErrors().isEmpty());
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredBarcodes(Voucher), (QStringList{u"EXIST"_s, u"520001"_s, u"520002"_s}));
}

TEST_F(GiftVoucherTest, AStoreTerminalsTickedOrdersOfTheChosenKindAreImported)
{
    AddTerminal(2, 1001, u"Αποθήκη Α"_s);
    AddTerminal(2, 1001, u"Αποθήκη Β"_s);
    LoadHolders(2, {1001});
    QString readFile;
    const TScopedHook reader(ReadPalmOrderFile(), [&](const QString &fileName, QList<TTerminalOrder> &orders, QString &) {
        readFile = fileName;
        if (!QFile::exists(fileName))
            return false;
        orders = {{1, QDate(2024, 5, 1), u"Πρώτη"_s, {{u"T1"_s, {}, 1000, 0}}},
                  {3, QDate(2024, 5, 2), u"Απογραφή"_s, {{u"T9"_s, {}, 1000, 0}}},
                  {1, QDate(2024, 5, 3), u"Δεύτερη"_s, {{u"T2"_s, {}, 2500, 0}, {u" "_s, {}, 1000, 0}}},
                  {1, QDate(2024, 5, 4), u"Τρίτη"_s, {{u"T3"_s, {}, 1000, 0}}}};
        return true;
    });
    QStringList terminals;
    QStringList offered;
    QString preset;
    Form->ChooseRecordKind = [](QWidget *) { return 1; };
    Form->ChooseTerminal = [&](QWidget *, const QStringList &lines) {
        terminals = lines;
        return 1;
    };
    Form->ChooseOrders = [&](QWidget *, const QStringList &orders, QString &selection) {
        offered = orders;
        preset = selection;
        selection = u"2,3"_s;
        return true;
    };
    Form->ImportTerminalClick();
    EXPECT_EQ(terminals, (QStringList{u"1-Αποθήκη Α"_s, u"2-Αποθήκη Β"_s}));
    // The second terminal's own order file was read.
    EXPECT_EQ(readFile, TerminalOrderFileName(ProgramFolder(), 1));
    EXPECT_EQ(offered, (QStringList{u" 1 01/05/2024   Πρώτη                     "_s,
                                    u" 2 03/05/2024   Δεύτερη                   "_s,
                                    u" 3 04/05/2024   Τρίτη                     "_s}));
    EXPECT_EQ(preset, u"1,2,3"_s);
    EXPECT_TRUE(Answers.Asked.isEmpty()) << Answers.Texts().join(u'\n').toStdString();
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredBarcodes(Voucher), (QStringList{u"EXIST"_s, u"T2"_s, u"T3"_s}));
}

TEST_F(GiftVoucherTest, AFailedOrMissingTerminalDriverImportsNothing)
{
    AddTerminal(2, 1002, u"Χωρίς οδηγό"_s);
    AddTerminal(2, 1001, u"Σε βλάβη"_s);
    LoadHolders(2, {1001}, true);
    bool read = false;
    const TScopedHook reader(ReadPalmOrderFile(), [&](const QString &, QList<TTerminalOrder> &, QString &) {
        read = true;
        return true;
    });
    Form->ChooseRecordKind = [](QWidget *) { return 1; };
    QStringList told;
    // In description order the failing terminal comes first, the one without driver second.
    for (int terminal : {0, 1}) {
        Answers.Asked.clear();
        Form->ChooseTerminal = [terminal](QWidget *, const QStringList &) { return terminal; };
        Form->ImportTerminalClick();
        ASSERT_EQ(Answers.Asked.size(), 1) << terminal;
        EXPECT_EQ(Answers.Asked.constFirst().icon, MessageIcon::Error);
        told.append(Answers.Texts().constFirst());
    }
    EXPECT_EQ(told.at(0), u"Το τερματικό δεν απαντά"_s);
    EXPECT_TRUE(told.at(1).contains(u"Χωρίς οδηγό"_s)) << told.at(1).toStdString();
    EXPECT_FALSE(read);
    EXPECT_EQ(Form->BarcodeFDS->State(), dsBrowse);
    EXPECT_EQ(ShownBarcodes(), QStringList{u"EXIST"_s});
}

TEST_F(GiftVoucherTest, AnExportWritesOneBarcodePerLineAndTellsAWriteError)
{
    Form->ImportLines({u"222"_s, u"333"_s});
    QString proposed;
    const QString path = QDir(ProgramFolder()).filePath(u"out.txt"_s);
    Form->PickExportFile = [&](QWidget *, const QString &name) {
        proposed = name;
        return path;
    };
    Form->ExportFileClick();
    EXPECT_EQ(proposed, u"Δώρο.txt"_s);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("EXIST\r\n222\r\n333\r\n"));
    EXPECT_TRUE(Answers.Asked.isEmpty());

    Form->PickExportFile = [](QWidget *, const QString &) { return QDir(ProgramFolder()).filePath(u"no/such/x.txt"_s); };
    Form->ExportFileClick();
    ASSERT_EQ(Answers.Asked.size(), 1);
    EXPECT_EQ(Answers.Asked.constFirst().icon, MessageIcon::Error);
    EXPECT_EQ(Answers.Texts().constFirst(), u"Σφάλμα κατά την εγγραφή του αρχείου"_s);
    EXPECT_EQ(ShownBarcodes(), (QStringList{u"EXIST"_s, u"222"_s, u"333"_s}));
}

// ---- The window over a till's voucher ----------------------------------------

// A till acts on a coupon after the window read it; the clerk's save of a typed
// balance over it is refused in words naming what the till changed (and the till
// that holds it, with the time), leaves the till's status as the till left it, and
// stores the balance only when saved again, knowingly.
struct TTillActCase
{
    const char *Name;
    double Paid;        // what the till's receipt paid with it; 0: held, not yet used
    int Status;         // what the till left
    const char *Told;   // the change the refusal names
};

void PrintTo(const TTillActCase &c, std::ostream *out)
{
    *out << c.Name;
}

class GiftVoucherOverATill : public GiftVoucherTest, public ::testing::WithParamInterface<TTillActCase>
{
};

TEST_P(GiftVoucherOverATill, TheClerksSaveNeverUndoesWhatTheTillWrote)
{
    const TTillActCase &c = GetParam();
    ASSERT_TRUE(Form->BarcodeFDS->Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
    const int id = Form->BarcodeFDS->FieldByName(u"GVB_ID"_s).AsInteger();
    {
        // A till of its own transaction, as a station's sales window holds and uses it.
        fb::Transaction store(&DataMod->IBase);
        store.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        TRetailGiftVouchers till(store);
        ASSERT_EQ(till.Hold(u"EXIST"_s, 4.0, u"TILL9#0001"_s, u"2 (TILL9)"_s).Result, TGiftVoucherCheck::Outcome::Held);
        if (c.Paid > 0) {
            store.start();
            EXPECT_TRUE(till.Use({{id, c.Paid}}, u"TILL9#0001"_s).isEmpty());
            store.commit();
        }
    }
    const QString stored = u"SELECT GVB_STATUS || ':' || GVB_BALANCE FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = %1"_s.arg(id);
    const QString tillLeft = Value(stored).toString();
    ASSERT_TRUE(tillLeft.startsWith(QString::number(c.Status) + u':')) << tillLeft.toStdString();

    // The clerk types a balance on the row as the window read it.
    TDataSet &rows = *Form->BarcodeFDS;
    ASSERT_TRUE(rows.Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
    rows.Edit();
    rows.FieldByName(u"GVB_BALANCE"_s).SetAsFloat(20);
    rows.Post();
    Answers.Asked.clear();
    EXPECT_FALSE(Save());
    ASSERT_EQ(Answers.Asked.size(), 1);
    const QString told = Answers.Texts().constFirst();
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.Told))) << told.toStdString();
    if (c.Paid == 0) {
        EXPECT_TRUE(told.contains(u"Το κουπόνι έχει δεσμευτεί για πληρωμή στο ταμείο 2 (TILL9) από "_s)) << told.toStdString();
    }
    EXPECT_EQ(Value(stored).toString(), tillLeft) << "the window wrote nothing over the till";
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM APPINFO WHERE PRM_NAME = '%1'"_s.arg(TRetailGiftVouchers::HoldName(id))).toInt(),
              c.Paid > 0 ? 0 : 1);
    {
        // Another till finds it as the first left it: held, used up or with its rest.
        fb::Transaction other(&DataMod->IBase);
        other.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
        TRetailGiftVouchers second(other);
        const TGiftVoucherCheck check = second.Hold(u"EXIST"_s, 1.0, u"TILL8#0002"_s, u"3 (TILL8)"_s);
        const auto wanted = c.Status == TRetailGiftVouchers::Held   ? TGiftVoucherCheck::Outcome::InUse
                            : c.Status == TRetailGiftVouchers::Used ? TGiftVoucherCheck::Outcome::Invalid
                                                                    : TGiftVoucherCheck::Outcome::Held;
        EXPECT_EQ(check.Result, wanted);
        if (check.Result == TGiftVoucherCheck::Outcome::Held)
            second.Release(id, u"TILL8#0002"_s);
    }

    // The window shows the till's status beside the typed balance; saved again, both stand.
    EXPECT_EQ(rows.FieldByName(u"GVB_STATUS"_s).AsInteger(), c.Status);
    EXPECT_EQ(rows.FieldByName(u"GVB_BALANCE"_s).AsFloat(), 20.0);
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Value(stored).toString(), u"%1:20.000"_s.arg(c.Status));
}

INSTANTIATE_TEST_SUITE_P(Acts, GiftVoucherOverATill,
                         ::testing::Values(TTillActCase{"Held", 0.0, 3, "Κατάσταση: «Ελεύθερο» → «Δεσμευμένο»"},
                                           TTillActCase{"UsedUp", 10.0, 1, "Κατάσταση: «Ελεύθερο» → «Εξαργυρώθηκε»"},
                                           TTillActCase{"UsedInPart", 4.0, 2, "Υπόλοιπο: «0,00» → «6,00»"}),
                         [](const ::testing::TestParamInfo<TTillActCase> &info) { return std::string(info.param.Name); });

// A coupon a till that never came back holds is released by the clerk, in words that
// name the till and when it took it; No keeps the hold, Yes frees the coupon and its
// hold together, and the stopped till no longer holds it.
TEST_F(GiftVoucherTest, AHeldCouponIsReleasedInWordsNamingTheTillAndItsTime)
{
    const TGiftVoucherCheck held = HoldByTill();
    ASSERT_EQ(held.Result, TGiftVoucherCheck::Outcome::Held);
    // The till stops with its receipt open: nothing guards its hold any more.
    Till.reset();
    const QDateTime since = Value(u"SELECT PRM_DATE FROM APPINFO WHERE PRM_NAME = '%1'"_s
                                      .arg(TRetailGiftVouchers::HoldName(held.Id)))
                                .toDateTime();
    Form->GiftVoucherFDS->Close();
    Form->GiftVoucherFDS->Open();
    ASSERT_TRUE(Form->GiftVoucherFDS->Locate(u"GV_ID"_s, Voucher));
    QApplication::processEvents();
    TDataSet &rows = *Form->BarcodeFDS;
    ASSERT_TRUE(rows.Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
    EXPECT_EQ(rows.FieldByName(u"STATUS_TEXT"_s).AsString(), u"Δεσμευμένο"_s);

    rows.Edit();
    Answers = {mrNo};
    EXPECT_THROW(rows.FieldByName(u"GVB_STATUS"_s).SetAsInteger(0), EAbort);
    ASSERT_EQ(Answers.Asked.size(), 1);
    const QString asked = Answers.Texts().constFirst();
    EXPECT_TRUE(asked.contains(u"ταμείο 2 (TILL9)"_s)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(since.toString(u"dd/MM/yyyy HH:mm"_s))) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(u"Να αποδεσμευτεί;"_s)) << asked.toStdString();
    EXPECT_EQ(rows.FieldByName(u"GVB_STATUS"_s).AsInteger(), 3);

    // Held is the tills' own status: the clerk cannot give it.
    rows.Cancel();
    ASSERT_TRUE(rows.Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
    Answers = {mrYes};
    rows.Edit();
    rows.FieldByName(u"GVB_STATUS"_s).SetAsInteger(0);
    rows.Post();
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Value(u"SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = %1"_s.arg(held.Id)).toInt(), 0);
    // Started again, the stopped till no longer holds it; another till takes it.
    Till.emplace(*TillTransaction);
    EXPECT_FALSE(Till->Holds(held.Id, u"TILL9#0001"_s)) << "the hold went with the release";
    EXPECT_EQ(Till->Hold(u"EXIST"_s, 4.0, u"TILL8#0002"_s, u"3 (TILL8)"_s).Result, TGiftVoucherCheck::Outcome::Held);
}

// A coupon that a running till holds for its open receipt is not released by the
// clerk, who is told which till holds it and that it is released there; the status
// change is refused as it is made and, when the till started again after the window
// read the coupon, at the save. Once the till stops, the release goes through.
TEST_F(GiftVoucherTest, ACouponARunningTillHoldsIsNotReleasedHere)
{
    const TGiftVoucherCheck held = HoldByTill();
    ASSERT_EQ(held.Result, TGiftVoucherCheck::Outcome::Held);
    const QString status = u"SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = %1"_s.arg(held.Id);
    const auto reread = [this] {
        Form->GiftVoucherFDS->Close();
        Form->GiftVoucherFDS->Open();
        ASSERT_TRUE(Form->GiftVoucherFDS->Locate(u"GV_ID"_s, Voucher));
        QApplication::processEvents();
        ASSERT_TRUE(Form->BarcodeFDS->Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
    };
    ASSERT_NO_FATAL_FAILURE(reread());
    TDataSet &rows = *Form->BarcodeFDS;

    // As the clerk changes the status: refused in words, nothing asked.
    rows.Edit();
    Answers = {mrYes};
    EXPECT_THROW(rows.FieldByName(u"GVB_STATUS"_s).SetAsInteger(0), EAbort);
    ASSERT_EQ(Answers.Asked.size(), 1);
    EXPECT_TRUE(Answers.Texts().constFirst().contains(u"ταμείου 2 (TILL9), που λειτουργεί"_s))
        << Answers.Texts().constFirst().toStdString();
    rows.Cancel();

    // The till stops; the clerk reads the coupon and answers Yes to the release; the
    // till starts again and takes its hold back before the save: the save is refused.
    Till.reset();
    ASSERT_NO_FATAL_FAILURE(reread());
    rows.Edit();
    Answers = {mrYes};
    rows.FieldByName(u"GVB_STATUS"_s).SetAsInteger(0);
    rows.Post();
    Till.emplace(*TillTransaction);
    ASSERT_TRUE(Till->Holds(held.Id, u"TILL9#0001"_s)) << "started again on its receipt, the till holds it";
    Answers.Asked.clear();
    EXPECT_FALSE(Save());
    EXPECT_TRUE(Answers.Texts().join(u'|').contains(u"που λειτουργεί"_s)) << Answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(Value(status).toInt(), 3) << "still held for the till's receipt";
    EXPECT_TRUE(Till->Holds(held.Id, u"TILL9#0001"_s));

    // Stopped again, nothing guards it: the clerk's release is stored.
    Till.reset();
    Form->Controller()->RunAction(T_GenBase::acCancel, T_GenBase::pgKeep);
    ASSERT_NO_FATAL_FAILURE(reread());
    rows.Edit();
    Answers = {mrYes};
    rows.FieldByName(u"GVB_STATUS"_s).SetAsInteger(0);
    rows.Post();
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(Value(status).toInt(), 0);
}

// Every save of a coupon's row, with Αποδοχή and the question answered Yes, is
// stored: a row saved once is saved again and again (with or without Μεταβολή
// between), and a redeemed status saved after a balance keeps the coupon from any till.
struct RowSavesCase
{
    const char *name;
    bool editFirst; // Μεταβολή before each change
};

class GiftVoucherRowSaves : public GiftVoucherTest, public ::testing::WithParamInterface<RowSavesCase>
{
};

TEST_P(GiftVoucherRowSaves, EverySaveOfTheRowIsStored)
{
    TDataSet &rows = *Form->BarcodeFDS;
    const QString stored = u"SELECT GVB_STATUS || ':' || CAST(GVB_BALANCE AS NUMERIC(9,2)) FROM GIFT_VOUCHER_BARCODE "
                           "WHERE GVB_BARCODE = 'EXIST'"_s;
    const auto save = [&](const char *field, const QVariant &value) {
        if (GetParam().editFirst)
            Form->ToolEditClick();
        ASSERT_TRUE(rows.Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
        rows.Edit();
        rows.FieldByName(QString::fromLatin1(field)).SetValue(value);
        rows.Post();
        Answers = {mrYes};
        Answers.Asked.clear();
        EXPECT_TRUE(Form->BtnOKClick()) << Answers.Texts().join(u'|').toStdString();
        QApplication::processEvents();
    };
    for (const auto &[balance, shown] : {std::pair{7.0, "0:7.00"}, std::pair{8.0, "0:8.00"}, std::pair{5.0, "0:5.00"}}) {
        save("GVB_BALANCE", balance);
        fb::Transaction elsewhere(&DataMod->IBase);
        EXPECT_EQ(fb::SelectValue(elsewhere, stored).toString(), QString::fromLatin1(shown));
    }
    save("GVB_STATUS", TRetailGiftVouchers::Used);
    fb::Transaction elsewhere(&DataMod->IBase);
    EXPECT_EQ(fb::SelectValue(elsewhere, stored).toString(), u"1:5.00"_s);
    fb::Transaction till(&DataMod->IBase);
    till.setParams({u"read_committed"_s, u"rec_version"_s, u"wait"_s});
    TRetailGiftVouchers vouchers(till);
    EXPECT_EQ(vouchers.Hold(u"EXIST"_s, 5.0, u"TILL9#0001"_s, u"2 (TILL9)"_s).Result, TGiftVoucherCheck::Outcome::Invalid)
        << "a redeemed coupon pays nothing";
}

INSTANTIATE_TEST_SUITE_P(Ways, GiftVoucherRowSaves,
                         ::testing::Values(RowSavesCase{"Saved", false}, RowSavesCase{"EditedAndSaved", true}),
                         [](const ::testing::TestParamInfo<RowSavesCase> &info) { return std::string(info.param.name); });

// Held is the status the tills give: the clerk cannot set it.
TEST_F(GiftVoucherTest, TheClerkCannotHoldACoupon)
{
    TDataSet &rows = *Form->BarcodeFDS;
    ASSERT_TRUE(rows.Locate(u"GVB_BARCODE"_s, u"EXIST"_s));
    rows.Edit();
    EXPECT_THROW(rows.FieldByName(u"GVB_STATUS"_s).SetAsInteger(3), EAbort);
    EXPECT_EQ(rows.FieldByName(u"GVB_STATUS"_s).AsInteger(), 0);
}

// A coupon's code longer than a till's payment keeps could never pay: it is never made,
// by hand or by an import, while the longest a till takes is.
TEST_F(GiftVoucherTest, ACodeLongerThanATillTakesIsNeverMade)
{
    Answers = {mrNo};
    const QString longest = u"GV"_s + QString(TRetailGiftVouchers::CodeLength - 2, u'7');
    const QString tooLong = longest + u'1';
    Form->ImportLines({longest, tooLong});
    EXPECT_EQ(Form->LastImportErrors(), QStringList{tooLong + u" - Μη αναμενόμενο σφάλμα"_s});
    ASSERT_TRUE(Save()) << Answers.Texts().join(u'\n').toStdString();
    EXPECT_EQ(StoredBarcodes(Voucher), (QStringList{u"EXIST"_s, longest}));
}

} // namespace
