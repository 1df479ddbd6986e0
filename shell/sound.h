// The completion chime.
#pragma once

#include <chrono>
#include <string>

namespace morvane::shell {

// Plays the chime (ChimePath()) and returns when it has ended. Returns at
// once when the file, the player or a sound output is missing.
void PlayCompletionSound();

// Plays the WAV file PATH with the system's player (aplay) and waits until it
// ends, stopping it after LIMIT. False when nothing was played (no file, no
// player, no sound output) or the player failed.
bool PlaySoundFile(const std::string& path,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

// Whether this session can output sound: an ALSA playback device, or the
// socket of a sound server (PulseAudio or PipeWire).
bool SoundOutputAvailable();

} // namespace morvane::shell
