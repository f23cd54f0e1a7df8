/*
 * Holds the shared steps of a terminal transfer: reading the terminals, offering them as lines,
 * finding a terminal's holder and telling the user what went wrong. ReadTransferTerminals gives
 * each terminal two identities: Number, which starts its selector line and is what ListNamesNumber
 * looks for, and RowId, which FindTerminalHolder matches against the registry.
 * TDriverErrorTakeover then wraps the transfer itself.
 */
#include "TerminalTransfer.h"

#include <devices/holders/SingleSelector.h>
#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/environment.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>

std::vector<TTransferTerminal> ReadTransferTerminals(fb::Transaction &transaction, int kind)
{
    std::vector<TTransferTerminal> terminals;
    fb::Query query(&transaction, QStringLiteral("SELECT TR_ID, TR_DESC FROM TERMINAL T WHERE TR_ENABLE = 'T' "
                                                 "AND TR_KIND = :KIND AND TR_PCNAME = :PCNAME ORDER BY TR_DESC"));
    query.setParam(QStringLiteral("KIND"), kind);
    query.setParam(QStringLiteral("PCNAME"), GetPCName());
    query.execute();
    while (query.next()) {
        // Taken before the push, so the number is the 0-based position plus one: the first row
        // gets 1 while the vector is still empty.
        const auto number = static_cast<qint32>(terminals.size()) + 1;
        terminals.push_back({number, static_cast<qint32>(query.asInt64(0)), query.asString(1)});
    }
    return terminals;
}

QStringList TransferTerminalLines(const std::vector<TTransferTerminal> &terminals)
{
    QStringList lines;
    for (const TTransferTerminal &terminal : terminals)
        lines << QString::number(terminal.Number) + u'-' + terminal.Description;
    return lines;
}

bool ListNamesNumber(const QString &list, qint32 number)
{
    // Commas around both the list and the number force a whole match: "1, 12" becomes ",1,12,",
    // which does not contain ",2,".
    const QString padded = u',' + QString(list).remove(u' ') + u',';
    return padded.contains(u',' + QString::number(number) + u',');
}

T_TerminalDeviceDM *FindTerminalHolder(qint32 rowId)
{
    if (!TerminalDevicesDM)
        return nullptr;
    for (const std::unique_ptr<T_TerminalDeviceDM> &holder : TerminalDevicesDM->Terminals) {
        if (holder && holder->RowId == rowId)
            return holder.get();
    }
    return nullptr;
}

TDriverErrorTakeover::TDriverErrorTakeover(T_DeviceDM &driver, QPlainTextEdit *log)
    : m_driver(driver)
    , m_previous(driver.OnError)
{
    // The handler keeps a reference to the driver and the bare log pointer, so both must outlive
    // this object. A null log means the error box only.
    driver.OnError = [&driver, log] {
        const QString text = driver.LastError.Text;
        ShowMessageKind(text, QString(), MessageIcon::Error);
        if (log)
            log->appendPlainText(text);
    };
}

TDriverErrorTakeover::~TDriverErrorTakeover()
{
    m_driver.OnError = m_previous;
}

QString NoDriverText(const T_TerminalDeviceDM *holder, const QString &description)
{
    // The holder's own error is preferred because it says why there is no driver; the general text
    // covers a missing holder or an empty error.
    if (holder && !holder->LastError.isEmpty())
        return description + QStringLiteral(": ") + holder->LastError;
    return QCoreApplication::translate("TerminalTransfer", "Ο οδηγός του τερματικού %1 δεν είναι διαθέσιμος")
        .arg(description);
}

std::unique_ptr<fb::Transaction> NewWindowTransaction()
{
    if (!DataMod)
        return std::make_unique<fb::Transaction>();
    auto transaction = std::make_unique<fb::Transaction>(&DataMod->IBase);
    transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    return transaction;
}

int ChooseOneLine(QWidget *parent, const QStringList &lines)
{
    TSingleSelector selector(parent);
    selector.Items = lines;
    if (selector.exec() != QDialog::Accepted)
        return -1;
    return selector.ListBox->currentRow();
}
