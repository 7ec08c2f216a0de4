# Run with cmake -P: builds the reference database OUT from the SQL files in
# SQL_DIR with ISQL (isql-fb). The database is made under a temporary name
# beside OUT and takes OUT's name only when every statement went through, so a
# failed build never leaves a half-filled database behind.
#   -DISQL=<isql-fb> -DSQL_DIR=<folder of schema.sql and catalogue.sql> -DOUT=<path of the .FDB>
#   [-DLOCK_DIR=<the engine's lock folder when FIREBIRD_LOCK names none>]
cmake_minimum_required(VERSION 3.25)
foreach(var ISQL SQL_DIR OUT)
    if(NOT ${var})
        message(FATAL_ERROR "build_database.cmake: ${var} is not set")
    endif()
endforeach()

get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(tmp "${OUT}.tmp")
set(script "${OUT}.sql")
file(REMOVE "${tmp}" "${script}")

# The embedded engine needs no server; text travels as UTF-8. Its lock folder
# is one of the build's own unless one is named: the engine's default
# (/tmp/firebird) admits only the firebird user and group.
if("$ENV{FIREBIRD_LOCK}" STREQUAL "" AND LOCK_DIR)
    file(MAKE_DIRECTORY "${LOCK_DIR}")
    set(ENV{FIREBIRD_LOCK} "${LOCK_DIR}")
endif()
file(WRITE "${script}" "SET NAMES UTF8;\nSET SQL DIALECT 3;\n")
file(APPEND "${script}" "CREATE DATABASE '${tmp}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
file(APPEND "${script}" "SET AUTODDL ON;\n")
foreach(part schema.sql catalogue.sql)
    file(READ "${SQL_DIR}/${part}" text)
    file(APPEND "${script}" "${text}\n")
endforeach()

execute_process(
    COMMAND "${ISQL}" -q -b -ch UTF8 -i "${script}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(REMOVE "${script}")
if(NOT result EQUAL 0 OR output MATCHES "Statement failed|SQLSTATE|error")
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "Building the reference database failed (${result}):\n${output}")
endif()
file(RENAME "${tmp}" "${OUT}")
