/*
 * Turns a request for a message into an answer, through the installed handler or else a Qt message
 * box. `Prompt` packs its arguments, counts itself as open and hands the request on. The box maps
 * the buttons to Qt's, waits for the user and maps the result back. The handler and the count are
 * shared by the whole program and held in function statics.
 */
#include "Prompt.h"

#include "Translate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::StandardButton ToStandard(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::None: break;
    }
    return QMessageBox::NoButton;
}

Button FromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Abort: return Button::Abort;
    case QMessageBox::Retry: return Button::Retry;
    case QMessageBox::Ignore: return Button::Ignore;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    // A result that is none of the seven buttons becomes None.
    default: return Button::None;
    }
}

PromptHandler &Handler()
{
    static PromptHandler handler;
    return handler;
}

int &Abiertos()
{
    static int abiertos = 0;
    return abiertos;
}

}  // namespace

Button ShowMessageBox(const PromptRequest &request)
{
    // A message box needs a QApplication; with a plain QCoreApplication, or none, the first button
    // asked for is the answer and nothing is shown.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return request.buttons.isEmpty() ? Button::None : request.buttons.first();
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.kind) {
    case PromptKind::Information: icon = QMessageBox::Information; break;
    case PromptKind::Warning: icon = QMessageBox::Warning; break;
    case PromptKind::Error: icon = QMessageBox::Critical; break;
    case PromptKind::Question: icon = QMessageBox::Question; break;
    }
    // The buttons become a set of flags: their order in the request is lost and a repeated one
    // counts once.
    QMessageBox::StandardButtons buttons;
    for (Button b : request.buttons)
        buttons |= ToStandard(b);
    QMessageBox box(icon, request.title.isEmpty() ? QStringLiteral("Kolvar") : request.title, request.text, buttons,
                    request.owner);
    // The buttons speak the program's language, not the toolkit's.
    const std::pair<QMessageBox::StandardButton, const char *> textos[] = {
        {QMessageBox::Ok, "&Aceptar"},   {QMessageBox::Cancel, "&Cancelar"}, {QMessageBox::Abort, "A&bortar"},
        {QMessageBox::Retry, "&Reintentar"}, {QMessageBox::Ignore, "&Ignorar"}, {QMessageBox::Yes, "&Sí"},
        {QMessageBox::No, "&No"}};
    // `button()` gives null for the buttons this box does not have.
    for (const auto &[boton, texto] : textos)
        if (QAbstractButton *b = box.button(boton))
            b->setText(Translate(texto));
    return FromStandard(box.exec());
}

PromptHandler SetPromptHandler(PromptHandler handler)
{
    // Moved out before the new one goes in, so that the caller can put it back later.
    PromptHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

int PromptsOpen() { return Abiertos(); }

Button Prompt(PromptKind kind, const QString &text, QList<Button> buttons, const QString &title, QWidget *owner)
{
    PromptRequest request{kind, title, text, std::move(buttons), owner};
    // Counted by an object's lifetime, so the number also drops when a handler throws. A prompt
    // raised inside another's event loop makes it 2.
    struct Abierto {
        Abierto() { ++Abiertos(); }
        ~Abierto() { --Abiertos(); }
    } abierto;
    if (Handler())
        return Handler()(request);
    return ShowMessageBox(request);
}

}  // namespace platform
