// The resources of the store REST API, called on a TStoreDatabase as a request
// would: statements, key binding, scale barcodes, the login rights, item
// creation, label printing and the failures that store nothing.
#include <exchange/storeserver/StoreDatabase.h>
#include <exchange/storeserver/StoreHandheldSessions.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/FailedLogins.h>
#include <core/security/SLib.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>

#include <QDate>
#include <QRegularExpression>

#include <ostream>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Fixture for calling the store's resources without a network. A test writes rows with exec(),
// sends requests through get(), post(), put() and remove(), and reads the result back with
// value(). Every request helper builds its own TStoreDatabase from `setup`, so what one request
// leaves for the next has to be in the database, in the shared `sessions`, or in objects that
// `setup` refers to. A request that finds nothing answers an empty string, while a refused or
// malformed one throws.
class StoreDatabaseTest : public DataModTest
{
protected:
    void SetUp() override
    {
        // Has to run first: the lines below already dereference DataMod.
        DataModTest::SetUp();
        // Requests get the same database name and connection parameters as DataMod, so they work
        // on the rows the tests insert.
        setup.DatabasePath = DataMod->IBase.databaseName();
        setup.ConnectionParams = DataMod->IBase.params();
        setup.ProgramVersion = QStringLiteral("3.4.5");
        // Collects the log texts of the requests, so that a test can count them and look into
        // them.
        setup.Log = [this](const QString &text) { logged.append(text); };
        // `setup` and `sessions` refer to the same object. A test that puts a new object into
        // `sessions` must assign setup.Sessions again, or its requests keep using the old log-ins.
        setup.Sessions = sessions;
        // The rows of addItem() refer to this one, items by VAT_ID 1 and prices by VAT_CODE '1';
        // its rate 24 comes back as VAT_DATA in the items answer.
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 24)"));
        // The handheld of these requests logged in as the supervisor.
        sessions->LogIn(Device, 1);
    }

    // Starts the transaction again if the statement left it inactive, so that a following value()
    // has one to commit and read in.
    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }
    // Commits the pending work before it reads but keeps the transaction open, so a test can call
    // it straight after exec() or a request.
    static QVariant value(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }

    // An item with a regular price from yesterday on.
    static void addItem(int id, const QString &code, const QString &barcode, const QString &price)
    {
        // QString::arg replaces each occurrence of a marker, so the code lands in IT_CODE and in
        // both descriptions: code A1 gives 'Είδος A1'.
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (%1, '%2', 'Είδος %2', 'Είδος %2', 1, CURRENT_DATE)")
                 .arg(id)
                 .arg(code));
        // The price row takes the item's number as its own IP_ID, so a test that knows the item
        // knows the price row too. Without IP_DATEVALID2 the price has no end date, which sets it
        // apart from an offer.
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, IP_DATEVALID1) "
                            "VALUES (%1, %1, '%2', 'Είδος %3', '1', %4, CURRENT_DATE - 1)")
                 .arg(id)
                 .arg(barcode, code, price));
    }

    // A user of the group with a password stored as the log-in keeps it.
    static void addUser(int id, int group, const QString &name, const QString &password)
    {
        // The salt differs by user, for example "s50alt" for user 50. The hash is taken over the
        // password followed by the salt, in that order; a key built the other way round would not
        // match at log-in.
        const QString salt = QStringLiteral("s%1alt").arg(id);
        exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_KEY, USER_SALT) "
                            "VALUES (%1, '%1', '%2', %3, '%4', '%5')")
                 .arg(id)
                 .arg(name)
                 .arg(group)
                 .arg(EncodeUserKey(HashSHA256Hex(password + salt)), salt));
    }

    // SetPeer() comes before the request because the session is found by the handheld. A log-in
    // made here is therefore still known to the next call, although that call uses another
    // TStoreDatabase. An empty string means nothing was found or the log-in failed.
    QString get(const QString &resource, const QStringList &params)
    {
        TStoreDatabase database(setup);
        database.SetPeer(Device, Address);
        return database.HandleGet(resource, params);
    }
    // Returns the JSON with the new ids, or an empty string when a line's barcode is already in
    // the document.
    QString post(const QString &resource, const QByteArray &body)
    {
        TStoreDatabase database(setup);
        database.SetPeer(Device, Address);
        return database.HandlePost(resource, body);
    }
    // There is no answer to look at; a test checks the stored rows, or expects an exception.
    void put(const QString &resource, const QStringList &params, const QByteArray &body)
    {
        TStoreDatabase database(setup);
        database.SetPeer(Device, Address);
        database.HandlePut(resource, params, body);
    }
    // Takes just the keys, without a body, and answers nothing, like put().
    void remove(const QString &resource, const QStringList &params)
    {
        TStoreDatabase database(setup);
        database.SetPeer(Device, Address);
        database.HandleDelete(resource, params);
    }

    // The name under which the session is kept; failed log-ins are counted under it too, as
    // "device:HH-1".
    static inline const QString Device = QStringLiteral("HH-1");
    static inline const QString Address = QStringLiteral("192.0.2.7");
    // Read anew by each request helper, so a test may change a callback or a pointer between two
    // requests and the next one uses it.
    TStoreDatabaseSetup setup;
    // Created with the fixture object, so it exists before SetUp() hands it to `setup` and logs
    // the supervisor in.
    std::shared_ptr<TStoreHandheldSessions> sessions = std::make_shared<TStoreHandheldSessions>();
    QStringList logged;
};

namespace {

// A scale barcode: prefix, item code, value and the EAN-13 check digit.
QString Ean13(const QString &twelve)
{
    // Needs at least twelve digits. The first digit weighs 1, the second 3, and so on in turn. For
    // 211234501250 the digits of weight 1 add up to 17 and those of weight 3 to 9, so the sum is
    // 17 + 27 = 44.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The sum 44 gives 10 - 4 = 6, hence 2112345012506. The outer remainder turns the 10 of a sum
    // that ends in 0 into the digit 0.
    return twelve + QString::number((10 - sum % 10) % 10);
}

} // namespace

TEST_F(StoreDatabaseTest, AScaleBarcodeFindsItsItemAndAnswersTheQuantityWithAFullStop)
{
    // Barcodes beginning with 21 are scale barcodes, and the value they carry is multiplied by
    // 0.001.
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '21', 1, 0.001)"));
    // Reads as prefix 21, item 12345, value 01250 and the check digit 6 added by Ean13(). The
    // quantity is 1250 * 0.001 = 1.25.
    const QString scanned = Ean13(QStringLiteral("211234501250"));
    // One way an item may be stored so that the scanned barcode finds it. The prices differ, so
    // the answer also shows which of the two items was found.
    struct Case
    {
        QString stored;
        QString price;
    };
    // By the zero-value barcode, or by the code 12345 alone.
    const Case cases[] = {{QStringLiteral("211234500000"), QStringLiteral("2.5")},
                          {QStringLiteral("12345"), QStringLiteral("3.75")}};
    int id = 1;
    for (const Case &c : cases) {
        // Leaves the item of the current case alone in the tables, so a match can't come from the
        // other stored form. Price rows hold the item's IT_ID and are deleted before the items.
        exec(QStringLiteral("DELETE FROM ITEMPRICE"));
        exec(QStringLiteral("DELETE FROM ITEM"));
        addItem(id, QStringLiteral("S%1").arg(id), c.stored, c.price);
        const QString answer = get(QStringLiteral("documents/item"), {QStringLiteral("barcode=") + scanned, QStringLiteral("whid=1")});
        // The answer carries the barcode as stored, not the scanned one with its weight and check
        // digit.
        EXPECT_TRUE(answer.contains(QStringLiteral("\"IT_BARCODE\":\"") + c.stored + u'"')) << answer.toStdString();
        // The quantity is the last member and is compared with its exact spacing and line end. It
        // is written with a full stop, unlike the price below.
        EXPECT_TRUE(answer.contains(QStringLiteral(",\"IT_QUANT\": \"1.25\"\r\n}"))) << answer.toStdString();
        // The price is answered with a decimal comma: 2.5 in the statement comes back as "2,5".
        QString price = c.price;
        price.replace(u'.', u',');
        EXPECT_TRUE(answer.contains(QStringLiteral("\"IP_PRICE\":\"") + price + u'"')) << answer.toStdString();
        ++id;
    }
}

// A barcode without a quantity of its own answers "0", still as a string. A barcode no item has is
// not an error: the answer is empty and nothing is thrown.
TEST_F(StoreDatabaseTest, AnOrdinaryBarcodeAnswersQuantityZeroAndAMissingOneNothing)
{
    addItem(1, QStringLiteral("A1"), QStringLiteral("5201234567890"), QStringLiteral("1.2"));
    const QString answer = get(QStringLiteral("documents/item"), {QStringLiteral("barcode=5201234567890"), QStringLiteral("whid=1")});
    EXPECT_TRUE(answer.contains(QStringLiteral(",\"IT_QUANT\": \"0\"\r\n}"))) << answer.toStdString();
    EXPECT_TRUE(get(QStringLiteral("documents/item"), {QStringLiteral("barcode=999"), QStringLiteral("whid=1")}).isEmpty());
}

TEST_F(StoreDatabaseTest, ItemsAnswersTheRegularPriceRowWithItsOffer)
{
    // The year comes from today's date because the price rows are dated relative to CURRENT_DATE;
    // a fixed year would stop covering them. The lambda passes exec() on as the function that runs
    // the statements.
    AddFiscalYear([](const QString &sql) { exec(sql); }, 1, QDate::currentDate().year());
    addItem(1, QStringLiteral("A1"), QStringLiteral("5201234567890"), QStringLiteral("1.25"));
    // The offer is a second price row of the same item and barcode. Its end date makes it an
    // offer, and the range from yesterday to five days ahead includes today.
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (2, 1, '5201234567890', 'Είδος', '1', 0.99, CURRENT_DATE - 1, CURRENT_DATE + 5)"));
    const QString answer = get(QStringLiteral("items"), {QStringLiteral("barcode=5201234567890")});
    ASSERT_FALSE(answer.isEmpty());
    // The regular price 1.25 and the offer's 0.99 appear as two members of the same object. The
    // literals hold Greek text as UTF-8 bytes, hence fromUtf8().
    for (const char *member : {"\"IT_CODE\":\"A1\"", "\"IP_PRICE\":\"1,25\"", "\"IP_DISC_PRICE\":\"0,99\"", "\"VAT_DATA\":\"24\"",
                               "\"IT_DESC\":\"Είδος A1\"", "\"PRICE_PER_UNIT\":\"\"", "\"IF4_FIELD\":\"Κατηγορία-4\""})
        EXPECT_TRUE(answer.contains(QString::fromUtf8(member))) << member << '\n' << answer.toStdString();
    // A single opening brace means a single object: the offer row is folded into the regular one
    // and not listed as a second item.
    EXPECT_EQ(answer.count(u'{'), 1);
    EXPECT_TRUE(get(QStringLiteral("items"), {QStringLiteral("barcode=000")}).isEmpty());
}

TEST_F(StoreDatabaseTest, LoginAnswersTheEightFlagsOfEachHandheldRight)
{
    addUser(7, 2, QStringLiteral("Μαρία"), QStringLiteral("1234"));
    // Right 201 denied (bit 0), right 203 without insert and print (bits 1 and 5).
    exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 1 WHERE UG_ID = 2 AND JOB_ID = 201"));
    // 34 is 2 + 32, so bits 1 and 5 are set. A set bit takes the permission away; 0 would leave
    // the right complete.
    exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 34 WHERE UG_ID = 2 AND JOB_ID = 203"));
    const QString answer = get(QStringLiteral("login"), {QStringLiteral("userid=7"), QStringLiteral("password=1234")});
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_TRUE(answer.startsWith(QStringLiteral("{\"USER_ID\":7,\"USER_NAME\":\"Μαρία\",\"USER_RIGHTS\":["))) << answer.toStdString();
    // UR_JOB is the right's number less 200, so 201 appears as 1. The flags follow the bits in
    // order and are inverted: bit 0 is set, therefore UR_ACTIVE is 0 and the other seven are 1.
    EXPECT_TRUE(answer.contains(QStringLiteral("{\"UR_JOB\":1,\"UR_ACTIVE\":0,\"UR_INSERT\":1,\"UR_UPDATE\":1,\"UR_DELETE\":1,"
                                               "\"UR_SELECT\":1,\"UR_PRINT\":1,\"UR_FU_1\":1,\"UR_FU_2\":1}")))
        << answer.toStdString();
    // For right 203 bit 1 clears UR_INSERT and bit 5 clears UR_PRINT, while the flags between them
    // stay 1.
    EXPECT_TRUE(answer.contains(QStringLiteral("{\"UR_JOB\":3,\"UR_ACTIVE\":1,\"UR_INSERT\":0,\"UR_UPDATE\":1,\"UR_DELETE\":1,"
                                               "\"UR_SELECT\":1,\"UR_PRINT\":0,")))
        << answer.toStdString();
    EXPECT_EQ(answer.count(QStringLiteral("UR_JOB")), 8);

    // A wrong password and an unknown user give the same empty answer, so the caller can't tell
    // the two apart.
    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=7"), QStringLiteral("password=1235")}).isEmpty());
    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=99"), QStringLiteral("password=1234")}).isEmpty());
    // A group without rows in USERRIGHT can't log in, even with the right password.
    exec(QStringLiteral("DELETE FROM USERRIGHT WHERE UG_ID = 2"));
    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=7"), QStringLiteral("password=1234")}).isEmpty());
}

TEST_F(StoreDatabaseTest, BadKeysFailTheRequest)
{
    // A missing key, a number in quotes, a number with a letter after it and an unknown resource.
    // Numeric keys must be plain integers; these throw instead of giving the empty answer that
    // stands for "not found".
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("login"), {QStringLiteral("password=1234")}},
        {QStringLiteral("login"), {QStringLiteral("userid='7'"), QStringLiteral("password=1234")}},
        {QStringLiteral("documents/items"), {QStringLiteral("docid=1x")}},
        {QStringLiteral("nosuchresource"), {}},
    };
    for (const auto &[resource, params] : cases)
        EXPECT_THROW(get(resource, params), std::exception) << resource.toStdString();
    EXPECT_THROW(remove(QStringLiteral("documents"), {QStringLiteral("docid=abc")}), std::exception);
    // A PUT on "item" without keys or body fails, although "item" is a resource for POST.
    EXPECT_THROW(put(QStringLiteral("item"), {}, QByteArray()), std::exception);
}

TEST_F(StoreDatabaseTest, PostedDocumentsAndLinesAreStoredAndBadBodiesStoreNothing)
{
    // The body mixes sd_name and SD_TYPE: the names are matched to the statement's parameters
    // regardless of case.
    const QString doc = post(QStringLiteral("documents"),
                             QByteArrayLiteral("{\"sd_name\":\"Απογραφή\",\"sd_status\":0,\"SD_TYPE\":7,\"user_id\":1,\"wh_id\":1}"));
    // Anchored at both ends, so the answer must be this object and nothing else. The captured id
    // ties the following line to the document.
    const QRegularExpressionMatch docId = QRegularExpression(QStringLiteral("^\\{\"DOCID\":(\\d+)\\}$")).match(doc);
    ASSERT_TRUE(docId.hasMatch()) << doc.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT SD_NAME FROM STORE_DOC WHERE SD_ID = ") + docId.captured(1)),
              QVariant(QStringLiteral("Απογραφή")));

    // Price and quantity travel as strings with a full stop, while the document's id is a number.
    const QByteArray line = QStringLiteral("{\"sd_id\":%1,\"sdi_barcode\":\"520\",\"sdi_price\":\"1.5\",\"sdi_quant\":\"2.125\"}")
                                .arg(docId.captured(1))
                                .toUtf8();
    EXPECT_TRUE(post(QStringLiteral("documents/items"), line).startsWith(QStringLiteral("{\"ITEMID\":")));
    // 2.125 has an exact binary form, so the comparison isn't disturbed by rounding.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SDI_QUANT FROM STORE_DOCITEM")).toDouble(), 2.125);
    // The same barcode twice in one document: nothing stored, an empty answer.
    EXPECT_TRUE(post(QStringLiteral("documents/items"), line).isEmpty());

    // A key the statement lacks and an id that is no integer fail before anything is stored.
    EXPECT_THROW(post(QStringLiteral("documents"), QByteArrayLiteral("{\"sd_name\":\"B\",\"colour\":\"red\"}")), std::exception);
    EXPECT_THROW(post(QStringLiteral("documents"), QByteArrayLiteral("{\"sd_name\":\"B\",\"wh_id\":\"x\"}")), std::exception);
    // One document and one line, those of the two successful requests. The repeated line and both
    // bad bodies left no row behind.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOC")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOCITEM")).toInt(), 1);
}

TEST_F(StoreDatabaseTest, DocumentsOfGroupZeroOperatorsCoverEveryUser)
{
    addUser(7, 2, QStringLiteral("Νίκος"), QStringLiteral("x"));
    // Document 1 belongs to the supervisor and is an hour older than document 2, which belongs to
    // user 7. The times decide the order checked below.
    exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
                        "VALUES (1, 'Του 1', CURRENT_DATE, '10:00:00', 0, 7, 1, 1)"));
    exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
                        "VALUES (2, 'Του 7', CURRENT_DATE, '11:00:00', 0, 7, 1, 7)"));
    exec(QStringLiteral("INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_QUANT) VALUES (1, 2, '1', 1)"));
    const QString all = get(QStringLiteral("documents"), {QStringLiteral("userid=1"), QStringLiteral("typeid=7")});
    EXPECT_TRUE(all.indexOf(QStringLiteral("Του 7")) < all.indexOf(QStringLiteral("Του 1"))) << "newest first";
    EXPECT_TRUE(all.contains(QStringLiteral("Του 1")));
    // Document 2 has the one stored line. The count is a bare number and the last member of its
    // object.
    EXPECT_TRUE(all.contains(QStringLiteral("\"ITEM_COUNT\":1\r\n"))) << all.toStdString();
    // The type filters the list for the supervisor as well; with no document of type 2 the answer
    // is empty.
    EXPECT_TRUE(get(QStringLiteral("documents"), {QStringLiteral("userid=1"), QStringLiteral("typeid=2")}).isEmpty());
    // The operator 7 logged in on the handheld: his own; without userid too, since
    // the user is the log-in's.
    sessions->LogIn(Device, 7);
    // Both key lists must give the same result: naming oneself in userid adds nothing to what the
    // session already says.
    for (const QStringList &params : {QStringList{QStringLiteral("userid=7"), QStringLiteral("typeid=7")},
                                      QStringList{QStringLiteral("typeid=7")}}) {
        const QString own = get(QStringLiteral("documents"), params);
        EXPECT_TRUE(own.contains(QStringLiteral("Του 7")));
        EXPECT_FALSE(own.contains(QStringLiteral("Του 1")));
    }
}

TEST_F(StoreDatabaseTest, PutAndDeleteChangeTheNamedRowsOnly)
{
    exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
                        "VALUES (5, 'Παλιό', CURRENT_DATE, CURRENT_TIME, 0, 2, 1, 1)"));
    exec(QStringLiteral("INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_PRICE, SDI_QUANT) VALUES (9, 5, '1', 1, 1)"));
    // The comma belongs to the name and must not split the body into another member. The unknown
    // key is passed over here, whereas a POST with an unknown key throws.
    put(QStringLiteral("documents"), {QStringLiteral("docid=5")},
        QByteArrayLiteral("{\"sd_name\":\"Νέο, δεύτερο\",\"unknown\":\"x\"}"));
    put(QStringLiteral("documents/items"), {QStringLiteral("itemid=9")},
        QByteArrayLiteral("{\"sdi_price\":\"2.5\",\"sdi_quant\":\"3\"}"));
    EXPECT_EQ(value(QStringLiteral("SELECT SD_NAME FROM STORE_DOC WHERE SD_ID = 5")), QVariant(QStringLiteral("Νέο, δεύτερο")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SDI_PRICE FROM STORE_DOCITEM WHERE SDI_ID = 9")).toDouble(), 2.5);
    remove(QStringLiteral("documents"), {QStringLiteral("docid=5")});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOCITEM")).toInt(), 0) << "the lines go with their document";
}

TEST_F(StoreDatabaseTest, PostItemCreatesAKsCodeWithAZeroPriceFromToday)
{
    // An empty it_code asks for a generated code, checked below as "KS." and seven digits. The
    // body names no price either.
    const QString first = post(QStringLiteral("item"),
                               QByteArrayLiteral("{\"it_code\":\"\",\"it_desc\":\"Νέο είδος\",\"it_barcode\":\"5209999\",\"vat_code\":\"1\"}"));
    // The first id is the ITEM row's. The second, called BARCODEID in the answer, is the IP_ID of
    // the new ITEMPRICE row, as the queries below use it.
    const QRegularExpressionMatch ids =
        QRegularExpression(QStringLiteral("^\\{\"ITEMID\":(\\d+),\"BARCODEID\":(\\d+)\\}$")).match(first);
    ASSERT_TRUE(ids.hasMatch()) << first.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KS\\.\\d{7}$"))
                    .match(value(QStringLiteral("SELECT IT_CODE FROM ITEM WHERE IT_ID = ") + ids.captured(1)).toString())
                    .hasMatch());
    EXPECT_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = ") + ids.captured(2)).toDouble(), 0.0);
    // Today's date is also asked of the database, so both sides of the comparison come from the
    // same clock.
    EXPECT_EQ(value(QStringLiteral("SELECT IP_DATEVALID1 FROM ITEMPRICE WHERE IP_ID = ") + ids.captured(2)).toDate(),
              value(QStringLiteral("SELECT CURRENT_DATE FROM DUAL")).toDate());
}

TEST_F(StoreDatabaseTest, InfoWarehousesAndRunningNumbers)
{
    // The answer of this callback decides the OK_MARKET member; true gives "1".
    setup.OkMarketsSite = [] { return true; };
    const QString info = get(QStringLiteral("info"), {});
    EXPECT_TRUE(info.contains(QStringLiteral("\"KESTRANO_VERSION\":\"3.4.5\""))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral(",\"OK_MARKET\":\"1\"")));
    // The store version is written with a comma, while KESTRANO_VERSION repeats
    // setup.ProgramVersion unchanged.
    EXPECT_TRUE(info.contains(QStringLiteral(",\"STORE_VERSION\":\"1,1\"")));
    EXPECT_TRUE(get(QStringLiteral("warehouse"), {}).contains(QStringLiteral("\"WH_DESC\":\"Κεντρική Αποθήκη\"")));
    const QRegularExpression seq(QStringLiteral("\"DOC_SEQ\":(\\d+)"));
    // Asking for the number uses it up, even though the request is a GET. The two calls run on
    // different TStoreDatabase objects, so the counter has to live outside them. Without a match
    // both values would be 0 and the check below would fail.
    const qint64 a = seq.match(get(QStringLiteral("nextdocno"), {})).captured(1).toLongLong();
    const qint64 b = seq.match(get(QStringLiteral("nextdocno"), {})).captured(1).toLongLong();
    EXPECT_EQ(b, a + 1);
}

TEST_F(StoreDatabaseTest, ALabelIsPrintedOnlyWhenConfiguredAndAFailedPrintAnswersNothing)
{
    addItem(3, QStringLiteral("L3"), QStringLiteral("5200000000003"), QStringLiteral("4"));
    int printed = 0;
    bool succeed = true;
    // Stands in for the printer and counts its calls. It holds `printed` and `succeed` by
    // reference, so changing `succeed` later changes the outcome of the next print. The price id
    // is 3 because addItem() numbers the price row like its item.
    setup.PrintLabel = [&](fb::Transaction *, int priceId, int formId, int printerId, const QString &title) {
        ++printed;
        EXPECT_EQ(priceId, 3);
        EXPECT_EQ(formId, 4);
        EXPECT_EQ(printerId, 2);
        EXPECT_EQ(title, QStringLiteral("Ετικέτα είδους"));
        return succeed;
    };
    const QStringList params{QStringLiteral("barcode=5200000000003")};
    // Without the two APPINFO settings the request ends before the callback, as the count of 0
    // shows.
    EXPECT_TRUE(get(QStringLiteral("print"), params).isEmpty()) << "no form or printer configured";
    EXPECT_EQ(printed, 0);
    // The form 4 and the printer 2 are the numbers the callback expects to be handed.
    exec(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('STORE_SERVER_FORM', 4)"));
    exec(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('STORE_SERVER_PRINTER', 2)"));
    EXPECT_EQ(get(QStringLiteral("print"), params), QStringLiteral("{\"ITEMID\":3}"));
    succeed = false;
    EXPECT_TRUE(get(QStringLiteral("print"), params).isEmpty());
    // The failed print did reach the callback. It differs from the unconfigured case not in its
    // answer, which is empty both times, but in this count and in the log.
    EXPECT_EQ(printed, 2);
    // A single entry: neither the missing settings nor the successful print wrote to the log.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QLatin1String("not printed")));
}

namespace {

// What a handheld request asks, and how the server answers it: refused (403)
// with a reason, or answered.
struct HandheldCase
{
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // or underscores, as GoogleTest demands.
    const char *Name;
    // GET, POST or PUT; the test sends anything else as a DELETE.
    const char *Method;
    QString Resource;
    // The keys of GET, PUT and DELETE; a POST ignores them and uses Body.
    QStringList Params;
    QByteArray Body;
    // True when the request must throw TStoreRefused and leave the stored rows as they were.
    bool Refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HandheldCase. Failure messages then show the case's name instead of the bytes of the struct.
void PrintTo(const HandheldCase &c, std::ostream *out)
{
    *out << c.Name;
}

// Operator 50 of group 1 logged in on the handheld: the receipt of goods (201) is
// denied to his group and the count (207) may not be entered; the supervisor's
// document 900 (an order, type 2) and his own 901 (an order) are stored.
class HandheldRights : public StoreDatabaseTest, public ::testing::WithParamInterface<HandheldCase>
{
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        addUser(50, 1, QStringLiteral("Γιώργος"), QStringLiteral("5050"));
        // Bit 0 denies the right as a whole. Documents of type 1 are judged by right 201, those of
        // type 7 by 207.
        exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 1 WHERE UG_ID = 1 AND JOB_ID = 201"));
        // 2 is bit 1, the insert flag: the right stays active but new counts are refused.
        exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 2 WHERE UG_ID = 1 AND JOB_ID = 207"));
        for (const auto &[id, user] : {std::pair{900, 1}, std::pair{901, 50}})
            exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, "
                                "USER_ID) VALUES (%1, 'Δελτίο %1', CURRENT_DATE, '10:00:00', 0, 2, 1, %2)")
                     .arg(id)
                     .arg(user));
        exec(QStringLiteral("INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_QUANT) VALUES (1, 900, '1', 1)"));
        // Drops the supervisor's log-in made by the base SetUp(). The operator then logs in
        // through the login resource itself, so the session under test is the one the server
        // opened. If that fails, the fatal assertion keeps the test body from running.
        sessions = std::make_shared<TStoreHandheldSessions>();
        setup.Sessions = sessions;
        ASSERT_FALSE(get(QStringLiteral("login"), {QStringLiteral("userid=50"), QStringLiteral("password=5050")}).isEmpty());
    }
    static int documents() { return value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOC")).toInt(); }
};

TEST_P(HandheldRights, TheServerTakesTheUserFromTheLogInAndRefusesWhatHisRightsDeny)
{
    const HandheldCase &c = GetParam();
    // LIST joins the rows into one string, with parts such as 900:Δελτίο 900:1. Comparing it
    // afterwards reveals an added, removed or renamed document as well as a changed owner.
    const QString before = value(QStringLiteral("SELECT LIST(SD_ID || ':' || SD_NAME || ':' || USER_ID) FROM STORE_DOC")).toString();
    const int lines = value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOCITEM")).toInt();
    QString answer;
    try {
        if (qstrcmp(c.Method, "GET") == 0)
            answer = get(c.Resource, c.Params);
        else if (qstrcmp(c.Method, "POST") == 0)
            answer = post(c.Resource, c.Body);
        else if (qstrcmp(c.Method, "PUT") == 0)
            put(c.Resource, c.Params, c.Body);
        else
            remove(c.Resource, c.Params);
        // Reached only if nothing was thrown. An exception other than TStoreRefused isn't caught
        // below and fails the test, so a plain error can't pass for a refusal.
        EXPECT_FALSE(c.Refused) << "answered " << answer.toStdString();
    } catch (const TStoreRefused &refused) {
        EXPECT_TRUE(c.Refused) << refused.what();
        EXPECT_EQ(refused.Status, 403);
        EXPECT_TRUE(QByteArray(refused.what()).startsWith("Forbidden: ")) << refused.what();
    }
    // A refusal must come before anything is stored: documents and the number of lines are the
    // same as before the request.
    if (c.Refused) {
        EXPECT_EQ(value(QStringLiteral("SELECT LIST(SD_ID || ':' || SD_NAME || ':' || USER_ID) FROM STORE_DOC")).toString(),
                  before);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOCITEM")).toInt(), lines);
        return;
    }
    // The owner is the user of the session, whether the body names him, as in OrderNamingHimself,
    // or leaves user_id out, as in OrderAsHimself.
    if (c.Resource == u"documents" && qstrcmp(c.Method, "POST") == 0) {
        ASSERT_TRUE(answer.startsWith(QStringLiteral("{\"DOCID\":"))) << answer.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT USER_ID FROM STORE_DOC WHERE SD_ID = (SELECT MAX(SD_ID) FROM STORE_DOC)")).toInt(),
                  50)
            << "stored as the operator of the log-in";
    }
    // The one GET that is answered lists his own order and leaves out the supervisor's.
    if (c.Resource == u"documents" && qstrcmp(c.Method, "GET") == 0) {
        EXPECT_TRUE(answer.contains(QStringLiteral("Δελτίο 901")));
        EXPECT_FALSE(answer.contains(QStringLiteral("Δελτίο 900")));
    }
}

// Covers a denied right, another user's documents, and requests that contradict themselves.
// OrderOfTwoTypes gives the type twice in different case, the permitted 2 and the denied 1; as
// names match regardless of case, the permitted one must not cover for the other.
// RenamingAnothersThroughTheBody names his own 901 in the key but 900 in the body. The line cases
// depend on the owner of the document, 900 or 901, since the line itself names no user. The
// closing lambda turns Name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Requests, HandheldRights,
    ::testing::Values(
        HandheldCase{"ReceiptDenied", "POST", u"documents"_s, {}, "{\"sd_name\":\"Π\",\"sd_status\":0,\"sd_type\":1,\"wh_id\":1}", true},
        HandheldCase{"CountWithoutInsert", "POST", u"documents"_s, {}, "{\"sd_name\":\"Α\",\"sd_status\":0,\"sd_type\":7,\"wh_id\":1}", true},
        HandheldCase{"OrderAsHimself", "POST", u"documents"_s, {}, "{\"sd_name\":\"Π\",\"sd_status\":0,\"sd_type\":2,\"wh_id\":1}", false},
        HandheldCase{"OrderNamingHimself", "POST", u"documents"_s, {},
                     "{\"sd_name\":\"Π\",\"sd_status\":0,\"sd_type\":2,\"user_id\":50,\"wh_id\":1}", false},
        HandheldCase{"OrderAsTheSupervisor", "POST", u"documents"_s, {},
                     "{\"sd_name\":\"Π\",\"sd_status\":0,\"sd_type\":2,\"user_id\":1,\"wh_id\":1}", true},
        HandheldCase{"OrderOfTwoTypes", "POST", u"documents"_s, {},
                     "{\"sd_name\":\"Π\",\"sd_type\":2,\"SD_TYPE\":1,\"wh_id\":1}", true},
        HandheldCase{"TheSupervisorsOrders", "GET", u"documents"_s, {u"userid=1"_s, u"typeid=2"_s}, {}, true},
        HandheldCase{"HisOrders", "GET", u"documents"_s, {u"userid=50"_s, u"typeid=2"_s}, {}, false},
        HandheldCase{"ReceiptsNotHisToView", "GET", u"documents"_s, {u"typeid=1"_s}, {}, true},
        HandheldCase{"LinesOfAnothersOrder", "GET", u"documents/items"_s, {u"docid=900"_s}, {}, true},
        HandheldCase{"LineIntoAnothersOrder", "POST", u"documents/items"_s, {},
                     "{\"sd_id\":900,\"sdi_barcode\":\"5\",\"sdi_price\":\"1\",\"sdi_quant\":\"1\"}", true},
        HandheldCase{"LineIntoHisOrder", "POST", u"documents/items"_s, {},
                     "{\"sd_id\":901,\"sdi_barcode\":\"5\",\"sdi_price\":\"1\",\"sdi_quant\":\"1\"}", false},
        HandheldCase{"RenamingAnothersOrder", "PUT", u"documents"_s, {u"docid=900"_s}, "{\"sd_name\":\"Χ\"}", true},
        HandheldCase{"RenamingAnothersThroughTheBody", "PUT", u"documents"_s, {u"docid=901"_s},
                     "{\"sd_name\":\"Χ\",\"docid\":900}", true},
        HandheldCase{"RenamingHisOrder", "PUT", u"documents"_s, {u"docid=901"_s}, "{\"sd_name\":\"Χ\"}", false},
        HandheldCase{"DeletingAnothersLine", "DELETE", u"documents/items"_s, {u"itemid=1"_s}, {}, true},
        HandheldCase{"DeletingAnothersOrder", "DELETE", u"documents"_s, {u"docid=900"_s}, {}, true}),
    [](const ::testing::TestParamInfo<HandheldCase> &info) { return std::string(info.param.Name); });

TEST_F(StoreDatabaseTest, TheUserIsTheLogInsAndAnInactiveOperatorHasNone)
{
    // An empty set of sessions, without the supervisor's log-in from SetUp().
    sessions = std::make_shared<TStoreHandheldSessions>();
    setup.Sessions = sessions;
    // Names no user, so the document's owner can come only from the session.
    const QByteArray order = "{\"sd_name\":\"Π\",\"sd_status\":0,\"sd_type\":2,\"wh_id\":1}";
    EXPECT_THROW(post(QStringLiteral("documents"), order), TStoreRefused) << "no log-in, no user";
    addUser(50, 1, QStringLiteral("Γιώργος"), QStringLiteral("5050"));
    ASSERT_FALSE(get(QStringLiteral("login"), {QStringLiteral("userid=50"), QStringLiteral("password=5050")}).isEmpty());
    EXPECT_FALSE(post(QStringLiteral("documents"), order).isEmpty());
    // Made inactive at the back office: his log-in answers nothing, his session refuses.
    exec(QStringLiteral("UPDATE USERS SET USER_ACTIVE = 'F' WHERE USER_ID = 50"));
    // His session was opened while he was still active, so the state of the user has to be checked
    // on the request itself and not just at log-in.
    EXPECT_THROW(post(QStringLiteral("documents"), order), TStoreRefused);
    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=50"), QStringLiteral("password=5050")}).isEmpty());
    // An inactive supervisor still logs in, as at the back office.
    exec(QStringLiteral("UPDATE USERS SET USER_ACTIVE = 'F', USER_KEY = '%1', USER_SALT = 's1alt' WHERE USER_ID = 1")
             .arg(EncodeUserKey(HashSHA256Hex(QStringLiteral("super") + QStringLiteral("s1alt")))));
    EXPECT_FALSE(get(QStringLiteral("login"), {QStringLiteral("userid=1"), QStringLiteral("password=super")}).isEmpty());
}

// Guessing over the network waits as at the back office: by the operator, the
// handheld and its address. A try before its wait is refused unchecked, with
// the seconds to wait; the right password after it logs in.
TEST_F(StoreDatabaseTest, AFailedLogInMakesTheNextOneWaitByOperatorDeviceAndAddress)
{
    addUser(50, 1, QStringLiteral("Γιώργος"), QStringLiteral("5050"));
    addUser(51, 1, QStringLiteral("Ελένη"), QStringLiteral("5151"));
    TFailedLogins failed;
    // The time stands still until the test moves it, so the waits don't depend on how fast the
    // test runs.
    TFailedLogins::Clock::time_point now{};
    failed.Now = [&now] { return now; };
    // `setup` gets a plain pointer to the local object, which therefore has to outlive the
    // requests below.
    setup.FailedLogins = &failed;
    const auto login = [this](int user, const QString &password) {
        return get(QStringLiteral("login"), {QStringLiteral("userid=%1").arg(user), QStringLiteral("password=") + password});
    };
    // Four wrong passwords at the same instant are still checked and answer empty; the wait begins
    // with the try after them.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(login(50, QStringLiteral("x%1").arg(i)).isEmpty());
    try {
        // The password is right, yet the try must be refused: the wait is looked at before the
        // password.
        login(50, QStringLiteral("5050"));
        ADD_FAILURE() << "a try before its wait was checked";
    } catch (const TStoreRefused &refused) {
        // 503 with a time to retry, unlike the 403 of a denied right. The wait is over after 250
        // ms, but it is told in whole seconds, hence 1.
        EXPECT_EQ(refused.Status, 503);
        EXPECT_EQ(refused.RetryAfterSeconds, 1);
    }
    // The handheld waits for any operator, another handheld at another address does not.
    EXPECT_THROW(login(51, QStringLiteral("5151")), TStoreRefused);
    now += std::chrono::milliseconds(250);
    EXPECT_FALSE(login(50, QStringLiteral("5050")).isEmpty()) << "nobody is locked out";
    // The successful log-in clears the operator's own count. The handheld's stays at 4, which also
    // shows that the two refused tries were not counted as failures.
    EXPECT_EQ(failed.Failures(OperatorLoginKey(50)), 0);
    EXPECT_EQ(failed.Failures(QStringLiteral("device:HH-1")), 4);
    // The session belongs to the operator who got in and no longer to the supervisor logged in by
    // SetUp().
    EXPECT_EQ(sessions->UserOf(Device), 50);
}

} // namespace
