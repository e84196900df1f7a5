#pragma once
// A hook that nothing has wired yet. A std::function seam starts as
// `= Unwired{"Struct::field"}`: called before the program's wiring set it,
// it names itself on the error log (and ends a test run, where
// OLVO_FATAL_UNWIRED_HOOKS is set), so a missing connection is never a
// silent dead feature. IsWired tells a wiring check whether a hook was set.
//
// Every unwired default made while a program's HookRegistry is current
// enlists in it, and leaves when a wiring replaces it or its part goes: what
// the registry holds at any time are the hooks of that program that nothing
// wired, in whatever part they live, without anyone listing them.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace olvo {

// Logs the hook's name; aborts when the environment asks for it (tests).
void ReportUnwiredHook(const char* name);

class HookRegistry;

// The enlisted mark an unwired default carries.
class UnwiredEntry {
public:
    explicit UnwiredEntry(const char* name);
    UnwiredEntry(const UnwiredEntry& other);
    UnwiredEntry& operator=(const UnwiredEntry& other) = delete;
    ~UnwiredEntry();

    const char* Name() const { return name_; }

private:
    friend class HookRegistry;
    const char* name_;
    HookRegistry* registry_ = nullptr;
};

// The unwired hooks of one program. Its owner (the program's context, or the
// wizard's object graph) makes it current on the thread that builds the
// program, for as long as the program lives.
//
// "Current" is a per-thread pointer: the one piece of ambient state this
// needs, for the defaults are made deep inside parts that have no reason to
// know their program, and handing the registry to every part would be
// listing the hooks by hand again. It holds no program state, and nothing
// but the audit reads what it collects.
class HookRegistry {
public:
    HookRegistry() = default;
    ~HookRegistry();
    HookRegistry(const HookRegistry&) = delete;
    HookRegistry& operator=(const HookRegistry&) = delete;

    // The names of the hooks still unwired, sorted.
    std::vector<std::string> Unwired() const;

    // Makes the registry current on this thread while it lives.
    class Current {
    public:
        explicit Current(HookRegistry& registry);
        ~Current();
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        HookRegistry& registry_;
    };

private:
    friend class UnwiredEntry;
    static HookRegistry* OnThisThread();
    void Enlist(UnwiredEntry& entry);
    void Leave(UnwiredEntry& entry);

    mutable std::mutex mutex_;
    std::vector<UnwiredEntry*> entries_;
};

// A program's registry: current on the thread that made it, for its whole
// life. Its owner makes it before any part, so every part's hooks enlist.
class ProgramHooks final : public HookRegistry {
private:
    Current current_{*this};
};

template <typename Signature>
struct UnwiredHook;

template <typename R, typename... Args>
struct UnwiredHook<R(Args...)> {
    UnwiredEntry entry;
    R operator()(Args...) const
    {
        ReportUnwiredHook(entry.Name());
        return R();
    }
};

// Converts to any std::function as its unwired default.
struct Unwired {
    const char* name;
    template <typename R, typename... Args>
    operator std::function<R(Args...)>() const  // NOLINT(google-explicit-constructor)
    {
        return UnwiredHook<R(Args...)>{UnwiredEntry(name)};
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
    return unwired ? unwired->entry.Name() : nullptr;
}

} // namespace olvo
