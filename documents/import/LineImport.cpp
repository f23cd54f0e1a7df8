/*
 * Turns text lines into document lines that are entered through a TImportLineSink.
 * ImportDocumentLines splits each line, looks up its first field and either enters the line, lists
 * an error or, in the extended format, collects a row for an item still to be created. Once those
 * items exist, AddImportedItemLines enters the collected rows. MergeDocumentLines is a separate
 * path that adds quantities and values to lines the document already has. A sink line is opened by
 * EnterBarcode or EditLineOf and must end with PostLine or CancelLine.
 */
#include "LineImport.h"

#include <core/data/AppInfo.h>
#include <core/db/fbquery.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

#include <stdexcept>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TLineImport", text);
}

// The longest text the look-up columns take; a longer code matches nothing.
constexpr qsizetype LookupWidth = 25;

// One look-up statement prepared once for a run: whether a row answers a key.
class TKeyLookup
{
public:
    TKeyLookup(fb::Transaction &transaction, const QString &sql, const QString &param)
        : m_query(&transaction, sql)
        , m_param(param)
    {
    }
    // A key that is too long is answered without asking the database. The query is closed after
    // each key so that it can run again with the next one.
    bool Exists(const QString &key)
    {
        if (key.size() > LookupWidth)
            return false;
        m_query.setParam(m_param, key);
        m_query.execute();
        const bool found = m_query.next();
        m_query.close();
        return found;
    }

private:
    fb::Query m_query;
    QString m_param;
};

// The look-ups of field 1 of a run.
class TItemMatcher
{
public:
    TItemMatcher(fb::Transaction &transaction, const TInsParam &params)
        : m_params(params)
        , m_barcode(transaction, QStringLiteral("SELECT IT_BARCODE FROM GETPRICE(:BARCODE, 1, 0)"),
                    QStringLiteral("BARCODE"))
        , m_code(transaction, QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_CODE = :IT_CODE"),
                 QStringLiteral("IT_CODE"))
        , m_supplierCode(transaction, QStringLiteral("SELECT IT_ID FROM ITEM WHERE IT_SUPCODE = :IT_SUPCODE"),
                         QStringLiteral("IT_SUPCODE"))
    {
    }
    bool Matches(const QString &code)
    {
        // CheckField counts only in the extended format; otherwise field 1 is taken as a barcode
        // whatever CheckField says.
        if (m_params.ImportItems && m_params.CheckField == 2)
            return m_code.Exists(code);
        if (m_params.ImportItems && m_params.CheckField == 3)
            return m_supplierCode.Exists(code);
        return m_barcode.Exists(code);
    }
    bool BarcodeExists(const QString &barcode) { return m_barcode.Exists(barcode); }

private:
    const TInsParam &m_params;
    TKeyLookup m_barcode;
    TKeyLookup m_code;
    TKeyLookup m_supplierCode;
};

// The first barcode of the item that field 1 names by code or supplier code.
QString BarcodeOfItem(fb::Transaction &transaction, const TInsParam &params, const QString &code)
{
    const bool bySupplier = params.CheckField == 3;
    // The outer join returns a row even for an item without ITEMPRICE rows; its barcode is then
    // NULL and becomes an empty text. Of several barcodes the first one returned is taken, as no
    // order is set.
    const QVariant barcode = fb::SelectValue(
        transaction,
        bySupplier ? QStringLiteral("SELECT IP.IT_BARCODE FROM ITEM IT LEFT OUTER JOIN ITEMPRICE IP ON IP.IT_ID = "
                                    "IT.IT_ID WHERE IT.IT_SUPCODE = :IT_SUPCODE")
                   : QStringLiteral("SELECT IP.IT_BARCODE FROM ITEM IT LEFT OUTER JOIN ITEMPRICE IP ON IP.IT_ID = "
                                    "IT.IT_ID WHERE IT.IT_CODE = :IT_CODE"),
        {{bySupplier ? QStringLiteral("IT_SUPCODE") : QStringLiteral("IT_CODE"), code}});
    return barcode.toString();
}

// The quantity rule: the look-up's quantity c stays only when both it and the
// read quantity are 1; otherwise the line gets q x c.
void ApplyQuantity(TImportLineSink &sink, double quantity)
{
    // The barcode must have been entered before, since the look-up's quantity is read from the
    // open line. A barcode that stands for 6 pieces and a read quantity of 2 give 12.
    const double lookup = sink.Quantity();
    if (SignWithTolerance(lookup - 1) != 0 || SignWithTolerance(quantity - 1) != 0)
        sink.SetQuantity(quantity * lookup);
}

// Enters one line for an item that exists. Failures are thrown, and the caller cancels the line
// and lists it; the exception texts are not shown, they only tell the causes apart in the code.
void EnterKnownLine(TImportLineSink &sink, const TImportLineFields &fields, const TInsParam &params,
                    const QString &barcode, double discount)
{
    // The quantity is tested before the sink is touched. Unlike the price and the discount, which
    // fall back to 0, an unreadable quantity fails the whole line.
    const std::optional<double> quantity = ImportQuantity(fields.Quantity);
    if (!quantity)
        throw std::runtime_error("quantity");
    if (!sink.EnterBarcode(barcode))
        throw std::runtime_error("look-up");
    const double price = ImportNumberOrZero(fields.Price);
    // A price that is 0, missing or unreadable is not passed on, so the line keeps what the
    // look-up gave it. The suggested price and field 4 follow the same rule.
    if (SignWithTolerance(price) != 0)
        sink.SetPrice(price);
    const double suggested = ImportNumberOrZero(fields.SuggPrice);
    if (SignWithTolerance(suggested) != 0)
        sink.SetSuggestedPrice(suggested);
    ApplyQuantity(sink, *quantity);
    if (SignWithTolerance(discount) != 0) {
        if (params.FourthIsValue)
            sink.SetLineValue(discount);
        else
            sink.SetDiscount(discount);
    }
    if (!fields.Comment.trimmed().isEmpty())
        sink.SetComment(fields.Comment);
    sink.PostLine();
}

} // namespace

QString UnexpectedLineError(const QString &line)
{
    return line + tr(" - Μη αναμενόμενο σφάλμα");
}

TImportLineFields ReadImportLine(const QString &line, QChar separator, bool extended)
{
    TImportLineFields fields;
    qsizetype pos = 0;
    // The order of this array is the order of the fields in the file. The short format reads the
    // first six, up to the suggested price; the extended one reads all ten.
    QString *order[] = {&fields.Code,    &fields.Quantity,    &fields.Price, &fields.Discount, &fields.Comment,
                        &fields.SuggPrice, &fields.Description, &fields.Vat,   &fields.ItemType, &fields.SupCode};
    const int count = extended ? 10 : 6;
    for (int i = 0; i < count; ++i) {
        // A line may end early; the remaining fields stay empty.
        if (pos >= line.size())
            break;
        NextCsvToken(pos, line, *order[i], separator);
    }
    // Only the numeric fields are normalised, and only after splitting, so a comma still works as
    // separator and the texts keep theirs.
    for (QString *number : {&fields.Quantity, &fields.Price, &fields.Discount, &fields.SuggPrice})
        *number = NormalizeDecimalSeparator(*number);
    return fields;
}

double ImportNumberOrZero(const QString &text)
{
    // Missing and unreadable numbers both become 0, so callers cannot tell them from a real 0.
    if (!IsNumericText(text, true))
        return 0;
    return TextToFloat(text);
}

std::optional<double> ImportQuantity(const QString &text)
{
    if (!IsSignedNumericText(text, true, true))
        return std::nullopt;
    return TextToFloat(text);
}

bool BarcodeExists(fb::Transaction &transaction, const QString &barcode)
{
    return TItemMatcher(transaction, TInsParam()).BarcodeExists(barcode);
}

TItemCodeReserver::TItemCodeReserver(fb::Transaction &transaction)
    : m_transaction(transaction)
{
}

QString TItemCodeReserver::Reserve(const QString &pattern)
{
    // Codes handed out earlier in the run are not in the table yet, so NextCode can return the
    // same one again. If A7 comes back a second time, the loop moves on to A8. The reservation
    // lives only in this object; CreateImportedItems compares numbered codes with ITEM again.
    QString code = NextCode(m_transaction, pattern, QStringLiteral("it_code"), QStringLiteral("item"), QString(), 15);
    while (m_reserved.contains(code))
        code = IncrementedCode(code);
    m_reserved.insert(code);
    return code;
}

std::optional<QString> NewItemCode(const TInsParam &params, const QString &key, const QString &supCode,
                                   TItemCodeReserver &reserver)
{
    // Field 1 is itself the code here, so the prefix and CodeComposition are not used. Otherwise,
    // with prefix N and barcode 123, composition 1 gives N123. An empty result arises only when
    // numbering fails.
    if (params.CheckField == 2 || params.CheckField == 3)
        return key;
    if (params.CodeComposition == 1)
        return params.ItemCodePrefix + key;
    if (params.CodeComposition == 2)
        return params.ItemCodePrefix + supCode;
    try {
        return reserver.Reserve(NumberedCodePattern(params));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString NumberedCodePattern(const TInsParam &params)
{
    // These conditions must mirror NewItemCode. An empty pattern marks a fixed code, which
    // CreateImportedItems may match to an existing item; a pattern marks a numbered one, which it
    // replaces when the code is taken.
    if (params.CheckField == 2 || params.CheckField == 3 || params.CodeComposition == 1 || params.CodeComposition == 2)
        return {};
    return params.ItemCodePrefix + u'*';
}

// Adds 1 to the digits at the end of a code and keeps leading zeros: AB099 becomes AB100. A code
// without digits at the end gets a 1, so AB becomes AB1.
QString IncrementedCode(const QString &code)
{
    qsizetype start = code.size();
    while (start > 0 && code.at(start - 1).isDigit())
        --start;
    const QString digits = code.mid(start);
    if (digits.isEmpty())
        return code + u'1';
    // Carry by hand so that a long number keeps every digit.
    QString next = digits;
    qsizetype i = next.size() - 1;
    for (; i >= 0; --i) {
        if (next[i] == u'9') {
            next[i] = u'0';
            continue;
        }
        next[i] = QChar(next[i].unicode() + 1);
        break;
    }
    // The index passes the front only when every digit was 9; the number then grows by one place,
    // as from A99 to A100.
    if (i < 0)
        next.prepend(u'1');
    return code.left(start) + next;
}

TLineImportResult ImportDocumentLines(const QStringList &lines, const TInsParam &params, TImportLineSink &sink,
                                      fb::Transaction &transaction)
{
    TLineImportResult result;
    TItemCodeReserver reserver(transaction);
    TItemMatcher matcher(transaction, params);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        const TImportLineFields fields = ReadImportLine(line, params.Separator, params.ImportItems);
        double discount = ImportNumberOrZero(fields.Discount);
        // A percentage outside 0 to 100 is dropped and the line is still imported: 120 counts as
        // 0. When field 4 is a line value, no such limit applies.
        if (!params.FourthIsValue && (discount > 100 || discount < 0))
            discount = 0;

        bool matched = false;
        // The look-up has its own try block because no sink line is open yet, so there is nothing
        // to cancel.
        try {
            matched = matcher.Matches(fields.Code);
        } catch (const std::exception &) {
            result.Errors.append(UnexpectedLineError(line));
            continue;
        }
        if (matched) {
            try {
                QString barcode = fields.Code;
                // The sink is entered by barcode, so an item code or supplier code must be
                // exchanged first.
                if (params.ImportItems && (params.CheckField == 2 || params.CheckField == 3))
                    barcode = BarcodeOfItem(transaction, params, fields.Code);
                EnterKnownLine(sink, fields, params, barcode, discount);
                ++result.LinesAdded;
            } catch (const std::exception &) {
                // The quantity may have failed before a line was opened, so CancelLine must also
                // cope with no open line.
                sink.CancelLine();
                result.Errors.append(UnexpectedLineError(line));
            }
            continue;
        }
        if (!params.ImportItems) {
            result.Errors.append((params.WholeLineErrors ? line : fields.Code + u"  " + fields.Quantity)
                                 + tr(" - Άγνωστο barcode"));
            continue;
        }

        TNewItemRow row;
        try {
            // A repeated barcode takes over the code and pattern of its first row, so that one
            // item is created instead of two with different numbers. The row itself is still
            // collected, since its quantity becomes a document line of its own.
            for (const TNewItemRow &earlier : std::as_const(result.NewItems))
                if (earlier.Barcode == fields.Code) {
                    row.Code = earlier.Code;
                    row.CodePattern = earlier.CodePattern;
                    break;
                }
            if (row.Code.isEmpty()) {
                const std::optional<QString> code = NewItemCode(params, fields.Code, fields.SupCode, reserver);
                if (!code) {
                    // A failed numbering ends the whole import, not just this line. The lines
                    // already posted stay in the sink, and the result keeps what was gathered so
                    // far.
                    result.Abort = tr("Σφάλμα κατά τη δημιουργία νέου κωδικού");
                    return result;
                }
                row.Code = *code;
                row.CodePattern = NumberedCodePattern(params);
            }
            // Field 1 is stored as the barcode whatever CheckField says, so an item named by its
            // code starts with that code as its barcode.
            row.Barcode = fields.Code;
            // A VAT text without a translation gives 0 and does not stop the row;
            // FirstInvalidNewItem checks the id before creation.
            row.VatId = TranslateVat(transaction, fields.Vat, params);
            row.Description = DescriptionFromCodePage(fields.Description, params.DescCodePage);
            row.ItemType = TextToInt(fields.ItemType);
            row.SupCode = fields.SupCode;
            row.GlGroup = params.GlGroup;
            row.Price = ImportNumberOrZero(fields.Price);
            row.Discount = discount;
            row.SuggPrice = ImportNumberOrZero(fields.SuggPrice);
            row.Quantity = TextToFloat(fields.Quantity);
            if (!fields.Comment.trimmed().isEmpty())
                row.Comment = fields.Comment;
            // Appended last, so a failure above leaves no half-filled row. A code reserved for the
            // failed line stays reserved, and the numbering skips it.
            result.NewItems.append(row);
        } catch (const std::exception &) {
            result.Errors.append(UnexpectedLineError(line));
        }
    }
    return result;
}

int AddImportedItemLines(const QList<TNewItemRow> &rows, const TInsParam &params, TImportLineSink &sink)
{
    int added = 0;
    for (const TNewItemRow &row : rows) {
        // The first refused barcode ends the run. A returned count below the number of rows tells
        // the caller that lines are left over.
        if (!sink.EnterBarcode(row.Barcode)) {
            sink.CancelLine();
            break;
        }
        // Prices are set here even when they are 0, unlike in EnterKnownLine.
        sink.SetPrice(row.Price);
        if (!params.FourthIsValue)
            sink.SetDiscount(row.Discount);
        sink.SetSuggestedPrice(row.SuggPrice);
        // A quantity of 0 counts as 1, so the line gets the look-up's own quantity.
        ApplyQuantity(sink, SignWithTolerance(row.Quantity) == 0 ? 1 : row.Quantity);
        // Discount holds the line value in this mode. It is set after price and quantity, whereas
        // a percentage is set before the quantity.
        if (params.FourthIsValue)
            sink.SetLineValue(row.Discount);
        sink.SetComment(row.Comment);
        sink.PostLine();
        ++added;
    }
    return added;
}

// Each line holds barcode, quantity, line value and reference, separated by blanks; missing fields
// at the end stay empty. Problems are collected as texts and the remaining lines are still merged.
QStringList MergeDocumentLines(const QStringList &lines, TImportLineSink &sink, fb::Transaction &transaction)
{
    QStringList errors;
    TItemMatcher matcher(transaction, TInsParam());
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        qsizetype pos = 0;
        QString barcode, quantityText, valueText, reference;
        NextCsvToken(pos, line, barcode, u' ');
        if (pos < line.size())
            NextCsvToken(pos, line, quantityText, u' ');
        if (pos < line.size())
            NextCsvToken(pos, line, valueText, u' ');
        if (pos < line.size())
            NextCsvToken(pos, line, reference, u' ');
        const double quantity = ImportNumberOrZero(NormalizeDecimalSeparator(quantityText));
        const double value = ImportNumberOrZero(NormalizeDecimalSeparator(valueText));
        try {
            // The document is asked first, and the database only for barcodes that have no line
            // yet.
            const bool existing = sink.EditLineOf(barcode);
            if (!existing && !matcher.BarcodeExists(barcode)) {
                errors.append(line + tr(" - Άγνωστο barcode"));
                continue;
            }
            try {
                double startQuantity = 0;
                double startValue = 0;
                QString startReference;
                if (existing) {
                    startQuantity = sink.Quantity();
                    startValue = sink.LineValue();
                    // The comma joins the references of the merged lines: D1 followed by D2 gives
                    // "D1,D2".
                    startReference = sink.RefDoc().trimmed() + u',';
                } else if (!sink.EnterBarcode(barcode)) {
                    throw std::runtime_error("look-up");
                }
                const double total = startQuantity + quantity;
                // The total is the divisor of the price below, so 0 must be refused first. An
                // unreadable quantity counts as 0: it fails a new line, but on an existing line
                // with a quantity it only adds the value.
                if (SignWithTolerance(total) == 0)
                    throw std::runtime_error("quantity");
                sink.SetQuantity(total);
                // The price becomes the average over the merged line: 4 pieces worth 20 plus 6
                // worth 40 give quantity 10, value 60 and price 6.
                sink.SetPrice((startValue + value) / total);
                sink.SetLineValue(startValue + value);
                sink.SetRefDoc(startReference + reference);
                sink.PostLine();
            } catch (const std::exception &) {
                // The inner handler closes the open line and passes the error on; the outer one
                // lists it. Errors from finding the line or the barcode reach the outer handler
                // directly, without a cancel.
                sink.CancelLine();
                throw;
            }
        } catch (const std::exception &) {
            errors.append(UnexpectedLineError(line));
        }
    }
    return errors;
}
