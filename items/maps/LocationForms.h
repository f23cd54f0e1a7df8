#pragma once

#include <core/forms/BForm.h>

#include <memory>

class QLineEdit;
class QWebEngineView;
class TFIBDataSet;
class TGoogleMap;

// What a location window shows: the table's code, name, address and coordinate columns.
struct TLocationSource
{
    QString Table;
    QString Code;
    QString Name;
    QString Address;
    QString Latitude;
    QString Longitude;
    // A condition every row meets (the account type), or empty.
    QString Condition;
};

// A window that shows many places as markers on an interactive map centred on the
// shop. OK ("Αποδοχή") reads the rows in the typed code range and draws them, then
// reads "Κλείσιμο" and a further press closes the window.
class TLocationForm : public T_BForm
{
    Q_OBJECT
public:
    TLocationForm(const TLocationSource &source, QWidget *parent = nullptr);
    ~TLocationForm() override;

    // First press: the markers; afterwards: closes.
    void BtnOKClick();
    // The markers of the rows in the code range, and the shop's when its address is set.
    void DrawMarkers();
    // A marker's title: code, " - ", name, a blank, a line break and the address.
    static QString MarkerTitle(const QString &code, const QString &name, const QString &address);

    TGoogleMap &Map() { return *m_map; }

    QLineEdit *EdCode1;
    QLineEdit *EdCode2;
    QWebEngineView *Browser;
    TFIBDataSet *LocationFDS;

private:
    TLocationSource m_source;
    std::unique_ptr<TGoogleMap> m_map;
    bool m_drawn = false;
};

// "Απεικόνιση διευθύνσεων Καρτών": the loyalty cards.
class TCardLocationForm final : public TLocationForm
{
    Q_OBJECT
public:
    explicit TCardLocationForm(QWidget *parent = nullptr);
};

// "Απεικόνιση διευθύνσεων Πελατών": the customers.
class TCustLocationForm final : public TLocationForm
{
    Q_OBJECT
public:
    explicit TCustLocationForm(QWidget *parent = nullptr);
};

// "Απεικόνιση διευθύνσεων Προμηθευτών": the suppliers.
class TSupLocationForm final : public TLocationForm
{
    Q_OBJECT
public:
    explicit TSupLocationForm(QWidget *parent = nullptr);
};
