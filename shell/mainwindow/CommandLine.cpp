/*
 * Reads the argument list in one pass into a TCommandLine and keeps a separate process-wide
 * provider-log flag. Parsing fills only the returned struct; the flag changes through
 * SetProviderLogSwitch alone.
 */
#include "CommandLine.h"

namespace {

bool providerLog = false;

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    for (const QString &argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper == u"-ENU")
            result.English = true;
        if (upper == u"/DEBUG") {
            result.Debug = true;
            result.ProviderLog = true;
        }
        if (upper.startsWith(u"/DBASE:")) {
            // Cut from the argument as typed, not from upper: "/dbase:My Data.fdb" gives
            // "MyData.fdb".
            QString path = argument.mid(7);
            path.remove(QLatin1Char(' '));
            result.DbaseArgument = path;
        }
        if (upper.startsWith(u"/PROVIDER"))
            result.ProviderLog = true;
        if (upper.startsWith(u"/NOLOGO"))
            result.NoLogo = true;
        if (upper == u"/POS" || upper == u"/LIVEDEBUG")
            result.StartActions.append(upper);
    }
    return result;
}

bool ProviderLogSwitch()
{
    return providerLog;
}

void SetProviderLogSwitch(bool on)
{
    providerLog = on;
}
