#pragma once

#include <framework/recordforms/PForm.h>

class QListWidget;
class TDBGrid;
class TDataSource;
class TdxMemData;

// "Παράμετροι Τριγωνικής": the triangle suppliers (TRIG_SUPPLIER), checked in the
// list of supplier accounts, and the map of Smile purchase series to the document
// types of the triangle file (TRIG_DOCSERIES).
class TSmileTrigPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TSmileTrigPrmForm(QWidget *parent = nullptr);
    ~TSmileTrigPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;

    QListWidget *ChkListSupplier;
    TdxMemData *DocSerMDS;
    TDBGrid *DocSerGrid;

private:
    void ChkListSupplierClick();
    void DocSerSrcDataChange();

    TDataSource *m_docSerSource;
};
