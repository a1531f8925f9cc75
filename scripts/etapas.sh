# Sourced by the scripts that run in steps: one line per step with its time.
# etapa NAME COMMAND... runs the command and prints the line, also when it fails.
etapa() {
    local nome="$1" inicio=$SECONDS rc=0
    shift
    "$@" || rc=$?
    etapa_feita "$nome" "$inicio" "$rc"
    return "$rc"
}
# etapa_feita NAME START [STATUS]: the line of a step the caller timed itself
# (START from $SECONDS).
etapa_feita() {
    local s=$((SECONDS - $2)) fim=""
    [ "${3:-0}" -ne 0 ] && fim=" (falhou: $3)"
    printf 'etapa %-11s %3d min %02d s%s\n' "$1" $((s / 60)) $((s % 60)) "$fim"
}
