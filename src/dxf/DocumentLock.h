// The document mutex as the drawing threads take it: held for a few hundred nanoseconds at a time
// (a block opened or closed, a name looked up), so a thread that finds it taken tries again for a
// moment before it sleeps, instead of paying for a sleep and a wake-up each time.
#pragma once

#include <mutex>

namespace zel {

// On: the mutex is taken at once, a thread finding it taken sleeps (the first form). Off, the
// default: a thread finding it taken tries again for a few microseconds first. Process-wide.
void setDocumentLockSleepsAtOnce(bool on);

// Takes m as above.
void lockDocument(std::mutex& m);

// lockDocument for the scope.
class DocumentLock {
public:
    explicit DocumentLock(std::mutex& m) : m_(m) { lockDocument(m_); }
    ~DocumentLock() { m_.unlock(); }
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

private:
    std::mutex& m_;
};

}  // namespace zel
