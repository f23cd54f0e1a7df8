#pragma once

#include <QString>

#include <functional>

namespace fb {
class Transaction;
}

// The price row in force today for a barcode (GETPRICE mode 0): an offer while one is valid.
struct TCurrentPriceRow
{
    int IpId = 0;
    double Price = 0;
    bool Found = false;
};

TCurrentPriceRow CurrentPriceRow(fb::Transaction &transaction, const QString &barcode);

// What the item's label prompt shows and what the user chose in it.
struct TItemLabelPrompt
{
    int ItemPriceId = 0;
    QString Description;
    QString Code;
    QString Barcode;
    QString PriceText;
    // The price shown is an offer ("Τιμή Προσφοράς" in red).
    bool OfferPrice = false;
    int PrinterId = 0;
    int FormId = 0;
    // "Ορισμός παραμέτρων ως προεπιλογή" ticked when the prompt closed.
    bool KeepAsDefault = false;
};

// The label prompt window, filled by the window layer at start-up; it prints and
// fills in the user's choices.
using TItemLabelPromptHandler = std::function<void(TItemLabelPrompt &prompt)>;
TItemLabelPromptHandler &ItemLabelPromptHandler();

// The barcode row in use when a label is asked for.
struct TLabelPriceRow
{
    QString Barcode;
    QString Description;
    QString ItemCode;
    double Price = 0;
};

// The item master's shelf labels: the offer after a save that changed the price or
// the barcode of the row in use, and the print command. Without the prompt window
// the label goes straight to the print-form entry point with the remembered form
// and printer.
class TItemLabelOffer final
{
public:
    int LabelPrinterId = 0;
    int LabelFormId = 0;
    QString LabelBarcode;
    double LabelPrice = 0;

    // PRINT_LABEL_QUESTION (default "F") is anything but "F".
    static bool OfferEnabled();
    // Before the save applies its changes: remembers the barcode and its current price.
    void BeforeCacheUpd(fb::Transaction &transaction, const QString &barcode);
    // After the save was committed: offers the label when the current price or the
    // barcode differs from the remembered ones; true when it was offered.
    bool AfterCacheUpd(fb::Transaction &transaction, const TLabelPriceRow &row);
    // The print command: prints at once with a default printer and form, otherwise
    // through the prompt.
    bool Print(fb::Transaction &transaction, const TLabelPriceRow &row);

private:
    void Offer(fb::Transaction &transaction, const TCurrentPriceRow &current, const TLabelPriceRow &row);
};
