#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The vendor programs of the file-driven scales run as outside commands: a
// program with an argument list, never through a shell. By default the
// vendor's program itself runs in its working folder; the setting
// "ScaleLoader<model>" (environment HESTOVA_SCALE_LOADER<model>) names a
// command line that runs in its place, with the vendor's program and its
// arguments appended (a compatibility layer, or a site's own script).

// The folder the default paths of the scale dialogs lie under: the setting
// "ScalesFolder" (environment HESTOVA_SCALES_FOLDER), by default "scales" in the
// program folder; always with a trailing '/'.
QString ScalesFolder();
// A path under ScalesFolder().
QString ScalesPath(const QString &relative);

// One run of a vendor program.
struct TScaleLoaderCommand
{
    int Model = 0;
    // The vendor's program as the driver names it (a name or a path).
    QString Program;
    QStringList Arguments;
    QString WorkingFolder;
    // The arguments as one text, separated by blanks.
    QString ParameterText() const { return Arguments.join(u' '); }
};

// The program and argument list that run for a command: the configured command
// line of its model followed by the program and its arguments, or the program
// itself (a bare name found in the working folder is taken from there).
void ResolveScaleLoader(const TScaleLoaderCommand &command, QString &program, QStringList &arguments);

// Runs the command and waits for it to end, processing events; false when it
// could not be started.
bool RunScaleLoader(const TScaleLoaderCommand &command);

// The completion signal of the ILS 1100 link program, kept by the main window.
struct TScaleLoaderLink
{
    std::function<void()> Clear;
    // The link program has finished its transfer.
    std::function<void()> Message;
    std::function<bool()> Done;
};
// Filled by the program's composition root; by default a flag of its own.
TScaleLoaderLink &ScaleLoaderLink();

// The file whose appearance tells that the link program has finished: the
// setting "ScaleLoaderDoneFile" (environment HESTOVA_SCALE_LOADER_DONE_FILE);
// empty when none is configured.
QString ScaleLoaderDoneFile();
