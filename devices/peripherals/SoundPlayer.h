#pragma once

#include <QString>

#include <memory>

// Plays the program's sounds (the caller-id ring) without waiting. The player
// can be replaced (tests, a desktop sound service); the default one has no
// sound files and rings the desktop bell once per sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer();
    virtual void Play(const QString &soundFile) = 0;
    virtual void Stop() = 0;

    // The player in use; the default bell unless one was installed.
    static SoundPlayer &Current();
    // Installs a player; nullptr brings the default back.
    static void Install(std::unique_ptr<SoundPlayer> player);
};
