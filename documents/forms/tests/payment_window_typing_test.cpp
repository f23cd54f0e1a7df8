// The receipt and payment windows typed into as a clerk types: keys 30 ms apart
// through the event loop, a click between them; what the screen shows, what is
// stored and what the document's total says must agree with what was typed.
#include <testsupport/docforms/paymentwindowtyping.h>

#include <documents/forms/ReceiptForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class PaymentWindowTyping : public PaymentWindowTest, public testing::WithParamInterface<TTypedPayment>
{
};

// The amount typed, Enter, the pay mode's code, Enter: the code chooses the mode and the
// amount stays, on the screen, in the payment row and in the document's total.
TEST_P(PaymentWindowTyping, AModeCodeTypedAfterTheAmountChoosesTheModeAndKeepsTheAmount)
{
    const TTypedPayment &c = GetParam();
    TReceiptForm &form = openedPayments(c.Supplier);
    ASSERT_EQ(form.GetState(), T_GenBase::fsInsert) << form.LastRefusal().toStdString();
    const double amount = QString::fromLatin1(c.Amount).toDouble();
    const int mode = committed(QStringLiteral("SELECT PM_ID FROM PAYMODE WHERE PM_CODE = %1").arg(QLatin1String(c.ModeCode)))
                         .toInt();
    ASSERT_NE(mode, 0);

    typePayment(form, QLatin1String(c.Party), QLatin1String(c.Amount), QLatin1String(c.ModeCode));
    TFDBGrid &grid = *form.DetailGrid;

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

INSTANTIATE_TEST_SUITE_P(Windows, PaymentWindowTyping, testing::ValuesIn(TypedPayments), TypedPaymentName);

} // namespace
