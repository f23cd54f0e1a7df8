#pragma once

#include "scansource.h"

#include <QList>
#include <QString>

#include <functional>

// One scanner as SANE lists it: the name to open it by and the text shown.
struct TSaneDevice
{
    QString name;
    QString label;
};

// The scanning source of this platform: the user chooses one of the scanners
// SANE lists and one image is acquired from it. When no scanner answers, the
// fallback source (the file picker) acquires the image instead.
class TSaneScanSource final : public TScanSource
{
public:
    // Picks the device to scan from; nothing when the user cancels.
    using Chooser = std::function<std::optional<QString>(const QList<TSaneDevice> &, QWidget *)>;

    // Without a chooser the user picks from a list; a single scanner is taken as is.
    explicit TSaneScanSource(TScanSource &fallback, Chooser chooser = {});

    std::optional<QImage> Acquire(QWidget *parent) override;

    // The scanners SANE finds now (its configuration is read again each time).
    static QList<TSaneDevice> Devices();

    // One image scanned from the device with its current settings; a null image
    // and the reason in error when the device fails.
    static QImage AcquireFrom(const QString &device, QString *error = nullptr);

private:
    TScanSource &m_fallback;
    Chooser m_chooser;
};
