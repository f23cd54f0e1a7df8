/*
 * Turns a supplier chain's fixed-column text file into purchase documents. SplitChainFile() and
 * ReadChainFile() give the lines and barcodes, CheckChainLines() lists what is wrong,
 * CollectChainItems() prepares rows for items not yet known, and ImportChainDocuments() enters the
 * lines through the target. CollectChainItems() has to run before the import, because it may
 * replace barcodes in the same TChainFile that the import reads. It only returns the new items;
 * the caller must store them first, or their lines are left out.
 */
#include "ChainImport.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>

#include <stdexcept>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TChainImport", text);
}

// Columns count from 1, so (23, 3) takes characters 23 to 25. A line that ends earlier gives an
// empty text.
QString Column(const QString &line, int first, int length)
{
    return line.mid(first - 1, length).trimmed();
}

// Text that is not a number gives 0. The normalized text is handed back as well, so that an error
// message can quote what the file held.
double ChainNumber(const QString &text, QString &normalized)
{
    normalized = NormalizeDecimalSeparator(text);
    if (!IsSignedNumericText(normalized, true, true))
        return 0;
    return TextToFloat(normalized);
}

bool IsBarcodeRecord(const QString &line)
{
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    return !words.isEmpty() && words.first() == u"68";
}

} // namespace

// Reading stops at the first blank line; whatever follows it is not taken. Both LF and CRLF line
// ends are accepted.
QStringList SplitChainFile(const QString &text)
{
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            break;
        lines.append(line);
    }
    return lines;
}

// "007" becomes "7", but a text of zeros only is returned as it is, so a code never turns empty
// here.
QString StripLeadingZeros(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u'0')
        ++first;
    return first == text.size() ? text : text.mid(first);
}

TChainFile ReadChainFile(const QStringList &lines, bool weighedItems)
{
    TChainFile file;
    int lineNo = 0;
    for (const QString &line : lines) {
        if (IsBarcodeRecord(line)) {
            // After the leading 68 come the code, the barcode and the type. "68 00123 05201234 0"
            // gives code 123 and barcode 5201234. Records with fewer fields, a barcode not
            // starting with 0 or another type are skipped; type 2 passes only with weighedItems.
            const QStringList fields = line.mid(2).split(u' ', Qt::SkipEmptyParts);
            if (fields.size() < 3)
                continue;
            const QString &barcode = fields.at(1);
            const QString &type = fields.at(2);
            if (!barcode.startsWith(u'0'))
                continue;
            if (type != u"-1" && type != u"0" && !(weighedItems && type == u"2"))
                continue;
            file.Barcodes.append({StripLeadingZeros(fields.at(0)), StripLeadingZeros(barcode), {}, {}});
            continue;
        }
        TChainLine chain;
        // Barcode records are not counted, so the line numbers in messages refer to document lines
        // only.
        chain.LineNo = ++lineNo;
        chain.DateText = Column(line, 1, 8);
        chain.Date = QDate::fromString(chain.DateText, QStringLiteral("yyyyMMdd"));
        chain.AccountCode = Column(line, 23, 3);
        // The column is ten wide, but only the first six characters after trimming make the
        // number.
        chain.Number = Column(line, 39, 10).left(6);
        chain.Description = Column(line, 63, 39);
        chain.Quantity = ChainNumber(Column(line, 113, 8), chain.QuantityText);
        chain.Vat = Column(line, 121, 4);
        chain.Value = ChainNumber(Column(line, 142, 8), chain.ValueText);
        chain.CheckValue = ChainNumber(Column(line, 158, 8), chain.CheckValueText);
        chain.ChainCode = StripLeadingZeros(Column(line, 166, 14));
        file.Lines.append(chain);
    }
    // Done after all lines are read, since a barcode record may stand before or after the lines of
    // its code. Where several lines share the code, the last one gives the description and VAT.
    for (TChainBarcode &barcode : file.Barcodes)
        for (const TChainLine &line : std::as_const(file.Lines))
            if (line.ChainCode == barcode.Code) {
                barcode.Description = line.Description;
                barcode.Vat = line.Vat;
            }
    return file;
}

QString ChainBarcodeOfCode(const TChainFile &file, const QString &chainCode)
{
    for (const TChainBarcode &barcode : file.Barcodes)
        if (barcode.Code == chainCode)
            return barcode.Barcode;
    return {};
}

TChainCheck CheckChainLines(const TChainFile &file, const TChainChoice &choice, const QDate &lockDate)
{
    TChainCheck check;
    QString previous;
    bool first = true;
    for (const TChainLine &line : file.Lines) {
        // A change of number starts a new document, as in GroupChainDocuments(), so the lock date
        // is reported once per document. A date equal to the lock date is also refused.
        if (first || line.Number != previous) {
            ++check.Documents;
            if (lockDate.isValid() && line.Date.isValid() && line.Date <= lockDate)
                check.Errors.append(tr("Η ημερομηνία είναι μικρότερη της ημερομηνίας φραγής. Τo παραστατικό δεν "
                                       "θα εισαχθεί. : ") +
                                    QString::number(line.LineNo));
        }
        first = false;
        previous = line.Number;
        if (choice.SupplierCode.isEmpty() && line.AccountCode.isEmpty())
            check.Errors.append(tr("Δεν έχει ορισθεί προμηθευτής"));
        if (line.Number.isEmpty())
            check.Errors.append(tr("Δεν έχει ορισθεί αριθμός παραστατικού"));
        if (line.Quantity < 0)
            check.Errors.append(line.QuantityText + tr(" - Λανθασμένη ποσότητα, γραμμή: ") +
                                QString::number(line.LineNo));
        if (line.CheckValue < 0)
            check.Errors.append(line.CheckValueText + tr(" - Λανθσαμένη αξία, γραμμή: ") +
                                QString::number(line.LineNo));
    }
    return check;
}

TChainItems CollectChainItems(TChainFile &file, const TInsParam &params, const TChainChoice &choice, int stockUnit,
                              int glGroup, fb::Transaction &transaction)
{
    TChainItems result;
    TItemCodeReserver reserver(transaction);
    for (TChainBarcode &entry : file.Barcodes) {
        bool exists = false;
        if (params.ImportItems) {
            try {
                if (params.CheckField == 2) {
                    // A code longer than 25 characters is not looked up and counts as not
                    // existing.
                    const QVariant id = entry.Barcode.size() > 25
                                            ? QVariant()
                                            : fb::SelectValue(transaction,
                                                              QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE = :C"),
                                                              {{QStringLiteral("C"), entry.Barcode}});
                    exists = id.isValid();
                    if (exists) {
                        const QVariant barcode = fb::SelectValue(
                            transaction, QStringLiteral("SELECT IT_BARCODE FROM ITEMPRICE WHERE IT_ID = :ID"),
                            {{QStringLiteral("ID"), id}});
                        // The item was found by its code, so its own barcode replaces the one from
                        // the file; the later look-ups then find it.
                        if (barcode.isValid() && !barcode.isNull())
                            entry.Barcode = barcode.toString();
                    }
                } else {
                    exists = BarcodeExists(transaction, entry.Barcode);
                }
            } catch (const std::exception &) {
            }
        }
        // A look-up that throws leaves this false, so the barcode is listed as unknown and the run
        // goes on.
        bool known = false;
        try {
            known = entry.Barcode.isEmpty() || BarcodeExists(transaction, entry.Barcode);
        } catch (const std::exception &) {
        }
        if (!known)
            result.Errors.append(entry.Barcode + u' ' + entry.Description + tr(" - Αγνωστο barcode"));
        if (!params.ImportItems || exists)
            continue;
        TNewItemRow row;
        // Several barcodes of one chain code belong to one item: the later rows take over the
        // first row's code, and no new one is reserved.
        for (const TNewItemRow &earlier : std::as_const(result.NewItems))
            if (earlier.SupCode == entry.Code) {
                row.Code = earlier.Code;
                row.CodePattern = earlier.CodePattern;
                break;
            }
        if (row.Code.isEmpty()) {
            // Without a code the whole collection stops, and Abort tells the caller why.
            const std::optional<QString> code = NewItemCode(params, entry.Barcode, entry.Code, reserver);
            if (!code) {
                result.Abort = tr("Σφάλμα κατά τη δημιουργία νέου κωδικού");
                return result;
            }
            row.Code = *code;
            row.CodePattern = NumberedCodePattern(params);
        }
        row.Barcode = entry.Barcode;
        try {
            row.VatId = TranslateVat(transaction, entry.Vat, params);
        } catch (const std::exception &) {
        }
        row.Description = DescriptionFromCodePage(entry.Description, params.DescCodePage);
        row.SupCode = entry.Code;
        row.AccId = choice.SupplierId;
        row.CommonPrice = QStringLiteral("T");
        row.StockUnit = stockUnit;
        row.GlGroup = glGroup;
        result.NewItems.append(row);
    }
    return result;
}

// Only neighbouring lines with the same number are joined, and the date and account come from the
// first of them.
QList<TChainDocument> GroupChainDocuments(const TChainFile &file)
{
    QList<TChainDocument> documents;
    for (const TChainLine &line : file.Lines) {
        if (documents.isEmpty() || documents.last().Number != line.Number)
            documents.append({line.Date, line.Number, line.AccountCode, {}});
        documents.last().Lines.append(line);
    }
    return documents;
}

TChainImportResult ImportChainDocuments(const TChainFile &file, const TChainChoice &choice,
                                        TChainDocumentTarget &target, fb::Transaction &transaction)
{
    TChainImportResult result;
    const QList<TChainDocument> documents = GroupChainDocuments(file);
    int running = 0;
    for (const TChainDocument &document : documents) {
        target.Progress(++running, int(documents.size()));
        // A date that could not be read becomes today's. A supplier chosen by the user takes
        // precedence over the account in the file.
        const QDate date = document.Date.isValid() ? document.Date : QDate::currentDate();
        const QString account = choice.SupplierCode.isEmpty() ? document.AccountCode : choice.SupplierCode;
        target.StartDocument(date, choice.SeriesCode, document.Number, account);
        for (const TChainLine &line : document.Lines) {
            const QString barcode = ChainBarcodeOfCode(file, line.ChainCode);
            const QString leftOut = line.ChainCode + u' ' + line.Description;
            bool known = false;
            try {
                known = !barcode.isEmpty() && BarcodeExists(transaction, barcode);
            } catch (const std::exception &) {
            }
            if (!known) {
                result.LeftOut.append(leftOut);
                continue;
            }
            TImportLineSink &sink = target.LineSink();
            try {
                // A failed look-up is thrown so that it takes the same path as any other error:
                // the line is cancelled and listed in LeftOut.
                if (!sink.EnterBarcode(barcode))
                    throw std::runtime_error("look-up");
                // The look-up may bring its own quantity, which multiplies the file's: a barcode
                // standing for 6 with 2 in the file gives 12. When both are 1 nothing is set. The
                // line value comes after the quantity, and 0 leaves the sink's own value.
                const double lookup = sink.Quantity();
                if (SignWithTolerance(lookup - 1) != 0 || SignWithTolerance(line.Quantity - 1) != 0)
                    sink.SetQuantity(line.Quantity * lookup);
                if (SignWithTolerance(line.Value) != 0)
                    sink.SetLineValue(line.Value);
                sink.PostLine();
            } catch (const std::exception &) {
                sink.CancelLine();
                result.LeftOut.append(leftOut);
            }
        }
        // A document whose lines were all left out is not saved and counts neither as saved nor as
        // an error.
        if (!target.HasLines())
            continue;
        QString message;
        if (target.SaveDocument(message))
            ++result.Saved;
        else
            result.Errors.append(document.Number + u" - " + message);
    }
    return result;
}
