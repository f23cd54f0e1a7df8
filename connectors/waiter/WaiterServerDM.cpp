#include "WaiterServerDM.h"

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
#include <documents/model/DocumentNumbering.h>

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
constexpr int LineAddedOffset = 20;
constexpr int LineRemovedOffset = 60;
constexpr int LineTextOffset = 100;
constexpr int LineTextSize = 20;
constexpr int AddonsPerLine = 10;

QPointer<TWaiterServerDM> g_running;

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

qint32 Le32(const QByteArray &bytes, int offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

struct TVatSlot
{
    QChar Code;
    double Rate = 0;
    double Gross = 0;
    double Net = 0;
};

// The position (0..7) a VAT code letter or digit stands for; none for others.
std::optional<int> VatPosition(QChar c)
{
    const char16_t u = c.unicode();
    for (const auto &[first, last] : std::array<std::pair<char16_t, char16_t>, 5> {
             { { u'a', u'h' }, { u'A', u'H' }, { u'Α', u'Θ' }, { u'α', u'θ' }, { u'1', u'8' } } })
        if (u >= first && u <= last)
            return u - first;
    return std::nullopt;
}

// The slot a line's VAT code falls in; -1 when none.
int VatSlot(const std::array<TVatSlot, 8> &slots, int used, const QString &vatCode)
{
    if (vatCode.isEmpty() || used == 0)
        return -1;
    QChar code = vatCode.at(0);
    if (const auto position = VatPosition(code))
        code = QChar(char16_t(slots[0].Code.unicode() + *position));
    for (int i = 0; i < used; ++i)
        if (slots[size_t(i)].Code == code)
            return i;
    return -1;
}

QVariant Single(fb::Transaction &transaction, const QString &sql, const QString &param, const QVariant &value)
{
    fb::Query query(&transaction, sql);
    query.setParam(param, value);
    query.execute();
    if (!query.next() || query.isNull(0))
        return {};
    return query.value(0);
}

qint64 NextId(fb::Transaction &transaction, const QString &generator)
{
    try {
        return fb::GeneratorValue(transaction, generator);
    } catch (const std::exception &) {
        throw TPreparationError { Tr("Παρουσιάστηκε σφάλμα κατά την καταχώρηση της απόδειξης.") };
    }
}

bool TrueText(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("1TY").contains(text.at(0).toUpper());
}

QByteArray AddonBytes(const TWaiterLine &line)
{
    QByteArray bytes;
    for (const qint32 id : line.Added)
        AppendLe32(bytes, id);
    for (const qint32 id : line.Removed)
        AppendLe32(bytes, -id);
    return bytes;
}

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

QString WaiterReceiptBarcode(int station, int rcId)
{
    return QStringLiteral("R") + QString::number(std::llabs(1000000000LL - station))
        + QStringLiteral("%1").arg(rcId, 8, 10, QLatin1Char('0'));
}

TWaiterServerDM::TWaiterServerDM(TWaiterServerHooks hooks, QObject *parent)
    : T_FNBRemoteModuleDM(parent)
    , m_hooks(std::move(hooks))
    , m_transport(std::make_unique<T_TCPConnectionDM>())
{
    ConnectionModule = m_transport.get();
    const int group = GetAppInfoInt(QStringLiteral("WIRELESS_WAITER_GROUP"), 0);
    OnGetDataFile = [this, group](int kind, qint32, QByteArray &data, QByteArray &index) {
        fb::Transaction transaction(m_hooks.Database);
        BuildWaiterDataFile(transaction, group, kind, data, index);
        if (transaction.isActive())
            transaction.commit();
    };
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

TWaiterServerDM::~TWaiterServerDM()
{
    Deactivate();
    ConnectionModule = nullptr;
}

bool TWaiterServerDM::Start(int port)
{
    if (Activate(port))
        return true;
    if (m_hooks.ErrorBox)
        m_hooks.ErrorBox(QStringLiteral(
            "There was a problem initializing application.\r\nApplications port is used.\r\nApplication will close."));
    return false;
}

void TWaiterServerDM::Notify(TUserConnection *connection, bool connected, bool isUser)
{
    if (!m_hooks.Notice || !connection)
        return;
    QString text;
    if (isUser) {
        QString name;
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

bool TWaiterServerDM::PostOrder(int tableNo, int billIndex, int orderIndex, int waiter)
{
    TFNBTable *table = FindTable(tableNo);
    if (!table)
        return false;
    TFNBBill *bill = table->GetBill(billIndex);
    TFNBOrder *order = bill ? bill->GetOrder(orderIndex) : nullptr;
    if (!order)
        return false;
    const bool noPrint = tableNo == 50;
    const int station = m_hooks.StationNumber;

    fb::Transaction transaction(m_hooks.Database);
    std::array<TVatSlot, 8> slots {};
    int usedSlots = 0;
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
    std::optional<int> counterSeries;
    bool retail = false;
    try {
        fb::Query vat(&transaction, QStringLiteral("SELECT VAT_CODE, VAT_DATA FROM VAT ORDER BY VAT_CODE"));
        vat.execute();
        for (int row = 0; row < 8 && vat.next(); ++row) {
            const QString code = vat.asString(0);
            if (code.isEmpty())
                continue;
            slots[size_t(usedSlots)].Code = code.at(0);
            slots[size_t(usedSlots)].Rate = vat.isNull(1) ? 0 : vat.asDouble(1);
            ++usedSlots;
        }
        vat.close();
        rcId = NextId(transaction, QStringLiteral("RECEIPT_SEQ"));

        const QString defaultSeries = GetAppInfoValue(QStringLiteral("FNB_DEFAULT_DOCSER"), QStringLiteral("F"));
        if (TrueText(defaultSeries))
            series = GetAppInfoInt(QStringLiteral("FNB_DEFAULT_DOCSER"), 0);
        else {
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
            if (flag & 1) {
                if (ds.asString(6).trimmed() == QLatin1String("T") && !ds.isNull(7))
                    counterSeries = int(ds.asInt64(7));
            } else
                counterSeries = series;
            accCode = ds.asString(1);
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
        if (transaction.isActive())
            transaction.rollback();
        QString box;
        try {
            throw;
        } catch (const TPreparationError &error) {
            box = error.Box;
        } catch (const std::exception &error) {
            box = QString::fromUtf8(error.what());
        } catch (...) {
            box = PostingFailed();
        }
        SendWaiter(waiter, PostingFailed());
        if (m_hooks.ErrorBox)
            m_hooks.ErrorBox(box);
        return false;
    }

    const QDateTime now = QDateTime::currentDateTime();
    double documentValue = 0;
    try {
        fb::Query item(&transaction, QStringLiteral("SELECT IP.IP_PRICE, IP.IT_BARCODE, IP.VAT_CODE FROM ITEMPRICE IP "
                                                    "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID WHERE IP_ID =:IPID "));
        fb::Query insertLine(
            &transaction,
            QStringLiteral("INSERT INTO ITEMSALE (RC_ID, IS_POS, IS_QUANT, IS_VALUE, IT_BARCODE, IS_KIND, IP_ID, "
                           "VAT_CODE, IS_PRICE, IS_DISCP, IS_DISC, IS_NETVALUE, IS_ID, IS_QUANT2, IS_DATE, IS_TIME, "
                           "ACC_ID, VAT_DATA, IS_ADDONS) VALUES (:RC_ID, :IS_POS, :IS_QUANT, :IS_VALUE, :IT_BARCODE, "
                           ":IS_KIND, :IP_ID, :VAT_CODE, :IS_PRICE, 0, 0, :IS_NETVALUE, :IS_ID, 0, :IS_DATE, :IS_TIME, "
                           ":ACC_ID, :VAT_DATA, :IS_ADDONS)"));
        for (int i = 0; i < order->GetLineCount(); ++i) {
            const TWaiterLine line = ReadWaiterLine(order->GetLine(i));
            item.setParam(QStringLiteral("IPID"), line.PriceId);
            item.execute();
            if (!item.next())
                throw TWriteError { Tr("Το είδος ") + line.Text.trimmed() + Tr(" δεν υπάρχει.") };
            const double price = item.isNull(0) ? 0 : item.asDouble(0);
            const QString barcode = item.asString(1);
            const QString vatCode = item.asString(2);
            item.close();
            const int rate = Single(transaction, QStringLiteral("SELECT VAT_DATA FROM VAT WHERE VAT_CODE=:VATCODE"),
                                    QStringLiteral("VATCODE"), vatCode)
                                 .toInt();
            const double quantity = line.Quantity / 1000.0;
            const double value = RoundAmount(quantity * price);
            double net = 0;
            const int slot = VatSlot(slots, usedSlots, vatCode);
            if (slot >= 0) {
                TVatSlot &s = slots[size_t(slot)];
                net = RoundAmount(value * 100 / (s.Rate + 100));
                s.Gross += value;
                s.Net += net;
            }
            insertLine.setParam(QStringLiteral("RC_ID"), rcId);
            insertLine.setParam(QStringLiteral("IS_POS"), station);
            insertLine.setParam(QStringLiteral("IS_QUANT"), quantity);
            insertLine.setParam(QStringLiteral("IS_VALUE"), value);
            insertLine.setParam(QStringLiteral("IT_BARCODE"), barcode);
            insertLine.setParam(QStringLiteral("IS_KIND"), kind);
            insertLine.setParam(QStringLiteral("IP_ID"), line.PriceId);
            insertLine.setParam(QStringLiteral("VAT_CODE"), vatCode);
            insertLine.setParam(QStringLiteral("IS_PRICE"), price);
            insertLine.setParam(QStringLiteral("IS_NETVALUE"), net);
            insertLine.setParam(QStringLiteral("IS_ID"), NextId(transaction, QStringLiteral("ITEMSALE_SEQ")));
            insertLine.setParam(QStringLiteral("IS_DATE"), now.date());
            insertLine.setParam(QStringLiteral("IS_TIME"), now.time());
            insertLine.setParam(QStringLiteral("ACC_ID"), customer);
            insertLine.setParam(QStringLiteral("VAT_DATA"), rate);
            insertLine.setParam(QStringLiteral("IS_ADDONS"), AddonBytes(line));
            insertLine.execute();
            documentValue += quantity * price;
        }

        // The number is taken inside this transaction: a station saving in the same
        // series meanwhile cannot be given it too.
        if (!counterSeries)
            throw TWriteError { PostingFailed() };
        const QString number = TakeDocNumber(transaction, *counterSeries);

        QString sql = QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_DATE, RC_TIME, RC_POS, RC_OPERATOR, RC_KIND, "
                                     "RC_VALUE, RC_NO, ACC_ID, DS_ID, RC_DISC, RC_COMMENT, RC_STATE, CA_POS, PA_ID, "
                                     "RC_VATFLAG, SD_ID, SL_ID, WH_ID, RC_BARCODE");
        QString values = QStringLiteral(") VALUES (:RC_ID, :RC_DATE, :RC_TIME, :RC_POS, :RC_OPERATOR, :RC_KIND, "
                                        ":RC_VALUE, :RC_NO, :ACC_ID, :DS_ID, 0, :RC_COMMENT, :RC_STATE, :RC_POS2, "
                                        ":PA_ID, 1, 0, :SL_ID, :WH_ID, :RC_BARCODE");
        for (int i = 1; i <= 8; ++i) {
            sql += QStringLiteral(", RC_TOTNV%1, RC_TOTFV%1").arg(i);
            values += QStringLiteral(", :NV%1, :FV%1").arg(i);
        }
        fb::Query receipt(&transaction, sql + values + QStringLiteral(")"));
        receipt.setParam(QStringLiteral("RC_ID"), rcId);
        receipt.setParam(QStringLiteral("RC_DATE"), now.date());
        receipt.setParam(QStringLiteral("RC_TIME"), now.time());
        receipt.setParam(QStringLiteral("RC_POS"), station);
        receipt.setParam(QStringLiteral("RC_OPERATOR"), waiter);
        receipt.setParam(QStringLiteral("RC_KIND"), kind);
        receipt.setParam(QStringLiteral("RC_VALUE"), documentValue);
        receipt.setParam(QStringLiteral("RC_NO"), number);
        receipt.setParam(QStringLiteral("ACC_ID"), customer);
        receipt.setParam(QStringLiteral("DS_ID"), series);
        receipt.setParam(QStringLiteral("RC_COMMENT"), QStringLiteral("Τραπέζι %1").arg(tableNo, 2, 10, QLatin1Char('0')));
        receipt.setParam(QStringLiteral("RC_STATE"), retail ? 1 : 0);
        receipt.setParam(QStringLiteral("RC_POS2"), station);
        receipt.setParam(QStringLiteral("PA_ID"), paId);
        receipt.setParam(QStringLiteral("SL_ID"), seller);
        receipt.setParam(QStringLiteral("WH_ID"), whId);
        receipt.setParam(QStringLiteral("RC_BARCODE"), WaiterReceiptBarcode(station, int(rcId)));
        for (int i = 1; i <= 8; ++i) {
            const TVatSlot &s = slots[size_t(i - 1)];
            receipt.setParam(QStringLiteral("NV%1").arg(i), s.Net);
            receipt.setParam(QStringLiteral("FV%1").arg(i), s.Gross - s.Net);
        }
        receipt.execute();

        fb::Query payment(&transaction,
                          QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PT_VALUE, PT_CURRVALUE, PM_ID, PK_ID, "
                                         "PT_CARDNO, PT_CARDNAME, PT_DATE, PT_TIME, ACC_ID) VALUES (:PT_ID, :RC_ID, "
                                         ":PT_POS, :PT_VALUE, :PT_VALUE2, :PM_ID, :PK_ID, '', '', :PT_DATE, :PT_TIME, "
                                         ":ACC_ID)"));
        payment.setParam(QStringLiteral("PT_ID"), NextId(transaction, QStringLiteral("PAYMENT_SEQ")));
        payment.setParam(QStringLiteral("RC_ID"), rcId);
        payment.setParam(QStringLiteral("PT_POS"), station);
        payment.setParam(QStringLiteral("PT_VALUE"), documentValue);
        payment.setParam(QStringLiteral("PT_VALUE2"), documentValue);
        payment.setParam(QStringLiteral("PM_ID"), payMode);
        payment.setParam(QStringLiteral("PK_ID"), payKind);
        payment.setParam(QStringLiteral("PT_DATE"), now.date());
        payment.setParam(QStringLiteral("PT_TIME"), now.time());
        payment.setParam(QStringLiteral("ACC_ID"), customer);
        payment.execute();
        transaction.commit();
    } catch (...) {
        // The whole document or nothing; the waiter hears why.
        if (transaction.isActive())
            transaction.rollback();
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
        if (transaction.isActive())
            transaction.rollback();
        SendWaiter(waiter, Tr("Παρουσιάστηκε σφάλμα \r\nκατά την εκτύπωση \r\nτης απόδειξης"));
    }
    if (TFNBTable *still = FindTable(tableNo)) {
        still->MarkOrderPosted(billIndex, orderIndex);
        BroadcastTable(tableNo);
        SetBillStatus(tableNo, billIndex, 3);
    }
    return true;
}

void TWaiterServerDM::PrintPosted(fb::Transaction &transaction, int rcId, int series, bool noPrint, int waiter)
{
    const int station = m_hooks.StationNumber;
    const QString title = Tr("Παραστατικό");
    auto print = [this](const TWaiterPrint &request) { return m_hooks.Print && m_hooks.Print(request); };
    if (!noPrint) {
        if (print({ &transaction, rcId, title, 0, 0, station, 0, {} })) {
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
    if (transaction.isActive())
        transaction.commit();
}

bool StartWaiterServer(QObject *owner, TWaiterServerHooks hooks)
{
    const int port = GetAppInfoInt(QStringLiteral("WIRELESS_WAITER_PORT"), WirelessWaiterDefaultPort);
    auto *server = new TWaiterServerDM(std::move(hooks), owner);
    g_running = server;
    return server->Start(port);
}

TWaiterServerDM *RunningWaiterServer()
{
    return g_running.data();
}
