#pragma once

// A request of the results service made from a window: it runs on a thread of its own while the window's events
// go on, with a progress box whose cancel button ends it. What the request returns or throws comes back here.

#include "uLiveApi.h"

#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace manager {

// Runs `peticion` off the calling (UI) thread and returns when it ends; meanwhile the calling thread's events run.
// The box shows after EsperaServicioAvisoMs over `ventana` (modal to it, or to the program when it is hidden); its
// cancel button calls api.Cancel(). The api's cancel
// flag is cleared first. Rethrows the request's exception.
void EsperarServicio(QWidget *ventana, TLiveApi &api, const std::function<void()> &peticion);

inline constexpr int EsperaServicioAvisoMs = 150;

template <class F>
auto EsperarServicioCon(QWidget *ventana, TLiveApi &api, F &&peticion) -> decltype(peticion())
{
    using R = decltype(peticion());
    if constexpr (std::is_void_v<R>) {
        EsperarServicio(ventana, api, peticion);
    } else {
        std::optional<R> resultado;
        EsperarServicio(ventana, api, [&] { resultado.emplace(peticion()); });
        return std::move(*resultado);
    }
}

}  // namespace manager
