#pragma once

// The calls of the Firebird client library that the program makes through
// the library's own interface (beside Qt SQL's driver), taken from the
// library the driver loads too, so that both use the one engine of the
// process. Loaded once, on first use, and kept for the life of the process.

#include <ibase.h>

namespace varnex {

struct TFbClient {
    decltype(&isc_attach_database) AttachDatabase = nullptr;
    decltype(&isc_detach_database) DetachDatabase = nullptr;
    decltype(&isc_start_transaction) StartTransaction = nullptr;
    decltype(&isc_commit_transaction) CommitTransaction = nullptr;
    decltype(&isc_rollback_transaction) RollbackTransaction = nullptr;
    decltype(&isc_dsql_allocate_statement) AllocateStatement = nullptr;
    decltype(&isc_dsql_prepare) Prepare = nullptr;
    decltype(&isc_dsql_describe) Describe = nullptr;
    decltype(&isc_dsql_describe_bind) DescribeBind = nullptr;
    decltype(&isc_dsql_execute) Execute = nullptr;
    decltype(&isc_dsql_fetch) Fetch = nullptr;
    decltype(&isc_dsql_sql_info) SqlInfo = nullptr;
    decltype(&isc_dsql_free_statement) FreeStatement = nullptr;
    decltype(&fb_interpret) Interpret = nullptr;
    decltype(&isc_vax_integer) VaxInteger = nullptr;
};

// Null when the client library or one of its calls cannot be loaded.
const TFbClient* FbClient();

// True when the status vector holds an error.
inline bool FbFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

} // namespace varnex
