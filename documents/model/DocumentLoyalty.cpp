/*
 * Carries a document's values between its header and line datasets and the loyalty engine. A run
 * copies the lines into a list in walking order, lets the engine change that list and the header
 * values in memory, then walks the lines again and writes back by row position. Both walks must
 * therefore meet the same rows in the same order. No field is written until the engine has
 * reported a result to write.
 */
#include "DocumentLoyalty.h"

#include <core/data/dataset.h>
#include <core/data/field.h>

using namespace Qt::StringLiterals;

namespace {

double Number(const TDataSet &set, const QString &name)
{
    const TField *field = set.FindField(name);
    return field && !field->IsNull() ? field->AsFloat() : 0;
}

void Write(TDataSet &set, const QString &name, const QVariant &value)
{
    TField *field = set.FindField(name);
    if (!field)
        return;
    // Only a browsing dataset is switched to edit; one already in edit or insert takes the value
    // into the change under way.
    if (set.State() == dsBrowse)
        set.Edit();
    field->SetValue(value);
}

// Walks the lines with the controls disabled and the current line kept.
template <typename Step>
void WalkLines(TDataSet &lines, Step step)
{
    if (!lines.Active())
        return;
    // A pending change is posted first, so the bookmark below is taken on a posted row.
    if (lines.State() != dsBrowse)
        lines.Post();
    const TBookmark current = lines.Bookmark();
    lines.DisableControls();
    try {
        int row = 0;
        for (lines.First(); !lines.Eof(); lines.Next())
            step(row++);
        if (lines.BookmarkValid(current))
            lines.GotoBookmark(current);
    } catch (...) {
        // The controls are enabled again on failure too, or they would stay disabled; the current
        // line is not restored on this path.
        lines.EnableControls();
        throw;
    }
    lines.EnableControls();
}

} // namespace

TLoyaltyHeader ReadLoyaltyHeader(const TDataSet &header)
{
    TLoyaltyHeader values;
    values.Value = Number(header, u"RC_VALUE"_s);
    values.Disc = Number(header, u"RC_DISC"_s);
    values.DiscP = Number(header, u"RC_DISCP"_s);
    values.PtDeb = Number(header, u"RC_PTDEB"_s);
    values.PtDeb2 = Number(header, u"RC_PTDEB2"_s);
    values.PtCred = Number(header, u"RC_PTCRED"_s);
    return values;
}

bool RunLoyaltyOnDataSets(TLoyaltyEngine &engine, bool hasCard, TDataSet &header, TDataSet &lines, bool finalRun)
{
    if (engine.PresentApplied() || !hasCard)
        return false;
    QList<TLoyaltyLine> values;
    WalkLines(lines, [&](int) {
        TLoyaltyLine line;
        if (const TField *barcode = lines.FindField(u"IT_BARCODE"_s))
            line.Barcode = barcode->AsString();
        line.ItemPoints = Number(lines, u"IP_POINT"_s);
        line.Quant = Number(lines, u"IS_QUANT"_s);
        line.Price = Number(lines, u"IS_PRICE"_s);
        line.DiscP = Number(lines, u"IS_DISCP"_s);
        line.LineValue = Number(lines, u"LINEVAL"_s);
        line.Discounted = Number(lines, u"DS"_s) != 0;
        line.Highlighted = Number(lines, u"HL"_s) != 0;
        values.append(line);
    });
    TLoyaltyHeader head = ReadLoyaltyHeader(header);
    if (!engine.Recalc(hasCard, head, values, finalRun))
        return false;
    WalkLines(lines, [&](int row) {
        if (row >= values.size())
            return;
        const TLoyaltyLine &line = values.at(row);
        // A mark is written only when the list has it set and the row still shows 0: a line read
        // with HL 1 is not edited again for it.
        const bool highlight = line.Highlighted && Number(lines, u"HL"_s) == 0;
        const bool discounted = line.Discounted && Number(lines, u"DS"_s) == 0;
        if (!line.DiscPWritten && !highlight && !discounted)
            return;
        if (line.DiscPWritten)
            Write(lines, u"IS_DISCP"_s, line.DiscP);
        if (highlight)
            Write(lines, u"HL"_s, 1);
        if (discounted)
            Write(lines, u"DS"_s, 1);
        // Posts before the walk moves on; the state is still browse when the dataset lacks the
        // fields, as Write then returns before Edit.
        if (lines.State() != dsBrowse)
            lines.Post();
    });
    // The header is left in edit state with the new values; nothing here posts it.
    Write(header, u"RC_PTDEB"_s, head.PtDeb);
    Write(header, u"RC_PTDEB2"_s, head.PtDeb2);
    if (head.DiscWritten)
        Write(header, u"RC_DISC"_s, head.Disc);
    if (head.DiscPWritten)
        Write(header, u"RC_DISCP"_s, head.DiscP);
    return true;
}

bool ApplyPresentToHeader(TLoyaltyEngine &engine, const TPresent &present, TDataSet &header)
{
    TLoyaltyHeader head = ReadLoyaltyHeader(header);
    if (!engine.ApplyPresent(present, head))
        return false;
    Write(header, u"RC_PTCRED"_s, head.PtCred);
    Write(header, u"RC_DISC"_s, head.Disc);
    return true;
}
