// The texts of the store server's log and pipeline.
#include <exchange/storeserver/StoreServerText.h>

#include <gtest/gtest.h>

// Checks the store server's text helpers as plain functions, with no server started: each test
// passes fixed input and compares the whole result, so a change of one character in a log line,
// resource name or error page fails here.
TEST(StoreServerText, LogLinesStartWithTheTimeInExactly23Characters)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4, 21));
    // Day comes before month, and every field is zero-padded: 21 ms prints as 021. That gives 10
    // characters of date, a space and 12 of time, 23 in all.
    EXPECT_EQ(StoreLogLine(when, QStringLiteral("Server started")), QStringLiteral("07/03/2026 09:05:04.021 : Server started"));
    EXPECT_EQ(StoreLogLine(when, QStringLiteral("ReqNo: 12")).indexOf(QStringLiteral(" : ")), 23);
}

TEST(StoreServerText, ThePasswordAndEverythingAfterItAreMasked)
{
    // Parameters are trimmed and joined with a comma and a space before masking, so the cut at
    // password= also drops b=2 behind it. An empty password gets the same nine asterisks as a set
    // one.
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("a=1"), QStringLiteral("password=x"), QStringLiteral("b=2")}, QStringLiteral("a=1, password=*********")},
        {{QStringLiteral(" userid=5 "), QStringLiteral("password=")}, QStringLiteral("userid=5, password=*********")},
        {{QStringLiteral("barcode=520"), QStringLiteral("whid=1")}, QStringLiteral("barcode=520, whid=1")},
        {{}, QString()},
    };
    for (const auto &[lines, logged] : cases)
        EXPECT_EQ(MaskPasswordParams(JoinParamLines(lines)), logged) << lines.join(u'|').toStdString();
}

TEST(StoreServerText, TheResourceIsThePathAfterTheBasePathInLowerCase)
{
    // The base path is matched case-sensitively, before lowering: in capitals it is not stripped,
    // and the whole path comes back lowered with its leading slash.
    const std::pair<const char *, const char *> cases[] = {
        {"/api.kestrano/v1/store/Documents/Items", "documents/items"},
        {"/api.kestrano/v1/store/users", "users"},
        {"/other/USERS", "/other/users"},
        {"/API.KESTRANO/v1/store/users", "/api.kestrano/v1/store/users"},
    };
    for (const auto &[path, resource] : cases)
        EXPECT_EQ(StripBasePath(QString::fromLatin1(path)), QLatin1String(resource)) << path;
}

TEST(StoreServerText, CredentialsOfAnySchemeAreSplitAtTheFirstColon)
{
    QString user, password;
    // Only the first colon separates, so a password may itself contain colons: restuser:a:b gives
    // a:b.
    EXPECT_TRUE(ParseAuthorization("Basic " + QByteArray("restuser:a:b").toBase64(), user, password));
    EXPECT_EQ(user, QStringLiteral("restuser"));
    EXPECT_EQ(password, QStringLiteral("a:b"));
    EXPECT_TRUE(ParseAuthorization("Other " + QByteArray("u:").toBase64(), user, password));
    // The a:b left from the call before must be overwritten by the empty password.
    EXPECT_EQ(password, QString());
    EXPECT_FALSE(ParseAuthorization("Basic " + QByteArray("nocolon").toBase64(), user, password));
}

TEST(StoreServerText, SecretsMatchOnlyWhenEqual)
{
    EXPECT_TRUE(SameSecret(QStringLiteral("Qp8#Lw2&57vbnK6Rzs"), QStringLiteral("Qp8#Lw2&57vbnK6Rzs")));
    EXPECT_FALSE(SameSecret(QStringLiteral("Qp8#Lw2&57vbnK6Rzs"), QStringLiteral("Qp8#Lw2&57vbnK6Rz")));
    EXPECT_FALSE(SameSecret(QStringLiteral("restuser"), QStringLiteral("RestUser")));
}

TEST(StoreServerText, AServerMessageCannotBreakTheDefaultPage)
{
    EXPECT_EQ(DefaultAnswerBody(404, QStringLiteral("Not Found.....")),
              QByteArray("<HTML><BODY><B>404 Not Found.....</B></BODY></HTML>"));
    // CR and LF each become a space, hence the two spaces before at.
    EXPECT_EQ(DefaultAnswerBody(500, QStringLiteral("violation of <key>\r\nat \"A&B\"")),
              QByteArray("<HTML><BODY><B>500 violation of &lt;key&gt;  at &quot;A&amp;B&quot;</B></BODY></HTML>"));
}

TEST(StoreServerText, ADeviceIdIsOneToFiftyVisibleAsciiCharacters)
{
    // Both sides of the limit are tried: 50 characters pass, 51 do not.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("HH-1"), true},
        {QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), true},
        {QString(50, u'7'), true},
        {QString(), false},
        {QString(51, u'7'), false},
        {QStringLiteral("HH 1"), false},
        {QStringLiteral("HH\t1"), false},
        {QStringLiteral("Τερματικό"), false},
    };
    for (const auto &[id, wellFormed] : cases)
        EXPECT_EQ(IsWellFormedDeviceId(id), wellFormed) << id.toStdString();
}
