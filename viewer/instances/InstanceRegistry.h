#pragma once

#include <sys/types.h>

#include <QString>
#include <functional>
#include <vector>

#include "platform/ipc/IpcMessage.h"

// The running instances of one program, in the order they registered: the file
// "instances-<program>.list" in the user's runtime folder, one line "<pid> <window>" per instance
// (the window in 8 hex digits: the instance's application endpoint).
//
// Every change reads and rewrites the file under an exclusive flock, so two instances starting
// at once are put in an order. An entry whose endpoint no longer accepts connections belongs to
// a process that has ended, however it ended (the kernel closes a dead process's socket); such
// entries are dropped whenever the list is read, so a crashed instance never blocks later starts.
struct InstanceEntry {
    pid_t pid = 0;
    platform::WindowHandle window = platform::kNoWindow;

    bool operator==(const InstanceEntry&) const = default;
};

class InstanceRegistry {
public:
    using Liveness = std::function<bool(const InstanceEntry&)>;

    // `isAlive` decides whether an entry's process still runs; by default its endpoint is asked.
    explicit InstanceRegistry(const QString& program, Liveness isAlive = {});

    // Appends `self` and answers the live instances registered before it. False when the list
    // cannot be used (no runtime folder).
    bool add(const InstanceEntry& self, std::vector<InstanceEntry>& earlier);
    // Removes `self`; nothing happens when it is not listed.
    void remove(const InstanceEntry& self);
    // The live instances, oldest first.
    std::vector<InstanceEntry> entries();

    QString path() const { return m_path; }

private:
    template <typename Change>
    bool update(Change&& change);

    QString m_path;
    Liveness m_isAlive;
};
