# Run with cmake -P -DOUT=<folder>: compiles the de_DE.UTF-8 locale (decimal
# comma) into <folder> for the tests, once per build tree. Failure is not an
# error: the tests that need the locale skip when it cannot be loaded.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT})
find_program(LOCALEDEF localedef)
if(LOCALEDEF AND NOT EXISTS ${OUT}/de_DE.UTF-8/LC_NUMERIC)
    execute_process(COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${OUT}/de_DE.UTF-8
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${OUT}/de_DE.UTF-8/LC_NUMERIC)
        message(STATUS "localedef could not compile de_DE.UTF-8 (${result}): comma locale tests will skip")
    endif()
endif()
file(TOUCH ${OUT}/stamp)
