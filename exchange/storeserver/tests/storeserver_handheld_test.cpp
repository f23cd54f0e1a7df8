// The handheld's operator over HTTPS: what his log-in lets him do is the
// server's to say, and guessing his password waits.
#include <testsupport/storeserver/storeserver_fixture.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/FailedLogins.h>
#include <core/security/SLib.h>
#include <testsupport/scopedhook.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

// Runs the store server's requests as one operator on one handheld. The set-up adds user 50 with a
// salted password hash and sets a right of his group; the helpers then build requests from HH-2,
// and the tests read the status, headers and body that come back. Log-in state carries over from
// one request to the next, so the order of requests within a test matters.
class StoreServerHandheldTest : public StoreServerTest
{
protected:
    void SetUp() override
    {
        StoreServerTest::SetUp();
        const QString salt = QStringLiteral("s50alt");
        // The key is made from the hash of the password followed by the salt, here "5050s50alt",
        // so a log-in with password=5050 matches.
        DataMod->ExecSQL(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_ACTIVE, USER_KEY, "
                                        "USER_SALT) VALUES (50, '50', 'Γιώργος', 1, 'T', '%1', '%2')")
                             .arg(EncodeUserKey(HashSHA256Hex(QStringLiteral("5050") + salt)), salt),
                         true);
        DataMod->ExecSQL(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 2 WHERE UG_ID = 1 AND JOB_ID = 207"), true);
        // The document test reads STORE_DOC through this transaction, so it must be active; one
        // already open is kept.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }

    TClientRequest fromHandheld(const std::string &method, const std::string &resource)
    {
        TClientRequest request = authorised(method, resource);
        request.DeviceId = "HH-2";
        listDevice(QStringLiteral("HH-2"), 0);
        return request;
    }
    TClientRequest document(int type)
    {
        TClientRequest request = fromHandheld("POST", "documents");
        request.Body = "{\"sd_name\":\"A\",\"sd_status\":0,\"sd_type\":" + std::to_string(type) + ",\"wh_id\":1}";
        return request;
    }
};

TEST_F(StoreServerHandheldTest, ARefusalCarriesItsReasonAndAHandheldThatBehavesIsServed)
{
    // The same type 2 document is accepted after the log-in below, so only the missing log-in can
    // explain this refusal.
    TClientAnswer answer = fetch(document(2));
    EXPECT_EQ(answer.Status, 403);
    EXPECT_EQ(answer.Body, "<HTML><BODY><B>403 Forbidden: the handheld has not logged in</B></BODY></HTML>");

    ASSERT_EQ(fetch(fromHandheld("GET", "login?userid=50&password=5050")).Status, 200);
    answer = fetch(document(7));
    EXPECT_EQ(answer.Status, 403);
    EXPECT_EQ(answer.Body, "<HTML><BODY><B>403 Forbidden: the operator may not enter documents of type 7</B></BODY></HTML>");
    answer = fetch(document(2));
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body.rfind("{\"DOCID\":", 0), 0u) << answer.Body;
    // LIST joins the values with commas, so a second document stored for him would give "50,50".
    EXPECT_EQ(fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT LIST(USER_ID) FROM STORE_DOC")).toString(),
              QStringLiteral("50"));
}

TEST_F(StoreServerHandheldTest, ALogInBeforeItsWaitIsAnsweredWithTheSecondsToWait)
{
    // The log-in clock stands still at 0 until the test moves it, so a slow machine cannot use up
    // the wait.
    std::atomic<std::int64_t> ms{0};
    const TScopedHook clock(FailedLogins().Now, [&ms] {
        return TFailedLogins::Clock::time_point(std::chrono::milliseconds(ms.load()));
    });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fetch(fromHandheld("GET", "login?userid=50&password=x" + std::to_string(i))).Status, 404) << i;
    // Even the right password is turned away after the four wrong ones.
    TClientAnswer answer = fetch(fromHandheld("GET", "login?userid=50&password=5050"));
    EXPECT_EQ(answer.Status, 503);
    EXPECT_NE(answer.Headers.find("Retry-After: 1"), std::string::npos) << answer.Headers;
    // A quarter of a second is enough, though the header, in whole seconds, said 1.
    ms += 250;
    answer = fetch(fromHandheld("GET", "login?userid=50&password=5050"));
    EXPECT_EQ(answer.Status, 200) << answer.Body;
}

} // namespace
