#pragma once

// Every code table the program registers, as the generic rows type it: which windows are code
// tables, the columns typed and how they read back, each table's one seed row typed once a run
// and put back by SQL before each test of the table after.
#include "programwindows.h"

#include <shell/ProgramComposition.h>
#include <framework/recordforms/AForm.h>
#include <framework/recordforms/ProjClss.h>
#include <tax/forms/CpvCodesForm.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/datasetmodel.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/codetabletyping.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/modaldialoganswerer.h>

#include <QDialog>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>


// A code table's window as the tests meet it: a CPV code typed asks a stand-in of the cloud
// service for its description (describe; none given: a service that knows no code), never the
// real service.
inline T_AForm *CreateCodeTableWindow(const QString &className, std::function<QString(const QString &)> describe = {})
{
    auto *form = qobject_cast<T_AForm *>(FormRegistry().Create(className));
    if (auto *cpv = qobject_cast<TCPVCodesForm *>(form))
        cpv->Fetch = [describe](const QString &code, QString &failure) {
            failure.clear();
            return describe ? describe(code) : QString();
        };
    return form;
}

// A cell the generic rows type into: text and numbers. Look-up cells, dates, ticks and the
// rest are walked through and left as the table fills them.
inline bool Typed(const TField &field)
{
    if (field.FieldKind() == fkLookup || field.LookupDataSet())
        return false;
    switch (field.DataType()) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

inline bool Numeric(const TField &field)
{
    return field.DataType() != ftString;
}

// The list of a look-up cell that the generic rows choose an item of by its first letter;
// null for other cells and for a list with nothing to choose.
TDataSet *ChosenFrom(const TField &field)
{
    TDataSet *list = field.LookupDataSet();
    if (!list || Typed(field) || !list->Active() || list->RecordCount() == 0
        || !list->FindField(field.LookupResultField()))
        return nullptr;
    return list;
}

// The grid's columns that take typing, in the order Tab walks them.
inline QList<int> WalkedColumns(TDBGrid &grid)
{
    QList<int> columns;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (!grid.isColumnHidden(column) && grid.Model().CanModify(column))
            columns << column;
    }
    return columns;
}

// A cell as the rows are compared: numbers as numbers (13 and "13,00" alike), text as shown.
inline QString Compared(const TField &field, const QString &shown)
{
    if (!Numeric(field))
        return shown.trimmed();
    QString digits = shown.trimmed();
    digits.remove(QLocale().groupSeparator());
    bool ok = false;
    const double value = QLocale().toDouble(digits, &ok);
    return ok ? QString::number(value) : digits;
}

// One row as typed: the cells up to the last typed or picked one (walked ones empty), and the
// row as compared (its typed cells, and the first letter of each item picked).
struct TGenericRow
{
    QStringList Cells;
    QString Compared;
};

// The row of mark (0 seeds, 1 and 2 are typed by the cases): text starts with a letter in the
// order of the marks, so that a table ordered by code or by key lists them alike.
inline TGenericRow RowFor(TDBGrid &grid, const QList<int> &columns, int mark)
{
    TGenericRow row;
    QStringList compared;
    int lastTyped = -1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const TField *field = grid.Model().FieldAt(columns.at(i));
        if (field && (Typed(*field) || field->LookupDataSet()))
            lastTyped = int(i);
    }
    for (qsizetype i = 0; i <= lastTyped; ++i) {
        const TField &field = *grid.Model().FieldAt(columns.at(i));
        QString value;
        if (TDataSet *list = ChosenFrom(field)) {
            // A look-up cell takes an item by its first letter: the seed the list's first, the
            // typed rows its last. A table that allows one row of a kind (one base currency)
            // lists that kind first, so the rows typed never make a second.
            const TField &text = *list->FindField(field.LookupResultField());
            value = list->DisplayTextAt(mark == 0 ? 0 : list->RecordCount() - 1, text).left(1);
            compared << value;
        } else if (Typed(field)) {
            value = Numeric(field) ? QString::number(11 + mark)
                                   : QString(QString(QChar(u'A' + mark)) + QString::number(mark + 1)).left(std::max(field.Size(), 1));
            compared << Compared(field, value);
        }
        row.Cells << value;
    }
    row.Compared = compared.join(u'/');
    return row;
}

// The rows a new window of the class shows, each as RowFor compares it, in the window's order.
inline QString ShownRows(const QString &className)
{
    std::unique_ptr<QWidget> window(FormRegistry().Create(className));
    auto *form = qobject_cast<T_AForm *>(window.get());
    if (!form)
        return QStringLiteral("<no window>");
    form->show();
    QApplication::processEvents();
    TDBGrid &grid = *form->MasterGrid;
    QStringList rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (int column : WalkedColumns(grid)) {
            const TField &field = *grid.Model().FieldAt(column);
            const QString shown = grid.model()->index(row, column).data().toString();
            if (Typed(field))
                cells << Compared(field, shown);
            else if (ChosenFrom(field))
                cells << shown.left(1);
        }
        rows << cells.join(u'/');
    }
    return rows.join(u' ');
}

// The table behind a code table's window, from the statement that deletes its rows.
inline QString TableOf(T_AForm &form)
{
    auto *data = qobject_cast<TFIBDataSet *>(form.MasterGrid->Model().DataSet());
    if (!data)
        return {};
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("DELETE\\s+FROM\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption)
            .match(data->DeleteSQL());
    return match.hasMatch() ? match.captured(1) : QString();
}

// The registered windows that are code tables whose grid takes rows typed into it; found once
// by creating every registered window.
const QStringList &CodeTableClasses()
{
    static const QStringList classes = [] {
        QStringList found;
        for (const std::string &name : ProgramWindowClasses()) {
            const QString className = QString::fromStdString(name);
            std::unique_ptr<QWidget> window(FormRegistry().Create(className));
            auto *form = qobject_cast<T_AForm *>(window.get());
            // Its grid gets its columns as it shows.
            if (form) {
                form->show();
                QApplication::processEvents();
            }
            if (form && !form->MasterGrid->ReadOnly() && !TableOf(*form).isEmpty()) {
                TDBGrid &grid = *form->MasterGrid;
                for (int column : WalkedColumns(grid)) {
                    if (Typed(*grid.Model().FieldAt(column))) {
                        found << className;
                        break;
                    }
                }
            }
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return found;
    }();
    return classes;
}

// A table's seed row as stored (every column), or why the generic rows cannot type it.
struct TStoredRow
{
    QStringList Columns;
    QVariantList Values;
    // The generators the seed's save moved, with where it left them.
    QMap<QString, qint64> Generators;
    bool Typed = false;
    QString Refusal;
};

// The program's generators and where they stand.
inline QMap<QString, qint64> Generators()
{
    QMap<QString, qint64> values;
    const std::unique_ptr<fb::Query> names = fb::SelectRows(DataMod->IBTransaction,
        QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    QStringList found;
    while (names->next())
        found << names->asString(0);
    names->close();
    for (const QString &name : found)
        values.insert(name, fb::GeneratorValue(DataMod->IBTransaction, name, 0));
    return values;
}

// The seed rows met so far in this run, by window class: typed once, put back by each case after.
std::map<QString, TStoredRow> &SeedRows()
{
    static std::map<QString, TStoredRow> rows;
    return rows;
}

inline TStoredRow StoredRow(const QString &table)
{
    TStoredRow row;
    // Its stored columns: not those computed from others, which take no value.
    QStringList stored;
    const std::unique_ptr<fb::Query> columns = fb::SelectRows(DataMod->IBTransaction,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                       "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :T "
                       "AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION"),
        { { QStringLiteral("T"), table.toUpper() } });
    while (columns->next())
        stored << columns->asString(0);
    columns->close();
    const std::unique_ptr<fb::Query> read =
        fb::SelectRows(DataMod->IBTransaction, QStringLiteral("SELECT %1 FROM %2").arg(stored.join(u','), table));
    if (read->next()) {
        for (int column = 0; column < read->columnCount(); ++column) {
            row.Columns << read->column(column).name;
            row.Values << read->value(column);
        }
    }
    read->close();
    return row;
}

// Puts the seed row back into the emptied table.
inline void Restore(const QString &table, const TStoredRow &row)
{
    QStringList names;
    QVariantMap values;
    for (qsizetype i = 0; i < row.Columns.size(); ++i) {
        names << u':' + row.Columns.at(i);
        values.insert(row.Columns.at(i), row.Values.at(i));
    }
    fb::ExecuteWrite(DataMod->IBTransaction,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, row.Columns.join(u','), names.join(u',')), values);
    // A key the seed's save drew is not drawn again for the rows typed next.
    for (auto generator = row.Generators.cbegin(); generator != row.Generators.cend(); ++generator) {
        const qint64 now = fb::GeneratorValue(DataMod->IBTransaction, generator.key(), 0);
        if (now < generator.value())
            fb::GeneratorValue(DataMod->IBTransaction, generator.key(), int(generator.value() - now));
    }
    DataMod->IBTransaction.commitRetaining();
}


// A test over the registered code tables: the program's windows registered, boxes answered Yes,
// dialogs put away.
class CodeTableWindowTest : public DataModTest
{
protected:
    void SetUp() override
    {
        DataModTest::SetUp();
        RegisterProgramForms(FormRegistry());
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const std::string &name : ProgramWindowClasses())
            FormRegistry().Unregister(QString::fromStdString(name));
        answers.Stop();
        DataModTest::TearDown();
    }

    // The classes to type: every code table, or those HESTOVA_CODE_TABLES="TClass ..." names
    // (a short run while mending).
    static QStringList chosenClasses()
    {
        QStringList classes = CodeTableClasses();
        if (const QString only = qEnvironmentVariable("HESTOVA_CODE_TABLES"); !only.isEmpty()) {
            const QStringList wanted = only.split(u' ', Qt::SkipEmptyParts);
            classes.removeIf([&wanted](const QString &name) { return !wanted.contains(name); });
        }
        return classes;
    }

    // The class's window, shown and active; nullptr when it is not a code table.
    T_AForm *open(const QString &className)
    {
        T_AForm *form = CreateCodeTableWindow(className);
        if (!form)
            return nullptr;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form)) << className.toStdString();
        return form;
    }

    // Empties the class's table, so that a test starts from the one row it seeds; false
    // when rows that other tables rely on stay.
    bool emptied(const QString &className)
    {
        std::unique_ptr<QWidget> window(FormRegistry().Create(className));
        const QString table = TableOf(*qobject_cast<T_AForm *>(window.get()));
        window.reset();
        try {
            fb::Query remove(&DataMod->IBTransaction, QStringLiteral("DELETE FROM %1").arg(table));
            remove.execute();
            DataMod->IBTransaction.commitRetaining();
        } catch (const std::exception &) {
            DataMod->IBTransaction.rollbackRetaining();
            return false;
        }
        return true;
    }

    // The class's table emptied and its one seed row in it: typed and saved as a user starts
    // a new table the first time the run meets the table, put back as it was stored every time
    // after. Null when the table keeps rows that other tables rely on; a seed that is not Typed
    // says why the generic rows cannot type the table.
    const TStoredRow *seeded(const QString &className)
    {
        if (!emptied(className))
            return nullptr;
        auto seeded = SeedRows().find(className);
        if (seeded != SeedRows().end()) {
            if (seeded->second.Typed) {
                std::unique_ptr<QWidget> window(FormRegistry().Create(className));
                Restore(TableOf(*qobject_cast<T_AForm *>(window.get())), seeded->second);
            }
            return &seeded->second;
        }
        T_AForm *form = open(className);
        if (!form)
            return nullptr;
        QPointer<T_AForm> left(form);
        TDBGrid &grid = *form->MasterGrid;
        const QList<int> columns = WalkedColumns(grid);
        const TGenericRow seed = RowFor(grid, columns, 0);
        // Tab from the last typed cell past the row's last cell; Escape closes the list of a
        // look-up cell that Enter from it enters.
        const qsizetype after = columns.size() - seed.Cells.size();
        const QString past = QStringLiteral("{Tab}").repeated(after + 1);
        const TField *next = after > 0 ? grid.Model().FieldAt(columns.at(seed.Cells.size())) : nullptr;
        const QString shut = next && next->LookupDataSet() ? QStringLiteral("{Esc}") : QString();
        const std::string seedStored = seed.Compared.toStdString(), pastKeys = past.toStdString(),
                          shutKeys = shut.toStdString(), name = className.toStdString();
        const QString table = TableOf(*form);
        const TCodeTable seedTable { name.c_str(), "", seed.Cells, {}, seedStored.c_str(), "", pastKeys.c_str(), "",
            shutKeys.c_str() };
        static const TGridCase Seed { "Seed", "{Down}{R1}{Past}", "{Tab}", false, mrYes, "1", "" };
        const auto shown = [&className](const QString &) { return ShownRows(className); };
        const QMap<QString, qint64> before = Generators();
        testing::TestPartResultArray seedFaults;
        {
            // A table whose rules the generic values break (a code's form, a parent row to
            // choose first) is listed, not failed: its own tests type it.
            testing::ScopedFakeTestPartResultReporter collect(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &seedFaults);
            TypeCodeTableCase(*form, seedTable, Seed, answers, shown);
        }
        delete left.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TStoredRow stored;
        if (seedFaults.size() > 0 || ShownRows(className) != seed.Compared) {
            stored.Refusal = answers.Texts().join(u'|');
        } else {
            stored = StoredRow(table);
            stored.Typed = true;
            const QMap<QString, qint64> after = Generators();
            for (auto generator = after.cbegin(); generator != after.cend(); ++generator) {
                if (before.value(generator.key()) != generator.value())
                    stored.Generators.insert(generator.key(), generator.value());
            }
        }
        return &SeedRows().emplace(className, stored).first->second;
    }

    // The class's seed (seeded) when the generic rows type its table; else the class goes to
    // kept (rows that other tables rely on stay) or untyped (with why), and null comes back.
    const TStoredRow *typedSeed(const QString &className, QStringList &kept, QStringList &untyped)
    {
        const TStoredRow *seed = seeded(className);
        if (!seed)
            kept << className;
        else if (!seed->Typed)
            untyped << className + u": " + seed->Refusal;
        return seed && seed->Typed ? seed : nullptr;
    }

    TScriptedAnswers answers { mrYes };
    ModalDialogAnswerer dialogs { [](QWidget *dialog) {
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->reject();
        else
            dialog->close();
    } };
};
