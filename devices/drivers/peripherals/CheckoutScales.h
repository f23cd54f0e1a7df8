#pragma once

#include <devices/peripherals/T_CashScaleDM.h>

#include <functional>
#include <span>

class PosSerialPort;
struct TPeripheralRegistry;

// One checkout scale model: its code in the scale descriptor, the driver class
// and the serial settings its "Αρχικές Ρυθμίσεις" offer (port index 0, baud
// index, parity, data bits, stop bits).
struct TCheckoutScaleModel
{
    int Code;
    const char *ClassName;
    QByteArray DefaultDescriptor;
};
std::span<const TCheckoutScaleModel> CheckoutScaleModels();

// A scale on a serial port that is polled for its weight: a request, then the
// answer until one of the terminators or the time-out, repeated until the
// answer is accepted or the attempts run out. Waits run on TickClock().
class TSerialScaleDM : public T_CashScaleDM
{
    Q_OBJECT
public:
    explicit TSerialScaleDM(int model, QObject *parent = nullptr);

    bool OpenScale() override;
    bool CloseScale() override;

    // One request and its answer; true when a terminator arrived.
    bool Exchange(const QByteArray &request, const QByteArray &terminators, qint64 ticks);
    // Exchanges until accept() takes the answer or the attempts run out; true
    // when the last answer saw its terminator.
    bool ExchangeAccepted(const QByteArray &request, const QByteArray &terminators, qint64 ticks, int attempts,
                          const std::function<bool(const QByteArray &answer)> &accept);

    PosSerialPort *ComPort;
    QByteArray Descriptor;
    QByteArray Answer;

protected:
    // Whether the port's input is emptied before each request (not the Mettler Toledo).
    bool FlushBeforeRequest = true;
    // Whether closing lets pending events run (not the Mettler Toledo and Aclas).
    bool ProcessEventsAtClose = true;
};

// The Digi family (codes 1, 5, 6, 9, 10): request 05, answer to LF; the status
// byte is the answer's second character, the weight a field that begins "0".
class TDigi788DM : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TDigi788DM(int model = 1, QObject *parent = nullptr);
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;

protected:
    virtual bool AcceptAnswer(const QByteArray &answer) const;
    int Attempts = 4;
    // DS-782 and DS-984 read only an accepted answer.
    bool NeedsAcceptedAnswer = false;
};

class TDigiDS700EDM final : public TDigi788DM
{
    Q_OBJECT
public:
    explicit TDigiDS700EDM(QObject *parent = nullptr) : TDigi788DM(5, parent) {}
};

class TDigiDS980ScaleDM final : public TDigi788DM
{
    Q_OBJECT
public:
    explicit TDigiDS980ScaleDM(QObject *parent = nullptr) : TDigi788DM(6, parent) {}
};

// 38 characters with a check byte at 37 over 1-36.
class TDigiDS782DM final : public TDigi788DM
{
    Q_OBJECT
public:
    explicit TDigiDS782DM(QObject *parent = nullptr);

protected:
    bool AcceptAnswer(const QByteArray &answer) const override;
};

// 21 characters with a check byte at 20 over 1-19.
class TDigiDS984DM final : public TDigi788DM
{
    Q_OBJECT
public:
    explicit TDigiDS984DM(QObject *parent = nullptr);

protected:
    bool AcceptAnswer(const QByteArray &answer) const override;
};

// The Mettler Toledo dialogue: the item's price and text go to the scale
// (record 05), the weight comes back in record 02. A read that does not end in
// record 02 gives no weight.
class TMettlerToledoDM final : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TMettlerToledoDM(QObject *parent = nullptr);
    bool OpenScale() override;
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;

    // Record 05 of a unit price and an item text.
    static QByteArray PriceRecord(double unitPrice, const QString &itemText);

private:
    bool Send(const QByteArray &record);
};

class TFX130CScaleDM final : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TFX130CScaleDM(QObject *parent = nullptr);
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;
};

// The Bizerba CS-300 dialogue with its log numbers from "LOGNUMS.DAT" in the
// program folder (records of 18 bytes, the number from the third byte on).
class TBizerbaCS300ScaleDM final : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TBizerbaCS300ScaleDM(QObject *parent = nullptr);
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;

    // The log number of record n of the file; empty when missing or short.
    static QByteArray LogNumber(const QString &fileName, int record);

    QByteArray LogNumberText;
    QByteArray WeightText;

private:
    bool BizerbaExchange(const QByteArray &request);
    void ScanAnswer();
};

class TEpelsaScaleDM final : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TEpelsaScaleDM(QObject *parent = nullptr);
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;
};

// ICS G310: an 18-character answer "990" + five digits of grams. A weight that
// is no number is a weighing error.
class TG310ScaleDM final : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TG310ScaleDM(QObject *parent = nullptr);
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;
};

class TAclasPS1ScaleDM final : public TSerialScaleDM
{
    Q_OBJECT
public:
    explicit TAclasPS1ScaleDM(QObject *parent = nullptr);
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;
};

// A scale's weight text as a number: "," and "." are both the decimal mark,
// rounded to 3 decimals; 0 when it is no number (ok false then).
double ParseWeight(const QString &text, bool *ok = nullptr);

// Fills the registry's scales (models 1 to 11).
void RegisterScaleDrivers(TPeripheralRegistry &registry);
