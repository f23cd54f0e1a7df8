#include "T_Retail.h"
#include "RetailTexts.h"

#include "RetailConvert.h"

#include "core/numbers/Rounding.h"

#include <QCoreApplication>
#include <QDate>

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
    default: return 0;
    }
}

} // namespace

void T_Retail::LeaveSubtotalForLine()
{
    if (Receipt.Status.State != S::Subtotal)
        return;
    const QString input = InputText;
    SetState(S::Sales);
    if (HostAnswers(RetailHostCall::SendKeys) && !input.isEmpty())
        Host().SendKeys(input);
}

void T_Retail::RunEnter()
{
    switch (Receipt.Status.State) {
    case S::Closed:
        if (!InputText.isEmpty())
            OperatorDialog();
        break;
    case S::Free:
    case S::Sales:
    case S::GiftCode:
        if (RunCalculator())
            break;
        if (InputMode == 1 || InputMode == 3) {
            RunItemCode();
        } else {
            Request(RetailRequest::Enter, InputText);
            // A line the window filled in its own editor is committed.
            const TSaleLine *line = Receipt.CurrentLine();
            if (line && !line->rec.Committed && line->rec.Code.length > 0)
                CommitLine(false);
        }
        break;
    case S::Subtotal:
    case S::Payment:
        if (InputMode == 6 && !Receipt.PaymentLines.empty())
            Payments.Pay(Receipt.PaymentLines.back().PmCode);
        else
            Request(RetailRequest::Enter, InputText);
        break;
    case S::Function: FunctionCommand(); break;
    case S::GetUser: OperatorDialog(); break;
    case S::VerifyPrice: RunVerifyPrice(); break;
    case S::Transaction: TransactionCommand(0); break;
    case S::GetUnlock: UnlockDialog(); break;
    case S::AddOns:
        if (!InputText.isEmpty()) {
            FlushInput();
        } else {
            Request(RetailRequest::EnterHook);
            AddOnsSelecting = false;
            SetState(S::Sales);
            RefreshReceipt();
        }
        break;
    default:
        Request(RetailRequest::Enter, InputText);
        break;
    }
}

void T_Retail::RunItemCode()
{
    if (Receipt.Status.State == S::VerifyPrice) {
        RunVerifyPrice();
        return;
    }
    if (Receipt.Status.State == S::Subtotal) {
        SetState(S::Sales);
        if (GridWindow)
            Request(RetailRequest::ItemCode, InputText);
    }
    if (!Receipt.CurrentLine())
        BeginNewLine();
    TSaleLine *line = Receipt.CurrentLine();
    if (!line)
        return;
    if (!line->rec.Committed && line->rec.Kind == SaleLineKind::Void) {
        RunVoid();
        return;
    }
    if (!line->rec.Committed && PendingDiscountMode(line->rec.Kind) != 0) {
        ApplyDiscount(PendingDiscountMode(line->rec.Kind));
        return;
    }
    if (InputText.isEmpty())
        return;
    bool found = false;
    QString code;
    if (!(Host().GetEditorCode(found, code) && found))
        code = KeyCodesToText(InputText);
    const qint32 result = SellCode(code, qint32(Receipt.SaleLines.size()));
    if (result == 2) {
        RefreshReceipt();
        return;
    }
    if (result == 3)
        return;
    if (result != 1) {
        RunCancel();
        return;
    }
    TSaleLine *filled = Receipt.CurrentLine();
    if (Receipt.Status.State == S::GiftCode) {
        if (!filled || !IsItemInGiftGroup(*filled, CurrentGiftGroup)) {
            Notify(tr("Το είδος δεν βρέθηκε στα δώρα."), tr("ΤΟ ΕΙΔΟΣ ΔΕΝ ΒΡΕΘΗΚΕ"), tr("ΣΤΑ ΔΩΡΑ"), 1);
            RunCancel();
            return;
        }
        if (CurrentGiftType == 4) {
            const TSalesRec backup = filled->rec;
            filled->rec.Price = 0.01;
            UpdateSaleLine(Receipt.Status.Receipt.SaleCount, backup);
        }
    }
    const bool inGiftSelection = Receipt.Status.State == S::GiftCode;
    const qint32 sold = Receipt.Status.Receipt.SaleCount;
    if (!CommitLine(false)) {
        if (!LineHeldByWindow && !Receipt.SaleLines.empty() && Receipt.SaleLines.back().get() == filled && !filled->rec.Committed)
            RefreshReceipt();
        return;
    }
    AfterItemSold(sold);
    const TSalesRec &r = Receipt.SaleLines[std::size_t(sold - 1)]->rec;
    if (inGiftSelection && r.IsGiftLine)
        FinishGiftLine(sold);
    else if (r.Kind == SaleLineKind::Sale && !GiftsOff)
        Loyalty.EvaluateGifts();
}

void T_Retail::FinishGiftLine(qint32 n)
{
    const TSalesRec line = Receipt.SaleLines[std::size_t(n - 1)]->rec;
    if (CurrentGiftType == 3) {
        const bool saved = GiftsOff;
        GiftsOff = true;
        QueuePresent(line.Code.text());
        GiftsOff = saved;
    }
    FreeGiftQuantity -= line.Quantity;
    if (SignWithTolerance(FreeGiftQuantity) > 0) {
        SetState(S::GiftCode);
    } else {
        FreeGiftQuantity = 0.0;
        CurrentGiftGroup = -1;
        Loyalty.GiftConsumption.clear();
        SetState(S::Sales);
        Loyalty.EvaluateGifts();
    }
}

void T_Retail::AfterItemSold(qint32 n)
{
    if (n < 1 || std::size_t(n) > Receipt.SaleLines.size())
        return;
    const TSalesRec sold = Receipt.SaleLines[std::size_t(n - 1)]->rec;
    const QString code = sold.Code.text();
    TItemRec item;
    if (Host().FindItem(code, 1, item) != 1)
        return;
    const bool savedOff = GiftsOff;
    GiftsOff = true;
    const auto number = [this](double x) {
        return QString::number(RoundToDigits(CurrencyDecimals, x), 'f', CurrencyDecimals);
    };
    const bool single = std::fabs(sold.Quantity - 1.0) <= 0.0001;
    if (item.StickerPrice > 0) {
        QString macro;
        if (item.StickerMode != 1 && !single)
            macro = number(sold.Quantity) + QStringLiteral("[QUANTITY]");
        macro += number(item.StickerPrice)
            + (item.StickerMode == 1 ? QStringLiteral("[DISCOUNT%][ENTER]") : QStringLiteral("[STICKER][STICKER]"));
        InputText.clear();
        ReplayMacro(macro);
    }
    if (item.CatalogueDiscount > 0) {
        QueueDiscount(code,
            (item.Price - item.StickerPrice) * sold.Quantity * item.CatalogueDiscount / 100.0);
    }
    TCardRec card;
    std::memcpy(static_cast<void *>(&card), Receipt.Status.Customer, sizeof card);
    if (card.CardNo.length > 0) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString weekday = QString::number(now.date().dayOfWeek());
        for (const TRetailBonusRule &rule : BonusRules) {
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
                Notify(tr("Έκδοση κουπονιού: ") + rule.Text, QString(), QString(), 0);
                continue;
            }
            if (rule.RewardType != BonusReward::Amount && rule.RewardType != BonusReward::Percent)
                continue;
            const double value = rule.CategoryValue >= 0 ? rule.CategoryValue : rule.Value;
            if (value <= 0)
                continue;
            QueueDiscount(code,
                rule.RewardType == BonusReward::Percent ? value * sold.Value / 100.0 : value * sold.Quantity);
            break;
        }
    }
    if (!item.LinkCode.isEmpty()) {
        QString macro;
        if (item.LinkQuantity != 0)
            macro = number(item.LinkQuantity) + QStringLiteral("[QUANTITY]");
        else if (!single)
            macro = number(sold.Quantity) + QStringLiteral("[QUANTITY]");
        macro += item.LinkCode + QStringLiteral("[ENTER]");
        if (TSaleLine *current = Receipt.CurrentLine(); current && !current->rec.Committed) {
            current->rec.Kind = sold.Kind;
            current->rec.DiscountOf = n;
        }
        InputText.clear();
        ReplayMacro(macro);
    }
    GiftsOff = savedOff;
}

void T_Retail::RunQuantity(bool weight)
{
    if (weight && Request(RetailRequest::ReadScale) < 1) {
        qint32 code = -1;
        QString text;
        Host().GetDeviceError(code, text);
        Notify(tr("Σφάλμα ζυγιστικής\r\n") + text, tr("ΣΦΑΛΜΑ ΖΥΓΙΣΤΙΚΗΣ"), text, 2);
        return;
    }
    LeaveSubtotalForLine();
    if (InputText.isEmpty()) {
        TSaleLine *current = Receipt.CurrentLine();
        const qint32 n = Receipt.Status.Receipt.SaleCount;
        if (Receipt.SaleLines.size() < 2 || !current || n < 2 || current->rec.Committed || current->rec.ItemId != 0
            || !current->rec.Code.text().isEmpty())
            return;
        const TSaleLine &previous = *Receipt.SaleLines[std::size_t(n - 2)];
        if (previous.rec.Kind != SaleLineKind::Sale || !previous.rec.Committed)
            return;
        const TSalesRec backup = current->rec;
        current->rec = previous.rec;
        current->color = previous.color;
        current->size = previous.size;
        current->components = previous.components;
        current->giftLinks.clear();
        current->rec.Quantity = 1.0;
        current->rec.Committed = 0;
        current->rec.VoidedQuantity = 0.0;
        current->rec.DiscountedValue = 0.0;
        UpdateSaleLine(n, backup);
        if (!CommitLine(false) && !current->rec.Committed)
            RefreshReceipt();
        return;
    }
    double quantity = 0.0;
    const bool read = ParseKeysNumber(InputText, quantity);
    if (Receipt.SaleLines.size() < 2)
        BeginNewLine();
    TSaleLine *current = Receipt.CurrentLine();
    if (!read || !current || current->rec.Committed) {
        Notify(tr("Σφάλμα στην ανάγνωση ποσότητας"), tr("ΛΑΘΟΣ ΠΟΣΟΤΗΤΑ"), QString(), 2);
        return;
    }
    const TSalesRec backup = current->rec;
    current->rec.Quantity = quantity;
    UpdateSaleLine(Receipt.Status.Receipt.SaleCount, backup);
    const bool fraction = std::fabs(quantity - std::round(quantity)) > 0.00001;
    DisplayMsg.Line1 = (weight ? tr("ΒΑΡΟΣ   :") : tr("ΠΟΣΟΤΗΤΑ:")) + FormatNumber(11, fraction ? 3 : 0, quantity);
    ShowDisplayLine(1, DisplayMsg.Line1);
    Request(RetailRequest::Quantity);
    InputMode = 3;
}

void T_Retail::RunQuantity2()
{
    QString text = KeyCodesToText(InputText);
    if (InputText.isEmpty()) {
        T_RMessage message;
        SetMessage(tr("Βοηθητική ποσότητα"), QString(), tr("Βοηθητική ποσότητα:"), 0, message);
        if (!InputDialog(message, text, 7))
            return;
    }
    double quantity = 0.0;
    if (!ParseNumber(text, quantity))
        quantity = 0.0;
    if (TSaleLine *current = Receipt.CurrentLine())
        current->rec.SecondQuantity = quantity;
}

void T_Retail::RunPrice()
{
    if (InputText.isEmpty()) {
        RefuseInState();
        return;
    }
    LeaveSubtotalForLine();
    double price = 0.0;
    const bool read = ParseKeysNumber(InputText, price);
    TSaleLine *current = Receipt.CurrentLine();
    if (!read || !current || current->rec.Committed) {
        Notify(tr("Σφάλμα στην ανάγνωση τιμής"), tr("ΛΑΘΟΣ ΤΙΜΗ"), QString(), 2);
        return;
    }
    const TSalesRec backup = current->rec;
    current->rec.Price = price;
    UpdateSaleLine(Receipt.Status.Receipt.SaleCount, backup);
    DisplayMsg.Line1 = tr("ΤΙΜΗ:") + FormatNumber(15, CurrencyDecimals, price);
    ShowDisplayLine(1, DisplayMsg.Line1);
    Request(RetailRequest::Price);
}

void T_Retail::RunRefund()
{
    LeaveSubtotalForLine();
    const bool typed = !InputText.isEmpty();
    if (!typed)
        RefreshReceipt();
    TSaleLine *current = Receipt.CurrentLine();
    if (current && !current->rec.Committed) {
        current->rec.Kind = SaleLineKind::Refund;
        const double q = current->rec.Quantity;
        current->rec.Quantity = q > 0 ? -RoundToDigits(3, q) : (SignWithTolerance(q) == 0 ? -1.0 : q);
    }
    if (typed) {
        RunItemCode();
    } else {
        RecalcSaleLine(Receipt.Status.Receipt.SaleCount);
        ShowStatePrompt();
    }
}

void T_Retail::RunVoid()
{
    LeaveSubtotalForLine();
    TSaleLine *current = Receipt.CurrentLine();
    if (!current)
        return;
    const auto refuse = [this] {
        Notify(tr("Η ακύρωση δεν μπορεί να πραγματοποιηθεί"), tr("ΜΗ ΕΠΙΤΡΕΠΤΗ ΑΚΥΡΩΣΗ"), QString(), 2);
        RunCancel();
    };
    if (current->rec.Committed) {
        const qint32 n = Receipt.Status.Receipt.SaleCount;
        qint32 lastCommitted = 0;
        for (std::size_t i = Receipt.SaleLines.size(); i > 0; --i) {
            if (Receipt.SaleLines[i - 1]->rec.Committed) {
                lastCommitted = qint32(i);
                break;
            }
        }
        if (n == lastCommitted || (DeviceOptions & 32))
            VoidSaleLine(n, current->rec.Quantity);
        else
            refuse();
        return;
    }
    const bool bare = InputText.isEmpty() && current->rec.Kind != SaleLineKind::Void;
    if (!InputText.isEmpty()) {
        bool found = false;
        QString code;
        if (!(Host().GetEditorCode(found, code) && found))
            code = KeyCodesToText(InputText);
        if (SellCode(code, qint32(Receipt.SaleLines.size())) != 1) {
            RunCancel();
            return;
        }
        current = Receipt.CurrentLine();
        if (!current)
            return;
    }
    const QString code = current->rec.Code.text();
    const double toVoid = bare ? 0.0 : std::fabs(current->rec.Quantity);
    qint32 target = 0;
    for (std::size_t i = Receipt.SaleLines.size(); i > 0; --i) {
        const TSalesRec &r = Receipt.SaleLines[i - 1]->rec;
        if (!r.Committed || r.IsGiftLine || r.Kind != SaleLineKind::Sale
            || (!code.isEmpty() && r.Code.text() != code))
            continue;
        const bool qualifies = SignWithTolerance(r.Quantity - r.VoidedQuantity - toVoid) >= 0;
        if (qualifies && (DeviceOptions & 32))
            target = qint32(i);
        if (target != 0 || code.isEmpty())
            break;
    }
    const double quantity = current->rec.Quantity;
    if (target != 0) {
        const TSaleLine &found = *Receipt.SaleLines[std::size_t(target - 1)];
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
    if (bare) {
        RecalcSaleLine(Receipt.Status.Receipt.SaleCount);
        ShowStatePrompt();
        return;
    }
    qint32 n = Receipt.Status.Receipt.SaleCount;
    Host().SaleLineChanged(n);
    if (target == 0) {
        refuse();
        return;
    }
    if (SignWithTolerance(current->rec.Quantity) == 0)
        current->rec.Quantity = -1.0;
    current->rec.VoidOf = target;
    VoidSaleLine(target, current->rec.Quantity);
}

void T_Retail::RunVoidReceipt()
{
    T_RMessage question;
    SetMessage(tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;"), tr("ΑΚΥΡΩΣΗ ΑΠΟΔΕΙΞΗΣ;"), QString(), 1, question);
    if (Confirm(question))
        VoidReceipt();
}

void T_Retail::RunVerifyPrice()
{
    const QString typed = KeyCodesToText(InputText);
    if (Receipt.Status.State != S::VerifyPrice) {
        PushState(S::VerifyPrice);
        Host().ScreenDisplayLine(-1, QString(), 0, 0, 0.0, 0, 0, QString());
    }
    if (!typed.isEmpty()) {
        CheckPrice(typed);
        return;
    }
    if (!LastCheckedCode.isEmpty()) {
        const QString code = LastCheckedCode;
        LastCheckedCode.clear();
        PopState();
        const RetailState state = Receipt.Status.State;
        if (state == S::Free || state == S::Sales || state == S::Subtotal || state == S::VerifyPrice) {
            if (state == S::Free)
                BeginNewLine();
            SetInputText(TextToKeyCodes(code));
            RunItemCode();
        }
    }
    LastCheckedCode.clear();
}

void T_Retail::CheckPrice(const QString &typed)
{
    const TBarcodePattern *rule = nullptr;
    for (const TBarcodePattern &pattern : BarcodePatterns) {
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
        if (code.size() > 11 && rule && ParseNumber(code.mid(7, 5), number)) {
            if (kind == 1)
                quantity = RoundToDigits(3, number * rule->Factor);
            else if (kind == 2)
                price = RoundToDigits(CurrencyDecimals, number * rule->Factor);
        }
        if (FindByCode(code, kind, attempt, item) == 1) {
            if (kind == 1)
                price = quantity * item.Price;
            else if (kind != 2)
                price = item.Price;
            found = true;
            break;
        }
        if (!NextRetryCode(code, attempt))
            break;
    }
    if (found) {
        if (HostAnswers(RetailHostCall::ShowItemPrice)) {
            PushState(S::External);
            Host().ShowItemPrice(item.Barcode, 1, item);
            PopState();
        }
        ShowPrompt(item.Description, item.Description, tr("TIMH        :") + FormatNumber(7, CurrencyDecimals, price),
            false, false);
        UnwindRequested = true;
        Host().ScreenDisplayLine(-1, item.Barcode, 0, 0, price, 0, 0, item.Description);
        LastCheckedCode = (item.Barcode.isEmpty() ? code : item.Barcode).left(30);
        return;
    }
    OfferNewItem(typed);
    LastCheckedCode.clear();
    PopState();
    PushState(S::VerifyPrice);
    UnwindBlocked = true;
}
