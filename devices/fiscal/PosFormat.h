#pragma once

#include <QString>

// The few printf-style layouts of the driver texts ("%-12.12s", "%7.2n",
// "%6.3f", "%3g"), written with the program's decimal and thousands marks.

// The text without the characters up to the blank (controls included) at
// both ends.
QString PosTrim(const QString &text);

// "%*.*s": the first precision characters, blanks in front up to width.
QString PosRightAligned(const QString &text, int width, int precision);
// "%-*.*s": the first precision characters, blanks after up to width.
QString PosLeftAligned(const QString &text, int width, int precision);

// "%W.Df": fixed decimals, blanks in front up to width.
QString PosFixed(double value, int width, int decimals);
// "%W.Dn": fixed decimals with thousands marks, blanks in front up to width.
QString PosNumber(double value, int width, int decimals);
// "%Wg": the shortest general text of the value, blanks in front up to width.
QString PosGeneral(double value, int width);

// The trace file of a device in the program folder: "FISC" followed by the
// device number in four digits ("%4.4d") and the extension (".DBG", ".TRC").
QString PosTraceFileName(qint32 deviceNumber, const QString &extension);
