/*
 * Keeps an exception thrown while an event is handled from leaving the event loop, and shows it as
 * a warning. notify catches it, ExceptionMessage turns it into text by its type, and
 * ApplicationExceptionText rewords two kinds of database message before the box appears.
 */
#include "HestovaApplication.h"

#include <core/data/dataseterror.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/ui/Dlgs.h>
#include <core/data/EAbort.h>

namespace {

const QString ValidationPhrase = QStringLiteral("validation error for column");
const QString ValuePhrase = QStringLiteral("must have a value");

} // namespace

QString ApplicationExceptionText(const QString &message)
{
    QString text = message;
    const qsizetype validation = text.indexOf(ValidationPhrase, 0, Qt::CaseInsensitive);
    if (validation >= 0) {
        QString rest = text;
        rest.remove(validation, ValidationPhrase.size());
        qsizetype start = 0;
        while (start < rest.size() && rest.at(start) == u' ')
            ++start;
        rest = rest.mid(start);
        // The column name ends at the first comma or dot, or at the end of the text if there is
        // neither: "validation error for column CODE, value 5" leaves "CODE".
        qsizetype end = rest.size();
        const qsizetype comma = rest.indexOf(u',');
        const qsizetype dot = rest.indexOf(u'.');
        if (comma >= 0)
            end = comma;
        if (dot >= 0 && dot < end)
            end = dot;
        text = QCoreApplication::translate("T_MainForm", "Ανεπαρκή στοιχεία: ") + rest.left(end);
    }
    if (text.contains(ValuePhrase)) {
        QString rest = text;
        rest.remove(ValuePhrase);
        // Only a message that begins with "Field" once the phrase is gone is translated; one
        // reworded above begins with the Greek prefix and stays as it is.
        if (rest.startsWith(QLatin1String("Field")))
            text = TranslateIBError(text, -625);
    }
    return text;
}

QString ExceptionMessage(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the stored exception gets its type back, so error must not be null.
        // The first matching handler wins, which is why the general ones come last.
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        // The empty text makes HandleApplicationException show no box, so an EAbort ends the
        // action silently.
        return {};
    } catch (const fb::DatabaseError &e) {
        return e.message();
    } catch (const DataSetError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("T_MainForm", "Άγνωστο σφάλμα");
    }
}

void HandleApplicationException(const std::exception_ptr &error)
{
    const QString text = ApplicationExceptionText(ExceptionMessage(error));
    if (!text.isEmpty())
        ShowMessageKind(text, QString(), MessageIcon::Warning);
}

THestovaApplication::THestovaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool THestovaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleApplicationException(std::current_exception());
        // Reports the event as handled, and the event loop goes on with the next one.
        return true;
    }
}
