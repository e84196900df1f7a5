#pragma once
// A program context on the fake request routine with three devices for the
// group operations: slot 1 a 4-input device and slot 2 a 2-input device, both
// on line, slot 3 a 4-input device in the project but off line.

#include "groups/GroupOperations.h"
#include "shell/ProcessorContext.h"
#include "support/FakeRequester.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace olvo::test {

class GroupFixture : public ::testing::Test {
protected:
    GroupFixture()
    {
        Attach(requester, context.session);
        AddDevice(1, 4, true);
        AddDevice(2, 0, true);
        AddDevice(3, 4, false);
    }

    void AddDevice(int slot, int model, bool active)
    {
        DeviceRecord& d = Access(context.session).Devices()[slot];
        d.Present = true;
        d.Active = active;
        d.ModelCode = static_cast<int16_t>(model);
        d.Name = "Rack " + std::to_string(slot);
        d.Link = LinkType::Lan;
        d.IpAddress = "127.0.0." + std::to_string(slot + 1);
        DeviceSettings& s = Access(context.session).Images().Settings(slot);
        for (int i = 0; i < 4; ++i) {
            s.At(SettingsFieldId::InputGroupGainHigh, i) = 2;  // 600: 0 dB, as from the factory
            s.At(SettingsFieldId::InputGroupGainLow, i) = 88;
        }
    }

    // A used group holding the given (slot, input) members, as the files hold it.
    void MakeGroup(int group, std::initializer_list<std::pair<int, int>> members, const char* name = "Front")
    {
        GroupRecordData& g = Record(group);
        g.name = name;
        g.used = -1;
        for (auto [slot, input] : members) {
            g.members[static_cast<size_t>(MemberIndex(slot, input))] = -1;
            g.memberTable[static_cast<size_t>(MemberTableIndex(slot, input))] = -1;
        }
    }
    GroupRecordData& Record(int group) { return context.store.groups.at(static_cast<size_t>(group)); }

    void SetMuted(int slot, int input, bool muted)
    {
        uint8_t& bits = Access(context.session).Images().Parameters(slot)[param::InputMuteMask.record];
        bits = static_cast<uint8_t>(muted ? bits | (1 << input) : bits & ~(1 << input));
    }
    bool Muted(int slot, int input) const
    {
        return (context.session.Parameters(slot)[param::InputMuteMask.record] >> input & 1) != 0;
    }
    int GroupGain(int slot, int input) const
    {
        const DeviceSettings& s = context.session.Settings(slot);
        return s.At(SettingsFieldId::InputGroupGainHigh, input) * 256 + s.At(SettingsFieldId::InputGroupGainLow, input);
    }
    uint8_t GroupBits(int slot) const { return context.session.Settings(slot).At(SettingsFieldId::GroupBits); }
    void GroupedElsewhere(int slot, int input) { context.store.inputGroupedOnDevice[static_cast<size_t>(MemberIndex(slot, input))] = -1; }

    // The requests sent, as "slot:command:p1,p2,p3,p4" (a memory write adds
    // "=data byte").
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const Request& r : requester.requests) {
            std::string s = std::to_string(r.slot) + ":" + std::to_string(r.command) + ":";
            for (int k = 0; k < 4; ++k) {
                s += std::to_string(r.params[static_cast<size_t>(k)]) + (k < 3 ? "," : "");
            }
            if (r.command == kCmdWriteMemory) {
                s += "=" + std::to_string(r.payload0);
            }
            out.push_back(s);
        }
        requester.requests.clear();
        return out;
    }

    QTemporaryDir dir;
    FakeServices services;
    FakeRequester requester;
    ProcessorContext context{dir.path(), &requester};
    GroupOperations ops{context.session, context.store};
};

} // namespace olvo::test
