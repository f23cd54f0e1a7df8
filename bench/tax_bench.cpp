// Schema validation of the myDATA invoice document: 100 twenty-line invoices
// through TXML::Validate with its cached schema, against a bare loop of
// xmlSchemaValidateDoc on one pre-compiled schema over the same texts (parse
// included in both). The target is at most 1.2x the bare loop. The counter
// "compiles_per_document" says how many schema compilations a document cost;
// "compile_ms_per_compilation" is what one compilation costs, and
// BM_ValidateCompilingEachTime what a compilation per document (no cache) costs.
#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/XSDValidator.h>

#include <QElapsedTimer>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const QString SchemaFile = QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/InvoicesDoc-v1.0.10.xsd");
constexpr int Documents = 100;
constexpr int Lines = 20;

std::unique_ptr<TInvoiceXML> TwentyLineInvoice(int number)
{
    TInvoice invoice;
    invoice.issuer = {QStringLiteral("094019245"), QStringLiteral("GR"), QStringLiteral("0"), {}, {}};
    invoice.invoiceHeader.series = QStringLiteral("ΤΔΑ");
    invoice.invoiceHeader.aa = QString::number(number);
    invoice.invoiceHeader.issueDate = QStringLiteral("2021-01-15");
    invoice.invoiceHeader.invoiceType = QStringLiteral("11.1");
    invoice.paymentMethods.type = QStringLiteral("3");
    invoice.paymentMethods.amount = FloatToXml(Lines * 12.4);
    for (int i = 1; i <= Lines; ++i) {
        TInvoiceDetails line;
        line.lineNumber = QString::number(i);
        line.netValue = FloatToXml(10);
        line.vatCategory = QStringLiteral("1");
        line.vatAmount = FloatToXml(2.4);
        line.incomeClassification = {{QStringLiteral("E3_561_003"), QStringLiteral("category1_2"), FloatToXml(10), {}}};
        invoice.invoiceDetails.push_back(line);
    }
    TInvoiceSummary &s = invoice.invoiceSummary;
    s.totalNetValue = FloatToXml(Lines * 10.0);
    s.totalVatAmount = FloatToXml(Lines * 2.4);
    s.totalWithheldAmount = s.totalFeesAmount = s.totalStampDutyAmount = s.totalOtherTaxesAmount =
        s.totalDeductionsAmount = FloatToXml(0);
    s.totalGrossValue = FloatToXml(Lines * 12.4);
    s.incomeClassification = {{QStringLiteral("E3_561_003"), QStringLiteral("category1_2"),
                               FloatToXml(Lines * 10.0), {}}};
    auto writer = std::make_unique<TInvoiceXML>();
    writer->AddComment(QStringLiteral("Created by bench"));
    writer->Invoices = {invoice};
    writer->GetXML();
    writer->XsdFile = SchemaFile;
    return writer;
}

std::vector<std::unique_ptr<TInvoiceXML>> &Writers()
{
    static std::vector<std::unique_ptr<TInvoiceXML>> writers = [] {
        std::vector<std::unique_ptr<TInvoiceXML>> made;
        for (int i = 0; i < Documents; ++i)
            made.push_back(TwentyLineInvoice(i + 1));
        return made;
    }();
    return writers;
}

void BM_ValidateWithCachedSchema(benchmark::State &state)
{
    auto &writers = Writers();
    if (!writers.front()->Validate().isEmpty()) {
        state.SkipWithError("the bench invoice does not pass its schema");
        return;
    }
    // One compilation, timed apart: what a document would cost more without the cache.
    QElapsedTimer compileTimer;
    compileTimer.start();
    TXSDValidator::ClearSchemaCache();
    TXSDValidator().AddSchema(SchemaFile);
    const double compileMs = double(compileTimer.nsecsElapsed()) / 1e6;
    const int compilesBefore = TXSDValidator::CompileCount();
    qint64 documents = 0;
    for (auto _ : state) {
        for (const auto &writer : writers)
            benchmark::DoNotOptimize(writer->Validate());
        documents += Documents;
    }
    state.counters["compiles_per_document"] =
        benchmark::Counter(double(TXSDValidator::CompileCount() - compilesBefore) / double(documents));
    state.counters["compile_ms_per_compilation"] = benchmark::Counter(compileMs);
    state.SetItemsProcessed(documents);
}
BENCHMARK(BM_ValidateWithCachedSchema)->Unit(benchmark::kMillisecond);

void BM_BareValidateLoop(benchmark::State &state)
{
    std::vector<QByteArray> texts;
    for (const auto &writer : Writers())
        texts.push_back(writer->DocumentXml().toUtf8());
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(SchemaFile.toUtf8().constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    for (auto _ : state) {
        for (const QByteArray &text : texts) {
            xmlDocPtr doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
            benchmark::DoNotOptimize(xmlSchemaValidateDoc(context, doc));
            xmlFreeDoc(doc);
        }
    }
    xmlSchemaFreeValidCtxt(context);
    xmlSchemaFree(schema);
    state.SetItemsProcessed(state.iterations() * Documents);
}
BENCHMARK(BM_BareValidateLoop)->Unit(benchmark::kMillisecond);

void BM_ValidateCompilingEachTime(benchmark::State &state)
{
    auto &writers = Writers();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            TXSDValidator::ClearSchemaCache();
            benchmark::DoNotOptimize(writers[size_t(i)]->Validate());
        }
    }
    state.counters["compiles_per_document"] = benchmark::Counter(1.0);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_ValidateCompilingEachTime)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
