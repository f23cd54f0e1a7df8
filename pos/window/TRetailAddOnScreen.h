#pragma once

#include "TRetailAddOns.h"

#include <QWidget>

#include <vector>

class TTouchKeyButton;

// The add-on screen of the touch sales window: in the item-key column, under a
// blue header "ΠΡΟΣΘΕΤΑ (group)" one key per add-on of the line's group, under a
// red header "ΑΦΑΙΡΟΥΜΕΝΑ (group)" the same add-ons as removals; a key toggles
// between grey (not chosen) and green (chosen). The host shows it in place of
// its item keys for request 102 (engine state 22): SetRecords once with the
// add-on rows of the set-up, SetScale with the window's screen factors, then
// ShowLine for the current sale line; it writes AddOnText() into the line when
// the engine asks (request 101) and asks before leaving a line with
// PendingChanges().
class TRetailAddOnScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit TRetailAddOnScreen(QWidget *parent = nullptr);
    ~TRetailAddOnScreen() override;

    void SetRecords(std::vector<TAddOnRecord> records);
    // fx, fy: the window's screen factors; windowWidth its width (fonts scale by
    // windowWidth / 1024).
    void SetScale(double fx, double fy, int windowWidth);

    // Shows the screen of a line of group (IF13_ID of its item), kind and add-on
    // text; itemCode false for a line without an item code (keys then do nothing).
    void ShowLine(qint32 group, qint32 kind, const QByteArray &addOns, bool itemCode = true);
    // The chosen add-ons as the line's IS_ADDONS text.
    QByteArray AddOnText() const { return m_lists.Text(); }
    const TAddOnLists &Lists() const { return m_lists; }
    bool PendingChanges() const { return m_pending; }
    void ClearPendingChanges() { m_pending = false; }

    // The keys of the screen in order (headers first of their section); a key's
    // tag is its property "Tag" (IF_ID of an extra, -IF_ID of a removal; 0 a header).
    const std::vector<TTouchKeyButton *> &Keys() const { return m_keys; }
    TTouchKeyButton *KeyOf(qint32 tag) const;
    // Toggles the add-on of tag as a click on its key does.
    void ToggleKey(qint32 tag);

    QSize sizeHint() const override;

Q_SIGNALS:
    // A key was toggled: the line's add-ons changed.
    void AddOnToggled(qint32 tag, bool chosen);

private:
    void Build();
    void AddHeader(const QString &caption, int color);
    void AddKey(const TAddOnRecord &record, qint32 tag, int offset);

    std::vector<TAddOnRecord> m_records;
    TAddOnLists m_lists;
    std::vector<TTouchKeyButton *> m_keys;
    double m_fx = 1.0;
    double m_fy = 1.0;
    int m_windowWidth = 1024;
    int m_top = 4;
    int m_count = 0;
    bool m_pending = false;
    bool m_itemCode = true;
};

// Windows colour numbers of the add-on keys.
constexpr int AddOnChosenColor = 0x8000;     // green
constexpr int AddOnFreeColor = 10526880;     // grey
