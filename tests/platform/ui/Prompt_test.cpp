/*
 * Checks that an installed prompt handler receives the question AskYesNo builds and that its No
 * comes back as false.
 */
#include "Prompt.h"

#include "KolvarTest.h"

using namespace platform;

TEST(Prompt, HandlerSeesRequestAndAnswers)
{
    PromptRequest seen;
    auto previous = SetPromptHandler([&](const PromptRequest &r) {
        seen = r;
        return Button::No;
    });
    EXPECT_FALSE(AskYesNo(QStringLiteral("Continue?")));
    EXPECT_EQ(seen.kind, PromptKind::Question);
    EXPECT_EQ(seen.text, QStringLiteral("Continue?"));
    EXPECT_EQ(seen.buttons, (QList<Button>{Button::Yes, Button::No}));
    // The handler refers to the local variable seen and must not outlive it.
    SetPromptHandler(previous);
}
