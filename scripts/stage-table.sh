# The stage table of ./test (sourced, not run): begin NAME starts a stage, finish ok|FAILED|skipped
# ends it, run_stage COMMAND... ends it with the command's result, summary prints the table.
# begin_beside NAME LOG COMMAND... starts a stage that runs beside the following ones (its output
# kept in LOG); finish_beside waits for it, shows its output and lists it with its own time.
# The caller sets run_start (seconds since the epoch) when its run begins; failed becomes 1 when a
# stage fails.
failed=0
stage_names=()
stage_times=()
stage_results=()
stage_start=0
current=""
begin() {
  current=$1
  stage_start=$(date +%s)
  echo
  echo "== $current"
}
finish() {  # finish ok|FAILED|skipped
  stage_names+=("$current")
  stage_times+=($(( $(date +%s) - stage_start )))
  stage_results+=("$1")
  [[ $1 == FAILED ]] && failed=1
}
run_stage() {  # run_stage COMMAND...: the current stage fails when the command fails
  if "$@"; then finish ok; else finish FAILED; fi
}
beside_pid=0
beside_name=""
beside_log=""
beside_start=0
begin_beside() {  # begin_beside NAME LOG COMMAND...
  beside_name=$1
  beside_log=$2
  shift 2
  beside_start=$(date +%s)
  rm -f "$beside_log.end"
  echo
  echo "== $beside_name: runs beside the next stages, output shown when it ends"
  ( "$@" >"$beside_log" 2>&1; rc=$?; date +%s >"$beside_log.end"; exit $rc ) &
  beside_pid=$!
}
finish_beside() {
  local rc=0 end
  wait "$beside_pid" || rc=$?
  end=$(cat "$beside_log.end" 2>/dev/null || date +%s)
  echo
  echo "== $beside_name (output)"
  cat "$beside_log"
  stage_names+=("$beside_name")
  stage_times+=($(( end - beside_start )))
  if [[ $rc -eq 0 ]]; then stage_results+=(ok); else stage_results+=(FAILED); failed=1; fi
}
summary() {
  local i
  echo
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    printf '%-28s %6ss  %s\n' "${stage_names[$i]}" "${stage_times[$i]}" "${stage_results[$i]}"
  done
  local whole=$(( $(date +%s) - run_start ))
  printf '%-28s %6ss\n' "whole run" "$whole"
  # CI stops a run at 90 minutes; one that took over 60 says so while there is room to act.
  if (( whole > 60 * 60 )); then
    echo "CI time budget: $(( (whole + 59) / 60 )) min of 90"
  fi
}
