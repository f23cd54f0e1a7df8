#include "fakeretailhost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

qint32 IntAt(const QByteArray &bytes, qint64 offset)
{
    qint32 value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

double DoubleAt(const QByteArray &bytes, qint64 offset)
{
    double value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

class RetailJournal : public ::testing::Test
{
protected:
    RetailJournal()
    {
        engine.VatTable[1] = {QChar(u'Α'), 24};
        engine.JournalPath = dir.filePath(QStringLiteral("tmprec.dat"));
    }

    QByteArray file() const
    {
        QFile f(engine.JournalPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A receipt of two sale lines (the second with three gift links) and a card payment.
    void writeFixtureReceipt()
    {
        host.logIn(1);
        engine.SetState(RetailState::Sales);
        for (int i = 0; i < 2; ++i) {
            auto line = std::make_unique<TSaleLine>();
            line->rec.Committed = 1;
            line->rec.Kind = 0;
            line->rec.PriceId = 10 + i;
            line->rec.Quantity = 1 + i;
            line->rec.Price = 2.5;
            line->rec.VatCode = char(0xC1);
            line->rec.Description.setText(QStringLiteral("ΕΙΔΟΣ %1").arg(i + 1));
            line->color = QStringLiteral("ΚΟΚΚΙΝΟ");
            if (i == 1) {
                for (int k = 0; k < 3; ++k)
                    line->giftLinks.append(TGiftLink{100 + k, 200 + k, 1.0 + k, quint8(k % 2), 1});
            }
            engine.SaleLines.push_back(std::move(line));
            engine.RecalcReceiptTotals();
            engine.WriteJournal(1, i, -1);
        }
        engine.SetState(RetailState::Subtotal);
        engine.SetState(RetailState::Payment);
        TPayLineRec payment{};
        payment.Committed = 1;
        payment.Amount = 7.5;
        payment.PayKind = 42;
        payment.CardNo.setText(QStringLiteral("4111222233334444"));
        payment.CardExpiry.setText(QStringLiteral("12/29"));
        engine.PaymentLines.push_back(payment);
        engine.WriteJournal(2, 0, -1);
    }

    QTemporaryDir dir;
    T_Retail engine;
    FakeRetailHost host{engine};
};

TEST_F(RetailJournal, FileLayoutOfAFixtureReceipt)
{
    writeFixtureReceipt();
    const QByteArray bytes = file();
    const qint64 line1 = 715;
    const qint64 line2 = line1 + 8 + 510;
    const qint64 links = line2 + 8 + 510;
    const qint64 payment = links + 8 + 3 * 21;
    ASSERT_EQ(bytes.size(), payment + 8 + 639);

    EXPECT_EQ(IntAt(bytes, 0), 0);
    EXPECT_EQ(IntAt(bytes, 4), 707);
    EXPECT_EQ(quint8(bytes[8 + 699]), 5) << "the header carries the last state";
    EXPECT_EQ(IntAt(bytes, 8 + 126), 3) << "ClerkNo";
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, 8 + 308 + 148), 7.5) << "the receipt total";

    EXPECT_EQ(IntAt(bytes, line1), 1);
    EXPECT_EQ(IntAt(bytes, line1 + 4), 510);
    EXPECT_EQ(IntAt(bytes, line1 + 8 + 1), 10) << "PriceId";
    EXPECT_EQ(IntAt(bytes, line1 + 8 + 384), line1) << "JournalPos";
    EXPECT_EQ(IntAt(bytes, line2 + 8 + 384), line2);
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, line2 + 8 + 206), 2.0) << "Quantity";
    EXPECT_EQ(bytes[line2 + 8 + 135], char(0xC1)) << "VatCode";
    EXPECT_EQ(IntAt(bytes, line2 + 8 + 405), 0) << "no memory reference for the colour";

    EXPECT_EQ(IntAt(bytes, links), 3);
    EXPECT_EQ(IntAt(bytes, links + 4), 3);
    EXPECT_EQ(IntAt(bytes, links + 8 + 21), 101) << "second link's rule id";
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, links + 8 + 21 + 8), 2.0);
    EXPECT_EQ(quint8(bytes[links + 8 + 21 + 16]), 1);

    EXPECT_EQ(IntAt(bytes, payment), 2);
    EXPECT_EQ(IntAt(bytes, payment + 4), 639);
    EXPECT_EQ(IntAt(bytes, payment + 8 + 629), payment) << "the payment's own position";
    EXPECT_EQ(QByteArray(bytes.constData() + payment + 8 + 97, 16), QByteArray("411122******4444"));
    EXPECT_EQ(quint8(bytes[payment + 8 + 136]), 0) << "no card expiry";
}

TEST_F(RetailJournal, SecretsAndPermissions)
{
    writeFixtureReceipt();
    const QByteArray bytes = file();
    EXPECT_FALSE(bytes.contains(QByteArray(64, 'A')));
    EXPECT_FALSE(bytes.contains("SALTSALT"));
    EXPECT_EQ(QByteArray(bytes.constData() + 8 + 40, 82), QByteArray(82, '\0'));
    EXPECT_EQ(engine.Status.UserKey.text(), QString(64, u'A')) << "memory keeps the operator's key";
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(engine.JournalPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RetailJournal, RecoversTheOpenReceiptAfterACrash)
{
    writeFixtureReceipt();
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.VatTable[1] = {QChar(u'Α'), 24};
    restarted.JournalPath = engine.JournalPath;
    restarted.OnLoadUserSecrets = [](qint32 userId, QString &key, QString &salt) {
        EXPECT_EQ(userId, 7);
        key = QString(64, u'B');
        salt = QStringLiteral("fresh");
        return true;
    };
    ASSERT_TRUE(restarted.ReadJournal());
    EXPECT_TRUE(newHost.sent(RetailRequest::RecoveredReceiptStored));
    EXPECT_EQ(restarted.State(), RetailState::Payment);
    ASSERT_EQ(restarted.SaleLines.size(), 2u);
    ASSERT_EQ(restarted.PaymentLines.size(), 1u);
    EXPECT_EQ(restarted.Status.Receipt.SaleCount, 2);
    EXPECT_EQ(restarted.Status.Receipt.PaymentCount, 1);
    EXPECT_DOUBLE_EQ(restarted.Status.Receipt.Total, 7.5);
    EXPECT_EQ(restarted.SaleLines[1]->rec.Description.text(), QStringLiteral("ΕΙΔΟΣ 2"));
    EXPECT_TRUE(restarted.SaleLines[1]->color.isEmpty());
    ASSERT_EQ(restarted.SaleLines[1]->giftLinks.size(), 3);
    EXPECT_EQ(restarted.SaleLines[1]->giftLinks[2].GroupId, 202);
    EXPECT_TRUE(restarted.SaleLines[0]->giftLinks.isEmpty());
    EXPECT_EQ(restarted.Status.ClerkName.text(), QStringLiteral("ΜΑΡΙΑ"));
    EXPECT_EQ(restarted.Status.UserKey.text(), QString(64, u'B')) << "re-read from the operators";
    EXPECT_EQ(restarted.Status.UserSalt.text(), QStringLiteral("fresh"));
}

TEST_F(RetailJournal, JournalCutAtAnyByteKeepsEveryCompleteRecord)
{
    writeFixtureReceipt();
    const QByteArray whole = file();
    const qint64 line2 = 715 + 518;
    const qint64 links = line2 + 518;
    const qint64 payment = links + 8 + 63;
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    restarted.JournalPath = engine.JournalPath;
    for (qint64 cut = 0; cut <= whole.size(); ++cut) {
        {
            QFile f(engine.JournalPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(cut));
        }
        ClearRecord(restarted.Status);
        restarted.SaleLines.clear();
        restarted.PaymentLines.clear();
        const bool recovered = restarted.ReadJournal();
        if (cut < 715) {
            EXPECT_FALSE(recovered) << cut;
            EXPECT_EQ(restarted.State(), RetailState::Closed) << cut;
            continue;
        }
        ASSERT_TRUE(recovered) << cut;
        const std::size_t sales = cut >= links ? 2 : cut >= line2 ? 1 : 0;
        EXPECT_EQ(restarted.SaleLines.size(), sales) << cut;
        EXPECT_EQ(restarted.PaymentLines.size(), cut >= payment + 647 ? 1u : 0u) << cut;
        if (sales == 2) {
            EXPECT_EQ(restarted.SaleLines[1]->giftLinks.size(), cut >= payment ? 3 : 0) << cut;
        }
    }
}

TEST_F(RetailJournal, StoredReceiptMakesTheJournalObsolete)
{
    writeFixtureReceipt();
    T_Retail restarted;
    FakeRetailHost newHost(restarted);
    newHost.answers[RetailRequest::RecoveredReceiptStored] = 1;
    restarted.JournalPath = engine.JournalPath;
    EXPECT_FALSE(restarted.ReadJournal());
    EXPECT_FALSE(QFile::exists(engine.JournalPath));
    EXPECT_EQ(restarted.State(), RetailState::Closed);
    EXPECT_TRUE(restarted.SaleLines.empty());
}

TEST_F(RetailJournal, HeaderOnlyAndRewriteInPlace)
{
    host.logIn(1);
    engine.SetState(RetailState::Sales);
    EXPECT_EQ(file().size(), 715) << "entering the sales state writes the header";
    {
        T_Retail restarted;
        FakeRetailHost newHost(restarted);
        restarted.JournalPath = engine.JournalPath;
        ASSERT_TRUE(restarted.ReadJournal());
        EXPECT_EQ(restarted.State(), RetailState::Sales);
        EXPECT_TRUE(restarted.SaleLines.empty());
    }
    writeFixtureReceipt();
    const qint64 size = file().size();
    TSaleLine &line = *engine.SaleLines[1];
    line.giftLinks[0].Used = 1;
    line.giftLinks[0].Quantity = 9;
    engine.WriteJournal(1, 1, line.rec.JournalPos);
    const QByteArray bytes = file();
    EXPECT_EQ(bytes.size(), size);
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, line.rec.JournalPos + 518 + 8 + 8), 9.0);
    EXPECT_EQ(IntAt(bytes, bytes.size() - 647), 2) << "the payment is still in its place";
}

} // namespace
