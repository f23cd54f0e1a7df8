// Every code table the program registers, typed into through every case of the code
// tables' grid: keys 30 ms apart, clicks between them, the tool buttons clicked; the
// rows a new window of the same table shows afterwards are compared with what was typed.
#include "codetablewindows.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

class EveryCodeTable : public CodeTableWindowTest, public testing::WithParamInterface<TGridCase>
{
};

TEST_P(EveryCodeTable, TheRowsAnotherWindowShowsAreTheRowsTyped)
{
    const QStringList classes = chosenClasses();
    ASSERT_FALSE(CodeTableClasses().isEmpty());
    int typed = 0;
    QStringList kept, untyped;
    for (const QString &className : classes) {
        SCOPED_TRACE(className.toStdString());
        if (!typedSeed(className, kept, untyped))
            continue;
        T_AForm *form = open(className);
        ASSERT_NE(form, nullptr);
        QPointer<T_AForm> left(form);
        TDBGrid &grid = *form->MasterGrid;
        const QList<int> columns = WalkedColumns(grid);
        const TGenericRow seedRow = RowFor(grid, columns, 0), row1 = RowFor(grid, columns, 1),
                          row2 = RowFor(grid, columns, 2);
        // Tab from the last typed cell past the row's last cell; Escape closes the list of a
        // look-up cell that Enter from it enters.
        const qsizetype after = columns.size() - seedRow.Cells.size();
        const QString past = QStringLiteral("{Tab}").repeated(after + 1);
        const TField *next = after > 0 ? grid.Model().FieldAt(columns.at(seedRow.Cells.size())) : nullptr;
        const QString shut = next && next->LookupDataSet() ? QStringLiteral("{Esc}") : QString();
        const std::string seedStored = seedRow.Compared.toStdString(), row1Stored = row1.Compared.toStdString(),
                          row2Stored = row2.Compared.toStdString(), pastKeys = past.toStdString(),
                          shutKeys = shut.toStdString(), name = className.toStdString();
        const TCodeTable cells { name.c_str(), seedStored.c_str(), row1.Cells, row2.Cells, row1Stored.c_str(),
            row2Stored.c_str(), pastKeys.c_str(), "", shutKeys.c_str() };
        const auto shown = [&className](const QString &) { return ShownRows(className); };
        TypeCodeTableCase(*form, cells, GetParam(), answers, shown);
        delete left.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++typed;
    }
    std::cerr << GetParam().Name << ": " << typed << " code tables typed into; rows kept in "
              << kept.join(u' ').toStdString() << "; not typed generically:\n  " << untyped.join(u"\n  ").toStdString()
              << "\n";
    RecordProperty("tables", typed);
    RecordProperty("kept", kept.join(u' ').toStdString());
    EXPECT_GT(typed, qEnvironmentVariableIsSet("HESTOVA_CODE_TABLES") ? 0 : 2) << "typed " << typed << "; rows kept in " << kept.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(CodeTables, EveryCodeTable, testing::ValuesIn(GridCases),
    [](const testing::TestParamInfo<TGridCase> &info) { return std::string(info.param.Name); });

} // namespace
