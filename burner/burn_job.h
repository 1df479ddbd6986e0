// One burn: the DVD folder and the disc are checked, a rewritable disc that
// holds data is quick-erased when the user agrees, and the image is written.
// The steps run on the caller's thread, chained by the engine's events.
#pragma once

#include <string>

#include "shell/message.h"

namespace morvane::burner {

class BurnerSession;

class BurnJob {
public:
    explicit BurnJob(BurnerSession& main);

    // "Burn": checks, then prepares the progress window and starts the job.
    void Burn();

    [[nodiscard]] bool CheckBeforeBurn();
    [[nodiscard]] bool CheckDisc();
    void PrepareProgress();
    void StartJob();
    void StartErase();
    void StartWrite();
    void BurnCompleted();
    void FinishJob();
    // Asks the job to stop: a running write is cancelled; a job still
    // erasing ends once the erase is over, without writing.
    void StopJob();

    // Engine events and the erase-to-write hand-over.
    void OnEraseStatus(int status, int progress);
    void ContinueAfterErase();
    void OnWriteStatus(int status, int imageProgress);

    // A job is under way (from its start until FinishJob).
    bool Running() const { return running_; }
    // The last job wrote the whole disc.
    bool Succeeded() const { return succeeded_; }
    bool StopFlag() const { return stop_; }
    bool ErasingFlag() const { return erasing_; }

private:
    void Tell(const shell::TextId& id, const std::string& reason = {},
              const std::string& file = {});
    void Fail(const shell::TextId& id, const std::string& reason, const std::string& file = {});
    std::string SpaceMessage(double capacityBytes, double neededBytes) const;

    BurnerSession& main_;
    bool stop_ = false;
    bool erasing_ = false;
    bool running_ = false;
    bool succeeded_ = false;
};

} // namespace morvane::burner
