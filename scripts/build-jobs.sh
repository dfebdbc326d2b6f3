# Parallel compile jobs for this machine (sourced, not run): one per processor, but no more than
# one per 2 GiB of memory, since the heaviest batches (CGAL at -O2, the larger test batches) take
# 2-3 GiB each and a compiler killed for memory fails the whole build. KVTA_JOBS overrides it.
kvta_build_jobs() {
  if [[ -n ${KVTA_JOBS:-} ]]; then
    echo "$KVTA_JOBS"
    return
  fi
  local cpus mem_kib by_memory
  cpus=$(nproc)
  mem_kib=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null)
  by_memory=$(( ${mem_kib:-0} / (2 * 1024 * 1024) ))
  (( by_memory < 1 )) && by_memory=1
  (( by_memory < cpus )) && echo "$by_memory" || echo "$cpus"
}

# Window tests at a time, each on its own virtual X server: 3 per 4 processors (a test drives the
# program, its software-rendered frames and the tools it starts, about 1.2 processors' worth when
# it runs alone: on 4 cores 3 at a time finished a share of the stage in 78 s against 106 s for 2
# and 64 s for 4, and one per processor lost keys and frames on a loaded machine), 2 on a machine
# of 2 (where two at a time finished the stage sooner than one), but no more than one per 3 GiB of
# memory (a test's program holds a project and its views). KVTA_WINDOW_JOBS overrides it.
kvta_window_groups() {
  if [[ -n ${KVTA_WINDOW_JOBS:-} ]]; then
    echo "$KVTA_WINDOW_JOBS"
    return
  fi
  local by_cpus mem_kib by_memory
  local cpus
  cpus=$(nproc)
  by_cpus=$(( cpus * 3 / 4 ))
  (( by_cpus < 2 )) && by_cpus=$(( cpus < 2 ? cpus : 2 ))
  mem_kib=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null)
  by_memory=$(( ${mem_kib:-0} / (3 * 1024 * 1024) ))
  (( by_memory < 1 )) && by_memory=1
  (( by_memory < by_cpus )) && echo "$by_memory" || echo "$by_cpus"
}
