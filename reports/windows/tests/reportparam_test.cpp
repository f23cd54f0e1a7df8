/*
 * Exercises the report designer, the dialog for a report's output properties and the text helpers
 * behind them. In the designer a statement is typed, run, which fills the column and parameter
 * rows, and only then saved; editing the text makes the run count as undone. Dialogs the designer
 * would open are replaced by function members such as ParameterEditor, AskPrinter and
 * ChooseFormat, and message boxes are answered and collected. Stored results are read back through
 * SQL, so the tests see what reached the database and not merely what the form shows.
 */
#include <reports/windows/ReportParam.h>
#include <reports/windows/ReportPrinterProperties.h>

#include <framework/output/ReportListForm.h>
#include <framework/recordforms/ListForm.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbcheckbox.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/codepages.h>
#include <core/ui/MessageAnswerer.h>

#include <framework/output/UserSql.h>
#include <framework/output/UserSqlRunBar.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/longstatement.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as readable text. It stands outside the unnamed namespace and
// before the tests that compare strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The designer over a private database with two items; message boxes are
// answered OK and collected.
class ReportDesignerTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) "
                            "VALUES (5, 'A5', 'Καφές', 'Καφές', 1, CURRENT_DATE, 1)"));
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, REC_VERSION) "
                            "VALUES (6, 'B6', 'Τσάι', 'Τσάι', 1, CURRENT_DATE, 1)"));
        exec(QStringLiteral("INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC) VALUES (1, 'F1', 'Κεντρικό')"));
        form = new TReportParam;
        // Takes the place of the parameter dialog: it records what was asked and answers every
        // parameter with A*, which matches item A5 but not B6. Returning true means the values
        // were accepted.
        form->ParameterEditor = [this](QList<TReportParamValue> &values) {
            asked = values;
            for (TReportParamValue &value : values)
                value.Value = QStringLiteral("A*");
            return true;
        };
        form->resize(1000, 700);
        form->show();
    }

    void TearDown() override
    {
        // The form is deleted before the base class tears down the database it works on. If the
        // form is already gone, the QPointer is null and deleting null does nothing.
        delete form.data();
        DataModTest::TearDown();
    }

    void exec(const QString &sql)
    {
        fb::Query query(&DataMod->IBTransaction, sql);
        query.execute();
        // Commits but keeps the transaction open, so the change is stored and later statements can
        // go on using the same transaction.
        DataMod->IBTransaction.commitRetaining();
    }

    QVariant value(const QString &sql) { return fb::SelectValue(DataMod->IBTransaction, sql); }

    // A new report typed in, its query run and saved.
    void saveNewReport(const QString &code, const QString &sql)
    {
        // The order matters: a new record first, then its code and text, then a successful run,
        // since SaveRecord refuses a report whose query has not been run. The function returns
        // void because the ASSERT macros require it.
        form->GoInsert();
        form->ReportFDS->FieldByName(QStringLiteral("RP_CODE")).SetAsString(code);
        form->ReportFDS->FieldByName(QStringLiteral("RP_DESC")).SetAsString(QStringLiteral("Είδη"));
        form->SqlEdit->setPlainText(sql);
        ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
        ASSERT_TRUE(form->SaveRecord()) << messages.join(u'|').toStdString();
    }

    QPointer<TReportParam> form;
    QList<TReportParamValue> asked;
    QStringList messages;
    // Answers Yes where a box offers it and OK otherwise. Declared after messages, so the list it
    // writes to is built before it and destroyed after it.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return request.buttons.contains(int(mrYes)) ? int(mrYes) : int(mrOk);
    }};
    QTemporaryDir m_dir;
};

TEST_F(ReportDesignerTest, ARunShowsTheRowsPlanAndTimeAndKeepsColumnAndParameterRows)
{
    form->GoInsert();
    // The statement carries SQL comments with Greek text, one of them at the very end with no line
    // break after it. Its parameter is answered with A*, so LIKE must find A5 alone, which also
    // shows that the asterisk is accepted as a wildcard.
    form->SqlEdit->setPlainText(
        QStringLiteral("SELECT IT.IT_CODE, IT.IT_DESC FROM ITEM IT WHERE IT.IT_CODE LIKE :CODE -- κωδικός\n"
                       "ORDER BY IT.IT_CODE -- κωδικός"));
    ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
    EXPECT_TRUE(form->Executed());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Param, u"CODE");
    EXPECT_EQ(form->ResultFDS->RecordCount(), 1);
    EXPECT_EQ(form->ResultFDS->FieldByName(QStringLiteral("IT_DESC")).AsString(), u"Καφές");
    const QString message = form->MessageText();
    EXPECT_TRUE(message.startsWith(u"PLAN")) << message.toStdString();
    // The elapsed time differs on every run, so the pattern fixes only its layout; the record
    // count after it must end the message.
    EXPECT_TRUE(message.contains(QRegularExpression(QStringLiteral("Χρόνος εκτέλεσης: \\d\\d:\\d\\d\\.\\d\\d\\d\\n"
                                                                   "Εγγραφές: 1$"))))
        << message.toStdString();
    EXPECT_EQ(form->QueryPages->currentWidget(), form->DataPage);
    EXPECT_EQ(form->FieldsFDS->RecordCount(), 2);
    EXPECT_EQ(form->ParamsFDS->RecordCount(), 1);
    form->grab().save(ProgramFolder() + QStringLiteral("/reportparam54.png"));

    // A row typed by the user into the column grid is dropped at once.
    form->FieldsFDS->Append();
    EXPECT_EQ(form->FieldsFDS->RecordCount(), 2);

    // Editing the text makes the query count as not run.
    form->SqlEdit->appendPlainText(QStringLiteral(" "));
    EXPECT_FALSE(form->Executed());
    // The page with the data is taken out of the tabs altogether, for which indexOf returns -1.
    EXPECT_LT(form->QueryPages->indexOf(form->DataPage), 0);
}

TEST_F(ReportDesignerTest, ASavedReportIsListedInTheReportChoiceOfItsArea)
{
    saveNewReport(QStringLiteral("R1"), QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM"));
    // A report saved without choosing an area is stored with area 0, which is what makes it appear
    // in the list opened next.
    EXPECT_EQ(value(QStringLiteral("SELECT RP_MODE FROM REPORT WHERE RP_CODE = 'R1'")).toInt(), 0);

    // "Επιλογή εκτύπωσης" of the main window lists the general reports (area 0).
    TReportListForm list(nullptr, 0);
    list.show();
    QApplication::processEvents();
    ASSERT_TRUE(list.ReportQry->Active());
    ASSERT_EQ(list.ReportQry->RecordCount(), 1);
    EXPECT_EQ(list.ReportQry->FieldByName(QStringLiteral("RP_CODE")).AsString().trimmed(), QStringLiteral("R1"));

    // A report of another area is listed there only.
    saveNewReport(QStringLiteral("R2"), QStringLiteral("SELECT IT_CODE FROM ITEM"));
    // Sets the area directly in the table, so that R1 and R2 belong to different lists and each
    // list must show exactly one record.
    exec(QStringLiteral("UPDATE REPORT SET RP_MODE = 1 WHERE RP_CODE = 'R2'"));
    TReportListForm items(nullptr, 1);
    items.show();
    QApplication::processEvents();
    ASSERT_EQ(items.ReportQry->RecordCount(), 1);
    EXPECT_EQ(items.ReportQry->FieldByName(QStringLiteral("RP_CODE")).AsString().trimmed(), QStringLiteral("R2"));

    // Both run from their lists into a text file; the item window's run is
    // limited to its item although the statement gives ITEM no alias.
    exec(u"UPDATE REPORT SET RP_PRINTMODE = 3, RP_SEPID = 3, RP_FILENAME = 'out.txt', RP_PATH = '" + m_dir.path()
         + u"/'");
    const auto output = [this] {
        QFile file(m_dir.filePath(QStringLiteral("out.txt")));
        const QString text = file.open(QIODevice::ReadOnly) ? ConvertCodePage(file.readAll(), CodePageWindowsGreek)
                                                            : QString();
        // Removes the file after reading, so the next check cannot pass on the output of an
        // earlier run. A file that was never written gives an empty text.
        file.remove();
        return text;
    };
    messages.clear();
    TReportListForm general(nullptr, 0);
    // Prepares the list without showing it, unlike the lists above, so that RunReport can be
    // called right away.
    general.EnsureCreated();
    ASSERT_TRUE(general.RunReport()) << messages.join(u'|').toStdString();
    EXPECT_EQ(output(), u"A5;Καφές;\r\nB6;Τσάι;\r\n");
    TReportListForm itemList(nullptr, 1);
    itemList.EnsureCreated();
    // Stands for the item whose window opened the list; it must cut the rows of R2 from two to the
    // one of B6.
    itemList.RecordId = 6;
    ASSERT_TRUE(itemList.RunReport()) << messages.join(u'|').toStdString();
    EXPECT_EQ(output(), u"B6;\r\n");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ReportDesignerTest, ASecondRunKeepsTitlesAppendsNewColumnsAndDropsRemovedOnes)
{
    saveNewReport(QStringLiteral("R1"), QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM"));
    const QString id = value(QStringLiteral("SELECT RP_ID FROM REPORT WHERE RP_CODE = 'R1'")).toString();
    ASSERT_FALSE(id.isEmpty());
    // Gives the column a title and a RPF_RESULT of its own behind the form's back, so the data set
    // has to be closed and reopened before the form knows about them.
    exec(QStringLiteral("UPDATE REPORTFIELDS SET RPF_FIELDNAME = 'Κωδικός', RPF_RESULT = 5 WHERE RPF_FIELD = 'IT_CODE'"));
    form->ReportFDS->Close();
    form->ReportFDS->Open();

    form->ToolEditClick();
    // Compared with the saved statement, IT_CODE stays, IT_DESC disappears and N is new, which
    // covers the three cases of the test in one run.
    form->SqlEdit->setPlainText(QStringLiteral("SELECT IT_CODE, COUNT(*) AS N FROM ITEM GROUP BY IT_CODE"));
    ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
    ASSERT_TRUE(form->SaveRecord());
    fb::Query rows(&DataMod->IBTransaction,
                   QStringLiteral("SELECT RPF_FIELD, RPF_FIELDNAME, RPF_ORIGIN, RPF_RESULT FROM REPORTFIELDS "
                                  "WHERE RP_ID = ") + id + QStringLiteral(" ORDER BY RPF_ID"));
    rows.execute();
    QStringList stored;
    while (rows.next())
        stored << rows.asString(0) + u'/' + rows.asString(1) + u'/' + rows.asString(2) + u'/' + rows.asString(3);
    // IT_CODE keeps its title and its 5, N takes its own name as title and origin and has no
    // RPF_RESULT, and no row is left for IT_DESC.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("IT_CODE/Κωδικός/ITEM.IT_CODE/5"), QStringLiteral("N/N/N/")}));
    // The statement is stored as bytes in the Greek Windows code page and has to be converted
    // before it can be compared as text.
    EXPECT_EQ(ConvertCodePage(value(QStringLiteral("SELECT RP_QUERY FROM REPORT WHERE RP_ID = ") + id).toByteArray(),
                              CodePageWindowsGreek),
              u"SELECT IT_CODE, COUNT(*) AS N FROM ITEM GROUP BY IT_CODE");
}

TEST_F(ReportDesignerTest, RefusedAndFailingQueriesAreToldInTheMessagePanelAndNothingIsSaved)
{
    form->GoInsert();
    form->ReportFDS->FieldByName(QStringLiteral("RP_CODE")).SetAsString(QStringLiteral("BAD"));
    form->ReportFDS->FieldByName(QStringLiteral("RP_DESC")).SetAsString(QStringLiteral("Κακό"));
    form->SqlEdit->setPlainText(QStringLiteral("DELETE FROM ITEM"));
    EXPECT_FALSE(form->ExecuteQuery());
    EXPECT_TRUE(form->MessageText().contains(u"DELETE FROM ITEM")) << form->MessageText().toStdString();
    // Both items still exist, so the DELETE was turned away and not merely reported.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ITEM")).toInt(), 2);

    form->SqlEdit->setPlainText(QStringLiteral("SELECT NO_SUCH_COLUMN FROM ITEM"));
    EXPECT_FALSE(form->ExecuteQuery());
    EXPECT_TRUE(form->MessageText().contains(u"NO_SUCH_COLUMN")) << form->MessageText().toStdString();

    messages.clear();
    // The last run failed, so the record may not be saved even though its code and text are filled
    // in.
    EXPECT_FALSE(form->SaveRecord());
    EXPECT_TRUE(messages.contains(QStringLiteral("Δεν έχει εκτελεστεί το Ερώτημα "))) << messages.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REPORT")).toInt(), 0);
}

// A query that would run for minutes opens off the UI thread: the designer shows
// that it runs and answers while it runs (Escape is had then), Escape stops it on
// the server and says so, nothing stays open, and the next query runs. How soon
// it stops and how long the window pauses meanwhile depend on the machine's load:
// bench/framework_reportstop.cpp measures them.
// The designer embedded, or over the test server (the parameter).
class ReportDesignerStopTest : public ServerOrEmbeddedTest<ReportDesignerTest>,
                               public ::testing::WithParamInterface<bool>
{
protected:
    // The parameter chooses the database: false for the embedded one, true for the test server.
    bool overServer() const override { return GetParam(); }
    // Names the database user that belongs to running user queries; the same name is used below to
    // count the work left open.
    QStringList madeUsers() const override { return {UserSqlUserName(DataMod->IBase)}; }
};

// Escape stops a long query (a count embedded, a sort over the server, which the
// server's cancel does not reach) long before the watchdog would, without a box,
// and the next one runs.
TEST_P(ReportDesignerStopTest, ALongQueryStopsAtEscapeAndTheNextOneRuns)
{
    form->activateWindow();
    form->GoInsert();
    form->SqlEdit->setPlainText(GetParam() ? LongSortedProductSql() : LongCatalogueProductSql());
    QApplication::processEvents();

    bool barShown = false;
    bool pagesDisabled = false;
    // The first function acts while the second is still inside ExecuteQuery. What it sees of the
    // window is kept in variables and checked afterwards, once the query has returned.
    const TStoppedRun run = RunStoppedAfter(
        800,
        [&] {
            barShown = form->RunBar->isVisible();
            pagesDisabled = !form->QueryPages->isEnabled() && !form->RunButton->isEnabled();
            // With the pages disabled there may be no widget holding the focus, so the key then
            // goes to the form itself.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.data(), Qt::Key_Escape);
        },
        [&] { return form->ExecuteQuery(); });

    EXPECT_FALSE(run.Result);
    // A negative value means the action never ran, in which case the checks on the bar and the
    // pages would say nothing.
    ASSERT_GE(run.StopAt, 0) << "nothing answered while the query ran";
    EXPECT_FALSE(run.WatchdogFired) << "Escape did not end the query";
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(pagesDisabled);
    EXPECT_EQ(form->MessageText(), u"Η εκτέλεση του ερωτήματος διακόπηκε.");
    EXPECT_FALSE(form->Executed());
    EXPECT_FALSE(form->ResultFDS->Active());
    EXPECT_FALSE(form->RunBar->isVisible());
    EXPECT_TRUE(form->QueryPages->isEnabled());
    EXPECT_TRUE(form->isVisible()) << "Escape closed the designer";
    // Nothing may stay open under the query user after the stop.
    EXPECT_EQ(OpenWorkOf(UserSqlUserName(DataMod->IBase)), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // A short query straight after the stop shows that the designer can be used again and the
    // interruption left no lasting state.
    form->SqlEdit->setPlainText(QStringLiteral("SELECT IT_CODE FROM ITEM ORDER BY IT_CODE"));
    ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
    EXPECT_EQ(form->ResultFDS->RecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Databases, ReportDesignerStopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Gives the two runs names in place of the indexes 0 and 1, so a
                             // failure tells which database it concerns.
                             return std::string(info.param ? "OverTheServer" : "Embedded");
                         });

TEST_F(ReportDesignerTest, DefinitionFileCarriesTheReportToAnotherRecordWithoutItsFtp)
{
    saveNewReport(QStringLiteral("R01"),
                  QStringLiteral("SELECT IT_CODE, IT_DESC FROM ITEM\nWHERE IT_CODE LIKE :CODE"));
    // Fills in values a new report would not have, so that finding them after the import proves
    // they came from the file. FTP_ID is set as well, because it is the one that must not travel.
    exec(QStringLiteral("UPDATE REPORT SET RP_PRINTMODE = 5, RP_MODE = 3, FTP_ID = 1, RP_FILENAME = 'sales:DATE'"));
    exec(QStringLiteral("UPDATE REPORTFIELDS SET RPF_FIELDNAME = 'Κωδικός', RPF_WIDTH = 12, RPF_ALIGNMENT = 1, "
                        "RPF_RESULT = 2, RPF_FORMAT = '0' WHERE RPF_FIELD = 'IT_CODE'"));
    exec(QStringLiteral("UPDATE REPORTPARAMS SET RPP_NAME = 'Κωδικός', RPP_FTYPE = 0, RPP_DEFAULTVALUE = 'A*'"));
    form->ReportFDS->Close();
    form->ReportFDS->Open();
    const QString file = m_dir.filePath(QStringLiteral("r.ovr"));
    ASSERT_TRUE(form->SaveDefinition(file));

    // With the report gone from the table, everything checked below can only come from the
    // definition file.
    exec(QStringLiteral("DELETE FROM REPORT"));
    form->ReportFDS->Close();
    form->ReportFDS->Open();
    form->GoInsert();
    ASSERT_TRUE(form->LoadDefinition(file));
    EXPECT_FALSE(form->Executed());
    EXPECT_EQ(form->SqlEdit->toPlainText(), u"SELECT IT_CODE, IT_DESC FROM ITEM\nWHERE IT_CODE LIKE :CODE");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REPORT")).toInt(), 0);  // nothing stored yet
    // Loading counts as an edit, so the query must be run before the record can be saved. The run
    // must also keep the column titles and the parameter default that the file brought.
    ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
    ASSERT_TRUE(form->SaveRecord());

    // Joining text with NULL gives NULL in SQL, so COALESCE turns the missing FTP_ID into -1;
    // otherwise the whole comparison text would be lost.
    EXPECT_EQ(value(QStringLiteral("SELECT RP_CODE || '/' || RP_DESC || '/' || RP_PRINTMODE || '/' || RP_MODE || '/' "
                                   "|| RP_FILENAME || '/' || COALESCE(FTP_ID, -1) FROM REPORT"))
                  .toString(),
              u"R01/Είδη/5/3/sales:DATE/-1");
    EXPECT_EQ(value(QStringLiteral("SELECT RPF_FIELDNAME || '/' || RPF_WIDTH || '/' || RPF_ALIGNMENT || '/' || "
                                   "RPF_RESULT || '/' || RPF_FORMAT FROM REPORTFIELDS WHERE RPF_FIELD = 'IT_CODE'"))
                  .toString(),
              u"Κωδικός/12/1/2/0");
    EXPECT_EQ(value(QStringLiteral("SELECT RPP_PARAM || '/' || RPP_NAME || '/' || RPP_DEFAULTVALUE FROM REPORTPARAMS"))
                  .toString(),
              u"CODE/Κωδικός/A*");
}

TEST_F(ReportDesignerTest, SqlTextFilesSaveTheEditorAndOpenIntoAModifiedRecord)
{
    saveNewReport(QStringLiteral("R05"), QStringLiteral("SELECT IT_CODE\nFROM ITEM"));
    const QString file = m_dir.filePath(QStringLiteral("q.sql"));
    QString proposed;
    // Replaces the file dialog and keeps the name it is offered, which is built from the report's
    // RP_DESC and the ending .sql.
    form->AskSaveSqlFileName = [&](const QString &name) {
        proposed = name;
        return file;
    };
    form->SaveSqlClick();
    EXPECT_EQ(proposed, u"Είδη.sql");
    QFile written(file);
    // Text mode turns the line ends of the platform back into a single line feed, so the
    // comparison holds on Windows too.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), u"SELECT IT_CODE\nFROM ITEM");
    written.close();

    // A folder that does not exist: the write error is told.
    messages.clear();
    EXPECT_FALSE(form->SaveSqlFile(m_dir.filePath(QStringLiteral("none/q.sql"))));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Σφάλμα κατά την εγγραφή του αρχείου")});

    QFile other(m_dir.filePath(QStringLiteral("other.sql")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Text));
    other.write(QStringLiteral("SELECT IT_DESC -- περιγραφή\nFROM ITEM").toUtf8());
    other.close();
    // Run first on purpose: only then does the later check that the query counts as not run say
    // something about opening a file.
    ASSERT_TRUE(form->ExecuteQuery());
    form->AskOpenSqlFileName = [&] { return other.fileName(); };
    form->OpenSqlClick();
    EXPECT_EQ(form->SqlEdit->toPlainText(), u"SELECT IT_DESC -- περιγραφή\nFROM ITEM");
    EXPECT_FALSE(form->Executed());
    // The saved report was only being browsed; opening a file over it must put the record into
    // edit state so that the new text can be saved.
    EXPECT_EQ(form->ReportFDS->State(), dsEdit);

    // An empty editor offers nothing to save.
    form->SqlEdit->clear();
    bool asked = false;
    form->AskSaveSqlFileName = [&](const QString &) {
        asked = true;
        return file;
    };
    form->SaveSqlClick();
    EXPECT_FALSE(asked);
}

TEST_F(ReportDesignerTest, PrintSendsTheEditorTextToTheChosenPrinter)
{
    form->SqlEdit->setPlainText(QStringLiteral("SELECT IT_CODE\nFROM ITEM"));
    const QString pdf = m_dir.filePath(QStringLiteral("q.pdf"));
    // A refused printer choice must end the print without output. The same path is used again
    // below, so the file can come only from the second attempt.
    form->AskPrinter = [](QPrinter &) { return false; };
    form->PrintSqlClick();
    EXPECT_FALSE(QFile::exists(pdf));
    // Directs the output into a PDF file, which needs no printer; a PDF starts with the characters
    // checked at the end.
    form->AskPrinter = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    form->PrintSqlClick();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
}

TEST_F(ReportDesignerTest, ExportIsRefusedWhileEditingOrWhenAValueHoldsASemicolon)
{
    saveNewReport(QStringLiteral("R02"), QStringLiteral("SELECT IT_CODE FROM ITEM"));
    const QString file = m_dir.filePath(QStringLiteral("r.ovr"));
    // The definition file separates its values with semicolons, so a value that holds one cannot
    // be written. The message has to name the field, and no file may be left behind.
    exec(QStringLiteral("UPDATE REPORT SET RP_EMAILSUBJECT = 'α;β'"));
    form->ReportFDS->Close();
    form->ReportFDS->Open();
    messages.clear();
    EXPECT_FALSE(form->SaveDefinition(file));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"RP_EMAILSUBJECT")) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(file));

    // Changing the text puts the record into an unsaved state, for which the export is refused
    // with another message than before.
    form->SqlEdit->appendPlainText(QStringLiteral(" "));
    messages.clear();
    EXPECT_FALSE(form->SaveDefinition(file));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Η εκτύπωση δεν είναι καταχωρημένη.")});
}

TEST_F(ReportDesignerTest, ImportWithoutValuesOrWithABadOutputKindChangesNothingStored)
{
    saveNewReport(QStringLiteral("R03"), QStringLiteral("SELECT IT_CODE FROM ITEM"));
    const QString file = m_dir.filePath(QStringLiteral("bad.ovr"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The first section, where the report's values belong, is empty. The import must stop before
    // it touches the editor or the column rows.
    out.write("[Section 1]\r\n[Section 2]\r\nSELECT 1 FROM DUAL\r\n[End]\r\n");
    out.close();
    EXPECT_FALSE(form->LoadDefinition(file));
    EXPECT_EQ(form->SqlEdit->toPlainText(), u"SELECT IT_CODE FROM ITEM");
    EXPECT_EQ(form->FieldsFDS->RecordCount(), 1);

    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Here the values are present but the word five stands where the number of the output kind is
    // expected; the message must quote it.
    out.write("[Section 1]\r\nR09;X;five;\r\n[Section 2]\r\nSELECT 1 FROM DUAL\r\n[End]\r\n");
    out.close();
    messages.clear();
    EXPECT_FALSE(form->LoadDefinition(file));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"five"));
    EXPECT_EQ(form->SqlEdit->toPlainText(), u"SELECT IT_CODE FROM ITEM");
    EXPECT_EQ(value(QStringLiteral("SELECT RP_CODE FROM REPORT")).toString(), u"R03");
}

// "Επιλογή όλων" writes the select of every column of a table or procedure, also
// over a stored report that is only browsed, and goes back to the query page.
TEST_F(ReportDesignerTest, SelectAllWritesTheWholeSelectOfATableOrProcedure)
{
    saveNewReport(QStringLiteral("R1"), QStringLiteral("SELECT IT_CODE FROM ITEM"));
    // Confirms that the report is only browsed, so the change to edit state seen in the loop is
    // caused by the selection in the tree.
    ASSERT_EQ(form->ReportFDS->State(), dsBrowse);
    const auto item = [this](const QString &name) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = form->TablesTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    };
    // ITEM comes last because its statement stays in the editor and is then run and saved; the one
    // for GETPRICE would ask for parameters.
    const struct
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"GETPRICE", "SELECT * \nFROM GETPRICE(:BARCODE, :M, :CP)"},
        {"ITEM", "SELECT * \nFROM ITEM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the query page first, so that finding it current afterwards shows the selection
        // switched to it.
        form->QueryPages->setCurrentWidget(form->DataPage);
        QTreeWidgetItem *table = item(QLatin1String(c.name));
        ASSERT_NE(table, nullptr);
        form->SelectFromTree(table, 0);
        EXPECT_EQ(form->SqlEdit->toPlainText(), QLatin1String(c.text));
        // Two blocks mean the line break became a real line of the editor and not a character
        // inside one line.
        EXPECT_EQ(form->SqlEdit->document()->blockCount(), 2);
        EXPECT_EQ(form->QueryPages->currentWidget(), form->QueryPage);
        EXPECT_EQ(form->ReportFDS->State(), dsEdit);
    }
    ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
    EXPECT_EQ(form->ResultFDS->RecordCount(), 2);
    ASSERT_TRUE(form->SaveRecord()) << messages.join(u'|').toStdString();
    EXPECT_EQ(ConvertCodePage(value(QStringLiteral("SELECT RP_QUERY FROM REPORT WHERE RP_CODE = 'R1'")).toByteArray(),
                              CodePageWindowsGreek),
              QStringLiteral("SELECT * \nFROM ITEM"));
}

TEST_F(ReportDesignerTest, CompletionListsWordsAndTheColumnsOfAnAlias)
{
    form->GoInsert();
    form->SqlEdit->setPlainText(QStringLiteral("SELECT I. FROM ITEM I"));
    QTextCursor cursor = form->SqlEdit->textCursor();
    cursor.setPosition(9);
    form->SqlEdit->setTextCursor(cursor);
    const QStringList columns = form->CompletionEntries();
    EXPECT_TRUE(columns.contains(u"IT_CODE"));
    EXPECT_FALSE(columns.contains(u"SELECT"));
    // Position 6 is the end of the word SELECT, with no alias before it, so functions and table
    // names are offered.
    cursor.setPosition(6);
    form->SqlEdit->setTextCursor(cursor);
    const QStringList words = form->CompletionEntries();
    EXPECT_TRUE(words.contains(u"SUBSTRING"));
    EXPECT_TRUE(words.contains(u"ITEM"));
    EXPECT_TRUE(words.contains(u"HRECEIPT") || words.contains(u"GETPOINTS") || words.size() > 40);
}

TEST(ReportDesignerText, AliasesAndTheWordBeforeTheCursor)
{
    // Aliases come back in capitals along with their table. The last ITEM is followed by where,
    // which is a keyword and must not be taken for an alias.
    const auto aliases = FindAliases(QStringLiteral("select * from item it join itemprice ip on ip.it_id = it.it_id "
                                                    "left join item where 1=1"),
                                     {QStringLiteral("ITEM"), QStringLiteral("ITEMPRICE")});
    EXPECT_EQ(aliases, (QList<QPair<QString, QString>>{{QStringLiteral("IT"), QStringLiteral("ITEM")},
                                                        {QStringLiteral("IP"), QStringLiteral("ITEMPRICE")}}));
    // The position is the number of characters before the cursor, here the end of the text. The
    // word stops at the bracket, as it does at the plus sign in the next check.
    EXPECT_EQ(WordBefore(QStringLiteral("SELECT (ip"), 10), u"IP");
    EXPECT_EQ(WordBefore(QStringLiteral("a+b"), 3), u"B");
}

// The format cell of a column row: F4 offers the formats of the row's type and
// writes the choice; other types, other cells and a cancelled list change nothing.
TEST_F(ReportDesignerTest, F4OnTheFormatCellWritesTheChosenFormatOfTheColumnsType)
{
    QList<TFormatChoice> offered;
    int calls = 0;
    int answer = 1;
    // Takes the place of the pick list: counts the calls, keeps the choices it was offered and
    // returns the index in answer, where -1 means cancelled.
    form->ChooseFormat = [&](const QList<TFormatChoice> &choices) {
        ++calls;
        offered = choices;
        return answer;
    };
    form->GoInsert();
    form->ReportFDS->FieldByName(QStringLiteral("RP_CODE")).SetAsString(QStringLiteral("F4"));
    form->ReportFDS->FieldByName(QStringLiteral("RP_DESC")).SetAsString(QStringLiteral("Μορφές"));
    form->SqlEdit->setPlainText(QStringLiteral(
        "SELECT IT.IT_CODE, CAST('2024-03-05' AS DATE) AS D, CAST(IT.IT_ID AS INTEGER) AS N FROM ITEM IT"));
    ASSERT_TRUE(form->ExecuteQuery()) << form->MessageText().toStdString();
    TDataSet &rows = *form->FieldsFDS;
    // A reference to the field, not a copy of its value, so it reads whichever row is current
    // after each key press.
    TField &format = rows.FieldByName(QStringLiteral("RPF_FORMAT"));
    // Finds the row by its column name, moves the grid to the wanted cell and sends F4 to the
    // grid. Record numbers start at 1 and model rows at 0, hence the subtraction. The lambda
    // returns nothing because ASSERT_FALSE requires that.
    const auto pressF4 = [&](const QString &column, int gridColumn) {
        for (rows.First(); !rows.Eof(); rows.Next())
            if (rows.FieldByName(QStringLiteral("RPF_FIELD")).AsString().trimmed() == column)
                break;
        ASSERT_FALSE(rows.Eof()) << column.toStdString();
        form->FieldsGrid->setCurrentIndex(form->FieldsGrid->model()->index(rows.RecNo() - 1, gridColumn));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QCoreApplication::sendEvent(form->FieldsGrid, &press);
    };
    const int formatColumn = 3;

    pressF4(QStringLiteral("D"), formatColumn);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(offered.size(), 6);
    EXPECT_EQ(offered[0].Format, u"c");
    EXPECT_EQ(offered[0].Example, u"11/8/2017");
    // The answer 1 picks the second of the six date formats offered.
    EXPECT_EQ(format.AsString(), u"dd/mm/yy");

    answer = 3;
    pressF4(QStringLiteral("N"), formatColumn);
    EXPECT_EQ(offered.size(), 4);
    EXPECT_EQ(format.AsString(), u"0000");

    answer = -1;
    pressF4(QStringLiteral("D"), formatColumn);
    EXPECT_EQ(format.AsString(), u"dd/mm/yy");
    pressF4(QStringLiteral("IT_CODE"), formatColumn);
    pressF4(QStringLiteral("D"), 1);
    // Only three of the five presses opened the choice: D, N and the cancelled one on D. A text
    // column has no formats, and the other cell of D is not the format cell.
    EXPECT_EQ(calls, 3);
    // Moves back to the row of IT_CODE so that the check below reads that row's format, which must
    // still be empty.
    pressF4(QStringLiteral("IT_CODE"), formatColumn);
    EXPECT_TRUE(format.AsString().isEmpty());

    // Unset, the pick list "Επιλογή Εγγραφής" lists the formats with their examples.
    form->ChooseFormat = nullptr;
    QString caption;
    // Queued before the key press because the list is modal and blocks until closed; the timer
    // fires inside the list's own event loop. It selects the third format and accepts the list.
    QTimer::singleShot(0, [&caption] {
        auto *list = qobject_cast<T_ListForm *>(QApplication::activeModalWidget());
        if (!list)
            return;
        caption = list->windowTitle();
        list->SrcList->DataSet()->SetRecNo(3);
        list->grab().save(ProgramFolder() + QStringLiteral("/formatpick54.png"));
        list->done(mrOk);
    });
    pressF4(QStringLiteral("D"), formatColumn);
    EXPECT_EQ(caption, u"Επιλογή Εγγραφής");
    EXPECT_EQ(format.AsString(), u"dd/mm/yyyy");

    ASSERT_TRUE(form->SaveRecord()) << messages.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT RPF_FORMAT FROM REPORTFIELDS WHERE RPF_FIELD = 'D'")).toString(),
              u"dd/mm/yyyy");
    EXPECT_EQ(value(QStringLiteral("SELECT RPF_FORMAT FROM REPORTFIELDS WHERE RPF_FIELD = 'N'")).toString(), u"0000");
}

TEST(ReportFormatChoices, FollowTheColumnType)
{
    // Each case holds a column type, the number of formats offered for it and the first of them.
    // Types with a count of 0 offer nothing, and for these F4 does nothing.
    const std::vector<std::tuple<int, qsizetype, QString>> cases{
        {2, 4, QStringLiteral("##")},       {3, 4, QStringLiteral("##")},     {4, 4, QStringLiteral("##")},
        {6, 8, QStringLiteral("0.00€")},    {7, 8, QStringLiteral("0.00€")},  {8, 8, QStringLiteral("0.00€")},
        {9, 6, QStringLiteral("c")},        {10, 6, QStringLiteral("HH:nn:ss")}, {1, 0, QString()},
        {11, 0, QString()},                 {16, 0, QString()},               {25, 0, QString()}};
    for (const auto &[type, count, first] : cases) {
        const QList<TFormatChoice> choices = FormatChoices(type);
        EXPECT_EQ(choices.size(), count) << type;
        // An empty list has no first element, so it is compared as an empty text instead.
        EXPECT_EQ(choices.isEmpty() ? QString() : choices.first().Format, first) << type;
    }
    EXPECT_EQ(FormatChoices(8).last().Format, u"#,##0.00€");
    EXPECT_EQ(FormatChoices(8).last().Example, u"1.234,12€");
}

// The output properties of a report row held in memory.
class PrinterPropertiesTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        // Builds the report row field by field in memory, so the dialog can be tested without a
        // stored report. All fields are added before the table is opened.
        for (const char *name : {"RP_PATH", "RP_FILENAME", "RP_SEPARATOR", "RP_NULLSTRING", "RP_NULLNUMBER",
                                 "RP_XMLROOTNAME", "RP_XMLCHILDNAME", "RP_AUTOOPEN", "RP_SHOWHEADER",
                                 "RP_ENABLEEMAIL", "RP_EMAILPREVIEW", "RP_EMAILSUBJECT", "RP_EMAILRECEIVER"})
            report.AddField(QLatin1String(name), ftString, 120);
        for (const char *name : {"RP_CODEPAGE", "RP_SEPID", "FTP_ID"})
            report.AddField(QLatin1String(name), ftInteger);
        report.Open();
        report.Append();
        report.FieldByName(QStringLiteral("RP_SEPID")).SetAsInteger(3);
        report.FieldByName(QStringLiteral("RP_FILENAME")).SetAsString(QStringLiteral("sales"));
        // Posting leaves the row in browse state, so a later edit state can only be the work of
        // the dialog.
        report.Post();
        // This destination does go into the real table, where the dialog looks up its list of FTP
        // entries.
        fb::Query ftp(&DataMod->IBTransaction,
                      QStringLiteral("INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC) VALUES (7, 'F7', 'Κεντρικό')"));
        ftp.execute();
        DataMod->IBTransaction.commitRetaining();
    }

    TdxMemData report;
};

TEST_F(PrinterPropertiesTest, ASpecialCharacterStoresItsCode)
{
    TReportPrinterProperties dialog(3, report);
    dialog.show();
    EXPECT_TRUE(dialog.SepCombo->isVisible());
    EXPECT_EQ(dialog.SepCombo->currentIndex(), 3);
    EXPECT_FALSE(dialog.SpecialCombo->isVisible());
    dialog.SepCombo->setCurrentIndex(6);
    // The handler is called directly, so the test does not depend on which signal of the combo box
    // triggers it.
    dialog.SepComboChange(6);
    EXPECT_TRUE(dialog.SpecialCombo->isVisible());
    dialog.SpecialCombo->setCurrentIndex(9);
    dialog.SpecialComboChange(9);
    EXPECT_EQ(report.State(), dsEdit);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_SEPID")).AsInteger(), 6);
    // The separator field takes the character code as text: entry 9 is the tab, stored as "9" and
    // not as the character itself.
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_SEPARATOR")).AsString(), u"9");
    EXPECT_EQ(dialog.SpecialCombo->currentText(), u"TAB");
    dialog.grab().save(ProgramFolder() + QStringLiteral("/printerproperties54.png"));
}

TEST_F(PrinterPropertiesTest, ACsvReportKeepsItsSeparatorAndAnFtpDestinationHidesTheFolder)
{
    TReportPrinterProperties dialog(5, report);
    dialog.show();
    EXPECT_FALSE(dialog.SepCombo->isVisible());
    EXPECT_FALSE(dialog.RootNameEdit->isVisible());
    EXPECT_TRUE(dialog.FolderButton->isVisible());
    EXPECT_TRUE(dialog.AutoOpenBox->isVisible());
    // The separator chosen earlier stays at 3 and the row is still only browsed, so opening the
    // dialog for this kind of output wrote nothing.
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_SEPID")).AsInteger(), 3);
    EXPECT_EQ(report.State(), dsBrowse);

    const int ftp = dialog.FtpCombo->findText(QStringLiteral("Κεντρικό"));
    // findText returns -1 for a missing text; asking for more than 0 also rules out the first
    // entry of the list.
    ASSERT_GT(ftp, 0);
    dialog.FtpCombo->setCurrentIndex(ftp);
    dialog.FtpComboChange(ftp);
    EXPECT_EQ(report.FieldByName(QStringLiteral("FTP_ID")).AsInteger(), 7);
    EXPECT_FALSE(dialog.FolderButton->isVisible());
    EXPECT_FALSE(dialog.AutoOpenBox->isVisible());
}

TEST_F(PrinterPropertiesTest, ThePreviewFillsThePlaceholdersIntoAPlainFileName)
{
    const QDateTime march5(QDate(2024, 3, 5), QTime(10, 0));
    // The date placeholder becomes day, month and year without separators, so 5 March 2024 gives
    // 05032024, and output kind 2 adds the ending .xls.
    EXPECT_EQ(TReportPrinterProperties::PreviewFileName(QStringLiteral("sales:DATE"), 2, march5),
              u"sales05032024.xls");
    // Each slash becomes an underscore, so the result is one plain file name that cannot lead into
    // another folder. Kind 3 adds no ending.
    EXPECT_EQ(TReportPrinterProperties::PreviewFileName(QStringLiteral("a/../b"), 3, march5), u"a_.._b");

    TReportPrinterProperties dialog(2, report);
    // Fixes the time the preview uses; with the current time the expected name would change daily.
    dialog.PreviewTime = march5;
    dialog.show();
    // The first placeholder is appended to the stored name "sales", and the preview follows at
    // once.
    dialog.PlaceholderComboChange(0);
    EXPECT_EQ(report.FieldByName(QStringLiteral("RP_FILENAME")).AsString(), u"sales:DATE");
    EXPECT_EQ(dialog.PreviewLabel->text(), u"sales05032024.xls");
}

} // namespace
