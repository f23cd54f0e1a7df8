/*
 * Fits receipt text to a fixed line width and holds the do-nothing defaults that a monitor driver
 * overrides; Connect stores driver and descriptor before it calls OpenMonitor.
 */
#include "T_MonitorDM.h"

T_MonitorDM::T_MonitorDM(QObject *parent) : QObject(parent) {}

T_MonitorDM::~T_MonitorDM() = default;

void T_MonitorDM::SendMonitorRec(const TMonitorRec &record)
{
    Q_UNUSED(record);
}

bool T_MonitorDM::OpenMonitor()
{
    return false;
}

bool T_MonitorDM::CloseMonitor()
{
    return false;
}

bool T_MonitorDM::Connect(T_PointOfSalesDM *driver, const QByteArray &params)
{
    Driver = driver;
    Params = params;
    return OpenMonitor();
}

bool T_MonitorDM::Disconnect()
{
    CloseMonitor();
    return true;
}

void T_MonitorDM::AppendChars(QChar character, int count, QString &text)
{
    if (count > 0)
        text += QString(count, character);
}

void T_MonitorDM::AlignText(const QString &text, QChar fill, QString &result, int alignment) const
{
    if (text.size() > Width) {
        result = text.left(Width);
        return;
    }
    const int room = Width - int(text.size());
    // The result is emptied before text is read again, so the two must be different strings.
    result.clear();
    switch (alignment) {
    case 0:
        result = text;
        AppendChars(fill, room, result);
        break;
    case 1:
        AppendChars(fill, room, result);
        result += text;
        break;
    case 2:
        // With Width 50 and 40 characters, room is 10 and 5 fills go on each side.
        AppendChars(fill, room / 2, result);
        result += text;
        AppendChars(fill, room / 2, result);
        break;
    // Any other alignment gives the text unfilled.
    default:
        result = text;
        break;
    }
}
