// The reference of the database's readiness in the start-up benchmark: the
// engine's own first attachment, with nothing else in the process. It
// attaches the file named by VARNEX_ENGINE_WINDOW_DATABASE through the
// client library (user SYSDBA, text as UTF-8, as the program asks), writes
// "shown" once attached, detaches and ends.
#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    const char* path = std::getenv("VARNEX_ENGINE_WINDOW_DATABASE");
    if (!path)
        return 2;
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    const auto add = [&dpb](int tag, const std::string& value) {
        dpb += static_cast<char>(tag);
        dpb += static_cast<char>(value.size());
        dpb += value;
    };
    add(isc_dpb_user_name, "SYSDBA");
    add(isc_dpb_lc_ctype, "UTF8");
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, path, &handle, static_cast<short>(dpb.size()), dpb.data());
    const bool attached = !(status[0] == 1 && status[1] != 0) && handle != 0;
    std::fputs(attached ? "shown\n" : "shown without the database\n", stdout);
    std::fflush(stdout);
    if (attached)
        isc_detach_database(status, &handle);
    return attached ? 0 : 1;
}
