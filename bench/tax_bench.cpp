// Schema validation of the myDATA invoice document: 100 twenty-line invoices
// through TXML::Validate with its cached schema, against a bare loop of
// xmlSchemaValidateDoc on one pre-compiled schema over the same texts (parse
// included in both). The target is at most 1.2x the bare loop. The counter
// "compiles_per_document" says how many schema compilations a document cost;
// "compile_ms_per_compilation" is what one compilation costs, and
// BM_ValidateCompilingEachTime what a compilation per document (no cache) costs.
//
// The road of a saved document: SendDocumentToMyData in mode 3 (build, post,
// store the mark) for 100 ten-line retail receipts against a loopback HTTPS stub
// of the platform, against the same statements run bare plus a bare libcurl POST
// of the same XML to the same stub. The target is at most 1.5x ("ratio").
// HESTOVA_BENCH_DOCUMENTS sets both the invoices validated and the receipts sent.
#include "benchdatabase.h"
#include "benchsize.h"

#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataSender.h>
#include <tax/mydata/MyDataTransmission.h>
#include <tax/mydata/MyDataXML.h>
#include <tax/mydata/ResponseXML.h>
#include <tax/mydata/XSDValidator.h>
#include <testsupport/net/httpsstub.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/text/environment.h>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QElapsedTimer>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The macro must expand to a string literal, because the preprocessor joins it to the rest of the
// path.
const QString SchemaFile = QStringLiteral(HESTOVA_MYDATA_TEST_DATA "/mydata/1.0.10/InvoicesDoc-v1.0.10.xsd");
const int Documents = BenchSize(BenchDocuments, 100);
constexpr int Lines = 20;

// Builds one valid-shaped invoice and its writer. Only the number differs between documents, so
// they cost about the same to check.
std::unique_ptr<TInvoiceXML> TwentyLineInvoice(int number)
{
    TInvoice invoice;
    invoice.issuer = {QStringLiteral("094019245"), QStringLiteral("GR"), QStringLiteral("0"), {}, {}};
    invoice.invoiceHeader.series = QStringLiteral("ΤΔΑ");
    invoice.invoiceHeader.aa = QString::number(number);
    invoice.invoiceHeader.issueDate = QStringLiteral("2021-01-15");
    invoice.invoiceHeader.invoiceType = QStringLiteral("11.1");
    invoice.paymentMethods.type = QStringLiteral("3");
    // The totals must agree with the lines: 20 lines of 10 net and 2.4 VAT give 200 net, 48 VAT
    // and 248 gross, which is also the amount paid.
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
    // One classification pair is used on every line, so the summary has a single entry holding
    // their sum, 20 * 10 = 200.
    s.incomeClassification = {{QStringLiteral("E3_561_003"), QStringLiteral("category1_2"),
                               FloatToXml(Lines * 10.0), {}}};
    auto writer = std::make_unique<TInvoiceXML>();
    writer->AddComment(QStringLiteral("Created by bench"));
    writer->Invoices = {invoice};
    // Invoices is filled before the XML is made. This happens during setup, so it stays out of the
    // timed loops.
    writer->GetXML();
    writer->XsdFile = SchemaFile;
    return writer;
}

// The writers are built on the first call and then shared by the three validation benchmarks. Each
// of them calls this before its timed loop, so building the invoices is not measured.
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
    // Checks one document first, since timing invoices that fail the schema would say nothing
    // about the normal road. An empty result means no errors.
    if (!writers.front()->Validate().isEmpty()) {
        state.SkipWithError("the bench invoice does not pass its schema");
        return;
    }
    // One compilation, timed apart: what a document would cost more without the cache.
    QElapsedTimer compileTimer;
    compileTimer.start();
    // The check above has already used the schema, so the cache is emptied first; otherwise
    // AddSchema could find it there and the timer would show no compilation.
    TXSDValidator::ClearSchemaCache();
    TXSDValidator().AddSchema(SchemaFile);
    const double compileMs = double(compileTimer.nsecsElapsed()) / 1e6;
    // Read after the timed compilation, so that neither it nor the one of the first check is
    // counted against the loop.
    const int compilesBefore = TXSDValidator::CompileCount();
    qint64 documents = 0;
    for (auto _ : state) {
        // One iteration is the whole batch, so the reported time is for all the documents and not
        // for one.
        for (const auto &writer : writers)
            benchmark::DoNotOptimize(writer->Validate());
        documents += Documents;
    }
    // Stays at 0 while the cache holds. One compilation over 200 documents would show as 0.005.
    state.counters["compiles_per_document"] =
        benchmark::Counter(double(TXSDValidator::CompileCount() - compilesBefore) / double(documents));
    state.counters["compile_ms_per_compilation"] = benchmark::Counter(compileMs);
    state.SetItemsProcessed(documents);
    ShowSize(state, "documents", Documents);
}
BENCHMARK(BM_ValidateWithCachedSchema)->Unit(benchmark::kMillisecond);

void BM_BareValidateLoop(benchmark::State &state)
{
    // The texts are converted to UTF-8 ahead of the loop, which leaves only parsing and validation
    // to be timed.
    std::vector<QByteArray> texts;
    for (const auto &writer : Writers())
        texts.push_back(writer->DocumentXml().toUtf8());
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(SchemaFile.toUtf8().constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parser context is needed only to build the schema, which lives on without it.
    xmlSchemaFreeParserCtxt(parser);
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    for (auto _ : state) {
        for (const QByteArray &text : texts) {
            // XML_PARSE_NONET keeps the parser off the network. The tree belongs to this loop and
            // is freed after each validation, so memory does not grow with the iterations.
            xmlDocPtr doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
            benchmark::DoNotOptimize(xmlSchemaValidateDoc(context, doc));
            xmlFreeDoc(doc);
        }
    }
    // The validation context refers to the schema, so it is freed first.
    xmlSchemaFreeValidCtxt(context);
    xmlSchemaFree(schema);
    state.SetItemsProcessed(state.iterations() * Documents);
    ShowSize(state, "documents", Documents);
}
BENCHMARK(BM_BareValidateLoop)->Unit(benchmark::kMillisecond);

void BM_ValidateCompilingEachTime(benchmark::State &state)
{
    auto &writers = Writers();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            // Emptying the cache before each document is what forces a compilation every time; it
            // is part of the timed work.
            TXSDValidator::ClearSchemaCache();
            // The remainder keeps the index in range when fewer than ten writers were made: with 3
            // writers the order is 0, 1, 2, 0 and so on.
            benchmark::DoNotOptimize(writers[size_t(i) % writers.size()]->Validate());
        }
    }
    state.counters["compiles_per_document"] = benchmark::Counter(1.0);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_ValidateCompilingEachTime)->Unit(benchmark::kMillisecond);


// 100 ten-line retail receipts on a private database, the platform on loopback,
// and DataMod on the database; made once per run.
const int SentDocuments = BenchSize(BenchDocuments, 100);
// The fixed amounts in the receipt script (124, 100 and 24) are the sums of ten lines, so they
// must change with this number. It must also stay below 100 to keep the IS_ID values unique.
constexpr int SentLines = 10;

// Holds everything the send benchmark needs. The certificates are declared before the stub, so
// they exist when it is made and outlive it on destruction.
struct SendBench : BenchDatabase
{
    TTestCertificates certificates{QStringLiteral("Hestova Bench CA")};
    std::unique_ptr<THttpsStub> stub;

    // The order matters: the stub must exist before its URL is stored, and the rows must be
    // committed before DataMod connects.
    SendBench() : BenchDatabase(QStringLiteral("MYDATA.FDB"))
    {
        SetProgramFolder(dir.path());
        // Names the stub's CA for the program's HTTPS client, which would otherwise meet a
        // certificate from an unknown issuer.
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates.CaFile()));
        stub = std::make_unique<THttpsStub>(certificates);
        // Each document is accepted with its own mark and the uid of the invoice posted.
        stub->Script([](const THttpsStub::Request &request) {
            // Cuts out the text between the tags; 4 is the length of the opening one. A body with
            // <aa>17</aa> gives "17" and the mark 4000017; a body without the tags gives "0" and
            // the mark 400000.
            const std::size_t open = request.body.find("<aa>"), end = request.body.find("</aa>");
            const std::string number
                = open != std::string::npos && end > open ? request.body.substr(open + 4, end - open - 4) : "0";
            THttpsStub::Reply reply;
            reply.body = "<ResponseDoc><response><index>1</index><invoiceUid>"
                + TResponseXML::SentInvoiceUids(QByteArray::fromStdString(request.body)).value(0).toStdString()
                + "</invoiceUid><invoiceMark>40000" + number + "</invoiceMark><qrUrl>https://example.test/q</qrUrl>"
                  "<statusCode>Success</statusCode></response></ResponseDoc>";
            return reply;
        });
        const auto exec = [this](const QString &sql) {
            fb::Query query(&transaction);
            query.setParamCheck(false);
            query.setSql(sql);
            query.execute();
        };
        // The column name cannot be a bound parameter, so it is put into the text, while name and
        // value are bound. MATCHING updates a setting that already exists instead of adding a
        // second row.
        const auto setting = [this](const char *key, const QString &value, const char *column = "PRM_VALUE") {
            fb::Query query(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, %1) VALUES "
                                                         "(:N, :V) MATCHING (PRM_NAME)")
                                              .arg(QLatin1String(column)));
            query.setParam(QStringLiteral("N"), QLatin1String(key));
            query.setParam(QStringLiteral("V"), value);
            query.execute();
        };
        setting("COMPANY_AFM", QStringLiteral("094000000"));
        setting("COMPANY_COUNTRY", QStringLiteral("GR"));
        setting("MYDATA_URL", stub->Url(QStringLiteral("myDATA/")));
        setting("MYDATA_USERNAME", QStringLiteral("bench"));
        setting("MYDATA_KEY", TMyDataSettings::StoredKey(QStringLiteral("bench-key")));
        // Uses the same GetPCName() as the send context, so the stored PC and the sending PC
        // agree.
        setting("MYDATAPC", GetPCName(), "PRM_DATA");
        // Payment mode 1 is the one every generated payment uses, so its code ends up in each
        // invoice.
        exec(QStringLiteral("UPDATE PAYMODE SET PMT_CODE = '3' WHERE PM_ID = 1"));
        exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE) VALUES (901, 'C901', 'Λιανική', 1)"));
        // The receipts below refer to series 101 and account 901, so both rows are inserted before
        // them.
        exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, INV_CODE, CLT_CODE, CLS_CODE) "
                            "VALUES (101, 'ΑΛΠ', 'ΑΛΠ', 0, '11.1', 'E3_561_003', 'category1_2')"));
        exec(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE L INTEGER; BEGIN"
            " WHILE (I <= %2) DO BEGIN"
            " INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID) VALUES (:I, 'I' || :I, 'Είδος', 'Είδος', 1);"
            " INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE) VALUES (:I, :I, 'B' || :I, 1);"
            " I = I + 1; END I = 1;"
            " WHILE (I <= %1) DO BEGIN"
            " INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, RC_OPERATOR,"
            " RC_STATE, RC_VALUE, RC_TOTNV1, RC_TOTFV1, RC_VATFLAG, PA_ID) VALUES (:I, 1, CURRENT_DATE, '09:30', 0,"
            " 101, :I, 901, 1, 0, 124, 100, 24, 1, 1);"
            " L = 1; WHILE (L <= %2) DO BEGIN"
            " INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_NETVALUE, IS_VALUE, VAT_DATA,"
            " IS_DATE, IS_TIME, ACC_ID) VALUES (:I * 100 + :L, :I, 1, 0, :L, 1, 10, 12.4, 24, CURRENT_DATE, '09:30', 901);"
            " L = L + 1; END"
            " INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID)"
            " VALUES (:I, :I, 1, 41, 1, 124, CURRENT_DATE, '09:30', 901);"
            " I = I + 1; END END")
                 .arg(SentDocuments)
                 .arg(SentLines));
        // DataMod works through a connection of its own, which sees these rows only once they are
        // committed.
        transaction.commit();
        CreateDataMod();
        DataMod->IBase.setParams({QStringLiteral("user_name=SYSDBA")});
        DataMod->SetDatabaseName(connection.databaseName());
        DataMod->SetConnected(true);
    }
};

// Built on the first call, so a run that filters out the send benchmark makes no database or stub.
SendBench &sendBench()
{
    static SendBench instance;
    return instance;
}

// The libcurl write callback. The answer may come in several pieces, so each is appended;
// returning any other count than the bytes received would make libcurl abort the transfer.
size_t KeepAnswer(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// Adds the stub's CA to the system's trust, as the program's client does.
CURLcode TrustBenchCa(CURL *, void *sslContext, void *caFile)
{
    // The store still belongs to the SSL context, so it is not freed here.
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    return store && X509_STORE_load_file(store, static_cast<const QByteArray *>(caFile)->constData()) == 1
        ? CURLE_OK
        : CURLE_SSL_CACERT_BADFILE;
}

// The bare path of one document: the build's statements with every column read,
// then a libcurl POST of the XML with the platform's headers on a handle of its own,
// checking the peer against the system's trust plus the stub's CA (as the program's
// client makes one handle per request and trusts the same).
qint64 BareSend(fb::Transaction &transaction, const QStringList &statements, const QByteArray &url,
                const QByteArray &ca, const QByteArray &xml, int rcId)
{
    // Counts the values that are not invalid. Together with the answer's size it forms the result,
    // so the reads and the reply are really used.
    qint64 values = 0;
    for (const QString &sql : statements) {
        fb::Query query(&transaction, sql);
        query.setParam(QStringLiteral("RC_ID"), rcId);
        query.setParam(QStringLiteral("RC_POS"), 1);
        query.execute();
        while (query.next())
            for (int i = 0; i < query.columnCount(); ++i)
                values += query.value(i).isValid() ? 1 : 0;
    }
    std::string answer;
    CURL *curl = curl_easy_init();
    // The first append starts the list from null, and each later one returns the list to keep.
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: text/xml");
    headers = curl_slist_append(headers, "aade-user-id: bench");
    headers = curl_slist_append(headers, "Ocp-Apim-Subscription-Key: bench-key");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, TrustBenchCa);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &ca);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepAnswer);
    // libcurl keeps only the pointer and does not copy the body, so xml must stay alive until the
    // transfer ends. The explicit size saves it from measuring the text.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, xml.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(xml.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(curl);
    // The handle uses the header list during the transfer, so it can be freed only after it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return values + qint64(answer.size());
}

void BM_SendDocumentsMode3(benchmark::State &state)
{
    SendBench &bench = sendBench();
    if (!bench.certificates.IsValid()) {
        state.SkipWithError("no test certificates (the openssl command)");
        return;
    }
    TMyDataSendContext context;
    context.Connection = &DataMod->IBase;
    context.PcName = GetPCName();
    context.LoggedUserId = 1;
    // The XML the bare path posts: the same document's invoice.
    QByteArray xml;
    {
        // The read transaction and the builder end with this block, before anything is timed.
        // Receipt 1 stands for all: the bare path posts its XML for every receipt.
        fb::Transaction read(&DataMod->IBase);
        TMyDataInvoiceBuilder builder(read);
        xml = builder.BuildInvoice(1, 1);
        read.commit();
    }
    // The statements come from the builder itself, so both sides keep running the same SQL when it
    // changes.
    const QStringList statements = TMyDataInvoiceBuilder::GroupedDocumentStatements();
    const QByteArray url = bench.stub->Url(QStringLiteral("myDATA/SendInvoices")).toUtf8();
    const QByteArray ca = QFile::encodeName(bench.certificates.CaFile());
    fb::Transaction bare(&DataMod->IBase);
    // A read-only transaction that sees committed rows and does not wait on locks. The parameters
    // are set before the first start.
    bare.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read"),
                    QStringLiteral("nowait")});
    // Keeps adding up over all iterations, hence the division below: 2 iterations of 100 receipts
    // with 200 marks give 1.0, and less means that some came back without a mark.
    int sent = 0;
    RunRatio(
        state,
        [&] {
            for (int rcId = 1; rcId <= SentDocuments; ++rcId)
                sent += SendDocumentToMyData(rcId, 1, 1, false, MyDataSendMode::Always, context).Mark.isEmpty() ? 0 : 1;
            return sent;
        },
        [&] {
            qint64 total = 0;
            // One transaction covers the whole bare batch, so its start and commit are shared by
            // all the receipts.
            bare.start();
            for (int rcId = 1; rcId <= SentDocuments; ++rcId)
                total += BareSend(bare, statements, url, ca, xml, rcId);
            bare.commit();
            return total;
        });
    state.counters["sent_per_document"] = benchmark::Counter(double(sent) / double(state.iterations() * SentDocuments));
    state.SetItemsProcessed(state.iterations() * SentDocuments);
    ShowSize(state, "documents", SentDocuments);
}
// With manual time the benchmark uses the times reported by the code for each iteration, not its
// own clock around the loop.
BENCHMARK(BM_SendDocumentsMode3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
