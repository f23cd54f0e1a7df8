#pragma once

#include "CasioFiles.h"
#include "TCasioBatchDM.h"

#include <devices/fiscal/CasioConfig.h>

#include <QString>
#include <QStringList>

#include <map>

// The Casio FE300T register worked as a batch register: items go out as a
// file that the vendor's "BarTx.Com" sends, sales come back as files that
// "BarRx.exe" receives and that are booked at the host. The programs leave
// no result: the log shows "OK" after every run.
class TCasio300TDM final : public TCasioBatchDM
{
    Q_OBJECT
public:
    explicit TCasio300TDM(QObject *parent = nullptr);
    ~TCasio300TDM() override;

    // Reads and repairs the settings; true when both transfer programs are in their folder.
    bool OpenDevice() override;
    bool BuildPluFile() override;
    bool FillPluRecord(TDataSet &itemPrices) override;
    // 0; 1 only when the item file cannot be written.
    qint32 SendPluFile(const PosTransferLog &log) override;
    // Departments, item sales, then what the departments sold besides; always 0.
    qint32 ReadSales(const PosTransferLog &log) override;

    // The settings as read at open, item maximum and register number repaired.
    TCasio300TConfig Settings;
    // The folder of the transfer programs, with its separator.
    QString ProgramsFolder;

private:
    QString transferFile(const char *prefix) const;
    // The department file, the item sales and the remainders; the kept copies
    // not booked yet stay in notBooked.
    void readAndBook(const PosTransferLog &log, QStringList &notBooked);
    // Receives one sales file and reads it under its kept (dated) name, which
    // lands in kept. A file under the plain name before the run was never
    // booked: it is kept aside the same way, never read as this run's and never
    // deleted. False when the run left no file.
    bool receive(const char *prefix, const char *suffix, QList<QByteArray> &records, QString &kept);

    std::map<QString, TCasio300TItem> m_items;
};
