#pragma once

#include <devices/holders/DriverFactories.h>
#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <documents/import/TerminalImport.h>

#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// What the fake terminal drivers of a test did: one entry per transfer.
struct TFakeTransfers
{
    // Per send: the description of the driver's device and the number of items it got.
    std::vector<std::pair<QString, int>> Sent;
    std::vector<QString> Fetched;
    // The sends and fetches of these descriptions fail with this error.
    QStringList Failing;
    QString FailText = QStringLiteral("Το τερματικό δεν απαντά");
};

// A store, order or price-checker terminal that opens at once and records
// what it is asked to send or fetch.
class FakeTransferDriver final : public T_DeviceDM
{
public:
    FakeTransferDriver(TFakeTransfers &log, const QString &modelName, quint8 kind);

    bool InitDevice() override;
    bool ConnectDevice() override { return true; }
    bool StopDevice() override { return true; }
    bool SendData(TDataSet &items, QPlainTextEdit *log) override;
    bool FetchData(QPlainTextEdit *log) override;

private:
    bool fail();
    TFakeTransfers &m_log;
};

// A copy of the template database with DataMod, the program's terminal
// drivers and holders kept for the test (the price-checker holder installed),
// a registry of its own as the program's, and every message box recorded and
// answered from the script in Answers (Yes when it has run out).
class TerminalsTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a TERMINAL row of this computer; its TR_ID.
    qint32 AddTerminal(int kind, qint32 model, const QString &description, bool enabled = true,
                       const QByteArray &data = QByteArray());
    // Registers the fake driver for the models and loads the kind's holders.
    void LoadHolders(int kind, std::initializer_list<qint32> models);
    // An item with one price row per barcode, valid from yesterday.
    void AddItem(int id, const QString &code, const QString &barcode, double price, const QString &description,
                 int vatId = 1);
    void AddPrice(int itemId, const QString &barcode, double price, const QString &description,
                  const QString &extraColumns = QString(), const QString &extraValues = QString());

    // Shows a new window of the class offscreen; it is freed at the end of the test.
    template <typename Form> Form *Open()
    {
        delete Window.data();
        auto *form = new Form;
        Window = form;
        form->show();
        QApplication::processEvents();
        return form;
    }

    static void Execute(const QString &sql);
    static QVariant Value(const QString &sql);
    QStringList Texts() const;

    TFakeTransfers Transfers;
    TScriptedAnswers Answers{mrYes};
    std::unique_ptr<TTerminalDevicesDM> Registry;
    QPointer<QWidget> Window;

private:
    std::unique_ptr<TScopedHook<TTerminalDriverFactory>> m_drivers;
    std::unique_ptr<TScopedHook<TTerminalOrderReceiver>> m_receiver;
    std::unique_ptr<TScopedHook<THolderFactory>> m_holders;
    std::unique_ptr<TScopedHook<TTerminalDevicesDM *>> m_registry;
    int m_nextPrice = 1000;
};
