# Third-party libraries, all from Debian's packages (scripts/install-deps).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
pkg_check_modules(BOTAN REQUIRED IMPORTED_TARGET botan-2)
# The online services: libcurl for the production platform's HTTP, jsoncpp for its JSON.
pkg_check_modules(KVTA_CURL REQUIRED libcurl)
pkg_check_modules(KVTA_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)

find_path(CONCURRENTQUEUE_INCLUDE_DIR concurrentqueue.h PATH_SUFFIXES concurrentqueue REQUIRED)
add_library(concurrentqueue INTERFACE IMPORTED)
target_include_directories(concurrentqueue SYSTEM INTERFACE "${CONCURRENTQUEUE_INCLUDE_DIR}")
