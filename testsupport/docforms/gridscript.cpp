/*
 * Splits a script into batches of keys and clicks for TPacedInput. A batch ends at each {Del} or
 * at the end of the script, and is played before the delete command is triggered, so the deletion
 * acts on the grid as the earlier input left it.
 */
#include "gridscript.h"

#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

#include <testsupport/pacedinput.h>

#include <QAction>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

void PlayGridScript(TDBGrid &grid, const QString &script)
{
    // Turns "row.FIELD" into a widget and a point in it. Numbered rows count from 0, so "0.FIELD"
    // is the first row. An unknown column records a failure and gives a null widget.
    const auto cellOf = [&grid](const QString &at) -> std::pair<QWidget *, QPoint> {
        const QStringList parts = at.split(u'.');
        const bool below = parts.value(0) == u"B";
        const int row = parts.value(0) == u"L" || below ? grid.model()->rowCount() - 1 : parts.value(0).toInt();
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            const TField *field = grid.Model().FieldAt(column);
            if (!field || field->FieldName() != parts.value(1))
                continue;
            const QModelIndex cell = grid.model()->index(row, column);
            if (below) {
                const std::optional<QPoint> point = PointUnderLastRow(grid, column);
                EXPECT_TRUE(point) << "no empty area under the last row";
                return { grid.viewport(), point.value_or(QPoint()) };
            }
            // Scrolling comes first because visualRect gives the cell's position in the viewport
            // as currently scrolled.
            grid.scrollTo(cell);
            return { grid.viewport(), grid.visualRect(cell).center() };
        }
        ADD_FAILURE() << "no column " << parts.value(1).toStdString();
        return { nullptr, QPoint() };
    };
    qsizetype from = 0;
    while (from < script.size()) {
        TPacedInput input;
        qsizetype next = from;
        while (next < script.size()) {
            const qsizetype click = script.indexOf(QStringLiteral("{@"), next);
            const qsizetype del = script.indexOf(QStringLiteral("{Del}"), next);
            if (click < 0 && del < 0) {
                input.Keys(script.mid(next));
                next = script.size();
                break;
            }
            // The keys before {Del} still belong to this batch. next stays on the marker, so the
            // check after Play finds it.
            if (del >= 0 && (click < 0 || del < click)) {
                input.Keys(script.mid(next, del - next));
                next = del;
                break;
            }
            input.Keys(script.mid(next, click - next));
            const qsizetype end = script.indexOf(u'}', click);
            // For "{@L.QTY}" at position 0 the closing brace is at 7, so five characters from
            // position 2 are taken: "L.QTY".
            const QString at = script.mid(click + 2, end - click - 2);
            // Passed as a function, not a point, so the cell can be looked up when the click is
            // due: earlier keys may have added rows and moved L.
            input.Click([cellOf, at] { return cellOf(at); });
            next = end + 1;
        }
        input.Play();
        from = next;
        if (script.mid(from, 5) == u"{Del}") {
            QAction *remove = grid.window()->findChild<QAction *>(QStringLiteral("MenuDeleteDetail"));
            // A missing command ends the whole function here, leaving the rest of the script
            // unplayed.
            ASSERT_NE(remove, nullptr);
            remove->trigger();
            QTest::qWait(30);
            from += 5;
        }
    }
}

