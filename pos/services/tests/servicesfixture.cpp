/*
 * Puts the message answerer and the raw print sink in place around each test, and runs the test's
 * SQL on DataMod's transaction.
 */
#include "servicesfixture.h"

#include <core/ModalResult.h>

void ServicesTest::SetUp()
{
    DataModTest::SetUp();
    m_answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
        messages.append(request.text);
        return int(mrOk);
    });
    SetRawPrintSink(std::make_unique<KeepingRawSink>(rawJobs));
}

void ServicesTest::TearDown()
{
    // The sink writes into rawJobs, so it is taken out before the fixture's members are destroyed.
    SetRawPrintSink(nullptr);
    SetCurrentPrinterName(QString());
    m_answerer.reset();
    DataModTest::TearDown();
}

void ServicesTest::Exec(const QString &sql, const QVariantMap &params)
{
    fb::Query query(&Tr(), sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
    // Makes the rows visible to transactions started later, while Tr() stays active for the next
    // statement.
    Tr().commitRetaining();
}

QVariant ServicesTest::Value(const QString &sql, const QVariantMap &params)
{
    return fb::SelectValue(Tr(), sql, params);
}
