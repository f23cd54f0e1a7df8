#pragma once

#include <core/forms/ModlFrm.h>

#include <QList>
#include <QPixmap>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

// The program-wide shortcut pictures; the kinds of the table of openable forms
// (0 to 9) index the first ten.
const QList<QPixmap> &ShortcutList();

// "Επεξεργασία Συντόμευσης": the name of a shortcut, its form (the list is
// enabled only when the caller allows it) and its icon picked from a grid.
class TShortCutForm final : public T_ModalForm
{
    Q_OBJECT
public:
    // Longest shortcut name stored in SHORTCUTS.
    static constexpr int MaxNameLength = 39;

    explicit TShortCutForm(QWidget *parent = nullptr);

    // "Όνομα συντόμευσης".
    QLineEdit *ShortcutEdt;
    // "Φόρμα": the captions of the table of openable forms in id order.
    QComboBox *ListFormCBox;
    // 33 x 33 preview of the chosen icon.
    QLabel *ShortcutImage;
    QScrollArea *IconBox;

    // Chosen form id (1..83) and icon index.
    int FormId() const { return m_formId; }
    void SetFormId(int id);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    QString ShortcutName() const;
    void SetShortcutName(const QString &name);
    // Lets the user choose the form (disabled by default).
    void SetFormListEnabled(bool enabled);
    // The pictures offered; ShortcutList() unless set.
    void SetImageList(const QList<QPixmap> &images);
    const QList<QPixmap> &ImageList() const { return m_images; }

protected:
    void FormCreate() override;

private:
    void layoutIcons();
    void formChosen(int listIndex);

    QList<QPixmap> m_images;
    int m_formId = 1;
    int m_imageIndex = 0;
};
