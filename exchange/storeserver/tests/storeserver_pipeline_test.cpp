// The request pipeline of the store server over loopback HTTPS: TLS, the device
// check, the service account, the log and the failure answers.
#include <testsupport/storeserver/storeserver_crowd.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

QStringList Texts(const QStringList &lines)
{
    // The text after the 23-character time and " : ".
    QStringList texts;
    for (const QString &line : lines)
        texts.append(line.isEmpty() ? QString() : line.mid(26));
    return texts;
}

int ListedCount(const QString &deviceId)
{
    return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT COUNT(*) FROM STORE_TERMINALS WHERE ST_GUID = :G"),
                           {{QStringLiteral("G"), deviceId}})
        .toInt();
}

} // namespace

TEST_F(StoreServerTest, CredentialsAreCheckedExactlyAndTheRefusalNamesNoScheme)
{
    server->AttachLogWindow(&window);
    struct Case
    {
        const char *user;
        const char *password;
        long status;
    };
    const Case cases[] = {
        {"", "", 401},                       // no Authorization header
        {"RestUser", ServicePassword, 401},  // the user name differs in case only
        {ServiceUser, "qp8#Lw2&57vbnK6Rzs", 401},
        {ServiceUser, "Qp8#Lw2&57vbnK6Rz", 401},
        {ServiceUser, ServicePassword, 200},
    };
    for (const Case &c : cases) {
        TClientRequest request = authorised("GET", "users");
        request.User = c.user;
        request.Password = c.password;
        const TClientAnswer answer = fetch(request);
        EXPECT_EQ(answer.Status, c.status) << c.user << " / " << c.password;
        EXPECT_EQ(answer.Headers.find("WWW-Authenticate"), std::string::npos);
    }
    EXPECT_EQ(server->RequestCount(), 1u);
    const QStringList texts = Texts(window.Lines);
    EXPECT_EQ(texts.count(QStringLiteral("User not authenticated")), 3);
    EXPECT_EQ(texts.count(QStringLiteral("User authenticated")), 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("ReqNo: 1")));
    for (const QString &line : window.Lines)
        EXPECT_FALSE(line.contains(QLatin1String(ServicePassword)));
}

TEST_F(StoreServerTest, AnUnlistedDeviceIsRefusedWhileNoSettingsWindowIsOpen)
{
    TClientRequest request = authorised("GET", "users");
    request.DeviceId = "HH-NEW";
    const TClientAnswer answer = fetch(request);
    EXPECT_EQ(answer.Status, 403);
    EXPECT_EQ(ListedCount(QStringLiteral("HH-NEW")), 0);
    EXPECT_EQ(server->RequestCount(), 0u);
    EXPECT_TRUE(window.Asked.isEmpty());
    EXPECT_TRUE(window.Lines.isEmpty());
}

TEST_F(StoreServerTest, OnlyARequestWithTheServiceAccountMayAskForItsDevice)
{
    server->AttachLogWindow(&window);
    server->AttachApprovalWindow(&window);
    window.Names[QStringLiteral("HH-YES")] = QStringLiteral("Ταμείο 2");
    struct Case
    {
        const char *device;
        const char *user;
        const char *password;
        bool asked;
        // The status of the device's next request, once the operator has answered.
        long next;
    };
    // An unlisted device is refused (403) at once, before anything else is said
    // of its credentials; a stranger's request never reaches the operator.
    const Case cases[] = {
        { "HH-NEW", "", "", false, 403 },
        { "HH-NEW", ServiceUser, "wrong", false, 403 },
        { "HH-NO", ServiceUser, ServicePassword, true, 403 },
        { "HH-YES", ServiceUser, ServicePassword, true, 200 },
    };
    for (const Case &c : cases) {
        window.Asked.clear();
        TClientRequest request = authorised("GET", "users");
        request.DeviceId = c.device;
        request.User = c.user;
        request.Password = c.password;
        EXPECT_EQ(fetch(request).Status, 403) << c.device << " / " << c.password;
        drainEvents();
        EXPECT_EQ(window.Asked, c.asked ? QStringList { QString::fromLatin1(c.device) } : QStringList())
            << c.device << " / " << c.password;
        EXPECT_EQ(fetch(request).Status, c.next) << c.device << " / " << c.password;
    }
    EXPECT_EQ(ListedCount(QStringLiteral("HH-NEW")), 0);
    EXPECT_EQ(ListedCount(QStringLiteral("HH-NO")), 0);
    EXPECT_EQ(ListedCount(QStringLiteral("HH-YES")), 1);
    const QStringList texts = Texts(window.Lines);
    EXPECT_EQ(texts.count(QStringLiteral("Device rejected")), 7);
    EXPECT_EQ(texts.count(QStringLiteral("Device added")), 1);
}

TEST_F(StoreServerTest, AnApprovedDeviceIsListedUnderItsNameAndServedAtItsNextRequest)
{
    server->AttachLogWindow(&window);
    server->AttachApprovalWindow(&window);
    window.Names[QStringLiteral("HH-NEW")] = QStringLiteral("Αποθήκη 1");
    TClientRequest request = authorised("GET", "users");
    request.DeviceId = "HH-NEW";
    // Not yet approved: refused at once; the question names the device and its address.
    EXPECT_EQ(fetch(request).Status, 403);
    drainEvents();
    EXPECT_EQ(window.Asked, QStringList { QStringLiteral("HH-NEW") });
    EXPECT_EQ(window.AskedFrom, QStringList { QStringLiteral("127.0.0.1") });
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT ST_NAME FROM STORE_TERMINALS WHERE ST_GUID = 'HH-NEW'")),
              QVariant(QStringLiteral("Αποθήκη 1")));
    EXPECT_EQ(window.AddedCount, 1);
    EXPECT_TRUE(Texts(window.Lines).contains(QStringLiteral("Device added")));

    // Listed now: served, the device id matched without regard to case, and not asked again.
    const TClientAnswer answer = fetch(request);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_NE(answer.Body.find("\"USER_ID\""), std::string::npos);
    request.DeviceId = "hh-new";
    EXPECT_EQ(fetch(request).Status, 200);
    EXPECT_EQ(window.Asked.size(), 1);
}

// While the operator is asked about a device, its other requests are refused
// (403) without a question of their own; a request without a device id is a
// bad request (400) that never reaches the operator.
TEST_F(StoreServerTest, ADeviceIsAskedAboutOnceAtATimeAndAMissingIdNever)
{
    server->AttachLogWindow(&window);
    server->AttachApprovalWindow(&window);
    window.Names[QStringLiteral("HH-NEW")] = QStringLiteral("Αποθήκη 2");
    TClientRequest device = authorised("GET", "users");
    device.DeviceId = "HH-NEW";
    TClientRequest none = authorised("GET", "users");
    none.SendDeviceId = false;
    // 1,000 requests of the unlisted device and 100 without an id, mixed.
    std::vector<TClientRequest> requests;
    for (int i = 0; i < 1100; ++i)
        requests.push_back(i % 11 == 10 ? none : device);
    // The operator answers once every request has been answered.
    const int before = Answered;
    const QDeadlineTimer patience(std::chrono::seconds(60));
    QTimer tick;
    tick.start(100);
    window.WhileAsking = [&](const QString &) {
        while (Answered - before < int(requests.size()) && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    std::map<std::pair<bool, long>, int> statuses;
    const std::vector<TClientAnswer> answers = fetchAll(requests);
    drainEvents();
    for (size_t i = 0; i < answers.size(); ++i)
        ++statuses[{ requests[i].SendDeviceId, answers[i].Status }];
    EXPECT_EQ(window.Asked.join(u',').toStdString(), "HH-NEW");
    EXPECT_EQ(statuses[std::make_pair(true, 403L)], 1000);
    EXPECT_EQ(statuses[std::make_pair(false, 400L)], 100);
    EXPECT_EQ(statuses.size(), 2u);
    std::printf("[ figures  ] 1,000 requests of an unlisted device and 100 without an id: %lld question(s), "
                "%d answered 403, %d answered 400\n",
                static_cast<long long>(window.Asked.size()), statuses[std::make_pair(true, 403L)],
                statuses[std::make_pair(false, 400L)]);
    EXPECT_EQ(ListedCount(QStringLiteral("HH-NEW")), 1);
    EXPECT_EQ(ListedCount(QString()), 0);

    // Listed now, the device passes without a question.
    EXPECT_EQ(fetch(device).Status, 200);
    EXPECT_EQ(window.Asked.size(), 1);
}

TEST_F(StoreServerTest, ARefusedDeviceIsNotAskedAboutAgainForAWhile)
{
    startServer([](TStoreServerSettings &settings) { settings.RefusedDevicePause = std::chrono::milliseconds(1500); });
    server->AttachApprovalWindow(&window);
    TClientRequest request = authorised("GET", "users");
    request.DeviceId = "HH-NO";
    for (const TClientAnswer &answer : fetchAll(std::vector<TClientRequest>(40, request)))
        EXPECT_EQ(answer.Status, 403);
    drainEvents();
    // The same device in other letters is the same device.
    request.DeviceId = "hh-no";
    EXPECT_EQ(fetch(request).Status, 403);
    drainEvents();
    EXPECT_EQ(window.Asked.join(u',').toStdString(), "HH-NO");

    // After the pause the operator is asked again.
    QThread::msleep(1600);
    EXPECT_EQ(fetch(request).Status, 403);
    drainEvents();
    EXPECT_EQ(window.Asked.join(u',').toStdString(), "HH-NO,hh-no");
    EXPECT_EQ(ListedCount(QStringLiteral("HH-NO")), 0);
}

TEST_F(StoreServerTest, DevicesAskedAboutTogetherGetTheirOwnAnswers)
{
    server->AttachApprovalWindow(&window);
    window.Names[QStringLiteral("HH-A")] = QStringLiteral("Alpha");
    window.Names[QStringLiteral("HH-C")] = QStringLiteral("Gamma");
    std::vector<TClientRequest> requests;
    for (const char *device : {"HH-A", "HH-B", "HH-C", "HH-D"}) {
        TClientRequest request = authorised("GET", "users");
        request.DeviceId = device;
        requests.push_back(request);
    }
    for (const TClientAnswer &answer : fetchAll(requests))
        EXPECT_EQ(answer.Status, 403);
    drainEvents();
    EXPECT_EQ(window.Asked.size(), 4);
    EXPECT_EQ(window.MostOpenQuestions, 1);
    const std::vector<TClientAnswer> answers = fetchAll(requests);
    EXPECT_EQ(answers[0].Status, 200);
    EXPECT_EQ(answers[1].Status, 403);
    EXPECT_EQ(answers[2].Status, 200);
    EXPECT_EQ(answers[3].Status, 403);
    const auto name = [](const char *device) {
        return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT ST_NAME FROM STORE_TERMINALS WHERE ST_GUID = :G"),
                               {{QStringLiteral("G"), QString::fromLatin1(device)}});
    };
    EXPECT_EQ(name("HH-A"), QVariant(QStringLiteral("Alpha")));
    EXPECT_EQ(name("HH-C"), QVariant(QStringLiteral("Gamma")));
    EXPECT_FALSE(name("HH-B").isValid());
    EXPECT_FALSE(name("HH-D").isValid());
}

// Two hundred unlisted devices ask while the operator takes his time over each
// question: every one is answered at once (403), a listed handheld is served
// while a question is still open, the questions come one at a time, each naming
// its device and address, the devices that began asking first first and never
// more than a quarter of the queue from one address; an approved device is
// served at its next request, and one that found no place is asked about when
// it asks again.
TEST_F(StoreServerTest, AListedDeviceIsServedWhileTheOperatorIsAskedAboutTwoHundredDevices)
{
    server->AttachApprovalWindow(&window);
    listDevice(QStringLiteral("HH-1"));
    const auto unlisted = [this](int n) {
        TClientRequest request = authorised("GET", "users");
        request.DeviceId = QStringLiteral("HH-Q-%1").arg(n, 3, 10, QLatin1Char('0')).toStdString();
        return request;
    };
    std::vector<std::chrono::milliseconds> listedTook;
    int listedServed = 0;
    const auto askListed = [&] {
        const auto asked = std::chrono::steady_clock::now();
        listedServed += fetch(authorised("GET", "users")).Status == 200;
        listedTook.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - asked));
    };
    std::map<long, int> stormStatuses;
    int servedDuringFirstQuestion = 0;
    window.WhileAsking = [&](const QString &deviceId) {
        if (deviceId == QLatin1String("HH-Q-000")) {
            // The first question stays open while 199 more devices ask, eight at
            // a time and then the last sixteen one after another, and the
            // listed handheld between them.
            std::vector<TClientRequest> storm;
            for (int n = 1; n < 184; ++n) {
                storm.push_back(unlisted(n));
                if (n % 20 == 0)
                    storm.push_back(authorised("GET", "users"));
            }
            const std::vector<TClientAnswer> answers = fetchAll(storm);
            for (size_t i = 0; i < storm.size(); ++i) {
                if (storm[i].DeviceId == "HH-1")
                    servedDuringFirstQuestion += answers[i].Status == 200;
                else
                    ++stormStatuses[answers[i].Status];
            }
            for (int n = 184; n < 200; ++n) {
                ++stormStatuses[fetch(unlisted(n)).Status];
                if (n % 4 == 0)
                    askListed();
            }
        } else {
            // A slow operator: the handheld is served while he reads. He
            // approves the first device he is asked about after the first.
            if (window.Asked.size() == 2)
                window.Names[deviceId] = QStringLiteral("Νέο τερματικό");
            askListed();
            const QDeadlineTimer reading(std::chrono::milliseconds(50));
            while (!reading.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    EXPECT_EQ(fetch(unlisted(0)).Status, 403);
    const QDeadlineTimer patience(std::chrono::seconds(60));
    while (window.Asked.size() < 5 && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(200);
    drainEvents();

    EXPECT_EQ(stormStatuses, (std::map<long, int> { { 403, 199 } }));
    EXPECT_EQ(servedDuringFirstQuestion, 9);
    // Four times among the last sixteen devices, and once while each of the other questions was open.
    ASSERT_EQ(listedTook.size(), 8u);
    EXPECT_EQ(listedServed, int(listedTook.size()));
    // Every listed request was made while a question held the main thread, so
    // none of them waited for the operator; how long they took is a figure.
    const auto slowest = *std::max_element(listedTook.begin(), listedTook.end());
    // One question at a time: the first, then the four of that address that
    // found a place while it was open, in the order they began asking (all of
    // the eight-at-a-time storm, none of the sixteen that came after it).
    ASSERT_EQ(window.Asked.size(), 5);
    EXPECT_EQ(window.Asked.front(), QStringLiteral("HH-Q-000"));
    for (const QString &asked : window.Asked.mid(1))
        EXPECT_LT(asked.mid(5).toInt(), 184) << asked.toStdString();
    EXPECT_EQ(window.AskedFrom, QStringList(window.Asked.size(), QStringLiteral("127.0.0.1")));
    EXPECT_EQ(window.MostOpenQuestions, 1);
    std::printf("[ figures  ] 200 unlisted devices while the operator is asked: %d answered 403 at once; the listed "
                "handheld answered %d of %d times (%d during the first question), the slowest in %lld ms; %lld "
                "questions, one at a time\n",
                stormStatuses[403] + 1, listedServed + servedDuringFirstQuestion,
                int(listedTook.size()) + servedDuringFirstQuestion, servedDuringFirstQuestion,
                static_cast<long long>(slowest.count()), static_cast<long long>(window.Asked.size()));

    // The approved device is served; a refused one is refused without a question;
    // one that found no place is asked about when it asks again.
    TClientRequest approved = authorised("GET", "users");
    approved.DeviceId = window.Asked[1].toStdString();
    TClientRequest refused = approved;
    refused.DeviceId = window.Asked[2].toStdString();
    EXPECT_EQ(fetch(approved).Status, 200);
    EXPECT_EQ(fetch(refused).Status, 403);
    EXPECT_EQ(fetch(unlisted(190)).Status, 403);
    drainEvents();
    EXPECT_EQ(window.Asked.size(), 6);
    EXPECT_EQ(window.Asked.last(), QStringLiteral("HH-Q-190"));
}

// A churn of new device ids from one address goes on while the operator
// answers, twenty new ones during each question; a new handheld of another
// address asks once during each. It is asked about in its turn, after the ids
// that began asking before it (those of the churn's first twenty that found a
// place), not pushed out each time by the newer ids.
TEST_F(StoreServerTest, ANewHandheldReachesTheOperatorDuringAChurnOfNewIds)
{
    server->AttachApprovalWindow(&window);
    int churned = 0;
    const auto churn = [&](int count) {
        std::vector<TClientRequest> requests;
        for (int i = 0; i < count; ++i) {
            TClientRequest request = authorised("GET", "users");
            request.DeviceId = QStringLiteral("FLOOD-%1").arg(churned++).toStdString();
            requests.push_back(request);
        }
        for (const TClientAnswer &answer : fetchAll(requests))
            EXPECT_EQ(answer.Status, 403);
    };
    TClientRequest handheld = authorised("GET", "users");
    handheld.DeviceId = "HH-REAL";
    handheld.From = "127.0.0.5";
    window.WhileAsking = [&](const QString &) {
        if (window.Asked.size() > 8)
            return;
        EXPECT_EQ(fetch(handheld).Status, 403);
        churn(20);
    };
    churn(20);
    const QDeadlineTimer patience(std::chrono::seconds(60));
    while (!window.Asked.contains(QStringLiteral("HH-REAL")) && window.Asked.size() < 9 && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("[ figures  ] a churn of %d new ids from one address: the new handheld asked about at question %lld "
                "of %lld\n",
                churned, static_cast<long long>(window.Asked.indexOf(QStringLiteral("HH-REAL")) + 1),
                static_cast<long long>(window.Asked.size()));
    ASSERT_TRUE(window.Asked.contains(QStringLiteral("HH-REAL"))) << window.Asked.join(u',').toStdString();
    EXPECT_EQ(window.AskedFrom[window.Asked.indexOf(QStringLiteral("HH-REAL"))], QStringLiteral("127.0.0.5"));
    // The first churn's requests may still be coming as its first question is
    // asked: a fifth of them then finds the place the first left.
    const qsizetype turn = window.Asked.indexOf(QStringLiteral("HH-REAL"));
    EXPECT_LE(turn, 5);
    for (const QString &before : window.Asked.mid(0, turn))
        EXPECT_LT(before.mid(6).toInt(), 20) << before.toStdString();
}

TEST_F(StoreServerTest, AFailingHandlerAnswers500AndKeepsTheMessageForTheLog)
{
    server->AttachLogWindow(&window);
    struct Case
    {
        TClientRequest request;
        const char *logged;
    };
    const Case failing[] = {
        { authorised("GET", "login?userid=abc&password=x"), "is not a valid integer value for userid" },
        { authorised("DELETE", "documents?docid=12a"), "is not a valid integer value for docid" },
        // The engine refuses a barcode longer than its column.
        { authorised("GET", "items?barcode=" + std::string(300, '7')), "string truncation" },
    };
    for (const Case &c : failing) {
        const TClientAnswer answer = fetch(c.request);
        EXPECT_EQ(answer.Status, 500) << c.request.Path;
        EXPECT_EQ(answer.Body, "<HTML><BODY><B>500 Internal Server Error</B></BODY></HTML>")
            << c.request.Path;
        EXPECT_NE(answer.Headers.find("text/html"), std::string::npos);
        drainEvents();
        EXPECT_FALSE(Texts(window.Lines)
                         .filter(QStringLiteral("*** Command Exception: "))
                         .filter(QLatin1String(c.logged))
                         .isEmpty())
            << c.logged;
    }
}

TEST_F(StoreServerTest, AResourceWithoutAStatementIsNotFound)
{
    server->AttachLogWindow(&window);
    const TClientRequest unknown[] = {
        authorised("GET", "nosuchresource"),
        authorised("PUT", "nosuchresource?docid=1"),
        authorised("DELETE", "nosuchresource?docid=1"),
        authorised("POST", "nosuchresource"),
    };
    for (const TClientRequest &request : unknown) {
        const TClientAnswer answer = fetch(request);
        EXPECT_EQ(answer.Status, 404) << request.Method << ' ' << request.Path;
        EXPECT_EQ(answer.Body, "<HTML><BODY><B>404 Not Found.....</B></BODY></HTML>") << request.Method;
    }
    EXPECT_EQ(server->RequestCount(), 4u);
}

TEST_F(StoreServerTest, AnswersWithoutContentCarryTheDefaultPage)
{
    struct Case
    {
        const char *method;
        const char *resource;
        long status;
        const char *body;
    };
    const Case cases[] = {
        {"GET", "documents?typeid=7", 404, "<HTML><BODY><B>404 Not Found.....</B></BODY></HTML>"},
        {"PUT", "documents?docid=999", 200, "<HTML><BODY><B>200 OK</B></BODY></HTML>"},
        {"DELETE", "documents/items?itemid=999", 200, "<HTML><BODY><B>200 OK</B></BODY></HTML>"},
        {"OPTIONS", "users", 200, "<HTML><BODY><B>200 OK</B></BODY></HTML>"},
        {"HEAD", "users", 200, ""},
    };
    for (const Case &c : cases) {
        TClientRequest request = authorised(c.method, c.resource);
        if (std::string(c.method) == "PUT")
            request.Body = "{\"sd_name\":\"x\"}";
        const TClientAnswer answer = fetch(request);
        EXPECT_EQ(answer.Status, c.status) << c.method << ' ' << c.resource;
        EXPECT_EQ(answer.Body, c.body) << c.method << ' ' << c.resource;
    }
    EXPECT_EQ(server->RequestCount(), 5u);
}

TEST_F(StoreServerTest, TheRequestLogMasksThePasswordAndEverythingAfterIt)
{
    server->AttachLogWindow(&window);
    TClientRequest request = authorised("GET", "users?a=1&password=x&b=2");
    ASSERT_EQ(fetch(request).Status, 200);
    const QStringList texts = Texts(window.Lines);
    EXPECT_TRUE(texts.contains(QStringLiteral("[GET] \"/api.kestrano/v1/store/users\" Parameters: a=1, password=*********")))
        << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts.first(), QString()) << "a connection starts with an empty line";
    EXPECT_TRUE(texts.contains(QStringLiteral("Encrypted connection 127.0.0.1")));
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} : "));
    for (const QString &line : window.Lines)
        EXPECT_TRUE(line.isEmpty() || stamp.match(line).hasMatch()) << line.toStdString();
    for (const QString &line : window.Lines)
        EXPECT_FALSE(line.contains(QLatin1String("password=x")));
}

TEST_F(StoreServerTest, ClientsOfferingAtMostTls11AreRefused)
{
    TClientRequest request = authorised("GET", "users");
    request.OldTlsOnly = true;
    const TClientAnswer old = fetch(request);
    EXPECT_FALSE(old.Connected);
    EXPECT_EQ(old.Status, 0);
    request.OldTlsOnly = false;
    EXPECT_EQ(fetch(request).Status, 200);
}

// A handheld whose TLS library resumes its session (by the ticket the server
// gave it, or by its session id) is served at every request: the server asks
// for client certificates, and without a session id context OpenSSL would end
// every handshake that offers a session with an alert.
TEST_F(StoreServerTest, AHandheldThatResumesItsTlsSessionIsServedEachTime)
{
    listDevice(QStringLiteral("HH-1"));
    TResumingClient handheld;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(StatusLine(handheld.Ask(server->Port(), "127.0.0.1", UsersRequest())), "HTTP/1.1 200 OK") << i;
        EXPECT_EQ(handheld.Resumed(), i > 0) << i;
    }
}

TEST_F(StoreServerTest, InfoAnswersTheSiteOkMarketsFlagReadOnTheMainThread)
{
    bool okMarkets = false;
    QStringList askedOn;
    const auto flag = [&] {
        askedOn.append(QThread::currentThread() == QCoreApplication::instance()->thread()
                ? QStringLiteral("main")
                : QStringLiteral("other"));
        return okMarkets;
    };
    const TScopedHook<std::function<bool()>> site { StoreServerOkMarketsSite(), flag };
    startServer();
    for (const bool on : { false, true, false }) {
        okMarkets = on;
        const TClientAnswer answer = fetch(authorised("GET", "info"));
        ASSERT_EQ(answer.Status, 200);
        EXPECT_NE(answer.Body.find(on ? "\"OK_MARKET\":\"1\"" : "\"OK_MARKET\":\"0\""), std::string::npos)
            << answer.Body;
    }
    EXPECT_EQ(askedOn, QStringList(3, QStringLiteral("main")));
}

TEST(StoreServerStart, AMissingCertificateIsLoggedAndLeavesTheServerInactive)
{
    TStoreServerSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = 0;
    settings.CertificateFile = QStringLiteral("/nonexistent/kscert.pem");
    TStoreServer server(settings);
    TTestStoreWindow window;
    server.AttachLogWindow(&window);
    server.StartServer();
    EXPECT_FALSE(server.IsActive());
    ASSERT_EQ(window.Lines.size(), 1);
    EXPECT_TRUE(window.Lines.first().contains(QLatin1String("kscert.pem")));
    server.StopServer();
    EXPECT_EQ(window.Lines.size(), 1) << "an inactive server logs no stop";
}
