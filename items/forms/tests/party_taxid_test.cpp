#include "party_fixture.h"

#include <items/forms/CustomerForm.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>

#include <gtest/gtest.h>

namespace {

const QString Warning = QStringLiteral("Ο Αριθμός Φορ. Μητρώου είναι ήδη καταχωρήμένος \r\n");

// Customers "Β1" and "Α2" share a tax id, customer "Γ3" has one of its own and a
// supplier carries a fourth.
class PartyTaxIdTest : public PartyFormTest
{
protected:
    void SetUp() override
    {
        PartyFormTest::SetUp();
        if (HasFatalFailure())
            return;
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
        answers.Asked.clear();
        EXPECT_TRUE(save()) << texts().join(u'\n').toStdString();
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
    exec(QStringLiteral("UPDATE USERRIGHTFIELDS SET URF_ENABLED2 = 'T' WHERE JOB_ID = 20001 AND URF_FIELDNAME = 'ACC_NAME'"));
    CurrentLoginSession().UserGroupId = 2;
    EXPECT_EQ(saveNew(QStringLiteral("Ν1"), QStringLiteral("094000000")), QStringList{Warning + QStringLiteral("Α2,********")});
}

} // namespace
