#include "paymentmodel.h"

#include <algorithm>
#include <cmath>

TPaymentRowsModel::TPaymentRowsModel(TWindow window, TPayModes modes, const QStringList &passive,
    std::vector<QStringList> seed, bool stored, QString confirmEdit)
    : TGridModel({ { QStringLiteral("PT_CURRVALUE"), TModelColumn::Number }, { QStringLiteral("PM_CODE"), TModelColumn::Number } }),
      m_window(window), m_modes(std::move(modes)), m_stored(stored), m_confirmEdit(std::move(confirmEdit))
{
    for (const QString &field : passive)
        m_columns << TModelColumn { field, TModelColumn::Passive };
    for (const QStringList &cells : seed) {
        TModelRow row;
        row.Cells = cells;
        while (row.Cells.size() < m_columns.size())
            row.Cells << QString();
        row.Key = ++m_lastKey;
        row.New = false;
        m_rows.push_back(row);
    }
    if (m_stored)
        m_committed = m_rows;
    if (m_window == Analysis) {
        for (const QStringList &cells : seed)
            m_due += cells.value(0).toDouble();
    }
    // A new document comes with its party typed: it is changed from the start.
    m_modified = !m_stored;
    m_row = 0;
    m_column = 0;
}

QList<TGridStep::TKind> TPaymentRowsModel::Vocabulary() const
{
    QList<TGridStep::TKind> kinds { TGridStep::Type, TGridStep::Tab, TGridStep::Enter, TGridStep::Up, TGridStep::Down,
        TGridStep::Delete, TGridStep::Escape, TGridStep::Click };
    if (m_window == Receipts)
        kinds << TGridStep::Insert;
    return kinds;
}

QString TPaymentRowsModel::ValueFor(std::mt19937 &random, int serial) const
{
    Q_UNUSED(serial);
    std::uniform_int_distribution<int> percent(0, 99);
    if (m_open && m_typed)
        return {};
    if (m_column == 0 || m_rows.empty()) {
        if (percent(random) < 6)
            return QStringLiteral("x");
        return QString::number(std::uniform_int_distribution<int>(1, 60)(random));
    }
    if (m_column == 1) {
        if (!m_modes.Refused.isEmpty() && percent(random) < 15)
            return m_modes.Refused.at(std::uniform_int_distribution<int>(0, int(m_modes.Refused.size()) - 1)(random));
        return m_modes.Codes.at(std::uniform_int_distribution<int>(0, int(m_modes.Codes.size()) - 1)(random));
    }
    return {};
}

double TPaymentRowsModel::Payable() const
{
    double sum = 0;
    for (const TModelRow &row : m_rows) {
        if (!row.Cells.at(1).isEmpty())
            sum += row.Cells.at(0).toDouble();
    }
    return sum;
}

QString TPaymentRowsModel::Refusal(int row, int column, const QString &text) const
{
    const QString own = TGridModel::Refusal(row, column, text);
    if (!own.isEmpty() || column != 1)
        return own;
    return m_modes.Codes.contains(Normalised(1, text)) ? QString() : QStringLiteral("τρόπος πληρωμής");
}

bool TPaymentRowsModel::Walks(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return column == 0;
    // Only the amount until it is typed; then its mode and the cells after it.
    return column == 0 || !m_rows.at(row).Cells.at(0).isEmpty();
}

void TPaymentRowsModel::Edited()
{
    // The first change of a stored document asks whether it may be changed (answered Yes).
    if (!m_confirmEdit.isEmpty() && !m_confirmed) {
        Shown << m_confirmEdit;
        m_confirmed = true;
    }
    m_modified = true;
}

bool TPaymentRowsModel::WithoutMode(int row) const
{
    return m_window == Analysis && row >= 0 && row < static_cast<int>(m_rows.size())
           && !m_rows.at(row).Cells.at(0).isEmpty() && m_rows.at(row).Cells.at(1).isEmpty();
}

bool TPaymentRowsModel::FooterKey(bool accepts)
{
    if (!m_footer)
        return false;
    if (accepts)
        Save();
    else
        Ambiguous(QStringLiteral("a key in the footer of the analysis"));
    return true;
}

void TPaymentRowsModel::AppendRow()
{
    if (!m_rows.empty() && WithoutMode(m_row))
        Ambiguous(QStringLiteral("a row left without its mode"));
    // The row the cursor leaves for the new one is posted.
    if (!m_rows.empty())
        m_rows[m_row].New = false;
    TModelRow row;
    for (int column = 0; column < m_columns.size(); ++column)
        row.Cells << QString();
    // The analysis proposes what is left to pay in the first cash mode.
    const double rest = std::round((m_due - Payable()) * 100) / 100;
    if (m_window == Analysis && std::fabs(rest) > 0.0001) {
        row.Cells[0] = QString::number(rest);
        row.Cells[1] = m_modes.Codes.first();
    }
    row.Key = ++m_lastKey;
    m_rows.push_back(row);
    m_row = static_cast<int>(m_rows.size()) - 1;
    m_column = 0;
    m_dirty = false;
    CloseEditor();
}

void TPaymentRowsModel::TypeText(const QString &text)
{
    if (FooterKey(false))
        return;
    Edited();
    // A key on the empty lines starts the first row and goes into its amount.
    if (m_rows.empty())
        AppendRow();
    // In the analysis a key typed into a posted row puts it in edit, refused or not, until it
    // is posted again: Escape then puts it back, even unchanged, and the focus stays.
    if (m_window == Analysis && !m_rows.at(m_row).New && !m_dirty) {
        m_held = m_rows.at(m_row).Cells;
        m_dirty = true;
    }
    TGridModel::TypeText(text);
}

bool TPaymentRowsModel::Take()
{
    if (!m_open || !m_typed) {
        CloseEditor();
        return true;
    }
    const int column = m_column;
    const QString before = m_rows.at(m_row).Cells.at(column);
    if (!TakeCell())
        return false;
    TModelRow &row = m_rows[m_row];
    if (column == 0 && row.Cells.at(1).isEmpty() && !m_modes.Codes.isEmpty() && m_window == Receipts) {
        // The side's first mode; the window posts the row, which is still the one being typed.
        row.Cells[1] = m_modes.Codes.first();
        row.New = false;
        m_typedRow = m_row;
        m_dirty = false;
    } else if (column == 1 && m_window == Analysis && before == row.Cells.at(column)) {
        // The analysis posts a row as its mode changes: the same code again leaves a new row
        // being typed (Escape drops it) and a posted one being edited (Escape puts it back).
    } else if (column == 1) {
        // A code given ends the typing of a row the window posted with its proposed mode; one
        // that changes the mode posts the row (the same code again leaves a row being edited so).
        if (m_typedRow == m_row)
            m_typedRow = -1;
        row.New = false;
        if (before != row.Cells.at(column))
            m_dirty = false;
    } else if (before != row.Cells.at(column)) {
        if (!m_dirty) {
            m_held = row.Cells;
            m_held[column] = before;
        }
        m_dirty = true;
    }
    return true;
}

void TPaymentRowsModel::Leave(int row, int column)
{
    if (m_row != row && WithoutMode(m_row))
        Ambiguous(QStringLiteral("a row left without its mode"));
    if (m_row != row && RowEmpty(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        if (row > m_row)
            --row;
    } else if (m_row != row) {
        // Posted as the cursor leaves it.
        m_rows[m_row].New = false;
    }
    if (m_row != row)
        m_typedRow = -1;
    m_dirty = false;
    m_row = std::clamp(row, 0, std::max(static_cast<int>(m_rows.size()) - 1, 0));
    // The cursor keeps its column, where the row it goes to opens it.
    m_column = column;
    if (!Walks(m_row, m_column))
        m_column = FirstStop(m_row);
    CloseEditor();
}

void TPaymentRowsModel::TabKey()
{
    if (FooterKey(true))
        return;
    if (m_rows.empty()) {
        Edited();
        AppendRow();
        return;
    }
    if (!Take())
        return;
    const int next = NextStop(m_row, m_column, 1);
    if (next >= 0) {
        m_column = next;
        CloseEditor();
        return;
    }
    const bool last = m_row == static_cast<int>(m_rows.size()) - 1;
    if (last && RowEmpty(m_row))
        return;
    if (last) {
        m_typedRow = -1;
        m_dirty = false;
        AppendRow();
    } else {
        Leave(m_row + 1, FirstStop(m_row + 1));
    }
}

void TPaymentRowsModel::EnterKey()
{
    // On the footer Enter moves on to the next box (Enter walks as Tab, Tab acts as Enter).
    if (FooterKey(false))
        return;
    TabKey();
}

void TPaymentRowsModel::DownKey()
{
    if (FooterKey(false))
        return;
    if (m_rows.empty()) {
        Edited();
        AppendRow();
        return;
    }
    if (!Take())
        return;
    const bool last = m_row == static_cast<int>(m_rows.size()) - 1;
    if (last && RowEmpty(m_row))
        return;
    if (last) {
        m_typedRow = -1;
        m_dirty = false;
        AppendRow();
    } else {
        Leave(m_row + 1, m_column);
    }
}

void TPaymentRowsModel::UpKey()
{
    if (FooterKey(false))
        return;
    if (m_rows.empty())
        return;
    if (!Take() || m_row == 0)
        return;
    Leave(m_row - 1, m_column);
}

void TPaymentRowsModel::ClickCell(int row, int column)
{
    // A click on a cell brings the focus back to the grid.
    m_footer = false;
    ClickRowCell(row, column, false, [this] { return Take(); }, [this](int to, int at) { Leave(to, at); });
}

void TPaymentRowsModel::DeleteCommand()
{
    if (FooterKey(false))
        return;
    if (m_rows.empty())
        return;
    CloseEditor();
    if (!m_rows.at(m_row).New)
        Edited();
    m_rows.erase(m_rows.begin() + m_row);
    m_typedRow = -1;
    m_dirty = false;
    m_row = std::min(m_row, std::max(static_cast<int>(m_rows.size()) - 1, 0));
    m_column = FirstStop(m_row);
}

void TPaymentRowsModel::EscapeKey()
{
    if (!m_focused || FooterKey(false))
        return;
    // The row being typed is put back: the open cell closes unread, a row changed gets back
    // what it held, a new row goes, and so does one the window posted with its proposed mode.
    const bool typed = m_open && m_typed;
    CloseEditor();
    if (m_rows.empty()) {
        // Nothing typed closes the window; a party typed sends the focus to the OK button
        // (the analysis: to its footer).
        if (!m_modified)
            m_closed = true;
        else if (m_window == Analysis)
            m_footer = true;
        else
            m_focused = false;
        return;
    }
    if (m_rows.at(m_row).New) {
        // Dropped, the row leaves nothing held to put back: a second Escape finds the row
        // the cursor lands on as it stands.
        m_rows.erase(m_rows.begin() + m_row);
        m_row = std::max(m_row - 1, 0);
        m_dirty = false;
        return;
    }
    if (m_dirty) {
        // A row changed gets back what it held.
        m_rows[m_row].Cells = m_held;
        m_dirty = false;
        return;
    }
    if (typed)
        return;
    if (m_typedRow == m_row) {
        // Deleted as the delete command deletes: the cursor goes to the amount of the row it lands on.
        m_rows.erase(m_rows.begin() + m_row);
        m_typedRow = -1;
        m_row = std::max(m_row - 1, 0);
        m_column = FirstStop(m_row);
        return;
    }
    // Nothing to put back: the cursor goes to the last row, and from there to the OK button;
    // the analysis, a dialog, sends the focus on to its footer from any row.
    if (m_window == Analysis)
        m_footer = true;
    else if (m_row == static_cast<int>(m_rows.size()) - 1)
        m_focused = false;
    else
        m_row = static_cast<int>(m_rows.size()) - 1;
}

bool TPaymentRowsModel::Save()
{
    if (!Take())
        return false;
    // The lines are left: an empty new row goes, and so does one without its mode.
    if (!m_rows.empty() && (RowEmpty(m_row) || WithoutMode(m_row))) {
        m_rows.erase(m_rows.begin() + m_row);
        m_row = std::max(m_row - 1, 0);
    }
    // The analysis closes without rows as well: the document is then paid by nothing.
    if (m_rows.empty() && m_window == Receipts) {
        Shown << QStringLiteral("Δεν υπάρχουν κινήσεις στο παραστατικό");
        return false;
    }
    m_committed = m_rows;
    for (TModelRow &row : m_committed)
        row.New = false;
    m_closed = true;
    return true;
}

void TPaymentRowsModel::InsertKey()
{
    // The record window's save, then a new document; an untouched stored document is left
    // for the new one as it stands.
    if (!m_modified && !(m_open && m_typed)) {
        m_closed = true;
        return;
    }
    Save();
}

void TPaymentRowsModel::OkCommand()
{
    if (!m_modified && !m_open && m_stored)
        return;
    Save();
}

void TPaymentRowsModel::CloseCommand(bool yes)
{
    // The analysis asks nothing: closed, it keeps its rows as Αποδοχή does.
    if (m_window == Analysis) {
        Save();
        return;
    }
    if (yes) {
        // A new document without rows cannot be saved: the close then drops it (answered Yes).
        if (!Save() && !m_stored && m_rows.empty())
            m_closed = true;
        return;
    }
    // No: nothing is saved, the cell being typed included.
    m_closed = true;
}
