#!/usr/bin/env python3
"""The document entry form's walls: what the compiler lets through and the faces do not.

    python3 cmake/CheckFormFaces.py <source root>

The entry form (documents/forms/DocumentForm.h, TDocumentForm) holds parts: the
lines' arithmetic, the payments, the line imports, the document-file jobs and the
line, discount and VAT dialogs. Each sees the form only through a face of its own,
which the form implements (the compiler refuses a call past the face, the face cast
back to the form and the form handed to a part from outside:
cmake/tests/compile_walls_test.py). What the compiler lets through is the form
reached past the face by its own name: a part's window taken back as the form
(qobject_cast of the face's Window()), or the form's header read beside the face.
So:

1. No file of a part includes the form's header, directly or through the project
   headers it includes.
2. No file of a part names the form's class (TDocumentForm) in its code: a part
   compiled in a unity batch after a source that includes the form's header sees
   the form without including it.

A part's files are the headers that define one of PARTS (the parts and their
faces) and the sources that define their members; a new file of a part is one of
them at once. The transformations (TDocumentConversion) are not a part here: they
open and drive a picking window that is a whole form of their own.

Only the form folder's own sources are read: not its test code (a tests/ folder),
nor build folders (those holding CMakeCache.txt).
"""
import re
import sys

from CheckEngineWalls import SOURCE_SUFFIXES, Tree, class_definition, member_definition
from checktree import line_of, masked, run_check, test_code, tree_files

FOLDER = "documents/forms/"
FORM = "TDocumentForm"
FORM_HEADER = FOLDER + "DocumentForm.h"
PARTS = ("TDocumentLines", "TDocumentLinesFace", "TDocumentPayments", "TDocumentPaymentsFace",
         "TDocumentLineImport", "TDocumentLineImportFace", "TDocumentFiles", "TDocumentFilesFace",
         "TDocumentConversionFace", "TDocumentDialogFace", "TDocumentLineForm", "TDocDiscountForm",
         "TDocVatEditForm")
PART_DEFINITIONS = [(part, class_definition(part), member_definition(part)) for part in PARTS]
FORM_NAME = re.compile(r"\b" + FORM + r"\b")


def parts_of(code):
    """The parts whose files this is (a header defining the part, a source defining its members)."""
    return [part for part, defined, member in PART_DEFINITIONS if defined.search(code) or member.search(code)]


def breaches(root):
    tree = Tree(root)
    found = []
    for relative in tree_files(root):
        if not relative.startswith(FOLDER) or not relative.endswith(SOURCE_SUFFIXES) or test_code(relative):
            continue
        code = masked(tree.text(relative))
        parts = parts_of(code)
        if not parts:
            continue
        route = tree.conductor_route(relative, FORM_HEADER)
        if route:
            line, chain = route
            through = "" if len(chain) == 1 else " through " + " -> ".join(chain[:-1])
            found.append("%s:%d: a file of %s includes the entry form's header %s%s" % (
                relative, line, ", ".join(parts), FORM_HEADER, through))
        named = FORM_NAME.search(code)
        if named:
            found.append("%s:%d: a file of %s names the entry form %s past its face" % (
                relative, line_of(code, named.start()), ", ".join(parts), FORM))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckFormFaces.py", breaches,
                       "Form faces check: %d breach(es): a part of the document entry form reaches the form only "
                       "through its face (documents/forms/README.md)"))
