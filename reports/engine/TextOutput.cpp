/*
 * Turns pages measured in characters into plain lines, printer bytes and a preview window.
 * TextPageLines draws frames, rules and cells onto a list of lines that grows as needed, later
 * drawing over earlier; TextJob calls it page by page, converts the lines to the code page and
 * sets the printer's escapes around them.
 */
#include "TextOutput.h"

#include <core/text/codepages.h>

#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QStringList WrapText(const QString &text, int width)
{
    if (width <= 0)
        return {};
    QStringList lines;
    QString rest = text;
    while (rest.size() > width) {
        // The search starts at index width, so a word that ends exactly at the limit stays whole:
        // "abc def" at width 3 cuts at 3 into "abc" and "def". Without a usable blank the text is
        // cut hard, "abcdefg" into "abc", "def" and "g", which also keeps the loop moving.
        qsizetype cut = rest.lastIndexOf(u' ', width);
        if (cut <= 0)
            cut = width;
        lines.append(rest.left(cut).trimmed());
        rest = rest.mid(cut).trimmed();
    }
    // An empty text still gives one empty line, so callers that count lines get at least 1 for a
    // positive width.
    if (!rest.isEmpty() || lines.isEmpty())
        lines.append(rest);
    return lines;
}

namespace {

// Grows the list and pads the line with blanks up to the text's end, then overwrites what stood
// there. Negative positions are dropped.
void Put(QStringList &lines, int line, int column, const QString &text)
{
    if (line < 0 || column < 0)
        return;
    while (lines.size() <= line)
        lines.append(QString());
    QString &target = lines[line];
    if (target.size() < column + text.size())
        target.append(QString(column + text.size() - target.size(), u' '));
    target.replace(column, text.size(), text);
}

QString Aligned(const QString &text, int width, Qt::Alignment alignment)
{
    if (text.size() >= width)
        return text.left(width);
    const int room = width - int(text.size());
    if (alignment & Qt::AlignRight)
        return QString(room, u' ') + text;
    // An odd blank goes to the right: 3 characters in width 6 get 1 before and 2 after.
    if (alignment & Qt::AlignHCenter)
        return QString(room / 2, u' ') + text + QString(room - room / 2, u' ');
    return text;
}

} // namespace

QStringList TextPageLines(const TReportPage &page)
{
    QStringList lines;
    for (const TPageFrame &frame : page.Frames) {
        const int left = int(std::lround(frame.Rect.left()));
        const int length = std::max(0, int(std::lround(frame.Rect.width())));
        if (frame.Top)
            Put(lines, int(std::lround(frame.Rect.top())), left, QString(length, u'-'));
        if (frame.Bottom)
            Put(lines, int(std::lround(frame.Rect.bottom())) - 1, left, QString(length, u'-'));
    }
    for (const TPageLine &rule : page.Lines) {
        const int left = int(std::lround(std::min(rule.Line.x1(), rule.Line.x2())));
        const int length = int(std::lround(std::abs(rule.Line.dx())));
        Put(lines, int(std::lround(rule.Line.y1())), left, QString(length, u'-'));
    }
    // Cells come last, so their text and padding replace rules at the same place.
    for (const TPageCell &cell : page.Cells) {
        const int line = int(std::lround(cell.Rect.top()));
        const int column = int(std::lround(cell.Rect.left()));
        const int cellWidth = int(std::lround(cell.Rect.width()));
        const QStringList parts = cell.WordWrap ? WrapText(cell.Text, cellWidth) : QStringList{cell.Text};
        for (qsizetype i = 0; i < parts.size(); ++i)
            Put(lines, line + int(i), column, Aligned(parts.at(i), cellWidth, cell.Alignment));
    }
    for (QString &line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines;
}

QByteArray TextPrinterBytes(const QString &text, int codePageIndex)
{
    switch (codePageIndex) {
    case 1:
        return ConvertCodePage(text, CodePageDosGreek);
    case 2:
        return ConvertCodePage(text, CodePageDosGreek2Alt);
    default:
        return ConvertCodePage(text, CodePageNone);
    }
}

QByteArray TextJob(const QList<TReportPage> &pages, const TTextJobOptions &options)
{
    const auto escape = [&](int index) { return options.Escapes[size_t(index)]; };
    QByteArray job = escape(0) + escape(16) + (options.Elite ? escape(3) : escape(2));
    if (options.Condensed)
        job += escape(4);
    for (const TReportPage &page : pages) {
        job += escape(18);
        for (const QString &line : TextPageLines(page))
            job += TextPrinterBytes(line, options.CodePageIndex) + "\r\n";
        job += escape(19) + escape(1);
    }
    if (options.Condensed)
        job += escape(5);
    job += escape(17);
    // The whole job is repeated, escapes included; a count below 1 still prints once.
    return job.repeated(std::max(1, options.Copies));
}

TTextPreview &TextPreviewShower()
{
    static TTextPreview shower;
    return shower;
}

void ShowTextPreview(const QString &text, const QString &title)
{
    if (TextPreviewShower()) {
        TextPreviewShower()(text, title);
        return;
    }
    QDialog window;
    window.setWindowTitle(title);
    auto *view = new QPlainTextEdit(&window);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}
