#pragma once

// The base of the library's process-wide objects: never copied or assigned.
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
    virtual ~NonCopyable() = default;

protected:
    NonCopyable() = default;
};
