#pragma once

#include <shell/mainwindow/MainMenus.h>
#include <shell/mainwindow/ParentForm.h>

#include <core/settings/AppSettings.h>

#include <QApplication>

#include <memory>

// The main window as at start-up, 1024 x 700: shown first, then its menus, the
// module bar and the rights of the log-in.
inline std::unique_ptr<TParentForm> OpenMainWindowWithMenus()
{
    LoadAppSettings();
    auto main = std::make_unique<TParentForm>();
    main->resize(1024, 700);
    main->show();
    QApplication::processEvents();
    InstallMainMenus(*main);
    main->MenuHooks.ApplyRights();
    main->setEnabled(true);
    QApplication::processEvents();
    return main;
}
