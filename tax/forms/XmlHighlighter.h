#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the tags, attribute names, attribute values and comments of the XML
// shown in the platform's windows.
class TXmlHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TXmlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_tag, m_attribute, m_value, m_comment;
};
