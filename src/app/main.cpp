// kvta: the program.
#include "app/Application.h"
#include "runtime/AllocatorTuning.h"

int main(int argc, char** argv)
{
    // Opening a project makes tens of thousands of small objects on several worker threads and
    // a close drops them again: the allocator keeps what they free (the worker pool asks the
    // same when it starts). The floor-load benchmark sets the same values.
    zel::tuneAllocatorForWorkers();
    return zel::runApplication(argc, argv);
}
