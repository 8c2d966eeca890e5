#pragma once

#include "support/NonCopyable.h"

// One process-wide object of T, made on the first call and destroyed after main returns, in
// the reverse order of creation. The making is thread-safe (a function-local static); the
// object itself is not: nothing locks its members, so every user keeps to the user-interface
// thread. T befriends CSingleton<T> and keeps its constructor protected.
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
