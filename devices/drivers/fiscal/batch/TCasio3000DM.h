#pragma once

#include "CasioFiles.h"
#include "TCasioBatchDM.h"

#include <devices/fiscal/CasioConfig.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QFile;

// The Casio FE3000 register worked as a batch register through the vendor's
// program "C_comw.exe": items go out as the PLU and scanning-code files, sales
// come back as files that are booked at the host, and every run's result is
// read from the "ECR.LOG" it leaves. All files lie in the profile's folder.
class TCasio3000DM : public TCasioBatchDM
{
    Q_OBJECT
public:
    explicit TCasio3000DM(QObject *parent = nullptr);
    ~TCasio3000DM() override;

    // Reads and repairs the settings; true when the profile and the transfer program are there.
    bool OpenDevice() override;
    bool BuildPluFile() override;
    bool FillPluRecord(TDataSet &itemPrices) override;
    // 0 when every file went through, 1 otherwise.
    qint32 SendPluFile(const PosTransferLog &log) override;
    bool PrepareSalesRead() override;
    // Departments, PLU sales, scanning sales, then what the departments sold
    // besides; stops at the first failed run. 0, or 1 when a run failed.
    qint32 ReadSales(const PosTransferLog &log) override;
    bool EndSalesTransfer() override;

    // Runs the transfer program with the parameters (the modem's telephone
    // appended) up to three times until "ECR.LOG" gives 0, then waits wait time
    // number waitNumber (1-9); the last result code.
    qint32 RunTransferProgram(QStringList parameters, int waitNumber);

    // The settings as read at open, capacities repaired.
    TCasio3000Config Settings;
    // The profile's folder with its separator, and the profile path passed to the program.
    QString ProfileFolder;
    QString ProfilePath;

protected:
    // Whether item texts go to the register in code page 737 (the FE5000's stay as they are).
    bool ConvertsDescriptions = true;

private:
    QString transferFile(const char *prefix) const;
    // The result code of the "ECR.LOG" left by a run, -1 when none; the file is deleted.
    qint32 takeResultCode() const;
    bool writeScanningRecord(const QString &code, const QByteArray &description, qint32 department,
        qint32 barcodeType, qint32 itemType, qint64 priceCents, char vat);
    bool writePluFile();
    // A run of the stage's commands, the J collection first on a line of registers.
    bool runSalesStage(int file, int lineFile, const char *prefix, int waitNumber, int lineWaitNumber);
    // Reads a sales file after its run, kept under its dated name: the records, the three
    // header lines skipped. False when it cannot be read.
    bool readSalesFile(const QString &fileName, QList<QByteArray> &records);
    void parseDepartmentSales(const QList<QByteArray> &records);
    void bookPluSales(const QList<QByteArray> &records);
    void bookScanningSales(const QList<QByteArray> &records);

    std::map<qint32, TCasioPluItem> m_plus;
    std::unique_ptr<QFile> m_scanningFile;
    qint32 m_scanningCount = 0;
    // Sales files read from the register (their copies) whose sales are not booked yet.
    QStringList m_notBooked;
};

// The FE4000: the FE3000 driver under its own name.
class TCasio4000DM final : public TCasio3000DM
{
    Q_OBJECT
public:
    explicit TCasio4000DM(QObject *parent = nullptr);
};

// The FE5000: the FE3000 driver; item texts are sent unconverted.
class TCasio5000DM final : public TCasio3000DM
{
    Q_OBJECT
public:
    explicit TCasio5000DM(QObject *parent = nullptr);
};
