#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/ReUpdateForms.h>

#include <items/parties/PostingNotes.h>

#include <core/data/AppInfo.h>
#include <core/settings/AppSettings.h>

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A purchase of 3 pieces for 77,99 on credit and a cash payment of 20 to supplier S001,
// stored while on-line posting was off: no total row holds them.
class ReUpdateTest : public DocFormsTest
{
protected:
    void SetUp() override
    {
        DocFormsTest::SetUp();
        startDocumentSession();
        addBarcodeItem();
        execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (20, 1, 'S001', 'Π')"));
        const QString day = today.toString(Qt::ISODate);
        const auto header = [&](int rcId, int kind, double value) {
            execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, "
                                   "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, RC_TOTFV1) "
                                   "VALUES (%1, 1, '%2', '10:00:00', %3, 0, 20, 0, 1, 'F', 0, %4, 62.89, 15.10)")
                        .arg(rcId)
                        .arg(day)
                        .arg(kind)
                        .arg(value));
        };
        header(1, 23, 77.99);
        execute(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                               "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) "
                               "VALUES (1, 1, 1, 23, 11, 3, 20.9633, 62.89, '%1', '10:00:00', 20)")
                    .arg(day));
        header(2, 61, 0);
        execute(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                               "VALUES (1, 2, 1, 21, 20, '%1', '10:00:00', 20)")
                    .arg(day));
    }

    template<class Form> Form &dialog(const char *className)
    {
        auto *form = qobject_cast<Form *>(registry->Create(QString::fromLatin1(className)));
        EXPECT_NE(form, nullptr) << className;
        windows.append(form);
        return *form;
    }

    double remain(const char *column)
    {
        return committed(QStringLiteral("SELECT %1 FROM ACCOUNTFIN(20, 1)").arg(QLatin1String(column))).toDouble();
    }
};

TEST_F(ReUpdateTest, EachDialogRebuildsItsOwnTotalsAndSaysWhilePostingIsOff)
{
    ASSERT_FALSE(AppSettings().OnlineUpdate) << "a new database posts nothing on save";
    ASSERT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTTOTAL")).toInt(), 0);

    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    EXPECT_EQ(account.windowTitle(), QStringLiteral("Re-Update Πελατών / Προμηθευτών"));
    EXPECT_FALSE(account.LblPostingOff->isHidden());
    EXPECT_EQ(account.LblPostingOff->text(), PartyPostingNote());
    ASSERT_TRUE(account.Rebuild()) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 57.99);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ITEMPTOTAL")).toInt(), 0) << "stock is the other dialog's";

    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    EXPECT_FALSE(item.LblPostingOff->isHidden());
    ASSERT_TRUE(item.Rebuild()) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_V1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 62.89);

    // Run again: the same totals, not twice.
    ASSERT_TRUE(account.Rebuild());
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 57.99);
}

// A document in state 6 (a stock document) moves stock but not its party; empty
// document amounts are stored as 0 by the party rebuild.
TEST_F(ReUpdateTest, StockDocumentCountsForStockNotForThePartyAndEmptyAmountsBecomeZero)
{
    const QString day = today.toString(Qt::ISODate);
    execute(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, ACC_ID, RC_STATE, "
                           "RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1) "
                           "VALUES (3, 1, '%1', '11:00:00', 23, 0, 20, 6, 1, 'F', 0, 40, 32.26)")
                .arg(day));
    execute(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                           "IS_NETVALUE, IS_DATE, IS_TIME, ACC_ID) "
                           "VALUES (2, 3, 1, 23, 11, 2, 16.13, 32.26, '%1', '11:00:00', 20)")
                .arg(day));
    execute(QStringLiteral("UPDATE RECEIPT SET RC_TOTNV3 = NULL WHERE RC_ID = 1"));

    ASSERT_TRUE(dialog<TReUpdateItemForm>("TReUpdateItemForm").Rebuild()) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_Q1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT SUM(ITL_V1) FROM ITEMPTOTAL WHERE IP_ID = 11")).toDouble(),
                     95.15);
    ASSERT_TRUE(dialog<TReUpdateAccountForm>("TReUpdateAccountForm").Rebuild()) << texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(remain("ACC_CREDREMAIN") - remain("ACC_DEBREMAIN"), 57.99) << "the stock document is not owed";
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_TOTNV3 FROM RECEIPT WHERE RC_ID = 1")).toInt(), 0);
    EXPECT_FALSE(committed(QStringLiteral("SELECT RC_TOTNV3 FROM RECEIPT WHERE RC_ID = 1")).isNull());
}

// A rebuild that fails part-way keeps nothing of itself: the totals and the
// documents stay as they were, and the failure is told (in a box from the
// dialog, in LastError alone for an unattended run).
TEST_F(ReUpdateTest, FailedRebuildLeavesTheTotalsAsTheyWere)
{
    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    ASSERT_TRUE(account.Rebuild());
    ASSERT_TRUE(item.Rebuild());
    const auto totals = [this] {
        return committed(QStringLiteral("SELECT (SELECT LIST(ACC_ID || ':' || FP_ID || ':' || ATL_V1 || ':' || ATL_V2) "
                                        "FROM ACCOUNTTOTAL) || '/' || (SELECT LIST(IP_ID || ':' || ITL_Q1 || ':' || "
                                        "ITL_V1) FROM ITEMPTOTAL) FROM RDB$DATABASE"))
            .toString();
    };
    const QString before = totals();
    execute(QStringLiteral("UPDATE RECEIPT SET RC_TOTNV2 = NULL WHERE RC_ID = 1"));
    execute(QStringLiteral("CREATE EXCEPTION TOTALS_REFUSED 'refused'"));
    for (const char *table : {"ACCOUNTTOTAL", "ITEMPTOTAL"})
        execute(QStringLiteral("CREATE TRIGGER %1_REFUSE FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS "
                               "BEGIN EXCEPTION TOTALS_REFUSED; END")
                    .arg(QLatin1String(table)));

    EXPECT_FALSE(account.Rebuild());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().at(0).contains(QStringLiteral("refused"))) << texts().at(0).toStdString();
    EXPECT_EQ(account.LastError, texts().at(0));
    EXPECT_TRUE(committed(QStringLiteral("SELECT RC_TOTNV2 FROM RECEIPT WHERE RC_ID = 1")).isNull())
        << "the repair of the failed run is undone too";

    item.ShowErrors = false;
    EXPECT_FALSE(item.Rebuild());
    EXPECT_EQ(texts().size(), 1) << "an unattended run shows no box";
    EXPECT_TRUE(item.LastError.contains(QStringLiteral("refused")));
    EXPECT_EQ(totals(), before);
    EXPECT_TRUE(account.BtnOk->isEnabled()) << "the dialog can run again";
}

TEST_F(ReUpdateTest, WithOnLinePostingOnTheDialogsSayNothingAboutIt)
{
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("T"));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("T"));
    LoadAppSettings();
    auto &account = dialog<TReUpdateAccountForm>("TReUpdateAccountForm");
    auto &item = dialog<TReUpdateItemForm>("TReUpdateItemForm");
    EXPECT_TRUE(account.LblPostingOff->isHidden());
    EXPECT_TRUE(item.LblPostingOff->isHidden());
    // The settings cache outlives the test's database.
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE"), QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("ONLINE_UPDATE_ITEM"), QStringLiteral("F"));
    LoadAppSettings();
}

} // namespace
