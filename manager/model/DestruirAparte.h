#pragma once

// Large structures that nothing reaches any more (the rows of a national championship's standings, the items of its
// list) destroyed on a pooled thread, so that the window does not wait for their tens of thousands of frees. What
// they hold may share implicitly shared data (QString, QStringList) with live objects: its counts are atomic.

#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace manager {

template <typename T>
void DestruirAparte(T &&objetos)
{
    static_assert(!std::is_lvalue_reference_v<T>, "the objects are handed over, not copied");
    auto resto = std::make_shared<std::decay_t<T>>(std::forward<T>(objetos));
    // The task holds the only reference: the last one goes on the pool's thread. The pool waits for its tasks when
    // the program ends.
    QThreadPool::globalInstance()->start([resto = std::move(resto)]() mutable { resto.reset(); });
}

}  // namespace manager
