#pragma once

#include "Exception.h"

#include <QString>
#include <QList>
#include <functional>

class QWidget;

namespace platform {

// Buttons and results with the values of the Windows message boxes.
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class PromptKind { Information, Warning, Error, Question };

struct PromptRequest {
    PromptKind kind = PromptKind::Information;
    QString title;
    QString text;
    QList<Button> buttons;
    // The window the box belongs to (shown over it); none: the application's.
    QWidget *owner = nullptr;
};

// Every message shown to the user goes through here. The default handler shows a modal message box; tests install
// a handler that records the request and answers it.
using PromptHandler = std::function<Button(const PromptRequest &)>;

// Installs a handler (an empty one restores the message box) and gives back the previous one.
PromptHandler SetPromptHandler(PromptHandler handler);
// The default handler: a modal message box (the first button without a widget application).
Button ShowMessageBox(const PromptRequest &request);

Button Prompt(PromptKind kind, const QString &text, QList<Button> buttons = {Button::Ok},
              const QString &title = {}, QWidget *owner = nullptr);

// Boxes shown through Prompt that have not been answered yet (a handler counts while it runs). Work that must not
// run inside a box's event loop (messages from another program) waits while it is above 0.
int PromptsOpen();

// `owner`, when given, must outlive the box.
inline void ShowMessage(const QString &text, QWidget *owner = nullptr)
{
    Prompt(PromptKind::Information, text, {Button::Ok}, {}, owner);
}
inline void ShowWarning(const QString &text) { Prompt(PromptKind::Warning, text); }
inline void ShowError(const QString &text, QWidget *owner = nullptr)
{
    Prompt(PromptKind::Error, text, {Button::Ok}, {}, owner);
}
inline bool AskYesNo(const QString &text, QWidget *owner = nullptr)
{
    return Prompt(PromptKind::Question, text, {Button::Yes, Button::No}, {}, owner) == Button::Yes;
}

// Runs a user's command; an error it raises is shown in an error box, as the application shows it.
template <typename F>
void ShowingErrors(F &&command)
{
    try {
        command();
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e));
    }
}

}  // namespace platform
