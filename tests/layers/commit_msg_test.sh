#!/bin/sh
# commit_msg_test.sh HOOK: the commit-msg hook passes a subject of 72 characters, refuses one
# of 73, and counts characters, not bytes, and not git's comment lines.
hook=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
status=0
expect() {  # expect WANT WHAT: runs the hook on $dir/msg
  if sh "$hook" "$dir/msg" 2>/dev/null; then got=0; else got=1; fi
  if [ "$got" != "$1" ]; then echo "wrong: $2"; status=1; fi
}
s72=$(printf '%072d' 0)
printf '%s\n\nbody %s%s\n' "$s72" "$s72" "$s72" > "$dir/msg"
expect 0 "a subject of 72 characters and a long body is refused"
printf '%sx\n' "$s72" > "$dir/msg"
expect 1 "a subject of 73 characters passes"
printf '# Please enter the commit message %s\n\nShort subject\n' "$s72" > "$dir/msg"
expect 0 "a long comment line before the subject is counted"
printf '%s\n' "$(printf '%071d' 0)é" > "$dir/msg"
expect 0 "72 characters with one of two bytes are counted as 73"
exit $status
