#pragma once

#include "ErgoSpeed.h"

#include <QStringList>

// What the printers of the ErgoSpeed 3 line with a card (EFT-POS) terminal
// add to the ErgoSpeed 3 behaviour: card payments through the printer with
// the query of the transaction's outcome, the EFT-POS check and batch close,
// barcodes and QR codes, the sale types, advance collections, clerk selection
// and the clerk's name in the printer's settings record, and a status decode
// whose paper end is a code of the model's choice. ErgoSpeed 4 and Citizen II
// derive from it.
class TErgoSpeedCardLineDM : public TErgoSpeed3LineDM
{
    Q_OBJECT
public:
    // How a model reads its card terminal's answer.
    struct TCardRules
    {
        // The payment kind whose command ends with the terminal alone, without "1/".
        qint32 KindWithoutTransactionType = 4;
        // An empty terminal code is a refusal too (else only a code other than "0").
        bool EmptyCodeRefuses = false;
        // A refusal sets the error code to the terminal's and its text after "eftPOS : ".
        bool CodeAndPrefix = true;
    };

    bool StartDevice() override;
    bool SetClerk(qint32 clerk) override;
    bool SendClerkName(const QString &name) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
        const QString &text2, bool useDefaultNames, double amount) override;
    bool FetchSaleTypes() override;
    // Height, text position and type are whole numbers; EConvertError otherwise.
    bool EmitBarcode(const QString &data, const QString &height, const QString &textPosition,
        const QString &option, const QString &type) override;
    // The size is a whole number; EConvertError otherwise.
    bool EmitQrCode(const QString &text, const QString &size) override;
    bool CheckEftTerminal() override;
    bool EftBatchClose(qint32 terminal) override;
    bool OpenCollection(const QString &documentNo, const QString &seriesAndNumber, double amount) override;
    bool EndCollection() override;
    void DecodeStatus() override;

    // DeviceSettingsRecord with field n (from 1) replaced by text; the
    // characters after the last '/' dropped; the record itself when it has no '/'.
    QString ReplaceSettingsField(int n, const QString &text) const;

    // The answer of "s/" as read at the last start; empty until read.
    QString DeviceSettingsRecord;
    TCardRules CardRules;

protected:
    TErgoSpeedCardLineDM(qint32 code, QObject *parent);
    // The code a paper end gives while the status code is 0.
    quint8 PaperEndCode = 251;
    // The device's sale types, its codes from 0.
    virtual QStringList saleTypeNames() const;
    // "E/5/" terminal "////////".
    bool closeCardBatch(qint32 terminal);
    // The outcome query "5/99/ //0///" after a card payment, read by CardRules.
    bool askCardOutcome();
};
