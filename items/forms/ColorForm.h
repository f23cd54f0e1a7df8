#pragma once

#include <framework/recordforms/AuxForm.h>

#include <QVariant>

class TField;

// "Χρωματολόγιο": the colours of one palette as a code table. A colour's code
// gives its part in composed barcodes; a new colour joins the palette shown.
class TColorForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TColorForm(QWidget *parent = nullptr);
    ~TColorForm() override;

    // Shows the colours of palette cpId, reopening the list when it is another palette.
    void SetPalette(const QVariant &cpId);
    QVariant Palette() const { return m_palette; }

    // OnValidate of CL_CODE: its first three characters into CL_CODE2.
    void DataTableCL_CODEValidate(TField &field);

private:
    QVariant m_palette;
};
