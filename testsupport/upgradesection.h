#pragma once

#include <QString>

// The checkpoints around the section of the upgrade script that holds text (the
// first such section, or the last): the one before it (a database there has not run
// the section yet) and the one that ends it. Both empty when no section holds the text.
struct TUpgradeSection
{
    QString Before;
    QString End;
};
TUpgradeSection UpgradeSectionHolding(const QString &text, bool last = false);

// Sets DataMod's database to version and runs the upgrade runner from there, as
// a database of that version is upgraded; then the main transaction is started
// again. Empty when the run succeeded, else the runner's messages.
QString RunUpgradeFrom(const QString &version);
