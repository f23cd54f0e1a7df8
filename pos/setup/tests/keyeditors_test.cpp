/*
 * These tests cover the two key editors, their help lists, the item and customer search, and the
 * drawing of a touch key. An editor works on the current row of a dataset it reaches through a
 * data source, so the fixture gives it an in-memory dataset in place of a table. Help lists,
 * searches and file pickers are functions on the form, which the tests replace with canned
 * answers. Settings such as the template or the screen size are given before the form is shown,
 * because showing is when the editor applies them. Colours and the icon are checked in the row
 * after the form is accepted with done.
 */
#include "possetup_fixture.h"

#include <core/appfolder.h>
#include <pos/setup/PosSetTouchKeyForm.h>
#include <pos/setup/PosSetVKeyForm.h>
#include <pos/setup/RetailItemSearch.h>
#include <pos/setup/TouchKeyButton.h>

#include <framework/recordforms/ListForm.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbmemo.h>
#include <core/picture/image.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The help list answered with the row whose first column is syntax; cancelled
// when syntax is empty. The rows it was shown are kept.
std::function<int(T_ListForm &)> Answer(const QString &syntax, QString *title = nullptr)
{
    // The title pointer is captured as it is, so the string it points to must outlive every run of
    // the list.
    return [syntax, title](T_ListForm &list) {
        if (title)
            *title = list.windowTitle();
        TDataSet *rows = list.SrcList->DataSet();
        // Locate also moves the list to the row it finds, and that current row is what the caller
        // then takes as the choice. A syntax the list does not hold cancels as well, so a misspelt
        // one shows up as unchanged text.
        if (syntax.isEmpty() || !rows->Locate(QStringLiteral("SYNTAX"), syntax))
            return int(mrCancel);
        return int(mrOk);
    };
}

// Holds one row, the data source on it and the dialog under test. A test calls either vkey or
// touchKey, and only once, since both add their fields to the same dataset and open it.
class KeyEditorTest : public PosSetupTest
{
protected:
    // The base set-up runs first. The dataset is still without fields here, because each editor
    // needs different ones.
    void SetUp() override
    {
        PosSetupTest::SetUp();
        keys = std::make_unique<TdxMemData>();
        source = std::make_unique<TDataSource>();
        source->SetDataSet(keys.get());
    }

    void TearDown() override
    {
        // The dialog uses the source and the source uses the dataset, so they go in that order,
        // all before the base fixture is taken down.
        dialog.reset();
        source.reset();
        keys.reset();
        PosSetupTest::TearDown();
    }

    // A VKEY row of key 65 with a macro.
    TPosSetVKeyForm &vkey(const QString &macro)
    {
        keys->AddField(QStringLiteral("VK_ID"), ftInteger);
        keys->AddField(QStringLiteral("VK_KEY"), ftString, 39);
        keys->AddField(QStringLiteral("VK_DESC"), ftString, 39);
        keys->AddField(QStringLiteral("VK_DATA"), ftString, 1000);
        keys->Open();
        keys->Append();
        keys->FieldByName(QStringLiteral("VK_ID")).SetAsInteger(65);
        keys->FieldByName(QStringLiteral("VK_KEY")).SetAsString(QStringLiteral("A"));
        keys->FieldByName(QStringLiteral("VK_DATA")).SetAsString(macro);
        // Posting leaves the row in browse state, so a test can tell by the state whether the
        // editor has changed it.
        keys->Post();
        auto *form = new TPosSetVKeyForm;
        // The fixture owns the form from here on, so it is freed even if a later step throws.
        dialog.reset(form);
        form->SetDataSource(source.get());
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // A POSTOUCHKEY row at place placeId with a caption, not yet shown.
    TPosSetTouchKeyForm &touchKey(int placeId, const QString &caption)
    {
        // The appended row is not posted, so the editor sees a key that is still being inserted.
        // The colour, icon and date fields stay null.
        keys->AddField(QStringLiteral("PK_ID"), ftInteger);
        keys->AddField(QStringLiteral("PTK_DESC"), ftString, 39);
        keys->AddField(QStringLiteral("PTK_DATA"), ftString, 255);
        keys->AddField(QStringLiteral("PTK_FONTSIZE"), ftInteger);
        keys->AddField(QStringLiteral("PTK_COLOR"), ftInteger);
        keys->AddField(QStringLiteral("PTK_FONTCOLOR"), ftInteger);
        keys->AddField(QStringLiteral("PTK_ICON"), ftBlob);
        keys->AddField(QStringLiteral("PTK_DATE1"), ftDate);
        keys->AddField(QStringLiteral("PTK_DATE2"), ftDate);
        keys->Open();
        keys->Append();
        keys->FieldByName(QStringLiteral("PK_ID")).SetAsInteger(placeId);
        keys->FieldByName(QStringLiteral("PTK_DESC")).SetAsString(caption);
        keys->FieldByName(QStringLiteral("PTK_FONTSIZE")).SetAsInteger(8);
        auto *form = new TPosSetTouchKeyForm;
        dialog.reset(form);
        form->SetDataSource(source.get());
        // The form is returned unshown so that a test can set the template, screen size or command
        // first. It belongs to the fixture and must not be deleted by the test.
        return *form;
    }

    void show(QWidget &form)
    {
        // Showing only queues some of the events, so they are processed here before the test looks
        // at the form.
        form.show();
        QApplication::processEvents();
    }

    // Hands the key straight to the form's own handler with the control that is meant to have the
    // focus, so no real window focus is needed. The result tells whether the form used the key.
    bool press(T_ModalForm &form, QWidget *focused, Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return form.CMChildKey(&event, focused);
    }

    std::unique_ptr<TdxMemData> keys;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<QWidget> dialog;
};

TEST_F(KeyEditorTest, F2PutsTheChosenFunctionInAtTheCaret)
{
    TPosSetVKeyForm &form = vkey(QStringLiteral("A+B"));
    QString title;
    form.HelpList.Exec = Answer(QStringLiteral("IF(expr,v1,v2)"), &title);
    QTextCursor cursor = form.MemoData->textCursor();
    // Position 2 is between the plus sign and B, so an insertion at the start, at the end or over
    // the whole text would give a different result.
    cursor.setPosition(2);
    form.MemoData->setTextCursor(cursor);
    EXPECT_TRUE(press(form, form.MemoData, Qt::Key_F2));
    EXPECT_EQ(title, QStringLiteral("Επιλογή συνάρτησης"));
    EXPECT_EQ(form.MemoData->toPlainText(), QStringLiteral("A+IF(expr,v1,v2)B"));
    // The memo hands its text to the field only when the data link is updated, so the field is
    // checked after this call.
    form.MemoData->DataLink().UpdateRecord();
    EXPECT_EQ(keys->FieldByName(QStringLiteral("VK_DATA")).AsString(), QStringLiteral("A+IF(expr,v1,v2)B"));
    // The change is in the row but not posted.
    EXPECT_EQ(keys->State(), dsEdit);
    form.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("vkey.png")));
}

// Covers the command list on F3, where a cancelled choice must not even put the row into edit
// state.
TEST_F(KeyEditorTest, F3CancelledLeavesTheMacroAlone)
{
    TPosSetVKeyForm &form = vkey(QStringLiteral("[ENTER]"));
    QString title;
    form.HelpList.Exec = Answer(QString(), &title);
    EXPECT_TRUE(press(form, form.MemoData, Qt::Key_F3));
    EXPECT_EQ(title, QStringLiteral("Επιλογή εντολής"));
    EXPECT_EQ(form.MemoData->toPlainText(), QStringLiteral("[ENTER]"));
    EXPECT_EQ(keys->State(), dsBrowse);
    EXPECT_FALSE(press(form, form.MemoData, Qt::Key_F4)) << "other keys edit the memo";
}

// Each list must open on its first row with its full table. The expected counts have to be changed
// along with the tables.
TEST_F(KeyEditorTest, TheHelpListsHoldTheirTablesFromTheFirstRow)
{
    TPosHelpList list;
    for (const auto &[kind, count] : {std::pair{TPosHelpKind::Functions, 48}, std::pair{TPosHelpKind::Commands, 57}}) {
        // Starting from -1 makes the checks fail if the list is never run.
        int rows = -1;
        int current = -1;
        list.Exec = [&rows, &current](T_ListForm &form) {
            rows = form.SrcList->DataSet()->RecordCount();
            current = form.SrcList->DataSet()->RecNo();
            return int(mrCancel);
        };
        EXPECT_FALSE(list.Choose(nullptr, kind).has_value());
        EXPECT_EQ(rows, count);
        EXPECT_EQ(current, 1);
    }
}

// The template is applied on showing only because the row has no caption and applying was asked
// for. The colours are first visible through the form and the preview.
TEST_F(KeyEditorTest, ANewKeyWithoutCaptionTakesTheTemplateWhenAsked)
{
    TPosSetTouchKeyForm &form = touchKey(31, QString());
    form.KeyTemplate.IsSet = true;
    form.KeyTemplate.Color = 0x00FF00;
    form.KeyTemplate.FontColor = 0xFFFFFF;
    form.KeyTemplate.FontSize = 12;
    form.KeyTemplate.Caption = QStringLiteral("Καφές");
    form.KeyTemplate.Command = QStringLiteral("5201234[PLU]");
    form.KeyTemplate.Date1 = QStringLiteral("01/02/2026");
    form.SetApplyTemplate(true);
    show(form);
    EXPECT_TRUE(form.ChkTemplate->isChecked());
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DESC")).AsString(), QStringLiteral("Καφές"));
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DATA")).AsString(), QStringLiteral("5201234[PLU]"));
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_FONTSIZE")).AsInteger(), 12);
    // Template dates are texts with the day first, so 01/02 is the first of February.
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DATE1")).AsDate(), QDate(2026, 2, 1));
    // A date the template leaves out must stay null.
    EXPECT_TRUE(keys->FieldByName(QStringLiteral("PTK_DATE2")).IsNull());
    EXPECT_EQ(form.KeyColor(), 0x00FF00);
    EXPECT_EQ(form.Preview->text(), QStringLiteral("Καφές"));
    EXPECT_TRUE(form.Preview->HasShadow());
    // Accepting the form is what the colour fields are checked after.
    form.done(mrOk);
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_COLOR")).AsInteger(), 0x00FF00);
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_FONTCOLOR")).AsInteger(), 0xFFFFFF);
    // A key without a picture must keep a null icon.
    EXPECT_TRUE(keys->FieldByName(QStringLiteral("PTK_ICON")).IsNull());
}

// Covers callers that know only QWidget and a class name: the form comes from the registry and is
// set up through Qt properties.
TEST_F(KeyEditorTest, ACallerBelowTheSetUpReachesTheEditorsByClassNameAndProperties)
{
    // Called only to fill the dataset. The form it builds is never shown, and the test edits the
    // row with the one from the registry.
    touchKey(33, QString());
    std::unique_ptr<QWidget> created(registry->Create(QStringLiteral("TPosSetTouchKeyForm")));
    ASSERT_NE(created, nullptr);
    TTouchKeyTemplate wanted;
    wanted.IsSet = true;
    wanted.Caption = QStringLiteral("Νερό");
    wanted.Command = QStringLiteral("MENU 3");
    // setProperty returns true only for a property the class declares, so these checks fail if one
    // is renamed or removed. The source travels as a plain QObject pointer.
    ASSERT_TRUE(created->setProperty("dataSource", QVariant::fromValue<QObject *>(source.get())));
    ASSERT_TRUE(created->setProperty("keyTemplate", wanted.ToMap()));
    ASSERT_TRUE(created->setProperty("applyTemplate", true));
    show(*created);
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DATA")).AsString(), QStringLiteral("MENU 3"));
    // Reading the template back shows that it survives the trip through the map in both
    // directions.
    EXPECT_EQ(TTouchKeyTemplate::FromMap(created->property("keyTemplate").toMap()).Caption, QStringLiteral("Νερό"));
    EXPECT_TRUE(created->property("applyTemplate").toBool());

    std::unique_ptr<QWidget> vkeyForm(registry->Create(QStringLiteral("TPosSetVKeyForm")));
    ASSERT_NE(vkeyForm, nullptr);
    EXPECT_TRUE(vkeyForm->setProperty("dataSource", QVariant::fromValue<QObject *>(source.get())));
}

// One bad date must not stop the rest of the template. The message has to name the text that was
// refused.
TEST_F(KeyEditorTest, ATemplateDateThatIsNoDateIsToldAndTheRestStaysApplied)
{
    TPosSetTouchKeyForm &form = touchKey(40, QStringLiteral("Παλιό"));
    show(form);
    form.KeyTemplate.IsSet = true;
    form.KeyTemplate.Caption = QStringLiteral("Νέο");
    form.KeyTemplate.FontSize = 9;
    form.KeyTemplate.Date1 = QStringLiteral("31/02/2026");
    // Called directly, the template replaces an existing caption, unlike on showing, where a key
    // with a caption is left alone.
    form.ApplyKeyTemplate();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().contains(QStringLiteral("31/02/2026")));
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DESC")).AsString(), QStringLiteral("Νέο"));
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_FONTSIZE")).AsInteger(), 9);
    EXPECT_TRUE(keys->FieldByName(QStringLiteral("PTK_DATE1")).IsNull());
}

// Applying is asked for, but the caption already there must win. Then the copy runs the other way,
// from the key into the template.
TEST_F(KeyEditorTest, AKeyWithACaptionKeepsItAndTheTemplateCopiesIt)
{
    TPosSetTouchKeyForm &form = touchKey(5, QStringLiteral("7"));
    keys->FieldByName(QStringLiteral("PTK_DATA")).SetAsString(QStringLiteral("7"));
    form.KeyTemplate.IsSet = true;
    form.KeyTemplate.Caption = QStringLiteral("Άλλο");
    form.SetApplyTemplate(true);
    show(form);
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DESC")).AsString(), QStringLiteral("7"));
    // The colour fields are null in this row, which the editor shows as Auto and copies into the
    // template as AutoColor.
    EXPECT_EQ(form.EdColor->text(), QStringLiteral("Auto"));
    EXPECT_EQ(form.EdFontColor->text(), QStringLiteral("Auto"));
    form.CopyToTemplate();
    EXPECT_EQ(form.KeyTemplate.Caption, QStringLiteral("7"));
    EXPECT_EQ(form.KeyTemplate.Color, TPosSetTouchKeyForm::AutoColor);
    EXPECT_EQ(form.TplCaption->text(), QStringLiteral("7"));
    const TTouchKeyTemplate back = TTouchKeyTemplate::FromMap(form.property("keyTemplate").toMap());
    EXPECT_EQ(back.Caption, QStringLiteral("7"));
    EXPECT_TRUE(back.IsSet);
}

// One key place and screen with the preview size, font family and point size expected for them.
struct PreviewCase
{
    int PlaceId;
    QSize Screen;
    QSize Expected;
    const char *Family;
    int FontSize;
};

// Takes the parameter interface on its own, because KeyEditorTest already brings in the test base
// class and TestWithParam would add a second one.
class TouchKeyPreviewTest : public KeyEditorTest, public ::testing::WithParamInterface<PreviewCase>
{
};

TEST_P(TouchKeyPreviewTest, ThePreviewSizeFollowsThePlaceAndTheScreen)
{
    const PreviewCase &c = GetParam();
    TPosSetTouchKeyForm &form = touchKey(c.PlaceId, QStringLiteral("UP"));
    // Every case starts from a stored size of 10, so the expected point sizes show the scaling
    // alone.
    keys->FieldByName(QStringLiteral("PTK_FONTSIZE")).SetAsInteger(10);
    form.SetScreenSize(c.Screen);
    show(form);
    EXPECT_EQ(form.Preview->size(), c.Expected);
    EXPECT_EQ(form.Preview->font().family(), QLatin1String(c.Family));
    EXPECT_EQ(form.Preview->font().pointSize(), c.FontSize);
    // Only places 101 to 200 draw arrows, and the cases include both ends of that range and its
    // neighbours 100 and 201.
    EXPECT_EQ(form.Preview->Arrows(), c.PlaceId > 100 && c.PlaceId <= 200);
    form.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("touchkey-%1.png").arg(c.PlaceId)));
}

// Sizes grow with the screen against 1024 x 768, and fractions are dropped. At 1280 x 960 the
// factor is 1.25, so 100 x 96 becomes 125 x 120 and size 10 becomes 12, not 12.5. At 800 x 600 it
// is about 0.78, which turns size 10 into 7.
INSTANTIATE_TEST_SUITE_P(Places, TouchKeyPreviewTest,
                         ::testing::Values(PreviewCase{201, {1024, 768}, {100, 96}, "Tahoma", 10},
                                           PreviewCase{201, {1280, 960}, {125, 120}, "Tahoma", 12},
                                           PreviewCase{100, {1024, 768}, {60, 60}, "Tahoma", 10},
                                           PreviewCase{101, {1280, 960}, {75, 62}, "Arial", 12},
                                           PreviewCase{200, {800, 600}, {46, 39}, "Arial", 7}));

// A caption, its starting point size and the key it has to fit in.
struct CaptionCase
{
    const char *Caption;
    int FontSize;
    QSize Key;
    // Whether the key's own font is kept (else written smaller to fit), for the
    // captions whose fit no font's widths can change; unset for those close to
    // the key's edge, where it depends on the font "Arial" resolves to.
    std::optional<bool> KeepsFont;
};

// Needs no database or dataset, as the button is measured on its own.
class TouchKeyCaptionTest : public ::testing::TestWithParam<CaptionCase>
{
};

// Every caption stays inside its key, whatever its length, the key's size and
// the fonts installed: the key's own font when the caption fits in it, else the
// largest smaller size that fits.
TEST_P(TouchKeyCaptionTest, TheCaptionIsWrittenWhollyInsideTheKey)
{
    const CaptionCase &c = GetParam();
    TTouchKeyButton key;
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSize(c.FontSize);
    key.setFont(font);
    key.resize(c.Key);
    key.setText(QString::fromUtf8(c.Caption));
    const QRect area = key.CaptionRect();
    const QFont shown = key.CaptionFont();
    // Measures with the flags and text the button itself reports for drawing, so the check covers
    // what is really painted.
    const QRect needed = QFontMetrics(shown).boundingRect(area, key.CaptionDrawFlags(), key.ShownCaption());
    EXPECT_LE(needed.width(), area.width()) << c.Caption;
    EXPECT_LE(needed.height(), area.height()) << c.Caption;

    // Repeats the fitting rule independently of the button. A single word wider than the key is
    // not broken by word wrap, so its width exceeds the area and the font does not fit.
    const auto fitsWrapped = [&](const QFont &candidate) {
        const QRect wrapped =
            QFontMetrics(candidate).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, key.ShownCaption());
        return wrapped.width() <= area.width() && wrapped.height() <= area.height();
    };
    // The starting font is set in points while a reduced one may be set in pixels, so both are
    // compared by the pixel size they resolve to.
    const int ownPixels = QFontInfo(font).pixelSize();
    const int shownPixels = QFontInfo(shown).pixelSize();
    const bool kept = shownPixels == ownPixels;
    EXPECT_EQ(kept, fitsWrapped(font)) << c.Caption << ": kept only when it fits in the key's own font";
    EXPECT_LE(shownPixels, ownPixels) << c.Caption;
    if (!kept) {
        QFont larger = shown;
        // One pixel more must already be too large, which proves that the button did not shrink
        // the text further than needed.
        larger.setPixelSize(shownPixels + 1);
        EXPECT_FALSE(fitsWrapped(larger)) << c.Caption << ": written no smaller than it must";
    }
    // The cases without a value skip only this check; everything above still holds for them.
    if (c.KeepsFont) {
        EXPECT_EQ(kept, *c.KeepsFont) << c.Caption;
    }
    key.grab().save(QDir(ProgramFolder()).filePath(QStringLiteral("touchkey-caption-%1x%2-%3.png")
                                              .arg(c.Key.width()).arg(c.Key.height()).arg(c.FontSize)));
}

// The same caption appears at size 14 on a large and on a small key, so one case must keep the
// font and the other must shrink it.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, TouchKeyCaptionTest,
    ::testing::Values(CaptionCase{"ΜΕΤΡΗΤΑ", 14, {119, 99}, true}, CaptionCase{"ΚΑΡΤΑ", 8, {59, 49}, true},
                      CaptionCase{"ΜΕΡΙΚΟ ΣΥΝΟΛΟ", 8, {59, 99}, std::nullopt},
                      CaptionCase{"ΕΠΙΣΤΡΟΦΗ", 7, {59, 49}, std::nullopt},
                      CaptionCase{"ΜΕΤ/ΣΜΟΣ ΣΥΝΑΛΛΑΓΗΣ", 6, {59, 49}, std::nullopt},
                      CaptionCase{"ΜΕΤΡΗΤΑ", 14, {44, 37}, false}, CaptionCase{"ΧΕΙΡΙΣΤΗΣ", 7, {44, 37}, false},
                      CaptionCase{"UP", 10, {44, 37}, true}));

// Each colour channel is reduced separately and stops at zero, by 0x18 for the pressed key and
// 0x30 for the frame. For 0x102030 pressed, 0x10 falls to 0, 0x20 to 0x08 and 0x30 to 0x18. The
// number 10526880 is 0xA0A0A0, so its frame is 0x707070.
TEST_F(KeyEditorTest, ColoursOfTheKeyAreDarkenedWithoutGoingBelowZero)
{
    EXPECT_EQ(TouchKeyPressedColor(0x102030), 0x000818);
    EXPECT_EQ(TouchKeyFrameColor(0x102030), 0x000000);
    EXPECT_EQ(TouchKeyFrameColor(10526880), 0x707070);
}

TEST_F(KeyEditorTest, AnItemChosenInTheSearchBecomesAPluKey)
{
    execute(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 13)"));
    execute(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE, IT_ACTIVE) "
                           "VALUES (501, 'Ε1', 'Εσπρέσο', 'Εσπρέσο', 1, CURRENT_DATE, 'A')"));
    execute(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, IT_DESC2, VAT_CODE, "
                           "IP_DATEVALID1) VALUES (601, 501, '5201234567890', 1.8, 'Εσπρέσο', 'Εσπρέσο', '1', "
                           "CURRENT_DATE - 1)"));
    TPosSetTouchKeyForm &form = touchKey(205, QString());
    // The spaces around the text are deliberate: the search must receive it trimmed and with a
    // star added.
    keys->FieldByName(QStringLiteral("PTK_DATA")).SetAsString(QStringLiteral(" 520 "));
    QString searched;
    // Runs the real search object without showing it and hands back the row it finds, so both the
    // query and the editor's use of the result are tested.
    form.Search = [&searched](int kind, const QString &text, QString &code, QString &name) {
        TRetailItemSearch search;
        search.Prepare(kind, text);
        searched = search.EdCode->text();
        if (!search.TakeRow())
            return false;
        code = search.Code();
        name = search.Name();
        return true;
    };
    show(form);
    form.SearchClick(1);
    EXPECT_EQ(searched, QStringLiteral("520*"));
    // The barcode replaces the text that was searched for and gets the [PLU] command appended,
    // while the item's name becomes the caption.
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DATA")).AsString(), QStringLiteral("5201234567890[PLU]"));
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DESC")).AsString(), QStringLiteral("Εσπρέσο"));
}

// For kind 3 the text is matched against the account code, but the code handed back is the tax id.
// The doubled quote in the insert is SQL's way to store a single one.
TEST_F(KeyEditorTest, ACustomerSearchGivesTheTaxIdAndAQuoteIsMatchedAsTyped)
{
    execute(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_TYPE, ACC_CODE, ACC_NAME, ACC_AFM) "
                           "VALUES (77, 2, 'Π100', 'Ο''Νιλ', '094014201')"));
    TRetailItemSearch search;
    search.Prepare(3, QStringLiteral("Π1"));
    ASSERT_TRUE(search.TakeRow());
    EXPECT_EQ(search.Code(), QStringLiteral("094014201"));
    // The apostrophe is typed as an ordinary character and the star stands for the rest of the
    // name. An apostrophe pasted unescaped into the query would end its text early.
    search.EdName->setText(QStringLiteral("Ο'Ν*"));
    search.Search(true);
    ASSERT_TRUE(search.TakeRow());
    EXPECT_EQ(search.Name(), QStringLiteral("Ο'Νιλ"));
    TRetailItemSearch empty;
    empty.Prepare(1, QString());
    EXPECT_FALSE(empty.TakeRow());
}

// Here the chosen function takes the place of the whole command, whereas in the macro memo it is
// inserted at the caret. The field and the edit box must both show it.
TEST_F(KeyEditorTest, F2InTheCommandFieldReplacesTheCommand)
{
    TPosSetTouchKeyForm &form = touchKey(31, QStringLiteral("Στρογγ."));
    keys->FieldByName(QStringLiteral("PTK_DATA")).SetAsString(QStringLiteral("[ENTER]"));
    show(form);
    form.HelpList.Exec = Answer(QStringLiteral("ROUND(v,d)"));
    EXPECT_TRUE(press(form, form.EdData, Qt::Key_F2));
    EXPECT_EQ(keys->FieldByName(QStringLiteral("PTK_DATA")).AsString(), QStringLiteral("ROUND(v,d)"));
    EXPECT_EQ(form.EdData->text(), QStringLiteral("ROUND(v,d)"));
}

TEST_F(KeyEditorTest, APictureThatCannotBeReadKeepsThePreviousIcon)
{
    TPosSetTouchKeyForm &form = touchKey(210, QStringLiteral("Εικόνα"));
    show(form);
    QTemporaryDir folder;
    // A plain red bitmap keeps its pixels exactly when saved as BMP, so one pixel is enough to
    // recognise it later.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString good = folder.filePath(QStringLiteral("red.bmp"));
    ASSERT_TRUE(red.save(good, "BMP"));
    ASSERT_TRUE(form.LoadIconFile(good));
    EXPECT_FALSE(form.Icon->Picture().isEmpty());
    EXPECT_FALSE(form.Preview->Picture().isNull());

    const QString bad = folder.filePath(QStringLiteral("broken.jpg"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing writes the text to disk before the editor tries to read it as a picture.
    file.close();
    form.PickFile = [bad](const QString &) { return bad; };
    form.IconFileClick();
    EXPECT_FALSE(texts().isEmpty()) << "the loader's error is shown";
    // The failed load must leave the red picture in place, and accepting the form afterwards must
    // store it.
    EXPECT_EQ(form.Icon->Picture().image().pixelColor(0, 0), QColor(Qt::red));
    form.done(mrOk);
    EXPECT_FALSE(keys->FieldByName(QStringLiteral("PTK_ICON")).AsBytes().isEmpty());
}

// The row is posted first so that there is a stored record to delete.
TEST_F(KeyEditorTest, ClearingTheKeyDeletesItsRow)
{
    TPosSetTouchKeyForm &form = touchKey(12, QStringLiteral("Χ"));
    keys->Post();
    ASSERT_EQ(keys->RecordCount(), 1);
    show(form);
    form.ClearKeyClick();
    EXPECT_EQ(keys->RecordCount(), 0);
    // The form ends with mrCancel although the row is gone, so a caller must not take that result
    // to mean that nothing changed.
    EXPECT_EQ(form.result(), int(mrCancel));
}

} // namespace
