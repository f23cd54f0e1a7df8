// Evaluating the field formulas of a print form's repeated part, as the renderer
// does once per document line: data references, a line reference with
// arithmetic, STR formatting and a conditional text. The pass runs over the
// lines of one document: 1 (HESTOVA_BENCH_DOCUMENT_LINES).
#include "benchsize.h"

#include <core/formula/FormulaEvaluator.h>

#include <QMap>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

struct PrintFormLines
{
    FormulaEvaluator evaluator;
    QMap<int, QString> lines;
    FormulaLineTextCallback lineText;
    FormulaReferenceCallback reference;

    PrintFormLines()
    {
        evaluator.init(false, true, false, true, 200);
        lines[10] = QStringLiteral("\\QTY,201\\");
        lines[11] = QStringLiteral("\\PRICE,202\\");
        lines[12] = QStringLiteral("@10*@11:10,R,2");
        lines[13] = QStringLiteral("STR(@12*(1-\\DISC,203\\/100),10,2)");
        lines[14] = QStringLiteral("IF(\\DISC,203\\>0,'Έκπτωση '+STR(\\DISC,203\\,5,2)+'%','')");
        lines[15] = QStringLiteral("LEFT(\\DESC,204\\,30)");
        lineText = [this](int line) { return lines.value(line); };
        reference = [](int number, int, const QString &, FormulaValue &result, int &, int &) {
            switch (number) {
            case 201: result = FormulaValue::fromNumber(3); break;
            case 202: result = FormulaValue::fromNumber(12.35); break;
            case 203: result = FormulaValue::fromNumber(10); break;
            case 204: result = FormulaValue::fromText(QStringLiteral("ΧΥΜΟΣ ΠΟΡΤΟΚΑΛΙ 1L ΦΥΣΙΚΟΣ ΧΩΡΙΣ ΖΑΧΑΡΗ")); break;
            default: break;
            }
        };
    }

    void evaluate(int line, benchmark::State &state)
    {
        FormulaValue result;
        FormulaError error;
        int context = 0;
        if (!evaluator.evaluate(lines.value(line), line, result, error, context, lineText, reference))
            state.SkipWithError("formula failed");
        benchmark::DoNotOptimize(result);
    }
};

void BM_PrintFormLineFormula(benchmark::State &state)
{
    PrintFormLines form;
    const int line = int(state.range(0));
    for (auto _ : state)
        form.evaluate(line, state);
}
BENCHMARK(BM_PrintFormLineFormula)->Arg(12)->Arg(13)->Arg(14)->Arg(15);

// The repeated part over a document's lines: all four fields of each line.
void BM_PrintFormLinePass(benchmark::State &state)
{
    const int documentLines = BenchSize(BenchDocumentLines, 1);
    PrintFormLines form;
    for (auto _ : state) {
        for (int row = 0; row < documentLines; ++row) {
            for (int line = 12; line <= 15; ++line)
                form.evaluate(line, state);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4 * documentLines);
    ShowSize(state, "document_lines", documentLines);
}
BENCHMARK(BM_PrintFormLinePass);

} // namespace

BENCHMARK_MAIN();
