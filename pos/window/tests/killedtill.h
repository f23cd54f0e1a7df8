#pragma once

#include "devices/fiscal/TNonePosDM.h"

#include "core/appfolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// A till stopped without a word (killed, power cut) and started again: what its
// program folder and its device hold at the moment of the stop is all the next
// run finds.

// The files the till keeps beside it while a receipt is open, as they were on disk.
inline QMap<QString, QByteArray> JournalFiles()
{
    QMap<QString, QByteArray> files;
    const QDir folder(ProgramFolder());
    for (const QString &name : folder.entryList({QStringLiteral("tmprec*")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

inline void RestoreFiles(const QMap<QString, QByteArray> &files)
{
    const QDir folder(ProgramFolder());
    for (const QString &name : folder.entryList({QStringLiteral("tmprec*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(folder.filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}

// The device of a till in a test: the test fiscal device or the demonstration device.
enum class DeviceKind { Device, Demo };

// A till's device and how its receipts reach it.
struct TillCase
{
    const char *name;
    DeviceKind device;
    int operation; // PTR_OPERATION of the receipts: 0 line by line, 1 at closing
};

inline void PrintTo(const TillCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fiscal device line by line and at closing, the demonstration device.
inline const TillCase TillCases[] = {{"DeviceLineByLine", DeviceKind::Device, 0},
                                     {"DeviceAtClosing", DeviceKind::Device, 1},
                                     {"Demo", DeviceKind::Demo, 0}};

inline std::string TillName(const ::testing::TestParamInfo<TillCase> &info)
{
    return info.param.name;
}

// The demonstration device of a station as its holder keeps it between two runs of
// the till: its receipt count and whether a receipt is open.
struct KeptDemoDevice
{
    qint32 counter = 0;
    quint8 open = 0;

    // The device of the next run, going on from what the last one left.
    std::unique_ptr<TNonePosDM> Start()
    {
        auto demo = std::make_unique<TNonePosDM>();
        demo->SetVatRates({0, 24});
        demo->DemoReceiptCounter = counter;
        demo->DemoReceiptOpen = open;
        demo->StateReached = [this](qint32 reached, quint8 opened) {
            counter = reached;
            open = opened;
        };
        return demo;
    }
};

// The till's run ends without a word to its demonstration device (none with a
// fiscal device): the device keeps what it held, then the window goes, then the device.
template <typename Form>
void StopTill(std::unique_ptr<Form> &form, std::unique_ptr<TNonePosDM> &demo)
{
    if (demo)
        demo->StateReached = nullptr;
    form.reset();
    demo.reset();
}
