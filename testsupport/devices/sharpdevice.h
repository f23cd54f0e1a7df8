#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTimer>

#include <deque>
#include <functional>

// A Sharp ER-455 register on the master side of a pty. It answers the opening
// (EOT EOT EOT, its terminal number in six digits, ENQ) with ACK, acknowledges
// every frame with a good check and refuses one with a bad check, keeps the
// PLU and department records written to it, and answers a read request after
// the host's EOT with ENQ, the table's header frame, the data frame (the
// record with its totals) and EOT, each frame once the host acknowledged the
// one before. A record it does not hold gets EOT at once. From a given
// transmission of an exchange on it can refuse, garble or keep silent, and it
// can hold every transmission for a while of a clock the test gives it.
class TSharpER455Device
{
public:
    enum class Fault {
        None,
        Nak,      // NAK in place of each ACK
        BadCheck, // each frame with a wrong check
        Silent,   // nothing
    };
    // Totals read back after a record, as the digits they go in.
    struct TPluTotals
    {
        qint64 Amount = 0;   // 12 digits
        qint64 Quantity = 0; // 8 digits
    };
    struct TDepartmentTotals
    {
        qint64 Amount = 0;    // 12 digits
        qint64 Quantity = 0;  // 8 digits
        qint64 Amount2 = 0;   // 8 digits
        qint64 Quantity2 = 0; // 8 digits
    };

    TSharpER455Device();

    TPacedPty Line;
    qint32 Terminal = 1;
    // The records as written (hexadecimal text) by PLU and department number.
    QMap<qint32, QByteArray> Plus;
    QMap<qint32, QByteArray> Departments;
    QMap<qint32, TPluTotals> PluTotals;
    QMap<qint32, TDepartmentTotals> DepartmentTotals;
    // From this transmission of an exchange on (1 is the ACK of the opening;
    // 0 never) the register answers with FaultKind, FaultCount times (0: every time).
    int FaultFrom = 0;
    Fault FaultKind = Fault::None;
    int FaultCount = 0;
    // Each transmission waits until Clock has moved on by HoldMilliseconds.
    qint64 HoldMilliseconds = 0;
    std::function<qint64()> Clock;
    // The frames received with a good check: sequence digit and text.
    QList<QByteArray> Frames;
    // The frames received with a bad check.
    int BadFrames = 0;
    // The control bytes received outside an opening (ACK, NAK, EOT).
    QByteArray Controls;
    // Openings answered.
    int Openings = 0;

    // (256 - byte sum mod 256) mod 256 in two capital hexadecimal digits.
    static QByteArray CheckOf(const QByteArray &digitAndText);
    static QByteArray Frame(int digit, const QByteArray &text);
    // "/HDR1/", the table code, "00", the size, "000000", bytes 20-69 of the header.
    static QByteArray HeaderOf(const QByteArray &tableCode);

private:
    enum class State { Idle, Open, Answering };

    void take(const QByteArray &chunk);
    void control(char byte);
    void handleFrame(const QByteArray &frame);
    void handleText(const QByteArray &text);
    void storeBlock(const QByteArray &block);
    void startAnswer();
    // The next transmission of a read's answer, once the host acknowledged the last.
    void sendNext();
    // One transmission of the register, with the fault it is due.
    void transmit(QByteArray bytes, bool isFrame);
    bool faultDue();
    void releaseHeld();

    State m_state = State::Idle;
    QByteArray m_input;
    QByteArray m_opening;
    QByteArray m_table;       // the table code of the last header written
    QByteArray m_readTable;   // the table and number of the pending read request
    qint32 m_readNumber = -1;
    QByteArray m_lastSent;
    QList<QByteArray> m_answer; // what is still to go of a read's answer
    int m_transmissions = 0;
    int m_faults = 0;
    struct THeld
    {
        qint64 Due;
        QByteArray Bytes;
    };
    std::deque<THeld> m_held;
    QTimer m_holdTimer;
};
