#pragma once

// The cases every code table's grid is typed through, as a user types: keys 30 ms
// apart through the event loop, clicks between them, the tool buttons clicked; the
// rows stored afterwards are compared with what was typed. Header only: a test
// binary that links the code-table base includes it, gives its tables and runs the
// cases over them.
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/AForm.h>

#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>

#include <testsupport/pacedinput.h>
#include <testsupport/scriptedanswers.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// One code table: how to open it, its one stored row, two rows as the user types them
// (the cells in walk order) and how its rows read back once committed.
struct TCodeTable
{
    const char *Name;
    // The stored row, as Stored lists it.
    const char *StoredRow;
    // Two rows' cells in the order Tab walks them, and each row as Stored lists it.
    QStringList Row1, Row2;
    const char *Row1Stored, *Row2Stored;
    // The keys that walk from the last typed cell past the row's last cell.
    const char *PastLastCell;
    // Every committed row, in one line: "row row ..." in the table's order.
    const char *Stored;
    // The keys that close the list a look-up cell opened when Enter entered it from the
    // last typed cell, so that Down moves the row ("" where no list lies there).
    const char *CloseList;
};

inline void PrintTo(const TCodeTable &table, std::ostream *out)
{
    *out << table.Name;
}

// One way of typing: Script in keys ({R1} and {R2} are the rows typed with Sep between
// their cells, {Past} walks past the last cell, {Shut} closes a list Enter opened, {@r.c} clicks row r's c-th cell that
// takes typing (L: the last row), a separator {@} clicks the row's next cell, {Del} on its own clicks "Διαγραφή Εγγραφής"), then OK or a close
// answered Answer; the stored rows expected (S the stored row, 1 and 2 the typed ones).
struct TGridCase
{
    const char *Name;
    const char *Script;
    const char *Sep;
    bool Close;
    int Answer;
    const char *Expected;
    // The one question asked besides the saves' (empty: none).
    const char *Asked;
};

inline void PrintTo(const TGridCase &c, std::ostream *out)
{
    *out << c.Name;
}

inline const TGridCase GridCases[] = {
    { "TabWalksTheRowsAndOkSavesThem", "{Down}{R1}{Past}{R2}", "{Tab}", false, mrYes, "S 1 2", "" },
    { "EnterWalksTheCellsAndDownStartsTheNextRow", "{Down}{R1}{Enter}{Shut}{Down}{R2}{Enter}{Shut}", "{Enter}", false, mrYes,
        "S 1 2", "" },
    { "TabPastTheLastCellLeavesNoEmptyRowToRefuse", "{Down}{R1}{Past}", "{Tab}", false, mrYes, "S 1", "" },
    { "InsertStartsARowEvenFromAStoredRowsCell", "{@0.1}{Ins}{R1}{Ins}{R2}", "{Tab}", false, mrYes, "S 1 2", "" },
    { "DeletingTheEmptyRowKeepsTheRowsTyped", "{Down}{R1}{Past}{Del}", "{Tab}", false, mrYes, "S 1", "" },
    { "DeleteDeletesThatRowOnly", "{Down}{R1}{Past}{R2}{@1.0}{Del}", "{Tab}", false, mrYes, "S 2",
        "Να διαγραφεί η εγγραφή ;" },
    { "AClickBetweenKeysMovesTheCursorThere", "{Down}{R1}{@0.0}", "{@}", false, mrYes, "S 1", "" },
    { "EscapeInACellPutsItBack", "{@0.1}{End}9{Esc}", "{Tab}", false, mrYes, "S", "" },
    { "ClosingWithRowsTypedAsksAndNoKeepsNothing", "{Down}{R1}", "{Tab}", true, mrNo, "S",
        "Να καταχωρηθούν οι μεταβολές;" },
    { "ClosingWithRowsTypedAsksAndYesSavesThem", "{Down}{R1}", "{Tab}", true, mrYes, "S 1",
        "Να καταχωρηθούν οι μεταβολές;" },
};

// Types c into the shown, active code table and closes it; then compares the rows
// committed (read by stored) with what was typed, and the questions asked.
inline void TypeCodeTableCase(T_AForm &form, const TCodeTable &table, const TGridCase &c, TScriptedAnswers &answers,
    const std::function<QString(const QString &sql)> &stored)
{
    TDBGrid &grid = *form.MasterGrid;
    // Row row's nth cell that takes typing; the row's last such cell where it has fewer (a
    // table of one column is clicked in that column).
    const auto cellAt = [&grid](int row, int nth) -> std::pair<QWidget *, QPoint> {
        int seen = -1, chosen = -1;
        for (int column = 0; column < grid.model()->columnCount() && seen < nth; ++column) {
            if (grid.isColumnHidden(column) || !grid.Model().CanModify(column))
                continue;
            ++seen;
            chosen = column;
        }
        if (chosen < 0)
            return { nullptr, QPoint() };
        // As a user scrolls a cell into sight before clicking it: a wide table's last cells
        // lie past the window's edge.
        const QModelIndex cell = grid.model()->index(row, chosen);
        grid.scrollTo(cell);
        return { grid.viewport(), grid.visualRect(cell).center() };
    };
    const auto row = [&](const QStringList &cells) {
        QString keys;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            QString sep = QString::fromUtf8(c.Sep);
            // A click separator clicks the next cell of the row being typed (the last row).
            if (sep == u"{@}")
                sep = QStringLiteral("{@L.%1}").arg(i);
            keys += (i ? sep : QString()) + cells.at(i);
        }
        return keys;
    };
    QString script = QString::fromUtf8(c.Script);
    script.replace(QStringLiteral("{R1}"), row(table.Row1))
        .replace(QStringLiteral("{R2}"), row(table.Row2))
        .replace(QStringLiteral("{Past}"), QString::fromUtf8(table.PastLastCell))
        .replace(QStringLiteral("{Shut}"), QString::fromUtf8(table.CloseList));

    grid.setFocus();
    QApplication::processEvents();
    TPacedInput input;
    qsizetype from = 0;
    while (from < script.size()) {
        const qsizetype click = script.indexOf(QStringLiteral("{@"), from);
        const qsizetype del = script.indexOf(QStringLiteral("{Del}"), from);
        qsizetype next = script.size();
        if (click >= 0)
            next = click;
        if (del >= 0 && del < next)
            next = del;
        input.Keys(script.mid(from, next - from));
        if (next == script.size())
            break;
        if (next == del) {
            QToolButton *tool = form.ToolDelete;
            input.Click(tool);
            from = del + 5;
            continue;
        }
        const qsizetype end = script.indexOf(u'}', next);
        const QStringList at = script.mid(next + 2, end - next - 2).split(u'.');
        const QString rowText = at.value(0);
        const int nth = at.value(1).toInt();
        input.Click([&grid, cellAt, rowText, nth] {
            const int r = rowText == u"L" ? grid.model()->rowCount() - 1 : rowText.toInt();
            return cellAt(r, nth);
        });
        from = end + 1;
    }
    answers.Asked.clear();
    QPointer<T_AForm> alive(&form);
    input.Play();
    ASSERT_TRUE(alive && alive->isVisible()) << "closed by the keys: " << answers.Texts().join(u'|').toStdString();

    answers = { c.Answer };
    if (c.Close)
        form.close();
    else
        form.AFormOKClick();
    QApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the window stays open: " << answers.Texts().join(u'|').toStdString();

    QStringList asked = answers.Texts();
    asked.removeAll(QStringLiteral("Να καταχωρηθούν οι μεταβολές;"));
    asked.removeAll(QStringLiteral("Να καταχωρηθεί η εγγραφή;"));
    const QString question = QString::fromUtf8(c.Asked);
    if (question.isEmpty() || c.Close) {
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        if (c.Close) {
            EXPECT_TRUE(answers.Texts().contains(question)) << answers.Texts().join(u'|').toStdString();
        }
    } else {
        EXPECT_EQ(asked, QStringList { question });
    }
    QStringList expected;
    for (const QString &which : QString::fromUtf8(c.Expected).split(u' '))
        expected << QString::fromUtf8(which == u"S" ? table.StoredRow : which == u"1" ? table.Row1Stored : table.Row2Stored);
    EXPECT_EQ(stored(QString::fromUtf8(table.Stored)).toStdString(), expected.join(u' ').toStdString());
}
