// Feeds the formula evaluator arbitrary formulas. The input's first line is the
// formula; the next lines are numbered lines 1, 2, ... that it may refer to. The
// first byte chooses strict or lenient checking and the cache.

#include <core/formula/FormulaEvaluator.h>

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<QString> lines = input.split(u'\n');

    FormulaEvaluator evaluator;
    evaluator.init((mode & 1) != 0, true, (mode & 2) != 0, (mode & 4) == 0, 200);
    const auto lineText = [&lines](int n) { return n >= 0 && n < lines.size() ? lines[n] : QString(); };
    const auto reference = [mode](int number, int loopCounter, const QString &name, FormulaValue &result,
                                  int &errorOffset, int &context) {
        // A data source that answers like a document's: lists by loop counter,
        // numbers, texts and the other kinds.
        switch (number % 6) {
        case 0: result = FormulaValue::fromText(loopCounter < 4 ? QString::number(loopCounter) : QString()); break;
        case 1: result = FormulaValue::fromNumber(number * 0.5 - loopCounter); break;
        case 2: result = FormulaValue::fromText(name.left(20)); break;
        case 3: result = FormulaValue::fromDate(number); break;
        case 4: result = FormulaValue::fromInteger(number - 3); break;
        default: result = FormulaValue(); break;
        }
        errorOffset = (mode & 8) != 0 && number == 13 ? 1 : 0;
        context = number;
    };
    FormulaValue result;
    FormulaError error;
    int context = 0;
    evaluator.evaluate(lines.value(0), 0, result, error, context, lineText, reference);
    evaluator.countRecord();
    evaluator.evaluate(lineText(1), 1, result, error, context, lineText, reference);
    return 0;
}
