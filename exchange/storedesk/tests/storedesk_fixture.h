#pragma once

#include <devices/holders/DriverFactories.h>
#include <devices/holders/T_DeviceDM.h>
#include <devices/holders/T_TerminalsDM.h>
#include <framework/recordcycle/GenBase.h>

#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A store terminal that opens at once and, asked for its orders, leaves the
// order file of its device number in the program folder (or fails with an
// error its holder shows).
class FakeOrderTerminal final : public T_DeviceDM
{
public:
    explicit FakeOrderTerminal(bool fails) : m_fails(fails) {}

    bool InitDevice() override;
    bool ConnectDevice() override { return true; }
    bool StopDevice() override { return true; }
    bool ReceiveData(qint32 kind) override;

private:
    bool m_fails;
};

// A copy of the template database with DataMod, the terminal drivers, holders
// and a registry of its own as the program's, and every message box recorded
// and answered from Answers (Yes once the script has run out).
class StoreDeskTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends an enabled TERMINAL row of this computer; its TR_ID.
    qint32 AddTerminal(int kind, qint32 model, const QString &description);
    // Loads the registry's holders of a kind; models registered with a fake
    // order terminal get a driver, the others none.
    void LoadHolders(int kind, QList<qint32> fakeModels, bool failing = false);
    // A voucher with its barcodes (status 0, balance 0 unless redeemed); its GV_ID.
    int AddVoucher(const QString &code, const QString &description, const QStringList &barcodes = {},
                   const QStringList &redeemed = {});
    // The barcodes stored for a voucher, in key order.
    QStringList StoredBarcodes(int voucherId) const;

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
    // Saves the shown record form without the question.
    bool Save();

    static void Execute(const QString &sql);
    static QVariant Value(const QString &sql);
    // A picture of the window under /tmp for a look.
    void Shot(const QString &name) const;

    TScriptedAnswers Answers{mrYes};
    std::unique_ptr<TTerminalDevicesDM> Registry;
    QPointer<QWidget> Window;

private:
    std::unique_ptr<TScopedHook<TTerminalDriverFactory>> m_drivers;
    std::unique_ptr<TScopedHook<THolderFactory>> m_holders;
    std::unique_ptr<TScopedHook<TTerminalDevicesDM *>> m_registry;
};
