/*
 * Drives the parameter windows for stock, customers, suppliers, colours and sizes through their
 * real controls and checks what reaches the APPINFO table. The usual path is to open a window,
 * check its starting values, change controls, call ParamOKClick and let pending events run, then
 * read the stored parameters. Where a window is opened a second time, its controls must show the
 * saved values. The colour test also shows that one window's saved parameter changes the layout of
 * another.
 */
#include <testsupport/forms/itemsidefixture.h>

#include <framework/recordforms/PForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/AppInfo.h>
#include <core/settings/AppSettings.h>
#include <core/data/EAbort.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Casts an opened window to the parameter window type. It throws on a mismatch because a reference
// cannot be null, so the test fails with a message instead of crashing.
T_ParamForm &params(T_GenForm &form)
{
    auto *prm = qobject_cast<T_ParamForm *>(&form);
    if (!prm)
        throw std::runtime_error("not a parameter window");
    return *prm;
}

// Finds a child by its object name and its widget type, at any depth below the form. A control
// that has the name but another type counts as missing and throws too.
template<class Control> Control &control(QWidget &form, const char *name)
{
    auto *found = form.findChild<Control *>(QLatin1String(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

TEST_F(ItemSideTest, StockParametersSaveAndReloadAndAClearedVatBoxStoresNoCode)
{
    // The VAT code must exist and be the default before the window opens, or the combo box would
    // have no entry to select when it loads.
    execute(
        QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (91, 'Ζ', 24, 17)"));
    SetAppInfoValue(QStringLiteral("DEFAULT_VATCODE"), QStringLiteral("Ζ"));
    T_ParamForm &form = params(open("TStockPrmForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ειδικές Παράμετροι Αποθήκης"));
    EXPECT_TRUE(control<QCheckBox>(form, "ChkVat").isChecked());
    EXPECT_EQ(control<QComboBox>(form, "VatCode").currentData().toString(), QStringLiteral("Ζ"));
    // Filling the controls while loading must not count as a change by the user; the next click
    // must.
    EXPECT_FALSE(form.IsModified());

    control<QCheckBox>(form, "ChkVat").setChecked(false);
    EXPECT_TRUE(form.IsModified());
    control<QComboBox>(form, "CostMode").setCurrentIndex(1);
    control<QLineEdit>(form, "ItemCaption2").setText(QStringLiteral("Σύνθεση"));
    control<QCheckBox>(form, "PrintLabel").setChecked(true);
    form.ParamOKClick();
    QApplication::processEvents();
    // Exactly one question may be asked on saving, so an extra message also fails here.
    EXPECT_EQ(texts(), QStringList { QStringLiteral("Να καταχωρηθούν οι μεταβολές;") });
    // COALESCE makes a NULL and an empty value read alike: the test requires that no code is
    // stored, not which of the two forms is used.
    EXPECT_EQ(committed(QStringLiteral(
                            "SELECT COALESCE(PRM_VALUE, '') FROM APPINFO WHERE PRM_NAME = 'DEFAULT_VATCODE'"))
                  .toString(),
        QString());
    EXPECT_EQ(
        committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'COST_MODE'")).toInt(), 1);
    EXPECT_EQ(AppSettings().CostMode, 1) << "the settings cache follows the save";

    T_ParamForm &again = params(open("TStockPrmForm"));
    EXPECT_FALSE(control<QCheckBox>(again, "ChkVat").isChecked());
    EXPECT_EQ(control<QComboBox>(again, "CostMode").currentIndex(), 1);
    EXPECT_EQ(control<QLineEdit>(again, "ItemCaption2").text(), QStringLiteral("Σύνθεση"));
    EXPECT_TRUE(control<QCheckBox>(again, "PrintLabel").isChecked());
    // A box that was not touched must come back unchecked, which shows that saving its neighbours
    // did not switch it on.
    EXPECT_FALSE(control<QCheckBox>(again, "BarcodePerVat").isChecked());
}

TEST_F(ItemSideTest, PartyParametersSaveAndReloadWithDigitsWithinOneToFifteen)
{
    T_ParamForm &customers = params(open("TCustomerPrmForm"));
    QSpinBox &digits = control<QSpinBox>(customers, "MaxDigits");
    EXPECT_EQ(digits.value(), 15);
    EXPECT_TRUE(control<QCheckBox>(customers, "DiscountInTotal").isChecked());
    // A QSpinBox clamps to its range instead of refusing a value: 20 becomes 15 and 0 becomes 1.
    // The value kept for saving, 8, differs from both limits, so the later checks cannot pass by
    // clamping alone.
    digits.setValue(20);
    EXPECT_EQ(digits.value(), 15);
    digits.setValue(0);
    EXPECT_EQ(digits.value(), 1);
    digits.setValue(8);
    control<QLineEdit>(customers, "OwnText").setText(QStringLiteral("ΠΕΛ"));
    control<QCheckBox>(customers, "DiscountInTotal").setChecked(false);
    customers.ParamOKClick();
    QApplication::processEvents();
    // The fallback 0 lies outside the allowed range, so a parameter that was never written cannot
    // be mistaken for a saved one.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("CUSTOMERCODE_MAXDIGITS"), 0), 8);
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QString()), QStringLiteral("ΠΕΛ"));
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("ACCOUNTDISC_INTOTAL"), QString()), QStringLiteral("F"));

    T_ParamForm &again = params(open("TCustomerPrmForm"));
    EXPECT_EQ(control<QSpinBox>(again, "MaxDigits").value(), 8);
    EXPECT_EQ(control<QLineEdit>(again, "OwnText").text(), QStringLiteral("ΠΕΛ"));
    EXPECT_FALSE(control<QCheckBox>(again, "DiscountInTotal").isChecked());

    T_ParamForm &suppliers = params(open("TSupplierPrmForm"));
    EXPECT_EQ(suppliers.windowTitle(), QStringLiteral("Ειδικές Παράμετροι Προμηθευτών"));
    control<QCheckBox>(suppliers, "OwnSwitch").setChecked(true);
    suppliers.ParamOKClick();
    QApplication::processEvents();
    EXPECT_EQ(GetAppInfoValue(QStringLiteral("SUPPLIER_REMAIN"), QString()), QStringLiteral("T"));
    // The supplier digits were not changed, yet they must be found as 15 and not as the fallback
    // 0. The 8 saved for customers must not show up here, as the two windows use separate
    // parameters.
    EXPECT_EQ(GetAppInfoInt(QStringLiteral("SUPPLIERCODE_MAXDIGITS"), 0), 15);
}

TEST_F(ItemSideTest, ColourParametersRefuseSizesOutsideOneToFortyEightAndSave)
{
    T_ParamForm &form = params(open("TColorPrmForm"));
    TField &number = form.PrmFDS->FieldByName(QStringLiteral("SIZE_NUMBER"));
    EXPECT_EQ(number.AsInteger(), 48);
    EXPECT_FALSE(control<QCheckBox>(form, "ChkColorEnable").isChecked());
    // The dataset has to be in edit state before a field is written directly, as the loop does
    // without going through a control.
    form.PrmFDS->Edit();
    // The two values lie just outside the limits, one below 1 and one above 48.
    for (int refused : { 0, 49 }) {
        // Earlier messages are cleared so that texts() holds only the one for the value being
        // tried.
        answers.Asked.clear();
        EXPECT_THROW(number.SetAsInteger(refused), EAbort) << refused;
        EXPECT_EQ(texts(), QStringList { QStringLiteral("Εκτός ορίων") }) << refused;
    }
    // The refusal of 49 is forgotten and the edit continues: a refused value must not prevent a
    // valid one from being saved.
    answers.Asked.clear();
    number.SetAsInteger(10);
    control<QCheckBox>(form, "ChkColorEnable").setChecked(true);
    form.ParamOKClick();
    QApplication::processEvents();
    EXPECT_EQ(
        committed(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'SIZE_NUMBER'")).toInt(), 10);
    EXPECT_EQ(
        committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'COLOR_ENABLE'")).toString(),
        QStringLiteral("T"));

    // The size editor now shows code, description and ten size columns.
    auto *sizes = qobject_cast<T_GenForm *>(&open("TSizesForm"));
    ASSERT_NE(sizes, nullptr);
    // The columns are read from a window opened after the save, since they depend on the stored
    // size number: 2 fixed columns + 10 sizes = 12, the last one being SZ_10.
    const QList<TDBGrid::TColumn> columns = sizes->MasterGrid->Columns();
    ASSERT_EQ(columns.size(), 12);
    EXPECT_EQ(columns.last().FieldName, QStringLiteral("SZ_10"));
    EXPECT_EQ(columns.last().Title, QStringLiteral("10"));
}

} // namespace
