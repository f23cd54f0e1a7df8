/*
 * Reads a change statement just far enough to know its table, SET columns and condition, and
 * builds new statements by cutting and joining the original text. tokenize gives tokens with their
 * offsets and parenthesis depth, and parse walks those to fill a TChangeShape. The condition,
 * table clause and SET items are cut by offset, so they keep the case and spacing they were
 * written with. A statement that parse does not recognise comes back as an empty shape of kind
 * Other. Offsets hold only for the exact text that was parsed, so a rebuilt statement needs a new
 * parse.
 */
#include "rowguard.h"

#include <vector>

namespace rowguard_detail {

// One word or sign of a statement outside strings and comments, with its depth in
// parentheses: identifiers upper-cased unless quoted.
struct TToken
{
    QString Text;
    qsizetype Start = 0;
    qsizetype End = 0;
    int Depth = 0;
    bool Word = false;   // an identifier or key word, quoted or not
    bool Quoted = false;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// False when the text cannot be read to its end (an open string or comment).
bool tokenize(const QString &sql, std::vector<TToken> &tokens)
{
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = i + 1;
            for (;;) {
                end = sql.indexOf(c, end);
                if (end < 0)
                    return false;
                // A doubled quote belongs to the text, so 'it''s' is read as one string.
                if (end + 1 < n && sql.at(end + 1) == c) {
                    end += 2;
                    continue;
                }
                break;
            }
            if (c == QLatin1Char('"')) {
                QString name = sql.mid(i + 1, end - i - 1);
                name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                tokens.push_back({name, i, end + 1, depth, true, true});
            } else {
                // Only a quote sign is stored for a string, so its contents cannot match a key
                // word or a comma.
                tokens.push_back({QStringLiteral("'"), i, end + 1, depth, false, false});
            }
            i = end + 1;
        } else if (isWordStart(c)) {
            qsizetype end = i;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
            tokens.push_back({sql.mid(i, end - i).toUpper(), i, end, depth, true, false});
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(next)) {
            qsizetype end = i + 1;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
            // A parameter is one token with its colon and is not a Word, so :WHERE is not mistaken
            // for the clause.
            tokens.push_back({sql.mid(i, end - i).toUpper(), i, end, depth, false, false});
            i = end;
        } else {
            // The depth goes down before a closing parenthesis is stored and up after an opening
            // one, so both carry the outer depth: in F(A) only A has depth 1.
            if (c == QLatin1Char(')'))
                --depth;
            tokens.push_back({QString(c), i, i + 1, depth, false, false});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return depth == 0;
}

bool isKeyWord(const TToken &token, const char *word)
{
    // Depth 0 keeps out the WHERE or ORDER of a subselect, and a quoted "ORDER" is a name.
    return token.Word && !token.Quoted && token.Depth == 0 && token.Text == QLatin1String(word);
}

// The table name at tokens[at] and an alias after it (not one of the words that
// may follow); the index after them, or 0 when tokens[at] names no table.
size_t readTable(const QString &sql, const std::vector<TToken> &tokens, size_t at, const char *following,
                 TChangeShape &shape)
{
    if (at >= tokens.size() || !tokens[at].Word || tokens[at].Depth != 0)
        return 0;
    shape.Table = tokens[at].Text;
    size_t next = at + 1;
    // In UPDATE T X SET the word X is not SET, so it is taken as the alias and index 3, that of
    // SET, is returned. 0 can mean failure because callers start at 1 or 2.
    if (next < tokens.size() && tokens[next].Word && tokens[next].Depth == 0 && !isKeyWord(tokens[next], following)
        && !isKeyWord(tokens[next], "AS"))
        ++next;
    else if (next + 1 < tokens.size() && isKeyWord(tokens[next], "AS") && tokens[next + 1].Word)
        next += 2;
    shape.TableClause = sql.mid(tokens[at].Start, tokens[next - 1].End - tokens[at].Start);
    return next;
}

// The condition after WHERE at tokens[at] up to the first clause that ends it.
bool readCondition(const QString &sql, const std::vector<TToken> &tokens, size_t at, TChangeShape &shape,
                   qsizetype &start, qsizetype &end)
{
    if (at >= tokens.size() || !isKeyWord(tokens[at], "WHERE") || at + 1 >= tokens.size())
        return false;
    start = tokens[at].End;
    end = sql.size();
    qsizetype tailEnd = sql.size();
    // While end equals sql.size(), no closing clause was seen; the first one fixes it, and the
    // loop goes on to look for RETURNING. WHERE ID = :ID ROWS 1 RETURNING N gives the condition ID
    // = :ID and the tail ROWS 1.
    for (size_t i = at + 1; i < tokens.size(); ++i) {
        const TToken &token = tokens[i];
        if (isKeyWord(token, "RETURNING")) {
            shape.Returning = true;
            tailEnd = token.Start;
            if (end == sql.size())
                end = token.Start;
            break;
        }
        if (end == sql.size() && (isKeyWord(token, "PLAN") || isKeyWord(token, "ORDER") || isKeyWord(token, "ROWS")))
            end = token.Start;
    }
    shape.Condition = sql.mid(start, end - start).trimmed();
    shape.Tail = sql.mid(end, tailEnd - end).trimmed();
    while (shape.Tail.endsWith(QLatin1Char(';')))
        shape.Tail.chop(1);
    return !shape.Condition.isEmpty();
}

// Where the guard's conditions go, kept beside the shape for GuardedStatement.
struct TConditionSpan
{
    // Offsets from just after WHERE to the clause that ends the condition. An INSERT leaves them
    // at -1, and GuardedStatement then returns its text unchanged.
    qsizetype Start = -1;
    qsizetype End = -1;
};

TChangeShape parse(const QString &sql, TConditionSpan &span)
{
    TChangeShape shape;
    std::vector<TToken> tokens;
    if (!tokenize(sql, tokens) || tokens.empty())
        return {};
    const TToken &first = tokens.front();
    if (isKeyWord(first, "UPDATE")) {
        const size_t set = readTable(sql, tokens, 1, "SET", shape);
        // UPDATE OR INSERT has OR read as its table name and is refused here.
        if (set == 0 || shape.Table == u"OR" || set >= tokens.size() || !isKeyWord(tokens[set], "SET"))
            return {};
        // Each item of the SET list starts with its column, "alias.column" or "column", and
        // ends before the comma that follows it at its depth (or before WHERE).
        size_t i = set + 1;
        // SET A = F(1, 2), T.B = :B gives the columns A and B with the spans "A = F(1, 2)" and
        // "T.B = :B"; the comma inside F has depth 1 and separates nothing.
        bool itemStart = true;
        for (; i < tokens.size() && !isKeyWord(tokens[i], "WHERE"); ++i) {
            const TToken &token = tokens[i];
            if (token.Depth == 0 && token.Text == u",") {
                itemStart = true;
                continue;
            }
            if (!itemStart) {
                // The span grows token by token, so it ends with the item's last token and leaves
                // out blanks and comments before the comma.
                shape.SetSpans.last().second = token.End;
                continue;
            }
            itemStart = false;
            // An item such as (A, B) = ... starts with a sign and names no single column, so the
            // whole statement becomes Other.
            if (!token.Word)
                return {};
            QString column = token.Text;
            shape.SetSpans.append({token.Start, token.End});
            if (i + 2 < tokens.size() && tokens[i + 1].Text == u"." && tokens[i + 2].Word) {
                column = tokens[i + 2].Text;
                shape.SetSpans.last().second = tokens[i + 2].End;
                i += 2;
            }
            shape.SetColumns << column;
        }
        // Here i stands at WHERE or past the last token; in the second case readCondition fails
        // and the UPDATE without a condition becomes Other.
        if (shape.SetColumns.isEmpty() || !readCondition(sql, tokens, i, shape, span.Start, span.End))
            return {};
        shape.kind = TChangeShape::Update;
        return shape;
    }
    if (isKeyWord(first, "DELETE")) {
        if (tokens.size() < 3 || !isKeyWord(tokens[1], "FROM"))
            return {};
        const size_t where = readTable(sql, tokens, 2, "WHERE", shape);
        if (where == 0 || !readCondition(sql, tokens, where, shape, span.Start, span.End))
            return {};
        shape.kind = TChangeShape::Delete;
        return shape;
    }
    if (isKeyWord(first, "INSERT")) {
        if (tokens.size() < 3 || !isKeyWord(tokens[1], "INTO") || !tokens[2].Word || tokens[2].Depth != 0)
            return {};
        shape.Table = tokens[2].Text;
        shape.TableClause = sql.mid(tokens[2].Start, tokens[2].End - tokens[2].Start);
        bool values = false;
        // The column list and any subselect inside the VALUES parentheses lie at depth 1 or more
        // and are not matched. A SELECT at depth 0 means the rows come from a query.
        for (size_t i = 3; i < tokens.size(); ++i) {
            if (isKeyWord(tokens[i], "VALUES"))
                values = true;
            else if (isKeyWord(tokens[i], "SELECT") || isKeyWord(tokens[i], "MATCHING") || isKeyWord(tokens[i], "DEFAULT"))
                return {};
            else if (isKeyWord(tokens[i], "RETURNING"))
                shape.Returning = true;
        }
        if (!values)
            return {};
        shape.kind = TChangeShape::Insert;
        return shape;
    }
    return {};
}

} // namespace rowguard_detail


TChangeShape ParseChangeStatement(const QString &sql)
{
    rowguard_detail::TConditionSpan span;
    return rowguard_detail::parse(sql, span);
}

QString WithoutSetColumns(const QString &sql, const QStringList &columns)
{
    const TChangeShape shape = ParseChangeStatement(sql);
    if (shape.kind != TChangeShape::Update || shape.SetSpans.size() != shape.SetColumns.size())
        return sql;
    QStringList kept;
    qsizetype listStart = -1;
    qsizetype listEnd = -1;
    for (qsizetype i = 0; i < shape.SetColumns.size(); ++i) {
        const auto &[start, end] = shape.SetSpans.at(i);
        if (listStart < 0)
            listStart = start;
        listEnd = end;
        // The comparison is exact, so columns must hold upper-case names, except those quoted in
        // the statement.
        if (!columns.contains(shape.SetColumns.at(i)))
            kept << sql.mid(start, end - start);
    }
    if (kept.isEmpty())
        return {};
    // UPDATE T SET A = :A, B = :B WHERE ID = :ID without A becomes UPDATE T SET B = :B WHERE ID =
    // :ID. The kept items are joined anew, so comments between them are dropped.
    return sql.left(listStart) + kept.join(QStringLiteral(", ")) + sql.mid(listEnd);
}

QString GuardedStatement(const QString &sql, const TChangeShape &shape, const QStringList &conditions)
{
    rowguard_detail::TConditionSpan span;
    // Parsed again because the shape does not carry the condition's offsets; sql must be the text
    // the shape was read from.
    const TChangeShape again = rowguard_detail::parse(sql, span);
    if (conditions.isEmpty() || again.kind == TChangeShape::Other || again.kind != shape.kind || span.Start < 0)
        return sql;
    // The statement's own condition is put in parentheses because AND binds tighter than an OR
    // inside it. The added conditions get none, so one with an OR has to bring its own. DELETE
    // FROM T WHERE A = 1 OR B = 2 ROWS 1 guarded by N = 3 becomes DELETE FROM T WHERE (A = 1 OR B
    // = 2) AND N = 3 ROWS 1.
    return sql.left(span.Start) + QStringLiteral(" (") + sql.mid(span.Start, span.End - span.Start).trimmed()
           + QStringLiteral(") AND ") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(' ') + sql.mid(span.End);
}

QString ReturningStatement(const QString &sql, const QStringList &columns)
{
    // An existing RETURNING clause is not looked for, so the caller has to check the shape's
    // Returning first.
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text + QStringLiteral(" RETURNING ") + columns.join(QStringLiteral(", "));
}

QString LockedRowStatement(const TChangeShape &shape, const QStringList &columns)
{
    // TableClause brings the alias along, so a condition such as X.ID = :ID still resolves. The
    // shape must come from an UPDATE or DELETE, since an INSERT has no condition. Tail stops
    // before RETURNING, which a select could not take.
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + shape.TableClause + QStringLiteral(" WHERE ") + shape.Condition;
    if (!shape.Tail.isEmpty())
        sql += QLatin1Char(' ') + shape.Tail;
    return sql + QStringLiteral(" WITH LOCK");
}
