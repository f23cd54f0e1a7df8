#pragma once

#include "T_ScaleDeviceDM.h"

#include <QByteArray>

// The Athena protocol shared by models 1 and 4: framed ASCII messages with a
// two-character XOR check, a status query "?" and the PLU data command "P"
// carrying blocks of 62-character PLU records.
class T_AthenaScaleDM : public T_SerialScaleDM
{
public:
    bool SendItems(TScaleItemSet &items) override;

    // STX, the address character, the command text after it, the check, ETX.
    static QByteArray Frame(const QByteArray &commandText);
    // The address character, command and "0" (and the data).
    QByteArray CommandText(char command, const QByteArray &data = {}) const;
    // The PLU record of an item, empty when the item does not qualify (not
    // valid, memory number outside 1..999, or a price of 1,000.00 or more that
    // the five price digits cannot carry).
    QByteArray PluRecord(const TScaleItem &item) const;
    // Whether a received frame (from STX to ETX) carries the right check.
    static bool ValidFrame(const QByteArray &frame);

    qint32 Address = 0;
    qint32 DescriptionWidth = 24;

protected:
    void ReadParameters(const TScaleRow &row) override;
    virtual bool QueryExchange() = 0;
    virtual bool TransferBlock(const QByteArray &block) = 0;
    // Writes a frame; model 4 pauses after it.
    virtual void WriteFrame(const QByteArray &commandText);
};

// Model 1, "PROLINE Athena".
class TProlineScaleDM final : public T_AthenaScaleDM
{
protected:
    bool QueryExchange() override;
    bool TransferBlock(const QByteArray &block) override;

private:
    QByteArray m_lastAnswer;
};

// Model 4, "LEON ENGINEERING Athena".
class TLeonScaleDM final : public T_AthenaScaleDM
{
public:
    bool SendItems(TScaleItemSet &items) override;

protected:
    bool QueryExchange() override;
    bool TransferBlock(const QByteArray &block) override;
    void WriteFrame(const QByteArray &commandText) override;

private:
    QByteArray m_commandText;
};
