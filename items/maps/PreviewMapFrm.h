#pragma once

#include "MapPage.h"

#include <core/forms/ModlFrm.h>

#include <QByteArray>

#include <memory>

class QLabel;
class QLineEdit;
class TGoogleMap;
class TImage;

// "Αναζήτηση Τοποθεσίας": finds the coordinates of an address and shows a static map
// picture of the place. The caller fills the three edits, the kept coordinates and
// the stored picture; after OK it reads them back.
class TPreviewMapFrm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPreviewMapFrm(QWidget *parent = nullptr);
    ~TPreviewMapFrm() override;

    // "Αναζήτηση": geocodes the address (up to three tries) and takes the chosen result.
    void BtnSearchClick();
    // The address, then ", " and the area, then ", " and the zip, each when not empty.
    QString SearchText() const;
    // Takes a result: edits, kept coordinates, label and the static picture.
    void TakeResult(const TAddressDetail &result);
    // Shows the coordinates label for the kept coordinates.
    void ShowCoordinates();
    // Shows picture bytes in Image1.
    void ShowPicture(const QByteArray &bytes);

    TGoogleMap &Map() { return *m_map; }

    QLineEdit *EdAddress;
    QLineEdit *EdArea;
    QLineEdit *EdZip;
    QLabel *LblCoordinates;
    TImage *Image1;
    QString Latitude;
    QString Longitude;
    QByteArray Picture;

private:
    std::unique_ptr<TGoogleMap> m_map;
};
