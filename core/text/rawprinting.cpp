/*
 * Sends bytes to a print queue as one raw CUPS job. PrintRawData hands the remembered printer name
 * and the data to the installed sink. The default sink looks the queue up, creates a job and
 * streams one document into it, cancelling the job when a later step fails. The printer name and
 * the sink are process-wide state, so a change made through the setters applies to the next print.
 */
#include "rawprinting.h"

#include "rawprintsink.h"

#include <core/ui/Dlgs.h>

#include <cups/cups.h>

namespace {

// Raw jobs through libcups: one job, one document of the raw format, so the
// queue's filters leave the bytes alone.
class CupsRawPrintSink final : public RawPrintSink
{
public:
    bool printRaw(const QString &printerName, const QString &documentName, const QByteArray &data,
                  QString &errorText) override
    {
        const QByteArray name = printerName.toUtf8();
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.constData(), nullptr);
        if (!dest) {
            errorText = lastError(printerName);
            return false;
        }
        const bool done = print(dest, documentName.toUtf8(), data);
        // Freed only after print, which reads the queue's name and options out of dest.
        cupsFreeDests(1, dest);
        if (!done)
            errorText = lastError(printerName);
        return done;
    }

private:
    // The system's text for the last failure; the printer's name when it has none.
    static QString lastError(const QString &printerName)
    {
        const QString text = QString::fromUtf8(cupsLastErrorString());
        return text.isEmpty() ? QStringLiteral("CUPS: ") + printerName : text;
    }

    static bool print(cups_dest_t *dest, const QByteArray &title, const QByteArray &data)
    {
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, title.constData(), dest->num_options,
                                      dest->options);
        if (job == 0)
            return false;
        // The job already exists here, so a refused document has to cancel it or a job without
        // data would stay behind. The final 1 marks this document as the job's last.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
            return false;
        }
        const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size()))
                             == HTTP_STATUS_CONTINUE;
        // Runs even after a failed write, because the request opened by cupsStartDocument still
        // has to be ended.
        const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK;
        if (!written || !finished) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
            return false;
        }
        return true;
    }
};

QString &currentPrinterName()
{
    static QString name;
    return name;
}

// Built on first use and never left null, which PrintRawData relies on when it calls through the
// pointer.
std::unique_ptr<RawPrintSink> &installedSink()
{
    static std::unique_ptr<RawPrintSink> sink = std::make_unique<CupsRawPrintSink>();
    return sink;
}

} // namespace

QString CurrentPrinterName()
{
    return currentPrinterName();
}

void SetCurrentPrinterName(const QString &printerName)
{
    currentPrinterName() = printerName;
}

bool PrintRawData(const QString &documentName, const QByteArray &data)
{
    QString errorText;
    if (installedSink()->printRaw(currentPrinterName(), documentName, data, errorText))
        return true;
    ShowMessageKind(errorText, QString(), MessageIcon::Warning);
    return false;
}

// Takes ownership. The sink installed before is destroyed here, so pointers to it end with this
// call.
void SetRawPrintSink(std::unique_ptr<RawPrintSink> sink)
{
    installedSink() = sink ? std::move(sink) : std::make_unique<CupsRawPrintSink>();
}
