#include "linesmodel.h"

#include <algorithm>
#include <cmath>

namespace {

enum TLineColumn
{
    Barcode,
    Quantity,
    Price,
    Discount,
    Value,
};

} // namespace

TDocumentLinesModel::TDocumentLinesModel(QList<TLineItem> items, QStringList refused)
    : TGridModel({ { QStringLiteral("IT_BARCODE"), TModelColumn::Text, 25 },
          { QStringLiteral("IS_QUANT"), TModelColumn::Number }, { QStringLiteral("IS_PRICE"), TModelColumn::Number },
          { QStringLiteral("IS_DISCP"), TModelColumn::Number }, { QStringLiteral("LINEVAL"), TModelColumn::Passive } }),
      m_items(std::move(items)), m_refused(std::move(refused))
{
}

QList<TGridStep::TKind> TDocumentLinesModel::Vocabulary() const
{
    return { TGridStep::Type, TGridStep::Tab, TGridStep::Enter, TGridStep::Up, TGridStep::Down, TGridStep::Insert,
        TGridStep::Delete, TGridStep::Escape, TGridStep::Click, TGridStep::ClickUnder };
}

QString TDocumentLinesModel::ValueFor(std::mt19937 &random, int serial) const
{
    Q_UNUSED(serial);
    if (m_open && m_typed)
        return {};
    std::uniform_int_distribution<int> percent(0, 99);
    if (m_rows.empty() || m_column == Barcode) {
        // Now and then a code of no item, or a price typed where a barcode goes.
        if (percent(random) < 15) {
            const QStringList refused = m_refused + QStringList { QString::number(percent(random) % 9 + 2) };
            return refused.at(std::uniform_int_distribution<int>(0, int(refused.size()) - 1)(random));
        }
        return m_items.at(std::uniform_int_distribution<int>(0, int(m_items.size()) - 1)(random)).Barcode;
    }
    if (m_column == Value)
        return {};
    if (percent(random) < 8)
        return QStringLiteral("x");
    if (m_column == Discount)
        return QString::number(std::uniform_int_distribution<int>(0, 50)(random));
    return QString::number(std::uniform_int_distribution<int>(1, 20)(random));
}

double TDocumentLinesModel::Payable() const
{
    double sum = 0;
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        if (!HasItem(row))
            continue;
        const QStringList &cells = m_rows.at(row).Cells;
        const double value = cells.at(Quantity).toDouble() * cells.at(Price).toDouble()
                             * (1 - cells.at(Discount).toDouble() / 100);
        sum += std::round(value * 100) / 100;
    }
    return sum;
}

bool TDocumentLinesModel::HasItem(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) && !m_rows.at(row).Cells.at(Barcode).isEmpty();
}

QString TDocumentLinesModel::Refusal(int row, int column, const QString &text) const
{
    if (column != Barcode)
        return TGridModel::Refusal(row, column, text);
    const QString code = text.trimmed();
    const bool found = std::any_of(m_items.cbegin(), m_items.cend(),
        [&code](const TLineItem &item) { return item.Barcode.compare(code, Qt::CaseInsensitive) == 0; });
    return found ? QString() : QStringLiteral("no item %1").arg(code);
}

bool TDocumentLinesModel::Walks(int row, int column) const
{
    // A line without item takes only its barcode.
    return column == Barcode || HasItem(row);
}

bool TDocumentLinesModel::Take()
{
    if (!m_open || !m_typed) {
        CloseEditor();
        return true;
    }
    const int column = m_column;
    const QString typed = m_text.trimmed();
    // A value offered to a stored line puts it in edit, taken or refused, the one it had or
    // another: the line is written (a barcode chooses its item again), and a value refused and
    // put back leaves it in edit. Escape then posts it.
    if (!m_rows.at(m_row).New)
        m_dirty = true;
    if (!TakeCell())
        return false;
    TModelRow &row = m_rows[m_row];
    if (column == Barcode) {
        // The item chosen, again over the same one: quantity 1, its price, no discount.
        for (const TLineItem &item : std::as_const(m_items)) {
            if (item.Barcode.compare(typed, Qt::CaseInsensitive) == 0) {
                row.Cells[Barcode] = item.Barcode;
                row.Cells[Price] = Normalised(Price, item.Price);
            }
        }
        row.Cells[Quantity] = QStringLiteral("1");
        row.Cells[Discount] = QStringLiteral("0");
    }
    return true;
}

void TDocumentLinesModel::AppendLine()
{
    if (!m_rows.empty())
        m_rows[m_row].New = false;
    TModelRow row;
    for (int column = 0; column < m_columns.size(); ++column)
        row.Cells << QString();
    m_rows.push_back(row);
    m_row = static_cast<int>(m_rows.size()) - 1;
    m_column = Barcode;
    m_dirty = false;
    CloseEditor();
}

void TDocumentLinesModel::Leave(int row, int column)
{
    if (m_row != row && !HasItem(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        if (row > m_row)
            --row;
    } else if (m_row != row) {
        m_rows[m_row].New = false;
    }
    if (m_row != row)
        m_dirty = false;
    m_row = std::clamp(row, 0, std::max(static_cast<int>(m_rows.size()) - 1, 0));
    // The cursor keeps its column where the line it goes to opens it.
    m_column = Walks(m_row, column) ? column : Barcode;
    CloseEditor();
}

void TDocumentLinesModel::LeaveLines()
{
    CloseEditor();
    if (m_rows.empty())
        return;
    if (!HasItem(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        m_row = std::max(m_row - 1, 0);
        m_column = Barcode;
    } else {
        m_rows[m_row].New = false;
    }
    m_dirty = false;
}

bool TDocumentLinesModel::Unfocused()
{
    // Keys given with the focus outside the lines go where it is (the footer's discount).
    if (!m_focused)
        Ambiguous(QStringLiteral("keys outside the lines"));
    return !m_focused;
}

void TDocumentLinesModel::TypeText(const QString &text)
{
    if (Unfocused())
        return;
    // A key on the empty lines starts the first line and goes into its barcode.
    if (m_rows.empty())
        AppendLine();
    TGridModel::TypeText(text);
}

void TDocumentLinesModel::TabKey()
{
    if (Unfocused())
        return;
    if (m_rows.empty()) {
        Ambiguous(QStringLiteral("Tab on the empty lines"));
        return;
    }
    if (!Take())
        return;
    if (!HasItem(m_row)) {
        Ambiguous(QStringLiteral("a walk from a line without item"));
        return;
    }
    const int next = NextStop(m_row, m_column, 1);
    if (next >= 0) {
        m_column = next;
        CloseEditor();
        return;
    }
    if (m_row == static_cast<int>(m_rows.size()) - 1)
        AppendLine();
    else
        Leave(m_row + 1, Barcode);
}

void TDocumentLinesModel::EnterKey()
{
    if (Unfocused())
        return;
    // Enter on the empty lines starts the first line.
    if (m_rows.empty()) {
        AppendLine();
        return;
    }
    TabKey();
}

void TDocumentLinesModel::DownKey()
{
    if (Unfocused())
        return;
    if (m_rows.empty()) {
        Ambiguous(QStringLiteral("Down on the empty lines"));
        return;
    }
    if (!Take())
        return;
    if (m_row < static_cast<int>(m_rows.size()) - 1) {
        Leave(m_row + 1, m_column);
        return;
    }
    // The last line starts the next, unless it has no item.
    if (HasItem(m_row))
        AppendLine();
    else
        CloseEditor();
}

void TDocumentLinesModel::UpKey()
{
    if (Unfocused())
        return;
    if (m_rows.empty())
        return;
    if (!Take())
        return;
    if (m_row == 0) {
        CloseEditor();
        return;
    }
    Leave(m_row - 1, m_column);
}

void TDocumentLinesModel::ClickCell(int row, int column)
{
    const bool focusing = !m_focused;
    m_focused = true;
    ClickRowCell(row, column, focusing, [this] { return Take(); }, [this](int to, int at) { Leave(to, at); });
}

void TDocumentLinesModel::ClickUnder()
{
    // From the footer the click enters the grid, which the rules leave open here.
    if (!m_focused) {
        Ambiguous(QStringLiteral("a click under the last line from outside the grid"));
        return;
    }
    // The cursor stays in its cell: a value typed is taken as leaving the cell takes it (one
    // refused stays, selected), and the next key replaces the cell.
    if (StillRefused()) {
        m_fresh = true;
        return;
    }
    if (Take())
        CloseEditor();
}

void TDocumentLinesModel::DeleteCommand()
{
    if (Unfocused())
        return;
    if (m_rows.empty())
        return;
    CloseEditor();
    m_rows.erase(m_rows.begin() + m_row);
    m_dirty = false;
    m_row = std::min(m_row, std::max(static_cast<int>(m_rows.size()) - 1, 0));
    // The cursor keeps its column where the line it comes to opens it, as on any move.
    m_column = Walks(m_row, m_column) ? m_column : Barcode;
}

void TDocumentLinesModel::EscapeKey()
{
    if (Unfocused())
        return;
    // A typed cell is put back; a line without item goes with its barcode.
    const bool typed = m_open && m_typed;
    CloseEditor();
    if (typed && !HasItem(m_row)) {
        m_rows.erase(m_rows.begin() + m_row);
        m_row = std::max(m_row - 1, 0);
        m_column = Barcode;
        return;
    }
    if (m_rows.empty()) {
        m_focused = false;
        return;
    }
    // Typing into a stored line put it in edit.
    if (typed && !m_rows.at(m_row).New)
        m_dirty = true;
    const bool last = m_row == static_cast<int>(m_rows.size()) - 1;
    if (HasItem(m_row) && m_rows.at(m_row).New) {
        AppendLine();
    } else if (HasItem(m_row) && m_dirty) {
        m_dirty = false;
    } else if (HasItem(m_row) && !last) {
        Leave(static_cast<int>(m_rows.size()) - 1, m_column);
    } else {
        LeaveLines();
        m_focused = false;
    }
}

bool TDocumentLinesModel::Save(TSaveBy by)
{
    // A value refused keeps the document open on it, a code of no item on a line without item
    // too: the cursor stays in its cell, so the line is not left.
    if (!Take())
        return false;
    LeaveLines();
    if (by == ByOk)
        m_focused = false;
    if (m_rows.empty()) {
        // A document without lines is not saved; closed, it is cancelled.
        if (by == ByClose)
            m_closed = true;
        else
            Shown << QStringLiteral("Δεν υπάρχουν κινήσεις στο παραστατικό");
        return false;
    }
    m_committed = m_rows;
    for (int i = 0; i < static_cast<int>(m_committed.size()); ++i)
        m_committed[i].Key = i + 1;
    m_closed = true;
    return true;
}

void TDocumentLinesModel::InsertKey()
{
    if (Unfocused())
        return;
    Save(ByInsert);
}

void TDocumentLinesModel::OkCommand()
{
    Save(ByOk);
}

void TDocumentLinesModel::CloseCommand(bool yes)
{
    // Yes takes the cell being typed first: a value it refuses keeps the window open on it.
    if (yes) {
        Save(ByClose);
        return;
    }
    // No: nothing is saved, a refused cell included.
    m_closed = true;
}
