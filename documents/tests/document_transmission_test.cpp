/*
 * Drives the sending of a saved document with fakes in place of the tax platform, the provider and
 * the file upload. The operations sit in one shared table, DocumentTransmission(), which the tests
 * fill, empty in part or replace. TransmitSavedDocument calls the tax platform, then the provider,
 * and its outcome goes on to UploadProviderFile, which uploads only if the provider gave a result.
 * The fakes write to one log, so a test can compare which calls were made and in what order.
 */
#include <documents/model/DocumentTransmission.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The operations of the tax platform as fakes that log their calls.
class DocumentTransmissionTest : public DataModTest
{
protected:
    // The lambdas capture the fixture and write to its members, so they must not be called once
    // the test object is gone.
    void fill()
    {
        DocumentTransmission().SendDocumentToMyData = [this](const TTransmissionRequest &request) {
            // The call is logged before the fake may throw, so a failed attempt shows in the log
            // as well.
            calls << QStringLiteral("mydata %1/%2 %3 mode %4")
                         .arg(request.RcId)
                         .arg(request.RcPos)
                         .arg(request.UserId)
                         .arg(request.Mode);
            if (myDataFails)
                throw std::runtime_error("no answer");
            return TMyDataResult { QStringLiteral("ok"), QString() };
        };
        DocumentTransmission().SendDocumentToProvider
            = [this](const QString &key, const TTransmissionRequest &request) {
                  calls << QStringLiteral("provider %1/%2 key %3")
                               .arg(request.RcId)
                               .arg(request.RcPos)
                               .arg(key.size());
                  // Accepted and refused answers differ in the last field alone. That text comes
                  // back as the outcome's ProviderResult, and left empty it holds back the upload.
                  return TProviderResult { QStringLiteral("1"), QString(), QString(),
                      providerAccepts ? QStringLiteral("url") : QString() };
              };
        DocumentTransmission().ProviderUploadDocumentFile
            = [this](const QString &fileName, int rcId, int rcPos) {
                  calls << QStringLiteral("upload %1 %2/%3").arg(fileName).arg(rcId).arg(rcPos);
              };
    }

    // Built together with the fixture, and so before a test body changes the shared table.
    const TScopedHook<TDocumentTransmission> m_keep { DocumentTransmission() };
    QStringList calls;
    bool myDataFails = false;
    bool providerAccepts = true;
};

TEST_F(DocumentTransmissionTest, ModesThatDoNotSendDoNothing)
{
    fill();
    // The operations are filled here, so an empty log proves that the mode stopped the sending.
    // Numbers outside the named modes, 5 and -1, count as not sending.
    for (int mode : { SendMode::None, SendMode::Never, 5, -1 }) {
        const TTransmissionOutcome outcome
            = TransmitSavedDocument({ 7, 1, 1, true, mode });
        EXPECT_TRUE(outcome.Notice.isEmpty());
        EXPECT_TRUE(outcome.ProviderResult.isEmpty());
        UploadProviderFile(outcome, QStringLiteral("ΤΠ"), QStringLiteral("000042"), 7, 1);
    }
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u'|').toStdString();

    // With the table emptied, an empty notice shows that the mode is looked at before the
    // operations are missed.
    DocumentTransmission() = {};
    EXPECT_TRUE(
        TransmitSavedDocument({ 7, 1, 1, true, SendMode::Never }).Notice.isEmpty())
        << "a series that does not send says nothing even without the operations";
}

TEST_F(DocumentTransmissionTest, WithoutTheOperationsASendingSeriesIsToldSoAndNothingCountsAsSent)
{
    // fill is not called, so there is nothing to send with. The two asking modes are treated like
    // Always at this point.
    for (int mode : { SendMode::AskYes, SendMode::AskNo, SendMode::Always }) {
        const TTransmissionOutcome outcome
            = TransmitSavedDocument({ 7, 1, 1, true, mode });
        EXPECT_EQ(outcome.Notice, TransmissionNotAvailableText());
        EXPECT_TRUE(outcome.ProviderResult.isEmpty());
    }
}

TEST_F(DocumentTransmissionTest, TaxPlatformRunsAloneUntilTheProviderIsThere)
{
    fill();
    // A missing provider is no error: the tax platform call stands alone and the notice stays
    // empty, whereas a table without operations gives a notice.
    DocumentTransmission().SendDocumentToProvider = nullptr;
    const TTransmissionOutcome outcome
        = TransmitSavedDocument({ 7, 1, 1, true, SendMode::Always });
    EXPECT_TRUE(outcome.Notice.isEmpty());
    EXPECT_TRUE(outcome.ProviderResult.isEmpty());
    EXPECT_EQ(calls, QStringList { QStringLiteral("mydata 7/1 1 mode 3") });
}

TEST_F(DocumentTransmissionTest, TaxPlatformThenProviderThenTheUploadOfTheAcceptedDocument)
{
    fill();
    const TTransmissionOutcome outcome
        = TransmitSavedDocument({ 7, 1, 1, true, SendMode::Always });
    EXPECT_TRUE(outcome.Notice.isEmpty());
    EXPECT_EQ(outcome.ProviderResult, QStringLiteral("url"));
    UploadProviderFile(outcome, QStringLiteral("ΤΠ"), QStringLiteral("000042"), 7, 1);
    // The log fixes the order of the three calls. The provider receives a key of 32 characters,
    // and the upload name joins series and number, with the Greek ΤΠ turned into Latin TP.
    EXPECT_EQ(calls,
        (QStringList { QStringLiteral("mydata 7/1 1 mode 3"), QStringLiteral("provider 7/1 key 32"),
            QStringLiteral("upload TP000042 7/1") }));
}

TEST_F(DocumentTransmissionTest, NoUploadWithoutTheProvidersResultAndErrorsNeverReachTheSave)
{
    fill();
    providerAccepts = false;
    TTransmissionOutcome outcome
        = TransmitSavedDocument({ 7, 1, 1, true, SendMode::AskYes });
    UploadProviderFile(outcome, QStringLiteral("ΤΠ"), QStringLiteral("000042"), 7, 1);
    // The two calls are the tax platform and the provider. The upload was asked for as well but
    // left no entry, since ProviderResult is empty.
    EXPECT_EQ(calls.size(), 2) << calls.join(u'|').toStdString();

    calls.clear();
    providerAccepts = true;
    myDataFails = true;
    // The exception of the fake has to be caught inside: the document is already saved, so a
    // failed sending must not look like a failed save. The provider is not tried after it.
    EXPECT_NO_THROW(
        outcome = TransmitSavedDocument({ 7, 1, 1, true, SendMode::AskNo }));
    EXPECT_TRUE(outcome.ProviderResult.isEmpty());
    EXPECT_EQ(calls, QStringList { QStringLiteral("mydata 7/1 1 mode 2") })
        << "the guard ends the transmission";

    DocumentTransmission().ProviderUploadDocumentFile
        = [](const QString &, int, int) { throw std::runtime_error("upload failed"); };
    // The outcome is written by hand with a result in its second field, so the upload is really
    // reached and its exception is the one being swallowed.
    EXPECT_NO_THROW(UploadProviderFile(
        { QString(), QStringLiteral("url") }, QStringLiteral("ΤΠ"), QStringLiteral("1"), 7, 1));
}

} // namespace
