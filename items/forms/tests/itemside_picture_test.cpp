/*
 * Exercises the picture and icon pages of the item window: loading a file, scanning, choosing from
 * the image list, clearing and choosing button colours. The fixture opens item 1 once and puts the
 * form, its datasets and two preview labels in a context that both pages work on. File, icon,
 * colour and scanner input is supplied through replaceable callbacks or a source object, so no
 * dialog or device is needed. A page action puts ItemFDS into edit state and changes its fields;
 * save() then writes them, and the stored columns are compared with the dataset or the file.
 */
#include "itemform_fixture.h"

#include <items/forms/ItemPicturePages.h>

#include <framework/recordcycle/GenBase.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbcheckbox.h>
#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/picture/scansource.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A scanner that hands over one image.
class ImageScanSource final : public TScanSource
{
public:
    // An empty optional stands for a scan that brought nothing; a test sets Scanned to make the
    // next call deliver an image.
    std::optional<QImage> Acquire(QWidget *) override { return Scanned; }
    std::optional<QImage> Scanned;
};

// A new QImage has undefined pixels, so it is filled before use. One solid colour is enough, as
// the tests compare sizes, kinds and bytes.
QImage Picture(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Item 1 with one barcode, browsed in the item window, and the previews of its first data page.
class ItemSidePictureTest : public ItemFormTest
{
protected:
    void SetUp() override
    {
        ItemFormTest::SetUp();
        addItem(1, QStringLiteral("PIC1"));
        addPrice(11, 1, QStringLiteral("PIC1"));
    }

    void TearDown() override
    {
        // The pages work on the form and its datasets through the context, so they are destroyed
        // before the base fixture takes the window down. Left to the member destructors, they
        // would outlive TearDown.
        picturePage.reset();
        iconPage.reset();
        ItemFormTest::TearDown();
    }

    // The window browsing item 1 (opened at the first call).
    void browse()
    {
        // A second call keeps the open window and its context, so a page made earlier still refers
        // to the same form.
        if (form)
            return;
        open(1);
        form->Controller()->SetFilter(QStringLiteral("IT.IT_ID = 1"));
        // The context can be filled only now, because the form and its datasets are available
        // after open().
        context = {form, form->ItemFDS, form->ItemPriceFDS, &picturePreview, &iconPreview};
    }

    // Each call builds a new page and destroys the previous one, so a reference from an earlier
    // call must no longer be used.
    TItemPicturePage &pictures()
    {
        browse();
        picturePage = std::make_unique<TItemPicturePage>(context);
        return *picturePage;
    }

    TItemIconPage &icons()
    {
        browse();
        iconPage = std::make_unique<TItemIconPage>(context);
        return *iconPage;
    }

    // A file of the test's own folder holding an image in a format.
    QString writeFile(const QString &name, const QImage &image, const char *format)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Reads the column with SQL, so it shows what was saved, while the field of ItemFDS also shows
    // edits still pending.
    QByteArray stored(const char *column)
    {
        return value(QStringLiteral("SELECT %1 FROM ITEM WHERE IT_ID = 1").arg(QLatin1String(column))).toByteArray();
    }

    bool editing() const { return form->ItemFDS->State() == dsEdit; }

    // The folder, labels and context are declared before the pages. Members are destroyed in
    // reverse order, so what the pages refer to outlives them.
    QTemporaryDir folder;
    QLabel picturePreview;
    QLabel iconPreview;
    TItemSideContext context;
    std::unique_ptr<TItemPicturePage> picturePage;
    std::unique_ptr<TItemIconPage> iconPage;
};

TEST_F(ItemSidePictureTest, LoadedJpegIsStoredWithTheItemAndPreviewedAtAQuarter)
{
    const QString path = writeFile(QStringLiteral("apple.jpg"), Picture(80, 40, Qt::red), "JPEG");
    TItemPicturePage &page = pictures();
    QString offeredFilter;
    // Takes the place of the file dialog: it records the filter offered and answers with the
    // prepared path.
    page.PickFile = [&](const QString &filter, const QString &) {
        offeredFilter = filter;
        return path;
    };
    ASSERT_FALSE(editing());

    page.FileBtnClick();

    EXPECT_TRUE(offeredFilter.startsWith(QStringLiteral("Εικόνες (*.jpg *.jpeg *.bmp *.ico);;")));
    EXPECT_TRUE(editing());
    EXPECT_EQ(page.FileEdt->text(), path);
    // The field holds the file's bytes unchanged; encoding the JPEG again would give different
    // ones.
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("IT_IMAGE")).AsBytes(), fileBytes(path));
    EXPECT_EQ(page.Image->Picture().kind(), TPicture::Kind::Jpeg);
    EXPECT_TRUE(page.ScaleCBox->isEnabled());
    // A quarter of 80 x 40 is 20 x 10.
    EXPECT_EQ(picturePreview.pixmap().size(), QSize(20, 10));

    // The chosen scale shrinks the image shown to 20 x 10, but the field must keep the full-size
    // file.
    page.ScaleCBox->setCurrentIndex(2);
    EXPECT_EQ(page.Image->Picture().image().size(), QSize(20, 10));
    EXPECT_EQ(form->ItemFDS->FieldByName(QStringLiteral("IT_IMAGE")).AsBytes(), fileBytes(path));

    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored("IT_IMAGE"), fileBytes(path));
}

TEST_F(ItemSidePictureTest, ClearEmptiesThePictureAndItsPreview)
{
    const QString path = writeFile(QStringLiteral("mark.bmp"), Picture(8, 8, Qt::blue), "BMP");
    TItemPicturePage &page = pictures();
    ASSERT_TRUE(page.LoadFile(path));
    ASSERT_TRUE(save());
    ASSERT_EQ(stored("IT_IMAGE"), fileBytes(path));
    // The scale box is enabled for the JPEG in the test above but not for this bitmap.
    EXPECT_FALSE(page.ScaleCBox->isEnabled());
    EXPECT_FALSE(picturePreview.pixmap().isNull());

    page.ClearBtnClick();
    // The save above ended the edit, so clearing has to start a new one by itself.
    EXPECT_TRUE(editing());
    EXPECT_TRUE(page.Image->Picture().isEmpty());
    EXPECT_TRUE(form->ItemFDS->FieldByName(QStringLiteral("IT_IMAGE")).IsNull());
    EXPECT_TRUE(picturePreview.pixmap().isNull());
    ASSERT_TRUE(save());
    EXPECT_TRUE(stored("IT_IMAGE").isEmpty());
}

TEST_F(ItemSidePictureTest, UnreadableFileGivesTheMessageAndAnEmptyPicture)
{
    const QString path = folder.filePath(QStringLiteral("broken.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name says JPEG but the content is plain text, so the load must fail on the bytes and not
    // on the extension.
    file.write("not a picture");
    // Closing flushes the text to disk before LoadFile reads it.
    file.close();
    TItemPicturePage &page = pictures();

    EXPECT_FALSE(page.LoadFile(path));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Λανθασμένο format Εικόνας")});
    EXPECT_TRUE(page.Image->Picture().isEmpty());
    EXPECT_TRUE(form->ItemFDS->FieldByName(QStringLiteral("IT_IMAGE")).IsNull());
}

TEST_F(ItemSidePictureTest, ScannedPictureIsKeptAsJpeg)
{
    TItemPicturePage &page = pictures();
    ImageScanSource scanner;
    page.ScanSource = &scanner;
    // The source is still empty here, so this scan must leave the item out of edit state.
    page.ScanBtnClick();
    EXPECT_FALSE(editing());

    scanner.Scanned = Picture(40, 40, Qt::green);
    page.ScanBtnClick();
    EXPECT_TRUE(editing());
    const QByteArray bytes = form->ItemFDS->FieldByName(QStringLiteral("IT_IMAGE")).AsBytes();
    EXPECT_EQ(PictureKindOfBytes(bytes), TPicture::Kind::Jpeg);
    // A quarter of 40 x 40 is 10 x 10.
    EXPECT_EQ(picturePreview.pixmap().size(), QSize(10, 10));
}

TEST_F(ItemSidePictureTest, IconFromTheImageListIsStoredAndPreviewed)
{
    TItemIconPage &page = icons();
    int offered = 0;
    page.PickIcon = [&offered](const QList<QPixmap> &images) {
        offered = int(images.size());
        // Picks the second image. QList::value gives a null pixmap when the index is out of range,
        // and the check that more than one was offered rules that out.
        return images.value(1);
    };
    page.IconListBtnClick();

    EXPECT_GT(offered, 1);
    EXPECT_TRUE(editing());
    const QByteArray bytes = form->ItemFDS->FieldByName(QStringLiteral("IT_ICON")).AsBytes();
    EXPECT_EQ(PictureKindOfBytes(bytes), TPicture::Kind::Icon);
    // Decoding the bytes again proves that they form a whole icon and not just a matching header.
    EXPECT_FALSE(TPicture::FromBytes(TPicture::Kind::Icon, bytes).isEmpty());
    EXPECT_FALSE(iconPreview.pixmap().isNull());
    ASSERT_TRUE(save());
    EXPECT_EQ(stored("IT_ICON"), bytes);

    page.ClearBtnClick();
    EXPECT_TRUE(iconPreview.pixmap().isNull());
    EXPECT_TRUE(form->ItemFDS->FieldByName(QStringLiteral("IT_ICON")).IsNull());
}

TEST_F(ItemSidePictureTest, ChosenButtonColoursReachTheItem)
{
    // 14737632 is 0xE0E0E0, the light grey that both colour boxes are expected to show as Auto.
    exec(QStringLiteral("UPDATE ITEM SET IT_BTNFONTCOLOR = 14737632 WHERE IT_ID = 1"));
    TItemIconPage &page = icons();
    EXPECT_EQ(page.BtnColorEdt->text(), QStringLiteral("Auto"));
    EXPECT_EQ(page.BtnFontColorEdt->text(), QStringLiteral("Auto"));
    EXPECT_EQ(page.ButtonColor(), TItemIconPage::AutoColor);
    EXPECT_EQ(page.BtnAutoChk->checkState(), Qt::Checked);

    QList<QColor> offered;
    // A default QColor is invalid and plays the part of a cancelled colour dialog, which must
    // change nothing.
    QColor answer;
    page.PickColor = [&](const QColor &initial) {
        offered.append(initial);
        return answer;
    };
    page.BtnColorClick();
    EXPECT_FALSE(editing());
    EXPECT_EQ(page.BtnColorEdt->text(), QStringLiteral("Auto"));

    answer = QColor(0x12, 0x34, 0x56);
    page.BtnColorClick();
    EXPECT_TRUE(editing());
    EXPECT_EQ(page.BtnColorEdt->text(), QString());
    // The number holds blue in the high byte and red in the low one, so red 0x12, green 0x34, blue
    // 0x56 becomes 0x563412. In the same way pure red is 0x0000FF below.
    EXPECT_EQ(page.ButtonColor(), 0x563412);

    answer = QColor(0xFF, 0, 0);
    page.BtnFontColorClick();
    EXPECT_EQ(page.BtnFontColorEdt->text(), QStringLiteral("Auto"));
    EXPECT_EQ(page.ButtonFontColor(), 0x0000FF);
    // All three calls started from the grey: the cancelled one, the button colour and the font
    // colour. The button colour just chosen is not carried over to the font.
    EXPECT_EQ(offered, (QList<QColor>{QColor(0xE0, 0xE0, 0xE0), QColor(0xE0, 0xE0, 0xE0), QColor(0xE0, 0xE0, 0xE0)}));

    // The box was checked at the start, so one click clears it and F is stored.
    page.BtnAutoChk->click();
    ASSERT_TRUE(save()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BTNCOLOR FROM ITEM WHERE IT_ID = 1")).toInt(), 0x563412);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BTNFONTCOLOR FROM ITEM WHERE IT_ID = 1")).toInt(), 0x0000FF);
    EXPECT_EQ(value(QStringLiteral("SELECT IT_BTNAUTO FROM ITEM WHERE IT_ID = 1")).toString(), QStringLiteral("F"));
}

} // namespace
