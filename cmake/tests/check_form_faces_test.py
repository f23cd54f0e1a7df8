#!/usr/bin/env python3
"""The form faces check's own test (CTest form_faces_check_test):

    python3 cmake/tests/check_form_faces_test.py <source root>

Each case writes its files into a small throwaway tree beside the entry form's
header and runs cmake/CheckFormFaces.py over it: a breach must stop the check
with its file, line and what it reached, a case that is allowed must pass it
(checkcases.py).
"""
from checkcases import run_cases

FORM = {"documents/forms/DocumentForm.h": "#pragma once\n\nclass TDocumentForm : public QWidget\n{\npublic:\n"
                                          "    bool PendingMode = false;\n};\n"}

CASES = [
    # name, files, expected report line(s) (None: the check passes)
    ("a part's source includes the form's header", {
        "documents/forms/DocumentLineImport.cpp":
            '#include "DocumentLineImport.h"\n#include "DocumentForm.h"\n\n'
            "void TDocumentLineImport::PostLine()\n{\n    m_form.LinesDataSet().Post();\n}\n"},
     "documents/forms/DocumentLineImport.cpp:2: a file of TDocumentLineImport includes the entry form's header "
     "documents/forms/DocumentForm.h"),
    ("a part's source through the headers it includes, the form named from the root", {
        "documents/forms/DocumentFiles.cpp":
            '#include "DocumentFiles.h"\n#include "DocumentFileSteps.h"\n\n'
            "void TDocumentFiles::DeleteListed()\n{\n}\n",
        "documents/forms/DocumentFiles.h": "#pragma once\nclass TDocumentFiles final\n{\n};\n",
        "documents/forms/DocumentFileSteps.h": "#pragma once\n#include <documents/forms/DocumentForm.h>\n"},
     "documents/forms/DocumentFiles.cpp:2: a file of TDocumentFiles includes the entry form's header "
     "documents/forms/DocumentForm.h through documents/forms/DocumentFileSteps.h"),
    ("a part's window taken back as the form, the header seen only in its unity batch", {
        "documents/forms/DocumentLines.cpp":
            '#include "DocumentLines.h"\n\nvoid TDocumentLines::RecalcTotals(int mode, bool full)\n{\n'
            "    if (auto *form = qobject_cast<TDocumentForm *>(&m_form.Window()))\n"
            "        form->PendingMode = true;\n}\n"},
     "documents/forms/DocumentLines.cpp:5: a file of TDocumentLines names the entry form TDocumentForm past its "
     "face"),
    ("a face that hands out the form", {
        "documents/forms/DocumentFormFaces.h":
            "#pragma once\nclass TDocumentForm;\n\nclass TDocumentFilesFace\n{\npublic:\n"
            "    virtual TDocumentForm &Form() = 0;\n};\n"},
     "documents/forms/DocumentFormFaces.h:2: a file of TDocumentFilesFace names the entry form TDocumentForm "
     "past its face"),
    ("a new file of a dialog, both ways", {
        "documents/forms/DocumentVatSlots.cpp":
            '#include "DocumentForm.h"\n\nvoid TDocVatEditForm::LoadSlots()\n{\n'
            "    (void)static_cast<TDocumentForm *>(parent());\n}\n"},
     ["documents/forms/DocumentVatSlots.cpp:1: a file of TDocVatEditForm includes the entry form's header "
      "documents/forms/DocumentForm.h",
      "documents/forms/DocumentVatSlots.cpp:5: a file of TDocVatEditForm names the entry form TDocumentForm "
      "past its face"]),
    ("the form's own files, the transformations' picking window, comments, strings and test code", {
        "documents/forms/DocumentForm.cpp":
            '#include "DocumentForm.h"\n#include "DocumentLines.h"\n\n'
            "void TDocumentForm::FormCreate()\n{\n    AttachLineImport(*this);\n}\n",
        "documents/forms/DocumentConversion.cpp":
            '#include "DocumentConversion.h"\n#include "DocumentForm.h"\n\n'
            "void TDocumentConversion::MTransClick()\n{\n    auto *picking = new TDocumentForm(1);\n}\n",
        "documents/forms/DocumentLineImport.cpp":
            '// Attached to every TDocumentForm; never #include "DocumentForm.h" here.\n'
            '/*\n#include "DocumentForm.h"\n*/\n#include "DocumentLineImport.h"\n\n'
            'QString Tr(const char *text)\n{\n    return QCoreApplication::translate("TDocumentForm", text);\n}\n\n'
            "void TDocumentLineImport::PostLine()\n{\n}\n",
        "documents/forms/tests/documentlineimport_test.cpp":
            '#include <documents/forms/DocumentForm.h>\n\nvoid TDocumentLineImport::Probe(TDocumentForm &doc)\n'
            "{\n}\n"},
     None),
]


if __name__ == "__main__":
    run_cases("CheckFormFaces.py", [(name, {**FORM, **files}, expected) for name, files, expected in CASES],
              "form faces check")
