#pragma once

#include <span>

// How a menu command runs.
enum class TCommandKind : unsigned char {
    Child,        // its window opens as a numbered, cascaded MDI child with the item's right id
    Modal,        // its window is created, run as a modal dialog and freed
    ModalNormal,  // modal, the MDI-designed window switched to the ordinary window style
    ModalCentred, // modal, ordinary window style, centred on the main window
    Submenu,      // the item of a submenu; the following deeper rows are its items
    None,         // no action (never shown, or shown without a command)
    Special,      // a command that does more than open a window (TSpecialCommand)
};

// The commands that do more than open a window.
enum class TSpecialCommand : unsigned char {
    None,
    StockInventory,   // refused without a fiscal year
    RetailSale,       // the sales window of the station's touch mode
    BackOfficeChoice, // the window depends on the back-office partner kind
    HeadOfficeItems,  // item download of the head-office connection
    HeadOfficePoints, // card-points download of the head-office connection
    RemoteRemain,     // only while the head-office connection exists
    BranchUpdate,     // nothing while a branch update runs
    WaiterTables,     // modal, given the waiter server
    SendDailyReports, // the daily reports dialog, modal
    Printers,         // MDI child, then the user message 1 is posted to it
    Rebuild,          // the clean-up before the rebuild dialog, after a question
    Supervisor,       // the supervisor dialog
    Font,             // the font command of the global settings
};

// One row of a command table: level 0 is an item of the top-level menu, 1 an
// item of a submenu of it, and so on.
struct TMenuCommandDef
{
    int Level;
    int RightId;
    // Greek source text, translated in the context "MainMenus".
    const char *Caption;
    // The window class it opens (by the registry of windows); nullptr for none.
    const char *ClassName;
    TCommandKind Kind = TCommandKind::Child;
    TSpecialCommand Special = TSpecialCommand::None;
    // Object name of an item others look up (a tool bar's pop-up, "N19").
    const char *ObjectName = nullptr;
};

// One top-level menu of the main menu with its command table.
struct TMenuDef
{
    const char *ObjectName;
    int RightId;
    const char *Caption;
    std::span<const TMenuCommandDef> Items;
};
