/*
 * Shows one picture in a scrolling frame and converts between it and bitmap bytes. Pictures arrive
 * as stored bytes or through the file button, which asks PickFile for a name and hands it to
 * LoadFile; BitmapBytes gives back what is shown at that moment.
 */
#include "CrIconForm.h"

#include <core/picture/image.h>
#include <core/picture/picture.h>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TCrIconForm::TCrIconForm(QWidget *parent)
    : T_ModalForm(parent)
    , Image(new TImage)
    , FileBtn(new QPushButton(tr("Αρχείο εικόνας..."), PanClient))
{
    setObjectName(QStringLiteral("CrIconForm"));
    setWindowTitle(tr("Παράμετροι Νομισμάτων"));
    Image->setObjectName(QStringLiteral("Image"));
    FileBtn->setObjectName(QStringLiteral("FileBtn"));
    auto *frame = new QScrollArea(PanClient);
    frame->setWidget(Image);
    frame->setMinimumSize(240, 160);
    auto *layout = new QVBoxLayout(PanClient);
    auto *row = new QHBoxLayout;
    row->addWidget(FileBtn);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(frame, 1);
    // Held in a member so that another function can stand in for the dialog; FileBtnClick treats
    // an unset one as a cancelled choice.
    PickFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, tr("Αρχείο εικόνας"), QString(), tr("Εικόνες (*.bmp)"));
    };
    connect(FileBtn, &QPushButton::clicked, this, &TCrIconForm::FileBtnClick);
}

TCrIconForm::~TCrIconForm() = default;

void TCrIconForm::SetPictureBytes(const QByteArray &bytes)
{
    QImage image;
    if (!bytes.isEmpty() && image.loadFromData(bytes))
        Image->SetPicture(TPicture(TPicture::Kind::Bitmap, image));
    else
        Image->ClearPicture();
    // The scroll area leaves its widget's size alone by default, so the image has to take the new
    // picture's size itself or the scroll range would stay that of the former one.
    Image->adjustSize();
}

QByteArray TCrIconForm::BitmapBytes() const
{
    const TPicture &picture = Image->Picture();
    if (picture.isEmpty())
        return {};
    return TPicture(TPicture::Kind::Bitmap, picture.image()).SaveToBytes();
}

bool TCrIconForm::LoadFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // Read into a local image first, so a failed read leaves the shown picture untouched, whereas
    // unreadable bytes in SetPictureBytes clear it.
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    Image->SetPicture(TPicture(TPicture::Kind::Bitmap, image));
    Image->adjustSize();
    return true;
}

void TCrIconForm::FileBtnClick()
{
    const QString fileName = PickFile ? PickFile(this) : QString();
    if (!fileName.isEmpty())
        LoadFile(fileName);
}
