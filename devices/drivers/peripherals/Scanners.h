#pragma once

#include <devices/peripherals/T_CashScaleDM.h>
#include <devices/peripherals/T_ScanerDM.h>

#include <QDateTime>
#include <QPointer>
#include <QTimer>

class PosSerialPort;
struct TPeripheralRegistry;

// The generic serial scanner (model 1): the character stream is cut into codes
// at the descriptor's terminator (byte 7, low bits: 0 CR, 1 LF, 2 CR LF, 3 TAB,
// 4 NUL, 15 a pause of (n + 5) x 55 ms with n the high bits); a code whose
// terminator does not come is delivered 2,000 ms after its last character.
// Byte 8 bit 0 drops each code's first character. Times are read on TickClock().
class TGenericScanerDM final : public T_ScanerDM
{
    Q_OBJECT
public:
    enum ExtractResult { NothingBuffered = 0, Wait = 1, CodeReady = 3 };

    explicit TGenericScanerDM(QObject *parent = nullptr);
    ~TGenericScanerDM() override;

    bool OpenScanner() override;
    bool CloseScanner() override;

    int ExtractCode();
    void DeliverCode(int result);
    // The port's data event: the bytes go into the buffer, the process timer starts.
    void ComPortTriggerAvail(qint64 count);
    // One tick of the process timer: every ready code is delivered.
    void ProcessTimerTimer();

    PosSerialPort *ComPort;
    QTimer ProcessTimer;
    QByteArray Descriptor;
    quint8 TerminatorMode = 0;
    QString Terminator = QStringLiteral("\r");
    qint32 GapFactor = 1;
    qint32 Options = 0;
    qint64 LastCharMs = 0;

private:
    bool m_busy = false;
};

// The Datalogic scanner-scale's scanner (model 2): a code is the line before
// LF, trimmed, without its first three characters. RequestWeight asks the
// scale half for its weight ("S11" CR LF) and waits up to 18 ticks for the CR.
class TDatalogicScannerDM final : public T_ScanerDM
{
    Q_OBJECT
public:
    explicit TDatalogicScannerDM(QObject *parent = nullptr);

    bool OpenScanner() override;
    bool CloseScanner() override;
    void ComPortTriggerAvail(qint64 count);
    // The weight text: characters 4 to 8 of the trimmed answer, empty when none came.
    void RequestWeight(QString &weight);

    PosSerialPort *ComPort;
    QByteArray PortDescriptor;
    QString CodeBuffer;
};

// The weight of the Datalogic scanner-scale, read through its scanner: grams in
// the answer, kilograms here; "ΖΥΓΟΣ ΚΛΕΙΣΤΟΣ" when the scale did not answer.
class TDatalogicCashScaleDM final : public T_CashScaleDM
{
    Q_OBJECT
public:
    explicit TDatalogicCashScaleDM(TDatalogicScannerDM *scanner, QObject *parent = nullptr);

    bool OpenScale() override;
    bool CloseScale() override;
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;

private:
    QPointer<TDatalogicScannerDM> m_scanner;
};

// Fills the registry's scanners (models 1 and 2) and the Datalogic scale.
void RegisterScannerDrivers(TPeripheralRegistry &registry);
