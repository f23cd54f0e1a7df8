/*
 * Runs the loyalty rules on a document and carries a chosen present from the offer to the
 * database. The hooks turn a sales window into an access record of pointers, and the functions
 * work on that record alone, so they do not need the window itself. A recalculation sets whether
 * presents are available; the offer relies on it, applies the choice to the header and leaves the
 * present's id and description there as properties. The storing step reads those properties during
 * the save, so it has to come after the offer.
 */
#include "SalesLoyalty.h"

#include "DocPresentListForm.h"
#include "SalesDocForm.h"

#include <documents/model/DocumentLoyalty.h>

#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// The present applied to a document, kept on its header until the save stores it.
constexpr char PresentIdProperty[] = "LoyaltyPresentId";
constexpr char PresentDescProperty[] = "LoyaltyPresentDesc";

bool Usable(const TSalesLoyaltyAccess &access)
{
    // The owner and the payment step are left out of the test because the functions can work
    // without them.
    return access.Header && access.Lines && access.State && access.Transaction;
}

TLoyaltyEngine PreparedEngine(const TSalesLoyaltyAccess &access, TLoyaltyData &data)
{
    // Each engine starts from rules read anew with the card's cached balances, and carries the
    // birthday answer before it is run.
    TLoyaltyEngine engine(data.Read(access.State->CardPoints1, access.State->CardPoints2));
    engine.BirthdayAccepted = access.State->BirthdayGift;
    return engine;
}

} // namespace

std::function<TSalesLoyaltyAccess(TSalesDocForm &form)> &SalesLoyaltyAccess()
{
    // Empty until InstallLoyaltyHooks fills it, and the hooks test for that before calling. The
    // reference lets a caller put in its own function.
    static std::function<TSalesLoyaltyAccess(TSalesDocForm &form)> access;
    return access;
}

TPresentOfferDialogs &PresentOfferDialogs()
{
    static TPresentOfferDialogs dialogs{
        [](const QString &question) { return AskQuestion(question, QString(), mrYes) == mrYes; },
        [](const QString &card, const QString &name, double points1, double points2,
           QWidget *owner) -> std::optional<TPresent> {
            TDocPresentListForm list(owner);
            list.SetCard(card, name, points1, points2);
            // Closing the list in any way but OK yields no present, which the offer treats as a
            // refusal.
            if (list.exec() != mrOk)
                return std::nullopt;
            return list.Chosen();
        }};
    return dialogs;
}

void RecalcSalesLoyalty(const TSalesLoyaltyAccess &access, bool finalRun)
{
    if (!Usable(access))
        return;
    TSalesLoyaltyState &state = *access.State;
    // Once a present is applied the points stay as they are, since a new run would write over its
    // effect. EngineWriting stops a run from being started inside another.
    if (state.PresentApplied || state.CardCode.isEmpty() || state.EngineWriting)
        return;
    TLoyaltyData data(*access.Transaction);
    TLoyaltyEngine engine = PreparedEngine(access, data);
    // The three flags silence the window's reactions to the engine's writes: the first two hold
    // back HeaderChanged, the third LineChanged. They return to their old values even if the run
    // throws.
    const QScopedValueRollback<bool> writing(state.EngineWriting, true);
    const QScopedValueRollback<bool> summing(state.SummingLines, true);
    const QScopedValueRollback<bool> highlighting(state.SettingHighlight, true);
    RunLoyaltyOnDataSets(engine, true, *access.Header, *access.Lines, finalRun);
    state.PresentsAvailable = engine.PresentsAvailable();
}

void OfferSalesPresents(const TSalesLoyaltyAccess &access)
{
    if (!Usable(access) || access.State->CardCode.isEmpty())
        return;
    TSalesLoyaltyState &state = *access.State;
    // The final run must come first, because it refreshes PresentsAvailable and the document's
    // points, both used below.
    RecalcSalesLoyalty(access, true);
    const TPresentOfferDialogs &dialogs = PresentOfferDialogs();
    if (!state.PresentsAvailable || state.PresentApplied || !dialogs.Ask
        || !dialogs.Ask(QCoreApplication::translate("TSalesLoyalty", "Υπάρχουν Δώρα ! \r\nΝα αποδοθούν;")) || !dialogs.Choose)
        return;
    const TLoyaltyHeader header = ReadLoyaltyHeader(*access.Header);
    const QString name = fb::SelectValue(*access.Transaction, u"SELECT CD_NAME FROM CARD WHERE CD_CODE = :CODE"_s,
                                         {{u"CODE"_s, state.CardCode}})
                             .toString();
    // The points offered are the document's own plus the card's balance: 30 earned here and 120 on
    // the card show as 150.
    const std::optional<TPresent> chosen =
        dialogs.Choose(state.CardCode, name, header.PtDeb + state.CardPoints1, header.PtDeb2 + state.CardPoints2,
                       access.Owner);
    if (!chosen)
        return;
    TLoyaltyData data(*access.Transaction);
    TLoyaltyEngine engine = PreparedEngine(access, data);
    {
        // Guards the header writes as in a recalculation. The block ends before the payments are
        // repeated, so the flag is already back to its old value by then.
        const QScopedValueRollback<bool> writing(state.EngineWriting, true);
        if (!ApplyPresentToHeader(engine, *chosen, *access.Header))
            return;
    }
    // Set only after the present was really applied; a refusal above leaves the document open to
    // another offer.
    state.PresentApplied = true;
    access.Header->setProperty(PresentIdProperty, chosen->Id);
    access.Header->setProperty(PresentDescProperty, chosen->Desc);
    // The present may have changed the amount to pay, so the payments are worked out again.
    if (access.RepeatPayments)
        access.RepeatPayments();
}

void StoreSalesPresents(const TSalesLoyaltyAccess &access, fb::Transaction &transaction)
{
    if (!Usable(access))
        return;
    TDataSet &header = *access.Header;
    const QVariant id = header.property(PresentIdProperty);
    // A present belongs to the document it was applied to; a new document clears the mark.
    if (!access.State->PresentApplied || !id.isValid())
        return;
    const int rcId = header.FieldByName(u"RC_ID"_s).AsInteger();
    const int rcPos = header.FieldByName(u"RC_POS"_s).AsInteger();
    // A save tried again after a rollback inserts it again; a later save of the same
    // document finds it stored.
    const bool stored = !fb::SelectValue(transaction,
                                         u"SELECT 1 FROM RECEIPTPRESENT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS "
                                         "AND PR_ID = :PR_ID"_s,
                                         {{u"RC_ID"_s, rcId}, {u"RC_POS"_s, rcPos}, {u"PR_ID"_s, id.toInt()}})
                             .isNull();
    if (!stored)
        InsertReceiptPresent(transaction, rcId, rcPos, id.toInt(), 0, header.property(PresentDescProperty).toString());
}

void InstallLoyaltyHooks()
{
    // The sales window's header, lines, loyalty state, transaction and payment step.
    if (!SalesLoyaltyAccess())
        SalesLoyaltyAccess() = [](TSalesDocForm &form) {
            TSalesLoyaltyAccess access;
            access.Header = form.DocumentFDS;
            access.Lines = &form.LinesDataSet();
            access.State = &form.Loyalty();
            access.Transaction = &form.IBTransaction();
            // Holds the form by reference, so the record must not outlive the window; the hooks
            // build a new one for each call. The analysed mark is dropped before the payments are
            // analysed again.
            access.RepeatPayments = [&form] {
                form.Payments().SetPaymentsAnalysed(false);
                form.Payments().AnalysePayments(true);
            };
            access.Owner = &form;
            return access;
        };
    TLoyaltyHooks &hooks = LoyaltyHooks();
    hooks.RecalcLoyalty = [](TSalesDocForm &form, bool finalRun) {
        if (SalesLoyaltyAccess())
            RecalcSalesLoyalty(SalesLoyaltyAccess()(form), finalRun);
    };
    hooks.OfferPresents = [](TSalesDocForm &form) {
        if (SalesLoyaltyAccess())
            OfferSalesPresents(SalesLoyaltyAccess()(form));
    };
    hooks.StorePresents = [](TSalesDocForm &form, fb::Transaction &transaction) {
        if (SalesLoyaltyAccess())
            StoreSalesPresents(SalesLoyaltyAccess()(form), transaction);
    };
}
