# The program as it will start once its pack work runs in varneth-pack: the same start-up code,
# linked without the pack library and the libraries it brings (libarchive, uchardet, OpenCC and
# their compressors). Start-up never calls into a pack, so the pack window's references to the
# library are left unresolved, never reached; that needs a position-dependent link, so a control
# links the whole program the same way, and the two compare like for like. Measuring devices
# only: nothing but this benchmark runs them.
set(_lean_archives "")
foreach(lib varneth_app varneth_ui_browser varneth_ui_download varneth_ui_pack varneth_ui_common
            varneth_ui_workers varneth_web varneth_matcher varneth_platform varneth_text
            varneth_pack_error)
    if(TARGET ${lib})
        list(APPEND _lean_archives $<TARGET_FILE:${lib}>)
        list(APPEND _lean_targets ${lib})
    endif()
endforeach()
add_executable(bench_startup_program_without_packs startup_child_varneth.cpp)
target_include_directories(bench_startup_program_without_packs PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(bench_startup_program_without_packs PRIVATE
    -Wl,--start-group ${_lean_archives} -Wl,--end-group
    PkgConfig::PCRE2 ${CMAKE_DL_LIBS} Qt6::Widgets Threads::Threads
    -no-pie -Wl,--unresolved-symbols=ignore-in-object-files)
add_dependencies(bench_startup_program_without_packs ${_lean_targets})

add_executable(bench_startup_program_position_dependent startup_child_varneth.cpp)
target_link_libraries(bench_startup_program_position_dependent PRIVATE varneth_app varneth_platform
                                                                      -no-pie)

add_dependencies(bench_startup bench_startup_program_without_packs
                 bench_startup_program_position_dependent)
target_compile_definitions(bench_startup PRIVATE
    VARNETH_BENCH_PROGRAM_WITHOUT_PACKS="$<TARGET_FILE:bench_startup_program_without_packs>"
    VARNETH_BENCH_PROGRAM_POSITION_DEPENDENT="$<TARGET_FILE:bench_startup_program_position_dependent>")
