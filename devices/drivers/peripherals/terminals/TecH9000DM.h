#pragma once

#include "TecFiles.h"

#include <devices/holders/T_DeviceDM.h>

#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

class TecTransfer;

// The driver of the TEC H-9000 scale terminal (model 1101): it sends the item
// (PLU) list and the preset keys to the scale and polls every 2,000 ms for the
// sales the scale recorded, which it hands to its holder as documents. Every
// exchange is a transfer command of the scale maker's control on the driver
// file "TECnnnn.TXT" in the program folder.
class TTECH9000DM final : public T_DeviceDM
{
    Q_OBJECT
public:
    using TTransferMaker = std::function<std::unique_ptr<TecTransfer>()>;

    // Without a maker there is no control: InitDevice fails.
    explicit TTECH9000DM(TTransferMaker transferMaker = {}, QObject *parent = nullptr);
    ~TTECH9000DM() override;

    // Starts the control; false (with the reason) when there is none or it is not ready.
    bool InitDevice() override;
    // Commands 65 and 59, then the pending update files; the poll starts when the result is true.
    bool ConnectDevice() override;
    bool StartDevice() override;
    // Command 66 and the control freed; false.
    bool StopDevice() override;
    // The PLU file (command 98), then the key file (command 155).
    bool SendData(TDataSet &items, QPlainTextEdit *log) override;

    // Runs one transfer command (type 2, options "01", with fourteen "e" after
    // them when asked) on file or the driver file; true when the control answered 0.
    bool RunCommand(int command, bool longOptions, const QString &file, bool deleteFirst);
    // One tick of the poll timer.
    void TimerTimer();
    // Error 1 of a preset key outside 101..170, told to the holder.
    void SetError(qint32 code, qint32 key);

    QString DriverFile() const;
    QTimer Timer;

private:
    // Sends the pending update files "$TECnnnn.TXT"; the last one's outcome, or result when none ran.
    bool sendUpdateFiles(bool result);
    bool writeFile(const QByteArray &bytes);

    TTransferMaker m_transferMaker;
    std::unique_ptr<TecTransfer> m_transfer;
    TTecSalesReader m_sales;
};
