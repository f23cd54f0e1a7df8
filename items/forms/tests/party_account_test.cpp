/*
 * Tests the record windows of customers, suppliers, expense and income accounts, which share
 * TAccountForm and differ by account type. open() makes a window the current form, get() and set()
 * work on its fields, save() reports whether the record was stored, and value() reads the database
 * afterwards. Prefixes, settings and the operator's group are put in place before a window is
 * opened, because the tests examine what it shows right after opening. Some of that state outlives
 * a window, so the order of these steps matters.
 */
#include "concurrentstation.h"
#include "party_fixture.h"

#include <items/forms/AccountExpForm.h>
#include <items/forms/AccountForms.h>
#include <items/forms/AccountIncForm.h>
#include <items/forms/CustomerForm.h>
#include <items/forms/SupplierForm.h>
#include <items/parties/AccountHiddenFields.h>
#include <items/parties/PostingNotes.h>

#include <framework/login/LoginSession.h>
#include <framework/recordforms/FilterForm.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/settings/AppSettings.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using PartyAccountTest = PartyFormTest;

TEST_F(PartyAccountTest, ANewCustomerGetsTheNextCodeOfThePrefixAndItsDefaults)
{
    addAccount(101, 2, QStringLiteral("Π0007"));
    // A supplier with a higher number under the same prefix: numbering looks at customers alone,
    // so the next code is Π0008 and not Π0043.
    addAccount(102, 1, QStringLiteral("Π0042"));
    SetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QStringLiteral("Π"));
    open(new TCustomerForm, 0);
    ASSERT_NE(form->Controller(), nullptr);
    EXPECT_EQ(get("ACC_CODE").toString(), QStringLiteral("Π0008"));
    set("ACC_NAME", QStringLiteral("Νέος πελάτης"));
    set("ACC_JOB", QStringLiteral("Έμπορος"));
    ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
    // The new id is looked up by the expected code; 0 would mean that no such row was stored.
    const int id = value(QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_CODE = 'Π0008'")).toInt();
    ASSERT_GT(id, 0);
    const auto column = [id](const char *name) {
        return value(QStringLiteral("SELECT %1 FROM ACCOUNT WHERE ACC_ID = %2").arg(QLatin1String(name)).arg(id));
    };
    // None of the columns checked from here to ACC_HIDEFIELDS was set by the test, so they show
    // the defaults of a new customer.
    EXPECT_EQ(column("ACC_TYPE").toInt(), 2);
    EXPECT_EQ(column("ACC_GLCODE").toString(), QStringLiteral("30-00-0000"));
    EXPECT_EQ(column("CN_CODE").toString(), QStringLiteral("GR"));
    EXPECT_EQ(column("ACC_VATFLAG").toInt(), 1);
    EXPECT_EQ(column("ACC_PRICEID").toInt(), 0);
    EXPECT_EQ(column("ACC_HIDEFIELDS").toString(), QStringLiteral("F"));
    // The profession typed into the customer was not in the list of professions before, and saving
    // added it there once.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTJOB WHERE AJ_DESC = 'Έμπορος'")).toInt(), 1);
}

TEST_F(PartyAccountTest, TheBalancePageSaysWhenThePartyTotalsWaitForAReUpdate)
{
    addAccount(101, 2, QStringLiteral("Π0007"));
    // Guards the starting point: had the cached setting been left on, the note checked below would
    // be empty for another reason.
    ASSERT_FALSE(AppSettings().OnlineUpdate) << "a new database posts nothing on save";
    open(new TCustomerForm, 0);
    EXPECT_EQ(form->FinancePostingNote->text(), PartyPostingNote());
    EXPECT_TRUE(form->FinancePostingNote->text().contains(QStringLiteral("Επανενημέρωση Πελατών / Προμηθευτών")));
    EXPECT_FALSE(form->FinancePostingNote->isHidden());
    form->close();

    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
    // AppSettings() answers from a cache, so the value just written has no effect until it is
    // loaded again.
    LoadAppSettings();
    open(new TSupplierForm, 0);
    EXPECT_TRUE(form->FinancePostingNote->text().isEmpty());
    EXPECT_TRUE(form->FinancePostingNote->isHidden());
    // The settings cache outlives the test's database.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("F"));
    // Reloads the cache after both settings are off, so that the next test meets the state
    // required at the top of this one.
    LoadAppSettings();
}

TEST_F(PartyAccountTest, WithoutAPrefixTheCodeStartsEmptyAndABlankNameIsRefused)
{
    open(new TCustomerForm, 0);
    // No CUSTOMER_PREFIX was set, so there is nothing to number from.
    EXPECT_TRUE(get("ACC_CODE").toString().isEmpty());
    set("ACC_CODE", QStringLiteral("K1"));
    set("ACC_NAME", QStringLiteral("   "));
    // The code is filled in, which leaves the name as the reason for the refusal; three spaces
    // count as no name.
    EXPECT_FALSE(save());
    EXPECT_TRUE(texts().contains(QStringLiteral("Δεν έχει καταχωρηθεί η επωνυμία")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE = 'K1'")).toInt(), 0);
}

// A customer code is unique among the customers: a typed duplicate is refused, the
// same code for a supplier is another account's.
TEST_F(PartyAccountTest, ATypedCodeAnotherAccountOfTheKindHoldsIsRefused)
{
    addAccount(101, 2, QStringLiteral("C001"));
    open(new TCustomerForm, 0);
    set("ACC_CODE", QStringLiteral("C001"));
    set("ACC_NAME", QStringLiteral("Δεύτερος πελάτης"));
    EXPECT_FALSE(save());
    // The whole list is compared, so the duplicate must give this message and no other.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ο κωδικός υπάρχει ήδη\r\n(C001)")});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE = 'C001'")).toInt(), 1);

    // Clears the customer's refusal, so that a failure of the supplier's save prints just its own
    // messages.
    answers.Asked.clear();
    open(new TSupplierForm, 0);
    set("ACC_CODE", QStringLiteral("C001"));
    set("ACC_NAME", QStringLiteral("Προμηθευτής"));
    ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
    // Account type 1 is part of the condition because the customer's row with the same code is
    // still there.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNT WHERE ACC_CODE = 'C001' AND ACC_TYPE = 1")).toInt(), 1);
}

// The customer prefix numbered C0008 when the window opened; another station stored
// it before the save.
TEST_F(PartyAccountTest, ANumberedCustomerCodeStoredMeanwhileMovesToTheNext)
{
    addAccount(101, 2, QStringLiteral("C0007"));
    SetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QStringLiteral("C"));
    open(new TCustomerForm, 0);
    ASSERT_EQ(get("ACC_CODE").toString(), QStringLiteral("C0008"));
    // Stored after the window has already shown C0008, so the clash can be noticed only when
    // saving.
    addAccount(102, 2, QStringLiteral("C0008"));
    set("ACC_NAME", QStringLiteral("Νέος πελάτης"));
    ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
    // A code numbered by the window gives way to the next one and the operator is told both,
    // unlike a typed code, which is refused.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ο κωδικός C0008 καταχωρήθηκε στο μεταξύ σε άλλη εγγραφή.\r\n"
                                                  "Η εγγραφή αποθηκεύτηκε με τον κωδικό C0009")});
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_CODE = 'C0009'")).toString(),
              QStringLiteral("Νέος πελάτης"));
}

// Another station is storing the same customer code while this one saves: the save is
// rolled back and sent again with the next code, the new profession included.
TEST_F(PartyAccountTest, ACustomerCodeAnotherStationIsStoringMovesToTheNextWithAllItsWork)
{
    addAccount(101, 2, QStringLiteral("C0007"));
    SetAppInfoValue(QStringLiteral("CUSTOMER_PREFIX"), QStringLiteral("C"));
    open(new TCustomerForm, 0);
    ASSERT_EQ(get("ACC_CODE").toString(), QStringLiteral("C0008"));
    set("ACC_NAME", QStringLiteral("Νέος πελάτης"));
    set("ACC_JOB", QStringLiteral("Αρτοποιός"));

    // Declared outside the block so that the result outlives the station.
    bool saved = false;
    {
        // The station exists for the duration of the save and is gone when the block ends, before
        // the checks read the database.
        ConcurrentStation station(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, REC_VERSION) "
                                                 "VALUES (102, 2, 'C0008', 'Άλλος', 0)"));
        saved = save();
    }
    ASSERT_TRUE(saved) << texts().join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_CODE = 'C0009'")).toString(),
              QStringLiteral("Νέος πελάτης"));
    // The first attempt was rolled back and the second repeated it, so a count of one shows that
    // the profession was neither lost nor stored twice.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTJOB WHERE AJ_DESC = 'Αρτοποιός'")).toInt(), 1);
}

TEST_F(PartyAccountTest, ANewSupplierGetsTheDefaultLedgerAccountAndItsKeyIsStored)
{
    open(new TSupplierForm, 0);
    EXPECT_EQ(get("ACC_GLCODE").toString(), QStringLiteral("50-00-0000"));
    EXPECT_EQ(get("ACC_TYPE").toInt(), 1);
    // Nothing has been saved yet: opening the window is enough to store the default ledger account
    // under its key.
    EXPECT_EQ(value(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SUPPLIER_GLACCOUNT'")).toString(),
              QStringLiteral("50-00-0000"));
    set("ACC_CODE", QStringLiteral("Σ*"));
    // Assigning the value leaves the star as it is; SetText, the route of typed text, replaces it
    // with a number. No code starts with Σ yet, so Σ* becomes Σ1.
    EXPECT_EQ(get("ACC_CODE").toString(), QStringLiteral("Σ*"));
    form->AccountFDS->FieldByName(QStringLiteral("ACC_CODE")).SetText(QStringLiteral("Σ*"));
    EXPECT_EQ(get("ACC_CODE").toString(), QStringLiteral("Σ1"));
}

TEST_F(PartyAccountTest, TheListShowsOnlyTheWindowsType)
{
    addAccount(101, 1, QStringLiteral("S1"));
    addAccount(102, 2, QStringLiteral("C1"));
    addAccount(103, 3, QStringLiteral("E1"));
    addAccount(104, 4, QStringLiteral("I1"));
    struct Row
    {
        TAccountForm *window;
        const char *code;
    };
    for (const Row &row : {Row{new TSupplierForm, "S1"}, Row{new TCustomerForm, "C1"}, Row{new TAccountExpForm, "E1"},
                           Row{new TAccountIncForm, "I1"}}) {
        SCOPED_TRACE(row.code);
        open(row.window, 1);
        // An empty filter lifts any restriction on the list, so the single row that remains is due
        // to the window's account type.
        form->Controller()->SetFilter(QString());
        ASSERT_EQ(form->AccountFDS->RecordCount(), 1);
        EXPECT_EQ(get("ACC_CODE").toString(), QString::fromUtf8(row.code));
    }
    // After the loop, form is still the last window opened, the one for income accounts.
    EXPECT_FALSE(form->PaytypeCombo->isVisibleTo(form));
}

// A protected customer whose tax id operators of group 2 may not see.
class PartyHiddenFieldsTest : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        // Customer 101 is marked as protected and 102 is not, so the tests can tell the effect of
        // the mark from that of the group.
        addAccount(101, 2, QStringLiteral("001"), QStringLiteral("ACC_AFM, ACC_HIDEFIELDS"), QStringLiteral("'094000000', 'T'"));
        addAccount(102, 2, QStringLiteral("002"), QStringLiteral("ACC_AFM, ACC_HIDEFIELDS"), QStringLiteral("'123456783', 'F'"));
        // Despite the column's name, T in URF_ENABLED2 hides the field from group 2. An update
        // that matches no row does nothing, so the rights row has to exist already.
        exec(QStringLiteral("UPDATE USERRIGHTFIELDS SET URF_ENABLED2 = 'T' WHERE JOB_ID = 20001 AND URF_FIELDNAME = 'ACC_AFM'"));
    }
};

TEST_F(PartyHiddenFieldsTest, GroupTwoNeverReceivesTheValueAndSavingKeepsIt)
{
    // The group is set before the window opens, since the record is read and masked for the group
    // logged in.
    CurrentLoginSession().UserGroupId = 2;
    open(new TCustomerForm, 1);
    browse(101);
    EXPECT_EQ(get("ACC_AFM").toString(), TAccountHiddenFields::Mask());
    EXPECT_TRUE(form->IsFieldHiddenForGroup(QStringLiteral("ACC_AFM")));
    EXPECT_TRUE(form->EdAfm->ReadOnly());
    EXPECT_FALSE(form->HideFieldsCBox->isVisibleTo(form));
    // The protected record stays editable in its other fields, which is how the mask could reach
    // the save.
    ASSERT_TRUE(run(T_GenBase::acEdit));
    set("ACC_NAME", QStringLiteral("Αλλαγμένη επωνυμία"));
    ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
    // Saving while the mask is displayed must leave the real tax id in place rather than write the
    // mask over it.
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_AFM FROM ACCOUNT WHERE ACC_ID = 101")).toString(), QStringLiteral("094000000"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 101")).toString(),
              QStringLiteral("Αλλαγμένη επωνυμία"));
    // The same group sees the tax id of customer 102, because that record is not protected.
    browse(102);
    EXPECT_EQ(get("ACC_AFM").toString(), QStringLiteral("123456783"));
    EXPECT_FALSE(form->IsFieldHiddenForGroup(QStringLiteral("ACC_AFM")));
}

TEST_F(PartyHiddenFieldsTest, OtherGroupsSeeTheValue)
{
    for (int group : {0, 1, 3}) {
        SCOPED_TRACE(group);
        CurrentLoginSession().UserGroupId = group;
        open(new TCustomerForm, 1);
        browse(101);
        EXPECT_EQ(get("ACC_AFM").toString(), QStringLiteral("094000000"));
        // Of the groups tried here, group 0 alone is offered the box that marks a customer as
        // protected.
        EXPECT_EQ(form->HideFieldsCBox->isVisibleTo(form), group == 0);
    }
}

// A field masked for the group is no criterion of its searches: one search per
// guess would tell the value behind the mask.
TEST_F(PartyHiddenFieldsTest, TheSearchOffersNoFieldTheGroupIsNotShown)
{
    // Hides the name from group 2 as well, so the test covers a second field besides the tax id.
    exec(QStringLiteral("UPDATE USERRIGHTFIELDS SET URF_ENABLED2 = 'T' WHERE JOB_ID = 20001 AND URF_FIELDNAME = 'ACC_NAME'"));
    for (const auto &[group, masked] : {std::pair{2, true}, std::pair{1, false}}) {
        SCOPED_TRACE(group);
        CurrentLoginSession().UserGroupId = group;
        open(new TCustomerForm, 1);
        QStringList columns;
        // GoSearch blocks in a modal window, so the inspection is queued beforehand and runs
        // inside that window's event loop. It must reject the window, or GoSearch would not
        // return.
        QTimer::singleShot(0, [&columns] {
            auto *filter = qobject_cast<T_FilterForm *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves the lambda and not the test, so the check for empty columns
            // after GoSearch stops the test in that case.
            ASSERT_NE(filter, nullptr);
            // Keeps what follows the last dot, so a column given as A.ACC_AFM is compared as
            // ACC_AFM.
            for (const T_FilterForm::TFieldRow &row : filter->FieldRows())
                columns << row.Column.section(u'.', -1).toUpper();
            filter->reject();
        });
        form->GoSearch();
        ASSERT_FALSE(columns.isEmpty());
        // An unmasked field must be offered to both groups, which shows that the missing ones were
        // left out singly.
        EXPECT_TRUE(columns.contains(QStringLiteral("ACC_CODE")));
        EXPECT_EQ(columns.contains(QStringLiteral("ACC_AFM")), !masked) << columns.join(u',').toStdString();
        EXPECT_EQ(columns.contains(QStringLiteral("ACC_NAME")), !masked);
    }
}

TEST(PartyWebAddressTest, OnlyWebAddressesOpen)
{
    struct Row
    {
        const char *text;
        const char *url;
    };
    const Row rows[] = {
        {"https://www.example.gr/shop", "https://www.example.gr/shop"},
        {"www.example.gr", "http://www.example.gr"},
        {"HTTP://example.gr", "http://example.gr"},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@example.gr", ""},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TAccountForm::WebAddressOf(QString::fromUtf8(row.text)).toString(), QString::fromUtf8(row.url));
    }
}

// "Καθεστώς ΦΠΑ" on the record page: the regime picked is the one stored, and
// a stored regime is the one shown.
struct VatRegimeCase
{
    // Becomes the last part of the test's name, where gtest accepts just ASCII letters, digits and
    // underscores.
    const char *name;
    // The number stored in ACC_VATFLAG.
    int flag;
    // The wording of the regime as the combo box lists it, in UTF-8.
    const char *text;
};

class PartyVatRegimeTest : public PartyFormTest, public testing::WithParamInterface<VatRegimeCase>
{
protected:
    void pick(const QString &text)
    {
        TDBLookupComboBox *combo = form->VatFlagCombo;
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand to make the window react as it would to a click.
        Q_EMIT combo->activated(index);
    }
};

TEST_P(PartyVatRegimeTest, ANewPartyStoresThePickedRegime)
{
    const VatRegimeCase &c = GetParam();
    for (TAccountForm *window :
        std::initializer_list<TAccountForm *> { new TCustomerForm, new TSupplierForm }) {
        open(window, 0);
        SCOPED_TRACE(form->AccountType());
        ASSERT_TRUE(form->VatFlagCombo->isVisibleTo(form));
        EXPECT_TRUE(form->PanData->isAncestorOf(form->VatFlagCombo));
        // Read before the pick, so it shows the regime of a new record; in the case with flag 1
        // the pick then repeats that default.
        EXPECT_EQ(form->VatFlagCombo->currentText(), QStringLiteral("Κανονικό")) << "the default regime";
        // Type and flag make the code distinct for each window: with flag 2 the customer gets R22
        // and the supplier R12.
        const QString code = QStringLiteral("R%1%2").arg(form->AccountType()).arg(c.flag);
        set("ACC_CODE", code);
        set("ACC_NAME", QString(QStringLiteral("Καθεστώς ") + code));
        pick(QString::fromUtf8(c.text));
        ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
        EXPECT_EQ(
            value(QStringLiteral("SELECT ACC_VATFLAG FROM ACCOUNT WHERE ACC_CODE = '%1'").arg(code)).toInt(),
            c.flag);
    }
}

TEST_P(PartyVatRegimeTest, AStoredRegimeIsShownAndCanBeChanged)
{
    const VatRegimeCase &c = GetParam();
    addAccount(101, 2, QStringLiteral("C1"), QStringLiteral("ACC_VATFLAG"), QString::number(c.flag));
    open(new TCustomerForm, 1);
    browse(101);
    EXPECT_EQ(form->VatFlagCombo->currentText(), QString::fromUtf8(c.text));

    // The next flag, wrapping round: 0 gives 1, 1 gives 2 and 2 gives 0, so it is a valid regime
    // and differs from the stored one.
    const int other = (c.flag + 1) % 3;
    ASSERT_TRUE(run(T_GenBase::acEdit));
    // The label is taken from the window's own list of regimes, so the test need not know the
    // wording that belongs to the other flag.
    pick(form->VatFlagMDS->Locate(QStringLiteral("ACC_VATFLAG"), other)
            ? form->VatFlagMDS->FieldByName(QStringLiteral("VF_NAME")).AsString()
            : QString());
    ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_VATFLAG FROM ACCOUNT WHERE ACC_ID = 101")).toInt(), other);
}

// The function at the end names each case, giving for example
// Regimes/PartyVatRegimeTest.AStoredRegimeIsShownAndCanBeChanged/Islands.
INSTANTIATE_TEST_SUITE_P(Regimes, PartyVatRegimeTest,
    testing::Values(VatRegimeCase { "Exempt", 0, "Απαλλαγή" }, VatRegimeCase { "Normal", 1, "Κανονικό" },
        VatRegimeCase { "Islands", 2, "Νήσων / Παραμεθόριος" }),
    [](const testing::TestParamInfo<VatRegimeCase> &info) { return std::string(info.param.name); });

TEST_F(PartyAccountTest, RegistersTheFourWindows)
{
    // A registry of its own, so the windows found in it are those that RegisterPartyForms added.
    TFormRegistry registry;
    RegisterPartyForms(registry);
    const struct
    {
        const char *className;
        int type;
    } rows[] = {{"TCustomerForm", 2}, {"TSupplierForm", 1}, {"TAccountExpForm", 3}, {"TAccountIncForm", 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.className);
        // The test owns the created window, which is destroyed at the end of each round.
        std::unique_ptr<QWidget> window(registry.Create(QLatin1String(row.className)));
        auto *account = qobject_cast<TAccountForm *>(window.get());
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->AccountType(), row.type);
        // The class id is looked up apart from the registry, so a window can be registered and
        // still lack one; a positive number is required.
        EXPECT_EQ(GetFormClassId(QLatin1String(row.className)) > 0, true);
    }
}

} // namespace
