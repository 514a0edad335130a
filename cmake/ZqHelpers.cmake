# Build helpers shared by src/, tests/ and bench/.

# zq_folder_library(<target> <folder> [DEPS <targets>...] [SUBFOLDERS <folders>...])
# One static library per source folder; every .cpp directly in the folder belongs to it, and
# those of the named subfolders (rooms of the same layer that are not libraries of their own).
function(zq_folder_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS;SUBFOLDERS" ${ARGN})
    set(globs ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    foreach(sub IN LISTS ARG_SUBFOLDERS)
        list(APPEND globs ${CMAKE_SOURCE_DIR}/src/${folder}/${sub}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# The test programs' compile options, shared by the precompiled header and every test program.
function(zq_test_compile_options target)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    # Test code needs no speed of its own (the libraries under test keep their optimisation),
    # and most of its compile time goes to optimising long test bodies: -Og compiles a test
    # file in about 60% of the time -O2 takes. In the sanitizer build the libraries keep the
    # undefined-behaviour checks; in the tests' own code they cost a third of the compile time.
    if(NOT ZQ_SANITIZE AND NOT ZQ_FUZZ)
        target_compile_options(${target} PRIVATE -Og)
    else()
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()

# The test framework's headers take about a third of a test file's parsing, so they are
# precompiled, once for all the test programs: a precompiled header is some 65 MB, and one per
# program would fill several gigabytes of every build folder.
function(zq_test_precompiled_header)
    if(TARGET zq_test_pch)
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/zq_test_pch.cpp)
    # A program of its own, so that its code model (-fPIE) is the test programs' own: GCC takes a
    # precompiled header only under the options it was built with.
    file(WRITE ${source} "// The test framework's precompiled header is built with this file.\n"
                         "int main() { return 0; }\n")
    add_executable(zq_test_pch ${source})
    zq_test_compile_options(zq_test_pch)
    target_link_libraries(zq_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(zq_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string>
                              <vector> <memory> <map>)
endfunction()

# One test program from the given sources, every test labelled with the given labels.
function(zq_test_program exe labels prefix sources deps)
    zq_test_precompiled_header()
    add_executable(${exe} ${sources})
    target_link_libraries(${exe} PRIVATE ${deps} GTest::gtest GTest::gtest_main GTest::gmock
                                         zq_allocator)
    zq_test_compile_options(${exe})
    target_precompile_headers(${exe} REUSE_FROM zq_test_pch)
    gtest_discover_tests(${exe}
        TEST_PREFIX "${prefix}."
        TEST_LIST ${exe}_TESTS
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60)
    # The labels are set once the tests are discovered: a list of several labels does not
    # survive the PROPERTIES option of the discovery (the second would become a property name).
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
    file(WRITE ${labels_file}
        "if(${exe}_TESTS)\n"
        "    set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# zq_test_folder(<label> <folder> [DEPS <targets>...] [SUBFOLDERS <folders>...])
# One test program per test folder; each test carries the folder's label. Files whose name
# starts with "Db" (tests that need a live database) build a second program whose tests also
# carry the label "db"; files starting with "E2e" (tests that run the server) one labelled "e2e",
# and files starting with "E2eDb" (that run it on a live PostgreSQL) one labelled both.
function(zq_test_folder label folder)
    cmake_parse_arguments(ARG "" "" "DEPS;SUBFOLDERS" ${ARGN})
    set(globs ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    foreach(sub IN LISTS ARG_SUBFOLDERS)
        list(APPEND globs ${CMAKE_SOURCE_DIR}/tests/${folder}/${sub}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    set(unit "")
    set(db "")
    set(e2e "")
    set(e2edb "")
    foreach(src IN LISTS sources)
        get_filename_component(name ${src} NAME)
        if(name MATCHES "^E2eDb")
            list(APPEND e2edb ${src})
        elseif(name MATCHES "^Db")
            list(APPEND db ${src})
        elseif(name MATCHES "^E2e")
            list(APPEND e2e ${src})
        else()
            list(APPEND unit ${src})
        endif()
    endforeach()
    if(unit)
        zq_test_program(test_${label} "${label}" ${label} "${unit}" "${ARG_DEPS}")
    endif()
    if(db)
        zq_test_program(test_${label}_db "${label};db" ${label} "${db}" "${ARG_DEPS}")
    endif()
    if(e2e)
        zq_test_program(test_${label}_e2e "${label};e2e" ${label} "${e2e}" "${ARG_DEPS}")
    endif()
    if(e2edb)
        zq_test_program(test_${label}_e2e_db "${label};e2e;db" ${label} "${e2edb}" "${ARG_DEPS}")
    endif()
endfunction()
