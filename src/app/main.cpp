// kvta: the program.
#include <malloc.h>

#include "app/Application.h"

int main(int argc, char** argv)
{
    // Opening a project makes tens of thousands of small objects on several worker threads and
    // a close drops them again. With glibc's defaults each worker's arena is grown a page at a
    // time and handed back to the system as soon as a little is free, so the next open pays
    // for it again (page faults, mprotect calls). Free memory is kept up to 64 MiB per arena,
    // and the heap grows in 16 MiB steps. The floor-load benchmark sets the same values.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    return zel::runApplication(argc, argv);
}
