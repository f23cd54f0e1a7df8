// The receipt and payment windows typed into as a clerk types: keys 30 ms apart
// through the event loop, a click between them; what the screen shows, what is
// stored and what the document's total says must agree with what was typed.
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/ReceiptForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PaymentCase
{
    const char *Name;
    bool Supplier;
    const char *Party;
    const char *Amount;
    const char *ModeCode;
};

void PrintTo(const PaymentCase &c, std::ostream *out)
{
    *out << c.Name;
}

// A number as a cell or box shows it ("1.234,50" or "1234.50").
double shown(QString text)
{
    text.remove(QChar(0x00A0));
    if (text.contains(u','))
        text.remove(u'.').replace(u',', u'.');
    return text.toDouble();
}

class PaymentWindowTyping : public DocFormsTest, public testing::WithParamInterface<PaymentCase>
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (901, 'ΑΕ', 'Εισπράξεις', 81, 1, 'T', 0, 0)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                               "VALUES (903, 'ΑΠ', 'Πληρωμές', 61, 1, 'T', 0, 0)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (101, 2, 'C001', 'Πελάτης', 1)"));
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                               "VALUES (201, 1, 'S001', 'Προμηθευτής', 1)"));
    }

    TReceiptForm &opened(bool supplier)
    {
        TReceiptForm *form = nullptr;
        if (supplier)
            form = new TReceiptSupplierForm;
        else
            form = new TReceiptCustomerForm;
        windows.append(form);
        form->DefaultSeries = supplier ? 903 : 901;
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        QApplication::processEvents();
        return *form;
    }

    static QString cell(TFDBGrid &grid, int row, const char *name)
    {
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            if (grid.Model().FieldAt(column)->FieldName() == QLatin1String(name))
                return grid.model()->index(row, column).data().toString();
        return QStringLiteral("<no column %1>").arg(QLatin1String(name));
    }
};

// The amount typed, Enter, the pay mode's code, Enter: the code chooses the mode and the
// amount stays, on the screen, in the payment row and in the document's total.
TEST_P(PaymentWindowTyping, AModeCodeTypedAfterTheAmountChoosesTheModeAndKeepsTheAmount)
{
    const PaymentCase &c = GetParam();
    TReceiptForm &form = opened(c.Supplier);
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert) << form.LastRefusal().toStdString();
    const double amount = QString::fromLatin1(c.Amount).toDouble();
    const int mode = committed(QStringLiteral("SELECT PM_ID FROM PAYMODE WHERE PM_CODE = %1").arg(QLatin1String(c.ModeCode)))
                         .toInt();
    ASSERT_NE(mode, 0);

    form.EdPartyCode->setFocus();
    QApplication::processEvents();
    TFDBGrid &grid = *form.DetailGrid;
    TPacedInput input;
    input.Keys(QLatin1String(c.Party) + QStringLiteral("{Enter}"))
        .Click(grid.viewport(), QPoint(grid.viewport()->width() / 2, grid.viewport()->height() / 2))
        .Keys(QLatin1String(c.Amount) + QStringLiteral("{Enter}") + QLatin1String(c.ModeCode) + QStringLiteral("{Enter}"))
        .Play();

    ASSERT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    ASSERT_GE(grid.model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(shown(cell(grid, 0, "PT_CURRVALUE")), amount) << cell(grid, 0, "PT_CURRVALUE").toStdString();
    EXPECT_DOUBLE_EQ(shown(cell(grid, 0, "PT_VALUE")), amount) << cell(grid, 0, "PT_VALUE").toStdString();
    EXPECT_EQ(form.PaymentFDS->FieldByName(QStringLiteral("PM_ID")).AsInteger(), mode);
    EXPECT_DOUBLE_EQ(shown(form.EdPayable->text()), amount) << form.EdPayable->text().toStdString();

    ASSERT_TRUE(form.SaveRecord()) << form.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(CAST(PT_VALUE AS NUMERIC(9,2)) || '/' || PM_ID, ',') FROM PAYMENT"))
                  .toString()
                  .toStdString(),
              QStringLiteral("%1/%2").arg(amount, 0, 'f', 2).arg(mode).toStdString());
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT RC_VALUE FROM RECEIPT")).toDouble(), amount);
}

INSTANTIATE_TEST_SUITE_P(Windows, PaymentWindowTyping,
    testing::Values(PaymentCase { "SupplierPayment", true, "S001", "50", "21" },
        PaymentCase { "CustomerReceipt", false, "C001", "15", "1" }),
    [](const testing::TestParamInfo<PaymentCase> &info) { return std::string(info.param.Name); });

} // namespace
