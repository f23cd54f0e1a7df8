/*
 * Checks what the customer window does around a tax id: the duplicate warning on saving, the
 * registry button and the map button. The warning tests save through the record cycle and compare
 * the logged message boxes with the expected text. The button tests replace the lookup and dialog
 * hooks with lambdas, so no outside service or real dialog is involved, and steer them through
 * captured local variables. After a refusal the dataset must still be in browse state; after an
 * acceptance the fields are compared and the record is saved.
 */
#include "party_fixture.h"

#include <items/forms/CustomerForm.h>
#include <items/parties/PartyLookupHooks.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>

#include <testsupport/scopedhook.h>

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The warning continues with the code and name of the account found, joined by a comma.
const QString Warning = QStringLiteral("Ο Αριθμός Φορ. Μητρώου είναι ήδη καταχωρήμένος \r\n");

// Customers "Β1" and "Α2" share a tax id, customer "Γ3" has one of its own and a
// supplier carries a fourth.
class PartyTaxIdTest : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so it has to be checked
        // here before rows are inserted.
        if (HasFatalFailure())
            return;
        // The codes run against the ids on purpose: Α2 has the higher id but sorts before Β1, so a
        // search ordered by id would name the wrong account in the warning.
        addAccount(101, 2, QStringLiteral("Β1"), QStringLiteral("ACC_AFM"), QStringLiteral("'094000000'"));
        addAccount(102, 2, QStringLiteral("Α2"), QStringLiteral("ACC_AFM, ACC_HIDEFIELDS"), QStringLiteral("'094000000', 'T'"));
        addAccount(103, 2, QStringLiteral("Γ3"), QStringLiteral("ACC_AFM"), QStringLiteral("'123456783'"));
        addAccount(201, 1, QStringLiteral("Σ1"), QStringLiteral("ACC_AFM"), QStringLiteral("'000000000'"));
    }

    // Saves a new customer with this tax id; the warnings shown on the way.
    QStringList saveNew(const QString &code, const QString &taxId)
    {
        open(new TCustomerForm, 0);
        set("ACC_CODE", code);
        set("ACC_NAME", QStringLiteral("Νέος πελάτης"));
        set("ACC_AFM", taxId);
        // Drops what was logged while opening and filling in, so the returned texts come from the
        // save alone.
        answers.Asked.clear();
        EXPECT_TRUE(save()) << texts().join(u'\n').toStdString();
        // toString turns a NULL column into an empty string, so the row without a tax id passes
        // whether NULL or an empty text was stored.
        EXPECT_EQ(value(QStringLiteral("SELECT ACC_AFM FROM ACCOUNT WHERE ACC_CODE = '%1' AND ACC_TYPE = 2").arg(code)).toString(),
                  taxId);
        return texts();
    }
};

TEST_F(PartyTaxIdTest, ANewAccountIsWarnedAboutTheFirstOtherAccountOfItsTypeAndStillSaved)
{
    struct Row
    {
        const char *code;
        const char *taxId;
        QStringList warnings;
    };
    // Ν1 shares its number with both Β1 and Α2 but gets a single warning, naming Α2. The later
    // rows also show that a match of another account type and an empty tax id raise none.
    const Row rows[] = {
        {"Ν1", "094000000", {Warning + QStringLiteral("Α2,Συναλλασσόμενος Α2")}},
        {"Ν2", "000000000", {}}, // only a supplier carries it
        {"Ν3", "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(saveNew(QString::fromUtf8(row.code), QString::fromUtf8(row.taxId)), row.warnings);
    }
}

TEST_F(PartyTaxIdTest, SavingAnAccountDoesNotCountTheAccountItself)
{
    open(new TCustomerForm, 1);
    struct Row
    {
        int accId;
        QStringList warnings;
    };
    // Account 103 is the sole holder of its number, so a search that failed to leave out the
    // account itself would warn here. Account 102 shares its number with 101 and must be told
    // about Β1, not about itself.
    for (const Row &row : {Row{103, {}}, Row{102, {Warning + QStringLiteral("Β1,Συναλλασσόμενος Β1")}}}) {
        SCOPED_TRACE(row.accId);
        browse(row.accId);
        ASSERT_TRUE(run(T_GenBase::acEdit));
        set("ACC_NAME", QStringLiteral("Αλλαγμένη επωνυμία"));
        answers.Asked.clear();
        ASSERT_TRUE(save()) << texts().join(u'\n').toStdString();
        EXPECT_EQ(texts(), row.warnings);
        EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = %1").arg(row.accId)).toString(),
                  QStringLiteral("Αλλαγμένη επωνυμία"));
    }
}

TEST_F(PartyTaxIdTest, TheWarningMasksTheNameOfAProtectedAccountForTheGroup)
{
    // The mask needs both sides: this right on ACC_NAME for the group and the ACC_HIDEFIELDS flag
    // that SetUp gave Α2. The code stays readable and only the name becomes asterisks.
    exec(QStringLiteral("UPDATE USERRIGHTFIELDS SET URF_ENABLED2 = 'T' WHERE JOB_ID = 20001 AND URF_FIELDNAME = 'ACC_NAME'"));
    CurrentLoginSession().UserGroupId = 2;
    EXPECT_EQ(saveNew(QStringLiteral("Ν1"), QStringLiteral("094000000")), QStringList{Warning + QStringLiteral("Α2,********")});
}

// The registry button: a refusal is a warning and changes nothing; an accepted
// answer fills the card (the tax office resolved by its code) in edit state.
TEST_F(PartyTaxIdTest, RegistryButtonFillsTheCardOnlyFromAnAcceptedAnswer)
{
    exec(QStringLiteral("INSERT INTO DOY (DOY_ID, DOY_CODE, DOY_NAME) VALUES (7, '1104', 'Δ ΑΘΗΝΩΝ')"));
    TTaxRegistryEntry answer;
    // Name and street number are longer than the card takes: the 45 letters are expected back as
    // 39 and "1234567" as "12345".
    answer.Name = QString(45, u'Ν');
    answer.CommercialTitle = QStringLiteral("ΤΙΤΛΟΣ");
    answer.Street = QStringLiteral("ΕΡΜΟΥ");
    answer.StreetNo = QStringLiteral("1234567");
    answer.Area = QStringLiteral("ΑΘΗΝΑ");
    answer.PostCode = QStringLiteral("10563");
    answer.TaxOfficeCode = QStringLiteral("1104");
    answer.TaxOfficeName = QStringLiteral("Δ΄ ΑΘΗΝΩΝ");
    answer.MainActivity = QStringLiteral("ΛΙΑΝΙΚΟ");
    QStringList asked;
    int shown = 0;
    bool accept = false;
    // The lambdas capture by reference, so changing answer or accept later in the test changes
    // what the next click gets. The hooks are declared after those variables and therefore end
    // before them.
    const TScopedHook lookup(PartyLookupHooks().LookupTaxId, [&](const TTaxRegistryRequest &request) {
        asked.append(request.TaxId);
        return answer;
    });
    const TScopedHook dialog(PartyLookupHooks().ShowTaxRegistryEntry,
                             [&](QWidget *, const QString &taxId, const TTaxRegistryEntry &) {
                                 ++shown;
                                 EXPECT_EQ(taxId, QStringLiteral("123456783"));
                                 return accept;
                             });
    open(new TCustomerForm, 1);
    browse(103);
    ASSERT_TRUE(form->AfmInfoBtn->isEnabled());

    // With an error code the click ends in a message of code, line break and text, and the entry
    // dialog is not shown.
    answer.ErrorCode = QStringLiteral("RG_WS_PUBLIC_WRONG_AFM");
    answer.ErrorText = QStringLiteral("Λάθος ΑΦΜ");
    answers.Asked.clear();
    form->AfmInfoBtnClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("RG_WS_PUBLIC_WRONG_AFM\r\nΛάθος ΑΦΜ")});
    EXPECT_EQ(shown, 0);
    // The lookup now succeeds but the dialog is declined, so the name and the browse state must be
    // untouched.
    answer.ErrorCode.clear();
    form->AfmInfoBtnClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(get("ACC_NAME").toString(), QStringLiteral("Συναλλασσόμενος Γ3"));
    EXPECT_EQ(form->AccountFDS->State(), dsBrowse);

    accept = true;
    form->AfmInfoBtnClick();
    // The registry was asked on the refused, the declined and the accepted click alike, which
    // makes three requests.
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("123456783")));
    EXPECT_EQ(get("ACC_NAME").toString(), QString(39, u'Ν'));
    EXPECT_EQ(get("ACC_ADDR1NO").toString(), QStringLiteral("12345"));
    EXPECT_EQ(get("ACC_CITY").toString(), QStringLiteral("ΑΘΗΝΑ"));
    EXPECT_EQ(get("ACC_JOB").toString(), QStringLiteral("ΛΙΑΝΙΚΟ"));
    // Office 7 is found by the code 1104. The name stored in ACC_DOY is nevertheless the
    // registry's spelling, with the mark after the Δ, not the DOY_NAME inserted above.
    EXPECT_EQ(get("DOY_ID").toInt(), 7);
    EXPECT_EQ(get("CN_CODE").toString(), QStringLiteral("GR"));
    EXPECT_TRUE(save()) << texts().join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_DOY FROM ACCOUNT WHERE ACC_ID = 103")).toString(), QStringLiteral("Δ΄ ΑΘΗΝΩΝ"));
}

// The map button: the dialog gets the account's place; OK stores the coordinates and
// the picture always, the address, area and zip (in capitals here) only when the
// settings say that a found address replaces them.
TEST_F(PartyTaxIdTest, MapButtonTakesThePlaceChosenInTheAddressSearch)
{
    exec(QStringLiteral("UPDATE ACCOUNT SET ACC_ADDR1 = 'Παλιά 1', ACC_AREA = 'Χ', ACC_LATITUDE = '37.1' "
                        "WHERE ACC_ID = 103"));
    TMapLocation given;
    bool accept = false;
    // Keeps a copy of the place passed in and then overwrites it even when the dialog is
    // cancelled, so the window must go by the return value and not by the changed location.
    const TScopedHook dialog(PartyLookupHooks().PickMapLocation, [&](QWidget *, TMapLocation &location) {
        given = location;
        location = {QStringLiteral("Ερμού 10"), QStringLiteral("Αθήνα"), QStringLiteral("10563"),
                    QStringLiteral("37.975"), QStringLiteral("23.735"), QByteArray("JPEG")};
        return accept;
    });
    open(new TCustomerForm, 1);
    browse(103);
    form->BtnMapClick();
    EXPECT_EQ(given.Address, QStringLiteral("Παλιά 1"));
    EXPECT_EQ(given.Latitude, QStringLiteral("37.1"));
    EXPECT_EQ(form->AccountFDS->State(), dsBrowse) << "a cancelled dialog changes nothing";

    accept = true;
    form->BtnMapClick();
    // The coordinates move from 37.1 to 37.975 while the old address stays.
    EXPECT_EQ(get("ACC_ADDR1").toString(), QStringLiteral("Παλιά 1")) << "MAP_REPLACET is \"F\" by default";
    EXPECT_EQ(get("ACC_LATITUDE").toString(), QStringLiteral("37.975"));
    EXPECT_TRUE(save()) << texts().join(u'\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_MAP FROM ACCOUNT WHERE ACC_ID = 103")).toByteArray(), QByteArray("JPEG"));

    // The window is still open, so the settings have to be read at the click and not just when it
    // is created. Capitals also lose their accents: "Ερμού 10" becomes "ΕΡΜΟΥ 10".
    SetAppInfoValue(QStringLiteral("MAP_REPLACET"), QStringLiteral("T"));
    SetAppInfoValue(QStringLiteral("MAP_UPPERCASE"), QStringLiteral("T"));
    form->BtnMapClick();
    EXPECT_EQ(get("ACC_ADDR1").toString(), QStringLiteral("ΕΡΜΟΥ 10"));
    EXPECT_EQ(get("ACC_AREA").toString(), QStringLiteral("ΑΘΗΝΑ"));
    EXPECT_EQ(get("ACC_ZIP").toString(), QStringLiteral("10563"));
}

} // namespace
