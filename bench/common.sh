# Shared by the bench/ scripts: sourced after `cd` to the repository root.
#   bench_program BUILD     sets program and database from a build folder
#   table TITLE JSON [N [UNIT]]   hyperfine's JSON as a markdown table

bench_program() { # build-dir
    program=$(realpath "$1/bin/tavrinel-generate")
    database=$(realpath "$1/bin/Tavrinel.sqlite")
    [ -x "$program" ] && [ -f "$database" ] || { echo "build tavrinel-generate and names_database in $1 first" >&2; exit 1; }
}

# Name, mean ± sd, user, system, the ratio to the first command, and with N
# the UNIT (default records) per second each command moves.
table() { # title json [count [unit]]
    python3 - "$@" <<'PY'
import json, sys
title, path = sys.argv[1], sys.argv[2]
count = int(sys.argv[3]) if len(sys.argv) > 3 else 0
unit = sys.argv[4] if len(sys.argv) > 4 else "records"
results = json.load(open(path))["results"]
base = results[0]["mean"]
print(f"\n### {title}\n")
head = "| command | mean | σ | user | system | × first |" + (f" {unit}/s |" if count else "")
print(head)
print("|" + "---|" * (head.count("|") - 1))
for r in results:
    command = r["command"].replace("|", "\\|")
    line = (f"| {command} | {r['mean'] * 1000:.1f} ms | {r['stddev'] * 1000:.1f} ms "
            f"| {r['user'] * 1000:.1f} ms | {r['system'] * 1000:.1f} ms | {r['mean'] / base:.2f} |")
    if count:
        line += f" {count / r['mean']:,.0f} |"
    print(line)
PY
}
