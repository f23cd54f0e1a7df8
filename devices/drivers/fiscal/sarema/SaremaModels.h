#pragma once

#include "TSaremaOnLineDM.h"

#include "devices/peripherals/T_CustomerDisplayDM.h"

#include <memory>
#include <span>

class TdxMemData;

// The register's own 10-character display, the driver's first customer
// display: a write of kind -1 also goes to the register through the driver's
// DisplayText. It does not scroll an idle message.
class TSaremaXTDisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TSaremaXTDisplayDM(QObject *parent = nullptr);

    bool WriteLine(int line, QString &text, int mode) override;
    void StartScroll() override;
};

// The DPS S-1000 on-line register: the receipt-end line holds a 10-character
// date and the number at bytes 23-26.
class TDPSS1000OnLineDM : public TSaremaOnLineDM
{
    Q_OBJECT
public:
    explicit TDPSS1000OnLineDM(QObject *parent = nullptr);
    void SplitReceiptEndLine(const QByteArray &frame, QString &date, QString &number) const override;
};

// The Sarema XT register worked as a batch register: its item file is
// loaded PLU by PLU from the host's item rows, and its department and PLU
// sales are read back and reported to the host as receipts.
class TSaremaBatchDM : public TSaremaOnLineDM
{
    Q_OBJECT
public:
    explicit TSaremaBatchDM(QObject *parent = nullptr);
    ~TSaremaBatchDM() override;

    bool StartDevice() override;
    bool BuildPluFile() override;
    bool FillPluRecord(TDataSet &itemPrices) override;
    qint32 SendPluFile(const PosTransferLog &log) override;
    bool PrepareSalesRead() override;
    // Always 1, the interface's failure flag: the device layer then keeps
    // its window open with the log and the error list after every read.
    qint32 ReadSales(const PosTransferLog &log) override;
    bool EndSalesTransfer() override;

    // The departments' sales of the read, one row per department (DEP_ID,
    // DEP_QUANT, DEP_VALUE, DEP_DESC), sorted by DEP_ID.
    std::unique_ptr<TdxMemData> DEPMDS;
};

// One model of the Sarema XT protocol.
struct TSaremaModel
{
    enum class Kind { OnLine, Batch, DpsOnLine };
    qint32 Code;
    const char *ClassName;
    const char *ModelName;
    quint8 Mode;
    qint32 Width;
    Kind DriverKind;
};

// Every model: codes 3, 17-20, 24, 25, 121 and 126.
std::span<const TSaremaModel> SaremaModels();
// A new driver of the model with its name, mode and width.
std::unique_ptr<TSaremaOnLineDM> MakeSaremaDriver(const TSaremaModel &model);
