#include "Translation.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &englishTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool EnglishRequested(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.toUpper() == u"-ENU")
            return true;
    }
    return false;
}

bool LoadEnglishTranslation()
{
    if (englishTranslator())
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/hestova_en.qm")))
        return false;
    QCoreApplication::installTranslator(translator.get());
    englishTranslator() = std::move(translator);
    return true;
}

void UnloadEnglishTranslation()
{
    if (!englishTranslator())
        return;
    QCoreApplication::removeTranslator(englishTranslator().get());
    englishTranslator().reset();
}
