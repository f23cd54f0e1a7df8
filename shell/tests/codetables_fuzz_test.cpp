// Every code table the program registers under generated sequences of keys, clicks and
// commands, compared with the model of a code table's grid built from the table's own columns
// and rules: a few seeds a table here, many in the long run (HESTOVA_GRID_FUZZ), and the
// sequences the runs failed on kept as cases.
#include "codetablewindows.h"

#include <testsupport/gridfuzz/codetablegrid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// A cell of a code table's grid as the model of the table compares it: a number as a number,
// anything else as shown.
QString ModelText(const TField &field, const QString &shown)
{
    return Typed(field) ? Compared(field, shown) : shown.trimmed();
}

// Cells a new row of a table draws a value for that the model cannot know (a branch's serial
// number from its generator): walked through, not compared.
bool Drawn(const TField &field)
{
    return field.FieldName() == u"BR_SN";
}

// A cell the row must have: its field's, or for a look-up cell the field it sets.
bool RequiredCell(const TField &field)
{
    if (field.Required())
        return true;
    const TField *key = field.FieldKind() == fkLookup && field.DataSet() ? field.DataSet()->FindField(field.KeyFields())
                                                                          : nullptr;
    return key && key->Required();
}

// The model's column for a walked column of the grid: the generic rows type text and numbers,
// pick items of a look-up list and walk through the rest.
TModelColumn ModelColumn(const TField &field)
{
    TModelColumn column { field.FieldName(), TModelColumn::Passive, 0, RequiredCell(field) };
    if (Drawn(field))
        return column;
    if (TDataSet *list = ChosenFrom(field)) {
        column.Kind = TModelColumn::List;
        const TField &text = *list->FindField(field.LookupResultField());
        // As the cell shows an item, without the blanks a list's text may end in.
        for (int row = 0; row < list->RecordCount(); ++row)
            column.Items << list->DisplayTextAt(row, text).trimmed();
    } else if (Typed(field)) {
        column.Kind = Numeric(field) ? TModelColumn::Number : TModelColumn::Text;
        column.Size = Numeric(field) ? 0 : field.Size();
    }
    return column;
}

// A code table's grid as its model knows it, read from a window of the table on its seed row.
struct TGenericTable
{
    QList<TModelColumn> Columns;
    // By model column, the field a look-up cell sets (empty for other cells): cells over the
    // same field show the same item.
    QStringList Keys;
    std::vector<QStringList> Seed;
    // The model column the window lists its rows by once they are read again (-1: by key).
    int OrderBy = -1;
};

// The window's rows, each as the model's cells of its non-passive columns.
QStringList ModelRows(T_AForm &form)
{
    TDBGrid &grid = *form.MasterGrid;
    QStringList rows;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (int column : WalkedColumns(grid)) {
            const TField &field = *grid.Model().FieldAt(column);
            if (ModelColumn(field).Kind != TModelColumn::Passive)
                cells << ModelText(field, grid.model()->index(row, column).data().toString());
        }
        rows << cells.join(u'/');
    }
    return rows;
}

TGenericTable GenericTable(T_AForm &form)
{
    TGenericTable table;
    TDBGrid &grid = *form.MasterGrid;
    const QList<int> columns = WalkedColumns(grid);
    for (int column : columns) {
        const TField &field = *grid.Model().FieldAt(column);
        table.Columns << ModelColumn(field);
        table.Keys << (table.Columns.constLast().Kind == TModelColumn::List ? field.KeyFields() : QString());
    }
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        QStringList cells;
        for (int column : columns)
            cells << ModelText(*grid.Model().FieldAt(column), grid.model()->index(row, column).data().toString());
        table.Seed.push_back(cells);
    }
    if (auto *data = qobject_cast<TFIBDataSet *>(grid.Model().DataSet())) {
        const QRegularExpressionMatch order =
            QRegularExpression(QStringLiteral("ORDER\\s+BY\\s+(?:\\w+\\.)?(\\w+)"), QRegularExpression::CaseInsensitiveOption)
                .match(data->SelectSQL());
        for (qsizetype i = 0; order.hasMatch() && i < table.Columns.size(); ++i) {
            if (table.Columns.at(i).Field.compare(order.captured(1), Qt::CaseInsensitive) == 0)
                table.OrderBy = int(i);
        }
    }
    return table;
}

// The model of a code table typed by the generic rows. Its rows are compared as a set: the
// order of a table's keys is its own. A value typed is one no other row holds in its column,
// so that no typed value meets another as codes do.
class TGenericCodeTableModel final : public TCodeTableModel
{
public:
    using TCodeTableModel::TCodeTableModel;

    QStringList Stored() const override
    {
        QStringList rows = TCodeTableModel::Stored();
        rows.sort();
        return rows;
    }

    QString ValueFor(std::mt19937 &random, int serial) const override
    {
        const QString value = TCodeTableModel::ValueFor(random, serial);
        if (value.isEmpty() || m_listOpen || m_rows.empty())
            return value;
        const QString compared = Normalised(m_column, value);
        for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
            if (row != m_row && m_rows.at(row).Cells.at(m_column) == compared)
                return {};
        }
        return value;
    }
};

// The description the stand-in of the cloud service gives a CPV code: one for a code of the
// first half of the alphabet, none (as for a code it does not know or a failed request) for
// the rest.
QString CpvDescription(const QString &code)
{
    return !code.isEmpty() && code.at(0).toUpper() <= u'M' ? QStringLiteral("Περιγραφή ") + code : QString();
}

// The rules a table's windows are specified with beyond its columns: what a new row comes with,
// a code's form, what a typed code brings, what the save requires of the rows as a whole.
void OwnRules(const QString &className, const TGenericTable &table, TCodeTableRules &rules)
{
    const QList<TModelColumn> &columns = table.Columns;
    // An item taken in a look-up cell shows in every cell over the same field: the same row of
    // the same list.
    const QStringList keys = table.Keys;
    rules.Taken = [columns, keys](TModelRow &row, int column) {
        if (keys.at(column).isEmpty())
            return;
        const qsizetype item = columns.at(column).Items.indexOf(row.Cells.at(column));
        for (qsizetype other = 0; other < columns.size(); ++other) {
            if (other != column && keys.at(other) == keys.at(column))
                row.Cells[other] = columns.at(other).Items.value(item);
        }
    };
    const auto at = [&columns](const char *field) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).Field == QLatin1String(field))
                return int(i);
        }
        return -1;
    };
    const auto comesWith = [&](std::initializer_list<std::pair<const char *, QString>> cells) {
        rules.NewRow = QStringList(columns.size(), QString());
        for (const auto &[field, value] : cells) {
            if (at(field) >= 0)
                rules.NewRow[at(field)] = value;
        }
    };
    if (className == u"TVatForm") {
        const int code = at("VAT_CODE");
        rules.Refusal = [code](const std::vector<TModelRow> &, int, int column, const QString &text) {
            return column == code && !VatCodeForm(text) ? QStringLiteral("Μη αποδεκτός κωδικός ΦΠΑ") : QString();
        };
    } else if (className == u"TCurrencyForm") {
        comesWith({ { "CUR_DECS", QStringLiteral("2") }, { "CUR_MODE_TEXT", QStringLiteral("Ξένο Νόμισμα") } });
        const int mode = at("CUR_MODE_TEXT");
        rules.SaveRefusal = [mode](const std::vector<TModelRow> &rows) {
            const auto base = std::count_if(rows.cbegin(), rows.cend(),
                [mode](const TModelRow &row) { return row.Cells.at(mode) == u"Βασικό Νόμισμα"; });
            if (base == 0)
                return QStringLiteral("Δεν έχει ορισθεί βασικό νόμισμα");
            return base > 1 ? QStringLiteral("Ορίσθκαν περισσότερα του ενός βασικά νομίσματα") : QString();
        };
    } else if (className == u"TCreditCardForm") {
        comesWith({ { "CC_MASK", QStringLiteral("*") }, { "CC_ACCEPT", QStringLiteral("T") },
            { "CC_INSTALMENT", QStringLiteral("0") } });
    } else if (className == u"TCashierForm") {
        comesWith({ { "CA_HOUSE", QStringLiteral("1") }, { "TRACE", QStringLiteral("Όχι") } });
    } else if (className == u"TScaleForm") {
        comesWith({ { "SC_ONOFF", QStringLiteral("Ναι") } });
    } else if (className == u"TWhouseForm") {
        // The table's own defaults, which the window fills in.
        comesWith({ { "WH_ORDERLIMIT_TEXT", QStringLiteral("Οχι") }, { "WH_ORDERTYPE_TEXT", QStringLiteral("Κωδικός") },
            { "WH_ORDERREUPDATE_TEXT", QStringLiteral("Όχι") } });
    } else if (className == u"TCPVCodesForm") {
        const int code = at("CPV_CODE"), description = at("CPV_DESC");
        rules.Taken = [code, description](TModelRow &row, int column) {
            if (column == code)
                row.Cells[description] = CpvDescription(row.Cells.at(code));
        };
    }
}

class CodeTablesGridFuzz : public CodeTableWindowTest
{
protected:
    // The class's window under the sequences, on its table's seed row, with the model its own
    // columns and rules make; null when the generic rows do not type the table.
    std::unique_ptr<TCodeTableUnderTest> underTest(const QString &className, QStringList &kept, QStringList &untyped)
    {
        const TStoredRow *seed = typedSeed(className, kept, untyped);
        if (!seed)
            return nullptr;
        const auto create = [className] { return CreateCodeTableWindow(className, CpvDescription); };
        // The table's grid as a window of it shows the seed row.
        TGenericTable table;
        QString tableName;
        {
            std::unique_ptr<T_AForm> form(create());
            if (!form)
                return nullptr;
            form->show();
            QApplication::processEvents();
            table = GenericTable(*form);
            tableName = TableOf(*form);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const TStoredRow seedRow = *seed;
        // The sequences' boxes come up in front of the window and are answered there.
        answers.InFront = true;
        return std::make_unique<TCodeTableUnderTest>(
            className, create,
            [tableName, seedRow] {
                fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM %1").arg(tableName));
                Restore(tableName, seedRow);
            },
            [create] {
                std::unique_ptr<T_AForm> form(create());
                form->show();
                QApplication::processEvents();
                QStringList rows = ModelRows(*form);
                rows.sort();
                return rows;
            },
            [table, className] {
                TCodeTableRules rules;
                rules.Seed = table.Seed;
                rules.OrderBy = table.OrderBy;
                OwnRules(className, table, rules);
                return std::make_unique<TGenericCodeTableModel>(table.Columns, rules);
            },
            answers);
    }
};

TEST_F(CodeTablesGridFuzz, GeneratedSequencesStoreWhatTheModelSays)
{
    // Two seeds a table here, the next two for the next table, so that the tables start from
    // each start a clerk starts from between them; the long run (HESTOVA_GRID_FUZZ) as many as it
    // is given, the same for every table.
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 2, 16);
    ASSERT_FALSE(CodeTableClasses().isEmpty());
    int fuzzed = 0;
    QStringList kept, untyped;
    for (const QString &className : chosenClasses()) {
        SCOPED_TRACE(className.toStdString());
        const std::unique_ptr<TCodeTableUnderTest> grid = underTest(className, kept, untyped);
        if (!grid)
            continue;
        const unsigned from = seeds.Long ? seeds.From : seeds.From + static_cast<unsigned>(seeds.Count * fuzzed);
        ExpectNoFailures(FuzzGrid(*grid, from, seeds.Count, seeds.Length, seeds.Long), className);
        ++fuzzed;
    }
    std::cerr << fuzzed << " code tables under generated sequences; rows kept in " << kept.join(u' ').toStdString()
              << "; not typed generically:\n  " << untyped.join(u"\n  ").toStdString() << "\n";
    EXPECT_GT(fuzzed, qEnvironmentVariableIsSet("HESTOVA_CODE_TABLES") ? 0 : 2) << "rows kept in " << kept.join(u' ').toStdString();
}

// The sequences the generated runs failed on, shrunk to their shortest, with the table they
// were found on (model columns: the table's walked columns in order, the first 0).
struct TKeptCodeTableSequence
{
    const char *ClassName;
    const char *Steps;
};

void PrintTo(const TKeptCodeTableSequence &kept, std::ostream *out)
{
    *out << kept.ClassName << ' ' << kept.Steps;
}

class CodeTablesKeptSequences : public CodeTablesGridFuzz, public testing::WithParamInterface<TKeptCodeTableSequence>
{
};

TEST_P(CodeTablesKeptSequences, StoreWhatTheModelSays)
{
    const QString className = QString::fromUtf8(GetParam().ClassName);
    QStringList kept, untyped;
    const std::unique_ptr<TCodeTableUnderTest> grid = underTest(className, kept, untyped);
    ASSERT_NE(grid, nullptr) << "rows kept in " << kept.join(u' ').toStdString() << untyped.join(u' ').toStdString();
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam().Steps)));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Found, CodeTablesKeptSequences,
    testing::Values(
        // A ready comment's number typed over and saved is stored, not the old one.
        TKeptCodeTableSequence { "Tcommendform", "6{Ok}" },
        TKeptCodeTableSequence { "Tcommendform", "1{Tab}{Esc}" },
        // A number typed into a comment stored without one is stored.
        TKeptCodeTableSequence { "Tcommendform", "{Tab}{Tab}{Tab}V{@0.0}{Delete}2{Close:Yes}" },
        // Down in a look-up cell whose list a click on the cell or Escape closed moves the row
        // (here starts one), as from any other cell; it does not choose the next item. A long
        // run on a loaded machine saw the next item chosen; alone they have always passed.
        TKeptCodeTableSequence { "TDepartMentForm", "{@0.2}{Enter}{Enter}{@0.4}{Down}{Close:Yes}" },
        TKeptCodeTableSequence { "TWhouseForm", "{@0.3}{Tab}{Tab}{Esc}{Down}{Ok}" },
        // A save refused for the cursor's row (a CPV code the service gives no description)
        // keeps its cell open with the code selected, as leaving the row does: the next key
        // replaces the code. (A click there puts the caret: the rules leave that open.)
        TKeptCodeTableSequence { "TCPVCodesForm", "{Tab}{Tab}Q{Up}{Esc}G{Ok}" },
        TKeptCodeTableSequence { "TCPVCodesForm", "{Tab}{Tab}Q{Ok}G{Ok}" }),
    [](const testing::TestParamInfo<TKeptCodeTableSequence> &info) {
        return std::string(info.param.ClassName) + "_" + std::to_string(info.index);
    });

} // namespace
