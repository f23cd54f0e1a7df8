#pragma once

#include "DailyZReports.h"

#include <core/forms/ModlFrm.h>
#include <framework/recordforms/GenDbForm.h>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class TDBGrid;
class TFIBDataSet;

// "Αποστολή ημερήσιων αναφορών στο κεντρικό": builds the day totals and the item sales
// of the days not yet sent and hands them to the head-office connection.
class TDailyZForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TDailyZForm(QWidget *parent = nullptr);
    ~TDailyZForm() override;

    // OK: ask, build, send, move the dates; closes with OK after a send, else Cancel.
    void BtnOkClick();

    // The head-office connection as the reports use it; by default the station's module
    // (none when the link is off). Tests give their own.
    std::function<std::optional<TDailyZSender>()> FindSender;

    QCheckBox *ChkTotals;
    QCheckBox *ChkItems;
    QDateEdit *EdTotalsDate;
    QDateEdit *EdItemsDate;
};

// "Τζίρος Καταστημάτων": the head office's view of the day totals received from its
// branches, with the day's item sales of the branch on a second page.
class TDailyZ final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TDailyZ(QWidget *parent = nullptr);
    ~TDailyZ() override;

    // Double click on an item sale: the item form of a known item, modally.
    void ItemGridDblClick();

    TFIBDataSet *DailyFDS;
    TFIBDataSet *ItemsFDS;
    TDBGrid *ItemGrid;

protected:
    // The item sales follow the current day on the window's transaction.
    void FormCreate() override;
};
