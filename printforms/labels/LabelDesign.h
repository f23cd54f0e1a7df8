#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

namespace fb {
class Transaction;
}

// A label design: the paper with its margins and grid of labels, the height of
// one label and the objects drawn on a label. It is kept as one text (LABEL.LB_DATA
// and ".ocl" files): CR LF lines, sections "<name>" ... "</name>" of "key=value"
// lines. Page values are millimetres; object geometry is pixels at 96 per inch from
// the label's top left corner; colours are 0x00BBGGRR numbers.

enum class TLabelObjectKind { Label, DbLabel, Barcode, Photo, Image };
enum class TLabelAlignment { Left, Right, Center };
// The symbol types in the order of their names in the text.
enum class TLabelBarcodeType {
    UpcA,
    UpcE,
    Ean8,
    Ean13,
    Interleaved2of5,
    Codabar,
    Code11,
    Code39,
    Code93,
    Code128
};

constexpr int LabelWhite = 16777215;

struct TLabelFont
{
    QString Name;
    int Size = 0;
    int Color = 0;
    bool Bold = false;
    bool Underline = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool operator==(const TLabelFont &) const = default;
};

struct TLabelObject
{
    TLabelObjectKind Kind = TLabelObjectKind::Label;
    // Fixed text: the text; data text: the bound field; bar code and photo: the
    // bound field; picture: the file path.
    QString Text;
    int Top = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
    // Background colour (bgcolor of a bar code).
    int Color = 0;
    TLabelAlignment Alignment = TLabelAlignment::Left;
    TLabelFont Font;
    bool Transparent = false;
    // Decimal places of a data text as typed, empty when never set.
    QString Decimals;
    TLabelBarcodeType BarcodeType = TLabelBarcodeType::UpcA;
    bool ShowCode = false;
    bool TallGuardBars = false;
    bool AddCheckChar = false;
    int BarColor = 0;
    bool Stretch = false;
    bool Center = false;
    // The picture is the label's background.
    bool Background = false;
    bool operator==(const TLabelObject &) const = default;
};

struct TLabelPage
{
    // 0 A3 .. 7 Envelope C, -1 none chosen.
    int PaperType = -1;
    // 0 portrait, 1 landscape, -1 none chosen.
    int Orientation = -1;
    double RowGap = 0;
    double ColumnGap = 0;
    double Width = 0;
    double Length = 0;
    // The designer's value; the text holds its whole part.
    double Columns = 1;
    double TopMargin = 0;
    double BottomMargin = 0;
    double LeftMargin = 0;
    double RightMargin = 0;
    double LabelHeight = 0;
    bool Frame = false;
    bool operator==(const TLabelPage &) const = default;
};

struct TLabelDesign
{
    TLabelPage Page;
    // Back first, front last.
    QList<TLabelObject> Objects;
};

// The design as its text, every line ended by CR LF.
QString LabelDesignText(const TLabelDesign &design);
// Reads a design text. Nothing is validated: unknown lines are skipped, bad
// values read as 0, false or empty, and a section that is never closed ends the
// objects. colspinedit is read as a decimal here, as the designer reads it.
TLabelDesign ReadLabelDesign(const QString &text);

// The value of a key in the text: the first line whose part before its first
// "=" is the key (case ignored); empty when no line has it.
QString LabelTextValue(const QStringList &lines, const QString &key);
QStringList LabelTextLines(const QString &text);
// Whole numbers: digits only, anything else 0. Decimals: an optional sign and
// either separator, anything else 0.
int LabelWholeValue(const QString &value);
double LabelDecimalValue(const QString &value);
// The column count printing uses: the whole-number reading of colspinedit.
int LabelPrintColumns(const QString &text);

// The width of one label in millimetres.
double LabelWidth(const TLabelPage &page);
// columns x Trunc((length - top - bottom + gap) / (height + gap)): the rows whose labels fit between
// the margins with a gap between two of them; 0 when height + gap is 0.
int LabelsPerPage(int columns, double pageLength, double topMargin, double bottomMargin, double labelHeight,
                  double rowGap);
int LabelsPerPage(const TLabelPage &page);

// The bytes the text is kept as (code page 1253), and back.
QByteArray LabelDesignBytes(const QString &text);
QString LabelDesignFromBytes(const QByteArray &bytes);

// Empties lines, then fills them with LB_DATA of the LABEL row id, read in a
// short transaction of its own; a missing row leaves them empty. Database errors
// reach the caller.
void LoadLabelData(QStringList &lines, int labelId);
QString LoadLabelText(fb::Transaction &transaction, int labelId);

// The name of the first field of the data set whose display label is the text;
// empty when none is.
QString FieldNameByDisplayLabel(const QString &displayLabel, const TDataSet &dataSet);

// The names of the symbol types as the text holds them.
QString LabelBarcodeTypeName(TLabelBarcodeType type);
