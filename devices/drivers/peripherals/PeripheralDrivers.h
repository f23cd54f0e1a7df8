#pragma once

#include <QString>

#include <functional>

// Registers the peripheral drivers of this folder with the program: the
// customer displays, drawers, scales, scanners, the video overlay and the
// CashMatic cash machine in PeripheralRegistry(), the handheld order-file
// reader behind ReadPalmOrderFile(). showError puts a driver's creation error in
// front of the user (the drivers never show one themselves).
void RegisterPeripheralDrivers(std::function<void(const QString &text)> showError = {});
