/*
 * Tests the helpers of the code table windows one at a time, without a database. VAT codes are
 * checked against a table of expected classes, and the column navigator runs on a grid imitated by
 * a few integers and callbacks. The multiple selection dialog and the image panels are real
 * widgets, judged by their ticks and results or by the pixels they draw.
 */
#include <framework/recordforms/ColumnNavigator.h>
#include <framework/recordforms/ImgPanel.h>
#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/Vats.h>

#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ModalResult.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(VatCode, ClassesOfTheAcceptedCharacters)
{
    // Index 0 means that the character has no class. Latin and Greek letters, capital and small,
    // are listed separately because they are different characters even where they look alike: "A"
    // and "α" both give 1, "H" and "θ" both give 8.
    struct Case
    {
        const char *code;
        int index;
    } cases[] = {
        {"1", 1}, {"A", 1}, {"a", 1}, {"Α", 1}, {"α", 1}, {"β", 2}, {"Β", 2}, {"b", 2}, {"4", 4},
        {"8", 8}, {"H", 8}, {"h", 8}, {"Θ", 8}, {"θ", 8}, {"9", 0}, {"0", 0}, {"Ι", 0}, {"ι", 0},
        {"I", 0}, {"i", 0}, {" ", 0}, {"'", 0},
    };
    for (const Case &c : cases) {
        // A Greek letter takes two bytes in UTF-8 but one QChar after the conversion, so at(0)
        // yields the whole letter.
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(VatCodeToIndex(code.at(0)), c.index) << c.code;
        EXPECT_EQ(IsAcceptedVatCode(code), c.index != 0) << c.code;
    }
    // Tested apart from the table, as an empty string has no first character to look up.
    EXPECT_TRUE(IsAcceptedVatCode(QString()));
}

// A row of columns, some closed, wired as a grid would: a move re-enters the
// navigator one level deeper.
class ColumnNavigation : public testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks read the fixture's fields when they are called, so a test can still set
        // closed and current after SetUp.
        nav.CanEnter = [this](int column) { return !closed.contains(column); };
        nav.ColumnCount = [this] { return columns; };
        nav.MoveTo = [this](int column) {
            // The exit is reported for the old column before current changes, in the same order as
            // in userMove.
            const int from = current;
            nav.ColumnExit(from);
            current = column;
            nav.ColumnEnter(column, row);
        };
        nav.Entered = [this](int column) { entered << column; };
        nav.Reset();
    }

    // The user moves from the current column to column.
    void userMove(int column)
    {
        nav.ColumnExit(current);
        current = column;
        nav.ColumnEnter(column, row);
    }

    TColumnNavigator nav;
    QSet<int> closed;
    int columns = 6;
    int current = 0;
    int row = 0;
    QList<int> entered;
};

TEST_F(ColumnNavigation, OneClosedColumnIsSkippedInTheDirectionOfTheMove)
{
    closed = {2};
    current = 1;
    // Going from 1 to the closed 2 is a forward move and ends on 3. The next move to 2 comes from
    // 3, so it is a backward one and ends on 1. A depth of 0 shows that the nested moves have all
    // been unwound.
    userMove(2);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(entered.last(), 3);
    userMove(2);
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(nav.Backward());
    EXPECT_EQ(nav.Depth(), 0);
}

TEST_F(ColumnNavigation, ARunOfClosedColumnsIsCrossed)
{
    closed = {2, 3};
    current = 1;
    userMove(2);
    EXPECT_EQ(current, 4);
    userMove(3);
    EXPECT_EQ(current, 1);
}

TEST_F(ColumnNavigation, TheGridStaysAtItsEdges)
{
    closed = {0, 5};
    current = 4;
    // No open column lies beyond the edge, so the cursor stays on the closed one, and Entered is
    // not called for it.
    userMove(5);
    EXPECT_EQ(current, 5);
    current = 1;
    userMove(0);
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(entered.isEmpty());
}

TEST_F(ColumnNavigation, ABackwardRowCountsAsABackwardMove)
{
    closed = {3};
    current = 2;
    // The row goes from 5 to 4, which makes the direction backward. The move from 2 to the closed
    // 3 therefore returns to 2, although by its columns alone it would go on to 4.
    nav.BeforeScroll(5, 2);
    row = 4;
    nav.AfterScroll(4);
    userMove(3);
    EXPECT_TRUE(nav.Backward());
    EXPECT_EQ(current, 2);
}

TEST_F(ColumnNavigation, AllClosedEndsWithoutLooping)
{
    closed = {0, 1, 2, 3, 4, 5};
    current = 0;
    // The skip runs forward from 1 until the last column, 5, and ends there, since nothing is left
    // to try.
    userMove(1);
    EXPECT_EQ(current, 5);
    EXPECT_TRUE(entered.isEmpty());
    EXPECT_EQ(nav.Depth(), 0);
}

class MultiSelectorTest : public testing::Test
{
protected:
    QList<int> ticked() const
    {
        QList<int> rows;
        for (int i = 0; i < selector.CheckListBox->count(); ++i)
            if (selector.CheckListBox->item(i)->checkState() == Qt::Checked)
                rows << i;
        return rows;
    }

    TMultiSelector selector;
};

TEST_F(MultiSelectorTest, DatasetRowsTickedBySelectionAndReturnedOnOk)
{
    TdxMemData keys;
    keys.AddField(QStringLiteral("K"), ftInteger);
    keys.AddField(QStringLiteral("T"), ftString, 10);
    keys.Open();
    // The keys run from 1 to 6 in row order, so a key is its row plus one: the selection "3,5"
    // ticks rows 2 and 4.
    for (int key = 1; key <= 6; ++key) {
        keys.Append();
        keys.FieldByName(QStringLiteral("K")).SetAsInteger(key);
        keys.FieldByName(QStringLiteral("T")).SetAsString(u"Κλειδί " + QString::number(key));
        keys.Post();
    }
    selector.DataSrc->SetDataSet(&keys);
    selector.KeyFieldIndex = keys.FieldByName(QStringLiteral("K")).Index();
    selector.TextFieldIndex = keys.FieldByName(QStringLiteral("T")).Index();
    selector.Selection = QStringLiteral("3,5");
    selector.show();
    QApplication::processEvents();
    ASSERT_EQ(selector.ItemCount(), 6);
    EXPECT_EQ(selector.CheckListBox->item(2)->text(), QStringLiteral("3-Κλειδί 3"));
    EXPECT_EQ(ticked(), (QList<int>{2, 4}));

    // Ticking row 0 adds key 1. On OK the selection is written in the order of the list, hence
    // "1,3,5" and not "3,5,1".
    selector.CheckListBox->item(0)->setCheckState(Qt::Checked);
    selector.done(mrOk);
    EXPECT_EQ(selector.Selection, QStringLiteral("1,3,5"));
    EXPECT_FALSE(selector.AllSelected);

    selector.show();
    selector.SelectAllBtnClick();
    selector.done(mrOk);
    EXPECT_EQ(selector.Selection, QStringLiteral("1,2,3,4,5,6"));
    EXPECT_TRUE(selector.AllSelected);

    selector.show();
    selector.UnSelectAllBtnClick();
    selector.done(mrOk);
    EXPECT_TRUE(selector.Selection.isEmpty());
}

TEST_F(MultiSelectorTest, TextItemsAreChosenByPosition)
{
    // With text items the numbers of the selection are positions counted from 1, so "1,11" ticks
    // rows 0 and 10. Eleven items are needed to show that a number of two digits is read whole.
    selector.Items = {QStringLiteral("Α"), QStringLiteral("Β"), QStringLiteral("Γ"), QStringLiteral("Δ"),
                      QStringLiteral("Ε"), QStringLiteral("ΣΤ"), QStringLiteral("Ζ"), QStringLiteral("Η"),
                      QStringLiteral("Θ"), QStringLiteral("Ι"), QStringLiteral("ΙΑ")};
    selector.Selection = QStringLiteral("1,11");
    selector.show();
    QApplication::processEvents();
    EXPECT_EQ(ticked(), (QList<int>{0, 10}));
    selector.done(mrCancel);
    EXPECT_EQ(selector.Selection, QStringLiteral("1,11"));
}

QImage render(QWidget &panel)
{
    QImage image(panel.size(), QImage::Format_RGB32);
    // Black is none of the colours expected below, so a pixel the panel leaves unpainted cannot
    // pass for a painted one.
    image.fill(Qt::black);
    panel.render(&image);
    return image;
}

TEST(ImgPanel, ThePictureIsTiledFromTheTopLeftCorner)
{
    // A red picture of 4 by 3 with one blue pixel in its corner marks where each tile starts: at
    // multiples of 4 across and of 3 down, such as (4, 3) and (8, 6).
    QPixmap picture(4, 3);
    picture.fill(Qt::red);
    {
        // The block ends the painter before the pixmap is handed to a panel.
        QPainter painter(&picture);
        painter.fillRect(0, 0, 1, 1, Qt::blue);
    }
    TImgPanel larger;
    larger.resize(10, 7);
    larger.SetImage(picture);
    const QImage tiled = render(larger);
    EXPECT_EQ(tiled.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(tiled.pixelColor(4, 3), QColor(Qt::blue));
    EXPECT_EQ(tiled.pixelColor(8, 6), QColor(Qt::blue));
    EXPECT_EQ(tiled.pixelColor(5, 3), QColor(Qt::red));

    TImgPanel smaller;
    // A panel smaller than the picture shows its top left part: blue at the corner and red beside
    // it.
    smaller.resize(2, 2);
    smaller.SetImage(picture);
    const QImage part = render(smaller);
    EXPECT_EQ(part.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(part.pixelColor(1, 1), QColor(Qt::red));

    QLabel image;
    image.setPixmap(picture);
    // This panel takes its picture from a label. The label is declared first and so outlives the
    // panel. Pixel (8, 3) is the corner of the third tile across and the second down.
    TSImgPanel referenced;
    referenced.resize(9, 4);
    referenced.SetImage(&image);
    EXPECT_EQ(render(referenced).pixelColor(8, 3), QColor(Qt::blue));

    TImgPanel empty;
    empty.resize(3, 3);
    QPalette palette = empty.palette();
    // Without a picture the panel shows its background, made green here to tell it from the black
    // fill.
    palette.setColor(empty.backgroundRole(), Qt::green);
    empty.setPalette(palette);
    EXPECT_EQ(render(empty).pixelColor(1, 1), QColor(Qt::green));
}

} // namespace
