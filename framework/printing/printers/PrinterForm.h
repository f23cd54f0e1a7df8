#pragma once

#include "PrinterDataRecord.h"

#include <framework/recordforms/GenDbForm.h>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TdxMemData;
class TFIBDataSet;
class TLookupDataSet;

namespace fb {
class Transaction;
}

// "Εκτυπωτές": the printers the program prints to by name, with the default path,
// the graphic and text flags and, for text printing, the code page, the model
// and its twenty control sequences, kept in PR_DATA as a PrinterDataRecord. This
// computer's own path of the current printer (PRINTERPORT) is written at once,
// apart from the printer's save. Paths are printer queue names picked from the
// system's printers (and, after the main window's message 1, the fiscal printers
// by description), never a file or a command.
class T_PrinterForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit T_PrinterForm(QWidget *parent = nullptr);
    ~T_PrinterForm() override;

    // The main window's message after opening: param 1 offers the fiscal printers
    // as paths; every message reopens the list.
    Q_INVOKABLE void UserMessage(int message, int param);

    // Fills the escape grid from the window's record (source 0) or from the
    // chosen model's defaults (source 1).
    void LoadEscapeGrid(int source);
    // The grid's rows into the window's record: the bytes of each row's filled
    // columns in column order (blank columns skipped), low byte of each value.
    void StoreEscapeGrid();
    // Sets this computer's path of the current printer and writes it at once.
    void SetThisComputerPath(const QString &path);
    // Opens "Κανάλι / Τερματικό" over every computer's path of the current printer.
    void PrmBtnClick();
    // Reads every computer's path of the current printer into PPortsFDS.
    void OpenAllPorts();

    const PrinterDataRecord &Record() const { return m_record; }

    TFIBDataSet *DataTable;
    TFIBDataSet *PPortFDS;
    TFIBDataSet *PPortsFDS;
    TdxMemData *EscMDS;
    TLookupDataSet *PrinterLDS;
    // The types of the older PR_DRAFT column: "F=BitMap", "T=Draft", and "2=Fiscal"
    // once the fiscal printers are offered.
    TLookupDataSet *PrinterTypeLDS;
    TDataSource *PrinterSource;
    TDataSource *PPortsSource;
    TDataSource *EscSrc;
    TDBEdit *aa;
    TDBEdit *Desc;
    TDBLookupComboBox *Path;
    QCheckBox *ChkBoxGraphics;
    QCheckBox *ChkBoxDraft;
    QLineEdit *EditPC;
    // This computer's path ("Τοπικό Κανάλι").
    QComboBox *DBLookupComboBox1;
    QPushButton *PrmBtn;
    QWidget *TabDraft;
    QComboBox *ComboBoxCodePage;
    QComboBox *ComboBoxEmulation;
    TDBGrid *GridEscapes;

protected:
    void FormCreate() override;

private:
    void BuildControls();
    void BuildEscapeGrid();
    // The path list: the system's printers by position, then the given extra entries.
    void FillPathList(const QStringList &extra);
    void OpenThisComputerPort();
    void RecordShown(TRecordState mode);
    void BeforeSave();
    void ShowDraftPage(bool on);
    QVariant CurrentPrinterId() const;

    PrinterDataRecord m_record;
    // Set while the window fills the escape grid or shows a record's settings.
    bool m_filling = false;
    bool m_showing = false;
    std::unique_ptr<fb::Transaction> m_portTransaction;
};
