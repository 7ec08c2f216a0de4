/*
 * Loads the Firebird client library once per process and resolves each entry point the program
 * needs into a TFbClient table. The table is handed out only when every entry point resolved;
 * otherwise callers get null.
 */
#include "database/fb_client.h"

#include <dlfcn.h>
#include <type_traits>

namespace varnex {

const TFbClient* FbClient()
{
    // A function-local static, so the lambda runs once even with several threads calling at once,
    // and a failed load is remembered rather than retried.
    static const TFbClient client = [] {
        TFbClient c;
        void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        const auto take = [library](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            return call != nullptr;
        };
        // The && chain stops at the first name that fails to resolve.
        const bool all =
            take(c.AttachDatabase, "isc_attach_database") && take(c.DetachDatabase, "isc_detach_database") &&
            take(c.StartTransaction, "isc_start_transaction") && take(c.CommitTransaction, "isc_commit_transaction") &&
            take(c.RollbackTransaction, "isc_rollback_transaction") &&
            take(c.AllocateStatement, "isc_dsql_allocate_statement") && take(c.Prepare, "isc_dsql_prepare") &&
            take(c.Describe, "isc_dsql_describe") && take(c.DescribeBind, "isc_dsql_describe_bind") &&
            take(c.Execute, "isc_dsql_execute") && take(c.Fetch, "isc_dsql_fetch") &&
            take(c.SqlInfo, "isc_dsql_sql_info") && take(c.FreeStatement, "isc_dsql_free_statement") &&
            take(c.Interpret, "fb_interpret") && take(c.VaxInteger, "isc_vax_integer");
        // Resetting the table means a partial load never escapes, so the null test on
        // AttachDatabase below stands for all fifteen entries.
        if (!all)
            c = TFbClient();
        return c;
    }();
    return client.AttachDatabase ? &client : nullptr;
}

} // namespace varnex
