#pragma once

#include <devices/fiscal/PosTransferRecords.h>
#include <pos/services/RetailItemServices.h>

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class T_Retail;
struct TSaleLine;

namespace fb {
class Transaction;
}

// The seller with the code among the active ones; without a code the active
// sellers are offered to choose (the index chosen, -1 cancelled). None when
// the code is unknown or inactive, the list is empty or the choice cancelled.
std::optional<TPartyChoice> FindOrChooseSeller(fb::Transaction &transaction, const QString &code,
                                               const std::function<int(const QStringList &texts)> &choose);

// The add-ons chosen on a line as ITEMSALE.IS_ADDONS keeps them: the IF_ID of
// each chosen extra, then the negated IF_ID of each chosen removal, four bytes
// each, little-endian.
QByteArray AddOnsText(const TSaleLine &line);

// Today's payments by pay kind (the pay kind's name and the sum of PT_VALUE of
// the date), what a driver's data request of kind 1 asks for.
TRequestData PaymentTotalsByKind(fb::Transaction &transaction, const QDate &date);

// The sales window's answers to the engine's requests 92 (SEARCH_ITEM), 101
// (ENTER: the line's add-ons), 103 (ITEMSELLER), 104 (COUPONPRINT), 109 (the
// lines of a recalled document) and to the host's GetItemAttributes. The window owns one
// and gives it its transaction and engine; the dialogs are replaceable.
class TRetailDBRequests
{
public:
    TRetailDBRequests(fb::Transaction &transaction, T_Retail &engine);

    // Request 92: the item search with the trimmed text; a chosen code is queued
    // followed by "[PLU]" (nothing is queued when the search is cancelled). 1.
    qint32 SearchItem(const QString &text);
    // Request 101: the chosen add-ons of the line (the kept line when
    // UseKeptLine is set, else the current one) become its add-ons text. 1.
    qint32 EnterHook();
    // Request 103: the seller (by code, or chosen) of the current line, or of the
    // line before it while the current one is still empty. 1, or -1 unknown,
    // cancelled or no line.
    qint32 SelectLineSeller(const QString &code);
    // Request 104: the receipt coupon of the open receipt. 1 printed, 0 not.
    qint32 PrintReceiptCoupon(const QString &seriesCode, bool couponPrint, bool couponGraphic);
    // Request 109: the lines of the document with the barcode entered as sale
    // lines of the receipt, which refers to it. 1.
    qint32 RecallReceiptLines(const QString &barcode);
    // The host's GetItemAttributes: whether the barcode's item is excluded from the
    // engine's active bonus rule at index rule (0-based); false for no such rule.
    bool GetItemAttributes(const QString &barcode, qint32 rule);

    // The item search dialog: the chosen code, empty when cancelled.
    std::function<QString(const QString &text)> SearchItemCode;
    // Queues a command text to the engine (the window's QueueCommand).
    std::function<void(const QString &text)> QueueCommand;
    // The list chooser of the sellers: the index chosen, -1 cancelled.
    std::function<int(const QStringList &texts)> ChooseSeller;
    // The line the touch window kept before its grid scrolled (0-based), taken
    // by EnterHook while UseKeptLine is set.
    qint32 KeptLineIndex = -1;
    bool UseKeptLine = false;

private:
    fb::Transaction &m_transaction;
    T_Retail &m_engine;
};
