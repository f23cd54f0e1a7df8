#pragma once

#include <core/forms/BForm.h>

#include <QString>

#include <functional>
#include <memory>

class QDate;
class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TDataSet;
class TDataSource;
class TFIBDataSet;
class T_FilterForm;

namespace fb {
class Transaction;
}

// What the two report window bases share: the one-row parameter data set over
// DUAL with its controls, the report data set and the report source, their
// transaction, the title, the criteria window and the conditions a run puts
// into the report's select text at "/*FLT1*/".
class TReportFormBase : public T_BForm
{
    Q_OBJECT
public:
    explicit TReportFormBase(QWidget *parent = nullptr);
    ~TReportFormBase() override;

    // The report type: the window's Tag, the right id of its menu command.
    int ReportType() const;
    // The data set the run works on (ReportSrc's data set).
    TDataSet *ReportSource() const;

    // Append to PrmCondition through the condition builders of the core (typed
    // values quoted or checked, never pasted into the statement).
    void AddPrmCondition(const QString &condition);
    void AddPrmRange(const QString &fromValue, const QString &toValue, const QString &column);
    void AddPrmDateRange(const QString &column, const QDate &fromDate, const QDate &toDate);
    // The next comma-separated token of text from a 1-based position.
    static bool NextToken(int &position, const QString &text, QString &token);

    // FilterCondition and PrmCondition joined by " AND ".
    QString CombinedCondition() const;

    // Runs a modal window of the report (criteria, tools, layouts); exec() unless a test replaces it.
    std::function<int(QDialog &dialog)> ExecDialog;

    std::unique_ptr<fb::Transaction> IBTransaction1;
    TFIBDataSet *ReportPrmFDS;
    TDataSource *ReportPrmSrc;
    TFIBDataSet *ReportFDS;
    TDataSource *ReportSrc;
    // Report windows put their parameter controls here.
    QWidget *PanelParams;
    QLabel *TitleLabel;
    QLineEdit *TitleEdit;
    T_FilterForm *FilterForm;

    QString FilterCondition;
    QString PrmCondition;
    QString SubTitle;

protected:
    void FormCreate() override;
    // The condition into the report source's select text at its filter marker:
    // filters off, the current text as unfiltered text, the condition, filters on.
    void ApplyConditions();
    // Switches the report source's filters off and puts its unfiltered text back.
    void ResetReportSource();

    QVBoxLayout *MainLayout;
};
