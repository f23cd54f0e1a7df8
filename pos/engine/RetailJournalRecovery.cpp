#include "TRetailJournal.h"

#include "TRetailPayments.h"
#include "TRetailReceipt.h"
#include "RetailTexts.h"

#include "RetailConvert.h"
#include "RetailJournalFile.h"
#include "RetailJournalFormat.h"

#include "core/numbers/Rounding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopedValueRollback>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using RetailTexts::tr;
using RetailJournalFormat::AllWithin;
using RetailJournalFormat::Fits;
using RetailJournalFormat::ReadBack;
using RetailJournalFormat::ReadJournalBytes;
using RetailJournalFormat::Within;
using RetailJournalFormat::maxAmount;
using RetailJournalFormat::maxQuantity;
using RetailJournalFormat::statusSize;

namespace {

// Writes the bytes of a damaged journal to "<name>-damaged-<date and time>[-n].<suffix>"
// beside it, never over another file, so they stay for inspection. The new
// file's name, or an empty text when it could not be written.
QString KeepDamagedJournal(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName() + QStringLiteral("-damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1; n < 100; ++n) {
        const QString name = stem + (n == 1 ? QString() : u'-' + QString::number(n)) + suffix;
        const QByteArray target = QFile::encodeName(info.dir().filePath(name));
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        const bool ok = RetailJournalFile::WriteAll(fd, bytes.constData(), bytes.size(), 0) && ::fsync(fd) == 0;
        ::close(fd);
        if (ok)
            return name;
        ::unlink(target.constData());
        return QString();
    }
    return QString();
}

// The add-ons file: for each committed line with add-ons, int32 the line's
// journal position, int32 the text's size, then the text. Read back up to the
// first entry that does not fit the file.
QMap<qint32, QByteArray> ParseAddOns(const QByteArray &bytes)
{
    QMap<qint32, QByteArray> entries;
    qint64 at = 0;
    while (at + 8 <= bytes.size()) {
        qint32 position = 0;
        qint32 size = 0;
        std::memcpy(&position, bytes.constData() + at, sizeof position);
        std::memcpy(&size, bytes.constData() + at + 4, sizeof size);
        if (position < statusSize + 8 || size <= 0 || size % 4 != 0 || size > bytes.size() - at - 8)
            break;
        entries.insert(position, bytes.mid(at + 8, size));
        at += 8 + size;
    }
    return entries;
}

} // namespace

bool TRetailJournal::ReadJournal()
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    m_state.SetProvenWhole(true);
    ReadBack read = ReadJournalBytes(bytes);
    const bool damaged = read.damaged;
    // An earlier recovery's note: what it could not read, the cashier not having
    // answered yet. The receipt is still not proven whole, and is told again.
    const QString earlier = read.note;
    const bool haveStatus = read.haveStatus;
    bool obsolete = false;
    if (haveStatus) {
        m_receipt.RestoreStatus(read.status, {});
        obsolete = m_engine.RecoveredReceiptStored();
    }
    if (obsolete) {
        DeleteJournal();
        m_receipt.ClearAll({});
        m_engine.CloseTill();
        return false;
    }
    // A damaged journal is copied aside for inspection. Once the copy is safe, the
    // journal keeps only what was recovered, written again whole as a log with
    // the note of what was lost; a journal without a state record goes. A commit
    // cut off at the end is no damage: it is cut away.
    QString keptAs;
    bool writeWhole = false;
    if (damaged) {
        keptAs = KeepDamagedJournal(m_path, bytes);
        if (!keptAs.isEmpty()) {
            if (!haveStatus)
                DeleteJournal();
            else
                writeWhole = true;
        }
    } else if (read.cutOff) {
        if (RetailJournalFile kept(m_path); !kept.Truncate(read.goodEnd))
            m_state.MarkBehind();
    }
    const QString keptLine = keptAs.isEmpty() ? QString() : tr("Το αρχείο φυλάχθηκε ως %1").arg(keptAs);
    const auto tellDamage = [this](const QString &consequence) {
        m_engine.TellCashier(tr("Το αρχείο ανάκτησης της απόδειξης είναι κατεστραμμένο.") + QStringLiteral("\r\n")
                + consequence,
            tr("ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΑΡΧΕΙΟ"), tr("ΑΝΑΚΤΗΣΗΣ ΑΠΟΔΕΙΞΗΣ"), 1);
    };
    if (!haveStatus) {
        if (!damaged)
            DeleteJournal();
        m_receipt.ClearAll({});
        m_engine.CloseTill();
        if (damaged)
            tellDamage(tr("Η απόδειξη δεν ανακτήθηκε.") + (keptLine.isEmpty() ? QString() : QStringLiteral("\r\n") + keptLine));
        return false;
    }
    m_state.SetCounts({qint32(read.sales.size()), qint32(read.payments.size())});
    m_state.SetProvenWhole(read.whole && earlier.isEmpty());
    // A payment whose card terminal or cash machine was asked, its answer never in
    // the journal, is not paid until it is settled.
    std::vector<TPayLineRec> asked;
    std::vector<TPayLineRec> taken;
    for (TPayLineRec &payment : read.payments)
        (payment.AskedAt != 0 ? asked : taken).push_back(payment);
    m_receipt.RestoreLines(std::move(read.sales), std::move(taken), {});
    QString lost;
    {
        // The cashier's answers come before anything is written.
        const QScopedValueRollback<bool> reading(m_reading, true);
        if (damaged && read.log)
            lost = RecoverAroundDamage(read);
        if (!asked.empty()) {
            SettleAskedPayments(std::move(asked));
            writeWhole = true;
        }
    }
    // A journal of the older in-place layout is written again as a log before
    // the receipt's next commit follows it.
    if (!read.log && (!damaged || !keptAs.isEmpty()))
        m_state.MarkBehind();
    // What this recovery could not read joins what an earlier one could not: the
    // journal keeps it, and every start says it, until the receipt ends.
    QStringList note;
    if (!earlier.isEmpty())
        note << earlier;
    // The note an earlier recovery kept was lost since: the receipt stays the
    // cashier's to check, and the journal keeps saying so.
    if (read.noteLost) {
        note << tr("Χάθηκε το σημείωμα μιας προηγούμενης ανάκτησης για όσα δεν διαβάστηκαν τότε: ελέγξτε τις γραμμές "
                   "και τις πληρωμές της απόδειξης.");
        writeWhole = true;
    }
    if (damaged) {
        note << (read.log ? lost : tr("Ανακτήθηκαν μόνο οι γραμμές πριν από τη βλάβη."));
        if (!keptLine.isEmpty())
            note << keptLine;
    }
    m_state.SetNote(note.join(QStringLiteral("\r\n")));
    // The add-ons of the lines recovered; an entry of a line that never reached
    // the journal is dropped from the file.
    m_state.SetAddOns({});
    QFile addOnsFile(AddOnsJournalPath());
    if (addOnsFile.open(QIODevice::ReadOnly)) {
        m_state.SetAddOns(addOnsFile.readAll());
        addOnsFile.close();
        const QMap<qint32, QByteArray> addOns = ParseAddOns(m_state.AddOns());
        for (std::size_t i = 0; i < m_receipt.Lines().size(); ++i) {
            TSaleLine &line = m_receipt.ChangeLine(i, {});
            line.addOns = addOns.value(line.rec.JournalPos);
        }
    }
    m_receipt.PointAtLine(qint32(m_receipt.Lines().size()), {});
    m_receipt.PointAtPayment(qint32(m_receipt.Payments().size()), {});
    // What was paid is what the payment lines recovered hold, whatever amount
    // the state record was written with.
    m_engine.ReceiptRecovered();
    ReloadOperatorSecrets();
    // Written whole quietly: a failure leaves the journal behind, and the next
    // line or payment tells the cashier.
    QString error;
    if (!writeWhole)
        WriteJournalAddOns();
    else if (!WriteWhole(error)) {
        m_state.MarkBehind();
        WriteJournalAddOns();
    }
    if (!m_state.Note().isEmpty())
        tellDamage(DamageText(m_state.Note()));
    return true;
}

void TRetailJournal::SettleAskedPayments(std::vector<TPayLineRec> asked)
{
    for (TPayLineRec &payment : asked) {
        if (!m_payments.SettleAsked(payment))
            continue;
        payment.AskedAt = 0;
        payment.Committed = 1;
        m_receipt.InsertPaymentByJournalPos(payment, {});
        // A payment taken ends the subtotal, as its answer would have.
        if (m_receipt.State() == RetailState::Subtotal)
            m_receipt.ChangeState(RetailState::Payment, {});
    }
}

QString TRetailJournal::RecoverAroundDamage(const ReadBack &read)
{
    const auto amount = [this](double value) { return m_engine.AmountText(value).trimmed(); };
    QStringList lost;
    for (const auto &[place, line] : read.lostSales) {
        if (Fits(line.Description) && AllWithin({line.Quantity}, maxQuantity)
            && AllWithin({line.Price, line.Value}, maxAmount))
            lost << tr("γραμμή \"%1\" %2 x %3 = %4")
                        .arg(line.Description.text().trimmed(), QString::number(line.Quantity), amount(line.Price),
                             amount(line.Value));
        else
            lost << tr("μια γραμμή που δεν διαβάζεται");
    }
    // The pay mode of a payment record read through damage: the station's pay mode
    // on which at least two of its code, id and name agree.
    const auto payModeOf = [this](const TPayLineRec &payment) -> const TPayModeRec * {
        for (const TPayModeRec &mode : m_payments.PayModes()) {
            const int votes = int(payment.PmCode == mode.Code) + int(payment.PmId == mode.Id)
                + int(Fits(payment.Name) && payment.Name.text() == mode.Name);
            if (votes >= 2)
                return &mode;
        }
        return nullptr;
    };
    // A payment whose record was lost, though a whole commit after it counts it
    // as paid, is paid: it is put back with that amount and the pay mode its
    // record still tells, or the one the cashier chooses, so the till never asks
    // for it again.
    const double missing = RoundToDigits(m_engine.CurrencyDecimals(), read.paidBeyond);
    QString restored;
    QStringList settled;
    const auto &lostPayments = read.lostPayments;
    const TPayLineRec *only = lostPayments.size() == 1 ? &lostPayments.begin()->second : nullptr;
    for (const auto &[place, payment] : lostPayments) {
        if (missing > 0 && &payment == only)
            continue;
        const TPayModeRec *mode = payModeOf(payment);
        const QString name = mode ? mode->Name : Fits(payment.Name) ? payment.Name.text().trimmed() : QString();
        // A payment whose card terminal or cash machine may have been asked (its
        // record says so, or its pay mode goes through the card terminal, which
        // is always asked before the payment counts) may have taken the money:
        // it is settled as an asked one, by the terminal where it can tell, else
        // by the cashier, never asked of the customer again on a guess.
        const bool amountRead = Within(payment.Amount, maxAmount) && Within(payment.CurrencyAmount, maxAmount)
            && SignWithTolerance(payment.CurrencyAmount) > 0;
        if (mode && amountRead
            && (payment.AskedAt != 0 || (mode->PayKind == RetailPayKind::Card && mode->EnablePos))) {
            TPayLineRec asked = AskedPaymentOf(payment, *mode, place);
            const bool taken = m_payments.SettleAsked(asked);
            const QString what = tr("Η πληρωμή %1 %2 είχε ζητηθεί πριν από τη βλάβη").arg(name, amount(asked.Amount));
            if (taken) {
                asked.AskedAt = 0;
                double counted = 0;
                for (const TPayLineRec &p : m_receipt.Payments())
                    counted += p.Committed ? p.Value : 0.0;
                asked.Value = std::min(asked.Amount, std::max(0.0, m_receipt.Header().Total - counted));
                m_receipt.InsertPaymentByJournalPos(asked, {});
                if (m_receipt.State() == RetailState::Subtotal)
                    m_receipt.ChangeState(RetailState::Payment, {});
                settled << what + tr(": έγινε, μετρά ως εισπραγμένη.");
            } else {
                settled << what + tr(": δεν έγινε, δεν μετρά στην απόδειξη.");
            }
            continue;
        }
        if (!name.isEmpty() && Within(payment.Amount, maxAmount))
            lost << tr("πληρωμή %1 %2").arg(name, amount(payment.Amount));
        else
            lost << tr("μια πληρωμή που δεν διαβάζεται");
    }
    if (missing > 0) {
        const TPayModeRec *told = only ? payModeOf(*only) : nullptr;
        const TPayModeRec *mode = told ? told : ChoosePayMode(missing);
        if (!mode) {
            lost << tr("πληρωμή %1 που μετρά ως εισπραγμένη: ο τρόπος πληρωμής της δεν διαβάζεται και δεν επιλέχθηκε, "
                       "δεν είναι στην απόδειξη")
                        .arg(amount(missing));
        } else {
            TPayLineRec payment;
            ClearRecord(payment);
            m_payments.ApplyPayMode(payment, mode->Code);
            payment.Committed = 1;
            payment.Amount = missing;
            payment.CurrencyAmount = RoundToDigits(m_engine.CurrencyDecimals(), missing * payment.Rate);
            double counted = 0;
            for (const TPayLineRec &p : m_receipt.Payments())
                counted += p.Committed ? p.Value : 0.0;
            payment.Value = std::min(missing, std::max(0.0, m_receipt.Header().Total - counted));
            payment.JournalPos = only ? lostPayments.begin()->first : read.damageAt;
            m_receipt.InsertPaymentByJournalPos(payment, {});
            restored = tr("Η πληρωμή %1 %2 μετρά ως εισπραγμένη: τη μετρά νεότερη εγγραφή του αρχείου.")
                           .arg(payment.Name.text(), amount(missing));
            if (!told)
                restored += QStringLiteral(" ") + tr("Ο τρόπος πληρωμής της δεν διαβάζεται· καταχωρείται ως %1, όπως επιλέχθηκε.")
                                                      .arg(payment.Name.text());
        }
    }

    QStringList text;
    if (!lost.isEmpty())
        text << tr("Χάθηκαν με τη βλάβη:") << lost;
    if (read.unreadLines > 0 || read.unreadPayments > 0)
        text << tr("Δεν διαβάζονται ακόμη γραμμές: %1, πληρωμές: %2.").arg(read.unreadLines).arg(read.unreadPayments);
    if (read.tailUnread)
        text << tr("Μέρος του αρχείου δεν διαβάζεται: ό,τι είχε μετά από την τελευταία ακέραιη εγγραφή δεν είναι γνωστό.");
    else if (read.unreadable && !read.declared)
        text << tr("Μέρος του αρχείου δεν διαβάζεται.");
    if (read.whole && lost.isEmpty())
        text << tr("Δεν χάθηκε γραμμή ή πληρωμή.");
    if (!restored.isEmpty())
        text << restored;
    text << settled;
    text << tr("Ανακτήθηκαν οι γραμμές και οι πληρωμές πριν και μετά από τη βλάβη.");
    return text.join(QStringLiteral("\r\n"));
}

QString TRetailJournal::DamageText(const QString &lost)
{
    const auto amount = [this](double value) { return m_engine.AmountText(value).trimmed(); };
    QStringList text;
    text << lost;
    // What was read back, for the cashier to check against the customer's goods
    // and the payments taken.
    QStringList items;
    qint32 lines = 0;
    for (const auto &line : m_receipt.Lines()) {
        if (!line.rec.Committed)
            continue;
        ++lines;
        items << tr("γραμμή \"%1\" %2 x %3 = %4")
                     .arg(line.rec.Description.text().trimmed(), QString::number(line.rec.Quantity),
                          amount(line.rec.Price), amount(line.rec.Value));
    }
    qint32 payments = 0;
    for (const TPayLineRec &payment : m_receipt.Payments()) {
        if (!payment.Committed)
            continue;
        ++payments;
        items << tr("πληρωμή %1 %2").arg(payment.Name.text().trimmed(), amount(payment.Amount));
    }
    text << tr("Στην απόδειξη: γραμμές %1, σύνολο %2· πληρωμές %3, εισπράχθηκαν %4.")
                .arg(lines)
                .arg(amount(m_receipt.Header().Total))
                .arg(payments)
                .arg(amount(m_receipt.Header().Paid));
    constexpr qsizetype shown = 15;
    text << items.mid(0, shown);
    if (items.size() > shown)
        text << tr("και άλλες %1 γραμμές και πληρωμές.").arg(items.size() - shown);
    if (m_receipt.State() == RetailState::DeviceClosed && !m_state.ProvenWhole())
        text << tr("Η απόδειξη έχει ήδη εκδοθεί από τον φορολογικό μηχανισμό: δεν καταχωρείται μόνη της, αλλά όπως "
                   "διαβάστηκε όταν το επιβεβαιώσετε.");
    else if (!m_state.ProvenWhole())
        text << tr("Η απόδειξη δεν κλείνει μόνη της: ελέγξτε τις γραμμές και τις πληρωμές πριν την κλείσετε.");
    if (EndWaits() && m_receipt.State() != RetailState::DeviceClosed)
        text << tr("Η απόδειξη είχε ήδη ολοκληρωθεί: κλείνει όπως ολοκληρώθηκε, χωρίς νέα πληρωμή, όταν την κλείσετε.");
    return text.join(QStringLiteral("\r\n"));
}

TPayLineRec TRetailJournal::AskedPaymentOf(const TPayLineRec &record, const TPayModeRec &mode, qint32 place) const
{
    TPayLineRec payment;
    ClearRecord(payment);
    m_payments.ApplyPayMode(payment, mode.Code);
    payment.Committed = 1;
    payment.CurrencyAmount = record.CurrencyAmount;
    payment.Amount = SignWithTolerance(payment.Rate) != 0
        ? RoundToDigits(m_engine.CurrencyDecimals(), record.CurrencyAmount / payment.Rate)
        : record.Amount;
    // The terminal's reference, where the record still holds one, lets the terminal tell.
    payment.CardReference = record.CardReference > 0 ? record.CardReference : 0;
    // The time it was asked, where the record holds a time the till could have written.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    payment.AskedAt = record.AskedAt != 0 && qint64(record.AskedAt) <= now + 86400
            && qint64(record.AskedAt) >= now - 10LL * 366 * 86400
        ? record.AskedAt
        : 1;
    payment.JournalPos = place;
    return payment;
}

const TPayModeRec *TRetailJournal::ChoosePayMode(double amount)
{
    QStringList modes;
    for (const TPayModeRec &mode : m_payments.PayModes())
        modes << QStringLiteral("%1 %2").arg(mode.Code).arg(mode.Name);
    const QString question =
        tr("Η πληρωμή %1 μετρά ως εισπραγμένη σε νεότερη εγγραφή του αρχείου ανάκτησης, αλλά ο τρόπος πληρωμής της δεν "
           "διαβάζεται.")
            .arg(m_engine.AmountText(amount).trimmed())
        + QStringLiteral("\r\n") + tr("Κωδικός του τρόπου πληρωμής της (%1):").arg(modes.join(QStringLiteral(", ")));
    // A code that names no pay mode is asked again, three times at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString answer;
        if (!m_engine.AskText(question, tr("Τρόπος πληρωμής"), tr("Κωδικός τρόπου πληρωμής:"), 1, answer))
            return nullptr;
        bool number = false;
        const qint32 code = answer.trimmed().toInt(&number);
        if (number && code > 0) {
            for (const TPayModeRec &mode : m_payments.PayModes()) {
                if (mode.Code == code)
                    return &mode;
            }
        }
        m_engine.TellCashier(tr("Ανύπαρκτος τρόπος πληρωμής"), tr("ΛΑΝΘΑΣΜΕΝΟΣ"), tr("ΤΡΟΠΟΣ ΠΛΗΡΩΜΗΣ"), 2);
    }
    return nullptr;
}

bool TRetailJournal::MayEnd()
{
    const TReceiptRec &receipt = m_receipt.Header();
    if (m_state.ProvenWhole())
        return true;
    if (SignWithTolerance(receipt.Paid - receipt.Total) <= 0) {
        if (m_receipt.SaleHasLines())
            return true;
        // Read around damage with no line sold left: what was lost is not known, and
        // an empty receipt is printed and stored only when the cashier says so.
        T_RMessage empty;
        SetMessage(tr("Η απόδειξη ανακτήθηκε από κατεστραμμένο αρχείο χωρίς καμία γραμμή πώλησης (σύνολο %1).\r\n"
                      "Να κλείσει η απόδειξη χωρίς γραμμές;")
                       .arg(m_engine.AmountText(receipt.Total).trimmed()),
                   tr("ΑΠΟΔΕΙΞΗ ΧΩΡΙΣ"), tr("ΓΡΑΜΜΕΣ: ΝΑ ΚΛΕΙΣΕΙ;"), 1, empty);
        return m_engine.Confirm(empty);
    }
    T_RMessage question;
    SetMessage(tr("Η απόδειξη ανακτήθηκε από κατεστραμμένο αρχείο και οι πληρωμές της (%1) υπερβαίνουν το σύνολό "
                  "της (%2).\r\nΝα κλείσει η απόδειξη;")
                   .arg(m_engine.AmountText(receipt.Paid).trimmed(), m_engine.AmountText(receipt.Total).trimmed()),
               tr("ΠΛΗΡΩΜΕΣ ΠΑΝΩ ΑΠΟ"), tr("ΤΟ ΣΥΝΟΛΟ"), 1, question);
    return m_engine.Confirm(question);
}

bool TRetailJournal::MayStoreAsRead()
{
    const TReceiptRec &receipt = m_receipt.Header();
    qint32 lines = 0;
    for (const auto &line : m_receipt.Lines())
        lines += line.rec.Committed ? 1 : 0;
    qint32 payments = 0;
    for (const TPayLineRec &payment : m_receipt.Payments())
        payments += payment.Committed ? 1 : 0;
    T_RMessage question;
    SetMessage(tr("Η απόδειξη έχει ήδη εκδοθεί από τον φορολογικό μηχανισμό, αλλά το αρχείο ανάκτησης δεν διαβάστηκε "
                  "όλο:")
            + QStringLiteral("\r\n") + m_state.Note() + QStringLiteral("\r\n")
            + tr("Καταχωρείται όπως διαβάστηκε: γραμμές %1, σύνολο %2· πληρωμές %3, εισπράχθηκαν %4. Ελέγξτε την "
                 "απόδειξη που εκδόθηκε.")
                  .arg(lines)
                  .arg(m_engine.AmountText(receipt.Total).trimmed())
                  .arg(payments)
                  .arg(m_engine.AmountText(receipt.Paid).trimmed())
            + QStringLiteral("\r\n") + tr("Να καταχωρηθεί;"),
        tr("ΚΑΤΑΧΩΡΗΣΗ ΟΠΩΣ"), tr("ΔΙΑΒΑΣΤΗΚΕ;"), 1, question);
    return m_engine.Confirm(question);
}

bool TRetailJournal::EndWaits() const
{
    const ReceiptEndKind end = m_receipt.EndKind();
    return !m_state.ProvenWhole() && (end == ReceiptEndKind::Finished || end == ReceiptEndKind::ClosedInCash);
}

bool TRetailJournal::ReloadOperatorSecrets()
{
    m_receipt.SetOperatorSecrets(QString(), QString(), {});
    QString key;
    QString salt;
    if (m_receipt.StatusRecord().UserId == 0 || !m_engine.LoadUserSecrets(m_receipt.StatusRecord().UserId, key, salt))
        return false;
    m_receipt.SetOperatorSecrets(key, salt, {});
    return true;
}
