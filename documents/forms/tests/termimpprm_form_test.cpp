/*
 * Opens the terminal import settings window on an empty set of settings, checks the defaults it
 * shows, ticks item import, adds one VAT translation and confirms. The stored settings and the
 * VATREF row are then read back.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/TermImpPrmForm.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>

#include <gtest/gtest.h>

class TermImpPrmFormTest : public DocFormsTest
{
protected:
    // The fallbacks "?" and -99 differ from every value expected below, so a setting that was
    // never written cannot pass for a stored one.
    static QString stored(const char *key) { return GetAppInfoValue(QLatin1String(key), QStringLiteral("?")); }
    static int storedInt(const char *key) { return GetAppInfoInt(QLatin1String(key), -99); }
};

TEST_F(TermImpPrmFormTest, DefaultsAreShownAndSavedWithTheVatTranslation)
{
    // The VAT row has to exist before the window opens, as the translation added later refers to
    // it.
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    auto &form = static_cast<TTermImpPrmForm &>(open("TTermImpPrmForm"));
    EXPECT_FALSE(form.impItCbox->isChecked());
    EXPECT_FALSE(form.PrefixCBox->isEnabled());
    EXPECT_FALSE(form.Pages->isTabVisible(1));
    EXPECT_EQ(form.PrmFDS->FieldByName(QStringLiteral("CHKFIELDID")).AsInteger(), 1);
    EXPECT_TRUE(form.PrmFDS->FieldByName(QStringLiteral("GLID")).IsNull());

    // Ticking item import enables the prefix box and shows the second tab, both of which were
    // closed off above.
    form.impItCbox->click();
    EXPECT_TRUE(form.PrefixCBox->isEnabled());
    EXPECT_TRUE(form.Pages->isTabVisible(1));
    form.PrmFDS->FieldByName(QStringLiteral("PREFOTHER")).SetAsString(QStringLiteral("T"));
    form.VatRefFDS->Append();
    form.VatRefFDS->FieldByName(QStringLiteral("VAT_ID")).SetAsInteger(1);
    form.VatRefFDS->FieldByName(QStringLiteral("VR_DATA")).SetAsString(QStringLiteral("A"));
    form.VatRefFDS->Post();
    form.ParamOKClick();
    QApplication::processEvents();
    EXPECT_EQ(stored("TERM_IMPORT_ITEM"), QStringLiteral("T"));
    EXPECT_EQ(stored("TERM_ITCODE_PREFIX_OTHER"), QStringLiteral("T"));
    EXPECT_EQ(storedInt("TERM_CHKFIELD"), 1);
    EXPECT_EQ(storedInt("TERM_ITCODE_PREFIX"), 0);
    EXPECT_EQ(storedInt("TERM_IMPDOCCODEPAGE"), 0);
    // GLID was left NULL in the window and is stored as -1.
    EXPECT_EQ(storedInt("TERM_GLGROUP"), -1);
    EXPECT_EQ(committed(QStringLiteral("SELECT VAT_ID FROM VATREF WHERE RM_ID = 103 AND VR_DATA = 'A'")).toInt(), 1);
}
