/*
 * Holds the receipt being rung up as one fixed state record plus two growing lists, sale lines and
 * payments, and applies each change to them directly. The header's SaleCount and PaymentCount are
 * 1-based positions kept beside the lists: some calls set them from the list size, others leave
 * that to the caller through PointAtLine and PointAtPayment. Sale lines are held by pointer and
 * payments by value, which decides how long a reference handed out stays good. The free function
 * at the end folds corrections into the sales they belong to.
 */
#include "TRetailReceipt.h"

#include "TRetailSession.h"
#include "TRetailTotals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

const TSaleLine *TRetailReceipt::CurrentLine() const
{
    // SaleCount counts from 1, so 3 means index 2. It is checked against the list because AddLine,
    // RestoreLines and PointAtLine can leave the two apart; 0 or a position past the end gives
    // null.
    const qint32 n = Status.Receipt.SaleCount;
    if (n < 1 || std::size_t(n) > SaleLines.size())
        return nullptr;
    return SaleLines[std::size_t(n - 1)].get();
}

TSaleLine *TRetailReceipt::OpenLineForEntry(const TRetailReceiptKey &)
{
    // Casting const away is allowed here because the lines themselves are not const objects;
    // CurrentLine only adds it. The position check is shared this way, and the null for no line as
    // well.
    return const_cast<TSaleLine *>(std::as_const(*this).CurrentLine());
}

bool TRetailReceipt::SaleHasLines() const
{
    return std::any_of(SaleLines.cbegin(), SaleLines.cend(), [](const auto &line) { return line->rec.Committed != 0; });
}

double TRetailReceipt::SumByItem(const QString &code) const
{
    // Open lines count too, not just committed ones, and quantities are added with their sign.
    double sum = 0.0;
    for (const auto &line : SaleLines) {
        if (line->rec.Code.text() == code)
            sum += line->rec.Quantity;
    }
    return sum;
}

TCardRec TRetailReceipt::CardCustomer() const
{
    TCardRec card;
    // The state record keeps the card as raw bytes, so it is copied out rather than read through a
    // cast pointer. The check on sizes also covers SetCardCustomer, which copies the same number
    // of bytes the other way.
    static_assert(sizeof card == sizeof Status.Customer);
    std::memcpy(static_cast<void *>(&card), Status.Customer, sizeof card);
    return card;
}

void TRetailReceipt::Clear(const TRetailReceiptKey &)
{
    // Only the receipt's own part of the state record is reset. The till's state, the operator's
    // log-in and the fiscal mode stay, so the next receipt can start in the same session; ClearAll
    // wipes those too.
    m_cashMovement = false;
    m_countsDrawer = false;
    ClearRecord(Status.Receipt);
    std::memset(Status.Customer, 0, sizeof Status.Customer);
    Status.EndKind = ReceiptEndKind::Open;
    SaleLines.clear();
    PaymentLines.clear();
}

void TRetailReceipt::ClearStatus(const TRetailReceiptKey &)
{
    // Lines, payments and the two cash movement flags are left as they are; ClearAll drops them as
    // well.
    ClearRecord(Status);
}

void TRetailReceipt::ClearAll(const TRetailReceiptKey &)
{
    m_cashMovement = false;
    m_countsDrawer = false;
    ClearRecord(Status);
    SaleLines.clear();
    PaymentLines.clear();
}

void TRetailReceipt::ChangeState(RetailState state, const TRetailReceiptKey &)
{
    Status.State = state;
}

void TRetailReceipt::TakeTransactionType(const TRetailTransType &type, bool training, const TRetailReceiptKey &)
{
    Status.FiscalMode = type.FiscalMode;
    TReceiptRec &receipt = Status.Receipt;
    receipt.TransType = type.Id;
    receipt.TransName.setText(type.Name);
    receipt.TransSeries = type.Series;
    receipt.ReceiptKind = type.ReceiptKind;
    receipt.CheckAfm = type.CheckAfm;
    // Training changes only this field: the fiscal mode above is taken from the type either way.
    receipt.Fiscal = training ? 0 : type.Fiscal;
    receipt.Packing = type.Packing;
    receipt.EnableInvoice = type.EnableInvoice;
    receipt.ShowDiscounts = type.ShowDiscounts;
    receipt.Print = type.Print;
    receipt.ReqCode = type.ReqCode;
}

void TRetailReceipt::MarkDeviceReceiptOpen(bool open, const TRetailReceiptKey &)
{
    Status.DeviceReceiptOpen = open ? 1 : 0;
}

void TRetailReceipt::SendAllAtClosing(const TRetailReceiptKey &)
{
    // NoDevice must survive, otherwise a receipt that has no device would be queued for one at
    // closing.
    if (Status.FiscalMode != ReceiptFiscalMode::NoDevice)
        Status.FiscalMode = ReceiptFiscalMode::AtClosing;
}

void TRetailReceipt::SetFiscalMode(ReceiptFiscalMode mode, const TRetailReceiptKey &)
{
    Status.FiscalMode = mode;
}

void TRetailReceipt::EndAs(ReceiptEndKind kind, const TRetailReceiptKey &)
{
    Status.EndKind = kind;
}

void TRetailReceipt::MarkVoid(bool voided, const TRetailReceiptKey &)
{
    Status.Receipt.VoidMark = voided ? 1 : 0;
}

void TRetailReceipt::MarkStored(const TRetailReceiptKey &)
{
    Status.Receipt.Stored = 1;
}

void TRetailReceipt::SetReceiptNo(const QString &number, const TRetailReceiptKey &)
{
    Status.Receipt.ReceiptNo.setText(number);
}

void TRetailReceipt::TakeDocumentKind(qint32 kind, const TRetailReceiptKey &)
{
    Status.Receipt.ReceiptKind = kind;
}

void TRetailReceipt::SetReceiptDate(double day, const TRetailReceiptKey &)
{
    Status.Receipt.ReceiptDate = day;
}

void TRetailReceipt::SetPaid(double paid, const TRetailReceiptKey &)
{
    Status.Receipt.Paid = paid;
}

void TRetailReceipt::PointAtLine(qint32 n, const TRetailReceiptKey &)
{
    Status.Receipt.SaleCount = n;
}

void TRetailReceipt::PointAtPayment(qint32 n, const TRetailReceiptKey &)
{
    Status.Receipt.PaymentCount = n;
}

void TRetailReceipt::Recalc(TRetailTotals &totals, const TRetailReceiptKey &)
{
    totals.Recalc(Status.Receipt, SaleLines);
}

void TRetailReceipt::TakeLoginBytes(const void *bytes, std::size_t size, const TRetailReceiptKey &)
{
    // Copies over the start of the record in place, so what lies behind the given size keeps its
    // value. The size is capped at the record, and the buffer must hold at least the bytes copied.
    std::memcpy(static_cast<void *>(&Status), bytes, std::min(size, sizeof Status));
}

void TRetailReceipt::ForgetLogin(std::size_t size, const TRetailReceiptKey &)
{
    std::memset(static_cast<void *>(&Status), 0, std::min(size, sizeof Status));
}

void TRetailReceipt::SetOperatorSecrets(const QString &key, const QString &salt, const TRetailReceiptKey &)
{
    Status.UserKey.setText(key);
    Status.UserSalt.setText(salt);
}

void TRetailReceipt::SetCardCustomer(const TCardRec &card, const TRetailReceiptKey &)
{
    std::memcpy(Status.Customer, static_cast<const void *>(&card), sizeof Status.Customer);
}

void TRetailReceipt::SetCustomerTaxId(const QString &taxId, const TRetailReceiptKey &)
{
    Status.Receipt.TransCustomerAfm.setText(taxId);
}

void TRetailReceipt::SetCustomerId(qint32 id, const TRetailReceiptKey &)
{
    Status.Receipt.CustomerId = id;
}

void TRetailReceipt::SetCustomerDiscount(double percent, const TRetailReceiptKey &)
{
    Status.Receipt.CustomerDiscount = percent;
}

void TRetailReceipt::SetTransactionType(qint32 type, const TRetailReceiptKey &)
{
    Status.Receipt.TransType = type;
}

void TRetailReceipt::SetSeller(const QString &code, const QString &name, const TRetailReceiptKey &)
{
    // Code and name share one field: the name starts right after the code's full fixed size,
    // however short the code is. The field is zeroed first so that nothing of an earlier seller
    // remains behind them.
    ShortString<5> sellerCode;
    ShortString<39> sellerName;
    sellerCode.setText(code);
    sellerName.setText(name);
    char *target = Status.Receipt.Seller;
    std::memset(target, 0, sizeof Status.Receipt.Seller);
    std::memcpy(target, static_cast<const void *>(&sellerCode), sizeof sellerCode);
    std::memcpy(target + sizeof sellerCode, static_cast<const void *>(&sellerName), sizeof sellerName);
}

void TRetailReceipt::OpenLine(const TRetailReceiptKey &)
{
    SaleLines.push_back(std::make_unique<TSaleLine>());
    Status.Receipt.SaleCount = qint32(SaleLines.size());
}

void TRetailReceipt::DropOpenLine(const TRetailReceiptKey &)
{
    // A committed last line stays. The counter is set in both cases: with three lines and the
    // third still open it becomes 2, and with no lines left it becomes 0, for which CurrentLine
    // gives null.
    if (!SaleLines.empty() && !SaleLines.back()->rec.Committed)
        SaleLines.pop_back();
    Status.Receipt.SaleCount = qint32(SaleLines.size());
}

void TRetailReceipt::AddLine(std::unique_ptr<TSaleLine> line, const TRetailReceiptKey &)
{
    // SaleCount does not move, unlike in OpenLine; a caller that wants the receipt to stand at
    // this line calls PointAtLine.
    SaleLines.push_back(std::move(line));
}

TSaleLine &TRetailReceipt::ChangeLine(std::size_t index, const TRetailReceiptKey &)
{
    // The index must be below the number of lines. The reference outlasts lines being added, since
    // the list holds pointers, but not the removal of this line.
    return *SaleLines[index];
}

void TRetailReceipt::SetLineAddOns(std::size_t index, const QByteArray &addOns, const TRetailReceiptKey &)
{
    SaleLines[index]->addOns = addOns;
}

void TRetailReceipt::SetLineAddOnLists(std::size_t index, std::optional<QList<TLineAddOn>> extras,
                                       std::optional<QList<TLineAddOn>> removals, const TRetailReceiptKey &)
{
    TSaleLine &line = *SaleLines[index];
    line.addOnExtras = std::move(extras);
    line.addOnRemovals = std::move(removals);
}

void TRetailReceipt::SetLineSeller(std::size_t index, qint32 id, const QString &code, const QString &name, const TRetailReceiptKey &)
{
    TSalesRec &line = SaleLines[index]->rec;
    line.SellerId = id;
    line.SellerCode.setText(code);
    line.SellerName.setText(name);
}

void TRetailReceipt::MarkConverted(std::size_t index, double quantity, const TRetailReceiptKey &)
{
    SaleLines[index]->convertedQuantity = quantity;
}

void TRetailReceipt::FillLine(std::size_t index, const TSalesRec &record, const TRetailReceiptKey &)
{
    // Replaces the record only; the add-ons and the converted quantity of the line stay. The
    // overload taking a TSaleLine replaces those too.
    SaleLines[index]->rec = record;
}

void TRetailReceipt::FillLine(std::size_t index, const TSaleLine &line, const TRetailReceiptKey &)
{
    *SaleLines[index] = line;
}

// The leading colons reach the free function, which the member of the same name would otherwise
// hide. SaleCount is not adjusted to the shorter list.
void TRetailReceipt::MergeLineCorrections(const TRetailReceiptKey &)
{
    ::MergeLineCorrections(SaleLines);
}

void TRetailReceipt::AddPayment(const TPayLineRec &payment, const TRetailReceiptKey &)
{
    PaymentLines.push_back(payment);
}

void TRetailReceipt::InsertPaymentByJournalPos(const TPayLineRec &payment, const TRetailReceiptKey &)
{
    // Relies on the payments being in ascending journal position. With 3 and 7 present, 5 goes in
    // before 7; an equal position goes in after the one already there, and the highest goes last.
    const auto at = std::find_if(PaymentLines.begin(), PaymentLines.end(),
        [&payment](const TPayLineRec &p) { return p.JournalPos > payment.JournalPos; });
    PaymentLines.insert(at, payment);
}

QList<qint32> TRetailReceipt::HeldVouchers() const
{
    QList<qint32> held;
    for (const TPayLineRec &payment : PaymentLines) {
        if (payment.VoucherId > 0)
            held << payment.VoucherId;
    }
    return held;
}

void TRetailReceipt::DropLastPayment(const TRetailReceiptKey &)
{
    // There must be a payment to drop, and PaymentCount is left to the caller, unlike in
    // DropPayment.
    PaymentLines.pop_back();
}

void TRetailReceipt::DropPayment(std::size_t index, const TRetailReceiptKey &)
{
    if (index >= PaymentLines.size())
        return;
    // Later payments move down by one, so a caller dropping several by index has to go from the
    // last to the first.
    PaymentLines.erase(PaymentLines.begin() + std::ptrdiff_t(index));
    Status.Receipt.PaymentCount = qint32(PaymentLines.size());
}

void TRetailReceipt::DropPayments(const TRetailReceiptKey &)
{
    PaymentLines.clear();
    Status.Receipt.PaymentCount = 0;
}

TPayLineRec &TRetailReceipt::ChangePayment(std::size_t index, const TRetailReceiptKey &)
{
    // Payments are stored by value: adding, inserting or dropping one can invalidate this
    // reference, so it should not be kept across such a call.
    return PaymentLines[index];
}

void TRetailReceipt::TakeCashMovement(qint32 series, double day, const TPayLineRec &payment, bool countsDrawer,
                                      const TRetailReceiptKey &)
{
    m_cashMovement = true;
    m_countsDrawer = countsDrawer;
    TReceiptRec &receipt = Status.Receipt;
    receipt.TransSeries = series;
    // Total and Paid both take the payment's amount, so nothing remains to be paid.
    receipt.Total = payment.Amount;
    receipt.ReceiptNo.setText(QStringLiteral("000001"));
    receipt.ReceiptDate = day;
    PaymentLines.push_back(payment);
    receipt.PaymentCount = qint32(PaymentLines.size());
    receipt.Paid = payment.Amount;
}

void TRetailReceipt::TakeDrawerCount(double amount, const TRetailReceiptKey &)
{
    // Leaves any receipt alone that is not a closing by drawer count, so a typed amount is never
    // overwritten. Payment and header change together to keep the movement paid in full.
    if (!CountsDrawer() || PaymentLines.empty())
        return;
    TPayLineRec &payment = PaymentLines.front();
    payment.Amount = payment.CurrencyAmount = payment.Value = amount;
    Status.Receipt.Total = amount;
    Status.Receipt.Paid = amount;
}

void TRetailReceipt::RestoreStatus(const TStatusRec &status, const TRetailReceiptKey &)
{
    Status = status;
    // These slots are cleared after the copy, since the copy brings along whatever the record read
    // back had in them.
    Status.unused702 = 0;
    std::memset(Status.unused704, 0, sizeof Status.unused704);
    Status.Receipt.TransTextSlot = 0;
}

void TRetailReceipt::RestoreLines(std::vector<std::unique_ptr<TSaleLine>> lines, std::vector<TPayLineRec> payments, const TRetailReceiptKey &)
{
    SaleLines = std::move(lines);
    PaymentLines = std::move(payments);
}

void MergeLineCorrections(std::vector<std::unique_ptr<TSaleLine>> &lines)
{
    std::size_t i = 0;
    while (i < lines.size()) {
        const TSalesRec &line = lines[i]->rec;
        const bool correction = line.Kind == SaleLineKind::Void || line.Kind == SaleLineKind::Refund;
        const bool discount = IsItemDiscountKind(line.Kind);
        // A partner equal to i means none was found, as the search looks only at earlier lines.
        std::size_t partner = i;
        if (correction || discount) {
            for (std::size_t j = 0; j < i; ++j) {
                if (lines[j]->rec.Kind == SaleLineKind::Sale && lines[j]->rec.PriceId == line.PriceId) {
                    partner = j;
                    break;
                }
            }
        }
        if (partner == i) {
            ++i;
            continue;
        }
        TSalesRec &sale = lines[partner]->rec;
        // Void and refund quantities carry their own sign, so adding them reduces the sale. A
        // discount line changes the amounts but not the quantity.
        if (correction)
            sale.Quantity += line.Quantity;
        sale.Value += line.Value;
        sale.Amount += line.Amount;
        sale.NetDiscount += line.NetDiscount;
        sale.NetAmount += line.NetAmount;
        const double gross = sale.Price * sale.Quantity;
        // At price 2.00 and quantity 3 gross is 6.00; a discount line of -0.60 brings the value to
        // 5.40 and the percentage to 10. A gross of zero is skipped to avoid dividing by it.
        if (discount && gross != 0.0)
            sale.ShownDiscountPercent = (1.0 - sale.Value / gross) * 100.0;
        // From here on the correction's record is gone, but sale stays valid because erasing moves
        // the pointers, not the records. Index i now names the following line, so it is not
        // advanced.
        lines.erase(lines.begin() + std::ptrdiff_t(i));
        // Quantities are doubles, so a sale voided in full may miss zero by a rounding remainder.
        if (correction && std::fabs(sale.Quantity) < 0.0001) {
            lines.erase(lines.begin() + std::ptrdiff_t(partner));
            // The partner stood before i, so its removal shifts the rest once more. With a sale at
            // 0, its void at 1 and another line at 2, that line ends at 0; without the step back
            // it would be passed over.
            --i;
        }
    }
}

