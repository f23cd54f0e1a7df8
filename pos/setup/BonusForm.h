#pragma once

#include "PromotionRules.h"

#include <framework/recordforms/DPForm.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QWidget;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TFIBDataSet;
class TFormLists;

// "Αυτοτελείς Παροχές": the bonus rules (BONUS), newest first and greyed when not
// valid today, with their excluded items, the items and categories of a
// category rule (BONUSITEM types 1, 2, 3) and the values per card category
// (BONUSDATA). Fields and pages show by mode and type; the weekday boxes write
// BN_DAYS at once. The item lists take barcodes from text files and terminals.
class TBonusForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    // The item lists by their tag.
    enum TBonusList { ExcludedItems = 1, CategoryItems = 2, Categories = 3 };

    explicit TBonusForm(QWidget *parent = nullptr);
    ~TBonusForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Visibility, summary, weekday boxes and exclusion box from the record.
    void ShowRule();

    // The popup entries of a list (by tag).
    void NewLineClick(int list);
    void DeleteLineClick(int list);
    void ImportFileClick(int list);
    // Appends the known barcodes of the lines to list 1 or 2; returns the rows added.
    int ImportLines(int list, const QStringList &lines);
    void ExportFileClick(int list);
    void ImportTerminalClick(int list);
    void ImportStoreClick(int list);
    // "Διαγραφή εγγραφής" of the card-category grid.
    void DeleteCardValueClick();
    // A weekday box or the exclusion box clicked.
    void DayBoxClick();
    void ExceptionBoxClick();

    TFIBDataSet *BonusFDS;
    TFIBDataSet *BonusItem1FDS;
    TFIBDataSet *BonusItem2FDS;
    TFIBDataSet *GroupItemFDS;
    TFIBDataSet *BonusDataFDS;
    TDBGrid *GridItems1;
    TDBGrid *GridItems2;
    TDBGrid *GridGroups;
    TDBGrid *GridCards;
    QLabel *LblSummary;
    QLabel *LblValue;
    TDBEdit *EdValue;
    QLabel *LblData;
    TDBEdit *EdData;
    QLabel *LblOperator;
    TDBLookupComboBox *CbOperator;
    QCheckBox *ChkException;
    // By weekday number (1 Sunday ... 7 Saturday).
    QList<QCheckBox *> DayBoxes;
    QWidget *PageException;
    QWidget *PagePeriod;
    QWidget *PageCategories;
    QWidget *PageCards;
    QList<QLabel *> CategoryLabels;

    std::function<QString(QWidget *parent)> PickImportFile;
    std::function<QString(QWidget *parent, const QString &proposed)> PickExportFile;

protected:
    void FormCreate() override;

private:
    TFIBDataSet *ListOf(int list) const;
    bool HasRow() const;
    void EditRule();
    void SetPageVisible(QWidget *page, bool visible);
    QWidget *BuildExceptionPage(TDataSource &source);
    QWidget *BuildPeriodPage(TDataSource &source);
    QWidget *BuildCategoryPage();
    QWidget *BuildCardPage();

    std::unique_ptr<TFormLists> m_lists;
    TDataSet *m_categories = nullptr;
    bool m_showing = false;
};
