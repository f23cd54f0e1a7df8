/*
 * Gives a test its own copy of the template database in a temporary folder and makes that the
 * program folder until the object goes. Environment variables override the built-in template
 * paths.
 */
#include "testdatabase.h"

#include <core/appfolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestDatabase::TestDatabase(Writes writes)
    : m_dir(temporaryRoot() + QStringLiteral("/hestova-test-XXXXXX"))
{
    // Read before SetProgramFolder replaces it; the destructor puts it back.
    m_previousFolder = ProgramFolder();
    m_path = m_dir.filePath(QStringLiteral("HESTOVA.FDB"));
    const QString source = writes == Synchronous ? templatePath() : asyncTemplatePath();
    if (!QFile::copy(source, m_path))
        ADD_FAILURE() << "cannot copy the template database " << source.toStdString() << " into "
                      << m_dir.path().toStdString();
    // QFile::copy carries permissions over, so a read-only template would give a copy that cannot
    // be written.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    SetProgramFolder(m_dir.path());
}

TestDatabase::~TestDatabase()
{
    SetProgramFolder(m_previousFolder);
}

QString TestDatabase::templatePath()
{
    return qEnvironmentVariable("HESTOVA_TEMPLATE_DB", QStringLiteral(HESTOVA_TEMPLATE_DB));
}

QString TestDatabase::asyncTemplatePath()
{
    // A template given from outside is taken as it is.
    if (qEnvironmentVariableIsSet("HESTOVA_TEMPLATE_DB"))
        return templatePath();
    return QStringLiteral(HESTOVA_ASYNC_TEMPLATE_DB);
}

QString TestDatabase::baseTemplatePath()
{
    return qEnvironmentVariable("HESTOVA_BASE_TEMPLATE_DB", QStringLiteral(HESTOVA_BASE_TEMPLATE_DB));
}

QString TestDatabase::temporaryRoot()
{
    // Settled once per process, so later changes of the variable have no effect. A chosen folder
    // that cannot be made falls through to /dev/shm, held in memory on Linux, then to the system's
    // temporary folder.
    static const QString root = [] {
        const QString chosen = qEnvironmentVariable("HESTOVA_TEST_TMPDIR");
        if (!chosen.isEmpty() && QDir().mkpath(chosen))
            return chosen;
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isDir() && shm.isWritable())
            return shm.filePath();
        return QDir::tempPath();
    }();
    return root;
}

QString TestDatabase::serverPrefix()
{
    return qEnvironmentVariable("HESTOVA_FB_SERVER");
}
