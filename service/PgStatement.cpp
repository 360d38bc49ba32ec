/*
 * Runs one parameterised statement and hands out its rows. The Bind calls collect values in
 * _values; the first Step or Run calls Execute, which gets a server-side name from
 * PgDatabase::StatementName, sends the values and waits in PgDatabase::Finish. The whole result
 * then stays in _result and Step only moves _row through it, so Int, Text and IsNull need a Step
 * that returned true before them. Values bound after that first run are not sent.
 */
#include "service/PgStatement.h"

#include "service/PgDatabase.h"

#include <endian.h>
#include <libpq-fe.h>

#include <cstring>
#include <stdexcept>

namespace {

// Column types read in binary form.
constexpr Oid boolType = 16;
constexpr Oid int8Type = 20;
constexpr Oid int2Type = 21;
constexpr Oid int4Type = 23;

}  // namespace

PgStatement::PgStatement(PgDatabase& db, std::string sql) : _db(&db), _sql(std::move(sql)) {
}

PgStatement::PgStatement(PgStatement&& other) noexcept
    : _db(other._db),
      _sql(std::move(other._sql)),
      _values(std::move(other._values)),
      _result(other._result),
      _row(other._row) {
    // The result now has one owner; otherwise both destructors would clear it.
    other._result = nullptr;
}

PgStatement::~PgStatement() {
    PQclear(_result);
}

PgStatement::Value& PgStatement::Slot(int index) {
    // At most 31 parameters keep Execute's mask within bits 0 to 30 of an int. Skipped positions
    // stay null: binding only index 3 sends three parameters, the first two as NULL.
    if (index < 1 || index > 31) throw std::runtime_error("postgresql bind: parameter " + std::to_string(index));
    if (_values.size() < static_cast<size_t>(index)) _values.resize(static_cast<size_t>(index));
    return _values[static_cast<size_t>(index - 1)];
}

PgStatement& PgStatement::Bind(int index, int64_t value) {
    Slot(index) = {std::to_string(value), false, false};
    return *this;
}

PgStatement& PgStatement::Bind(int index, const std::string& value) {
    Slot(index) = {value, false, false};
    return *this;
}

PgStatement& PgStatement::BindBlob(int index, const std::string& bytes) {
    Slot(index) = {bytes, false, true};
    return *this;
}

PgStatement& PgStatement::BindNull(int index) {
    Slot(index) = {};
    return *this;
}

void PgStatement::Execute() {
    const int count = static_cast<int>(_values.size());
    int blobMask = 0;
    std::vector<const char*> values(_values.size());
    std::vector<int> lengths(_values.size());
    std::vector<int> formats(_values.size());
    for (size_t i = 0; i < _values.size(); ++i) {
        const Value& v = _values[i];
        values[i] = v.null ? nullptr : v.bytes.data();
        // libpq uses the length only for binary values; text values are read up to their
        // terminating zero, which data() provides.
        lengths[i] = static_cast<int>(v.bytes.size());
        formats[i] = v.blob ? 1 : 0;
        // Blobs at positions 1 and 3 give 1 | 4 = 5.
        if (v.blob) blobMask |= 1 << i;
    }
    const std::string& name = _db->StatementName(_sql, blobMask, count);
    // The last argument, 1, asks for results in binary form, which Int and Text rely on when they
    // decode columns.
    _result = _db->Finish(
        PQsendQueryPrepared(_db->_conn, name.c_str(), count, values.data(), lengths.data(), formats.data(), 1) == 1,
        "step");
    const ExecStatusType status = _result ? PQresultStatus(_result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PQclear(_result);
        _result = nullptr;
        _db->Fail("step");
    }
    const char* changed = PQcmdTuples(_result);
    // PQcmdTuples gives an empty string for commands that count no rows; that becomes 0.
    _db->_changes = changed && *changed ? std::atoi(changed) : 0;
}

bool PgStatement::Step() {
    if (!_result) Execute();
    // _row starts at -1, so two rows give true, true, false. After Run, the first Step lands on
    // the first row without running the statement again.
    return ++_row < PQntuples(_result);
}

void PgStatement::Run() {
    if (!_result) Execute();
}

int64_t PgStatement::Int(int column) const {
    if (PQgetisnull(_result, _row, column)) return 0;
    const char* data = PQgetvalue(_result, _row, column);
    switch (PQftype(_result, column)) {
        case boolType:
            return data[0] != 0;
        case int2Type: {
            uint16_t v;
            std::memcpy(&v, data, 2);
            // Binary integers arrive in network byte order. The cast to the signed type of the
            // same width keeps the sign: bytes FF FE are 65534 unsigned but -2 as int16_t.
            return static_cast<int16_t>(be16toh(v));
        }
        case int4Type: {
            uint32_t v;
            std::memcpy(&v, data, 4);
            return static_cast<int32_t>(be32toh(v));
        }
        case int8Type: {
            uint64_t v;
            std::memcpy(&v, data, 8);
            return static_cast<int64_t>(be64toh(v));
        }
        default:
            // Text does not call back into Int for these types, so this cannot recurse. Text
            // without leading digits gives 0.
            return std::strtoll(Text(column).c_str(), nullptr, 10);
    }
}

std::string PgStatement::Text(int column) const {
    if (PQgetisnull(_result, _row, column)) return {};
    const Oid type = PQftype(_result, column);
    // These arrive as raw bytes, not digits, so Int decodes them first; true becomes "1". Other
    // types are copied by length, which keeps zero bytes in a blob.
    if (type == boolType || type == int2Type || type == int4Type || type == int8Type)
        return std::to_string(Int(column));
    return std::string(PQgetvalue(_result, _row, column), static_cast<size_t>(PQgetlength(_result, _row, column)));
}

bool PgStatement::IsNull(int column) const {
    return PQgetisnull(_result, _row, column) != 0;
}
