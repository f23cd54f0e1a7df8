/*
 * Registers the set-up windows once the base fixture is up, and saves a record after marking it
 * modified.
 */
#include "possetup_fixture.h"

#include <pos/setup/PosSetupRegistration.h>

#include <QApplication>

void PosSetupTest::SetUp()
{
    ItemSideTest::SetUp();
    RegisterPosSetupForms(*registry);
}

bool PosSetupTest::save(T_GenForm &form)
{
    form.SetSaveWithoutQuestion(true);
    form.SetModified(true);
    const bool saved = form.SaveRecord();
    QApplication::processEvents();
    return saved;
}
