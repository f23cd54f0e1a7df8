#pragma once

#include <exchange/storeserver/StoreServerWindow.h>

#include <framework/recordforms/PForm.h>

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;

// "Παράμετροι Store Server": the workstation that runs the store server, the
// label form and printer of labels printed from handhelds, the accounting group
// and stock unit of items created from handhelds, the handhelds' running
// document number, the approved devices, the server's log and the approval of
// devices that are not listed yet. While it is open it is the log and approval
// window of the store server running on this workstation (when one runs).
class TStoreServerParamForm final : public T_ParamForm, public T_StoreServerWindow
{
    Q_OBJECT
public:
    explicit TStoreServerParamForm(QWidget *parent = nullptr);
    ~TStoreServerParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // Asks the operator whether the device, named by its id and the address it
    // asked from, may be added and under which name.
    TStoreDeviceApproval ApproveDevice(const QString &deviceId, const QString &address) override;
    // A device was added: the terminal list is read again.
    void DeviceAdded() override;
    // Appends a line of the server's log; an empty line only after some text.
    void AppendLogLine(const QString &line) override;

    // "Σύνδεση στο τρέχον PC ": this computer's name or none.
    void CurrentPcClick(bool checked);
    // Shows the handhelds' running document number.
    void ShowDocumentCounter();
    // Sets the running document number back to 0.
    void ResetDocumentCounter();
    // "Αποθήκευση log αρχείου ": the log into a file the user chooses; false
    // when no file was chosen or it could not be written (the user is told).
    bool SaveLogClick();
    // "Διαγραφή εγγραφής" of the terminal list.
    void DeleteTerminalClick();
    void OpenTerminals();

    // The name box of an approval ("Ονομα τερματικού"): the text, nothing when cancelled.
    std::function<std::optional<QString>(QWidget *parent)> AskDeviceName;
    // The file the log is saved in; empty when the user cancelled.
    std::function<QString(QWidget *parent)> AskLogFileName;

    QTabWidget *Pages;
    TDBEdit *EdPcName;
    QCheckBox *CbCurrentPc;
    TDBLookupComboBox *FormCombo;
    TDBLookupComboBox *PrinterCombo;
    TDBLookupComboBox *GroupCombo;
    TDBLookupComboBox *StockUnitCombo;
    QLabel *LblDocNo;
    QPushButton *BtnRefreshDocNo;
    QPushButton *BtnResetDocNo;
    TFIBDataSet *FormsFDS;
    TFIBDataSet *PrintersFDS;
    TFIBDataSet *GroupsFDS;
    TFIBDataSet *StockUnitsFDS;
    TFIBDataSet *TerminalsFDS;
    TDBGrid *TerminalsGrid;
    QPlainTextEdit *LogMemo;
    QToolButton *BtnClearLog;
    QToolButton *BtnSaveLog;

protected:
    void FormCreate() override;
    void FormShow() override;
};
