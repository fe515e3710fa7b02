#pragma once

#include "Prompt.h"

#include <QList>
#include <deque>

namespace testsupport {

// Answers the program's message boxes from a script and records what they showed. Restores the previous handler
// at the end of its scope. Unscripted questions get their first button.
class ScriptedPrompt {
public:
    explicit ScriptedPrompt(std::initializer_list<platform::Button> answers = {}) : answers_(answers)
    {
        previous_ = platform::SetPromptHandler([this](const platform::PromptRequest &r) {
            shown.append(r);
            if (!answers_.empty()) {
                const auto b = answers_.front();
                answers_.pop_front();
                return b;
            }
            return r.buttons.isEmpty() ? platform::Button::None : r.buttons.first();
        });
    }
    ~ScriptedPrompt() { platform::SetPromptHandler(previous_); }
    ScriptedPrompt(const ScriptedPrompt &) = delete;
    ScriptedPrompt &operator=(const ScriptedPrompt &) = delete;

    void answer(platform::Button b) { answers_.push_back(b); }
    QList<platform::PromptRequest> shown;

private:
    std::deque<platform::Button> answers_;
    platform::PromptHandler previous_;
};

}  // namespace testsupport
