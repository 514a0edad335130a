# Build helpers shared by src/, tests/ and bench/.

# zq_folder_library(<target> <folder> [DEPS <targets>...])
# One static library per source folder; every .cpp directly in the folder belongs to it.
function(zq_folder_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# zq_test_folder(<label> <folder> [DEPS <targets>...])
# One test program per test folder; each test carries the folder's label. Tests whose
# name starts with Db get the extra label "db", those starting with E2e the label "e2e".
function(zq_test_folder label folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(exe test_${label})
    add_executable(${exe} ${sources})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${exe}
        TEST_PREFIX "${label}."
        PROPERTIES LABELS ${label}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60)
endfunction()
