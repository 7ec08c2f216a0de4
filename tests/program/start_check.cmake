# The program comes up and ends cleanly: a copy of the program folder (so that
# the options it writes at exit stay out of the build's own folder) is started
# under the offscreen platform with the variable that closes the main window
# as soon as it is shown; it must say that its window was up ("mapped"), then
# that the reference database is connected ("shown"), end with code 0 and
# write its options file.
# With DATABASE=missing (no base/ELEMENTS.FDB) or DATABASE=foreign (a file
# there that is no database) it must come up all the same and say that its
# window is up without the reference database.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PROGRAM_DIR}/ DESTINATION ${WORK}/program)
file(REMOVE ${WORK}/program/varnex.ini)
set(expected "mapped\nshown\n")
if(DATABASE STREQUAL "missing")
    file(REMOVE ${WORK}/program/base/ELEMENTS.FDB)
    set(expected "mapped\nshown without the reference database\n")
elseif(DATABASE STREQUAL "foreign")
    file(WRITE ${WORK}/program/base/ELEMENTS.FDB "not a database\n")
    set(expected "mapped\nshown without the reference database\n")
endif()
file(MAKE_DIRECTORY ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# Under the address sanitizer the leak checker must not follow the database
# engine's thread-local storage (its record goes stale when the engine's
# modules are unloaded, and the checker then crashes at exit).
set(asan "$ENV{ASAN_OPTIONS}")
if(asan)
    string(APPEND asan ":")
endif()
string(APPEND asan "intercept_tls_get_addr=0")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen VARNEX_QUIT_WHEN_SHOWN=1 ASAN_OPTIONS=${asan}
            XDG_RUNTIME_DIR=${WORK}/runtime ${WORK}/program/varnex
    RESULT_VARIABLE result
    OUTPUT_VARIABLE said
    ERROR_VARIABLE output
    TIMEOUT 300)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the program ended with ${result}:\n${said}${output}")
endif()
if(NOT said STREQUAL expected)
    message(FATAL_ERROR "the program said \"${said}\" where \"${expected}\" was expected:\n${output}")
endif()
if(NOT EXISTS ${WORK}/program/varnex.ini)
    message(FATAL_ERROR "the program wrote no options file:\n${output}")
endif()
message(STATUS "the program came up and ended cleanly")
