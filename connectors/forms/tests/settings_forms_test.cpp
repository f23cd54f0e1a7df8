/*
 * Exercises the settings windows of the back office kinds, from the text in a cell to the bytes in
 * the database. A window overlays its stored record on the kind's defaults, the grids edit mapping
 * cells, and SaveParams writes the result as one binary record under the kind's number. VAT codes
 * take another path: they go straight into VATREF rows as they are typed. Tests therefore read
 * both stores through the window's own transaction, which sees its uncommitted work. The
 * connection string dialog and the registration of the windows are checked as well.
 */
#include <connectors/forms/AtlantisPrmFrm.h>
#include <connectors/forms/ConnectionStringDialog.h>
#include <connectors/forms/ConnectorForms.h>
#include <connectors/forms/RemTypeFrm.h>
#include <connectors/forms/DocKindPrmFrm.h>
#include <connectors/forms/StorePrmFrm.h>
#include <connectors/forms/VatRefRows.h>
#include <connectors/forms/ZeuxiPrmFrm.h>

#include <core/appfolder.h>
#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>
#include <connectors/odbc/OdbcConnection.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>

#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace ConnectorSettings;

class ZeuxiFormTest : public DataModTest
{
protected:
    void open()
    {
        form = std::make_unique<TRemoteZeuxiPrmForm>();
        // The unique_ptr owns the window, so closing must not delete it too.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
    }
    void save()
    {
        // The data set must be in edit state for SaveParams; one that is already there is left as
        // it is.
        if (form->PrmFDS->State() != dsEdit)
            form->PrmFDS->Edit();
        form->SaveParams();
        DataMod->IBTransaction.commitRetaining();
    }
    // No value means that no row exists, which differs from a row holding zero bytes.
    std::optional<QByteArray> stored() { return ReadRemoteData(form->IBTransaction(), Zeuxi); }
    int seriesRowWith(int dsId) const
    {
        // Column 0 carries the series id in its user data. Searching by id keeps a test
        // independent of the order in which the grid lists the series; -1 means it is not shown.
        for (int row = 0; row < form->SeriesGrid->rowCount(); ++row)
            if (form->SeriesGrid->item(row, 0)->data(Qt::UserRole).toInt() == dsId)
                return row;
        return -1;
    }

    std::unique_ptr<TRemoteZeuxiPrmForm> form;
    QStringList messages;
    // Relies on messages being declared before it: members are destroyed in reverse order, so the
    // list outlives the callback that writes to it.
    MessageAnswerer answerer{[this](const MessageRequest &request) {
        messages << request.text;
        return int(mrOk);
    }};
};

TEST_F(ZeuxiFormTest, OpenedFirstShowsDashInEveryCellAndSavesTheFullRecord)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Παράμετροι BackOffice"));
    // Without rows the loops below would pass having compared nothing.
    ASSERT_GT(form->SeriesGrid->rowCount(), 0) << "the template holds document series";
    ASSERT_GT(form->PayModeGrid->rowCount(), 0) << "the template holds payment modes";
    for (int row = 0; row < form->SeriesGrid->rowCount(); ++row)
        for (int column = 2; column < 5; ++column)
            EXPECT_EQ(form->SeriesGrid->item(row, column)->text(), QStringLiteral("-")) << row << column;
    for (int row = 0; row < form->PayModeGrid->rowCount(); ++row)
        EXPECT_EQ(form->PayModeGrid->item(row, 3)->text(), QStringLiteral("-")) << row;
    for (int row = 0; row < form->IdleGrid->rowCount(); ++row)
        EXPECT_EQ(form->IdleGrid->item(row, 1)->text(), QStringLiteral("-")) << row;
    // Opening a window must not write; the record first appears with the save.
    EXPECT_FALSE(stored().has_value());

    save();
    const auto bytes = stored();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 115888);
    // The size alone would not show a wrong offset, so the bytes are compared with the default
    // record as well.
    EXPECT_EQ(*bytes, DefaultRecord(Zeuxi).Bytes()) << "an unchanged save writes the defaults";
    form->ApplyLayout(fmRec);
    form->ShowView(T_GenBase::pgRecord);
    form->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("zeuxi_form.png")));
}

TEST_F(ZeuxiFormTest, AShorterStoredRecordOpensWithTheDefaultsAfterItsEndAndSavesAtFullSize)
{
    open();
    // A real series id is needed because the cell offsets are worked out from it. The window is
    // then released, so that the next one loads the record stored below.
    const int firstId = form->SeriesGrid->item(0, 0)->data(Qt::UserRole).toInt();
    form.reset();
    // The record is as long as the offset of cell 1, so it ends just before that cell. Cell 0 is
    // the last one it holds, and everything after it must come from the defaults.
    TBinaryRecord old(ZeuxiSeriesCell(firstId, 1));
    old.SetText(Layout::ZeuxiPath, Layout::ZeuxiPathCapacity, QStringLiteral("DSN=staging"));
    old.SetText(ZeuxiSeriesCell(firstId, 0), Layout::ZeuxiCellCapacity, QStringLiteral("TIM"));
    WriteRemoteData(DataMod->IBTransaction, Zeuxi, old.Bytes());
    DataMod->IBTransaction.commitRetaining();

    open();
    EXPECT_EQ(form->PathEdit->toPlainText(), QStringLiteral("DSN=staging"));
    const int row = seriesRowWith(firstId);
    ASSERT_GE(row, 0);
    // Grid columns 2, 3 and 4 show cells 0, 1 and 2 of a series. Column 2 therefore reads the
    // stored TIM, while column 3 lies past the end and falls back to the dash.
    EXPECT_EQ(form->SeriesGrid->item(row, 2)->text(), QStringLiteral("TIM"));
    EXPECT_EQ(form->SeriesGrid->item(row, 3)->text(), QStringLiteral("-")) << "past the stored end";
    form->SeriesGrid->item(row, 4)->setText(QStringLiteral("ADJ"));
    save();
    const auto bytes = stored();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 115888);
    // Overlaying the bytes on a record of full size gives access to the cells by offset.
    TBinaryRecord saved(RecordSize(Zeuxi));
    saved.Overlay(*bytes);
    EXPECT_EQ(saved.TextAt(ZeuxiSeriesCell(firstId, 0), Layout::ZeuxiCellCapacity), QStringLiteral("TIM"));
    EXPECT_EQ(saved.TextAt(ZeuxiSeriesCell(firstId, 2), Layout::ZeuxiCellCapacity), QStringLiteral("ADJ"));
    // Cell 5 has no column in the grid. Its default dash has to come through a save that changed
    // only cell 2.
    EXPECT_EQ(saved.TextAt(ZeuxiSeriesCell(firstId, 5), Layout::ZeuxiCellCapacity), QStringLiteral("-"))
        << "hidden cells keep what they held";
}

TEST_F(ZeuxiFormTest, AnEmptiedSeriesCellIsRefusedWhenPostedAndAtSave)
{
    open();
    ASSERT_GT(form->IdleGrid->rowCount(), 0);
    // A value other than the default goes in first; otherwise a restored cell could not be told
    // from one reset to the dash.
    form->SeriesGrid->item(0, 3)->setText(QStringLiteral("STK"));
    form->SeriesGrid->item(0, 3)->setText(QString());
    form->IdleGrid->item(0, 1)->setText(QString());
    EXPECT_EQ(form->SeriesGrid->item(0, 3)->text(), QStringLiteral("STK")) << "the cell gets back what it held";
    EXPECT_EQ(form->IdleGrid->item(0, 1)->text(), QStringLiteral("-"));
    // Two refusals are expected, one per emptied cell. The first message names the column and the
    // second the row, and the count must be right before the list is indexed.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Stock"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(form->IdleGrid->item(0, 0)->text())) << messages[1].toStdString();
    form->PayModeGrid->item(0, 3)->setText(QString());
    EXPECT_TRUE(form->PayModeGrid->item(0, 3)->text().isEmpty()) << "a payment cell may stay empty";
    EXPECT_EQ(messages.size(), 2);

    // A cell emptied past the grid (no posting) is still refused by the save.
    {
        // With the grid's signals blocked, the handler that restores an emptied cell never runs,
        // so the empty text stays. The inner scope ends the block before the save, which has to
        // find the cell by its own check.
        const QSignalBlocker quiet(form->SeriesGrid);
        form->SeriesGrid->item(0, 2)->setText(QString());
    }
    if (form->PrmFDS->State() != dsEdit)
        form->PrmFDS->Edit();
    EXPECT_ANY_THROW(form->SaveParams());
    // Commits first, so that a row written before the exception would show up in the next check.
    DataMod->IBTransaction.commitRetaining();
    EXPECT_FALSE(stored().has_value());
}

TEST_F(ZeuxiFormTest, MappingCellsHoldTenCharactersAsTyped)
{
    open();
    struct Case
    {
        QTableWidget *grid;
        int column;
    } cases[] = {{form->SeriesGrid, 2}, {form->PayModeGrid, 3}, {form->IdleGrid, 1}};
    for (const Case &c : cases) {
        // Twelve characters go in and ten remain, so the limit also holds for text set from code,
        // where no editor is involved.
        c.grid->item(0, c.column)->setText(QStringLiteral("ABCDEFGHIJKL"));
        EXPECT_EQ(c.grid->item(0, c.column)->text(), QStringLiteral("ABCDEFGHIJ")) << c.grid->objectName().toStdString();
        const QModelIndex index = c.grid->model()->index(0, c.column);
        // The delegate is asked for its editor directly, without starting an edit in the grid. The
        // editor then belongs to the test, and deleting it also detaches it from the viewport.
        std::unique_ptr<QWidget> editor(
            c.grid->itemDelegateForIndex(index)->createEditor(c.grid->viewport(), QStyleOptionViewItem(), index));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->maxLength(), 10);
    }
}

TEST_F(ZeuxiFormTest, AShownWindowAlwaysCountsAsChanged)
{
    // Built by hand because open() would also show the window, and the state before showing is
    // half of the test. Afterwards it counts as changed with no edit made.
    form = std::make_unique<TRemoteZeuxiPrmForm>();
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(form->IsModified()) << "not yet shown";
    form->show();
    EXPECT_TRUE(form->IsModified());
}

TEST_F(ZeuxiFormTest, TheDialogResultIsTakenUpTo255Characters)
{
    open();
    form->PathEdit->setPlainText(QStringLiteral("DSN=kept"));
    const QString prefix = QStringLiteral("DSN=staging;X=");
    struct Case
    {
        int length;
        bool accepted;
    } cases[] = {{255, true}, {256, false}};
    // The second case runs on the result of the first: the path it must keep is the accepted text
    // of 255 characters, not the one set above.
    for (const Case &c : cases) {
        messages.clear();
        // The prefix has 14 characters, so 241 or 242 letters fill the text up to 255, the last
        // accepted length, or 256, the first refused one.
        const QString text = prefix + QString(c.length - prefix.size(), u'a');
        const QString before = form->PathEdit->toPlainText();
        // Has to be in place before the click, because the modal dialog holds up the call until
        // something closes it.
        ModalDialogAnswerer dialogs([&text](QWidget *widget) {
            auto *dialog = qobject_cast<TConnectionStringDialog *>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->SetConnectionString(text);
            dialog->accept();
        });
        form->ConnectionBtnClick();
        if (c.accepted) {
            EXPECT_EQ(form->PathEdit->toPlainText(), text);
            EXPECT_TRUE(messages.isEmpty());
        } else {
            EXPECT_EQ(form->PathEdit->toPlainText(), before) << "PATH is kept";
            EXPECT_EQ(messages, QStringList{QStringLiteral("Connection String")});
        }
    }
}

TEST_F(ZeuxiFormTest, AnUnreachableSourceShowsTheDriverTextAndStoresNothing)
{
    open();
    // No such data source is expected to exist, so the connection attempt fails in the driver
    // manager or the driver.
    form->PathEdit->setPlainText(QStringLiteral("DSN=hestova_missing_source;UID=shop;PWD=s3cret-word"));
    form->TestBtnClick();
    // Asserted, not just expected, because the lines below index the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].isEmpty());
    EXPECT_NE(messages[0], QStringLiteral("Επιτυχής σύνδεση."));
    // The connection string carries a password, and the error shown to the user must not repeat
    // it.
    EXPECT_FALSE(messages[0].contains(QStringLiteral("s3cret"))) << messages[0].toStdString();
    DataMod->IBTransaction.commitRetaining();
    EXPECT_FALSE(stored().has_value());
}

class VatRefTest : public ZeuxiFormTest
{
protected:
    void SetUp() override
    {
        ZeuxiFormTest::SetUp();
        // Gives the VAT grids two known rows, ids 1 and 2, which the tests address as grid rows 0
        // and 1.
        for (const auto &[id, code] : {std::pair{1, "1"}, std::pair{2, "2"}})
            fb::ExecuteWrite(DataMod->IBTransaction,
                           QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) "
                                          "VALUES (:ID, :CODE, 24, 24, 1)"),
                           {{QStringLiteral("ID"), id}, {QStringLiteral("CODE"), QString::fromLatin1(code)}});
        DataMod->IBTransaction.commitRetaining();
    }
    // The kind's VR_DATA per VAT_ID, one entry per row.
    QStringList rowsOf(fb::Transaction &transaction, int kind)
    {
        // Reads through the transaction passed in, so rows a window has not committed are found
        // too. Duplicates are not merged: a second row for VAT 1 would appear as a second entry
        // beginning with 1=, and the ordering keeps the list stable.
        const auto rows = fb::SelectRows(
            transaction, QStringLiteral("SELECT VAT_ID, VR_DATA FROM VATREF WHERE RM_ID = :RM_ID ORDER BY VAT_ID, VR_ID"),
            {{QStringLiteral("RM_ID"), kind}});
        QStringList found;
        while (rows->next())
            found << rows->asString(0) + u'=' + rows->asString(1);
        return found;
    }
};

TEST_F(VatRefTest, AVatCodeTypedInTheGridIsStoredAtOnceInOneRowOfTheKind)
{
    open();
    ASSERT_EQ(form->VatGrid->rowCount(), 2);
    form->VatGrid->item(0, 2)->setText(QStringLiteral("V1"));
    // The second entry has to replace the first: the result is the single row 1=V2. No SaveParams
    // is called, so the edit alone must have stored it.
    form->VatGrid->item(0, 2)->setText(QStringLiteral("V2"));
    EXPECT_EQ(rowsOf(form->IBTransaction(), Zeuxi), QStringList{QStringLiteral("1=V2")});
    EXPECT_TRUE(rowsOf(form->IBTransaction(), Ascii).isEmpty()) << "other kinds keep their rows";
}

TEST_F(VatRefTest, AtlantisDefaultsTwiceLeaveOneRowPerCategoryAndKeepTheDayDifference)
{
    // Category 2 already has a row, so the defaults have to overwrite X with 2 instead of adding a
    // row beside it.
    StoreVatRef(DataMod->IBTransaction, Atlantis, 2, QStringLiteral("X"));
    DataMod->IBTransaction.commitRetaining();
    TRemoteAtlantisPrmForm atlantis;
    // The window lives on the stack, so it must never delete itself on closing.
    atlantis.setAttribute(Qt::WA_DeleteOnClose, false);
    atlantis.show();
    EXPECT_EQ(atlantis.windowTitle(), QStringLiteral("Οδηγός επικοινωνίας Atlantis"));
    // Both fields are set away from what the defaults give, to show that the button empties the
    // password but leaves the day difference alone.
    atlantis.DateDiffEdit->setText(QStringLiteral("3"));
    atlantis.PasswordEdit->setText(QStringLiteral("old"));
    atlantis.BtnDefaultClick();
    // The second run would reveal defaults that insert without looking for an existing row, since
    // each category would then be listed twice.
    atlantis.BtnDefaultClick();
    EXPECT_EQ(rowsOf(atlantis.IBTransaction(), Atlantis), (QStringList{QStringLiteral("1=1"), QStringLiteral("2=2")}));
    EXPECT_TRUE(rowsOf(atlantis.IBTransaction(), Zeuxi).isEmpty());
    EXPECT_EQ(atlantis.VatGrid->item(1, 2)->text(), QStringLiteral("2"));
    EXPECT_EQ(atlantis.PathEdit->text(), QStringLiteral("Atlantis"));
    EXPECT_EQ(atlantis.UserEdit->text(), QStringLiteral("sa"));
    EXPECT_TRUE(atlantis.PasswordEdit->text().isEmpty());
    EXPECT_EQ(atlantis.DateDiffEdit->text(), QStringLiteral("3"));
}

TEST_F(VatRefTest, TheAtlantisPasswordIsMaskedAndSurvivesASaveAsTyped)
{
    // The outer spaces would be lost by trimming, the semicolon by treating the value as part of a
    // connection string, and the Greek letters by a wrong code page.
    const QString password = QStringLiteral(" p@ss;Ωρα ");
    {
        // The inner scope destroys this window, so the second one can get its values only from the
        // database.
        TRemoteAtlantisPrmForm atlantis;
        atlantis.setAttribute(Qt::WA_DeleteOnClose, false);
        atlantis.show();
        EXPECT_EQ(atlantis.PasswordEdit->echoMode(), QLineEdit::Password);
        atlantis.UserEdit->setText(QStringLiteral("shop"));
        atlantis.PasswordEdit->setText(password);
        atlantis.DateDiffEdit->setText(QStringLiteral("-2"));
        if (atlantis.PrmFDS->State() != dsEdit)
            atlantis.PrmFDS->Edit();
        atlantis.SaveParams();
        // Committed on the window's own transaction, which makes the record visible to the window
        // opened next.
        atlantis.IBTransaction().commitRetaining();
        const auto bytes = ReadRemoteData(atlantis.IBTransaction(), Atlantis);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->size(), 196);
    }
    TRemoteAtlantisPrmForm reopened;
    reopened.setAttribute(Qt::WA_DeleteOnClose, false);
    reopened.show();
    // Compared with the full text typed, outer spaces included.
    EXPECT_EQ(reopened.PasswordEdit->text(), password);
    EXPECT_EQ(reopened.UserEdit->text(), QStringLiteral("shop"));
    EXPECT_EQ(reopened.DateDiffEdit->text(), QStringLiteral("-2"));
    reopened.ApplyLayout(fmRec);
    reopened.ShowView(T_GenBase::pgRecord);
    reopened.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("atlantis_form.png")));
}

// Kinds 2, 4 and 5 opened without a stored record, and saved unchanged.
TEST_F(VatRefTest, DocumentKindWindowsOpenWithTheirDefaultsAndSaveTheFullRecord)
{
    // mappedToOwnNumber tells the two kinds of default apart: column 2 repeats the document kind's
    // number from column 0, or holds 0 in every row.
    struct Case
    {
        int kind;
        QString title;
        bool mappedToOwnNumber;
        QString path;
        int size;
    } cases[] = {{Kef, QStringLiteral("OBDC KΕΦΑΛΑΙΟ "), true, QString(), 688},
                 {Ascii, QStringLiteral("Ascii Files"), false, QStringLiteral(".\\"), 588},
                 {UserDefined, QStringLiteral("User Defined - 1"), false, QString(), 580}};
    for (const Case &c : cases) {
        std::unique_ptr<TRemoteDocKindPrmForm> window;
        if (c.kind == Kef)
            window = std::make_unique<TRemoteKefODBCPrmForm>();
        else if (c.kind == Ascii)
            window = std::make_unique<TRemoteAsciiPrmForm>();
        else
            window = std::make_unique<TRemoteVeroPrmForm>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(window->PathEdit->text(), c.path) << c.kind;
        // An empty grid would let the loop below pass without a comparison.
        ASSERT_GT(window->DocKindGrid->rowCount(), 0);
        for (int row = 0; row < window->DocKindGrid->rowCount(); ++row)
            EXPECT_EQ(window->DocKindGrid->item(row, 2)->text(),
                      c.mappedToOwnNumber ? window->DocKindGrid->item(row, 0)->text() : QStringLiteral("0"))
                << c.kind << " row " << row;
        if (window->PrmFDS->State() != dsEdit)
            window->PrmFDS->Edit();
        window->SaveParams();
        const auto bytes = ReadRemoteData(window->IBTransaction(), c.kind);
        ASSERT_TRUE(bytes.has_value());
        // The length differs per kind (688, 588 and 580 bytes), so a window that saved with
        // another kind's layout would be noticed.
        EXPECT_EQ(bytes->size(), c.size) << c.kind;
        if (c.kind == Ascii) {
            window->ApplyLayout(fmRec);
            window->ShowView(T_GenBase::pgRecord);
            window->grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("ascii_form.png")));
        }
    }
}

TEST_F(VatRefTest, AsciiDefaultsTwiceLeaveOneRowPerCategoryAndMapEachKindToItself)
{
    TRemoteAsciiPrmForm ascii;
    ascii.setAttribute(Qt::WA_DeleteOnClose, false);
    ascii.show();
    // Moved off the first entry so that the return to index 0 proves the button set it.
    ascii.CodeFieldCombo->setCurrentIndex(1);
    ascii.BtnDefaultClick();
    ascii.BtnDefaultClick();
    EXPECT_EQ(rowsOf(ascii.IBTransaction(), Ascii), (QStringList{QStringLiteral("1=1"), QStringLiteral("2=2")}));
    EXPECT_EQ(ascii.CodeFieldCombo->currentIndex(), 0);
    EXPECT_EQ(ascii.DocSepCombo->currentIndex(), 1);
    // Takes the record as the window would save it, without writing it to the database.
    const TBinaryRecord built = ascii.BuiltRecord();
    const int firstKind = ascii.DocKindGrid->item(0, 0)->text().toInt();
    // The kind's number leads to its cell, and the defaults put the same number into it, so each
    // kind maps to itself.
    EXPECT_EQ(built.Int16At(DocKindCell(Layout::FileDocKinds, firstKind)), firstKind);
    EXPECT_EQ(built.Int32At(Layout::AsciiDocSeparator), 1);
}

// ASCII and User Defined count a change as a difference from the record shown
// at load; ASCII also counts an edited grid row, even one set back.
TEST_F(VatRefTest, AsciiAndUserDefinedCountAChangeAgainstTheLoadedRecord)
{
    struct Case
    {
        int kind;
        bool rowEditCounts;
    } cases[] = {{Ascii, true}, {UserDefined, false}};
    for (const Case &c : cases) {
        std::unique_ptr<TRemoteDocKindPrmForm> window;
        if (c.kind == Ascii)
            window = std::make_unique<TRemoteAsciiPrmForm>();
        else
            window = std::make_unique<TRemoteVeroPrmForm>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        EXPECT_FALSE(window->IsModified()) << c.kind;
        // The loaded path is kept so that it can be put back exactly; the comparison with the
        // loaded record must then find no difference.
        const QString path = window->PathEdit->text();
        window->PathEdit->setText(QStringLiteral("/srv/erp"));
        EXPECT_TRUE(window->IsModified()) << c.kind;
        window->PathEdit->setText(path);
        EXPECT_FALSE(window->IsModified()) << c.kind << ": an edit set back is no change";
        QTableWidgetItem *cell = window->DocKindGrid->item(0, 2);
        const QString mapped = cell->text();
        cell->setText(QStringLiteral("77"));
        EXPECT_TRUE(window->IsModified()) << c.kind;
        cell->setText(mapped);
        // The cell holds its first text again here. User Defined compares values and reports no
        // change, while ASCII has noted the edit itself and still reports one.
        EXPECT_EQ(window->IsModified(), c.rowEditCounts) << c.kind;
    }
}

TEST_F(VatRefTest, TheAsciiFolderButtonPutsTheChosenFolderIntoPath)
{
    TRemoteAsciiPrmForm ascii;
    ascii.setAttribute(Qt::WA_DeleteOnClose, false);
    ascii.show();
    QStringList asked;
    QString answer;
    // Replaces the folder browser. It captures by reference, so the test can change the answer
    // between two clicks and read what was asked after each.
    ascii.ChooseFolder = [&](QWidget *parent, const QString &title, const QString &text, const QString &folder) {
        EXPECT_EQ(parent, &ascii);
        asked = {title, text, folder};
        return answer;
    };
    // The answer is still empty, which is how a cancelled browser replies; the path and the
    // modified state must stay as loaded.
    ascii.SpeedButton1Click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Επιλογή Φακέλου"),
                                  QStringLiteral("Επιλογή φακέλου για την ανταλλαγή δεδομένων ASCII"),
                                  QStringLiteral(".\\")}));
    EXPECT_EQ(ascii.PathEdit->text(), QStringLiteral(".\\")) << "a cancelled browser changes nothing";
    EXPECT_FALSE(ascii.IsModified());

    answer = QStringLiteral("/srv/exchange");
    // Goes through the button this time, so its connection to the handler is tested too. The
    // browser must again start from the current path, which the cancelled call left unchanged.
    ascii.FolderBtn->click();
    EXPECT_EQ(asked.value(2), QStringLiteral(".\\"));
    EXPECT_EQ(ascii.PathEdit->text(), answer);
    EXPECT_TRUE(ascii.IsModified());
    if (ascii.PrmFDS->State() != dsEdit)
        ascii.PrmFDS->Edit();
    ascii.SaveParams();
    TBinaryRecord saved(RecordSize(Ascii));
    // Read back from the database, which shows that the chosen folder reached the record and not
    // only the edit field.
    saved.Overlay(ReadRemoteData(ascii.IBTransaction(), Ascii).value_or(QByteArray()));
    EXPECT_EQ(saved.TextAt(Layout::FilePath, Layout::TextCapacity), answer);
}

TEST_F(VatRefTest, TheStoreWindowKeepsOnlyVatCodesAndAnEmptyRecord)
{
    TRemoteStorePrmForm store;
    store.setAttribute(Qt::WA_DeleteOnClose, false);
    store.show();
    EXPECT_EQ(store.windowTitle(), QStringLiteral("Παράμετροι BackOffice"));
    ASSERT_EQ(store.VatGrid->rowCount(), 2);
    // Grid row 1 is VAT id 2, hence the stored row 2=B; category 1 was not touched and gets no
    // row.
    store.VatGrid->item(1, 2)->setText(QStringLiteral("B"));
    if (store.PrmFDS->State() != dsEdit)
        store.PrmFDS->Edit();
    store.SaveParams();
    EXPECT_EQ(rowsOf(store.IBTransaction(), Store), QStringList{QStringLiteral("2=B")});
    // The optional must hold a value, and that value must be empty: the save creates the row for
    // this kind but puts no bytes in it.
    EXPECT_EQ(ReadRemoteData(store.IBTransaction(), Store), std::optional<QByteArray>(QByteArray()));
}

TEST(ConnectionStringDialogTest, APathSeedsTheFieldsAndBuildsBack)
{
    TConnectionStringDialog dialog;
    // The braces keep the semicolon inside the password from ending the pair. Port has no field
    // checked here, yet it has to survive the round trip.
    dialog.SetConnectionString(QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=stage;"
                                              "UID=shop;PWD={p;w};Port=5433"));
    EXPECT_EQ(dialog.DriverCombo->currentText(), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(dialog.ServerEdit->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dialog.DatabaseEdit->text(), QStringLiteral("stage"));
    EXPECT_EQ(dialog.UserEdit->text(), QStringLiteral("shop"));
    EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
    // The result is parsed again and compared as pairs, so the test fixes their order and values
    // but not how they are quoted.
    const auto pairs = odbc::ParseConnectionString(dialog.ConnectionString());
    const QList<QPair<QString, QString>> expected{{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                                                  {QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
                                                  {QStringLiteral("Database"), QStringLiteral("stage")},
                                                  {QStringLiteral("UID"), QStringLiteral("shop")},
                                                  {QStringLiteral("PWD"), QStringLiteral("p;w")},
                                                  {QStringLiteral("Port"), QStringLiteral("5433")}};
    EXPECT_EQ(pairs, expected);
}

TEST_F(VatRefTest, EveryKindInTheListHasItsSettingsWindowRegistered)
{
    TFormRegistry registry;
    RegisterConnectorForms(registry);
    // A kind's window is found in two steps, from the number to a class name and from the name to
    // a registered form. The names have to agree in both places, and a new kind needs an entry
    // here to be covered.
    for (int kind : {Kef, Ascii, UserDefined, Atlantis, Zeuxi, Store}) {
        const QString className = TRemoteTypeForm::SettingsFormClass(kind);
        std::unique_ptr<QWidget> window(registry.Create(className));
        ASSERT_NE(window, nullptr) << className.toStdString();
        EXPECT_TRUE(window->inherits(className.toLatin1().constData())) << className.toStdString();
    }
}
