#pragma once

#include "LabelPainter.h"

#include <core/forms/BForm.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QFormLayout;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;
class TDataSet;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TField;
class TFIBDataSet;

// The preview of a label run, replaceable so that tests need no dialog; the
// program's shows QPrintPreviewDialog over a QPrinter.
using TLabelPreviewShower = std::function<void(QWidget *parent, const TLabelRun &run)>;
TLabelPreviewShower &LabelPreviewShower();

// The label printing window: a design of one label kind printed for the records
// of a label source (one label each) or of a list the user builds (one label per
// unit of its quantity), with blank first positions and a preview. Subclasses
// give the kind, the label source with its parameter fields, and the ways to fill
// the list.
class T_PrintDrawnLabel : public T_BForm
{
    Q_OBJECT
public:
    explicit T_PrintDrawnLabel(int labelKind, QWidget *parent = nullptr);
    ~T_PrintDrawnLabel() override;

    int LabelKind() const { return m_labelKind; }
    bool ListMode() const { return m_listMode; }
    void SetListMode(bool on);
    // OK: prints (see the class comment); an empty list is offered to be filled first.
    void PreviewButtonClick();
    // The OK button: PreviewButtonClick here.
    virtual void OkButtonClick();
    // The "Λίστα" button.
    virtual void ListButtonClick();

    // Chooses a design by its LB_ID; labels per page and the blank bound follow.
    void ChooseDesign(int labelId);
    int DesignId() const;
    int LabelsOnPage() const { return m_labelsPerPage; }
    void SetBlankLabels(int count);
    // The sort order by display labels of the source's fields.
    void SetSortLabels(const QStringList &labels);

    // Fills the list from the label source (every record a row).
    void FillListFromSource();
    // Reopens the label source with the parameters and the sort order.
    void ReopenSource();

    // The last run handed to the preview.
    const TLabelRun &LastRun() const { return m_lastRun; }

    TdxMemData *List = nullptr;
    TDataSource *ListSource = nullptr;
    TDBGrid *ListGrid = nullptr;
    QComboBox *DesignCombo = nullptr;
    QSpinBox *BlankEdit = nullptr;
    QLabel *PerPageLabel = nullptr;
    QToolButton *ListButton = nullptr;
    QToolButton *SortButton = nullptr;
    QMenu *ListMenu = nullptr;

protected:
    void FormCreate() override;
    // The parameters into the label source's filter; nothing here.
    virtual void SetPrmValues();
    // Declares the label source (before FormCreate); its fields are what designs bind to.
    void SetLabelSource(TDataSet *source);
    TDataSet *LabelSource() const { return m_source; }
    // The list field gets a look-up: a typed value is searched in lookup by the
    // field's origin (or name) and the found record fills the row.
    void SetListLookup(const QString &fieldName, TFIBDataSet *lookup);
    // Where subclasses put their parameter fields.
    QFormLayout *ParamLayout = nullptr;
    // Set while the list is filled from code: look-ups stay quiet.
    bool m_filling = false;
    // Runs after a list row was filled by a look-up.
    virtual void ListRowLookedUp(TDataSet &lookup) { Q_UNUSED(lookup); }

private:
    void BuildList();
    void LookUpListValue(TField &field, TFIBDataSet &lookup);
    void SortButtonClick();

    int m_labelKind;
    bool m_listMode = false;
    int m_labelsPerPage = 0;
    QString m_designText;
    TDataSet *m_source = nullptr;
    QString m_sourceSql;
    QStringList m_sortLabels;
    bool m_searching = false;
    TFIBDataSet *m_designs = nullptr;
    TLabelRun m_lastRun;
};
