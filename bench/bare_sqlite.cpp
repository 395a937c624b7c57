// The yardstick of the rackplan measurement: one SQLite write transaction of as many rows as
// adding a module makes, on a copy of the project file.
//   bare_sqlite PROJECT_FILE
#include <sqlite3.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    int rc = sqlite3_exec(db,
                          "BEGIN IMMEDIATE;"
                          "INSERT INTO objects (obj_type, obj_id, unit_type, unit_id, env_type, env_id, name)"
                          " VALUES (99, (SELECT count(*) FROM objects), 0, 0, 0, 0, 'x');"
                          "INSERT INTO attributes (handle, attr, kind, value)"
                          " WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 12)"
                          " SELECT last_insert_rowid(), v, 1, v FROM n;"
                          "COMMIT;",
                          nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}
