// The store server: GET items over loopback HTTPS, one new TLS connection per
// request as the handhelds make them, sequentially and from 4 clients at once,
// against a bare cpp-httplib TLS server on the same loopback whose handler makes
// the same database calls directly (the device check's attachment, then the
// request's attachment and the item statement). Target: the server answers at
// least 0.7x the bare server's requests per second ("ratio" = server / bare).
// Where the time goes: "tls_ms" (handshake, from the client), and the separate
// benchmarks of one attachment, of one item statement on an attachment already
// used, and of an attachment with its first item statement. The site holds 1,000
// items (HESTOVA_BENCH_ITEMS), which the requests ask for in a spread order.
//
// A listed handheld among a crowd (BM_StoreServerHandheldAmongACrowd): how long
// its requests take while idle, slow, stalling or churning peers hold the
// server's places, against the same requests to the same server with no crowd
// in the same run ("ratio" = with the crowd / without). Target: every request
// within a second ("within_1s" of "asked"), where the server's tests check the
// order of things (the handheld is served while the crowd holds its places).
#include "benchdatabase.h"
#include "benchsize.h"

#include <exchange/storeserver/StoreDatabase.h>
#include <exchange/storeserver/StoreServer.h>

#include <testsupport/storeserver/storeserver_peers.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/net/HttpListenerStop.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kRequests = 200;
const int kItems = BenchSize(BenchItems, 1000);

// The number of the n-th request's barcode: B1.. in a spread order (7919 is a prime).
int BarcodeNumber(int n)
{
    return 1 + static_cast<int>((static_cast<qint64>(n) * 7919) % kItems);
}
const char *const kUser = "restuser";
const char *const kPassword = "Qp8#Lw2&57vbnK6Rzs";

// A copy of the template with the items, one listed handheld and a certificate.
struct ServerSite
{
    QTemporaryDir dir;
    TStoreDatabaseSetup setup;
    QString pemFile;

    ServerSite()
    {
        const QString path = dir.filePath(QStringLiteral("store.fdb"));
        QFile::copy(QStringLiteral(HESTOVA_TEMPLATE_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        CreateDataMod();
        DataMod->SetDatabaseName(path);
        DataMod->SetConnected(true);
        DataMod->ExecSQL(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 24)"), false);
        DataMod->ExecSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                              "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                              "VALUES (:I, 'I' || :I, 'Είδος ' || :I, 'Είδος ' || :I, 1, CURRENT_DATE); "
                              "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IT_DESC, VAT_CODE, "
                              "IP_DATEVALID1) VALUES (:I, :I, 'B' || :I, 2.5, 'Είδος ' || :I, '1', CURRENT_DATE - 1); "
                              "I = I + 1; END END").arg(kItems), false);
        DataMod->ExecSQL(QStringLiteral("INSERT INTO STORE_TERMINALS (ST_ID, ST_NAME, ST_GUID, ST_TYPE) VALUES (1, 'HH', 'HH-1', 0)"), true);
        setup.DatabasePath = DataMod->IBase.databaseName();
        setup.ConnectionParams = DataMod->IBase.params();
        pemFile = dir.filePath(QStringLiteral("kscert.pem"));
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                           QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                           QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                           QStringLiteral("-keyout"), pemFile + QStringLiteral(".key"), QStringLiteral("-out"), pemFile});
        QFile key(pemFile + QStringLiteral(".key"));
        QFile pem(pemFile);
        key.open(QIODevice::ReadOnly);
        pem.open(QIODevice::Append);
        pem.write(key.readAll());
    }
    ~ServerSite() { DestroyDataMod(); }
};

size_t Collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// count requests of GET items, each on a new connection; adds the TLS handshake time.
int FetchItems(int port, int count, std::atomic<qint64> &tlsNs)
{
    int ok = 0;
    for (int n = 0; n < count; ++n) {
        CURL *curl = curl_easy_init();
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/api.kestrano/v1/store/items?barcode=B"
            + std::to_string(BarcodeNumber(n));
        curl_slist *headers = curl_slist_append(nullptr, "deviceid: HH-1");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, kUser);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, kPassword);
        std::string body;
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        long status = 0;
        const CURLcode code = curl_easy_perform(curl);
        if (code == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            curl_off_t connect = 0;
            curl_off_t handshake = 0;
            curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect);
            curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &handshake);
            tlsNs += (handshake - connect) * 1000;
        }
        ok += status == 200;
        if (status != 200)
            std::fprintf(stderr, "request failed: curl %d, status %ld: %s\n", static_cast<int>(code), status, body.c_str());
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    return ok;
}

// kRequests requests spread over the clients, while this thread serves the
// server's main-thread calls; the elapsed nanoseconds.
qint64 Drive(int port, int clients, std::atomic<qint64> &tlsNs, int &answered)
{
    std::atomic<int> done{0};
    std::atomic<int> ok{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            ok += FetchItems(port, kRequests / clients, tlsNs);
            ++done;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
    while (done < clients)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (std::thread &thread : threads)
        thread.join();
    answered = ok;
    return timer.nsecsElapsed();
}

// The bare server: the same TLS file and pool, the handler making the device
// check's and the request's database calls directly.
std::unique_ptr<httplib::SSLServer> BareServer(const ServerSite &site, int &port)
{
    const QByteArray pem = QFile::encodeName(site.pemFile);
    auto server = std::make_unique<httplib::SSLServer>(pem.constData(), pem.constData());
    server->new_task_queue = [] { return new httplib::ThreadPool(8); };
    server->set_keep_alive_max_count(1);
    const TStoreDatabaseSetup setup = site.setup;
    server->Get(".*", [setup](const httplib::Request &request, httplib::Response &response) {
        {
            TStoreDatabase check(setup);
            benchmark::DoNotOptimize(check.GetDeviceIds());
        }
        TStoreDatabase database(setup);
        const QString answer = database.HandleGet(
            QStringLiteral("items"), {QStringLiteral("barcode=") + QString::fromStdString(request.get_param_value("barcode"))});
        response.set_content(answer.toStdString(), "application/json; charset=utf-8");
    });
    port = server->bind_to_any_port("127.0.0.1");
    return server;
}

void BM_StoreServerGetItems(benchmark::State &state)
{
    const int clients = static_cast<int>(state.range(0));
    ServerSite site;
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = 0;
    settings.CertificateFile = site.pemFile;
    TStoreServer server(settings);
    server.StartServer();
    int barePort = 0;
    std::unique_ptr<httplib::SSLServer> bare = BareServer(site, barePort);
    std::thread bareListener([&] { bare->listen_after_bind(); });

    qint64 serverNs = 0;
    qint64 bareNs = 0;
    std::atomic<qint64> serverTls{0};
    std::atomic<qint64> bareTls{0};
    int answered = 0;
    int bareAnswered = 0;
    for (auto _ : state) {
        bareNs += Drive(barePort, clients, bareTls, bareAnswered);
        const qint64 ns = Drive(server.Port(), clients, serverTls, answered);
        serverNs += ns;
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
    StopHttpListener(*bare, bareListener);
    const double iterations = static_cast<double>(state.iterations());
    const double serverRate = kRequests * iterations / (static_cast<double>(serverNs) / 1e9);
    const double bareRate = kRequests * iterations / (static_cast<double>(bareNs) / 1e9);
    state.counters["req_per_s"] = serverRate;
    state.counters["bare_req_per_s"] = bareRate;
    state.counters["ratio"] = serverRate / bareRate;
    state.counters["tls_ms"] = static_cast<double>(serverTls) / 1e6 / (kRequests * iterations);
    state.counters["answered"] = answered;
    state.counters["bare_answered"] = bareAnswered;
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_StoreServerGetItems)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One attachment and detachment, as every request makes two of them.
void BM_StoreServerAttachment(benchmark::State &state)
{
    ServerSite site;
    for (auto _ : state) {
        TStoreDatabase database(site.setup);
        benchmark::DoNotOptimize(&database);
    }
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_StoreServerAttachment)->Unit(benchmark::kMillisecond)->Iterations(100);

// The item statement and its JSON on an open attachment.
void BM_StoreServerItemStatement(benchmark::State &state)
{
    ServerSite site;
    TStoreDatabase database(site.setup);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            database.HandleGet(QStringLiteral("items"), {QStringLiteral("barcode=B%1").arg(BarcodeNumber(n++))}));
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_StoreServerItemStatement)->Unit(benchmark::kMillisecond)->Iterations(200);

// An attachment with its first item statement, as every request makes it: the
// statement's procedures are compiled again for each new attachment.
void BM_StoreServerAttachmentAndItemStatement(benchmark::State &state)
{
    ServerSite site;
    int n = 0;
    for (auto _ : state) {
        TStoreDatabase database(site.setup);
        benchmark::DoNotOptimize(
            database.HandleGet(QStringLiteral("items"), {QStringLiteral("barcode=B%1").arg(BarcodeNumber(n++))}));
    }
    ShowSize(state, "items", kItems);
}
BENCHMARK(BM_StoreServerAttachmentAndItemStatement)->Unit(benchmark::kMillisecond)->Iterations(50);

// What a handheld's asks took: the mean, the slowest, how many were answered
// 200 and how many of those within a second.
struct HandheldAsks
{
    double MeanMs = 0;
    double SlowestMs = 0;
    int Served = 0;
    int WithinASecond = 0;
};

// The handheld asks count times a tenth of a second apart, from its thread,
// while this thread serves the server's main-thread calls.
HandheldAsks AskAsAHandheld(const std::function<bool()> &askOnce, int count)
{
    HandheldAsks asks;
    std::atomic<bool> done{false};
    std::thread asking([&] {
        double total = 0;
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            const bool served = askOnce();
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            total += ms;
            asks.SlowestMs = std::max(asks.SlowestMs, ms);
            asks.Served += served;
            asks.WithinASecond += served && ms < 1000;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        asks.MeanMs = total / count;
        done = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    asking.join();
    return asks;
}

// Serves the server's main-thread calls for a while (a crowd settles in).
void ServeFor(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

enum CrowdKind { IdleAndSlow, Stalling, HeadsLate, Churning, DrippingGreetings };

// A listed handheld's requests among a crowd, against the same requests with no
// crowd: 1,000 idle and slow peers (500 silent before TLS, 250 silent after it,
// 250 sending a head a byte every 2 s) within a budget of 2,000, a real request
// on a new connection; 100 peers on the shop's address stalling after their
// handshakes, or sending their heads 1.9 s late, and coming back as soon as they
// are let go, the handheld resuming its TLS session; 300 such stalling peers
// against 24 places, churning; 512 peers from 4 addresses dripping their
// greetings a byte every 90 ms and reconnecting as soon as they are let go,
// against 320 held sessions, a real request on a new connection.
void BM_StoreServerHandheldAmongACrowd(benchmark::State &state)
{
    const auto kind = static_cast<CrowdKind>(state.range(0));
    constexpr int Asks = 20;
    if (!AllowDescriptors(8192)) {
        state.SkipWithError("this machine lets a process open fewer than 8,192 files");
        return;
    }
    ServerSite site;
    TStoreServerSettings settings = TStoreServer::ProgramSettings();
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = 0;
    settings.CertificateFile = site.pemFile;
    if (kind == IdleAndSlow) {
        settings.HeadDeadline = std::chrono::seconds(30);
        settings.Workers = 4;
        settings.MaxConnections = 2000;
    } else if (kind == Churning) {
        settings.MaxConnections = 8;
    } else {
        settings.MaxConnections = 320;
    }
    TStoreServer server(settings);
    server.StartServer();
    const int port = server.Port();
    const std::string shop = LoopbackAddress(900);
    const std::string request = StoreRequestHead("GET", "items?barcode=B1", StoreCredentialsLine());
    TResumingClient handheld;
    const auto askOnce = [&] {
        if (kind == IdleAndSlow || kind == DrippingGreetings)
            return StatusLine(Ask(port, "127.0.0.1", request, std::chrono::seconds(30))) == "HTTP/1.1 200 OK";
        return StatusLine(handheld.Ask(port, shop, request, std::chrono::seconds(30))) == "HTTP/1.1 200 OK";
    };
    // Served once: its address is a shop's and its session is known.
    AskAsAHandheld(askOnce, 1);
    HandheldAsks bare;
    HandheldAsks crowded;
    for (auto _ : state) {
        bare = AskAsAHandheld(askOnce, Asks);
        std::optional<TPeerCrowd> silent;
        std::optional<TPeerCrowd> quiet;
        std::unique_ptr<TDrippingPeers> dripping;
        std::unique_ptr<TSessionCrowd> crowd;
        std::unique_ptr<TGreetingCrowd> greetings;
        if (kind == DrippingGreetings) {
            greetings = std::make_unique<TGreetingCrowd>(
                port, 512,
                std::vector<std::string> {LoopbackAddress(400), LoopbackAddress(401), LoopbackAddress(402),
                                          LoopbackAddress(403)},
                std::chrono::milliseconds(90));
        } else if (kind == IdleAndSlow) {
            silent = ConnectCrowd(port, 500, false, 0, 10);
            quiet = ConnectCrowd(port, 250, true, 50, 10);
            dripping = std::make_unique<TDrippingPeers>(ConnectCrowd(port, 250, true, 75, 10).Peers,
                                                        std::chrono::seconds(2));
        } else {
            const std::optional<std::chrono::milliseconds> headAfter
                = kind == HeadsLate ? std::optional(std::chrono::milliseconds(1900)) : std::nullopt;
            crowd = std::make_unique<TSessionCrowd>(port, kind == Churning ? 300 : 100,
                                                    std::vector<std::string> {shop}, headAfter);
        }
        // The crowd has its places and has outlasted the server's patience.
        ServeFor(std::chrono::milliseconds(2500));
        crowded = AskAsAHandheld(askOnce, Asks);
        state.SetIterationTime(crowded.MeanMs / 1e3);
        if (crowd)
            crowd->Stop();
        if (greetings)
            greetings->Stop();
        if (dripping)
            dripping->Stop();
    }
    server.StopServer();
    state.counters["ms"] = crowded.MeanMs;
    state.counters["raw_ms"] = bare.MeanMs;
    state.counters["ratio"] = crowded.MeanMs / bare.MeanMs;
    state.counters["slowest_ms"] = crowded.SlowestMs;
    state.counters["raw_slowest_ms"] = bare.SlowestMs;
    state.counters["asked"] = Asks;
    state.counters["served"] = crowded.Served;
    state.counters["within_1s"] = crowded.WithinASecond;
    state.counters["raw_within_1s"] = bare.WithinASecond;
}
BENCHMARK(BM_StoreServerHandheldAmongACrowd)
    ->ArgName("crowd")
    ->Arg(IdleAndSlow)
    ->Arg(Stalling)
    ->Arg(HeadsLate)
    ->Arg(Churning)
    ->Arg(DrippingGreetings)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The server hands its log lines to the main thread's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
