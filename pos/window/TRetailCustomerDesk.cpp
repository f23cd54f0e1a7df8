/*
 * Handles the sales window's work with customers, phone calls, loyalty cards and new items, by
 * joining dialogs and database services to the engine's session. Request sends an engine request
 * to its handler, while ShowCallerId and FindCard are entries of their own. An incoming call is
 * shown and logged, then leads into EditCustomer, the same path a phone request takes.
 * m_pendingCaller holds a caller's number until TakeCustomer puts a customer on the receipt.
 * Customer cards are edited on a separate transaction; lookups, the call log and loyalty cards use
 * the form's.
 */
#include "TRetailCustomerDesk.h"

#include "RetailDialogs.h"
#include "RetailServiceDialogs.h"
#include "TRetailDBForm.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>
#include <pos/services/RetailCards.h>
#include <pos/services/RetailCustomers.h>
#include <pos/services/RetailItemServices.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>

#include <QCoreApplication>

#include <cstring>

namespace {

QString Tr(const char *text)
{
    // The texts are looked up under the sales form's translation context, not this class's name;
    // another context would miss those translations.
    return QCoreApplication::translate("TRetailDBForm", text);
}

double DayNumber(const QDate &date, const QTime &time = QTime(0, 0))
{
    // An invalid date becomes 0.0, which stands for no date in the card record.
    return date.isValid() ? TRetailBaseRequests::ToDayNumber(QDateTime(date, time)) : 0.0;
}

} // namespace

TRetailCustomerDesk::TRetailCustomerDesk(TRetailDBForm &form)
    : m_form(form)
{
}

TRetailCustomerDesk::~TRetailCustomerDesk()
{
    delete m_caller.data();
}

TCallerForm *TRetailCustomerDesk::CallerWindow() const
{
    return m_caller.data();
}

// The handlers answer 1 or -1; 0 is left for a code that none of them takes.
qint32 TRetailCustomerDesk::Request(const QString &text, RetailRequest code)
{
    switch (code) {
    case RetailRequest::UnknownItem: return CreateItem(text);
    case RetailRequest::PhoneCall: return EditCustomer(text);
    case RetailRequest::HideCallerWindow: return HideCallerWindow();
    case RetailRequest::CallHistory: return ShowCallHistory();
    default: return 0;
    }
}

bool TRetailCustomerDesk::Confirm(const QString &text)
{
    T_RMessage question;
    SetMessage(text, QString(), QString(), 1, question);
    return m_form.Engine().Confirm(question);
}

void TRetailCustomerDesk::Warn(const QString &text)
{
    RetailShowMessage(&m_form.Engine(), text, QString(), MessageIcon::Warning);
}

// Puts the customer on the session, then loads the price list that belongs to that id. The tax
// number is passed on, cut to 20 characters, only when withTaxId is set. The waiting caller is
// forgotten here, so a later empty call does not bring the number back.
void TRetailCustomerDesk::TakeCustomer(qint32 id, const QString &name, const QString &taxId, bool withTaxId)
{
    T_Retail &engine = m_form.Engine();
    engine.Session.TakeCustomer(id, name);
    if (withTaxId)
        engine.Session.SetCustomerTaxId(taxId.left(20));
    m_form.SetCustomerPriceList(RetailLookup::CustomerPriceList(m_form.Transaction(), id));
    m_pendingCaller.clear();
}

void TRetailCustomerDesk::FillCustomerDetails(TCustomerDetailsRec &details, qint32 id, const TRetailCustomer &customer)
{
    // Cleared first, because the caller passes a copy of the session's current details and fields
    // not set below would otherwise keep the previous customer's data.
    ClearRecord(details);
    details.Id = id;
    details.TaxId.setText(customer.TaxId);
    details.Name.setText(customer.Name);
    details.Code.setText(customer.Code);
    details.Address1.setText(customer.Address1);
    details.Address2.setText(customer.Address2);
    details.PostCode.setText(customer.PostCode);
    details.Area.setText(customer.Area);
    details.Phone1.setText(customer.Phone1);
    details.Phone2.setText(customer.Phone2);
    details.Occupation.setText(customer.Occupation);
    details.TaxOffice.setText(customer.TaxOffice);
    details.Floor.setText(customer.Floor);
    details.City.setText(customer.City);
    details.StreetNo.setText(customer.StreetNo);
}

void TRetailCustomerDesk::RunNestedMacro(const QString &text)
{
    // The engine refuses a command inside another unless it runs as a nested run;
    // the text is typed afresh, not after the input of the command it runs in.
    T_Retail &engine = m_form.Engine();
    engine.SetInputText(QString());
    engine.ExecuteNestedKeyMacro(text);
}

qint32 TRetailCustomerDesk::EditCustomer(const QString &phoneText)
{
    // A call can arrive while the card dialog is open, and ShowCallerId would then come back here;
    // the second entry leaves without opening another card.
    if (m_editing)
        return 1;
    m_editing = true;
    // Resets the flag on every way out, including the early returns and exceptions; a flag left
    // set would block all later edits.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_editing};
    T_Retail &engine = m_form.Engine();
    QString phone = KeyCodesToText(phoneText).trimmed();
    // While a call is open, the number in the caller window replaces the text that came with the
    // request.
    if (engine.PhoneCallOpen() && m_caller)
        phone = m_caller->LastNumber(1);
    const qint32 defaultCustomer = m_form.Station().DefaultCustomerId;

    // The card is read and stored on a transaction of its own.
    fb::Transaction own(&DataMod->IBase);
    own.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    // Leaving before the commit at the end, as on a cancelled dialog, keeps nothing.
    own.setDefaultAction(fb::Transaction::EndAction::Rollback);
    own.start();
    std::optional<TRetailCustomer> found;
    try {
        found = ReadCustomerCard(own, phone, engine.Session.CustomerId());
    } catch (const std::exception &) {
        // A failed read is treated like a customer not found, so the operator gets a new card
        // instead of an error.
        found.reset();
    }
    // The station's default customer counts as not found, so a call opens a new card rather than
    // the shared one for editing.
    const bool existing = found && found->Id != defaultCustomer;
    TRetailCustomer customer;
    if (existing) {
        customer = *found;
    } else {
        // -1 marks a card that is not stored yet; the unchanged-card branch below tests for it
        // before replacing a customer.
        customer.Id = -1;
        try {
            customer.Code = NextCode(own, m_form.Station().CustomerPrefix + u'*', QStringLiteral("ACC_CODE"),
                                     QStringLiteral("ACCOUNT"), QStringLiteral("ACC_TYPE=2"), 15);
        } catch (const std::exception &) {
            // Without a proposed code the card still opens, with the code left empty.
            customer.Code.clear();
        }
        customer.Phone1 = phone.left(15);
        customer.CardDetails = true;
    }
    TRetailPhoneCallForm card(&engine, &m_form, own);
    card.SetCustomer(customer, existing);
    card.SetCallingNumber(phone);
    if (card.exec() != QDialog::Accepted)
        return 1;
    TRetailCustomer edited = card.Customer();
    const qint32 saleCount = engine.Receipt.Header().SaleCount;
    if (!CustomerDataComplete(edited)) {
        // Incomplete data is neither saved nor taken over, but the method still goes on to the
        // commit and the header request.
        Warn(MissingCustomerDataMessage());
    } else if (card.Changed()) {
        QString error;
        if (!SaveCustomerCard(own, edited, error, existing ? &*found : nullptr)) {
            Warn(error);
        } else if (saleCount < 1) {
            // With no sale yet, the customer is taken without asking. From the first sale on, a
            // different customer replaces the current one only after the operator agrees.
            TakeCustomer(edited.Id, edited.Name, edited.TaxId, false);
        } else if (edited.Id != engine.Session.CustomerId() && Confirm(Tr("Υπάρχει πελάτης λιανικής. Να αλλάξει;"))) {
            // Looked up by code on the same transaction, which sees its own changes before they
            // are committed.
            const qint32 id = FindCustomerIdByCode(own, edited.Code);
            TakeCustomer(id, edited.Name, edited.TaxId, true);
            // Starts from the session's record and overwrites it with the edited card, so the
            // address and contact data follow the new customer.
            TCustomerDetailsRec details = engine.Session.CustomerDetails();
            FillCustomerDetails(details, id, edited);
            engine.Session.TakeCustomerDetails(details);
        }
    } else if (saleCount < 1) {
        TakeCustomer(edited.Id, edited.Name, edited.TaxId, false);
    } else if (edited.Id != -1 && edited.Id != defaultCustomer && edited.Id != engine.Session.CustomerId()
               && Confirm(Tr("Υπάρχει πελάτης λιανικής. Να αλλάξει;"))) {
        TakeCustomer(edited.Id, edited.Name, edited.TaxId, true);
        // Run after the customer has been taken: the card number followed by the key name is
        // executed as if it had been typed.
        if (!card.LoyaltyCard().isEmpty())
            RunNestedMacro(card.LoyaltyCard() + QStringLiteral("[LOYALTYCARD]"));
    }
    // Checked first, since only a transaction that is still active can be committed here.
    if (own.isActive())
        own.commit();
    engine.Request(RetailRequest::HeaderChanged);
    return 1;
}

// Shows and logs a call, then opens the customer card if the receipt has hardly begun. A number
// ending in a space, or a lone space for a withheld number, is only remembered while a sale is
// under way. An empty number later brings the remembered one back.
bool TRetailCustomerDesk::ShowCallerId(const QString &number, qint32 line)
{
    T_Retail &engine = m_form.Engine();
    const bool saleUnderWay = engine.Receipt.Header().SaleCount > 0;
    QString caller = number;
    // "12345 " is remembered as "12345"; with a sale under way nothing is shown, logged or opened
    // yet. The length test leaves the lone space to its own case below.
    if (caller.size() > 1 && caller.endsWith(u' ')) {
        caller.chop(1);
        m_pendingCaller = caller;
        if (saleUnderWay)
            return true;
    }
    // A ten-character number is remembered as well, but goes on to be shown even during a sale.
    if (caller.size() == 10)
        m_pendingCaller = caller;
    if (caller == QStringLiteral(" ")) {
        m_pendingCaller = caller;
        caller.clear();
        if (saleUnderWay)
            return true;
    }
    // The remembered lone space turns back into an empty number, so it is handled as withheld and
    // not searched for as text.
    if (!m_pendingCaller.isEmpty() && caller.isEmpty())
        caller = m_pendingCaller == u" " ? QString() : m_pendingCaller;
    const bool withheld = caller.isEmpty();

    // Created at the first call and reused, so later calls are added to the same window.
    if (!m_caller)
        m_caller = new TCallerForm(&engine, &m_form);
    try {
        const QString shown = withheld ? Tr("Απόκρυψη αριθμού") : FindCallerName(m_form.Transaction(), caller);
        m_caller->ShowCaller(line, shown, caller);
        const QDateTime now = m_form.Now ? m_form.Now() : QDateTime::currentDateTime();
        LogCall(m_form.Transaction(), engine.Settings().PosNo, engine.Receipt.StatusRecord().UserId, caller, line, now);
    } catch (const std::exception &error) {
        // A failed name lookup or log entry only warns; the window is still placed and the card
        // may still open.
        Warn(QString::fromUtf8(error.what()));
    }
    PlaceCallerWindow();
    // With a sale count of 2 or more the card does not interrupt the operator; only the caller
    // window appears.
    if (engine.Receipt.Header().SaleCount <= 1)
        EditCustomer(m_pendingCaller == u" " ? QString() : m_pendingCaller);
    return true;
}

void TRetailCustomerDesk::PlaceCallerWindow()
{
    // At the bottom right of the sales window, over its status line.
    const QRect window = m_form.frameGeometry();
    const QPoint bottomRight = m_form.mapToGlobal(QPoint(m_form.width(), m_form.height()));
    // With the form's corner at (1024, 768) and a caller window of 300 by 200, the position is
    // (721, 543). The limits at 0 below keep the window's top left corner from going negative.
    const int x = (window.isValid() ? bottomRight.x() : 0) - m_caller->width() - 3;
    const int y = (window.isValid() ? bottomRight.y() : 0) - m_caller->height() - 25;
    m_caller->move(std::max(0, x), std::max(0, y));
    m_caller->show();
    m_caller->raise();
}

qint32 TRetailCustomerDesk::HideCallerWindow()
{
    // Lines are cleared only when the window is showing; the answer is 1 in either case.
    if (m_caller && m_caller->isVisible()) {
        m_caller->ClearLines();
        m_caller->hide();
    }
    return 1;
}

qint32 TRetailCustomerDesk::ShowCallHistory()
{
    const QList<TCallHistoryRow> calls = CallHistory(m_form.Transaction());
    if (calls.isEmpty())
        return -1;
    QList<QStringList> rows;
    for (const TCallHistoryRow &call : calls)
        rows << QStringList{call.Code,
                            call.Name,
                            call.Phone,
                            call.Time.toString(QStringLiteral("HH:mm:ss")),
                            QString::number(call.Line),
                            call.UserName};
    // The list is for viewing only: the chosen row is not used, and the answer is -1 as for an
    // empty history.
    T_RetListForm::Choose(&m_form.Engine(), &m_form, m_form.windowTitle(),
                          {Tr("Κωδικός"), Tr("Όνομα"), Tr("Τηλέφωνο"), Tr("Ώρα"), Tr("Γραμμή"), Tr("Χειριστής")}, rows);
    return -1;
}

// Takes the raw bytes of a card record whose CardNo is the search text, and on success replaces
// them with the full record of the card found. Returns 1 when filled, 2 when no card matches, 0
// when the operator leaves the choice and 3 when a lookup throws. Except for 1, the bytes stay as
// they came.
qint32 TRetailCustomerDesk::FindCard(QByteArray &bytes)
{
    TCardRec card;
    ClearRecord(card);
    // Copies no more than either side holds: a short input leaves the rest of the record cleared,
    // and a longer one is cut at the record's size.
    std::memcpy(static_cast<void *>(&card), bytes.constData(), std::min<std::size_t>(sizeof card, std::size_t(bytes.size())));
    try {
        const QList<TRetailCard> cards = SearchCards(m_form.Transaction(), card.CardNo.text());
        if (cards.isEmpty())
            return 2;
        int chosen = 0;
        // A single match is taken without asking.
        if (cards.size() > 1) {
            QList<QStringList> rows;
            for (const TRetailCard &row : cards)
                rows << QStringList{row.Code, row.Name, row.Phone1, row.Phone2, row.Phone3};
            chosen = T_RetListForm::Choose(&m_form.Engine(), &m_form, m_form.windowTitle(),
                                           {Tr("Κωδικός"), Tr("Ονομα"), Tr("Τηλ. Οικίας"), Tr("Τηλ. Εργασίας"),
                                            Tr("Κινητό")},
                                           rows, m_form.ChooserFontSize());
            if (chosen < 0 || chosen >= cards.size())
                return 0;
        }
        const TRetailCard &found = cards.at(chosen);
        fb::Transaction &transaction = m_form.Transaction();
        // The search text has served its purpose; clearing keeps it and other input out of the
        // answer.
        ClearRecord(card);
        card.CardNo.setText(found.Code.left(15));
        card.HolderName.setText(found.Name.left(39));
        for (int n = 0; n < 4; ++n)
            card.Birthdays[n] = DayNumber(found.BirthDates[std::size_t(n)]);
        card.Category = found.ModeId;
        card.CategoryColor = found.ModeColor;
        // The lookups use the full code, not the 15 characters stored in the record.
        card.Points = ReadCardPoints(transaction, found.Code, 0);
        card.Points2 = ReadCardPoints(transaction, found.Code, 1);
        card.Visits = ReadCardCounter(transaction, found.Code, m_form.Station().SerialId);
        const QDateTime now = QDateTime::currentDateTime();
        card.CategoryOff = CardExpired(now, found.Expiry.isValid() ? QDateTime(found.Expiry, QTime(0, 0)) : QDateTime())
                               ? 1
                               : 0;
        // Only a time of day comes back, so LastUse joins it to today's date; without a time it is
        // 0.0.
        const QTime last = LastCardReceiptTime(transaction, found.Code);
        card.LastUse = last.isValid() ? DayNumber(now.date(), last) : 0.0;
    } catch (const std::exception &) {
        return 3;
    }
    bytes = QByteArray(reinterpret_cast<const char *>(&card), sizeof card);
    return 1;
}

// Offers a form for the unknown barcode, stores the item and, if wanted, sells it at once. The
// answer is -1 on every path, so it does not tell whether an item was created.
qint32 TRetailCustomerDesk::CreateItem(const QString &barcode)
{
    T_Retail &engine = m_form.Engine();
    TNewRetailItem item;
    try {
        item.Code = NextCode(m_form.Transaction(), QStringLiteral("*"), QStringLiteral("IT_CODE"), QStringLiteral("ITEM"),
                             QString(), 24);
    } catch (const std::exception &) {
        item.Code.clear();
    }
    item.Barcode = barcode;
    {
        // The inner block destroys the form before the item is stored and the question is asked.
        TRetailItemForm form(&engine, &m_form, m_form.Transaction(), m_form.Station().ShowPoints);
        form.SetItem(item);
        if (form.exec() != QDialog::Accepted)
            return -1;
        item = form.Item();
    }
    QString error;
    // Works on the database itself rather than the form's transaction, and passes the working
    // date, which need not be the calendar date.
    if (!InsertNewItem(DataMod->IBase, item, GetWorkingDate().date(), error)) {
        Warn(error);
        return -1;
    }
    // Uses the barcode as it left the form, which may differ from the one that was scanned.
    if (Confirm(Tr("Να προστεθεί το είδος στην απόδειξη;")))
        RunNestedMacro(item.Barcode + QStringLiteral("[PLU]"));
    return -1;
}
