/*
 * Provides the two doubles the job tests are built on: a driver that writes each requested
 * operation into a list of strings, and a job runner whose questions are answered from a queue. A
 * test fills the driver's tables and the runner's answers, runs a job, and reads back calls,
 * lines, questions and notices. The driver's operations pass through call(), which records first
 * and then decides success, so failed operations appear in the list too. Records travel as with a
 * real driver, through the inherited ItemRec, DepRec and HourRec, which the caller fills with a
 * number beforehand.
 */
#pragma once

#include <devices/jobs/FiscalJobRunner.h>

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <core/ModalResult.h>

#include <QHash>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

// A fiscal driver that records the device operations a job asks for, answers
// them as the test sets, and serves the tables the exports read.
class JobPosDM final : public T_PointOfSalesDM
{
public:
    // Departments 1 to 3 point at the rates 24, 13 and 6 and each is the default for its rate.
    // Entry 0 is left as it is, since device numbers start at 1 here.
    JobPosDM()
    {
        VatRates = { 0.0, 24.0, 13.0, 6.0 };
        Departments.resize(4);
        for (int i = 1; i < 4; ++i) {
            Departments[i].VatIndex = i;
            Departments[i].DefaultForVat = 1;
            Departments[i].Name = QStringLiteral("ΤΜΗΜΑ %1").arg(i);
        }
    }

    QStringList calls;
    QList<TFiscCmdRec> lines; // the lines sent, in order
    QStringList failing; // operations (the names in calls, first word) that fail
    quint8 receiptOpen = 0; // what a state refresh reads
    QHash<int, TFiscDepRec> departments; // what a department read gives, by number
    QHash<int, TOnlineItemRec> plus; // what a PLU read gives, by number
    QList<TOnlineItemRec> programmedPlus;
    QList<TFiscDepRec> programmedDepartments;
    TFiscZTotalsRec zTotals;

    bool OpenDevice() override { return true; }
    bool PrepareCoupon(const QString &text) override { return call(QStringLiteral("PrepareCoupon ") + text); }
    bool PrintCouponText(const QString &) override { return call(QStringLiteral("PrintCouponText")); }
    // Copies the planted value into the inherited state. It is not recorded, so a test's expected
    // calls do not depend on how often the state is refreshed.
    bool ReadDateAndNumbers() override
    {
        ReceiptOpen = receiptOpen;
        return true;
    }
    // Recorded as "SendLine:<kind>"; a coupon takes the base's way (sent as a discount).
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override
    {
        // Indexed by the numeric value of FiscalLineKind, so the order must follow that
        // enumeration. Coupon has no entry and has to leave before the lookup.
        static const char *const names[] = {"Sale", "Refund", "Void", "Discount", "Markup"};
        if (kind == FiscalLineKind::Coupon)
            return T_PointOfSalesDM::SendLine(kind, line);
        // Stored before the result is known, so a line that is set to fail is still found in
        // lines.
        lines << line;
        return call(QStringLiteral("SendLine:") + QLatin1StringView(names[int(kind)]));
    }
    bool OpenReceipt(const QString &, const QString &, const QString &) override
    {
        return call(QStringLiteral("OpenReceipt"));
    }
    bool OpenInvoice(const TFiscAccRec &account) override
    {
        return call(QStringLiteral("OpenInvoice ") + account.Name);
    }
    bool PrintXReport() override { return call(QStringLiteral("PrintXReport")); }
    bool PrintZReport() override { return call(QStringLiteral("PrintZReport")); }
    bool PrintXReportNo(qint32 n) override { return call(QStringLiteral("PrintXReportNo %1").arg(n)); }
    bool PrintZReportNo(qint32 n) override { return call(QStringLiteral("PrintZReportNo %1").arg(n)); }
    bool PrintClerkReport(qint32 clerk) override
    {
        return call(QStringLiteral("PrintClerkReport %1").arg(clerk));
    }
    bool FeedPaper(qint32 lines) override { return call(QStringLiteral("FeedPaper %1").arg(lines)); }
    bool SetMode(qint32 mode) override { return call(QStringLiteral("SetMode %1").arg(mode)); }
    bool SetClerk(qint32 clerk) override { return call(QStringLiteral("SetClerk %1").arg(clerk)); }
    bool OpenDrawer() override { return call(QStringLiteral("OpenDrawer")); }
    // The text is appended and not passed through arg(), so a percent sign in it stays as it is.
    bool PrintTextLine(const QString &text, quint8 style) override
    {
        return call(QStringLiteral("PrintTextLine %1 ").arg(style) + text);
    }
    bool CloseReceiptCash() override { return call(QStringLiteral("CloseReceiptCash")); }
    bool EndReceipt() override { return call(QStringLiteral("EndReceipt")); }
    bool CancelReceipt() override { return call(QStringLiteral("CancelReceipt")); }
    bool Subtotal(double amount) override { return call(QStringLiteral("Subtotal %1").arg(amount)); }
    bool SubtotalDiscount(const QString &text, double amount) override
    {
        return call(QStringLiteral("SubtotalDiscount %1 %2").arg(text).arg(amount));
    }
    // The name stands in brackets so that an empty one remains visible, and the flag is written as
    // 0 or 1: "Payment [] 1 0 0 2.2" is no name, kind 1, number 0, no defaults, amount 2.2. The
    // other two texts are not recorded.
    bool Payment(const QString &name, qint32 kind, qint32 number, const QString &, const QString &,
        bool defaults, double amount) override
    {
        return call(QStringLiteral("Payment [%1] %2 %3 %4 %5")
                        .arg(name)
                        .arg(kind)
                        .arg(number)
                        .arg(defaults)
                        .arg(amount));
    }
    bool ProgramPlu() override
    {
        // The article to program arrives in ItemRec, which the next command may overwrite, so a
        // copy is kept.
        programmedPlus << ItemRec;
        return call(QStringLiteral("ProgramPlu %1").arg(ItemRec.PluNumber));
    }
    bool ProgramDepartments() override
    {
        programmedDepartments << DepRec;
        return call(QStringLiteral("ProgramDepartments %1").arg(DepRec.Number));
    }
    bool ReadPluTable() override
    {
        const int number = ItemRec.PluNumber;
        // An unknown number fails and leaves ItemRec unchanged, but the attempt is recorded.
        if (!plus.contains(number))
            return call(QStringLiteral("ReadPluTable %1").arg(number), false);
        ItemRec = plus.value(number);
        // The planted record need not carry its number, so the one asked for is put back after the
        // copy. The department and category reads do the same.
        ItemRec.PluNumber = number;
        return call(QStringLiteral("ReadPluTable %1").arg(number));
    }
    bool ReadDepartments() override
    {
        const int number = DepRec.Number;
        // Unlike an unknown PLU, an unknown department is no failure: value() gives a default
        // record, so its figures are empty.
        DepRec = departments.value(number);
        DepRec.Number = number;
        return call(QStringLiteral("ReadDepartments %1").arg(number));
    }
    bool FetchCategory() override
    {
        const int number = DepRec.Number;
        DepRec = departments.value(number);
        DepRec.Number = number;
        return call(QStringLiteral("FetchCategory %1").arg(number));
    }
    bool FetchHourTotals() override
    {
        // Figures derived from the hour let a test tell which hour was asked for: hour 24 gives 48
        // and 252.00.
        HourRec.Count = HourRec.Hour * 2;
        HourRec.Amount = HourRec.Hour * 10.5;
        return call(QStringLiteral("FetchHourTotals %1").arg(HourRec.Hour));
    }
    bool ReadZTotalsRecord(qint32 n, TFiscZTotalsRec &totals) override
    {
        totals = zTotals;
        // The number asked for replaces the one in the planted totals.
        totals.ZNumber = n;
        return call(QStringLiteral("ReadZTotalsRecord %1").arg(n));
    }

private:
    // Succeeds unless the caller passes false or the operation is listed in failing. The
    // comparison takes the text up to the first blank: "PrintZReportNo 12" is matched by
    // "PrintZReportNo", while a sale line needs the full "SendLine:Sale".
    bool call(const QString &text, bool result = true)
    {
        calls << text;
        return result && !failing.contains(text.section(u' ', 0, 0));
    }
};

// A runner over a driver the test owns, with the questions answered from a
// queue and every notice recorded.
class TestJobRunner : public TFiscalJobRunner
{
public:
    // The driver must outlive the runner. Both prompt handlers capture this, so the runner has to
    // stay where it was built and must not be copied.
    explicit TestJobRunner(T_PointOfSalesDM *driver)
        : m_driver(driver)
    {
        Prompts.AskTimed = [this](const QString &text) {
            questions << text;
            // A question the test did not foresee fails the test and is answered Yes. To the
            // question whether to stop, Yes ends the job, whereas No would repeat a failing
            // command without end.
            if (answers.isEmpty()) {
                ADD_FAILURE() << "unexpected question: " << text.toStdString();
                return static_cast<int>(mrYes);
            }
            return answers.takeFirst();
        };
        Prompts.Notify = [this](const QString &text, MessageIcon icon) {
            notices << text;
            icons << icon;
        };
    }

    QStringList questions;
    QList<int> answers;
    QStringList notices;
    QList<MessageIcon> icons;
    int finished = 0;
    QString subFolder;

protected:
    TFiscalJobDevice JobDevice() override { return TFiscalJobDevice::Of(m_driver); }
    // Counts the jobs that came to an end, refused ones included; a postponed job does not get
    // here.
    bool JobFinished() override
    {
        ++finished;
        return true;
    }
    QString GetExportSubFolder() override { return subFolder; }

private:
    T_PointOfSalesDM *m_driver;
};
