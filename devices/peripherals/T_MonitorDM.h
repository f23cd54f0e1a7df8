#pragma once

#include "devices/fiscal/FiscRecords.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class T_PointOfSalesDM;

// Base of the receipt monitors, which overlay the receipt data on a
// video-surveillance picture.
class T_MonitorDM : public QObject
{
    Q_OBJECT
public:
    explicit T_MonitorDM(QObject *parent = nullptr);
    ~T_MonitorDM() override;

    virtual void SendMonitorRec(const TMonitorRec &record);
    virtual bool OpenMonitor();
    virtual bool CloseMonitor();

    bool Connect(T_PointOfSalesDM *driver, const QByteArray &params);
    bool Disconnect();

    // Appends count copies of the character to text.
    static void AppendChars(QChar character, int count, QString &text);
    // The text fitted to Width with the fill character: cut when longer, else
    // filled after it (0), before it (1) or half the room on each side (2).
    void AlignText(const QString &text, QChar fill, QString &result, int alignment) const;

    QString LineEndText;
    QString ReceiptEndText;
    QString ExtraText;
    qint32 Width = 50;
    QByteArray Params;
    T_PointOfSalesDM *Driver = nullptr;
};
