/*
 * Locates the checkpoints around a piece of the upgrade script and runs the upgrade from a chosen
 * version. The Before of a found section can be passed to RunUpgradeFrom, so that the run starts
 * ahead of that section.
 */
#include "upgradesection.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/schema/ConvScript.h>
#include <core/schema/TConvForm.h>

TUpgradeSection UpgradeSectionHolding(const QString &text, bool last)
{
    TUpgradeSection found;
    QString before;
    QString section;
    for (const QString &raw : LoadConvData()) {
        const QString line = TrimScriptLine(raw);
        if (line.startsWith(u'#')) {
            // A # line closes the section gathered above it, so the text is looked for before
            // Before moves on: with #1, a, #2, searching for a gives Before 1 and End 2.
            if (section.contains(text)) {
                found = {before, line.mid(1)};
                if (!last)
                    return found;
            }
            before = line.mid(1);
            section.clear();
        } else {
            section += line + u'\n';
        }
    }
    return found;
}

QString RunUpgradeFrom(const QString &version)
{
    fb::Transaction &transaction = DataMod->IBTransaction;
    if (!transaction.isActive())
        transaction.start();
    fb::Query set(&transaction, QStringLiteral("UPDATE APPINFO SET PRM_VALUE = :VERSION WHERE PRM_NAME = 'DBVERSION'"));
    set.setParam(QStringLiteral("VERSION"), version);
    set.execute();
    set.close();
    transaction.commit();
    TConvForm form;
    const bool done = form.RunConversion();
    if (!transaction.isActive())
        transaction.start();
    return done ? QString() : form.Messages.join(u'\n');
}
