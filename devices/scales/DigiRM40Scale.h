#pragma once

#include "T_ScaleDeviceDM.h"

#include <QByteArray>

#include <functional>

// Model 6, "DIGI RM 40": a transfer of numbered frames, each protected by a
// CRC-16 and acknowledged by the scale, ended by EOT. Every valid item goes as
// a PLU master message "WCAA" and a barcode-format message "WJAA".
class TDIGIRM40DM final : public T_SerialScaleDM
{
public:
    // Transfer states: running, ended normally, too many rejections, time-out.
    enum TState { Running = 10, Ended = 0, Rejected = -1, TimedOut = -2 };

    TDIGIRM40DM();

    bool SendItems(TScaleItemSet &items) override;

    // The values of one item as the scale takes them.
    struct TPluRecord
    {
        qint32 Plu = 0;
        qint64 UnitPrice = 0;
        QByteArray Name;
        int FontSize = 8;
        qint32 Code = 0;
        qint32 ShelfLife = 0;
        int BarcodeFormat = 29;
        int BarcodeKind = 2;
    };
    // Fills the record from an item; false when its values cannot be read.
    bool FillRecord(const TScaleItem &item, TPluRecord &record) const;
    static QByteArray MasterMessage(const TPluRecord &record);
    static QByteArray BarcodeMessage(const TPluRecord &record);
    // STX, "b`", the sequence number mod 100, the message, ETB, the CRC low byte first.
    static QByteArray Frame(int sequence, const QByteArray &message);

    // The font size of the names: the parameter DIGIRM40_FONTSIZE by default.
    std::function<int()> FontSize;
    // What the scale sent before its EOT.
    QByteArray ScaleText;
    int State = Ended;

protected:
    bool OpenScale(const TScaleRow &row) override;

private:
    enum TClass { Nothing, GotAck, GotNak, GotEot, GoodFrame, BadFrame };
    void received();
    TClass classify();
    TClass frameCheck();
    void reject(bool repeatFrame);
    bool nextMessage(QByteArray &message);

    int m_sequence = -1;
    int m_retries = 0;
    qint64 m_lastActivity = 0;
    QByteArray m_buffer;
    QByteArray m_lastFrame;
    int m_line = -1;
    TScaleItemSet *m_items = nullptr;
    TPluRecord m_record;
};
