#pragma once

#include <documents/forms/DocumentForm.h>

#include <type_traits>
#include <utility>

// One of a document entry form's replaceable dialogs (a member of
// TDocumentForm::TDialogs) replaced by run, the others kept:
// ReplaceDialog(doc, &TDocumentForm::TDialogs::RunPaymentDialog, [](TDocumentForm &) { return true; }).
template <typename Dialog>
void ReplaceDialog(TDocumentForm &form, Dialog TDocumentForm::TDialogs::*dialog, std::type_identity_t<Dialog> run)
{
    TDocumentForm::TDialogs dialogs = form.Dialogs();
    dialogs.*dialog = std::move(run);
    form.SetDialogs(std::move(dialogs));
}
