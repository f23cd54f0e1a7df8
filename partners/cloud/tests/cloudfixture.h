/*
 * Gives each cloud test a live HTTPS endpoint on this machine and settings that point to it. The
 * certificates are made once per suite and shared through a static member, while the stub, the
 * settings and the environment variable are set up anew for each test. The base SetUp runs before
 * any setting is written, and TearDown goes the other way round, with the base last.
 */
#pragma once

#include <testsupport/net/httpsstub.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/security/SLib.h>
#include <core/settings/MainState.h>

#include <testsupport/datamodfixture.h>

#include <QFile>

#include <memory>

// A site of number 3 that uploads to the loopback HTTPS stub: CLOUD_ENABLED "T",
// user "RESTUSER", key "s3cret", CLOUD_PC "POS1, pos2", CLOUD_URL the stub's
// "rest/100/"; the stub's test CA is trusted for the test.
class CloudStubTest : public DataModTest
{
protected:
    static void SetUpTestSuite() { certificates = std::make_unique<TTestCertificates>(QStringLiteral("Cloud CA")); }
    static void TearDownTestSuite() { certificates.reset(); }

    void SetUp() override
    {
        DataModTest::SetUp();
        ASSERT_TRUE(certificates->IsValid());
        qputenv("HESTOVA_HTTPS_CA_FILE", QFile::encodeName(certificates->CaFile()));
        stub = std::make_unique<THttpsStub>(*certificates);
        MainState().SiteNumber = 3;
        SetAppInfoValue(QStringLiteral("CLOUD_ENABLED"), QStringLiteral("T"));
        SetAppInfoData(QStringLiteral("CLOUD_PC"), QStringLiteral("POS1, pos2"));
        SetAppInfoValue(QStringLiteral("CLOUD_USER"), QStringLiteral("RESTUSER"));
        // The setting holds the key scrambled; the tests expect the plain one in the Authorization
        // header.
        SetAppInfoValue(QStringLiteral("CLOUD_KEY"), ScrambledPasswordText(QStringLiteral("s3cret")));
        SetAppInfoValue(QStringLiteral("CLOUD_URL"), stub->Url(QStringLiteral("rest/100/")));
    }

    void TearDown() override
    {
        stub.reset();
        qunsetenv("HESTOVA_HTTPS_CA_FILE");
        MainState().SiteNumber = 0;
        DataModTest::TearDown();
    }

    static void exec(const QString &sql)
    {
        DataMod->ExecSQL(sql, true);
        // Leaves a transaction running, so that a later read through IBTransaction finds one even
        // if ExecSQL ended it.
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
    }

    static inline std::unique_ptr<TTestCertificates> certificates;
    std::unique_ptr<THttpsStub> stub;
};
