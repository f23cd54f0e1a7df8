#pragma once

#include "DocumentSeriesSettings.h"

#include <documents/model/DocumentCalculator.h>

#include <functional>

class TDataSet;
class TField;
class TFIBDataSet;

// What the lines' arithmetic reads of the form that holds it and calls on it: the header and
// the lines, the series, whether the lines follow their prices, the form's recalculation
// (suspended or not, the totals and a line's fields as the form's descendants extend them),
// the form's own dataset handlers switched off during a pass over the lines, and the payments'
// analysis forgotten when what they pay moved. The entry form implements it; nothing else of
// the form is within the lines' reach.
class TDocumentLinesFace
{
public:
    virtual TDataSet &Header() const = 0;
    virtual TFIBDataSet &LinesDataSet() const = 0;
    virtual const TDocSeriesSettings &Series() const = 0;
    virtual bool LinesFollowPrices() const = 0;
    virtual bool RecalculationSuspended() const = 0;
    virtual void RecalcTotals(int mode, bool full) = 0;
    virtual void CalcLineFields(int mode) = 0;
    virtual bool HandlersOff() const = 0;
    virtual void SetHandlersOff(bool off) = 0;
    virtual void ForgetPaymentAnalysis() = 0;

protected:
    ~TDocumentLinesFace() = default;
};

// The arithmetic of a document entry form's lines (StrnFDS over ITEMSALE) and its header:
// a line as the calculator sees it and its stored results written back, the totals of the
// lines with the eight VAT slots written into the header, the payable / discount / percent
// cycle and the VAT analysis spread over the lines. The form holds one, hands it its face
// (TDocumentLinesFace) and calls it by name; what it keeps (the totals, the gross of the
// posted lines and of the line at the cursor, the unit typed last and the re-entry guards of
// its steps) is its own.
class TDocumentLines
{
public:
    // showFooter: the form's footer shows the totals.
    TDocumentLines(TDocumentLinesFace &form, std::function<void()> showFooter);
    TDocumentLines(const TDocumentLines &) = delete;
    TDocumentLines &operator=(const TDocumentLines &) = delete;

    // A new document: no totals.
    void Clear();
    const TDocTotals &Totals() const { return m_totals; }

    // The current line as the calculator sees it, and the context of the header.
    TDocLine LineOf(TDataSet &line) const;
    TLineContext LineContext() const;
    // The lines' display fields (mode 0) or the stored results of the current line (mode 1).
    void CalcLineFields(int mode);
    // mode 1 stores into the records, 0 fills the display fields; full: over all lines,
    // else only the header figures from the last pass.
    void RecalcTotals(int mode, bool full);
    // The totals of the lines as they stand, the one being typed included, shown in the header
    // and the footer without posting it or moving through the lines: what the window shows as
    // due is what its lines add up to at every moment.
    void ShowLinesTotal();
    // Line value typed: the discount (or with quantity from value the quantity) that gives it.
    void LineValueToDiscount(double value);
    void LineValueToQuantity(double value);
    // A discount typed into the line: the line value typed next keeps it.
    void SetDiscountTyped(bool typed) { m_discountTyped = typed; }
    // The unit whose quantity was typed (TQuantUnit), taken by the next computation of the line.
    void SetTypedUnit(TQuantUnit unit) { m_typedUnit = unit; }
    // The series has just changed: the lines take the header's kind at their next computation.
    void SetSeriesJustChanged(bool changed) { m_seriesJustChanged = changed; }
    // Runs write, which puts what an item step computed into the current line, without the
    // line being computed again on the way.
    void WithoutRecalc(const std::function<void()> &write);
    // A computation of the line is under way; a pass over the lines is under way.
    bool CalculatingLine() const { return m_guards.LineCalc; }
    bool PassUnderWay() const { return m_guards.Totals || m_guards.Spread || m_guards.SlotDistribution; }
    bool TotalsUnderWay() const { return m_guards.Totals; }

    // Keeps the gross of line, the cursor's, for the negative-total check of its next post.
    void KeepCurrentLineGross(TDataSet &line);
    // The gross of the posted lines with line counted at lineGross instead of as it was posted.
    double GrossWithLine(const TDataSet &line, double lineGross) const;

    // The payable / discount / percent cycle: each step looks at the guard of the step its
    // own result triggers; when that one already runs the chain has gone round and the
    // percent is spread over the lines instead.
    void DiscountFromPayable();
    void PercentFromDiscount();
    void PayableFromPercent();
    // The header's discount percent from the payable and the discount, written into the
    // header while it is edited; false while it is being written already.
    bool HeaderDisplayPercent(double &percent);
    // RC_VALUE from the slot totals and the slot totals spread over the lines (after the VAT analysis).
    void TotalsFromVatSlots();

private:
    // Row row of line as the calculator sees it, without moving to it (the line being typed
    // gives its pending values).
    TDocLine LineAt(TDataSet &line, int row) const;
    static TDocLine LineFrom(const std::function<double(const char *name)> &value, const QString &vatCode, int kindId,
                             const TDocKind &kind);
    // Writes the stored results of a calculated line into the current record.
    void StoreLine(TDataSet &line, const TDocLine &values);
    // The totals of lines taken (the payments to be analysed again when what they pay moved),
    // written into the header, shown in the footer.
    void TakeLineTotals(std::vector<TDocLine> &lines, const TLineContext &context, bool storeLines);
    void WriteHeaderTotals();
    void ShowTotals(bool editing);
    void SpreadHeaderDiscount();
    void DistributeSlotTotals();

    struct TGuards
    {
        bool Totals = false;
        bool PayableStep = false;
        bool DiscountStep = false;
        bool PercentStep = false;
        bool Spread = false;
        bool SlotDistribution = false;
        bool HeaderDisplay = false;
        bool LineValue = false;
        bool LineCalc = false;
    };

    TDocumentLinesFace &m_form;
    std::function<void()> m_showFooter;
    TDocTotals m_totals;
    TGuards m_guards;
    TQuantUnit m_typedUnit = TQuantUnit::None;
    bool m_discountTyped = false;
    bool m_seriesJustChanged = false;
    // The gross of the line at the cursor as the document counts it (as it was posted), which
    // the negative-total check replaces by the line's new gross.
    double m_currentLineGross = 0;
    // The gross of the lines as posted, from the last full pass: the footer's live total also
    // counts the line being typed, which the negative-total check replaces by its new value.
    double m_postedLinesGross = 0;
};
