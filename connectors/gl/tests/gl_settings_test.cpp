/*
 * Tests the general ledger settings forms against the test database by opening a real form,
 * driving its controls from code and then reading the stored values back with SQL. The fixture
 * owns the opened windows and answers the message boxes, so a test can press OK without a user.
 * The first test goes through the account table of the VAT rates; the other two cover settings
 * kept as name and value pairs in APPINFO. Some steps also save a picture of the form to the
 * program folder, and no expectation looks at it.
 */
#include <connectors/gl/GlSettingsForms.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

// Every message box answered Yes and logged.
class GlSettingsTest : public DataModTest
{
protected:
    // Windows go first, while the scripted answers and the data module they may still use are
    // alive; the base fixture is torn down last.
    void TearDown() override
    {
        // A form that has already deleted itself left a null QPointer in the list, and deleting
        // null does nothing.
        for (QWidget *window : std::as_const(windows))
            delete window;
        // Deletions requested with deleteLater wait in the event queue; they are carried out here
        // rather than after the data module has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        DataModTest::TearDown();
    }
    // Shows a new form and runs the pending events, so work the form does on being shown is
    // finished when the test gets it. The reference is good until the form is deleted, at the
    // latest in TearDown.
    template <class Form>
    Form &open()
    {
        auto *form = new Form;
        windows.append(form);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // Commits with the transaction kept open, so the rows can be seen by other transactions and
    // the shared one can go on being used.
    void exec(const char *sql)
    {
        fb::ExecuteWrite(DataMod->IBTransaction, QString::fromUtf8(sql));
        DataMod->IBTransaction.commitRetaining();
    }

    TScriptedAnswers answers{mrYes};
    QList<QPointer<QWidget>> windows;
};

// Both rate sets share one VATGLREF row: set N is kept in VG_SALE2 and set K in VG_SALE. Saving
// one set must therefore leave the other set's column as it was.
TEST_F(GlSettingsTest, EditingARowOfOneRateSetChangesOnlyThatSetsColumns)
{
    exec("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (901, 'Q', 24, 17)");
    // Edits the sales account of one set's row of the VAT row and saves with OK.
    const auto edit = [&](const char *set, const char *account) {
        TVatGLReference &form = open<TVatGLReference>();
        TFIBDataSet &table = *form.DataTable;
        // The single VAT row appears twice in the table, once for each value of TYP.
        EXPECT_EQ(table.RecordCount(), 2);
        // Stops on the row of the wanted set; running to the end means the set is absent, which
        // the assertion below reports.
        for (table.First(); !table.Eof(); table.Next())
            if (table.FieldByName(QStringLiteral("TYP")).AsString() == QLatin1String(set))
                break;
        // A failed ASSERT returns from this lambda alone, so the test body would still go on to
        // its own checks.
        ASSERT_FALSE(table.Eof());
        table.Edit();
        table.FieldByName(QStringLiteral("VG_SALE")).SetAsString(QLatin1String(account));
        table.Post();
        if (qstrcmp(set, "K") == 0)
            form.grab().save(ProgramFolder() + QStringLiteral("/h81a-vatglref.png"));
        form.AFormOKClick();
        QApplication::processEvents();
    };
    edit("N", "70.02");
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM VATGLREF WHERE VAT_ID = 901")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT VG_SALE2 FROM VATGLREF WHERE VAT_ID = 901")).toString(), QStringLiteral("70.02"));
    // Still null: saving set N wrote nothing into the column of set K.
    EXPECT_TRUE(committed(QStringLiteral("SELECT VG_SALE FROM VATGLREF WHERE VAT_ID = 901")).isNull());
    edit("K", "70.00");
    EXPECT_EQ(committed(QStringLiteral("SELECT VG_SALE FROM VATGLREF WHERE VAT_ID = 901")).toString(), QStringLiteral("70.00"));
    // The value from the first edit outlives the second save, which updates the same row.
    EXPECT_EQ(committed(QStringLiteral("SELECT VG_SALE2 FROM VATGLREF WHERE VAT_ID = 901")).toString(), QStringLiteral("70.02"));
}

TEST_F(GlSettingsTest, AnEmptyStoredAccountShowsItsDefaultAndTheFlagAcceptsItsSpellings)
{
    SetAppInfoValue(QStringLiteral("SUPPLIER_GLACCOUNT"), QString());
    TAccountGLPrmForm &accounts = open<TAccountGLPrmForm>();
    accounts.grab().save(ProgramFolder() + QStringLiteral("/h81a-accountgl.png"));
    EXPECT_EQ(accounts.PrmFDS->FieldByName(QStringLiteral("SUPPLIERGL")).AsString(), QStringLiteral("50-00-0000"));
    EXPECT_EQ(accounts.PrmFDS->FieldByName(QStringLiteral("CUSTOMERGL")).AsString(), QStringLiteral("30-00-0000"));

    // A new form is opened for each spelling, so each check sees the flag as it was just stored.
    // T, Y and 1 tick the box and F leaves it clear; the streamed flag names the spelling that
    // failed.
    for (const char *flag : {"T", "Y", "1", "F"}) {
        SetAppInfoValue(QStringLiteral("GL_OVERALL"), QLatin1String(flag));
        TGeneralGLPrmForm &general = open<TGeneralGLPrmForm>();
        EXPECT_EQ(general.OverallCBox->isChecked(), qstrcmp(flag, "F") != 0) << flag;
    }
}

TEST_F(GlSettingsTest, TheGeneralSettingsStoreTheirFileNamesAndFlag)
{
    TGeneralGLPrmForm &form = open<TGeneralGLPrmForm>();
    form.grab().save(ProgramFolder() + QStringLiteral("/h81a-generalgl.png"));
    const QString parties = QDir::home().filePath(QStringLiteral("AccGTemp"));
    EXPECT_EQ(form.AccFileNameEdit->text(), parties);
    // The default path is expected in the database already, before OK has been pressed.
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SAVEACCGLDEFFILE'")).toString(),
              parties);
    // Stands in for the file dialog, which would wait for a user. It adds an ending to the name it
    // is given, so GTemp becomes GTemp.kef.
    form.AskFileName = [](const QString &current) -> QString { return current + QStringLiteral(".kef"); };
    ASSERT_NO_THROW(form.SpeedButtonClick(form.FileNameEdit));
    // One click is expected to end in a stored T, so the test counts on the box being clear when
    // the form opens.
    ASSERT_NO_THROW(form.OverallCBox->click());
    EXPECT_TRUE(form.IsModified());
    ASSERT_NO_THROW(form.ParamOKClick());
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'SAVEGLDEFFILE'")).toString(),
              QDir::home().filePath(QStringLiteral("GTemp.kef")));
    EXPECT_EQ(committed(QStringLiteral("SELECT PRM_VALUE FROM APPINFO WHERE PRM_NAME = 'GL_OVERALL'")).toString(),
              QStringLiteral("T"));
}
