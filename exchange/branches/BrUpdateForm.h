#pragma once

#include "BranchUpdate.h"
#include "ScenarioDialogs.h"

#include <core/forms/ModlFrm.h>

#include <QList>

#include <functional>

class QCheckBox;
class QIcon;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTextEdit;
class TMultiSelector;
class T_ReplicateForm;

// Sets (true) and clears the main window's branch-update busy flag; the program
// fills it when it is composed.
std::function<void(bool)> &BranchUpdateBusyHook();
// The pending-document preparation run before "RECEIPT,0" is exported and again
// when the window closes after it ran; the program fills it when it is composed.
std::function<void(QWidget *parent)> &BranchUpdatePendingPreparation();

// The commit interval's spin step at a value.
int CommitSpinStep(int value);

// The images of the store grid: chosen or not, and the connection and update states.
enum class TBranchStateImage { Chosen, Off, Running, Done, Aborted };
QIcon BranchStateIcon(TBranchStateImage image);

// "Ενημέρωση Υποκαταστημάτων": exchanges the ticked tables with the chosen stores,
// then shows the report; the trace of the run is written beside the program.
class TBrUpdateForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TBrUpdateForm(QWidget *parent = nullptr);
    ~TBrUpdateForm() override;

    // The run: every chosen store in turn.
    void BtnOkClick();
    // Reads a stored scenario into the window; false when there is none of the code.
    bool LoadScenarioByCode(const QString &code);
    void ApplyScenario(const TScenarioSettings &settings);
    TScenarioSettings CurrentScenario() const;
    // The unattended run of ScenarioCode, then a close request.
    void RunScenario();
    void AddReportLine(const QString &text, int style);
    void LoadBtnClick();
    void SaveBtnClick();
    void ParamBtnClick();
    // The export button: ticks the current export row when it has a filter.
    void ExpParamBtnClick();
    // The chosen entry becomes the item-field scenario in force.
    void ComboBox1Change();
    void TraceBtnClick();
    // "Extra": the extra tables, chosen from "1=Σειρές παραστατικών", "2=Τρόποι τύποι
    // πληρωμής", "3=Κατηγορίες Πελατών".
    void ExtraBtnClick();
    void allBranchCboxClick();
    // A click in the "Ενεργό" column flips the store's choice.
    void GridBranchCellClick(int row, int column);

    QList<bool> ImportChecks() const;
    QList<bool> ExportChecks() const;

    QCheckBox *allBranchCbox;
    QTableWidget *GridBranch;
    QTableWidget *Grid1;
    QTableWidget *Grid2;
    QList<QCheckBox *> ImportBoxes;
    QList<QCheckBox *> ExportBoxes;
    QPushButton *ParamBtn;
    QPushButton *ExpParamBtn;
    QSpinBox *BuffNo;
    QComboBox *ComboBox1;
    QPushButton *LoadBtn;
    QPushButton *SaveBtn;
    QPushButton *TraceBtn;
    QPushButton *ExtraBtn;
    QWidget *OptionsPanel;
    QWidget *TopPanel;
    QTextEdit *MemoReport;

    QList<TBranchUpdateRow> Branches;
    // The extra tables (1..3), in the order chosen.
    QList<int> Extras;
    QString CurrentScenarioCode;
    // The item-field scenario the run uses (empty: none).
    QString ItemScenarioInForce;
    // Set by a caller for an unattended run.
    QString ScenarioCode;
    bool Failed = false;
    // The time of the trace and report file names; tests set their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    QList<TBranchTraceRow> Trace;
    // Shows a chooser; true on OK. Tests answer it themselves.
    std::function<bool(TMultiSelector &)> RunSelector;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowBranches();
    void ShowBranchState(int index);

    bool m_activated = false;
    bool m_prepared = false;
    T_ReplicateForm *m_progress = nullptr;
    QWidget *m_optionsScroll = nullptr;
};
