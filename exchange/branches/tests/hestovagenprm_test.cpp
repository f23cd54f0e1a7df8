#include <exchange/branches/HestovaGenPrmForm.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/IBData.h>
#include <core/settings/AppSettings.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QCheckBox>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Two price rows waiting to be sent by barcode, no item local, both options off.
class HestovaGenPrmTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        for (const char *sql : {"UPDATE ITEM SET IT_LOCAL = 'F'", "DELETE FROM ITEMPRICE",
                                "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_LOCAL, IP_INFORM) VALUES (1, 1, 'P1', 'F', 'T')",
                                "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_LOCAL, IP_INFORM) VALUES (2, 1, 'P2', 'F', 'T')"})
            DataMod->ExecSQL(QString::fromUtf8(sql), true);
        SetAppInfoValue(QStringLiteral("SYNCHRO_LOCAL_ITEMS"), QStringLiteral("F"));
        SetAppInfoValue(QStringLiteral("SYNCHRO_INFORM_BARCODE"), QStringLiteral("F"));
        LoadAppSettings();
    }
    void TearDown() override
    {
        answers.Stop();
        DataModTest::TearDown();
    }

    // The stored options, the local prices and the prices waiting to be sent.
    QString state() const
    {
        return committed(QStringLiteral("SELECT (SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SYNCHRO_LOCAL_ITEMS') "
                                        "|| ' ' || (SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = "
                                        "'SYNCHRO_INFORM_BARCODE') || ' ' || (SELECT COUNT(*) FROM ITEMPRICE WHERE "
                                        "IP_LOCAL = 'T') || ' ' || (SELECT COUNT(*) FROM ITEMPRICE WHERE IP_INFORM = "
                                        "'T') FROM RDB$DATABASE"))
            .toString();
    }

    TScriptedAnswers answers;
};

// Switching the local items on takes two Yes answers, each asked with Cancel focused;
// anything less stores nothing and shows the option as stored.
TEST_F(HestovaGenPrmTest, LocalItemsNeedTwoConfirmationsWithCancelFocused)
{
    struct Case
    {
        QList<int> Answers;
        bool Closed;
        QString State;
    };
    const QList<Case> cases = {
        {{mrYes, mrCancel}, false, QStringLiteral("F F 0 2")},
        {{mrNo}, false, QStringLiteral("F F 0 2")},
        {{mrYes, mrYes}, true, QStringLiteral("T F 2 2")},
    };
    for (const Case &test : cases) {
        QPointer<THestovaGenPrmForm> form = new THestovaGenPrmForm;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        EXPECT_FALSE(form->LocalBox->isChecked());
        form->LocalBox->click();
        answers.Asked.clear();
        for (const int answer : test.Answers)
            answers << answer;
        form->OkClick();
        ASSERT_EQ(answers.Asked.size(), test.Answers.size());
        EXPECT_TRUE(answers.Asked[0].text.startsWith(QStringLiteral("Να καταχωρηθούν οι μεταβολές;\r\nΠροσοχή! Θα "
                                                                    "εκτελεστεί εργασία ενημέρωσης")));
        for (const MessageRequest &asked : std::as_const(answers.Asked))
            EXPECT_EQ(asked.defaultButton, mrCancel);
        if (test.Answers.size() > 1) {
            EXPECT_EQ(answers.Asked[1].text, QStringLiteral("Επιβεβαίωση ενέργειας;"));
        }
        EXPECT_EQ(form->isVisible(), !test.Closed);
        EXPECT_EQ(form->LocalBox->isChecked(), test.Closed);
        EXPECT_EQ(state(), test.State);
        delete form.data();
    }
    EXPECT_TRUE(AppSettings().SynchroLocalItems);
}

// Ticking the barcode option asks with No focused; a No unticks it, a Yes stores it on
// the ordinary save and no price row waits to be sent any more.
TEST_F(HestovaGenPrmTest, TheBarcodeOptionAsksAndResetsThePrices)
{
    THestovaGenPrmForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    answers << mrNo;
    form.BarcodeBox->click();
    ASSERT_EQ(answers.Asked.size(), 1);
    EXPECT_EQ(answers.Asked[0].text, QStringLiteral("Προσοχή! Θα εκτελεστεί εργασία ενημέρωσης των Barcode.\r\n"
                                                    "Κανένα Barcode δεν θα αποσταλεί μετά την εργασία."));
    EXPECT_EQ(answers.Asked[0].defaultButton, mrNo);
    EXPECT_FALSE(form.BarcodeBox->isChecked());
    answers << mrYes;
    form.BarcodeBox->click();
    EXPECT_TRUE(form.BarcodeBox->isChecked());
    // The ordinary save: its own question, then the options.
    answers << mrYes;
    form.OkClick();
    EXPECT_EQ(state(), QStringLiteral("F T 0 0"));
    EXPECT_TRUE(AppSettings().SynchroInformBarcode);
}

// Closing by the close box while the local-items box was clicked saves as OK does: a
// refusal keeps the window open with the stored option, two Yes answers store and close.
TEST_F(HestovaGenPrmTest, ClosingAfterALocalItemsClickSavesAsOkDoes)
{
    THestovaGenPrmForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    form.LocalBox->click();
    answers << mrNo;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.LocalBox->isChecked());
    EXPECT_EQ(state(), QStringLiteral("F F 0 2"));
    form.LocalBox->click();
    answers << mrYes << mrYes;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(state(), QStringLiteral("T F 2 2"));
    EXPECT_EQ(answers.Asked.size(), 3);
}

} // namespace
