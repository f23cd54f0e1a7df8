#pragma once

#include "MyDataXmlView.h"

#include <QSyntaxHighlighter>

class QWidget;

// Colours the JSON of the provider windows: member names, texts, numbers and the
// words true, false and null.
class TProviderJsonHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TProviderJsonHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

// The JSON editors' status bars show the caret as the XML editors do (CaretPositionText).

// Asks where to save a JSON text ("JSON Files", proposedName + ".json") and writes it as UTF-8.
void SaveJsonText(QWidget *parent, const QString &proposedName, const QString &text);
