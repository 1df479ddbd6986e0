/*
 * Plays the completion chime by spawning aplay on a WAV file, with a time limit. It only does so
 * after checking that the file exists, the player is found and some sound output is present: an
 * ALSA playback device or a PulseAudio or PipeWire socket.
 */
#include "shell/sound.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/process/process.h"
#include "shell/folders.h"

namespace morvane::shell {

namespace fs = std::filesystem;

bool SoundOutputAvailable() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
        std::string name = entry.path().filename().string();
        // ALSA playback devices are named pcmC<card>D<device>p; capture devices end in 'c' and are
        // not counted.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
            return true;
    }
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        for (const char* socket : {"/pulse/native", "/pipewire-0"})
            if (fs::exists(std::string(runtime) + socket, ec))
                return true;
    }
    return false;
}

bool PlaySoundFile(const std::string& path, std::chrono::milliseconds limit) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    std::string player = process::FindProgram("aplay");
    if (player.empty() || !SoundOutputAvailable())
        return false;
    process::SpawnOptions options;
    // The "--" keeps a path that begins with '-' from being read as an option.
    options.argv = {player, "-q", "--", path};
    options.stdIn = process::Redirect::Null();
    options.stdOut = process::Redirect::Null();
    options.stdErr = process::Redirect::Null();
    options.newProcessGroup = true; // so a stuck player is stopped with all it started
    auto child = process::Spawn(options);
    if (!child)
        return false;
    if (auto status = child->WaitFor(limit))
        return status->Success();
    // After the kill the child is waited for so it does not stay behind as a zombie.
    child->Kill(SIGKILL); // a player that hangs on a stuck device
    (void)child->Wait();
    return false;
}

void PlayCompletionSound() {
    (void)PlaySoundFile(ChimePath());
}

} // namespace morvane::shell
