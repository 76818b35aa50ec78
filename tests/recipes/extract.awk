# awk -v out=FOLDER -f extract.awk HACKING.md
# Writes every fenced block whose first line names a file under tests/ ("# tests/x/f" or
# "// tests/x/f") to FOLDER/x/f, and prints each folder x once.
/^```/ {
    if (file != "") { close(file); file = ""; in_block = 0; next }
    in_block = !in_block
    first = in_block
    next
}
in_block && first {
    first = 0
    if (match($0, /^(#|\/\/) tests\/[A-Za-z0-9_]+\/[A-Za-z0-9_.]+$/)) {
        path = $0
        sub(/^(#|\/\/) tests\//, "", path)
        folder = path
        sub(/\/.*$/, "", folder)
        system("mkdir -p '" out "/" folder "'")
        file = out "/" path
        printf "" > file
        if (!(folder in seen)) { seen[folder] = 1; print folder }
    }
}
file != "" { print > file }
