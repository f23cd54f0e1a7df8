/*
 * Switches the program between English and Greek by setting the default locale and installing one
 * of two translators. Each translator lives in its own static slot, and a filled slot means it is
 * installed. ApplyProgramLanguage empties the other language's slot before it fills its own, so
 * the two are not active together after it.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &englishTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator> &qtGreekTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

bool install(std::unique_ptr<QTranslator> &slot, const QStringList &files)
{
    if (slot)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // Files are tried in order and the first that loads wins; when none does, the slot stays empty
    // and a later call tries again.
    for (const QString &file : files) {
        if (translator->load(file)) {
            // Qt keeps the bare pointer, which stays valid because the move to slot changes the
            // owner and not the object.
            QCoreApplication::installTranslator(translator.get());
            slot = std::move(translator);
            return true;
        }
    }
    return false;
}

void uninstall(std::unique_ptr<QTranslator> &slot)
{
    if (!slot)
        return;
    QCoreApplication::removeTranslator(slot.get());
    slot.reset();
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
    return install(englishTranslator(), {QStringLiteral(":/i18n/hestova_en.qm")});
}

void UnloadEnglishTranslation()
{
    uninstall(englishTranslator());
}

bool LoadQtGreekTranslation()
{
    const QString system = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_el.qm");
    return install(qtGreekTranslator(), {system, QStringLiteral(":/i18n/qtbase_el.qm")});
}

void UnloadQtGreekTranslation()
{
    uninstall(qtGreekTranslator());
}

void ApplyProgramLanguage(bool english)
{
    // The date controls, calendars and the day and month names follow the default locale.
    if (english) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        UnloadQtGreekTranslation();
        LoadEnglishTranslation();
    } else {
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        UnloadEnglishTranslation();
        LoadQtGreekTranslation();
    }
}
