/*
 * Keeps one replaceable sound player in a function-local static that starts as the bell.
 */
#include "SoundPlayer.h"

#include <QApplication>

namespace {
class BellSoundPlayer final : public SoundPlayer
{
public:
    void Play(const QString &soundFile) override
    {
        Q_UNUSED(soundFile);
        // beep belongs to QApplication; without one the cast gives null and the sound is skipped.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::beep();
    }
    void Stop() override {}
};

std::unique_ptr<SoundPlayer> &installedPlayer()
{
    static std::unique_ptr<SoundPlayer> player = std::make_unique<BellSoundPlayer>();
    return player;
}
} // namespace

SoundPlayer::~SoundPlayer() = default;

SoundPlayer &SoundPlayer::Current()
{
    return *installedPlayer();
}

void SoundPlayer::Install(std::unique_ptr<SoundPlayer> player)
{
    // Destroys the previous player, so references from Current end here.
    installedPlayer() = player ? std::move(player) : std::make_unique<BellSoundPlayer>();
}
