/*
 * Collects trace lines in TraceBuffer while DebugMode is on and writes them to the device's .DBG
 * file when FlushTrace is called.
 */
#include "T_PointOfSalesDM.h"

#include "PosFormat.h"

#include <core/text/codepages.h>
#include <core/text/textfiles.h>

#include <QTime>

#include <new>

void T_PointOfSalesDM::TraceLine(const QString &caption, const QString &text, int direction)
{
    if (Settings().DebugMode == 0)
        return;
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss zzz"));
    // Passing the full length as precision means nothing is cut; a caption over 20 characters just
    // widens the line.
    const QString head = PosRightAligned(time, 12, int(time.size())) + u' '
        + PosRightAligned(caption, 20, int(caption.size())) + QStringLiteral(": ");
    QString line;
    switch (direction) {
    case 0:
        line = head + text;
        break;
    case 1:
        line = head + QStringLiteral("--> ") + text;
        break;
    case 2:
        line = head + QStringLiteral("<-- ") + text;
        break;
    default:
        break;
    }
    try {
        TraceBuffer += line + QStringLiteral("\r\n");
    } catch (const std::bad_alloc &) {
        // Flushing empties the buffer, which releases memory when it has grown too large.
        FlushTrace();
    }
}

void T_PointOfSalesDM::TraceText(const QString &text)
{
    if (Settings().DebugMode != 0)
        TraceBuffer += text;
}

void T_PointOfSalesDM::FlushTrace()
{
    if (Settings().DebugMode != 0 && !TraceBuffer.isEmpty()) {
        WritePrivateTextFile(PosTraceFileName(Settings().DeviceNumber, QStringLiteral(".DBG")),
                      ConvertCodePage(TraceBuffer, CodePageWindowsGreek), true);
    }
    // Cleared even with DebugMode off, so text collected earlier cannot turn up in a later trace.
    TraceBuffer.clear();
}

QString T_PointOfSalesDM::EscapeForTrace(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto value = static_cast<unsigned char>(c);
        // The blank is escaped too, which keeps it visible: bytes 02 41 20 become "[02]A[20]".
        if (value <= 32 || value > 126)
            text += u'[' + QString::number(value, 16).toUpper().rightJustified(2, u'0') + u']';
        else
            text += QChar(value);
    }
    return text;
}
