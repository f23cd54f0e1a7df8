/*
 * Checks which printers the two choice dialogs list and which path and record they give for the
 * one chosen. The fixture fills PRINTER with four known printers, and the tests add PRINTERPORT
 * rows before opening a dialog, since a path set for this computer takes the place of the
 * printer's own. T_PrintPrmForm lists text printers and T_WinPrintPrmForm graphic ones, both going
 * by the flags inside PR_DATA. PrinterPathOnThisComputer is held to the same path rule without a
 * dialog.
 */
#include <framework/printing/printers/PrinterChoiceDialogs.h>
#include <framework/printing/printers/PrinterPath.h>

#include <testsupport/datamodfixture.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Builds PR_DATA through the record's own writer, so the test rows follow its byte layout without
// repeating it.
QByteArray recordBytes(bool graphic, bool text, int codePage = 0)
{
    PrinterDataRecord record;
    record.GraphicsPrinter = graphic ? 1 : 0;
    record.TextPrinter = text ? 1 : 0;
    record.CodePageIndex = codePage;
    return record.ToBytes();
}

// Printers 1 (graphic, path "laser"), 2 (text, code page 851, path "draft"), 3
// (graphic, path "office", a PR_DATA longer than the record) and 4 (neither).
class PrinterChoiceTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Only these four: the PDF writer a new site starts with is not among them.
        exec(QStringLiteral("DELETE FROM PRINTER"));
        addPrinter(1, QStringLiteral("Laser γραφείου"), QStringLiteral("laser"), recordBytes(true, false));
        addPrinter(2, QStringLiteral("Κρουστικός"), QStringLiteral("draft"), recordBytes(false, true, 2));
        addPrinter(3, QStringLiteral("Λογιστήριο"), QStringLiteral("office"),
                   recordBytes(true, false) + QByteArray(100, char(1)));
        // Empty data is stored as NULL by addPrinter, so this printer has neither flag set and
        // belongs in neither list.
        addPrinter(4, QStringLiteral("Κανένας"), QStringLiteral("none"), QByteArray());
    }

    static void exec(const QString &sql, const QVariantMap &params = {})
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.execute();
        // Commits but keeps the transaction open, so the dialogs can go on using the same one.
        DataMod->IBTransaction.commitRetaining();
    }

    static void addPrinter(int id, const QString &description, const QString &path, const QByteArray &data)
    {
        exec(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC, PR_PATH, PR_DATA) VALUES (:ID, :D, :P, :DATA)"),
             {{QStringLiteral("ID"), id},
              {QStringLiteral("D"), description},
              {QStringLiteral("P"), path},
              {QStringLiteral("DATA"), data.isEmpty() ? QVariant() : QVariant(data)}});
    }

    static void addPort(int id, const QString &pcName, const QVariant &path)
    {
        exec(QStringLiteral("INSERT INTO PRINTERPORT (PR_ID, PP_PCNAME, PP_PATH) VALUES (:ID, :PC, :P)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("PC"), pcName}, {QStringLiteral("P"), path}});
    }
};

TEST_F(PrinterChoiceTest, TextDialogListsOnlyTextPrintersAndPreselectsTheFirst)
{
    T_PrintPrmForm dialog;
    dialog.show();
    ASSERT_EQ(dialog.Printers().size(), 1);
    EXPECT_EQ(dialog.Printers().at(0).Id, 2);
    EXPECT_EQ(dialog.ComboBoxPrinter->count(), 1);
    EXPECT_EQ(dialog.ComboBoxPrinter->currentText(), QStringLiteral("Κρουστικός"));
    EXPECT_EQ(dialog.Copies(), 1);
    EXPECT_EQ(dialog.Path(), QStringLiteral("draft"));
    // Code page index 2 stands for 851; the record holds the index and the dialog shows the name.
    EXPECT_EQ(dialog.CodePage->text(), QStringLiteral("851"));
    EXPECT_EQ(dialog.Record().CodePageIndex, 2);
    EXPECT_EQ(dialog.Record().TextPrinter, 1);
}

TEST_F(PrinterChoiceTest, GraphicDialogListsGraphicPrintersAndFollowsTheChoice)
{
    // Printer 3 gets a path for this computer and printer 1 one for another computer, so just
    // printer 3's own path should be replaced.
    addPort(3, GetPCName(), QStringLiteral("office-local"));
    addPort(1, QStringLiteral("ΑΛΛΟΣ-PC"), QStringLiteral("elsewhere"));
    T_WinPrintPrmForm dialog;
    dialog.show();
    ASSERT_EQ(dialog.Printers().size(), 2);
    EXPECT_EQ(dialog.Printers().at(0).Id, 1);
    EXPECT_EQ(dialog.Printers().at(1).Id, 3);
    // Another computer's path is not this computer's.
    EXPECT_EQ(dialog.Path(), QStringLiteral("laser"));
    // Changing the choice must bring in both the path and the record of the new printer.
    dialog.ComboBoxPrinter->setCurrentIndex(1);
    EXPECT_EQ(dialog.Path(), QStringLiteral("office-local"));
    // The longer PR_DATA was cut to the record.
    EXPECT_EQ(dialog.Record().ToBytes(), recordBytes(true, false));
}

TEST_F(PrinterChoiceTest, EmptyPortPathShowsThePrintersOwnPath)
{
    // The row exists but its path is empty, which counts the same as having no row.
    addPort(2, GetPCName(), QString());
    T_PrintPrmForm dialog;
    dialog.show();
    EXPECT_EQ(dialog.Path(), QStringLiteral("draft"));
    EXPECT_EQ(PrinterPathOnThisComputer(DataMod->IBTransaction, 2), QStringLiteral("draft"));
    // The next call must read the table again, since it has to return the new path without a new
    // dialog.
    exec(QStringLiteral("UPDATE PRINTERPORT SET PP_PATH = 'draft-2' WHERE PR_ID = 2"));
    EXPECT_EQ(PrinterPathOnThisComputer(DataMod->IBTransaction, 2), QStringLiteral("draft-2"));
    // There is no printer 99, and the result is an empty path instead of an error.
    EXPECT_TRUE(PrinterPathOnThisComputer(DataMod->IBTransaction, 99).isEmpty());
}

TEST_F(PrinterChoiceTest, NoPrinterOfTheKindLeavesThePathEmpty)
{
    // Printer 2 is the only text printer, so the dialog has to open with an empty list and no
    // current choice.
    exec(QStringLiteral("DELETE FROM PRINTER WHERE PR_ID = 2"));
    T_PrintPrmForm dialog;
    dialog.show();
    EXPECT_EQ(dialog.ComboBoxPrinter->count(), 0);
    EXPECT_TRUE(dialog.Path().isEmpty());
}

} // namespace
