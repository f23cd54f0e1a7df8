#pragma once

#include <QString>

// Trace lines of the "/DEBUG" mode. The general trace buffer is written to
// "DEBUG.TXT" in the program folder when the program ends.

// Whether the program runs with "/DEBUG"; off until the start-up sets it.
bool DebugSwitch();
void SetDebugSwitch(bool on);

// Direction of a trace line.
enum TraceDirection : int { TraceNone = 0, TraceSent = 1, TraceReceived = 2 };

// Appends a trace line to the caller's buffer, only in debug mode: the time
// "dd/mm/yyyy hh:nn:ss.zzz", the source name right-aligned in 20 characters,
// ": ", "--> " for sent or "<-- " for received data, the text, and a carriage
// return and line feed.
void AddTraceLine(const QString &source, const QString &text, int direction, QString &buffer);
// Appends a trace line to the program-wide buffer DebugTraceBuffer().
void AddDebugTrace(const QString &source, const QString &text, int direction = TraceNone);
QString DebugTraceBuffer();

// Writes the program-wide buffer, when not empty, to "DEBUG.TXT" in the program
// folder (replacing the file) and empties it. Runs by itself when the
// application object is destroyed.
void WriteDebugTraceFile();
