/*
 * Checks that PrintRawData gives the current printer's name, the document name and the bytes to
 * the installed sink and passes the sink's error back. The sink and the printer name outlast a
 * single test, so both are reset after each one.
 */
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>

#include <gtest/gtest.h>

#include <QList>

using namespace Qt::StringLiterals;

namespace {

struct PrintedJob
{
    QString printer;
    QString document;
    QByteArray data;
};

// Records every job; fails with errorText when it is set.
class RecordingSink final : public RawPrintSink
{
public:
    RecordingSink(QList<PrintedJob> &jobs, QString errorText) : m_jobs(jobs), m_errorText(std::move(errorText)) {}

    bool printRaw(const QString &printerName, const QString &documentName, const QByteArray &data,
                  QString &errorText) override
    {
        if (!m_errorText.isEmpty()) {
            errorText = m_errorText;
            return false;
        }
        m_jobs.append({printerName, documentName, data});
        return true;
    }

private:
    QList<PrintedJob> &m_jobs;
    QString m_errorText;
};

class RawPrintingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The sink refers to the fixture's job list and must be out of use before that list is
        // destroyed.
        SetRawPrintSink(nullptr);
        SetCurrentPrinterName(QString());
    }

    QList<PrintedJob> jobs;
    QString errorText;
};

TEST_F(RawPrintingTest, SendsTheBytesUnchangedToTheCurrentPrinter)
{
    SetRawPrintSink(std::make_unique<RecordingSink>(jobs, QString()));
    SetCurrentPrinterName(u"Draft"_s);
    // The explicit length is needed because of the zero byte: without it the array would end after
    // two bytes.
    const QByteArray data("\x1B@\x00\xEA\xA2\r\n\x0C", 8);
    EXPECT_TRUE(PrintRawData(u"Orvanta Kestrano"_s, data, errorText));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].printer, u"Draft"_s);
    EXPECT_EQ(jobs[0].document, u"Orvanta Kestrano"_s);
    EXPECT_EQ(jobs[0].data, data);
    EXPECT_TRUE(errorText.isEmpty());
}

TEST_F(RawPrintingTest, FailureGivesTheSinksError)
{
    SetRawPrintSink(std::make_unique<RecordingSink>(jobs, u"Printer is offline"_s));
    EXPECT_FALSE(PrintRawData(QString(), "x", errorText));
    EXPECT_EQ(errorText, u"Printer is offline"_s);
}

TEST_F(RawPrintingTest, UnknownCupsQueueFailsWithItsReason)
{
    // No recording sink is installed here, so the job takes the default path and fails on the
    // queue name.
    SetCurrentPrinterName(u"hestova-no-such-queue"_s);
    EXPECT_FALSE(PrintRawData(u"test"_s, "x", errorText));
    EXPECT_FALSE(errorText.isEmpty());
}

} // namespace
