/*
 * Drives the ordering windows and the FTP file transport, then compares what they leave behind.
 * Window tests insert a supplier profile, and sometimes an order, by SQL, open the window, act on
 * it, and check its datasets, the committed rows, the message texts or the files on disk.
 * Questions raised on the way take their replies from a list, which has to be filled before the
 * step that asks, in the order of asking. A temporary directory serves as the program folder, so
 * files written there vanish afterwards. The transport tests need no window, only a loopback FTP
 * server and two temporary folders.
 */
#include <partners/forms/OrderForm.h>
#include <partners/forms/OrderingCellDelegate.h>
#include <partners/forms/OrderParamForm.h>
#include <partners/forms/OrderTransport.h>
#include <partners/forms/OrderingForms.h>

#include <partners/ordering/OkMarketsMode.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>
#include <core/settings/MainState.h>

#include <testsupport/forms/itemsidefixture.h>
#include <testsupport/loopbackftpserver.h>
#include <testsupport/modaldialoganswerer.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// True only if the file opened and took every byte. An existing file is truncated, and the QFile
// destructor closes it on return, so the code under test can read or delete it straight away.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// How the grid draws a cell, as its delegate says.
TOrderingCellStyle CellStyle(const TDBGrid &grid, int row, int column)
{
    // The view hands back the base delegate type, hence the cast. Another delegate, or none,
    // throws here and so fails the test instead of dereferencing null.
    const auto *delegate = dynamic_cast<const TOrderingCellDelegate *>(grid.itemDelegate());
    if (!delegate)
        throw std::runtime_error("the grid draws its cells plainly");
    return delegate->CellStyle(grid.model()->index(row, column));
}

// Gives each window test a supplier account (ACC_ID 31), site number 3 and an empty program folder
// of its own. Profiles and orders are left to the helpers, because some tests need a site without
// them.
class OrderFormsTest : public ItemSideTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the registry and execute() used below belong to it.
        ItemSideTest::SetUp();
        RegisterOrderingForms(*registry);
        ASSERT_TRUE(folder.isValid());
        // The old folder is remembered before it is replaced, since the setting outlives the test
        // and TearDown has to put it back.
        savedFolder = ProgramFolder();
        SetProgramFolder(folder.path());
        // The site number reappears in the expected values: ORD_SERIAL and ORL_SERIAL are 3, and
        // exported file names begin with "3_".
        MainState().SiteNumber = 3;
        execute(u"INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME) VALUES (31, 1, 'S31', 'Προμηθευτής')"_s);
    }
    void TearDown() override
    {
        // The base cleans up while the program folder is still the temporary one; only then is the
        // earlier path restored.
        ItemSideTest::TearDown();
        SetProgramFolder(savedFolder);
    }

    template<class Form> Form &window(const char *className)
    {
        // A window of another class than Form gives a null cast, and the exception then carries
        // the requested class name into the test report.
        auto *form = qobject_cast<Form *>(&open(className));
        if (!form)
            throw std::runtime_error(className);
        return *form;
    }

    // A profile numbering automatically from 41, its list a local ";" file, delivery local.
    void addProfile()
    {
        const QString list = folder.filePath(u"list.txt"_s);
        // The rows cover the loading rules: "1,25" has a decimal comma and must become 1.25, and
        // B3 has an empty description, so it must not reach the loaded list.
        ASSERT_TRUE(WriteBytes(list, "B1;Sugar;1,25\r\nB2;Salt;2\r\nB3;;9\r\n"));
        // ORP_NUMBER holds the last number used, so 41 makes the next order "000042". The import
        // folder is the program folder itself, where list.txt was just written. ACC_ID 31 is the
        // account from SetUp, which the order takes over from the profile.
        execute(u"INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE, ORP_DESC, ACC_ID, ORP_AUTO, ORP_NUMBER, ORP_IMPMODE, "
                u"ORP_IMPFOLDER, ORP_IMPFILE, ORP_IMPCODEPAGE, ORP_IMPSEPINDEX, ORP_EXPMODE, ORD_EXPFILETYPE, "
                u"ORP_EXPSEPINDEX) VALUES (7, 'P1', 'Προφίλ', 31, 'T', 41, 0, '"_s +
                folder.path() + u"', 'list.txt', 0, 2, 0, 0, 2)"_s);
    }

    // A saved open order of profile P1 (ORD_ID 1, "000001") with lines of barcode, quantity and supplier code.
    void addOrder(const QString &comment, const QList<std::tuple<QString, double, QString>> &lines)
    {
        // Status 0 is an open order. It refers to profile 7, so addProfile() has to run first.
        execute(u"INSERT INTO ORDERS (ORD_ID, ORD_NO, ORD_DATE, ORD_TIME, ACC_ID, ORD_STATUS, ORD_SERIAL, "
                u"ORD_COMMENT, ORP_ID) VALUES (1, '000001', CURRENT_DATE, CURRENT_TIME, 31, 0, 3, '"_s +
                comment + u"', 7)"_s);
        // Line ids count up from 1 in the order of the list, and the colour test expects the grid
        // rows in that same order.
        int id = 0;
        for (const auto &[barcode, quantity, code] : lines)
            execute(u"INSERT INTO ORDERLINE (ORL_ID, ORD_ID, ORL_SERIAL, IT_BARCODE, IT_DESC, IP_PRICE, ORL_QUANT, "
                    u"IT_CODE, IT_TYPE) VALUES ("_s +
                    QString::number(++id) + u", 1, 3, '"_s + barcode + u"', 'Είδος', 1, "_s +
                    QString::number(quantity) + u", '"_s + code + u"', 1)"_s);
    }

    // Starts a new order on profile P1, as the look-up of a typed code does.
    void startOrder(TOrderForm &form)
    {
        // Setting ORP_CODE is what triggers the work: the order takes its number, supplier and
        // item list from the profile. The events are processed before returning so that callers
        // find these already filled in.
        form.GoInsert();
        ASSERT_EQ(form.OrdersFDS->State(), dsInsert);
        form.OrdersFDS->FieldByName(u"ORP_CODE"_s).SetAsString(u"P1"_s);
        QApplication::processEvents();
    }

    // Program folder, supplier's folder and destination of the exported files in one.
    // QTemporaryDir removes it with the fixture, after TearDown has switched the program folder
    // back.
    QTemporaryDir folder;
    QString savedFolder;
};

// Follows one order through its life: numbered from the profile, filled by scanning, saved unsent,
// then edited, saved again and sent. Later steps build on earlier ones, so their order matters.
TEST_F(OrderFormsTest, PickingTheProfileNumbersTheOrderAndLoadsTheSupplierList)
{
    addProfile();
    auto &form = window<TOrderForm>("TOrderForm");
    EXPECT_EQ(form.windowTitle(), u"Παραγγελιοδοσία"_s);
    startOrder(form);
    // The counter 41 plus one, padded with zeros to six digits.
    EXPECT_EQ(form.OrdersFDS->FieldByName(u"ORD_NO"_s).AsString(), u"000042"_s);
    EXPECT_EQ(form.OrdersFDS->FieldByName(u"ACC_ID"_s).AsInteger(), 31);
    EXPECT_EQ(form.OrdersFDS->FieldByName(u"ORD_SERIAL"_s).AsInteger(), 3);
    // The list holds the lines with a description; the supplier's file is deleted after loading.
    EXPECT_EQ(fb::SelectValue(form.IBTransaction(), u"SELECT LIST(IT_BARCODE, ',') FROM ORDERLINETMP"_s).toString(),
              u"B1,B2"_s);
    EXPECT_FALSE(QFile::exists(folder.filePath(u"list.txt"_s)));

    // Scanned lines: a barcode twice gives one line and one error.
    QList<TOrderImportError> shown;
    // Replacing the hook catches the errors in a list, so the test can read what the user would
    // have been shown.
    form.ShowImportErrors = [&shown](const QList<TOrderImportError> &errors) { shown = errors; };
    // Each entry is a barcode and a quantity split at the blank. "B1 2" becomes a line, "B1 3" is
    // refused as a repeat, and X9 is not in the supplier's list.
    const QList<TOrderImportError> errors = form.ImportOrderLines({u"B1 2"_s, u"B1 3"_s, u"X9 1"_s}, u' ', false);
    // The lambda after the check only builds the failure text; gtest evaluates it when the count
    // differs.
    ASSERT_EQ(shown.size(), 2) << [&shown] {
        QStringList texts;
        for (const TOrderImportError &e : shown)
            texts.append(e.Barcode + u':' + e.Comment);
        return texts.join(u'|').toStdString();
    }();
    EXPECT_EQ(errors[0].Comment, u"Το barcode υπάρχει ξανά."_s);
    EXPECT_EQ(errors[1].Comment, u"Άγνωστο barcode"_s);
    EXPECT_EQ(form.LinesFDS->RecordCount(), 1);
    // The price comes from the list, and the order value is 2 × 1.25 = 2.5. Had the repeated scan
    // been added to the line, it would be 5 × 1.25 = 6.25.
    EXPECT_DOUBLE_EQ(form.LinesFDS->FieldByName(u"IP_PRICE"_s).AsFloat(), 1.25);
    EXPECT_DOUBLE_EQ(form.OrdersFDS->FieldByName(u"ORD_VALUE"_s).AsFloat(), 2.5);
    form.grab().save(ProgramFolder() + u"/h82-orderform.png"_s);

    // Saved, then "Να αποσταλεί η παραγγελία ;" answered No.
    answers = {mrYes, mrNo};
    form.SetModified(true);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(texts().contains(u"Να αποσταλεί η παραγγελία ;"_s)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(u"SELECT ORP_NUMBER FROM ORDERPARAM WHERE ORP_ID = 7"_s).toInt(), 42);
    // Joined as text, the numbers keep the decimals of their columns: four for the value, three
    // for the quantity below.
    EXPECT_EQ(committed(u"SELECT ORD_NO || '|' || ORD_STATUS || '|' || ORD_VALUE FROM ORDERS"_s).toString(),
              u"000042|0|2.5000"_s);
    EXPECT_EQ(committed(u"SELECT IT_BARCODE || '|' || ORL_QUANT || '|' || ORL_SERIAL FROM ORDERLINE"_s).toString(),
              u"B1|2.000|3"_s);

    // Saving an edit does not move the counter; answering Yes sends: local mode marks the order sent.
    answers = {mrYes, mrYes};
    form.OrdersFDS->Edit();
    form.OrdersFDS->FieldByName(u"ORD_COMMENT"_s).SetAsString(u"σχόλιο"_s);
    form.SetModified(true);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(committed(u"SELECT ORP_NUMBER FROM ORDERPARAM WHERE ORP_ID = 7"_s).toInt(), 42);
    EXPECT_EQ(committed(u"SELECT ORD_STATUS FROM ORDERS"_s).toInt(), 1);
    // Site number and order number frame the name; the part between them is left to the wildcard.
    const QStringList files = QDir(folder.path()).entryList({u"3_*_000042.txt"_s}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The quantity is stored as 2.000 but exported as plain 2.
    EXPECT_EQ(file.readAll(), "B1;2\r\n"_ba);
}

// The line imports of an order without its profile say what is missing: on a site
// with no profile at all, where profiles are set; otherwise that the order needs
// one. Nothing is asked for and no line is added.
class OrderImportWithoutProfileTest : public OrderFormsTest, public testing::WithParamInterface<bool>
{
};

TEST_P(OrderImportWithoutProfileTest, TheImportCommandsSayWhatIsMissing)
{
    const bool siteHasProfile = GetParam();
    if (siteHasProfile)
        addProfile();
    auto &form = window<TOrderForm>("TOrderForm");
    form.GoInsert();
    ASSERT_EQ(form.OrdersFDS->State(), dsInsert);
    int asked = 0;
    // Counts the calls and returns no path. A count of 0 at the end shows that the missing profile
    // is noticed before a file is asked for.
    form.ChooseImportFile = [&asked] {
        ++asked;
        return QString();
    };
    // Adjacent literals join into one, so the u prefix on the first piece and the _s suffix on the
    // last apply to the whole text.
    const QString expected =
        siteHasProfile ? u"Επιλέξτε πρώτα τις «Ρυθμίσεις» της παραγγελίας: από αυτές παίρνει ο προμηθευτής τον "
                         "κατάλογο των ειδών του."_s
                       : u"Δεν έχουν οριστεί ρυθμίσεις παραγγελιών για κανέναν προμηθευτή. Ορίστε τες στις "
                         "«Παράμετροι Παραγγελιών»."_s;
    // One OK for each of the three commands; each must give the message again, even after an
    // earlier one has done so.
    answers = {mrOk, mrOk, mrOk};
    form.MenuFileImportClick();
    form.MenuTerminalImportClick();
    form.MenuNewTerminalImportClick();
    EXPECT_EQ(texts(), (QStringList{expected, expected, expected}));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(form.LinesFDS->RecordCount(), 0);
}

// Runs the test twice, with false for a site without profiles and true for one that has a profile.
INSTANTIATE_TEST_SUITE_P(Sites, OrderImportWithoutProfileTest, testing::Bool());

TEST_F(OrderFormsTest, ATypedNumberIsKeptAndTheCounterStillMoves)
{
    addProfile();
    auto &form = window<TOrderForm>("TOrderForm");
    startOrder(form);
    // The typed number comes after startOrder(), because picking the profile fills ORD_NO and
    // would otherwise replace it.
    form.OrdersFDS->FieldByName(u"ORD_NO"_s).SetAsString(u"A7"_s);
    answers = {mrYes, mrNo};
    form.SetModified(true);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    QApplication::processEvents();
    // Pins the order of the two questions, on which the answer lists in these tests depend.
    EXPECT_EQ(texts().join(u'|'), u"Να καταχωρηθεί η εγγραφή;|Να αποσταλεί η παραγγελία ;"_s);
    EXPECT_EQ(committed(u"SELECT ORD_NO FROM ORDERS"_s).toString(), u"A7"_s);
    EXPECT_EQ(committed(u"SELECT ORP_NUMBER FROM ORDERPARAM WHERE ORP_ID = 7"_s).toInt(), 42);
}

TEST_F(OrderFormsTest, ProfileWindowShowsWhatEachModeUses)
{
    // The values pull against each other on purpose: separator index 4 would call for the extra
    // edit, but import mode 2 has no use for it.
    execute(u"INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE, ORP_DESC, ORP_IMPMODE, ORP_IMPSEPINDEX, ORP_EXPMODE, "
            u"ORP_EXPEMAILSEND, ORD_EXPFILETYPE) VALUES (100, 'P1', 'Α', 2, 4, 0, 'T', 0)"_s);
    auto &form = window<TOrderParamForm>("TOrderParamForm");
    EXPECT_EQ(form.windowTitle(), u"Παράμετροι Παραγγελιών"_s);
    QApplication::processEvents();
    EXPECT_TRUE(form.EmailSendBox->isChecked());
    // Import mode 2 hides the "other" separator edit although the index is 4.
    EXPECT_FALSE(form.ImpSepEdit->isVisibleTo(&form));
    EXPECT_FALSE(form.ImpFtpBox->isVisibleTo(&form));
    // A widget on a page that is not in front counts as hidden even for isVisibleTo(), so the page
    // is switched before its boxes are checked.
    form.Pages->setCurrentIndex(2);
    EXPECT_TRUE(form.EmailShowBox->isVisibleTo(&form));
    // Export mode 1 hides the e-mail fields; the stored flag stays.
    form.OrderParamFDS->FieldByName(u"ORP_EXPMODE"_s).SetAsInteger(1);
    EXPECT_FALSE(form.EmailSendBox->isVisibleTo(&form));
    EXPECT_FALSE(form.EmailShowBox->isVisibleTo(&form));
    EXPECT_TRUE(form.ExpFtpBox->isVisibleTo(&form));
    EXPECT_EQ(form.OrderParamFDS->FieldByName(u"ORP_EXPEMAILSEND"_s).AsString(), u"T"_s);

    // "<Ημερομηνία>" then "<Serial Number>" on an empty pattern.
    MainState().SiteNumber = 5;
    // Index 0 appends ":DATE" and index 4 ":SN", with nothing between them. The preview therefore
    // runs the eight digits of today's date straight into the site number, followed by the
    // extension.
    form.AppendPlaceholder(0);
    form.AppendPlaceholder(4);
    EXPECT_EQ(form.OrderParamFDS->FieldByName(u"ORP_EXPFILE"_s).AsString(), u":DATE:SN"_s);
    EXPECT_EQ(form.PreviewLabel->text(), QDate::currentDate().toString(u"ddMMyyyy"_s) + u"5.txt"_s);
    // The preview follows the field without a further call: type 0 gave .txt, type 1 gives .xlsx,
    // and type 10 has no extension, so the name ends with the site number.
    form.OrderParamFDS->FieldByName(u"ORD_EXPFILETYPE"_s).SetAsInteger(1);
    EXPECT_TRUE(form.PreviewLabel->text().endsWith(u"5.xlsx"_s));
    form.OrderParamFDS->FieldByName(u"ORD_EXPFILETYPE"_s).SetAsInteger(10);
    EXPECT_TRUE(form.PreviewLabel->text().endsWith(u"5"_s));
    form.grab().save(ProgramFolder() + u"/h82-orderparam.png"_s);

    // A new profile starts at 0 with automatic numbering.
    form.GoInsert();
    form.OrderParamFDS->FieldByName(u"ORP_CODE"_s).SetAsString(u"P2"_s);
    form.SetModified(true);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    // Three values in one text: T for automatic numbering, 0 for the counter and F for e-mail,
    // which is not carried over from the profile shown before.
    EXPECT_EQ(committed(u"SELECT ORP_AUTO || ORP_NUMBER || ORP_EXPEMAILSEND FROM ORDERPARAM WHERE ORP_CODE = 'P2'"_s)
                  .toString(),
              u"T0F"_s);
}

TEST_F(OrderFormsTest, LinesBelowTheirMinimumAndOpenOrdersAreDrawnInTheirColours)
{
    // Switched on before the window opens; column 4, with the minimum quantity, is expected to be
    // visible in this mode.
    SetOkMarketsMode(true);
    addProfile();
    // A line finds its minimum through the supplier code: IT_SUPCODE 'S1' leads to IT_COMPOQUANT
    // 5.
    execute(u"INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_SUPCODE, IT_COMPOQUANT) "
            u"VALUES (9001, 'I1', 'Ζάχαρη', 'Ζάχαρη', 1, CURRENT_DATE, 'S1', 5)"_s);
    // One line for each case: 2 is below 5, 5 is exactly the minimum and so not below it, and S9
    // matches no item, which gives a minimum of 0.
    addOrder(QString(), {{u"B1"_s, 2, u"S1"_s}, {u"B2"_s, 5, u"S1"_s}, {u"B3"_s, 1, u"S9"_s}});
    auto &form = window<TOrderForm>("TOrderForm");
    QApplication::processEvents();
    ASSERT_EQ(form.LinesFDS->RecordCount(), 3);
    EXPECT_FALSE(form.LinesGrid->isColumnHidden(4));
    const QColor orange(0xCC, 0x66, 0x00);
    // Each line's minimum is read with the order; only a quantity below it is orange, in every cell.
    const struct
    {
        int row;
        int limit;
        QColor text;
    } lines[] = {{0, 5, orange}, {1, 5, QColor()}, {2, 0, QColor()}};
    for (const auto &line : lines) {
        EXPECT_EQ(form.LinesGrid->model()->index(line.row, 4).data().toInt(), line.limit) << line.row;
        for (int column : {0, 2, 4})
            EXPECT_EQ(CellStyle(*form.LinesGrid, line.row, column).Text, line.text) << line.row << ',' << column;
    }
    EXPECT_EQ(CellStyle(*form.MasterGrid, 0, 0).Text, QColor(Qt::red));
    form.grab().save(ProgramFolder() + u"/h82-ordercolours.png"_s);

    // A line typed up to its minimum is drawn plainly again.
    form.LinesFDS->First();
    form.LinesFDS->Edit();
    // 6 against a minimum of 5. The style is read while the row is still being edited, so the
    // colour must follow the unsaved value; Cancel then restores the 2.
    form.LinesFDS->FieldByName(u"ORL_QUANT"_s).SetAsFloat(6);
    EXPECT_FALSE(CellStyle(*form.LinesGrid, 0, 0).Text.isValid());
    form.LinesFDS->Cancel();

    // Sent (the profile's local mode), the order stays in the list, drawn plainly, with nothing left to save.
    answers = {mrYes};
    form.AskAndSend();
    QApplication::processEvents();
    EXPECT_EQ(committed(u"SELECT ORD_STATUS FROM ORDERS"_s).toInt(), 1);
    ASSERT_EQ(form.OrdersFDS->RecordCount(), 1);
    EXPECT_EQ(form.OrdersFDS->FieldByName(u"ORD_STATUS"_s).AsInteger(), 1);
    // The new status must arrive in the dataset as stored data, not as a pending change, or the
    // window would ask to save an order nobody edited.
    EXPECT_FALSE(form.OrdersFDS->UpdatesPending());
    EXPECT_FALSE(CellStyle(*form.MasterGrid, 0, 0).Text.isValid());
    EXPECT_EQ(texts().join(u'|'), u"Να αποσταλεί η παραγγελία ;"_s);

    // Sent while the order is being edited: saving the edit keeps it sent.
    execute(u"UPDATE ORDERS SET ORD_STATUS = 0"_s);
    form.OrdersFDS->Refresh();
    ASSERT_EQ(form.OrdersFDS->RecordCount(), 1);
    // The edit begins while the status is still 0, and the order is sent in the middle of it. If
    // the save wrote back the status read at the start, the order would be open again; "1σχόλιο"
    // shows both the sent status and the comment surviving.
    form.OrdersFDS->Edit();
    form.OrdersFDS->FieldByName(u"ORD_COMMENT"_s).SetAsString(u"σχόλιο"_s);
    answers = {mrYes};
    form.AskAndSend();
    answers = {mrYes, mrNo};
    form.SetModified(true);
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(u"SELECT ORD_STATUS || ORD_COMMENT FROM ORDERS"_s).toString(), u"1σχόλιο"_s);
}

TEST_F(OrderFormsTest, APreviewedMailCarriesTheOrderCommentInItsBody)
{
    addProfile();
    execute(u"UPDATE ACCOUNT SET ACC_EMAIL = 'sup@example.org' WHERE ACC_ID = 31"_s);
    execute(u"UPDATE ORDERPARAM SET ORP_EXPEMAILSEND = 'T', ORP_EXPEMAILSHOW = 'T', "
            u"ORP_EXPEMAILSUBJECT = 'Παραγγελία', ORP_EXPEMAILRECEIVER = 'sup@example.org' WHERE ORP_ID = 7"_s);
    addOrder(u"Παράδοση την Τρίτη"_s, {{u"B1"_s, 2, QString()}});
    auto &form = window<TOrderForm>("TOrderForm");
    QApplication::processEvents();
    QString body;
    QStringList fields;
    // Has to exist before AskAndSend(), because the modal mail window blocks that call until the
    // callback closes it. The callback reads the texts first and rejects last.
    ModalDialogAnswerer answerer([&body, &fields](QWidget *window) {
        if (const auto *text = window->findChild<QPlainTextEdit *>())
            body = text->toPlainText();
        // Collects the text of all line edits without relying on their names, so the checks below
        // only ask whether a value is among them.
        for (const QLineEdit *edit : window->findChildren<QLineEdit *>())
            fields.append(edit->text());
        window->grab().save(ProgramFolder() + u"/h82-ordermail.png"_s);
        qobject_cast<QDialog *>(window)->reject();
    });
    answers = {mrYes};
    form.AskAndSend();
    EXPECT_EQ(answerer.Answered, QStringList{u"TMailForm"_s});
    EXPECT_EQ(body, u"Παράδοση την Τρίτη"_s);
    // The profile's subject with " #" and the order number added.
    EXPECT_TRUE(fields.contains(u"Παραγγελία #000001"_s)) << fields.join(u'|').toStdString();
    EXPECT_TRUE(fields.contains(u"Προμηθευτής"_s)) << fields.join(u'|').toStdString();
    // Closed without sending: the order stays open and its file stays.
    EXPECT_EQ(committed(u"SELECT ORD_STATUS FROM ORDERS"_s).toInt(), 0);
    EXPECT_EQ(QDir(folder.path()).entryList({u"3_*_000001.txt"_s}, QDir::Files).size(), 1);
}

// Same list as in the local case but fetched by FTP: first a file that exists, then a name that
// does not.
TEST_F(OrderFormsTest, AnFtpSupplierListLoadsFromItsCopyOrIsReportedMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid() && QDir(root.path()).mkdir(u"lists"_s));
    LoopbackFtpServer server;
    QString reason;
    // A machine without the server software skips the test; any other reason for not starting is a
    // failure.
    if (!server.Start(root.path(), reason)) {
        if (reason.contains(u"not installed"))
            GTEST_SKIP() << reason.toStdString();
        FAIL() << reason.toStdString();
    }
    ASSERT_TRUE(WriteBytes(root.filePath(u"lists/list.txt"_s), "B1;Sugar;1,25\r\nB2;Salt;2\r\n"));
    // The password is stored in scrambled form, as the window expects to find it. The profile
    // below points to this row through ORP_IMPFTPID 5, and its folder 'lists' is relative to the
    // server's root.
    execute(u"INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC, FTP_IP, FTP_PORT, FTP_USERNAME, FTP_PASSWORD, FTP_PASSIVE) "
            u"VALUES (5, 'F5', 'Προμηθευτής', '127.0.0.1', "_s +
            QString::number(server.Port()) + u", '"_s + LoopbackFtpServer::User + u"', '"_s +
            ScrambledPasswordText(LoopbackFtpServer::Password) + u"', 'T')"_s);
    execute(u"INSERT INTO ORDERPARAM (ORP_ID, ORP_CODE, ORP_DESC, ACC_ID, ORP_AUTO, ORP_IMPMODE, ORP_IMPFTPID, "
            u"ORP_IMPFOLDER, ORP_IMPFILE, ORP_IMPCODEPAGE, ORP_IMPSEPINDEX, ORP_EXPMODE, ORD_EXPFILETYPE) "
            u"VALUES (7, 'P1', 'Προφίλ', 31, 'F', 1, 5, 'lists', 'list.txt', 0, 2, 0, 0)"_s);
    auto &form = window<TOrderForm>("TOrderForm");
    startOrder(form);
    EXPECT_EQ(fb::SelectValue(form.IBTransaction(), u"SELECT LIST(IT_BARCODE, ',') FROM ORDERLINETMP"_s).toString(),
              u"B1,B2"_s);
    // The copy in the program folder is deleted after loading; the supplier's file stays.
    EXPECT_TRUE(QDir(folder.path()).entryList({u"$$$*"_s}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(root.filePath(u"lists/list.txt"_s)));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // Changed in the database only; SupplierChange() has to read the profile again to look for the
    // new name.
    execute(u"UPDATE ORDERPARAM SET ORP_IMPFILE = 'gone.txt' WHERE ORP_ID = 7"_s);
    form.SupplierChange();
    EXPECT_EQ(texts(), QStringList{u"Δεν βρέθηκε το απομακρισμένο αρχείο gone.txt"_s});
    // The two items loaded before must be gone, so that a failed download does not leave an
    // outdated list in use.
    EXPECT_EQ(fb::SelectValue(form.IBTransaction(), u"SELECT COUNT(*) FROM ORDERLINETMP"_s).toInt(), 0);
}

// The FTP transports against a server on loopback.
class OrderFtpTest : public ::testing::Test
{
protected:
    // A skip or a fatal failure here also keeps the test body from running, so the test can rely
    // on a started server and a filled ftp.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid() && local.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir(u"in"_s));
        QString reason;
        if (!server.Start(root.path(), reason)) {
            if (reason.contains(u"not installed"))
                GTEST_SKIP() << reason.toStdString();
            FAIL() << reason.toStdString();
        }
        ftp.Host = u"127.0.0.1"_s;
        ftp.Port = server.Port();
        ftp.User = LoopbackFtpServer::User;
        ftp.ScrambledPassword = ScrambledPasswordText(LoopbackFtpServer::Password);
        ftp.Passive = true;
    }

    // Members are destroyed in reverse order, so the server goes before the folder it serves. root
    // is the server's side, local the client's.
    QTemporaryDir root;
    QTemporaryDir local;
    LoopbackFtpServer server;
    TOrderFtpServer ftp;
};

// Runs the good transfers first, since the later steps reuse their files, then checks that each
// kind of failure has its own result.
TEST_F(OrderFtpTest, UploadsAndDownloadsWithTheScrambledPassword)
{
    const QString order = local.filePath(u"o.txt"_s);
    ASSERT_TRUE(WriteBytes(order, "B1;2\r\n"));
    EXPECT_EQ(UploadOrderFile(ftp, u"in"_s, order, u"o.txt"_s), TFtpUploadResult::Uploaded);
    EXPECT_TRUE(QFile::exists(root.filePath(u"in/o.txt"_s)));
    const QString copy = local.filePath(u"$$$o.txt"_s);
    EXPECT_EQ(DownloadSupplierFile(ftp, u"in"_s, u"o.txt"_s, copy), TFtpDownloadResult::Downloaded);
    EXPECT_TRUE(QFile::exists(copy));
    // The earlier download left a file at the target path, and the result must still be NotFound.
    EXPECT_EQ(DownloadSupplierFile(ftp, u"in"_s, u"missing.txt"_s, copy), TFtpDownloadResult::NotFound);
    // The login succeeds and only the remote folder is missing, which is told apart from a failed
    // connection.
    EXPECT_EQ(UploadOrderFile(ftp, u"no/such"_s, order, u"o.txt"_s), TFtpUploadResult::UploadFailed);
    // A copy, so only the password differs and the failure can be put down to it. A refused login
    // is reported as ConnectFailed.
    TOrderFtpServer wrong = ftp;
    wrong.ScrambledPassword = ScrambledPasswordText(u"wrong"_s);
    EXPECT_EQ(UploadOrderFile(wrong, u"in"_s, order, u"o.txt"_s), TFtpUploadResult::ConnectFailed);
    // Text that cannot be unscrambled gives the same result as a wrong password instead of an
    // exception.
    wrong.ScrambledPassword = u"not hex"_s;
    EXPECT_EQ(DownloadSupplierFile(wrong, u"in"_s, u"o.txt"_s, copy), TFtpDownloadResult::ConnectFailed);
}

} // namespace
