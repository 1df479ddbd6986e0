// A user of the converter's core that records what it is told and answers
// as the test sets it up; it also draws the run's progress by recording.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/converter_user.h"
#include "converter/create_dvd_run.h"
#include "shell/job_progress.h"
#include "tests/converter/print_text_id.h"

namespace morvane::converter::test {

class RecordingUser : public ConverterUser, public shell::ProgressView {
public:
    std::vector<shell::Message> messages;
    std::vector<shell::TextId> questions;
    std::vector<std::string> questionTexts;
    std::vector<int> positions;      // the bar while a run goes on
    std::vector<std::string> events; // "started" when the progress window shows

    bool answer = true;             // the answer to every question
    bool launchAccepted = true;     // ChooseLaunch's result
    int chosenLaunch = -1;          // when >= 0, ChooseLaunch sets this choice
    std::function<bool()> stopWhen; // StopRequested

    shell::JobProgress progress{*this, *this, kRunProgressTexts, "Ambrel"};

    void ShowMessage(const shell::Message& message) override { messages.push_back(message); }
    bool Ask(const shell::Message& question) override {
        questions.push_back(question.id);
        questionTexts.push_back(question.text);
        return answer;
    }
    bool ChooseLaunch(int32_t& choice) override {
        if (chosenLaunch >= 0)
            choice = chosenLaunch;
        return launchAccepted;
    }
    bool StopRequested() override { return stopWhen && stopWhen(); }

    void ShowProgressWindow() override { events.push_back("started"); }
    void ShowPosition(int percent) override {
        if (progress.Running())
            positions.push_back(percent);
    }

    std::vector<shell::TextId> MessageIds() const {
        std::vector<shell::TextId> ids;
        for (const shell::Message& message : messages)
            ids.push_back(message.id);
        return ids;
    }
};

} // namespace morvane::converter::test
