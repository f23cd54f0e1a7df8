/*
 * Takes a typed or scanned code to a committed sale line, and voids lines again. SellCode
 * classifies the code, looks the item up and fills the line; CommitLine then runs CheckSaleLine,
 * which journals and sends the line, and CommitSaleLine, which marks it committed and rewrites its
 * record. A void is a new line copied from the voided one and goes through the same CommitLine.
 * The lines belong to the receipt object and are changed through it; line numbers count from 1,
 * while indexes and journal calls count from 0. LineCommitMode and LineCommitKind carry state
 * between CommitLine and SellComponents, whose replayed keys can lead back into CommitLine.
 */
#include "TRetailLineEntry.h"
#include "TRetailJournal.h"
#include "TRetailLoyalty.h"
#include "TRetailReceipt.h"
#include "TRetailSession.h"
#include "TRetailStationSettings.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"
#include "core/ModalResult.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <utility>

using RetailTexts::tr;

namespace {

using S = RetailState;

// A number in the shortest general form with the decimal comma.
QString GeneralNumber(double x)
{
    // Format 'g' with 15 digits drops trailing zeros and binary noise: 2.50 gives "2,5" and 0.1 +
    // 0.2 gives "0,3".
    return QString::number(x, 'g', 15).replace(u'.', u',');
}

} // namespace

// Walks the patterns in table order and returns the kind of the first one that fits, with its
// index in pattern. The letter kinds 5, 6 and 7 and the result 0 leave pattern at -1, so a caller
// may index BarcodePatterns only after a kind that came from the table.
qint32 TRetailLineEntry::DetectBarcodeKind(const QString &code, qint32 &pattern) const
{
    pattern = -1;
    for (std::size_t i = 0; i < m_lineSettings.BarcodePatterns.size(); ++i) {
        const TBarcodePattern &entry = m_lineSettings.BarcodePatterns[i];
        if (entry.Prefix.isEmpty())
            continue;
        if (!code.startsWith(entry.Prefix)) {
            const QChar first = code.isEmpty() ? QChar() : code.at(0);
            // Latin R and Greek rho are separate characters, so both are tested, in either case.
            if (first == u'R' || first == u'r' || first == u'Ρ' || first == u'ρ')
                return 5;
            if (first == u'B' || first == u'b')
                return 6;
            if (first == u'S' || first == u's')
                return 7;
            continue;
        }
        // A matching prefix is not enough for kinds other than 4: a code below 12 characters is
        // too short for them, and the search goes on with the next pattern.
        if (entry.Kind != 4 && code.size() < 12)
            continue;
        pattern = qint32(i);
        return entry.Kind;
    }
    return 0;
}

// Returns 1 when an item was put on line n, -1 when none was found, 0 for kinds 3 and 6, which are
// left alone here, 3 when the code was handled as a loyalty card or a recall, and 7 for a seller.
// Codes that are not items return before any look-up, so they never touch the sale line.
qint32 TRetailLineEntry::SellCode(const QString &code, qint32 n)
{
    qint32 pattern = -1;
    switch (DetectBarcodeKind(code, pattern)) {
    case 3:
    case 6:
        return 0;
    case 4:
        m_loyalty.FindLoyaltyCard(code);
        return 3;
    case 5:
        m_session.RecallByBarcode(code);
        return 3;
    case 7:
        m_session.ApplySeller(code.mid(1));
        return 7;
    default:
        break;
    }
    TItemRec item;
    qint32 kind = 0;
    double weight = 1.0;
    double value = 1.0;
    const qint32 result = LookupItem(code, item, kind, weight, value);
    if (result == -1)
        OfferNewItem(code);
    else if (result == 1 && kind != 4)
        FillSaleLine(n, item, kind, weight, value);
    // LookupItem also answers 1 when a retried form of the code turned out to be a loyalty card.
    // The item is then empty, so no line is filled and the caller gets 3, as for a card recognised
    // at once.
    return result == 1 && kind == 4 ? 3 : result;
}

// Looks the code up, then varied forms of it, until the host answers something other than -1 or
// the forms run out. On return, kind, weight and value belong to the form tried last, which need
// not be the typed one.
qint32 TRetailLineEntry::LookupItem(const QString &typed, TItemRec &item, qint32 &kind, double &weight, double &value)
{
    const qsizetype size = typed.size();
    // The check digit is tested by length: character 0 of BarcodeCheck switches it for 13 digits,
    // character 1 for 8 and character 2 for 14. A setting shorter than that leaves the test off.
    const auto switchOn = [this](qsizetype i) { return i < m_lineSettings.BarcodeCheck.size() && m_lineSettings.BarcodeCheck.at(i) == u'1'; };
    const bool checked = (size == 13 && switchOn(0)) || (size == 8 && switchOn(1)) || (size == 14 && switchOn(2));
    if (checked && !(IsDigits(typed) && CheckDigitOk(typed))) {
        m_engine.TellCashier(tr("Λανθασμένη ανάγνωση είδους"), tr("ΛΑΝΘΑΣΜΕΝΟ ΕΙΔΟΣ"), QString(), 2);
        return -1;
    }
    QString code = typed;
    qint32 result = -1;
    for (qint32 attempt = 0;; ++attempt) {
        // Each form of the code may match another pattern, so nothing derived from the previous
        // form may remain.
        weight = 1.0;
        value = 1.0;
        kind = 0;
        qint32 pattern = -1;
        if (code.size() > 11) {
            kind = DetectBarcodeKind(code, pattern);
            double number = 0.0;
            // Characters 8 to 12 hold the weight or the value. With kind 1 and a factor of 0.001,
            // "2112345012506" gives "01250", a weight of 1.25; with kind 2 and a factor of 0.01
            // the same digits give a value of 12.50. The two kinds come from the table alone, so
            // pattern is a valid index here.
            if ((kind == 1 || kind == 2) && ParseNumber(code.mid(7, 5), number)) {
                const double factor = m_lineSettings.BarcodePatterns[std::size_t(pattern)].Factor;
                if (kind == 1)
                    weight = RoundToDigits(3, number * factor);
                else
                    value = RoundToDigits(m_settings.CurrencyDecimals, number * factor);
            }
        }
        if (kind == 4 && code.size() == 13) {
            m_loyalty.FindLoyaltyCard(code);
            return 1;
        }
        result = FindByCode(code, kind, attempt, item);
        if (result != -1 || !NextRetryCode(code, attempt))
            return result;
    }
}

qint32 TRetailLineEntry::FindByCode(const QString &code, qint32 kind, qint32 attempt, TItemRec &item)
{
    const auto find = [&](const QString &text, qint32 mode) {
        // The item is emptied before each question, so a failed look-up cannot leave fields behind
        // for the next one.
        item = TItemRec();
        return m_engine.Host().FindItem(text, mode, item);
    };
    // A weight or value code differs from label to label, so the item is sought by its fixed part:
    // for "2112345012506" first "12345", then, unless that answers 1, the leading "2112345".
    if (kind == 1 || kind == 2) {
        const qint32 result = find(code.mid(2, 5), 1);
        return result == 1 ? result : find(code.left(7), 0);
    }
    qint32 result = find(code, 1);
    // The extra forms are tried for the code as typed and not for the retries. A 13-character code
    // is sought once more without its last character, the check digit of an EAN-13.
    if (result != 1 && attempt == 0) {
        if (code.size() == 12)
            result = find(code, 0);
        else if (code.size() == 13)
            result = find(code.left(12), 1);
    }
    return result;
}

// Gives the next form to try: first all leading zeros go, then one zero is put back per attempt
// until the code would pass 13 characters. "0012345" is followed by "12345", "012345", "0012345"
// and so on. Stripping must happen at attempt 0 alone, or the added zeros would be removed again
// and the loop in LookupItem would not end.
bool TRetailLineEntry::NextRetryCode(QString &code, qint32 attempt)
{
    if (attempt == 0) {
        while (code.startsWith(u'0'))
            code.remove(0, 1);
    } else {
        code.prepend(u'0');
    }
    return code.size() <= 13 && !code.contains(u'*');
}

void TRetailLineEntry::FillSaleLine(qint32 n, const TItemRec &item, qint32 kind, double weight, double value)
{
    if (m_receipt.Lines().empty())
        m_engine.BeginNewLine();
    if (m_receipt.Lines().empty())
        return;
    // A number outside 1 to the line count, such as 0, means the last line.
    const qint32 number = n > 0 && std::size_t(n) <= m_receipt.Lines().size() ? n : qint32(m_receipt.Lines().size());
    TSaleLine &line = m_receipt.ChangeLine(std::size_t(number - 1), {});
    TSalesRec &r = line.rec;
    r.PriceId = item.PriceId;
    r.ItemId = item.ItemId;
    std::copy(item.Features.begin(), item.Features.end(), r.Features);
    r.ItemType = item.ItemType;
    r.Code.setText(item.Barcode);
    r.Text1.setText(item.Text1);
    r.Description.setText(item.Description);
    r.Text3.setText(item.Text3);
    r.Text4.setText(item.Text4);
    r.Text2.setText(item.Text2);
    r.VatCode = VatCodeByte(item.VatCode);
    r.VatRate = item.VatRate;
    r.Department = item.Department;
    r.PointsPerUnit = item.Points;
    r.StickerPrice = item.StickerPrice;
    r.StickerMode = item.StickerMode;
    line.color = item.Color;
    line.size = item.Size;
    line.components = item.Components;
    r.OrderLimit = item.OrderLimit;
    r.GiftGroupId = item.GiftGroupId;
    r.VexCode.setText(item.VexCode);
    r.FctCode.setText(item.FctCode);
    // A price entered before the item stays; the item's own price is used when the line's price
    // rounds to zero in the currency. The quantity below follows the same idea, with 1 as its
    // default.
    if (RoundToDigits(m_settings.CurrencyDecimals, r.Price) == 0.0)
        r.Price = item.Price;
    if (SignWithTolerance(r.Quantity) == 0)
        r.Quantity = 1.0;
    if (item.FixQuantity > 0)
        r.Quantity *= item.FixQuantity;
    // A weight multiplies the quantity already there: 2 pieces of 1.25 give 2.5. A value replaces
    // it: 5.00 at a price of 2.50 gives 2.000. This must come after the price is settled, and a
    // zero price is skipped because it would be the divisor.
    if (kind == 1)
        r.Quantity = RoundToDigits(3, r.Quantity * weight);
    else if (kind == 2 && r.Price != 0.0)
        r.Quantity = RoundToDigits(3, value / r.Price);
    m_engine.RecalcSaleLine(number);
    qint32 changed = number;
    m_engine.Host().SaleLineChanged(changed);
}

// Asks until the price is acceptable or the cashier cancels, which returns false and leaves the
// line unchanged. The line passed in must be the current one, because the recalculation below
// addresses it by SaleCount.
bool TRetailLineEntry::AskLinePrice(TSaleLine &line)
{
    T_RMessage message;
    SetMessage(tr("Τιμή είδους"), tr("ΤΙΜΗ ΕΙΔΟΥΣ:"), QString(), 0, message);
    for (;;) {
        QString answer;
        if (!m_engine.AskInput(message, answer, 4))
            return false;
        // An empty answer counts as a price of 0, which is accepted unless zero values are
        // forbidden; otherwise the question is put again.
        if (answer.isEmpty())
            answer = QStringLiteral("0");
        double price = 0.0;
        if (!ParseNumber(CommaToPoint(answer), price) || price < 0 || (m_lineSettings.ZeroValueForbidden && price <= 0))
            continue;
        // The limit applies to the whole line, not the unit price: with a limit of 1000 and a
        // quantity of 3, a price of 400 makes 1200 and is asked again. A limit of 0 switches the
        // test off.
        if (m_lineSettings.LineValueLimit > 0 && line.rec.Quantity * price > m_lineSettings.LineValueLimit) {
            m_engine.TellCashier(tr("Υπέρβαση Ορίου Αξίας Πώλησης"), tr("ΥΠΕΡΒΑΣΗ ΑΞΙΑΣ"), QString(), 2);
            continue;
        }
        const TSalesRec backup = line.rec;
        line.rec.Price = price;
        UpdateSaleLine(m_receipt.Header().SaleCount, backup);
        return true;
    }
}

// Returns true once the line may be committed. The tests that merely refuse come first, then the
// questions to the cashier, and the steps with lasting effect, opening the device receipt and
// journaling and sending the line, come last, so that a refused line leaves no trace there.
bool TRetailLineEntry::CheckSaleLine()
{
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (!current)
        return false;
    TSaleLine &line = *current;
    TSalesRec &r = line.rec;
    // The tests below read Value, so the line is computed first.
    m_engine.RecalcSaleLine(m_receipt.Header().SaleCount);
    const auto refuse = [this](const QString &text, const QString &line1) {
        m_engine.TellCashier(text, line1, QString(), 2);
        return false;
    };
    qint32 slot = 0;
    // A discount on the total needs no VAT slot of its own; any other kind must have a VAT letter
    // the engine knows.
    if (r.Kind != SaleLineKind::TotalDiscount && !m_engine.FindVatSlot(VatCodeText(r.VatCode), slot))
        return refuse(tr("Δεν υπάρχει κατηγορία ΦΠΑ στο είδος"), tr("AΝΥΠΑΡΚΤΟ ΦΠΑ"));
    if (r.Kind == SaleLineKind::Sale && r.Value < 0)
        return refuse(tr("Αρνητική Αξία Πώλησης"), tr("ΑΡΝΗΤΙΚΗ ΠΩΛΗΣΗ"));
    if (r.Kind == SaleLineKind::Sale && m_lineSettings.LineQuantityLimit > 0 && r.Quantity > m_lineSettings.LineQuantityLimit)
        return refuse(tr("Υπέρβαση Ορίου Ποσότητας Πώλησης"), tr("ΥΠΕΡΒΑΣΗ ΠΟΣΟΤΗΤΑΣ"));
    if (r.Kind == SaleLineKind::Sale && m_lineSettings.LineValueLimit > 0 && r.Value > m_lineSettings.LineValueLimit)
        return refuse(tr("Υπέρβαση Ορίου Αξίας Πώλησης"), tr("ΥΠΕΡΒΑΣΗ ΑΞΙΑΣ"));
    if (IsItemDiscountKind(r.Kind) && SignWithTolerance(r.Value) == 0)
        return refuse(tr("Μηδενική έκπτωση"), tr("ΜΗΔΕΝΙΚΗ ΕΚΠΤΩΣΗ"));
    // A discount line carries a negative value, so one above zero would raise the receipt and is
    // refused.
    if (IsItemDiscountKind(r.Kind) && SignWithTolerance(r.Value) > 0)
        return refuse(tr("Αρνητική έκπτωση"), tr("ΑΡΝΗΤΙΚΗ ΕΚΠΤΩΣΗ"));
    if (m_lineSettings.SafetyLimitMode != 0 && r.OrderLimit > 0) {
        // The stock is asked only when the item has a safety limit to compare with.
        const double stock = m_engine.HostAnswers(RetailHostCall::GetItemStock) ? m_engine.Host().GetItemStock(r.ItemId) : 0.0;
        const double available = m_engine.HostAnswers(RetailHostCall::GetItemStock) ? stock - m_receipt.SumByItem(r.Code.text()) : 0.0;
        // Reaching the limit counts as passing it: a stock of 10 with 7 summed on this receipt
        // leaves 3, which triggers a limit of 3. Mode 3 lets the cashier decide, mode 1 shows an
        // error and refuses the line, and other nonzero modes warn and go on.
        if (available <= r.OrderLimit) {
            T_RMessage message;
            const QString limit = GeneralNumber(r.OrderLimit);
            if (m_lineSettings.SafetyLimitMode == 3) {
                SetMessage(tr("Όριο Ασφαλείας : ") + limit + QStringLiteral("\r\n") + tr("Διαθέσιμο Υπόλ. : ")
                        + GeneralNumber(stock) + tr("  Νέο Υπόλ. : ") + GeneralNumber(available)
                        + QStringLiteral("\r\n") + tr("Υπέρβαση Ορίου.   Να συνεχιστεί η πώληση;"),
                    tr("ΥΠΕΡΒΑΣΗ ΑΣΦΑΛΕΙΑΣ"), QString(), 1, message);
                if (!m_engine.Ask(message, 2))
                    return false;
            } else {
                SetMessage(tr("Υπέρβαση Ορίου Ασφαλείας \r\nΌριο Ασφαλείας : ") + limit + QStringLiteral("\r\n")
                        + tr("Διαθέσιμο Υπόλοιπο : ") + GeneralNumber(stock) + tr("  Νέο Υπόλοιπο : ")
                        + GeneralNumber(available),
                    tr("ΥΠΕΡΒΑΣΗ ΑΣΦΑΛΕΙΑΣ"), QString(), m_lineSettings.SafetyLimitMode == 1 ? 2 : 1, message);
                m_engine.ShowMessage(message);
                if (m_lineSettings.SafetyLimitMode == 1)
                    return false;
            }
        }
    }
    const bool zeroKind
        = r.Kind == SaleLineKind::Sale || (m_lineSettings.SafetyLimitMode == 0 && r.Kind == SaleLineKind::Refund);
    if (SignWithTolerance(r.Value) == 0 && (m_receipt.State() == S::Free || m_receipt.State() == S::Sales) && zeroKind) {
        // With the lowest bit of PriceFlags set, the cashier is not asked for a price: a zero
        // value is either refused or taken as it is, depending on ZeroValueForbidden. With the bit
        // clear, cancelling the price question refuses the line.
        if (m_lineSettings.PriceFlags & 1) {
            if (m_lineSettings.ZeroValueForbidden)
                return refuse(tr("Μηδενική Αξία Πώλησης"), tr("ΜΗΔΕΝΙΚΗ ΠΩΛΗΣΗ"));
        } else if (!AskLinePrice(line)) {
            return false;
        }
    }
    if (r.PriceId != 0) {
        const qint32 kind = m_receipt.Header().ReceiptKind;
        // An item of type 3 fits receipt kinds 49 and 149, and any other type fits every kind but
        // 49, so 149 takes both. A line that does not fit is never taken here; when a second
        // transaction is set, its index is handed to the window.
        const bool ok = r.ItemType == 3 ? (kind == 49 || kind == 149) : kind != 49;
        if (!ok) {
            if (m_settings.SecondTransaction >= 1)
                m_engine.Request(RetailRequest::WaitingLine, QString::number(m_receipt.Header().SaleCount - 1));
            else
                refuse(tr("Δεν έχει ορισθεί δεύτερος τύπος συναλλαγής."), tr("ΛΑΝΘΑΣΜΕΝΟ ΕΙΔΟΣ"));
            return false;
        }
    }
    std::copy(std::begin(m_receipt.Header().GrossByVat), std::end(m_receipt.Header().GrossByVat), GrossBeforeLine.begin());
    T_RMessage message;
    const bool receiptOk = m_engine.CheckReceiptTrustingCommitted(message);
    if (!receiptOk) {
        m_engine.ShowMessage(message);
        return false;
    }
    // A line the journal cannot keep is not taken.
    if (!m_journal.JournalReady())
        return false;
    // The first line opens the receipt on the device; after CommitSaleLine has set the state to
    // Sales, later lines skip this.
    if (m_receipt.State() == S::Free && !m_engine.OpenDeviceReceipt())
        return false;
    // A failure here returns false with the line still uncommitted, so CommitLine does not go on
    // to commit it.
    if (!r.Committed) {
        m_engine.ShowSaleLine(line);
        if (!m_journal.JournalThenSend(JournalRecord::SaleLine, m_receipt.Header().SaleCount - 1, RetailRequest::SendSaleLine))
            return false;
    }
    return true;
}

// Expects that CheckSaleLine has just accepted the same line. The committed flag is set before the
// totals are computed and the other lines are brought up to date.
bool TRetailLineEntry::CommitSaleLine()
{
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (!current)
        return false;
    TSaleLine &line = *current;
    line.rec.Committed = 1;
    m_engine.ComputeTotalsTrustingCommitted();
    m_engine.Request(RetailRequest::TransactionChanged);
    RepriceLines();
    if (GiftsSuspended) {
        line.rec.IsGiftLine = 0;
    } else {
        // A line committed while a gift group is in progress is itself a gift and takes over the
        // links of what was used for it. An ordinary sale instead gets fresh links to the rules it
        // could serve later.
        line.rec.IsGiftLine = m_loyalty.GiftGroupInProgress() >= 0 ? 1 : 0;
        if (line.rec.IsGiftLine)
            line.giftLinks = m_loyalty.GiftTaken();
        else if (line.rec.Kind == SaleLineKind::Sale)
            BuildGiftLinks(line);
    }
    const qint32 index = m_receipt.Header().SaleCount - 1;
    // The record is written after the flag, the gift mark and the links are set, so that the
    // journal keeps the line in its final form.
    m_journal.WriteCommitted(JournalRecord::SaleLine, index, m_journal.TakeJournaledPosition(JournalRecord::SaleLine, index));
    m_engine.SetState(S::Sales);
    return true;
}

// Removes the last line if it is uncommitted and may be dropped; otherwise the receipt just points
// at its last line again. The result is true in both cases, so it does not tell whether a line
// went away.
bool TRetailLineEntry::DropOpenSaleLine()
{
    if (!m_receipt.Lines().empty() && !m_receipt.Lines().back().rec.Committed && CanDropSaleLine())
        m_receipt.DropOpenLine({});
    else
        m_receipt.PointAtLine(qint32(m_receipt.Lines().size()), {});
    return true;
}

bool TRetailLineEntry::UpdateSaleLine(qint32 n, const TSalesRec &)
{
    m_engine.RecalcSaleLine(n);
    qint32 changed = n;
    m_engine.Host().SaleLineChanged(changed);
    return true;
}

bool TRetailLineEntry::ChangeSaleLine(qint32 n, const TSaleLineEdit &edit)
{
    // Line numbers start at 1; a number outside the receipt is refused before anything changes.
    if (n <= 0 || std::size_t(n) > m_receipt.Lines().size())
        return false;
    TSalesRec &line = m_receipt.ChangeLine(std::size_t(n - 1), {}).rec;
    const TSalesRec backup = line;
    line.Code.setText(edit.Code.left(25));
    line.Description.setText(edit.Description.left(39));
    line.Quantity = edit.Quantity;
    line.Price = edit.Price;
    line.Value = edit.Value;
    line.PriceId = edit.PriceId;
    line.ItemId = edit.ItemId;
    if (UpdateSaleLine(n, backup))
        return true;
    line = backup;
    return false;
}

bool TRetailLineEntry::SetCurrentSaleLine(qint32 n)
{
    // Zero stands for the last line.
    m_receipt.PointAtLine(n != 0 ? n : qint32(m_receipt.Lines().size()), {});
    return true;
}

// Replaces the packed record and leaves what the line owns in memory, such as gift links,
// components and add-ons; the overload for a whole TSaleLine replaces those too.
void TRetailLineEntry::FillEnteredLine(const TSalesRec &record)
{
    if (TSaleLine *line = m_receipt.OpenLineForEntry({}))
        line->rec = record;
}

void TRetailLineEntry::FillEnteredLine(const TSaleLine &line)
{
    if (TSaleLine *entered = m_receipt.OpenLineForEntry({}))
        *entered = line;
}

void TRetailLineEntry::FillOpenLine(const TSalesRec &record)
{
    const std::size_t count = m_receipt.Lines().size();
    // A committed last line is never overwritten; the call then does nothing.
    if (count > 0 && !m_receipt.Lines().back().rec.Committed)
        m_receipt.ChangeLine(count - 1, {}).rec = record;
}

void TRetailLineEntry::KeepLineAddOns(std::size_t index, const QByteArray &addOns)
{
    m_receipt.SetLineAddOns(index, addOns, {});
    m_journal.WriteJournalAddOns();
}

void TRetailLineEntry::SetLineAddOnLists(std::size_t index, std::optional<QList<TLineAddOn>> extras,
                                         std::optional<QList<TLineAddOn>> removals)
{
    m_receipt.SetLineAddOnLists(index, std::move(extras), std::move(removals), {});
}

// The line number must be valid, as it is used as an index without a test. The seller is set
// before the journal write, so that the rewritten record already carries it.
void TRetailLineEntry::ApplyLineSeller(qint32 n, qint32 id, const QString &code, const QString &name)
{
    m_receipt.SetLineSeller(std::size_t(n - 1), id, code, name, {});
    const TSaleLine &line = m_receipt.Lines()[std::size_t(n - 1)];
    // A committed line is kept in the recovery journal with its seller.
    if (line.rec.Committed)
        m_journal.WriteJournal(JournalRecord::SaleLine, n - 1, line.rec.JournalPos);
}

void TRetailLineEntry::MarkConverted(std::size_t index, double quantity)
{
    m_receipt.MarkConverted(index, quantity, {});
}

// Sells the components of line n by replaying keys, as if the cashier had typed each quantity and
// code. For 2 units of an item with 0.5 of a component and two currency decimals, the replayed
// quantity is "1.00".
void TRetailLineEntry::SellComponents(qint32 n)
{
    if (n >= 1 && std::size_t(n) <= m_receipt.Lines().size() && !m_receipt.Lines()[std::size_t(n - 1)].components.isEmpty()) {
        // A copy: the replayed lines may drop the line that owns the list.
        const QList<TLineComponent> components = m_receipt.Lines()[std::size_t(n - 1)].components;
        const double quantity = m_receipt.Lines()[std::size_t(n - 1)].rec.Quantity;
        // While this is set, a CommitLine reached from the replayed keys keeps the present
        // LineCommitKind and does not expand components again. Both fields are cleared below even
        // when there was nothing to replay.
        LineCommitMode = true;
        m_engine.DropTypedKeys();
        for (const TLineComponent &component : components) {
            m_engine.ReplayKeys(QStringLiteral("[CANCEL]")
                + QString::number(RoundToDigits(m_settings.CurrencyDecimals, component.Quantity * quantity), 'f', m_settings.CurrencyDecimals)
                + QStringLiteral("[QUANTITY]") + component.Code + QStringLiteral("[ENTER]"));
        }
    }
    LineCommitMode = false;
    LineCommitKind = 0;
    if (m_lineSettings.ComponentsPopup)
        m_engine.Request(RetailRequest::EditMaterials, QString::number(n));
}

// Links the line to each gift rule it could count towards. The item's code decides first, and the
// features are tried only when the code has no entry; the first feature with an entry wins. Each
// entry found yields one link per detail row of its group, so 2 entries whose groups have 3 rows
// each give 6 links, all with quantity 0 and unused.
void TRetailLineEntry::BuildGiftLinks(TSaleLine &line)
{
    line.giftLinks.clear();
    qint32 first = -1;
    qint32 last = -1;
    if (!m_loyalty.Promotions().GiftItems.FindCodeRange(line.rec.Code.text(), first, last)) {
        bool found = false;
        for (const qint32 feature : line.rec.Features) {
            if (m_loyalty.Promotions().GiftItems.FindFeature(feature, first, last)) {
                found = true;
                break;
            }
        }
        if (!found)
            return;
        last = std::min(last, m_loyalty.Promotions().GiftItems.Count() - 1);
    }
    for (qint32 i = first; i <= last; ++i) {
        const qint32 group = m_loyalty.Promotions().GiftItems.Item(i)->GroupId;
        for (qint32 d = 0; d < m_loyalty.Promotions().GiftDetails.Count(); ++d) {
            const auto *detail = static_cast<const TGiftDetailRec *>(m_loyalty.Promotions().GiftDetails.Get(d));
            if (detail->GroupId == group)
                line.giftLinks.append(TGiftLink{detail->RuleId, detail->GroupId, 0.0, 0, 0});
        }
    }
}

// Appends a line that takes back the given quantity of line n. The price stays positive and the
// quantity carries the minus sign, so voiding 2 at 3.00 becomes -2 at 3.00. If the new line cannot
// be committed, it is dropped again.
void TRetailLineEntry::VoidOneLine(qint32 n, double quantity)
{
    m_engine.BeginNewLine();
    m_receipt.PointAtLine(qint32(m_receipt.Lines().size()), {});
    // Both references are taken after BeginNewLine, since adding a line could move the others.
    TSaleLine &current = m_receipt.ChangeLine(m_receipt.Lines().size() - 1, {});
    const TSaleLine &voided = m_receipt.Lines()[std::size_t(n - 1)];
    current.rec = voided.rec;
    current.giftLinks.clear();
    current.text5 = voided.text5;
    current.color = voided.color;
    current.size = voided.size;
    current.components.clear();
    TSalesRec &r = current.rec;
    r.Price = std::fabs(r.Price);
    r.Committed = 0;
    r.Quantity = -RoundToDigits(3, std::fabs(quantity));
    r.VoidOf = n;
    r.IsGiftLine = 0;
    // The copied counters describe what was voided or discounted on the original line, so the new
    // line starts without them.
    r.VoidedQuantity = 0.0;
    r.DiscountedValue = 0.0;
    r.Kind = VoidingKind(r.Kind);
    UpdateSaleLine(m_receipt.Header().SaleCount, voided.rec);
    // Forced, so the window is not asked whether the line may be committed.
    if (!CommitLine(true))
        DropOpenSaleLine();
}

// Voids a quantity of line n together with what depends on it: first the discounts applied to it,
// then the gifts it no longer supports, and the line itself last.
void TRetailLineEntry::VoidSaleLine(qint32 n, double quantity)
{
    if (n < 1 || std::size_t(n) > m_receipt.Lines().size())
        return;
    // Each void appends a line. Counting down from the length at the start leaves the indexes
    // ahead unchanged and never visits the new lines.
    for (qint32 i = qint32(m_receipt.Lines().size()); i > n; --i) {
        const TSalesRec &r = m_receipt.Lines()[std::size_t(i - 1)].rec;
        if (r.Committed && !r.IsGiftLine && (r.Kind == SaleLineKind::Sale || IsItemDiscountKind(r.Kind))
            && r.DiscountOf == n)
            VoidOneLine(i, r.Quantity);
    }
    TSalesRec &target = m_receipt.ChangeLine(std::size_t(n - 1), {}).rec;
    if (!target.IsGiftLine) {
        // Makes the quantity count as gone while the gifts are re-evaluated, although the void
        // line does not exist yet. It must be back at 0 before VoidOneLine copies the record, or
        // the void line would carry it too.
        target.VoidingQuantity = std::fabs(quantity);
        ReleaseGiftsOfLine(n - 1);
        // The line is fetched anew because releasing gifts can void gift lines, which adds lines
        // to the receipt.
        m_receipt.ChangeLine(std::size_t(n - 1), {}).rec.VoidingQuantity = 0.0;
        m_loyalty.RestartGiftScans();
    }
    VoidOneLine(n, quantity);
    m_engine.BeginNewLine();
    m_engine.Request(RetailRequest::DeleteMaterials, QString::number(n));
}

// Gives the sign of what is left after the voids and a further x. With quantity 5, voided 1,
// voiding 2 and x 3 the rest is -1, so the result is negative; 0 means that x is still just
// covered.
qint32 TRetailLineEntry::RemainingQuantity(const TSaleLine &line, double x) const
{
    return SignWithTolerance(line.rec.Quantity - line.rec.VoidedQuantity - line.rec.VoidingQuantity - x);
}

// Frees the gift rules that the line's remaining quantity no longer covers, has the gifts
// evaluated again and voids the gift lines that found no new support.
void TRetailLineEntry::ReleaseGiftsOfLine(qint32 index)
{
    if (index < 0 || std::size_t(index) >= m_receipt.Lines().size())
        return;
    const std::size_t count = m_receipt.Lines().size();
    TSaleLine &line = m_receipt.ChangeLine(std::size_t(index), {});
    // Links and quantities of the earlier lines change: the gift scans start over.
    m_loyalty.RestartGiftScans();
    for (TGiftLink &link : line.giftLinks) {
        // A link stays as long as the rest of the line covers the quantity tied to it: 3 tied out
        // of 5 survive a void of 2 but not of 3.
        if (RemainingQuantity(line, link.Quantity) >= 0)
            continue;
        link.Used = 0;
        for (std::size_t g = std::size_t(index) + 1; g < count; ++g) {
            TSaleLine &gift = m_receipt.ChangeLine(g, {});
            if (!gift.rec.IsGiftLine)
                continue;
            for (TGiftLink &given : gift.giftLinks) {
                if (given.RuleId != link.RuleId)
                    continue;
                // A gift may have drawn on several lines. Each link of the gift remembers which
                // line it drew on, and its quantity is given back there, never below zero, so that
                // the evaluation below can use it for other gifts.
                if (given.LineIndex >= 0 && std::size_t(given.LineIndex) < count) {
                    for (TGiftLink &source : m_receipt.ChangeLine(std::size_t(given.LineIndex), {}).giftLinks) {
                        if (source.RuleId == given.RuleId && source.GroupId == given.GroupId) {
                            source.Quantity -= given.Quantity;
                            if (source.Quantity <= 0)
                                source.Quantity = 0.0;
                        }
                    }
                }
                given.Quantity = 0.0;
                given.Used = 0;
            }
        }
    }
    m_loyalty.EvaluateGifts();
    // Runs after EvaluateGifts, which may have marked a gift's links as used again; the first link
    // decides for the whole gift line. Voiding a gift line does not lead back here, because
    // VoidSaleLine skips the release for gift lines.
    for (std::size_t g = std::size_t(index) + 1; g < m_receipt.Lines().size(); ++g) {
        const TSaleLine &gift = m_receipt.Lines()[g];
        if (!gift.rec.IsGiftLine || !gift.rec.Committed || gift.giftLinks.isEmpty() || gift.giftLinks.first().Used
            || SignWithTolerance(gift.rec.Quantity - gift.rec.VoidedQuantity) <= 0)
            continue;
        // Copied before the void, which adds lines and so could move the one the text is read
        // from.
        const QString description = gift.rec.Description.text();
        VoidSaleLine(qint32(g + 1), gift.rec.Quantity - gift.rec.VoidedQuantity);
        m_engine.TellCashier(tr("Προσοχη! Ακύρωση δώρου"), tr("ΑΚΥΡΩΣΗ ΔΩΡΟΥ"), description, 1);
    }
}

// Enters the discount by replaying keys, so it takes the same path as a typed one: 1.5 with two
// currency decimals becomes "1.50[DISCOUNT]", the code and "[ITEMCODE]". Keys already typed are
// dropped first, or they would run into the number.
void TRetailLineEntry::QueueDiscount(const QString &code, double value)
{
    if (TSaleLine *line = m_receipt.OpenLineForEntry({}))
        line->rec.Kind = SaleLineKind::Discount;
    m_engine.DropTypedKeys();
    m_engine.ReplayKeys(QString::number(RoundToDigits(m_settings.CurrencyDecimals, value), 'f', m_settings.CurrencyDecimals)
        + QStringLiteral("[DISCOUNT]") + code + QStringLiteral("[ITEMCODE]"));
}

void TRetailLineEntry::QueuePresent(const QString &code)
{
    if (TSaleLine *line = m_receipt.OpenLineForEntry({}))
        line->rec.Kind = SaleLineKind::Present;
    m_engine.DropTypedKeys();
    m_engine.ReplayKeys(QStringLiteral("[PRESENT]") + code + QStringLiteral("[ITEMCODE]"));
}

void TRetailLineEntry::QueueGiftDiscount(const QString &code, double value)
{
    if (TSaleLine *line = m_receipt.OpenLineForEntry({}))
        line->rec.Kind = SaleLineKind::GiftDiscount;
    m_engine.DropTypedKeys();
    m_engine.ReplayKeys(QString::number(RoundToDigits(m_settings.CurrencyDecimals, value), 'f', m_settings.CurrencyDecimals)
        + QStringLiteral("[GIFTDISCOUNT]") + code + QStringLiteral("[ITEMCODE]"));
}

// Goes by the item's code alone; unlike BuildGiftLinks it does not fall back on the features.
bool TRetailLineEntry::IsItemInGiftGroup(const TSaleLine &line, qint32 groupId) const
{
    qint32 first = -1;
    qint32 last = -1;
    if (!m_loyalty.Promotions().GiftItems.FindCodeRange(line.rec.Code.text(), first, last))
        return false;
    for (qint32 i = first; i <= last; ++i) {
        if (m_loyalty.Promotions().GiftItems.Item(i)->GroupId == groupId)
            return true;
    }
    return false;
}

QString TRetailLineEntry::BuildCouponText(const QString &title, const QString &text1, const QString &text2, double value) const
{
    QString framed = u' ' + title + u' ';
    // Centres the title in 30 characters: a title of 7 letters makes 9 with its blanks, so 10
    // stars go in front and the padding below adds 11 behind. A title too long for stars is simply
    // cut to the line width.
    const qsizetype stars = (30 - framed.size()) / 2;
    if (stars > 0)
        framed.prepend(QString(stars, u'*'));
    framed = framed.leftJustified(30, u'*').left(m_settings.LineWidth);
    const QDateTime now = QDateTime::currentDateTime();
    QString text = tr("ΚΑΤ.:") + m_settings.StoreCode.leftJustified(5, u' ') + u' '
        + QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' + now.toString(QStringLiteral("hh:mm:ss"))
        + QStringLiteral("\r\n") + QStringLiteral("POS: ") + PadInteger(-5, m_settings.PosNo) + tr("      ΧΕΙΡΙΣΤΗΣ:")
        + PadInteger(4, m_receipt.StatusRecord().ClerkNo) + QStringLiteral("\r\n") + framed + QStringLiteral("\r\n");
    for (const QString &extra : {text1, text2}) {
        if (!extra.isEmpty())
            text += extra.left(m_settings.LineWidth) + QStringLiteral("\r\n");
    }
    return text + tr("ΑΞΙΑ:") + FormatNumber(8, m_settings.CurrencyDecimals, value);
}

// Checks and commits the open line, then starts the next one. False does not always mean a
// refusal: it is also returned when the line was replaced by its components or passed to the
// window as a material line.
bool TRetailLineEntry::CommitLine(bool force)
{
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (!current)
        return false;
    // Decided by the outer call alone. Kind 1 sells the components in place of the line; kind 2
    // commits the line first and then replays its components, whose own calls arrive here with
    // LineCommitMode set and are handed to the window below.
    if (!LineCommitMode) {
        LineCommitKind = 0;
        if (m_lineSettings.ComponentsCommitOn && current->rec.Kind == SaleLineKind::Sale && !current->components.isEmpty())
            LineCommitKind = m_lineSettings.ComponentsCommitSecond ? 2 : 1;
    }
    if (LineCommitKind == 1 && !LineCommitMode) {
        SellComponents(m_receipt.Header().SaleCount);
        m_engine.RefreshReceipt();
        return false;
    }
    if (LineCommitKind == 2 && LineCommitMode) {
        m_engine.Request(RetailRequest::MaterialLine, QString::number(m_receipt.Header().SaleCount - 1));
        m_engine.RefreshReceipt();
        return false;
    }
    LineHeldByWindow = false;
    if (!force && m_engine.Request(RetailRequest::MayCommitLine) <= 0) {
        // Lets a line the window held back be told apart from one that CheckSaleLine refused.
        LineHeldByWindow = true;
        return false;
    }
    if (!CheckSaleLine()) {
        m_engine.RefreshReceipt();
        return false;
    }
    m_engine.AskWindowInCallback(RetailRequest::LineCommitted);
    CommitSaleLine();
    // Fetched again, because CommitSaleLine can start a new line while repricing; the coupon is
    // printed only if the line found here is a committed coupon.
    const TSaleLine *committed = m_receipt.OpenLineForEntry({});
    if (committed && committed->rec.Kind == SaleLineKind::Coupon && committed->rec.Committed && m_engine.HostAnswers(RetailHostCall::PrintCoupon)
        && (m_settings.DeviceOptions & RetailDeviceOption::VoidsCoupons)
        && !(m_settings.DeviceOptions & RetailDeviceOption::VoidsCouponsAtEnd)) {
        const QString description = committed->rec.Description.text();
        const QString text = BuildCouponText(tr("ΚΟΥΠΟΝΙ"), description, QString(), std::fabs(committed->rec.Value));
        m_engine.Request(RetailRequest::InputDisabled);
        PrintCouponRetry(text, description);
        m_engine.Request(RetailRequest::InputEnabled);
    }
    // Kept before BeginNewLine moves the receipt on, since the components belong to the line just
    // committed.
    const qint32 committedNo = m_receipt.Header().SaleCount;
    m_engine.BeginNewLine();
    if (m_lineSettings.BeepAfterLine)
        m_engine.Request(RetailRequest::Beep);
    if (LineCommitKind == 2 && !LineCommitMode)
        SellComponents(committedNo);
    return true;
}

// Asks for the coupon again until the answer is yes or cancel, at most 999 times.
void TRetailLineEntry::PrintCouponRetry(const QString &text, const QString &title)
{
    // The cashier's cancel ends the retries; the coupon line stays committed.
    for (qint32 attempt = 0; attempt < 999; ++attempt) {
        const qint32 answer = m_engine.Host().PrintCoupon(text, title);
        if (answer == mrYes || answer == mrCancel)
            return;
    }
}

// Brings each line's voided quantity and discounted value up to the check values and tells the
// window about the lines that changed. The guard is needed because those calls run window code,
// which could lead back here in the middle of the loop.
void TRetailLineEntry::RepriceLines()
{
    if (RepricingGuard)
        return;
    RepricingGuard = true;
    bool changed = false;
    bool voidsChanged = false;
    for (std::size_t i = 0; i < m_receipt.Lines().size(); ++i) {
        TSalesRec &r = m_receipt.ChangeLine(i, {}).rec;
        // Exact comparison works here because the fields are plain copies of the check values, so
        // a line already brought up to date is skipped on the next run.
        if (r.VoidedQuantity == r.VoidCheck && r.DiscountedValue == r.DiscountCheck)
            continue;
        voidsChanged = voidsChanged || r.VoidedQuantity != r.VoidCheck;
        r.VoidedQuantity = r.VoidCheck;
        r.DiscountedValue = r.DiscountCheck;
        qint32 n = qint32(i + 1);
        m_engine.Host().SaleLineChanged(n);
        m_engine.Request(RetailRequest::LineCommitted);
        changed = true;
    }
    // The gifts count the quantities left after the voids.
    if (voidsChanged)
        m_loyalty.RestartGiftScans();
    if (changed)
        m_engine.BeginNewLine();
    RepricingGuard = false;
}
