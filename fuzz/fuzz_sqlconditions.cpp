// Feeds the search-condition builders arbitrary typed values and checks that no
// value ever leaves its literal: outside the quoted literals the condition holds
// only the builders' own words. Text the database cannot hold (outside code page
// 1253, a NUL, too long) is refused with UnstorableTextError: that is an answer,
// and a refused value must leave the condition as it was. The input is split at
// byte 0x01 into the typed values; its first byte picks the field and the operator.

#include <core/text/sqlconditions.h>
#include <core/text/storabletext.h>

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The condition without its literals; aborts on a literal that is not closed.
QString OutsideLiterals(const QString &condition)
{
    QString outside;
    bool inLiteral = false;
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const QChar c = condition.at(i);
        if (c == u'\'') {
            if (inLiteral && i + 1 < condition.size() && condition.at(i + 1) == u'\'') {
                ++i;
                continue;
            }
            inLiteral = !inLiteral;
            outside += u'#';
            continue;
        }
        if (!inLiteral)
            outside += c;
    }
    if (inLiteral)
        std::abort();
    return outside;
}

// Only Latin letters, digits, blanks and the operators and brackets the builders
// and the callers' operators write.
void CheckOutside(const QString &condition)
{
    const QString outside = OutsideLiterals(condition);
    for (const QChar c : outside) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u' '
            || c == u'#' || c == u'=' || c == u'<' || c == u'>' || c == u'(' || c == u')' || c == u'.'
            || c == u'+' || c == u'-';
        if (!allowed)
            std::abort();
    }
    if (outside.contains(u"--"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::array<QString, 3> fields = {QStringLiteral("IT.IT_CODE"), QStringLiteral("IT.IT_DESC"),
                                                  QStringLiteral("ACC.ACC_NAME")};
    static const std::array<QString, 6> operators = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("is"),
                                                     QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(" = ")};
    const QString &field = fields[data[0] % fields.size()];
    const QString &op = operators[(data[0] / 4) % operators.size()];
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<QString> values = input.split(u'\x01');

    QString condition;
    // Each builder either appends or, refusing the value, leaves the condition alone.
    const auto build = [&condition](const auto &append) {
        const QString before = condition;
        try {
            append();
        } catch (const UnstorableTextError &) {
            if (condition != before)
                std::abort();
        }
    };
    build([&] { BuildLikeCondition(condition, field, op, values.value(0)); });
    build([&] { AddRangeCondition(condition, values.value(1), values.value(2), field); });
    build([&] { AddEqualsCondition(condition, values.value(3), QStringLiteral("IT.IT_ID")); });
    const QDate from = QDate::fromString(values.value(4), u"dd.MM.yyyy");
    build([&] { AddDateRangeCondition(condition, QStringLiteral("DOC.DOC_DATE"), from, from.addDays(data[0])); });
    CheckOutside(condition);
    const bool storable = TextFault(values.value(0)) == TTextFault::None;
    try {
        if (SqlQuoted(values.value(0)).count(u'\'') % 2 != 0)
            std::abort();
        if (!storable)
            std::abort(); // quoted although the database cannot hold it
    } catch (const UnstorableTextError &) {
        if (storable)
            std::abort(); // refused although the database can hold it
    }
    return 0;
}
