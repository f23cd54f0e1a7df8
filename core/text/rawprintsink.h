#pragma once

#include <QByteArray>
#include <QString>

// Where raw print jobs go: the CUPS queues of the system, or a stand-in that
// tests install.
class RawPrintSink
{
public:
    virtual ~RawPrintSink() = default;

    // Sends data unchanged as one raw job named documentName to the printer
    // (an empty name: the system's default printer). On failure returns false
    // and sets errorText.
    virtual bool printRaw(const QString &printerName, const QString &documentName, const QByteArray &data,
                          QString &errorText) = 0;
};
