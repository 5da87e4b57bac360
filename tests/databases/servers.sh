# Throwaway PostgreSQL and MariaDB servers for tests and benchmarks, sourced:
#
#   source tests/databases/servers.sh
#   servers_init                 # a temporary folder, removed on exit with the servers
#   start_postgres; start_mariadb
#   run_psql -c 'SELECT 1'; run_mariadb -e 'SELECT 1'
#
# Each server listens only on a Unix socket in the temporary folder (no TCP),
# runs as an unprivileged user and is stopped however the script ends; the
# system's own services are neither needed nor touched.

SERVERS_USER=tavrinel-test
SERVERS_DIR=""
SERVERS_STARTUP_SECONDS=60
POSTGRES_BIN=""
MARIADB_PID=""

# As root, servers run as a system user of their own (PostgreSQL refuses
# root); otherwise as the calling user.
as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$SERVERS_USER" -- "$@"
    else
        "$@"
    fi
}

servers_init() {
    if [ "$(id -u)" -eq 0 ] && ! id "$SERVERS_USER" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin "$SERVERS_USER"
    fi
    # Short and under /tmp: a Unix socket's path may not exceed 107 bytes.
    SERVERS_DIR=$(mktemp -d /tmp/tavrinel-db.XXXXXX)
    chmod 755 "$SERVERS_DIR"
    if [ "$(id -u)" -eq 0 ]; then
        chown "$SERVERS_USER" "$SERVERS_DIR"
    fi
    trap servers_cleanup EXIT
    trap 'exit 130' INT TERM
}

# Waits up to SERVERS_STARTUP_SECONDS for "$@" to succeed.
wait_until() {
    local waited=0
    until "$@" >/dev/null 2>&1; do
        if [ "$waited" -ge $((SERVERS_STARTUP_SECONDS * 5)) ]; then
            return 1
        fi
        sleep 0.2
        waited=$((waited + 1))
    done
}

start_postgres() {
    POSTGRES_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$POSTGRES_BIN" ]; then
        echo "PostgreSQL is not installed: run scripts/install-deps.sh" >&2
        return 1
    fi
    local dir="$SERVERS_DIR/pg"
    as_server_user mkdir "$dir"
    as_server_user "$POSTGRES_BIN/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 \
        --locale=C --no-sync >"$SERVERS_DIR/pg-initdb.log" 2>&1 || {
        cat "$SERVERS_DIR/pg-initdb.log" >&2
        return 1
    }
    # fsync off: the data is thrown away.
    as_server_user "$POSTGRES_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -t "$SERVERS_STARTUP_SECONDS" \
        -o "-k $dir -c listen_addresses= -c fsync=off -c full_page_writes=off" \
        start >/dev/null || {
        echo "PostgreSQL did not start:" >&2
        cat "$dir/server.log" >&2
        return 1
    }
}

run_psql() {
    PGCLIENTENCODING=UTF8 PGOPTIONS="-c client_min_messages=warning" psql -X -q -h "$SERVERS_DIR/pg" -U postgres -d postgres "$@"
}

stop_postgres() {
    if [ -n "$POSTGRES_BIN" ] && [ -f "$SERVERS_DIR/pg/data/postmaster.pid" ]; then
        as_server_user "$POSTGRES_BIN/pg_ctl" -D "$SERVERS_DIR/pg/data" -m immediate -w -t 30 \
            stop >/dev/null 2>&1 || true
    fi
}

start_mariadb() {
    if ! command -v mariadbd >/dev/null && [ ! -x /usr/sbin/mariadbd ]; then
        echo "MariaDB is not installed: run scripts/install-deps.sh" >&2
        return 1
    fi
    local dir="$SERVERS_DIR/my"
    as_server_user mkdir "$dir" "$dir/tmp"
    # A temporary folder of its own: servers that tests start side by side
    # would otherwise share /tmp for their temporary tables.
    mariadb-install-db --no-defaults --user="$SERVERS_USER" --datadir="$dir/data" --tmpdir="$dir/tmp" \
        --auth-root-authentication-method=normal --skip-test-db \
        >"$SERVERS_DIR/my-install.log" 2>&1 || {
        cat "$SERVERS_DIR/my-install.log" >&2
        return 1
    }
    local server=mariadbd
    command -v mariadbd >/dev/null || server=/usr/sbin/mariadbd
    "$server" --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$dir/socket" --skip-networking \
        --user="$SERVERS_USER" --pid-file="$dir/server.pid" --log-error="$dir/server.log" \
        --innodb-flush-log-at-trx-commit=0 2>>"$dir/server.log" &
    MARIADB_PID=$!
    wait_until run_mariadb -e 'SELECT 1' || {
        echo "MariaDB did not start:" >&2
        cat "$dir/server.log" >&2
        return 1
    }
}

run_mariadb() {
    mariadb --no-defaults -S "$SERVERS_DIR/my/socket" -u root --default-character-set=utf8mb4 "$@"
}

stop_mariadb() {
    if [ -n "$MARIADB_PID" ]; then
        mariadb-admin --no-defaults -S "$SERVERS_DIR/my/socket" -u root shutdown \
            >/dev/null 2>&1 || kill "$MARIADB_PID" 2>/dev/null || true
        local waited=0
        while kill -0 "$MARIADB_PID" 2>/dev/null && [ "$waited" -lt 150 ]; do
            sleep 0.2
            waited=$((waited + 1))
        done
        kill -9 "$MARIADB_PID" 2>/dev/null || true
        wait "$MARIADB_PID" 2>/dev/null || true
        MARIADB_PID=""
    fi
}

servers_cleanup() {
    local status=$?
    stop_postgres
    stop_mariadb
    if [ -n "$SERVERS_DIR" ]; then
        rm -rf "$SERVERS_DIR"
    fi
    exit "$status"
}
