/*
 * Runs SQL statements with named parameters and converts between Qt values and the engine's binary
 * messages. Setting the text finds the parameter names; preparing sends the text with "?" markers
 * and reads the types of parameters and columns. Executing builds an input message to suit the
 * current values, fills it, and then either opens a cursor or runs the statement. The accessors
 * read the current row straight from one output buffer, which each fetch overwrites. Handles are
 * tied to the connection's generation, so a statement from an earlier attachment is noticed and
 * prepared again. The free functions at the end wrap this sequence for single calls.
 */
#include "fbquery.h"

#include "fbapi_p.h"
#include "fbconnection.h"
#include "fbtransaction.h"
#include <core/data/variantkind.h>

#include <ibase.h>

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <vector>

namespace fb {

using detail::Status;

namespace {

constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// Longest value in bytes that is sent as VARCHAR; buildInput sends anything longer as a blob.
constexpr int kMaxVarchar = 32765;
// Julian day of 17 November 1858, day 0 of Firebird dates.
constexpr qint64 kFirebirdEpochJulianDay = 2400001;

bool isIdentifierStart(QChar c)
{
    // A digit cannot start a name, so a colon before a number stays in the text and is not taken
    // for a parameter.
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Replaces ":NAME" markers by "?" outside literals and comments; names[i] is the
// (upper-cased) name of the i-th "?".
QString parseParameters(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    // One pass copies literals and comments whole and swaps markers. "A = :x AND B = ':y' AND C =
    // :X" becomes "A = ? AND B = ':y' AND C = ?" with the names X and X: one entry for each
    // marker, repeats included.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    // A doubled quote is part of the literal, so 'it''s' is copied as one piece
                    // and a colon further inside it is still left alone.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For a literal that is never closed j equals n, and qMin keeps the copy within the
            // text.
            out += QStringView(sql).mid(i, qMin(j, n - 1) - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n - 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            // j is put on the closing slash, or on the last character when the comment is not
            // closed, so the copy below takes in the whole comment.
            j = j < 0 ? n - 1 : j + 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentifierStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isIdentifierChar(sql.at(j)))
                ++j;
            // Names are kept in upper case, and the lookups upper-case what they are given, which
            // makes parameter names case-insensitive.
            names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            // Stands on the last character of the name, because the loop's own step moves on to
            // the one behind it.
            i = j - 1;
        } else {
            // A "?" written in the text passes through here without a name; prepare() then counts
            // more inputs than names and refuses the statement.
            out += c;
        }
    }
    return out;
}

} // namespace

// The buffers and slot descriptions Query::Impl holds as members: they are not
// file-local, so the class that holds them keeps its linkage in a unity batch.
namespace query_detail {

// An aligned message buffer.
class Buffer
{
public:
    // Storage in 8-byte units gives the alignment that reading numbers in place needs. A size of
    // 10 takes 3 units, and a size of 0 still takes one, so data() has something to point to.
    // Resizing zeroes the contents and may move them.
    void resize(unsigned size) { m_data.assign((size + 7) / 8 + 1, 0); }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(m_data.data()); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_data.data()); }

private:
    std::vector<qint64> m_data;
};

// The public description of a column together with where its value lies in the output buffer. The
// length in info counts characters for text, while byteLength stays in bytes.
struct OutputColumn
{
    Column info;
    unsigned type = 0;
    unsigned subType = 0;
    unsigned charset = 0;
    unsigned byteLength = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// Describes one "?" in three roles: the type the statement declares, the type wanted for the next
// value, and the type in the message now in use. The offsets are filled in only for the last of
// these.
struct InputSlot
{
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

} // namespace query_detail

namespace {

using query_detail::Buffer;
using query_detail::InputSlot;
using query_detail::OutputColumn;

// Exponents 0 to 18 come from the table; others are computed. The accessors pass the negated
// scale, so a scale of -2 looks up 100.
double powerOfTen(int exponent)
{
    static const double table[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return exponent >= 0 && exponent < 19 ? table[exponent] : std::pow(10.0, exponent);
}

ISC_DATE encodeDate(const QDate &date)
{
    // Counts days from the epoch: 17 November 1858 gives 0 and 1 January 1970 gives 40587.
    return static_cast<ISC_DATE>(date.toJulianDay() - kFirebirdEpochJulianDay);
}

ISC_TIME encodeTime(const QTime &time)
{
    // The engine counts time in ten-thousandths of a second, ten to the millisecond, so noon is
    // 43200000 ms or 432000000 units. decodeTime divides by ten and so drops a fraction of a
    // millisecond.
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

QDate decodeDate(ISC_DATE value)
{
    return QDate::fromJulianDay(kFirebirdEpochJulianDay + value);
}

QTime decodeTime(ISC_TIME value)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(value / 10));
}

} // namespace

// Three layers of state with different lifetimes: the text with its parameter values, the prepared
// statement with its metadata, and the cursor with its row. unprepare() clears the last two and
// keeps the first, so a statement can be prepared again with the values already set.
struct Query::Impl
{
    Transaction *transaction = nullptr;
    QString sql;
    bool paramCheck = true;

    // Prepared state.
    Firebird::IStatement *statement = nullptr;
    // Compared with the connection's present generation by stale(), since a reconnect leaves the
    // old handles useless while isConnected() is true again.
    quint64 preparedGeneration = 0;
    Connection *preparedConnection = nullptr;
    unsigned statementType = 0;
    QStringList paramNames;
    std::vector<QVariant> paramValues;
    // The value index of each "?": the first slot of its name.
    std::vector<size_t> slotParam;

    void setParamNames(const QStringList &names)
    {
        // All values start again as null. For the names A, B, A the slots map to 0, 1, 0, so the
        // third marker shares the value of the first.
        paramNames = names;
        paramValues.assign(static_cast<size_t>(names.size()), QVariant());
        slotParam.resize(static_cast<size_t>(names.size()));
        QHash<QString, size_t> first;
        for (qsizetype at = 0; at < names.size(); ++at) {
            const size_t slot = static_cast<size_t>(at);
            const auto found = first.constFind(names.at(at));
            if (found == first.cend()) {
                first.insert(names.at(at), slot);
                slotParam[slot] = slot;
            } else {
                slotParam[slot] = *found;
            }
        }
    }

    // Kept for as long as the statement is prepared, because buildInput takes a fresh builder from
    // it whenever the message has to change.
    Firebird::IMessageMetadata *inputOriginal = nullptr;
    // The parameters' own types, read once when the statement is prepared.
    std::vector<InputSlot> inputDeclared;
    Firebird::IMessageMetadata *inputMeta = nullptr;
    std::vector<InputSlot> inputSlots;
    // The slots wanted for the values of the next execute, and the UTF-8 of its
    // text values (empty for the others), made once for both the message and its data.
    std::vector<InputSlot> inputWanted;
    std::vector<QByteArray> inputBytes;
    Buffer inputBuffer;

    Firebird::IMessageMetadata *outputMeta = nullptr;
    std::vector<OutputColumn> columns;
    QHash<QString, int> columnIndex;
    Buffer outputBuffer;

    Firebird::IResultSet *cursor = nullptr;
    Firebird::ITransaction *cursorTransaction = nullptr;
    // While this is false isNull() reports null for any column, so nothing is read from the buffer
    // before a fetch or after the last row.
    bool rowValid = false;
    qint64 affected = -1;

    ~Impl() { unprepare(); }

    void releaseMeta(Firebird::IMessageMetadata *&meta)
    {
        if (meta)
            meta->release();
        meta = nullptr;
    }

    bool stale() const
    {
        return statement
            && (!preparedConnection || !preparedConnection->isConnected()
                || preparedConnection->generation() != preparedGeneration);
    }

    void closeCursor()
    {
        if (cursor) {
            Status status;
            // A close that succeeds also gives up the interface. After a failure, or when the
            // attachment is gone and no close is tried, the reference has to be released by hand;
            // unprepare() treats the statement the same way.
            if (!stale())
                cursor->close(&status);
            if (status.failed() || stale())
                cursor->release();
            cursor = nullptr;
        }
        rowValid = false;
    }

    void unprepare()
    {
        // The cursor was opened from the statement, so it goes first.
        closeCursor();
        releaseMeta(inputOriginal);
        releaseMeta(inputMeta);
        releaseMeta(outputMeta);
        if (statement) {
            Status status;
            if (!stale())
                statement->free(&status);
            if (stale() || status.failed())
                statement->release();
            statement = nullptr;
        }
        columns.clear();
        columnIndex.clear();
        inputSlots.clear();
        inputDeclared.clear();
    }

    Transaction &requireTransaction() const
    {
        // A transaction without a connection is refused as well, because what follows goes
        // straight through that connection.
        if (!transaction || !transaction->connection())
            throw UsageError(QStringLiteral("The statement has no transaction"));
        return *transaction;
    }

    void prepare()
    {
        // A valid statement is reused, whereas one left from an earlier attachment is taken down
        // and prepared anew with the values it had.
        if (statement && !stale())
            return;
        unprepare();
        Transaction &tr = requireTransaction();
        // Preparing needs a transaction handle, so even a call that only asks for the plan can
        // start the transaction.
        if (!tr.isActive())
            tr.start();
        Connection *connection = tr.connection();

        QStringList names;
        const QString text = paramCheck ? parseParameters(sql, names) : sql;
        Status status;
        // The length 0 says the text ends at its zero byte, and 3 is the SQL dialect, the same as
        // in the connection's parameter block.
        Firebird::IStatement *prepared = connection->attachment()->prepare(
            &status, tr.handle(), 0, text.toUtf8().constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        status.check();
        statement = prepared;
        preparedConnection = connection;
        preparedGeneration = connection->generation();
        statementType = statement->getType(&status);
        status.check();

        inputOriginal = statement->getInputMetadata(&status);
        status.check();
        const unsigned inputCount = inputOriginal->getCount(&status);
        status.check();
        // With parameter parsing off the text is sent unchanged, and the inputs are named by
        // position: "0", "1" and so on.
        if (!paramCheck)
            for (unsigned i = 0; i < inputCount; ++i)
                names.append(QString::number(i));
        // "A = ? AND B = :X" yields one name but two inputs, so names and slots would no longer
        // match. The statement is taken down before throwing, so that it does not pass for a
        // prepared one.
        if (static_cast<unsigned>(names.size()) != inputCount) {
            unprepare();
            throw UsageError(QStringLiteral("Use named parameters (:NAME) only"));
        }
        // setParamNames wipes the values, so it runs only when the names differ; values set
        // between setSql() and execute() survive the prepare.
        if (names != paramNames)
            setParamNames(names);
        inputSlots.assign(inputCount, InputSlot());
        inputDeclared.assign(inputCount, InputSlot());
        for (unsigned i = 0; i < inputCount; ++i) {
            InputSlot &declared = inputDeclared[i];
            // The lowest bit of a type code only marks it as nullable; without it the code
            // compares equal to the SQL_ constants.
            declared.type = inputOriginal->getType(&status, i) & ~1u;
            declared.subType = inputOriginal->getSubType(&status, i);
            declared.scale = inputOriginal->getScale(&status, i);
            declared.length = inputOriginal->getLength(&status, i);
            declared.charset = inputOriginal->getCharSet(&status, i);
            status.check();
        }

        outputMeta = statement->getOutputMetadata(&status);
        status.check();
        describeOutput();
    }

    void describeOutput()
    {
        Status status;
        const unsigned count = outputMeta->getCount(&status);
        status.check();
        columns.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            OutputColumn &c = columns[i];
            c.type = outputMeta->getType(&status, i) & ~1u;
            c.subType = static_cast<unsigned>(outputMeta->getSubType(&status, i));
            c.charset = outputMeta->getCharSet(&status, i);
            c.byteLength = outputMeta->getLength(&status, i);
            c.offset = outputMeta->getOffset(&status, i);
            c.nullOffset = outputMeta->getNullOffset(&status, i);
            c.info.name = QString::fromUtf8(outputMeta->getAlias(&status, i));
            c.info.field = QString::fromUtf8(outputMeta->getField(&status, i));
            c.info.relation = QString::fromUtf8(outputMeta->getRelation(&status, i));
            c.info.scale = outputMeta->getScale(&status, i);
            c.info.nullable = outputMeta->isNullable(&status, i);
            status.check();
            // A length is reported in bytes, four for each UTF-8 character: a VARCHAR(10) comes as
            // 40 and is shown as 10.
            const unsigned bytesPerChar = c.charset == kCharsetUtf8 ? 4 : 1;
            c.info.length = static_cast<int>(c.byteLength);
            switch (c.type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // Fixed-point numbers travel as integers with a negative scale: a NUMERIC(9,2) is
                // an integer of scale -2.
                c.info.kind = c.info.scale < 0 ? ColumnKind::Numeric : ColumnKind::Integer;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.info.kind = ColumnKind::Float;
                break;
            case SQL_TEXT:
            case SQL_VARYING:
                c.info.kind = c.charset == kCharsetOctets ? ColumnKind::Bytes : ColumnKind::Text;
                c.info.length = static_cast<int>(c.byteLength / bytesPerChar);
                break;
            case SQL_TYPE_DATE:
                c.info.kind = ColumnKind::Date;
                break;
            case SQL_TYPE_TIME:
                c.info.kind = ColumnKind::Time;
                break;
            case SQL_TIMESTAMP:
                c.info.kind = ColumnKind::Timestamp;
                break;
            case SQL_BLOB:
                c.info.kind = c.subType == 1 ? ColumnKind::TextBlob : ColumnKind::Blob;
                break;
            case SQL_BOOLEAN:
                c.info.kind = ColumnKind::Boolean;
                break;
            default:
                c.info.kind = ColumnKind::Null;
                break;
            }
            const QString key = c.info.name.toUpper();
            // When two columns share a name, the first keeps it and the later one can be reached
            // by index only.
            if (!columnIndex.contains(key))
                columnIndex.insert(key, static_cast<int>(i));
        }
        const unsigned length = outputMeta->getMessageLength(&status);
        status.check();
        outputBuffer.resize(length);
    }

    // The input message: the parameters' own types where a value fits them,
    // otherwise a type the server converts from (text, BIGINT, DOUBLE, dates).
    void buildInput()
    {
        Status status;
        const unsigned count = static_cast<unsigned>(inputSlots.size());
        if (count == 0)
            return;
        std::vector<InputSlot> &wanted = inputWanted;
        // Starting from the declared types means a null value keeps its parameter's own type, as
        // the loop skips it.
        wanted.assign(inputDeclared.cbegin(), inputDeclared.cend());
        inputBytes.assign(count, QByteArray());
        for (unsigned i = 0; i < count; ++i) {
            InputSlot &slot = wanted[i];
            const unsigned originalType = slot.type;
            const QVariant &value = paramValues[paramIndexOfSlot(i)];
            if (value.isNull())
                continue;
            // Whole numbers go as BIGINT of scale 0 whatever the column's width, so 5 for a
            // NUMERIC(9,2) is sent as 5, and scaling and range checks are left to the server. A
            // boolean parameter keeps its type.
            if (IsIntegerVariant(value)) {
                if (originalType != SQL_BOOLEAN)
                    slot = {SQL_INT64, 0, 0, 8, 0};
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                slot = {SQL_DOUBLE, 0, 0, 8, 0};
                break;
            case QMetaType::Bool:
                if (originalType != SQL_BOOLEAN)
                    slot = {SQL_INT64, 0, 0, 8, 0};
                break;
            case QMetaType::QDate:
                slot = {SQL_TYPE_DATE, 0, 0, sizeof(ISC_DATE), 0};
                break;
            case QMetaType::QTime:
                slot = {SQL_TYPE_TIME, 0, 0, sizeof(ISC_TIME), 0};
                break;
            case QMetaType::QDateTime:
                slot = {SQL_TIMESTAMP, 0, 0, sizeof(ISC_TIMESTAMP), 0};
                break;
            case QMetaType::QByteArray: {
                const qsizetype size = value.toByteArray().size();
                // Bytes go to a blob when the parameter is one or when they are too long for
                // VARCHAR. Otherwise they are marked as OCTETS, which keeps the server from
                // converting them as text.
                if (originalType == SQL_BLOB || size > kMaxVarchar)
                    slot = {SQL_BLOB, 0, 0, sizeof(ISC_QUAD), 0};
                else
                    slot = {SQL_VARYING, 0, 0, static_cast<unsigned>(qMax<qsizetype>(size, 1)), kCharsetOctets};
                break;
            }
            default: {
                // Any other type goes as text for the server to convert. The length is counted on
                // the UTF-8 bytes, since that is what the slot must hold.
                inputBytes[i] = value.toString().toUtf8();
                const qsizetype size = inputBytes[i].size();
                if (size > kMaxVarchar)
                    slot = {SQL_BLOB, 1, 0, sizeof(ISC_QUAD), kCharsetUtf8};
                else
                    slot = {SQL_VARYING, 0, 0, static_cast<unsigned>(qMax<qsizetype>(size, 1)), kCharsetUtf8};
                break;
            }
            }
        }
        // Reuse the last message when the types agree and texts still fit.
        bool same = inputMeta != nullptr;
        // A text slot may be longer than the new value needs, but the other types must agree in
        // length exactly. Executing again with values of the same kinds thus mostly skips the
        // metadata work below.
        for (unsigned i = 0; same && i < count; ++i) {
            const InputSlot &a = wanted[i];
            const InputSlot &b = inputSlots[i];
            same = a.type == b.type && a.scale == b.scale && a.charset == b.charset && a.subType == b.subType
                && (a.type == SQL_VARYING ? a.length <= b.length : a.length == b.length);
        }
        if (same)
            return;
        // Text slots only grow. With slots of 20 and 5 and new texts of 10 and 8 the message gets
        // 20 and 8, so values of changing length do not force a rebuild each time.
        for (unsigned i = 0; inputMeta && i < count; ++i)
            if (wanted[i].type == SQL_VARYING && inputSlots[i].type == SQL_VARYING
                && wanted[i].charset == inputSlots[i].charset)
                wanted[i].length = qMax(wanted[i].length, inputSlots[i].length);

        Firebird::IMetadataBuilder *builder = inputOriginal->getBuilder(&status);
        status.check();
        for (unsigned i = 0; i < count; ++i) {
            const InputSlot &slot = wanted[i];
            // The lowest bit makes the slot nullable, so that the same message can later carry a
            // null.
            builder->setType(&status, i, slot.type | 1u);
            builder->setSubType(&status, i, slot.subType);
            builder->setLength(&status, i, slot.length);
            builder->setScale(&status, i, slot.scale);
            builder->setCharSet(&status, i, slot.charset);
        }
        Firebird::IMessageMetadata *meta = status.failed() ? nullptr : builder->getMetadata(&status);
        // Released before check() may throw, so an error does not leave the builder behind.
        builder->release();
        status.check();
        // The old message description is given up only once the new one exists.
        releaseMeta(inputMeta);
        inputMeta = meta;
        for (unsigned i = 0; i < count; ++i) {
            wanted[i].offset = inputMeta->getOffset(&status, i);
            wanted[i].nullOffset = inputMeta->getNullOffset(&status, i);
        }
        const unsigned length = inputMeta->getMessageLength(&status);
        status.check();
        // The swap makes the new slots current and leaves the old ones as scratch space that the
        // next call overwrites. The buffer must be resized with them, as fillInput writes by their
        // offsets.
        inputSlots.swap(wanted);
        inputBuffer.resize(length);
    }

    size_t paramIndexOfSlot(unsigned slot) const
    {
        // Each "?" is one slot; names[i] belongs to slot i. With several slots of
        // one name the value is kept once, under its first slot.
        return slotParam[slot];
    }

    void writeBlob(const QByteArray &bytes, ISC_QUAD *id)
    {
        Status status;
        // The new blob's id is written straight into the caller's message slot. It is created in
        // the transaction that will run the statement, so this has to happen before the execute.
        Firebird::IBlob *blob = transaction->connection()->attachment()->createBlob(
            &status, transaction->handle(), id, 0, nullptr);
        status.check();
        qsizetype position = 0;
        while (position < bytes.size()) {
            // One segment cannot hold more than 64 KB, so the data goes in pieces: 80000 bytes are
            // sent as 32768, 32768 and 14464.
            const unsigned chunk = static_cast<unsigned>(qMin<qsizetype>(bytes.size() - position, 32 * 1024));
            blob->putSegment(&status, chunk, bytes.constData() + position);
            if (status.failed()) {
                // The cancel gets a status of its own, so that the error of the failed write is
                // still there to be thrown.
                Status ignored;
                blob->cancel(&ignored);
                status.check();
            }
            position += chunk;
        }
        blob->close(&status);
        status.check();
    }

    // The UTF-8 of the text value of slot i, as buildInput made it.
    QByteArray textBytes(unsigned slot) const
    {
        // A null entry means that buildInput stored no text for this slot, and the value is then
        // converted here.
        if (slot < inputBytes.size() && !inputBytes[slot].isNull())
            return inputBytes[slot];
        return paramValues[paramIndexOfSlot(slot)].toString().toUtf8();
    }

    // A refusal of a number beyond the range of its column (the server names none): the first
    // number parameter whose value its declared type cannot hold.
    void nameRefusedParameter(DatabaseError &error) const
    {
        constexpr long numericOutOfRange = 335544916; // isc_numeric_out_of_range
        if (!error.holds(numericOutOfRange))
            return;
        for (unsigned i = 0; i < inputDeclared.size(); ++i) {
            const QVariant &value = paramValues[paramIndexOfSlot(i)];
            bool number = false;
            // A null value leaves the flag false and is passed over. Text that reads as a number
            // counts too, because the server would convert it.
            const double amount = value.isNull() ? 0 : value.toDouble(&number);
            if (!number)
                continue;
            const InputSlot &declared = inputDeclared[i];
            double largest = 0;
            switch (declared.type) {
            case SQL_SHORT:
                largest = 32767;
                break;
            case SQL_LONG:
                largest = 2147483647.0;
                break;
            case SQL_INT64:
                largest = 9223372036854775807.0;
                break;
            default:
                continue;
            }
            // The limit is scaled to the column: a NUMERIC(9,2) held in 32 bits ends at
            // 21474836.47, so 30000000 is reported under its parameter's name.
            if (std::fabs(amount) > largest * std::pow(10.0, declared.scale)) {
                error.setParameter(paramNames.value(static_cast<qsizetype>(i)));
                return;
            }
        }
    }

    // Throws the failure of the statement's run, the parameter it was about named where it can be.
    void check(Status &status) const
    {
        if (!status.failed())
            return;
        // The error is copied so that the parameter's name can be added before it is thrown.
        DatabaseError error = status.error();
        nameRefusedParameter(error);
        throw error;
    }

    void fillInput()
    {
        // Relies on buildInput having just run for the same values: the slot types and lengths
        // followed here are the ones it chose, and a longer text would run past its slot.
        unsigned char *base = inputBuffer.data();
        for (unsigned i = 0; i < inputSlots.size(); ++i) {
            const InputSlot &slot = inputSlots[i];
            const QVariant &value = paramValues[paramIndexOfSlot(i)];
            auto *nullFlag = reinterpret_cast<short *>(base + slot.nullOffset);
            unsigned char *p = base + slot.offset;
            // Only the flag is set for a null; the data bytes keep what an earlier execute left
            // there.
            if (value.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            switch (slot.type) {
            case SQL_INT64:
                *reinterpret_cast<qint64 *>(p) = value.toLongLong();
                break;
            case SQL_DOUBLE:
                *reinterpret_cast<double *>(p) = value.toDouble();
                break;
            case SQL_BOOLEAN:
                *p = value.toBool() ? 1 : 0;
                break;
            case SQL_TYPE_DATE:
                *reinterpret_cast<ISC_DATE *>(p) = encodeDate(value.toDate());
                break;
            case SQL_TYPE_TIME:
                *reinterpret_cast<ISC_TIME *>(p) = encodeTime(value.toTime());
                break;
            case SQL_TIMESTAMP: {
                const QDateTime dt = value.toDateTime();
                auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(p);
                ts->timestamp_date = encodeDate(dt.date());
                ts->timestamp_time = encodeTime(dt.time());
                break;
            }
            case SQL_VARYING: {
                const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : textBytes(i);
                *reinterpret_cast<unsigned short *>(p) = static_cast<unsigned short>(bytes.size());
                // A varying value is a two-byte length followed by its bytes: for "abc" the length
                // 3, then the three letters from p + 2 on.
                std::memcpy(p + 2, bytes.constData(), static_cast<size_t>(bytes.size()));
                break;
            }
            case SQL_BLOB: {
                const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : textBytes(i);
                // The content goes to the server at once, and the message carries only the blob's
                // id.
                writeBlob(bytes, reinterpret_cast<ISC_QUAD *>(p));
                break;
            }
            default:
                throw UsageError(QStringLiteral("Unsupported parameter type"));
            }
        }
    }

    const OutputColumn &col(int index) const
    {
        // Without a prepared statement the column list is empty, so any index is refused here
        // before a buffer is touched.
        if (index < 0 || index >= static_cast<int>(columns.size()))
            throw UsageError(QStringLiteral("Column index out of range"));
        return columns[static_cast<size_t>(index)];
    }

    const unsigned char *data(const OutputColumn &c) const { return outputBuffer.data() + c.offset; }

    bool isNull(const OutputColumn &c) const
    {
        return !rowValid || *reinterpret_cast<const short *>(outputBuffer.data() + c.nullOffset) != 0;
    }

    qint64 rawInteger(const OutputColumn &c) const
    {
        // Gives the stored integer without its scale: 12.34 in a NUMERIC(9,2) comes back as 1234,
        // and the caller divides.
        const unsigned char *p = data(c);
        switch (c.type) {
        case SQL_SHORT:
            return *reinterpret_cast<const short *>(p);
        case SQL_LONG:
            return *reinterpret_cast<const qint32 *>(p);
        default:
            return *reinterpret_cast<const qint64 *>(p);
        }
    }

    QByteArray readBlob(const OutputColumn &c) const
    {
        // The row holds only the id; the content is fetched now through the query's transaction,
        // which therefore has to be active still.
        ISC_QUAD id = *reinterpret_cast<const ISC_QUAD *>(data(c));
        Status status;
        Firebird::IBlob *blob = transaction->connection()->attachment()->openBlob(
            &status, transaction->handle(), &id, 0, nullptr);
        status.check();
        QByteArray bytes;
        char chunk[32 * 1024];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
            // RESULT_SEGMENT means the segment was longer than the chunk and its rest follows with
            // the next call, so both results add their bytes and go on.
            if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT) {
                bytes.append(chunk, static_cast<qsizetype>(got));
                continue;
            }
            break;
        }
        // The loop ends the same way at the end of the data and on an error, and only the status
        // tells them apart. The blob is released first because check() throws.
        if (status.failed()) {
            blob->release();
            status.check();
        }
        blob->close(&status);
        status.check();
        return bytes;
    }

    QByteArray rawText(const OutputColumn &c) const
    {
        const unsigned char *p = data(c);
        if (c.type == SQL_VARYING) {
            const unsigned short length = *reinterpret_cast<const unsigned short *>(p);
            return QByteArray(reinterpret_cast<const char *>(p + 2), length);
        }
        // A CHAR keeps its padding here, unlike in text(), as blanks may belong to binary data.
        return QByteArray(reinterpret_cast<const char *>(p), static_cast<qsizetype>(c.byteLength));
    }

    QString text(const OutputColumn &c) const
    {
        const unsigned char *p = data(c);
        if (c.type == SQL_VARYING) {
            const unsigned short length = *reinterpret_cast<const unsigned short *>(p);
            return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), length);
        }
        // CHAR(n) arrives padded with blanks to its full byte length; keep n characters.
        QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), static_cast<qsizetype>(c.byteLength));
        if (c.charset == kCharsetUtf8 || c.charset == kCharsetNone) {
            const qsizetype chars = c.info.length;
            // A CHAR(3) in UTF-8 fills 12 bytes, so "ab" arrives with ten blanks and is cut back
            // to "ab" and one blank. The cut stops at a character other than a blank, so no
            // content is lost.
            if (s.size() > chars) {
                qsizetype cut = s.size();
                while (cut > chars && s.at(cut - 1) == QLatin1Char(' '))
                    --cut;
                s.truncate(cut);
            }
        }
        return s;
    }
};

Query::Query(Transaction *transaction) : d(std::make_unique<Impl>())
{
    // The transaction is not owned and has to outlive its use by the query.
    d->transaction = transaction;
}

Query::Query(Transaction *transaction, const QString &sql) : Query(transaction)
{
    setSql(sql);
}

// Defined here because destroying the pointer needs the complete Impl, which the header only
// declares.
Query::~Query() = default;

void Query::setTransaction(Transaction *transaction)
{
    if (transaction == d->transaction)
        return;
    // The statement and its cursor were made through the old transaction, so they are taken down
    // while it is still the current one.
    d->unprepare();
    d->transaction = transaction;
}

Transaction *Query::transaction() const
{
    return d->transaction;
}

void Query::setSql(const QString &sql)
{
    d->unprepare();
    d->sql = sql;
    d->setParamNames({});
    // The names are found without the server, so values can be set before the statement is
    // prepared. With parsing off there are no names until prepare() has counted the inputs.
    if (d->paramCheck) {
        QStringList names;
        parseParameters(sql, names);
        d->setParamNames(names);
    }
}

QString Query::sql() const
{
    return d->sql;
}

void Query::setParamCheck(bool on)
{
    if (on == d->paramCheck)
        return;
    d->paramCheck = on;
    // Runs the text through setSql again, since the names depend on this switch; the values set so
    // far are lost.
    setSql(d->sql);
}

void Query::prepare()
{
    d->prepare();
}

bool Query::isPrepared() const
{
    return d->statement && !d->stale();
}

bool Query::isSelect() const
{
    // The statement type comes from the server, so the answer holds only once the current text has
    // been prepared.
    return d->statementType == isc_info_sql_stmt_select || d->statementType == isc_info_sql_stmt_select_for_upd;
}

QString Query::plan(bool detailed)
{
    d->prepare();
    Status status;
    const char *text = d->statement->getPlan(&status, detailed);
    status.check();
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QStringList Query::paramNames() const
{
    QStringList unique;
    // Drops repeats but keeps the order of first appearance: A, B, A gives A, B.
    for (const QString &name : d->paramNames)
        if (!unique.contains(name))
            unique.append(name);
    return unique;
}

bool Query::hasParam(const QString &name) const
{
    return d->paramNames.contains(name.toUpper());
}

void Query::setParam(const QString &name, const QVariant &value)
{
    // The first match is also the slot under which a repeated name keeps its value, so one call
    // serves all its markers.
    const qsizetype index = d->paramNames.indexOf(name.toUpper());
    if (index < 0)
        throw UsageError(QStringLiteral("Unknown parameter: ") + name);
    d->paramValues[static_cast<size_t>(index)] = value;
}

void Query::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= d->paramNames.size())
        throw UsageError(QStringLiteral("Parameter index out of range"));
    // The index counts markers, not distinct names: for :A, :B, :A index 2 sets the value of A.
    d->paramValues[d->slotParam[static_cast<size_t>(index)]] = value;
}

QVariant Query::param(const QString &name) const
{
    const qsizetype index = d->paramNames.indexOf(name.toUpper());
    return index < 0 ? QVariant() : d->paramValues[static_cast<size_t>(index)];
}

void Query::clearParams()
{
    for (QVariant &value : d->paramValues)
        value = QVariant();
}

void Query::execute()
{
    // An earlier result is closed first, since the statement is about to run again.
    d->closeCursor();
    d->prepare();
    Transaction &tr = d->requireTransaction();
    // prepare() returns at once for a statement that is still valid, so a transaction that ended
    // since then has to be started here.
    if (!tr.isActive())
        tr.start();
    // The message must have its types and size before the values are written into it.
    d->buildInput();
    d->fillInput();
    Status status;
    Firebird::IMessageMetadata *input = d->inputSlots.empty() ? nullptr : d->inputMeta;
    unsigned char *inputData = d->inputSlots.empty() ? nullptr : d->inputBuffer.data();
    d->affected = -1;
    if (isSelect()) {
        Firebird::IResultSet *cursor = d->statement->openCursor(&status, tr.handle(), input, inputData, d->outputMeta, 0);
        // The cursor is stored only after the check, so isOpen() stays false when opening fails.
        // No row is current until next() has fetched one.
        d->check(status);
        d->cursor = cursor;
        d->cursorTransaction = tr.handle();
    } else {
        const bool hasOutput = !d->columns.empty();
        d->statement->execute(&status, tr.handle(), input, inputData, hasOutput ? d->outputMeta : nullptr,
                              hasOutput ? d->outputBuffer.data() : nullptr);
        d->check(status);
        // A statement with output columns, such as an INSERT with RETURNING, puts its one row in
        // the buffer right away, and it can be read without next().
        d->rowValid = hasOutput;
        d->affected = static_cast<qint64>(d->statement->getAffectedRecords(&status));
        // The statement itself has run by now, so a failed count is reported as -1 and not thrown.
        if (status.failed())
            d->affected = -1;
    }
}

bool Query::next()
{
    if (!d->cursor)
        return false;
    Status status;
    const int result = d->cursor->fetchNext(&status, d->outputBuffer.data());
    if (status.failed()) {
        d->rowValid = false;
        // The error is taken out first, then the cursor is closed, so the caller gets the failure
        // of the fetch with the query no longer open.
        const DatabaseError error = status.error();
        d->closeCursor();
        throw error;
    }
    if (result == Firebird::IStatus::RESULT_OK) {
        d->rowValid = true;
        return true;
    }
    // The cursor closes itself after the last row; from then on the columns read as null and
    // further calls return false.
    d->closeCursor();
    return false;
}

bool Query::isOpen() const
{
    return d->cursor != nullptr;
}

void Query::close()
{
    d->closeCursor();
}

qint64 Query::rowsAffected() const
{
    return d->affected;
}

int Query::columnCount() const
{
    return static_cast<int>(d->columns.size());
}

const Column &Query::column(int index) const
{
    return d->col(index).info;
}

int Query::columnIndex(const QString &name) const
{
    return d->columnIndex.value(name.toUpper(), -1);
}

bool Query::isNull(int index) const
{
    return d->isNull(d->col(index));
}

qint64 Query::asInt64(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return 0;
    switch (c.info.kind) {
    case ColumnKind::Integer:
        return d->rawInteger(c);
    case ColumnKind::Numeric:
    case ColumnKind::Float:
        // Rounds to the nearest whole number with halves away from zero: 12.50 gives 13 and -12.50
        // gives -13.
        return std::llround(asDouble(index));
    case ColumnKind::Boolean:
        return *d->data(c) ? 1 : 0;
    default:
        return value(index).toLongLong();
    }
}

double Query::asDouble(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return 0;
    switch (c.info.kind) {
    case ColumnKind::Integer:
        return static_cast<double>(d->rawInteger(c));
    case ColumnKind::Numeric:
        // The stored 1234 of scale -2 is divided by 100. Powers of ten up to 10^18 are exact as
        // doubles, while a factor such as 0.01 is not.
        return static_cast<double>(d->rawInteger(c)) / powerOfTen(-c.info.scale);
    case ColumnKind::Float:
        return c.type == SQL_FLOAT ? *reinterpret_cast<const float *>(d->data(c))
                                   : *reinterpret_cast<const double *>(d->data(c));
    default:
        return value(index).toDouble();
    }
}

QString Query::asString(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return {};
    switch (c.info.kind) {
    case ColumnKind::Text:
        return d->text(c);
    case ColumnKind::TextBlob:
        return QString::fromUtf8(d->readBlob(c));
    case ColumnKind::Numeric:
        // Prints as many decimals as the column has, so 12.5 in a NUMERIC(9,2) reads "12.50".
        return QString::number(asDouble(index), 'f', -c.info.scale);
    case ColumnKind::Date:
        return asDate(index).toString(Qt::ISODate);
    case ColumnKind::Timestamp:
        return asDateTime(index).toString(Qt::ISODateWithMs);
    default:
        return value(index).toString();
    }
}

QDate Query::asDate(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return {};
    if (c.info.kind == ColumnKind::Date)
        return decodeDate(*reinterpret_cast<const ISC_DATE *>(d->data(c)));
    // Other kinds go through asDateTime, which decodes a timestamp itself and leaves the rest to a
    // conversion by QVariant.
    return asDateTime(index).date();
}

QTime Query::asTime(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return {};
    if (c.info.kind == ColumnKind::Time)
        return decodeTime(*reinterpret_cast<const ISC_TIME *>(d->data(c)));
    return asDateTime(index).time();
}

QDateTime Query::asDateTime(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return {};
    switch (c.info.kind) {
    case ColumnKind::Timestamp: {
        const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(d->data(c));
        return QDateTime(decodeDate(ts->timestamp_date), decodeTime(ts->timestamp_time));
    }
    case ColumnKind::Date:
        return QDateTime(asDate(index), QTime(0, 0));
    case ColumnKind::Time:
        // A time alone has no date, so it is placed on this fixed day.
        return QDateTime(QDate(1899, 12, 30), asTime(index));
    default:
        return value(index).toDateTime();
    }
}

QByteArray Query::asBytes(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return {};
    switch (c.info.kind) {
    case ColumnKind::Blob:
    case ColumnKind::TextBlob:
        return d->readBlob(c);
    case ColumnKind::Bytes:
    case ColumnKind::Text:
        // These are the bytes as they arrived, so a CHAR still has the padding that asString cuts
        // off.
        return d->rawText(c);
    default:
        return asString(index).toUtf8();
    }
}

bool Query::asBool(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return false;
    if (c.info.kind == ColumnKind::Boolean)
        return *d->data(c) != 0;
    return asInt64(index) != 0;
}

// For each kind this calls the accessor that decodes it directly. The accessors' default branches
// fall back on this method for the kinds they do not handle, so a kind added to one side needs its
// own case on the other, or the two would call each other without end.
QVariant Query::value(int index) const
{
    const OutputColumn &c = d->col(index);
    if (d->isNull(c))
        return {};
    switch (c.info.kind) {
    case ColumnKind::Integer:
        // Only 64-bit columns give a long long; the narrower ones fit an int.
        if (c.type == SQL_INT64)
            return QVariant(static_cast<qlonglong>(d->rawInteger(c)));
        return QVariant(static_cast<int>(d->rawInteger(c)));
    case ColumnKind::Numeric:
    case ColumnKind::Float:
        return QVariant(asDouble(index));
    case ColumnKind::Text:
    case ColumnKind::TextBlob:
        return QVariant(asString(index));
    case ColumnKind::Date:
        return QVariant(asDate(index));
    case ColumnKind::Time:
        return QVariant(asTime(index));
    case ColumnKind::Timestamp:
        return QVariant(asDateTime(index));
    case ColumnKind::Blob:
    case ColumnKind::Bytes:
        return QVariant(asBytes(index));
    case ColumnKind::Boolean:
        return QVariant(*d->data(c) != 0);
    case ColumnKind::Null:
        break;
    }
    return {};
}

QVariant Query::value(const QString &name) const
{
    const int index = columnIndex(name);
    // Unlike columnIndex(), which answers -1, an unknown name throws here.
    if (index < 0)
        throw UsageError(QStringLiteral("Unknown column: ") + name);
    return value(index);
}

namespace {

std::unique_ptr<Query> BoundStatement(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    auto query = std::make_unique<Query>(&transaction, sql);
    // A key that the text does not contain throws from setParam, whereas a parameter without an
    // entry in the map stays null.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->setParam(it.key(), it.value());
    return query;
}

} // namespace

std::unique_ptr<Query> SelectRows(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    std::unique_ptr<Query> query = BoundStatement(transaction, sql, params);
    // The server tells the kind of the statement once it is prepared.
    query->prepare();
    // Tested between prepare and execute, so a statement that writes is refused before it has
    // changed anything.
    if (!query->isSelect())
        throw UsageError(QStringLiteral("SelectRows runs selects only; use ExecuteWrite for: ") + sql);
    query->execute();
    return query;
}

std::unique_ptr<Query> ExecuteWrite(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    std::unique_ptr<Query> query = BoundStatement(transaction, sql, params);
    query->execute();
    // The query is returned so that the caller can read the affected rows or the values of a
    // RETURNING clause.
    return query;
}

QVariant SelectValue(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    // A select, or a statement whose RETURNING clause or outputs give the value.
    const std::unique_ptr<Query> query = BoundStatement(transaction, sql, params);
    query->execute();
    if (query->isSelect()) {
        // A select without rows gives an invalid value, just as a null in the first column does.
        if (!query->next())
            return {};
        // Taken before the close, after which the column would read as null.
        const QVariant result = query->value(0);
        query->close();
        return result;
    }
    return query->columnCount() > 0 ? query->value(0) : QVariant();
}

QString GeneratorSql(const QString &generator, int increment)
{
    // The name becomes part of the SQL text and cannot be passed as a parameter, so only plain
    // identifiers are let through; a quoted name or one starting with a digit is refused.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(generator).hasMatch())
        throw UsageError(QStringLiteral("Not a generator name: ") + generator);
    return QStringLiteral("SELECT GEN_ID(") + generator + QStringLiteral(", ") + QString::number(increment)
        + QStringLiteral(") FROM DUAL");
}

qint64 GeneratorValue(Transaction &transaction, const QString &generator, int increment)
{
    // GEN_ID moves the generator by the increment and returns the new value; an increment of 0
    // reads it without a change.
    Query query(&transaction, GeneratorSql(generator, increment));
    query.execute();
    query.next();
    const qint64 result = query.asInt64(0);
    query.close();
    return result;
}

} // namespace fb
