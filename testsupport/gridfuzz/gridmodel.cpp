#include "gridmodel.h"

#include <QLocale>

#include <algorithm>

TGridModel::TGridModel(QList<TModelColumn> columns) : m_columns(std::move(columns))
{
}

TGridModel::~TGridModel() = default;

void TGridModel::Apply(const TGridStep &step)
{
    if (!Ambiguity.isEmpty() || m_closed)
        return;
    // Keys typed with the focus on a button (where an Escape sent it) are the button's; the
    // generator types none there, and a shrunk sequence that does is not compared.
    const bool key = step.Kind != TGridStep::Click && step.Kind != TGridStep::ClickUnder && step.Kind != TGridStep::Edit
                     && step.Kind != TGridStep::Ok && step.Kind != TGridStep::Close && step.Kind != TGridStep::Delete
                     && step.Kind != TGridStep::Cancel && step.Kind != TGridStep::Pace;
    if (key && !m_focused) {
        Ambiguous(QStringLiteral("keys with the focus on a button"));
        return;
    }
    m_stay = step.Stay;
    switch (step.Kind) {
    case TGridStep::Type:
        TypeText(step.Text);
        break;
    case TGridStep::Tab:
        TabKey();
        break;
    case TGridStep::Enter:
        EnterKey();
        break;
    case TGridStep::Up:
        UpKey();
        break;
    case TGridStep::Down:
        DownKey();
        break;
    case TGridStep::Insert:
        InsertKey();
        break;
    case TGridStep::Delete:
        DeleteCommand();
        break;
    case TGridStep::Escape:
        EscapeKey();
        break;
    case TGridStep::Click:
        if (step.Row < 0 || step.Row >= static_cast<int>(m_rows.size()) || step.Column < 0
            || step.Column >= m_columns.size())
            Ambiguous(QStringLiteral("a click outside the rows"));
        else
            ClickCell(step.Row, step.Column);
        break;
    case TGridStep::ClickUnder:
        if (m_rows.empty() || step.Column < 0 || step.Column >= m_columns.size())
            Ambiguous(QStringLiteral("a click on an empty grid"));
        else
            ClickUnder();
        break;
    case TGridStep::Edit:
        EditCommand();
        break;
    case TGridStep::Ok:
        OkCommand();
        break;
    case TGridStep::Close:
        CloseCommand(step.Yes);
        break;
    case TGridStep::Cancel:
        CancelCommand(step.Yes);
        break;
    case TGridStep::Pace:
        break;
    }
    m_stay = false;
}

void TGridModel::CancelCommand(bool yes)
{
    Q_UNUSED(yes);
    Ambiguous(QStringLiteral("Ακύρωση, which this grid's rules do not say"));
}

QStringList TGridModel::Stored() const
{
    std::vector<TModelRow> rows = m_committed;
    std::stable_sort(rows.begin(), rows.end(), [](const TModelRow &a, const TModelRow &b) { return a.Key < b.Key; });
    QStringList stored;
    for (const TModelRow &row : rows) {
        QStringList cells;
        for (int column = 0; column < m_columns.size(); ++column) {
            if (m_columns.at(column).Kind != TModelColumn::Passive)
                cells << row.Cells.at(column);
        }
        stored << cells.join(u'/');
    }
    return stored;
}

QString TGridModel::ValueFor(std::mt19937 &random, int serial) const
{
    if (m_rows.empty() && m_columns.isEmpty())
        return {};
    const TModelColumn &column = m_columns.at(m_column);
    std::uniform_int_distribution<int> percent(0, 99);
    switch (column.Kind) {
    case TModelColumn::Number:
        // One number to a cell: digits typed on would soon pass what the column holds.
        if (m_open && m_typed)
            return {};
        // Now and then a letter, which a number cell refuses.
        if (percent(random) < 8)
            return QStringLiteral("x");
        return QString::number(std::uniform_int_distribution<int>(0, 99)(random));
    case TModelColumn::Text: {
        // One value to a cell visit, a letter and a number of its own, so that no two typed
        // values meet as codes do.
        if (m_open && m_typed)
            return {};
        const QString text = QString(QChar(u'A' + std::uniform_int_distribution<int>(0, 25)(random)))
            + QString::number(serial);
        return column.Size > 0 ? text.left(column.Size) : text;
    }
    case TModelColumn::List: {
        // The first letter of an item no other item starts with, in an open list only.
        if (!m_listOpen)
            return {};
        QStringList unique;
        for (const QString &item : column.Items) {
            const QChar first = item.isEmpty() ? QChar() : item.at(0).toUpper();
            const auto same = std::count_if(column.Items.cbegin(), column.Items.cend(),
                [first](const QString &other) { return !other.isEmpty() && other.at(0).toUpper() == first; });
            if (!first.isNull() && same == 1 && first.isLetterOrNumber())
                unique << QString(item.at(0));
        }
        if (unique.isEmpty())
            return {};
        return unique.at(std::uniform_int_distribution<int>(0, int(unique.size()) - 1)(random));
    }
    case TModelColumn::Passive:
        return {};
    }
    return {};
}

void TGridModel::TypeText(const QString &text)
{
    const TModelColumn &column = m_columns.at(m_column);
    if (m_listOpen) {
        // A list searches as it is typed into: letters typed one after another (as a sequence
        // types them, well inside the keyboard's input interval) look for the item that starts
        // with all of them. A search starts after the highlighted item and wraps; one that runs
        // on starts at it, and finding nothing leaves the highlight where it is. The same letter
        // again, which lists take either way (the next item it starts, or a search for the
        // letter twice), is left open.
        const qsizetype items = column.Items.size();
        for (const QChar c : text) {
            m_search += c;
            const bool fresh = m_search.size() == 1;
            if (!fresh && m_search.count(c, Qt::CaseInsensitive) == m_search.size()) {
                Ambiguous(QStringLiteral("the same letter again in a list's search"));
                return;
            }
            const QString wanted = m_search;
            const int start = m_highlight < 0 ? 0 : static_cast<int>((m_highlight + (fresh ? 1 : 0)) % items);
            int found = -1;
            for (qsizetype i = 0; i < items && found < 0; ++i) {
                const int at = static_cast<int>((start + i) % items);
                if (column.Items.at(at).startsWith(wanted, Qt::CaseInsensitive))
                    found = at;
            }
            if (found < 0 && fresh) {
                Ambiguous(QStringLiteral("a key no item of the list starts with"));
                return;
            }
            if (found >= 0)
                m_highlight = found;
            m_moved = true;
        }
        return;
    }
    if (column.Kind == TModelColumn::List || column.Kind == TModelColumn::Passive) {
        Ambiguous(QStringLiteral("keys typed into a cell without a typed value"));
        return;
    }
    if (m_caretPlaced && m_open) {
        Ambiguous(QStringLiteral("keys typed where a click put the caret"));
        return;
    }
    // Over a selected (or newly opened) cell the keys replace it; else they go on at its end,
    // while the cell has room for them (a key it has no room for changes nothing).
    const bool replaces = !m_open || m_fresh;
    if (replaces)
        m_text.clear();
    const qsizetype before = m_text.size();
    m_text += text;
    if (column.Kind == TModelColumn::Text && column.Size > 0)
        m_text.truncate(column.Size);
    m_typed = m_typed || replaces || m_text.size() > before;
    m_open = true;
    m_fresh = false;
}

QString TGridModel::Refusal(int row, int column, const QString &text) const
{
    Q_UNUSED(row);
    if (m_columns.at(column).Kind != TModelColumn::Number || text.trimmed().isEmpty())
        return {};
    bool ok = false;
    QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        text.trimmed().toDouble(&ok);
    return ok ? QString() : QStringLiteral("'%1' δεν είναι έγκυρος αριθμός").arg(text);
}

QString TGridModel::Normalised(int column, const QString &text) const
{
    if (m_columns.at(column).Kind != TModelColumn::Number)
        return text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    return ok ? QString::number(value) : text.trimmed();
}

bool TGridModel::TakeCell()
{
    if (m_listOpen || m_choice >= 0) {
        const TModelColumn &column = m_columns.at(m_column);
        const int chosen = m_listOpen && m_moved ? m_highlight : m_choice;
        if (chosen >= 0) {
            const QString value = column.ItemValues.value(chosen, column.Items.value(chosen));
            if (m_rows.at(m_row).Cells.at(m_column) != value) {
                m_rows[m_row].Cells[m_column] = value;
                if (m_rows[m_row].Key == 0)
                    m_rows[m_row].Key = ++m_lastKey;
                CellTaken(m_row, m_column);
            }
        }
        CloseEditor();
        return true;
    }
    if (!m_open || !m_typed) {
        CloseEditor();
        return true;
    }
    const QString refused = Refusal(m_row, m_column, m_text);
    if (!refused.isEmpty()) {
        // The value stays, selected: a key typed next replaces it.
        Shown << refused;
        m_fresh = true;
        m_refusedHeld = true;
        m_refusedText = m_text;
        return false;
    }
    m_rows[m_row].Cells[m_column] = Normalised(m_column, m_text);
    if (m_rows[m_row].Key == 0)
        m_rows[m_row].Key = ++m_lastKey;
    CellTaken(m_row, m_column);
    CloseEditor();
    return true;
}

bool TGridModel::RowEmpty(int row) const
{
    const TModelRow &each = m_rows.at(row);
    if (!each.New)
        return false;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).Kind != TModelColumn::Passive && !each.Cells.at(column).isEmpty())
            return false;
    }
    return true;
}

QString TGridModel::NewCell(int column) const
{
    Q_UNUSED(column);
    return {};
}

void TGridModel::CellTaken(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void TGridModel::ClickRowCell(int row, int column, bool focusing, const std::function<bool()> &take,
                              const std::function<void(int row, int column)> &leave)
{
    if (!focusing && row == m_row && column == m_column) {
        // Where the caret lands in a cell that may be open (a walk from an open cell opens the
        // next) is for the click to say.
        Ambiguous(QStringLiteral("a click on the cursor's own cell"));
        return;
    }
    if (!Walks(row, column)) {
        Ambiguous(QStringLiteral("a click on a cell the row does not open"));
        return;
    }
    // A value refused already is put back; a value typed is taken first.
    if (StillRefused())
        CloseEditor();
    else if (!take())
        return;
    if (row == m_row) {
        m_column = column;
        CloseEditor();
        return;
    }
    leave(row, column);
}

void TGridModel::ClickUnder()
{
    Ambiguous(QStringLiteral("a click under the last row, which the grid's rules leave open"));
}

bool TGridModel::Walks(int row, int column) const
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    return true;
}

int TGridModel::NextStop(int row, int column, int step) const
{
    for (int next = column + step; next >= 0 && next < m_columns.size(); next += step) {
        if (Walks(row, next))
            return next;
    }
    return -1;
}

int TGridModel::FirstStop(int row) const
{
    return Walks(row, 0) ? 0 : std::max(NextStop(row, 0, 1), 0);
}

void TGridModel::MoveTo(int row, int column)
{
    m_row = row;
    m_column = column;
    CloseEditor();
}

void TGridModel::CloseEditor()
{
    m_caretPlaced = false;
    m_open = false;
    m_fresh = false;
    m_typed = false;
    m_text.clear();
    m_refusedHeld = false;
    m_refusedText.clear();
    m_listOpen = false;
    m_choice = -1;
    m_moved = false;
    m_highlight = -1;
    m_search.clear();
}

void TGridModel::Ambiguous(const QString &why)
{
    if (Ambiguity.isEmpty())
        Ambiguity = why;
}

TCodeTableModel::TCodeTableModel(QList<TModelColumn> columns, TCodeTableRules rules)
    : TGridModel(std::move(columns)), m_rules(std::move(rules))
{
    for (const QStringList &cells : m_rules.Seed) {
        TModelRow row;
        row.Cells = cells;
        while (row.Cells.size() < m_columns.size())
            row.Cells << QString();
        row.Key = ++m_lastKey;
        row.New = false;
        m_rows.push_back(row);
    }
    m_committed = m_rows;
    Reread();
    // A table shows its first row's first cell, open; an empty one waits for a key to start a row.
    if (!m_rows.empty())
        MoveTo(0, FirstStop(0));
}

QList<TGridStep::TKind> TCodeTableModel::Vocabulary() const
{
    return { TGridStep::Type, TGridStep::Tab, TGridStep::Enter, TGridStep::Up, TGridStep::Down, TGridStep::Insert,
        TGridStep::Delete, TGridStep::Escape, TGridStep::Click, TGridStep::ClickUnder };
}

QString TCodeTableModel::ValueFor(std::mt19937 &random, int serial) const
{
    const QStringList values = m_column < static_cast<int>(m_rules.Values.size()) ? m_rules.Values.at(m_column)
                                                                                   : QStringList();
    if (values.isEmpty() || m_listOpen)
        return TGridModel::ValueFor(random, serial);
    return values.at(std::uniform_int_distribution<int>(0, int(values.size()) - 1)(random));
}

QString TCodeTableModel::Refusal(int row, int column, const QString &text) const
{
    const QString own = TGridModel::Refusal(row, column, text);
    if (!own.isEmpty() || !m_rules.Refusal)
        return own;
    return m_rules.Refusal(m_rows, row, column, text);
}

QString TCodeTableModel::NewCell(int column) const
{
    return m_rules.NewRow.value(column);
}

bool TCodeTableModel::RowEmpty(int row) const
{
    return m_rows.at(row).New && (m_rows.at(row).Key == 0 || TGridModel::RowEmpty(row));
}

void TCodeTableModel::CellTaken(int row, int column)
{
    if (m_rules.Taken)
        m_rules.Taken(m_rows[row], column);
}

void TCodeTableModel::MoveTo(int row, int column)
{
    const bool columnChanged = column != m_column;
    TGridModel::MoveTo(row, column);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // Every cell the cursor comes to opens its editor with its text selected; a look-up cell
    // entered from another column opens its list.
    const TModelColumn &each = m_columns.at(column);
    m_open = true;
    m_fresh = true;
    m_text = m_rows.at(row).Cells.at(column);
    if (each.Kind == TModelColumn::List && columnChanged)
        OpenList();
}

void TGridModel::OpenList()
{
    // The list highlights the item the cell shows (a choice a list was closed with before, or
    // its own), or its first item for an empty cell; nothing more is chosen until the clerk
    // moves in it.
    const TModelColumn &each = m_columns.at(m_column);
    const QString cell = m_rows.at(m_row).Cells.at(m_column);
    m_listOpen = true;
    m_highlight = m_choice >= 0 ? m_choice
                                : static_cast<int>(each.ItemValues.isEmpty() ? each.Items.indexOf(cell) : each.ItemValues.indexOf(cell));
    if (m_highlight < 0 && !each.Items.isEmpty())
        m_highlight = 0;
    m_moved = false;
}

void TGridModel::HoldList()
{
    if (m_moved && m_highlight >= 0)
        m_choice = m_highlight;
    m_listOpen = false;
    m_moved = false;
}

bool TGridModel::ListChoicePending() const
{
    if (m_listOpen || m_choice < 0)
        return false;
    const TModelColumn &column = m_columns.at(m_column);
    return column.ItemValues.value(m_choice, column.Items.value(m_choice)) != m_rows.at(m_row).Cells.at(m_column);
}

void TCodeTableModel::TypeText(const QString &text)
{
    // A key on an empty table starts its first row, and goes into it.
    if (m_rows.empty())
        AppendRow();
    TGridModel::TypeText(text);
}

bool TCodeTableModel::LeaveRow()
{
    if (RowEmpty(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        return true;
    }
    if (!RowComplete(m_row)) {
        RefuseRow();
        return false;
    }
    return true;
}

bool TCodeTableModel::RowComplete(int row) const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).Required && m_rows.at(row).Cells.at(column).isEmpty())
            return false;
    }
    return true;
}

void TCodeTableModel::RefuseRow()
{
    // The cursor stays, its cell open again with its text selected.
    Shown << QStringLiteral("Ανεπαρκή στοιχεία");
    const int at = m_column;
    TGridModel::MoveTo(m_row, at);
    m_open = true;
    m_fresh = true;
    m_text = m_rows.at(m_row).Cells.at(at);
}

void TCodeTableModel::AppendRow()
{
    TModelRow row;
    for (int column = 0; column < m_columns.size(); ++column)
        row.Cells << NewCell(column);
    m_rows.push_back(row);
    MoveTo(static_cast<int>(m_rows.size()) - 1, FirstStop(static_cast<int>(m_rows.size()) - 1));
}

void TCodeTableModel::TabKey()
{
    if (m_rows.empty()) {
        AppendRow();
        return;
    }
    if (!TakeCell())
        return;
    const int next = NextStop(m_row, m_column, 1);
    if (next >= 0) {
        MoveTo(m_row, next);
        return;
    }
    const bool last = m_row == static_cast<int>(m_rows.size()) - 1;
    if (last && RowEmpty(m_row))
        return;
    if (!LeaveRow())
        return;
    if (last)
        AppendRow();
    else
        MoveTo(m_row + 1, FirstStop(m_row + 1));
}

void TCodeTableModel::EnterKey()
{
    if (m_rows.empty()) {
        AppendRow();
        return;
    }
    if (m_listOpen) {
        // Enter takes the highlighted item as the list itself would.
        m_moved = true;
    }
    if (NextStop(m_row, m_column, 1) < 0) {
        TakeCell();
        return;
    }
    TabKey();
}

void TCodeTableModel::DownKey()
{
    if (m_rows.empty()) {
        AppendRow();
        return;
    }
    if (m_listOpen) {
        const int items = static_cast<int>(m_columns.at(m_column).Items.size());
        m_highlight = m_highlight < 0 ? 0 : std::min(m_highlight + 1, items - 1);
        m_moved = true;
        return;
    }
    if (!TakeCell())
        return;
    const bool last = m_row == static_cast<int>(m_rows.size()) - 1;
    if (last && RowEmpty(m_row))
        return;
    const int column = m_column;
    if (!LeaveRow())
        return;
    if (last)
        AppendRow();
    else
        MoveTo(m_row + 1, column);
}

void TCodeTableModel::UpKey()
{
    if (m_rows.empty())
        return;
    if (m_listOpen) {
        m_highlight = std::max(m_highlight - 1, 0);
        m_moved = true;
        return;
    }
    // Up takes the cell, also on the first row, where the cursor stays.
    if (!TakeCell() || m_row == 0)
        return;
    const int column = m_column;
    if (!LeaveRow())
        return;
    // A dropped empty row was the last: the row above is the one before it either way.
    MoveTo(m_row - 1 < static_cast<int>(m_rows.size()) ? m_row - 1 : static_cast<int>(m_rows.size()) - 1, column);
}

void TCodeTableModel::ClickCell(int row, int column)
{
    // An open list drops below its cell over the rows beneath: a click aimed at one of their
    // cells may land on an item of the list instead.
    if (m_listOpen && row > m_row) {
        Ambiguous(QStringLiteral("a click on a row the open list lies over"));
        return;
    }
    // A click on a look-up cell's own box closes its open list (the item moved to stays the
    // cell's choice, as after any click outside the list) or opens its closed one.
    if (row == m_row && column == m_column && m_columns.at(column).Kind == TModelColumn::List && m_open) {
        if (m_listOpen)
            HoldList();
        else
            OpenList();
        return;
    }
    // A click on the cursor's cell left shut (Enter on the row's last cell) opens it, its text
    // selected, as the cursor coming to it does; a click into the open cell puts the caret where
    // it lands: its text is no longer selected.
    if (row == m_row && column == m_column) {
        if (!m_open) {
            MoveTo(row, column);
            return;
        }
        m_fresh = false;
        m_caretPlaced = true;
        return;
    }
    // A value refused already is put back; a value typed is taken first.
    if (StillRefused())
        CloseEditor();
    else if (!TakeCell())
        return;
    if (row == m_row) {
        MoveTo(row, column);
        return;
    }
    if (!LeaveRow()) {
        // The cursor comes back into a look-up cell from the column the click aimed at: whether
        // its list opens again is left open.
        if (column != m_column && m_columns.at(m_column).Kind == TModelColumn::List)
            Ambiguous(QStringLiteral("a look-up cell a click on another column left refused"));
        return;
    }
    MoveTo(row, column);
}

void TCodeTableModel::ClickUnder()
{
    // An open list lies over the rows under its cell; a look-up cell's choice is the list's.
    if (m_listOpen || m_choice >= 0 || m_columns.at(m_column).Kind == TModelColumn::List) {
        Ambiguous(QStringLiteral("a click under the last row from a look-up cell"));
        return;
    }
    // The cell left shut keeps the focus on the grid: nothing happens.
    if (!m_open)
        return;
    // The cursor stays in its cell: a value typed is taken as leaving the cell takes it (one
    // refused stays, selected), and the cell opens again, its text selected.
    if (StillRefused()) {
        m_fresh = true;
        return;
    }
    if (TakeCell())
        MoveTo(m_row, m_column);
}

bool TCodeTableModel::Settle()
{
    if (!TakeCell())
        return false;
    if (!m_rows.empty() && RowEmpty(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        if (m_row >= static_cast<int>(m_rows.size()))
            m_row = std::max(static_cast<int>(m_rows.size()) - 1, 0);
    }
    return true;
}

bool TCodeTableModel::Modified() const
{
    if (m_rows.size() != m_committed.size())
        return true;
    for (const TModelRow &row : m_rows) {
        const auto stored = std::find_if(m_committed.cbegin(), m_committed.cend(),
            [&row](const TModelRow &each) { return each.Key == row.Key && !row.New; });
        if (stored == m_committed.cend() || stored->Cells != row.Cells)
            return true;
    }
    return false;
}

bool TCodeTableModel::Save()
{
    if (!Modified())
        return true;
    // The save refuses the cursor's row as leaving it does.
    if (!m_rows.empty() && !RowComplete(m_row)) {
        RefuseRow();
        return false;
    }
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        if (!RowComplete(row)) {
            Shown << QStringLiteral("Ανεπαρκή στοιχεία");
            return false;
        }
    }
    if (const QString refused = m_rules.SaveRefusal ? m_rules.SaveRefusal(m_rows) : QString(); !refused.isEmpty()) {
        Shown << refused;
        return false;
    }
    for (TModelRow &row : m_rows)
        row.New = false;
    m_committed = m_rows;
    Reread();
    return true;
}

void TCodeTableModel::Reread()
{
    if (m_rules.OrderBy < 0)
        return;
    const int key = m_row < static_cast<int>(m_rows.size()) ? m_rows.at(m_row).Key : -1;
    const int by = m_rules.OrderBy;
    std::stable_sort(m_rows.begin(), m_rows.end(),
        [by](const TModelRow &a, const TModelRow &b) { return a.Cells.at(by) < b.Cells.at(by); });
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        if (m_rows.at(row).Key == key)
            m_row = row;
    }
}

void TCodeTableModel::InsertKey()
{
    // The record window's save, which in a grid keeps the rows for the next save (OK, or a
    // close answered Yes) and starts a row.
    if (!Settle())
        return;
    if (Modified()) {
        Shown << QStringLiteral("Να καταχωρηθούν οι μεταβολές;");
        if (!m_rows.empty() && !LeaveRow())
            return;
    }
    AppendRow();
}

void TCodeTableModel::DeleteCommand()
{
    if (m_rows.empty())
        return;
    // A click on a button while a list is open only closes the list.
    if (m_listOpen) {
        HoldList();
        return;
    }
    if (!TakeCell())
        return;
    if (RowEmpty(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        MoveTo(std::max(m_row - 1, 0), FirstStop(0));
        return;
    }
    // Gone from the grid; the database loses it with the next save, as any other change.
    Shown << QStringLiteral("Να διαγραφεί η εγγραφή ;");
    m_rows.erase(m_rows.begin() + m_row);
    if (m_rows.empty()) {
        m_row = 0;
        CloseEditor();
        return;
    }
    // The row that takes the deleted one's place, from its first cell.
    MoveTo(std::min(m_row, static_cast<int>(m_rows.size()) - 1), FirstStop(0));
}

void TCodeTableModel::EscapeKey()
{
    if (m_listOpen) {
        // The list closes and the cell stays as it shows (its item, or the choice an earlier
        // list was closed with).
        m_listOpen = false;
        m_moved = false;
        m_highlight = -1;
        return;
    }
    // A typed cell is put back, and so is the choice a list was closed with (shown in the
    // cell, not yet taken): the window stays.
    if ((m_open && m_typed && m_columns.at(m_column).Kind != TModelColumn::List) || ListChoicePending()) {
        CloseEditor();
        return;
    }
    if (!Settle())
        return;
    if (Modified()) {
        Shown << QStringLiteral("Να καταχωρηθούν οι μεταβολές;");
        // "Ακύρωση": the window stays with what was typed, asked nothing more.
        if (m_stay) {
            StayAfterQuestion();
            return;
        }
    }
    if (Save())
        m_closed = true;
}

void TCodeTableModel::StayAfterQuestion()
{
    // The focus comes back into the grid, which opens its cursor's cell, its text selected.
    if (!m_rows.empty())
        MoveTo(std::min(m_row, static_cast<int>(m_rows.size()) - 1), m_column);
}

void TCodeTableModel::CancelCommand(bool yes)
{
    // A click on a button while a list is open only closes the list.
    if (m_listOpen) {
        HoldList();
        return;
    }
    // The focus leaving the cell for the button takes it: a value refused keeps the cursor
    // there, and the click is not heard.
    if (!TakeCell())
        return;
    if (Modified()) {
        Shown << QStringLiteral("Να ακυρωθούν οι μεταβολές ;");
        // Answered No: nothing changes, and the focus comes back into the cursor's cell.
        if (!yes) {
            MoveTo(m_row, m_column);
            return;
        }
    }
    // Every change since the last save goes: the rows as stored, the cursor on the row it was on
    // (the last one when that row went) from its first cell.
    m_rows = m_committed;
    Reread();
    if (m_rows.empty()) {
        m_row = 0;
        CloseEditor();
        return;
    }
    const int row = std::min(m_row, static_cast<int>(m_rows.size()) - 1);
    MoveTo(row, FirstStop(row));
}

void TCodeTableModel::EditCommand()
{
    // "Μεταβολή" changes nothing in the grid of a code table; with a cell typed into it takes the
    // cell or not by the window's state, which the rules leave open.
    if (m_open && m_typed)
        Ambiguous(QStringLiteral("Μεταβολή with a cell typed into"));
}

void TCodeTableModel::OkCommand()
{
    // A click on Αποδοχή while a list is open closes the list, its item the cell's choice,
    // and is heard: the cell takes the choice and the window saves.
    if (m_listOpen)
        HoldList();
    if (!Settle())
        return;
    if (Modified())
        Shown << QStringLiteral("Να καταχωρηθούν οι μεταβολές;");
    if (Save())
        m_closed = true;
}

void TCodeTableModel::CloseCommand(bool yes)
{
    if (!Settle())
        return;
    if (Modified()) {
        Shown << QStringLiteral("Να καταχωρηθούν οι μεταβολές;");
        if (m_stay) {
            StayAfterQuestion();
            return;
        }
        if (yes && !Save())
            return;
    }
    m_closed = true;
}
