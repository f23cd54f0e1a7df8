#pragma once

#include <devices/holders/T_DeviceDM.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// The files the TEC H-9000 scale exchanges: the PLU and key lines the back
// office writes and the sales records it reads back.

// The PLU line of an item (without CR LF); nothing for an item code that is no
// whole number.
std::optional<QByteArray> TecPluLine(const QString &itemCode, const QString &description, double price);
// Whether a preset key lies in the scale's range 101..170.
bool IsTecPresetKey(qint32 key);
// The key line of an item on a preset key (without CR LF); nothing for an item
// code that is no whole number.
std::optional<QByteArray> TecKeyLine(qint32 key, const QString &itemCode);

// Reads the sales file record by record: a record with a new document key
// starts a new document, the header (00) gives its number and date-time, item
// lines (01-98, type "01") its lines, and the trailer (99, type "08") hands it
// on. A field that cannot be read leaves the rest of its line unset; a record
// whose number cannot be read is ignored whole.
class TTecSalesReader final
{
public:
    explicit TTecSalesReader(std::function<void(const T_DevDocument &)> onDocument);

    void ParseSalesLine(const QByteArray &line);
    // Reads every line of the file's bytes; the document's lines are emptied at the end.
    void ReadSales(const QByteArray &bytes);

    const T_DevDocument &Document() const { return m_document; }
    double Total() const { return m_total; }

private:
    std::function<void(const T_DevDocument &)> m_onDocument;
    T_DevDocument m_document;
    QByteArray m_key;
    bool m_hasKey = false;
    double m_total = 0.0;
};
