#pragma once

#include <testsupport/docforms/docforms_fixture.h>

#include <QString>

#include <iosfwd>
#include <string>

#include <gtest/gtest.h>

class TFDBGrid;
class TReceiptForm;

// One payment typed into its window: the party's code, the amount and the pay mode's code.
struct TTypedPayment
{
    const char *Name;
    bool Supplier;
    const char *Party;
    const char *Amount;
    const char *ModeCode;
};
void PrintTo(const TTypedPayment &payment, std::ostream *out);
std::string TypedPaymentName(const testing::TestParamInfo<TTypedPayment> &info);

// A payment of 50 to S001 in cash (21) in "Αποδείξεις Πληρωμής" and a receipt of 15
// from C001 in cash (1) in "Αποδείξεις Είσπραξης".
extern const TTypedPayment TypedPayments[2];

// The fixture of the tests that type a payment into "Αποδείξεις Είσπραξης" and
// "Αποδείξεις Πληρωμής": a document session, the series ΑΕ (901, customer receipts)
// and ΑΠ (903, supplier payments), the customer C001 (ACC_ID 101) and the supplier
// S001 (ACC_ID 201).
class PaymentWindowTest : public DocFormsTest
{
protected:
    static constexpr int CustomerSeries = 901;
    static constexpr int SupplierSeries = 903;

    void SetUp() override;
    // The supplier's or the customer's window on its series, shown and active.
    TReceiptForm &openedPayments(bool supplier);
    // As a clerk types, 30 ms a key: the party's code and Enter, a click on the payment
    // lines, the amount and Enter, the pay mode's code and Enter.
    static void typePayment(TReceiptForm &form, const QString &party, const QString &amount, const QString &modeCode);
    // The text cell (row, column of field name) of grid shows.
    static QString cell(TFDBGrid &grid, int row, const char *name);
    // A number as a cell or box shows it ("1.234,50" or "1234.50").
    static double shown(QString text);
};
