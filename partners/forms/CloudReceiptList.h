#pragma once

#include <QObject>

#include <memory>

class QWidget;
class TDataSource;
class TDateEdit;
class TDBGrid;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// The receipt list of the two cloud windows: the pickers "Ημερομηνία" and "Εως",
// the grid DBGrid1 over ReceiptQry, on a transaction of its own. The windows
// differ in the upload condition and in the "ΙD" column.
class TCloudReceiptList final : public QObject
{
    Q_OBJECT
public:
    // uploadCondition: the program's own "AND ..." on R.RC_UPLOADED.
    TCloudReceiptList(QWidget *parent, const QString &uploadCondition, bool showId);
    ~TCloudReceiptList() override;

    // The list for the picked dates (both included), ordered by date; the
    // hourglass shows meanwhile.
    void Reopen();
    // The pickers in a row, for the window's layout.
    QWidget *DatePanel() const { return m_datePanel; }

    TDateEdit *DateTimePicker1;
    TDateEdit *DateTimePicker2;
    TDBGrid *DBGrid1;
    TFIBDataSet *ReceiptQry;
    TDataSource *ReceiptSource;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
    QWidget *m_datePanel;
};
