#pragma once

#include <reports/engine/ListReport.h>

#include <core/forms/ModlFrm.h>

#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class TDataSet;
class TField;

// "Επιλογή" of the simple reports: the rows of an open data set to a graphic
// printer, a text printer, Excel, a text file or an ASCII file, with a preview
// for the two printers. Created once by its report window and reused.
class TPrinterDialog final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPrinterDialog(QWidget *parent = nullptr);
    ~TPrinterDialog() override;

    void SetDataSet(TDataSet *data) { m_data = data; }
    TDataSet *DataSet() const { return m_data; }
    // Group level 1 to 4; other levels are ignored.
    void SetGroupField(TField *field, int level);
    void SetGroupOptions(int level, bool newPage, const QString &totalCaption, bool noTotals);
    // Clears the four group fields and options.
    void ClearGroups();

    // The destination, item index of SelectMode (0 to 4).
    int Destination() const;
    void SetDestination(int index);

    void SelectModeClick();
    void BitBtn1Click();
    // Both buttons: preview when fromPreview, else print or export.
    void ProcessPrintout(bool fromPreview);
    void PrintGraphic(bool preview);
    void PreviewText();
    void PrintText();
    void ExportTextFile(bool dataLinesOnly);
    void ExportExcel();

    QString Title;
    QString SubTitle;
    int FontSize = 8;
    std::array<ReportGroupLevel, 4> GroupLevels;
    // The Windows printer of the graphic print; empty: the default printer.
    QString PrinterName;

    // The save dialog "Αποθήκευση ως": the chosen file, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *parent)> ChooseFile;

    QGroupBox *SelectBox;
    QButtonGroup *SelectMode;
    QPushButton *BtnPreview;
    QPushButton *BtnPrint;
    QPushButton *BitBtn1;

private:
    template <class TReport> void PrepareReport(TReport &report, bool withOptions) const;
    void Warn(const QString &text);

    TDataSet *m_data = nullptr;
};
