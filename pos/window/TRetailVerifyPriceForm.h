#pragma once

#include "RetailDialogs.h"

class QLineEdit;
struct TItemRec;

// "Έλεγχος Τιμής": the price check shown while the engine checks prices. Only
// the engine's typed keys come to it (its requests go on to the sales window):
// a typed key focuses the barcode edit, which then shows the input line. The
// sales window shows the item the engine found through ShowItemPrice.
class TRetailVerifyPriceForm final : public TRetailBaseForm
{
    Q_OBJECT
public:
    TRetailVerifyPriceForm(T_Retail *engine, QWidget *parent);

    // The item found for the code: its barcode, description and price; the
    // barcode's text is selected. Answers 1.
    qint32 ShowItemPrice(const TItemRec &item);
    // The engine's typed keys: into the barcode edit, which shows the input line.
    bool SendKeys(const QString &keys);

    QLineEdit *EditBarCode;
    QLineEdit *EditDesc;
    QLineEdit *EditPrice;

protected:
    bool EngineKeys(const QString &keys) override { return SendKeys(keys); }
};
