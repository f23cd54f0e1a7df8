/*
 * Sets up one series and one party for each side, opens the matching payment window and types a
 * payment into it, with helpers to read the grid back. SetUp's series ids are the ones
 * openedPayments selects, and its party codes are those in TypedPayments, so the three must be
 * changed together.
 */
#include "paymentwindowtyping.h"

#include <documents/forms/ReceiptForm.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

const TTypedPayment TypedPayments[2] = {
    { "SupplierPayment", true, "S001", "50", "21" },
    { "CustomerReceipt", false, "C001", "15", "1" },
};

// googletest finds this overload by argument type and prints the name instead of the raw bytes of
// the structure.
void PrintTo(const TTypedPayment &payment, std::ostream *out)
{
    *out << payment.Name;
}

// The result becomes part of the test's name, so names must be unique and made of letters and
// digits.
std::string TypedPaymentName(const testing::TestParamInfo<TTypedPayment> &info)
{
    return info.param.Name;
}

// The customer series has DK_ID 81 and the supplier series 61. Customers are accounts of type 2,
// suppliers of type 1.
void PaymentWindowTest::SetUp()
{
    DocFormsTest::SetUp();
    startDocumentSession();
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                           "VALUES (%1, 'ΑΕ', 'Εισπράξεις', 81, 1, 'T', 0, 0)")
                .arg(CustomerSeries));
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, PA_ID) "
                           "VALUES (%1, 'ΑΠ', 'Πληρωμές', 61, 1, 'T', 0, 0)")
                .arg(SupplierSeries));
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (101, 2, 'C001', 'Πελάτης', 1)"));
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_VATFLAG) "
                           "VALUES (201, 1, 'S001', 'Προμηθευτής', 1)"));
}

TReceiptForm &PaymentWindowTest::openedPayments(bool supplier)
{
    TReceiptForm *form = nullptr;
    if (supplier)
        form = new TReceiptSupplierForm;
    else
        form = new TReceiptCustomerForm;
    windows.append(form);
    // The series has to match the kind of window just created, and is set before the window is
    // shown.
    form->DefaultSeries = supplier ? SupplierSeries : CustomerSeries;
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QApplication::processEvents();
    return *form;
}

void PaymentWindowTest::typePayment(TReceiptForm &form, const QString &party, const QString &amount,
                                    const QString &modeCode)
{
    form.EdPartyCode->setFocus();
    QApplication::processEvents();
    TFDBGrid &grid = *form.DetailGrid;
    TPacedInput input;
    // For the supplier row of TypedPayments this plays S001 and Enter, a click in the middle of
    // the grid, then 50, Enter, 21, Enter.
    input.Keys(party + QStringLiteral("{Enter}"))
        .Click(grid.viewport(), QPoint(grid.viewport()->width() / 2, grid.viewport()->height() / 2))
        .Keys(amount + QStringLiteral("{Enter}") + modeCode + QStringLiteral("{Enter}"))
        .Play();
}

QString PaymentWindowTest::cell(TFDBGrid &grid, int row, const char *name)
{
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (grid.Model().FieldAt(column)->FieldName() == QLatin1String(name))
            return grid.model()->index(row, column).data().toString();
    // A wrong field name comes back as readable text, so a comparison in the test fails with the
    // name in its message.
    return QStringLiteral("<no column %1>").arg(QLatin1String(name));
}

double PaymentWindowTest::shown(QString text)
{
    text.remove(QChar(0x00A0));
    // Dots count as thousands separators only when a comma is present: "1.234,50" gives 1234.5,
    // while "50.5" stays 50.5. Text that is no number gives 0.
    if (text.contains(u','))
        text.remove(u'.').replace(u',', u'.');
    return text.toDouble();
}
