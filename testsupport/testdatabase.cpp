#include "testdatabase.h"

#include <core/appfolder.h>

#include <QFile>

TestDatabase::TestDatabase()
{
    m_previousFolder = ProgramFolder();
    m_path = m_dir.filePath(QStringLiteral("HESTOVA.FDB"));
    if (!QFile::copy(templatePath(), m_path))
        ADD_FAILURE() << "cannot copy the template database " << templatePath().toStdString();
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

QString TestDatabase::baseTemplatePath()
{
    return qEnvironmentVariable("HESTOVA_BASE_TEMPLATE_DB", QStringLiteral(HESTOVA_BASE_TEMPLATE_DB));
}

QString TestDatabase::serverPrefix()
{
    return qEnvironmentVariable("HESTOVA_FB_SERVER");
}
