// Thread services of the engine layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VORN {

class ThreadHandle;
using ThreadHandlePtr = std::shared_ptr<ThreadHandle>;

// A thread's body: gets its own handle (index and parameter); the result is discarded.
using ThreadEntryPoint = unsigned long (*)(ThreadHandle* handle);

namespace Threads {

// The calling thread's 32-bit id (the kernel's thread id), stable for the thread's life.
uint32_t currentThreadId();

// Sleeps the calling thread for the given milliseconds.
void Sleep(uint32_t milliseconds);

// Starts a thread running entryPoint with a handle that carries threadIdx and param.
// Throws the engine's InternalErrorException when the system cannot start a thread.
ThreadHandlePtr CreateThread(ThreadEntryPoint entryPoint, size_t threadIdx, void* param);

// Blocks until every given thread has ended. Null handles and threads already joined are
// skipped; a thread may not wait for itself.
void WaitForThreads(size_t numThreadHandles, const ThreadHandlePtr* threadHandles);
void WaitForThreads(const std::vector<ThreadHandlePtr>& threadHandles);

}  // namespace Threads
}  // namespace VORN
