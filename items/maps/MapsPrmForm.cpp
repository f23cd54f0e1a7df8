/*
 * Edits the map settings and the shop's address through one dataset row: LoadParams copies the
 * stored application settings into the row and the widgets, and SaveParams writes them back. In
 * between, leaving a size box or picking from a list updates the row, while the two checkboxes
 * keep their state in the widgets and are read there on saving. The shop edits are bound to the
 * row, and BtnShopClick fills it from the search dialog. The size, list and checkbox handlers hold
 * back while Loading() is true, so filling the widgets does not mark the form as modified.
 */
#include "MapsPrmForm.h"

#include "GoogleMap.h"
#include "MapPage.h"
#include "MapViewGuard.h"
#include "PreviewMapFrm.h"

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace MapsPrmFormParts {

// The largest width or height in pixels that SizeValue lets through when it clamps.
constexpr int MaxSize = 640;

// The position in this array is the value stored as MAP_COLOR, so the order must stay: index 4 is
// blue both here and on the map page, which counts from 1 and gets 4 + 1. The macro only marks the
// texts for translation; tr() translates them when the list is filled.
const char *const ColorNames[] = {QT_TRANSLATE_NOOP("TMapsPrmForm", "Μαύρο"),  QT_TRANSLATE_NOOP("TMapsPrmForm", "Ασπρο"),
                                  QT_TRANSLATE_NOOP("TMapsPrmForm", "Κόκκινο"), QT_TRANSLATE_NOOP("TMapsPrmForm", "Πράσινο"),
                                  QT_TRANSLATE_NOOP("TMapsPrmForm", "Μπλε"),   QT_TRANSLATE_NOOP("TMapsPrmForm", "Κίτρινο"),
                                  QT_TRANSLATE_NOOP("TMapsPrmForm", "Γκρι"),   QT_TRANSLATE_NOOP("TMapsPrmForm", "Πορτοκαλί"),
                                  QT_TRANSLATE_NOOP("TMapsPrmForm", "Μωβ")};

// The length must match the size of the row's field, so that the user cannot type more than the
// field is declared to hold.
TDBEdit *shopEdit(QWidget *parent, TDataSource *source, const char *field, int length)
{
    auto *edit = new TDBEdit(parent, source, QLatin1String(field), QLatin1String(field));
    edit->setMaxLength(length);
    return edit;
}

} // namespace MapsPrmFormParts

TMapsPrmForm::TMapsPrmForm(QWidget *parent)
    : T_ParamForm(parent)
{
    using namespace MapsPrmFormParts;
    setObjectName(QStringLiteral("MapsPrmForm"));
    setWindowTitle(tr("Ρυθμίσεις Χάρτη"));
    // The row has no table behind it: the query yields typed placeholders, and LoadParams puts the
    // real values over them. Each CAST length has to agree with the AddField size below, for
    // example 19 for SAREA.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT D, CAST(0 AS INTEGER) AS MWIDTH, CAST(0 AS INTEGER) AS MHEIGHT, CAST(0 AS INTEGER) AS MZOOM, "
        "CAST('F' AS CHAR(1)) AS MREPLACET, CAST('F' AS CHAR(1)) AS MUPPERCASE, CAST('' AS VARCHAR(7)) AS MSYMBOL, "
        "CAST(0 AS INTEGER) AS MCOLOR, CAST('' AS VARCHAR(50)) AS SADDRESS, CAST('' AS VARCHAR(7)) AS SZIP, "
        "CAST('' AS VARCHAR(19)) AS SAREA, CAST('' AS VARCHAR(25)) AS SLATITUDE, "
        "CAST('' AS VARCHAR(25)) AS SLONGITUDE FROM DUAL"));
    for (const char *name : {"MWIDTH", "MHEIGHT", "MZOOM", "MCOLOR"})
        PrmFDS->AddField(QLatin1String(name), ftInteger);
    PrmFDS->AddField(QStringLiteral("MREPLACET"), ftString, 1);
    PrmFDS->AddField(QStringLiteral("MUPPERCASE"), ftString, 1);
    PrmFDS->AddField(QStringLiteral("MSYMBOL"), ftString, 7);
    PrmFDS->AddField(QStringLiteral("SADDRESS"), ftString, 50);
    PrmFDS->AddField(QStringLiteral("SZIP"), ftString, 7);
    PrmFDS->AddField(QStringLiteral("SAREA"), ftString, 19);
    PrmFDS->AddField(QStringLiteral("SLATITUDE"), ftString, 25);
    PrmFDS->AddField(QStringLiteral("SLONGITUDE"), ftString, 25);

    // The groups sit in a scroll area, so they stay reachable when the window is smaller than its
    // content.
    auto *scroll = new QScrollArea(PanData);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);

    auto *picture = new QGroupBox(tr("Εικόνα χάρτη"), page);
    EdWidth = new QLineEdit(picture);
    EdHeight = new QLineEdit(picture);
    EdZoom = new QLineEdit(picture);
    EdWidth->setObjectName(QStringLiteral("EdWidth"));
    EdHeight->setObjectName(QStringLiteral("EdHeight"));
    EdZoom->setObjectName(QStringLiteral("EdZoom"));
    EdWidth->setValidator(new QIntValidator(0, 9999, EdWidth));
    EdHeight->setValidator(new QIntValidator(0, 9999, EdHeight));
    EdZoom->setValidator(new QIntValidator(1, 23, EdZoom));
    CbSymbol = new QComboBox(picture);
    CbSymbol->setObjectName(QStringLiteral("CbSymbol"));
    // "default" must stay the first entry, because LoadParams falls back to index 0 for a symbol
    // that is not in the list. With the digits and capital letters the list has 37 entries.
    QStringList symbols{QStringLiteral("default")};
    for (char c = '0'; c <= '9'; ++c)
        symbols << QString(QLatin1Char(c));
    for (char c = 'A'; c <= 'Z'; ++c)
        symbols << QString(QLatin1Char(c));
    CbSymbol->addItems(symbols);
    CbColor = new QComboBox(picture);
    CbColor->setObjectName(QStringLiteral("CbColor"));
    for (const char *name : ColorNames)
        CbColor->addItem(tr(name));
    auto *pictureForm = new QFormLayout(picture);
    pictureForm->addRow(tr("Πλάτος"), EdWidth);
    pictureForm->addRow(tr("Ύψος"), EdHeight);
    pictureForm->addRow(tr("Zoom"), EdZoom);
    pictureForm->addRow(tr("Σύμβολο"), CbSymbol);
    pictureForm->addRow(tr("Χρώμα"), CbColor);

    auto *found = new QGroupBox(tr("Αναζήτηση διεύθυνσης"), page);
    ChkReplace = new QCheckBox(tr("Αντικατάσταση διεύθυνση και περιοχής"), found);
    ChkUpperCase = new QCheckBox(tr("Μετατροπή σε κεφαλαία"), found);
    ChkReplace->setObjectName(QStringLiteral("ChkReplace"));
    ChkUpperCase->setObjectName(QStringLiteral("ChkUpperCase"));
    auto *foundLayout = new QVBoxLayout(found);
    foundLayout->addWidget(ChkReplace);
    foundLayout->addWidget(ChkUpperCase);

    auto *shop = new QGroupBox(tr("Κατάστημα"), page);
    // The address, area and zip edits work on the row through this source, so they need no handler
    // of their own here.
    TDataSource *source = &MasterSource();
    EdShopAddress = shopEdit(shop, source, "SADDRESS", 50);
    EdShopArea = shopEdit(shop, source, "SAREA", 19);
    EdShopZip = shopEdit(shop, source, "SZIP", 7);
    EdShopAddress->setMinimumWidth(300);
    LblCoordinates = new QLabel(shop);
    LblCoordinates->setObjectName(QStringLiteral("LblCoordinates"));
    BtnShop = new QPushButton(QStringLiteral("..."), shop);
    BtnShop->setObjectName(QStringLiteral("BtnShop"));
    auto *coordinates = new QHBoxLayout;
    coordinates->addWidget(LblCoordinates, 1);
    coordinates->addWidget(BtnShop);
    auto *shopForm = new QFormLayout(shop);
    shopForm->addRow(tr("Διεύθυνση"), EdShopAddress);
    shopForm->addRow(tr("Περιοχή"), EdShopArea);
    shopForm->addRow(tr("Τ.Κ."), EdShopZip);
    shopForm->addRow(tr("Συντεταγμένες"), coordinates);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(picture);
    pageLayout->addWidget(found);
    pageLayout->addWidget(shop);
    pageLayout->addStretch(1);
    auto *layout = new QVBoxLayout(PanData);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Width and height are clamped to the picture limit. The zoom is not a pixel size, so it is
    // passed with clamp off.
    connect(EdWidth, &QLineEdit::editingFinished, this, [this] { SizeExit(EdWidth, QStringLiteral("MWIDTH"), true); });
    connect(EdHeight, &QLineEdit::editingFinished, this,
            [this] { SizeExit(EdHeight, QStringLiteral("MHEIGHT"), true); });
    connect(EdZoom, &QLineEdit::editingFinished, this, [this] { SizeExit(EdZoom, QStringLiteral("MZOOM"), false); });
    // activated fires on a choice by the user and not on setCurrentIndex, so filling the lists in
    // LoadParams does not reach these slots.
    connect(CbSymbol, &QComboBox::activated, this, &TMapsPrmForm::SymbolExit);
    connect(CbColor, &QComboBox::activated, this, &TMapsPrmForm::ColorExit);
    // toggled also fires when LoadParams sets the box. The enabling has to follow in that case
    // too, but the modified mark must not, hence the Loading() test.
    connect(ChkReplace, &QCheckBox::toggled, this, [this](bool on) {
        ChkUpperCase->setEnabled(on);
        if (!Loading())
            SetModified(true);
    });
    connect(ChkUpperCase, &QCheckBox::clicked, this, [this] {
        if (!Loading())
            SetModified(true);
    });
    connect(BtnShop, &QPushButton::clicked, this, &TMapsPrmForm::BtnShopClick);
    resize(560, 620);
}

TMapsPrmForm::~TMapsPrmForm() = default;

// Works without a form or dataset. With clamp on, "900" gives 640 and "300" stays 300; with clamp
// off, "900" stays 900. Blank text, such as two spaces with 250 stored, gives 250.
int TMapsPrmForm::SizeValue(const QString &typed, int stored, bool clamp)
{
    if (typed.trimmed().isEmpty())
        return stored;
    // toInt gives 0 for text that is not a number, so such input becomes 0 and not the stored
    // value.
    const int value = typed.trimmed().toInt();
    return clamp && value > MapsPrmFormParts::MaxSize ? MapsPrmFormParts::MaxSize : value;
}

// Must run before a field is set. A row already being edited is left as it is, so several changes
// share one edit.
void TMapsPrmForm::EditRow()
{
    if (PrmFDS->State() == dsBrowse)
        PrmFDS->Edit();
}

void TMapsPrmForm::SizeExit(QLineEdit *edit, const QString &field, bool clamp)
{
    if (Loading() || !PrmFDS->Active())
        return;
    TField &value = PrmFDS->FieldByName(field);
    // The box gets the resulting number even when the row does not change, so a cleared box shows
    // its old value again and 900 turns into 640 on screen.
    const int size = SizeValue(edit->text(), value.AsInteger(), clamp);
    edit->setText(QString::number(size));
    // Without this comparison, merely passing through a box would mark the form as modified.
    if (size != value.AsInteger()) {
        EditRow();
        value.SetAsInteger(size);
        SetModified(true);
    }
}

void TMapsPrmForm::SymbolExit()
{
    if (Loading() || !PrmFDS->Active())
        return;
    TField &symbol = PrmFDS->FieldByName(QStringLiteral("MSYMBOL"));
    // An empty choice is not stored; the list goes back to the row's symbol and the form stays
    // unmodified.
    if (CbSymbol->currentText().isEmpty()) {
        CbSymbol->setCurrentText(symbol.AsString());
        return;
    }
    EditRow();
    symbol.SetAsString(CbSymbol->currentText());
    SetModified(true);
}

void TMapsPrmForm::ColorExit()
{
    if (Loading() || !PrmFDS->Active())
        return;
    // There is no comparison with the old value, so picking the same colour again still marks the
    // form as modified. The stored number is the 0-based list index.
    EditRow();
    PrmFDS->FieldByName(QStringLiteral("MCOLOR")).SetAsInteger(CbColor->currentIndex());
    SetModified(true);
}

// Each setting has a fallback for when it was never stored, such as 280 by 250 pixels and zoom 16.
// The values go into the row first and then into the widgets, and ShowCoordinates comes last
// because it reads the coordinates from the row.
void TMapsPrmForm::LoadParams()
{
    const auto set = [this](const char *field, const QVariant &value) {
        PrmFDS->FieldByName(QLatin1String(field)).SetValue(value);
    };
    const int width = GetAppInfoInt(QStringLiteral("MAP_WIDTH"), 280);
    const int height = GetAppInfoInt(QStringLiteral("MAP_HEIGHT"), 250);
    const int zoom = GetAppInfoInt(QStringLiteral("MAP_ZOOM"), 16);
    const QString symbol = GetAppInfoValue(QStringLiteral("MAP_SYMBOL"), QStringLiteral("default"));
    const int color = GetAppInfoInt(QStringLiteral("MAP_COLOR"), 0);
    // Anything but exactly "T" counts as off, and the row then gets a plain "F".
    const bool replace = GetAppInfoValue(QStringLiteral("MAP_REPLACET"), QStringLiteral("F")) == u"T";
    const bool upper = GetAppInfoValue(QStringLiteral("MAP_UPPERCASE"), QStringLiteral("F")) == u"T";
    set("MWIDTH", width);
    set("MHEIGHT", height);
    set("MZOOM", zoom);
    set("MSYMBOL", symbol);
    set("MCOLOR", color);
    set("MREPLACET", replace ? QStringLiteral("T") : QStringLiteral("F"));
    set("MUPPERCASE", upper ? QStringLiteral("T") : QStringLiteral("F"));
    set("SADDRESS", GetAppInfoValue(QStringLiteral("SHOP_ADDRESS"), QString()));
    set("SAREA", GetAppInfoValue(QStringLiteral("SHOP_AREA"), QString()));
    set("SZIP", GetAppInfoValue(QStringLiteral("SHOP_ZIP"), QString()));
    set("SLATITUDE", GetAppInfoValue(QStringLiteral("SHOP_LATITUDE"), DefaultShopLatitude));
    set("SLONGITUDE", GetAppInfoValue(QStringLiteral("SHOP_LONGITUDE"), DefaultShopLongitude));
    EdWidth->setText(QString::number(width));
    EdHeight->setText(QString::number(height));
    EdZoom->setText(QString::number(zoom));
    // findText gives -1 for an unknown symbol, which becomes index 0. Only the list shows
    // "default" then: the row keeps the stored text, and SaveParams writes that text back unless
    // the user picks another.
    CbSymbol->setCurrentIndex(qMax(0, CbSymbol->findText(symbol)));
    // A colour outside the list is shown as the first entry, while the row keeps the stored
    // number.
    CbColor->setCurrentIndex(color >= 0 && color < CbColor->count() ? color : 0);
    ChkReplace->setChecked(replace);
    ChkUpperCase->setChecked(upper);
    // Needed besides the toggled handler: if the replace box already had this state, setChecked
    // sends no signal and the second box could stay wrongly enabled.
    ChkUpperCase->setEnabled(replace);
    ShowCoordinates();
}

void TMapsPrmForm::SaveParams()
{
    const auto text = [this](const char *field) { return PrmFDS->FieldByName(QLatin1String(field)).AsString(); };
    const auto number = [this](const char *field) { return PrmFDS->FieldByName(QLatin1String(field)).AsInteger(); };
    SetAppInfoInt(QStringLiteral("MAP_WIDTH"), number("MWIDTH"));
    SetAppInfoInt(QStringLiteral("MAP_HEIGHT"), number("MHEIGHT"));
    SetAppInfoInt(QStringLiteral("MAP_ZOOM"), number("MZOOM"));
    // Both switches are read from the boxes, because their handlers never write MREPLACET or
    // MUPPERCASE into the row. The uppercase choice is saved even while its box is disabled.
    SetAppInfoValue(QStringLiteral("MAP_REPLACET"), ChkReplace->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("MAP_UPPERCASE"),
                    ChkUpperCase->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("MAP_SYMBOL"), text("MSYMBOL"));
    SetAppInfoInt(QStringLiteral("MAP_COLOR"), number("MCOLOR"));
    SetAppInfoValue(QStringLiteral("SHOP_ADDRESS"), text("SADDRESS"));
    SetAppInfoValue(QStringLiteral("SHOP_ZIP"), text("SZIP"));
    SetAppInfoValue(QStringLiteral("SHOP_AREA"), text("SAREA"));
    SetAppInfoValue(QStringLiteral("SHOP_LATITUDE"), text("SLATITUDE"));
    SetAppInfoValue(QStringLiteral("SHOP_LONGITUDE"), text("SLONGITUDE"));
}

void TMapsPrmForm::ShowCoordinates()
{
    const QString latitude = PrmFDS->Active() ? PrmFDS->FieldByName(QStringLiteral("SLATITUDE")).AsString() : QString();
    const QString longitude
        = PrmFDS->Active() ? PrmFDS->FieldByName(QStringLiteral("SLONGITUDE")).AsString() : QString();
    // The latitude alone decides: when it is empty, as it also is with a closed dataset, the label
    // is cleared instead of showing a lone comma.
    LblCoordinates->setText(latitude.isEmpty() ? QString() : CoordinatesText(latitude, longitude));
}

void TMapsPrmForm::BtnShopClick()
{
    // This check must come before the dialog is declared, since the dialog's constructor already
    // creates a web view. The dataset is tested first, so no refusal is shown when there is no row
    // to fill.
    if (!PrmFDS->Active() || !MapViewMayOpen())
        return;
    TPreviewMapFrm dialog(this);
    const auto text = [this](const char *field) { return PrmFDS->FieldByName(QLatin1String(field)).AsString(); };
    // The dialog starts from the row's values, not from the saved settings, so earlier unsaved
    // changes are carried along.
    dialog.EdAddress->setText(text("SADDRESS"));
    dialog.EdArea->setText(text("SAREA"));
    dialog.EdZip->setText(text("SZIP"));
    dialog.Latitude = text("SLATITUDE");
    dialog.Longitude = text("SLONGITUDE");
    if (!dialog.Latitude.isEmpty())
        dialog.ShowCoordinates();
    // Until OK nothing has been written, so cancelling leaves both the row and the modified mark
    // untouched.
    if (dialog.exec() != mrOk)
        return;
    EditRow();
    // The texts are cut to the field sizes by the calls below, because a found address can be
    // longer than the row allows: an area of 30 characters keeps its first 19.
    const auto set = [this](const char *field, const QString &value) {
        PrmFDS->FieldByName(QLatin1String(field)).SetAsString(value);
    };
    set("SADDRESS", dialog.EdAddress->text().left(50));
    set("SAREA", dialog.EdArea->text().left(19));
    set("SZIP", dialog.EdZip->text().left(7));
    set("SLATITUDE", dialog.Latitude.left(25));
    set("SLONGITUDE", dialog.Longitude.left(25));
    SetModified(true);
    ShowCoordinates();
}
