#pragma once

#include <partners/zuv/ZuvItemExport.h>

#include <core/forms/BForm.h>

#include <memory>

class QPushButton;
class TDataSource;
class TDateEdit;
class TDBGrid;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Εξαγωγή ειδών για ZUV": the items whose price changed in a date range,
// previewed in a grid (rows the partner cannot read marked in red) and written
// into "zuv_item.txt" for the partner's tills.
class TAristaForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TAristaForm(QWidget *parent = nullptr);
    ~TAristaForm() override;

    // "Προβολή": the list from the first date's midnight to the second's DayEnd.
    void PreviewBtnClick();
    // The list for a range (also the timer's, for today).
    void OpenItems(const QDate &from, const QDate &to);
    // With rows listed and "Επιβεβαίωση ενημέρωσης" answered Yes: the export,
    // then the window closes; a file that cannot be written is reported and the
    // window stays.
    void BtnOKClick();
    // Writes the listed rows into ZUV_ITEM_PATH + "zuv_item.txt".
    TZuvExportResult ExportItems();
    static QDateTime DayEnd(const QDate &date) { return ZuvDayEnd(date); }

    TDateEdit *DateFrom;
    TDateEdit *DateTo;
    QPushButton *PreviewBtn;
    TDBGrid *DBGrid1;
    TFIBDataSet *ItemQry;
    TDataSource *ItemSource;

protected:
    void FormShow() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};
