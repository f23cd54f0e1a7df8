#pragma once

#include <core/forms/BForm.h>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

// "Ηλεκτρονική τιμολόγηση": the documents of a period that go to the e-invoicing
// provider, with their provider state. Pending documents are sent in bulk (those
// the provider may hold already are recovered), public-sector statuses refreshed,
// and a row opens the analysis window.
class TProviderForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TProviderForm(QWidget *parent = nullptr);
    ~TProviderForm() override;

    // The type filters of the "Τύπος" list, by item.
    static QString TypeFilter(int item);
    // The row's publish status as text ("Pending" ... "Failed"); empty for none.
    static QString PublishStatusText(const QVariant &status);

    // Reopens the list with the dates and type shown.
    void OpenList();
    // The first date moves days back from today (the close-time check of pending documents).
    Q_INVOKABLE void MoveFirstDateBack(int days);
    void TypeChange(int item);
    // "Αποστολή εκκρεμών παραστατικών".
    void SendPendingClick();
    // "Έλέγχος B2G".
    void CheckB2GClick();
    // Double-click: the analysis window of the row.
    void GridDblClick();
    void CopyMarkClick();
    void VerifyClick();
    void OpenPdfClick();
    void LogoClick();

    QDateEdit *Date1Edt;
    QDateEdit *Date2Edt;
    QComboBox *TypeCmb;
    TFIBDataSet *ListFDS;
    TDataSource *ListSource;
    TDBGrid *ListGrid;
    QPushButton *SendPendingBtn;
    QPushButton *CheckB2GBtn;
    QPushButton *LogoBtn;

protected:
    void FormShow() override;

private:
    QVariant RowValue(const char *field) const;

    QString m_template;
};
