/*
 * Converts a label design to and from its stored text and works out how labels fit on a page. The
 * text is a series of lines: a page section, a card section, then one section per object, each
 * holding key=value lines between an opening and a closing tag. LabelDesignText writes it through
 * TTextWriter, and ReadLabelDesign finds the values again by key, so a key changed on one side
 * must change on the other. The database functions fetch the same text by label id, decoded from
 * the Windows Greek code page.
 */
#include "LabelDesign.h"

#include "core/data/DataMod.h"
#include "core/data/dataset.h"
#include "core/data/field.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"
#include "core/numbers/NumberText.h"
#include "core/text/codepages.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Written after each line whatever the platform; LabelTextLines accepts a bare line feed as well.
const QString Crlf = QStringLiteral("\r\n");

// The index is the numeric value of TLabelBarcodeType, both when writing and when reading, so the
// order must follow that enum.
constexpr std::array<const char *, 10> BarcodeTypeNames = {"bcUPC_A",   "bcUPC_E",   "bcEAN_8",  "bcEAN_13",
                                                           "bcInterleaved2of5", "bcCodabar", "bcCode11",
                                                           "bcCode39",  "bcCode93",  "bcCode128"};

// IsTrue compares with exactly this lower-case "true".
QString Bool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Writes a comma as decimal separator whatever the locale, so 2.5 becomes "2,5".
QString Decimal(double value) { return FloatToStrWithSeparator(value, QLatin1Char(',')); }

QString AlignmentName(TLabelAlignment alignment)
{
    switch (alignment) {
    case TLabelAlignment::Right:
        return QStringLiteral("right");
    case TLabelAlignment::Center:
        return QStringLiteral("center");
    case TLabelAlignment::Left:
        break;
    }
    return QStringLiteral("left");
}

// Collects the text line by line. A value runs to the end of its line, so it must not contain a
// line break, while an equals sign is harmless because the reader splits at the first one.
class TTextWriter
{
public:
    void Line(const QString &line) { m_text += line + Crlf; }
    void Value(const char *key, const QString &value) { Line(QLatin1String(key) + QLatin1Char('=') + value); }
    void Value(const char *key, int value) { Value(key, QString::number(value)); }
    // Has its own name because a bool given to Value would choose the int overload and write 1
    // instead of true.
    void Flag(const char *key, bool value) { Value(key, Bool(value)); }
    // Kept apart from Value for the same reason: a double would be turned into an int there and
    // lose its fraction.
    void Number(const char *key, double value) { Value(key, Decimal(value)); }
    QString Text() const { return m_text; }

private:
    QString m_text;
};

void WriteFontStyle(TTextWriter &out, const TLabelFont &font)
{
    out.Flag("fontbold", font.Bold);
    out.Flag("fontunderline", font.Underline);
    out.Flag("fontitalic", font.Italic);
    // ReadObject asks for "fontstrikeout"; the two meet because LabelTextValue ignores case in
    // keys.
    out.Flag("fontStrikeOut", font.StrikeOut);
}

void WriteText(TTextWriter &out, const TLabelObject &object)
{
    out.Value("caption", object.Text);
    out.Value("top", object.Top);
    out.Value("left", object.Left);
    out.Value("width", object.Width);
    out.Value("height", object.Height);
    out.Value("color", object.Color);
    out.Value("alignment", AlignmentName(object.Alignment));
    out.Value("font", object.Font.Name);
    out.Value("fontsize", object.Font.Size);
    out.Value("fontcolor", object.Font.Color);
    WriteFontStyle(out, object.Font);
    out.Flag("transparent", object.Transparent);
    // Only database labels carry this line, and ReadObject reads it back for them alone.
    if (object.Kind == TLabelObjectKind::DbLabel)
        out.Value("decimal", object.Decimals);
}

// Height comes before width here, the other way round from WriteText. ReadObject looks values up
// by key, so either order reads the same.
void WriteBoxTopLeftHeightWidth(TTextWriter &out, const TLabelObject &object)
{
    out.Value("top", object.Top);
    out.Value("left", object.Left);
    out.Value("height", object.Height);
    out.Value("width", object.Width);
}

// These names must equal those in the openers table of ReadLabelDesign, or a written section is
// not found again.
const char *SectionName(TLabelObjectKind kind)
{
    switch (kind) {
    case TLabelObjectKind::Label:
        return "label";
    case TLabelObjectKind::DbLabel:
        return "dblabel";
    case TLabelObjectKind::Barcode:
        return "barcode";
    case TLabelObjectKind::Photo:
        return "photo";
    case TLabelObjectKind::Image:
        return "image";
    }
    return "label";
}

// Writes one whole section. The object's Text goes out as "caption" for labels and as "picture"
// for barcodes and images, and ReadObject makes the same choice.
void WriteObject(TTextWriter &out, const TLabelObject &object)
{
    const QString name = QLatin1String(SectionName(object.Kind));
    out.Line(QLatin1Char('<') + name + QLatin1Char('>'));
    switch (object.Kind) {
    case TLabelObjectKind::Label:
    case TLabelObjectKind::DbLabel:
        WriteText(out, object);
        break;
    case TLabelObjectKind::Barcode:
        out.Value("type", LabelBarcodeTypeName(object.BarcodeType));
        out.Flag("showcode", object.ShowCode);
        out.Flag("tallguardbars", object.TallGuardBars);
        out.Flag("addcheckchar", object.AddCheckChar);
        WriteBoxTopLeftHeightWidth(out, object);
        out.Value("picture", object.Text);
        out.Value("bgcolor", object.Color);
        out.Value("barcolor", object.BarColor);
        out.Value("font", object.Font.Name);
        out.Value("fontsize", object.Font.Size);
        out.Value("fontcolor", object.Font.Color);
        WriteFontStyle(out, object.Font);
        break;
    case TLabelObjectKind::Photo:
    case TLabelObjectKind::Image:
        out.Flag("stretch", object.Stretch);
        out.Flag("center", object.Center);
        WriteBoxTopLeftHeightWidth(out, object);
        out.Value("picture", object.Text);
        // Only images have a background flag, kept as "1" or "0" under "tag"; photos get no such
        // line.
        if (object.Kind == TLabelObjectKind::Image)
            out.Value("tag", object.Background ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    }
    out.Line(QStringLiteral("</") + name + QLatin1Char('>'));
}

bool IsTrue(const QString &value) { return value == QLatin1String("true"); }

// Builds an object from the lines between its tags. The box and font are read for each kind; a key
// that is absent gives 0, an empty string or false, so photos and images simply end up with an
// empty font.
TLabelObject ReadObject(TLabelObjectKind kind, const QStringList &body)
{
    const auto value = [&body](const char *key) { return LabelTextValue(body, QLatin1String(key)); };
    const auto whole = [&value](const char *key) { return LabelWholeValue(value(key)); };
    TLabelObject object;
    object.Kind = kind;
    object.Top = whole("top");
    object.Left = whole("left");
    object.Width = whole("width");
    object.Height = whole("height");
    object.Font.Name = value("font");
    object.Font.Size = whole("fontsize");
    object.Font.Color = whole("fontcolor");
    object.Font.Bold = IsTrue(value("fontbold"));
    object.Font.Underline = IsTrue(value("fontunderline"));
    object.Font.Italic = IsTrue(value("fontitalic"));
    object.Font.StrikeOut = IsTrue(value("fontstrikeout"));
    switch (kind) {
    case TLabelObjectKind::Label:
    case TLabelObjectKind::DbLabel: {
        object.Text = value("caption");
        object.Color = whole("color");
        const QString alignment = value("alignment");
        // "left" and unknown words match neither test and leave the alignment that a new
        // TLabelObject starts with.
        if (alignment == QLatin1String("right"))
            object.Alignment = TLabelAlignment::Right;
        else if (alignment == QLatin1String("center"))
            object.Alignment = TLabelAlignment::Center;
        object.Transparent = IsTrue(value("transparent"));
        if (kind == TLabelObjectKind::DbLabel)
            object.Decimals = value("decimal");
        break;
    }
    case TLabelObjectKind::Barcode: {
        const QString type = value("type");
        // An unknown name matches no entry and leaves the object's initial barcode type.
        for (size_t i = 0; i < BarcodeTypeNames.size(); ++i) {
            if (type == QLatin1String(BarcodeTypeNames[i]))
                object.BarcodeType = TLabelBarcodeType(i);
        }
        object.ShowCode = IsTrue(value("showcode"));
        object.TallGuardBars = IsTrue(value("tallguardbars"));
        object.AddCheckChar = IsTrue(value("addcheckchar"));
        object.Text = value("picture");
        object.Color = whole("bgcolor");
        object.BarColor = whole("barcolor");
        break;
    }
    case TLabelObjectKind::Photo:
    case TLabelObjectKind::Image:
        object.Stretch = IsTrue(value("stretch"));
        object.Center = IsTrue(value("center"));
        object.Text = value("picture");
        // The kind is tested as well, so a "tag" line in a photo section has no effect.
        object.Background = kind == TLabelObjectKind::Image && value("tag") == QLatin1String("1");
        break;
    }
    return object;
}

} // namespace

// The type is used as an array index without a range check, so it must be one of the ten values
// the table covers.
QString LabelBarcodeTypeName(TLabelBarcodeType type)
{
    return QLatin1String(BarcodeTypeNames[size_t(type)]);
}

// Writes the page and card sections first and then the objects in the order they have in the
// design; ReadLabelDesign restores them in that same order.
QString LabelDesignText(const TLabelDesign &design)
{
    TTextWriter out;
    const TLabelPage &page = design.Page;
    out.Line(QStringLiteral("<page>"));
    out.Value("pagetypecombo", page.PaperType);
    out.Value("pdcbox", page.Orientation);
    out.Number("interleave", page.RowGap);
    out.Number("wcolspinedit", page.ColumnGap);
    out.Number("pwidth", page.Width);
    out.Number("plength", page.Length);
    // Columns is a double in the page record but is stored whole, 3.7 as "3", because
    // LabelPrintColumns accepts digits only.
    out.Value("colspinedit", int(std::trunc(page.Columns)));
    out.Number("tmargin", page.TopMargin);
    out.Number("bmargin", page.BottomMargin);
    out.Number("lmargin", page.LeftMargin);
    out.Number("rmargin", page.RightMargin);
    out.Line(QStringLiteral("</page>"));
    out.Line(QStringLiteral("<card>"));
    out.Number("labelheightspinedit", page.LabelHeight);
    out.Flag("framecbox", page.Frame);
    out.Line(QStringLiteral("</card>"));
    for (const TLabelObject &object : design.Objects)
        WriteObject(out, object);
    return out.Text();
}

// Splits stored text into lines without their line ends: "a\r\nb\r\n" first gives "a\r", "b\r" and
// an empty part, and ends as "a" and "b". Empty text gives an empty list. Blank lines inside the
// text are kept.
QStringList LabelTextLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // The text ends with a line end: no line follows it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// Answers what follows the first equals sign of the first line with that key, so "caption=A=B"
// gives "A=B". Later lines with the same key are ignored, and a missing key can't be told from an
// empty value.
QString LabelTextValue(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && QStringView(line).left(equals).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

// Accepts plain digits only: a sign, a blank or a decimal separator makes the whole value 0. The
// limit is the largest int, so 2147483647 is kept and 2147483648 becomes 0.
int LabelWholeValue(const QString &value)
{
    if (value.isEmpty())
        return 0;
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    // Read as 64 bits so that a number just above the int range can be compared; a longer one
    // fails the conversion and clears ok.
    const qlonglong number = value.toLongLong(&ok);
    return ok && number <= std::numeric_limits<int>::max() ? int(number) : 0;
}

// Text that is not a signed number counts as 0. The text is tested before it is converted, and a
// result that is infinite or not a number becomes 0 too, so the page arithmetic starts from finite
// values.
double LabelDecimalValue(const QString &value)
{
    if (!IsSignedNumericText(value, true, true))
        return 0;
    const double number = TextToFloat(value);
    return std::isfinite(number) ? number : 0;
}

// Gets the column count straight from the text, without building the whole design. Text without
// that key gives 0.
int LabelPrintColumns(const QString &text)
{
    return LabelWholeValue(LabelTextValue(LabelTextLines(text), QStringLiteral("colspinedit")));
}

// Never fails on bad text: missing or unreadable page values become 0 or false, and lines outside
// known sections are passed over. Page and card values are searched in the whole text, not just in
// their sections, so their keys must stay different from the object keys.
TLabelDesign ReadLabelDesign(const QString &text)
{
    const QStringList lines = LabelTextLines(text);
    const auto decimal = [&lines](const char *key) { return LabelDecimalValue(LabelTextValue(lines, QLatin1String(key))); };
    TLabelDesign design;
    TLabelPage &page = design.Page;
    page.PaperType = LabelWholeValue(LabelTextValue(lines, QStringLiteral("pagetypecombo")));
    page.Orientation = LabelWholeValue(LabelTextValue(lines, QStringLiteral("pdcbox")));
    page.RowGap = decimal("interleave");
    page.ColumnGap = decimal("wcolspinedit");
    page.Width = decimal("pwidth");
    page.Length = decimal("plength");
    page.Columns = decimal("colspinedit");
    page.TopMargin = decimal("tmargin");
    page.BottomMargin = decimal("bmargin");
    page.LeftMargin = decimal("lmargin");
    page.RightMargin = decimal("rmargin");
    page.LabelHeight = decimal("labelheightspinedit");
    page.Frame = IsTrue(LabelTextValue(lines, QStringLiteral("framecbox")));

    static const std::array<std::pair<const char *, TLabelObjectKind>, 5> openers = {{
        {"label", TLabelObjectKind::Label},
        {"image", TLabelObjectKind::Image},
        {"barcode", TLabelObjectKind::Barcode},
        {"dblabel", TLabelObjectKind::DbLabel},
        {"photo", TLabelObjectKind::Photo},
    }};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const auto &[name, kind] : openers) {
            // The whole line has to equal the tag, case included. A caption that reads "<label>"
            // does no harm, since its line starts with "caption=".
            if (lines[i] != QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>'))
                continue;
            const QString closing = QStringLiteral("</") + QLatin1String(name) + QLatin1Char('>');
            // Without a closing tag the rest can't be told apart, so reading stops and the objects
            // found so far are kept.
            const qsizetype end = lines.indexOf(closing, i + 1);
            if (end < 0)
                return design;
            // Takes only the lines between the tags: an opening at 13 and a closing at 30 give the
            // 16 lines from 14 to 29. That keeps the keys of one object from being found for
            // another.
            design.Objects.append(ReadObject(kind, lines.mid(i + 1, end - i - 1)));
            // Stands on the closing tag; the loop's own increment then moves to the line after it.
            i = end;
            break;
        }
    }
    return design;
}

// Shares what is left of the page width after the margins and the gaps between columns. Width 210,
// margins of 5 and 5, 3 columns and a gap of 4 give (210 - 10 - 8) / 3 = 64. Fewer than one whole
// column gives 0, which also avoids a division by zero.
double LabelWidth(const TLabelPage &page)
{
    const int columns = int(std::trunc(page.Columns));
    if (columns <= 0)
        return 0;
    return (page.Width - page.LeftMargin - page.RightMargin - (columns - 1) * page.ColumnGap) / columns;
}

int LabelsPerPage(int columns, double pageLength, double topMargin, double bottomMargin, double labelHeight,
                  double rowGap)
{
    const double step = labelHeight + rowGap;
    // Height and gap both 0, as in a design with no such values, would otherwise divide by zero.
    if (step == 0)
        return 0;
    // The last label of a column needs no gap after it.
    const double rows = std::trunc((pageLength - topMargin - bottomMargin + rowGap) / step);
    // Tested while still a double, because converting a value outside the int range is undefined
    // and the int product could overflow.
    if (!std::isfinite(rows) || std::abs(rows * columns) > std::numeric_limits<int>::max())
        return 0;
    return columns * int(rows);
}

// Drops any fraction of a column, as LabelWidth does, so both work with the same number of
// columns.
int LabelsPerPage(const TLabelPage &page)
{
    return LabelsPerPage(int(std::trunc(page.Columns)), page.Length, page.TopMargin, page.BottomMargin,
                         page.LabelHeight, page.RowGap);
}

// The bytes carry no sign of their encoding, so this and LabelDesignFromBytes must name the same
// code page.
QByteArray LabelDesignBytes(const QString &text) { return ConvertCodePage(text, CodePageWindowsGreek); }

QString LabelDesignFromBytes(const QByteArray &bytes) { return ConvertCodePage(bytes, CodePageWindowsGreek); }

// Runs in the caller's transaction, which it neither starts nor ends. An unknown id gives an empty
// string, just as an empty design does.
QString LoadLabelText(fb::Transaction &transaction, int labelId)
{
    fb::Query query(&transaction, QStringLiteral("SELECT LB_DATA FROM LABEL WHERE LB_ID = :LB_ID"));
    query.setParam(QStringLiteral("LB_ID"), labelId);
    query.execute();
    if (!query.next())
        return {};
    return LabelDesignFromBytes(query.asBytes(0));
}

void LoadLabelData(QStringList &lines, int labelId)
{
    // Cleared before the database is touched, so if an error is thrown the caller is not left with
    // the lines of another label.
    lines.clear();
    fb::Transaction transaction(&DataMod->IBase);
    // A read-only transaction of its own, apart from DataMod's shared one; rec_version reads the
    // last committed row even while another transaction is changing it.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    // Applies when the read throws before the commit below is reached.
    transaction.setDefaultAction(fb::Transaction::EndAction::Rollback);
    transaction.start();
    const QString text = LoadLabelText(transaction, labelId);
    transaction.commit();
    lines = LabelTextLines(text);
}

// Compares the label exactly, case included, and answers the first field that has it, or an empty
// string. Hidden fields are searched too.
QString FieldNameByDisplayLabel(const QString &displayLabel, const TDataSet &dataSet)
{
    for (const TField *field : dataSet.Fields()) {
        if (field->DisplayLabel() == displayLabel)
            return field->FieldName();
    }
    return {};
}
