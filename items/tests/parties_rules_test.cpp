/*
 * Checks the rules for trading parties: tax id classes, code lengths and numbering, the
 * professions list, hidden account fields and the rounding of production quantities. The tax id
 * and quantity cases are tables run through plain functions. The others derive from PartiesTest
 * and store settings or accounts first, because the functions read them from the database. For
 * hidden fields, a loaded TAccountHiddenFields is handed to AccountSql, which builds the SELECT or
 * UPDATE text that the test then runs.
 */
#include "partiesfixture.h"

#include <items/parties/AccountHiddenFields.h>
#include <items/parties/AccountRules.h>
#include <items/parties/AccountSql.h>
#include <items/parties/ProductionQuantity.h>

#include <core/data/AppInfo.h>

#include <gtest/gtest.h>

namespace {

struct TaxIdCase
{
    // Both texts are UTF-8 and pass through fromUtf8, as the legal forms are Greek.
    const char *text;
    int code;
    const char *legalForm;
};

class TaxIdTest : public testing::TestWithParam<TaxIdCase>
{
};

TEST_P(TaxIdTest, ClassifiesTheTaxIdAndNamesItsLegalForm)
{
    const TaxIdCase &c = GetParam();
    // The marker text tells three outcomes apart: a legal form written, the text emptied, or the
    // argument left alone.
    QString legalForm = QStringLiteral("πριν");
    EXPECT_EQ(ClassifyTaxId(QString::fromUtf8(c.text), legalForm), c.code);
    EXPECT_EQ(legalForm, QString::fromUtf8(c.legalForm));
}

// A valid number yields its 2nd and 3rd digits as the code: 123456783 gives 23, 094000000 gives
// 94. The last digit is the check digit: the first eight, weighted 256 down to 2, sum to 1004 for
// 12345678, and 1004 mod 11 = 3, so an ending of 9 gives -4. Digits of the wrong length give -2.
// An empty text or one with another character gives -1 and empties the legal form, even at nine
// characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaxIdTest,
    testing::Values(TaxIdCase{"123456789", -4, "Λανθασμένο Α.Φ.Μ."}, TaxIdCase{"123456783", 23, "Φυσικό Πρόσωπο"},
                    TaxIdCase{"094000000", 94, "Ανώνυμη Εταιρεία"}, TaxIdCase{"000000000", 0, "Φυσικό Πρόσωπο"},
                    TaxIdCase{"12345678", -2, "Λανθασμένο Α.Φ.Μ."}, TaxIdCase{"1234567890", -2, "Λανθασμένο Α.Φ.Μ."},
                    TaxIdCase{"", -1, ""}, TaxIdCase{"12345 789", -1, ""}, TaxIdCase{"12345A789", -1, ""},
                    TaxIdCase{"123.45678", -1, ""},
                    // 2nd and 3rd digits 70: a valid number that names no legal form.
                    TaxIdCase{"070000005", 70, "πριν"}));

class AccountRulesTest : public PartiesTest
{
};

TEST_F(AccountRulesTest, CodeLengthComesFromTheTypeAndIsStoredWhenMissing)
{
    // This call comes before the query, which expects the default of 15 to be stored under the
    // customer key by then.
    EXPECT_EQ(AccountCodeLength(atCustomer), 15);
    EXPECT_EQ(value(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'CUSTOMERCODE_MAXDIGITS'")).toInt(), 15);
    // A stored length wins over the default, and the supplier setting does not reach the expense
    // and income types.
    SetAppInfoInt(QStringLiteral("SUPPLIERCODE_MAXDIGITS"), 6);
    EXPECT_EQ(AccountCodeLength(atSupplier), 6);
    EXPECT_EQ(AccountCodeLength(atExpense), 15);
    EXPECT_EQ(AccountCodeLength(atIncome), 15);
}

TEST_F(AccountRulesTest, CreditSignFollowsSupplierRemain)
{
    EXPECT_EQ(CreditSignFlag(), 0);
    SetAppInfoValue(QStringLiteral("SUPPLIER_REMAIN"), QStringLiteral("T"));
    EXPECT_EQ(CreditSignFlag(), 1);
}

TEST_F(AccountRulesTest, ANumberedCodeCountsOnlyAccountsOfTheSameType)
{
    addAccount(101, atCustomer, QStringLiteral("Π0007"));
    addAccount(102, atSupplier, QStringLiteral("Π0042"));
    addAccount(103, atCustomer, QStringLiteral("Χ0100"));
    // The star stands for the next number, padded like the existing codes. Among customers Π0007
    // is the highest with this prefix, so Π0008 follows; the supplier's Π0042 and the customer
    // code with the other prefix, Χ0100, are not counted. A code without a star comes back
    // unchanged.
    EXPECT_EQ(NextAccountCode(QStringLiteral("Π*"), atCustomer, 15), QStringLiteral("Π0008"));
    EXPECT_EQ(NextAccountCode(QStringLiteral("Π*"), atSupplier, 15), QStringLiteral("Π0043"));
    EXPECT_EQ(NextAccountCode(QStringLiteral("Π12"), atCustomer, 15), QStringLiteral("Π12"));
}

TEST_F(AccountRulesTest, AProfessionIsListedOnce)
{
    EXPECT_TRUE(AddAccountJob(DataMod->IBTransaction, QStringLiteral("Έμπορος")));
    EXPECT_FALSE(AddAccountJob(DataMod->IBTransaction, QStringLiteral("Έμπορος")));
    // Blanks alone are no profession, so nothing is added.
    EXPECT_FALSE(AddAccountJob(DataMod->IBTransaction, QStringLiteral("   ")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTJOB WHERE AJ_DESC = 'Έμπορος'")).toInt(), 1);
}

// A protected and an open customer with the same tax id; group 2 may not see ACC_AFM.
class HiddenFieldsTest : public PartiesTest
{
protected:
    void SetUp() override
    {
        PartiesTest::SetUp();
        // The extra columns and values are spliced into the INSERT after the fixed ones, so both
        // texts begin with a comma and must match in number and order.
        addAccount(101, atCustomer, QStringLiteral("001"), QStringLiteral(", ACC_AFM, ACC_HIDEFIELDS"),
                   QStringLiteral(", '094000000', 'T'"));
        addAccount(102, atCustomer, QStringLiteral("002"), QStringLiteral(", ACC_AFM, ACC_HIDEFIELDS"),
                   QStringLiteral(", '094000000', 'F'"));
        // The digit in URF_ENABLED2 is the user group, and 'T' here means that the field is hidden
        // from it.
        exec(QStringLiteral("UPDATE USERRIGHTFIELDS SET URF_ENABLED2 = 'T' WHERE JOB_ID = 20001 AND URF_FIELDNAME = 'ACC_AFM'"));
    }

    QString selectedTaxId(int accId, const TAccountHiddenFields &hidden)
    {
        QString sql = AccountSql::Select(hidden);
        // The SELECT carries this marker where a filter may go. The condition replaces it and must
        // use the alias ACC.
        sql.replace(QStringLiteral("/*FLT1*/"), QStringLiteral("WHERE ACC.ACC_ID = %1").arg(accId));
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(query.next());
        return query.value(QStringLiteral("ACC_AFM")).toString();
    }
};

TEST_F(HiddenFieldsTest, OnlyTheGroupWithTheFlagGetsTheMaskAndOnlyForProtectedAccounts)
{
    TAccountHiddenFields group2, group1, group0;
    group2.Load(DataMod->IBTransaction, 20001, 2);
    group1.Load(DataMod->IBTransaction, 20001, 1);
    group0.Load(DataMod->IBTransaction, 20001, 0);
    EXPECT_TRUE(group2.IsHidden(QStringLiteral("ACC_AFM")));
    EXPECT_FALSE(group2.IsHidden(QStringLiteral("ACC_NAME")));
    EXPECT_TRUE(group1.IsEmpty());
    EXPECT_TRUE(group0.IsEmpty());
    // The mask needs both conditions: the flag for the group and 'T' in the account's
    // ACC_HIDEFIELDS. Account 102 fails the second, group 1 the first.
    EXPECT_EQ(selectedTaxId(101, group2), TAccountHiddenFields::Mask());
    EXPECT_EQ(selectedTaxId(102, group2), QStringLiteral("094000000"));
    EXPECT_EQ(selectedTaxId(101, group1), QStringLiteral("094000000"));
}

TEST_F(HiddenFieldsTest, SavingAMaskedRecordKeepsTheStoredValue)
{
    TAccountHiddenFields group2;
    group2.Load(DataMod->IBTransaction, 20001, 2);
    QString update = AccountSql::Update(group2);
    // Reads the table directly and not through AccountSql::Select, so the row arrives with its
    // real tax id.
    fb::Query query(&DataMod->IBTransaction, QStringLiteral("SELECT * FROM ACCOUNT WHERE ACC_ID = 101"));
    query.execute();
    ASSERT_TRUE(query.next());
    fb::Query write(&DataMod->IBTransaction, update);
    for (const QString &name : write.paramNames()) {
        // Parameters with the prefix OLD_ take the value of the same column before the edit:
        // OLD_ACC_NAME is filled from ACC_NAME.
        const QString column = name.startsWith(QStringLiteral("OLD_")) ? name.mid(4) : name;
        write.setParam(name, query.value(column));
    }
    // These two must follow the loop, which would otherwise overwrite them with the stored values.
    // Together they act as a user who sees the mask and changes just the name.
    write.setParam(QStringLiteral("ACC_AFM"), TAccountHiddenFields::Mask());
    write.setParam(QStringLiteral("ACC_NAME"), QStringLiteral("Νέα επωνυμία"));
    query.close();
    write.execute();
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_AFM FROM ACCOUNT WHERE ACC_ID = 101")).toString(), QStringLiteral("094000000"));
    EXPECT_EQ(value(QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = 101")).toString(), QStringLiteral("Νέα επωνυμία"));
}

struct BatchCase
{
    double quantity;
    double batch;
    double expected;
    bool ok;
};

TEST(ProductionQuantityTest, RoundsUpToWholeBatches)
{
    // 23 / 10 is 2.3 batches, so 3 batches or 30 pieces; an exact 20 is not raised. A negative
    // quantity passes unrounded and still counts as ok. A batch of 0 cannot divide, so the
    // quantity comes back as it was with ok false.
    const BatchCase cases[] = {
        {23, 10, 30, true}, {20, 10, 20, true}, {1, 6, 6, true}, {-23, 10, -23, true}, {7, 0, 7, false},
    };
    for (const BatchCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.quantity << " / " << c.batch);
        // Starts as the opposite of the expected flag, so a function that forgets to set it fails
        // the case.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(ProductionQuantity(c.quantity, c.batch, ok), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
}

} // namespace
