/*
 * Runs one queued practice upload on the worker thread: Execute builds a short-lived TLiveApi from
 * the account it was given, logs on, sends the practice and hands the reply, or the error's text,
 * to the completion.
 */
#include "uLiveApiRequest.h"

#include "Exception.h"

namespace manager {

TEntrenamientoRequest::TEntrenamientoRequest(TLiveAccount settings, int idEntreno, QByteArray idText,
                                             QByteArray data, TLiveApi::PracticeCompletion completion,
                                             std::shared_ptr<const std::atomic<bool>> fin)
    : completion_(std::move(completion)), idEntreno_(idEntreno), data_(std::move(data)),
      settings_(std::move(settings)), idText_(std::move(idText)), fin_(std::move(fin))
{
}

void TEntrenamientoRequest::Execute()
{
    // The switch is read when the upload runs; if it is missing or off, the completion is not
    // called either.
    if (!settings_.sendPractice || !settings_.sendPractice->load())
        return;
    QString reply;
    bool failed = false;
    try {
        // A client of its own with no worker: it only logs on and sends.
        TLiveApi api;
        api.BaseUrl = settings_.server;
        api.ConnectTimeout = settings_.connectTimeout;
        // Set before Logon, so that the logon itself can be cancelled too.
        api.CancelWith(fin_);
        api.Logon(settings_.user, settings_.password, settings_.privateKey);
        reply = api.SendPractice(idEntreno_, idText_, data_);
    } catch (const std::exception &e) {
        reply = platform::ExceptionText(e);
        failed = true;
    }
    if (completion_)
        completion_(idEntreno_, failed, reply);
}

}  // namespace manager
