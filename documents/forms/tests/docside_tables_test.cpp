/*
 * Tests the small tables kept beside the documents, such as currencies, warehouses, branches and
 * ready comments, through their grid windows. A test opens a window by its class name, works on
 * its DataTable, confirms with OK and then queries the database, so it sees what was stored and
 * not just what the grid shows. The message log tells which questions and refusals came up, and in
 * what order. The last part runs one shared test over a list of windows that differ only in
 * caption, field and table.
 */
#include <testsupport/docforms/docforms_fixture.h>

#include <documents/forms/CrIconForm.h>
#include <documents/forms/DocSideTables.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/AuxForm.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The value is a QVariant so that one helper takes text, whole numbers and decimals alike.
void set(TDataSet &dataSet, const char *field, const QVariant &value)
{
    dataSet.FieldByName(QLatin1String(field)).SetValue(value);
}

std::string joined(const QStringList &texts)
{
    // Comparing one joined string checks the number, order and wording of the messages together,
    // and gtest prints it legibly when it differs.
    return texts.join(u'|').toStdString();
}

void pressOk(T_AuxForm &form)
{
    form.AFormOKClick();
    // Runs the events that OK may have queued, so that the caller's next query comes after them.
    QApplication::processEvents();
}

TEST_F(DocFormsTest, BaseCurrencyMustBeExactlyOneBeforeTheTableIsStored)
{
    // The argument is the number of base currencies: one gives no message, none gives its own. The
    // case of two is reached through the window below, by adding a second currency with CUR_MODE
    // 1.
    EXPECT_EQ(BaseCurrencyProblem(1), QString());
    EXPECT_EQ(BaseCurrencyProblem(0), QStringLiteral("Δεν έχει ορισθεί βασικό νόμισμα"));

    T_AuxForm &form = aux(open("TCurrencyForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Νομίσματα"));
    leaveGridEditor(form);
    form.GoInsert();
    ASSERT_EQ(form.DataTable->State(), dsInsert);
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("CUR_MODE_TEXT")).AsString(), QStringLiteral("Ξένο Νόμισμα"))
        << "a new currency is foreign with two decimals before anything is typed";
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("CUR_DECS")).AsInteger(), 2);
    set(*form.DataTable, "CUR_CODE", QStringLiteral("USD"));
    set(*form.DataTable, "CUR_DESC", QStringLiteral("Δολάριο"));
    set(*form.DataTable, "CUR_BALANCE", 1.08);
    set(*form.DataTable, "CUR_MODE", 1);
    pressOk(form);
    // The question comes first and the refusal second, so the count of base currencies is checked
    // after the user has agreed to store.
    EXPECT_EQ(joined(texts()), joined({QStringLiteral("Να καταχωρηθεί η εγγραφή;"),
                                       QStringLiteral("Ορίσθκαν περισσότερα του ενός βασικά νομίσματα")}));
    EXPECT_TRUE(form.isVisible()) << "the window stays";
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CURRENCY")).toInt(), 1) << "nothing is stored";

    answers.Asked.clear();
    // The refused OK may leave the row in edit or already posted; Edit is called only in the
    // second case, so that the correction goes to the same row.
    if (form.DataTable->State() == dsBrowse)
        form.DataTable->Edit();
    set(*form.DataTable, "CUR_MODE", 3);
    // With mode 3 the new currency is no longer a base one, which leaves exactly one, and the same
    // OK now stores it.
    pressOk(form);
    EXPECT_FALSE(texts().contains(QStringLiteral("Ορίσθκαν περισσότερα του ενός βασικά νομίσματα")));
    EXPECT_EQ(committed(QStringLiteral("SELECT CUR_MODE FROM CURRENCY WHERE CUR_CODE = 'USD'")).toInt(), 3);
}

TEST_F(DocFormsTest, TheFirstCurrencyIsNeverDeleted)
{
    T_AuxForm &form = aux(open("TCurrencyForm"));
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("CUR_ID"), 1));
    form.GoDelete();
    QApplication::processEvents();
    // OK is not pressed here: the row must still be in the dataset right after GoDelete, so the
    // refusal happens at the deletion and not at the save.
    EXPECT_EQ(form.DataTable->RecordCount(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CURRENCY WHERE CUR_ID = 1")).toInt(), 1);
}

TEST_F(DocFormsTest, CurrencyPictureIsStoredAsABitmapAndAnUnreadableFileChangesNothing)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("flag.png"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    const QString broken = folder.filePath(QStringLiteral("broken.bmp"));
    {
        // The inner block closes the file, which writes its bytes out before the dialog tries to
        // load it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    auto *form = qobject_cast<TCurrencyForm *>(&open("TCurrencyForm"));
    ASSERT_NE(form, nullptr);
    QString title;
    // Stands in for running the dialog: the picture is picked and loaded, then the broken file is
    // tried on top, and returning true counts as accepting. The lambda captures local variables by
    // reference, which holds because ParamsClick calls it before they go out of scope.
    form->ExecIconDialog = [&](TCrIconForm &dialog) {
        title = dialog.windowTitle();
        dialog.PickFile = [&](QWidget *) { return picture; };
        dialog.FileBtnClick();
        EXPECT_FALSE(dialog.LoadFile(broken));
        return true;
    };
    form->ParamsClick();
    EXPECT_EQ(title, QStringLiteral("Παράμετροι Νομισμάτων : EUR Ευρώ"));
    pressOk(*form);
    const QByteArray stored = committed(QStringLiteral("SELECT CUR_ICON FROM CURRENCY WHERE CUR_ID = 1")).toByteArray();
    // BM are the first two bytes of a BMP file. The source was a PNG, so the picture must have
    // been converted on the way, not copied byte for byte.
    ASSERT_TRUE(stored.startsWith("BM")) << "kept as a bitmap";
    QImage back;
    ASSERT_TRUE(back.loadFromData(stored));
    EXPECT_EQ(back.size(), QSize(4, 3)) << "the picture of the first file, not the unreadable one";
    EXPECT_EQ(QColor(back.pixel(0, 0)), QColor(Qt::blue));
}

TEST_F(DocFormsTest, LocalWarehouseCanBeEditedButNotDeleted)
{
    T_AuxForm &form = aux(open("TWhouseForm"));
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("WH_LOCAL"), QStringLiteral("T")));
    form.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(joined(texts()), joined({QStringLiteral("Να διαγραφεί η εγγραφή ;"),
                                       QStringLiteral("Ο Αποθηκευτικός χώρος δεν διαγράφεται")}));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM WHOUSE WHERE WH_LOCAL = 'T'")).toInt(), 1);

    // Locates the row again so that the edit does not depend on where the refused deletion left
    // the cursor.
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("WH_LOCAL"), QStringLiteral("T")));
    form.DataTable->Edit();
    set(*form.DataTable, "WH_DESC", QStringLiteral("Αποθήκη Καταστ."));
    answers.Asked.clear();
    pressOk(form);
    EXPECT_EQ(joined(texts()), "Να καταχωρηθούν οι μεταβολές;");
    EXPECT_EQ(committed(QStringLiteral("SELECT WH_DESC FROM WHOUSE WHERE WH_LOCAL = 'T'")).toString(),
              QStringLiteral("Αποθήκη Καταστ."));
}

TEST_F(DocFormsTest, OtherWarehousesAreDeletedAndNewOnesTakeTheirDefaults)
{
    execute(QStringLiteral("INSERT INTO WHOUSE (WH_ID, WH_CODE, WH_DESC, BR_ID) VALUES (2, '2', 'Αποθήκη 2', 1)"));
    T_AuxForm &form = aux(open("TWhouseForm"));
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("WH_ID"), 2));
    form.GoDelete();
    // GoDelete alone is not the end of it: the database is queried only after OK has confirmed the
    // change.
    pressOk(form);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM WHOUSE WHERE WH_ID = 2")).toInt(), 0);

    T_AuxForm &again = aux(open("TWhouseForm"));
    leaveGridEditor(again);
    again.GoInsert();
    TDataSet &row = *again.DataTable;
    set(row, "WH_CODE", QStringLiteral("3"));
    set(row, "WH_DESC", QStringLiteral("Αποθήκη 3"));
    set(row, "BR_ID", 1);
    // Setting BR_ID is enough to fill in the branch's description, before the row is posted.
    EXPECT_EQ(row.FieldByName(QStringLiteral("BR_DESC")).AsString(), QStringLiteral("Κεντρικό Κατάστημα"));
    EXPECT_EQ(row.FieldByName(QStringLiteral("WH_ORDERLIMIT_TEXT")).AsString(), QStringLiteral("Οχι"));
    pressOk(again);
    // F and three zeros are the values of four columns the test leaves alone. A null among them
    // would make the whole string null.
    EXPECT_EQ(committed(QStringLiteral("SELECT WH_LOCAL || WH_ORDERLIMIT || WH_ORDERTYPE || WH_ORDERREUPDATE "
                                       "FROM WHOUSE WHERE WH_CODE = '3'"))
                  .toString(),
              QStringLiteral("F000"));
}

TEST_F(DocFormsTest, LocalBranchIsNotDeletedAndNewBranchesGetTheirOwnSerials)
{
    T_AuxForm &form = aux(open("TBranchForm"));
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("BR_LOCAL"), QStringLiteral("T")));
    form.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(joined(texts()), joined({QStringLiteral("Να διαγραφεί η εγγραφή ;"),
                                       QStringLiteral("To υποκατάστημα δεν διαγράφεται")}));

    leaveGridEditor(form);
    // Both branches are added before a single OK, so the second must get its serial while the
    // first is not yet confirmed.
    for (const char *code : {"Β2", "Β3"}) {
        form.GoInsert();
        ASSERT_EQ(form.DataTable->State(), dsInsert);
        set(*form.DataTable, "BR_CODE", QString::fromUtf8(code));
        // Posting closes the row, so that the next GoInsert starts a new one.
        form.DataTable->Post();
    }
    pressOk(form);
    // Three stands for the local branch and the two new ones. COUNT(DISTINCT) skips nulls, so a
    // missing serial would lower the count just as a repeated one would.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(DISTINCT BR_SN) FROM BRANCH")).toInt(), 3);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(DISTINCT BR_ID) FROM BRANCH")).toInt(), 3);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM BRANCH WHERE BR_LOCAL = 'F'")).toInt(), 2);
}

// The ready comments are keyed by the number the user types: a number changed in place is
// stored, the row found by its old number.
TEST_F(DocFormsTest, AReadyCommentsNumberChangedInPlaceIsStored)
{
    execute(QStringLiteral("INSERT INTO COMMEND (CO_NO, CO_COMMEND) VALUES (11, 'Ευχαριστούμε')"));
    T_AuxForm &form = aux(open("Tcommendform"));
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("CO_NO"), 11));
    form.DataTable->Edit();
    set(*form.DataTable, "CO_NO", 6);
    set(*form.DataTable, "CO_COMMEND", QStringLiteral("Καλή χρονιά"));
    pressOk(form);
    EXPECT_EQ(joined(texts()), "Να καταχωρηθούν οι μεταβολές;");
    EXPECT_EQ(committed(QStringLiteral("SELECT CO_NO || ':' || CO_COMMEND FROM COMMEND")).toString().toStdString(),
              "6:Καλή χρονιά");
    // A count of 2 would mean that number 6 was added beside 11 instead of replacing it.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM COMMEND")).toInt(), 1);
}

// The ready comments have no key: a comment may have no number or share one with another.
// Each change reaches its own row only: a number given to a comment without one, a text
// changed beside a comment of the same number, one of two comments of a number deleted.
TEST_F(DocFormsTest, ReadyCommentsWithoutANumberOrSharingOneAreChangedOneByOne)
{
    execute(QStringLiteral("INSERT INTO COMMEND (CO_NO, CO_COMMEND) VALUES (11, 'Α')"));
    execute(QStringLiteral("INSERT INTO COMMEND (CO_NO, CO_COMMEND) VALUES (11, 'Β')"));
    execute(QStringLiteral("INSERT INTO COMMEND (CO_NO, CO_COMMEND) VALUES (NULL, 'Γ')"));
    T_AuxForm &form = aux(open("Tcommendform"));
    TDataSet &rows = *form.DataTable;
    // Rows are looked up by their text throughout, as 11 fits two of them and this one has no
    // number.
    ASSERT_TRUE(rows.Locate(QStringLiteral("CO_COMMEND"), QStringLiteral("Γ")));
    rows.Edit();
    set(rows, "CO_NO", 6);
    rows.Post();
    ASSERT_TRUE(rows.Locate(QStringLiteral("CO_COMMEND"), QStringLiteral("Α")));
    rows.Edit();
    set(rows, "CO_COMMEND", QStringLiteral("Δ"));
    rows.Post();
    ASSERT_TRUE(rows.Locate(QStringLiteral("CO_COMMEND"), QStringLiteral("Β")));
    // Deleting by number alone would also take the row that now reads Δ, since both carry 11.
    form.GoDelete();
    QApplication::processEvents();
    pressOk(form);
    // COALESCE keeps a comment without a number visible as "-"; with a null the joined text would
    // be null and LIST would leave it out. The inner ordering by text puts Γ before Δ.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(COALESCE(CO_NO, '-') || ':' || CO_COMMEND, ' ') "
                                       "FROM (SELECT CO_NO, CO_COMMEND FROM COMMEND ORDER BY CO_COMMEND)"))
                  .toString()
                  .toStdString(),
              "6:Γ 11:Δ");
}

// A row typed into each member of the family is stored in its table.
struct TSideRow
{
    // Opens the window and also names the test case, so it has to be unique in the list and made
    // of characters gtest accepts in a name.
    const char *ClassName;
    const char *Caption;
    // The only field the test fills in; anything else the table needs has to come from the
    // window's defaults.
    const char *CodeField;
    const char *Code;
    // A query that must return exactly 1 after OK.
    const char *Check;
};

class DocSideTableRowTest : public DocFormsTest, public ::testing::WithParamInterface<TSideRow>
{
};

TEST_P(DocSideTableRowTest, TypedRowIsStored)
{
    const TSideRow &row = GetParam();
    T_AuxForm &form = aux(open(row.ClassName));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(row.Caption));
    leaveGridEditor(form);
    form.GoInsert();
    ASSERT_EQ(form.DataTable->State(), dsInsert);
    set(*form.DataTable, row.CodeField, QString::fromUtf8(row.Code));
    pressOk(form);
    EXPECT_EQ(committed(QString::fromUtf8(row.Check)).toInt(), 1) << row.ClassName << " " << texts().join(u'|').toStdString();
}

// One more TSideRow adds one more window to the run. The entry for Tcommendform enters a text and
// no number, so it also covers storing a comment without one.
INSTANTIATE_TEST_SUITE_P(
    Family, DocSideTableRowTest,
    ::testing::Values(
        TSideRow{"TPaytypeForm", "Τρόπος Πληρωμής", "PA_CODE", "Π1",
                 "SELECT COUNT(*) FROM PAYTYPE WHERE PA_CODE = 'Π1' AND PA_ID > 0"},
        TSideRow{"TSendTypeForm", "Τρόπος Αποστολής", "SD_CODE", "Σ1", "SELECT COUNT(*) FROM SENDTYPE WHERE SD_CODE = 'Σ1'"},
        TSideRow{"TBankForm", "Τράπεζες", "BK_CODE", "ΤΡ1", "SELECT COUNT(*) FROM BANK WHERE BK_CODE = 'ΤΡ1'"},
        TSideRow{"TAccountJobForm", "Επαγγέλματα", "AJ_DESC", "Έμπορος",
                 "SELECT COUNT(*) FROM ACCOUNTJOB WHERE AJ_DESC = 'Έμπορος'"},
        TSideRow{"TDeliverForm", "Διανομείς", "DLV_CODE", "Δ1", "SELECT COUNT(*) FROM DELIVER WHERE DLV_CODE = 'Δ1'"},
        TSideRow{"TTransportForm", "Σκοπός Διακίνησης", "TR_CODE", "Π", "SELECT COUNT(*) FROM TRANSPORT WHERE TR_CODE = 'Π'"},
        TSideRow{"Tcommendform", "Σχόλια παραστατικών", "CO_COMMEND", "Ευχαριστούμε",
                 "SELECT COUNT(*) FROM COMMEND WHERE CO_COMMEND = 'Ευχαριστούμε'"}),
    [](const ::testing::TestParamInfo<TSideRow> &info) { return std::string(info.param.ClassName); });

} // namespace
