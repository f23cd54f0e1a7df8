#pragma once

// A till over a simulated fiscal device, card terminal and receipt store whose
// states live in files of a folder: they outlive the till's process, as a device,
// a terminal and a database do, so a till killed in a child process can be
// started again on them and what was printed, charged and stored counted.

#include <testsupport/devices/possettings.h>
#include <testsupport/retailaccess.h>

#include "fakeretailhost.h"
#include "pos/engine/T_Retail.h"

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/TRetailRequestLayer.h"
#include "pos/engine/TRetailWindow.h"

#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/peripherals/PeripheralRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace tillsim {

using R = RetailRequest;

// Counts the till's steps and kills the process at the chosen one: a step is
// every request the till sends, or only every time the device or the store acted
// (the moments after which the till may not hear the answer).
struct KillSwitch
{
    long countdown = 0; // 0: never
    bool actsOnly = false;
    void Tick(bool act)
    {
        if ((act || !actsOnly) && countdown > 0 && --countdown == 0)
            ::raise(SIGKILL);
    }
};

inline KillSwitch killSwitch;

// The reference of the last card-terminal request taken, from the file the store keeps it in.
inline QString CardReference(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Runs at every request that reaches the store, before it is answered.
inline std::function<void(RetailRequest)> &OnRequest()
{
    static std::function<void(RetailRequest)> hook;
    return hook;
}

// A receipt as the device printed it or the store keeps it.
struct PrintedReceipt
{
    QString number;
    QStringList lines; // "description x quantity = value"
    double total = -1;
    QList<double> payments;
    QString end; // "closed", "cash" or "voided" on the device

    QString Encode() const
    {
        QStringList pays;
        for (const double p : payments)
            pays << QString::number(p, 'f', 2);
        return QStringList{number, lines.join(u';'), QString::number(total, 'f', 2), pays.join(u';'), end}.join(u'|');
    }
    static PrintedReceipt Decode(const QString &text)
    {
        const QStringList parts = text.split(u'|');
        PrintedReceipt r;
        r.number = parts.value(0);
        r.lines = parts.value(1).split(u';', Qt::SkipEmptyParts);
        r.total = parts.value(2).toDouble();
        for (const QString &p : parts.value(3).split(u';', Qt::SkipEmptyParts))
            r.payments << p.toDouble();
        r.end = parts.value(4);
        return r;
    }
};

// Reads and writes a list of receipts (and one open one) kept in a file; each
// change replaces the file whole, so a kill leaves the last version or the one
// before.
struct ReceiptFile
{
    ReceiptFile() = default;
    explicit ReceiptFile(const QString &file)
        : path(file)
    {
    }

    QString path;
    QList<PrintedReceipt> done;
    std::optional<PrintedReceipt> open;
    int nextNumber = 1;

    void Load()
    {
        done.clear();
        open.reset();
        nextNumber = 1;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &row : rows) {
            if (row.startsWith(QStringLiteral("next ")))
                nextNumber = row.mid(5).toInt();
            else if (row.startsWith(QStringLiteral("open ")))
                open = PrintedReceipt::Decode(row.mid(5));
            else
                done << PrintedReceipt::Decode(row);
        }
    }

    void Save()
    {
        QString text = QStringLiteral("next %1\n").arg(nextNumber);
        for (const PrintedReceipt &r : std::as_const(done))
            text += r.Encode() + u'\n';
        if (open)
            text += QStringLiteral("open ") + open->Encode() + u'\n';
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            ::_exit(4);
        killSwitch.Tick(true); // the device or the store acted; the till may not hear of it
    }
};

// A fiscal device that keeps its open receipt, its printed receipts and its
// numbering in a file: a receipt at a time, lines and payments only while one is
// open, a running number per receipt closed or voided.
class FileFiscalDevice final : public T_PointOfSalesDM
{
public:
    explicit FileFiscalDevice(const QString &path)
    {
        m_state.path = path;
        m_state.Load();
        VatRates = {0.0, 24.0};
        Departments.resize(2);
        Departments[1].VatIndex = 1;
    }

    bool ReadReceiptNumbers() override
    {
        NextReceiptNo = QString::number(m_state.open ? m_state.open->number.toInt() : m_state.nextNumber);
        ReceiptOpen = m_state.open ? 1 : 0;
        return true;
    }
    bool OpenReceipt(const QString &, const QString &, const QString &) override
    {
        if (m_state.open)
            return false;
        m_state.open = PrintedReceipt{QString::number(m_state.nextNumber), {}, -1, {}, {}};
        m_state.Save();
        return true;
    }
    bool SendLine(FiscalLineKind, const TFiscCmdRec &line) override
    {
        if (!m_state.open)
            return false;
        m_state.open->lines << LineText(line.Description, line.Quantity, line.Value);
        m_state.Save();
        return true;
    }
    bool PrintTotal(const QString &, double total) override
    {
        if (!m_state.open)
            return false;
        m_state.open->total = total;
        m_state.Save();
        return true;
    }
    bool Payment(const QString &, qint32, qint32, const QString &, const QString &, bool, double amount) override
    {
        if (!m_state.open)
            return false;
        m_state.open->payments << amount;
        m_state.Save();
        return true;
    }
    bool EndReceipt() override { return End(QStringLiteral("closed")); }
    bool CloseReceiptCash() override { return End(QStringLiteral("cash")); }
    bool CancelReceipt() override { return End(QStringLiteral("voided")); }

    static QString LineText(const QString &description, double quantity, double value)
    {
        return QStringLiteral("%1 x %2 = %3").arg(description).arg(quantity).arg(value, 0, 'f', 2);
    }

private:
    bool End(const QString &how)
    {
        if (!m_state.open)
            return false;
        m_state.open->end = how;
        m_state.done << *m_state.open;
        m_state.open.reset();
        ++m_state.nextNumber;
        m_state.Save();
        return true;
    }

    ReceiptFile m_state;
};

// The receipt store of the database window: request 57 opens a row, request 58
// stores the receipt with its lines and payments in one step, request 30 finds a
// recovered receipt that was stored already. Every request is a moment the till
// may be killed at.
class StoreLayer final : public TRetailRequestLayer
{
public:
    StoreLayer(T_Retail &engine, const QString &path, bool numbers)
        : m_engine(engine)
        , m_numbers(numbers)
    {
        m_store.path = path;
        m_store.Load();
    }

    // The device's open receipt when the till started; checked against the
    // journal once it is read back.
    std::optional<PrintedReceipt> deviceAtStart;
    // Where the breaches of the journal's promises are written, one a line.
    QString breachPath;
    // The journal's receipt was read back.
    bool journalRead = false;

    void Breach(const QString &text) const
    {
        QFile file(breachPath);
        if (file.open(QIODevice::Append))
            file.write(text.toUtf8() + '\n');
    }

    // What the device printed of the open receipt is in the journal, in order,
    // and the amount paid is that of the journal's payment lines.
    void CheckRecovered()
    {
        journalRead = true;
        QStringList lines;
        for (const auto &line : m_engine.Receipt.Lines()) {
            if (line.rec.Committed)
                lines << FileFiscalDevice::LineText(line.rec.Description.text(), line.rec.Quantity, line.rec.Value);
        }
        QStringList payments;
        double paid = 0;
        for (const TPayLineRec &p : m_engine.Receipt.Payments()) {
            if (p.Committed) {
                payments << QString::number(p.Amount, 'f', 2);
                paid += p.Amount;
            }
        }
        if (std::fabs(paid - m_engine.Receipt.Header().Paid) > 0.005)
            Breach(QStringLiteral("paid %1 with payment lines of %2").arg(m_engine.Receipt.Header().Paid).arg(paid));
        if (!deviceAtStart)
            return;
        if (lines.mid(0, deviceAtStart->lines.size()) != deviceAtStart->lines)
            Breach(QStringLiteral("device lines [%1], journal lines [%2]")
                       .arg(deviceAtStart->lines.join(u';'), lines.join(u';')));
        QStringList printed;
        for (const double p : std::as_const(deviceAtStart->payments))
            printed << QString::number(p, 'f', 2);
        if (payments.mid(0, printed.size()) != printed)
            Breach(QStringLiteral("device payments [%1], journal payments [%2]")
                       .arg(printed.join(u';'), payments.join(u';')));
    }

protected:
    qint32 HandleRequest(const QString &, RetailRequest code, const TRetailRequestLine *) override
    {
        killSwitch.Tick(false);
        if (OnRequest())
            OnRequest()(code);
        switch (code) {
        case R::MayCommitLine:
        case R::MayCommitPayment:
        case R::StoreReceipt:
            return 1;
        case R::TakeCardReference:
            return TakeCardReference();
        case R::SaveReceipt:
            if (m_engine.Receipt.EndKind() != ReceiptEndKind::Voided) {
                m_store.done << Stored();
                m_store.Save();
            }
            return 1;
        case R::RecoveryKept:
            CheckRecovered();
            return 0;
        case R::NextReceiptNo:
            if (!m_numbers)
                return 0;
            // A document without the device: the station numbers its receipts.
            if (m_engine.Receipt.Header().ReceiptNo.length == 0)
                m_engine.Receipt.SetReceiptNo(QString::number(m_store.done.size() + 1), TestReceiptKey());
            return 1;
        case R::RecoveredReceiptStored:
            for (const PrintedReceipt &r : std::as_const(m_store.done)) {
                if (r.number.toInt() == m_engine.Receipt.Header().ReceiptNo.text().toInt())
                    return 1;
            }
            return 0;
        default:
            return 0;
        }
    }

private:
    // The running reference of card-terminal requests, kept beside the store as
    // the database keeps it; the terminal is given the last one taken.
    qint32 TakeCardReference()
    {
        const QString path = QFileInfo(m_store.path).dir().filePath(QStringLiteral("eftref.txt"));
        const qint32 next = CardReference(path).toInt() + 1;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(next)) < 0 || !file.commit())
            ::_exit(4);
        return next;
    }

    PrintedReceipt Stored() const
    {
        PrintedReceipt r;
        r.number = m_engine.Receipt.Header().ReceiptNo.text();
        for (const auto &line : m_engine.Receipt.Lines()) {
            if (line.rec.Committed)
                r.lines << FileFiscalDevice::LineText(line.rec.Description.text(), line.rec.Quantity, line.rec.Value);
        }
        r.total = m_engine.Receipt.Header().Total;
        for (const TPayLineRec &p : m_engine.Receipt.Payments()) {
            if (p.Committed)
                r.payments << p.Amount;
        }
        return r;
    }

    T_Retail &m_engine;
    const bool m_numbers;
    ReceiptFile m_store;
};

// A window whose card terminal is given the last reference the store took.
class QuietWindow final : public TRetailWindow
{
public:
    explicit QuietWindow(const QString &dir)
        : m_dir(dir)
    {
    }
    QString CardTerminalText() const override { return CardReference(m_dir + QStringLiteral("/eftref.txt")); }

private:
    QString m_dir;
};

// The receipts the device of the file printed and did not void.
inline QList<PrintedReceipt> PrintedReceipts(const QString &devicePath)
{
    ReceiptFile device{devicePath};
    device.Load();
    QList<PrintedReceipt> printed;
    for (const PrintedReceipt &r : std::as_const(device.done)) {
        if (r.end != u"voided")
            printed << r;
    }
    return printed;
}

// The text of the last box that told the cashier of a damaged journal; empty when none did.
inline QString DamageBox(const FakeRetailHost &host)
{
    QString text;
    for (const T_RMessage &box : std::as_const(host.boxes)) {
        if (box.Text.startsWith(QStringLiteral("Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο.")))
            text = box.Text;
    }
    return text;
}

// Runs body in a child process, as one life of a till; answers how it ended.
template <typename Body>
int InChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The items on sale and the lines of the k-th receipt of a run.
inline const double prices[] = {1.10, 2.20, 3.35, 4.40, 5.55};

inline QString ItemCode(int i)
{
    return QString::number(1001 + i);
}

inline QStringList ScriptLines(int k)
{
    QStringList lines;
    for (int i = 0; i < 2 + k % 3; ++i)
        lines << FileFiscalDevice::LineText(QStringLiteral("ΕΙΔΟΣ ") + ItemCode(i), 1, prices[i]);
    return lines;
}

inline QString CashAmount(double value)
{
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

inline int StoredCount(const QString &path)
{
    ReceiptFile store{path};
    store.Load();
    return int(store.done.size());
}

// How the card terminal of a till on files answers a payment: approved; declined;
// never answering, having charged nothing; or answering too late for the till,
// having charged.
enum class TerminalAnswer { Approve, Decline, NoAnswer, TimeOut };

inline TerminalAnswer &TerminalAnswers()
{
    static TerminalAnswer answer = TerminalAnswer::Approve;
    return answer;
}

// Whether the terminal, asked later by a payment's reference, tells whether it
// charged it (else it does not answer the question).
inline bool &TerminalTells()
{
    static bool tells = true;
    return tells;
}

// The card terminal of a till on files: every charge it makes is a line of
// "terminal.txt" in the folder ("amount reference"), written before it answers;
// OnCharge() runs right after it decided, while the till waits for the answer.
inline std::function<void()> &OnCharge()
{
    static std::function<void()> hook;
    return hook;
}

// The charges of a terminal's or cash machine's file: the amount and the reference of each.
inline QList<std::pair<double, QString>> ChargeRows(const QString &path)
{
    QList<std::pair<double, QString>> rows;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &row : file.readAll().split('\n')) {
            const QList<QByteArray> fields = row.split(' ');
            if (!row.isEmpty())
                rows.append({fields.value(0).toDouble(), QString::fromUtf8(fields.value(1))});
        }
    }
    return rows;
}

inline QList<double> Charges(const QString &dir)
{
    QList<double> charges;
    for (const auto &row : ChargeRows(dir + QStringLiteral("/terminal.txt")))
        charges << row.first;
    return charges;
}

// A till on the files of dir: the engine with the items of prices, the pay modes
// cash (code 1), card without a terminal (2) and card through terminal 1 (3),
// one transaction type of the fiscal mode, over the device, the terminal and the
// store of the folder; its journal at journalPath ("tmprec.dat" in dir when empty).
struct TillOnFiles
{
    TillOnFiles(const QString &dir, ReceiptFiscalMode mode, const QString &journalPath = QString())
        : device(dir + QStringLiteral("/device.txt"))
        , window(dir)
        , top(engine, dir + QStringLiteral("/store.txt"), mode == ReceiptFiscalMode::NoDevice)
    {
        engine.SetupSettings().VatTable[1] = {QChar(u'Α'), 24.0};
        engine.Journal.SetPath(journalPath.isEmpty() ? dir + QStringLiteral("/tmprec.dat") : journalPath);
        TRetailTransType retail;
        retail.Id = 1;
        retail.Name = QStringLiteral("ΛΙΑΝΙΚΗ");
        retail.FiscalMode = mode;
        engine.Session.SetTransTypes({retail});
        TPayModeRec cash;
        cash.Id = 11;
        cash.Code = 1;
        cash.Name = QStringLiteral("ΜΕΤΡΗΤΑ");
        cash.PayKind = 41;
        cash.Flag = 1;
        TPayModeRec card = cash;
        card.Id = 12;
        card.Code = 2;
        card.Name = QStringLiteral("ΚΑΡΤΑ");
        card.PayKind = 42;
        card.Flag = 0;
        TPayModeRec terminal = card;
        terminal.Id = 13;
        terminal.Code = 3;
        terminal.Name = QStringLiteral("ΚΑΡΤΑ POS");
        terminal.EnablePos = true;
        terminal.EftTerminal = 1;
        engine.Payments.SetPayModes({cash, card, terminal});
        host.OnSendKeys = [](const QString &) { return true; };
        host.OnFindItem = [](const QString &code, qint32, TItemRec &item) {
            const int i = code.toInt() - 1001;
            if (i < 0 || i >= int(std::size(prices)))
                return -1;
            item.PriceId = i + 1;
            item.ItemId = i + 1;
            item.Barcode = code;
            item.Description = QStringLiteral("ΕΙΔΟΣ ") + code;
            item.Price = prices[i];
            item.VatCode = QChar(u'Α');
            item.VatRate = 24.0;
            item.Department = 1;
            return 1;
        };
        Planted(device, &TPosDriverFields::Eft1Available) = 1;
        EditSettings(device)->EftParams = QStringLiteral("loopback") + QChar(30) + u"9000" + QChar(30) + u"1" + QChar(30) + u"T1"
            + QChar(30) + u"30" + QChar(30);
        PeripheralRegistry().EftDialog = [dir](const TEftTransaction &transaction) {
            const TerminalAnswer answer = TerminalAnswers();
            if (answer == TerminalAnswer::Approve || answer == TerminalAnswer::TimeOut) {
                QFile file(dir + QStringLiteral("/terminal.txt"));
                if (!file.open(QIODevice::Append)
                    || file.write(QByteArray::number(transaction.Amount, 'f', 2) + ' '
                                  + transaction.ProviderText1.toUtf8() + '\n')
                        < 0)
                    ::_exit(4);
                file.close();
            }
            if (OnCharge())
                OnCharge()();
            TEftOutcome outcome;
            outcome.Approved = answer == TerminalAnswer::Approve;
            outcome.NoReply = answer == TerminalAnswer::NoAnswer || answer == TerminalAnswer::TimeOut;
            if (outcome.Approved) {
                outcome.CardNumber = QStringLiteral("############4321");
                outcome.TerminalId = QStringLiteral("T1");
                outcome.TransactionId = QStringLiteral("TX");
            }
            return outcome;
        };
        PeripheralRegistry().EftLookup = [dir](const TEftTransaction &, const QString &reference, double amount) {
            if (!TerminalTells())
                return TEftLookup::Unknown;
            for (const auto &row : ChargeRows(dir + QStringLiteral("/terminal.txt"))) {
                if (row.second == reference && std::abs(row.first - amount) < 0.005)
                    return TEftLookup::Taken;
            }
            return TEftLookup::NotTaken;
        };
        top.SetLowerLayer(&base);
        host.layer = &top;
    }
    ~TillOnFiles()
    {
        PeripheralRegistry().EftDialog = nullptr;
        PeripheralRegistry().EftLookup = nullptr;
    }
    TillOnFiles(const TillOnFiles &) = delete;
    TillOnFiles &operator=(const TillOnFiles &) = delete;

    // Logs the operator in when the till starts closed.
    void LogIn()
    {
        if (engine.State() != RetailState::Closed)
            return;
        ArrangeStatus(engine.Receipt, [&](TStatusRec &s) {
            s.UserId = 7;
            s.ClerkCode.setText(QStringLiteral("0007"));
            s.ClerkName.setText(QStringLiteral("ΜΑΡΙΑ"));
            s.UserLevel = 1;
            s.ClerkNo = 3;
        });
        engine.SetState(RetailState::Free);
    }

    T_Retail engine;
    FakeRetailHost host{engine};
    FileFiscalDevice device;
    QuietWindow window;
    TRetailBaseRequests base{engine, &device, window};
    StoreLayer top;
};

} // namespace tillsim
