/*
 * Shows the coordinates of table rows as markers on a map, with one base window and three small
 * classes that differ in the table, columns and condition they pass. The constructor builds the
 * query from that source and starts loading the map page, so loading is under way before OK is
 * pressed. The first accepted press reads the rows and draws them through the map controller;
 * m_drawn then turns the same button into a close button.
 */
#include "LocationForms.h"

#include "GoogleMap.h"
#include "MapPage.h"

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/settings/AppSettings.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>

TLocationForm::TLocationForm(const TLocationSource &source, QWidget *parent)
    : T_BForm(parent)
    , EdCode1(new QLineEdit(PanMain))
    , EdCode2(new QLineEdit(PanMain))
    , Browser(new QWebEngineView(PanMain))
    , LocationFDS(new TFIBDataSet(this))
    , m_source(source)
{
    EdCode1->setObjectName(QStringLiteral("EdCode1"));
    EdCode2->setObjectName(QStringLiteral("EdCode2"));
    EdCode1->setMaxLength(15);
    EdCode2->setMaxLength(15);
    Browser->setObjectName(QStringLiteral("Browser"));
    LocationFDS->SetName(QStringLiteral("LocationFDS"));
    // All names go in with one arg call; %1 is used twice, so the rows come sorted by code. WHERE
    // is written only when the source has a condition, as an empty one would leave broken SQL.
    LocationFDS->SetSelectSQL(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, CAST (NULL AS VARCHAR(15)) CODE1, CAST (NULL AS VARCHAR(15)) CODE2 "
                       "FROM %6 %7 /*FLT1*/ ORDER BY %1")
            .arg(source.Code, source.Name, source.Address, source.Latitude, source.Longitude, source.Table,
                 source.Condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + source.Condition));
    // The fields carry the source's own column names, which is how DrawMarkers finds them through
    // m_source.
    LocationFDS->AddField(source.Code, ftString, 15);
    LocationFDS->AddField(source.Name, ftString, 50);
    LocationFDS->AddField(source.Address, ftString, 50);
    LocationFDS->AddField(source.Latitude, ftString, 25);
    LocationFDS->AddField(source.Longitude, ftString, 25);
    LocationFDS->AddField(QStringLiteral("CODE1"), ftString, 15);
    LocationFDS->AddField(QStringLiteral("CODE2"), ftString, 15);

    const QString latitude = GetAppInfoValue(QStringLiteral("SHOP_LATITUDE"), DefaultShopLatitude);
    const QString longitude = GetAppInfoValue(QStringLiteral("SHOP_LONGITUDE"), DefaultShopLongitude);
    TMapPageParams params;
    params.Marker = {u' ', 1};
    params.CenterLatitude = latitude;
    params.CenterLongitude = longitude;
    // The zoom depends on whether a shop position is set: 6 for the two default coordinates, 13
    // for others.
    params.MapZoom = LocationMapZoom(latitude, longitude);
    params.MapWidth = 600;
    params.MapHeight = 420;
    params.LibraryUrl = MapLibraryUrl();
    params.ImageUrl = MapImageUrl();
    Browser->setMinimumSize(320, 240);
    // The controller takes over the view although PanMain is its parent. As a member, m_map is
    // destroyed before the base class, and a deleted widget leaves its parent's child list, so the
    // view is not deleted twice.
    m_map = std::make_unique<TGoogleMap>(Browser, params);

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("Κωδικός"), PanMain));
    range->addWidget(EdCode1, 1);
    range->addWidget(new QLabel(tr("έως"), PanMain));
    range->addWidget(EdCode2, 1);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(range);
    layout->addWidget(Browser, 1);
    // Drops any connection already made from this button to this window; otherwise one press would
    // run both that slot and BtnOKClick.
    disconnect(BtnOK, &QPushButton::clicked, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, &TLocationForm::BtnOKClick);
    resize(670, 642);
}

// Defined here because destroying m_map needs the full TGoogleMap type, which the header only
// declares. The body runs before the members are destroyed, so Browser is already null when the
// view goes.
TLocationForm::~TLocationForm()
{
    // The controller frees the view it owns.
    Browser = nullptr;
}

QString TLocationForm::MarkerTitle(const QString &code, const QString &name, const QString &address)
{
    return code + QStringLiteral(" - ") + name + QStringLiteral(" \n") + address;
}

void TLocationForm::BtnOKClick()
{
    if (m_drawn) {
        CloseWindow();
        return;
    }
    const QString missing = MapSettingsMissingText();
    // Returning here leaves m_drawn false, so the next press makes the same check instead of
    // closing the window.
    if (!missing.isEmpty()) {
        ShowMessageKind(missing, QString(), MessageIcon::Warning);
        return;
    }
    DrawMarkers();
    // Set even when no row matched the range: the next press closes the window, and the codes
    // typed are not read again.
    m_drawn = true;
    BtnOK->setText(tr("Κλείσιμο"));
}

void TLocationForm::DrawMarkers()
{
    const TCursorGuard busy;
    QString condition;
    AddRangeCondition(condition, EdCode1->text().trimmed(), EdCode2->text().trimmed(), m_source.Code);
    LocationFDS->Close();
    // The filter is replaced while the dataset is closed, so the Open below reads with the new
    // range.
    LocationFDS->SetFilter(condition);
    LocationFDS->SetFiltersOn(true);
    LocationFDS->Open();
    m_map->WaitReady();
    // Rows without coordinates need no test here, because AddMarker ignores an empty latitude or
    // longitude.
    for (LocationFDS->First(); !LocationFDS->Eof(); LocationFDS->Next()) {
        const auto text = [this](const QString &field) { return LocationFDS->FieldByName(field).AsString().trimmed(); };
        m_map->AddMarker(text(m_source.Latitude), text(m_source.Longitude),
                         MarkerTitle(text(m_source.Code), text(m_source.Name), text(m_source.Address)));
    }
    // The address decides whether the shop appears, not the coordinates: with an address but no
    // stored position, the marker falls on the default coordinates.
    if (!GetAppInfoValue(QStringLiteral("SHOP_ADDRESS"), QString()).isEmpty())
        m_map->AddHome(GetAppInfoValue(QStringLiteral("SHOP_LATITUDE"), DefaultShopLatitude),
                       GetAppInfoValue(QStringLiteral("SHOP_LONGITUDE"), DefaultShopLongitude),
                       AppSettings().CompanyName);
}

// The last value of the source is the condition; empty here, so every card row is eligible and
// only the code range narrows the list.
TCardLocationForm::TCardLocationForm(QWidget *parent)
    : TLocationForm({QStringLiteral("CARD"), QStringLiteral("CD_CODE"), QStringLiteral("CD_NAME"),
                     QStringLiteral("CD_ADDRESS"), QStringLiteral("CD_LATITUDE"), QStringLiteral("CD_LONGITUDE"),
                     QString()},
                    parent)
{
    setObjectName(QStringLiteral("CardLocationForm"));
    setWindowTitle(tr("Απεικόνιση διευθύνσεων Καρτών"));
}

// Customers and suppliers share the ACCOUNT table and its columns; ACC_TYPE = 2 picks the
// customers.
TCustLocationForm::TCustLocationForm(QWidget *parent)
    : TLocationForm({QStringLiteral("ACCOUNT"), QStringLiteral("ACC_CODE"), QStringLiteral("ACC_NAME"),
                     QStringLiteral("ACC_ADDR1"), QStringLiteral("ACC_LATITUDE"), QStringLiteral("ACC_LONGITUDE"),
                     QStringLiteral("ACC_TYPE = 2")},
                    parent)
{
    setObjectName(QStringLiteral("CustLocationForm"));
    setWindowTitle(tr("Απεικόνιση διευθύνσεων Πελατών"));
}

// Same source as the customer window except for the condition, so a change to the ACCOUNT columns
// has to be made in both.
TSupLocationForm::TSupLocationForm(QWidget *parent)
    : TLocationForm({QStringLiteral("ACCOUNT"), QStringLiteral("ACC_CODE"), QStringLiteral("ACC_NAME"),
                     QStringLiteral("ACC_ADDR1"), QStringLiteral("ACC_LATITUDE"), QStringLiteral("ACC_LONGITUDE"),
                     QStringLiteral("ACC_TYPE = 1")},
                    parent)
{
    setObjectName(QStringLiteral("SupLocationForm"));
    setWindowTitle(tr("Απεικόνιση διευθύνσεων Προμηθευτών"));
}
