# Phase timing for the build and test scripts (sourced):
#   phase NAME      ends the phase before and starts NAME
#   phase_report    ends the last phase and prints every phase's time
_phase_name=""
_phase_start=0
_phase_lines=()

phase() {
  _phase_end
  _phase_name="$1"
  _phase_start=$(date +%s)
  echo "== $1"
}

_phase_end() {
  [ -n "$_phase_name" ] || return 0
  local seconds=$(($(date +%s) - _phase_start))
  _phase_lines+=("$(printf '%-20s %3d:%02d' "$_phase_name" $((seconds / 60)) $((seconds % 60)))")
  _phase_name=""
}

phase_report() {
  _phase_end
  echo "== phase times"
  printf '%s\n' "${_phase_lines[@]}"
}
