/*
 * Builds the ground on which the mass item windows are tested. SetUp registers the window classes
 * and commits the sample rows; a test then calls open, which creates a window by class name,
 * checks its type and keeps it in a shared list. TearDown destroys those windows before the
 * scripted answers stop and the base fixture shuts down.
 */
#pragma once

#include <items/massforms/MassFormsRegistration.h>

#include <core/appfolder.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/ModalResult.h>
#include <framework/recordforms/ProjClss.h>
#include <testsupport/itemsfixture.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

// The mass item windows on a database copy with two VAT categories, a price list
// and three items with price rows; message boxes answered by script.
class MassFormsTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        RegisterMassItemForms(registry);
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (1, 'A', 11, 8, 0)"));
        exec(QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2, REC_VERSION) VALUES (2, 'B', 24, 17, 0)"));
        addItem(1, QStringLiteral("A1"));
        addItem(2, QStringLiteral("A2"));
        addItem(3, QStringLiteral("O''N"));
        addPrice(11, 1, QStringLiteral("1001"), {}, {}, QStringLiteral("10"));
        addPrice(12, 1, QStringLiteral("1002"), {}, {}, QStringLiteral("10"));
        addPrice(21, 2, QStringLiteral("2001"), {}, {}, QStringLiteral("4"));
        addPrice(31, 3, QStringLiteral("3001"), {}, {}, QStringLiteral("7"));
        // With no WHERE this touches every price row, so it must follow the addPrice calls.
        exec(QStringLiteral("UPDATE ITEMPRICE SET VAT_CODE = 'A', IP_WHPRICE = 2, IT_DESC = 'Περιγραφή ' || IT_BARCODE"));
        DataMod->IBTransaction.commitRetaining();
    }

    void TearDown() override
    {
        // A window that was already deleted during the test has left a null QPointer here, and
        // deleting null does nothing.
        for (QWidget *window : std::as_const(windows))
            delete window;
        // No event loop runs at this point, so objects waiting on deleteLater are destroyed by
        // force while the database is still up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        ItemsTest::TearDown();
    }

    template <typename T>
    T &open(const char *className)
    {
        QWidget *window = registry.Create(QLatin1String(className));
        auto *typed = qobject_cast<T *>(window);
        // The cast gives null both for a wrong type and for no window at all; the delete suits
        // either case, and the window never enters the list.
        if (!typed) {
            delete window;
            throw std::runtime_error(std::string("not the window expected: ") + className);
        }
        windows.append(window);
        window->show();
        QApplication::processEvents();
        return *typed;
    }

    static double price(int ipId)
    {
        return value(QStringLiteral("SELECT IP_PRICE FROM ITEMPRICE WHERE IP_ID = %1").arg(ipId)).toDouble();
    }

    // Leaves a picture of the window in the test's program folder for a look.
    static void grab(QWidget &window, const QString &name)
    {
        window.grab().save(ProgramFolder() + QStringLiteral("/") + name + QStringLiteral(".png"));
    }

    TFormRegistry registry;
    QList<QPointer<QWidget>> windows;
    TScriptedAnswers answers{mrNo};
};
