# Every source file of the program, its tests and benchmarks, by folder. A new file joins the
# list of its folder here, and with it every target built from that list.
macro(kelvor_sources var folder)
  set(${var} ${ARGN})
  list(TRANSFORM ${var} PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
endmacro()

kelvor_sources(CODEC_SOURCES codec crc32.cpp crc32_fold.cpp huffman_table.cpp inflate.cpp inflate_io.cpp zip_crypt.cpp)

# The engine's Windows-free part: names, paths and labels as text, also tested on the host and
# shared with the builder.
kelvor_sources(ENGINE_PORTABLE_SOURCES engine double_byte.cpp entry_name.cpp path_buffers.cpp path_text.cpp
               program_command.cpp utf8_name.cpp volume_label.cpp)
kelvor_sources(ENGINE_WIN32_SOURCES engine archive_file.cpp archive_reads.cpp archive_walker.cpp code_page.cpp
               central_directory.cpp display_name.cpp encryption_header.cpp entry_input.cpp entry_output.cpp
               extract_entry.cpp file_system.cpp local_header.cpp memory_unpack.cpp replace_file.cpp run_program.cpp
               run_questions.cpp spanned_volumes.cpp target_path.cpp temp_folder.cpp zip_layout.cpp)
# The system calls the tests replace with scripts: message boxes, console lines and a drive's volume
# label.
kelvor_sources(SCRIPTED_BY_TESTS_SOURCES engine volume_label_query.cpp)
list(APPEND SCRIPTED_BY_TESTS_SOURCES ${PROJECT_SOURCE_DIR}/runtime/message_box.cpp
     ${PROJECT_SOURCE_DIR}/runtime/console_line.cpp)

kelvor_sources(RUNTIME_SOURCES runtime abort_poll.cpp elevation.cpp fatal_error.cpp notice.cpp program_state.cpp
               recovery_point.cpp system_reason.cpp)
kelvor_sources(IMAGE_RECORD_SOURCES records message_table.cpp sfx_config.cpp)
kelvor_sources(IMAGE_SOURCES image image_checks.cpp load_image.cpp sfx_strings.cpp unpack_messages.cpp)
kelvor_sources(UI_SOURCES ui archiver_command.cpp center_window.cpp default_folder.cpp format_text.cpp full_archiver.cpp
               main_dialog.cpp meter.cpp password_dialog.cpp progress_view.cpp unzipping_text.cpp)
kelvor_sources(OPTIONS_SOURCES startup parse_options.cpp)
# The program's entry and start-up sequence; test and benchmark programs have their own main.
kelvor_sources(PROGRAM_MAIN_SOURCES startup entry_point.cpp win_main.cpp)

# Everything but the entry, the start-up sequence and the scripted calls.
set(PROGRAM_LIBRARY_SOURCES ${CODEC_SOURCES} ${ENGINE_PORTABLE_SOURCES} ${ENGINE_WIN32_SOURCES} ${RUNTIME_SOURCES}
    ${IMAGE_RECORD_SOURCES} ${IMAGE_SOURCES} ${UI_SOURCES} ${OPTIONS_SOURCES})
# Every byte of an entry passes through these: the stub builds them for speed, the rest for size.
set(STUB_HOT_SOURCES ${CODEC_SOURCES} ${PROJECT_SOURCE_DIR}/engine/entry_input.cpp
    ${PROJECT_SOURCE_DIR}/engine/entry_output.cpp)

kelvor_sources(TOOLS_SOURCES tools archive_normalize.cpp build_options.cpp byte_stream.cpp config_record.cpp
               deflate_data.cpp dos_time.cpp end_record.cpp entry_file_key.cpp entry_recompress.cpp file_facts.cpp
               file_io.cpp folder_archive.cpp folder_walk.cpp icon_file.cpp image_builder.cpp image_resources.cpp
               input_kind.cpp name_agreement.cpp output_files.cpp pe_image.cpp program_part.cpp program_to_run.cpp
               progress_line.cpp resource_tree.cpp set_layout.cpp set_program.cpp spanned_archive.cpp spanned_set.cpp
               strings_block.cpp stub_location.cpp unicode_path.cpp version_info.cpp volume_splitter.cpp zip_archive.cpp zip_encrypt.cpp
               zip_reader.cpp zip_rewrite.cpp zip_writer.cpp)
# The builder shares the stub's CRC-32, its key schedule, its entry-name test, its UTF-8 decoding, its walk of
# double-byte names and its reading of the program to run, so both agree on every byte.
kelvor_sources(TOOLS_SHARED_CODEC_SOURCES codec crc32.cpp crc32_fold.cpp zip_crypt.cpp)
kelvor_sources(TOOLS_SHARED_ENGINE_SOURCES engine double_byte.cpp entry_name.cpp program_command.cpp utf8_name.cpp)

kelvor_sources(TEST_SUPPORT_SOURCES tests/support codec_doubles.cpp reference_inflate.cpp test_data.cpp)
# The host's stand-ins for the Windows heap; under Wine the real one runs.
kelvor_sources(HOST_HEAP_SOURCES tests/support counting_heap.cpp host_local_memory.cpp)
kelvor_sources(CODEC_TEST_SOURCES tests/codec crc32_test.cpp huffman_table_test.cpp inflate_edge_test.cpp
               inflate_reference_test.cpp inflate_zlib_test.cpp zip_crypt_test.cpp)
kelvor_sources(ENGINE_HOST_TEST_SOURCES tests/engine_host archiver_command_test.cpp link_tag_test.cpp
               message_text_double.cpp options_test.cpp path_text_test.cpp percentage_test.cpp
               program_command_test.cpp utf8_name_test.cpp)
kelvor_sources(ENGINE_TEST_SOURCES tests/engine crafted_archive_test.cpp default_folder_test.cpp
               extract_run_test.cpp format_text_test.cpp image_checks_test.cpp load_image_test.cpp
               memory_unpack_test.cpp message_table_test.cpp meter_test.cpp password_dialog_test.cpp
               real_archives_test.cpp request_disk_test.cpp run_failures_test.cpp sfx_strings_test.cpp
               unattended_test.cpp)
kelvor_sources(ENGINE_TEST_SUPPORT_SOURCES tests/engine_support crafted_archives.cpp engine_harness.cpp
               scripted_boxes.cpp scripted_labels.cpp zip_writer.cpp)
list(APPEND ENGINE_TEST_SUPPORT_SOURCES ${PROJECT_SOURCE_DIR}/tests/ui_driver/ui_driver.cpp
     ${PROJECT_SOURCE_DIR}/tests/program/program_support.cpp)
kelvor_sources(PROGRAM_TEST_SOURCES tests/program crafted_image_test.cpp double_byte_test.cpp full_archiver_test.cpp
               own_path_test.cpp packed_folder_test.cpp program_test.cpp replace_test.cpp run_after_unzip_test.cpp
               run_test.cpp
               signed_image_test.cpp spanned_test.cpp startup_choices_test.cpp target_folder_test.cpp
               temp_folder_removal_test.cpp unicode_names_test.cpp)
kelvor_sources(TOOLS_TEST_SOURCES tests/tools archive_normalize_test.cpp archive_refusal_test.cpp
               bounded_memory_test.cpp build_options_test.cpp double_byte_test.cpp end_record_test.cpp
               fixture_image_test.cpp folder_image_test.cpp folder_links_test.cpp image_resources_test.cpp
               input_kind_test.cpp name_agreement_test.cpp progress_test.cpp recompress_zip_tools_test.cpp
               reproducible_image_test.cpp
               run_option_test.cpp safe_output_test.cpp set_program_test.cpp sfxbuild_cli_test.cpp
               sfxbuild_conventions_test.cpp spanned_set_test.cpp spanned_set_zip_tools_test.cpp stub_location_test.cpp
               stub_refusal_test.cpp tools_test_support.cpp zip_maker.cpp zip_tools_listing_test.cpp)
kelvor_sources(BENCH_SOURCES bench bench_inputs.cpp inflate_bench.cpp stream_file.cpp)
# The yardstick scripts/bench-extract runs under Wine: a plain unzipper on zlib.
kelvor_sources(MINIMAL_UNZIP_SOURCES bench/win32 minimal_unzip.cpp)
