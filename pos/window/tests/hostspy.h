#pragma once

#include <pos/engine/TRetailHost.h>
#include <testsupport/retailaccess.h>
#include <pos/engine/T_Retail.h>

#include <functional>

// A test arranges the receipt's state record as it needs it: a copy changed and
// put back the way the journal's read-back puts one.
template <typename Change>
void ArrangeStatus(TRetailReceipt &receipt, Change change)
{
    TStatusRec status = receipt.StatusRecord();
    change(status);
    receipt.RestoreStatus(status, TestReceiptKey());
}

// Stands in front of the sales window as the engine's host while a test needs
// it: a hook that is set takes its calls, every other call goes on to the
// window (Below()).
struct HostSpy final : TRetailHostOverlay
{
    explicit HostSpy(T_Retail &engine)
        : TRetailHostOverlay(&engine)
    {
    }

    std::function<qint32(const QString &text, RetailRequest code, const TRetailRequestLine *line)> command;
    std::function<bool(const QString &keys)> keys;
    std::function<qint32(const QString &code, qint32 mode, const TItemRec &item)> itemPrice;

    bool Answers(RetailHostCall call) const override
    {
        if ((call == RetailHostCall::Command && command) || (call == RetailHostCall::SendKeys && keys)
            || (call == RetailHostCall::ShowItemPrice && itemPrice))
            return true;
        return TRetailHostOverlay::Answers(call);
    }
    qint32 Command(const QString &text, RetailRequest code, const TRetailRequestLine *line) override
    {
        return command ? command(text, code, line) : Below().Command(text, code, line);
    }
    bool SendKeys(const QString &text) override { return keys ? keys(text) : Below().SendKeys(text); }
    qint32 ShowItemPrice(const QString &code, qint32 mode, const TItemRec &item) override
    {
        return itemPrice ? itemPrice(code, mode, item) : Below().ShowItemPrice(code, mode, item);
    }
};
