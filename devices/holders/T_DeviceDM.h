#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class QPlainTextEdit;
class TDataSet;

// The last error of a terminal driver: cleared at the start of a transfer and
// filled when it fails.
struct TDeviceError
{
    bool Failed = false;
    qint32 Code = 0;  // the driver's own number
    QString Text;     // the Greek text shown to the user
};

// What the price checker shows for a scanned code, filled by its holder and sent
// by its driver.
struct TPriceAnswer
{
    bool Found = false;
    QString Barcode;      // at most 15 characters
    QString Description;  // at most 39 characters: IT_DESC2 of the item or CD_NAME of the card
    qint32 PriceId = 0;
    double Price = 0.0;
    qint32 RuleType = 0;  // BR_TYPE of the matching barcode rule, 0 when none
    double Weight = 0.0;
    double EmbeddedValue = 0.0;
    double Value = 0.0;
    qint32 Points = 0;
    qint32 AnswerKind = 0; // 0 price, 1 offer, 2 points, 3 loyalty card
    QString CardBalance1;
    QString CardBalance2;
};

// One line of a document read from a terminal.
struct TDevDocumentLine
{
    QString Barcode;
    double Quantity = 0.0;
    double Value = 0.0;
};

// A document a driver read from its device and hands to its holder by value.
struct T_DevDocument
{
    QString DocumentNo;
    QDateTime DateTime;
    std::vector<TDevDocumentLine> Lines;
};

// The base of the terminal-transfer drivers: portable store terminals, order
// terminals, shelf-label antennas, network modem terminals, price checkers and
// the advertising display. A driver sets ModelName, Kind and DefaultParams when
// it is created; its holder sets ModelCode, DebugMode, Description and
// DeviceNumber and wires the three events. Creating a driver touches no device:
// the port or socket opens in InitDevice.
class T_DeviceDM : public QObject
{
    Q_OBJECT
public:
    explicit T_DeviceDM(QObject *parent = nullptr);
    ~T_DeviceDM() override;

    // The operations a driver implements; the base answers false to each.
    virtual bool InitDevice();
    virtual bool ConnectDevice();
    virtual bool StartDevice();
    virtual bool StopDevice();
    virtual bool SendData(TDataSet &items, QPlainTextEdit *log);
    virtual bool FetchData(QPlainTextEdit *log);
    // Kind 1: the order files "$orders$.%3.3d" named after DeviceNumber.
    virtual bool ReceiveData(qint32 kind);
    virtual bool FinishTransfer(qint32 kind, qint32 count);

    // What the holder and the transfer forms call.
    // Keeps params as CurrentParams and opens the device; params2 is accepted
    // and not used by the base.
    bool Open(const QByteArray &params, const QString &params2);
    bool Connect();
    bool Start();
    bool Stop();
    bool Send(TDataSet &items, QPlainTextEdit *log);
    bool Fetch(QPlainTextEdit *log);
    bool Receive(qint32 kind);

    // 0 closed, 1 open, 2 port error, 3 driver error, 4 not answering.
    quint8 State = 0;
    qint32 ModelCode = 0;
    bool DebugMode = false;
    QString Description;
    // 0 plain terminal, 1 shelf-label antenna, 4 network modem terminal,
    // 5 price checker, 6 advertising display.
    quint8 Kind = 0;
    QString ModelName;
    qint32 DeviceNumber = 0;
    QByteArray CurrentParams;
    TDeviceError LastError;
    std::function<void(const QString &text)> OnText;
    std::function<void(const T_DevDocument &document)> OnDocument;
    std::function<void()> OnError;
    QByteArray DefaultParams;
    TPriceAnswer PriceAnswer;
};
