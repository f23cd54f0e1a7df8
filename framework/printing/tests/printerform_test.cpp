/*
 * Drives the printer form against a test database and compares what it shows with what the tables
 * hold. SetUp stores two printers before the form opens, so printer 1 is current at first and
 * DataTable->Next() leads to printer 2. Two ways of saving are kept apart: the record, with the
 * sequences edited in EscMDS, reaches PR_DATA through BtnOKClick, while paths reach PRINTERPORT at
 * once without it. The helper cell moves the grid's current row as it reads, and storedData reads
 * the table itself and not the form.
 */
#include <framework/printing/printers/PrinterForm.h>
#include <framework/printing/printers/PrinterPorts.h>

#include <core/appfolder.h>
#include "bytes.h"

#include <testsupport/datamodfixture.h>

#include <core/data/DataMod.h>
#include <core/data/EAbort.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/memdata.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>
#include <core/ui/MessageAnswerer.h>

#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace {

// Printer 1, an HP Laserjet with its default sequences, and printer 2, a
// graphic printer whose stored PR_DATA is longer than the record.
class PrinterFormTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        PrinterDataRecord hp;
        hp.GraphicsPrinter = 1;
        hp.TextPrinter = 1;
        hp.CodePageIndex = 1;
        hp.EmulationModel = int(PrinterModel::HpLaserjet);
        const auto defaults = PrinterModelDefaults(hp.EmulationModel);
        // The model alone does not bring its sequences into the record, so they are copied in one
        // by one, as a saved printer would have them.
        for (int i = 0; i < PrinterEscapeCount; ++i)
            hp.Escapes[std::size_t(i)].SetSequence(defaults[std::size_t(i)]);
        addPrinter(1, QStringLiteral("Laserjet"), hp.ToBytes());
        PrinterDataRecord graphic;
        graphic.GraphicsPrinter = 1;
        // 48 bytes are added to the 352 of the record, giving 400; the value 7 would show if they
        // were read as part of it.
        addPrinter(2, QStringLiteral("Γραφικός"), graphic.ToBytes() + QByteArray(48, char(7)));
        form = new T_PrinterForm;
        // TearDown deletes the form, so closing it during a test must not free it first.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
    }

    void TearDown() override
    {
        // The form goes before the fixture is taken down, because it works on the DataMod that the
        // fixture provides.
        delete form;
        DataModTest::TearDown();
    }

    static void addPrinter(int id, const QString &description, const QByteArray &data)
    {
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC, PR_PATH, PR_DATA) VALUES (:ID, :D, 'lp', :DATA)"));
        query.setParam(QStringLiteral("ID"), id);
        query.setParam(QStringLiteral("D"), description);
        query.setParam(QStringLiteral("DATA"), data);
        query.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    static QByteArray storedData(int id)
    {
        // Commits what is pending and keeps the transaction open for the form.
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT PR_DATA FROM PRINTER WHERE PR_ID = :ID"),
                               {{QStringLiteral("ID"), id}})
            .toByteArray();
    }

    // Row i of the escape grid.
    void gotoEscape(int i)
    {
        // The ID of a grid row is the index of its escape, counted from 0. A failed ASSERT leaves
        // just this function, and the caller goes on with whatever row was current.
        ASSERT_TRUE(form->EscMDS->Locate(QStringLiteral("ID"), i));
    }

    QVariant cell(int i, int column)
    {
        gotoEscape(i);
        // The byte columns are fields named "1" to "16", so column 1 holds the first byte of the
        // sequence.
        return form->EscMDS->FieldByName(QString::number(column)).Value();
    }

    T_PrinterForm *form = nullptr;
    // Answers Yes where it is offered and OK otherwise. As a member it exists before SetUp opens
    // the form, so no message can hold up a test.
    MessageAnswerer answerer{[](const MessageRequest &request) {
        return request.buttons.contains(int(mrYes)) ? int(mrYes) : int(mrOk);
    }};
};

TEST_F(PrinterFormTest, CurrentPrinterShowsItsRecord)
{
    ASSERT_EQ(form->DataTable->FieldByName(QStringLiteral("PR_ID")).AsInteger(), 1);
    EXPECT_TRUE(form->ChkBoxGraphics->isChecked());
    EXPECT_TRUE(form->ChkBoxDraft->isChecked());
    EXPECT_EQ(form->ComboBoxCodePage->currentText(), QStringLiteral("437"));
    EXPECT_EQ(form->ComboBoxEmulation->currentText(), QStringLiteral("HP Laserjet"));
    EXPECT_TRUE(form->MainPgCtrl->isTabVisible(form->MainPgCtrl->indexOf(form->TabDraft)));
    gotoEscape(6);
    EXPECT_EQ(form->EscMDS->FieldByName(QStringLiteral("DESC")).AsString(), QStringLiteral("Bold On"));
    EXPECT_EQ(cell(6, 1).toInt(), 27);
    // The HP sequence for Bold On is 27, 40, 115, 51, 66: column 5 holds its last byte, and column
    // 6 is null and not 0, since 0 can be a byte of a sequence.
    EXPECT_EQ(cell(6, 5).toInt(), 66);
    EXPECT_TRUE(cell(6, 6).isNull());

    // The graphic printer: its longer PR_DATA read as the record's 352 bytes.
    form->DataTable->Next();
    EXPECT_FALSE(form->ChkBoxDraft->isChecked());
    // The tab with the sequences follows the text flag, which printer 2 does not have.
    EXPECT_FALSE(form->MainPgCtrl->isTabVisible(form->MainPgCtrl->indexOf(form->TabDraft)));
    EXPECT_EQ(form->Record().ToBytes().size(), PrinterDataSize);
    EXPECT_TRUE(cell(6, 1).isNull());
}

TEST_F(PrinterFormTest, NewPrinterSavedWithoutChangesKeepsTheEscapesTheGridShows)
{
    // Inserting sets the flags and the model of a new printer but does not load the grid again.
    // Saving takes the sequences from the grid, so they end up in the new record although
    // PrinterDataRecord::NewPrinter() has none.
    form->GoInsert();
    form->DataTable->FieldByName(QStringLiteral("PR_ID")).SetAsInteger(5);
    form->DataTable->FieldByName(QStringLiteral("PR_DESC")).SetAsString(QStringLiteral("Νέος"));
    form->BtnOKClick();
    const QByteArray data = storedData(5);
    ASSERT_EQ(data.size(), PrinterDataSize);
    EXPECT_EQ(data.left(12).toHex(' '), QByteArray("00 00 00 00 01 01 00 00 02 00 00 00"));
    // The grid still showed printer 1's sequences.
    EXPECT_EQ(PrinterDataRecord::FromBytes(data).Escape(PrinterEscape::BoldOn), bytes({27, 40, 115, 51, 66}));
}

TEST_F(PrinterFormTest, ChoosingEpsonFillsTheGridWithItsDefaults)
{
    form->ComboBoxEmulation->setCurrentIndex(int(PrinterModel::Epson));
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(cell(6, 1).toInt(), 27);
    EXPECT_EQ(cell(6, 2).toInt(), 71);
    // The HP sequence had five bytes and the Epson one has two, so columns 3 to 5 must be emptied;
    // otherwise old bytes would be saved behind the new ones.
    for (int column = 3; column <= PrinterEscapeBytes; ++column)
        EXPECT_TRUE(cell(6, column).isNull()) << column;
    form->MainPgCtrl->setCurrentWidget(form->TabDraft);
    // Leaves a picture of the tab in the program folder to look at; the test does not check it.
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("printerform-draft.png")));
    form->BtnOKClick();
    const PrinterDataRecord stored = PrinterDataRecord::FromBytes(storedData(1));
    EXPECT_EQ(stored.EmulationModel, int(PrinterModel::Epson));
    EXPECT_EQ(stored.Escapes[6].Length, 2);
    EXPECT_EQ(stored.Escape(PrinterEscape::BoldOn), bytes({27, 71}));
    EXPECT_EQ(stored.Escape(PrinterEscape::Reset), bytes({27, 64}));
    // Changing the model must leave the other settings alone, so the code page index is still the
    // 1 from SetUp.
    EXPECT_EQ(stored.CodePageIndex, 1);
}

TEST_F(PrinterFormTest, BlankGridCellsAreSkippedAndValuesKeepTheirLowByte)
{
    gotoEscape(0);
    form->EscMDS->Edit();
    form->EscMDS->FieldByName(QStringLiteral("1")).SetAsInteger(27);
    // A gap between two filled cells is closed up on saving: 27, blank, 64 is stored as the two
    // bytes 27, 64.
    form->EscMDS->FieldByName(QStringLiteral("2")).Clear();
    form->EscMDS->FieldByName(QStringLiteral("3")).SetAsInteger(64);
    for (int column = 4; column <= PrinterEscapeBytes; ++column)
        form->EscMDS->FieldByName(QString::number(column)).Clear();
    form->EscMDS->Post();
    gotoEscape(1);
    form->EscMDS->Edit();
    // 256 + 12 = 268 does not fit a byte; its low byte 12 is what gets stored.
    form->EscMDS->FieldByName(QStringLiteral("1")).SetAsInteger(256 + 12);
    form->EscMDS->Post();
    EXPECT_TRUE(form->IsModified());
    form->BtnOKClick();
    const PrinterDataRecord stored = PrinterDataRecord::FromBytes(storedData(1));
    EXPECT_EQ(stored.Escape(PrinterEscape::Reset), bytes({27, 64}));
    // Just the first byte is compared, because the other cells of this row keep what they held
    // before.
    EXPECT_EQ(stored.Escape(PrinterEscape::FormFeed).left(1), bytes({12}));
}

TEST_F(PrinterFormTest, GridTakesNoNewRowsAndNoDeletions)
{
    // The grid has one row for each escape entry of the record, so both adding and deleting are
    // refused with EAbort. The Cancel after it clears away the refused insert before the deletion
    // is tried.
    EXPECT_THROW(form->EscMDS->Append(), EAbort);
    form->EscMDS->Cancel();
    EXPECT_THROW(form->EscMDS->Delete(), EAbort);
    EXPECT_EQ(form->EscMDS->RecordCount(), PrinterEscapeCount);
}

TEST_F(PrinterFormTest, DefaultPathIsWrittenAsThisComputersPathAtOnce)
{
    form->DataTable->Edit();
    // Setting the field is enough: neither Post nor BtnOKClick follows, yet the path must already
    // be in PRINTERPORT for this computer.
    form->DataTable->FieldByName(QStringLiteral("PR_PATH")).SetAsString(QStringLiteral("HP_LaserJet_4"));
    const auto portPath = [] {
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT PP_PATH FROM PRINTERPORT WHERE PR_ID = 1 AND PP_PCNAME = :PC"),
                               {{QStringLiteral("PC"), GetPCName()}});
    };
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(portPath().toString(), QStringLiteral("HP_LaserJet_4"));
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("HP_LaserJet_4"));
    // The second path must replace the first in the same row, which the count of 1 at the end
    // confirms.
    form->SetThisComputerPath(QStringLiteral("local_queue"));
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(portPath().toString(), QStringLiteral("local_queue"));
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM PRINTERPORT")).toInt(), 1);
}

TEST_F(PrinterFormTest, EveryComputersPathIsWrittenAtOnce)
{
    // Has to come before the ports form, which shows the rows of the owner's data set but does not
    // open it.
    form->OpenAllPorts();
    T_PrinterPorts ports(form);
    ports.show();
    TDataSet &rows = *form->PPortsFDS;
    ASSERT_TRUE(rows.Active());
    // The test sets no PR_ID. The row is found under PR_ID = 1 below, so the data set fills in the
    // current printer itself.
    rows.Append();
    rows.FieldByName(QStringLiteral("PP_PCNAME")).SetAsString(QStringLiteral("ΤΑΜΕΙΟ-2"));
    rows.FieldByName(QStringLiteral("PP_PATH")).SetAsString(QStringLiteral("till_printer"));
    rows.Post();
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT PP_PATH FROM PRINTERPORT WHERE PR_ID = 1 AND PP_PCNAME = 'ΤΑΜΕΙΟ-2'"))
                  .toString(),
              QStringLiteral("till_printer"));
    // A deletion is written at once as well, without any saving in the printer form.
    rows.Delete();
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM PRINTERPORT")).toInt(), 0);
}

TEST_F(PrinterFormTest, LongerDataIsSavedAsTheRecordsBytes)
{
    form->DataTable->Next();
    ASSERT_EQ(form->DataTable->FieldByName(QStringLiteral("PR_ID")).AsInteger(), 2);
    // Gives the form a change to save. Without one, the test would not show that the 400 stored
    // bytes shrink to 352.
    form->ComboBoxCodePage->setCurrentIndex(2);
    form->BtnOKClick();
    const QByteArray data = storedData(2);
    ASSERT_EQ(data.size(), PrinterDataSize);
    EXPECT_EQ(PrinterDataRecord::FromBytes(data).CodePageIndex, 2);
    // The graphic flag is still 1 and the text flag 0, so cutting the data has not disturbed the
    // settings.
    EXPECT_EQ(data.mid(4, 2), bytes({1, 0}));
}

TEST_F(PrinterFormTest, MessageOneOffersTheFiscalPrintersByDescription)
{
    // Each entry is a stored value, an equals sign and the text shown for it.
    EXPECT_EQ(form->PrinterTypeLDS->Data(), QStringList({QStringLiteral("F=BitMap"), QStringLiteral("T=Draft")}));
    EXPECT_EQ(form->PrinterTypeLDS->RecordCount(), 2);
    const int before = form->DBLookupComboBox1->count();
    // Asks the system tables, because selecting from a table that does not exist would raise an
    // error.
    const auto exists = [] {
        return fb::SelectValue(DataMod->IBTransaction,
                               QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FISCALPRINTER'"))
                   .toInt()
               > 0;
    };
    if (!exists()) {
        // A database without the fiscal printers' table offers none and says nothing.
        form->UserMessage(1, 0);
        EXPECT_EQ(form->DBLookupComboBox1->count(), before);
        fb::Query(&DataMod->IBTransaction, QStringLiteral("CREATE TABLE FISCALPRINTER (FPR_ID INTEGER, FPR_DESC VARCHAR(29))"))
            .execute();
        // Firebird needs the new table committed before rows can be put into it.
        DataMod->IBTransaction.commitRetaining();
        fb::Query(&DataMod->IBTransaction,
                  QStringLiteral("INSERT INTO FISCALPRINTER (FPR_ID, FPR_DESC) VALUES (3, 'Φορολογικός Α')"))
            .execute();
        DataMod->IBTransaction.commitRetaining();
    }
    // Counted and not assumed to be 1, since the table may have been there already with rows of
    // its own.
    const int fiscal = fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM FISCALPRINTER")).toInt();
    // Message 0 must leave both lists as they are.
    form->UserMessage(0, 0);
    EXPECT_EQ(form->DBLookupComboBox1->count(), before);
    EXPECT_EQ(form->PrinterTypeLDS->RecordCount(), 2);
    form->UserMessage(1, 0);
    // Sent twice on purpose: the second message must not add the type or the printers again.
    form->UserMessage(1, 0);
    EXPECT_EQ(form->PrinterTypeLDS->Data(),
              QStringList({QStringLiteral("F=BitMap"), QStringLiteral("T=Draft"), QStringLiteral("2=Fiscal")}));
    EXPECT_EQ(form->PrinterTypeLDS->RecordCount(), 3);
    ASSERT_EQ(form->DBLookupComboBox1->count(), before + fiscal);
    const QString first = fb::SelectValue(DataMod->IBTransaction,
                                          QStringLiteral("SELECT FIRST 1 FPR_DESC FROM FISCALPRINTER ORDER BY FPR_ID"))
                              .toString();
    // The fiscal printers follow the entries already there, in the order of FPR_ID, so the first
    // one stands at index before.
    EXPECT_EQ(form->DBLookupComboBox1->itemText(before), first);
}

TEST_F(PrinterFormTest, ThePdfWriterIsOfferedWithOrWithoutPrinterQueues)
{
    // The number of queues depends on the machine. The PDF writer comes after them, so its index
    // equals their number, and with no queue it is entry 0.
    const int queues = int(QPrinterInfo::availablePrinterNames().size());
    ASSERT_EQ(form->DBLookupComboBox1->count(), queues + 1);
    EXPECT_EQ(form->DBLookupComboBox1->itemText(queues), QStringLiteral("Kestrano Print to PDF"));
    form->DBLookupComboBox1->setCurrentIndex(queues);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand to have the path written.
    Q_EMIT form->DBLookupComboBox1->activated(queues);
    DataMod->IBTransaction.commitRetaining();
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction,
                              QStringLiteral("SELECT PP_PATH FROM PRINTERPORT WHERE PR_ID = 1 AND PP_PCNAME = :PC"),
                              {{QStringLiteral("PC"), GetPCName()}})
                  .toString(),
              QStringLiteral("Kestrano Print to PDF"));
}

} // namespace
