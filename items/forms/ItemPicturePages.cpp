/*
 * Implements the picture and icon pages of the item form, which show an image column of the record
 * and write changes back to it. TItemImagePage holds the shared path: a data link calls ShowColumn
 * when the record changes, while loading or clearing ends in StorePicture, which puts the record
 * into edit, stores the bytes and shows the result again. TItemPicturePage adds scanning and a
 * display scale; TItemIconPage adds an icon list and button colours. The flag m_storing keeps a
 * page from redrawing itself halfway through its own write.
 */
#include "ItemPicturePages.h"

#include "IconSelector.h"

#include <framework/recordforms/ShortCutForm.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbcheckbox.h>
#include <core/datacontrols/fielddatalink.h>
#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/ui/ColorNumber.h>
#include <core/ModalResult.h>

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString AutoText = QStringLiteral("Auto");

// A box showing a colour, with its text in the given colour.
void PaintBox(QLineEdit &box, const QColor &background, const QColor &text)
{
    // The palette is copied, changed and set back, so the box keeps its other colours.
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    box.setPalette(palette);
}

} // namespace

// Builds the controls first and sets the link's handler last, so that no record change calls
// ShowColumn before the widgets it uses are there. The column name decides which field of the item
// the page shows and stores.
TItemImagePage::TItemImagePage(const TItemSideContext &context, const QString &column, const QString &filter,
                               QLabel *preview, QWidget *parent)
    : TItemSidePage(context, parent)
    , Image(new TImage)
    , FileEdt(new QLineEdit(this))
    , FileBtn(new QToolButton(this))
    , ClearBtn(new QPushButton(tr("Καθαρισμός"), this))
    , m_column(column)
    , m_filter(filter)
    , m_preview(preview)
    , m_itemSource(new TDataSource(this))
    , m_link(new TFieldDataLink(this))
    , m_buttons(new QWidget(this))
{
    // The dialog sits behind a function member, so FileBtnClick depends only on getting a file
    // name, or an empty one for a cancelled choice.
    PickFile = [this](const QString &fileFilter, const QString &start) {
        return QFileDialog::getOpenFileName(this, QString(), start, fileFilter);
    };

    FileEdt->setObjectName(QStringLiteral("FileEdt"));
    FileBtn->setObjectName(QStringLiteral("FileBtn"));
    FileBtn->setText(QStringLiteral("..."));
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    connect(FileBtn, &QToolButton::clicked, this, &TItemImagePage::FileBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TItemImagePage::ClearBtnClick);

    auto *scroll = new QScrollArea(this);
    // Image was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(Image);
    // The image keeps its own size and is scrolled, not stretched to the area.
    scroll->setWidgetResizable(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileEdt);
    fileRow->addWidget(FileBtn);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(ClearBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_buttons);
    layout->addWidget(scroll, 1);

    m_itemSource->SetDataSet(Context().Item);
    m_link->SetDataSource(m_itemSource);
    m_link->SetFieldName(m_column);
    m_link->OnDataChange = [this] { ShowColumn(); };
}

// The page stops following the record before its controls go.
TItemImagePage::~TItemImagePage()
{
    // The handler goes first, as deleting the source may report a change, which would otherwise
    // run ShowColumn on a page being destroyed.
    m_link->OnDataChange = {};
    delete m_itemSource;
}

void TItemImagePage::ItemChanged()
{
    // The file name belongs to the previous item's picture, so it does not carry over.
    FileEdt->clear();
    ShowColumn();
}

void TItemImagePage::ShowColumn()
{
    // StorePicture sets this flag while it writes the field and calls ShowColumn itself
    // afterwards.
    if (m_storing)
        return;
    // Cleared before reading, so an item without a picture does not keep the one shown before.
    Image->ClearPicture();
    if (TField *field = m_link->Field())
        StringToPicture(*Image, field->AsBytes());
    // Lets a descendant react to the new picture, as TItemPicturePage does by keeping the full
    // picture and applying its scale.
    PictureChanged();
    UpdatePreview();
}

void TItemImagePage::FileBtnClick()
{
    const QString fileName = PickFile(m_filter, FileEdt->text());
    if (!fileName.isEmpty())
        LoadFile(fileName);
}

bool TItemImagePage::LoadFile(const QString &fileName)
{
    const bool loaded = LoadPictureFile(*Image, fileName);
    FileEdt->setText(fileName);
    StorePicture();
    return loaded;
}

void TItemImagePage::ClearBtnClick()
{
    Image->ClearPicture();
    StorePicture();
}

// Writes what Image holds into the record's column. If the record cannot be put into edit, the
// change is dropped and the stored picture is shown again.
void TItemImagePage::StorePicture()
{
    QByteArray bytes;
    // The bytes are taken before EditItem, because entering edit may refresh the link and replace
    // the new picture in Image with the old one.
    PictureToString(*Image, bytes);
    EditItem();
    TFIBDataSet *item = Context().Item;
    if (!item || (item->State() != dsEdit && item->State() != dsInsert)) {
        ShowColumn();
        return;
    }
    {
        m_storing = true;
        // The guard resets the flag even if setting the field throws; otherwise the page would
        // stop following the record.
        const auto restore = qScopeGuard([this] { m_storing = false; });
        // An empty picture is stored as NULL and not as an empty value, which is how ClearBtnClick
        // empties the column.
        item->FieldByName(m_column).SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    }
    // Shows what the record now holds (putting it into edit may have shown it again).
    ShowColumn();
}

void TItemImagePage::UpdatePreview()
{
    // A page may be made without a preview label.
    if (!m_preview)
        return;
    const TPicture &picture = Image->Picture();
    if (picture.isEmpty()) {
        m_preview->clear();
        return;
    }
    QImage image = picture.image();
    // A JPEG preview is a quarter of the shown size each way, 800 by 600 becoming 200 by 150. The
    // lower bound of 1 matters for tiny pictures: a width of 3 would divide to 0. Other kinds are
    // shown unscaled.
    if (picture.kind() == TPicture::Kind::Jpeg)
        image = image.scaled(std::max(1, image.width() / 4), std::max(1, image.height() / 4));
    m_preview->setPixmap(QPixmap::fromImage(image));
}

TItemPicturePage::TItemPicturePage(const TItemSideContext &context, QWidget *parent)
    : TItemImagePage(context, QStringLiteral("IT_IMAGE"),
                     tr("Εικόνες (*.jpg *.jpeg *.bmp *.ico);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                        "Bitmaps (*.bmp);;Icons (*.ico)"),
                     context.PicturePreview, parent)
    , ScaleCBox(new QComboBox(ButtonRow()))
    , ScanBtn(new QPushButton(tr("Σάρωση"), ButtonRow()))
{
    setObjectName(QStringLiteral("PicturePage"));
    ScaleCBox->setObjectName(QStringLiteral("ScaleCBox"));
    ScaleCBox->addItems({QStringLiteral("1:1"), QStringLiteral("1:2"), QStringLiteral("1:4"), QStringLiteral("1:8")});
    // Stays disabled until PictureChanged finds a JPEG to scale.
    ScaleCBox->setEnabled(false);
    ScanBtn->setObjectName(QStringLiteral("ScanBtn"));
    // The cast relies on the base constructor having given the button row a QHBoxLayout.
    auto *buttons = static_cast<QHBoxLayout *>(ButtonRow()->layout());
    // Both insertions go to position 0, so the later one ends up first: scale box, scan button,
    // clear button.
    buttons->insertWidget(0, ScanBtn);
    buttons->insertWidget(0, ScaleCBox);
    // Connected after the items are added, because adding the first one changes the current index
    // and would call ApplyScale too early.
    connect(ScaleCBox, &QComboBox::currentIndexChanged, this, [this] { ApplyScale(); });
    connect(ScanBtn, &QPushButton::clicked, this, &TItemPicturePage::ScanBtnClick);
}

void TItemPicturePage::ScanBtnClick()
{
    // A scan that yields nothing leaves the record alone and does not put it into edit.
    if (!ScanPicture(*Image, ScanSource))
        return;
    StorePicture();
}

void TItemPicturePage::PictureChanged()
{
    // The unscaled picture is kept because ApplyScale replaces the one in Image; each new scale
    // starts from this copy, so reductions do not add up.
    m_fullPicture = Image->Picture();
    ScaleCBox->setEnabled(m_fullPicture.kind() == TPicture::Kind::Jpeg && !m_fullPicture.isEmpty());
    ApplyScale();
}

// The scale shows a JPEG smaller; the stored bytes stay those of the picture.
void TItemPicturePage::ApplyScale()
{
    // The box is disabled when there is no JPEG, and then Image keeps the picture as it was read.
    if (!ScaleCBox->isEnabled())
        return;
    // Positions 0 to 3 give the divisors 1, 2, 4 and 8, so the order of the items in the box must
    // not change.
    const int divisor = 1 << ScaleCBox->currentIndex();
    const QImage &full = m_fullPicture.image();
    if (divisor == 1) {
        Image->SetPicture(m_fullPicture);
        return;
    }
    // At position 2 an image of 1000 by 600 is shown as 250 by 150; a side never falls below one
    // pixel.
    const QImage shown = full.scaled(std::max(1, full.width() / divisor), std::max(1, full.height() / divisor));
    // The reduced image is paired with the bytes of the full picture, so the scale affects the
    // display and not what the picture carries for storing.
    Image->SetPicture(TPicture(TPicture::Kind::Jpeg, shown, m_fullPicture.SaveToBytes()));
}

// Adds its controls to the layout made by the base page and ties two further links to the same
// item source, one for the button colour and one for the font colour.
TItemIconPage::TItemIconPage(const TItemSideContext &context, QWidget *parent)
    : TItemImagePage(context, QStringLiteral("IT_ICON"), tr("Εικoνίδια (*.ico *.bmp)"), context.IconPreview, parent)
    , IconListBtn(new QToolButton(ButtonRow()))
    , BtnColorEdt(new QLineEdit(this))
    , BtnColorBtn(new QToolButton(this))
    , BtnFontColorEdt(new QLineEdit(this))
    , BtnFontColorBtn(new QToolButton(this))
    , BtnAutoChk(new TDBCheckBox(this))
    , m_colorLink(new TFieldDataLink(this))
    , m_fontColorLink(new TFieldDataLink(this))
{
    setObjectName(QStringLiteral("IconPage"));
    PickColor = [this](const QColor &initial) { return QColorDialog::getColor(initial, this); };
    PickIcon = [this](const QList<QPixmap> &images) {
        TIconSelector selector(this);
        selector.SetImageList(images);
        // Leaving the selector without OK gives a null pixmap, which IconListBtnClick takes as no
        // choice.
        return selector.exec() == mrOk ? selector.Picture() : QPixmap();
    };

    IconListBtn->setObjectName(QStringLiteral("IconListBtn"));
    IconListBtn->setText(tr("Εικονίδια"));
    static_cast<QHBoxLayout *>(ButtonRow()->layout())->insertWidget(0, IconListBtn);
    connect(IconListBtn, &QToolButton::clicked, this, &TItemIconPage::IconListBtnClick);

    BtnColorEdt->setObjectName(QStringLiteral("BtnColorEdt"));
    BtnFontColorEdt->setObjectName(QStringLiteral("BtnFontColorEdt"));
    for (QLineEdit *box : {BtnColorEdt, BtnFontColorEdt}) {
        // Colours are chosen through the buttons; the boxes only display them.
        box->setReadOnly(true);
        box->setMaximumWidth(120);
    }
    BtnColorBtn->setObjectName(QStringLiteral("BtnColorBtn"));
    BtnFontColorBtn->setObjectName(QStringLiteral("BtnFontColorBtn"));
    for (QToolButton *button : {BtnColorBtn, BtnFontColorBtn})
        button->setText(QStringLiteral("..."));
    connect(BtnColorBtn, &QToolButton::clicked, this, &TItemIconPage::BtnColorClick);
    connect(BtnFontColorBtn, &QToolButton::clicked, this, &TItemIconPage::BtnFontColorClick);
    BtnAutoChk->setObjectName(QStringLiteral("BtnAutoChk"));
    BtnAutoChk->setText(tr("Αυτόματη Εμφάνιση Πλήκτρου"));
    BtnAutoChk->SetDataSource(ItemSource());
    BtnAutoChk->SetDataField(QStringLiteral("IT_BTNAUTO"));

    auto *colors = new QGridLayout;
    colors->addWidget(new QLabel(tr("Χρώμα Πλήκτρου"), this), 0, 0);
    colors->addWidget(BtnColorEdt, 0, 1);
    colors->addWidget(BtnColorBtn, 0, 2);
    colors->addWidget(new QLabel(tr("Χρώμα Γραμμάτων"), this), 1, 0);
    colors->addWidget(BtnFontColorEdt, 1, 1);
    colors->addWidget(BtnFontColorBtn, 1, 2);
    colors->addWidget(BtnAutoChk, 2, 0, 1, 3);
    colors->setColumnStretch(3, 1);
    // Position 0 puts the colour rows above the file row of the base page.
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, colors);

    m_colorLink->SetDataSource(ItemSource());
    m_colorLink->SetFieldName(QStringLiteral("IT_BTNCOLOR"));
    // Either link refreshes both boxes, since the button box is painted with both colours.
    m_colorLink->OnDataChange = [this] { ShowColors(); };
    m_fontColorLink->SetDataSource(ItemSource());
    m_fontColorLink->SetFieldName(QStringLiteral("IT_BTNFONTCOLOR"));
    m_fontColorLink->OnDataChange = [this] { ShowColors(); };
    // The handlers were set after the links were bound, so the first display is asked for
    // explicitly.
    ShowColors();
}

TItemIconPage::~TItemIconPage()
{
    // Both handlers are cleared here because the base destructor, which runs after this one,
    // deletes the source they listen to; by then the members ShowColors uses are gone.
    m_colorLink->OnDataChange = {};
    m_fontColorLink->OnDataChange = {};
}

void TItemIconPage::IconListBtnClick()
{
    const QPixmap chosen = PickIcon(ShortcutList());
    if (chosen.isNull())
        return;
    // Marked as an icon, so the preview shows it at full size and not reduced like a JPEG.
    Image->SetPicture(TPicture(TPicture::Kind::Icon, chosen.toImage()));
    StorePicture();
}

// The boxes as the record has them: each says "Auto" while it has the automatic colour.
void TItemIconPage::ShowColors()
{
    if (m_storing)
        return;
    const TField *color = m_colorLink->Field();
    const TField *fontColor = m_fontColorLink->Field();
    // NULL is read differently in the two columns: as the automatic colour for the button, but as
    // colour number 0 for the font.
    m_buttonColor = color && !color->IsNull() ? color->AsInteger() : AutoColor;
    m_fontColor = fontColor && !fontColor->IsNull() ? fontColor->AsInteger() : 0;
    BtnColorEdt->setText(m_buttonColor == AutoColor ? AutoText : QString());
    BtnFontColorEdt->setText(m_fontColor == AutoColor ? AutoText : QString());
    PaintBoxes();
}

void TItemIconPage::PaintBoxes()
{
    const QColor button = ColorFromNumber(m_buttonColor);
    const QColor font = ColorFromNumber(m_fontColor);
    // The first box previews the button itself, font colour on button colour.
    PaintBox(*BtnColorEdt, button, font);
    // The second box is filled with the font colour, so its text needs a contrasting one: black
    // has lightness 0, below 128, and gets white text.
    PaintBox(*BtnFontColorEdt, font, font.lightness() < 128 ? Qt::white : Qt::black);
}

void TItemIconPage::BtnColorClick()
{
    const QColor chosen = PickColor(ColorFromNumber(m_buttonColor));
    // A cancelled dialog returns an invalid colour, and nothing is changed.
    if (!chosen.isValid())
        return;
    m_buttonColor = ColorToNumber(chosen);
    // The box may still say Auto from before, which no longer fits a colour picked by hand.
    BtnColorEdt->clear();
    StoreColor(QStringLiteral("IT_BTNCOLOR"), m_buttonColor);
}

void TItemIconPage::BtnFontColorClick()
{
    const QColor chosen = PickColor(ColorFromNumber(m_fontColor));
    if (!chosen.isValid())
        return;
    m_fontColor = ColorToNumber(chosen);
    StoreColor(QStringLiteral("IT_BTNFONTCOLOR"), m_fontColor);
}

// Into the record in edit; the boxes keep what was chosen (and their texts).
void TItemIconPage::StoreColor(const QString &column, int color)
{
    // The choice and the texts are saved first, because EditItem may refresh the links and let
    // ShowColors overwrite them with the record's values.
    const int buttonColor = m_buttonColor;
    const int fontColor = m_fontColor;
    const QString buttonText = BtnColorEdt->text();
    const QString fontText = BtnFontColorEdt->text();
    EditItem();
    m_buttonColor = buttonColor;
    m_fontColor = fontColor;
    BtnColorEdt->setText(buttonText);
    BtnFontColorEdt->setText(fontText);
    TFIBDataSet *item = Context().Item;
    if (item && (item->State() == dsEdit || item->State() == dsInsert)) {
        // Setting the field would call ShowColors through its link; the flag holds that off so the
        // restored boxes stay as they are.
        m_storing = true;
        const auto restore = qScopeGuard([this] { m_storing = false; });
        item->FieldByName(column).SetAsInteger(color);
    } else {
        // The record did not go into edit, so the boxes return to the stored colours.
        ShowColors();
        return;
    }
    PaintBoxes();
}
