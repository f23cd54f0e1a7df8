#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

// The model pictures of a per-model dialog: one per device family, all hidden
// until the dialog shows the one of the holder's model code. Decoration only.
class TModelPictures
{
public:
    // The panel that holds the pictures, owned by the dialog's layout.
    explicit TModelPictures(QWidget *panel) : m_panel(panel) {}
    // A hidden picture named name for the model codes.
    QLabel *Add(const QString &name, std::initializer_list<int> codes);
    // Shows the picture of a model code and hides the others; false when none fits.
    bool Show(int modelCode);
    QLabel *Find(const QString &name) const;

private:
    struct TPicture
    {
        QLabel *Label;
        QList<int> Codes;
    };
    QWidget *m_panel;
    QList<TPicture> m_pictures;
};

// Bytes of a device configuration string as the per-model dialogs read and write them.
namespace ModelBytes {
// Extends with zero bytes to at least length bytes.
void Extend(QByteArray &params, int length);
// The byte at a position; 0 beyond the end.
quint8 At(const QByteArray &params, int position);
struct TByte
{
    int Position;
    quint8 Value;
};
// Whether any of the model's bytes differs from the string; with store set
// they are written into it (extended with zero bytes as needed).
bool Store(QByteArray &params, std::initializer_list<TByte> bytes, bool store);
} // namespace ModelBytes
