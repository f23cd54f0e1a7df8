/*
 * Carries out the keys that build a receipt line: item code, quantity, price, refund, void and
 * price check. Most of them work on the open, uncommitted line; RunItemCode fills it through
 * SellCode, commits it and then lets AfterItemSold add stickers, discounts and linked items. Those
 * extras are partly replayed as key macros, so the same commands can run again inside a sale, and
 * GiftsOff keeps them from starting a new gift evaluation. A line marked as void or pending
 * discount waits for the next code, and RunItemCode passes it on to the command that completes it.
 */
#include "TRetailLineEntry.h"
#include "TRetailClosing.h"
#include "TRetailLoyalty.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "TRetailSession.h"
#include "TRetailStationSettings.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <cmath>
#include <cstring>

using RetailTexts::tr;

namespace {

using S = RetailState;

// The discount mode that completes a pending discount line of this kind.
qint32 PendingDiscountMode(SaleLineKind kind)
{
    using K = SaleLineKind;
    switch (kind) {
    case K::PendingDiscount: return 2;
    case K::PendingCoupon: return 1;
    case K::PendingSticker: return 4;
    case K::PendingPresent: return 5;
    case K::PendingGiftDiscount: return 6;
    // Zero means that the line is no pending discount, and RunItemCode then treats the input as an
    // item code.
    default: return 0;
    }
}

} // namespace

// Takes the receipt back to Sales so that a line can be entered. The typed keys are read before
// the state changes and handed to the window again afterwards, if the host takes them.
void TRetailLineEntry::LeaveSubtotalForLine()
{
    if (m_receipt.State() != S::Subtotal)
        return;
    const QString input = m_engine.TypedKeys();
    m_engine.SetState(S::Sales);
    if (m_engine.HostAnswers(RetailHostCall::SendKeys) && !input.isEmpty())
        m_engine.Host().SendKeys(input);
}

void TRetailLineEntry::RunEnter()
{
    switch (m_receipt.State()) {
    case S::Closed:
        if (!m_engine.TypedKeys().isEmpty())
            m_session.OperatorDialog();
        break;
    case S::Free:
    case S::Sales:
    case S::GiftCode:
        // A formula comes first because its "=" text would otherwise be taken for an item code. It
        // also counts as handled when it cannot be evaluated, so nothing is sold from it.
        if (m_engine.CalculateTypedFormula())
            break;
        // RunQuantity sets input mode 3, so the ENTER after a quantity leads to the item code.
        if (m_engine.CurrentInputMode() == 1 || m_engine.CurrentInputMode() == 3) {
            RunItemCode();
        } else {
            m_engine.Request(RetailRequest::Enter, m_engine.TypedKeys());
            // A line the window filled in its own editor is committed.
            const TSaleLine *line = m_receipt.OpenLineForEntry({});
            if (line && !line->rec.Committed && line->rec.Code.length > 0)
                CommitLine(false);
        }
        break;
    case S::Subtotal:
    case S::Payment:
        // In input mode 6, ENTER repeats the payment method of the last payment line; without a
        // payment there is nothing to repeat and the window gets the key.
        if (m_engine.CurrentInputMode() == 6 && !m_receipt.Payments().empty())
            m_payments.Pay(m_receipt.Payments().back().PmCode);
        else
            m_engine.Request(RetailRequest::Enter, m_engine.TypedKeys());
        break;
    case S::Function: m_engine.FunctionCommand(); break;
    case S::GetUser: m_session.OperatorDialog(); break;
    case S::VerifyPrice: RunVerifyPrice(); break;
    case S::Transaction: m_session.TransactionCommand(0); break;
    case S::GetUnlock: m_session.UnlockDialog(); break;
    case S::AddOns:
        // Typed keys are only cleared, and the selection stays open. It takes an ENTER without
        // input to end it.
        if (!m_engine.TypedKeys().isEmpty()) {
            m_engine.FlushInput();
        } else {
            m_engine.Request(RetailRequest::EnterHook);
            m_engine.EndAddOnsSelection();
            m_engine.SetState(S::Sales);
            m_engine.RefreshReceipt();
        }
        break;
    default:
        m_engine.Request(RetailRequest::Enter, m_engine.TypedKeys());
        break;
    }
}

// Sells the typed or scanned code on the open line, or completes what that line is waiting for.
// The steps after the commit need the line number and the gift state from before it, so both are
// saved first.
void TRetailLineEntry::RunItemCode()
{
    if (m_receipt.State() == S::VerifyPrice) {
        RunVerifyPrice();
        return;
    }
    if (m_receipt.State() == S::Subtotal) {
        m_engine.SetState(S::Sales);
        if (GridWindow)
            m_engine.Request(RetailRequest::ItemCode, m_engine.TypedKeys());
    }
    if (!m_receipt.CurrentLine())
        m_engine.BeginNewLine();
    TSaleLine *line = m_receipt.OpenLineForEntry({});
    if (!line)
        return;
    // The waiting void and the pending discount are checked before the test for empty input, so
    // that a bare ENTER still reaches them.
    if (!line->rec.Committed && line->rec.Kind == SaleLineKind::Void) {
        RunVoid();
        return;
    }
    if (!line->rec.Committed && PendingDiscountMode(line->rec.Kind) != 0) {
        ApplyDiscount(PendingDiscountMode(line->rec.Kind));
        return;
    }
    if (m_engine.TypedKeys().isEmpty())
        return;
    bool found = false;
    QString code;
    // A code from the host's editor wins over the typed keys.
    if (!(m_engine.Host().GetEditorCode(found, code) && found))
        code = KeyCodesToText(m_engine.TypedKeys());
    // A result of 1 means the line is filled and the sale goes on. 2 stops with a refresh, 3 stops
    // without touching anything, and any other result cancels the command.
    const qint32 result = SellCode(code, qint32(m_receipt.Lines().size()));
    if (result == 2) {
        m_engine.RefreshReceipt();
        return;
    }
    if (result == 3)
        return;
    if (result != 1) {
        m_engine.CancelCommand();
        return;
    }
    TSaleLine *filled = m_receipt.OpenLineForEntry({});
    if (m_receipt.State() == S::GiftCode) {
        if (!filled || !IsItemInGiftGroup(*filled, m_loyalty.GiftGroupInProgress())) {
            m_engine.TellCashier(tr("Το είδος δεν βρέθηκε στα δώρα."), tr("ΤΟ ΕΙΔΟΣ ΔΕΝ ΒΡΕΘΗΚΕ"), tr("ΣΤΑ ΔΩΡΑ"), 1);
            m_engine.CancelCommand();
            return;
        }
        if (m_loyalty.GiftTypeInProgress() == 4) {
            // UpdateSaleLine gets the record as it was before the price change, so the copy has to
            // be made first.
            const TSalesRec backup = filled->rec;
            filled->rec.Price = 0.01;
            UpdateSaleLine(m_receipt.Header().SaleCount, backup);
        }
    }
    const bool inGiftSelection = m_receipt.State() == S::GiftCode;
    const qint32 sold = m_receipt.Header().SaleCount;
    if (!CommitLine(false)) {
        // Refreshes only if the failed line is still the last one, is uncommitted and is not held
        // by the window.
        if (!LineHeldByWindow && !m_receipt.Lines().empty() && &m_receipt.Lines().back() == filled && !filled->rec.Committed)
            m_engine.RefreshReceipt();
        return;
    }
    AfterItemSold(sold);
    // The line is looked up again by its number, because AfterItemSold may have added lines.
    // Numbers start at 1, hence the minus one.
    const TSalesRec &r = m_receipt.Lines()[std::size_t(sold - 1)].rec;
    if (inGiftSelection && r.IsGiftLine)
        FinishGiftLine(sold);
    else if (r.Kind == SaleLineKind::Sale && !GiftsOff)
        m_loyalty.EvaluateGifts();
}

// Finishes a gift line: while TakeFreeGift reports more to choose the receipt stays in GiftCode,
// otherwise it returns to Sales and the gifts are evaluated again.
void TRetailLineEntry::FinishGiftLine(qint32 n)
{
    // A copy, because QueuePresent may change the list of lines before the quantity is used.
    const TSalesRec line = m_receipt.Lines()[std::size_t(n - 1)].rec;
    if (m_loyalty.GiftTypeInProgress() == 3) {
        const bool saved = GiftsOff;
        GiftsOff = true;
        QueuePresent(line.Code.text());
        GiftsOff = saved;
    }
    if (m_loyalty.TakeFreeGift(line.Quantity)) {
        m_engine.SetState(S::GiftCode);
    } else {
        m_engine.SetState(S::Sales);
        m_loyalty.EvaluateGifts();
    }
}

// Adds what follows from a sold item, in this order: sticker, catalogue discount, card bonus,
// linked item. An item the host cannot find gets none of them.
void TRetailLineEntry::AfterItemSold(qint32 n)
{
    if (n < 1 || std::size_t(n) > m_receipt.Lines().size())
        return;
    const TSalesRec sold = m_receipt.Lines()[std::size_t(n - 1)].rec;
    const QString code = sold.Code.text();
    TItemRec item;
    if (m_engine.Host().FindItem(code, 1, item) != 1)
        return;
    // Set only after the early returns and restored at the end. A return added in between would
    // leave gifts switched off for the rest of the receipt.
    const bool savedOff = GiftsOff;
    GiftsOff = true;
    const auto number = [this](double x) {
        return QString::number(RoundToDigits(m_settings.CurrencyDecimals, x), 'f', m_settings.CurrencyDecimals);
    };
    const bool single = std::fabs(sold.Quantity - 1.0) <= 0.0001;
    // With two decimals, three pieces and a sticker price of 0.5 replay
    // "3.00[QUANTITY]0.50[STICKER][STICKER]". In sticker mode 1 the figure is a percentage and no
    // quantity is typed: 10 gives "10.00[DISCOUNT%][ENTER]".
    if (item.StickerPrice > 0) {
        QString macro;
        if (item.StickerMode != 1 && !single)
            macro = number(sold.Quantity) + QStringLiteral("[QUANTITY]");
        macro += number(item.StickerPrice)
            + (item.StickerMode == 1 ? QStringLiteral("[DISCOUNT%][ENTER]") : QStringLiteral("[STICKER][STICKER]"));
        // Keys left over from the sale would otherwise run into the first number of the macro.
        m_engine.DropTypedKeys();
        m_engine.ReplayKeys(macro);
    }
    if (item.CatalogueDiscount > 0) {
        // The percentage applies to the price after the sticker: price 10, sticker 2, three pieces
        // and 5% give 8 * 3 * 5 / 100 = 1.20.
        QueueDiscount(code,
            (item.Price - item.StickerPrice) * sold.Quantity * item.CatalogueDiscount / 100.0);
    }
    const TCardRec card = m_receipt.CardCustomer();
    if (card.CardNo.length > 0) {
        // Read once, so that all rules are judged against the same moment. Weekdays run from "1"
        // for Monday to "7" for Sunday.
        const QDateTime now = QDateTime::currentDateTime();
        const QString weekday = QString::number(now.date().dayOfWeek());
        for (const TRetailBonusRule &rule : m_loyalty.Promotions().BonusRules) {
            // A rule whose two times are both unset or midnight holds all day; otherwise both ends
            // of the span are included.
            const bool wholeDay = (rule.From.isNull() || rule.From == QTime(0, 0))
                && (rule.To.isNull() || rule.To == QTime(0, 0));
            if (!rule.Weekdays.contains(weekday) || !(wholeDay || (now.time() >= rule.From && now.time() <= rule.To)))
                continue;
            bool applies = rule.Kind == BonusMode::ItemPoints;
            if (rule.Kind == BonusMode::ListedItems) {
                for (int f = 0; f < 4 && !applies; ++f)
                    applies = rule.Families.contains(item.Features[std::size_t(f)]);
                applies = applies || rule.Codes.contains(code);
            }
            if (!applies)
                continue;
            if (rule.RewardType == BonusReward::Coupon) {
                m_engine.TellCashier(tr("Έκδοση κουπονιού: ") + rule.Text, QString(), QString(), 0);
                continue;
            }
            if (rule.RewardType != BonusReward::Amount && rule.RewardType != BonusReward::Percent)
                continue;
            // A category value of zero or more replaces the general one, so a category value of 0
            // switches the rule off for that customer.
            const double value = rule.CategoryValue >= 0 ? rule.CategoryValue : rule.Value;
            if (value <= 0)
                continue;
            // Percent works on the line's value, so 5 on 20.00 gives 1.00; Amount works per piece,
            // so 0.50 on three pieces gives 1.50.
            QueueDiscount(code,
                rule.RewardType == BonusReward::Percent ? value * sold.Value / 100.0 : value * sold.Quantity);
            // Only the first rule that yields a discount counts. Coupon rules do not end the
            // search, so several can be announced.
            break;
        }
    }
    if (!item.LinkCode.isEmpty()) {
        QString macro;
        // A link quantity is used as it stands, not multiplied by the quantity sold; without one,
        // the linked item follows the sold quantity.
        if (item.LinkQuantity != 0)
            macro = number(item.LinkQuantity) + QStringLiteral("[QUANTITY]");
        else if (!single)
            macro = number(sold.Quantity) + QStringLiteral("[QUANTITY]");
        macro += item.LinkCode + QStringLiteral("[ENTER]");
        if (TSaleLine *current = m_receipt.OpenLineForEntry({}); current && !current->rec.Committed) {
            // The open line is tied to line n before the replayed ENTER sells the linked code on
            // it.
            current->rec.Kind = sold.Kind;
            current->rec.DiscountOf = n;
        }
        m_engine.DropTypedKeys();
        m_engine.ReplayKeys(macro);
    }
    GiftsOff = savedOff;
}

// With typed keys, sets the quantity of the open line. Without them, repeats the previous line as
// one more piece, provided the open line is still empty and the previous one is a committed sale.
void TRetailLineEntry::RunQuantity(bool weight)
{
    if (weight && m_engine.Request(RetailRequest::ReadScale) < 1) {
        qint32 code = -1;
        QString text;
        m_engine.Host().GetDeviceError(code, text);
        m_engine.TellCashier(tr("Σφάλμα ζυγιστικής\r\n") + text, tr("ΣΦΑΛΜΑ ΖΥΓΙΣΤΙΚΗΣ"), text, 2);
        return;
    }
    LeaveSubtotalForLine();
    if (m_engine.TypedKeys().isEmpty()) {
        TSaleLine *current = m_receipt.OpenLineForEntry({});
        const qint32 n = m_receipt.Header().SaleCount;
        if (m_receipt.Lines().size() < 2 || !current || n < 2 || current->rec.Committed || current->rec.ItemId != 0
            || !current->rec.Code.text().isEmpty())
            return;
        // SaleCount includes the open line: with a count of 4, index 2 is the third line, the one
        // just before it.
        const TSaleLine &previous = m_receipt.Lines()[std::size_t(n - 2)];
        if (previous.rec.Kind != SaleLineKind::Sale || !previous.rec.Committed)
            return;
        const TSalesRec backup = current->rec;
        current->rec = previous.rec;
        current->color = previous.color;
        current->size = previous.size;
        current->components = previous.components;
        // The copy must not inherit what belongs to the earlier sale: its gift links, its
        // committed mark, and its voided and discounted amounts.
        current->giftLinks.clear();
        current->rec.Quantity = 1.0;
        current->rec.Committed = 0;
        current->rec.VoidedQuantity = 0.0;
        current->rec.DiscountedValue = 0.0;
        UpdateSaleLine(n, backup);
        if (!CommitLine(false) && !current->rec.Committed)
            m_engine.RefreshReceipt();
        return;
    }
    double quantity = 0.0;
    const bool read = ParseKeysNumber(m_engine.TypedKeys(), quantity);
    if (m_receipt.Lines().size() < 2)
        m_engine.BeginNewLine();
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (!read || !current || current->rec.Committed) {
        m_engine.TellCashier(tr("Σφάλμα στην ανάγνωση ποσότητας"), tr("ΛΑΘΟΣ ΠΟΣΟΤΗΤΑ"), QString(), 2);
        return;
    }
    const TSalesRec backup = current->rec;
    current->rec.Quantity = quantity;
    UpdateSaleLine(m_receipt.Header().SaleCount, backup);
    // Whole quantities are shown without decimals, others with three, so 2 shows as 2 and 1.25 as
    // 1.250.
    const bool fraction = std::fabs(quantity - std::round(quantity)) > 0.00001;
    m_engine.ShowFirstDisplayLine((weight ? tr("ΒΑΡΟΣ   :") : tr("ΠΟΣΟΤΗΤΑ:")) + FormatNumber(11, fraction ? 3 : 0, quantity));
    m_engine.Request(RetailRequest::Quantity);
    m_engine.SetInputMode(3);
}

void TRetailLineEntry::RunQuantity2()
{
    QString text = KeyCodesToText(m_engine.TypedKeys());
    if (m_engine.TypedKeys().isEmpty()) {
        T_RMessage message;
        SetMessage(tr("Βοηθητική ποσότητα"), QString(), tr("Βοηθητική ποσότητα:"), 0, message);
        if (!m_engine.AskInput(message, text, 7))
            return;
    }
    double quantity = 0.0;
    // Text that is not a number sets the second quantity to 0 instead of being refused.
    if (!ParseNumber(text, quantity))
        quantity = 0.0;
    if (TSaleLine *current = m_receipt.OpenLineForEntry({}))
        current->rec.SecondQuantity = quantity;
}

void TRetailLineEntry::RunPrice()
{
    // Refused before the subtotal is left, so a bare key does not change the state.
    if (m_engine.TypedKeys().isEmpty()) {
        m_engine.RefuseInState();
        return;
    }
    LeaveSubtotalForLine();
    double price = 0.0;
    const bool read = ParseKeysNumber(m_engine.TypedKeys(), price);
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (!read || !current || current->rec.Committed) {
        m_engine.TellCashier(tr("Σφάλμα στην ανάγνωση τιμής"), tr("ΛΑΘΟΣ ΤΙΜΗ"), QString(), 2);
        return;
    }
    const TSalesRec backup = current->rec;
    current->rec.Price = price;
    UpdateSaleLine(m_receipt.Header().SaleCount, backup);
    m_engine.ShowFirstDisplayLine(tr("ΤΙΜΗ:") + FormatNumber(15, m_settings.CurrencyDecimals, price));
    m_engine.Request(RetailRequest::Price);
}

void TRetailLineEntry::RunRefund()
{
    LeaveSubtotalForLine();
    const bool typed = !m_engine.TypedKeys().isEmpty();
    if (!typed)
        m_engine.RefreshReceipt();
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (current && !current->rec.Committed) {
        current->rec.Kind = SaleLineKind::Refund;
        const double q = current->rec.Quantity;
        // Makes the quantity negative: 2 becomes -2 and 0 becomes -1, while a negative one stays,
        // so pressing the key twice does not turn the refund back into a sale.
        current->rec.Quantity = q > 0 ? -RoundToDigits(3, q) : (SignWithTolerance(q) == 0 ? -1.0 : q);
    }
    if (typed) {
        RunItemCode();
    } else {
        m_engine.RecalcSaleLine(m_receipt.Header().SaleCount);
        m_engine.ShowStatePrompt();
    }
}

// Voids in one of three ways: a committed current line directly, a typed code by searching for its
// sale, or, with no input, by marking the open line as Void. The marked line waits for a code,
// with which RunItemCode comes back here.
void TRetailLineEntry::RunVoid()
{
    LeaveSubtotalForLine();
    TSaleLine *current = m_receipt.OpenLineForEntry({});
    if (!current)
        return;
    const auto refuse = [this] {
        m_engine.TellCashier(tr("Η ακύρωση δεν μπορεί να πραγματοποιηθεί"), tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΑΚΥΡΩΣΗ"), QString(), 2);
        m_engine.CancelCommand();
    };
    if (current->rec.Committed) {
        const qint32 n = m_receipt.Header().SaleCount;
        qint32 lastCommitted = 0;
        for (std::size_t i = m_receipt.Lines().size(); i > 0; --i) {
            if (m_receipt.Lines()[i - 1].rec.Committed) {
                lastCommitted = qint32(i);
                break;
            }
        }
        // Without the VoidAnywhere option only the last committed line may be voided this way.
        if (n == lastCommitted || (m_settings.DeviceOptions & RetailDeviceOption::VoidAnywhere))
            VoidSaleLine(n, current->rec.Quantity);
        else
            refuse();
        return;
    }
    const bool bare = m_engine.TypedKeys().isEmpty() && current->rec.Kind != SaleLineKind::Void;
    if (!m_engine.TypedKeys().isEmpty()) {
        bool found = false;
        QString code;
        if (!(m_engine.Host().GetEditorCode(found, code) && found))
            code = KeyCodesToText(m_engine.TypedKeys());
        if (SellCode(code, qint32(m_receipt.Lines().size())) != 1) {
            m_engine.CancelCommand();
            return;
        }
        current = m_receipt.OpenLineForEntry({});
        if (!current)
            return;
    }
    const QString code = current->rec.Code.text();
    const double toVoid = bare ? 0.0 : std::fabs(current->rec.Quantity);
    qint32 target = 0;
    // Searches from the newest line back, passing over gifts, uncommitted lines and lines that are
    // not sales. Without a code only the first candidate is looked at.
    for (std::size_t i = m_receipt.Lines().size(); i > 0; --i) {
        const TSalesRec &r = m_receipt.Lines()[i - 1].rec;
        if (!r.Committed || r.IsGiftLine || r.Kind != SaleLineKind::Sale
            || (!code.isEmpty() && r.Code.text() != code))
            continue;
        // The unvoided rest has to cover the request: with 5 sold and 2 voided, 3 can still be
        // voided but 4 cannot.
        const bool qualifies = SignWithTolerance(r.Quantity - r.VoidedQuantity - toVoid) >= 0;
        if (qualifies && (m_settings.DeviceOptions & RetailDeviceOption::VoidAnywhere))
            target = qint32(i);
        if (target != 0 || code.isEmpty())
            break;
    }
    // Saved first, because taking over the found record overwrites it.
    const double quantity = current->rec.Quantity;
    if (target != 0) {
        const TSaleLine &found = m_receipt.Lines()[std::size_t(target - 1)];
        current->rec = found.rec;
        current->color = found.color;
        current->size = found.size;
        current->rec.Quantity = bare ? 0.0 : (SignWithTolerance(quantity) != 0 ? quantity : found.rec.Quantity);
    }
    current->rec.Quantity = -RoundToDigits(3, std::fabs(current->rec.Quantity));
    current->rec.Kind = SaleLineKind::Void;
    current->rec.Committed = 0;
    current->rec.IsGiftLine = 0;
    current->giftLinks.clear();
    // Nothing is voided yet; the line stays open as a Void line until a code is entered.
    if (bare) {
        m_engine.RecalcSaleLine(m_receipt.Header().SaleCount);
        m_engine.ShowStatePrompt();
        return;
    }
    qint32 n = m_receipt.Header().SaleCount;
    m_engine.Host().SaleLineChanged(n);
    if (target == 0) {
        refuse();
        return;
    }
    if (SignWithTolerance(current->rec.Quantity) == 0)
        current->rec.Quantity = -1.0;
    current->rec.VoidOf = target;
    VoidSaleLine(target, current->rec.Quantity);
}

void TRetailLineEntry::RunVoidReceipt()
{
    // Money already taken goes back to the customer with the void: the cashier is
    // told what, in the question and once the receipt is voided.
    QStringList taken;
    for (const TPayLineRec &payment : m_receipt.Payments()) {
        if (!payment.Committed)
            continue;
        QString text = payment.Name.text().trimmed() + u' '
            + FormatNumber(7, m_engine.CurrencyDecimals(), payment.CurrencyAmount).trimmed();
        if (payment.PayKind == RetailPayKind::Card && payment.EnablePos)
            text += tr(" (η χρέωση επιστρέφεται με ακύρωση της συναλλαγής στο τερματικό καρτών)");
        taken << text;
    }
    const QString handBack = taken.join(QStringLiteral(", "));
    QString text = tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;");
    if (!taken.isEmpty())
        text += QStringLiteral("\r\n") + tr("Έχουν ήδη εισπραχθεί: %1. Με την ακύρωση επιστρέφονται στον πελάτη.").arg(handBack);
    T_RMessage question;
    SetMessage(text, tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;"), QString(), 1, question);
    if (!m_engine.Confirm(question))
        return;
    // VoidReceipt returns nothing that is used here, so the state tells the outcome: the cashier
    // is asked to hand money back only if the receipt has really moved to Free.
    const S before = m_receipt.State();
    m_closing.VoidReceipt();
    if (!taken.isEmpty() && m_receipt.State() != before && m_receipt.State() == S::Free)
        m_engine.TellCashier(tr("Η απόδειξη ακυρώθηκε. Επιστρέψτε στον πελάτη: %1.").arg(handBack),
            tr("ΕΠΙΣΤΡΟΦΗ ΧΡΗΜΑΤΩΝ"), taken.size() == 1 ? taken.front().left(20) : QString(), 1);
}

// The first press enters the price check and a typed code is looked up. With no input, the code
// checked last is sold in the state underneath, if that state allows a sale.
void TRetailLineEntry::RunVerifyPrice()
{
    const QString typed = KeyCodesToText(m_engine.TypedKeys());
    if (m_receipt.State() != S::VerifyPrice) {
        m_engine.PushState(S::VerifyPrice);
        m_engine.Host().ScreenDisplayLine(-1, QString(), 0, 0, 0.0, 0, 0, QString());
    }
    if (!typed.isEmpty()) {
        CheckPrice(typed);
        return;
    }
    if (!LastCheckedCode.isEmpty()) {
        const QString code = LastCheckedCode;
        // Cleared before RunItemCode, which comes back here if the state underneath is VerifyPrice
        // as well.
        LastCheckedCode.clear();
        m_engine.PopState();
        const RetailState state = m_receipt.State();
        if (state == S::Free || state == S::Sales || state == S::Subtotal || state == S::VerifyPrice) {
            if (state == S::Free)
                m_engine.BeginNewLine();
            m_engine.SetInputText(TextToKeyCodes(code));
            RunItemCode();
        }
    }
    LastCheckedCode.clear();
}

// Looks up a price without selling. The first barcode pattern with a matching prefix decides how
// to read the code, and apart from kind 4 it needs more than 11 characters.
void TRetailLineEntry::CheckPrice(const QString &typed)
{
    const TBarcodePattern *rule = nullptr;
    for (const TBarcodePattern &pattern : m_lineSettings.BarcodePatterns) {
        if (!pattern.Prefix.isEmpty() && typed.startsWith(pattern.Prefix) && (pattern.Kind == 4 || typed.size() > 11)) {
            rule = &pattern;
            break;
        }
    }
    const qint32 kind = rule ? rule->Kind : 0;
    TItemRec item;
    QString code = typed;
    bool found = false;
    double price = 0.0;
    for (qint32 attempt = 0; kind != 4; ++attempt) {
        double quantity = 1.0;
        price = 1.0;
        double number = 0.0;
        // Characters 8 to 12 hold the number. In "2012345012504" they are "01250": with factor
        // 0.001, kind 1 reads a quantity of 1.250, and with factor 0.01, kind 2 reads a price of
        // 12.50.
        if (code.size() > 11 && rule && ParseNumber(code.mid(7, 5), number)) {
            if (kind == 1)
                quantity = RoundToDigits(3, number * rule->Factor);
            else if (kind == 2)
                price = RoundToDigits(m_settings.CurrencyDecimals, number * rule->Factor);
        }
        if (FindByCode(code, kind, attempt, item) == 1) {
            if (kind == 1)
                price = quantity * item.Price;
            else if (kind != 2)
                price = item.Price;
            found = true;
            break;
        }
        // NextRetryCode may alter the code for another attempt; the loop ends when it has none
        // left.
        if (!NextRetryCode(code, attempt))
            break;
    }
    if (found) {
        if (m_engine.HostAnswers(RetailHostCall::ShowItemPrice)) {
            m_engine.PushState(S::External);
            m_engine.Host().ShowItemPrice(item.Barcode, 1, item);
            m_engine.PopState();
        }
        m_engine.ShowPrompt(item.Description, item.Description, tr("TIMH        :") + FormatNumber(7, m_settings.CurrencyDecimals, price),
            false, false);
        m_engine.UnwindBeforeNextKey();
        m_engine.Host().ScreenDisplayLine(-1, item.Barcode, 0, 0, price, 0, 0, item.Description);
        // Kept for RunVerifyPrice, which can sell it at the next press; the item's barcode is
        // preferred to the code that found it.
        LastCheckedCode = (item.Barcode.isEmpty() ? code : item.Barcode).left(30);
        return;
    }
    // Passes on the code as typed, not the form the retries may have changed.
    OfferNewItem(typed);
    LastCheckedCode.clear();
    m_engine.PopState();
    m_engine.PushState(S::VerifyPrice);
    m_engine.KeepStatesAtNextKey();
}

void TRetailLineEntry::OfferNewItem(const QString &code)
{
    m_engine.Request(RetailRequest::Beep, QStringLiteral("1000"));
    T_RMessage question;
    SetMessage(tr("ΑΓΝΩΣΤΟ ΕΙΔΟΣ\r\nΕισαγωγή είδους στην αποθήκη;"), tr("ΑΓΝΩΣΤΟ ΕΙΔΟΣ"), QString(), 1, question);
    // The window is asked to create the item only after the cashier agrees.
    if (m_engine.Ask(question, 99))
        m_engine.Request(RetailRequest::UnknownItem, code);
}
