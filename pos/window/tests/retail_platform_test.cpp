// What the till closes the tax platform can take: a line that leaves its VAT rate
// and classification below zero is refused as it is entered, before the device
// has it, though the VAT rate is above zero; a receipt whose lines cancel out is
// not paid. Through the sales window, line by line and at closing on the device.

#include "pos/window/TRetailGridForm.h"
#include "pos/window/tests/killedtill.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/T_Retail.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct PlatformTillCase
{
    const char *name;
    const char *keys;
    // Whether the series goes to the platform ("11.1").
    bool transmitted;
    // The sale lines the window keeps, and the text the cashier is told (empty: none).
    QStringList lines;
    const char *told;
};

void PrintTo(const PlatformTillCase &c, std::ostream *os)
{
    *os << c.name;
}

// Item 1003 is goods (category1_1), item 1001 at the same rate a service
// (category1_3); the station's device closes what the till lets through.
class TillPlatformLines : public PosWindowTest,
                          public ::testing::WithParamInterface<std::tuple<PlatformTillCase, TillCase>>
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        addItem(3, QStringLiteral("1003"), 7.5);
        Exec(QStringLiteral("UPDATE ITEM SET CLS_CODE = 'category1_1', CLT_CODE = 'E3_561_003' WHERE IT_ID = 3"));
        Exec(QStringLiteral("UPDATE ITEM SET CLS_CODE = 'category1_3', CLT_CODE = 'E3_561_003' WHERE IT_ID = 1"));
    }

    void TearDown() override
    {
        StopTill(form, demo);
        PosWindowTest::TearDown();
    }

    void start(const TillCase &till)
    {
        Exec(QStringLiteral("UPDATE POSTRANSACTION SET PTR_OPERATION = :OP"), {{QStringLiteral("OP"), till.operation}});
        form = openWindow<TRetailGridForm>(QStringLiteral("1"));
        if (till.device == DeviceKind::Demo) {
            demo = kept.Start();
            form->ConnectRetailClient = [this] { return demo.get(); };
        }
        form->show();
        ASSERT_TRUE(form->Activate());
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    KeptDemoDevice kept;
    std::unique_ptr<TNonePosDM> demo;
    std::unique_ptr<TRetailGridForm> form;
};

TEST_P(TillPlatformLines, WhatTheDeviceClosesThePlatformCanTake)
{
    const auto &[c, till] = GetParam();
    if (c.transmitted)
        Exec(QStringLiteral("UPDATE DOCSERIES SET INV_CODE = '11.1' WHERE DS_ID = 50"));
    ASSERT_NO_FATAL_FAILURE(start(till));
    boxes.clear();
    form->QueueCommand(QString::fromLatin1(c.keys));
    form->FeedQueue();
    QStringList told;
    for (const MessageRequest &box : std::as_const(boxes))
        told << box.text;
    if (*c.told) {
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.join(u'|').toStdString();
    } else {
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    }
    EXPECT_EQ(ShownLineCodes(*form), c.lines);
    // Whatever the device closed is stored, and it is what the lines left.
    if (form->Engine().State() == S::Change || form->Engine().State() == S::Free) {
        EXPECT_EQ(Count(QStringLiteral("ITEMSALE")), c.lines.size());
    }
}

const PlatformTillCase PlatformTillCases[] = {
    {"AReturnOfAnotherClassification", "1003[ENTER][REFUND]1001[ENTER][SUBTOTAL][CASH][CASH]", true,
     {QStringLiteral("1003")},
     "Οι γραμμές ΦΠΑ 24% της κατηγορίας category1_3 έχουν αρνητικό σύνολο (καθαρή αξία -2.02, ΦΠΑ -0.48): οι "
     "επιστροφές υπερβαίνουν τις πωλήσεις της κατηγορίας.\r\nΗ ΑΑΔΕ δεν δέχεται αρνητικά ποσά.\r\nΗ επιστροφή "
     "εκδίδεται με απόδειξη επιστροφής."},
    {"ASaleTakenBackWhole", "1003[ENTER][REFUND]1003[ENTER][SUBTOTAL]", true,
     {QStringLiteral("1003"), QStringLiteral("1003")},
     "Οι πωλήσεις και οι επιστροφές του παραστατικού αλληλοαναιρούνται: δεν μένει καμία γραμμή για την ΑΑΔΕ, που δεν "
     "δέχεται παραστατικό χωρίς γραμμές.\r\nΑκυρώστε την απόδειξη."},
    {"AReturnOfTheSameClassification", "1003[ENTER]1003[ENTER][REFUND]1003[ENTER][SUBTOTAL][CASH][CASH]", true,
     {QStringLiteral("1003"), QStringLiteral("1003"), QStringLiteral("1003")}, ""},
    {"ASeriesThePlatformDoesNotReceive", "1003[ENTER][REFUND]1001[ENTER][SUBTOTAL][CASH][CASH]", false,
     {QStringLiteral("1003"), QStringLiteral("1001")}, ""},
};

INSTANTIATE_TEST_SUITE_P(Receipts, TillPlatformLines,
                         ::testing::Combine(::testing::ValuesIn(PlatformTillCases), ::testing::ValuesIn(TillCases)),
                         [](const ::testing::TestParamInfo<std::tuple<PlatformTillCase, TillCase>> &info) {
                             return std::string(std::get<0>(info.param).name) + '_' + std::get<1>(info.param).name;
                         });

} // namespace
