// A till that stopped in the middle of a receipt (killed, power cut) and is
// started again: each kind of sales window must bring the open receipt back
// whole from the recovery journal, with its lines, quantities and discounts.

#include "pos/window/TRetailDBForm.h"
#include "pos/window/TRetailGridForm.h"
#include "pos/window/TRetailGridTouchForm.h"
#include "pos/window/tests/poswindowfixture.h"

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/T_Retail.h"

#include "core/appfolder.h"
#include "core/settings/RegionalSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The committed lines of the engine as "code kind x quantity = value - discount (percent)".
QStringList EngineLines(const T_Retail &engine)
{
    QStringList out;
    for (const auto &line : engine.SaleLines) {
        const TSalesRec &r = line->rec;
        if (!r.Committed)
            continue;
        out << QStringLiteral("%1 k%2 x %3 = %4 - %5 (%6%)")
                   .arg(r.Code.text())
                   .arg(int(r.Kind))
                   .arg(r.Quantity)
                   .arg(r.Value, 0, 'f', 2)
                   .arg(r.DiscountAmount, 0, 'f', 2)
                   .arg(r.DiscountPercent);
    }
    return out;
}

// The files the till keeps beside it while a receipt is open, as they were on disk.
QMap<QString, QByteArray> JournalFiles()
{
    QMap<QString, QByteArray> files;
    const QDir folder(ProgramFolder());
    for (const QString &name : folder.entryList({QStringLiteral("tmprec*")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

void RestoreFiles(const QMap<QString, QByteArray> &files)
{
    const QDir folder(ProgramFolder());
    for (const QString &name : folder.entryList({QStringLiteral("tmprec*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(folder.filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}

template <typename Form>
class WindowRecovery : public PosWindowTest
{
protected:
    void SetUp() override
    {
        PosWindowTest::SetUp();
        addItem(3, QStringLiteral("1003"), 7.5);
    }

    // A first receipt of one line paid in cash, as the day goes on.
    void sellPaidReceipt(Form &form)
    {
        form.QueueCommand(QStringLiteral("1001[ENTER][SUBTOTAL]2") + RegionalDecimalSeparator()
                          + QStringLiteral("50[CASH]"));
        form.FeedQueue();
        if (form.Engine().State() == S::Change)
            form.Engine().SetState(S::Free);
    }

    // Sells three lines as the cashier types them: a quantity, a plain line and
    // a line with a percent discount.
    void sellThreeLines(Form &form)
    {
        for (const char *keys : {"3[QUANTITY]1001[ENTER]", "1002[ENTER]", "1003[ENTER]10[DISCOUNT%]1003[ITEMCODE]"}) {
            form.QueueCommand(QString::fromLatin1(keys));
            form.FeedQueue();
        }
    }
};

using WindowKinds = ::testing::Types<TRetailDBForm, TRetailGridForm, TRetailGridTouchForm>;
TYPED_TEST_SUITE(WindowRecovery, WindowKinds);

TYPED_TEST(WindowRecovery, AKilledTillGetsItsOpenReceiptBackWhole)
{
    QStringList before;
    QMap<QString, QByteArray> onDisk;
    QDateTime openedAt;
    QString number;
    {
        auto form = this->template openWindow<TypeParam>(QStringLiteral("1"));
        ASSERT_TRUE(form->Activate());
        ASSERT_EQ(form->Engine().State(), S::Free);
        this->sellPaidReceipt(*form);
        ASSERT_EQ(form->Engine().State(), S::Free);
        ASSERT_EQ(Count(QStringLiteral("RECEIPT")), 1);
        this->sellThreeLines(*form);
        ASSERT_EQ(form->Engine().State(), S::Sales);
        before = EngineLines(form->Engine());
        // Three item lines and the discount line of the third.
        ASSERT_EQ(before.size(), 4) << before.join(u'\n').toStdString();
        ASSERT_DOUBLE_EQ(form->Engine().SaleLines[0]->rec.Quantity, 3.0);
        ASSERT_EQ(form->Engine().SaleLines[3]->rec.Kind, SaleLineKind::Discount);
        ASSERT_EQ(form->Engine().SaleLines[3]->rec.DiscountOf, 3);
        // What the disk holds at the moment of the kill; the process ends with
        // no word to the engine, so nothing it does on the way out counts.
        onDisk = JournalFiles();
        ASSERT_TRUE(onDisk.contains(QStringLiteral("tmprec.dat")));
        openedAt = TRetailBaseRequests::FromDayNumber(form->Engine().Status.Receipt.ReceiptDate);
        number = form->Engine().Status.Receipt.ReceiptNo.text();
    }
    RestoreFiles(onDisk);
    // The paid receipt before it carries the same number and time, as a device
    // that gives no numbers or a series that restarts can leave them: the open
    // receipt is still not the stored one.
    Exec(QStringLiteral("UPDATE RECEIPT SET RC_DATE = :D, RC_TIME = :T, RC_NO = :NO"),
         {{QStringLiteral("D"), openedAt.date()}, {QStringLiteral("T"), openedAt.time()},
          {QStringLiteral("NO"), number}});
    this->boxes.clear();

    auto form = this->template openWindow<TypeParam>(QStringLiteral("1"));
    // Started as the menu starts it: shown first, activated from the event loop.
    form->show();
    for (int i = 0; i < 20 && !form->Activated(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form->Activated());
    QCoreApplication::processEvents();
    T_Retail &engine = form->Engine();
    EXPECT_EQ(engine.State(), S::Sales);
    EXPECT_EQ(EngineLines(engine).join(u'\n').toStdString(), before.join(u'\n').toStdString());
    EXPECT_TRUE(QFile::exists(engine.JournalPath)) << "the journal stays while the receipt is open";
    EXPECT_EQ(ShownLineCodes(*form).join(u' ').toStdString(), "1001 1002 1003 1003") << "the discount line names its item";
    EXPECT_NEAR(engine.Status.Receipt.Total, 3 * 2.5 + 4.0 + 7.5 - 0.75, 0.005);

    // The cashier goes on with the receipt where it stopped.
    form->QueueCommand(QStringLiteral("1002[ENTER]"));
    form->FeedQueue();
    EXPECT_EQ(EngineLines(engine).size(), 5);
    for (const MessageRequest &box : std::as_const(this->boxes))
        ADD_FAILURE() << box.text.toStdString();
}

} // namespace
