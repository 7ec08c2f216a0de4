# Run with cmake -P -DPROBE=<exit probe>: a test of the probe ends the
# process with exit code 0; the test main must turn that into a failure that
# names the test.
execute_process(COMMAND ${PROBE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "A test that ended the process passed its run:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "OK \\] ExitProbe\\.DeathTestChildEndsAsAsked")
    message(FATAL_ERROR "A death test whose child ends the process failed:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "ExitProbe\\.EndsTheProcess ended the process")
    message(FATAL_ERROR "The test that ended the process is not named:\n${out}${err}")
endif()
