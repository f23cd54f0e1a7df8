#pragma once

#include <QList>
#include <QString>

// The tokens of a print-form template line, as the template editor colours them:
// part markers, control words, field references, parenthesised numbers, script
// tags and comments. Nothing of their meaning is known here. No token continues
// onto the next line.

// In this order: the kind's number is its place.
enum class TTemplateTokenKind { At, Comment, Identifier, Key, Null, ParenthesisFunc, Power, SignProScript, Space, Unknown };

struct TTemplateToken
{
    TTemplateTokenKind Kind = TTemplateTokenKind::Null;
    int Start = 0;
    int Length = 0;
    bool operator==(const TTemplateToken &) const = default;
};

// The token that starts at pos (Null at the end of the line).
TTemplateToken NextTemplateToken(const QString &line, int pos);
// Every token of the line up to its end, the final Null left out.
QList<TTemplateToken> TemplateLineTokens(const QString &line);
