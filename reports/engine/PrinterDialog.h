#pragma once

#include "ChartBaseForm.h"
#include "ListReport.h"
#include <framework/printing/PrinterChoice.h>

#include <core/forms/ModlFrm.h>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class T_ReportForm;
class TDataSet;
class TField;

// "Επιλογή": turns an open data set into printed or exported output. The caller
// hands it the data set, a title, a heading line and optionally group levels and
// chart series; the user picks one of eight destinations (graphic printer, text
// printer, Excel, text file, ASCII file, CSV file, HTML page, chart) and presses
// "Προβολή" or "Εκτύπωση". Both may also be called on the dialog unshown.
class T_PrinterDialog final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_PrinterDialog(QWidget *parent = nullptr);
    ~T_PrinterDialog() override;

    // The data to print (DataSource1's data set); none: preview and print do nothing.
    void SetDataSet(TDataSet *data) { m_data = data; }
    TDataSet *DataSet() const { return m_data; }

    // Fills a group level (1 to 4); other levels are ignored.
    void SetGroupLevel(TField *field, int level, bool newPage, const QString &totalCaption, bool noTotals);

    // The destination by item index of SelectMode (0 to 7).
    int Destination() const;
    void SetDestination(int index);

    void BtnPreviewClick();
    void BtnPrintClick();
    void BtnCancelClick();
    void SelectModeClick();
    // Stops and frees the graphic report form a run still holds.
    void CloseReportForm();

    QString Title;
    QString HeadingText;
    int FontSize = 8;
    std::array<ReportGroupLevel, 4> GroupLevels;
    std::array<ChartSeriesSlot, 4> ChartSeriesSlots;

    // The save dialog: the target file of a file destination (empty: cancelled);
    // a typed name without extension gets defaultSuffix. Tests replace it.
    std::function<QString(QWidget *parent, const QString &filter, const QString &defaultSuffix)> ChooseFile;

    QGroupBox *SelectBox;
    QButtonGroup *SelectMode;
    QPushButton *BtnPreview;
    QPushButton *BtnPrint;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RunDestination(bool print);
    void RunGraphicReport(int mode);
    bool ChoosePrinter(TPrinterKind kind, TPrinterChoice &choice);
    void RunTextReport(int mode);
    void ShowChart();
    // COMPANY_NAME, with the shop number in parentheses when there is one.
    static QString UserTitle();
    template <class TReport> void PrepareReport(TReport &report) const;
    QString ChooseTarget(const QString &filter, const QString &defaultSuffix);
    void Warn(const QString &text);

    TDataSet *m_data = nullptr;
    std::unique_ptr<T_ReportForm> m_reportForm;
};
