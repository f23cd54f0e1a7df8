/*
 * Checks the two windows that work on receipts the cloud service has not accepted: one sends them
 * again, the other writes them to a CSV file. Both show a TCloudReceiptList whose rows depend on
 * the two dates, the receipt's state and its RC_UPLOADED mark. The fixture stores five receipts
 * that differ in just these values, and a stub stands in for the service, so the tests can choose
 * its reply and count the requests.
 */
#include <partners/forms/CloudSalesExportFrm.h>
#include <partners/forms/CloudReceiptList.h>
#include <partners/forms/CloudUploadSalesFrm.h>

#include <core/appfolder.h>
#include <partners/cloud/tests/cloudfixture.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dateedit.h>
#include <core/security/SLib.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CloudFormsTest : public CloudStubTest
{
protected:
    void SetUp() override
    {
        CloudStubTest::SetUp();
        // Takes the name of the computer running the test, in double quotes, so the result does
        // not depend on the machine.
        SetAppInfoData(QStringLiteral("CLOUD_PC"), QLatin1Char('"') + GetPCName() + QLatin1Char('"'));
        // Receipts of 7 March: 1 failed, 2 never attempted, 3 accepted, 4 failed
        // but cancelled (state 1), 5 failed on 9 March.
        addReceipt(1, QStringLiteral("0"), 0, QStringLiteral("2026-03-07"));
        addReceipt(2, QStringLiteral("NULL"), 0, QStringLiteral("2026-03-07"));
        addReceipt(3, QStringLiteral("1"), 0, QStringLiteral("2026-03-07"));
        addReceipt(4, QStringLiteral("0"), 1, QStringLiteral("2026-03-07"));
        addReceipt(5, QStringLiteral("0"), 0, QStringLiteral("2026-03-09"));
    }

    void TearDown() override
    {
        delete Window.data();
        CloudStubTest::TearDown();
    }

    // The upload mark goes into the statement as bare SQL text, so "NULL" stores a real null and
    // "0" a number. The id also fills the receipt number: id 1 gives '000001', and only ids of one
    // digit keep it six characters long.
    static void addReceipt(int id, const QString &uploaded, int state, const QString &date)
    {
        exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, "
                            "RC_STATE, RC_VALUE, RC_VATFLAG, CA_POS, PA_ID, RC_UPLOADED) VALUES "
                            "(%1, 3, '%2', '09:30:00', 0, 1, '00000%1', 1, %3, 10.5, 1, 2, 0, %4)")
                 .arg(id)
                 .arg(date)
                 .arg(state)
                 .arg(uploaded));
    }

    // Walks the list's own dataset, which leaves it standing after the last row.
    static QList<int> listed(TCloudReceiptList &list)
    {
        QList<int> ids;
        TFIBDataSet &rows = *list.ReceiptQry;
        for (rows.First(); !rows.Eof(); rows.Next())
            ids.append(rows.FieldByName(QStringLiteral("RC_ID")).AsInteger());
        return ids;
    }

    // Setting the dates is enough: the list fetches its rows again on the change, with no refresh
    // call.
    static void pickDates(TCloudReceiptList &list, const QDate &from, const QDate &to)
    {
        list.DateTimePicker1->setDate(from);
        list.DateTimePicker2->setDate(to);
    }

    template <typename Form> Form *show()
    {
        auto *form = new Form;
        Window = form;
        form->show();
        QApplication::processEvents();
        return form;
    }

    // Becomes null by itself if the window is destroyed, so TearDown can delete it in either case.
    QPointer<QWidget> Window;
};

TEST_F(CloudFormsTest, ResendListsTheFailedReceiptsAndSendsThemOnYes)
{
    auto *form = show<TCloudUploadSalesForm>();
    EXPECT_EQ(form->List->DateTimePicker1->date(), QDate::currentDate());
    // Of the five, only receipt 1 fits: 2 was never attempted, 3 is accepted, 4 is cancelled and 5
    // lies after 8 March.
    pickDates(*form->List, QDate(2026, 3, 1), QDate(2026, 3, 8));
    form->resize(520, 300);
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("clouduploadsalesform.png")));
    EXPECT_EQ(listed(*form->List), QList<int>{1});

    // The reply has to be in place before the window sends anything.
    stub->Answer(200, "");
    {
        TScriptedAnswers answers;
        answers = {mrNo};
        form->BtnOKClick();
        EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Να αποσταλούν οι πωλήσεις;")});
        // Answering No must stop the send before the first request goes out.
        EXPECT_TRUE(stub->Requests().empty());
        // Yes confirms the sending, and OK closes the box with the count.
        answers = {mrYes, mrOk};
        form->BtnOKClick();
        EXPECT_EQ(answers.Texts().last(), QStringLiteral("Στάλθηκαν 1 από 1 αποδείξεις."));
    }
    EXPECT_EQ(stub->Requests().size(), 1u);
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_UPLOADED FROM RECEIPT WHERE RC_ID = 1")), QVariant(1));
    // The list stays until the dates change.
    EXPECT_EQ(listed(*form->List), QList<int>{1});
    // The wider range makes the list read again: receipt 1 is accepted by now and drops out, and
    // receipt 5 comes in.
    pickDates(*form->List, QDate(2026, 3, 1), QDate(2026, 3, 9));
    EXPECT_EQ(listed(*form->List), QList<int>{5});

    // A send the service refuses is counted in words, never passed over in silence.
    stub->Answer(500, "");
    TScriptedAnswers answers;
    answers = {mrYes, mrOk};
    form->BtnOKClick();
    EXPECT_EQ(answers.Texts().last(),
              QStringLiteral("Στάλθηκαν 0 από 1 αποδείξεις.\nΔεν στάλθηκαν 1· μένουν για νέα αποστολή."));
    // The mark is still 0 after the refusal, so the receipt will be listed for the next attempt.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_UPLOADED FROM RECEIPT WHERE RC_ID = 5")), QVariant(0));
}

TEST_F(CloudFormsTest, CsvExportWritesEveryReceiptNotYetAccepted)
{
    const QString saved = QDir::currentPath();
    // The export writes CloudSales.csv to the current folder, so the test moves into the
    // database's folder and goes back at the end.
    QDir::setCurrent(db.folder());
    auto *form = show<TCloudSalesExportForm>();
    pickDates(*form->List, QDate(2026, 3, 7), QDate(2026, 3, 7));
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("cloudsalesexportform.png")));
    // Unlike the resend window, this one also lists receipt 2, whose mark is null.
    EXPECT_EQ(listed(*form->List), (QList<int>{1, 2}));

    form->BtnOkClick();
    QFile file(db.folder() + QStringLiteral("/CloudSales.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Two lines, each ended by CR LF, split at the LF into three parts: the lines with their CR,
    // and an empty rest.
    ASSERT_EQ(lines.size(), 3);
    // The line starts with a semicolon because the ID box is empty. The time of day is written as
    // a full timestamp on 1899-12-30.
    EXPECT_EQ(lines[0], QByteArray(";2026-03-07;1899-12-30 09:30:00.00;1;2;000001;0;10.5;0;0;0;0;0;0;0;0;0;0;0;0;0\r"));
    EXPECT_TRUE(lines[1].startsWith(";2026-03-07;1899-12-30 09:30:00.00;2;"));
    // Writing a receipt to the file does not count as sending it, so its mark stays null.
    EXPECT_EQ(committed(QStringLiteral("SELECT RC_UPLOADED FROM RECEIPT WHERE RC_ID = 2")), QVariant());

    // An empty list leaves the file alone; the "ID" box leads every line.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    auto *again = new TCloudSalesExportForm;
    Window = again;
    again->show();
    pickDates(*again->List, QDate(2026, 2, 1), QDate(2026, 2, 2));
    // February has no receipts. The window stays usable after this, and the same one exports again
    // below.
    again->BtnOkClick();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    file.close();
    pickDates(*again->List, QDate(2026, 3, 9), QDate(2026, 3, 9));
    again->Edit1->setText(QStringLiteral("SHOP7"));
    again->BtnOkClick();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("SHOP7;2026-03-09;"));
    QDir::setCurrent(saved);
}

} // namespace
