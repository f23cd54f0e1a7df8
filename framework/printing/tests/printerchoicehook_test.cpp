#include <framework/printing/PrinterChoice.h>
#include <framework/printing/printers/PrinterChoiceDialogs.h>
#include <framework/printing/printers/PrinterForms.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The report dialog's printer choice, answered by the printer choice dialogs.
class PrinterChoiceHookTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // The text printer alone: the PDF writer a new site starts with is taken away.
        fb::Query(&DataMod->IBTransaction, QStringLiteral("DELETE FROM PRINTER")).execute();
        PrinterDataRecord text;
        text.TextPrinter = 1;
        text.CodePageIndex = 1;
        text.Escapes[6].SetSequence(QByteArrayLiteral("\x1bG"));
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC, PR_PATH, PR_DATA) VALUES (3, 'Κρουστικός', 'epson_lx', :DATA)"));
        query.setParam(QStringLiteral("DATA"), text.ToBytes());
        query.execute();
        DataMod->IBTransaction.commitRetaining();
        InstallPrinterChoiceDialogs();
    }

    // Runs act on the choice dialog as soon as it shows, then ends it with result.
    static void whenShown(std::function<void(T_PrinterChoiceForm &)> act, int result)
    {
        QTimer::singleShot(0, [act, result] {
            auto *dialog = qobject_cast<T_PrinterChoiceForm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
            dialog->done(result);
        });
    }

    const TScopedHook<TPrinterChoiceDialog> m_hook{PrinterChoiceDialog()};
};

TEST_F(PrinterChoiceHookTest, TextChoiceHandsOverRecordPathCopiesAndTypeFaces)
{
    whenShown(
        [](T_PrinterChoiceForm &dialog) {
            dialog.CopiesEdit->setValue(3);
            static_cast<T_PrintPrmForm &>(dialog).cboxCondensed->setChecked(true);
        },
        1);
    TPrinterChoice choice;
    ASSERT_TRUE(PrinterChoiceDialog()(TPrinterKind::Text, nullptr, choice));
    EXPECT_EQ(choice.Path, QStringLiteral("epson_lx"));
    EXPECT_EQ(choice.Copies, 3);
    EXPECT_TRUE(choice.Condensed);
    EXPECT_FALSE(choice.Elite);
    EXPECT_EQ(choice.Record.CodePageIndex, 1);
    EXPECT_EQ(choice.Record.Escape(PrinterEscape::BoldOn), QByteArrayLiteral("\x1bG"));
}

TEST_F(PrinterChoiceHookTest, CancelledOrEmptyGraphicChoiceGivesNoPrinter)
{
    whenShown([](T_PrinterChoiceForm &) {}, 2);
    TPrinterChoice choice;
    EXPECT_FALSE(PrinterChoiceDialog()(TPrinterKind::Text, nullptr, choice));

    // No graphic printer is defined: OK hands over an empty path.
    whenShown([](T_PrinterChoiceForm &) {}, 1);
    ASSERT_TRUE(PrinterChoiceDialog()(TPrinterKind::Graphic, nullptr, choice));
    EXPECT_TRUE(choice.Path.isEmpty());
}

} // namespace
