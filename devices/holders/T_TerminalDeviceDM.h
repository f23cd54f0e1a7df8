#pragma once

#include "DriverFactories.h"
#include "T_DeviceDM.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// What GetInfo tells about a holder's model: the driver's model name and its
// terminal kind (0 plain terminal, 1 shelf-label antenna, 4 network modem
// terminal, 5 price checker, 6 advertising display), which also picks the
// model's parameter dialog.
struct TTD_Info
{
    QString ModelName;
    quint8 Kind = 0;
};

// One row of the device status list.
struct TDeviceListRow
{
    QString Description;  // "Σύστημα "
    QString ModelText;    // "Τύπος"
    QString State;        // "Κατάσταση"
    QString FiscalNumber; // "Αρ.Μητρώου"
    QString Date;         // "Ημερομηνία"
    QString Version;      // "Έκδοση"
};

// The holder of one configured device of this workstation. It keeps the
// device's settings as read from its row, owns the driver, activates, tests and
// closes it, reports a status, and receives the driver's events. The fiscal
// holder derives from it and replaces the driver operations for the POS
// drivers.
//
// Users set DeviceNumber, RowId (and Kind) first, then Activate (descendants
// read their row there), Test, Run and the driver's transfers as needed,
// SaveParams after a parameter dialog, and Deactivate before freeing the holder.
class T_TerminalDeviceDM : public QObject
{
    Q_OBJECT
public:
    explicit T_TerminalDeviceDM(QObject *parent = nullptr);
    ~T_TerminalDeviceDM() override;

    // Activation steps.
    virtual bool CanActivate();
    // Creates the driver of ModelCode and wires it; false without a driver or on
    // an error (LastError then says why).
    virtual bool CreateDriver();
    virtual void PrepareDriver();
    virtual bool OpenDriver();
    virtual void AfterActivate();
    // Stops and frees the driver, when there is one.
    virtual void CloseDriver();
    virtual void AfterDeactivate();
    virtual bool TestDriver();
    virtual bool ConfirmStart();
    virtual bool RunDriver();
    // The driver's error text in the transient message window.
    virtual void ShowDriverError();
    // The key-lock or mode character of a fiscal device.
    virtual void ModeChanged(quint8 mode);

    // The activation sequence: refused without a message for a device of another
    // computer or a disabled one; otherwise create, prepare, open.
    virtual bool Activate();
    // The link test: Communicating becomes the driver's answer while Active.
    virtual bool Test();
    virtual bool Run();
    // Closes the driver; the holder ends disabled. Always true.
    virtual bool Deactivate();
    // Writes the settings back to the device's row; the base has no row.
    virtual void SaveParams();
    virtual void DocumentReceived(const T_DevDocument &document);
    virtual void TextReceived(const QString &text);

    // The status code 0 to 8 (see GetStatusText).
    virtual int GetStatus() const;
    // The text of a status code 0 to 8 into text; any other code leaves text as it is.
    static void GetStatusText(int code, QString &text);
    static QString StatusText(int code);
    // The row of the device status list.
    virtual TDeviceListRow StatusListRow() const;

    // The driver's model name and default parameters; empty without a driver.
    virtual QString GetModelName() const;
    virtual QByteArray GetDefaultParams() const;
    // The model name and kind, from a temporary driver when none is open.
    TTD_Info GetInfo();
    void SetPCName(const QString &name) { PCName = name; }
    void SetDeviceType(qint32 modelCode) { ModelCode = modelCode; }
    // The device belongs to another computer: PCName and this computer's name
    // differ regardless of case. An empty PCName counts as another computer.
    bool IsBoundToOtherPC() const;

    // Frees the driver and creates the one of ModelCode (nullptr when the
    // code has none); the construction's exception goes on to the caller.
    void CreateDriverByModel();

    std::unique_ptr<T_DeviceDM> Driver;
    bool Active = false;
    bool Communicating = false;
    bool Disabled = false;
    QString PCName;
    qint32 ModelCode = 0;
    qint32 RowId = 0;
    QByteArray Params;
    QString Params2;
    QString DisplayParams;
    QString AdvDisplayParams;
    QString EftParams;
    QString Eft2Params;
    QString Description;
    QString CashTerminalParams;
    qint32 DeviceNumber = 0;
    qint32 TimerInterval = 0;
    bool DebugMode = false;
    qint16 Kind = 0;

    // Why the last activation failed before a driver could tell: a model whose
    // driver is not available, an unknown model, a missing row. Cleared at
    // each activation.
    QString LastError;
    // The model is known but its driver is not part of this program.
    bool DriverNotAvailable = false;

protected:
    // Sets LastError and DriverNotAvailable for a model code that has no driver.
    void NoteMissingDriver(TDriverAvailability availability, const QString &className);

    // The steps of CreateDriver: create() makes the model's driver and returns
    // it, nullptr for a code without one (noted from the factory); the driver
    // gets ModelCode, DebugMode, Description and DeviceNumber (a fiscal driver in
    // the settings wire() hands it), then wire() hands it the rest of the
    // holder's settings and its events. An exception of
    // either step becomes LastError. False when a step failed.
    template <typename Driver>
    bool CreateWiredDriver(const TModelDriverFactory<Driver> &factory,
                           const std::function<Driver *()> &create,
                           const std::function<void(Driver &)> &wire)
    {
        Driver *driver = nullptr;
        try {
            driver = create();
        } catch (const std::exception &error) {
            LastError = QString::fromLocal8Bit(error.what());
            return false;
        }
        if (!driver) {
            NoteMissingDriver(factory.Availability(ModelCode), factory.ClassName(ModelCode));
            return false;
        }
        try {
            // A fiscal driver takes these in the settings its wire() hands over.
            if constexpr (!std::is_same_v<Driver, T_PointOfSalesDM>) {
                driver->ModelCode = ModelCode;
                driver->DebugMode = DebugMode;
                driver->Description = Description;
                driver->DeviceNumber = DeviceNumber;
            }
            wire(*driver);
        } catch (const std::exception &error) {
            LastError = QString::fromLocal8Bit(error.what());
            return false;
        }
        return true;
    }
};
