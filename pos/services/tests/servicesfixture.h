/*
 * A base for tests that records what the tested code would show or print: message texts land in
 * messages, raw jobs in rawJobs. Both start empty, as each test gets a new fixture object. A
 * derived SetUp calls this one before using Exec or Value, which work on DataMod's transaction.
 */
#pragma once

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>
#include <core/ui/MessageAnswerer.h>
#include <testsupport/datamodfixture.h>

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

// Raw print jobs kept instead of printed.
struct TKeptRawJob
{
    QString Printer;
    QString Title;
    QByteArray Data;
};

class KeepingRawSink final : public RawPrintSink
{
public:
    explicit KeepingRawSink(std::vector<TKeptRawJob> &jobs) : m_jobs(jobs) {}
    bool printRaw(const QString &printerName, const QString &documentName, const QByteArray &data,
                  QString &) override
    {
        m_jobs.push_back({printerName, documentName, data});
        return true;
    }

private:
    // Refers to the caller's vector, which must outlive the sink; the jobs stay readable after the
    // sink is gone.
    std::vector<TKeptRawJob> &m_jobs;
};

// The template database on DataMod; message boxes are answered with OK and kept,
// raw jobs kept.
class ServicesTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static fb::Transaction &Tr() { return DataMod->IBTransaction; }
    static void Exec(const QString &sql, const QVariantMap &params = {});
    static QVariant Value(const QString &sql, const QVariantMap &params = {});

    QStringList messages;
    std::vector<TKeptRawJob> rawJobs;

private:
    // Held from SetUp to TearDown; its callback captures this fixture.
    std::unique_ptr<MessageAnswerer> m_answerer;
};
