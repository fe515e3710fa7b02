#pragma once

#include "uLiveApi.h"

namespace manager {

// Uploads one stored practice: logs its own client on with the account, sends the practice and reports the
// outcome to the completion (on the worker thread). Nothing happens when the account's switch is off by then. The
// upload ends as cancelled once `fin` is set.
class TEntrenamientoRequest : public TRequest {
public:
    TEntrenamientoRequest(TLiveAccount settings, int idEntreno, QByteArray idText, QByteArray data,
                          TLiveApi::PracticeCompletion completion, std::shared_ptr<const std::atomic<bool>> fin = {});
    void Execute() override;

private:
    TLiveApi::PracticeCompletion completion_;
    int idEntreno_;
    QByteArray data_;
    TLiveAccount settings_;
    QByteArray idText_;
    std::shared_ptr<const std::atomic<bool>> fin_;
};

}  // namespace manager
