/*
 * Converts a driver text list to and from one text, and translates between stored lines with a
 * "#n" prefix and TPosLine records with a separate style.
 */
#include "PosText.h"

#include "T_PointOfSalesDM.h"

QString TPosText::Text() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TPosText::SetText(const QString &text)
{
    m_lines.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        m_lines.append(text.mid(start, end - start));
        // CR and LF are tested in turn, so a CR LF pair ends one line, not two. "a\r\n\r\nb" gives
        // "a", "" and "b", and an ending at the very end adds no empty line.
        if (end < text.size() && text.at(end) == u'\r')
            ++end;
        if (end < text.size() && text.at(end) == u'\n')
            ++end;
        start = end;
    }
}

TPosLine TPosText::GetLine(int n, bool format, int alignment) const
{
    TPosLine line;
    if (n < 1 || n > m_lines.size())
        return line;
    line.Text = m_lines.at(n - 1);
    if (line.Text.size() > 1 && line.Text.at(0) == u'#') {
        const QChar style = line.Text.at(1);
        if (style >= u'1' && style <= u'4')
            line.Style = style.digitValue();
        line.Text.remove(0, 2);
    }
    // A list without an owner returns the text unformatted.
    if (format && fOwner) {
        line.Text = fOwner->FormatTextLine(line.Text, line.Style, alignment);
        line.Text.remove(QStringLiteral("\r\n"));
    }
    return line;
}

void TPosText::SetLine(int n, const TPosLine &line, int alignment)
{
    Q_UNUSED(alignment);
    if (m_lines.size() < n)
        m_lines.append(QString());
    if (n < 1 || m_lines.size() != n)
        return;
    // Style 3 with "Total" is stored as "#3Total", which GetLine splits again.
    if (line.Style >= 2 && line.Style <= 4)
        m_lines[n - 1] = u'#' + QString::number(line.Style) + line.Text;
    else
        m_lines[n - 1] = line.Text;
}
