/*
 * Exercises how a group's keyboard and touch keys are mapped, read from and written to files,
 * checked as macros and stored, along with the windows for functions, operator rights, payment
 * modes, cards, unknown items and table status. The window cases start from empty key tables, seed
 * what they need with SQL, act through a window's own methods and compare the committed rows.
 * Callbacks set on the windows stand in for modal dialogs, and answers holds the replies to
 * questions, whose wording texts() gives back. The plain TEST cases call the file and rule
 * functions directly, without a window.
 */
#include "devices/station/PayModeForms.h"
#include "devices/station/PosFunctionForms.h"
#include "devices/station/PosKeyRules.h"
#include "devices/station/PosSetKeyForm.h"
#include "devices/station/PosSetupForm.h"
#include "devices/station/StationRegistration.h"
#include "devices/station/TableStatusForm.h"
#include "devices/station/TouchKeyFile.h"

#include <testsupport/forms/itemsidefixture.h>

#include <pos/engine/RetailHelpTables.h>

#include <framework/login/LoginSession.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dbmemo.h>
#include <core/text/WindowsKeys.h>
#include <core/widgets/fButton.h>
#include <testsupport/scopedhook.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

class PosKeysTest : public ItemSideTest
{
protected:
    void SetUp() override
    {
        ItemSideTest::SetUp();
        RegisterStationForms(*registry);
        // The cases build their own key set over an empty one, not the one a new database brings.
        execute(QStringLiteral("DELETE FROM POSKEY"));
        // A case that needs a virtual key's name or macro inserts its own VKEY row. POSKEY accepts
        // a VK_ID that has no such row, and several cases rely on that.
        execute(QStringLiteral("DELETE FROM VKEY"));
    }

    // T and className must name the same class, otherwise the cast gives null. The function
    // throws, with the class name as the message, because GoogleTest's fatal assertions cannot be
    // used in a function that returns a value.
    template <typename T>
    T &window(const char *className)
    {
        auto *form = qobject_cast<T *>(&open(className));
        if (!form)
            throw std::runtime_error(className);
        return *form;
    }

    // Locate makes group 1 the current row, and the event pass lets the window finish whatever it
    // queued for the row change. Rows a case wants to see on the pages are therefore inserted
    // before this call.
    TPosSetupForm &groupOne()
    {
        auto &form = window<TPosSetupForm>("TPosSetupForm");
        if (!form.PosSetupFDS->Locate(QStringLiteral("PS_ID"), 1))
            throw std::runtime_error("no group 1");
        QApplication::processEvents();
        return form;
    }

    // Sets the modified flag itself, so a case that must prove that an action sets the flag has to
    // call SaveRecord directly. The result is taken before the queued events run, and those events
    // are done when the caller goes on.
    bool save(T_GenForm &form)
    {
        form.SetModified(true);
        const bool saved = form.SaveRecord();
        QApplication::processEvents();
        return saved;
    }

    // Gives the committed map of group 1 as "pressed:virtual" pairs, such as "201:13,250:13". The
    // inner query puts the rows in order, since the joined text is compared literally. With no
    // rows LIST yields NULL, which arrives as an empty string.
    QString storedKeys()
    {
        return committed(QStringLiteral("SELECT LIST(PK_ID || ':' || VK_ID, ',') FROM "
                                        "(SELECT PK_ID, VK_ID FROM POSKEY WHERE PS_ID = 1 ORDER BY PK_ID)"))
            .toString();
    }
};

TEST_F(PosKeysTest, ClearKeepsHighCodesWhileDefaultsReplaceEveryRow)
{
    // One code below 200 and two above it: clearing must drop 13 and keep 201 and 250.
    execute(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 13, 27)"));
    execute(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 201, 13)"));
    execute(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 250, 13)"));
    TPosSetupForm &form = groupOne();
    form.ButtonClearClick();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(storedKeys(), QStringLiteral("201:13,250:13"));

    // Unlike clearing, taking the defaults removes the high codes too. The row count must equal
    // the size of the default map, so neither 201 nor 250 may be left beside it.
    form.ButtonDefaultClick();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSKEY WHERE PS_ID = 1 AND PK_ID > 200")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSKEY WHERE PS_ID = 1")).toInt(),
              PosKeyRules::DefaultKeyMap(0).size());
    // PK_ID is the key pressed and VK_ID the virtual key it runs, both as Windows key codes. The
    // two differ on purpose: pressing 113, which is F2, runs virtual key 114.
    EXPECT_EQ(committed(QStringLiteral("SELECT VK_ID FROM POSKEY WHERE PS_ID = 1 AND PK_ID = 116")).toInt(), 124);
    EXPECT_EQ(
        committed(QStringLiteral("SELECT VK_ID FROM POSKEY WHERE PS_ID = 1 AND PK_ID = 113")).toInt(), 114)
        << "F2 pays in cash";
    EXPECT_EQ(
        committed(QStringLiteral("SELECT VK_ID FROM POSKEY WHERE PS_ID = 1 AND PK_ID = 106")).toInt(), 113)
        << "the numeric pad's * takes the quantity";

    // setCurrentIndex does not raise activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand. For keyboard 2 the default map is empty, hence no rows are
    // left after the save.
    form.KeyboardList->setCurrentIndex(form.KeyboardList->findData(2));
    Q_EMIT form.KeyboardList->activated(form.KeyboardList->currentIndex());
    form.ButtonDefaultClick();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSKEY WHERE PS_ID = 1")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT PS_KEYBOARD FROM POSSETUP WHERE PS_ID = 1")).toInt(), 2);

    // Queues No for the next question. The earlier clicks had no answer queued and went through.
    answers = {mrNo};
    execute(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 20, 20)"));
    // The row was inserted behind the dataset's back, so it is reopened to fetch it; otherwise the
    // count of 1 below would say nothing about the refused click.
    form.PosKeyFDS->Close();
    form.PosKeyFDS->Open();
    form.ButtonDefaultClick();
    EXPECT_EQ(form.PosKeyFDS->RecordCount(), 1) << "No keeps the map";
}

// Each button that replaces or clears a group's keys asks what it is about to do, not a
// bare "Επιβεβαίωση"; No leaves the keys as they are.
TEST_F(PosKeysTest, TheKeyButtonsAskWhatTheyAreAboutToDo)
{
    TPosSetupForm &form = groupOne();
    // Name only labels failures, Click presses the button, and Says is the part of the question
    // that tells this button from the others. For the touch buttons true means the keypad part and
    // false the item part.
    const struct
    {
        const char *Name;
        std::function<void()> Click;
        const char *Says;
    } buttons[] = {
        {"keyboard defaults", [&form] { form.ButtonDefaultClick(); }, "αρχικές ρυθμίσεις του πληκτρολογίου"},
        {"keyboard clear", [&form] { form.ButtonClearClick(); }, "να καθαριστούν οι εντολές των πλήκτρων"},
        {"touch keypad defaults", [&form] { form.TouchDefaultClick(true); }, "πλήκτρα δεδομένων και λειτουργιών"},
        {"touch item defaults", [&form] { form.TouchDefaultClick(false); }, "πλήκτρα ειδών της ομάδας τις αρχικές"},
        {"touch keypad clear", [&form] { form.TouchClearClick(true); }, "να καθαριστούν τα πλήκτρα δεδομένων"},
        {"touch item clear", [&form] { form.TouchClearClick(false); }, "να καθαριστούν τα πλήκτρα ειδών"},
    };
    for (const auto &button : buttons) {
        // texts() keeps growing over the case, so the question is recognised by the count going up
        // by exactly one. The reply is queued again for each button because each click asks once.
        const qsizetype before = texts().size();
        answers = {mrNo};
        button.Click();
        ASSERT_EQ(texts().size(), before + 1) << button.Name;
        const QString asked = texts().last();
        EXPECT_NE(asked, QStringLiteral("Επιβεβαίωση")) << button.Name;
        // The question must have the common heading, the fragment for this button and a semicolon,
        // which is the Greek question mark. The fragments are UTF-8 literals and are decoded as
        // such before the comparison.
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Επιβεβαίωση: ")) && asked.contains(u';')
                    && asked.contains(QString::fromUtf8(button.Says)))
            << button.Name << ": " << asked.toStdString();
    }
}

// The transaction types' page shows each column's whole title at 1024 x 768.
TEST_F(PosKeysTest, TheTransactionPageShowsItsTitlesWhole)
{
    TPosSetupForm &form = groupOne();
    // The size is set before any column is measured, and the event pass lets the layout spread the
    // new width over the grid.
    form.resize(1024, 700);
    QApplication::processEvents();
    auto *grid = form.findChild<TDBGrid *>(QStringLiteral("TransactionGrid"));
    ASSERT_NE(grid, nullptr);
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        // A hidden column reports width 0 and would fail the comparison although nobody sees its
        // title.
        if (grid->isColumnHidden(column))
            continue;
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        // The header's size hint is the width it wants for the title, so a narrower column would
        // cut the text.
        EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column)) << title.toStdString();
    }
}

TEST_F(PosKeysTest, KeyPressedOnTheKeyboardPageOpensItsDialogEvenWithoutAPictureKey)
{
    execute(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (13, 'Enter', 'Καταχώρηση', '[ENTER]')"));
    execute(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_KEY) VALUES (27, 'Escape')"));
    TPosSetupForm &form = groupOne();
    form.Pages->setCurrentWidget(form.KeyboardTab);
    QApplication::processEvents();
    QStringList opened;
    QList<int> buttonsDuringDialog;
    // Runs twice. The first dialog is for key 230 and is given an Escape press, which ends it and
    // opens a second one for code 27. That one picks virtual key 13 and returns 1, so "27:13" is
    // the only mapping stored.
    form.ExecKeyDialog = [&](TPosSetKeyForm &dialog) {
        opened << dialog.EdKey->text();
        buttonsDuringDialog << int(form.KeyboardTab->findChildren<TFClrBtn *>().size());
        if (opened.size() == 1) {
            // Another key pressed while the dialog is shown closes it for that key.
            dialog.show();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // The event goes to the list inside the dialog, where a real press would land. Escape
            // has to count as the key to be mapped here and not just as a way to cancel.
            QApplication::sendEvent(dialog.KeyList, &press);
            return dialog.result();
        }
        dialog.ChooseKey(13);
        return 1;
    };
    // Key 230 has no button in the picture, so one is added for the time of its dialog. Counting
    // before and after shows that it is removed again.
    const int before = int(form.KeyboardTab->findChildren<TFClrBtn *>().size());
    // The key is posted, so nothing happens until events are processed. The second pass gives a
    // turn to events that were queued during the first.
    PostWindowsKey(&form, 230);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("230"), QStringLiteral("27")}));
    EXPECT_EQ(int(form.KeyboardTab->findChildren<TFClrBtn *>().size()), before) << "the temporary key goes";
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(storedKeys(), QStringLiteral("27:13")) << "the cancelled key stores nothing";

    // The button is found by its Tag, which holds the key code. Having none with 27 ends the case
    // before the pointer is used.
    TFClrBtn *escape = nullptr;
    for (TFClrBtn *button : form.KeyButtons())
        if (button->Tag() == 27)
            escape = button;
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(escape->Color(), QColor(0, 0, 0x80)) << "navy: mapped";
    EXPECT_EQ(escape->toolTip(), QStringLiteral("Καταχώρηση [ENTER]"));
    // A dialog result of 3 removes the mapping, where 1 stored it: the row disappears with the
    // save and the button returns to the palette's colour.
    form.ExecKeyDialog = [](TPosSetKeyForm &) { return 3; };
    form.KeyAction(escape);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(storedKeys(), QString());
    EXPECT_EQ(escape->Color(), QApplication::palette().color(QPalette::Button));
}

TEST_F(PosKeysTest, GridPageTakesTheKeyPressedInItsKeyColumn)
{
    // With keyboard 8 the page shows a grid of rows instead of a picture of the keyboard. The
    // value is set before the window opens, so that the page starts that way.
    execute(QStringLiteral("UPDATE POSSETUP SET PS_KEYBOARD = 8 WHERE PS_ID = 1"));
    execute(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (1, 13, 13)"));
    TPosSetupForm &form = groupOne();
    // isVisibleTo asks whether the grid would show if its page did, so the check holds even while
    // another page is in front.
    EXPECT_TRUE(form.KeyGrid->isVisibleTo(form.KeyboardTab));
    // Key presses are taken as data only in the key name column, and the next assertion makes sure
    // that column 1 is that column.
    form.KeyGrid->setCurrentIndex(form.KeyGrid->model()->index(0, 1));
    ASSERT_EQ(form.KeyGrid->SelectedField()->FieldName(), QStringLiteral("KEY_NAME"));
    EXPECT_EQ(form.PosKeyFDS->FieldByName(QStringLiteral("KEY_NAME")).AsString(), QStringLiteral("Enter"));
    // The letter is not typed into the cell. It starts a new row whose PK_ID is 65, the key code
    // of A, and the true result says the key was used up.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(form.CMChildKey(&a, form.KeyGrid));
    EXPECT_EQ(form.PosKeyFDS->State(), dsInsert);
    EXPECT_EQ(form.PosKeyFDS->FieldByName(QStringLiteral("PK_ID")).AsInteger(), 65);
    form.KeyGrid->setCurrentIndex(form.KeyGrid->model()->index(form.KeyGrid->currentIndex().row(), 1));
    // Enter already has a row, so the window goes to it instead of adding a second one. The row
    // begun for A has no virtual key yet and is dropped on the way, which brings the dataset back
    // to browsing.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(form.CMChildKey(&enter, form.KeyGrid));
    EXPECT_EQ(form.PosKeyFDS->State(), dsBrowse) << "the new row without a virtual key went";
    EXPECT_EQ(form.PosKeyFDS->FieldByName(QStringLiteral("PK_ID")).AsInteger(), 13);
}

TEST(TouchKeyFile, LineHoldsNineFieldsInCodePage1253)
{
    TouchKeys::TTouchKey key;
    key.Id = 201;
    key.Level = 1;
    key.Desc = QStringLiteral("ΕΙΔΟΣ");
    key.Data = QStringLiteral("12[PLU]");
    // Colours are written to the file in decimal: 0xA0A0A0 becomes 10526880 and 0xFFFFFF becomes
    // 16777215.
    key.Color = 0xA0A0A0;
    key.FontColor = 0xFFFFFF;
    key.FontSize = 8;
    key.Date1 = QDate(2026, 3, 1);
    bool changed = true;
    const QByteArray line = TouchKeys::WriteLine(key, QStringLiteral("dd/MM/yyyy"), &changed);
    EXPECT_FALSE(changed);
    // Each of the nine fields ends with the byte 0x1E, including the last, empty date, and CR LF
    // closes the line. The literal is split after a separator that precedes a digit, because a hex
    // escape takes in as many hex digits as follow it: "\x1E12" would be read as one character.
    EXPECT_EQ(line, QByteArray("201\x1E\xC5\xC9\xC4\xCF\xD3\x1E"
                               "12[PLU]\x1E"
                               "10526880\x1E"
                               "16777215\x1E"
                               "8\x1E"
                               "1\x1E"
                               "01/03/2026\x1E\x1E\r\n"));
    // ReadLine expects the line without its two end bytes, hence chopped(2). The empty second date
    // comes back as no value rather than as an invalid date.
    const TouchKeys::TTouchKeyLine back = TouchKeys::ReadLine(line.chopped(2), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(back.Desc, key.Desc);
    EXPECT_EQ(back.Date1, key.Date1);
    EXPECT_FALSE(back.Date2.has_value());

    // A separator or line end inside the data would break the format, so each is replaced by one
    // blank and changed reports it. The 0x1E becomes the blank after "1", and CR and LF become the
    // two at the end.
    key.Data = QStringLiteral("1\x1E[PLU]\r\n");
    TouchKeys::WriteLine(key, QStringLiteral("dd/MM/yyyy"), &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(TouchKeys::ReadLine(TouchKeys::WriteLine(key, QStringLiteral("dd/MM/yyyy")).chopped(2),
                                  QStringLiteral("dd/MM/yyyy"))
                  .Data,
              QStringLiteral("1 [PLU]  "));
}

TEST(TouchKeyFile, UnreadableFieldsStayUnsetAndTheRestLoads)
{
    // Mixes good and bad fields in one line. The description is blank, the colour "x12" is not a
    // number, the first date has day 32 in month 13, and the line stops before the second date is
    // closed; those four stay unset while the other fields load.
    const TouchKeys::TTouchKeyLine key =
        TouchKeys::ReadLine(QByteArray("31\x1E   \x1E [VOID]\x1Ex12\x1E"
                                       "255\x1E"
                                       "7\x1E"
                                       "0\x1E"
                                       "32/13/2026\x1E"),
                            QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(key.Id, 31);
    EXPECT_FALSE(key.Desc.has_value()) << "blanks only";
    EXPECT_EQ(key.Data, QStringLiteral(" [VOID]")) << "a leading blank stays";
    EXPECT_FALSE(key.Color.has_value());
    EXPECT_EQ(key.FontColor, 255);
    EXPECT_EQ(key.FontSize, 7);
    EXPECT_EQ(key.Level, 0);
    EXPECT_FALSE(key.Date1.has_value());
    EXPECT_FALSE(key.Date2.has_value()) << "the field has no end mark";
}

TEST_F(PosKeysTest, LeftPartFileLoadsOnlyLeftKeysAndSavesBack)
{
    execute(QStringLiteral("UPDATE POSSETUP SET PS_TOUCHMODE = 1 WHERE PS_ID = 1"));
    // Key 205 belongs to the right part, so loading a left file must leave it alone.
    execute(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_DESC, PTK_COLOR, PTK_FONTCOLOR, PTK_FONTSIZE, "
                           "PTK_LEVEL) VALUES (1, 205, 'Μενού', 1, 2, 8, 0)"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("left.ftk"));
    // The file is written in the format that TouchKeys itself names, so the dates do not depend on
    // a format fixed in the test.
    const QString format = TouchKeys::FileDateFormat();
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TouchKeys::TTouchKey pad;
    pad.Id = 1;
    pad.Desc = QStringLiteral("7");
    pad.Data = QStringLiteral("7");
    pad.Date1 = QDate(2026, 1, 2);
    // A copy of the pad key that differs only in its number, so the number alone decides that 201
    // is not loaded into the left part.
    TouchKeys::TTouchKey menu = pad;
    menu.Id = 201;
    out.write(TouchKeys::WriteLine(pad, format) + TouchKeys::WriteLine(menu, format) + "garbage\r\n");
    // Closing flushes the buffered bytes; without it the window could open a file that is still
    // empty. The garbage line in it must not make the load fail.
    out.close();

    TPosSetupForm &form = groupOne();
    EXPECT_TRUE(form.TouchLayout->isVisibleTo(form.TouchTab));
    // true selects the left part. Of the keys 1 and 201 in the file only 1 is taken, and with the
    // 205 already stored the group ends up with "1,205".
    ASSERT_TRUE(form.LoadTouchFile(true, file));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(PK_ID) FROM (SELECT PK_ID FROM POSTOUCHKEY WHERE PS_ID = 1 "
                                       "ORDER BY PK_ID)"))
                  .toString(),
              QStringLiteral("1,205"));
    EXPECT_EQ(committed(QStringLiteral("SELECT PTK_DATE1 FROM POSTOUCHKEY WHERE PS_ID = 1 AND PK_ID = 1")).toDate(),
              QDate(2026, 1, 2));
    EXPECT_EQ(form.TouchButton(1)->Caption(), QStringLiteral("7"));
    // The case never gives the key a colour, so this grey is a default and not something read from
    // what it set.
    EXPECT_EQ(form.TouchButton(1)->Color(), QColor(0xA0, 0xA0, 0xA0));

    const QString saved = folder.filePath(QStringLiteral("right.ftk"));
    ASSERT_TRUE(form.SaveTouchFile(false, saved));
    QFile in(saved);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The right part holds only key 205. Its description is written in code page 1253, one byte
    // for each Greek letter, and the data and dates that were never set become empty fields that
    // still have their separators.
    EXPECT_EQ(in.readAll(), QByteArray("205\x1E\xCC\xE5\xED\xEF\xFD\x1E\x1E"
                                       "1\x1E"
                                       "2\x1E"
                                       "8\x1E"
                                       "0\x1E\x1E\x1E\r\n"));
}

TEST_F(PosKeysTest, DefaultTouchPartsReplaceOnlyTheirOwnKeys)
{
    // An item key at level 3 that is not among the defaults, so it shows whether the item part is
    // really replaced.
    execute(QStringLiteral("INSERT INTO POSTOUCHKEY (PS_ID, PK_ID, PTK_COLOR, PTK_FONTCOLOR, PTK_FONTSIZE, PTK_LEVEL) "
                           "VALUES (1, 230, 1, 2, 8, 3)"));
    TPosSetupForm &form = groupOne();
    form.TouchDefaultClick(true);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // Key numbers up to 60 form the keypad part and higher ones the item part; both count queries
    // in this case split the table there.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSTOUCHKEY WHERE PS_ID = 1 AND PK_ID <= 60")).toInt(),
              TouchKeys::DefaultKeys(true).size());
    EXPECT_EQ(committed(QStringLiteral("SELECT PTK_DATA FROM POSTOUCHKEY WHERE PS_ID = 1 AND PK_ID = 45 AND PTK_LEVEL = 1"))
                  .toString(),
              QStringLiteral("0[CONTROL]"));
    form.TouchDefaultClick(false);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // The complete list is compared: if key 230 had survived the item defaults, it would appear as
    // a fourth entry.
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(PK_ID || '/' || PTK_LEVEL) FROM "
                                       "(SELECT PK_ID, PTK_LEVEL FROM POSTOUCHKEY WHERE PS_ID = 1 AND PK_ID > 60 "
                                       "ORDER BY PK_ID)"))
                  .toString(),
              QStringLiteral("201/0,202/1,213/0"));
}

TEST(MacroCheck, PlaceholdersInAnyCasePassAndBadMacrosPointAtTheError)
{
    EXPECT_TRUE(PosKeyRules::CheckMacroText(QStringLiteral("IF(%status=1,'A','B')")).Ok);
    EXPECT_TRUE(PosKeyRules::CheckMacroText(QStringLiteral("%Data")).Ok);
    // The bracket is never closed, so the check must fail and give both a position and a text that
    // a window can show.
    const PosKeyRules::TMacroCheck bad = PosKeyRules::CheckMacroText(QStringLiteral("IF(1,2"));
    EXPECT_FALSE(bad.Ok);
    EXPECT_GT(bad.ErrorPosition, 0);
    EXPECT_FALSE(bad.ErrorText.isEmpty());
}

TEST_F(PosKeysTest, VirtualKeyMacroIsCheckedAndStoredAsTyped)
{
    execute(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (65, 'A', 'Α', '')"));
    execute(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (66, 'B', 'Β', '')"));
    auto &form = window<TMacroFunctionForm>("TMacroFunctionForm");
    ASSERT_TRUE(form.VKeyFDS->Locate(QStringLiteral("VK_ID"), 66));
    form.VKeyFDS->Edit();
    // The macro is checked when the field is set, not when the record is posted. The refused value
    // leaves the record in edit mode, so the next assignment works without another Edit.
    EXPECT_ANY_THROW(form.VKeyFDS->FieldByName(QStringLiteral("VK_DATA")).SetAsString(QStringLiteral("IF(1,2")));
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_TRUE(texts().last().contains(QStringLiteral(" στη θέση "))) << texts().last().toStdString();
    form.VKeyFDS->FieldByName(QStringLiteral("VK_DATA")).SetAsString(QStringLiteral("IF(%status=1,%data,'')"));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // Placeholders are only understood for the check. What is stored is the typed text, with
    // %status and %data still in it.
    EXPECT_EQ(committed(QStringLiteral("SELECT VK_DATA FROM VKEY WHERE VK_ID = 66")).toString(),
              QStringLiteral("IF(%status=1,%data,'')"));

    // Over the key column a key finds its virtual key.
    form.MasterGrid->setFocus();
    form.MasterGrid->setCurrentIndex(form.MasterGrid->model()->index(0, 0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(form.CMChildKey(&press, form.MasterGrid));
    EXPECT_EQ(form.VKeyFDS->FieldByName(QStringLiteral("VK_ID")).AsInteger(), 65);
}

// The list names, beside each virtual key's internal name, the keys of the groups'
// maps that really run it: F2 runs the cash key, not the key named "F2".
TEST_F(PosKeysTest, VirtualKeysShowTheKeysThatRunThem)
{
    execute(QStringLiteral(
        "INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (13, 'Enter', 'Καταχώρηση', '[ENTER]')"));
    execute(QStringLiteral(
        "INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (113, 'F2', 'Ποσότητα', '[QUANTITY]')"));
    execute(QStringLiteral(
        "INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (114, 'F3', 'Μετρητά', '[CASH]')"));
    execute(QStringLiteral(
        "INSERT INTO VKEY (VK_ID, VK_KEY, VK_DESC, VK_DATA) VALUES (115, 'F4', 'Κάρτα', '[CARD]')"));
    execute(QStringLiteral("INSERT INTO POSSETUP (PS_ID, PS_DESC, REC_VERSION) VALUES (2, 'Δεύτερη', 1)"));
    // Each row is group, pressed key, virtual key. Key 113 runs 114 in both groups and must be
    // listed once; 300 has no key name and appears as its number; 9 comes before 13, so virtual
    // key 13 shows Tab ahead of Enter.
    const int keys[][3]
        = { { 1, 13, 13 }, { 1, 9, 13 }, { 1, 106, 113 }, { 1, 113, 114 }, { 2, 113, 114 }, { 2, 300, 114 } };
    for (const auto &key : keys)
        execute(QStringLiteral("INSERT INTO POSKEY (PS_ID, PK_ID, VK_ID) VALUES (%1, %2, %3)")
                    .arg(key[0])
                    .arg(key[1])
                    .arg(key[2]));
    auto &form = window<TMacroFunctionForm>("TMacroFunctionForm");
    // Returns a text of its own when the row is missing, so that a failed search cannot pass for
    // the empty key list expected of virtual key 115.
    const auto shown = [&form](int vkId) {
        if (!form.VKeyFDS->Locate(QStringLiteral("VK_ID"), vkId))
            return QStringLiteral("no row");
        return form.VKeyFDS->FieldByName(QStringLiteral("PK_KEYS")).AsString();
    };
    EXPECT_EQ(shown(113), QStringLiteral("(numeric pad) *"));
    EXPECT_EQ(shown(114), QStringLiteral("F2, 300")) << "each key once, in code order, over every group";
    EXPECT_EQ(shown(13), QStringLiteral("Tab, Enter"));
    EXPECT_EQ(shown(115), QString()) << "a virtual key no key runs";
}

TEST_F(PosKeysTest, HelpListsComeFromTheSalesEngineTablesAndInsertAtTheCaret)
{
    // Replaces the help tables for this case with one row each, functions first and commands
    // second, so it is certain which row is chosen when the list is confirmed.
    const TScopedHook<TMacroHelpTables> tables(
        MacroHelpTables(),
        TMacroHelpTables{[] { return QList<TMacroHelpRow>{{QStringLiteral("IF(expr,v1,v2)"), QStringLiteral("Αν")}}; },
                         [] { return QList<TMacroHelpRow>{{QStringLiteral("[ENTER]"), QStringLiteral("Enter")}}; }});
    execute(QStringLiteral("INSERT INTO VKEY (VK_ID, VK_KEY, VK_DATA) VALUES (65, 'A', '12')"));
    auto &form = window<TMacroFunctionForm>("TMacroFunctionForm");
    QString title;
    // Takes the place of showing the list: it notes the title, which tells which table was opened,
    // and confirms the row the list stands on.
    form.HelpList.Exec = [&title](T_ListForm &list) {
        title = list.windowTitle();
        return int(mrOk);
    };
    form.DataMemo->setFocus();
    QTextCursor cursor = form.DataMemo->textCursor();
    // Puts the caret between the two characters of "12", so the inserted text must end up between
    // them and not at either end or in their place.
    cursor.setPosition(1);
    form.DataMemo->setTextCursor(cursor);
    // These are Windows key codes: 113 (F2) opens the functions and 115 (F4) the commands, while
    // 114 (F3) is reported as not handled.
    EXPECT_TRUE(form.DataKeyDown(113));
    EXPECT_EQ(title, QStringLiteral("Επιλογή συνάρτησης"));
    EXPECT_EQ(form.DataMemo->toPlainText(), QStringLiteral("1IF(expr,v1,v2)2"));
    EXPECT_TRUE(form.DataKeyDown(115));
    EXPECT_EQ(title, QStringLiteral("Επιλογή εντολής"));
    EXPECT_FALSE(form.DataKeyDown(114));
}

TEST_F(PosKeysTest, CommandListHoldsTheSalesEngineCommands)
{
    // The function table is left empty and the commands are taken from GetPosKeyTable, so a list
    // with rows in it shows that true in Choose selects the commands.
    const TScopedHook<TMacroHelpTables> tables(MacroHelpTables(), TMacroHelpTables{[] { return QList<TMacroHelpRow>(); }, [] {
                                                   QList<TMacroHelpRow> rows;
                                                   for (const TRetailHelpRow &row : GetPosKeyTable())
                                                       rows.append({row.Syntax(), row.Description()});
                                                   return rows;
                                               }});
    TMacroHelpList help;
    int listed = 0;
    // Counts the rows while the list exists and then cancels, which must make Choose return no
    // value.
    help.Exec = [&listed](T_ListForm &list) {
        listed = list.SrcList->DataSet()->RecordCount();
        return int(mrCancel);
    };
    EXPECT_FALSE(help.Choose(nullptr, true).has_value());
    // The number is fixed, so adding a command to the sales engine's table or removing one means
    // changing it here as well.
    EXPECT_EQ(listed, 57);
}

// Registers a plain dialog as the touch-key editor for the time of a test.
struct FakeTouchEditor
{
    // Registration and removal are tied to the object's lifetime, so the name is freed again even
    // when an ASSERT ends the case early.
    FakeTouchEditor() { FormRegistry().Register(QStringLiteral("TPosSetTouchKeyForm"), [] { return new QDialog; }); }
    ~FakeTouchEditor() { FormRegistry().Unregister(QStringLiteral("TPosSetTouchKeyForm")); }
};

TEST_F(PosKeysTest, PadKeyIsAlwaysLevelZeroAndTheKeptTemplateStays)
{
    const FakeTouchEditor editor;
    TPosSetupForm &form = groupOne();
    // The level chosen for item keys. Key 31 must take it over, while key 5 on the pad has to be
    // stored with level 0 regardless.
    form.ControlLevel = 2;
    QList<QVariantMap> templates;
    QList<int> levels;
    // Window and editor exchange data only through dynamic properties: dataSource gives the row
    // being edited, while keyTemplate and applyTemplate carry the look to be kept for the next
    // key. That is why a plain QDialog can play the editor.
    form.ExecTouchEditor = [&](QDialog &dialog) {
        auto *source = qobject_cast<TDataSource *>(dialog.property("dataSource").value<QObject *>());
        TDataSet &row = *source->DataSet();
        levels << row.FieldByName(QStringLiteral("PTK_LEVEL")).AsInteger();
        templates << dialog.property("keyTemplate").toMap();
        // The second key is left without being stored: after the result 2 the table holds only the
        // row for key 5.
        if (levels.size() > 1)
            return 2;
        EXPECT_EQ(row.FieldByName(QStringLiteral("PTK_COLOR")).AsInteger(), 0xA0A0A0);
        row.FieldByName(QStringLiteral("PTK_DESC")).SetAsString(QStringLiteral("5"));
        // This template is set on the first dialog and must turn up in the second one, with colour
        // 255. For the first key the property was still empty.
        dialog.setProperty("keyTemplate", QVariantMap{{QStringLiteral("IsSet"), true}, {QStringLiteral("Color"), 255}});
        dialog.setProperty("applyTemplate", true);
        return 1;
    };
    form.TouchButtonClick(5);
    form.TouchButtonClick(31);
    EXPECT_EQ(levels, (QList<int>{0, 2}));
    ASSERT_EQ(templates.size(), 2);
    EXPECT_TRUE(templates.first().isEmpty()) << "nothing kept before the first key";
    EXPECT_EQ(templates.last().value(QStringLiteral("Color")).toInt(), 255);
    EXPECT_TRUE(form.TouchApplyTemplate);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(PK_ID || '/' || PTK_LEVEL || '/' || PTK_DESC) FROM POSTOUCHKEY "
                                       "WHERE PS_ID = 1"))
                  .toString(),
              QStringLiteral("5/0/5"));
}

TEST_F(PosKeysTest, SpecialFunctionsGetTheirBuiltInCommandBack)
{
    // Overwrites a built-in command before the window opens, so that its restoration can be seen.
    // The two functions added below have no built-in command to go back to.
    execute(QStringLiteral("UPDATE POSFUNCTION SET FN_DATA = '[OTHER]' WHERE FN_ID = 7"));
    execute(QStringLiteral("INSERT INTO POSFUNCTION (FN_ID, FN_CODE, FN_DESC, FN_MODE, FN_DATA) "
                           "VALUES (60, '060', 'Δική μου', 2, 'X')"));
    execute(QStringLiteral("INSERT INTO POSFUNCTION (FN_ID, FN_CODE, FN_DESC, FN_MODE, FN_DATA) "
                           "VALUES (61, '061', 'Μετατροπή', 1, '[OWN]')"));
    T_AuxForm &form = aux(open("TPosFunctionForm"));
    // Read without any save in between: opening the window is enough to put the command back and
    // commit it.
    EXPECT_EQ(committed(QStringLiteral("SELECT FN_DATA FROM POSFUNCTION WHERE FN_ID = 7")).toString(),
              QStringLiteral("[X-REPORT]"));
    EXPECT_EQ(committed(QStringLiteral("SELECT FN_DATA FROM POSFUNCTION WHERE FN_ID = 61")).toString(),
              QStringLiteral("[OWN]")) << "an id without a built-in command keeps its own";
    // ReadOnly follows the current row, not the column as a whole: the command is locked on
    // function 7 and can be edited on function 60, which was inserted with mode 2.
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("FN_ID"), 7));
    EXPECT_TRUE(form.DataTable->FieldByName(QStringLiteral("FN_DATA")).ReadOnly());
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("FN_ID"), 60));
    EXPECT_FALSE(form.DataTable->FieldByName(QStringLiteral("FN_DATA")).ReadOnly());
    const int rows = form.DataTable->RecordCount();
    // The list of functions is fixed, so asking for a new record must leave the row count
    // unchanged.
    form.GoInsert();
    EXPECT_EQ(form.DataTable->RecordCount(), rows) << "no new function";
}

TEST_F(PosKeysTest, TheDeliveredFunctionsAreOfferedAndTheirStatusIsSetHere)
{
    // FN_STATUS is text in which each digit names a till state the function is offered in: 0 free,
    // 1 locked, 2 in a receipt, 3 nobody logged in. "3=01" therefore means that function 3 is
    // offered on a free till and on a locked one.
    EXPECT_EQ(committed(QStringLiteral(
                            "SELECT LIST(FN_ID || '=' || FN_STATUS, ',') FROM (SELECT FN_ID, FN_STATUS "
                            "FROM POSFUNCTION WHERE FN_ID IN (3, 4, 5, 7, 8, 29, 45, 46) ORDER BY FN_ID)"))
                  .toString(),
        QStringLiteral("3=01,4=2,5=1,7=0,8=0,29=3,45=0,46=0"))
        << "the reports on a free till, the void in a receipt, the unlock when locked, the log-in with "
           "nobody";
    EXPECT_EQ(committed(QStringLiteral("SELECT FN_CODE || ' ' || FN_DATA FROM POSFUNCTION WHERE FN_ID = 45"))
                  .toString(),
        QStringLiteral("60 [CLERK-REPORT]"));
    EXPECT_EQ(committed(QStringLiteral("SELECT FN_CODE || ' ' || FN_DATA FROM POSFUNCTION WHERE FN_ID = 46"))
                  .toString(),
        QStringLiteral("61 [DAILY-REPORT]"));

    T_AuxForm &form = aux(open("TPosFunctionForm"));
    // The field object belongs to the dataset and follows its current row, so the reference taken
    // before Locate shows the value of function 7 afterwards.
    TField &status = form.DataTable->FieldByName(QStringLiteral("FN_STATUS"));
    ASSERT_TRUE(form.DataTable->Locate(QStringLiteral("FN_ID"), 7));
    EXPECT_EQ(status.AsString(), QStringLiteral("0"));
    form.DataTable->Edit();
    // Refused are a digit above 3, a repeated digit, a blank between digits and a letter. Each
    // throws when it is assigned and leaves the record in edit mode, so the valid "03" can follow
    // at once.
    for (const char *refused : { "4", "00", "0 1", "x" })
        EXPECT_ANY_THROW(status.SetAsString(QString::fromLatin1(refused))) << refused;
    status.SetAsString(QStringLiteral("03"));
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT FN_STATUS FROM POSFUNCTION WHERE FN_ID = 7")).toString(),
        QStringLiteral("03"));
}

TEST_F(PosKeysTest, NewOperatorGroupGetsAllowedRightsAndDoubleClickSwitchesThem)
{
    execute(QStringLiteral("INSERT INTO USERGROUP (UG_ID, UG_DESC) VALUES (9, 'Ταμίες')"));
    // One right exists already but with neither T nor F in it. The window must not overwrite it
    // when it fills in the others.
    execute(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_ON, UR_DATA) "
                           "VALUES (GEN_ID(USERRIGHT_SEQ, 1), 9, 5, NULL, 0)"));
    auto &form = window<TPOSRightsForm>("TPOSRightsForm");
    const int functions = committed(QStringLiteral("SELECT COUNT(*) FROM POSFUNCTION")).toInt();
    // Opening the window adds and commits a granted right for each function the group lacks. The
    // row seeded for job 5 stays empty, so one fewer than all functions carry T, while the total
    // matches the number of functions.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM USERRIGHT WHERE UG_ID = 9 AND UR_ON = 'T'")).toInt(),
              functions - 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM USERRIGHT WHERE UG_ID = 9")).toInt(), functions);
    ASSERT_TRUE(form.GroupFDS->Locate(QStringLiteral("UG_ID"), 9));
    QApplication::processEvents();
    ASSERT_TRUE(form.RightsFDS->Locate(QStringLiteral("JOB_ID"), 5));
    // An empty right counts as granted, so the first switch turns it off. With two more switches
    // it goes F, T, F, and F is what the save must store.
    form.ToggleRight();
    EXPECT_EQ(form.RightsFDS->FieldByName(QStringLiteral("UR_ON")).AsString(), QStringLiteral("F")) << "empty becomes F";
    form.ToggleRight();
    form.ToggleRight();
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT UR_ON FROM USERRIGHT WHERE UG_ID = 9 AND JOB_ID = 5")).toString(),
              QStringLiteral("F"));
}

// Nobody changes his own group's POS rights: an operator the supervisor granted
// the window changes the other groups' only.
TEST_F(PosKeysTest, TheOperatorsOwnGroupsRightsStayAsTheyAre)
{
    execute(QStringLiteral("INSERT INTO USERGROUP (UG_ID, UG_DESC) VALUES (9, 'Ταμίες')"));
    // Makes group 9 the logged-in operator's own. It is in force before the window is opened and
    // ends with the case.
    const TScopedHook<int> group{CurrentLoginSession().UserGroupId, 9};
    auto &form = window<TPOSRightsForm>("TPOSRightsForm");
    // The same switch is tried on both groups. Group 9 keeps its T and brings up the message
    // checked at the end, while the right of group 1 changes from T to F.
    for (const auto &[groupId, changed] : {std::pair{9, false}, std::pair{1, true}}) {
        SCOPED_TRACE(groupId);
        ASSERT_TRUE(form.GroupFDS->Locate(QStringLiteral("UG_ID"), groupId));
        QApplication::processEvents();
        ASSERT_TRUE(form.RightsFDS->Locate(QStringLiteral("JOB_ID"), 7));
        form.ToggleRight();
        EXPECT_EQ(form.RightsFDS->FieldByName(QStringLiteral("UR_ON")).AsString(),
                  changed ? QStringLiteral("F") : QStringLiteral("T"));
    }
    EXPECT_TRUE(texts().contains(QStringLiteral("Τα δικαιώματα της δικής σας ομάδας χρηστών δεν μεταβάλλονται.")))
        << texts().join(u'|').toStdString();
}

// The result is the position of the mask in the list, or -1 if none fits. "4532" fits both masks
// and takes the longer "45*" at 1; "41" fits only "4*" at 0; "4" is refused because it has fewer
// characters than "4*", star included.
TEST(CardMasks, LongestMatchingMaskWins)
{
    const QStringList masks = {QStringLiteral("4*"), QStringLiteral("45*")};
    EXPECT_EQ(PosKeyRules::BestCardMask(QStringLiteral("41"), masks), 0);
    EXPECT_EQ(PosKeyRules::BestCardMask(QStringLiteral("4"), masks), -1) << "shorter than the mask";
    EXPECT_EQ(PosKeyRules::BestCardMask(QStringLiteral("4532"), masks), 1);
    EXPECT_EQ(PosKeyRules::BestCardMask(QStringLiteral("5532"), masks), -1);
}

TEST_F(PosKeysTest, PaymentModeKeepsOnlyTheOverpaymentBitAndModeOneStays)
{
    // 6 has bits 2 and 4 set but not bit 1, the one behind the overpayment box. Ticking the box
    // stores 1 and not 7, so the other bits are dropped by the save.
    execute(QStringLiteral("UPDATE PAYMODE SET PM_FLAG = 6 WHERE PM_ID = 1"));
    auto &form = window<TPaymodeForm>("TPaymodeForm");
    ASSERT_TRUE(form.PayModeFDS->Locate(QStringLiteral("PM_ID"), 1));
    QApplication::processEvents();
    EXPECT_FALSE(form.OverpayBox->isChecked());
    form.OverpayBox->setChecked(true);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT PM_FLAG FROM PAYMODE WHERE PM_ID = 1")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("SELECT PK_ID FROM PAYMODE WHERE PM_ID = 1")).toInt(), 41);

    // Payment mode 1 must survive a delete, which is why the row is counted in the database and
    // not in the window.
    form.GoDelete();
    QApplication::processEvents();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM PAYMODE WHERE PM_ID = 1")).toInt(), 1);

    form.GoInsert();
    form.PayModeFDS->FieldByName(QStringLiteral("PM_CODE")).SetAsInteger(7);
    form.PayModeFDS->FieldByName(QStringLiteral("PM_DESC")).SetAsString(QStringLiteral("Κάρτα"));
    form.PayKindList->setCurrentIndex(0);
    ASSERT_TRUE(save(form)) << texts().join(u'|').toStdString();
    // Four defaults in one text: currency 1, no card reading, no account reading, flag 0. A NULL
    // in one of them would empty the whole result, so each has to be filled in.
    EXPECT_EQ(committed(QStringLiteral("SELECT CUR_ID || PM_READCARD || PM_READACCOUNT || PM_FLAG FROM PAYMODE "
                                       "WHERE PM_CODE = 7"))
                  .toString(),
              QStringLiteral("1FF0"));
}

TEST_F(PosKeysTest, NewCardTakesTheDefaults)
{
    T_AuxForm &form = aux(open("TCreditCardForm"));
    // The defaults are read from the new record before anything is saved, so they must be in place
    // as soon as the insert begins.
    form.GoInsert();
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("CC_MASK")).AsString(), QStringLiteral("*"));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("CC_ACCEPT")).AsString(), QStringLiteral("T"));
    EXPECT_EQ(form.DataTable->FieldByName(QStringLiteral("CC_INSTALMENT")).AsInteger(), 0);
}

TEST_F(PosKeysTest, UnknownItemDeleteTakesOneOfTwoEqualRows)
{
    // Both rows hold the same values in the columns given, so a delete that matched on those
    // values alone would remove the two together.
    for (int i = 0; i < 2; ++i)
        execute(QStringLiteral("INSERT INTO POSITEMUNKNOWN (PI_BARCODE, PI_POS, PI_DATE, PI_TIME) "
                               "VALUES ('520123', 3, '2026-12-01', '10:00:00')"));
    auto &form = window<TPosItemUnKnownForm>("TPosItemUnKnownForm");
    ASSERT_FALSE(form.UnknownFDS->IsEmpty());
    form.GoDelete();
    QApplication::processEvents();
    // The delete is held back until the window is saved. SaveRecord is called directly here
    // because the save() helper would set the modified flag itself and hide a missing one.
    EXPECT_TRUE(form.IsModified()) << "the delete is stored with the window's OK";
    ASSERT_TRUE(form.SaveRecord()) << texts().join(u'|').toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM POSITEMUNKNOWN")).toInt(), 1)
        << texts().join(u'|').toStdString();
}

// A waiter module holding the tables a test gives it.
class FakeWaiter final : public TWaiterTableSource
{
public:
    QList<TWaiterTable> OpenTables() const override { return tables; }
    // Keeps the window's callback, so a case can tell from changed that the window asked to be
    // told about table changes.
    void SetTablesChanged(std::function<void()> notify) override { changed = std::move(notify); }
    QList<TWaiterTable> tables;
    std::function<void()> changed;
};

// Builds one order record of 125 bytes filled with zeros: the price id at offset 0, the price in
// hundredths at 4 and the quantity in thousandths at 8, all little-endian, with the text from 100
// on. The description may take 25 bytes at most, or the record would grow past its length. The
// arguments 10, 250 and 2000 stand for 2,000 pieces at 2,50.
QByteArray OrderLine(qint32 priceId, qint32 hundredths, qint32 thousandths, const QByteArray &description)
{
    QByteArray line(125, '\0');
    qToLittleEndian(priceId, line.data());
    qToLittleEndian(hundredths, line.data() + 4);
    qToLittleEndian(thousandths, line.data() + 8);
    line.replace(100, description.size(), description);
    return line;
}

TEST_F(PosKeysTest, TablesWithoutWaiterModuleStayGreen)
{
    // An empty std::function stands for having no waiter module at all, which is a different case
    // from a module that has no open tables.
    const TScopedHook<std::function<TWaiterTableSource *()>> module(RunningWaiterModule(), std::function<TWaiterTableSource *()>());
    auto *form = qobject_cast<TWTableStatuslFrm *>(registry->Create(QStringLiteral("TWTableStatuslFrm")));
    ASSERT_NE(form, nullptr);
    windows.append(form);
    form->show();
    bool shown = false;
    form->ExecBillDialog = [&shown](QWidget &) { shown = true; };
    form->TableButton(3)->click();
    EXPECT_FALSE(shown);
    EXPECT_EQ(form->TableButton(3)->palette().color(QPalette::Button), QColor(0, 0x80, 0));
    // Each page holds 25 tables, so three steps lead from 1 to 76. The buttons of the earlier
    // pages are gone by then, and since 100 is the last table, Next is disabled.
    for (int i = 0; i < 3; ++i)
        form->NextClick();
    EXPECT_NE(form->TableButton(76), nullptr);
    EXPECT_NE(form->TableButton(100), nullptr);
    EXPECT_EQ(form->TableButton(75), nullptr);
    EXPECT_FALSE(form->BtnNext->isEnabled());
}

TEST_F(PosKeysTest, TableStatusColoursAndBillsFollowTheWaiterModule)
{
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                           "VALUES (1, '1', 'Καφές', 'Καφές', 1, CURRENT_DATE)"));
    // The orders refer to IP_ID 10. The price id 99 used further down has no row, which is what
    // makes its item unknown.
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE) VALUES (10, 1, '111', 2)"));
    FakeWaiter waiter;
    TWaiterBill first;
    // The first bill comes to 2,000 x 2,50 = 5,00 and the second to 1,000 x 1,00 = 1,00, so table
    // 3, which has both, must show a total of 6,00.
    first.Status = 1;
    first.Orders = {{OrderLine(10, 250, 2000, "Coffee")}};
    TWaiterBill second;
    second.Orders = {{OrderLine(10, 100, 1000, "Coffee")}};
    // Each entry is table number, table status and bills. The cases are status 8, a normal table
    // with two bills, one with an unknown price id, status 4, and a table whose only bill has
    // status 5 and no orders; each must get a colour of its own.
    waiter.tables = {{2, 8, {first}}, {3, 1, {first, second}}, {4, 1, {{1, {{OrderLine(99, 100, 1000, "Gone")}}}}},
                     {5, 4, {first}}, {6, 1, {{5, {}}}}};
    // The callback returns the address of the local waiter. The hook is declared after it and so
    // is destroyed first, which means no pointer to a dead module is left in place.
    const TScopedHook<std::function<TWaiterTableSource *()>> module(
        RunningWaiterModule(), std::function<TWaiterTableSource *()>([&waiter] { return &waiter; }));
    auto *form = qobject_cast<TWTableStatuslFrm *>(registry->Create(QStringLiteral("TWTableStatuslFrm")));
    // Unlike in the previous case the window is not added to the fixture's windows, because this
    // case deletes it itself.
    windows.append(form);
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(waiter.changed) << "the window follows the module";
    const auto colour = [form](int table) { return form->TableButton(table)->palette().color(QPalette::Button); };
    EXPECT_EQ(colour(2), QColor(0xFF, 0, 0));
    EXPECT_EQ(colour(3), QColor(0, 0x80, 0));
    EXPECT_EQ(colour(4), QColor(0x80, 0, 0x80)) << "an item that is gone";
    EXPECT_EQ(colour(5), QColor(0, 0xFF, 0));
    EXPECT_EQ(colour(6), QColor(0x66, 0x82, 0xFF));

    bool unknown = false;
    // Hides the fixture's texts() for the rest of the case, so the messages have to be read
    // through this->texts() further down.
    QStringList texts;
    for (const auto &[text, style] : form->TableBillLines(3, unknown))
        texts << text;
    EXPECT_FALSE(unknown);
    // The total may appear only once, summed over both bills and not repeated for each. Column
    // widths and the decimal comma are part of the comparison.
    EXPECT_EQ(texts.count(QStringLiteral("ΣΥΝΟΛΟ  : ") + QString(29, u' ') + QStringLiteral("        6,00")), 1)
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral(" 1.  ") + QString(14, u' ') + QStringLiteral("Coffee        2,000") + QString(9, u' ')
                               + QStringLiteral("2,50") + QString(9, u' ') + QStringLiteral("5,00")))
        << texts.join(u'\n').toStdString();
    form->TableBillLines(2, unknown);
    EXPECT_TRUE(form->TableBillLines(5, unknown).isEmpty()) << "status 4 shows nothing";
    // Sets unknown because price id 99 cannot be found, yet the order is still listed: its line is
    // the third and carries style 4.
    const auto gone = form->TableBillLines(4, unknown);
    EXPECT_TRUE(unknown);
    EXPECT_EQ(gone.at(2).second, 4);
    bool shown = false;
    form->ExecBillDialog = [&shown](QWidget &) { shown = true; };
    // Unknown items do not block the bill: the dialog is still shown, and the message about them
    // comes in addition.
    form->ShowTableBill(4);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(this->texts().contains(QStringLiteral("Ύπάρχουν άγνωστα είδη")));
    // The window lets go of the module as it closes: close it while this test's module still lives.
    delete form;
}

} // namespace
