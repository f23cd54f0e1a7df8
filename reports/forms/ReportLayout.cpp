/*
 * Turns a column table into a layout text and back, and does the same for the criteria that may
 * follow it after "$$". A layout starts with report type, row count and items per row, followed by
 * a name, a type code and a value for each item. Encoder and decoder both work from the table in
 * LayoutItems, so names, codes and members are tied together in one place. Decoding merges the
 * saved choices with the window's own columns, which decide what each field is.
 */
#include "ReportLayout.h"

#include <core/numbers/NumberText.h>
#include <core/text/sqlconditions.h>
#include <core/text/textparsers.h>

#include <QCoreApplication>

#include <functional>
#include <map>

namespace {

// These numbers are written into layouts, so changing one makes saved items of that type
// unreadable.
enum TItemCode { icText = 1, icInteger = 2, icBoolean = 3 };

// One item of a layout row: its name, type code and access to the row's member.
struct TLayoutItem
{
    const char *Name;
    TItemCode Code;
    // Exactly one of the three pointers is set, in agreement with Code. The encoder tests Text,
    // then Integer, and takes Boolean for granted after that.
    QString TReportColumn::*Text = nullptr;
    int TReportColumn::*Integer = nullptr;
    bool TReportColumn::*Boolean = nullptr;
    // Comes from the window's own row, never from a layout.
    bool WindowOwned = false;
};

// The item name is the member's own name as text. Renaming a member therefore renames the item,
// and the decoder skips the old name in saved layouts.
#define TEXT_ITEM(name, owned) TLayoutItem{#name, icText, &TReportColumn::name, nullptr, nullptr, owned}
#define INT_ITEM(name, owned) TLayoutItem{#name, icInteger, nullptr, &TReportColumn::name, nullptr, owned}
#define BOOL_ITEM(name, owned) TLayoutItem{#name, icBoolean, nullptr, nullptr, &TReportColumn::name, owned}

const std::vector<TLayoutItem> &LayoutItems()
{
    // A member left out here is not saved and comes back with its default. The order matters only
    // for writing, because reading goes by name. The list is static, so pointers to its entries
    // stay valid.
    static const std::vector<TLayoutItem> items = {
        INT_ITEM(RecId, false),        INT_ITEM(AA, false),           INT_ITEM(CC, false),
        BOOL_ITEM(NUM, true),          TEXT_ITEM(DISPLAYLABEL, false), INT_ITEM(DISPLAYWIDTH, false),
        TEXT_ITEM(DISPLAYFORMAT, false), INT_ITEM(GRP1, false),       INT_ITEM(ORD1, false),
        TEXT_ITEM(FIELDNAME, true),    BOOL_ITEM(ENABLE, false),      TEXT_ITEM(ORIGIN, true),
        BOOL_ITEM(VISIBLE, false),     INT_ITEM(TAG, true),           BOOL_ITEM(CURRENCY, false),
        TEXT_ITEM(DEFAULTEXPRESSION, false), INT_ITEM(FIELDTYPE, true), TEXT_ITEM(TOTALNAME, false),
        TEXT_ITEM(GRPTOTALS, false),   TEXT_ITEM(GRPHEADER, false),   TEXT_ITEM(GRPNEWPAGE, false),
        INT_ITEM(SORT, false),         INT_ITEM(AGR, false),          TEXT_ITEM(GRPCOUNT, false),
        INT_ITEM(CHARTSERIES, false),  INT_ITEM(CHARTSTYLE, false),   TEXT_ITEM(CHARTXVAL, false),
        INT_ITEM(FIELDKIND, false),    BOOL_ITEM(PERM, true)};
    return items;
}

#undef TEXT_ITEM
#undef INT_ITEM
#undef BOOL_ITEM

QString Tr(const char *text)
{
    return QCoreApplication::translate("TReportLoadFrm", text);
}

// Reads the next item of a layout; false once the text is used up.
bool NextItem(qsizetype &pos, const QString &text, QString &value, QChar separator)
{
    // When this returns false, value keeps what it held before.
    if (pos >= text.size())
        return false;
    // A line end ends an item without being passed: step over it.
    while (pos < text.size() && (text.at(pos) == u'\r' || text.at(pos) == u'\n'))
        ++pos;
    if (pos >= text.size())
        return false;
    NextCsvToken(pos, text, value, separator);
    return true;
}

int IntegerItem(const QString &value)
{
    // A value that is no number reads as 0; a sign is allowed, as the encoder writes -1 and -2.
    if (!IsSignedNumericText(value, false, true))
        return 0;
    // A number too large for int, such as 3000000000, also reads as 0.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

} // namespace

QStringList LayoutItemNames()
{
    QStringList names;
    for (const TLayoutItem &item : LayoutItems())
        names.append(QString::fromLatin1(item.Name));
    return names;
}

QString EncodeLayout(int reportType, const TReportColumns &columns)
{
    const std::vector<TLayoutItem> &items = LayoutItems();
    QString text;
    // A separator follows each value, the last one included, so an empty last value is still there
    // to be read.
    auto add = [&text](const QString &value) { text += value + LayoutSeparator; };
    add(QString::number(reportType));
    add(QString::number(columns.size()));
    add(QString::number(items.size()));
    int recId = 0;
    for (const TReportColumn &source : columns) {
        // The row is copied so that renumbering does not change the caller's table.
        TReportColumn column = source;
        // The record number follows the table's order, as a memory table numbers its rows.
        column.RecId = ++recId;
        for (const TLayoutItem &item : items) {
            add(QString::fromLatin1(item.Name));
            add(QString::number(int(item.Code)));
            if (item.Text)
                add(column.*item.Text);
            else if (item.Integer)
                add(QString::number(column.*item.Integer));
            else
                add(column.*item.Boolean ? QStringLiteral("T") : QStringLiteral("F"));
        }
    }
    return text;
}

QString LayoutWithCriteria(const QString &layout, const QString &criteria)
{
    // Without criteria there is no marker, which SplitLayoutText reads back as empty criteria.
    return criteria.isEmpty() ? layout : layout + u"$$" + criteria;
}

void SplitLayoutText(const QString &text, QString &layout, QString &criteria)
{
    // The first marker splits the text, so the criteria may hold "$$" themselves. "L$$C" gives "L"
    // and "C".
    const qsizetype marker = text.indexOf(u"$$");
    layout = marker < 0 ? text : text.left(marker);
    criteria = marker < 0 ? QString() : text.mid(marker + 2);
}

TLayoutError DecodeLayout(const QString &text, int reportType, const TReportColumns &windowColumns,
                          TReportColumns &columns)
{
    if (text.isEmpty())
        return TLayoutError::Empty;
    // Texts written by this program hold the separator 30 and are read by it, whatever commas their
    // values hold; older texts without it were separated by commas.
    const bool commaText = !text.contains(LayoutSeparator) && text.contains(u',') && !text.contains(u"IIF")
                           && !text.contains(u"ROUND");
    // IIF and ROUND take arguments separated by commas, so a text that holds one of them is not
    // split at commas.
    const QChar separator = commaText ? QChar(u',') : LayoutSeparator;
    qsizetype pos = 0;
    QString value;
    NextItem(pos, text, value, separator);
    const int type = IntegerItem(value);
    NextItem(pos, text, value, separator);
    const int rows = IntegerItem(value);
    NextItem(pos, text, value, separator);
    const int fields = IntegerItem(value);
    // Tested before the check for missing rows, so a layout of another report is named as such
    // even when only its header is there. A first item that is no number counts as type 0.
    if (type != reportType)
        return TLayoutError::OtherReport;
    if (pos >= text.size())
        return TLayoutError::HeaderOnly;

    // Keys are upper-cased, as are the names looked up, so "RecId" and "RECID" are the same item.
    std::map<QString, const TLayoutItem *> items;
    for (const TLayoutItem &item : LayoutItems())
        items.emplace(QString::fromLatin1(item.Name).toUpper(), &item);
    // Rows are collected here and moved to columns at the very end. An error return leaves columns
    // untouched, and the caller may pass one table as both windowColumns and columns.
    TReportColumns decoded;
    // Stops at the end of the text too, so a row count that is too high adds no empty rows.
    for (int row = 0; row < rows && pos < text.size(); ++row) {
        TReportColumn column;
        for (int field = 0; field < fields; ++field) {
            QString name;
            QString code;
            if (!NextItem(pos, text, name, separator))
                break;
            NextItem(pos, text, code, separator);
            NextItem(pos, text, value, separator);
            const auto found = items.find(name.toUpper());
            // Name, code and value have been read by now, so skipping an unknown item keeps the
            // reading in step.
            if (found == items.end())
                continue;
            const TLayoutItem &item = *found->second;
            // The saved code must agree with the member's kind; otherwise the value is dropped and
            // the default stays.
            const int typeCode = IntegerItem(code);
            if (typeCode == icText && item.Text)
                column.*item.Text = value;
            else if (typeCode == icInteger && item.Integer)
                column.*item.Integer = IntegerItem(value);
            else if (typeCode == icBoolean && item.Boolean)
                column.*item.Boolean = FlagValue(value);
        }
        // A saved row whose field the window does not have, or that has no name, is left out.
        // Window columns that the layout does not mention are not added.
        const TReportColumn *own = FindColumn(windowColumns, column.FIELDNAME);
        if (!own)
            continue;
        // Name, expression, type and the other window-owned members replace whatever the layout
        // said about them.
        for (const TLayoutItem &item : LayoutItems()) {
            if (!item.WindowOwned)
                continue;
            if (item.Text)
                column.*item.Text = own->*item.Text;
            else if (item.Integer)
                column.*item.Integer = own->*item.Integer;
            else
                column.*item.Boolean = own->*item.Boolean;
        }
        // A counter stays a counter; any other column takes an aggregate of the list.
        if (own->AGR == -1 || column.AGR < 0 || column.AGR > 5)
            column.AGR = own->AGR == -1 ? -1 : 0;
        // Numbers the kept rows anew: if the second of three is dropped, the others get 1 and 2.
        column.RecId = int(decoded.size()) + 1;
        decoded.push_back(column);
    }
    columns = std::move(decoded);
    return TLayoutError::None;
}

QString LayoutErrorText(TLayoutError error)
{
    switch (error) {
    case TLayoutError::None:
        return {};
    case TLayoutError::OtherReport:
        return Tr("Αποτυχία Φόρτωσης") + u'\n' + Tr("Το αρχείο αφορά διαφορετική εκτύπωση");
    // An empty text and a header without rows share the plain failure message.
    default:
        return Tr("Αποτυχία Φόρτωσης");
    }
}

QString EncodeCriteria(const QList<TLayoutCriterion> &criteria)
{
    if (criteria.isEmpty())
        return {};
    // The count comes first, then three items per criterion. One criterion with value A,B, row 2
    // and operator 1 gives 1,"A,B",2,1.
    QString text = QString::number(criteria.size());
    for (const TLayoutCriterion &criterion : criteria) {
        QString value = criterion.Value;
        // A quote inside a value needs no quoting unless there is a comma too, because the decoder
        // gives quotes a meaning only at the start of an item.
        if (value.contains(u',') || value.startsWith(u'"'))
            value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
        text += u',' + value + u',' + QString::number(criterion.FieldRow) + u','
                + QString::number(criterion.OperatorIndex);
    }
    return text;
}

QList<TLayoutCriterion> DecodeCriteria(const QString &text)
{
    // Comma-separated items; an item in double quotes may hold commas ("" is one quote).
    // Apostrophes stay as they are: they are part of the values typed.
    QStringList items;
    qsizetype pos = 0;
    // The equal sign lets a trailing comma yield a last empty item. Setting pos to size + 1 is
    // what ends the loop.
    while (pos <= text.size()) {
        QString item;
        if (pos < text.size() && text.at(pos) == u'"') {
            for (++pos; pos < text.size(); ++pos) {
                if (text.at(pos) == u'"') {
                    // Two quotes in a row stand for one and do not end the item. If the closing
                    // quote is missing, the item runs to the end of the text.
                    if (pos + 1 < text.size() && text.at(pos + 1) == u'"') {
                        item += u'"';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text.at(pos);
            }
            // Anything between the closing quote and the next comma is skipped.
            const qsizetype comma = text.indexOf(u',', pos);
            pos = comma < 0 ? text.size() + 1 : comma + 1;
        } else {
            const qsizetype comma = text.indexOf(u',', pos);
            // Unquoted items lose their outer spaces; quoted ones keep them. A length of -1 takes
            // the rest of the text.
            item = text.mid(pos, comma < 0 ? -1 : comma - pos).trimmed();
            pos = comma < 0 ? text.size() + 1 : comma + 1;
        }
        items.append(item);
    }
    QList<TLayoutCriterion> criteria;
    const int count = items.isEmpty() ? 0 : IntegerItem(items.at(0).trimmed());
    // Criterion i uses items 3i+1 to 3i+3, so an incomplete last one is dropped. With a count of 2
    // but only 6 items, the second would need item 6 and the loop stops after the first.
    for (int i = 0; i < count && 3 * i + 3 < items.size(); ++i) {
        TLayoutCriterion criterion;
        criterion.Value = items.at(3 * i + 1);
        criterion.FieldRow = IntegerItem(items.at(3 * i + 2).trimmed());
        criterion.OperatorIndex = IntegerItem(items.at(3 * i + 3).trimmed());
        criteria.append(criterion);
    }
    return criteria;
}

QString QuoteList(const QString &list)
{
    QStringList items;
    // Each comma splits, so a code cannot contain one. Blank entries are dropped: "a, b,,c" gives
    // three quoted codes, and an empty list gives an empty string.
    for (const QString &item : list.split(u',')) {
        const QString code = item.trimmed();
        if (!code.isEmpty())
            items.append(SqlQuoted(code));
    }
    return items.join(u',');
}
