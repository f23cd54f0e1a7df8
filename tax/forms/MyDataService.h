#pragma once

#include <core/forms/BForm.h>

#include <QStringList>

class QPushButton;
class QMenu;
class TDBGrid;
class TDataSource;
class TFIBDataSet;
class TdxMemData;
class T_FilterForm;

// "Εργασία αποστολής παραστατικών στην ΑΑΔΕ": sends a chosen set of documents,
// picked by a filter or by a file of document bar codes, with a result per
// document. The filtered view is the query itself; a batch over it, and every
// bar-code import, fill the result list, whose RC_RESULT shows each document's
// mark or "Αποτυχία αποστολής παραστατικού".
class TMyDataServiceForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMyDataServiceForm(QWidget *parent = nullptr);
    ~TMyDataServiceForm() override;

    // "Φίλτρο": the filter dialog; with a condition the grid shows the query restricted by it.
    void FilterClick();
    // Shows the query restricted by a condition the filter dialog built.
    void ApplyCondition(const QString &condition);
    // "Εισαγωγη από αρχείο", and what it does with the file's lines.
    void ImportClick();
    void LoadBarcodes(const QStringList &lines);
    // "Αποστολή παραστατικών"; ask false sends without the question.
    void SendClick(bool ask = true);
    // Double click: the current document's invoice window, from which the user may send.
    void ShowDocument();
    // Whether the grid shows the result list (else the filtered query).
    bool ShowingResults() const;

    static QString FailureText();
    // The result of a document whose invoice has a negative amount (not sent).
    static QString RefusedText();

    QPushButton *BtnFilter;
    QPushButton *BtnSend;
    TFIBDataSet *ServiceFDS;
    TdxMemData *ResultMDS;
    TDataSource *ServiceSource;
    TDBGrid *ServiceGrid;
    QMenu *PopupMenu;

protected:
    void FormShow() override;

private:
    void ShowResults(bool on);
    // Appends the rows of an open query to the result list with an empty result.
    void AppendResultRows(TFIBDataSet &source);
    void SetResult(const QString &result);

    QString m_statement;
    T_FilterForm *m_filter = nullptr;
};
