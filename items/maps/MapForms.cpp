/*
 * Makes the map windows available to the rest of the program, by registered name or through a
 * dialog call. Whatever needs a web view asks MapViewMayOpen first, at the moment of opening and
 * not at registration. The dialog works on copies of the place's values, which return to the
 * caller only on OK.
 */
#include "MapForms.h"

#include "LocationForms.h"
#include "MapViewGuard.h"
#include "MapsPrmForm.h"
#include "PreviewMapFrm.h"

#include <items/parties/PartyLookupHooks.h>

#include <framework/recordforms/ProjClss.h>

#include <core/ModalResult.h>

#include <QLineEdit>

void RegisterMapForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TMapsPrmForm"), [] { return new TMapsPrmForm; });
    // The location windows hold a web view: each is made only where one may start.
    registry.Register(QStringLiteral("TCardLocationForm"),
                      []() -> QWidget * { return MapViewMayOpen() ? new TCardLocationForm : nullptr; });
    // The factory answers null when no web view may start, so whoever calls it has to accept a
    // missing window.
    registry.Register(QStringLiteral("TCustLocationForm"),
                      []() -> QWidget * { return MapViewMayOpen() ? new TCustLocationForm : nullptr; });
    registry.Register(QStringLiteral("TSupLocationForm"),
                      []() -> QWidget * { return MapViewMayOpen() ? new TSupLocationForm : nullptr; });
}

bool PickMapLocationDialog(QWidget *parent, TMapLocation &location)
{
    if (!MapViewMayOpen())
        return false;
    TPreviewMapFrm dialog(parent);
    dialog.EdAddress->setText(location.Address);
    dialog.EdArea->setText(location.Area);
    dialog.EdZip->setText(location.PostCode);
    dialog.Latitude = location.Latitude;
    dialog.Longitude = location.Longitude;
    dialog.Picture = location.Picture;
    dialog.ShowPicture(location.Picture);
    // A place without a latitude has no position to show yet, so the coordinates stay unwritten.
    if (!location.Latitude.isEmpty())
        dialog.ShowCoordinates();
    // Leaving here keeps location exactly as it was; a cancelled dialog changes none of its
    // fields, the picture included.
    if (dialog.exec() != mrOk)
        return false;
    location.Address = dialog.EdAddress->text();
    location.Area = dialog.EdArea->text();
    location.PostCode = dialog.EdZip->text();
    location.Latitude = dialog.Latitude;
    location.Longitude = dialog.Longitude;
    location.Picture = dialog.Picture;
    return true;
}
