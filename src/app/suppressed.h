// Steps run with errors suppressed, as the connection and the reload run
// theirs: a failing step does not stop the procedure.
#pragma once

#include <exception>
#include <utility>

namespace app {

// Runs one step; true when it raised no error.
template <typename F>
bool step(F &&f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace app
