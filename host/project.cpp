/*
 * Keeps a project in an SQLite database: objects known by six ids and a handle, directed links
 * between them, and one typed attribute value per object and attribute number. open creates the
 * schema or checks the file and wraps the connection in a Project. Every failure goes through
 * fail, which turns SQLite's result code into a ProjectFault and the user's words in error_.
 * Attribute writes take a transaction of their own, or become savepoints of the transaction hold
 * opened, until release commits or rolls it back. A commit hook counts commits per project and
 * across all of them, and one project at a time can be made current for the whole process.
 */
#include "host/project.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/messages.h"

namespace host {
namespace {

// One transaction: a new project is one durable write.
constexpr const char* kSchema = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS objects (
  handle INTEGER PRIMARY KEY,
  obj_type INTEGER NOT NULL, obj_id INTEGER NOT NULL, unit_type INTEGER NOT NULL,
  unit_id INTEGER NOT NULL, env_type INTEGER NOT NULL, env_id INTEGER NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  env_handle INTEGER NOT NULL DEFAULT 0,
  station_handle INTEGER NOT NULL DEFAULT 0,
  UNIQUE (obj_type, obj_id, unit_type, unit_id, env_type, env_id));
CREATE TABLE IF NOT EXISTS links (
  from_handle INTEGER NOT NULL, relation INTEGER NOT NULL, to_handle INTEGER NOT NULL,
  PRIMARY KEY (from_handle, relation, to_handle));
CREATE TABLE IF NOT EXISTS attributes (
  handle INTEGER NOT NULL, attr INTEGER NOT NULL, kind INTEGER NOT NULL, value,
  PRIMARY KEY (handle, attr));
COMMIT;
)sql";

// A prepared statement that finalises itself.
class Stmt {
public:
    // ok_ records whether preparing succeeded; step then reports SQLITE_ERROR for an unprepared
    // statement, so a bad query shows up as a failed step.
    Stmt(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
    // Finalising a null statement, as after a failed prepare, does nothing in SQLite.
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return ok_; }
    sqlite3_stmt* get() { return s_; }
    Stmt& bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); return *this; }
    // SQLITE_TRANSIENT makes SQLite copy the text, so `v` may be destroyed as soon as bind
    // returns.
    Stmt& bind(int i, const std::string& v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); return *this; }
    // After a failed prepare, sqlite3_errmsg still describes the prepare error, which is what
    // fail(rc) then reports.
    int step() { return ok_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    int64_t i64(int c) { return sqlite3_column_int64(s_, c); }
    std::string text(int c) {
        const unsigned char* t = sqlite3_column_text(s_, c);
        // The text pointer is fetched before the byte count, as SQLite requires; a NULL value
        // gives an empty string, and embedded zero bytes are kept.
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s_, c)) : std::string();
    }
private:
    sqlite3_stmt* s_ = nullptr;
    bool ok_ = false;
};

// What went wrong, in the words the user is shown: a project another program holds, a file
// that is no project or is damaged and a full disk each need a different remedy, so they are
// named apart; SQLite's own words follow for the log.
ProjectFault faultOf(sqlite3* db, int rc) {
    // Masking with 0xFF drops SQLite's extended codes: SQLITE_IOERR_WRITE (10 | 3 << 8 = 778)
    // becomes 10, SQLITE_IOERR.
    switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_ROW: case SQLITE_DONE: return ProjectFault::None;
    case SQLITE_BUSY: case SQLITE_LOCKED: return ProjectFault::Locked;
    case SQLITE_NOTADB: case SQLITE_CORRUPT: return ProjectFault::Damaged;
    case SQLITE_FULL: return ProjectFault::Full;
    case SQLITE_READONLY: return ProjectFault::ReadOnly;
    case SQLITE_IOERR: {
        // An input/output error caused by a full disk or an exhausted quota is reported as Full,
        // like SQLITE_FULL.
        const int err = db ? sqlite3_system_errno(db) : 0;
        if (err == ENOSPC || err == EDQUOT) return ProjectFault::Full;
        return ProjectFault::Other;
    }
    default: return ProjectFault::Other;
    }
}

std::string faultText(ProjectFault fault, const std::string& detail) {
    std::string text;
    switch (fault) {
    case ProjectFault::Locked: text = "das Projekt ist gesperrt, ein anderes Programm arbeitet gerade darin"; break;
    case ProjectFault::Damaged: text = "keine Projektdatei oder beschädigt"; break;
    case ProjectFault::Full: text = "kein Platz mehr auf dem Datenträger"; break;
    case ProjectFault::ReadOnly: text = "das Projekt ist schreibgeschützt"; break;
    case ProjectFault::None: case ProjectFault::Other: return detail;
    }
    // Named faults put SQLite's words in parentheses, e.g. Full with "database or disk is full"
    // gives "kein Platz mehr auf dem Datenträger (database or disk is full)"; an empty detail
    // leaves the text alone.
    return detail.empty() ? text : text + " (" + detail + ")";
}

// How long a statement waits for another program's write before it reports the project busy.
constexpr int kBusyWaitMs = 2000;

// A function-local static, made on first use; assigning to it destroys the previous project and so
// closes its connection.
std::unique_ptr<Project>& current() {
    static std::unique_ptr<Project> p;
    return p;
}

}  // namespace

std::unique_ptr<Project> Project::open(const std::string& path, bool create, std::string* error) {
    // Closes the connection when one is given, so every early return releases it; `error` may be
    // null.
    auto fail = [&](const std::string& why, sqlite3* db) -> std::unique_ptr<Project> {
        if (error) *error = why;
        if (db) sqlite3_close(db);
        return nullptr;
    };
    // A project that is not there is told apart from one that cannot be opened.
    struct stat st;
    // Only without `create`: with it, SQLite makes the missing file.
    if (!create && ::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        return fail("Projekt " + path + " fehlt: " + std::strerror(err), nullptr);
    }
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    // SQLite hands back a connection even when opening fails, except when it could not allocate
    // one, hence "kein Speicher" for a null `db`; fail closes that handle.
    if (const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr); rc != SQLITE_OK)
        return fail("Projekt " + path + " kann nicht geöffnet werden: " +
                        (db ? faultText(faultOf(db, rc), sqlite3_errmsg(db)) : std::string("kein Speicher")),
                    db);
    // Statements then wait up to kBusyWaitMs for another program's lock instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    char* msg = nullptr;
    if (create) {
        // kSchema uses IF NOT EXISTS, so creating over an existing project keeps its tables and
        // rows.
        if (const int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &msg); rc != SQLITE_OK) {
            // The message comes before sqlite3_free, since `why` must copy it first.
            std::string why = msg ? msg : sqlite3_errmsg(db);
            sqlite3_free(msg);
            return fail("Projekt " + path + " kann nicht angelegt werden: " + faultText(faultOf(db, rc), why), db);
        }
    }
    // A file that is not a project (or is damaged) shows up here; so does one another program
    // holds locked, which is not damaged and must not be called so.
    {
        Stmt check(db, "SELECT count(*) FROM objects");
        // When preparing fails, for example with no objects table, the connection's last error
        // code stands in for a step result.
        const int rc = check ? check.step() : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) {
            const std::string why = sqlite3_errmsg(db);
            // Only Locked and Full are named apart; every other failure, a missing table included,
            // is reported as no project file or damaged.
            switch (faultOf(db, rc)) {
            case ProjectFault::Locked:
                return fail("Projekt " + path + " ist gesperrt, ein anderes Programm arbeitet gerade darin: " + why, db);
            case ProjectFault::Full:
                return fail("Projekt " + path + " kann nicht gelesen werden: " + faultText(ProjectFault::Full, why), db);
            default:
                return fail("Projekt " + path + " ist keine Projektdatei oder beschädigt: " + why, db);
            }
        }
    }
    return std::unique_ptr<Project>(new Project(db, path));
}

namespace {
// One count across every Project; atomic, so increments from connections on different threads do
// not race.
std::atomic<uint64_t> g_commits{0};
}  // namespace

Project::Project(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {
    // The hook runs at each commit of this connection, each autocommit statement included;
    // returning 0 lets the commit proceed. The hook lives on `db_`, which the destructor closes.
    sqlite3_commit_hook(
        db_,
        [](void* self) {
            ++static_cast<Project*>(self)->commits_;
            ++g_commits;
            return 0;
        },
        this);
}

uint64_t Project::commitsOfAll() { return g_commits; }

// SQLite rolls back a transaction still open at close, so a hold not released is lost.
Project::~Project() { sqlite3_close(db_); }

bool Project::exec(const char* sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return true;
    // The message from sqlite3_exec is preferred over the connection's, and is freed only after
    // fail has copied it.
    fail(rc, msg ? msg : sqlite3_errmsg(db_));
    sqlite3_free(msg);
    return false;
}

void Project::fail(int rc, const std::string& detail) {
    fault_ = faultOf(db_, rc);
    error_ = faultText(fault_, detail);
}

// Must follow the failing call directly, before another SQLite call replaces the connection's
// message.
void Project::fail(int rc) { fail(rc, sqlite3_errmsg(db_)); }

// Undoes an open transaction after a failure. SQLite may have rolled it back already (a full
// disk does that); either way the error that caused it stays the one reported.
void Project::rollback() {
    // The ROLLBACK's own result is ignored, so error_ keeps the failure that led here.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

ObjectHandle Project::find(const ObjectIds& ids) {
    Stmt s(db_, "SELECT handle FROM objects WHERE obj_type=? AND obj_id=? AND unit_type=? AND unit_id=? "
                "AND env_type=? AND env_id=?");
    s.bind(1, ids.objType).bind(2, ids.objId).bind(3, ids.unitType).bind(4, ids.unitId).bind(5, ids.envType).bind(6, ids.envId);
    // 0 means not found; a failing step also gives 0 without setting a fault. Handles come from
    // SQLite rowids, which start at 1 in an empty table.
    return s.step() == SQLITE_ROW ? s.i64(0) : 0;
}

ObjectHandle Project::findByName(const std::string& name) {
    // Names need not be unique; the lowest handle among equal names wins.
    Stmt s(db_, "SELECT handle FROM objects WHERE name=? ORDER BY handle LIMIT 1");
    s.bind(1, name);
    return s.step() == SQLITE_ROW ? s.i64(0) : 0;
}

ObjectHandle Project::create(const ObjectIds& ids, const std::string& name, ObjectHandle env, ObjectHandle station) {
    Stmt s(db_, "INSERT INTO objects (obj_type, obj_id, unit_type, unit_id, env_type, env_id, name, env_handle, "
                "station_handle) VALUES (?,?,?,?,?,?,?,?,?)");
    s.bind(1, ids.objType).bind(2, ids.objId).bind(3, ids.unitType).bind(4, ids.unitId).bind(5, ids.envType)
        .bind(6, ids.envId).bind(7, name).bind(8, env).bind(9, station);
    // Six ids already present violate the UNIQUE constraint: the step fails, the fault is recorded
    // and 0 is returned.
    if (const int rc = s.step(); rc != SQLITE_DONE) {
        fail(rc);
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

std::optional<ObjectRow> Project::row(ObjectHandle h) {
    Stmt s(db_, "SELECT handle, obj_type, obj_id, unit_type, unit_id, env_type, env_id, name, env_handle, "
                "station_handle FROM objects WHERE handle=?");
    s.bind(1, h);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    ObjectRow r;
    r.handle = s.i64(0);
    // The stored 64-bit ids are narrowed to long.
    r.ids = {static_cast<long>(s.i64(1)), static_cast<long>(s.i64(2)), static_cast<long>(s.i64(3)),
             static_cast<long>(s.i64(4)), static_cast<long>(s.i64(5)), static_cast<long>(s.i64(6))};
    r.name = s.text(7);
    r.env = s.i64(8);
    r.station = s.i64(9);
    return r;
}

std::vector<ObjectRow> Project::objects() {
    std::vector<ObjectRow> rows;
    Stmt s(db_, "SELECT handle FROM objects ORDER BY handle");
    std::vector<ObjectHandle> handles;
    while (s.step() == SQLITE_ROW) handles.push_back(s.i64(0));
    for (ObjectHandle h : handles)
        if (auto r = row(h)) rows.push_back(*r);
    return rows;
}

bool Project::link(ObjectHandle from, int relation, ObjectHandle to) {
    // OR IGNORE lets a repeated link succeed without a second row; neither handle is checked
    // against objects.
    Stmt s(db_, "INSERT OR IGNORE INTO links (from_handle, relation, to_handle) VALUES (?,?,?)");
    s.bind(1, from).bind(2, relation).bind(3, to);
    if (const int rc = s.step(); rc != SQLITE_DONE) {
        fail(rc);
        return false;
    }
    return true;
}

std::optional<std::vector<ObjectHandle>> Project::linked(ObjectHandle from, int relation) {
    // An unknown `from` and a failed read both give nullopt, while a known object without links
    // gives an empty list.
    if (!row(from)) return std::nullopt;
    // A relation of 0 matches every relation; ordering by rowid returns links in the order their
    // rows were added.
    Stmt s(db_, "SELECT to_handle FROM links WHERE from_handle=? AND (relation=? OR ?=0) ORDER BY rowid");
    s.bind(1, from).bind(2, relation).bind(3, relation);
    std::vector<ObjectHandle> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(s.i64(0));
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
}

bool Project::setAttr(ObjectHandle h, long attr, AttrKind kind, const void* blob, size_t size, long number,
                      const std::string* text) {
    // The text pointer is dereferenced for String without a check, so String callers must pass
    // one.
    if (!row(h)) {
        error_ = "Objekt " + std::to_string(h) + " existiert nicht";
        fault_ = ProjectFault::Other;
        return false;
    }
    // Under a hold the write is a savepoint of the hold's transaction, else a transaction of its own.
    const bool held = holding();
    // BEGIN IMMEDIATE takes the write lock at once, so a busy project fails here, after the busy
    // timeout, rather than halfway through.
    if (!exec(held ? "SAVEPOINT attr" : "BEGIN IMMEDIATE")) return false;
    auto undo = [&] {
        if (!held) return rollback();
        // ROLLBACK TO undoes only this attribute write and RELEASE drops the savepoint, leaving
        // the hold's transaction and its earlier work open.
        sqlite3_exec(db_, "ROLLBACK TO attr", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "RELEASE attr", nullptr, nullptr, nullptr);
    };
    // OR REPLACE keeps one value per handle and attribute; writing another kind replaces the old
    // value and its kind.
    Stmt s(db_, "INSERT OR REPLACE INTO attributes (handle, attr, kind, value) VALUES (?,?,?,?)");
    s.bind(1, h).bind(2, attr).bind(3, static_cast<int>(kind));
    if (kind == AttrKind::Binary)
        sqlite3_bind_blob(s.get(), 4, blob, static_cast<int>(size), SQLITE_TRANSIENT);
    else if (kind == AttrKind::String)
        s.bind(4, *text);
    else
        s.bind(4, number);
    if (const int rc = s.step(); rc != SQLITE_DONE) {
        fail(rc);
        undo();
        return false;
    }
    if (!exec(held ? "RELEASE attr" : "COMMIT")) {
        undo();
        return false;
    }
    return true;
}

namespace {
// Reads one attribute of the given kind; nullopt when absent or of another kind.
template <typename F>
auto readAttr(sqlite3* db, ObjectHandle h, long attr, AttrKind kind, F take) -> std::optional<decltype(take(nullptr))> {
    // Because the kind is in the WHERE clause, asking for the wrong kind gives nullopt, as do
    // absence and a failed step.
    Stmt s(db, "SELECT value FROM attributes WHERE handle=? AND attr=? AND kind=?");
    s.bind(1, h).bind(2, attr).bind(3, static_cast<int>(kind));
    if (s.step() != SQLITE_ROW) return std::nullopt;
    // `take` reads column 0 while the statement is still open; its result is returned before Stmt
    // finalises.
    return take(s.get());
}
}  // namespace

bool Project::setBinary(ObjectHandle h, long attr, const uint8_t* data, size_t size) {
    // The length is checked before any database work, and the fault is set without touching
    // SQLite.
    if (size > kMaxBinary) {
        error_ = "Attribut zu lang";
        fault_ = ProjectFault::Other;
        return false;
    }
    return setAttr(h, attr, AttrKind::Binary, data, size, 0, nullptr);
}

std::optional<std::vector<uint8_t>> Project::binary(ObjectHandle h, long attr, size_t limit) {
    // The row comes without its value; blob I/O then reads only the first `limit` bytes, so an
    // oversized value costs no more memory than the caller's buffer.
    Stmt s(db_, "SELECT rowid, typeof(value) FROM attributes WHERE handle=? AND attr=? AND kind=?");
    s.bind(1, h).bind(2, attr).bind(3, static_cast<int>(AttrKind::Binary));
    if (s.step() != SQLITE_ROW) return std::nullopt;
    const int64_t rowid = s.i64(0);
    const std::string type = s.text(1);
    // A NULL value reads as an empty buffer.
    if (type == "null") return std::vector<uint8_t>();
    // Text values are read as bytes too; integer and real values give nullopt.
    if (type != "blob" && type != "text") return std::nullopt;
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", "attributes", "value", rowid, 0, &blob) != SQLITE_OK) {
        // SQLite accepts a null handle here, so closing after a failed open is harmless.
        sqlite3_blob_close(blob);
        return std::nullopt;
    }
    // At most `limit` bytes: a 10-byte value with a limit of 4 yields its first 4 bytes.
    std::vector<uint8_t> out(std::min<size_t>(static_cast<size_t>(sqlite3_blob_bytes(blob)), limit));
    // Nothing is read for a zero length.
    const int rc = out.empty() ? SQLITE_OK : sqlite3_blob_read(blob, out.data(), static_cast<int>(out.size()), 0);
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK) return std::nullopt;
    return out;
}

bool Project::setLong(ObjectHandle h, long attr, long value) { return setAttr(h, attr, AttrKind::Long, nullptr, 0, value, nullptr); }
std::optional<long> Project::getLong(ObjectHandle h, long attr) {
    // The stored 64-bit value is narrowed to long.
    return readAttr(db_, h, attr, AttrKind::Long, [](sqlite3_stmt* s) { return static_cast<long>(sqlite3_column_int64(s, 0)); });
}
bool Project::setByte(ObjectHandle h, long attr, uint8_t value) { return setAttr(h, attr, AttrKind::Byte, nullptr, 0, value, nullptr); }
std::optional<uint8_t> Project::getByte(ObjectHandle h, long attr) {
    // Only the low 8 bits of the stored integer are kept.
    return readAttr(db_, h, attr, AttrKind::Byte, [](sqlite3_stmt* s) { return static_cast<uint8_t>(sqlite3_column_int(s, 0)); });
}
bool Project::setString(ObjectHandle h, long attr, const std::string& value) {
    return setAttr(h, attr, AttrKind::String, nullptr, 0, 0, &value);
}
std::optional<std::string> Project::getString(ObjectHandle h, long attr) {
    return readAttr(db_, h, attr, AttrKind::String, [](sqlite3_stmt* s) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, 0)) : std::string();
    });
}

bool Project::save() {
    // Inside a hold nothing is checkpointed and true is returned; the work is saved when release
    // commits.
    if (holding()) return true;
    // A passive checkpoint copies what it can from the write-ahead log without waiting;
    // SQLITE_BUSY, where readers or writers are in the way, is not treated as a failure.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        fail(rc);
        return false;
    }
    return true;
}

bool Project::hold(int waitMs) {
    // Holds do not nest: a second hold fails and the first stays open.
    if (holding()) {
        error_ = "Projekt " + path_ + " wird bereits gehalten";
        fault_ = ProjectFault::Other;
        return false;
    }
    // `waitMs` applies only to taking the lock; afterwards statements wait kBusyWaitMs again.
    sqlite3_busy_timeout(db_, waitMs);
    const bool ok = exec("BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    return ok;
}

bool Project::release(bool keep) {
    if (!holding()) return true;
    // Discarding always succeeds; the rollback's own outcome is ignored.
    if (!keep) {
        rollback();
        return true;
    }
    // A successful commit is followed by a checkpoint; a failed one rolls back and returns false
    // with the commit's error.
    if (exec("COMMIT")) return save();
    rollback();
    return false;
}

// A transaction is open exactly when the connection has left autocommit mode.
bool Project::holding() const { return sqlite3_get_autocommit(db_) == 0; }

Project* currentProject() { return current().get(); }

// The previous project is destroyed, closing its connection and rolling back any hold.
void setCurrentProject(std::unique_ptr<Project> p) { current() = std::move(p); }

ProjectOpening OpenProjectFromEnvironment(std::string* error) {
    const char* path = std::getenv("QORB4_PROJECT");
    // An unset or empty variable means no project was named; `error` is left alone.
    if (!path || !*path) return ProjectOpening::NotNamed;
    std::string why;
    // Never creates: a missing file fails with the reason from stat.
    auto opened = Project::open(path, false, &why);
    if (!opened) {
        if (error) *error = why;
        return ProjectOpening::Failed;
    }
    setCurrentProject(std::move(opened));
    // The error log sits beside the project, e.g. a.proj logs to a.proj.errors.log.
    setErrorLogPath(std::string(path) + ".errors.log");
    return ProjectOpening::Opened;
}

}  // namespace host
