/*
 * Colours XML one text block at a time in three passes: tags, then attributes, then comments.
 * Later passes paint over earlier ones, so a tag inside a comment ends up in the comment colour.
 * Only comments carry state from one block to the next; a tag or value split over lines is matched
 * piece by piece.
 */
#include "XmlHighlighter.h"

#include <QRegularExpression>

TXmlHighlighter::TXmlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    m_tag.setForeground(QColor(0, 0, 160));
    m_attribute.setForeground(QColor(160, 0, 0));
    m_value.setForeground(QColor(0, 110, 0));
    m_comment.setForeground(QColor(120, 120, 120));
    m_comment.setFontItalic(true);
}

void TXmlHighlighter::highlightBlock(const QString &text)
{
    // Static, so the patterns are compiled once and not for each line. In <a:b x="1"> this one
    // matches <a:b and the closing bracket, leaving the attribute to the next pattern.
    static const QRegularExpression tag(QStringLiteral("</?[\\w:.-]+|/?>|<\\?[\\w:.-]+|\\?>"));
    static const QRegularExpression attribute(QStringLiteral("([\\w:.-]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_tag);
    }
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), m_attribute);
        setFormat(int(m.capturedStart(2)), int(m.capturedLength(2)), m_value);
    }
    // Comments may run over several lines: block state 1 is "inside a comment".
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QLatin1String("<!--")));
    // Reset first: a block that closes its comment must not pass on the state 1.
    setCurrentBlockState(0);
    while (start >= 0) {
        const int end = int(text.indexOf(QLatin1String("-->"), start));
        if (end < 0) {
            setFormat(start, int(text.length()) - start, m_comment);
            setCurrentBlockState(1);
            break;
        }
        // The 3 takes in the end mark itself: in a<!--b--> start is 1 and end is 6, so 8
        // characters are coloured.
        setFormat(start, end + 3 - start, m_comment);
        start = int(text.indexOf(QLatin1String("<!--"), end + 3));
    }
}
