#pragma once

#include "ReportColumns.h"

#include <core/forms/ModlFrm.h>

#include <memory>

class QCheckBox;
class QLineEdit;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Αποθήκευση Εκτύπωσης": stores the layout of a report window under a code and a
// name, a new one or one of the report type's layouts overwritten; "Προτεινόμενη"
// marks it as proposed. An empty code stores nothing.
class TReportSaveFrm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TReportSaveFrm(QWidget *parent = nullptr);
    ~TReportSaveFrm() override;

    // Set before showing: the report type and the layout text (criteria included).
    int ReportType = 0;
    QString LayoutText;

    // Stores and closes; false (window open) for an empty code or a refused save.
    bool BtnOKClick();
    // OK stores the layout first and closes only when it was stored.
    void done(int result) override;
    // Shows a listed layout's code, name and mark in the editors.
    void ShowSelected();
    // Tab in the code and name moves to the next field instead of saving.
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    TFIBDataSet *ReportPropertiesFDS;
    TDataSource *ReportPropertiesSrc;
    TDBGrid *RepGrid;
    QLineEdit *DBEdit1;
    QLineEdit *DBEdit2;
    QCheckBox *DefaultCBox;

protected:
    void FormShow() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};

// "Επιλογή Εκτύπωσης": the layouts of a report type in code order; OK or a double
// click decodes the chosen one against the window's column rows.
class TReportLoadFrm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TReportLoadFrm(QWidget *parent = nullptr);
    ~TReportLoadFrm() override;

    // Set before showing.
    int ReportType = 0;
    TReportColumns WindowColumns;

    // The chosen layout after OK.
    QString LayoutName;
    int LayoutIdResult = 0;
    QString CriteriaText;
    TReportColumns Columns;

    // Decodes the current row; a failure shows its warning and leaves the window open.
    bool LoadSelected();
    // OK (or a double click) decodes the chosen layout and closes only when it loaded.
    void done(int result) override;

    TFIBDataSet *ReportPropertiesFDS;
    TDataSource *ReportPropertiesSrc;
    TDBGrid *RepGrid;

protected:
    void FormShow() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};
