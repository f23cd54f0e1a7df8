#pragma once

#include "IBData.h"

// The program's main database module: the site database every window works on.
class TDataMod final : public TIBData
{
    Q_OBJECT
public:
    explicit TDataMod(QObject *parent = nullptr);
    ~TDataMod() override;
};

// The one main database module, created at start-up and kept until the program ends.
extern TDataMod *DataMod;

// Creates DataMod (disconnected, no path) when it does not exist yet.
void CreateDataMod();
// Frees DataMod and clears the reference.
void DestroyDataMod();
