#include "common/Hook.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace olvo {

namespace {
// The registries made current, each with the thread it is current on, the
// newest last. One list for all threads: an owner may go on another thread
// than the one that built it, and its registry must leave all the same.
struct CurrentOn {
    std::thread::id thread;
    HookRegistry* registry;
};
std::mutex currentMutex;
std::vector<CurrentOn> currentRegistries;
} // namespace

void ReportUnwiredHook(const char* name)
{
    if (qEnvironmentVariableIsSet("OLVO_FATAL_UNWIRED_HOOKS")) {
        qFatal("Unwired hook called: %s", name);
    }
    qCritical("Unwired hook called: %s", name);
}

UnwiredEntry::UnwiredEntry(const char* name) : name_(name)
{
    if (HookRegistry* registry = HookRegistry::OnThisThread()) {
        registry->Enlist(*this);
    }
}

// A copy belongs to the program its original belongs to.
UnwiredEntry::UnwiredEntry(const UnwiredEntry& other) : name_(other.name_)
{
    if (other.registry_ != nullptr) {
        other.registry_->Enlist(*this);
    }
}

UnwiredEntry::~UnwiredEntry()
{
    if (registry_ != nullptr) {
        registry_->Leave(*this);
    }
}

HookRegistry::~HookRegistry()
{
    // Hooks that outlive their program (a test's own) leave nothing behind.
    const std::lock_guard<std::mutex> lock(mutex_);
    for (UnwiredEntry* entry : entries_) {
        entry->registry_ = nullptr;
    }
}

std::vector<std::string> HookRegistry::Unwired() const
{
    std::vector<std::string> names;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const UnwiredEntry* entry : entries_) {
            names.emplace_back(entry->Name());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

HookRegistry* HookRegistry::OnThisThread()
{
    const std::lock_guard<std::mutex> lock(currentMutex);
    const std::thread::id self = std::this_thread::get_id();
    const auto found = std::find_if(currentRegistries.rbegin(), currentRegistries.rend(),
                                    [self](const CurrentOn& c) { return c.thread == self; });
    return found == currentRegistries.rend() ? nullptr : found->registry;
}

void HookRegistry::Enlist(UnwiredEntry& entry)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    entry.registry_ = this;
    entries_.push_back(&entry);
}

void HookRegistry::Leave(UnwiredEntry& entry)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find(entries_.rbegin(), entries_.rend(), &entry);
    if (found != entries_.rend()) {
        entries_.erase(std::next(found).base());
    }
    entry.registry_ = nullptr;
}

HookRegistry::Current::Current(HookRegistry& registry) : registry_(registry)
{
    const std::lock_guard<std::mutex> lock(currentMutex);
    currentRegistries.push_back({std::this_thread::get_id(), &registry});
}

// Owners need not go in the order they came.
HookRegistry::Current::~Current()
{
    const std::lock_guard<std::mutex> lock(currentMutex);
    const auto found = std::find_if(currentRegistries.rbegin(), currentRegistries.rend(),
                                    [this](const CurrentOn& c) { return c.registry == &registry_; });
    if (found != currentRegistries.rend()) {
        currentRegistries.erase(std::next(found).base());
    }
}

} // namespace olvo
