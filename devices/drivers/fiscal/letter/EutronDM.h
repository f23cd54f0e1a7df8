#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// How the Eutron drivers work.
//
// TEutronCRDM (on-line register, EutronDM.h) and TEutronFiscalDM (the same created as a fiscal printer)
// drive the register by key sequences ("A"); the register asks for the item being sold ("F"), reports its
// keys ("B") and every transaction ("Y"). The link (EutronLink.cpp) is built on its own and not on the
// letter link of the Ditron printers: an Eutron frame leaves the payload's last three bytes as they are (a
// DLE among them is not doubled and, like the DLE before ETX, does not count in the XOR check), no ACK
// follows the check byte, and an ENQ goes ahead of every command when settings byte 12 is 1. A command
// detaches the port's handler, sets Busy, sends with up to 3 attempts (45 then 9 ticks), and waits 45 ticks
// for the answer its key asks for (a sale "Y" 03, a discount "Y" 8B, a cash total "Y" 07, or "S" for the
// registers that confirm by status: NewVariant, found by the first item exchange or preset by a model); the
// waits process the application's events. A register frame is acknowledged and dispatched once per sequence
// byte; an item request is answered from inside the waiting command with a nested command on the same link
// state, and the outer wait judges the answer code that one left. The receive split keeps the link's rule
// that only the last unit of one read counts: a frame followed by a control byte in the same read is neither
// acknowledged nor dispatched and comes back only when the register repeats it. A Z report answers whether
// the report itself was taken (the return to mode 1 follows only then): answering true after a refused
// report would hide the failure. EutronModels() is the one table of the base drivers (codes 5, 110) and the
// five models (1, 23, 30, 107, 124: name, fiscal or on-line creation, code page, FiscalAfterOpen for the
// Proline 1000 fiscal, status confirmation for the Serena C fiscal); RegisterEutronDrivers registers them.
// Tests: letter/tests/eutron_*_test.cpp against TEutronDevice (testsupport/devices/eutrondevice.h), a
// register on a pty that asks for items, books them, refuses with BEL, NAK or "E", stays silent, garbles and
// repeats its frames.

struct TEutronModel;

// The on-line cash registers of the Eutron protocol family. The station works
// the register by key sequences ("A"); the register asks for the data of the
// item being sold ("F"), reports the keys pressed on it ("B") and every
// transaction it registers ("Y"). Frames in both directions: DLE STX, sequence
// byte, three zero bytes, payload, DLE ETX, XOR check. A DLE is doubled in the
// frame except among the payload's last three bytes, which go as they are and
// count neither in the check (unlike the letter link of the Ditron printers,
// whose frames are otherwise the same). The waits process the application's
// events, so that register frames are answered inside a command's wait.
class TEutronCRDM : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
    // The model table names the driver it makes.
    friend std::unique_ptr<TEutronCRDM> MakeEutronDriver(const TEutronModel &model);

public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ENQ = 0x05;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 BEL = 0x07;
    static constexpr quint8 DLE = 0x10;
    static constexpr quint8 NAK = 0x15;
    static constexpr quint8 CAN = 0x18;
    static constexpr quint8 RS = 0x1E;

    explicit TEutronCRDM(QObject *parent = nullptr);

    // The frame of a payload: DLE STX, the sequence byte, three zero bytes,
    // the payload with its DLEs doubled but among its last three bytes, DLE
    // ETX and the check byte.
    static QByteArray BuildFrame(quint8 sequence, const QByteArray &payload);
    // The XOR of the bytes from the third on, leaving out every DLE that does
    // not directly follow a left-out DLE.
    static quint8 FrameCheck(const QByteArray &bytes);
    // The price in whole cents as packed BCD, most significant digit first, at
    // least 4 bytes.
    static QByteArray PriceToBcd(double price);
    // A number as key codes: digits 1-9, 0x0A for 0, 0x0D for the decimal point.
    static QByteArray NumberKeys(const QString &number);
    static QByteArray AmountKeys(double amount);   // "%.2f"
    static QByteArray QuantityKeys(double quantity); // the shortest general form
    // The BCD bytes as a number; 0 when a nibble is not a decimal digit.
    static qint64 BcdNumber(const QByteArray &bytes);
    static QString BcdDigits(const QByteArray &bytes);

    // Sends a payload and waits as its letter asks; true when the register
    // answered (callers test LastError for a refusal).
    bool ExecuteCommand(const QByteArray &payload);
    bool SendFrame(const QByteArray &bytes);
    bool WaitResponse(const QByteArray &payload);
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;
    void DispatchFrame();

    bool OpenDevice() override;
    bool StartDevice() override;
    bool IsConnected() override;
    bool CloseDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool SetClerk(qint32 clerk) override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool Subtotal(double amount) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool DisplayText(int line, const QString &text) override;

    // "A" 13, length + 2, 01, 01 (or 03 for the driver's own messages), text, "8".
    bool SendDisplayText(const QString &text, bool ownMessage);
    // "A" 13, length + 2, 02, 00, text, "8".
    bool SendPrintText(const QString &text);

    // The register's own frames.
    void ReadStatusFrame();
    void ReadIdentification();
    void ReportEcrError();
    void AnswerItemRequest();
    void HandleKeyEvent();
    void HandleTransactionEvent();

    // Byte n (from 1) of the last good frame; 0 past its end.
    quint8 FrameByte(int n) const;

    int CodePage = 10;               // code-page id of the texts sent to the register
    bool FiscalAfterOpen = false;    // the driver mode goes back to 2 after OpenDevice
    quint8 Sequence = 0;             // the sequence byte of the next frame
    int LastSequence = -1;           // of the last frame dispatched
    QByteArray ResponseCode;         // the first two payload bytes of the last good frame
    bool EnqFirst = false;           // every command is preceded by an ENQ
    bool NewVariant = false;         // item data and keys are confirmed by "S"
    bool VariantProbed = false;
    bool TextMode = false;           // a text line is printed as an item
    QString TextLine;
    bool InvoiceMode = false;
    bool PriceInquiryMode = false;
    bool WeighingMode = false;
    QString StoredCode;              // for the register's next item request
    bool IdentificationRead = false;
    quint8 StateValue = 0;           // status byte 12
    qint32 IdentificationCounter = 0;
    QString CurrentReceiptNo;        // from the receipt-header event
    double CurrentReceiptTotal = 0;
    QDateTime CurrentReceiptTime;
    qint32 LastPluSold = 0;
    // Bytes written to and read from the port (the tests' line clock).
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

protected:
    bool commandOk(const QByteArray &payload);
    QByteArray deviceText(const QString &text) const;

private:
    bool sellOrReturn(const TFiscCmdRec &line, quint8 key);
    bool responseCompletes(const QByteArray &payload) const;
    void readPort();
    void writeBytes(const QByteArray &bytes);
    void answerKey(const QByteArray &payload);
    void keyPlu(const QString &text);
    void keyScale(const QString &text);
    void showItemOnDisplays(const QString &text);
    quint8 m_parsing = 0;
};

// The Eutron protocol family created as a fiscal printer.
class TEutronFiscalDM : public TEutronCRDM
{
    Q_OBJECT
public:
    explicit TEutronFiscalDM(QObject *parent = nullptr);
};
