/*
 * Checks the rules the pay mode window applies to codes, flags, card boxes and deletion. The tests
 * store their rows by SQL before calling form(), so the window finds them when it opens. They then
 * change a stored or new record, save it through the record cycle and compare the result with the
 * PAYMODE table.
 */
#include "possetup_fixture.h"

#include <pos/setup/PosPaymodeForm.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/ui/MessageRequest.h>

#include <QApplication>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

// Opens the pay mode window and puts it on a stored or a new record.
class PosPaymodeTest : public PosSetupTest
{
protected:
    TPOSPaymodeForm &form() { return openAs<TPOSPaymodeForm>("TPOSPaymodeForm"); }

    void storeMode(int id, int code, int kind, int flag = 0, const char *enablePos = "F")
    {
        // The id also ends the description, because arg replaces both uses of %1.
        execute(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID, PM_FLAG, PM_ENABLEPOS) "
                               "VALUES (%1, %2, 'Τρόπος %1', 1, %3, %4, '%5')")
                    .arg(id)
                    .arg(code)
                    .arg(kind)
                    .arg(flag)
                    .arg(QLatin1String(enablePos)));
    }

    void at(TPOSPaymodeForm &f, int id)
    {
        // A throw ends the test here, where a gtest ASSERT would only leave this helper.
        if (!f.PaymodeFDS->Locate(QStringLiteral("PM_ID"), id))
            throw std::runtime_error("pay mode not listed");
        QApplication::processEvents();
    }

    // The row is left unposted in insert state; the caller saves it or changes it further.
    void fillNew(TPOSPaymodeForm &f, int code, int kind)
    {
        f.GoInsert();
        f.PaymodeFDS->FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(code);
        f.PaymodeFDS->FieldByName(QStringLiteral("PM_DESC")).SetAsString(QStringLiteral("Νέος"));
        f.PaymodeFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(kind);
    }
};

TEST_F(PosPaymodeTest, ASupplierPayModesCodeIsRefusedAndTheRecordStaysInEdit)
{
    // Code 7 is taken by a mode of kind 21, which the window doesn't list but still checks new
    // codes against.
    storeMode(50, 7, 21);
    TPOSPaymodeForm &f = form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Τρόποι Είσπραξης POS"));
    EXPECT_FALSE(f.PaymodeFDS->Locate(QStringLiteral("PM_ID"), 50)) << "supplier pay modes are not listed";
    fillNew(f, 7, 43);
    EXPECT_EQ(f.PaymodeFDS->FieldByName(QStringLiteral("CUR_ID")).AsInteger(), 1);
    EXPECT_EQ(f.PaymodeFDS->FieldByName(QStringLiteral("PM_READCARD")).AsString(), QStringLiteral("F"));
    EXPECT_FALSE(save(f));
    ASSERT_FALSE(answers.Asked.isEmpty());
    EXPECT_EQ(answers.Asked.last().text, QStringLiteral("O κωδικός χρησιμοποιείται στις πληρωμές προμηθευτών "));
    EXPECT_EQ(answers.Asked.last().icon, MessageIcon::Information);
    // The refused row stays open, so the same record can be given another code and saved below.
    // The one stored code 7 belongs to mode 50.
    EXPECT_EQ(f.PaymodeFDS->State(), dsInsert);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PAYMODE WHERE PM_CODE = 7")).toInt(), 1);

    // Two POS pay modes may share a code: cash has code 1.
    f.PaymodeFDS->FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(1);
    ASSERT_TRUE(save(f)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PAYMODE WHERE PM_CODE = 1")).toInt(), 2);
}

TEST_F(PosPaymodeTest, SavingKeepsOnlyTheOverPaymentBit)
{
    // Flag 6 is binary 110: the lowest bit is clear, so the box is off and saving keeps 6 & 1 = 0.
    // Ticking the box then stores 1.
    storeMode(60, 8, 44, 6);
    TPOSPaymodeForm &f = form();
    at(f, 60);
    EXPECT_FALSE(f.ChkOverPay->isChecked());
    ASSERT_TRUE(save(f)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PM_FLAG FROM PAYMODE WHERE PM_ID = 60")).toInt(), 0);
    at(f, 60);
    f.ChkOverPay->click();
    ASSERT_TRUE(save(f)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PM_FLAG FROM PAYMODE WHERE PM_ID = 60")).toInt(), 1);
}

TEST_F(PosPaymodeTest, CardTerminalBoxesBelongToTheCardPayKindAlone)
{
    storeMode(70, 9, 42, 0, "T");
    storeMode(71, 10, 43, 0, "T");
    TPOSPaymodeForm &f = form();
    at(f, 70);
    EXPECT_FALSE(f.ChkEnablePos->isHidden());
    EXPECT_FALSE(f.ChkPreloaded->isHidden());
    EXPECT_TRUE(f.ChkEnablePos->isChecked());
    f.ChkEnablePos->click();
    f.ChkPreloaded->click();
    ASSERT_TRUE(save(f)) << texts().join(u'|').toStdString();
    // One click each turned the stored T to F and the preloaded box to T.
    EXPECT_EQ(committed(QStringLiteral("SELECT PM_ENABLEPOS || PM_PRELOADED FROM PAYMODE WHERE PM_ID = 70")).toString(),
              QStringLiteral("FT"));

    at(f, 71);
    EXPECT_TRUE(f.ChkEnablePos->isHidden());
    EXPECT_TRUE(f.ChkPreloaded->isHidden());
    ASSERT_TRUE(save(f)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PM_ENABLEPOS FROM PAYMODE WHERE PM_ID = 71")).toString(),
              QStringLiteral("T"))
        << "another window's value stays";

    // A kind chosen on the record shows or hides them at once.
    f.PaymodeFDS->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(42);
    // No events are processed in between, so the boxes must follow the field change itself.
    EXPECT_FALSE(f.ChkEnablePos->isHidden());
}

TEST_F(PosPaymodeTest, CashIsNeverDeleted)
{
    // Mode 80 is the control: the same delete call that leaves mode 1 in place removes it.
    storeMode(80, 11, 45);
    TPOSPaymodeForm &f = form();
    at(f, 1);
    f.SetSaveWithoutQuestion(true);
    f.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PAYMODE WHERE PM_ID = 1")).toInt(), 1);
    EXPECT_TRUE(f.PaymodeFDS->Locate(QStringLiteral("PM_ID"), 1));
    at(f, 80);
    f.GoDelete();
    QApplication::processEvents();
    EXPECT_FALSE(f.PaymodeFDS->Locate(QStringLiteral("PM_ID"), 80)) << "another mode is deleted";
}

} // namespace
