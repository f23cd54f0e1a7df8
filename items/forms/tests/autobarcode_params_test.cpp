/*
 * These tests cover the numbering parameters of automatic barcodes: how many codes a prefix leaves
 * room for, and the window that edits the prefix and the last number used. The window recalculates
 * its capacity as the fields change and writes to the application settings after a confirmation.
 * The barcode generator reads the same settings, so a saved change decides the next code.
 */
#include "autobarcode_fixture.h"

#include <items/forms/AutoBarcodePrm.h>
#include <items/variants/AutoEanBarcode.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/AppInfo.h>

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The counts are 64-bit because a short prefix leaves up to 10^12 numbers.
struct CapacityCase
{
    const char *prefix;
    qint64 lastNo;
    qint64 maximum;
    qint64 remaining;
};

class AutoBarcodeCapacityTest : public ::testing::TestWithParam<CapacityCase>
{
};

TEST_P(AutoBarcodeCapacityTest, TenToTheFreePositionsLessTheNumbersUsed)
{
    const TAutoBarcodeCapacity capacity = AutoBarcodeCapacity(QString::fromLatin1(GetParam().prefix), GetParam().lastNo);
    EXPECT_EQ(capacity.Maximum, GetParam().maximum);
    EXPECT_EQ(capacity.Remaining, GetParam().remaining);
}

// A code has 12 digits before its check digit, so the maximum is 10^(12 - prefix length) and the
// remainder is maximum - last number - 1. Prefix 200010 with last number 41 gives 1000000 - 41 - 1
// = 999958. A prefix of 12 or more digits has a maximum of 1, and the remainder may go below zero:
// 1 - 3 - 1 = -3.
INSTANTIATE_TEST_SUITE_P(Cases, AutoBarcodeCapacityTest,
                         ::testing::Values(CapacityCase{"200010", 0, 1000000, 999999},
                                           CapacityCase{"200010", 41, 1000000, 999958},
                                           CapacityCase{"2", 0, 100000000000LL, 99999999999LL},
                                           CapacityCase{"", 5, 1000000000000LL, 999999999994LL},
                                           CapacityCase{"200010000000", 0, 1, 0},
                                           CapacityCase{"2000100000001", 3, 1, -3}));

using AutoBarcodePrmTest = AutoBarcodeTest;

TEST_F(AutoBarcodePrmTest, TheWindowShowsTheDefaultsSavesAndShowsItsValuesAgain)
{
    {
        // QPointer becomes null if the form is destroyed earlier, and the delete below then does
        // nothing.
        QPointer<TAutoItemBarcodePrm> form = new TAutoItemBarcodePrm;
        form->show();
        EXPECT_EQ(form->EdPrefix->text(), QStringLiteral("200010"));
        EXPECT_EQ(form->EdLastNo->text(), QStringLiteral("0"));
        EXPECT_EQ(form->EdMaximum->text(), QStringLiteral("1000000"));
        EXPECT_EQ(form->EdRemaining->text(), QStringLiteral("999999"));

        form->PrmFDS->Edit();
        form->PrmFDS->FieldByName(QStringLiteral("EANPREFIX")).SetAsString(QStringLiteral("2"));
        form->PrmFDS->FieldByName(QStringLiteral("EANLASTNO")).SetAsInteger(41);
        // Beyond the 32-bit range, in full.
        EXPECT_EQ(form->EdMaximum->text(), QStringLiteral("100000000000"));
        // One prefix digit leaves 11 positions: 100000000000 - 41 - 1 = 99999999958.
        EXPECT_EQ(form->EdRemaining->text(), QStringLiteral("99999999958"));
        form->ParamOKClick();
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Να καταχωρηθούν οι μεταβολές;")));
        delete form.data();
    }
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("AUTOBARCODE_EANPRM_PREFIX"), QString()), QStringLiteral("2"));
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1), 41);

    TAutoItemBarcodePrm again;
    again.show();
    EXPECT_EQ(again.EdPrefix->text(), QStringLiteral("2"));
    EXPECT_EQ(again.EdLastNo->text(), QStringLiteral("41"));
    EXPECT_EQ(again.EdRemaining->text(), QStringLiteral("99999999958"));
    // The next automatic barcode follows the stored parameters.
    EXPECT_EQ(NewAutoEanBarcode(), AutoEanCode(QStringLiteral("2"), 42));
    // The call above used number 42, so this one gets 43: the prefix 2 and 43 padded to 11 digits.
    // left(12) cuts off the check digit.
    EXPECT_EQ(NewAutoEanBarcode().left(12), QStringLiteral("200000000043"));
}

TEST_F(AutoBarcodePrmTest, LeavingWithoutConfirmingStoresNothing)
{
    // Set before the click, so that the save question is answered with No.
    answers = {mrNo};
    QPointer<TAutoItemBarcodePrm> form = new TAutoItemBarcodePrm;
    form->show();
    form->PrmFDS->Edit();
    form->PrmFDS->FieldByName(QStringLiteral("EANLASTNO")).SetAsInteger(500);
    form->ParamOKClick();
    delete form.data();
    // The fallback -1 would mean that no number is stored. The expected 0 is the default, so the
    // typed 500 was dropped.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("AUTOBARCODE_EANPRM_LASTNO"), -1), 0);
}

} // namespace
