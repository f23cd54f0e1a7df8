#pragma once

#include <documents/forms/DocumentForm.h>

class QPushButton;

// "Εκκρεμή Παραστατικά" of the ERP documents: the temporary documents (state 4)
// of every document type, reviewed and edited in the document entry form and
// made final with "Μετατροπή" (a new key of this site, state 0, posted once).
class TInsDocs final : public TDocumentForm
{
    Q_OBJECT
public:
    explicit TInsDocs(QWidget *parent = nullptr);

    // "Μετατροπή": false when nothing was finalised.
    bool TransformBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *TransformBtn;

    void updateTransformBtn();
};
