/*
 * Writes the rows of a query as a complete HTML page. WriteData drives the work: it sends the
 * head, the style sheet, the title block, the data table and the footer in page order, and
 * WriteLines puts each line through ConvertLine before it is written. Cell texts pass through
 * EscapeText, and CellStart takes their alignment from the field. The ids in the markup must agree
 * with the selectors in StyleLines, since nothing else ties the two together. Writing walks the
 * query from its first row to Eof, so it moves the query's cursor.
 */
#include "HTMLFile.h"

#include "MarkupText.h"

#include <core/data/dataset.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. The order of the rules matters: "#BodyReport th" and "#BodySumReport td" weigh the same
// as the common "#BodyReport td, #BodyReport th" rule, and their font size and padding win only
// because they come later.
const QStringList &StyleLines()
{
    // With a header row the first data row is the table's second row and gets the even colour;
    // without one it is the first row and stays white. Header and totals cells paint their own
    // background, which covers the stripe of their row.
    static const QStringList lines = {
        QStringLiteral("#Report {"),
        QStringLiteral("font-family: Verdana, Arial, Helvetica, sans-serif;"),
        QStringLiteral("margin-top:1%;"),
        QStringLiteral("margin-right:3%;"),
        QStringLiteral("margin-left:3%;"),
        QStringLiteral("}"),
        QStringLiteral("hr {"),
        QStringLiteral("border: 1px solid #2c3e7d;"),
        QStringLiteral("}"),
        QStringLiteral("#TtleReport {"),
        QStringLiteral("width:100%;"),
        QStringLiteral("}"),
        QStringLiteral("#TtleReport td {"),
        QStringLiteral("padding:0px;"),
        QStringLiteral("font-size:34px;"),
        QStringLiteral("text-align: center;"),
        QStringLiteral("font-weight: bold;"),
        QStringLiteral("}"),
        QStringLiteral("#HeaderReport {"),
        QStringLiteral("width: 100%;"),
        QStringLiteral("}"),
        QStringLiteral("#HeaderReport td {"),
        QStringLiteral("padding:0px;"),
        QStringLiteral("text-align: left;"),
        QStringLiteral("font-size:16px;"),
        QStringLiteral("}"),
        QStringLiteral("#BodyReport {"),
        QStringLiteral("font-size:12px;"),
        QStringLiteral("border-collapse: collapse;"),
        QStringLiteral("border-spacing: 0;"),
        QStringLiteral("width: 100%;"),
        QStringLiteral("}"),
        QStringLiteral("#BodyReport td, #BodyReport th {"),
        QStringLiteral("font-size:12px;"),
        QStringLiteral("padding: 6px;"),
        QStringLiteral("}"),
        QStringLiteral("#BodyReport th {"),
        QStringLiteral("font-size:14px;"),
        QStringLiteral("padding-top: 8px;"),
        QStringLiteral("padding-bottom: 8px;"),
        QStringLiteral("background-color: #2c3e7d;"),
        QStringLiteral("text-align: left;"),
        QStringLiteral("color: white;"),
        QStringLiteral("}"),
        QStringLiteral("#BodyReport tr:nth-child(even) {"),
        QStringLiteral("background-color:#b7dfe6;"),
        QStringLiteral("}"),
        QStringLiteral("#BodyReport tr:nth-child(odd) {"),
        QStringLiteral("background-color: white;"),
        QStringLiteral("}"),
        QStringLiteral("#BodySumReport td {"),
        QStringLiteral("font-size:14px;"),
        QStringLiteral("padding-top: 8px;"),
        QStringLiteral("padding-bottom: 8px;"),
        QStringLiteral("background-color: #2c3e7d;"),
        QStringLiteral("color: #ffd391;"),
        QStringLiteral("font-weight: bold;"),
        QStringLiteral("}"),
        QStringLiteral("#FooterReport {"),
        QStringLiteral("width:100%;"),
        QStringLiteral("text-align: right;"),
        QStringLiteral("}"),
        QStringLiteral("#FooterReport td {"),
        QStringLiteral("padding:0px;"),
        QStringLiteral("font-size:11px;"),
        QStringLiteral("text-align: center;"),
        QStringLiteral("}"),
    };
    return lines;
}

// Opens a table cell with the field's alignment as an inline style; the caller adds the text and
// the closing tag.
QString CellStart(const TField &field)
{
    // The mask drops the vertical bits, which would otherwise keep the cases from matching:
    // AlignRight | AlignVCenter is 0x82, and masked with 0x1F it is 0x02, AlignRight.
    switch (field.Alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight:
        return QStringLiteral("<td  style='text-align:right'>");
    case Qt::AlignHCenter:
        return QStringLiteral("<td  style='text-align:center'>");
    // Left, justified and unset alignment all end here.
    default:
        return QStringLiteral("<td  style='text-align:left'>");
    }
}

} // namespace

THTMLFile::THTMLFile(TDataSet *query)
    : TFile(query)
{
    // Both members are inherited, so they can be set only in the body, after the TFile constructor
    // has run.
    FileKind = fkHtml;
    Extension = QStringLiteral(".html");
}

QString THTMLFile::DialogFilter() const
{
    // The translation context is "TFile", not this class, so a translation must be filed under
    // that name. The ";;" separates the two filters in a Qt file dialog.
    return QCoreApplication::translate("TFile", "HTML files (*.html);;All Files (*)");
}

QString THTMLFile::EscapeText(const QString &text)
{
    // Markup has to be escaped first. The references added below contain "&", which EscapeMarkup
    // would escape again if it ran after them. For example "a €" becomes "a&#160;&#8364;".
    QString escaped = EscapeMarkup(text);
    escaped.replace(QChar(0x20AC), QStringLiteral("&#8364;"));
    // No-break blanks keep runs of blanks at full width and stop the browser from wrapping the
    // text at them.
    escaped.replace(QLatin1Char(' '), QStringLiteral("&#160;"));
    return escaped;
}

void THTMLFile::WriteLines(const QStringList &lines)
{
    for (const QString &line : lines)
        WriteLine(ConvertLine(line));
}

void THTMLFile::WriteData()
{
    // The base class's own step runs before the first line of the page is written.
    TFile::WriteData();
    // Header, data and totals rows all walk this one list in the same order, which keeps their
    // columns aligned.
    const QList<TField *> fields = Fields();
    const FormatSettings &formats = ProgramFormatSettings();
    // The time is taken once, before any output, so the page shows when writing began, in the
    // program's short date and long time formats.
    const QString now = FormatDateTime(formats.shortDateFormat + u' ' + formats.longTimeFormat,
                                       QDateTime::currentDateTime());
    // The charset comes from EncodingName() instead of a fixed name, so that the page declares the
    // encoding chosen for the file.
    WriteLines({QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<html lang='el'>"), QStringLiteral("<head>"),
                u"<meta charset=\"" % EncodingName() % u"\">", QStringLiteral("<style>")});
    WriteLines(StyleLines());
    // Title and company name use EscapeMarkup alone, so their blanks stay ordinary and long names
    // can wrap. The title appears twice, once for the browser window and once as the heading on
    // the page.
    WriteLines({QStringLiteral("</style>"), u"<title>" + EscapeMarkup(Title) + u"</title>", QStringLiteral("</head>"),
                QStringLiteral("<body >"), QStringLiteral("<div id=\"Report\">"),
                QStringLiteral("<table id=\"TtleReport\">"), QStringLiteral("<tr>"),
                u"<td>" + EscapeMarkup(Title) + u"</td>", QStringLiteral("</tr>"), QStringLiteral("</table>"),
                QStringLiteral("<hr>"), QStringLiteral("<table id=\"HeaderReport\">"), QStringLiteral("<tr>"),
                QStringLiteral("<td></td>"),
                u"<td style='text-align:right; font-weight: bold;'>" + EscapeMarkup(CompanyName) + u"</td>",
                QStringLiteral("</tr>"), QStringLiteral("<tr>"), QStringLiteral("<td></td>"),
                u"<td style='text-align:right; font-weight: bold; font-size:12px;padding-top: 8px; color: #2c3e7d;'>"
                    + now + u"</td>",
                QStringLiteral("</tr>"), QStringLiteral("</table>"), QStringLiteral("<hr>"), QStringLiteral("<br>"),
                QStringLiteral("<table id=\"BodyReport\">")});
    if (ShowHeader) {
        QString line;
        for (const TField *field : fields)
            line += u"<th>" + EscapeText(field->DisplayLabel()) + u"</th>";
        WriteLines({QStringLiteral("<tr>"), line, QStringLiteral("</tr>")});
    }
    // First() makes the output start at the top wherever the cursor stood. An empty query writes
    // no data rows, but the table and the rest of the page still follow.
    for (Query->First(); !Query->Eof(); Query->Next()) {
        QString line;
        for (const TField *field : fields)
            line += CellStart(*field) + EscapeText(CellText(*field)) + u"</td>";
        WriteLines({QStringLiteral("<tr>"), line, QStringLiteral("</tr>")});
    }
    // The totals row belongs to the same table as the data, so it shares the column widths; its id
    // selects the totals style.
    if (!Aggregates.isEmpty()) {
        QString line = QStringLiteral("<td  style='text-align:left'>Σύνολα</td>");
        // Column 0 holds the fixed label, so the totals start at column 1. With four fields the
        // loop adds three cells, giving four in the row.
        for (int i = 1; i < fields.size(); ++i)
            line += CellStart(*fields.at(i)) + EscapeText(TotalText(*fields.at(i))) + u"</td>";
        WriteLines({QStringLiteral("<tr id=\"BodySumReport\">"), line, QStringLiteral("</tr>")});
    }
    // Closes what the header block opened, in reverse order: the data table first, then, after the
    // footer table, the Report div, the body and the page.
    WriteLines({QStringLiteral("</table>"), QStringLiteral("<br>"), QStringLiteral("<hr>"),
                QStringLiteral("<table id=\"FooterReport\">"), QStringLiteral("<tr>"),
                QStringLiteral("<td style='font-family:Verdana; font-size:10px'> Orvanta Information Technologies SA</td>"),
                QStringLiteral("</tr>"), QStringLiteral("<tr>"),
                QStringLiteral("<td><a href=\"https://www.orvanta.gr\" style='font-family:Verdana; "
                               "text-decoration:none'>www.orvanta.gr</a></td>"),
                QStringLiteral("</tr>"), QStringLiteral("</table>"), QStringLiteral("</div>"), QStringLiteral("</body>"),
                QStringLiteral("</html>")});
}
