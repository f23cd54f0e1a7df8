// Build tool: brings a copy of the base template database to the last checkpoint of
// the upgrade script, the way the program upgrades a site database at start.
// Usage: hestova_mktemplate <database.fdb>   (the file is upgraded in place)
#include "TConvForm.h"

#include <core/data/DataMod.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: hestova_mktemplate <database.fdb>\n");
        return 2;
    }
    bool upgraded = false;
    CreateDataMod();
    DataMod->SetDatabaseName(args.at(1));
    DataMod->SetConnected(true);
    if (DataMod->GetConnected()) {
        TConvForm runner;
        upgraded = runner.RunConversion();
        for (const QString &message : std::as_const(runner.Messages))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    DestroyDataMod();
    if (!upgraded) {
        std::fprintf(stderr, "the database could not be upgraded\n");
        return 1;
    }
    return 0;
}
