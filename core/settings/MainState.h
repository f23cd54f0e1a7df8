#pragma once

#include <QDateTime>

#include <functional>

// The six frame-panel switches of the main window ("Settings" section).
struct TPanelSwitches
{
    bool ShowBorder = true;
    bool ShowUnitBar = true;
    bool ShowToolBar = true;
    bool ShowUnitToolBar = true;
    bool ShowShortcut = true;
    bool ShowCalendar = true;
};

// The main-window state the foundation reads program-wide. The main window owns
// the values: it fills them at start-up and changes them through its commands;
// every other piece of code only reads them.
struct TMainState
{
    // Working date minus server date, in whole days (0: the server's date).
    int DateOffset = 0;
    // Company number passed as COM_ID to the datasets of every window; always 1.
    int ComId = 1;
    // This site's number (APPINFO integer SERIALID).
    int SiteNumber = 0;
    // FY_ID of the current fiscal year.
    int FiscalYearId = 0;
    TPanelSwitches PanelSwitches;
    // The main window's setters of the panel switches; until the main window sets
    // it the switches are only kept here.
    std::function<void(const TPanelSwitches &)> ApplyPanelSwitches;
};

TMainState &MainState();

// The program-wide today: the server's date and time (DataMod's ServerNow, the
// computer's clock without a database) plus DateOffset days.
QDateTime GetWorkingDate();

// Makes date the working date: DateOffset becomes its day distance from the
// server's date. A date that is not after 30/12/1899 is refused (false).
bool SetWorkingDate(const QDate &date);
