/*
 * Gathers time-stamped lines in memory while the debug switch is on and writes them out in one go
 * as the application object is destroyed. The first line added to the program-wide buffer while
 * that object exists also registers the final write. The switch and the buffer are statics that
 * the functions here share, so tracing has to be switched on before the lines of interest are
 * added.
 */
#include "debugtrace.h"

#include "textfiles.h"

#include <core/appfolder.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace {

bool debugSwitch = false;

QString &debugTraceBuffer()
{
    static QString buffer;
    return buffer;
}

// The buffer is written when the application object goes, as the program ends.
void writeAtExit()
{
    // Set after the registration, so a line added before the application object exists leaves the
    // job to a later line.
    static bool registered = false;
    if (registered || !QCoreApplication::instance())
        return;
    qAddPostRoutine(WriteDebugTraceFile);
    registered = true;
}

} // namespace

bool DebugSwitch()
{
    return debugSwitch;
}

void SetDebugSwitch(bool on)
{
    debugSwitch = on;
}

void AddTraceLine(const QString &source, const QString &text, int direction, QString &buffer)
{
    if (!debugSwitch)
        return;
    const QString time = QDateTime::currentDateTime().toString(u"dd/MM/yyyy hh:mm:ss.zzz");
    QString arrow;
    if (direction == TraceSent)
        arrow = QStringLiteral("--> ");
    else if (direction == TraceReceived)
        arrow = QStringLiteral("<-- ");
    // The time is already 23 characters long, so padding to 12 changes nothing; a source name over
    // 20 characters is kept whole.
    buffer += time.rightJustified(12) + u' ' + source.rightJustified(20) + u": " + arrow + text + u"\r\n";
}

void AddDebugTrace(const QString &source, const QString &text, int direction)
{
    if (!debugSwitch)
        return;
    AddTraceLine(source, text, direction, debugTraceBuffer());
    writeAtExit();
}

QString DebugTraceBuffer()
{
    return debugTraceBuffer();
}

void WriteDebugTraceFile()
{
    QString &buffer = debugTraceBuffer();
    if (buffer.isEmpty())
        return;
    WriteTextFile(QDir(ProgramFolder()).filePath(QStringLiteral("DEBUG.TXT")), buffer.toUtf8(), false);
    // A second call then finds nothing to write and leaves the file alone.
    buffer.clear();
}
