#pragma once

#include "support/NonCopyable.h"
#include "support/threads/SyncObject.h"

namespace Ux {

// Holds an object's lock for the scope it lives in, also when an exception passes.
class CAutoLock : public NonCopyable {
public:
    explicit CAutoLock(CSyncObject& object) : m_object(&object) { m_object->Lock(INFINITE); }
    ~CAutoLock() override {
        if (m_object) {
            m_object->Unlock();
            m_object = nullptr;
        }
    }

private:
    CSyncObject* m_object;
};

}  // namespace Ux
