/*
 * Turns sequences of grid steps into compact text and back, and cuts a failing sequence down to a
 * shorter one that still fails. Writer and parser share one table for the plain tokens and handle
 * by hand those that carry a row, a column or an answer, so a change to a token has to be made on
 * both sides. The shrinker knows nothing of the text form: it works on the steps themselves and
 * learns whether a candidate fails only from the callback it is given.
 */
#include "gridsteps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct TNamedStep
{
    const char *Name;
    TGridStep::TKind Kind;
};

// Read by kind when writing and by name when parsing. The Esc entry serves the parser alone, since
// StepsText has its own case for Escape.
constexpr TNamedStep NamedSteps[] = {
    { "Tab", TGridStep::Tab }, { "Enter", TGridStep::Enter }, { "Up", TGridStep::Up }, { "Down", TGridStep::Down },
    { "Ins", TGridStep::Insert }, { "Delete", TGridStep::Delete }, { "Esc", TGridStep::Escape },
    { "Edit", TGridStep::Edit }, { "Ok", TGridStep::Ok },
};

} // namespace

QString StepsText(const TGridSteps &steps)
{
    QString text;
    for (const TGridStep &step : steps) {
        switch (step.Kind) {
        case TGridStep::Type:
            text += step.Text;
            break;
        case TGridStep::Click:
            text += QStringLiteral("{@%1.%2}").arg(step.Row).arg(step.Column);
            break;
        case TGridStep::ClickUnder:
            text += QStringLiteral("{@_.%1}").arg(step.Column);
            break;
        case TGridStep::Close:
            // Stay wins over Yes, so the text doesn't show Yes when both are set.
            text += step.Stay ? QStringLiteral("{Close:Cancel}")
                              : step.Yes ? QStringLiteral("{Close:Yes}") : QStringLiteral("{Close:No}");
            break;
        case TGridStep::Cancel:
            text += step.Yes ? QStringLiteral("{Cancel:Yes}") : QStringLiteral("{Cancel:No}");
            break;
        case TGridStep::Escape:
            text += step.Stay ? QStringLiteral("{Esc:Cancel}") : QStringLiteral("{Esc}");
            break;
        case TGridStep::Pace:
            text += QStringLiteral("{Pace:%1}").arg(step.Row);
            break;
        // A kind with neither a case above nor a table entry would add nothing to the text,
        // without any error.
        default:
            for (const TNamedStep &named : NamedSteps) {
                if (named.Kind == step.Kind)
                    text += u'{' + QLatin1String(named.Name) + u'}';
            }
            break;
        }
    }
    return text;
}

TGridSteps ParseSteps(const QString &text)
{
    TGridSteps steps;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'{') {
            // Neighbouring characters gather in one Type step: 12{Tab}3 gives Type "12", Tab, Type
            // "3". Two Type steps in a row therefore come back from their text as one.
            if (steps.empty() || steps.back().Kind != TGridStep::Type)
                steps.push_back({ TGridStep::Type });
            steps.back().Text += text.at(i);
            continue;
        }
        const qsizetype end = text.indexOf(u'}', i);
        const QString name = text.mid(i + 1, end - i - 1);
        // Leaves i on the closing brace, which the loop's own increment then passes.
        i = end;
        if (name.startsWith(u'@')) {
            const QStringList at = name.mid(1).split(u'.');
            TGridStep click { at.value(0) == u"_" ? TGridStep::ClickUnder : TGridStep::Click };
            // For {@_.3} the underscore converts to 0, so Row keeps its default and only Column is
            // set.
            click.Row = at.value(0).toInt();
            click.Column = at.value(1).toInt();
            steps.push_back(click);
        } else if (name == u"Close:Yes" || name == u"Close:No" || name == u"Close:Cancel") {
            TGridStep close { TGridStep::Close };
            close.Yes = name == u"Close:Yes";
            close.Stay = name == u"Close:Cancel";
            steps.push_back(close);
        } else if (name == u"Cancel:Yes" || name == u"Cancel:No") {
            TGridStep cancel { TGridStep::Cancel };
            cancel.Yes = name == u"Cancel:Yes";
            steps.push_back(cancel);
        } else if (name == u"Esc:Cancel") {
            TGridStep escape { TGridStep::Escape };
            escape.Stay = true;
            steps.push_back(escape);
        } else if (name.startsWith(u"Pace:")) {
            TGridStep pace { TGridStep::Pace };
            pace.Row = name.mid(5).toInt();
            steps.push_back(pace);
        } else {
            const auto named = std::find_if(std::begin(NamedSteps), std::end(NamedSteps),
                [&name](const TNamedStep &each) { return name == QLatin1String(each.Name); });
            if (end < 0 || named == std::end(NamedSteps)) {
                // ADD_FAILURE doesn't return, so the caller still gets the steps read before the
                // unknown token.
                ADD_FAILURE() << "unknown step {" << name.toStdString() << "}";
                break;
            }
            steps.push_back({ named->Kind });
        }
    }
    return steps;
}

// Takes for granted that failing does fail: it is never run again as given, and comes back
// unchanged if no candidate fails.
TGridSteps ShrinkSteps(const TGridSteps &failing, const std::function<bool(const TGridSteps &)> &fails)
{
    if (failing.empty())
        return failing;
    const TGridStep last = failing.back();
    TGridSteps body(failing.begin(), failing.end() - 1);
    const auto stillFails = [&](const TGridSteps &candidate) {
        TGridSteps steps = candidate;
        steps.push_back(last);
        return fails(steps);
    };
    // ddmin: remove chunks of a falling size while the rest still fails.
    size_t parts = 2;
    while (body.size() >= 2) {
        // Rounded up, so it is at least 1: 7 steps in 2 parts give chunks of 4 and 3, and the
        // std::min below keeps the short last one inside body.
        const size_t chunk = (body.size() + parts - 1) / parts;
        bool reduced = false;
        for (size_t start = 0; start < body.size(); start += chunk) {
            TGridSteps candidate(body.begin(), body.begin() + static_cast<qsizetype>(start));
            candidate.insert(candidate.end(), body.begin() + static_cast<qsizetype>(std::min(start + chunk, body.size())),
                body.end());
            if (stillFails(candidate)) {
                body = candidate;
                parts = std::max<size_t>(parts - 1, 2);
                reduced = true;
                // start and chunk were measured on the old body, so the scan begins again on the
                // shorter one.
                break;
            }
        }
        if (!reduced) {
            // Chunks are single steps by now and none could go. With 7 steps and no success, parts
            // runs 2, 4, 7 and stops.
            if (parts >= body.size())
                break;
            parts = std::min(body.size(), parts * 2);
        }
    }
    // One step at a time, from the end, and each typed text down to its first character.
    for (size_t i = body.size(); i-- > 0;) {
        TGridSteps candidate = body;
        candidate.erase(candidate.begin() + static_cast<qsizetype>(i));
        if (stillFails(candidate))
            body = candidate;
    }
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i].Kind != TGridStep::Type || body[i].Text.size() < 2)
            continue;
        TGridSteps candidate = body;
        candidate[i].Text = body[i].Text.left(1);
        if (stillFails(candidate))
            body = candidate;
    }
    body.push_back(last);
    return body;
}
