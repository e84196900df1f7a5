#include "common/Hook.h"

#include <QtGlobal>

#include <algorithm>

namespace olvo {

namespace {
// The registries made current on this thread, the newest last.
thread_local std::vector<HookRegistry*> currentRegistries;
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
    return currentRegistries.empty() ? nullptr : currentRegistries.back();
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
    currentRegistries.push_back(&registry);
}

// Owners need not go in the order they came.
HookRegistry::Current::~Current()
{
    const auto found = std::find(currentRegistries.rbegin(), currentRegistries.rend(), &registry_);
    if (found != currentRegistries.rend()) {
        currentRegistries.erase(std::next(found).base());
    }
}

} // namespace olvo
