#pragma once

#include "MenuCommand.h"

#include <QString>

// The records, jobs and reports menus of the business modules, in menu-bar order.
std::span<const TMenuDef> BusinessMenus();

// The window class of a command whose window depends on the back-office partner
// kind (11001, 2490001, 2490005, 41001, 50005); empty when the kind opens none.
QString BackOfficeWindow(int rightId, int backOfficeKind);
