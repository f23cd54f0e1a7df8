/*
 * Turns orders sent from waiters' handhelds into stored receipts, prints them, and answers the
 * handhelds' requests for data files. The constructor wires the base module's callbacks to a TCP
 * transport, and the order callback leads to PostOrder. That first looks up the series, customer,
 * payment and seller, then writes lines, receipt and payment in one transaction, and prints only
 * after the commit. Failures before the commit roll back and put the order's lines back to new,
 * while failures after it only send the waiter a message. Database, clock, printing and notices
 * come in through the hooks given at construction, and one pointer remembers the server started
 * last.
 */
#include "WaiterServerDM.h"

#include <core/text/debugtrace.h>
#include <core/data/AppInfo.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/Rounding.h>
#include <core/text/codepages.h>
#include <devices/links/ConnectionPacket.h>
#include <devices/links/TCPConnectionDM.h>
#include <devices/links/WaiterDataFiles.h>
#include <devices/links/WaiterLinkDefaults.h>
#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentNumbering.h>
#include <documents/model/DocumentRowWriter.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Where the server reads its fields in the handheld's order line: the price id,
// the quantity (after the handheld's price), the status at 16, ten added and ten
// removed add-on ids, then the item text.
constexpr int LineQuantityOffset = 8;
// Ten 4-byte ids fill bytes 20 to 59, so the removed ids start at 60 and, after ten more, the text
// starts at 100. Changing one offset or AddonsPerLine shifts the rest.
constexpr int LineAddedOffset = 20;
constexpr int LineRemovedOffset = 60;
constexpr int LineTextOffset = 100;
constexpr int LineTextSize = 20;
constexpr int AddonsPerLine = 10;

// A QPointer turns null by itself when the server object is destroyed, for example by its owner,
// so RunningWaiterServer cannot hand out a dangling pointer.
QPointer<TWaiterServerDM> g_running;

// Free functions have no tr() of their own, so the context is named by hand. It must stay the same
// as the one in the translation files, or the lookup falls back to the text given here.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TWaiterServerDM", text);
}

QString PostingFailed()
{
    return Tr("Παρουσιάστηκε σφάλμα \r\nκατά την καταχώρηση \r\nτης απόδειξης");
}

// A failure of the preparation: its box at the server.
struct TPreparationError
{
    QString Box;
};

// A failure while writing: rolled back, the waiter gets text.
struct TWriteError
{
    QString Text;
};

// Reads four bytes, lowest first: 2C 01 00 00 gives 300. If the bytes end before offset + 4 the
// result is 0, so a short line reads as zero fields instead of running past the buffer. Callers
// that must tell a stored 0 from a missing field have to check the size themselves.
qint32 Le32(const QByteArray &bytes, int offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Fetches the first column of the first row. No row and a NULL value both give an invalid
// QVariant, so callers either test isValid() or let toInt() and toLongLong() turn it into 0.
QVariant Single(fb::Transaction &transaction, const QString &sql, const QString &param, const QVariant &value)
{
    fb::Query query(&transaction, sql);
    query.setParam(param, value);
    query.execute();
    if (!query.next() || query.isNull(0))
        return {};
    return query.value(0);
}

// Any standard exception from the generator becomes a TPreparationError. During the preparation
// its text goes to the log and the PostingError hook; during the writing it falls into the general
// handler, and the waiter gets the PostingFailed text.
qint64 NextId(fb::Transaction &transaction, const QString &generator)
{
    try {
        return fb::GeneratorValue(transaction, generator);
    } catch (const std::exception &) {
        throw TPreparationError { Tr("Παρουσιάστηκε σφάλμα κατά την καταχώρηση της απόδειξης.") };
    }
}

// Only the first character counts, in either case: "true", "Yes" and "1" are true, "F" and "0" are
// not. The empty test has to come first because at(0) needs a character to read.
bool TrueText(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("1TY").contains(text.at(0).toUpper());
}

// Packs both lists into the single IS_ADDONS value, where the sign tells them apart. Added 5 and
// removed 7 become the two 4-byte numbers 5 and -7, eight bytes in all, with the added ids first.
// A line without add-ons gives no bytes.
QByteArray AddonBytes(const TWaiterLine &line)
{
    QByteArray bytes;
    for (const qint32 id : line.Added)
        AppendLe32(bytes, id);
    for (const qint32 id : line.Removed)
        AppendLe32(bytes, -id);
    return bytes;
}

// The first zero id ends the list, so ids behind a gap are not read. Since Le32 gives 0 past the
// end, a truncated line ends the list too.
QList<qint32> AddonIds(const QByteArray &line, int offset)
{
    QList<qint32> ids;
    for (int i = 0; i < AddonsPerLine; ++i) {
        const qint32 id = Le32(line, offset + 4 * i);
        if (id == 0)
            break;
        ids.append(id);
    }
    return ids;
}

} // namespace

// Decodes one raw order line. The handheld's own price, between the price id and the quantity, is
// not read; PostOrder takes the price from the database. The quantity stays in thousandths here
// and is divided later. The text is cut at its first zero byte before conversion, so padding does
// not reach the messages.
TWaiterLine ReadWaiterLine(const QByteArray &line)
{
    TWaiterLine read;
    read.PriceId = Le32(line, 0);
    read.Quantity = Le32(line, LineQuantityOffset);
    read.Added = AddonIds(line, LineAddedOffset);
    read.Removed = AddonIds(line, LineRemovedOffset);
    QByteArray text = line.mid(LineTextOffset, LineTextSize);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    read.Text = ConvertCodePage(text, CodePageWindowsGreek);
    return read;
}

// Builds "R", then the distance of the station from 1000000000, then the receipt id padded to
// eight digits. Station 3 with receipt 42 gives R99999999700000042. Eight is a minimum width: a
// longer id is written in full and makes the barcode longer.
QString WaiterReceiptBarcode(int station, int rcId)
{
    return QStringLiteral("R") + QString::number(std::llabs(1000000000LL - station))
        + QStringLiteral("%1").arg(rcId, 8, 10, QLatin1Char('0'));
}

// The hooks are moved into m_hooks first, so the body and the callbacks must use the member and
// not the emptied parameter. ConnectionModule is a plain pointer to the transport that m_transport
// owns.
TWaiterServerDM::TWaiterServerDM(TWaiterServerHooks hooks, QObject *parent)
    : T_FNBRemoteModuleDM(parent)
    , m_hooks(std::move(hooks))
    , m_transport(std::make_unique<T_TCPConnectionDM>())
{
    ConnectionModule = m_transport.get();
    // Read once and captured by value, so a changed group setting takes effect only with a newly
    // created server.
    const int group = GetAppInfoInt(QStringLiteral("WIRELESS_WAITER_GROUP"), 0);
    // Each request gets a transaction of its own, so building a data file does not share one with
    // an order being posted.
    OnGetDataFile = [this, group](int kind, qint32, QByteArray &data, QByteArray &index) {
        fb::Transaction transaction(m_hooks.Database);
        BuildWaiterDataFile(transaction, group, kind, data, index);
        if (transaction.isActive())
            transaction.commit();
    };
    // Both events end in Notify; the last argument tells a waiter's login or logout from a
    // terminal connecting or disconnecting.
    OnLogin = [this](TUserConnection *connection, bool loggedIn) { Notify(connection, loggedIn, true); };
    m_transport->OnClientChange = [this](TUserConnection *connection, bool connected) {
        Notify(connection, connected, false);
    };
    // The handheld stamps each order with its waiter's number.
    // A failed posting wrote nothing: the order's lines become new again, so the
    // handheld's next update of the table queues the order once more.
    OnPostOrder = [this](int table, int billIndex, int orderIndex, quint32 waiter) {
        if (!PostOrder(table, billIndex, orderIndex, int(waiter)))
            if (TFNBTable *still = FindTable(table))
                still->ReturnOrderToNew(billIndex, orderIndex);
    };
}

// Deactivate must run while the transport still exists. The members are destroyed after this body
// but before the base class, so ConnectionModule is cleared here to keep the base destructor from
// seeing a pointer to a deleted transport.
TWaiterServerDM::~TWaiterServerDM()
{
    Deactivate();
    ConnectionModule = nullptr;
}

// On failure this only shows the box, if there is a hook for it, and returns false. Closing the
// application, as the text announces, is left to the caller.
bool TWaiterServerDM::Start(int port)
{
    if (Activate(port))
        return true;
    if (m_hooks.ErrorBox)
        m_hooks.ErrorBox(QStringLiteral(
            "There was a problem initializing application.\r\nApplications port is used.\r\nApplication will close."));
    return false;
}

// Builds the notice text for a user or for a terminal address and passes it on with the connected
// flag. Without a Notice hook or a connection it returns before touching the database.
void TWaiterServerDM::Notify(TUserConnection *connection, bool connected, bool isUser)
{
    if (!m_hooks.Notice || !connection)
        return;
    QString text;
    if (isUser) {
        QString name;
        // A failed name lookup is swallowed on purpose of the notice: it still goes out, with an
        // empty name, and the exception does not escape into the connection callback.
        try {
            fb::Transaction transaction(m_hooks.Database);
            name = Single(transaction, QStringLiteral("SELECT USER_NAME FROM USERS WHERE USER_ID = :USER_ID"),
                          QStringLiteral("USER_ID"), connection->UserId)
                       .toString();
        } catch (const std::exception &) {
        }
        text = QStringLiteral("\r\n   ") + Tr("Ο χρήστης ") + name + QStringLiteral(" ")
            + (connected ? Tr(" είναι συνδεμένος") : Tr(" αποσυνδέθηκε"));
    } else {
        text = QStringLiteral("\r\n   ") + Tr("Το τερματικό με ip: ") + connection->Address + QStringLiteral(" ")
            + (connected ? Tr(" συνδέθηκε") : Tr(" αποσυνδέθηκε"));
    }
    m_hooks.Notice(text, connected);
}

// Finds the waiter's connection by user id and sends to the first match only. Connections are
// counted from 1. If the waiter is not connected, the message is dropped without an error.
void TWaiterServerDM::SendWaiter(int waiter, const QString &text)
{
    if (!ConnectionModule)
        return;
    for (int i = 1; i <= ConnectionModule->GetConnectionCount(); ++i) {
        TUserConnection *connection = ConnectionModule->GetConnection(i);
        if (connection && connection->UserId == waiter) {
            SendTextMessage(text, connection);
            return;
        }
    }
}

// Returns false only when nothing was stored, which makes the order callback return the lines to
// new. Once the commit has succeeded the result is true even if printing fails, because a false
// there would let the same order be posted twice.
bool TWaiterServerDM::PostOrder(int tableNo, int billIndex, int orderIndex, int waiter)
{
    TFNBTable *table = FindTable(tableNo);
    if (!table)
        return false;
    TFNBBill *bill = table->GetBill(billIndex);
    TFNBOrder *order = bill ? bill->GetOrder(orderIndex) : nullptr;
    if (!order)
        return false;
    // Table 50 skips the first print and the RC_PRINTED update in PrintPosted; the series copies
    // and the order tickets still go out.
    const bool noPrint = tableNo == 50;
    const int station = m_hooks.StationNumber;

    fb::Transaction transaction(m_hooks.Database);
    // The rate of each VAT slot that the first eight codes of the VAT table fill.
    std::array<std::optional<double>, 8> slotRates {};
    qint64 rcId = 0;
    int series = -1;
    int kind = 0;
    qint64 customer = 0;
    qint64 payMode = 0;
    qint64 payKind = 0;
    qint64 seller = 0;
    int paId = 0;
    int whId = 0;
    QString accCode;
    // The series whose counter supplies the document number, which may differ from the series
    // stored on the receipt. Left empty, it stops the posting before a number is taken.
    std::optional<int> counterSeries;
    bool retail = false;
    try {
        fb::Query vat(&transaction, QStringLiteral("SELECT VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"));
        vat.execute();
        for (int row = 0; row < 8 && vat.next(); ++row) {
            // Slots count from 1 and the arrays from 0, hence the - 1 throughout. When two codes
            // map to the same slot, the lower VAT_CODE keeps it, since rows come in code order and
            // a filled slot is not overwritten. A NULL rate counts as 0.
            const int slot = VatSlotOf(vat.asString(0));
            if (slot > 0 && !slotRates[size_t(slot - 1)])
                slotRates[size_t(slot - 1)] = vat.isNull(1) ? 0 : vat.asDouble(1);
        }
        vat.close();
        rcId = NextId(transaction, QStringLiteral("RECEIPT_SEQ"));

        const QString defaultSeries = GetAppInfoValue(QStringLiteral("FNB_DEFAULT_DOCSER"), QStringLiteral("F"));
        if (TrueText(defaultSeries))
            series = GetAppInfoInt(QStringLiteral("FNB_DEFAULT_DOCSER"), 0);
        else {
            // Without a series set for the whole installation, the series comes from the waiter's
            // own match row, with -1 when there is none.
            const QVariant ds = Single(transaction, QStringLiteral("SELECT DS_ID FROM FNB_USERMATCH WHERE USER_ID =:USERID "),
                                       QStringLiteral("USERID"), waiter);
            series = ds.isValid() ? ds.toInt() : -1;
        }
        retail = series == GetAppInfoInt(QStringLiteral("RETAIL_DOCSERIES2"), -1);

        fb::Query ds(&transaction,
                     QStringLiteral("SELECT DS.DS_NUMBER, DS.DS_ACCCODE, DS.DS_FLAG, DS.PA_ID, DS.WH_ID,DS2.DS_NUMBER AS "
                                    "DS2_NUMBER, DS2.DS_AUTO AS DS2_AUTO, DS2.DS_ID AS DS2_ID FROM DOCSERIES DS LEFT "
                                    "OUTER JOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID LEFT OUTER JOIN DOCSERIES DS2 ON "
                                    "DS.DS2_ID = DS2.DS_ID WHERE DS.DS_ID = :DSID ORDER BY DS.DS_CODE"));
        ds.setParam(QStringLiteral("DSID"), series);
        ds.execute();
        if (ds.next()) {
            const qint64 flag = ds.isNull(2) ? 0 : ds.asInt64(2);
            // With the lowest flag bit set, the number comes from the linked series, and only if
            // that one is marked automatic. Series 5 linked to automatic series 9 takes its number
            // from 9 while the receipt keeps DS_ID 5; with the bit clear it takes it from 5
            // itself. If the linked series is absent or not automatic, counterSeries stays empty.
            if (flag & 1) {
                if (ds.asString(6).trimmed() == QLatin1String("T") && !ds.isNull(7))
                    counterSeries = int(ds.asInt64(7));
            } else
                counterSeries = series;
            accCode = ds.asString(1);
            // NULL becomes -1 so that the checks below can tell an unset payment type or warehouse
            // from a real id.
            paId = ds.isNull(3) ? -1 : int(ds.asInt64(3));
            whId = ds.isNull(4) ? -1 : int(ds.asInt64(4));
        }
        ds.close();
        if (whId < 0)
            throw TPreparationError { Tr("Δεν έχει ορισθεί αποθηκευτικός χώρος.") };
        const QVariant acc
            = Single(transaction, QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_CODE =:ACCCODE AND ACC_TYPE=2"),
                     QStringLiteral("ACCCODE"), accCode);
        if (!acc.isValid())
            throw TPreparationError { Tr("Δεν έχει ορισθεί πελάτης λιανικής.") };
        customer = acc.toLongLong();
        kind = Single(transaction, QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_ID =:DSID"),
                      QStringLiteral("DSID"), series)
                   .toInt();
        payMode = Single(transaction, QStringLiteral("SELECT PM2_ID FROM PAYTYPE WHERE PA_ID =:PAID"),
                         QStringLiteral("PAID"), paId)
                      .toLongLong();
        if (paId < 0)
            throw TPreparationError { Tr("Δεν έχει ορισθεί τρόπος πληρωμής.") };
        const QVariant pk = Single(transaction, QStringLiteral("SELECT PK_ID FROM PAYMODE WHERE PM_ID =:PMID"),
                                   QStringLiteral("PMID"), payMode);
        if (!pk.isValid())
            throw TPreparationError { Tr("Δεν έχει ορισθεί τρόπος (τύπος) πληρωμής.") };
        payKind = pk.toLongLong();
        const QVariant sl = Single(transaction, QStringLiteral("SELECT SL_ID FROM FNB_USERMATCH WHERE USER_ID =:USERID "),
                                   QStringLiteral("USERID"), waiter);
        if (!sl.isValid())
            throw TPreparationError { Tr("Δεν υπάρχει πωλητής.") };
        seller = sl.toLongLong();
    } catch (...) {
        // The rollback comes before the messages, so the transaction is not held open while the
        // waiter is being told.
        if (transaction.isActive())
            transaction.rollback();
        QString box;
        try {
            // Rethrowing inside the handler sorts the current exception by type. The detailed text
            // goes to the log and the PostingError hook, while the waiter gets the general
            // message.
            throw;
        } catch (const TPreparationError &error) {
            box = error.Box;
        } catch (const std::exception &error) {
            box = QString::fromUtf8(error.what());
        } catch (...) {
            box = PostingFailed();
        }
        SendWaiter(waiter, PostingFailed());
        // Logged, never a box: further orders must not wait for someone at the server.
        AddDebugTrace(QStringLiteral("TWaiterServerDM"), box);
        if (m_hooks.PostingError)
            m_hooks.PostingError(box);
        return false;
    }

    // Taken once, so the lines, the receipt and the payment carry the same date and time even if
    // the writing crosses midnight.
    const QDateTime now = m_hooks.Now();
    double documentValue = 0;
    try {
        fb::Query item(&transaction, QStringLiteral("SELECT IP.IP_PRICE, IP.IT_BARCODE, IP.VAT_CODE FROM ITEMPRICE IP "
                                                    "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID WHERE IP_ID =:IPID "));
        TDocumentRowWriter insertLine(transaction, TDocumentTable::ItemSale, dwWaiter);
        // These values are the same for the whole document and are set once; the loop sets the
        // ones that differ before each Insert. A new column that varies by line belongs in the
        // loop, or it would repeat the previous line's value.
        insertLine.Set(QStringLiteral("RC_ID"), rcId)
            .Set(QStringLiteral("IS_POS"), station)
            .Set(QStringLiteral("IS_KIND"), kind)
            .Set(QStringLiteral("IS_DISCP"), 0)
            .Set(QStringLiteral("IS_DISC"), 0)
            .Set(QStringLiteral("IS_QUANT2"), 0)
            .Set(QStringLiteral("IS_DATE"), now.date())
            .Set(QStringLiteral("IS_TIME"), now.time())
            .Set(QStringLiteral("ACC_ID"), customer);
        std::array<double, 8> slotGross {};
        std::array<double, 8> slotNet {};
        for (int i = 0; i < order->GetLineCount(); ++i) {
            const TWaiterLine line = ReadWaiterLine(order->GetLine(i));
            item.setParam(QStringLiteral("IPID"), line.PriceId);
            item.execute();
            // An unknown price id stops the whole document, and the waiter is told the item by the
            // text the handheld sent, as the database has no row to name it.
            if (!item.next())
                throw TWriteError { Tr("Το είδος ") + line.Text.trimmed() + Tr(" δεν υπάρχει.") };
            const double price = item.isNull(0) ? 0 : item.asDouble(0);
            const QString barcode = item.asString(1);
            const QString vatCode = item.asString(2);
            item.close();
            const int rate = Single(transaction, QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_CODE=:VATCODE"),
                                    QStringLiteral("VATCODE"), vatCode)
                                 .toInt();
            // The handheld sends thousandths: 1500 is 1.5 units. At a price of 2.40 the line value
            // is 3.60.
            const double quantity = line.Quantity / 1000.0;
            const double value = RoundAmount(quantity * price);
            double net = 0;
            const int slot = VatSlotOf(vatCode);
            if (slot > 0 && slotRates[size_t(slot - 1)]) {
                // Prices include VAT, so the net part is taken out of the gross: 3.60 at a rate of
                // 24 is 3.60 * 100 / 124, about 2.903 before rounding. Net is rounded per line and
                // then summed, so the slot totals agree with the stored lines.
                net = RoundAmount(value * 100 / (*slotRates[size_t(slot - 1)] + 100));
                slotGross[size_t(slot - 1)] += value;
                slotNet[size_t(slot - 1)] += net;
            }
            insertLine.Set(QStringLiteral("IS_ID"), NextId(transaction, QStringLiteral("ITEMSALE_SEQ")))
                .Set(QStringLiteral("IS_QUANT"), quantity)
                .Set(QStringLiteral("IS_VALUE"), value)
                .Set(QStringLiteral("IT_BARCODE"), barcode)
                .Set(QStringLiteral("IP_ID"), line.PriceId)
                .Set(QStringLiteral("VAT_CODE"), vatCode)
                .Set(QStringLiteral("IS_PRICE"), price)
                .Set(QStringLiteral("IS_NETVALUE"), net)
                .Set(QStringLiteral("VAT_DATA"), rate)
                .Set(QStringLiteral("IS_ADDONS"), AddonBytes(line))
                .Insert();
            documentValue += quantity * price;
        }

        // The number is taken inside this transaction: a station saving in the same
        // series meanwhile cannot be given it too.
        if (!counterSeries)
            throw TWriteError { PostingFailed() };
        const QString number = TakeDocNumber(transaction, *counterSeries);

        TDocumentRowWriter receipt(transaction, TDocumentTable::Receipt, dwWaiter);
        receipt.Set(QStringLiteral("RC_ID"), rcId)
            .Set(QStringLiteral("RC_DATE"), now.date())
            .Set(QStringLiteral("RC_TIME"), now.time())
            .Set(QStringLiteral("RC_POS"), station)
            .Set(QStringLiteral("RC_OPERATOR"), waiter)
            .Set(QStringLiteral("RC_KIND"), kind)
            .Set(QStringLiteral("RC_VALUE"), documentValue)
            .Set(QStringLiteral("RC_NO"), number)
            .Set(QStringLiteral("ACC_ID"), customer)
            .Set(QStringLiteral("DS_ID"), series)
            .Set(QStringLiteral("RC_DISC"), 0)
            .Set(QStringLiteral("RC_COMMENT"),
                QStringLiteral("Τραπέζι %1").arg(tableNo, 2, 10, QLatin1Char('0')))
            .Set(QStringLiteral("RC_STATE"), retail ? 1 : 0)
            .Set(QStringLiteral("CA_POS"), station)
            .Set(QStringLiteral("PA_ID"), paId)
            .Set(QStringLiteral("RC_VATFLAG"), 1)
            .Set(QStringLiteral("SD_ID"), 0)
            .Set(QStringLiteral("SL_ID"), seller)
            .Set(QStringLiteral("WH_ID"), whId)
            .Set(QStringLiteral("RC_BARCODE"), WaiterReceiptBarcode(station, int(rcId)));
        // Array index 0 goes to RC_TOTNV1 and RC_TOTFV1, and so on up to 8. The first holds the
        // net sum, the second the VAT, taken as gross minus net so that the two add up to the
        // slot's gross.
        for (size_t i = 0; i < 8; ++i) {
            receipt.Set(QStringLiteral("RC_TOTNV%1").arg(i + 1), slotNet[i]);
            receipt.Set(QStringLiteral("RC_TOTFV%1").arg(i + 1), slotGross[i] - slotNet[i]);
        }
        receipt.Insert();

        TDocumentRowWriter payment(transaction, TDocumentTable::Payment, dwWaiter);
        payment.Set(QStringLiteral("PT_ID"), NextId(transaction, QStringLiteral("PAYMENT_SEQ")))
            .Set(QStringLiteral("RC_ID"), rcId)
            .Set(QStringLiteral("PT_POS"), station)
            .Set(QStringLiteral("PT_VALUE"), documentValue)
            .Set(QStringLiteral("PT_CURRVALUE"), documentValue)
            .Set(QStringLiteral("PM_ID"), payMode)
            .Set(QStringLiteral("PK_ID"), payKind)
            .Set(QStringLiteral("PT_CARDNO"), QStringLiteral(""))
            .Set(QStringLiteral("PT_CARDNAME"), QStringLiteral(""))
            .Set(QStringLiteral("PT_DATE"), now.date())
            .Set(QStringLiteral("PT_TIME"), now.time())
            .Set(QStringLiteral("ACC_ID"), customer)
            .Insert();
        // From here on the document exists. Anything that may still fail and must undo it has to
        // come before this line.
        transaction.commit();
    } catch (...) {
        // The whole document or nothing; the waiter hears why.
        if (transaction.isActive())
            transaction.rollback();
        // Only a TWriteError carries text meant for the waiter; database errors and failed
        // generators keep the general message.
        QString text = PostingFailed();
        try {
            throw;
        } catch (const TWriteError &error) {
            text = error.Text;
        } catch (...) {
        }
        SendWaiter(waiter, text);
        return false;
    }

    // Printing cannot undo the stored document: whatever it does, the order is
    // marked posted so that the queue does not post it again.
    try {
        PrintPosted(transaction, int(rcId), series, noPrint, waiter);
    } catch (const std::exception &) {
        // This undoes only work left open by the printing; the document itself was committed
        // above.
        if (transaction.isActive())
            transaction.rollback();
        SendWaiter(waiter, Tr("Παρουσιάστηκε σφάλμα \r\nκατά την εκτύπωση \r\nτης απόδειξης"));
    }
    // Looked up again after the printing instead of reusing the earlier pointer. If the table is
    // gone there is nothing to mark, and the result is still true because the receipt is stored.
    if (TFNBTable *still = FindTable(tableNo)) {
        still->MarkOrderPosted(billIndex, orderIndex);
        BroadcastTable(tableNo);
        SetBillStatus(tableNo, billIndex, 3);
    }
    return true;
}

// Prints in three rounds: the receipt itself with form and printer 0, unless noPrint is set, then
// the copies set up for the series, then the order tickets. Only a failed first print is reported
// to the waiter from here; in the later rounds a false result is ignored, while an exception ends
// the printing and is handled in PostOrder.
void TWaiterServerDM::PrintPosted(fb::Transaction &transaction, int rcId, int series, bool noPrint, int waiter)
{
    const int station = m_hooks.StationNumber;
    const QString title = Tr("Παραστατικό");
    // A missing Print hook gives false, the same as a failed print.
    auto print = [this](const TWaiterPrint &request) { return m_hooks.Print && m_hooks.Print(request); };
    if (!noPrint) {
        if (print({ &transaction, rcId, title, 0, 0, station, 0, {} })) {
            // The receipt is marked as printed only after the hook reports success, and the commit
            // keeps that mark even if a later copy or ticket throws.
            fb::Query printed(&transaction,
                              QStringLiteral("UPDATE RECEIPT SET RC_PRINTED = 'T' WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"));
            printed.setParam(QStringLiteral("RC_ID"), rcId);
            printed.setParam(QStringLiteral("RC_POS"), station);
            printed.execute();
            transaction.commit();
        } else
            SendWaiter(waiter, Tr("Παρουσιάστηκε σφάλμα \r\nκατά την εκτύπωση \r\nτης απόδειξης"));
    }

    struct TCopy
    {
        int Copies, FormId, PrinterId;
    };
    // The rows are gathered first, so the query is out of scope before the Print hook starts
    // working with the same transaction.
    QList<TCopy> copies;
    {
        fb::Query query(&transaction, QStringLiteral(" SELECT * FROM DOCSERIESPRINT WHERE DS_ID =:DSID  ORDER BY DSP_NO"));
        query.setParam(QStringLiteral("DSID"), series);
        query.execute();
        const int mode = query.columnIndex(QStringLiteral("DSP_PRINTMODE"));
        const int count = query.columnIndex(QStringLiteral("DSP_COPIES"));
        const int form = query.columnIndex(QStringLiteral("VF_ID"));
        const int printer = query.columnIndex(QStringLiteral("PR_ID"));
        while (query.next()) {
            // Rows with print mode 4 are left out, while a NULL mode is kept. A NULL copy count
            // becomes 0, so that row prints nothing.
            if (!query.isNull(mode) && query.asInt64(mode) == 4)
                continue;
            copies.append({ query.isNull(count) ? 0 : int(query.asInt64(count)),
                            query.isNull(form) ? 0 : int(query.asInt64(form)),
                            query.isNull(printer) ? 0 : int(query.asInt64(printer)) });
        }
    }
    for (const TCopy &copy : copies)
        for (int i = 0; i < copy.Copies; ++i)
            print({ &transaction, rcId, title, copy.FormId, copy.PrinterId, station, 0, {} });

    // The feature column handed to the tickets is IF14_ID, or IF15_ID when the current user's
    // UM_ALTDEP is above 0. The user comes from the CurrentUserCode hook, not from the waiter who
    // sent the order; without a code or a match row the first column stays.
    QString field = QStringLiteral("IF14_ID");
    const QString userCode = m_hooks.CurrentUserCode ? m_hooks.CurrentUserCode() : QString();
    if (!userCode.isEmpty()) {
        const QVariant alt = Single(transaction,
                                    QStringLiteral("SELECT UM.UM_ALTDEP FROM FNB_USERMATCH UM JOIN USERS US ON US.USER_ID "
                                                   "= UM.USER_ID WHERE US.USER_CODE = :USER_CODE"),
                                    QStringLiteral("USER_CODE"), userCode);
        if (alt.isValid() && alt.toInt() > 0)
            field = QStringLiteral("IF15_ID");
    }
    QList<TWaiterPrint> tickets;
    {
        fb::Query features(&transaction, QStringLiteral("SELECT IF_ID, IF_DATA FROM ITEMFEATURE WHERE IF_TBNO = 14 "));
        features.execute();
        while (features.next()) {
            // IF_DATA begins with the printer id and then the form id, four bytes each: 02 00 00
            // 00 05 00 00 00 means printer 2, form 5. Features with shorter data, or with either
            // id not above 0, get no ticket.
            const QByteArray data = features.asBytes(1);
            const qint32 printer = Le32(data, 0);
            const qint32 form = Le32(data, 4);
            if (data.size() >= 8 && printer > 0 && form > 0)
                tickets.append({ &transaction, rcId, Tr("Παραγγελία"), form, printer, station,
                                 int(features.asInt64(0)), field });
        }
    }
    for (const TWaiterPrint &ticket : tickets)
        print(ticket);
    // The first round may already have committed, and the queries since then may have left the
    // transaction open, so it is closed only if it is active.
    if (transaction.isActive())
        transaction.commit();
}

// The server becomes a child of owner, which deletes it. g_running is set before Start, so it
// refers to the new server even when the port could not be opened and false is returned.
bool StartWaiterServer(QObject *owner, TWaiterServerHooks hooks)
{
    const int port = GetAppInfoInt(QStringLiteral("WIRELESS_WAITER_PORT"), WirelessWaiterDefaultPort);
    auto *server = new TWaiterServerDM(std::move(hooks), owner);
    g_running = server;
    return server->Start(port);
}

// Null before the first StartWaiterServer and again once the server has been destroyed, so callers
// must check it.
TWaiterServerDM *RunningWaiterServer()
{
    return g_running.data();
}
