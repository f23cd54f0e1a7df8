/*
 * Builds the two add-on sections as child buttons and keeps the chosen marks in m_lists, from
 * which the line's text is made. ShowLine derives the lists from the stored records and has Build
 * replace the buttons; a click or a direct call reaches ToggleKey, which flips the list entry and
 * recolours its key without a rebuild. SetRecords and SetScale only store their values, so they
 * take effect with the next ShowLine.
 */
#include "TRetailAddOnScreen.h"

#include <pos/setup/TouchKeyButton.h>

#include <cmath>

namespace {

// Halves to the even integer.
int Round(double value)
{
    return int(std::nearbyint(value));
}

constexpr int HeaderExtrasColor = 0xFF0000;  // blue
constexpr int HeaderRemovalsColor = 206;     // red

} // namespace

TRetailAddOnScreen::TRetailAddOnScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AddOnScreen"));
    setAutoFillBackground(true);
}

TRetailAddOnScreen::~TRetailAddOnScreen() = default;

void TRetailAddOnScreen::SetRecords(std::vector<TAddOnRecord> records)
{
    m_records = std::move(records);
}

void TRetailAddOnScreen::SetScale(double fx, double fy, int windowWidth)
{
    m_fx = fx;
    m_fy = fy;
    m_windowWidth = windowWidth;
}

void TRetailAddOnScreen::ShowLine(qint32 group, qint32 kind, const QByteArray &addOns, bool itemCode)
{
    m_pending = false;
    m_itemCode = itemCode;
    m_lists = AddOnListsOfLine(m_records, group, kind, addOns);
    Build();
}

TTouchKeyButton *TRetailAddOnScreen::KeyOf(qint32 tag) const
{
    for (TTouchKeyButton *key : m_keys) {
        // Headers carry tag 0, so a search for 0 must find nothing rather than the first header.
        if (tag != 0 && key->property("Tag").toInt() == tag)
            return key;
    }
    return nullptr;
}

void TRetailAddOnScreen::ToggleKey(qint32 tag)
{
    TTouchKeyButton *key = KeyOf(tag);
    if (!m_itemCode || !key)
        return;
    // Set by the toggle itself, not by a comparison: choosing an add-on and dropping it again
    // still counts as pending until ShowLine or ClearPendingChanges.
    m_pending = true;
    const bool chosen = m_lists.Toggle(tag);
    key->SetKeyColor(chosen ? AddOnChosenColor : AddOnFreeColor);
    key->update();
    Q_EMIT AddOnToggled(tag, chosen);
}

QSize TRetailAddOnScreen::sizeHint() const
{
    return {4 * Round(96 * m_fx) + 8, m_top + 4};
}

void TRetailAddOnScreen::Build()
{
    // The old buttons are children of this widget and would stay visible under the new ones if
    // only the vector were cleared.
    for (TTouchKeyButton *key : m_keys)
        delete key;
    m_keys.clear();
    m_count = 0;
    m_top = 4;
    const QString name = m_lists.GroupName.isEmpty() ? QString() : QStringLiteral("(") + m_lists.GroupName + u')';
    AddHeader(tr("ΠΡΟΣΘΕΤΑ ") + name, HeaderExtrasColor);
    for (const TAddOnRecord &extra : m_lists.Extras)
        AddKey(extra, extra.Id, 0);
    // The removals start on a new row under their own header.
    m_count = AddOnSecondSectionStart(m_count);
    // Headers follow m_top while keys are placed by their number, and the two must agree. With
    // five extras and 48-pixel rows the last key ends at 132, this header covers 137 to 166, and
    // the first removal, key 9, starts at 170.
    m_top += 4;
    AddHeader(tr("ΑΦΑΙΡΟΥΜΕΝΑ ") + name, HeaderRemovalsColor);
    for (const TAddOnRecord &removal : m_lists.Removals)
        AddKey(removal, -removal.Id, 36);
    setMinimumSize(sizeHint());
    updateGeometry();
}

void TRetailAddOnScreen::AddHeader(const QString &caption, int color)
{
    auto *header = new TTouchKeyButton(this);
    header->setText(caption);
    header->setEnabled(false);
    header->SetKeyColor(color);
    header->SetFontColor(0xFFFFFF);
    header->SetCornerPercent(33);
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    // At least 1, because QFont does not accept a point size of zero or less.
    font.setPointSize(std::max(1, Round(11.0 * m_windowWidth / 1024)));
    header->setFont(font);
    header->setGeometry(4, m_top, 4 * Round(96 * m_fx), 30);
    header->setProperty("Tag", 0);
    header->show();
    m_top = header->geometry().bottom() + 1;
    m_keys.push_back(header);
}

void TRetailAddOnScreen::AddKey(const TAddOnRecord &record, qint32 tag, int offset)
{
    // Counted before placing, since AddOnKeyRect numbers keys from 1.
    ++m_count;
    auto *key = new TTouchKeyButton(this);
    key->setText(record.Description);
    key->SetKeyColor(record.Chosen ? AddOnChosenColor : AddOnFreeColor);
    key->SetFontColor(0xFFFFFF);
    key->SetCornerPercent(15);
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPointSize(std::max(1, Round(8.0 * m_windowWidth / 1024)));
    key->setFont(font);
    key->setGeometry(AddOnKeyRect(m_count, offset, Round(96 * m_fx), Round(48 * m_fy)));
    key->setProperty("Tag", tag);
    connect(key, &QAbstractButton::clicked, this, [this, tag] { ToggleKey(tag); });
    key->show();
    m_top = key->geometry().bottom() + 1;
    m_keys.push_back(key);
}
