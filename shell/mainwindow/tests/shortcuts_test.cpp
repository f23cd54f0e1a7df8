/*
 * Checks shortcuts from storage to opening, with the form table and the dialog that serve them. A
 * row carries a name, a form class id and a parameter text; it goes through the database and back,
 * the parameter is split into values by position, and the class id leads to a right id and a
 * registered form. The opening tests replace the rights check and the display of windows with
 * callbacks that record what they are given, so no real form is needed. Document parameters are
 * followed one step further, into the fields of a header record.
 */
#include "../Shortcuts.h"

#include <core/data/memdata.h>
#include <core/data/field.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/ShortCutForm.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <core/ModalResult.h>

#include <QComboBox>
#include <QListWidget>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ShortcutStoreTest : public DataModTest
{
protected:
    // Ends the running transaction and starts another before loading, so the rows come from what
    // is committed and not from an older view of the table.
    QList<TShortcutRow> reload()
    {
        DataMod->IBTransaction.commit();
        DataMod->IBTransaction.start();
        return LoadShortcutRows(DataMod->IBTransaction);
    }
};

TEST_F(ShortcutStoreTest, SavedAndRestoredWithCommasInFields)
{
    const QList<TShortcutRow> rows = {
        {QStringLiteral("Είδη, γάλακτος"), 1, 1, QStringLiteral("42"), 0},
        {QStringLiteral("Τιμολόγιο, \"χονδρικής\""), 15, 2,
         JoinShortcutParam({QStringLiteral("1"), QStringLiteral("30-001"), QStringLiteral("&N"), QStringLiteral("&N"),
                            QStringLiteral("&N"), QStringLiteral("&N"), QStringLiteral("&N"),
                            QStringLiteral("Παράδοση, Δευτέρα"), QStringLiteral("3"), QStringLiteral("&N")}),
         0},
        {QStringLiteral("Πωλήσεις"), 26, 7, QStringLiteral("12"), 42006},
    };
    StoreShortcutRows(DataMod->IBase, rows);
    const QList<TShortcutRow> loaded = reload();
    ASSERT_EQ(loaded, rows);
    const QStringList values = SplitShortcutParam(loaded.at(1).Param);
    // The eighth value holds a comma. Taken for a separator, it would give 11 values and push "3"
    // from index 8 to 9.
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values.at(7), QStringLiteral("Παράδοση, Δευτέρα"));
    EXPECT_EQ(values.at(8), QStringLiteral("3"));
}

TEST_F(ShortcutStoreTest, StoringReplacesTheListAndShortensNames)
{
    // Two rows go in first, so the single row expected at the end shows that the second call
    // replaces the list and does not add to it.
    StoreShortcutRows(DataMod->IBase, {{QStringLiteral("Α"), 1, 1, QString(), 0}, {QStringLiteral("Β"), 2, 8, QString(), 0}});
    // Ω is one QChar but two bytes in UTF-8, so the 39 that remain of these 50 are counted in
    // characters and not in bytes.
    const QString longName = QString(50, u'Ω');
    StoreShortcutRows(DataMod->IBase, {{longName, 52, 3, QString(), 0}});
    const QList<TShortcutRow> loaded = reload();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first().Name, longName.left(39));
    EXPECT_EQ(loaded.first().ClassId, 52);
    // The row that remains is expected to have the id 0: numbering does not run on from the two
    // rows it replaced.
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT SHR_ID FROM SHORTCUTS")).toInt(), 0);
}

TEST_F(ShortcutStoreTest, ListStoresWhatItShows)
{
    QListWidget view;
    // No shortcut is opened in this test, so the list needs no callbacks.
    TShortcutList list(&view, {});
    list.SetRows({{QStringLiteral("Πελάτες"), 52, 3, QStringLiteral("7"), 0}});
    list.Append({QStringLiteral("Είδη"), 1, 1, QString(), 0});
    list.Store(DataMod->IBase);
    // A second list on a widget of its own can get its rows only from the database, not from what
    // the first still holds.
    QListWidget other;
    TShortcutList restored(&other, {});
    // The transaction is renewed between Store and Load for the same reason as in reload().
    DataMod->IBTransaction.commit();
    DataMod->IBTransaction.start();
    restored.Load(DataMod->IBTransaction);
    EXPECT_EQ(restored.Rows(), list.Rows());
    EXPECT_EQ(other.item(1)->text(), QStringLiteral("Είδη"));
}

struct ParamCase
{
    const char *Name;
    QString Text;
    QStringList Values;
};

class ShortcutParamSplit : public ::testing::TestWithParam<ParamCase>
{
};

// The second check joins the values and splits them again. It compares values and not texts, so
// JoinShortcutParam is free to quote differently from the sample text.
TEST_P(ShortcutParamSplit, ReadsEveryValueInPlace)
{
    const ParamCase &c = GetParam();
    EXPECT_EQ(SplitShortcutParam(c.Text), c.Values);
    EXPECT_EQ(SplitShortcutParam(JoinShortcutParam(c.Values)), c.Values);
}

// The edges: no text gives no values and not one empty value, while "1,3," gives three, the last
// one empty. Inside quotes a comma is text and a doubled quote stands for one, so "DoubledQuote"
// yields two values. An apostrophe is an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutParamSplit,
    ::testing::Values(
        ParamCase{"Empty", QString(), {}},
        ParamCase{"Plain", QStringLiteral("1,&N,2"), {QStringLiteral("1"), QStringLiteral("&N"), QStringLiteral("2")}},
        ParamCase{"TrailingEmpty", QStringLiteral("1,3,"), {QStringLiteral("1"), QStringLiteral("3"), QString()}},
        ParamCase{"QuotedComma", QStringLiteral("1,\"a, b\",2"),
                  {QStringLiteral("1"), QStringLiteral("a, b"), QStringLiteral("2")}},
        ParamCase{"DoubledQuote", QStringLiteral("\"say \"\"hi\"\", now\",x"),
                  {QStringLiteral("say \"hi\", now"), QStringLiteral("x")}},
        ParamCase{"ApostropheKept", QStringLiteral("O'Brien,2"), {QStringLiteral("O'Brien"), QStringLiteral("2")}}),
    [](const ::testing::TestParamInfo<ParamCase> &info) { return std::string(info.param.Name); });

// Opens shortcuts against callbacks that stand in for the program: one notes each right id asked
// for and refuses those in denied, the other notes each form it would have shown.
class ShortcutOpenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TShortcutList::TEnvironment environment;
        // The id is noted before the answer is given, so asked holds the refused rights too.
        environment.IsRightAllowed = [this](int rightId) {
            asked.append(rightId);
            return !denied.contains(rightId);
        };
        // The form is handed over to this callback, which reads its layout property first and then
        // deletes it, as there is no window to own it.
        environment.ShowChildForm = [this](QWidget *form, int rightId) {
            shown.append({rightId, form->property("ReportLayoutId")});
            delete form;
            return nullptr;
        };
        list = std::make_unique<TShortcutList>(&view, std::move(environment));
        for (const char *name : {"TItemForm", "TReportSales1", "TCustomerForm"})
            FormRegistry().Register(QString::fromLatin1(name), [] { return new QWidget; });
    }

    // The registry is reached through a function and outlives the fixture, so the names registered
    // in SetUp are taken out again here.
    void TearDown() override
    {
        for (const char *name : {"TItemForm", "TReportSales1", "TCustomerForm"})
            FormRegistry().Unregister(QString::fromLatin1(name));
    }

    // Declared before list, which holds a pointer to it: members are destroyed in reverse order,
    // so the widget outlives the list.
    QListWidget view;
    std::unique_ptr<TShortcutList> list;
    QList<int> denied;
    QList<int> asked;
    QList<QPair<int, QVariant>> shown;
};

TEST_F(ShortcutOpenTest, PlainShortcutOpensWithItsTableRightId)
{
    // The parameter "0" names no record and the form still opens. Class 1 leads to right 10001,
    // and that right is asked for once.
    list->Open({QStringLiteral("Είδη"), 1, 1, QStringLiteral("0"), 0});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first, 10001);
    EXPECT_EQ(asked, QList<int>{10001});
}

TEST_F(ShortcutOpenTest, DeniedRightOpensNothing)
{
    denied = {20001};
    list->Open({QStringLiteral("Πελάτες"), 52, 3, QString(), 0});
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ShortcutOpenTest, ReportShortcutOpensWithItsSavedRightAndLayout)
{
    // Class 26 has the command right 42006 and the row has saved 42099. The window opens under the
    // saved one, and "12" reaches the form as its layout.
    list->Open({QStringLiteral("Κατάσταση"), 26, 7, QStringLiteral("12"), 42099});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first, 42099);
    EXPECT_EQ(shown.first().second.toInt(), 12);
    // The report's command and the report saved both must be the operator's.
    EXPECT_EQ(asked, (QList<int>{42006, 42099}));
    // The command's right 42006 is still allowed, but the refusal of 42099 alone is enough: the
    // count of shown windows stays at 1.
    denied = {42099};
    list->Open({QStringLiteral("Κατάσταση"), 26, 7, QStringLiteral("12"), 42099});
    ASSERT_EQ(shown.size(), 1);
    denied.clear();

    // Without a stored report type the window is the report of its command.
    list->Open({QStringLiteral("Κατάσταση"), 26, 7, QStringLiteral("12"), 0});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last().first, 42006);
}

TEST_F(ShortcutOpenTest, UnknownOrUnregisteredFormOpensNothing)
{
    // The ids 0 and 84 have no form class, and 43 leads to one that SetUp has not registered; each
    // must end quietly.
    list->Open({QStringLiteral("Χ"), 0, 0, QString(), 0});
    list->Open({QStringLiteral("Χ"), 84, 0, QString(), 0});
    list->Open({QStringLiteral("Αγορές"), 43, 2, QString(), 0});
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ShortcutOpenTest, TheListShowsOnlyWhatTheOperatorMayOpenAndKeepsTheRestForOthers)
{
    const QList<TShortcutRow> rows = {{QStringLiteral("Είδη"), 1, 1, QString(), 0},
                                      {QStringLiteral("Αγορές"), 43, 2, QString(), 0},
                                      {QStringLiteral("Πελάτες"), 52, 3, QString(), 0}};
    // Right 50001 belongs to class 43, the middle row, so two of the three stay in view.
    denied = {50001};
    list->SetRows(rows);
    // Hiding is a step of its own after SetRows. It works on the items, which keep their rows, so
    // Rows() and a later store still have all three.
    list->ShowAllowedOnly();
    QStringList visible;
    for (int i = 0; i < view.count(); ++i)
        if (!view.item(i)->isHidden())
            visible << view.item(i)->text();
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Είδη"), QStringLiteral("Πελάτες")}));
    EXPECT_EQ(list->Rows(), rows) << "every operator's shortcuts are stored";

    // "Διαγραφή όλων" takes the ones shown; another operator's stay.
    TScriptedAnswers answers;
    // The answer to the question DeleteAllShortcuts asks before it deletes; without it the list
    // would stay as it is.
    answers = {mrYes};
    list->DeleteAllShortcuts();
    ASSERT_EQ(list->Rows().size(), 1);
    EXPECT_EQ(list->Rows().first().Name, QStringLiteral("Αγορές"));
    // A change of operator shows them again.
    denied.clear();
    list->ShowAllowedOnly();
    EXPECT_FALSE(view.item(0)->isHidden());
}

TEST_F(ShortcutOpenTest, RecordShortcutWithTextKeyOpensNothing)
{
    // An item shortcut's parameter is an id; any other text never reaches SQL.
    list->Open({QStringLiteral("Είδη"), 1, 1, QStringLiteral("1 OR 1=1"), 0});
    // No right is denied here, so the parameter alone stops the opening. It begins with a digit,
    // which means the whole text has to be a number.
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace

namespace {

class DocumentHeaderTest : public ::testing::Test
{
protected:
    // Six numeric fields and ACC_CODE get values beforehand, so a null found later was put there
    // by FillDocumentHeader and is not just a field never filled. The fields are added before
    // Open, and Append gives the record they are written to.
    void SetUp() override
    {
        for (const char *name : {"DS_ID", "CA_POS", "RC_OPERATOR", "PA_ID", "SL_ID", "SD_ID", "WH_ID"})
            header.AddField(QString::fromLatin1(name), ftInteger);
        header.AddField(QStringLiteral("ACC_CODE"), ftString, 15);
        header.AddField(QStringLiteral("RC_COMMENT"), ftString, 60);
        header.Open();
        header.Append();
        for (const char *name : {"CA_POS", "RC_OPERATOR", "PA_ID", "SL_ID", "SD_ID", "WH_ID"})
            header.FieldByName(QString::fromLatin1(name)).SetAsInteger(99);
        header.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(QStringLiteral("X"));
    }

    QVariant value(const char *name) const { return header.FieldByName(QString::fromLatin1(name)).Value(); }

    TdxMemData header;
};

TEST_F(DocumentHeaderTest, SeriesOnlyLeavesEveryOtherFieldNull)
{
    // "&N" stands for null. Ten values are given, and only the first, the series, has content.
    FillDocumentHeader(header, QStringLiteral("1,&N,&N,&N,&N,&N,&N,&N,&N,&N"));
    EXPECT_EQ(value("DS_ID").toInt(), 1);
    for (const char *name : {"ACC_CODE", "CA_POS", "RC_OPERATOR", "PA_ID", "SL_ID", "SD_ID", "RC_COMMENT", "WH_ID"})
        EXPECT_TRUE(value(name).isNull()) << name;
}

TEST_F(DocumentHeaderTest, CommaInCommentKeepsTheWarehouseInPlace)
{
    // By position, value 0 goes to DS_ID, 1 to ACC_CODE, 2 to CA_POS, 7 to RC_COMMENT and 8 to
    // WH_ID. If the comment were cut at its comma, its second half would land in the warehouse's
    // place.
    const QString param = JoinShortcutParam({QStringLiteral("4"), QStringLiteral("30-001"), QStringLiteral("2"),
                                             QStringLiteral("&N"), QStringLiteral("&N"), QStringLiteral("&N"),
                                             QStringLiteral("&N"), QStringLiteral("Παράδοση, πίσω πόρτα"),
                                             QStringLiteral("5"), QString()});
    FillDocumentHeader(header, param);
    EXPECT_EQ(value("DS_ID").toInt(), 4);
    EXPECT_EQ(value("ACC_CODE").toString(), QStringLiteral("30-001"));
    EXPECT_EQ(value("CA_POS").toInt(), 2);
    EXPECT_EQ(value("RC_COMMENT").toString(), QStringLiteral("Παράδοση, πίσω πόρτα"));
    EXPECT_EQ(value("WH_ID").toInt(), 5);
}

} // namespace

namespace {

struct FormClassCase
{
    int Id;
    const char *ClassName;
    int RightId;
    int Kind;
};

class OpenableFormTable : public ::testing::TestWithParam<FormClassCase>
{
};

TEST_P(OpenableFormTable, LooksUpBothWays)
{
    const FormClassCase &c = GetParam();
    EXPECT_EQ(GetFormClassName(c.Id), QString::fromLatin1(c.ClassName));
    EXPECT_EQ(GetFormClassRightId(c.Id), c.RightId);
    EXPECT_EQ(GetFormClassImageIndex(c.Id), c.Kind);
    // The way back from name to id is only asked within the table. Ids 0 and 84 share the empty
    // name, which cannot lead back to either.
    if (c.Id >= 1 && c.Id <= FormClassCount) {
        EXPECT_EQ(GetFormClassId(QString::fromLatin1(c.ClassName)), c.Id);
    }
}

// Samples from inside the table, with 0 and 84 as the ids just outside it, which give an empty
// name and zeros.
INSTANTIATE_TEST_SUITE_P(Cases, OpenableFormTable,
                         ::testing::Values(FormClassCase{1, "TItemForm", 10001, 1},
                                           FormClassCase{15, "TSalesDocForm", 40001, 2},
                                           FormClassCase{20, "TCardForm", 110001, 6},
                                           FormClassCase{52, "TCustomerForm", 20001, 3},
                                           FormClassCase{74, "TBranches", 70001, 5},
                                           FormClassCase{83, "TReportParam", 991113, 0},
                                           FormClassCase{0, "", 0, 0}, FormClassCase{84, "", 0, 0}));

// Both look-ups answer an unknown class with a value and not an exception: 0 for the id, null for
// the form.
TEST(OpenableFormTable, UnknownClassHasNoId)
{
    EXPECT_EQ(GetFormClassId(QStringLiteral("TNoSuchForm")), 0);
    EXPECT_EQ(OpenFormClass(84), nullptr);
}

TEST(ShortCutFormTest, FormListChoosesFormAndItsKindAsIcon)
{
    TShortCutForm dialog;
    ASSERT_EQ(dialog.ListFormCBox->count(), FormClassCount);
    // The list counts from 0 and form ids from 1, so item 14 is form 15, and index 19 below must
    // give FormId 20 with that form's kind, 6.
    EXPECT_EQ(dialog.ListFormCBox->itemText(14), QStringLiteral("Παραστατικά Πώλησης"));
    EXPECT_FALSE(dialog.ListFormCBox->isEnabled());
    dialog.SetFormListEnabled(true);
    dialog.ListFormCBox->setCurrentIndex(19);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    Q_EMIT dialog.ListFormCBox->activated(19);
    EXPECT_EQ(dialog.FormId(), 20);
    EXPECT_EQ(dialog.ImageIndex(), 6);
}

TEST(ShortCutFormTest, IconsAreLaidOutElevenPerRowAndPickable)
{
    QList<QPixmap> images;
    // Thirteen pictures are two more than a row holds, so the second row is tested too.
    for (int i = 0; i < 13; ++i) {
        QPixmap picture(32, 32);
        picture.fill(QColor::fromHsv(i * 20, 255, 255));
        images.append(picture);
    }
    TShortCutForm dialog;
    dialog.SetImageList(images);
    dialog.show();
    const QList<QToolButton *> icons = dialog.IconBox->widget()->findChildren<QToolButton *>();
    ASSERT_EQ(icons.size(), 13);
    for (QToolButton *icon : icons) {
        // The index is read from the button, so the check does not depend on the order in which
        // findChildren returns them.
        const int i = icon->property("ImageIndex").toInt();
        // Cells are 40 pixels wide and high with a margin of 8: picture 10 ends the first row at
        // (408, 8), and picture 12 is the second of the next row, at (48, 48).
        EXPECT_EQ(icon->pos(), QPoint((i % 11) * 40 + 8, (i / 11) * 40 + 8));
        EXPECT_EQ(icon->size(), QSize(40, 40));
    }
    icons.at(12)->click();
    EXPECT_EQ(dialog.ImageIndex(), icons.at(12)->property("ImageIndex").toInt());
    dialog.close();
}

} // namespace
