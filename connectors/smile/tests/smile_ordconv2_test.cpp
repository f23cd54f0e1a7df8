/*
 * Writes purchase orders to a pair of sequential files through TOrderConv2Form and checks names,
 * content and error handling. The fixture stores one order dated today, opens the connection and
 * shows the window, with its errors collected in a list. The tests replace ChooseSaveFile, so no
 * dialog opens and the answer to it decides the folder, before they press OK.
 */
#include "smilepeer.h"

#include <connectors/smile/OrdConv2.h>

#include <core/appfolder.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>

namespace {

class OrderConv2FormTest : public SmilePeerTest
{
protected:
    void SetUp() override
    {
        SmilePeerTest::SetUp();
        // Without this check the form would be built even though the base class skipped the test.
        if (IsSkipped())
            return;
        run(QStringLiteral("INSERT INTO StorTrnDesc VALUES (1, 'Παραγγελίες', 0), (2, 'Τιμολόγια', ?)"),
            {4.94065645841247e-323}); // the pattern 0x0A: flag 2 set
        run(QStringLiteral("INSERT INTO PurchDesc (PurDFileId, PurDskind) VALUES (1, 1), (2, 2)"));
        run(QStringLiteral("INSERT INTO Trnums (trnCode, trnKind, trnFile) VALUES ('ΠΑΡ', 1, 2), ('ΔΑΠ', 2, 2)"));
        run(QStringLiteral("INSERT INTO Supplier (pFileId, pCode) VALUES (1, '00173')"));
        // The tests leave the window's dates alone, so the order is dated today to fall within the
        // range it proposes.
        run(QStringLiteral("INSERT INTO PurchOrders (poDocum, poDate, poDueDate, pFileId, poStatus) "
                           "VALUES ('ΠΑΡ000123', CURRENT_DATE, CURRENT_DATE, 1, '2')"));
        connection.Open(link());
        form = new TOrderConv2Form(nullptr, &connection);
        form->ShowError = [this](const QString &text) { errors << text; };
        form->show();
    }
    void TearDown() override
    {
        // The form holds a pointer to the connection, so it is deleted while the fixture's members
        // still exist.
        delete form.data();
        SmilePeerTest::TearDown();
    }

    odbc::Connection connection;
    QPointer<TOrderConv2Form> form;
    QStringList errors;
};

TEST_F(OrderConv2FormTest, OffersTheOrderSeriesAndWritesBothFilesIntoTheChosenFolder)
{
    // ΔΑΠ is of the kind with flag 2 set, so only ΠΑΡ is left to offer.
    ASSERT_EQ(form->OrdListBox->count(), 1);
    EXPECT_EQ(form->OrdListBox->item(0)->text(), QStringLiteral("ΠΑΡ Παραγγελίες"));
    EXPECT_EQ(form->OrdListBox->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->GetStoreCode(), QStringLiteral("599"));
    EXPECT_FALSE(form->ReOrderCbox->isEnabled());
    form->grab().save(ProgramFolder() + QStringLiteral("/smile_ordconv2.png"));

    QTemporaryDir dir;
    QString proposed;
    // Keeps the name the window proposes and answers with another one. Only the folder of the
    // answer counts: both files get their fixed names with the store code 599, and x.txt is never
    // made.
    form->ChooseSaveFile = [&](QWidget *, const QString &, const QString &name) {
        proposed = name;
        return dir.filePath(QStringLiteral("x.txt"));
    };
    form->BtnOKClick();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(proposed, QStringLiteral("PRHD599.SEQ"));
    QFile header(dir.filePath(QStringLiteral("PRHD599.SEQ")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // Twelve characters from column 15: the order number 000123 without its series, then the
    // supplier 00173 with a zero before it.
    EXPECT_EQ(header.readAll().mid(14, 12), QByteArray("000123000173"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("PRDT599.SEQ"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.txt"))));
}

TEST_F(OrderConv2FormTest, AnUnwritableFolderShowsTheErrorAndKeepsTheWindow)
{
    QTemporaryDir dir;
    // A plain file used as a folder makes creation fail whatever rights the user running the test
    // has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form->ChooseSaveFile = [&](QWidget *, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("file/x.txt"));
    };
    form->BtnOKClick();
    // The error names the file and says why in words.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Σφάλμα κατά τη δημιουργία του αρχείου \r\n")
                                  + QStringLiteral("Αδύνατη η δημιουργία του αρχείου %1: Not a directory")
                                        .arg(dir.filePath(QStringLiteral("file/PRHD599.SEQ")))});
    EXPECT_TRUE(form->isVisible());

    errors.clear();
    // An empty name stands for a cancelled dialog: the press ends without an error.
    form->ChooseSaveFile = [](QWidget *, const QString &, const QString &) { return QString(); };
    form->BtnOKClick();
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
