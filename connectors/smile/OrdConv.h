#pragma once

#include "SmileOrderConversion.h"

#include <core/forms/BForm.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QProgressBar;
class TMultiSelector;
class TOrderConv3;
class TOrderConvOrderListForm;
namespace odbc {
class Connection;
}

// "Συγκεντρωτική Παραγγελία σε Προμηθευτή": turns the open Smile customer orders
// of the chosen dates, customers, series and suppliers into aggregate purchase
// orders per supplier, numbered in the chosen purchase series.
class TOrderConvForm final : public T_BForm
{
    Q_OBJECT
public:
    // link: the ERP link "odbcdb"; nullptr takes the main window's after its check.
    explicit TOrderConvForm(QWidget *parent = nullptr, odbc::Connection *link = nullptr);
    ~TOrderConvForm() override;

    QDateEdit *Date1;
    QDateEdit *Date2;
    QDateEdit *Date3;
    QDateEdit *Date4;
    QWidget *ReservedPanel;
    QLineEdit *CCode1;
    QLineEdit *CCode2;
    QCheckBox *cbox173;
    QCheckBox *cbox178;
    QCheckBox *cbox802;
    QCheckBox *cBox40x;
    QCheckBox *cBoxCross;
    QCheckBox *ReOrderCbox;
    QCheckBox *RemainCbox;
    QListWidget *OrdListBox;
    QComboBox *PurSerCode;
    QComboBox *PurSerDesc;
    QDateEdit *PurDate;
    QDateEdit *PurDate2;
    QProgressBar *Progress;

    // The triangle suppliers (TRIG_SUPPLIER) and the comma list of the chosen positions (from 1).
    QStringList TriangleSuppliers;
    QString TriangleSelection;

    // The dialogs of a run (default: modal); each answers its modal result.
    std::function<int(TOrderConvOrderListForm &)> RunOrderList;
    std::function<int(TOrderConv3 &)> RunReview;
    std::function<void(TMultiSelector &)> RunSelector;
    // Keeps the window alive while the orders are written (default: the event loop).
    std::function<void()> PumpEvents;
    // Message boxes: error and information modal, the warning transient.
    std::function<void(const QString &)> ShowError;
    std::function<void(const QString &)> ShowWarning;
    std::function<void(const QString &)> ShowInfo;
    std::function<void(const QString &)> ShowTransient;

    int LineCap() const { return m_lineCap; }
    // The selection of the window's fields.
    TSmileOrderCriteria Criteria(const QDate &today) const;
    void BtnOKClick();
    void cBox40xClick();
    void RemainCboxClick();

protected:
    void FormCreate() override;
    // Refused while the orders are being written.
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadOrderSeries();
    // One run; true when orders were written and the window closes.
    bool Run();

    odbc::Connection *m_link;
    QList<TSmileOrderSeries> m_purchaseSeries; // poTrnMDS
    QStringList m_salesSeries;                 // soTrnMDS, parallel to OrdListBox
    int m_lineCap = 0;
    bool m_running = false;
};
