/*
 * Splits the text of a user's statement into tokens and judges it by them rather than by searching
 * the raw text. TokenizeSql drops comments and keeps literals, quoted names and words apart, so a
 * forbidden word counts only where it stands as a name. IsQueryAllowed looks for forbidden words
 * alone, while CheckUserSqlText also wants a single SELECT or WITH and refuses generators and
 * secret column names. Nothing here touches a database; the lists are built on first use and then
 * shared.
 */
#include "UserSql.h"

#include <QSet>

namespace {

bool IsWordStart(QChar c)
{
    return c.isLetter();
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The closing delimiter of a q'..' literal opened with open.
QChar ClosingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

bool IsName(const TSqlToken &token)
{
    return token.Type == TSqlToken::Word || token.Type == TSqlToken::QuotedName;
}

bool IsWord(const QList<TSqlToken> &tokens, qsizetype index, const QString &word)
{
    // The index may lie past the last token, as when NEXT ends the text; word must be in capitals,
    // as Word tokens are.
    return index < tokens.size() && tokens.at(index).Type == TSqlToken::Word && tokens.at(index).Value == word;
}

// A generator call: GEN_ID(...) or NEXT VALUE FOR.
bool CallsGenerator(const QList<TSqlToken> &tokens, qsizetype index)
{
    const TSqlToken &token = tokens.at(index);
    if (!IsName(token))
        return false;
    return token.Value == u"GEN_ID" || (token.Value == u"NEXT" && IsWord(tokens, index + 1, QStringLiteral("VALUE")));
}

// Keeps what follows the dot, USER_KEY from USERS.USER_KEY, so a secret column is found under
// whatever table name or alias qualifies it.
QSet<QString> SecretColumnNames()
{
    QSet<QString> names;
    for (const QString &column : SecretColumns())
        names.insert(column.section(u'.', 1));
    return names;
}

} // namespace

// Each pass consumes at least one character, so the loop ends. On false, tokens still holds what
// was read before the unclosed part, and callers must not judge by it.
bool TokenizeSql(const QString &text, QList<TSqlToken> &tokens)
{
    tokens.clear();
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto at = [&](qsizetype index) { return index < size ? text.at(index) : QChar(); };
    while (i < size) {
        const QChar c = text.at(i);
        if (c.isSpace() || c.isNull()) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            // The server ends a line comment at a line feed; ending it at a carriage
            // return as well only ever looks at more of the text.
            while (i < size && text.at(i) != u'\n' && text.at(i) != u'\r')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                return false;
            i = close + 2;
        } else if ((c == u'q' || c == u'Q') && at(i + 1) == u'\'' && i + 2 < size) {
            // Has to be tried before the word branch, which would take the q as a name. In
            // q'{it's}' the closing pair }' is found at 7, so the value is the four characters
            // from 3, it's, and reading goes on at 9.
            const QString close = QString(ClosingDelimiter(text.at(i + 2))) + u'\'';
            const qsizetype end = text.indexOf(close, i + 3);
            if (end < 0)
                return false;
            tokens.append({TSqlToken::Text, text.mid(i + 3, end - i - 3)});
            i = end + 2;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < size) {
                if (text.at(j) == c) {
                    // A doubled delimiter stands for one character of the value: 'a''b' gives a'b
                    // and stays a single token.
                    if (at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            if (!closed)
                return false;
            tokens.append({c == u'\'' ? TSqlToken::Text : TSqlToken::QuotedName, value});
            i = j;
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < size && IsWordPart(text.at(j)))
                ++j;
            // Capitals make unquoted names match the lists however they were typed; quoted names
            // keep their case above.
            tokens.append({TSqlToken::Word, text.mid(i, j - i).toUpper()});
            i = j;
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            qsizetype j = i + 1;
            while (j < size && (IsWordPart(text.at(j)) || text.at(j) == u'.'))
                ++j;
            tokens.append({TSqlToken::Number, text.mid(i, j - i)});
            i = j;
        } else {
            tokens.append({TSqlToken::Symbol, QString(c)});
            ++i;
        }
    }
    return true;
}

const QStringList &ForbiddenWords()
{
    static const QStringList words{QStringLiteral("APPINFO"), QStringLiteral("CONFIG"), QStringLiteral("COMMIT"),
                                   QStringLiteral("ALTER"),   QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                   QStringLiteral("DELETE"),  QStringLiteral("DROP")};
    return words;
}

// UPDATED_AT and the literal 'DELETE' pass, while DROP is refused even as a quoted name. Text that
// does not tokenize is refused too, but empty text passes, since no SELECT is required here.
bool IsQueryAllowed(const QString &text)
{
    QList<TSqlToken> tokens;
    if (!TokenizeSql(text, tokens))
        return false;
    for (const TSqlToken &token : std::as_const(tokens)) {
        if (IsName(token) && ForbiddenWords().contains(token.Value))
            return false;
    }
    return true;
}

const QStringList &SecretColumns()
{
    // Entries need the TABLE.COLUMN form in capitals, because SecretColumnNames cuts them at the
    // dot and the result is compared with token values.
    static const QStringList columns{
        // The operators' password hashes and salts.
        QStringLiteral("USERS.USER_KEY"), QStringLiteral("USERS.USER_SALT"),
        // The FTP sites' passwords, scrambled.
        QStringLiteral("FTP.FTP_PASSWORD"),
        // The e-shop's Authorization value.
        QStringLiteral("ESHOP.ES_AUTH"),
        // The connectors' settings records: the ERP password, the staging
        // connection string with its password.
        QStringLiteral("REMOTE.RM_DATA"),
        // The station's cash machine text with its password, and the
        // advertising screen's text with its FTP password (scrambled).
        QStringLiteral("RETAILCLIENT.RC_CASHTERMINAL"), QStringLiteral("RETAILCLIENT.RC_ADVDISPLAY"),
        // The ids the listed handhelds present to the store server.
        QStringLiteral("STORE_TERMINALS.ST_GUID"),
        // The settings: the mail, tax platform, provider, tax registry and cloud
        // passwords and keys, the report user's password.
        QStringLiteral("APPINFO.PRM_VALUE"), QStringLiteral("APPINFO.PRM_DATA")};
    return columns;
}

QString SecretFreeView(const QString &table)
{
    return table == u"APPINFO" ? QString() : table + QStringLiteral("_REPORT");
}

TUserSqlRefusal CheckUserSqlText(const QString &text)
{
    QList<TSqlToken> tokens;
    if (!TokenizeSql(text, tokens) || tokens.isEmpty())
        return TUserSqlRefusal::NotOneSelect;
    // One closing semicolon is allowed. A text of just ; is left empty by this, hence the second
    // test for emptiness before the first word is read.
    if (tokens.last().Type == TSqlToken::Symbol && tokens.last().Value == u";")
        tokens.removeLast();
    if (tokens.isEmpty() || !(IsWord(tokens, 0, QStringLiteral("SELECT")) || IsWord(tokens, 0, QStringLiteral("WITH"))))
        return TUserSqlRefusal::NotOneSelect;
    for (const TSqlToken &token : std::as_const(tokens)) {
        if (token.Type == TSqlToken::Symbol && token.Value == u";")
            return TUserSqlRefusal::NotOneSelect;
    }
    const QSet<QString> secrets = SecretColumnNames();
    TUserSqlRefusal refusal = TUserSqlRefusal::None;
    for (qsizetype i = 0; i < tokens.size() && refusal == TUserSqlRefusal::None; ++i) {
        const TSqlToken &token = tokens.at(i);
        if (!IsName(token))
            continue;
        // The first offending name decides the answer. A name counts wherever it stands, so an
        // alias called ES_AUTH is refused as well.
        if (ForbiddenWords().contains(token.Value) || CallsGenerator(tokens, i))
            refusal = TUserSqlRefusal::Forbidden;
        else if (secrets.contains(token.Value))
            refusal = TUserSqlRefusal::Secret;
    }
    return refusal;
}

