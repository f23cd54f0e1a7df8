#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class RawPrintSink;

// The printer raw jobs go to; empty means the system's default printer.
QString CurrentPrinterName();
void SetCurrentPrinterName(const QString &printerName);

// Sends bytes unchanged to the current printer as one job of that name. On
// failure returns false with the reason in errorText, for the caller's window to
// show as a warning.
bool PrintRawData(const QString &documentName, const QByteArray &data, QString &errorText);

// Replaces where raw jobs go (tests print to a stand-in); null restores the
// system's CUPS queues.
void SetRawPrintSink(std::unique_ptr<RawPrintSink> sink);
