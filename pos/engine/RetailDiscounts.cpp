/*
 * Turns typed amounts, percents and coupons into discount lines of the receipt. A discount on the
 * whole receipt is worked out and committed in one call of ApplyDiscount; one on a single item
 * takes two. The first call stores the value, negated, in the open line under a pending kind. A
 * later call that finds such a line reads the typed keys as an item code, has FindDiscountTarget
 * pick the sale line and rewrites the open line as a discount pointing at it. Line numbers are
 * 1-based, with -1 for no target.
 */
#include "TRetailLineEntry.h"
#include "TRetailReceipt.h"
#include "TRetailStationSettings.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>

#include <cmath>

using RetailTexts::tr;

namespace {

using S = RetailState;

// Kinds without a case of their own end as Discount, so a new pending kind needs a case here too.
SaleLineKind CompletedKind(SaleLineKind pendingKind)
{
    using K = SaleLineKind;
    switch (pendingKind) {
    case K::PendingGiftDiscount: return K::GiftDiscount;
    case K::PendingPresent: return K::Present;
    case K::PendingSticker: return K::Sticker;
    case K::PendingCoupon: return K::Coupon;
    default: return K::Discount;
    }
}

} // namespace

// Whether the line has room for the discount once voided pieces and earlier discounts are taken
// off. Only the size of value counts, since pending values are negative. With 3 pieces at 10.00,
// one voided and 5.00 in DiscountAmount, 15.00 is left: an amount of 15.00 fits, 16.00 does not.
bool TRetailLineEntry::DiscountFits(const TSalesRec &line, bool percent, double value) const
{
    const double d = percent ? -RoundToDigits(m_settings.CurrencyDecimals, value * line.Value / 100.0) : value;
    return SignWithTolerance((line.Quantity - line.VoidedQuantity) * line.Price - line.DiscountAmount
               - line.DiscountedValue - std::fabs(d))
        >= 0;
}

// With a code, searches backwards for a fitting line of that item. Without one, takes the nearest
// committed sale line and gives up if it does not fit, rather than trying an older one.
qint32 TRetailLineEntry::FindDiscountTarget(const QString &code, bool percent, double value) const
{
    const qint32 count = qint32(m_receipt.Lines().size());
    const auto hasQuantity = [](const TSalesRec &r) { return SignWithTolerance(r.Quantity - r.VoidedQuantity) > 0; };
    if (!code.isEmpty()) {
        for (qint32 i = count - 1; i >= 1; --i) {
            const TSalesRec &r = m_receipt.Lines()[std::size_t(i - 1)].rec;
            if (!r.Committed || r.Kind != SaleLineKind::Sale || r.Code.text() != code || !hasQuantity(r)
                || !DiscountFits(r, percent, value))
                continue;
            // Both device options are needed to reach an older line; otherwise the match must be
            // the line just before the last one. The search without a code passes other lines with
            // either option.
            const bool reachBack = (m_settings.DeviceOptions & RetailDeviceOption::DiscountAnywhere)
                && (m_settings.DeviceOptions & RetailDeviceOption::SeveralDiscounts);
            return i == count - 1 || reachBack ? i : -1;
        }
        return -1;
    }
    const bool passOthers
        = (m_settings.DeviceOptions & (RetailDeviceOption::DiscountAnywhere | RetailDeviceOption::SeveralDiscounts)) != 0;
    qint32 named = 0;
    bool passedDiscounts = false;
    for (qint32 i = count; i >= 1; --i) {
        const TSalesRec &r = m_receipt.Lines()[std::size_t(i - 1)].rec;
        if (!r.Committed)
            continue;
        if (r.Kind == SaleLineKind::Sale) {
            if (hasQuantity(r) && DiscountFits(r, percent, value) && (!passedDiscounts || named == i))
                return i;
            return -1;
        }
        if (r.Kind == SaleLineKind::Void || r.Kind == SaleLineKind::Refund
            || r.Kind == SaleLineKind::TotalDiscount || !passOthers)
            return -1;
        if (IsItemDiscountKind(r.Kind)) {
            if (passedDiscounts && r.DiscountOf != named)
                return -1;
            named = r.DiscountOf;
            passedDiscounts = true;
        }
    }
    return -1;
}

void TRetailLineEntry::ApplyDiscount(qint32 mode)
{
    // Must be read before the state changes below: modes 1 to 3 mean the whole receipt at the
    // subtotal and an item elsewhere, while 11 to 13 keep to an item and 21 to 23 to the total.
    const bool totalScope = mode >= 21 || (mode <= 3 && m_receipt.State() == S::Subtotal);
    if (mode <= 3)
        DiscountInProgress = true;
    bool backToSubtotal = false;
    if (m_receipt.State() != S::Sales) {
        if (m_receipt.State() == S::Subtotal && DiscountInProgress && m_lineSettings.BackToSubtotal)
            backToSubtotal = true;
        m_engine.SetState(S::Sales);
        if (m_engine.HostAnswers(RetailHostCall::SendKeys))
            m_engine.Host().SendKeys(m_engine.TypedKeys());
    }
    const auto refuse = [this] {
        m_engine.TellCashier(tr("Η έκπτωση δεν μπορεί να πραγματοποιηθεί"), tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΕΚΠΤΩΣΗ"), QString(), 2);
    };
    // The steps up to the commit; false when the discount ends without a line.
    const auto run = [&](qint32 &target, double &percent) -> bool {
        if (!m_receipt.CurrentLine())
            m_engine.BeginNewLine();
        TSaleLine *current = m_receipt.OpenLineForEntry({});
        if (!current)
            return false;
        // A copy, because r is the same record and gets overwritten while the old values are still
        // needed for the new price and for UpdateSaleLine.
        const TSalesRec pending = current->rec;
        double v = 0.0;
        if (!ParseKeysNumber(m_engine.TypedKeys(), v))
            v = 0.0;
        TSalesRec &r = current->rec;
        const bool percentMode = mode % 10 == 3;
        if (totalScope) {
            const double total = m_receipt.Header().Total;
            if (m_settings.ZeroTotalForbidden && SignWithTolerance(total) == 0) {
                m_engine.TellCashier(tr("Μηδενικό σύνολο"), tr("ΜΗΔΕΝΙΚΟ ΣΥΝΟΛΟ"), QString(), 1);
                return false;
            }
            if (m_engine.TypedKeys().isEmpty())
                return false;
            // An amount is turned into a percent of the total: a zero total has none.
            if (!percentMode && SignWithTolerance(total) == 0) {
                refuse();
                return false;
            }
            QString title = tr("ΕΚΠΤΩΣΗ ΣΤΟ ΣΥΝΟΛΟ");
            QString couponCode;
            qint32 couponItem = -1;
            if (!m_engine.FindTableEntry(2, 0, QString())) {
                couponCode = tr("ΕΚΠΤΩΤΙΚΟ ΚΟΥΠΟΝΙ");
            } else if (mode % 10 == 1) {
                T_RMessage message;
                SetMessage(tr("Κωδικός εκπτωτικού κουπονιού"), tr("ΕΚΠΤΩΤΙΚΟ ΚΟΥΠΟΝΙ"), tr("ΕΙΔΟΣ ΚΟΥΠΟΝΙΟΥ;"), 0,
                    message);
                QString answer;
                if (!m_engine.AskInput(message, answer, 2))
                    return false;
                couponCode = answer.left(20);
                const TPosTableEntry *coupon = m_engine.FindTableEntry(2, 1, couponCode);
                if (!coupon) {
                    m_engine.TellCashier(tr("Το είδος του κουπονιού δεν βρέθηκε"), tr("ΑΓΝΩΣΤΟ ΚΟΥΠΟΝΙ"), QString(), 2);
                    return false;
                }
                couponItem = coupon->Id;
                title = coupon->Description;
            }
            r.CouponCode.setText(couponCode);
            r.CouponItemId = couponItem;
            r.PriceId = 0;
            r.ItemId = 0;
            r.Code.setText(QString());
            r.Quantity = 1.0;
            QString description;
            if (percentMode) {
                description = FormatNumber(5, 2, v) + QStringLiteral("% ");
                r.Price = -RoundToDigits(m_settings.CurrencyDecimals, total * v / 100.0);
                percent = v;
            } else {
                // The amount is also kept as a percent for the split after the commit: 8.00 off a
                // total of 80.00 gives 10 and a price of -8.00.
                percent = RoundToDigits(m_settings.CurrencyDecimals, v * 100.0 / total);
                r.Price = -RoundToDigits(m_settings.CurrencyDecimals, v);
            }
            r.Description.setText(QString(description + title).left(39));
            r.Kind = SaleLineKind::TotalDiscount;
            UpdateSaleLine(m_receipt.Header().SaleCount, pending);
            // A zero value leaves the line filled in but not committed.
            return v != 0.0;
        }
        if (!r.Committed && IsPendingDiscountKind(r.Kind)) {
            const qint32 n = FindDiscountTarget(KeyCodesToText(m_engine.TypedKeys()), pending.IsPercent, pending.Price);
            // An amount is divided by the line's Value below, so a line worth zero cannot take
            // one. n > 0 comes first, as -1 would index outside the lines.
            const bool zeroValue = n > 0 && !pending.IsPercent
                && SignWithTolerance(m_receipt.Lines()[std::size_t(n - 1)].rec.Value) == 0;
            if (n == -1 || zeroValue) {
                refuse();
                m_engine.RefreshReceipt();
                m_engine.ShowStatePrompt();
                return false;
            }
            const TSaleLine &line = m_receipt.Lines()[std::size_t(n - 1)];
            // The discount line starts as a copy of the sale line and so carries the same item;
            // gifts, components and voided pieces are then emptied.
            r = line.rec;
            current->giftLinks.clear();
            current->color = line.color;
            current->size = line.size;
            current->components.clear();
            r.IsGiftLine = 0;
            r.VoidedQuantity = 0.0;
            r.DiscountedValue = 0.0;
            if (pending.IsPercent) {
                // A price per piece, as the quantity stays that of the sale line: -10 percent on 3
                // pieces worth 30.00 gives -1.00 each.
                r.Price = RoundToDigits(m_settings.CurrencyDecimals, pending.Price * line.rec.Value / 100.0 / line.rec.Quantity);
                percent = pending.Price;
            } else {
                percent = RoundToDigits(m_settings.CurrencyDecimals, pending.Price * 100.0 / line.rec.Value);
                r.Price = pending.Price;
                r.Quantity = SignWithTolerance(pending.Quantity) == 0 ? 1.0 : pending.Quantity;
            }
            r.IsPercent = pending.IsPercent;
            // The copy brought the sale line's committed mark along; the open line needs its own
            // back before the commit.
            r.Committed = pending.Committed;
            r.DiscountOf = n;
            r.Kind = CompletedKind(pending.Kind);
            target = n;
            UpdateSaleLine(m_receipt.Header().SaleCount, pending);
            return true;
        }
        if (m_engine.TypedKeys().isEmpty())
            return false;
        r.Committed = 0;
        r.IsPercent = percentMode || mode == 5 ? 1 : 0;
        r.Price = -v;
        using K = SaleLineKind;
        r.Kind = mode % 10 == 1 ? K::PendingCoupon
            : mode == 4         ? K::PendingSticker
            : mode == 5         ? K::PendingPresent
            : mode == 6         ? K::PendingGiftDiscount
                                : K::PendingDiscount;
        m_engine.ShowStatePrompt();
        UpdateSaleLine(m_receipt.Header().SaleCount, pending);
        return false;
    };
    qint32 target = 0;
    double percent = 0.0;
    // The host is asked to split only what has been committed; -1 takes the place of the line
    // number for a discount on the total.
    if (run(target, percent) && CommitLine(true)) {
        if (totalScope) {
            if (m_engine.HostAnswers(RetailHostCall::SplitDiscount))
                m_engine.Host().SplitDiscount(-1, percent);
        } else if (target > 0 && !m_receipt.Lines()[std::size_t(target - 1)].components.isEmpty() && m_engine.HostAnswers(RetailHostCall::SplitDiscount)) {
            T_RMessage question;
            SetMessage(tr("Να γίνει επιμερισμός της έκπτωσης στα υλικά; "), QString(), QString(), 1, question);
            if (!m_lineSettings.AskSplitDiscount || m_engine.Ask(question, 2))
                m_engine.Host().SplitDiscount(target, percent);
        }
    }
    // Also reached when the discount was refused or is still pending.
    if (backToSubtotal)
        m_engine.SetState(S::Subtotal);
    if (mode <= 3)
        DiscountInProgress = false;
}

// ApplyDiscount lowers the flag itself after modes 1 to 3, so the earlier value is kept here and
// put back. With the flag raised, modes above 3 can also return to the subtotal.
void TRetailLineEntry::ApplyDiscountUnderWay(qint32 mode, bool underWay)
{
    const bool saved = DiscountInProgress;
    if (underWay)
        DiscountInProgress = true;
    ApplyDiscount(mode);
    DiscountInProgress = saved;
}
