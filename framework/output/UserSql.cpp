#include "UserSql.h"

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QRegularExpression>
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

// The words of procedure and function bodies that change data or step outside the
// caller's transaction.
const QSet<QString> &WritingWords()
{
    static const QSet<QString> words{QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),
                                     QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
                                     QStringLiteral("EXECUTE"), QStringLiteral("AUTONOMOUS")};
    return words;
}

// A stored body (procedure, function or view source) writes nothing and calls no
// generator; a body the lexer cannot read counts as writing.
bool BodyIsReadOnly(const QString &source)
{
    QList<TSqlToken> tokens;
    if (!TokenizeSql(source, tokens))
        return false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (CallsGenerator(tokens, i) || (tokens.at(i).Type == TSqlToken::Word && WritingWords().contains(tokens.at(i).Value)))
            return false;
    }
    return true;
}

QSet<QString> SecretColumnNames()
{
    QSet<QString> names;
    for (const QString &column : SecretColumns())
        names.insert(column.section(u'.', 1));
    return names;
}

// The catalog look-ups of CheckUserSql, prepared once per check.
class CatalogWalk
{
public:
    explicit CatalogWalk(fb::Transaction &transaction)
        : m_procedure(&transaction, QStringLiteral("SELECT RDB$PROCEDURE_SOURCE, RDB$ENGINE_NAME FROM RDB$PROCEDURES "
                                                   "WHERE RDB$PROCEDURE_NAME = :NAME AND RDB$PACKAGE_NAME IS NULL")),
          m_function(&transaction,
                     QStringLiteral("SELECT RDB$FUNCTION_SOURCE, RDB$ENGINE_NAME, RDB$LEGACY_FLAG FROM RDB$FUNCTIONS "
                                    "WHERE RDB$FUNCTION_NAME = :NAME AND RDB$PACKAGE_NAME IS NULL")),
          m_view(&transaction, QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS "
                                              "WHERE RDB$RELATION_NAME = :NAME AND RDB$VIEW_BLR IS NOT NULL")),
          m_package(&transaction,
                    QStringLiteral("SELECT P.RDB$PACKAGE_BODY_SOURCE, (SELECT FIRST 1 R.RDB$ENGINE_NAME FROM ("
                                   "SELECT RDB$ENGINE_NAME, RDB$PACKAGE_NAME FROM RDB$PROCEDURES UNION ALL "
                                   "SELECT RDB$ENGINE_NAME, RDB$PACKAGE_NAME FROM RDB$FUNCTIONS) R "
                                   "WHERE R.RDB$PACKAGE_NAME = P.RDB$PACKAGE_NAME AND R.RDB$ENGINE_NAME IS NOT NULL) "
                                   "FROM RDB$PACKAGES P WHERE P.RDB$PACKAGE_NAME = :NAME")),
          m_uses(&transaction, QStringLiteral("SELECT RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES "
                                              "WHERE RDB$DEPENDENT_NAME = :NAME"))
    {
    }

    // Walks from the named object through everything it uses.
    TUserSqlRefusal Check(const QString &name)
    {
        QStringList pending{name};
        while (!pending.isEmpty()) {
            const QString current = pending.takeLast();
            if (m_seen.contains(current))
                continue;
            m_seen.insert(current);
            bool stored = false;
            const TUserSqlRefusal refusal = CheckBody(current, stored);
            if (refusal != TUserSqlRefusal::None)
                return refusal;
            if (!stored)
                continue;
            m_uses.setParam(QStringLiteral("NAME"), current);
            m_uses.execute();
            QStringList used;
            bool secret = false;
            while (m_uses.next()) {
                const QString object = m_uses.asString(0).trimmed();
                secret = secret || IsSecretRelation(object);
                used.append(object);
            }
            m_uses.close();
            if (secret)
                return TUserSqlRefusal::Secret;
            pending.append(used);
        }
        return TUserSqlRefusal::None;
    }

private:
    // stored: the name is a procedure, function, package or view (whose uses are walked).
    TUserSqlRefusal CheckBody(const QString &name, bool &stored)
    {
        for (fb::Query *query : {&m_procedure, &m_function, &m_package, &m_view}) {
            query->setParam(QStringLiteral("NAME"), name);
            query->execute();
            if (!query->next())
                continue;
            stored = true;
            const bool legacy = query == &m_function && !query->isNull(2) && query->asInt64(2) == 1;
            const bool external = query != &m_view && !query->isNull(1);
            const QString source = query->isNull(0) ? QString() : query->asString(0);
            query->close();
            if (legacy)
                return TUserSqlRefusal::None;
            // A body in another language, or none to read, cannot be shown to write nothing.
            if (external || source.isEmpty() || !BodyIsReadOnly(source))
                return TUserSqlRefusal::Forbidden;
            return TUserSqlRefusal::None;
        }
        return TUserSqlRefusal::None;
    }

    fb::Query m_procedure;
    fb::Query m_function;
    // A package is read from its body; a routine of it in another language counts
    // as the package's engine.
    fb::Query m_package;
    fb::Query m_view;
    fb::Query m_uses;
    QSet<QString> m_seen;
};

// The tables and procedures a detailed plan reads, each line of it as
// -> Table "USERS" as "T USERS" Full Scan  or  -> Procedure "PKG.NAME" Scan.
void ReadPlan(const QString &plan, QStringList &tables, QStringList &procedures)
{
    static const QRegularExpression read(QStringLiteral(R"re((Table|Procedure) "(.*?)"(?=\s|$))re"));
    for (auto it = read.globalMatch(plan); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(1) == u"Table" ? tables : procedures).append(match.captured(2));
    }
}

} // namespace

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
    static const QStringList columns{QStringLiteral("USERS.USER_KEY"), QStringLiteral("USERS.USER_SALT"),
                                     QStringLiteral("FTP.FTP_PASSWORD")};
    return columns;
}

bool IsSecretRelation(const QString &name)
{
    static const QStringList prefixes{QStringLiteral("SEC$"), QStringLiteral("MON$"), QStringLiteral("PLG$")};
    static const QStringList system{QStringLiteral("RDB$AUTH_MAPPING"), QStringLiteral("RDB$DB_CREATORS")};
    const QString relation = name.trimmed();
    for (const QString &prefix : prefixes) {
        if (relation.startsWith(prefix))
            return true;
    }
    if (system.contains(relation))
        return true;
    for (const QString &column : SecretColumns()) {
        if (column.section(u'.', 0, 0) == relation)
            return true;
    }
    return false;
}

TUserSqlRefusal CheckUserSqlText(const QString &text)
{
    QList<TSqlToken> tokens;
    if (!TokenizeSql(text, tokens) || tokens.isEmpty())
        return TUserSqlRefusal::NotOneSelect;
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
        if (ForbiddenWords().contains(token.Value) || CallsGenerator(tokens, i))
            refusal = TUserSqlRefusal::Forbidden;
        else if (secrets.contains(token.Value))
            refusal = TUserSqlRefusal::Secret;
    }
    return refusal;
}

TUserSqlRefusal CheckUserSql(fb::Transaction &transaction, const QString &text)
{
    const TUserSqlRefusal refusal = CheckUserSqlText(text);
    if (refusal != TUserSqlRefusal::None)
        return refusal;
    QList<TSqlToken> tokens;
    TokenizeSql(text, tokens);
    if (!transaction.isActive())
        transaction.start();
    CatalogWalk walk(transaction);
    QSet<QString> names;
    for (const TSqlToken &token : std::as_const(tokens)) {
        if (!IsName(token) || names.contains(token.Value))
            continue;
        names.insert(token.Value);
        const TUserSqlRefusal found = walk.Check(token.Value);
        if (found != TUserSqlRefusal::None)
            return found;
    }
    return TUserSqlRefusal::None;
}

TUserSqlRefusal CheckReadRelations(fb::Query &prepared)
{
    QStringList tables;
    QStringList procedures;
    ReadPlan(prepared.plan(true), tables, procedures);
    // Every SELECT reads something; a plan in which nothing is found is one this
    // reading does not understand.
    if (tables.isEmpty() && procedures.isEmpty())
        return TUserSqlRefusal::NotOneSelect;
    for (const QString &table : std::as_const(tables)) {
        if (IsSecretRelation(table))
            return TUserSqlRefusal::Secret;
    }
    CatalogWalk walk(*prepared.transaction());
    for (const QString &procedure : std::as_const(procedures)) {
        // A packaged one is named PACKAGE.PROCEDURE; its package is what the catalog knows.
        for (const QString &name : {procedure, procedure.section(u'.', 0, 0)}) {
            const TUserSqlRefusal found = walk.Check(name);
            if (found != TUserSqlRefusal::None)
                return found;
        }
    }
    return TUserSqlRefusal::None;
}
