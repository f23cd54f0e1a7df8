/*
 * Converts the documents of a handheld terminal into text lines for document import, stock counts
 * and the price windows. TerminalDocumentChoice numbers the documents by their place in the whole
 * list, and TerminalImportLines and CountTerminalLines take such positions back, so the list must
 * not be reordered in between. Three replaceable functions let other subsystems supply the
 * reading, receiving and picking of documents.
 */
#include "TerminalImport.h"

#include "ImportSettings.h"

#include <QCoreApplication>
#include <QDir>

double TerminalQuantity(qint64 thousandths)
{
    // The integer division cuts the third decimal instead of rounding it: 1239 gives 123, then
    // 1.23.
    return double(thousandths / 10) / 100;
}

QString TerminalImportLine(const TTerminalOrderLine &line, bool extended)
{
    const QString barcode = line.Barcode.trimmed();
    if (barcode.isEmpty())
        return {};
    const QChar separator(RecordSeparator);
    // A barcode of up to 15 characters keeps its separator within the 16. The number format drops
    // trailing zeros, so 2500 thousandths are written as 2.5.
    QString text = QString(barcode + separator).left(16) + QString::number(TerminalQuantity(line.Thousandths), 'g', 15);
    if (extended) {
        const QString description = line.Description;
        // The last character is the VAT code: "MILK 1" splits into the name "MILK" and the VAT
        // character "1".
        const QString vat = description.isEmpty() ? QString() : description.right(1);
        const QString name = description.isEmpty() ? QString() : description.left(description.size() - 1);
        // Five separators end the quantity and leave fields 3 to 6 empty, which puts the name in
        // field 7, the VAT character in 8 and the item type in 9.
        text += QString(5, separator) + name.trimmed() + separator + vat.trimmed() + separator + u'0';
    }
    return text;
}

QString TerminalLine(const TTerminalOrderLine &line, TTerminalLineFormat format)
{
    // Padding widens a short barcode to 15 characters but does not cut a longer one.
    const QString barcode = line.Barcode.trimmed().leftJustified(15, u' ');
    switch (format) {
    case TTerminalLineFormat::Quantity:
        // Quantities are aligned right and prices left: 1234 thousandths give "    1.23", while
        // 250 hundredths give "2.50    ".
        return barcode + u' ' + QString::number(TerminalQuantity(line.Thousandths), 'f', 2).rightJustified(8, u' ');
    case TTerminalLineFormat::Price:
        return barcode + u' ' + QString::number(double(line.Hundredths) / 100, 'f', 2).leftJustified(8, u' ');
    case TTerminalLineFormat::PriceRecord:
        return barcode + QChar(RecordSeparator) +
               QString::number(double(line.Hundredths) / 100, 'f', 2).leftJustified(8, u' ');
    }
    return {};
}

QStringList CountTerminalLines(const QList<TTerminalOrder> &orders, const QList<int> &positions)
{
    QStringList lines;
    for (const int position : positions) {
        // The range is tested before the list is accessed, as at() requires a valid index.
        // Positions out of range or of another kind are skipped without a message.
        if (position < 1 || position > orders.size() || orders.at(position - 1).Kind != TerminalRecordKind::Stock)
            continue;
        for (const TTerminalOrderLine &line : orders.at(position - 1).Lines)
            if (!line.Barcode.trimmed().isEmpty())
                lines.append(TerminalLine(line, TTerminalLineFormat::Quantity));
    }
    return lines;
}

TTerminalChoice TerminalDocumentChoice(const QList<TTerminalOrder> &orders, int kind)
{
    TTerminalChoice choice;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const TTerminalOrder &order = orders.at(i);
        if (order.Kind != kind)
            continue;
        // Date and text are cut and then padded to fixed widths, so the columns line up in a
        // fixed-width font.
        choice.Texts.append(QString::number(i + 1).rightJustified(2, u' ') + u' ' +
                            order.Date.toString(QStringLiteral("dd/MM/yyyy")).left(12).leftJustified(12, u' ') +
                            u' ' + order.Text.left(26).leftJustified(26, u' '));
        // Same index as the entry in Texts. For documents of kinds 1, 3, 1 and a wanted kind 1 the
        // positions are 1 and 3, not 1 and 2.
        choice.Positions.append(int(i + 1));
    }
    return choice;
}

QStringList TerminalImportLines(const QList<TTerminalOrder> &orders, int kind, const QList<int> &chosen,
                                bool extended)
{
    QStringList lines;
    for (const int position : chosen) {
        if (position < 1 || position > orders.size() || orders.at(position - 1).Kind != kind)
            continue;
        for (const TTerminalOrderLine &line : orders.at(position - 1).Lines) {
            const QString text = TerminalImportLine(line, extended);
            if (!text.isEmpty())
                lines.append(text);
        }
    }
    return lines;
}

namespace {

QString NotAvailable()
{
    // Translated at each call rather than once, so the message follows the language installed at
    // that moment.
    return QCoreApplication::translate("TTerminalImport", "Η λειτουργία δεν είναι ακόμη διαθέσιμη σε αυτή την έκδοση");
}

} // namespace

// The reference leads to a single static object, so assigning to the result replaces the reader
// for the whole program. The initial one leaves the order list untouched.
TPalmOrderFileReader &ReadPalmOrderFile()
{
    static TPalmOrderFileReader reader = [](const QString &, QList<TTerminalOrder> &, QString &error) {
        error = NotAvailable();
        return false;
    };
    return reader;
}

TTerminalOrderReceiver &ReceiveTerminalOrders()
{
    static TTerminalOrderReceiver receiver = [](QList<TTerminalOrder> &, QString &error) {
        // The error text is filled because false with an empty error means that the user
        // cancelled.
        error = NotAvailable();
        return false;
    };
    return receiver;
}

TStoreDocumentPicker &SelectStoreDocumentLines()
{
    static TStoreDocumentPicker picker = [](const QList<int> &, QChar, QString &, QString &error) {
        error = NotAvailable();
        return false;
    };
    return picker;
}

QList<int> StoreDocumentTypesOf(int formType)
{
    if (formType == 2)
        return {3};
    if (formType == 1)
        return {1, 8};
    return {};
}

QString TerminalOrderFileName(const QString &folder, int deviceNumber)
{
    // The device number becomes a three-digit extension: 7 gives "$orders$.007". Only the path is
    // built; the file need not exist.
    return QDir(folder).filePath(QStringLiteral("$orders$.%1").arg(deviceNumber, 3, 10, QChar(u'0')));
}
