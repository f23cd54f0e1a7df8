#pragma once

#include <devices/peripherals/DisplayLineMirror.h>

#include <framework/recordforms/AuxForm.h>

#include <core/forms/ModlFrm.h>

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class TFIBDataSet;
class TLookupDataSet;
class T_FiscalDeviceDM;
class T_ModalForm;
class T_TerminalDeviceDM;
class T_TerminalsDM;

// "Φορολογικοί Εκτυπωτές": the fiscal printers (FISCALPRINTER) as a code table,
// with the live status of each printer's holder. A printer in use on this
// computer is restarted only after Yes when its settings change, and one that
// stops being this computer's is deactivated only after Yes. Saved rows get
// their holder: a new row, or one added on another computer that has none in
// this computer's registry, gets one loaded by its id.
class TFiscalPrintersForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TFiscalPrintersForm(QWidget *parent = nullptr);
    ~TFiscalPrintersForm() override;

    // "Παράμετροι": saves the row, then opens its device's parameter dialog.
    void ButtonPrmClick();
    // "Εκκρεμείς Εκτυπώσεις": the printer's pending jobs.
    void SpoolBtnClick();
    // Before a save or a delete of an existing row: asks what is to happen to
    // a working printer and notes whether it is to be (re)activated. False when
    // the operator keeps the printer as it is.
    bool CheckActiveHolder(bool deleting);

    // The registry whose holders the list shows and manages; the program's by default.
    T_TerminalsDM *Registry;
    // Shows the job list modally (tests look at it instead).
    std::function<void(QWidget &jobList)> ShowJobList;
    // Runs a parameter dialog; its modal result.
    std::function<int(T_ModalForm &dialog)> ExecDialog;

    TLookupDataSet *FiscalTypeLDS;
    TFIBDataSet *POSSetupFDS;
    QPushButton *ButtonPrm;
    QPushButton *SpoolBtn;
    QVariant DefaultGroupId;

protected:
    void FormCreate() override;

private:
    struct TPendingHolder
    {
        int Place = -1;
        bool ActivateAfterSave = false;
    };

    T_FiscalDeviceDM *HolderOfRow(qint32 rowId, int *place = nullptr) const;
    void DataTableCalcFields();
    void BeforeRowPost(bool &result);
    void AfterRowPost();
    void AfterSave(int mode);
    void BeforeRowDelete(bool &result);
    int LoadHolderOfRow(qint32 rowId);

    // What the last check decided for the row being saved.
    TPendingHolder m_check;
    // The rows saved since the last apply, by FPR_ID.
    std::map<qint32, TPendingHolder> m_pending;
};

// "Εκκρεμείς εκτυπώσεις": the jobs a printer has not taken yet. Jobs cannot be
// added here; deleting one removes it from the queue before the printer takes it.
class TFiscalPrintJobForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TFiscalPrintJobForm(qint32 printerId, QWidget *parent = nullptr);
    ~TFiscalPrintJobForm() override;

    TLookupDataSet *OperationLDS;

protected:
    void FormCreate() override;

private:
    qint32 m_printerId;
};

// "Φορολογικός Εκτυπωτής": X and Z reports, paper feed, and issuing or voiding
// an open receipt by hand, on one of this computer's fiscal printers or cash
// registers. The panel shows the chosen device's on-screen display lines.
// Closing it frees nothing it did not create: the registry's holders and the
// sales window's station device stay as they are.
class TFiscalPrinterControl final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TFiscalPrinterControl(T_TerminalsDM *registry = nullptr, QWidget *parent = nullptr);
    ~TFiscalPrinterControl() override;

    // Chooses the entry: the holder at its place becomes the chosen one.
    void FiscalBoxChange(int index);
    void XReportClick();
    void ZReportClick();
    void Feed1Click();
    void Feed2Click();
    void IssueClick();
    void VoidClick();

    T_FiscalDeviceDM *ChosenHolder() const { return m_holder; }

    QComboBox *FiscalBox;
    QLineEdit *DLine1;
    QLineEdit *DLine2;
    QPushButton *BtnXReport;
    QPushButton *BtnZReport;
    QPushButton *BtnFeed1;
    QPushButton *BtnFeed2;
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton2;

private:
    // Entry kinds: 2 fiscal printer, 1 cash register, 0 this computer's station device.
    static constexpr int StationEntry = 0;
    struct TEntry
    {
        int Kind = 0;
        int Place = -1;
    };

    bool Confirm(const QString &question);
    // The chosen driver's on-screen display writes its lines into DLine1 and DLine2.
    void TakeDisplayLines();
    // The display's own lines come back with the texts of DLine1 and DLine2.
    void ReleaseDisplayLines();
    // This computer has a station device row with its group and a device model (100 is no device).
    static bool StationDeviceDefined();
    // The registry's station device, started (asking again while it fails) when it is not running.
    T_FiscalDeviceDM *StationDevice();

    T_TerminalsDM *m_registry;
    std::vector<TEntry> m_entries;
    T_FiscalDeviceDM *m_holder = nullptr;
    TDisplayLineMirror m_lines;
    bool m_startedStationDevice = false;
};
