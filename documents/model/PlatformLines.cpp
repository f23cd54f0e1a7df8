/*
 * Turns document lines into the lines of the platform's invoice and tells why they can't be sent.
 * PlatformInputsOf reads the window's rows and their items, ReadPlatformSeries the defaults of the
 * series; PlatformLines joins or groups them, and PlatformLineRefusals checks the result. The
 * calculation and the checks don't touch the database, so they can run on inputs from any source.
 * Amounts are doubles, hence the rounding before each test against zero.
 */
#include "PlatformLines.h"

#include <core/data/dataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

QString platformTr(const char *text)
{
    return QCoreApplication::translate("TPlatformLines", text);
}

// The platform's VAT categories of the rates it knows.
struct TVatCategory
{
    double Rate;
    const char *Category;
};
// Searched in both directions, by rate and by category, so each rate and each category may occur
// only once. Category 8 is absent because it stands for no rate.
constexpr TVatCategory PlatformVatCategories[] = {{24, "1"}, {13, "2"}, {6, "3"}, {17, "4"}, {9, "5"}, {4, "6"}, {0, "7"}};

// A fee of category 8 or another tax of category 10: a line of VAT category 8.
bool IsPlatformTaxLine(const TPlatformItem &item)
{
    // The tax type and its own code must both match; a fee "8" under another tax type doesn't
    // count.
    return (item.TaxType == 2 && item.Fee == u"8") || (item.TaxType == 3 && item.OtherTax == u"10");
}

QString PlatformClassCategoryOf(const TPlatformSeries &series, const TPlatformItem &item)
{
    return item.ClassCategory.isEmpty() ? series.ClassCategory : item.ClassCategory;
}

QString PlatformClassTypeOf(const TPlatformSeries &series, const TPlatformItem &item)
{
    // This category goes without a type, so the series' type must not fill the gap. The test looks
    // at the item's own category, not at one taken from the series.
    if (item.ClassCategory == u"category1_95")
        return {};
    return item.ClassType.isEmpty() ? series.ClassType : item.ClassType;
}

// An amount of up to four decimals that sums to nothing.
bool IsPlatformZero(double amount)
{
    // Rounding absorbs what is left over when doubles cancel out: 0.00004 becomes 0.4 and rounds
    // to 0, while 0.0001 becomes 1 and counts as an amount.
    return std::llround(amount * 10000.0) == 0;
}

qint64 PlatformCents(double amount)
{
    // Halves round away from zero: -0.004 gives 0 cents and -0.006 gives -1.
    return std::llround(amount * 100.0);
}

QString PlatformAmountText(double amount)
{
    // Formats the rounded cents, so a message shows the very amount the sign test used.
    return QString::number(double(PlatformCents(amount)) / 100.0, 'f', 2);
}

} // namespace

QString PlatformVatCategoryText(const QString &category)
{
    for (const TVatCategory &known : PlatformVatCategories)
        if (category == QLatin1String(known.Category))
            return QString::number(known.Rate) + u'%';
    if (category == u"8")
        return platformTr("χωρίς ΦΠΑ");
    return category;
}

namespace {

QString PlatformText(const fb::Query &query, int column)
{
    // Trimming makes a value of blanks empty, so that the fallbacks to the series and comparisons
    // with fixed codes work.
    return query.isNull(column) ? QString() : query.asString(column).trimmed();
}

int PlatformInteger(const fb::Query &query, int column)
{
    return query.isNull(column) ? 0 : int(query.asInt64(column));
}

} // namespace

QString PlatformVatCategory(const QVariant &rate)
{
    // Without this test a null rate would convert to 0 and be taken for the 0% category "7".
    if (rate.isNull() || !rate.isValid())
        return {};
    const double value = rate.toDouble();
    // The tolerance allows for rates that aren't exact as doubles; a rate that matches none gives
    // an empty category.
    for (const TVatCategory &known : PlatformVatCategories)
        if (std::fabs(value - known.Rate) < 0.0001)
            return QLatin1String(known.Category);
    return {};
}

bool PlatformSingleLines(const TPlatformSeries &series)
{
    return series.DeliveryNote || series.InvoiceType == u"9.3";
}

std::vector<TPlatformLine> PlatformLines(const TPlatformSeries &series, const std::vector<TPlatformInput> &inputs)
{
    std::vector<TPlatformLine> lines;
    // In this branch nothing is filtered: tax items and lines of zero are kept, in the order of
    // the document.
    if (PlatformSingleLines(series)) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const TPlatformInput &input = inputs[i];
            // Kind 0 and kinds from 20 up open a line of their own.
            if (input.Kind != 0 && input.Kind < 20) {
                // An adjustment joins the line before it; with none it has nothing to join.
                if (lines.empty())
                    continue;
                // Only the amounts are joined; quantity, classification and source stay those of
                // the opening line. Net 100 and VAT 24 followed by an adjustment of -10 and -2.4
                // give 90 and 21.6.
                lines.back().Net += input.Net;
                lines.back().Vat += input.Vat;
                continue;
            }
            TPlatformLine line;
            line.VatCategory = PlatformVatCategory(input.VatRate);
            // A single line without an exemption of its own takes the series' one; the grouping
            // further down keys on the item's exemption alone.
            line.Exemption = input.Item.Exemption.isEmpty() ? series.Exemption : input.Item.Exemption;
            line.VatCode = input.VatCode;
            line.ClassCategory = PlatformClassCategoryOf(series, input.Item);
            line.ClassType = PlatformClassTypeOf(series, input.Item);
            line.ClassType1 = series.ClassType1;
            line.Fee = input.Item.Fee;
            line.Quantity = input.Quantity;
            line.Net = input.Net;
            line.Vat = input.Vat;
            line.Source = i;
            lines.push_back(line);
        }
        return lines;
    }
    using TKey = std::tuple<QString, QString, QString, QString, QString, QString, QString>;
    // A sorted map, so the invoice's lines come out ordered by key, VAT category first, whatever
    // the order of the document.
    std::map<TKey, TPlatformLine> groups;
    const auto add = [&](const QString &vatCategory, const TPlatformInput &input, std::size_t index) {
        // Holds the values after fallback, so an item that names the series' classification itself
        // shares a group with one that leaves it empty.
        const TKey key{vatCategory,
                       input.Item.Exemption,
                       input.VatCode,
                       PlatformClassCategoryOf(series, input.Item),
                       PlatformClassTypeOf(series, input.Item),
                       input.Item.Fee,
                       series.ClassType1};
        auto [at, added] = groups.try_emplace(key);
        TPlatformLine &line = at->second;
        if (added) {
            // The order here must be that of the key above. All seven parts are QString, so a
            // swapped pair would compile and fill the wrong fields.
            std::tie(line.VatCategory, line.Exemption, line.VatCode, line.ClassCategory, line.ClassType, line.Fee,
                     line.ClassType1)
                = key;
            line.Source = index;
        }
        // A new group starts with zero sums, so its first input is added the same way as later
        // ones.
        line.Quantity += input.Quantity;
        line.Net += input.Net;
        line.Vat += input.Vat;
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const TPlatformInput &input = inputs[i];
        // Two separate tests: an item of type 4 is kept out of the rate groups, and enters
        // category 8 only if it passes the second one. Other items of type 4 give no line.
        if (input.Item.ItemType != 4)
            add(PlatformVatCategory(input.VatRate), input, i);
        if (IsPlatformTaxLine(input.Item))
            add(QStringLiteral("8"), input, i);
    }
    // Both sums must be zero to drop a group. A sale of 10 and a return of 10 with equal VAT
    // vanish, while net 0 with VAT 5 stays.
    for (const auto &[key, line] : groups)
        if (!IsPlatformZero(line.Net) || !IsPlatformZero(line.Vat))
            lines.push_back(line);
    return lines;
}

bool IsNegativePlatformLine(const TPlatformLine &line)
{
    // One negative amount is enough. A net of -0.004 survives the zero test in PlatformLines but
    // isn't negative here, since it rounds to 0 cents.
    return PlatformCents(line.Net) < 0 || PlatformCents(line.Vat) < 0;
}

std::vector<TPlatformRefusal> PlatformLineRefusals(const TPlatformSeries &series,
                                                   const std::vector<TPlatformLine> &lines,
                                                   const std::set<double> &skipRates)
{
    std::vector<TPlatformRefusal> refusals;
    // Comes before the test for no lines, so a series without an invoice type gets no refusal even
    // then.
    if (series.InvoiceType.isEmpty())
        return refusals;
    if (lines.empty()) {
        refusals.push_back({true, platformTr("Οι πωλήσεις και οι επιστροφές του παραστατικού αλληλοαναιρούνται: δεν "
                                             "μένει καμία γραμμή για την ΑΑΔΕ, που δεν δέχεται παραστατικό χωρίς "
                                             "γραμμές.")});
        return refusals;
    }
    for (const TPlatformLine &line : lines) {
        if (!IsNegativePlatformLine(line))
            continue;
        // Rates are compared through their category, so skipping 24 covers each negative line of
        // category "1", whatever its classification. No rate maps to "8", so those lines are
        // always reported.
        const auto skipped = std::find_if(skipRates.begin(), skipRates.end(), [&line](double rate) {
            return PlatformVatCategory(rate) == line.VatCategory;
        });
        // A skipped rate the table doesn't know maps to an empty category and would match lines
        // without one; the second condition keeps those reported.
        if (skipped != skipRates.end() && !line.VatCategory.isEmpty())
            continue;
        // The four texts go in through one arg() call, so the percent sign in a text like "24%"
        // can't be mistaken for a place marker.
        refusals.push_back(
            {false, platformTr("Οι γραμμές ΦΠΑ %1 της κατηγορίας %2 έχουν αρνητικό σύνολο (καθαρή αξία %3, ΦΠΑ %4): "
                               "οι επιστροφές υπερβαίνουν τις πωλήσεις της κατηγορίας.")
                            .arg(PlatformVatCategoryText(line.VatCategory),
                                 line.ClassCategory.isEmpty() ? platformTr("χωρίς χαρακτηρισμό") : line.ClassCategory,
                                 PlatformAmountText(line.Net), PlatformAmountText(line.Vat))
                        + QStringLiteral("\r\n") + platformTr("Η ΑΑΔΕ δεν δέχεται αρνητικά ποσά.")});
    }
    return refusals;
}

TPlatformSeries ReadPlatformSeries(fb::Transaction &transaction, int dsId)
{
    TPlatformSeries series;
    const auto rows = fb::SelectRows(transaction,
                                     QStringLiteral("SELECT INV_CODE, DS_DELIVERYNOTE, CLS_CODE, CLT_CODE, CLT_CODE1, "
                                                    "VEX_CODE FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                     {{QStringLiteral("DS_ID"), dsId}});
    // Without a row the series keeps its defaults. Its empty invoice type then makes
    // PlatformLineRefusals return nothing.
    if (rows->next()) {
        series.InvoiceType = PlatformText(*rows, 0);
        series.DeliveryNote = PlatformText(*rows, 1) == u"T";
        series.ClassCategory = PlatformText(*rows, 2);
        series.ClassType = PlatformText(*rows, 3);
        series.ClassType1 = PlatformText(*rows, 4);
        series.Exemption = PlatformText(*rows, 5);
    }
    return series;
}

std::map<int, TPlatformItem> ReadPlatformItems(fb::Transaction &transaction, const std::set<int> &itemIds)
{
    std::map<int, TPlatformItem> items;
    if (itemIds.empty())
        return items;
    fb::Query read(&transaction, QStringLiteral("SELECT ITT_ID, IT_TAXTYPE, CLS_CODE, CLT_CODE, VEX_CODE, FCT_CODE, "
                                                "TPC_CODE FROM ITEM WHERE IT_ID = :IT_ID"));
    // Prepared once and run for each id with only the parameter changed.
    read.prepare();
    for (const int id : itemIds) {
        read.setParam(QStringLiteral("IT_ID"), id);
        read.execute();
        if (read.next()) {
            // The entry is created only after a row is found, so an unknown id is missing from the
            // map instead of present with empty values.
            TPlatformItem &item = items[id];
            item.ItemType = PlatformInteger(read, 0);
            item.TaxType = PlatformInteger(read, 1);
            item.ClassCategory = PlatformText(read, 2);
            item.ClassType = PlatformText(read, 3);
            item.Exemption = PlatformText(read, 4);
            item.Fee = PlatformText(read, 5);
            item.OtherTax = PlatformText(read, 6);
        }
        // Ends this id's result before the statement runs again for the next one.
        read.close();
    }
    return items;
}

std::vector<TPlatformInput> PlatformInputsOf(fb::Transaction &transaction, TDataSet &lines)
{
    // The loop counts only rows already held, so the rest must be fetched first or they would be
    // missing from the invoice.
    lines.FetchAll();
    const auto at = [&lines](int row, const char *name) {
        const TField *field = lines.FindField(QLatin1String(name));
        // A field the dataset lacks gives an invalid value, which reads as 0 or empty text below,
        // and as no VAT category for the rate.
        return field ? lines.ValueAt(row, *field) : QVariant();
    };
    std::vector<TPlatformInput> inputs;
    // Runs parallel to inputs, one entry per row, with 0 for a row without an item.
    std::vector<int> itemOf;
    std::set<int> itemIds;
    for (int row = 0; row < lines.HeldRecordCount(); ++row) {
        TPlatformInput input;
        input.Kind = at(row, "IS_KIND").toInt();
        input.Quantity = at(row, "IS_QUANT").toDouble();
        input.Net = at(row, "IS_NETVALUE").toDouble();
        // IS_VALUE includes the VAT: 124 less a net of 100 leaves 24.
        input.Vat = at(row, "IS_VALUE").toDouble() - input.Net;
        input.VatRate = at(row, "VAT_DATA");
        input.VatCode = at(row, "VAT_CODE").toString().trimmed();
        const QVariant item = at(row, "IT_ID");
        itemOf.push_back(item.isNull() ? 0 : item.toInt());
        if (itemOf.back() > 0)
            itemIds.insert(itemOf.back());
        inputs.push_back(input);
    }
    // Items are read after the loop, once for each different id, however many rows share it.
    const std::map<int, TPlatformItem> items = ReadPlatformItems(transaction, itemIds);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto found = items.find(itemOf[i]);
        // A row whose item wasn't found keeps the empty item, so its classification comes from the
        // series.
        if (found != items.end())
            inputs[i].Item = found->second;
    }
    return inputs;
}
