#pragma once

#include <framework/recordforms/PForm.h>

#include <QString>

class QLineEdit;
class TDBEdit;

// How many automatic barcodes a prefix leaves room for: 10 to the power of the
// positions the prefix leaves free of the 12, and what is left after LastNo.
struct TAutoBarcodeCapacity
{
    qint64 Maximum = 0;
    qint64 Remaining = 0;
};

TAutoBarcodeCapacity AutoBarcodeCapacity(const QString &prefix, qint64 lastNo);

// "Παράμετροι δημιουργίας Barcode": the prefix and the running number of the
// automatic EAN-13 barcodes, with the room they leave shown beside them.
class TAutoItemBarcodePrm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TAutoItemBarcodePrm(QWidget *parent = nullptr);
    ~TAutoItemBarcodePrm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Rewrites the two read-only counts from the buffer.
    void ShowAvailability();

    TDBEdit *EdPrefix;
    TDBEdit *EdLastNo;
    // "Μέγιστος αριθμός δημιουργούμενων barcode"
    QLineEdit *EdMaximum;
    // "Εναπομείναντα Barcode (κατά προσέγγιση)"
    QLineEdit *EdRemaining;
};
