#pragma once

#include "devices/drivers/fiscal/batch/CasioTransferProgram.h"

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <core/appfolder.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/text/ticktimer.h>
#include <core/ModalResult.h>
#include <testsupport/devices/possettings.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// One row of the item transfer's query.
struct CasioItem
{
    QString Code;
    qint32 Type = 0;
    qint32 BarcodeType = 0;
    QString Description = QStringLiteral("ΓΑΛΑ");
    QString Vat = QStringLiteral("2");
    double Price = 1.234;
};

// A Casio driver against a fake transfer program: a shell script in the
// register's folder that notes its working folder and arguments for every run,
// then leaves in its working folder the files the test put aside for that run,
// or hangs when told to. Waits on the tick clock pass at once and are summed.
class CasioTest : public ::testing::Test
{
protected:
    CasioTest()
    {
        SetProgramFolder(temp.path());
        QDir(temp.path()).mkpath(QStringLiteral("ctl"));
        QDir(temp.path()).mkpath(QStringLiteral("Casio Files"));
    }
    ~CasioTest() override { SetProgramFolder(previousProgramFolder); }

    // The register's folder, where the programs and files lie (its name has a blank).
    QString folder() const { return temp.path() + QStringLiteral("/Casio Files/"); }
    QString control() const { return temp.path() + QStringLiteral("/ctl"); }

    // A file of the register's folder with the given bytes.
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray bytesOf(const QString &name) const
    {
        QFile file(folder() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The fake transfer program under the given file name.
    void installProgram(const QString &name)
    {
        const QByteArray script = "#!/bin/sh\n"
                                  "ctl='"
            + control().toUtf8()
            + "'\n"
              "n=$(( $(cat \"$ctl/count\" 2>/dev/null || echo 0) + 1 ))\n"
              "echo \"$n\" > \"$ctl/count\"\n"
              "{ echo \"@run $(pwd)\"; for a in \"$@\"; do echo \"$a\"; done; } >> \"$ctl/args.log\"\n"
              "if [ -d \"$ctl/run$n\" ]; then cp \"$ctl/run$n/\"* . ; fi\n"
              "if [ -f \"$ctl/hang$n\" ]; then exec sleep 30; fi\n"
              "exit 0\n";
        QFile file(folder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A file that run n (counted from 1) leaves in its working folder.
    void atRun(int n, const QString &name, const QByteArray &bytes)
    {
        const QString dir = control() + QStringLiteral("/run") + QString::number(n);
        QDir().mkpath(dir);
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Run n leaves an "ECR.LOG" whose last line gives the code after its first 20 characters.
    void resultAtRun(int n, const QByteArray &code)
    {
        atRun(n, QStringLiteral("ECR.LOG"),
            "14.12.2026 09:59:58 C_comw started\r\n14.12.2026 10:00:00 " + code + " end of transfer\r\n");
    }

    void hangAtRun(int n)
    {
        QFile file(control() + QStringLiteral("/hang") + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The arguments of every run, in order.
    QList<QStringList> runs() const
    {
        QFile file(control() + QStringLiteral("/args.log"));
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u"@run "))
                result.append(QStringList());
            else if (!result.isEmpty())
                result.last() << line;
        }
        return result;
    }

    // The working folder of every run.
    QStringList workingFolders() const
    {
        QFile file(control() + QStringLiteral("/args.log"));
        QStringList result;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                if (line.startsWith(u"@run "))
                    result << line.mid(5);
            }
        }
        return result;
    }

    // VAT categories 1-3 and two departments, 1 of category 2 and 2 of category 3;
    // the hooks noted in the lists below.
    void wire(T_PointOfSalesDM &d)
    {
        EditSettings(d)->Description = QStringLiteral("Ταμειακή 1");
        d.SetVatRates({ 0, 6, 13, 24 });
        EditDepartments(d)->resize(3);
        EditDepartments(d)[1] = TDepData { 2, QStringLiteral("ΤΡΟΦΙΜΑ"), 1 };
        EditDepartments(d)[2] = TDepData { 3, QStringLiteral("ΛΟΙΠΑ"), 1 };
        EditEvents(d)->OnErrorShown = [this, &d] { errors << d.Status().LastError.Text; };
        EditEvents(d)->OnSaleLine = [this](qint32 kind, double quantity, double price, double value) {
            sales << QStringLiteral("%1 %2 %3 %4").arg(kind).arg(quantity).arg(price).arg(value);
        };
        EditEvents(d)->OnCloseReceipt = [this](const QString &number, const QDateTime &, double total, double paid) {
            receipts << QStringLiteral("[%1] %2 %3").arg(number).arg(total).arg(paid);
        };
    }

    // The transfer log as a window shows it.
    PosTransferLog windowLog()
    {
        return PosTransferLog([this](const QString &line) { log << line; },
            [this](const QString &text) {
                if (log.isEmpty())
                    log << QString();
                log.last() += text;
            });
    }

    static std::unique_ptr<TdxMemData> itemRows(const QList<CasioItem> &items)
    {
        auto rows = std::make_unique<TdxMemData>();
        rows->AddField(QStringLiteral("ITT_ID"), ftInteger);
        rows->AddField(QStringLiteral("BT_ID"), ftInteger);
        rows->AddField(QStringLiteral("it_barcode"), ftString, 25);
        rows->AddField(QStringLiteral("it_desc2"), ftString, 39);
        rows->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
        rows->AddField(QStringLiteral("ip_price"), ftFloat);
        rows->AddField(QStringLiteral("DP_NO"), ftInteger);
        rows->AddField(QStringLiteral("VAT_CODE1"), ftString, 1);
        rows->Open();
        for (const CasioItem &item : items) {
            rows->Append();
            rows->FieldByName(QStringLiteral("ITT_ID")).SetAsInteger(item.Type);
            rows->FieldByName(QStringLiteral("BT_ID")).SetAsInteger(item.BarcodeType);
            rows->FieldByName(QStringLiteral("it_barcode")).SetAsString(item.Code);
            rows->FieldByName(QStringLiteral("it_desc2")).SetAsString(item.Description);
            rows->FieldByName(QStringLiteral("VAT_CODE")).SetAsString(item.Vat);
            rows->FieldByName(QStringLiteral("ip_price")).SetAsFloat(item.Price);
            rows->FieldByName(QStringLiteral("DP_NO")).SetAsInteger(0);
            rows->FieldByName(QStringLiteral("VAT_CODE1")).SetAsString(item.Vat);
            rows->Post();
        }
        return rows;
    }

    // Every row through FillPluRecord, as the item window does; false when the driver stopped it.
    static bool fill(T_PointOfSalesDM &d, const QList<CasioItem> &items)
    {
        const auto rows = itemRows(items);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (!d.FillPluRecord(*rows))
                return false;
        }
        return true;
    }

    QTemporaryDir temp;
    const QString previousProgramFolder = ProgramFolder();
    qint64 now = 0;
    qint64 pausedMs = 0;
    const TScopedHook<TTickClock> clockHook { TickClock(),
        TTickClock { [this] { return now; },
            [this](qint64 ms) {
                now += ms;
                pausedMs += ms;
            } } };
    const TScopedHook<TCasioTransferSettings> settingsHook { CasioTransferSettings() };
    TScriptedAnswers answers { mrOk };
    QStringList errors;
    QStringList sales;
    QStringList receipts;
    QStringList log;
};
