// The resources of the store REST API, called on a TStoreDatabase as a request
// would: statements, key binding, scale barcodes, the login rights, item
// creation, label printing and the failures that store nothing.
#include <exchange/storeserver/StoreDatabase.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/security/SLib.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/fiscalyear.h>

#include <QDate>
#include <QRegularExpression>

#include <stdexcept>

class StoreDatabaseTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        setup.DatabasePath = DataMod->IBase.databaseName();
        setup.ConnectionParams = DataMod->IBase.params();
        setup.ProgramVersion = QStringLiteral("3.4.5");
        setup.Log = [this](const QString &text) { logged.append(text); };
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 24)"));
    }

    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }
    static QVariant value(const QString &sql)
    {
        DataMod->IBTransaction.commitRetaining();
        return fb::SelectValue(DataMod->IBTransaction, sql);
    }

    // An item with a regular price from yesterday on.
    static void addItem(int id, const QString &code, const QString &barcode, const QString &price)
    {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (%1, '%2', 'Είδος %2', 'Είδος %2', 1, CURRENT_DATE)")
                 .arg(id)
                 .arg(code));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, IP_DATEVALID1) "
                            "VALUES (%1, %1, '%2', 'Είδος %3', '1', %4, CURRENT_DATE - 1)")
                 .arg(id)
                 .arg(barcode, code, price));
    }

    // A user of the group with a password stored as the log-in keeps it.
    static void addUser(int id, int group, const QString &name, const QString &password)
    {
        const QString salt = QStringLiteral("s%1alt").arg(id);
        exec(QStringLiteral("INSERT INTO USERS (USER_ID, USER_CODE, USER_NAME, UG_ID, USER_KEY, USER_SALT) "
                            "VALUES (%1, '%1', '%2', %3, '%4', '%5')")
                 .arg(id)
                 .arg(name)
                 .arg(group)
                 .arg(EncodeUserKey(HashSHA256Hex(password + salt)), salt));
    }

    QString get(const QString &resource, const QStringList &params)
    {
        TStoreDatabase database(setup);
        return database.HandleGet(resource, params);
    }
    QString post(const QString &resource, const QByteArray &body)
    {
        TStoreDatabase database(setup);
        return database.HandlePost(resource, body);
    }

    TStoreDatabaseSetup setup;
    QStringList logged;
};

namespace {

// A scale barcode: prefix, item code, value and the EAN-13 check digit.
QString Ean13(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

} // namespace

TEST_F(StoreDatabaseTest, AScaleBarcodeFindsItsItemAndAnswersTheQuantityWithAFullStop)
{
    exec(QStringLiteral("INSERT INTO BARCODE (BR_ID, BR_CODE, BR_TYPE, BR_DATA) VALUES (1, '21', 1, 0.001)"));
    const QString scanned = Ean13(QStringLiteral("211234501250"));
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
        exec(QStringLiteral("DELETE FROM ITEMPRICE"));
        exec(QStringLiteral("DELETE FROM ITEM"));
        addItem(id, QStringLiteral("S%1").arg(id), c.stored, c.price);
        const QString answer = get(QStringLiteral("documents/item"), {QStringLiteral("barcode=") + scanned, QStringLiteral("whid=1")});
        EXPECT_TRUE(answer.contains(QStringLiteral("\"IT_BARCODE\":\"") + c.stored + u'"')) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral(",\"IT_QUANT\": \"1.25\"\r\n}"))) << answer.toStdString();
        QString price = c.price;
        price.replace(u'.', u',');
        EXPECT_TRUE(answer.contains(QStringLiteral("\"IP_PRICE\":\"") + price + u'"')) << answer.toStdString();
        ++id;
    }
}

TEST_F(StoreDatabaseTest, AnOrdinaryBarcodeAnswersQuantityZeroAndAMissingOneNothing)
{
    addItem(1, QStringLiteral("A1"), QStringLiteral("5201234567890"), QStringLiteral("1.2"));
    const QString answer = get(QStringLiteral("documents/item"), {QStringLiteral("barcode=5201234567890"), QStringLiteral("whid=1")});
    EXPECT_TRUE(answer.contains(QStringLiteral(",\"IT_QUANT\": \"0\"\r\n}"))) << answer.toStdString();
    EXPECT_TRUE(get(QStringLiteral("documents/item"), {QStringLiteral("barcode=999"), QStringLiteral("whid=1")}).isEmpty());
}

TEST_F(StoreDatabaseTest, ItemsAnswersTheRegularPriceRowWithItsOffer)
{
    AddFiscalYear([](const QString &sql) { exec(sql); }, 1, QDate::currentDate().year());
    addItem(1, QStringLiteral("A1"), QStringLiteral("5201234567890"), QStringLiteral("1.25"));
    exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, VAT_CODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2) "
                        "VALUES (2, 1, '5201234567890', 'Είδος', '1', 0.99, CURRENT_DATE - 1, CURRENT_DATE + 5)"));
    const QString answer = get(QStringLiteral("items"), {QStringLiteral("barcode=5201234567890")});
    ASSERT_FALSE(answer.isEmpty());
    for (const char *member : {"\"IT_CODE\":\"A1\"", "\"IP_PRICE\":\"1,25\"", "\"IP_DISC_PRICE\":\"0,99\"", "\"VAT_DATA\":\"24\"",
                               "\"IT_DESC\":\"Είδος A1\"", "\"PRICE_PER_UNIT\":\"\"", "\"IF4_FIELD\":\"Κατηγορία-4\""})
        EXPECT_TRUE(answer.contains(QString::fromUtf8(member))) << member << '\n' << answer.toStdString();
    EXPECT_EQ(answer.count(u'{'), 1);
    EXPECT_TRUE(get(QStringLiteral("items"), {QStringLiteral("barcode=000")}).isEmpty());
}

TEST_F(StoreDatabaseTest, LoginAnswersTheEightFlagsOfEachHandheldRight)
{
    addUser(7, 2, QStringLiteral("Μαρία"), QStringLiteral("1234"));
    // Right 201 denied (bit 0), right 203 without insert and print (bits 1 and 5).
    exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 1 WHERE UG_ID = 2 AND JOB_ID = 201"));
    exec(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = 34 WHERE UG_ID = 2 AND JOB_ID = 203"));
    const QString answer = get(QStringLiteral("login"), {QStringLiteral("userid=7"), QStringLiteral("password=1234")});
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_TRUE(answer.startsWith(QStringLiteral("{\"USER_ID\":7,\"USER_NAME\":\"Μαρία\",\"USER_RIGHTS\":["))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("{\"UR_JOB\":1,\"UR_ACTIVE\":0,\"UR_INSERT\":1,\"UR_UPDATE\":1,\"UR_DELETE\":1,"
                                               "\"UR_SELECT\":1,\"UR_PRINT\":1,\"UR_FU_1\":1,\"UR_FU_2\":1}")))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("{\"UR_JOB\":3,\"UR_ACTIVE\":1,\"UR_INSERT\":0,\"UR_UPDATE\":1,\"UR_DELETE\":1,"
                                               "\"UR_SELECT\":1,\"UR_PRINT\":0,")))
        << answer.toStdString();
    EXPECT_EQ(answer.count(QStringLiteral("UR_JOB")), 8);

    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=7"), QStringLiteral("password=1235")}).isEmpty());
    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=99"), QStringLiteral("password=1234")}).isEmpty());
    exec(QStringLiteral("DELETE FROM USERRIGHT WHERE UG_ID = 2"));
    EXPECT_TRUE(get(QStringLiteral("login"), {QStringLiteral("userid=7"), QStringLiteral("password=1234")}).isEmpty());
}

TEST_F(StoreDatabaseTest, BadKeysFailTheRequest)
{
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("login"), {QStringLiteral("password=1234")}},
        {QStringLiteral("login"), {QStringLiteral("userid='7'"), QStringLiteral("password=1234")}},
        {QStringLiteral("documents/items"), {QStringLiteral("docid=1x")}},
        {QStringLiteral("nosuchresource"), {}},
    };
    for (const auto &[resource, params] : cases)
        EXPECT_THROW(get(resource, params), std::exception) << resource.toStdString();
    TStoreDatabase database(setup);
    EXPECT_THROW(database.HandleDelete(QStringLiteral("documents"), {QStringLiteral("docid=abc")}), std::exception);
    EXPECT_THROW(database.HandlePut(QStringLiteral("item"), {}, QByteArray()), std::exception);
}

TEST_F(StoreDatabaseTest, PostedDocumentsAndLinesAreStoredAndBadBodiesStoreNothing)
{
    const QString doc = post(QStringLiteral("documents"),
                             QByteArrayLiteral("{\"sd_name\":\"Απογραφή\",\"sd_status\":0,\"SD_TYPE\":7,\"user_id\":1,\"wh_id\":1}"));
    const QRegularExpressionMatch docId = QRegularExpression(QStringLiteral("^\\{\"DOCID\":(\\d+)\\}$")).match(doc);
    ASSERT_TRUE(docId.hasMatch()) << doc.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT SD_NAME FROM STORE_DOC WHERE SD_ID = ") + docId.captured(1)),
              QVariant(QStringLiteral("Απογραφή")));

    const QByteArray line = QStringLiteral("{\"sd_id\":%1,\"sdi_barcode\":\"520\",\"sdi_price\":\"1.5\",\"sdi_quant\":\"2.125\"}")
                                .arg(docId.captured(1))
                                .toUtf8();
    EXPECT_TRUE(post(QStringLiteral("documents/items"), line).startsWith(QStringLiteral("{\"ITEMID\":")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SDI_QUANT FROM STORE_DOCITEM")).toDouble(), 2.125);
    // The same barcode twice in one document: nothing stored, an empty answer.
    EXPECT_TRUE(post(QStringLiteral("documents/items"), line).isEmpty());

    // A key the statement lacks and an id that is no integer fail before anything is stored.
    EXPECT_THROW(post(QStringLiteral("documents"), QByteArrayLiteral("{\"sd_name\":\"B\",\"colour\":\"red\"}")), std::exception);
    EXPECT_THROW(post(QStringLiteral("documents"), QByteArrayLiteral("{\"sd_name\":\"B\",\"wh_id\":\"x\"}")), std::exception);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOC")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOCITEM")).toInt(), 1);
}

TEST_F(StoreDatabaseTest, DocumentsOfGroupZeroOperatorsCoverEveryUser)
{
    addUser(7, 2, QStringLiteral("Νίκος"), QStringLiteral("x"));
    exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
                        "VALUES (1, 'Του 1', CURRENT_DATE, '10:00:00', 0, 7, 1, 1)"));
    exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
                        "VALUES (2, 'Του 7', CURRENT_DATE, '11:00:00', 0, 7, 1, 7)"));
    exec(QStringLiteral("INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_QUANT) VALUES (1, 2, '1', 1)"));
    const QString all = get(QStringLiteral("documents"), {QStringLiteral("userid=1"), QStringLiteral("typeid=7")});
    EXPECT_TRUE(all.indexOf(QStringLiteral("Του 7")) < all.indexOf(QStringLiteral("Του 1"))) << "newest first";
    EXPECT_TRUE(all.contains(QStringLiteral("Του 1")));
    EXPECT_TRUE(all.contains(QStringLiteral("\"ITEM_COUNT\":1\r\n"))) << all.toStdString();
    const QString own = get(QStringLiteral("documents"), {QStringLiteral("userid=7"), QStringLiteral("typeid=7")});
    EXPECT_TRUE(own.contains(QStringLiteral("Του 7")));
    EXPECT_FALSE(own.contains(QStringLiteral("Του 1")));
    EXPECT_TRUE(get(QStringLiteral("documents"), {QStringLiteral("typeid=7")}).isEmpty());
    EXPECT_TRUE(get(QStringLiteral("documents"), {QStringLiteral("userid=1"), QStringLiteral("typeid=2")}).isEmpty());
}

TEST_F(StoreDatabaseTest, PutAndDeleteChangeTheNamedRowsOnly)
{
    exec(QStringLiteral("INSERT INTO STORE_DOC (SD_ID, SD_NAME, SD_DATE, SD_TIME, SD_STATUS, SD_TYPE, WH_ID, USER_ID) "
                        "VALUES (5, 'Παλιό', CURRENT_DATE, CURRENT_TIME, 0, 2, 1, 1)"));
    exec(QStringLiteral("INSERT INTO STORE_DOCITEM (SDI_ID, SD_ID, SDI_BARCODE, SDI_PRICE, SDI_QUANT) VALUES (9, 5, '1', 1, 1)"));
    {
        TStoreDatabase database(setup);
        database.HandlePut(QStringLiteral("documents"), {QStringLiteral("docid=5")},
                           QByteArrayLiteral("{\"sd_name\":\"Νέο, δεύτερο\",\"unknown\":\"x\"}"));
        database.HandlePut(QStringLiteral("documents/items"), {QStringLiteral("itemid=9")},
                           QByteArrayLiteral("{\"sdi_price\":\"2.5\",\"sdi_quant\":\"3\"}"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT SD_NAME FROM STORE_DOC WHERE SD_ID = 5")), QVariant(QStringLiteral("Νέο, δεύτερο")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SDI_PRICE FROM STORE_DOCITEM WHERE SDI_ID = 9")).toDouble(), 2.5);
    {
        TStoreDatabase database(setup);
        database.HandleDelete(QStringLiteral("documents"), {QStringLiteral("docid=5")});
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STORE_DOCITEM")).toInt(), 0) << "the lines go with their document";
}

TEST_F(StoreDatabaseTest, PostItemCreatesAKsCodeWithAZeroPriceFromToday)
{
    const QString first = post(QStringLiteral("item"),
                               QByteArrayLiteral("{\"it_code\":\"\",\"it_desc\":\"Νέο είδος\",\"it_barcode\":\"5209999\",\"vat_code\":\"1\"}"));
    const QRegularExpressionMatch ids =
        QRegularExpression(QStringLiteral("^\\{\"ITEMID\":(\\d+),\"BARCODEID\":(\\d+)\\}$")).match(first);
    ASSERT_TRUE(ids.hasMatch()) << first.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KS\\.\\d{7}$"))
                    .match(value(QStringLiteral("SELECT IT_CODE FROM ITEM WHERE IT_ID = ") + ids.captured(1)).toString())
                    .hasMatch());
    EXPECT_EQ(value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = ") + ids.captured(2)).toDouble(), 0.0);
    EXPECT_EQ(value(QStringLiteral("SELECT IP_DATEVALID1 FROM ITEMPRICE WHERE IP_ID = ") + ids.captured(2)).toDate(),
              value(QStringLiteral("SELECT CURRENT_DATE FROM DUAL")).toDate());
}

TEST_F(StoreDatabaseTest, InfoWarehousesAndRunningNumbers)
{
    setup.OkMarketsSite = [] { return true; };
    const QString info = get(QStringLiteral("info"), {});
    EXPECT_TRUE(info.contains(QStringLiteral("\"KESTRANO_VERSION\":\"3.4.5\""))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral(",\"OK_MARKET\":\"1\"")));
    EXPECT_TRUE(info.contains(QStringLiteral(",\"STORE_VERSION\":\"1,1\"")));
    EXPECT_TRUE(get(QStringLiteral("warehouse"), {}).contains(QStringLiteral("\"WH_DESC\":\"Κεντρική Αποθήκη\"")));
    const QRegularExpression seq(QStringLiteral("\"DOC_SEQ\":(\\d+)"));
    const qint64 a = seq.match(get(QStringLiteral("nextdocno"), {})).captured(1).toLongLong();
    const qint64 b = seq.match(get(QStringLiteral("nextdocno"), {})).captured(1).toLongLong();
    EXPECT_EQ(b, a + 1);
}

TEST_F(StoreDatabaseTest, ALabelIsPrintedOnlyWhenConfiguredAndAFailedPrintAnswersNothing)
{
    addItem(3, QStringLiteral("L3"), QStringLiteral("5200000000003"), QStringLiteral("4"));
    int printed = 0;
    bool succeed = true;
    setup.PrintLabel = [&](fb::Transaction *, int priceId, int formId, int printerId, const QString &title) {
        ++printed;
        EXPECT_EQ(priceId, 3);
        EXPECT_EQ(formId, 4);
        EXPECT_EQ(printerId, 2);
        EXPECT_EQ(title, QStringLiteral("Ετικέτα είδους"));
        return succeed;
    };
    const QStringList params{QStringLiteral("barcode=5200000000003")};
    EXPECT_TRUE(get(QStringLiteral("print"), params).isEmpty()) << "no form or printer configured";
    EXPECT_EQ(printed, 0);
    exec(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('STORE_SERVER_FORM', 4)"));
    exec(QStringLiteral("INSERT INTO APPINFO (PRM_NAME, PRM_INT) VALUES ('STORE_SERVER_PRINTER', 2)"));
    EXPECT_EQ(get(QStringLiteral("print"), params), QStringLiteral("{\"ITEMID\":3}"));
    succeed = false;
    EXPECT_TRUE(get(QStringLiteral("print"), params).isEmpty());
    EXPECT_EQ(printed, 2);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QLatin1String("not printed")));
}
