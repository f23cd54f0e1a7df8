#pragma once

#include "MenuCommand.h"

#include <QtGlobal>

class QWidget;
class TFormRegistry;

namespace fb {
class Connection;
}

// The utilities menu "Βοηθητικά" (right id 990000).
const TMenuDef &UtilityMenu();

// Registers the maintenance and display windows that the menus open by name:
// backup, restore, rebuild, file sizes and clearing, calendar, check and repair,
// the display options.
void RegisterShellForms(TFormRegistry &registry);

// The clean-up that precedes a rebuild of the database: price rows whose VAT
// category is missing, items whose VAT category is missing and price rows
// without a start date. It only counts until it is told to delete.
class TRebuildCleanup final
{
public:
    struct TCounts
    {
        qint64 Prices = 0;
        qint64 Items = 0;
        qint64 Total() const { return Prices + Items; }
    };

    explicit TRebuildCleanup(fb::Connection &connection);

    // The rows the clean-up would delete.
    TCounts Count() const;
    // The three deletes in order, each committed on success and rolled back,
    // silently, on failure.
    void Run();

private:
    fb::Connection &m_connection;
};

// "Επανακατασκευή Αρχείων": counts what the clean-up would delete, asks before
// deleting anything, and then runs the rebuild dialog; a refusal changes nothing.
void RunRebuildCommand(QWidget *mainWindow);
