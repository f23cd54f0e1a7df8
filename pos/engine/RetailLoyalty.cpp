/*
 * Runs the promotions of a receipt: loyalty cards, bonus rules, presents, coupons and
 * mix-and-match gifts, plus the step from sales to subtotal. A card look-up stores the card record
 * on the receipt; the bonus and present evaluation reads it there, adds earned or spent points and
 * writes it back. Card discounts are put into the engine's input as if typed and then applied by
 * the line entry object. Gifts work on the links of the sale lines and on cursors that remember
 * how far earlier scans came. StartReceipt clears those cursors and the marks left on the rules,
 * so a new receipt needs it first.
 */
#include "TRetailLoyalty.h"
#include "TRetailHost.h"
#include "TRetailJournal.h"
#include "TRetailLineEntry.h"
#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>

using RetailTexts::tr;

namespace {

using S = RetailState;

// Both ends belong to the window, and null or midnight at both ends means no limit. The times are
// compared within one day, so from must not be later than to.
bool InTimeWindow(const QTime &from, const QTime &to, const QTime &now)
{
    const bool allDay = (from.isNull() || from == QTime(0, 0)) && (to.isNull() || to == QTime(0, 0));
    return allDay || (now >= from && now <= to);
}

// A card record that carries only the card number, as the card look-up gets it.
QByteArray CardRequest(const QString &code)
{
    TCardRec card;
    ClearRecord(card);
    card.CardNo.setText(code);
    return QByteArray(reinterpret_cast<const char *>(&card), sizeof card);
}

// Copies no more than the smaller of the two sizes: a short answer leaves the rest of the record
// as cleared, and a long one is cut off.
TCardRec CardAnswer(const QByteArray &bytes)
{
    TCardRec card;
    ClearRecord(card);
    std::memcpy(static_cast<void *>(&card), bytes.constData(), std::min<std::size_t>(sizeof card, std::size_t(bytes.size())));
    return card;
}

} // namespace

// Returns 3 for exactly ten characters with ';' first and '=' at position 6, 1 for other texts
// holding both signs, and 0 for the rest. The strict form has to be tested first, because it would
// pass the looser test too. LoyaltyCardCommand rearranges a 3, turns away a 1 and uses a 0 as it
// stands.
quint8 ClassifyCardText(const QString &text)
{
    if (text.size() == 10 && text.at(0) == u';' && text.at(6) == u'=')
        return 3;
    if (text.contains(u';') && text.contains(u'='))
        return 1;
    return 0;
}

bool IsValidTaxNumber(const QString &text)
{
    const QString number = text.trimmed();
    if (number.size() != 9 || !IsDigits(number))
        return false;
    qint32 sum = 0;
    // The first eight digits weigh 256, 128 and so on down to 2. For 123456783 the sum is 1004,
    // which leaves 3 when divided by 11 and so matches the last digit.
    for (qint32 i = 0; i < 8; ++i)
        sum += number.at(i).digitValue() << (8 - i);
    // The second remainder turns a 10 into 0, since the check digit has one place only.
    return (sum % 11) % 10 == number.at(8).digitValue();
}

// Moves a receipt from sales to subtotal; in another state it just shows the subtotal again. The
// tax number and platform checks come before the state change, so a refusal leaves the receipt in
// sales with its payments as they were.
void TRetailLoyalty::SubtotalCommand()
{
    m_engine.Request(RetailRequest::Subtotal);
    if (m_receipt.State() != S::Sales) {
        m_engine.ShowSubtotal();
        return;
    }
    if (m_receipt.Header().CheckAfm && !IsValidTaxNumber(m_receipt.Header().TransCustomerAfm.text())) {
        m_engine.TellCashier(tr("Το ΑΦΜ δεν είναι έγκυρο"), tr("ΛΑΝΘΑΣΜΕΝΟ ΑΦΜ"), QString(), 2);
        return;
    }
    // A receipt the tax platform could not take is not paid: its lines cancel out.
    const QString platform = m_engine.Host().PlatformRefusal(true);
    if (!platform.isEmpty()) {
        m_engine.TellCashier(platform, tr("ΔΕΝ ΣΤΕΛΝΕΤΑΙ ΣΤΗΝ ΑΑΔΕ"), QString(), 2);
        return;
    }
    if (!m_engine.SetState(S::Subtotal))
        return;
    // Payment starts over each time the subtotal is reached: old payments go and the paid amount
    // returns to zero before a new payment line is prepared.
    m_payments.DropPayments();
    m_receipt.SetPaid(0.0, {});
    // A discount accepted at the subtotal leaves the receipt in the sales state.
    if (m_receipt.State() == S::Subtotal) {
        m_payments.PreparePaymentLine();
        m_engine.ShowSubtotal();
    }
}

// Rounds to the currency's decimals and writes a decimal comma, so 12.5 becomes 12,50 with two
// decimals. Percentages go through it as well. Text meant for the engine's input needs
// CommaToPoint afterwards.
QString TRetailLoyalty::MoneyText(double value) const
{
    return QString::number(RoundToDigits(m_engine.CurrencyDecimals(), value), 'f', m_engine.CurrencyDecimals()).replace(u'.', u',');
}

// Works in a fixed order: customer discount, bonus rules, presents, footer text. Each step uses
// what the earlier ones stored on the receipt, so the order matters.
void TRetailLoyalty::EvaluateLoyalty()
{
    // Should a question or a discount lead back here, the nested call returns at once. The flag
    // has to be cleared at the end, or no later evaluation would run.
    if (m_loyaltyRunning)
        return;
    m_loyaltyRunning = true;
    const double customerDiscount = m_receipt.Header().CustomerDiscount;
    if (!m_lines.DiscountUnderWay() && customerDiscount > 0) {
        const QString p = MoneyText(customerDiscount);
        T_RMessage question;
        SetMessage(tr("Να γίνει έκπτωση στον πελάτη ") + p + tr("%;"), tr("ΝΑ ΓΙΝΕΙ ΕΚΠΤΩΣΗ "),
            tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + p + tr("%;"), 1, question);
        if (!m_promotions.AskCustomerDiscount || m_engine.Confirm(question)) {
            m_engine.SetInputText(TextToKeyCodes(CommaToPoint(p)));
            m_lines.ApplyDiscountUnderWay(23, true);
            // Once applied, the discount is set to zero so that a further evaluation does not
            // apply it again. After a refusal it stays, and the question returns next time.
            m_receipt.SetCustomerDiscount(0.0, {});
        }
    }
    m_lines.EndDiscount();
    TCardRec card = m_receipt.CardCustomer();
    if (card.CardNo.length > 0) {
        // Earned points are rebuilt from zero at every run; otherwise a second subtotal would add
        // the same points again. The cleared card must be stored before the rules run, because
        // they read it from the receipt.
        card.Earned[0] = 0.0;
        card.Earned[1] = 0.0;
        m_receipt.SetCardCustomer(card, {});
        EvaluateBonusRules();
        EvaluatePresents();
    }
    // Fetched again, because the rules and presents changed the card on the receipt and not this
    // copy.
    card = m_receipt.CardCustomer();
    QString text;
    // 1 is a card the host found, 3 one the cashier confirmed without the host's answer. For other
    // results the text stays empty.
    if (m_cardResult == 1 || m_cardResult == 3) {
        text = tr("ΚΑΡΤΑ: ") + card.CardNo.text() + QStringLiteral("\r\n");
        const double e1 = card.Earned[0];
        const double e2 = card.Earned[1];
        // With 12 and 0 points the line shows one number, with 12 and 5 it shows both, the second
        // in brackets. When neither collection is above zero there is no line.
        if (e1 > 0 && e2 == 0)
            text += tr("ΠΟΝΤΟΙ ΑΠΟΔ: ") + FormatNumber(4, 0, e1) + QStringLiteral("\r\n");
        else if (e1 > 0 || e2 > 0)
            text += tr("ΠΟΝΤΟΙ ΑΠΟΔ: ") + FormatNumber(3, 0, e1) + u'(' + FormatNumber(3, 0, e2) + QStringLiteral(")\r\n");
        if (card.CardMode == 1) {
            const double b1 = card.Points;
            const double b2 = card.Points2;
            if (e2 == 0 && b2 == 0) {
                // The balance after the sale is the old one plus earned minus spent: 100 before,
                // 12 earned and 50 spent give 62.
                text += tr("ΠΟΝΤΟΙ ΠΡΙΝ: ") + FormatNumber(4, 0, b1) + tr(" META: ")
                    + FormatNumber(4, 0, b1 + e1 - card.Spent[0]) + QStringLiteral("\r\n");
            } else {
                text += tr("ΠΟΝΤΟΙ ΠΡΙΝ:") + FormatNumber(3, 0, b1) + u'(' + FormatNumber(3, 0, b2) + tr(") ΜΕΤΑ:")
                    + FormatNumber(3, 0, b1 + e1 - card.Spent[0]) + u'('
                    + FormatNumber(3, 0, b2 + e2 - card.Spent[1]) + QStringLiteral(")\r\n");
            }
        }
    }
    if (!m_promotions.NoLoyaltyFooter)
        m_engine.SetReceiptComment(text);
    m_engine.Request(RetailRequest::CommentLines);
    m_loyaltyRunning = false;
}

// Marks every rule of the same type and mode, not just the one applied, so one granted discount
// shuts out its siblings for the rest of the receipt. As the rules are walked from the end, the
// last fitting one in the list gets the first chance.
void TRetailLoyalty::MarkBonusUsed(const TBonusRec &rule)
{
    const BonusReward type = rule.Type;
    const BonusMode mode = rule.Mode;
    for (TBonusRec &other : m_promotions.Bonuses) {
        if (other.Type == type && other.Mode == mode)
            other.Used = true;
    }
}

// True means the cashier agreed and the discount was handed on; how ApplyDiscountUnderWay fared is
// not looked at. The amount arrives as MoneyText writes it, so its comma becomes a point before it
// is placed in the input as key codes. The callers here pass mode 22 with an amount and 23 with a
// percentage, and the two must match.
bool TRetailLoyalty::AskDiscount(const QString &text, const QString &line2, const QString &amount, qint32 mode,
    bool inProgress)
{
    T_RMessage question;
    SetMessage(text, tr("ΝΑ ΓΙΝΕΙ Η ΕΚΠΤΩΣΗ "), line2, 1, question);
    if (!m_engine.Confirm(question))
        return false;
    m_engine.SetInputText(TextToKeyCodes(CommaToPoint(amount)));
    m_lines.ApplyDiscountUnderWay(mode, inProgress);
    return true;
}

// Only tells the cashier about the coupons. The printing is done separately, by
// PrintPromotionCoupons.
void TRetailLoyalty::CouponNotice(const TBonusRec &rule, qint32 count)
{
    const QString text = count > 1 ? QString(tr("Έκδοση ") + QString::number(count) + tr(" κουπονιών: ") + rule.Comment)
                                   : QString(tr("Έκδοση κουπονιού: ") + rule.Comment);
    m_engine.TellCashier(text, QString(), QString(), 0);
}

// Tries the rules from last to first against weekday, time and total. The card is read from the
// receipt anew for each rule and stored after each points reward, so points from several rules add
// up and the presents see the sum.
void TRetailLoyalty::EvaluateBonusRules()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the other days
    // as they are.
    const qint32 weekday = now.date().dayOfWeek() % 7; // Sunday first
    for (qint32 i = qint32(m_promotions.Bonuses.size()) - 1; i >= 0; --i) {
        const TBonusRec rule = m_promotions.Bonuses[std::size_t(i)];
        if (!rule.Weekdays[std::size_t(weekday)] || !InTimeWindow(rule.Time1, rule.Time2, now.time())
            || m_promotions.Bonuses[std::size_t(i)].Used)
            continue;
        const double total = m_receipt.Header().Total;
        // In these two modes Value is not money: it goes to the host's last-use check or is
        // compared with the visit number. The receipt total therefore has no threshold to reach.
        const double threshold
            = rule.Mode == BonusMode::LastUse || rule.Mode == BonusMode::Visits ? 0.0 : rule.Value;
        if (total - threshold < 0)
            continue;
        TCardRec card = m_receipt.CardCustomer();
        double reward = rule.Data;
        // A value for the card's category replaces the general reward, even when it is 0, while a
        // negative one counts as not set. With a general reward of 5 and a category value of 0,
        // the test below then skips the rule.
        if (card.Category != 0 && !card.CategoryOff) {
            for (const auto &[category, value] : rule.CategoryValues) {
                if (category == card.Category && value >= 0) {
                    reward = value;
                    break;
                }
            }
        }
        // Item points take their amount from the receipt header, so they go on without a reward.
        if (!(reward > 0) && rule.Mode != BonusMode::ItemPoints)
            continue;
        double excluded = 0.0;
        // Adds up the sale lines whose items the host reports for this rule. The host is given the
        // rule's index, so the position in Bonuses is what identifies the rule to it.
        if (rule.Exception) {
            for (const auto &sale : m_receipt.Lines()) {
                if (sale.rec.Kind == SaleLineKind::Sale && m_engine.Host().GetItemAttributes(sale.rec.Code.text(), i))
                    excluded += sale.rec.Value;
            }
        }
        // Adds points to the collection that belongs to the reward type and rounds the running sum
        // to whole points: 10 already earned and 2.4 more make 12. For reward types that are not
        // points it does nothing.
        const auto earn = [&](double points) {
            if (IsPointsReward(rule.Type)) {
                double &earned = card.Earned[PointsCollection(rule.Type)];
                earned = RoundToDigits(0, earned + points);
                m_receipt.SetCardCustomer(card, {});
            }
        };
        const auto amountText = [this](const QString &a) {
            return std::pair<QString, QString>{tr("Να γίνει η έκπτωση ") + a + tr(" στον πελάτη;"), tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + a + u';'};
        };
        const auto percentText = [this](const QString &p, const QString &x) {
            return std::pair<QString, QString>{
                tr("Να γίνει η έκπτωση ") + p + tr("% στον πελάτη;"), tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + x + tr("%;")};
        };
        // The discount of types 0 and 9 of modes 3, 6 and 7.
        const auto offer = [&](double a, bool percent) {
            // The amount is zero, for example, when the receipt does not hold one full step of an
            // EveryAmount rule.
            if (!(a > 0))
                return;
            const auto [text, line2] = percent ? percentText(MoneyText(reward), MoneyText(a)) : amountText(MoneyText(a));
            if (AskDiscount(text, line2, MoneyText(a), 22, true))
                MarkBonusUsed(rule);
        };
        switch (rule.Mode) {
        case BonusMode::ItemPoints:
            if (IsPointsReward(rule.Type)) {
                card.Earned[PointsCollection(rule.Type)] += m_receipt.Header().Points;
                m_receipt.SetCardCustomer(card, {});
            }
            break;
        case BonusMode::ReceiptTotal: {
            // The threshold is tested again without the excluded items. A total of 60 with 15
            // excluded passed the first test for a rule of 50, but its base of 45 fails here.
            const double base = total - excluded;
            if (!(base > 0.0001) || base < rule.Value)
                break;
            if (rule.Type == BonusReward::Amount) {
                const QString r = MoneyText(reward);
                if (AskDiscount(tr("Να γίνει η έκπτωση ") + r + tr("στον πελάτη;"), tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + r + u';', r, 22,
                        false))
                    MarkBonusUsed(rule);
            } else if (IsPointsReward(rule.Type)) {
                earn(reward);
            } else if (rule.Type == BonusReward::Coupon) {
                CouponNotice(rule, 1);
            } else if (rule.Type == BonusReward::Percent) {
                bool yes = false;
                if (excluded > 0) {
                    // A percentage would also reach the excluded items, so it is turned into an
                    // amount first: 10 percent on a total of 100 with 20 excluded becomes 8.00,
                    // applied with mode 22.
                    const double a = RoundToDigits(m_engine.CurrencyDecimals(), reward * (total - excluded) / 100.0);
                    const auto [text, line2] = amountText(MoneyText(a));
                    yes = AskDiscount(text, line2, MoneyText(a), 22, false);
                } else {
                    const auto [text, line2] = percentText(MoneyText(reward), MoneyText(reward));
                    yes = AskDiscount(text, line2, MoneyText(reward), 23, false);
                }
                if (yes)
                    MarkBonusUsed(rule);
            }
            break;
        }
        case BonusMode::EveryAmount: {
            // Value is the divisor below, so a step of practically zero ends the rule here.
            if (!(rule.Value > 0.0001))
                break;
            const double base = total - excluded > 0 ? total - excluded : 0.0;
            // Counts the full steps: a base of 47 with steps of 20 gives 2. A reward of 3 per step
            // then makes 6, and 5 percent is taken of the 40 and makes 2; the remaining 7 brings
            // nothing.
            const double n = std::floor(base / rule.Value);
            if (rule.Type == BonusReward::Amount || rule.Type == BonusReward::Percent) {
                const double a = rule.Type == BonusReward::Amount
                    ? reward * n
                    : RoundToDigits(m_engine.CurrencyDecimals(), n * rule.Value * reward / 100.0);
                // When the reward per step is larger than the step, the discount could exceed the
                // receipt; it is then not offered.
                if (total - a < 0)
                    break;
                offer(a, rule.Type == BonusReward::Percent);
            } else if (IsPointsReward(rule.Type)) {
                earn(reward * n);
            } else if (rule.Type == BonusReward::Coupon) {
                const double count = reward * n;
                if (count > 1)
                    CouponNotice(rule, qint32(std::floor(count)));
                else
                    CouponNotice(rule, 1);
            }
            break;
        }
        case BonusMode::Birthday: {
            const QDate today = now.date();
            qint32 k = 0;
            // Birthdays are day numbers counted from 30 December 1899, with 0 for an empty entry.
            // The fraction is dropped and only day and month are compared, so the year of birth
            // plays no part and 29 February matches in leap years alone.
            for (const double day : card.Birthdays) {
                if (day == 0)
                    continue;
                const QDate birthday = QDate(1899, 12, 30).addDays(qint64(std::floor(day)));
                if (birthday.day() == today.day() && birthday.month() == today.month())
                    ++k;
            }
            if (k < 1)
                break;
            const double r = rule.Data;
            const auto ask = [&](const QString &shown, qint32 mode, double value) {
                const QString text = k == 1
                    ? QString(tr("Ένα μέλος της οικογένειας του πελάτη έχει γενέθλια σήμερα.\r\nΝα γίνει η έκπτωση ") + shown)
                    : QString(tr("Υπάρχουν ") + QString::number(k)
                        + tr(" μέλη της οικογένειας του πελάτη που έχουν γενέθλια σήμερα. Να γίνει η έκπτωση ") + shown);
                if (AskDiscount(text, tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + shown, MoneyText(value), mode, false))
                    MarkBonusUsed(rule);
            };
            if (rule.Type == BonusReward::Amount) {
                // The amount is given once per member with a birthday today: two members and a
                // value of 5 make 10.
                const double a = k * r;
                if (total - a < 0 || !(a > 0))
                    break;
                ask(MoneyText(a) + u';', 22, a);
            } else if (rule.Type == BonusReward::Percent) {
                // A percentage is offered once, however many members have their birthday, unlike
                // amounts and points.
                if (r > 0)
                    ask(MoneyText(r) + tr("%;"), 23, r);
            } else if (IsPointsReward(rule.Type)) {
                earn(k * r);
            } else if (rule.Type == BonusReward::Coupon) {
                CouponNotice(rule, k);
            }
            break;
        }
        case BonusMode::ListedItems:
            if (!IsPointsReward(rule.Type))
                break;
            for (const auto &sale : m_receipt.Lines()) {
                const TSalesRec &r = sale.rec;
                // Voids and refunds take points back, discount lines give none and other kinds
                // add. The sign of the quantity is dropped below, so this factor alone sets the
                // direction.
                double factor = 1.0;
                if (r.Kind == SaleLineKind::Void || r.Kind == SaleLineKind::Refund)
                    factor = -1.0;
                else if (IsItemDiscountKind(r.Kind) || IsVoidedDiscountKind(r.Kind))
                    factor = 0.0;
                // A line counts once, whether its code matches or one of its features, and however
                // many of them do.
                bool listed = rule.Barcodes.contains(r.Code.text());
                for (qint32 f = 0; f < 4 && !listed; ++f)
                    listed = rule.Features.contains(r.Features[f]);
                if (listed) {
                    // Rounds line by line, not over the sum: a quantity of 2.6 with a reward of 1
                    // gives 3 points, and a refund of the same quantity takes 3 away.
                    card.Earned[PointsCollection(rule.Type)]
                        += std::trunc(RoundToDigits(0, std::fabs(r.Quantity) * factor * reward));
                    m_receipt.SetCardCustomer(card, {});
                }
            }
            break;
        case BonusMode::LastUse:
        case BonusMode::Visits: {
            bool holds = false;
            // Stays true for LastUse rules and for cards without a recorded last use, so neither
            // is held back by the visit interval.
            bool interval = true;
            if (rule.Mode == BonusMode::LastUse) {
                holds = m_engine.Host().CheckCardLastUse(card.CardNo.text(), qint32(std::trunc(rule.Value)));
            } else {
                // The present visit is included. With 9 visits on the card this is the tenth, so
                // operator 4 with a value of 5 holds.
                const double v = card.Visits + 1;
                const double n = rule.Value;
                switch (rule.Operator) {
                case 1: holds = v == n; break;
                case 2: holds = v > n; break;
                case 3: holds = v < n; break;
                // A value that truncates to zero does not hold; testing this first also keeps a
                // zero divisor away from fmod.
                case 4: holds = std::trunc(n) != 0 && std::fmod(v, std::trunc(n)) == 0; break;
                default: break;
                }
                if (card.LastUse != 0) {
                    const double nowHours = (now.time().msecsSinceStartOfDay() / 3600000.0);
                    const double lastHours = (card.LastUse - std::floor(card.LastUse)) * 24.0;
                    interval = (nowHours - lastHours) * 100.0 * 0.6 >= m_promotions.MinVisitInterval;
                }
                // Coupons leave the case here, before the interval is considered. Those for every
                // n-th visit are announced at once, while for the other operators the rule is only
                // marked as due.
                if (rule.Type == BonusReward::Coupon) {
                    if (rule.Operator == 4) {
                        if (holds)
                            CouponNotice(rule, 1);
                    } else if (holds) {
                        // The mark has to go to the list entry, as rule is a copy that ends with
                        // this pass.
                        m_promotions.Bonuses[std::size_t(i)].Due = true;
                    }
                    break;
                }
                holds = holds && interval;
            }
            if (!holds)
                break;
            if (rule.Type == BonusReward::Amount)
                offer(reward, false);
            else if (rule.Type == BonusReward::Percent)
                offer((total - excluded) * reward / 100.0, true);
            else if (IsPointsReward(rule.Type))
                earn(reward);
            else if (rule.Type == BonusReward::Coupon)
                CouponNotice(rule, 1);
            break;
        }
        default:
            break;
        }
    }
}

// Offers presents whose threshold is reached by the card's old balance plus the points of this
// receipt, so it has to run after EvaluateBonusRules. One present per collection is granted on a
// receipt: a yes closes all presents of that collection. After a no the others stay open and may
// still be offered.
void TRetailLoyalty::EvaluatePresents()
{
    for (qint32 i = qint32(m_promotions.Presents.size()) - 1; i >= 0; --i) {
        const TPresentRec present = m_promotions.Presents[std::size_t(i)];
        if (present.Done || !(present.Threshold > 0.0001) || (present.Collection != 1 && present.Collection != 2))
            continue;
        const qint32 c = present.Collection - 1;
        TCardRec card = m_receipt.CardCustomer();
        const double before = c == 0 ? card.Points : card.Points2;
        // Points earned on the current receipt count already: 80 before and 25 earned reach a
        // threshold of 100.
        if (before + card.Earned[c] - present.Threshold < 0)
            continue;
        bool yes = false;
        const double total = m_receipt.Header().Total;
        // Mode 1 hands over a present after a plain question, mode 2 takes an amount off the
        // receipt and mode 3 a percentage. The discounts depend on the total: an amount larger
        // than it is not offered, nor is a percentage of an empty receipt.
        switch (present.Mode) {
        case 1: {
            const QString s = MoneyText(present.Threshold) + present.Description;
            T_RMessage question;
            SetMessage(tr("Συμπληρώθηκαν οι πόντοι για δώρο: ") + s + tr(" Να αποδοθεί;"), tr("ΝΑ ΑΠΟΔΟΘΕΙ ΤΟ ΔΩΡΟ ;"),
                s, 1, question);
            yes = m_engine.Confirm(question);
            break;
        }
        case 2:
            if (total - present.Value >= 0) {
                const QString a = MoneyText(present.Value);
                yes = AskDiscount(tr("Να γίνει η έκπτωση ") + a + tr(" στον πελάτη;"), tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + a + u';', a,
                    22, c == 0);
            }
            break;
        case 3:
            if (total > 0) {
                const QString p = MoneyText(present.Value);
                yes = AskDiscount(tr("Να γίνει η έκπτωση ") + p + tr("% στον πελάτη;"), tr("ΣΤΟΝ ΠΕΛΑΤΗ ") + p + u';', p,
                    23, c == 0);
            }
            break;
        default:
            break;
        }
        if (!yes)
            continue;
        for (TPresentRec &other : m_promotions.Presents) {
            if (other.Collection == present.Collection)
                other.Done = true;
        }
        m_promotions.Presents[std::size_t(i)].Given = true;
        // Granting a discount may have touched the receipt's card, so it is read again before the
        // write; storing the copy from above could undo such a change.
        card = m_receipt.CardCustomer();
        // Only the threshold is spent, not the whole balance: 105 points against a threshold of
        // 100 leave 5.
        card.Spent[c] = present.Threshold;
        m_receipt.SetCardCustomer(card, {});
    }
}

// Returns true once a coupon text has been prepared, even if NoLoyaltyFooter kept it from the
// printer. Without a card on the receipt there is nothing to print and the answer is false.
bool TRetailLoyalty::PrintPromotionCoupons()
{
    const TCardRec card = m_receipt.CardCustomer();
    if (card.CardNo.length == 0)
        return false;
    bool prepared = false;
    const auto print = [&](const QString &comment, qint32 times) {
        TStrList lines;
        for (qint32 t = 0; t < times; ++t) {
            // A comment may hold several lines. They are added one by one, and the whole block is
            // repeated for each coupon.
            for (const QString &line : comment.split(QStringLiteral("\r\n")))
                lines.Add(line);
        }
        prepared = true;
        if (!m_promotions.NoLoyaltyFooter)
            m_engine.Host().PrintLines(lines);
    };
    const double total = m_receipt.Header().Total;
    for (qint32 i = qint32(m_promotions.Bonuses.size()) - 1; i >= 0; --i) {
        TBonusRec &rule = m_promotions.Bonuses[std::size_t(i)];
        // Used is both tested and set here, so a rule's coupon is not printed again by a second
        // call on the same receipt. Rules without a comment have no text to print.
        if (rule.Used || total - rule.Value < 0 || rule.Type != BonusReward::Coupon || rule.Comment.isEmpty())
            continue;
        if (rule.Mode == BonusMode::ReceiptTotal) {
            print(rule.Comment, 1);
            rule.Used = true;
        } else if (rule.Mode == BonusMode::EveryAmount && rule.Value > 0) {
            // One coupon for each full step: a total of 47 with steps of 20 prints the text twice.
            const qint32 n = qint32(std::floor(total / rule.Value));
            if (n > 0) {
                print(rule.Comment, n);
                rule.Used = true;
            }
        }
    }
    // Given, unlike Done, is set on the granted present alone, so the coupons of its siblings are
    // not printed.
    for (qint32 i = qint32(m_promotions.Presents.size()) - 1; i >= 0; --i) {
        const TPresentRec &present = m_promotions.Presents[std::size_t(i)];
        if (present.Given && present.Mode == 1 && !present.Coupon.isEmpty())
            print(present.Coupon, 1);
    }
    return prepared;
}

// Puts the customer's card on the receipt and returns 1 for a card found, 2 for one unknown or
// declined, and 3 for one confirmed by the cashier without the host's answer. The result is also
// kept in m_cardResult, which later decides whether EvaluateLoyalty writes the points text.
qint32 TRetailLoyalty::FindLoyaltyCard(const QString &text)
{
    const QString code = text.left(15);
    QByteArray bytes = CardRequest(code);
    qint32 result = m_engine.Host().FindCard(bytes);
    if (result == 1) {
        const TCardRec card = CardAnswer(bytes);
        m_receipt.SetCardCustomer(card, {});
        m_engine.ShowToCustomer(tr("ΚΑΡΤΑ"), code);
        m_engine.Request(RetailRequest::HeaderChanged);
    } else if (result == 2) {
        m_engine.TellCashier(tr("Άγνωστη κάρτα πελάτη"), tr("ΑΓΝΩΣΤΗ ΚΑΡΤΑ ΠΕΛΑΤΗ"), QString(), 0);
    } else if (result == 3) {
        T_RMessage question;
        SetMessage(tr("Πρόβλημα στον έλεγχο της κάρτας(offline) ") + code
                + tr("\r\nΕπιβεβαίωση στοιχείων κάρτας;"),
            tr("ΕΠΙΒΕΒΑΙΩΣΗ ΚΑΡΤΑΣ;"), code, 1, question);
        if (m_engine.Confirm(question)) {
            // Without an answer the record is built from a fresh request, so it carries the number
            // and no points or category.
            const TCardRec card = CardAnswer(CardRequest(code));
            m_receipt.SetCardCustomer(card, {});
            m_engine.Request(RetailRequest::HeaderChanged);
        } else {
            result = 2;
        }
    }
    m_cardResult = result;
    m_engine.RefreshReceipt();
    return result;
}

// Shows points and visits without storing the card or changing m_cardResult, so a query leaves the
// loyalty data of the current sale alone.
qint32 TRetailLoyalty::LookupCardInfo(const QString &text)
{
    const QString code = text.left(15);
    QByteArray bytes = CardRequest(code);
    const qint32 result = m_engine.Host().FindCard(bytes);
    if (result == 1) {
        const TCardRec card = CardAnswer(bytes);
        m_engine.ShowToCustomer(
            tr("Πόντοι : ") + QString::number(card.Points, 'g', 15) + QStringLiteral(" (")
                + QString::number(card.Points2, 'g', 15) + QStringLiteral(") "),
            tr("Επισκέψεις : ") + QString::number(card.Visits));
    } else if (result == 2) {
        m_engine.TellCashier(tr("Άγνωστη κάρτα πελάτη"), tr("ΑΓΝΩΣΤΗ ΚΑΡΤΑ ΠΕΛΑΤΗ"), QString(), 0);
    } else if (result == 3) {
        m_engine.TellCashier(tr("Πρόβλημα στον έλεγχο της κάρτας(offline) ") + code, QString(), QString(), 1);
    }
    return result;
}

// Uses what was typed, or asks for the card when the input is empty. Returns 0 when the prompt is
// cancelled, left empty or not available, or when the text has an unusable form; otherwise it
// returns the look-up's result.
qint32 TRetailLoyalty::LoyaltyCardCommand(bool info)
{
    QString text = KeyCodesToText(m_engine.TypedKeys());
    if (text.isEmpty()) {
        m_engine.PushState(S::External);
        m_engine.Request(RetailRequest::InputEnabled);
        T_RMessage message;
        SetMessage(QString(), tr("Κάρτα πελάτη"), tr("ΣΤΟΙΧΕΙΑ ΚΑΡΤΑΣ:"), 0, message);
        const bool ok = m_engine.HostAnswers(RetailHostCall::InputText) && m_engine.Host().InputText(message, text, 5);
        // Popped before the answer is examined, so a cancelled prompt also gives back the former
        // state.
        m_engine.PopState();
        if (!ok || text.isEmpty())
            return 0;
    }
    switch (ClassifyCardText(text)) {
    // Puts the last three characters before the five behind the ';': from ;12345=678 comes
    // 67812345.
    case 3: text = text.mid(7, 3) + text.mid(1, 5); break;
    case 1: return 0;
    default: break;
    }
    return info ? LookupCardInfo(text) : FindLoyaltyCard(text);
}

// The mix-and-match gifts: every scan starts at its cursor (GiftCursors).

double TRetailLoyalty::AvailableForGiftGroup(qint32 ruleId, qint32 groupId)
{
    TGiftCursors::GroupScan &scan = m_giftCursors.Group(ruleId, groupId);
    // Each line is counted once, as counted and available keep their values between calls. The
    // scan stops at the first uncommitted line and takes it up again once it is committed. Changes
    // to lines already counted show only after the scans are restarted.
    for (; scan.counted < m_receipt.Lines().size(); ++scan.counted) {
        const TSaleLine &line = m_receipt.Lines()[scan.counted];
        if (!line.rec.Committed)
            break;
        if (line.rec.IsGiftLine)
            continue;
        for (const TGiftLink &link : line.giftLinks) {
            if (link.RuleId != ruleId || link.GroupId != groupId)
                continue;
            // What is voided, being voided or already used for a gift is not available: 5 sold, 1
            // voided and 2 used leave 2.
            const double rest = line.rec.Quantity - line.rec.VoidedQuantity - line.rec.VoidingQuantity - link.Quantity;
            if (rest > 0)
                scan.available += rest;
        }
    }
    return scan.available;
}

// Takes the quantity from the earliest lines first and notes each portion in m_giftConsumption. A
// shortfall is not reported, so TryGiftRule checks with AvailableForGiftGroup beforehand.
void TRetailLoyalty::ConsumeGiftGroup(qint32 ruleId, qint32 groupId, double quantity)
{
    TGiftCursors::GroupScan &scan = m_giftCursors.Group(ruleId, groupId);
    std::size_t &from = scan.consumeFrom;
    bool prefix = true; // every line so far has nothing of this pair left
    for (std::size_t i = from; i < m_receipt.Lines().size(); ++i) {
        TSaleLine &line = m_receipt.ChangeLine(i, {});
        if (!line.rec.Committed) {
            prefix = false;
            continue;
        }
        bool rested = false;
        if (!line.rec.IsGiftLine) {
            for (TGiftLink &link : line.giftLinks) {
                if (link.RuleId != ruleId || link.GroupId != groupId)
                    continue;
                const double rest = line.rec.Quantity - line.rec.VoidedQuantity - link.Quantity;
                if (!(rest > 0))
                    continue;
                if (quantity > 0) {
                    TGiftLink entry{ruleId, groupId, 0.0, 1, qint32(i)};
                    // Taking 3 from two lines with 2 and 4 left uses up the first and adds 1 to
                    // the link of the second, which gives two entries, of 2 and 1.
                    if (quantity < rest) {
                        link.Quantity += quantity;
                        entry.Quantity = quantity;
                        quantity = 0.0;
                    } else {
                        link.Quantity = line.rec.Quantity - line.rec.VoidedQuantity;
                        entry.Quantity = rest;
                        quantity -= rest;
                    }
                    m_giftConsumption.append(entry);
                    // Only lines the counting scan has passed are part of available. A later line
                    // must not be deducted here, because it is counted without the used quantity
                    // when the scan gets there.
                    if (i < scan.counted)
                        scan.available = std::max(0.0, scan.available - entry.Quantity);
                    m_journal.WriteJournal(JournalRecord::SaleLine, qint32(i), line.rec.JournalPos);
                }
                if (line.rec.Quantity - line.rec.VoidedQuantity - link.Quantity > 0)
                    rested = true;
            }
        }
        // The start moves only over an unbroken run of lines with nothing left for this pair. A
        // line with a rest, or one not yet committed, has to be visited again next time.
        if (prefix && !rested)
            from = i + 1;
        else
            prefix = false;
        if (!(quantity > 0))
            return;
    }
}

// Applies a rule once, all or nothing. The first pass checks every group without touching the
// lines, and only then does the second consume; otherwise a short second group would leave the
// first one used up for no gift. On success m_currentGift is the index of the rule and
// m_giftConsumption lists what was taken, and the callers depend on both.
bool TRetailLoyalty::TryGiftRule(qint32 ruleId)
{
    bool any = false;
    for (qint32 d = 0; d < m_promotions.GiftDetails.Count(); ++d) {
        const auto *detail = static_cast<const TGiftDetailRec *>(m_promotions.GiftDetails.Get(d));
        if (detail->RuleId != ruleId)
            continue;
        any = true;
        if (AvailableForGiftGroup(ruleId, detail->GroupId) < detail->Quantity)
            return false;
    }
    if (!any)
        return false;
    m_currentGift = -1;
    for (std::size_t r = 0; r < m_promotions.GiftRules.size(); ++r) {
        if (m_promotions.GiftRules[r].Id == ruleId) {
            m_currentGift = qint32(r);
            break;
        }
    }
    if (m_currentGift < 0)
        return false;
    m_giftConsumption.clear();
    for (qint32 d = 0; d < m_promotions.GiftDetails.Count(); ++d) {
        const TGiftDetailRec detail = *static_cast<const TGiftDetailRec *>(m_promotions.GiftDetails.Get(d));
        if (detail.RuleId == ruleId)
            ConsumeGiftGroup(ruleId, detail.GroupId, detail.Quantity);
    }
    return true;
}

// Looks for a gift line of this rule that still has quantity and whose first link is unused, and
// gives it the consumption just recorded. True tells EvaluateGifts that the items are settled and
// no new gift is due.
bool TRetailLoyalty::AttachToGiftLine(qint32 ruleId)
{
    for (const std::size_t index : m_giftCursors.GiftLines(m_receipt.Lines())) {
        TSaleLine &gift = m_receipt.ChangeLine(index, {});
        if (SignWithTolerance(gift.rec.Quantity - gift.rec.VoidedQuantity) <= 0 || gift.giftLinks.isEmpty())
            continue;
        const TGiftLink &first = gift.giftLinks.first();
        if (first.Used || first.RuleId != ruleId)
            continue;
        gift.giftLinks = m_giftConsumption;
        return true;
    }
    return false;
}

// The hours come from m_currentGift, while ruleId serves only to check that details exist. It must
// therefore follow a successful TryGiftRule for the same rule.
bool TRetailLoyalty::GiftRuleInTime(qint32 ruleId) const
{
    bool hasDetail = false;
    for (qint32 d = 0; d < m_promotions.GiftDetails.Count() && !hasDetail; ++d)
        hasDetail = static_cast<const TGiftDetailRec *>(m_promotions.GiftDetails.Get(d))->RuleId == ruleId;
    if (!hasDetail || m_currentGift < 0)
        return false;
    const TGiftRuleRec &rule = m_promotions.GiftRules[std::size_t(m_currentGift)];
    return InTimeWindow(rule.Time1, rule.Time2, QTime::currentTime());
}

// Applies the gift rules linked to the committed lines as often as the quantities allow. A rule
// with free gifts interrupts the run: the engine goes to the gift code state and a later call
// resumes at the same line. When the lines are done, the gift state is cleared and the engine
// returns to sales.
void TRetailLoyalty::EvaluateGifts()
{
    bool prefix = true;
    for (std::size_t i = m_giftCursors.ScanFrom(m_receipt.Lines().size()); i < m_receipt.Lines().size(); ++i) {
        TSaleLine *line = &m_receipt.ChangeLine(i, {});
        if (!line->rec.Committed) {
            prefix = false;
            continue;
        }
        if (!line->rec.IsGiftLine && !line->giftLinks.isEmpty() && m_lines.RemainingQuantity(*line, 0.0) > 0) {
            bool marked = false;
            for (qint32 k = 0; k < line->giftLinks.size(); ++k) {
                if (line->giftLinks[k].Used)
                    continue;
                const qint32 ruleId = line->giftLinks[k].RuleId;
                while (TryGiftRule(ruleId)) {
                    // The items are consumed by now. If a waiting gift line takes them, or the
                    // rule is outside its hours, no new gift is granted and the next try begins.
                    if (AttachToGiftLine(ruleId) || !GiftRuleInTime(ruleId))
                        continue;
                    const TGiftRuleRec rule = m_promotions.GiftRules[std::size_t(m_currentGift)];
                    const QString code = line->rec.Code.text();
                    switch (rule.Type) {
                    // Type 1 queues a fixed amount, type 2 a percentage of the line's price: 50 on
                    // a price of 8 gives 4.
                    case 1: m_lines.QueueGiftDiscount(code, rule.Value1); break;
                    case 2: m_lines.QueueGiftDiscount(code, rule.Value1 * line->rec.Price / 100.0); break;
                    case 3:
                    case 4:
                        m_engine.RestartGiftList();
                        BeginFreeGifts(rule);
                        m_engine.SetState(S::GiftCode);
                        // Resumes at this line and not behind it, since its current link is not
                        // marked yet and more links may follow.
                        m_giftCursors.SetScanFrom(i);
                        // Leaving here bypasses the write after the loop, so marks set on earlier
                        // links are journalled now.
                        if (marked)
                            m_journal.WriteJournal(JournalRecord::SaleLine, qint32(i), line->rec.JournalPos);
                        return;
                    case 8: {
                        qint32 first = -1;
                        qint32 last = -1;
                        // UpdateSaleLine is given the record as it was before the price change, so
                        // the copy must be made first. It takes a line number from 1, while
                        // ChangeLine counts from 0.
                        const TSalesRec backup = line->rec;
                        line->rec.Price = m_promotions.GiftItems.FindCodeRange(code, first, last) ? m_promotions.GiftItems.Item(first)->Price : 0.0;
                        m_lines.UpdateSaleLine(qint32(i + 1), backup);
                        m_engine.ShowSaleLine(*line);
                        break;
                    }
                    default: break;
                    }
                    // Queueing a discount or updating a line may change the receipt's lines, so
                    // the pointer is fetched again before its next use.
                    line = &m_receipt.ChangeLine(i, {});
                }
                line = &m_receipt.ChangeLine(i, {});
                line->giftLinks[k].Used = 1;
                marked = true;
            }
            // The line goes to the journal once with all its links marked.
            if (marked)
                m_journal.WriteJournal(JournalRecord::SaleLine, qint32(i), line->rec.JournalPos);
        }
        // Once an uncommitted line has been met the cursor stays put, so that line is not missed
        // when it is committed later.
        if (prefix)
            m_giftCursors.SetScanFrom(i + 1);
    }
    m_freeGiftQuantity = 0.0;
    m_currentGift = -1;
    m_giftGroup = -1;
    m_engine.SetState(S::Sales);
}

// Value1 is the quantity that may be taken free and GroupId the group it comes from; TakeFreeGift
// counts the quantity down.
void TRetailLoyalty::BeginFreeGifts(const TGiftRuleRec &rule)
{
    m_freeGiftQuantity = rule.Value1;
    m_giftGroup = rule.GroupId;
    m_giftType = rule.Type;
}

// Returns true while free quantity is left. With 3 free, taking 2 gives true, and taking 1 more
// gives false and closes the gift. The comparison uses a tolerance, so a tiny remainder from
// fractional quantities does not keep it open.
bool TRetailLoyalty::TakeFreeGift(double quantity)
{
    m_freeGiftQuantity -= quantity;
    if (SignWithTolerance(m_freeGiftQuantity) > 0)
        return true;
    m_freeGiftQuantity = 0.0;
    m_giftGroup = -1;
    m_giftConsumption.clear();
    return false;
}

// Needed after changes to lines the scans have already passed, since the cursors would otherwise
// not look at them again.
void TRetailLoyalty::RestartGiftScans()
{
    m_giftCursors.Reset();
}

void TRetailLoyalty::StartReceipt()
{
    m_giftGroup = -1;
    m_currentGift = -1;
    // The cursors hold line positions of the previous receipt, which would make the scans skip the
    // first lines of the new one.
    m_giftCursors.Reset();
    // The rules outlive the receipt and carry its marks. A Used or Done left over from the last
    // customer would keep a bonus or present from being offered to the next, and a leftover Given
    // could print a coupon nobody earned.
    for (TBonusRec &rule : m_promotions.Bonuses) {
        rule.Used = false;
        rule.Due = false;
    }
    for (TPresentRec &present : m_promotions.Presents) {
        present.Done = false;
        present.Given = false;
    }
}
