#pragma once

#include <core/forms/BForm.h>

#include <QString>
#include <QtGlobal>

#include <functional>

class QLabel;
class QLineEdit;

// What the price-check window found for a code or a description.
struct TPriceCheckRow
{
    QString Barcode;
    QString Description;
    double Price = 0.0;
    qint32 PriceId = 0;
};

// "Price Checker - Έλεγχος Τιμής Είδους": a barcode or the start of a short
// description typed by the user shows the item's current price in large type,
// with its barcode and description. Nothing is ever written.
class TPriceCheckForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TPriceCheckForm(QWidget *parent = nullptr);
    ~TPriceCheckForm() override;

    // Looks up the typed barcode (exact) or description (start) and shows it;
    // false when nothing matched (the display is then cleared).
    bool LookupBarcode(const QString &barcode);
    bool LookupDescription(const QString &description);

    // Chooses among several items by description: the 0-based position, -1
    // for none. By default the single selector.
    std::function<int(const QStringList &lines)> ChooseItem;

    // The row shown last.
    const TPriceCheckRow &Shown() const { return m_shown; }

    QLineEdit *EdBarcode;
    QLineEdit *EdDesc;
    QLabel *LblPrice;
    QLabel *LblBarcode;
    QLabel *LblDesc;

private:
    void showRow(const TPriceCheckRow &row);

    TPriceCheckRow m_shown;
};

// The price as the window shows it: "%5.2f" with the decimal comma.
QString PriceCheckText(double price);
