# The stage table of ./test (sourced, not run): begin NAME starts a stage, finish ok|FAILED|skipped
# ends it, run_stage COMMAND... ends it with the command's result, note TEXT adds a line under the
# stage that ended last (printed below its row), summary prints the table.
# The caller sets run_start (seconds since the epoch) when its run begins; failed becomes 1 when a
# stage fails.
failed=0
stage_names=()
stage_times=()
stage_results=()
stage_notes=()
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
  stage_notes+=("")
  [[ $1 == FAILED ]] && failed=1
}
note() {  # note TEXT: one more line under the row of the stage that ended last
  local last=$(( ${#stage_notes[@]} - 1 ))
  (( last >= 0 )) || return 0
  stage_notes[$last]+="$1"$'\n'
}
run_stage() {  # run_stage COMMAND...: the current stage fails when the command fails
  if "$@"; then finish ok; else finish FAILED; fi
}
summary() {
  local i
  echo
  echo "== stage times"
  for i in "${!stage_names[@]}"; do
    printf '%-28s %6ss  %s\n' "${stage_names[$i]}" "${stage_times[$i]}" "${stage_results[$i]}"
    [[ -n ${stage_notes[$i]} ]] && printf '%s' "${stage_notes[$i]}" | sed 's/^/    /'
  done
  local whole=$(( $(date +%s) - run_start ))
  printf '%-28s %6ss\n' "whole run" "$whole"
  # CI stops a run at 90 minutes; one that took over 60 says so while there is room to act.
  if (( whole > 60 * 60 )); then
    echo "CI time budget: $(( (whole + 59) / 60 )) min of 90"
  fi
}
