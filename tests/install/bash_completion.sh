#!/bin/bash
# The bash completion of the programs, as bash-completion loads it: options from the
# programs' own --help, the values an option takes, and music's /KEYWORD options.
# Usage: bash_completion.sh COMPLETION_FOLDER RUN_DIR. Skips (77) without bash-completion.
set -u
completions=$1
run=$2
[ -r /usr/share/bash-completion/bash_completion ] || { echo "no bash-completion"; exit 77; }
. /usr/share/bash-completion/bash_completion
compopt() { :; }  # only a completion bash runs may change its options
failed=0

# expect PROGRAM WANTED WORD...: completing the last WORD after PROGRAM offers every one of
# the blank-separated WANTED, and nothing when WANTED is "-".
expect() {
    local program=$1 wanted=$2
    shift 2
    . "$completions/$program"
    local function
    function=$(complete -p "$program" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    COMP_WORDS=("$run/$program" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "$run/$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got=" ${COMPREPLY[*]} "
    if [ "$wanted" = - ]; then
        [ "$got" = "  " ] || { echo "FAIL: $program $*: offered$got" >&2; failed=1; }
        return
    fi
    for w in $wanted; do
        case $got in
        *" $w "*) ;;
        *) echo "FAIL: $program $*: no $w in$got" >&2; failed=1 ;;
        esac
    done
}

expect zabrik "--scale --scaling --screenshot" --sc
expect zabrik "sharp integer nearest" --scaling ""
expect zabrik "--headless --help" --he
expect zabrik - --ticks ""
expect zabrik-edit "--pack" --pa
expect zabrik-edit "sharp integer nearest" --scaling ""
expect sbsim "start stop status volume" ""
expect sbsim "--foreground --fm-emulator" start --f
expect sbsim "midi midi-buffer" start --without m
expect sbsim "nuked fast" start --fm-emulator ""
expect sbsim - stop --f
expect zb_levels "compile check" ""
expect zb_levels "--help --version" --
expect zb_levels - check out.zb ""
expect music "/PLAY: /PAUSE" /P
expect music "/MIDIFMT:" /MID
[ "$failed" -eq 0 ] || exit 1
echo "bash completion: ok"
