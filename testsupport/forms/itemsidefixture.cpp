/*
 * Gives a test its own record windows over a database and clears them away afterwards. SetUp fills
 * the registry that open creates windows from, execute changes rows, and texts reads back what the
 * message boxes said. TearDown takes things apart in reverse, the windows before the registry and
 * the database.
 */
#include "itemsidefixture.h"

#include <testsupport/realdisplay.h>

#include <items/forms/ItemSideForms.h>

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/GenForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QApplication>

#include <gtest/gtest.h>

void ItemSideTest::SetUp()
{
    DataModTest::SetUp();
    registry = std::make_unique<TFormRegistry>();
    RegisterItemSideForms(*registry);
}

void ItemSideTest::TearDown()
{
    // The list holds QPointers, so a window destroyed during the test is null here, and deleting
    // null does nothing.
    for (QWidget *window : windows)
        delete window;
    // Objects queued with deleteLater would otherwise wait for an event loop; they go now, while
    // the database is still up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answers.Stop();
    registry.reset();
    DataModTest::TearDown();
}

T_GenForm &ItemSideTest::open(const char *className)
{
    QWidget *window = registry->Create(QLatin1String(className));
    auto *form = qobject_cast<T_GenForm *>(window);
    if (!form) {
        delete window;
        throw std::runtime_error(std::string("not a record window: ") + className);
    }
    windows.append(form);
    // On a real display the window is shown by the program's frame, in its work area: shown
    // here first it would be a window of its own that the window manager gives the input focus.
    if (RealInput())
        return *form;
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    return *form;
}

void ItemSideTest::execute(const QString &sql)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    query.execute();
    DataMod->IBTransaction.commitRetaining();
}

QStringList ItemSideTest::texts() const
{
    return answers.Texts();
}

T_AuxForm &ItemSideTest::aux(T_GenForm &form)
{
    auto *table = qobject_cast<T_AuxForm *>(&form);
    if (!table)
        throw std::runtime_error("not a code table");
    return *table;
}

void ItemSideTest::leaveGridEditor(T_GenForm &form)
{
    // Nothing here puts the triggers back, so after this call the grid opens no editor on a key or
    // click.
    form.MasterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
}
