/*
 * Keeps the lines of a document and the totals in its header in step with each other. Line values
 * are read from the dataset into TDocLine, the free calculation functions work on those copies,
 * and results go back mostly where they differ from what is stored. CalcLineFields serves a single
 * line, RecalcTotals and ShowLinesTotal the whole document, and the payable, discount and percent
 * of the header are derived from one another and then spread over the lines. The flags in m_guards
 * are shared by these methods and keep a write from restarting the calculation that made it, so
 * where each guard begins and ends matters.
 */
#include "DocumentLines.h"

#include "DocumentFormParts.h"

#include <core/data/fibdataset.h>
#include <core/numbers/Rounding.h>

#include <optional>
#include <utility>
#include <vector>

using docform::Differs;
using docform::HasRecord;
using docform::InEdit;
using docform::KindFrom;
using docform::KindOf;
using docform::MoneyDecimals;
using docform::ReadSlotTotals;
using docform::SetIfDiffers;
using docform::TGuard;
using docform::TRowPass;
using docform::WriteComputed;

TDocumentLines::TDocumentLines(TDocumentLinesFace &form, std::function<void()> showFooter)
    : m_form(form)
    , m_showFooter(std::move(showFooter))
{
}

// Leaves m_currentLineGross as it is, so KeepCurrentLineGross has to run again before
// GrossWithLine is asked about an existing line.
void TDocumentLines::Clear()
{
    m_totals = TDocTotals();
    m_postedLinesGross = 0;
}

// While write runs, LineCalc is held, so CalcLineFields and ShowLinesTotal return at once. Nothing
// is calculated afterwards either; a caller that needs new line values has to ask for them.
void TDocumentLines::WithoutRecalc(const std::function<void()> &write)
{
    const TGuard guard(m_guards.LineCalc);
    write();
}

// The kind of the series is the fallback for a header without a record; once there is one, its own
// RC_KIND decides. A missing RC_DISCP field counts as no header discount.
TLineContext TDocumentLines::LineContext() const
{
    const TDataSet *DocumentFDS = &m_form.Header();
    int headerKind = m_form.Series().Kind.Id;
    double headerDiscP = 0;
    std::optional<int> vatFlag;
    if (HasRecord(*DocumentFDS)) {
        headerKind = DocumentFDS->FieldByName(QStringLiteral("RC_KIND")).AsInteger();
        if (const TField *percent = DocumentFDS->FindField(QStringLiteral("RC_DISCP")))
            headerDiscP = percent->AsFloat();
        const TField &flag = DocumentFDS->FieldByName(QStringLiteral("RC_VATFLAG"));
        // A null flag leaves vatFlag unset instead of turning it into 0, so the calculation can
        // tell the two apart.
        if (!flag.IsNull())
            vatFlag = flag.AsInteger();
    }
    return DocumentLineContext(m_form.Series().Kind, m_form.Series().SeriesFlags, headerKind, headerDiscP, vatFlag,
                               ProgramCalcDecimals());
}

// Reads the record the dataset stands on. A numeric field that the dataset lacks counts as 0,
// while VAT_CODE and IS_KIND are fetched by FieldByName and are expected to exist.
TDocLine TDocumentLines::LineOf(TDataSet &line) const
{
    const auto value = [&line](const char *name) {
        const TField *field = line.FindField(QLatin1String(name));
        return field ? field->AsFloat() : 0.0;
    };
    return LineFrom(value, line.FieldByName(QStringLiteral("VAT_CODE")).AsString(),
                    line.FieldByName(QStringLiteral("IS_KIND")).AsInteger(), KindOf(line, QStringLiteral("LK_")));
}

// Reads a row by its index without moving the cursor, which lets ShowLinesTotal go through the
// lines while one of them is being typed. Here a missing field gives 0 or an empty text.
TDocLine TDocumentLines::LineAt(TDataSet &line, int row) const
{
    const auto read = [&line, row](const QString &name) {
        const TField *field = line.FindField(name);
        return field ? line.ValueAt(row, *field) : QVariant();
    };
    const auto value = [&read](const char *name) { return read(QLatin1String(name)).toDouble(); };
    return LineFrom(value, read(QStringLiteral("VAT_CODE")).toString(), read(QStringLiteral("IS_KIND")).toInt(),
                    KindFrom([&read](const char *name) { return read(QStringLiteral("LK_") + QLatin1String(name)).toInt(); }));
}

TDocLine TDocumentLines::LineFrom(const std::function<double(const char *name)> &value, const QString &vatCode,
                                  int kindId, const TDocKind &kind)
{
    TDocLine values;
    values.Quant = value("IS_QUANT");
    values.Quant2 = value("IS_QUANT2");
    values.Quant4 = value("IS_QUANT4");
    values.Quant5 = value("IS_QUANT5");
    values.Price = value("IS_PRICE");
    values.DiscP = value("IS_DISCP");
    values.VatData = value("VAT_DATA");
    values.VatData2 = value("VAT_DATA2");
    values.VatCode = vatCode;
    values.StockValue2 = value("IT_STOCKVALUE2");
    values.StockValue3 = value("IT_STOCKVALUE3");
    values.StockValue4 = value("IT_STOCKVALUE4");
    values.KindId = kindId;
    values.Kind = kind;
    // The id comes from the line's own IS_KIND and replaces whatever id the looked-up kind
    // carried.
    values.Kind.Id = values.KindId;
    values.Value = value("IS_VALUE");
    values.NetValue = value("IS_NETVALUE");
    values.Disc = value("IS_DISC");
    return values;
}

// Writes amounts and quantities back, but not the price or the discount percent, which
// LineValueToDiscount and LineValueToQuantity write themselves. With a header record the line also
// takes over its account, date and time.
void TDocumentLines::StoreLine(TDataSet &line, const TDocLine &values)
{
    TDataSet *DocumentFDS = &m_form.Header();
    SetIfDiffers(line, "IS_NETVALUE", values.NetValue);
    SetIfDiffers(line, "IS_VALUE", values.Value);
    SetIfDiffers(line, "IS_DISC", values.Disc);
    SetIfDiffers(line, "IS_QUANT", values.Quant);
    SetIfDiffers(line, "IS_QUANT2", values.Quant2);
    SetIfDiffers(line, "IS_QUANT4", values.Quant4);
    SetIfDiffers(line, "IS_QUANT5", values.Quant5);
    if (!HasRecord(*DocumentFDS))
        return;
    const auto fromHeader = [&line, DocumentFDS](const char *lineName, const char *headerName) {
        const QVariant header = DocumentFDS->FieldByName(QLatin1String(headerName)).Value();
        TField &field = line.FieldByName(QLatin1String(lineName));
        // An empty header value never clears what the line already holds.
        if (field.Value() != header && !header.isNull())
            WriteComputed(field, header);
    };
    fromHeader("ACC_ID", "ACC_ID");
    fromHeader("IS_DATE", "RC_DATE");
    fromHeader("IS_TIME", "RC_TIME");
    // While an existing document is edited its lines keep their own kind, unless the series has
    // just been changed.
    if (DocumentFDS->State() != dsEdit || m_seriesJustChanged)
        fromHeader("IS_KIND", "RC_KIND");
}

// Mode 1 calculates the current line and stores the result in its fields; any other mode fills
// just the display fields and leaves the stored ones alone.
void TDocumentLines::CalcLineFields(int mode)
{
    if (m_guards.LineCalc || !m_form.LinesDataSet().Active())
        return;
    TDataSet &line = m_form.LinesDataSet();
    TDocLine values = LineOf(line);
    if (mode == 1) {
        if (line.IsEmpty() && line.State() != dsInsert)
            return;
        {
            // The guard must end with this block: StoreLine needs it so that its writes do not
            // calculate the line again, but ShowLinesTotal below returns without doing anything
            // while LineCalc is held.
            const TGuard guard(m_guards.LineCalc);
            // The typed unit is good for one calculation. Taking it and resetting it in one step
            // keeps a later recalculation from still treating that quantity as freshly typed.
            const TQuantUnit typed = std::exchange(m_typedUnit, TQuantUnit::None);
            CalcLine(values, LineContext(), true, typed);
            StoreLine(line, values);
        }
        // What the window shows as due follows the line being typed, before it is left.
        ShowLinesTotal();
        return;
    }
    // Mode 0: the display fields of the record being computed.
    CalcLine(values, LineContext(), false);
    // The display fields are kept read-only, so the lock is lifted just for the write.
    const auto show = [&line](const char *name, double value) {
        TField &field = line.FieldByName(QLatin1String(name));
        field.SetReadOnly(false);
        field.SetAsFloat(value);
        field.SetReadOnly(true);
    };
    show("AA", line.ActiveRow() + 1);
    show("NPRICE", values.NPrice);
    show("LV1", values.LV1);
    show("NV1", values.NV1);
    show("DISC1", values.Disc1);
    show("NV2", values.NV2);
    show("TOTVAL", values.TotVal);
    // The line's share of the header discount: with 5 percent and a TotVal of 80.00 it shows 4.00.
    show("DISC2", RoundDecimals(MoneyDecimals(), LineContext().HeaderDiscP * values.TotVal / 100));
    show("DISC2P", values.Disc2P);
    show("NDISC2", values.NDisc2);
    show("FV", values.FV);
    show("VATDATA", values.AppliedRate);
}

// A full recount posts the open line, reads the lines from the dataset and replaces m_totals;
// otherwise the last totals are shown again. Mode 1 also writes the header totals, and the lines
// too when the form lets them follow the prices, provided the header is being edited or inserted.
void TDocumentLines::RecalcTotals(int mode, bool full)
{
    TFIBDataSet *StrnFDS = &m_form.LinesDataSet();
    if (m_guards.Totals || m_form.RecalculationSuspended() || !HasRecord(m_form.Header()))
        return;
    const TGuard guard(m_guards.Totals);
    TDataSet &header = m_form.Header();
    const bool editing = header.State() == dsInsert || header.State() == dsEdit;
    if (full && StrnFDS->Active() && (StrnFDS->State() == dsInsert || StrnFDS->State() == dsEdit)) {
        // A line being entered counts once it is posted; one without item waits for its post.
        if (StrnFDS->FieldByName(QStringLiteral("IT_ID")).IsNull())
            full = false;
        else
            StrnFDS->Post();
    }
    if (full && StrnFDS->Active()) {
        const TRowPass pass(*StrnFDS, m_form, true);
        const TLineContext context = LineContext();
        std::vector<TDocLine> lines;
        StrnFDS->First();
        while (!StrnFDS->Eof()) {
            lines.push_back(LineOf(*StrnFDS));
            StrnFDS->Next();
        }
        const bool storeLines = mode == 1 && m_form.LinesFollowPrices();
        TakeLineTotals(lines, context, storeLines);
        // Set here alone, from lines read after the post, because GrossWithLine needs a gross
        // without unposted typing. ShowLinesTotal changes m_totals but leaves this value alone.
        m_postedLinesGross = m_totals.Gross;
        if (storeLines && editing) {
            const TGuard lineCalc(m_guards.LineCalc);
            StrnFDS->First();
            // Results are matched to records by position, so this second pass has to meet the
            // lines in the same order as the first, and the vector must not be sorted or filtered
            // in between.
            for (const TDocLine &values : lines) {
                const TDocLine stored = LineOf(*StrnFDS);
                if (Differs(stored.NetValue, values.NetValue) || Differs(stored.Value, values.Value)
                    || Differs(stored.Disc, values.Disc)) {
                    StoreLine(*StrnFDS, values);
                    // StoreLine may find nothing to write, and then the line is not in edit and
                    // must not be posted.
                    if (StrnFDS->State() == dsEdit || StrnFDS->State() == dsInsert)
                        StrnFDS->Post();
                }
                StrnFDS->Next();
            }
        }
        if (mode == 1 && editing)
            WriteHeaderTotals();
    }
    ShowTotals(editing);
}

void TDocumentLines::TakeLineTotals(std::vector<TDocLine> &lines, const TLineContext &context, bool storeLines)
{
    // Has to be read before m_totals is replaced. It is the amount due, not the gross, that is
    // compared: a gross of 100 with a discount of 10 that becomes 110 with 20 is still 90, and the
    // payment analysis stays.
    const double grossBefore = m_totals.Gross - m_totals.HeaderDisc;
    m_totals = ::RecalcTotals(lines, context, storeLines);
    // The payments typed are analysed again only when what they pay has moved: a recount that
    // changes nothing (a party typed after a refused save) keeps the rows typed.
    if (Differs(grossBefore, m_totals.Gross - m_totals.HeaderDisc))
        m_form.ForgetPaymentAnalysis();
}

void TDocumentLines::WriteHeaderTotals()
{
    TDataSet &header = m_form.Header();
    const THeaderTotals totals = HeaderTotalsOf(m_totals, MoneyDecimals());
    for (int slot = 1; slot <= 8; ++slot) {
        SetIfDiffers(header, QStringLiteral("RC_TOTNV%1").arg(slot).toLatin1().constData(), totals.TotNV[slot - 1]);
        SetIfDiffers(header, QStringLiteral("RC_TOTFV%1").arg(slot).toLatin1().constData(), totals.TotFV[slot - 1]);
    }
    // RC_VALUE is a result here, not something typed. PayableStep stops DiscountFromPayable from
    // deriving a new discount from it, and HeaderDisplay stops PayableFromPercent and
    // HeaderDisplayPercent.
    const TGuard display(m_guards.HeaderDisplay);
    const TGuard payable(m_guards.PayableStep);
    // The payable follows the lines: gross less the header discount the lines carry.
    SetIfDiffers(header, "RC_VALUE", totals.Value);
    if (TField *net = header.FindField(QStringLiteral("RC_NETVAL")))
        net->SetAsFloat(totals.NetVal);
    if (TField *vat = header.FindField(QStringLiteral("RC_FPA")))
        vat->SetAsFloat(totals.Fpa);
}

// Totals the document including the line still being typed, without posting or moving the cursor.
// It gives up unless all records are fetched, since a sum over some of the rows would be written
// to the header as the total.
void TDocumentLines::ShowLinesTotal()
{
    TFIBDataSet *StrnFDS = &m_form.LinesDataSet();
    if (m_guards.Totals || m_guards.LineCalc || m_form.RecalculationSuspended() || !InEdit(m_form.Header())
        || !StrnFDS->Active() || !StrnFDS->AllFetched())
        return;
    const TGuard guard(m_guards.Totals);
    std::vector<TDocLine> lines;
    for (int row = 0; row < StrnFDS->FetchedCount(); ++row)
        lines.push_back(LineAt(*StrnFDS, row));
    TakeLineTotals(lines, LineContext(), false);
    WriteHeaderTotals();
    ShowTotals(true);
}

void TDocumentLines::ShowTotals(bool editing)
{
    TDataSet &header = m_form.Header();
    // Written only when it moves, so that a recount of an untouched document changes nothing.
    if (editing && header.FindField(QStringLiteral("RC_QUANT")))
        SetIfDiffers(header, "RC_QUANT", m_totals.Quantity);
    // The discount shown is the one in the header, which replaces the one the calculation
    // returned. This must come before the footer is drawn, and TakeLineTotals compares against it
    // at the next recount.
    m_totals.HeaderDisc = header.FieldByName(QStringLiteral("RC_DISC")).AsFloat();
    m_showFooter();
}

// Turns a line value into the discount, and where needed the price, that produces it. It does
// nothing when the discount itself was typed, and leaves the line untouched when the calculation
// finds no answer.
void TDocumentLines::LineValueToDiscount(double value)
{
    TFIBDataSet *StrnFDS = &m_form.LinesDataSet();
    if (m_guards.LineValue || m_discountTyped || !StrnFDS->Active())
        return;
    const TGuard guard(m_guards.LineValue);
    TDocLine values = LineOf(*StrnFDS);
    if (!::LineValueToDiscount(values, value, ProgramCalcDecimals()))
        return;
    {
        // Both fields are written before the line is calculated once below; without the guard a
        // calculation could run between them on a new discount and an old price.
        const TGuard calc(m_guards.LineCalc);
        SetIfDiffers(*StrnFDS, "IS_DISCP", values.DiscP);
        SetIfDiffers(*StrnFDS, "IS_PRICE", values.Price);
    }
    m_form.CalcLineFields(1);
}

void TDocumentLines::LineValueToQuantity(double value)
{
    TFIBDataSet *StrnFDS = &m_form.LinesDataSet();
    if (m_guards.LineValue || !StrnFDS->Active())
        return;
    const TGuard guard(m_guards.LineValue);
    TDocLine values = LineOf(*StrnFDS);
    if (!::LineValueToQuantity(values, value, ProgramCalcDecimals()))
        return;
    {
        const TGuard calc(m_guards.LineCalc);
        SetIfDiffers(*StrnFDS, "IS_QUANT", values.Quant);
        SetIfDiffers(*StrnFDS, "IS_DISCP", values.DiscP);
    }
    // Must be set before the call below, which uses it up: it marks the quantity just derived as
    // the leading one.
    m_typedUnit = TQuantUnit::Base;
    m_form.CalcLineFields(1);
}

// Remembers what the line contributes before it is changed, for GrossWithLine to take out again.
// Called after the change, it would remove the wrong amount.
void TDocumentLines::KeepCurrentLineGross(TDataSet &line)
{
    TDocLine values = LineOf(line);
    CalcLine(values, LineContext(), false);
    m_currentLineGross = values.TotVal;
}

// With 100 posted and a line that was 30 and is now 45, the result is 100 - 30 + 45 = 115. A line
// being inserted is not in the posted gross yet, so nothing is taken out and the result is 145.
double TDocumentLines::GrossWithLine(const TDataSet &line, double lineGross) const
{
    const double previous = line.State() == dsInsert ? 0 : m_currentLineGross;
    return m_postedLinesGross - previous + lineGross;
}

// One of three steps in a ring: payable gives discount, discount gives percent, percent gives
// payable. Each holds its own guard while it writes the next field, and the step that finds the
// ring already closed spreads the discount instead of writing. With a gross of 200, a payable of
// 180 gives a discount of 20, then 10 percent, and PayableFromPercent then finds PayableStep held
// and spreads.
void TDocumentLines::DiscountFromPayable()
{
    if (m_form.RecalculationSuspended() || m_guards.PayableStep || m_guards.SlotDistribution || !InEdit(m_form.Header()))
        return;
    if (m_guards.DiscountStep) {
        SpreadHeaderDiscount();
        return;
    }
    const TGuard guard(m_guards.PayableStep);
    const double discount = ::DiscountFromPayable(
        m_totals.Gross, m_form.Header().FieldByName(QStringLiteral("RC_VALUE")).AsFloat(), MoneyDecimals());
    SetIfDiffers(m_form.Header(), "RC_DISC", discount);
}

void TDocumentLines::PercentFromDiscount()
{
    if (m_form.RecalculationSuspended() || m_guards.DiscountStep || !InEdit(m_form.Header()))
        return;
    // PercentStep held means the ring began with the percent, which must stay as typed and not be
    // replaced by one worked back from a rounded discount.
    if (m_guards.PercentStep) {
        SpreadHeaderDiscount();
        return;
    }
    const TGuard guard(m_guards.DiscountStep);
    const double percent
        = ::PercentFromDiscount(m_totals.Gross, m_form.Header().FieldByName(QStringLiteral("RC_DISC")).AsFloat());
    SetIfDiffers(m_form.Header(), "RC_DISCP", percent);
}

void TDocumentLines::PayableFromPercent()
{
    if (m_form.RecalculationSuspended() || m_guards.PercentStep || m_guards.HeaderDisplay || !InEdit(m_form.Header()))
        return;
    if (m_guards.PayableStep) {
        SpreadHeaderDiscount();
        return;
    }
    const TGuard guard(m_guards.PercentStep);
    const double payable = ::PayableFromPercent(
        m_totals.Gross, m_form.Header().FieldByName(QStringLiteral("RC_DISCP")).AsFloat(), MoneyDecimals());
    TField &value = m_form.Header().FieldByName(QStringLiteral("RC_VALUE"));
    // An unchanged payable would not be written, so nothing would carry the ring on; the discount
    // is then spread from here.
    if (Differs(value.AsFloat(), payable))
        WriteComputed(value, payable);
    else
        SpreadHeaderDiscount();
}

// Calculates each line again under the new header percent, posting those that changed, then
// recounts the document. A line still open is posted first, as the pass moves the cursor.
void TDocumentLines::SpreadHeaderDiscount()
{
    TFIBDataSet *StrnFDS = &m_form.LinesDataSet();
    if (m_guards.Spread || !StrnFDS->Active())
        return;
    {
        const TGuard guard(m_guards.Spread);
        const TRowPass pass(*StrnFDS, m_form, false);
        if (StrnFDS->State() == dsEdit || StrnFDS->State() == dsInsert)
            StrnFDS->Post();
        StrnFDS->First();
        while (!StrnFDS->Eof()) {
            m_form.CalcLineFields(1);
            if (StrnFDS->State() == dsEdit)
                StrnFDS->Post();
            StrnFDS->Next();
        }
    }
    // Runs after the block so that the Spread guard and the row pass are released before the
    // recount starts its own pass.
    m_form.RecalcTotals(1, true);
}

// Works the percent out from the stored discount and payable, and returns it even when the header
// is not in edit and so is not written. On false, percent is left unset.
bool TDocumentLines::HeaderDisplayPercent(double &percent)
{
    if (m_guards.HeaderDisplay || !HasRecord(m_form.Header()))
        return false;
    const TGuard guard(m_guards.HeaderDisplay);
    TDataSet &header = m_form.Header();
    const double discount = header.FieldByName(QStringLiteral("RC_DISC")).AsFloat();
    const double value = header.FieldByName(QStringLiteral("RC_VALUE")).AsFloat();
    // Payable plus discount is the gross: 20 / (180 + 20) gives 0.1, shown as 10 percent. A sum of
    // zero gives 0 instead of a division by zero.
    const double x = SignWithTolerance(value + discount) != 0 ? discount / (value + discount) : 0;
    if (InEdit(header))
        SetIfDiffers(header, "RC_DISCP", 100 * x);
    percent = 100 * x;
    return true;
}

// Here the VAT slots of the header lead and the lines follow. SlotDistribution is held throughout
// so that DiscountFromPayable does not read the new RC_VALUE as a discount.
void TDocumentLines::TotalsFromVatSlots()
{
    if (m_guards.SlotDistribution || !InEdit(m_form.Header()))
        return;
    const TGuard guard(m_guards.SlotDistribution);
    std::array<double, 8> net{};
    std::array<double, 8> vat{};
    ReadSlotTotals(m_form.Header(), net, vat);
    SetIfDiffers(m_form.Header(), "RC_VALUE", ::TotalsFromVatSlots(net, vat, MoneyDecimals()));
    DistributeSlotTotals();
}

void TDocumentLines::DistributeSlotTotals()
{
    TFIBDataSet *StrnFDS = &m_form.LinesDataSet();
    if (!StrnFDS->Active())
        return;
    std::array<double, 8> net{};
    std::array<double, 8> vat{};
    ReadSlotTotals(m_form.Header(), net, vat);
    const TRowPass pass(*StrnFDS, m_form, true);
    if (StrnFDS->State() == dsEdit || StrnFDS->State() == dsInsert)
        StrnFDS->Post();
    const TLineContext context = LineContext();
    std::vector<TDocLine> lines;
    StrnFDS->First();
    while (!StrnFDS->Eof()) {
        lines.push_back(LineOf(*StrnFDS));
        // The copy in memory is calculated first, so the distribution starts from current line
        // amounts; the dataset is not touched yet.
        CalcLine(lines.back(), context, false);
        StrnFDS->Next();
    }
    ::DistributeSlotTotals(lines, net, vat, MoneyDecimals());
    // Held to the end, because a calculation set off by these writes would replace the distributed
    // amounts with ones worked out from price and quantity.
    const TGuard lineCalc(m_guards.LineCalc);
    StrnFDS->First();
    for (const TDocLine &values : lines) {
        SetIfDiffers(*StrnFDS, "IS_NETVALUE", values.NetValue);
        SetIfDiffers(*StrnFDS, "IS_VALUE", values.Value);
        SetIfDiffers(*StrnFDS, "IS_DISC", values.Disc);
        if (StrnFDS->State() == dsEdit)
            StrnFDS->Post();
        StrnFDS->Next();
    }
}
