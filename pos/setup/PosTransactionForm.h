#pragma once

#include <framework/recordforms/DPForm.h>

#include <QMap>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class TDataSet;
class TFIBDataSet;
class TFormLists;

// "Τύποι Συναλλαγής POS": the transaction types of the sales window beside the
// record of the selected one. The boxes are not bound: LoadParams ticks them
// from the "T"/"F" columns, SaveParams writes them back. The packing and
// spread-discount boxes show only for operation 3 (printing through the
// document's print form), the only one they act on.
class TPOSDocumentTypeForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPOSDocumentTypeForm(QWidget *parent = nullptr);
    ~TPOSDocumentTypeForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Shows the packing and spread-discount boxes for operation 3 only.
    void UpdateOperationBoxes();

    TFIBDataSet *TransactionFDS;
    TDataSet *SeriesFDS;
    // The boxes by their column.
    QMap<QString, QCheckBox *> Boxes;
    QLabel *LblShDisc2;

protected:
    void FormCreate() override;

private:
    QCheckBox *Box(const QString &column, const QString &caption);
    void BoxClicked();

    std::unique_ptr<TFormLists> m_lists;
};
