#pragma once
// A hook that nothing has wired yet. A std::function seam starts as
// `= Unwired{"Struct::field"}`: called before the program's wiring set it,
// it names itself on the error log (and ends a test run, where
// OLVO_FATAL_UNWIRED_HOOKS is set), so a missing connection is never a
// silent dead feature. IsWired tells a wiring check whether a hook was set.

#include <functional>
#include <string>
#include <vector>

namespace olvo {

// Logs the hook's name; aborts when the environment asks for it (tests).
void ReportUnwiredHook(const char* name);

template <typename Signature>
struct UnwiredHook;

template <typename R, typename... Args>
struct UnwiredHook<R(Args...)> {
    const char* name;
    R operator()(Args...) const
    {
        ReportUnwiredHook(name);
        return R();
    }
};

// Converts to any std::function as its unwired default.
struct Unwired {
    const char* name;
    template <typename R, typename... Args>
    operator std::function<R(Args...)>() const  // NOLINT(google-explicit-constructor)
    {
        return UnwiredHook<R(Args...)>{name};
    }
};

// True when the hook holds a callable that the wiring put there.
template <typename R, typename... Args>
bool IsWired(const std::function<R(Args...)>& hook)
{
    return hook && hook.template target<UnwiredHook<R(Args...)>>() == nullptr;
}

// The name the hook's unwired default carries; nullptr when it is wired or empty.
template <typename R, typename... Args>
const char* UnwiredName(const std::function<R(Args...)>& hook)
{
    const auto* unwired = hook.template target<UnwiredHook<R(Args...)>>();
    return unwired ? unwired->name : nullptr;
}

// Collects the hooks a wiring left unset: unwired defaults by the name they
// carry, empty hooks by the name the caller gives.
struct HookAudit {
    std::vector<std::string> unwired;

    template <typename R, typename... Args>
    void Check(const char* name, const std::function<R(Args...)>& hook)
    {
        if (!IsWired(hook)) {
            unwired.emplace_back(name);
        }
    }
};

} // namespace olvo
