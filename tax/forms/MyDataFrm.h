#pragma once

#include <core/forms/BForm.h>

class QComboBox;
class QDate;
class QMenu;
class QPushButton;
class TDBGrid;
class TDataSource;
class TDateEdit;
class TFIBDataSet;

// "Αποστολή παραστατικών στην ΑΑΔΕ": the documents of a date range that concern
// the tax platform, with their marks, documents without a mark first; sends the
// pending ones. Left-over exchanges of the answer journal are settled when it opens.
class TMyDataForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TMyDataForm(QWidget *parent = nullptr);
    ~TMyDataForm() override;

    // The close-time check of the main window: the first date so many days back.
    Q_INVOKABLE void MoveFirstDateBack(int days);

    // Reopens the list with the dates and the type filter of the window.
    void OpenList();
    // The type filter: 0 all, 1 documents, 2 delivery notes.
    void SetTypeFilter(int index);
    // "Αποστολή εκκρεμών παραστατικών"; ask false sends without the question.
    void SendPendingClick(bool ask = true);
    // Double click: the current document's invoice window.
    void ShowDocument();
    void CopyMarkClick();
    void ConfirmClick();

    TDateEdit *EdDate1;
    TDateEdit *EdDate2;
    QComboBox *TypeFilter;
    QPushButton *BtnSendPending;
    TFIBDataSet *ListFDS;
    TDataSource *ListSource;
    TDBGrid *ListGrid;
    QMenu *PopupMenu;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QString m_statement;
};
