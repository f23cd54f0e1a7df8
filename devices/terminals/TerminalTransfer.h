#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QWidget;
class T_DeviceDM;
class T_TerminalDeviceDM;

namespace fb {
class Transaction;
}

// One terminal of this computer that a transfer window offers: its number in
// the list (1, 2, ... in description order), TR_ID and description.
struct TTransferTerminal
{
    qint32 Number = 0;
    qint32 RowId = 0;
    QString Description;
};

// The enabled terminals of a kind attached to this computer, ordered by
// description and numbered from 1.
std::vector<TTransferTerminal> ReadTransferTerminals(fb::Transaction &transaction, int kind);

// The lines a selector offers for the terminals: number, "-", description.
QStringList TransferTerminalLines(const std::vector<TTransferTerminal> &terminals);

// Whether a comma list of numbers ("1,3") names the number as a whole.
bool ListNamesNumber(const QString &list, qint32 number);

// The registry's holder of a TERMINAL row, nullptr when the registry has none.
T_TerminalDeviceDM *FindTerminalHolder(qint32 rowId);

// While it lives, the driver's error event shows the driver's last error in an
// error box (without ending anything) and adds it to the log; the handler
// before it comes back at the end, also when the transfer throws.
class TDriverErrorTakeover
{
public:
    TDriverErrorTakeover(T_DeviceDM &driver, QPlainTextEdit *log);
    ~TDriverErrorTakeover();
    TDriverErrorTakeover(const TDriverErrorTakeover &) = delete;
    TDriverErrorTakeover &operator=(const TDriverErrorTakeover &) = delete;

private:
    T_DeviceDM &m_driver;
    std::function<void()> m_previous;
};

// What a transfer tells when the chosen terminal has no holder or no driver:
// its driver is not part of this program or the terminal was not loaded.
QString NoDriverText(const T_TerminalDeviceDM *holder, const QString &description);

// The window's own read-committed transaction on DataMod's database (one
// without a database when there is no DataMod).
std::unique_ptr<fb::Transaction> NewWindowTransaction();

// One of the lines picked in the single selector: its 0-based position, -1
// when the user chose none.
int ChooseOneLine(QWidget *parent, const QStringList &lines);
