/*
 * Colours JSON text one block at a time with two regular expressions, and saves such text to a
 * file the user picks. No state passes between blocks, as a JSON string cannot contain a raw line
 * break.
 */
#include "ProviderJsonHighlighter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTextCharFormat>

TProviderJsonHighlighter::TProviderJsonHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

void TProviderJsonHighlighter::highlightBlock(const QString &text)
{
    static const QRegularExpression literal(QStringLiteral("\\b(true|false|null)\\b|-?\\b\\d+(\\.\\d+)?\\b"));
    // The optional group catches a following colon, which marks a member name. In "a": 5 the match
    // is 4 characters and the group 1, so 3 are coloured and the colon stays plain.
    static const QRegularExpression quoted(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"(\\s*:)?"));
    QTextCharFormat number;
    number.setForeground(QColor(0x80, 0x00, 0x80));
    QTextCharFormat name;
    name.setForeground(Qt::darkBlue);
    name.setFontWeight(QFont::Bold);
    QTextCharFormat string;
    string.setForeground(Qt::darkRed);
    for (auto it = literal.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        setFormat(int(match.capturedStart()), int(match.capturedLength()), number);
    }
    // Runs after the literals so that digits or words inside quotes, as in "v 12", get the text
    // colour back.
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool member = match.capturedLength(1) > 0;
        setFormat(int(match.capturedStart()), int(match.capturedLength(0) - match.capturedLength(1)),
                  member ? name : string);
    }
}

void SaveJsonText(QWidget *parent, const QString &proposedName, const QString &text)
{
    const QString path = QFileDialog::getSaveFileName(parent, QString(), proposedName + QStringLiteral(".json"),
                                                      QStringLiteral("JSON Files (*.json)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}
