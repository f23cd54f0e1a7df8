#pragma once

#include <core/data/dataseterror.h>

#include <QString>

// What the database can hold of a text. The database keeps its texts in the Greek
// code page 1253, so a character outside it (Chinese, an emoji) or a NUL cannot
// be stored, compared or searched for; the server would only answer "Cannot
// transliterate character" or cut a statement short. Every statement built from
// typed text checks it here first and the user gets a message naming the field.

// The longest text a statement carries as a key, a search value or a literal.
constexpr qsizetype MaxStatementText = 8191;

enum class TTextFault { None, Characters, TooLong };

// Why text cannot go to the database: a character outside code page 1253 or a
// NUL, or more than maxLength characters (no limit when maxLength < 0).
TTextFault TextFault(const QString &text, qsizetype maxLength = MaxStatementText);

// The message for the user naming the field (nothing after the text when
// fieldName is empty); empty when the text can go to the database.
QString UnstorableTextMessage(const QString &text, const QString &fieldName,
                              qsizetype maxLength = MaxStatementText);

// Text that cannot go to the database; the message names the field and is shown
// as it is, like every DataSetError.
class UnstorableTextError : public DataSetError
{
public:
    explicit UnstorableTextError(const QString &message) : DataSetError(message) {}
};

// Throws UnstorableTextError with UnstorableTextMessage when text cannot go to the database.
void CheckStorableText(const QString &text, const QString &fieldName, qsizetype maxLength = MaxStatementText);
