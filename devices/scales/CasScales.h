#pragma once

#include "T_ScaleDeviceDM.h"

#include <QByteArray>

// Drivers that send one PLU record per item, each in its own exchange, and
// stop at the first item that fails.
class T_ItemExchangeScaleDM : public T_SerialScaleDM
{
public:
    bool SendItems(TScaleItemSet &items) override;

protected:
    // Sends one valid item; false when it failed.
    virtual bool SendItem(const TScaleItem &item) = 0;
    // Model 7 skips a row whose values cannot be read; the others let the error end the run.
    virtual bool SkipUnreadableRows() const { return false; }
    virtual void ItemSent() {}
};

// Model 7, "CAS LP-15R ": a big-endian binary record after a three-step handshake.
class TCAS_Scale15DM final : public T_ItemExchangeScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;

    // The 74-byte record; throws when CODE is not a number.
    static QByteArray Record(const TScaleItem &item);
    // The two description lines of 28 characters each.
    static void DescriptionLines(const QString &text, QString &line1, QString &line2);

protected:
    bool SendItem(const TScaleItem &item) override;
    bool SkipUnreadableRows() const override { return true; }

private:
    // Waits up to a second for count more bytes after the read position.
    bool timedRead(int count, QByteArray &bytes);

    QByteArray m_buffer;
    qsizetype m_readPosition = 0;
};

// Model 9, "CAS LP-1.6": a little-endian record inside a "WL" command line.
class TCas16ScaleDM final : public T_ItemExchangeScaleDM
{
public:
    // The 100-byte record; throws when CODE is not a number.
    static QByteArray Record(const TScaleItem &item);
    // "WL", the body, its check byte and CR: 113 bytes for a record.
    static QByteArray CommandLine(const QByteArray &record);

protected:
    bool SendItem(const TScaleItem &item) override;
};

// Model 8, "DATA PROCESS DSP500": a fixed-width text record in numbered frames,
// sent twice per item.
class TDataProcess500DM final : public T_ItemExchangeScaleDM
{
public:
    bool OpenScale(const TScaleRow &row) override;

    QByteArray Record(const TScaleItem &item) const;
    // STX, the sequence number mod 100, the record, the check, ETX.
    static QByteArray Frame(int sequence, const QByteArray &record);

    // From the parameter block: two characters and seven characters.
    QByteArray DefaultLabel = "00";
    QByteArray BarcodePrefix = "0000000";
    int ItemCounter = 0;

protected:
    bool SendItem(const TScaleItem &item) override;
    void ItemSent() override { ++ItemCounter; }
};
