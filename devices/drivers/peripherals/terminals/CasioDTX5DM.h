#pragma once

#include <devices/holders/T_DeviceDM.h>

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class TActiveSyncDevice;
class TActiveSyncRapi;
class T_STORERemoteModuleDM;

// The driver of the Casio DT-X5 hand-held terminal (model 1001): the back office
// exchanges files with the docked terminal through the cradle link. It sends
// the item list the terminal searches ("\superwaba\store\items.dat"), reads it
// back, and collects the terminal's orders ("\superwaba\store\orders.pdb").
// The local copies are "$items$.nnn" and "$orders$.nnn" in the program folder.
class TCasioDTX5DM final : public T_DeviceDM
{
    Q_OBJECT
public:
    using TDeviceMaker = std::function<std::unique_ptr<TActiveSyncDevice>()>;

    // Without a maker the program's cradle device (DefaultActiveSyncDevice).
    explicit TCasioDTX5DM(TDeviceMaker deviceMaker = {}, QObject *parent = nullptr);
    ~TCasioDTX5DM() override;

    static const QString DeviceItemsFile;  // "\superwaba\store\items.dat"
    static const QString DeviceOrdersFile; // "\superwaba\store\orders.pdb"

    bool InitDevice() override;
    // The link test: connect, report, disconnect.
    bool ConnectDevice() override;
    bool StartDevice() override;
    bool StopDevice() override;
    // Builds the item file from the current row of items to its end and copies
    // it to the terminal.
    bool SendData(TDataSet &items, QPlainTextEdit *log) override;
    // Copies the terminal's item file to the local one.
    bool FetchData(QPlainTextEdit *log) override;
    // Copies the terminal's order file to the local one (any kind).
    bool ReceiveData(qint32 kind) override;
    bool FinishTransfer(qint32 kind, qint32 count) override;

    // Sets the error code with its text (1 to 6) and tells the holder.
    void SetError(qint32 code);
    static QString ErrorText(qint32 code);

    // Writes the local item file with its index columns; false when it cannot be written.
    bool BuildItemsFile(TDataSet &items, QPlainTextEdit *log);

    QString LocalItemsFile() const;
    QString LocalOrdersFile() const;
    // The store-terminal record set, created by InitDevice.
    T_STORERemoteModuleDM *RecordSet() const { return m_recordSet; }

private:
    std::unique_ptr<TActiveSyncRapi> newLink() const;
    // Connects; error 2 when no terminal answers.
    bool connectLink(TActiveSyncRapi &link);
    // Copies a terminal file to a local one, error 5 when it is not there and
    // failureCode when the copy fails.
    bool fetchFile(const QString &devicePath, const QString &localPath, QPlainTextEdit *log, qint32 failureCode);

    TDeviceMaker m_deviceMaker;
    T_STORERemoteModuleDM *m_recordSet = nullptr;
};
