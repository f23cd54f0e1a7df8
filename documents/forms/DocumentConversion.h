#pragma once

#include "DocumentFormFaces.h"

#include <documents/model/DocumentTransform.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TDocumentForm;

// The transformations of a document entry form (jobs menu): "Μετασχηματισμός"
// makes a new document in another series of the same type out of the one shown,
// its line prices by a rule; "Μαζικός Μετασχηματισμός" adds the lines of
// documents picked in a second window to the document being entered, merged by
// barcode. Sources are marked transformed only by the save of the new document,
// in its saving transaction, with its final number; a cancelled document marks
// nothing. Attached to every TDocumentForm (AttachConversion); it holds only the face it
// asks of the form (TDocumentConversionFace). The picking window is a form of its own that
// the transformation opens and runs whole.
class TDocumentConversion final : public QObject
{
    Q_OBJECT
public:
    explicit TDocumentConversion(TDocumentConversionFace &form);

    QAction *MenuTransform;
    QAction *MTrans;

    // "Μετασχηματισμός": the question for a document transformed before, the series and the rule.
    void MenuTransformClick();
    // The transformation of the current document into the series by the rule;
    // false when there is no current document.
    bool Transform(int seriesId, TTransformRule rule);
    // "Μαζικός Μετασχηματισμός": the picking window over the documents of the form's
    // type; without a document being entered (new or edited) it says so and opens nothing.
    void MTransClick();
    // "Προσθήκη στη λίστα" of the picking window: every listed document or the current one.
    void MenuEditCopyClick(TDocumentForm &picking);
    // Adds the lines of the picked documents (all listed, or the current one); false
    // when nothing was added (no document being entered, which it says, or none listed).
    bool AddDocuments(TDocumentForm &picking, bool all);
    // The picking window while it is open.
    TDocumentForm *Picking() const { return m_picking; }

    // The source lines the last transformation could not enter ("Γραμμή n: barcode").
    QStringList Unentered;

    // Replaceable for tests: the target series of the form's type (DS_ID; -1 cancelled), the
    // price rule (-1 cancelled), the list of lines not entered, and the picking window's search.
    std::function<int()> ChooseSeries;
    std::function<int()> ChooseRule;
    std::function<void(const QStringList &lines)> ShowUnentered;
    std::function<void(TDocumentForm &picking)> StartPicking;

private:
    // True while the first window enters a document; otherwise says so.
    bool RefuseWithoutEnteredDocument();

    TDocumentConversionFace &m_form;
    QPointer<TDocumentForm> m_picking;
};

// Gives the form its transformations; the document form calls it once.
TDocumentConversion *AttachConversion(TDocumentConversionFace &form);
