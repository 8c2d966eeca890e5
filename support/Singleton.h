#pragma once

#include "support/NonCopyable.h"

// One process-wide object of T, made on the first call and destroyed after main returns, in
// the reverse order of creation. Not guarded against two threads: every user calls it on the
// user-interface thread. T befriends CSingleton<T> and keeps its constructor protected.
template <typename T>
class CSingleton : public NonCopyable {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }

protected:
    CSingleton() = default;
};
