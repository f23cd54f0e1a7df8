#include "fakeretailhost.h"

#include "pos/engine/TRetailHost.h"
#include "pos/engine/T_Retail.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog standing in front of the window: it takes the requests and records them.
struct Dialog final : TRetailHostOverlay
{
    Dialog(T_Retail &engine, QList<QString> &log, const QString &name)
        : TRetailHostOverlay(&engine)
        , log(log)
        , name(name)
    {
    }
    bool Answers(RetailHostCall call) const override
    {
        return call == RetailHostCall::Command || TRetailHostOverlay::Answers(call);
    }
    qint32 Command(const QString &, RetailRequest, const TRetailRequestLine *) override
    {
        log << name;
        return 1;
    }
    QList<QString> &log;
    QString name;
};

} // namespace

// Dialogs end in any order: the one that ends is taken out wherever it stands,
// the latest still open gets the requests, and the window gets them again once
// all are gone; what a dialog does not take goes on to the host below it.
TEST(RetailHost, OverlaysEndInAnyOrder)
{
    T_Retail engine;
    FakeRetailHost window(engine);
    window.OnFindItem = [](const QString &, qint32, TItemRec &) { return 7; };
    QList<QString> log;
    const struct
    {
        const char *name;
        std::vector<int> endOrder; // indexes of the three dialogs in the order they end
    } cases[] = {{"last first", {2, 1, 0}}, {"first first", {0, 1, 2}}, {"middle first", {1, 0, 2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Dialog>> dialogs;
        for (const char *name : {"A", "B", "C"})
            dialogs.push_back(std::make_unique<Dialog>(engine, log, QString::fromLatin1(name)));
        TItemRec item;
        EXPECT_EQ(engine.Host().FindItem(QStringLiteral("1"), 1, item), 7) << "passed on to the window";
        QStringList open{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (const int index : c.endOrder) {
            log.clear();
            engine.Request(RetailRequest::Enter);
            EXPECT_EQ(log, QList<QString>{open.last()}) << "the latest dialog open gets the request";
            open.removeAll(dialogs[std::size_t(index)]->name);
            dialogs[std::size_t(index)].reset();
        }
        log.clear();
        window.clear();
        engine.Request(RetailRequest::Enter);
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(window.codes(), QList<RetailRequest>{RetailRequest::Enter}) << "the window's own again";
    }
}

// A dialog that withdraws answers nothing any more, and one still open when the
// engine goes withdraws without reaching it.
TEST(RetailHost, WithdrawnOverlaysAndAnEngineThatGoesFirst)
{
    QList<QString> log;
    auto engine = std::make_unique<T_Retail>();
    auto window = std::make_unique<FakeRetailHost>(*engine);
    Dialog withdrawn(*engine, log, QStringLiteral("W"));
    withdrawn.Withdraw();
    EXPECT_EQ(&engine->Host(), static_cast<TRetailHost *>(window.get()));
    EXPECT_FALSE(withdrawn.Below().Answers(RetailHostCall::Command)) << "no engine below it any more";

    auto open = std::make_unique<Dialog>(*engine, log, QStringLiteral("O"));
    EXPECT_EQ(&engine->Host(), static_cast<TRetailHost *>(open.get()));
    window.reset();
    engine.reset();
    EXPECT_FALSE(open->Below().Answers(RetailHostCall::Command));
    open.reset(); // must not touch the engine that is gone
}

// Without a window the engine asks a host that answers nothing: no request is
// answered, no dialog asked, and the engine does not start.
TEST(RetailHost, AnEngineWithoutAWindowAsksNobody)
{
    T_Retail engine;
    EXPECT_FALSE(engine.HostAnswers(RetailHostCall::Command));
    EXPECT_EQ(engine.Request(RetailRequest::StatusPanels), 0);
    T_RMessage message;
    message.Text = QStringLiteral(";");
    EXPECT_FALSE(engine.Confirm(message));
    EXPECT_EQ(engine.PushedStates(), 0) << "no dialog state pushed for a question nobody answers";
    EXPECT_FALSE(engine.Start());
}
