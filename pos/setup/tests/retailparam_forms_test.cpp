/*
 * Tests the parameter windows for retail and cash register sales, whose settings are rows of
 * APPINFO holding an integer each. A test opens a window, changes it through its widgets or its
 * PrmFDS dataset, saves with ok() and reads the row back with stored(). Opening a window on a new
 * database already writes the default rows.
 */
#include "possetup_fixture.h"

#include <pos/setup/RetailParamForms.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class RetailParamTest : public PosSetupTest
{
protected:
    QVariant stored(const char *key)
    {
        return committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = '%1'").arg(QLatin1String(key)));
    }

    // Saves without the confirmation and succeeds only if no message has been collected. Earlier
    // messages count as well, so a test that provoked one must clear answers.Asked first.
    bool ok(TRetailParamBase &form)
    {
        form.SetSaveWithoutQuestion(true);
        form.ParamOKClick();
        QApplication::processEvents();
        return texts().isEmpty();
    }
};

TEST_F(RetailParamTest, ANewDatabaseGetsTheFourKeysAndTheBoxIsClear)
{
    auto &form = openAs<TRetailPrmForm>("TRetailPrmForm");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Παράμετροι Εντατικής Λιανικής"));
    // Nothing has been saved by hand at this point: opening the window stored these defaults. For
    // the series, -1 means none is chosen.
    EXPECT_EQ(stored("RETAIL_TRANSACTION").toInt(), 1);
    EXPECT_EQ(stored("RETAIL_TRANSACTION2").toInt(), -1);
    EXPECT_EQ(stored("RETAIL_DOCSERIES2").toInt(), -1);
    EXPECT_EQ(stored("RETAIL_CUSTOMER").toInt(), 0);
    EXPECT_FALSE(form.ChkPending->isChecked());
    EXPECT_EQ(form.LblCustomer->text(), QStringLiteral("-"));
    // Filling in the defaults must not count as a change by the user.
    EXPECT_FALSE(form.IsModified());
}

TEST_F(RetailParamTest, ClearingThePendingBoxStoresNoSeries)
{
    execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID) VALUES (31, 'ΑΛ', 'Αποδείξεις', 46)"));
    auto &form = openAs<TRetailPrmForm>("TRetailPrmForm");
    form.ChkPending->click();
    form.PrmFDS->FieldByName(QStringLiteral("DS2_ID")).SetAsInteger(31);
    EXPECT_TRUE(form.ChkPending->isChecked());
    form.ChkPending->click();
    // Clearing the box resets the field at once, before any save.
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("DS2_ID")).AsInteger(), -1);
    ASSERT_TRUE(ok(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored("RETAIL_DOCSERIES2").toInt(), -1);

    auto &again = openAs<TRetailPrmForm>("TRetailPrmForm");
    again.ChkPending->click();
    again.PrmFDS->FieldByName(QStringLiteral("DS2_ID")).SetAsInteger(31);
    ASSERT_TRUE(ok(again)) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored("RETAIL_DOCSERIES2").toInt(), 31);
    auto &third = openAs<TRetailPrmForm>("TRetailPrmForm");
    // The box is ticked because a series is stored; 31 instead of -1 is enough.
    EXPECT_TRUE(third.ChkPending->isChecked());
}

TEST_F(RetailParamTest, TheCustomerIsChosenByItsCode)
{
    // ACC_TYPE 2 marks a customer and 1 a supplier; the two accounts differ in type so that the
    // lookup has one to refuse.
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (77, 2, 'Π100', 'Πελάτης Λιανικής')"));
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (78, 1, 'Π200', 'Προμηθευτής')"));
    auto &form = openAs<TCashRegisterPrmForm>("TCashRegisterPrmForm");
    EXPECT_EQ(stored("CR_DOCSERIES").toInt(), 0);
    EXPECT_EQ(stored("CR_CUSTOMER").toInt(), 0);
    form.EdCustomer->setText(QStringLiteral("Π200"));
    form.CustomerCodeEntered();
    ASSERT_EQ(texts().size(), 1) << "a supplier is not a customer";
    answers.Asked.clear();
    // The refused code leaves the customer at 0, the value for none.
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("ACC_ID")).AsInteger(), 0);
    form.EdCustomer->setText(QStringLiteral("Π100"));
    form.CustomerCodeEntered();
    EXPECT_EQ(form.LblCustomer->text(), QStringLiteral("Πελάτης Λιανικής"));
    ASSERT_TRUE(ok(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored("CR_CUSTOMER").toInt(), 77);
}

} // namespace
