#pragma once

#include <framework/recordforms/ProjClss.h>

#include <core/ModalResult.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

class T_AuxForm;
class T_GenForm;

// A private database with DataMod, the item side windows registered in a
// registry of the test's own, every message box answered from a script (Yes when
// it has run out) and logged, and the windows a test opened closed at its end.
class ItemSideTest : public DataModTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window of a registered class, shown offscreen, its record cycle started.
    T_GenForm &open(const char *className);
    // Runs a statement through DataMod's transaction and commits it.
    void execute(const QString &sql);
    // The texts of the message boxes shown so far.
    QStringList texts() const;
    // The window as a code table; throws when it is not one.
    static T_AuxForm &aux(T_GenForm &form);
    // Takes the focus from an open cell editor of a grid: resetting the grid under an
    // open editor moves its cursor, which would cancel a row just appended.
    static void leaveGridEditor(T_GenForm &form);

    std::unique_ptr<TFormRegistry> registry;
    QList<QPointer<QWidget>> windows;
    TScriptedAnswers answers{mrYes};
};
