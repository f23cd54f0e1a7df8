#pragma once

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/DPForm.h>

#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class TDataSource;
class TDBGrid;
class TFIBDataSet;
class TTraceForm;
class T_TerminalsDM;

// Starts an outside program with its arguments; false when it could not start.
using TProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

// "Ταμεία": the cash desks (CASH) as a code table that saves at once, with the
// trace monitor of a desk, the connection program and the initial desks.
class TCashierForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TCashierForm(QWidget *parent = nullptr);
    ~TCashierForm() override;

    // Double click: the trace monitor of the desk, with the live display of the
    // register of this computer whose POS number the desk has.
    TTraceForm *DBGridDblClick();
    // "Σύνδεση": runs the configured connection command (setting
    // CashDeskConnectCommand) with the desk's database path as its one argument.
    void ConnectBtnClick();
    // "Αρχικές Ρυθμίσεις": a desk for every POS number of the receipts that has none.
    void BitBtn1Click();

    T_TerminalsDM *Registry;
    TProgramStarter StartProgram;
    QPushButton *ConnectBtn;
    QPushButton *BitBtn1;

protected:
    void FormCreate() override;
};

// "Ταμεία" (record form): a desk's details and its Z reports.
class TCashDeskForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TCashDeskForm(QWidget *parent = nullptr);
    ~TCashDeskForm() override;

    // "Αρχικές Ρυθμίσεις" of the list page.
    void InitBtnClick();
    // Double click on a Z report: the Z totals of that report, modally.
    void DBGrid1DblClick();

    TFIBDataSet *CashDeskFDS;
    TFIBDataSet *ZReportFDS;
    TFIBDataSet *GroupFDS;
    TFIBDataSet *BranchFDS;
    TDataSource *ZReportSource;
    TDBGrid *DBGrid1;
    QPushButton *InitBtn;

protected:
    void FormCreate() override;

private:
    void CashDeskFDSCA_IPADDRValidate(TField &field);
};
