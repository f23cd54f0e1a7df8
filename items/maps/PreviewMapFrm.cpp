/*
 * Looks up an address and shows a static map picture of the place in a modal dialog. A search
 * joins the three edits into one text and lets TGoogleMap geocode it; a single result is taken at
 * once, several are offered in a pick list. The taken result goes into the edits, Latitude,
 * Longitude and Picture, which are public so that the caller can read them after OK. Drawing is
 * the last step of a search and works from Picture.
 */
#include "PreviewMapFrm.h"

#include "GoogleMap.h"

#include <framework/recordforms/ListForm.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/picture/ImgLib.h>
#include <core/picture/image.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWebEngineView>

// The constructor creates a QWebEngineView, so a caller has to ask MapViewMayOpen first, as the
// map settings form does.
TPreviewMapFrm::TPreviewMapFrm(QWidget *parent)
    : T_ModalForm(parent)
    , EdAddress(new QLineEdit(PanClient))
    , EdArea(new QLineEdit(PanClient))
    , EdZip(new QLineEdit(PanClient))
    , LblCoordinates(new QLabel(PanClient))
    , Image1(new TImage)
{
    setObjectName(QStringLiteral("PreviewMapFrm"));
    setWindowTitle(tr("Αναζήτηση Τοποθεσίας"));
    EdAddress->setObjectName(QStringLiteral("EdAddress"));
    EdArea->setObjectName(QStringLiteral("EdArea"));
    EdZip->setObjectName(QStringLiteral("EdZip"));
    EdAddress->setMinimumWidth(300);
    LblCoordinates->setObjectName(QStringLiteral("LblCoordinates"));
    // Hidden until ShowCoordinates runs with a latitude, so an empty dialog shows no bare caption.
    LblCoordinates->setVisible(false);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto *search = new QPushButton(tr("Αναζήτηση"), PanClient);
    search->setObjectName(QStringLiteral("BtnSearch"));

    TMapPageParams params;
    params.StaticWidth = GetAppInfoInt(QStringLiteral("MAP_WIDTH"), 300);
    params.StaticHeight = GetAppInfoInt(QStringLiteral("MAP_HEIGHT"), 250);
    params.StaticZoom = GetAppInfoInt(QStringLiteral("MAP_ZOOM"), 10);
    params.Marker.Symbol = MarkerSymbol(GetAppInfoValue(QStringLiteral("MAP_SYMBOL"), QStringLiteral("default")));
    // The setting counts colours from 0 and the page from 1: a stored 4 becomes 5, which is blue.
    // A missing setting gives 1, black.
    params.Marker.Color = GetAppInfoInt(QStringLiteral("MAP_COLOR"), 0) + 1;
    params.MapHeight = 0;
    params.LibraryUrl = MapLibraryUrl();
    params.ImageUrl = MapImageUrl();
    // The interactive map stays invisible: the dialog shows the static picture.
    auto *browser = new QWebEngineView(PanClient);
    browser->setObjectName(QStringLiteral("Browser"));
    browser->setFixedHeight(0);
    browser->setVisible(false);
    // TGoogleMap works through this view, so the view must exist before it.
    m_map = std::make_unique<TGoogleMap>(browser, params);

    auto *form = new QFormLayout;
    form->addRow(tr("Διεύθυνση"), EdAddress);
    form->addRow(tr("Περιοχή"), EdArea);
    form->addRow(tr("Τ.Κ."), EdZip);
    auto *row = new QHBoxLayout;
    row->addWidget(LblCoordinates, 1);
    row->addWidget(search);
    auto *scroll = new QScrollArea(PanClient);
    scroll->setWidgetResizable(true);
    // Image1 was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(Image1);
    scroll->setMinimumSize(params.StaticWidth + 4, params.StaticHeight + 4);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(scroll, 1);
    layout->addWidget(browser);
    connect(search, &QPushButton::clicked, this, &TPreviewMapFrm::BtnSearchClick);
    // The window grows with the configured picture but is at least 460 wide: a 300 by 250 picture
    // gives 460 by 470, one 640 wide gives 680.
    resize(qMax(460, params.StaticWidth + 40), params.StaticHeight + 220);
}

// Defined here, where TGoogleMap is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TPreviewMapFrm::~TPreviewMapFrm() = default;

// "Ermou 1", "Athens" and "10563" give "Ermou 1, Athens, 10563"; with the area empty the result is
// "Ermou 1, 10563".
QString TPreviewMapFrm::SearchText() const
{
    QString text = EdAddress->text();
    if (!EdArea->text().isEmpty())
        text += QStringLiteral(", ") + EdArea->text();
    if (!EdZip->text().isEmpty())
        text += QStringLiteral(", ") + EdZip->text();
    return text;
}

void TPreviewMapFrm::BtnSearchClick()
{
    // Missing settings end the search before a request is made, so the edits and the picture stay
    // as they were.
    const QString missing = MapSettingsMissingText();
    if (!missing.isEmpty()) {
        ShowMessageKind(missing, QString(), MessageIcon::Warning);
        return;
    }
    TAddressDetailArr results;
    {
        // The inner block ends the busy cursor before a message or the pick list opens. The loop
        // stops at the first attempt that brings results.
        const TCursorGuard busy;
        for (int attempt = 0; attempt < 3 && results.isEmpty(); ++attempt)
            m_map->GetAddressList(SearchText(), results);
    }
    if (results.isEmpty()) {
        ShowMessageKind(tr("Δεν βρέθηκαν αποτελέσματα"), QString(), MessageIcon::Warning);
        return;
    }
    if (results.size() == 1) {
        TakeResult(results.constFirst());
    } else {
        // The list lives on the stack and must outlast the pick window, which shows its rows. Only
        // the full address is visible; the hidden columns carry what TakeResult needs.
        TdxMemData list;
        list.AddField(QStringLiteral("FULLADDRESS"), ftString, 100).SetDisplayLabel(tr("Διεύθυνση"));
        list.AddField(QStringLiteral("ADDRESS"), ftString, 63).SetVisible(false);
        list.AddField(QStringLiteral("AREA"), ftString, 50).SetVisible(false);
        list.AddField(QStringLiteral("LATITUDE"), ftString, 25).SetVisible(false);
        list.AddField(QStringLiteral("LONGITUDE"), ftString, 25).SetVisible(false);
        list.AddField(QStringLiteral("ZIP"), ftString, 7).SetVisible(false);
        list.Open();
        for (const TAddressDetail &result : std::as_const(results)) {
            list.Append();
            // Texts are cut to the column sizes, so a result picked here can be shorter than one
            // taken directly: a full address of 120 characters keeps 100.
            list.FieldByName(QStringLiteral("FULLADDRESS")).SetAsString(result.FullAddress.left(100));
            list.FieldByName(QStringLiteral("ADDRESS")).SetAsString(result.Address.left(63));
            list.FieldByName(QStringLiteral("AREA")).SetAsString(result.Area.left(50));
            list.FieldByName(QStringLiteral("LATITUDE")).SetAsString(result.Latitude);
            list.FieldByName(QStringLiteral("LONGITUDE")).SetAsString(result.Longitude);
            list.FieldByName(QStringLiteral("ZIP")).SetAsString(result.Zip.left(7));
            list.Post();
        }
        list.First();
        T_ListForm pick(this);
        pick.setWindowTitle(tr("Επιλογή Εγγραφής"));
        pick.SrcList->SetDataSet(&list);
        // The pick is read from the row on which the list stands when the window closes. The
        // values are passed in the member order of TAddressDetail, so that order must not change
        // alone.
        if (pick.exec() == mrOk) {
            const auto text = [&](const char *name) { return list.FieldByName(QLatin1String(name)).AsString(); };
            TakeResult({text("FULLADDRESS"), text("ADDRESS"), text("AREA"), text("LATITUDE"), text("LONGITUDE"),
                        text("ZIP")});
        }
    }
    // Also reached when the pick is cancelled; then the kept Picture is simply drawn again.
    ShowPicture(Picture);
}

void TPreviewMapFrm::TakeResult(const TAddressDetail &result)
{
    EdAddress->setText(result.Address);
    EdArea->setText(result.Area);
    // "-" means that no postal code was found, so the zip the user typed stays.
    if (result.Zip != u"-")
        EdZip->setText(result.Zip);
    {
        const TCursorGuard busy;
        // Picture is handed over as the target for the image bytes. Nothing is drawn here;
        // BtnSearchClick does that afterwards.
        m_map->ShowImage(result.Latitude, result.Longitude, Picture);
    }
    // The coordinates have to be set before ShowCoordinates, which builds the label from them.
    Latitude = result.Latitude;
    Longitude = result.Longitude;
    ShowCoordinates();
}

void TPreviewMapFrm::ShowCoordinates()
{
    LblCoordinates->setText(tr("Συντεταγμένες:") + u' ' + CoordinatesText(Latitude, Longitude));
    LblCoordinates->setVisible(!Latitude.isEmpty());
}

void TPreviewMapFrm::ShowPicture(const QByteArray &bytes)
{
    // Empty bytes clear the image, so the picture of an earlier place does not remain on screen.
    if (bytes.isEmpty())
        Image1->ClearPicture();
    else
        StringToPicture(*Image1, bytes);
    Image1->adjustSize();
}
