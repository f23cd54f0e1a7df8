#pragma once

#include "RetailDialogs.h"

#include <pos/services/RetailCustomers.h>
#include <pos/services/RetailItemServices.h>

#include <QMap>
#include <QFrame>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace fb {
class Transaction;
}

// The incoming-call strip at the bottom right of the sales window: the caller of
// each of the two telephone lines. It never takes the focus from the sale;
// clicking a line asks the window for that caller's customer card (request 88
// with the line's last number).
class TCallerForm final : public QFrame
{
    Q_OBJECT
public:
    TCallerForm(T_Retail *engine, QWidget *parent);

    // Shows text (the caller's name, the number or "Απόκρυψη αριθμού") on line
    // 1 or 2; a non-empty number becomes the line's last number.
    void ShowCaller(int line, const QString &text, const QString &number);
    QString LineText(int line) const;
    QString LastNumber(int line) const;
    // Empties both lines.
    void ClearLines();
    // A click on the line's caller.
    void ClickLine(int line);

private:
    T_Retail *m_engine;
    QPushButton *m_callers[2];
    QString m_numbers[2];
};

// "Στοιχεία Πελάτη": the customer card opened for a caller or a phone order. It
// takes over the engine's channels while open (the POS keyboard types into its
// fields); the tax-registry and map buttons go through PartyLookupHooks().
class TRetailPhoneCallForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailPhoneCallForm(T_Retail *engine, QWidget *parent, fb::Transaction &transaction);

    // The customer shown; existing tells a stored customer from a new one (a
    // new one starts in the tax-id field).
    void SetCustomer(const TRetailCustomer &customer, bool existing);
    // The card as edited.
    TRetailCustomer Customer() const;
    bool Existing() const { return m_existing; }
    // Whether a field differs from what SetCustomer gave.
    bool Changed() const;
    // The number of an incoming call: the phone field that holds it is bold and
    // OK offers the loyalty cards of that phone.
    void SetCallingNumber(const QString &number);
    // The loyalty card chosen at OK; empty when none.
    QString LoyaltyCard() const { return m_loyaltyCard; }
    // The edit of an ACCOUNT column ("ACC_NAME", ...); nullptr for another name.
    QLineEdit *Field(const QString &column) const { return m_fields.value(column); }
    QPlainTextEdit *Comments() const { return m_comments; }
    QLabel *Coordinates() const { return m_coordinates; }
    QPushButton *TaxRegistryButton() const { return m_taxButton; }
    QPushButton *MapButton() const { return m_mapButton; }

    // The tax-registry button: name, addresses, area, zip and tax office from
    // the registry's entry of the tax id.
    void LookupTaxRegistry();
    // The map button: the address-search dialog on the card's address.
    void PickMapLocation();

    void done(int result) override;

private:
    QLineEdit *AddField(const QString &column, int length);
    void ShowCoordinates();

    fb::Transaction &m_transaction;
    QMap<QString, QLineEdit *> m_fields;
    QPlainTextEdit *m_comments;
    QLabel *m_coordinates;
    QPushButton *m_taxButton;
    QPushButton *m_mapButton;
    // The card as it started; the place chosen on the map beside the edits.
    TRetailCustomer m_customer;
    QString m_latitude;
    QString m_longitude;
    QByteArray m_map;
    bool m_existing = false;
    QString m_callingNumber;
    QString m_loyaltyCard;
};

// "Εισαγωγή άγνωστου είδους": a new item for a barcode the till does not know:
// code, barcode, description, price, points (only where the station shows
// points), comments, VAT category and department.
class TRetailItemForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailItemForm(T_Retail *engine, QWidget *parent, fb::Transaction &transaction, bool showPoints);

    void SetItem(const TNewRetailItem &item);
    // The item as entered; the VAT code follows the chosen VAT category.
    TNewRetailItem Item() const;
    QLineEdit *CodeEdit() const { return m_code; }
    QLineEdit *BarcodeEdit() const { return m_barcode; }
    QLineEdit *DescriptionEdit() const { return m_description; }
    QLineEdit *PriceEdit() const { return m_price; }
    QLineEdit *PointsEdit() const { return m_points; }
    QComboBox *VatBox() const { return m_vat; }
    QComboBox *DepartmentBox() const { return m_department; }

private:
    QLineEdit *m_code;
    QLineEdit *m_barcode;
    QLineEdit *m_description;
    QLineEdit *m_price;
    QLineEdit *m_points;
    QLineEdit *m_comments;
    QComboBox *m_vat;
    QComboBox *m_department;
};
