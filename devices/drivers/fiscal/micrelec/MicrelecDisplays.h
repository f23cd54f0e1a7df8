#pragma once

#include "devices/peripherals/T_CustomerDisplayDM.h"

// The display of the cash register itself, reached through its fiscal driver
// (Driver): the sales window's display texts go to the register's display
// with DisplayText, the idle message with the register's own scroll.
class TMicrelecRegisterDisplayDM : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    TMicrelecRegisterDisplayDM(qint32 width, QObject *parent = nullptr);

    // The base's write first; a kind of 0 or less then writes the register's
    // display and answers its result.
    bool WriteLine(int line, QString &text, int mode) override;
    // The register shows the idle message on its own, line 2 under it.
    void StartScroll() override;
};

// Epson 950 and 210: 20 characters.
class TEpson950DisplayDM final : public TMicrelecRegisterDisplayDM
{
    Q_OBJECT
public:
    explicit TEpson950DisplayDM(QObject *parent = nullptr) : TMicrelecRegisterDisplayDM(20, parent) {}
};

// TEC ST-52: 16 characters.
class TTECST52DisplayDM final : public TMicrelecRegisterDisplayDM
{
    Q_OBJECT
public:
    explicit TTECST52DisplayDM(QObject *parent = nullptr) : TMicrelecRegisterDisplayDM(16, parent) {}
};

// The display of a fiscal printer with an electronic journal, written
// through the printer (16 characters, sent as 20 by the driver's
// DisplayText). The idle message scrolls here, not in the printer.
class TMicrelecJournalDisplayDM final : public TMicrelecRegisterDisplayDM
{
    Q_OBJECT
public:
    explicit TMicrelecJournalDisplayDM(QObject *parent = nullptr);
    void StartScroll() override;
};
