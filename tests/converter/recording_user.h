// A user of the converter's core that records what it is told and answers
// as the test sets it up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/create_dvd_run.h"

namespace morvane::converter::test {

class RecordingUser : public RunUser {
public:
    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::vector<int> progress;
    std::vector<std::string> events; // "started", "ended:close", "ended:open"

    bool answer = true;             // the answer to every question
    bool launchAccepted = true;     // ChooseLaunch's result
    int chosenLaunch = -1;          // when >= 0, ChooseLaunch sets this choice
    std::function<bool()> stopWhen; // StopRequested

    void ShowMessage(const Message& message) override { messages.push_back(message); }
    bool Ask(const Message& question) override {
        questions.push_back(question.key);
        return answer;
    }
    bool ChooseLaunch(int32_t& choice) override {
        if (chosenLaunch >= 0)
            choice = chosenLaunch;
        return launchAccepted;
    }
    void RunStarted(const std::string&) override { events.push_back("started"); }
    void Progress(int percent) override { progress.push_back(percent); }
    bool StopRequested() override { return stopWhen && stopWhen(); }
    void RunEnded(bool closeProgress) override {
        events.push_back(closeProgress ? "ended:close" : "ended:open");
    }

    std::vector<std::string> MessageKeys() const {
        std::vector<std::string> keys;
        for (const Message& message : messages)
            keys.push_back(message.key);
        return keys;
    }
};

} // namespace morvane::converter::test
