#pragma once

#include <core/forms/ModlFrm.h>

#include <QByteArray>
#include <QString>

#include <functional>

class QPushButton;
class TImage;

// "Παράμετροι Νομισμάτων": the picture of a currency. The user picks a bitmap
// file; a file that cannot be read leaves the picture as it was. The picture is
// kept as a bitmap.
class TCrIconForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TCrIconForm(QWidget *parent = nullptr);
    ~TCrIconForm() override;

    // Shows the stored picture bytes (nothing for empty or unreadable ones).
    void SetPictureBytes(const QByteArray &bytes);
    // The picture as bitmap bytes; empty without a picture.
    QByteArray BitmapBytes() const;
    // Loads a picture file into the picture; false, the picture unchanged, when it cannot be read.
    bool LoadFile(const QString &fileName);
    // The file button: asks for a file and loads it.
    void FileBtnClick();

    // Asks for a bitmap file; empty when the user cancels. Tests replace it.
    std::function<QString(QWidget *parent)> PickFile;

    TImage *Image;
    QPushButton *FileBtn;
};
